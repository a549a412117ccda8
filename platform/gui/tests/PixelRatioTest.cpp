// Drawing at a device pixel ratio: a surface at 1.5 takes the same calls as one at 1 and comes
// out 1.5 times as large in device pixels, with fills and blits on whole device pixels that
// tile without gaps, and text drawn at the real resolution, as sharp as at 1 and not the 1x
// picture enlarged.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QImage>

#include "platform/gui/Bitmap.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Font.h"
#include "platform/gui/LogFont.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/PixelRatio.h"
#include "platform/gui/qt/PixelOps.h"
#include "platform/gui/qt/Raster.h"
#include "testing/PageFaults.h"

namespace vt {
namespace {

struct Canvas {
  Canvas(int w, int h, double ratio) : bitmap(CreateBitmapAtRatio(w, h, 32, ratio)) {
    bitmap->Image().fill(0xFFFFFFFFu);
    dc.SelectBitmap(bitmap.get());
  }
  const QImage& Image() const { return bitmap->Image(); }
  std::unique_ptr<Bitmap> bitmap;
  MemoryDc dc;
};

std::unique_ptr<Font> Arial(int height) {
  LogFont log;
  log.height = -height;
  log.SetFaceName("Arial");
  return Font::Create(log);
}

// The label of the cursor-control window's units, black on white.
void DrawLabel(DeviceContext& dc, const Font* font) {
  dc.SelectFont(font);
  dc.SetBkMode(BkMode::Transparent);
  dc.SetTextColor(Rgb(0, 0, 0));
  dc.TextOut(4, 3, "[V] 6093.39 Wg");
}

// Share of the ink pixels that are neither ink nor paper: the soft edge of the glyphs.
double SoftEdge(const QImage& image) {
  int ink = 0, soft = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int g = qGray(image.pixel(x, y));
      if (g < 255) ++ink;
      if (g > 40 && g < 215) ++soft;
    }
  return ink ? double(soft) / ink : 1.0;
}

// The bounding box of the ink, in device pixels.
QRect Ink(const QImage& image) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(PixelRatio, SurfacesKeepTheirNamedSizeAndFillWholeDevicePixels) {
  for (double ratio : {1.0, 1.25, 1.5, 2.0}) {
    SCOPED_TRACE(ratio);
    Canvas c(41, 23, ratio);
    EXPECT_EQ(c.bitmap->Width(), 41);
    EXPECT_EQ(c.bitmap->Height(), 23);
    EXPECT_EQ(PixelRatioOf(c.dc), ratio);
    EXPECT_EQ(c.Image().width(), int(std::lround(41 * ratio)));
    // Two fills side by side cover their device pixels once, with no gap between them.
    c.dc.FillSolidRect(Rect{0, 0, 13, 23}, Rgb(255, 0, 0));
    c.dc.FillSolidRect(Rect{13, 0, 41, 23}, Rgb(0, 0, 255));
    int red = 0, blue = 0, other = 0;
    for (int y = 0; y < c.Image().height(); ++y)
      for (int x = 0; x < c.Image().width(); ++x) {
        const QRgb p = c.Image().pixel(x, y) & 0xFFFFFF;
        (p == 0xFF0000 ? red : p == 0x0000FF ? blue : other)++;
      }
    EXPECT_EQ(other, 0);
    EXPECT_EQ(red, int(std::lround(13 * ratio)) * c.Image().height());
    EXPECT_EQ(c.dc.GetPixel(12, 5), Rgb(255, 0, 0));
    EXPECT_EQ(c.dc.GetPixel(13, 5), Rgb(0, 0, 255));
    EXPECT_EQ(c.dc.GetPixel(41, 5), kNoColor);
    // A one-pixel line is one named pixel thick: ratio device pixels, rounded.
    c.dc.SelectPen(Pen{PenStyle::Solid, 1, Rgb(0, 255, 0)});
    c.dc.MoveTo(0, 10);
    c.dc.LineTo(41, 10);
    int green = 0;
    for (int y = 0; y < c.Image().height(); ++y) green += (c.Image().pixel(3, y) & 0xFFFFFF) == 0x00FF00;
    EXPECT_EQ(green, int(std::lround(11 * ratio)) - int(std::lround(10 * ratio)));
  }
}

TEST(PixelRatio, AHalftoneFillsEachNamedPixelsDevicePixelsWithItsColour) {
  // The fill is made a row of the surface at a time; each named pixel of it must still cover its
  // device pixels as a one-pixel fill of its colour does, at every ratio and from any corner.
  const ColorRef text = Rgb(10, 20, 30), back = Rgb(200, 150, 100);
  for (double ratio : {1.0, 1.25, 1.5, 2.0}) {
    Canvas fill(12, 7, ratio), pixels(12, 7, ratio);
    fill.dc.SetTextColor(text);
    fill.dc.SetBkColor(back);
    fill.dc.FillRect({1, 2, 11, 7}, HalftoneBrush());
    for (int y = 2; y < 7; ++y)
      for (int x = 1; x < 11; ++x)
        pixels.dc.FillSolidRect({x, y, x + 1, y + 1}, HalftoneBitSet(x, y) ? text : back);
    EXPECT_EQ(fill.Image(), pixels.Image()) << ratio;
  }
}

TEST(PixelRatio, BlitsCopyDevicePixelsOneToOneAndEnlargePlainBitmaps) {
  Canvas back(30, 20, 1.5), window(30, 20, 1.5);
  back.dc.FillSolidRect(Rect{0, 0, 30, 20}, Rgb(10, 20, 30));
  std::unique_ptr<Font> font = Arial(12);
  DrawLabel(back.dc, font.get());
  window.dc.BitBlt(0, 0, 30, 20, back.dc, 0, 0, RasterOp::SrcCopy);
  EXPECT_EQ(window.Image(), back.Image());  // every device pixel, text included
  // A plain (1x) picture covers the same named pixels on the scaled surface.
  std::unique_ptr<Bitmap> skin = Bitmap::Create(4, 4, 24);
  skin->Image().fill(0xFFFF00FFu);
  window.dc.BitBlt(10, 10, 4, 4, *skin, 0, 0, RasterOp::SrcCopy);
  EXPECT_EQ(window.dc.GetPixel(10, 10), Rgb(255, 0, 255));
  EXPECT_EQ(window.dc.GetPixel(13, 13), Rgb(255, 0, 255));
  EXPECT_NE(window.dc.GetPixel(14, 13), Rgb(255, 0, 255));
  EXPECT_EQ(Ink(window.Image()).isEmpty(), false);
}

// A blit between two surfaces of one ratio copies the device pixels of its rectangles one for one
// from wherever it is taken, and reads them where they lie: a window's whole back bitmap blitted
// at each paint takes no picture of its size made beside it (counted in page faults: a made
// picture of that size takes its pages from the system afresh).
TEST(PixelRatio, BlitsAtOneRatioCopyDevicePixelsFromAnyPlaceWithoutACopyOfTheSource) {
  const struct {
    double ratio;
    Rect to;
    Point from;
  } kBlits[] = {{2.0, {0, 0, 30, 20}, {0, 0}}, {2.0, {3, 5, 17, 12}, {9, 1}},  {1.5, {2, 2, 20, 16}, {4, 2}},
                {1.5, {1, 3, 18, 14}, {7, 5}}, {1.25, {5, 4, 25, 19}, {0, 1}}, {1.5, {0, 0, 30, 20}, {0, 0}}};
  for (const auto& b : kBlits) {
    SCOPED_TRACE(testing::Message() << b.ratio << ": to " << b.to.left << ", " << b.to.top << " from "
                                    << b.from.x << ", " << b.from.y);
    Canvas back(30, 20, b.ratio), window(30, 20, b.ratio);
    for (int y = 0; y < back.Image().height(); ++y)
      for (int x = 0; x < back.Image().width(); ++x)
        back.bitmap->Image().setPixel(x, y, qRgb(x * 7, y * 11, x ^ y));
    const QImage before = window.Image();
    window.dc.BitBlt(b.to.left, b.to.top, b.to.Width(), b.to.Height(), back.dc, b.from.x, b.from.y,
                     RasterOp::SrcCopy);
    const Rect to = ToDevice(b.to, b.ratio);
    const Rect from = ToDevice(OffsetRect(b.to, b.from.x - b.to.left, b.from.y - b.to.top), b.ratio);
    if (from.Width() != to.Width() || from.Height() != to.Height()) continue;  // rounded apart: resampled
    for (int y = 0; y < window.Image().height(); ++y)
      for (int x = 0; x < window.Image().width(); ++x) {
        const bool inside = x >= to.left && x < to.right && y >= to.top && y < to.bottom;
        const QRgb want =
            inside ? back.Image().pixel(x - to.left + from.left, y - to.top + from.top) : before.pixel(x, y);
        ASSERT_EQ(window.Image().pixel(x, y), want) << x << ", " << y;
      }
  }
  // A window's back bitmap of some 40 MB at 2, blitted whole onto its front image. A sanitiser
  // takes pages of its own for every byte the blit reads: there the count shows nothing of ours.
  if (vt_test::kSanitisersAllocator) return;
  Canvas back(2300, 1100, 2.0), window(2300, 1100, 2.0);
  const long pages = long(back.Image().sizeInBytes() / 4096);
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  ASSERT_TRUE(window.dc.BitBlt(0, 0, 2300, 1100, back.dc, 0, 0, RasterOp::SrcCopy));
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_minflt - before.ru_minflt, pages / 10) << "of a picture of " << pages << " pages";
}

