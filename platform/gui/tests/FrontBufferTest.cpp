// A host window's front image: the resizes it goes through before its next use make it once, at
// the last size, with the pixels each resize would have left (the old ones at the top left where
// every size kept them, white elsewhere), at every ratio and across a change of ratio; a window's
// first image is made at its last size when first used; a context lent during a resize keeps
// drawing on the resized image.
#include "platform/gui/qt/FrontBuffer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/HostClient.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/qt/PixelOps.h"

namespace vt {
namespace {

// What a resize made at once gives: a white image of the new size with the old one drawn at its
// top left.
QImage ResizedAtOnce(const QImage& old, int32_t width, int32_t height, double ratio) {
  QImage resized(ToDevice(width, ratio), ToDevice(height, ratio), QImage::Format_RGB32);
  resized.fill(0xFFFFFFFFu);
  resized.setDevicePixelRatio(ratio);
  {
    QPainter p(&resized);
    p.drawImage(0, 0, old);
  }
  return resized;
}

// Blocks of colour over the whole image, so that whatever a size cuts off shows.
void DrawBlocks(FrontBuffer& front) {
  DeviceContext* dc = front.Borrow();
  const Rect b = front.Bounds();
  for (int32_t y = 0; y < b.bottom; y += 7)
    for (int32_t x = 0; x < b.right; x += 9)
      dc->FillSolidRect(Rect{x, y, x + 9, y + 7}, Rgb((x * 5) & 255, (y * 3) & 255, (x + y) & 255));
  front.Return(dc);
}

struct Size {
  int32_t width, height;
  double ratio;
};

TEST(FrontBuffer, ResizesBeforeItsNextUseMakeTheImageOnceWithThePixelsOfEachResize) {
  const struct {
    const char* what;
    double ratio;  // of the image drawn first, 100 x 80
    std::vector<Size> resizes;
    int images;  // made by the resizes and the use after them
  } kCases[] = {
      {"larger", 1.0, {{120, 90, 1.0}}, 1},
      {"smaller, narrower, then larger", 1.0, {{50, 40, 1.0}, {30, 70, 1.0}, {160, 100, 1.0}}, 1},
      {"smaller and back", 1.5, {{60, 80, 1.5}, {100, 80, 1.5}}, 1},
      {"at 1.25", 1.25, {{101, 77, 1.25}, {63, 99, 1.25}, {140, 120, 1.25}}, 1},
      {"at 2", 2.0, {{99, 41, 2.0}, {120, 60, 2.0}, {130, 90, 2.0}}, 1},
      // The old pixels are scaled to the new ratio once, where the change came.
      {"another ratio between", 1.0, {{70, 50, 1.0}, {90, 60, 2.0}, {80, 100, 2.0}}, 3},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FrontBuffer front(100, 80);
    front.Resize(100, 80, c.ratio);
    DrawBlocks(front);
    QImage expected = front.Image();
    const int before = front.ImagesMade();
    for (const Size& s : c.resizes) {
      front.Resize(s.width, s.height, s.ratio);
      expected = ResizedAtOnce(expected, s.width, s.height, s.ratio);
    }
    const Size& last = c.resizes.back();
    EXPECT_EQ(front.Bounds(), (Rect{0, 0, last.width, last.height}));
    EXPECT_EQ(front.Ratio(), last.ratio);
    ASSERT_EQ(front.Image().size(), expected.size());
    EXPECT_EQ(front.Image().devicePixelRatio(), last.ratio);
    EXPECT_TRUE(front.Image() == expected) << "pixels other than each resize's";
    EXPECT_EQ(front.ImagesMade() - before, c.images);
  }
}

TEST(FrontBuffer, AWindowsFirstImageIsMadeAtItsLastSizeAndAResizeUnderALentContextAtOnce) {
  // A new window: made at a default size, then resized as it takes its place at a scaled screen.
  FrontBuffer front(640, 480);
  front.Resize(630, 450, 2.0);
  front.Resize(1600, 1000, 2.0);
  EXPECT_EQ(front.ImagesMade(), 0);
  EXPECT_EQ(front.Bounds(), (Rect{0, 0, 1600, 1000}));
  DeviceContext* dc = front.Borrow();
  EXPECT_EQ(front.ImagesMade(), 1);
  EXPECT_EQ(front.Image().size(), QSize(3200, 2000));
  EXPECT_EQ(front.Image().pixel(3199, 1999) & 0xFFFFFFu, 0xFFFFFFu);
  // Drawn on at once through the lent context, which keeps working on the resized image.
  front.Resize(200, 100, 2.0);
  EXPECT_EQ(front.ImagesMade(), 2);
  dc->FillSolidRect(Rect{150, 50, 200, 100}, Rgb(255, 0, 0));
  front.Return(dc);
  EXPECT_EQ(front.Image().size(), QSize(400, 200));
  EXPECT_EQ(front.Image().pixel(399, 199) & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(front.ImagesMade(), 2);
}

// A client whose paint is given.
class PaintingClient : public HostClient {
 public:
  explicit PaintingClient(std::function<void(DeviceContext&)> paint) : paint_(std::move(paint)) {}
  void OnPaint(DeviceContext& dc, const Rect&) override {
    ++paints;
    paint_(dc);
  }
  int paints = 0;

 private:
  std::function<void(DeviceContext&)> paint_;
};

// A window's first paint goes on the new image without its white when it copies or fills the
// whole of it at once; any other paint of a new image comes out as it would on white. Either
// way the picture is the one the paint gives on an image made white first.
TEST(FrontBuffer, AWindowsFirstPaintGivesThePictureOfThePaintOnWhite) {
  constexpr int32_t kW = 60, kH = 40;
  auto picture = Bitmap::Create(kW, kH, 32);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) picture->SetPixel(x, y, Rgb(x * 4, y * 6, 90));
  MemoryDc back;
  back.SelectBitmap(picture.get());
  const auto copyWhole = [&](DeviceContext& dc) { dc.BitBlt(0, 0, kW, kH, back, 0, 0, RasterOp::SrcCopy); };
  const auto line = [](DeviceContext& dc) {
    dc.MoveTo(2, 3);
    dc.LineTo(50, 33);
  };
  const struct {
    const char* what;
    std::function<void(DeviceContext&)> paint;
    int paints;  // on the first image
  } kCases[] = {
      {"a copy of the whole", copyWhole, 1},
      {"a line, then a copy of the whole",
       [&](DeviceContext& dc) {
         line(dc);
         copyWhole(dc);
       },
       1},
      {"a copy of the whole, then a line",
       [&](DeviceContext& dc) {
         copyWhole(dc);
         line(dc);
       },
       1},
      {"a fill of the whole and a part",
       [](DeviceContext& dc) {
         dc.FillSolidRect({0, 0, kW, kH}, Rgb(0, 90, 0));
         dc.FillSolidRect({5, 5, 9, 9}, Rgb(200, 0, 0));
       },
       1},
      {"a copy of a part",
       [&](DeviceContext& dc) { dc.BitBlt(10, 5, 30, 20, back, 0, 0, RasterOp::SrcCopy); }, 2},
      {"a line alone", line, 2},
      {"two fills that tile the whole",
       [](DeviceContext& dc) {
         dc.FillSolidRect({0, 0, kW, 20}, Rgb(0, 0, 200));
         dc.FillSolidRect({0, 20, kW, kH}, Rgb(0, 200, 0));
       },
       2},
      {"an inverting copy of the whole",
       [&](DeviceContext& dc) { dc.BitBlt(0, 0, kW, kH, back, 0, 0, RasterOp::SrcInvert); }, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    PaintingClient client(c.paint), onWhite(c.paint);
    FrontBuffer first(kW, kH), white(kW, kH);
    white.Image();  // made white before its paint
    EXPECT_EQ(first.Paint(&client, {0, 0, kW, kH}), (Rect{0, 0, kW, kH}));
    white.Paint(&onWhite, {0, 0, kW, kH});
    EXPECT_EQ(client.paints, c.paints);
    EXPECT_EQ(first.ImagesMade(), 1);
    EXPECT_TRUE(first.Image() == white.Image()) << "pixels other than the paint's on white";
  }
  // An image resized since it was drawn keeps its old pixels where the paint leaves them.
  PaintingClient client(line), onMade(line);
  FrontBuffer resized(kW, kH), made(kW, kH);
  for (FrontBuffer* f : {&resized, &made}) {
    DrawBlocks(*f);
    f->Resize(kW + 10, kH + 5);
  }
  made.Image();
  resized.Paint(&client, {0, 0, kW + 10, kH + 5});
  made.Paint(&onMade, {0, 0, kW + 10, kH + 5});
  EXPECT_TRUE(resized.Image() == made.Image()) << "the old pixels lost";
}

// While a new image's first paint runs, a context lent and returned (a graph window's load
// progress, shown in the middle of its first paint) finds the window white where nothing was
// drawn yet, as the screen shows it, and presents what it drew at once: the wait is seen while
// the paint goes on. The picture at the end is still the paint's on white.
TEST(FrontBuffer, AContextLentDuringAFirstPaintFindsWhiteAndPresentsWhatItDrew) {
  FrontBuffer front(30, 20), white(30, 20);
  white.Image();  // made white before its paint
  std::optional<std::optional<Rect>> returned;
  ColorRef under = 0;
  const auto paint = [](DeviceContext& dc) {
    dc.FillSolidRect({0, 0, 30, 20}, Rgb(0, 0, 99));
    dc.FillSolidRect({3, 3, 8, 8}, Rgb(200, 0, 0));
  };
  PaintingClient client([&](DeviceContext& dc) {
    DeviceContext* lent = front.Borrow();
    under = lent->GetPixel(20, 15);  // what an overlay keeps to put back later
    lent->FillSolidRect({1, 1, 5, 5}, Rgb(9, 9, 9));
    returned = front.Return(lent);
    paint(dc);
  });
  PaintingClient onWhite(paint);
  EXPECT_EQ(front.Paint(&client, {0, 0, 30, 20}), (Rect{0, 0, 30, 20}));
  white.Paint(&onWhite, {0, 0, 30, 20});
  ASSERT_TRUE(returned.has_value());
  EXPECT_EQ(*returned, (std::optional<Rect>{Rect{1, 1, 5, 5}})) << "presented at once";
  EXPECT_EQ(under, Rgb(255, 255, 255));
  EXPECT_TRUE(front.Image() == white.Image()) << "pixels other than the paint's on white";
  // Later borrows present what they drew.
  DeviceContext* dc = front.Borrow();
  dc->FillSolidRect({2, 2, 4, 4}, Rgb(9, 9, 9));
  EXPECT_EQ(front.Return(dc), (std::optional<Rect>{Rect{2, 2, 4, 4}}));
}

}  // namespace
}  // namespace vt
