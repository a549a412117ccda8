// Solid fills leave out the rectangles a context is told are painted over later: every device
// pixel of the fill outside them is filled, as a whole fill would, at any pixel ratio, and none
// inside them is touched. The rectangles hold for a scope and the previous ones come back after.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/PixelRatio.h"
#include "platform/gui/qt/Raster.h"

namespace vt {
namespace {

constexpr uint32_t kBefore = 0xFF123456u;
constexpr ColorRef kFill = Rgb(200, 0, 0);

struct Canvas {
  Canvas(int w, int h, double ratio) : bitmap(CreateBitmapAtRatio(w, h, 32, ratio)) {
    bitmap->Image().fill(kBefore);
    dc.SelectBitmap(bitmap.get());
  }
  const QImage& Image() const { return bitmap->Image(); }
  std::unique_ptr<Bitmap> bitmap;
  MemoryDc dc;
};

int Device(int v, double ratio) { return int(std::lround(v * ratio)); }

bool InDevice(const Rect& r, int x, int y, double ratio) {
  return x >= Device(r.left, ratio) && x < Device(r.right, ratio) && y >= Device(r.top, ratio) &&
         y < Device(r.bottom, ratio);
}

// Where the pixels differ from the fill of r less the covered rectangles, as "x,y" (empty: none).
std::string FirstWrongPixel(const QImage& image, const Rect& r, const std::vector<Rect>& covered,
                            double ratio) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      bool filled = InDevice(r, x, y, ratio);
      for (const Rect& c : covered)
        if (InDevice(c, x, y, ratio)) filled = false;
      const uint32_t want = filled ? ToPixel(kFill) : kBefore;
      if ((image.pixel(x, y) | 0xFF000000u) != want) return std::to_string(x) + "," + std::to_string(y);
    }
  return {};
}

TEST(CoveredFill, SolidFillsLeaveOutTheCoveredRectanglesToTheDevicePixel) {
  struct Case {
    const char* what;
    Rect fill;
    std::vector<Rect> covered;
  };
  const Case cases[] = {
      {"nothing covered", {3, 4, 37, 25}, {}},
      {"a hole inside", {3, 4, 37, 25}, {{10, 9, 21, 17}}},
      {"a hole over the left and top edges", {3, 4, 37, 25}, {{0, 0, 9, 11}}},
      {"a hole across the whole height", {3, 4, 37, 25}, {{15, 0, 22, 40}}},
      {"two overlapping holes", {3, 4, 37, 25}, {{5, 5, 20, 15}, {12, 10, 30, 22}}},
      {"four holes, one beside the fill",
       {3, 4, 37, 25},
       {{4, 5, 8, 9}, {30, 20, 36, 24}, {16, 4, 19, 25}, {38, 0, 40, 30}}},
      {"a hole holding the whole fill", {3, 4, 37, 25}, {{0, 0, 40, 30}}},
      {"a hole beside the fill", {3, 4, 37, 25}, {{0, 26, 40, 30}}},
  };
  for (const double ratio : {1.0, 1.5, 2.0})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(ratio));
      Canvas canvas(40, 30, ratio);
      const CoveredLater scope(&canvas.dc, c.covered.data(), int(c.covered.size()));
      canvas.dc.FillSolidRect(c.fill, kFill);
      EXPECT_EQ(FirstWrongPixel(canvas.Image(), c.fill, c.covered, ratio), "");
    }
}

TEST(CoveredFill, TheCoveredRectanglesHoldForTheirScopeAndThePreviousOnesComeBack) {
  Canvas canvas(40, 30, 1.0);
  const Rect outer{0, 0, 10, 10}, inner{20, 0, 30, 10};
  {
    const CoveredLater a(&canvas.dc, &outer, 1);
    {
      const CoveredLater b(&canvas.dc, &inner, 1);
      canvas.dc.FillSolidRect({0, 0, 40, 10}, kFill);
      EXPECT_EQ(FirstWrongPixel(canvas.Image(), {0, 0, 40, 10}, {inner}, 1.0), "");
    }
    canvas.dc.FillSolidRect({0, 10, 40, 20}, kFill);
    EXPECT_EQ(FirstWrongPixel(canvas.Image(), {0, 0, 40, 20}, {inner}, 1.0), "");
    canvas.dc.FillSolidRect({0, 0, 40, 10}, kFill);
  }
  EXPECT_EQ(FirstWrongPixel(canvas.Image(), {0, 0, 40, 20}, {}, 1.0), "");
  canvas.dc.FillSolidRect({0, 0, 40, 30}, kFill);
  EXPECT_EQ(FirstWrongPixel(canvas.Image(), {0, 0, 40, 30}, {}, 1.0), "");
}

}  // namespace
}  // namespace vt