TEST(PixelRatio, AOneColourPartEnlargedCoversTheDevicePixelsOfItsRectangle) {
  std::unique_ptr<Bitmap> face = Bitmap::Create(2, 2, 24);
  face->Image().fill(0xFF336699u);
  for (double ratio : {1.25, 1.5, 2.0}) {
    Canvas stretched(9, 7, ratio), filled(9, 7, ratio);
    stretched.dc.SetStretchBltMode(StretchMode::Halftone);
    EXPECT_TRUE(stretched.dc.StretchBlt(1, 2, 5, 4, *face, 0, 0, 2, 2, RasterOp::SrcCopy));
    filled.dc.FillSolidRect(Rect{1, 2, 6, 6}, Rgb(0x33, 0x66, 0x99));
    EXPECT_EQ(stretched.Image(), filled.Image()) << ratio;
  }
}

TEST(PixelRatio, TextAtOneAndAHalfIsSharpNotTheEnlargedPictureOfOne) {
  std::unique_ptr<Font> font = Arial(12);
  Canvas one(110, 20, 1.0), scaled(110, 20, 1.5);
  DrawLabel(one.dc, font.get());
  DrawLabel(scaled.dc, font.get());
  // What a screen at 1.5 showed before: the 1x picture enlarged.
  const QImage enlarged =
      one.Image().scaled(scaled.Image().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const double sharp = SoftEdge(scaled.Image()), soft = SoftEdge(enlarged), base = SoftEdge(one.Image());
  EXPECT_LT(sharp, soft * 0.8) << "sharp " << sharp << ", enlarged " << soft << ", at 1 " << base;
  EXPECT_LT(sharp, base * 1.25) << "as sharp as at 1: " << sharp << " against " << base;
  // The same text in the same place, 1.5 times as large.
  const QRect a = Ink(one.Image()), b = Ink(scaled.Image());
  ASSERT_FALSE(a.isEmpty());
  EXPECT_NEAR(b.left(), a.left() * 1.5, 2.5);
  EXPECT_NEAR(b.right(), a.right() * 1.5, 3.5);
  EXPECT_NEAR(b.height(), a.height() * 1.5, 3.0);
}

TEST(PixelRatio, ABlendThroughAMaskKeepsTheDevicePixelsUnderItsClearPart) {
  // What lies on the surface: device pixels alternating black and white, finer than any pixel
  // of the window. The image and mask are read from an offset into them as well.
  struct Offset {
    int x, y;
  };
  for (double ratio : {1.0, 1.5, 2.0})
    for (Offset from : {Offset{0, 0}, Offset{3, 1}}) {
      Canvas c(8, 8, ratio);
      QImage& surface = c.bitmap->Image();
      for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x)
          surface.setPixel(x, y, (x + y) % 2 ? 0xFF000000u : 0xFFFFFFFFu);
      const QImage before = surface.copy();
      // A red image seen only through the mask's one dark pixel, which lands at (2, 3).
      std::unique_ptr<Bitmap> image = Bitmap::Create(12, 12, 24);
      std::unique_ptr<Bitmap> mask = Bitmap::Create(12, 12, 24);
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
          image->SetPixel(x, y, x == 2 + from.x && y == 3 + from.y ? Rgb(255, 0, 0) : Rgb(0, 0, 255));
          mask->SetPixel(x, y, x == 2 + from.x && y == 3 + from.y ? Rgb(0, 0, 0) : Rgb(255, 255, 255));
        }
      const auto opaque = [](ColorRef background, ColorRef picture, int grey) {
        return grey < 128 ? picture : background;
      };
      ASSERT_TRUE(BlendThroughMask(&c.dc, *image, *mask, from.x, from.y, Rect{0, 0, 8, 8}, opaque)) << ratio;
      const QRect under(ToDevice(2, ratio), ToDevice(3, ratio), ToDevice(3, ratio) - ToDevice(2, ratio),
                        ToDevice(4, ratio) - ToDevice(3, ratio));
      int kept = 0, changed = 0;
      for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x) {
          if (under.contains(x, y)) {
            EXPECT_EQ(surface.pixel(x, y) & 0xFFFFFFu, 0xFF0000u) << ratio << ": " << x << ", " << y;
          } else {
            ++(surface.pixel(x, y) == before.pixel(x, y) ? kept : changed);
          }
        }
      EXPECT_EQ(changed, 0) << ratio << ": device pixels changed under the clear part of the mask";
      EXPECT_GT(kept, 0);
    }
}

}  // namespace
}  // namespace vt
