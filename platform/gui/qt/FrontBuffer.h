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
  void Resize(int32_t width, int32_t height, double ratio = 1.0);
  // The image holds ratio x ratio device pixels for each window pixel (a scaled screen), so
  // that what is drawn into it reaches the screen at its real resolution.
  const Raster& Image() const { return image_; }
  double Ratio() const { return image_.devicePixelRatio(); }
  Rect Bounds() const;

  // A font that every fresh window context starts with (null: the context's default). The font
  // must outlive the buffer's borrows.
  void SetDefaultFont(const Font* font) { defaultFont_ = font; }

  DeviceContext* Borrow();
  // The dirty rectangle when the last borrower returned (possibly empty), else nothing.
  std::optional<Rect> Return(DeviceContext* dc);
  int BorrowCount() const { return count_; }

  // Runs the client's paint of area (clipped to the image) and gives the area it changed.
  Rect Paint(HostClient* client, const Rect& area);

 private:
  Raster image_;
  std::unique_ptr<WindowDc> lent_;
  int count_ = 0;
  const Font* defaultFont_ = nullptr;
};

}  // namespace vt
