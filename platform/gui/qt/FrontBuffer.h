// The front image of a host window and the window device context lent on it.
//
// The image stands for the window's pixels. Borrowers of the window context nest: the first
// borrow makes a fresh context (default attributes or the host's default font, no clip), later
// ones share it, and the last
// return hands back the dirty rectangle for the host to present. A paint runs the client's
// OnPaint on a separate context clipped to the painted area.
#pragma once
#include <memory>
#include <optional>
#include "platform/gui/qt/Raster.h"

#include "platform/gui/WindowDc.h"

namespace vt {

class HostClient;

class FrontBuffer {
 public:
  FrontBuffer(int32_t width, int32_t height);
  // New size (in the window's pixels) and device pixel ratio; the old pixels stay at the top
  // left, new ones are white. A borrowed context keeps working on the resized image.
  // The image is made at its new size when it is next used (shown, lent, painted), not at each
  // resize: a new window goes through several sizes as it takes its place before its first
  // paint, and an image of a window's size is megabytes written afresh. The pixels are those
  // each resize would have left.
  void Resize(int32_t width, int32_t height, double ratio = 1.0);
  // The image holds ratio x ratio device pixels for each window pixel (a scaled screen), so
  // that what is drawn into it reaches the screen at its real resolution.
  const Raster& Image() const;
  double Ratio() const { return pending_ ? pending_->ratio : image_.devicePixelRatio(); }
  Rect Bounds() const;
  // How many images were made so far (for tests): the first one and one for each use after a
  // resize.
  int ImagesMade() const { return imagesMade_; }

  // A font that every fresh window context starts with (null: the context's default). The font
  // must outlive the buffer's borrows.
  void SetDefaultFont(const Font* font) { defaultFont_ = font; }

  DeviceContext* Borrow();
  // The dirty rectangle when the last borrower returned (possibly empty), else nothing.
  std::optional<Rect> Return(DeviceContext* dc);
  int BorrowCount() const { return count_; }

  // Runs the client's paint of area (clipped to the image) and gives the area it changed.
  // A new image painted whole (a window's first paint) is not made white first when the paint
  // copies or fills the whole of it in one go (a client's back buffer); when it does not, the
  // image is made white and painted again. A context lent in the middle of that paint (a
  // load's progress shown while the window reads its data) finds the image made white then,
  // and presents what it drew at once.
  Rect Paint(HostClient* client, const Rect& area);

 private:
  // A resize not made yet: the size and ratio to make, and the device pixels of the image that
  // every resize since it was made kept (from the top left).
  struct Pending {
    int32_t width = 1, height = 1;
    double ratio = 1.0;
    int32_t keptWidth = 0, keptHeight = 0;
  };
  // Makes the pending image, if any; unpainted: without its white (nor any kept pixels).
  void MakeImage(bool unpainted = false) const;

  // Made on first use; a lent context points at this object, which stays the same while the
  // image in it is made again.
  mutable Raster image_;
  mutable std::optional<Pending> pending_;
  mutable int imagesMade_ = 0;
  std::unique_ptr<WindowDc> lent_;
  int count_ = 0;
  bool firstPaint_ = false;       // a new image's paint runs before its pixels are all painted
  bool firstPaintWhite_ = false;  // a context lent during it made the image white
  const Font* defaultFont_ = nullptr;
};

}  // namespace vt
