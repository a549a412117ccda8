// A context's paint area confines every drawing beneath the clip: a paint of part of a surface
// leaves each pixel outside the part as it was and sets inside the part exactly the pixels a paint
// of the whole sets there, whatever clip the drawing selects for itself (a selected clip replaces
// the one before, never the paint area), at every pixel ratio. The paint area nests by
// intersection and a scope puts the one before back; a drawing step that keeps and puts back its
// clip leaves the paint area alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/DeviceContext.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/Path.h"
#include "platform/gui/PixelRatio.h"
#include "platform/gui/qt/PixelOps.h"
#include "platform/gui/tests/PixelMap.h"

namespace vt {
namespace {

using test::PixelMap;
using Map = std::vector<std::string>;

constexpr ColorRef kRed = Rgb(255, 0, 0);
constexpr ColorRef kBlue = Rgb(0, 0, 255);
constexpr ColorRef kGreen = Rgb(0, 255, 0);
constexpr ColorRef kBlack = Rgb(0, 0, 0);
constexpr int kWidth = 61, kHeight = 41;

// A bitmap at a pixel ratio whose every device pixel differs from its neighbours, so that a pixel
// drawn or left out in the wrong place shows.
std::unique_ptr<Bitmap> Patterned(int w, int h, double ratio, uint32_t seed) {
  std::unique_ptr<Bitmap> bitmap = CreateBitmapAtRatio(w, h, 32, ratio);
  if (!bitmap) return nullptr;
  QImage& image = bitmap->Image();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      PutImagePixel(image, x, y, seed + 0x10203u * uint32_t(x + 41 * y));
  return bitmap;
}

Path ArcFrame() {
  Path path;
  path.AddArc(6, 4, 44, 30, 200, 250);
  path.AddLine(50, 20, 12, 36);
  path.CloseFigure();
  return path;
}

struct Drawing {
  const char* what;
  std::function<void(DeviceContext&)> draw;
};

// Each drawing selects a clip of its own first (the plot's, say), as gadgets do, except the one
// that lifts it.
const Rect kOwnClip{3, 2, 57, 38};

// source is at the surface's ratio, plain at a ratio of 1 (a skin's bitmap, resampled onto it).
std::vector<Drawing> Drawings(const Bitmap& source, const Bitmap& plain, const Font& upright,
                              const Font& rotated) {
  static const Point zigzag[] = {{-20, 30},  {4, 6},    {9, 37},  {13, 3},  {13, 30}, {27, 30},
                                 {31, -400}, {36, 500}, {44, 12}, {58, 39}, {90, 2}};
  static const Point triangle[] = {{5, 36}, {30, 1}, {58, 30}};
  return {
      {"halftone fill",
       [](DeviceContext& dc) {
         dc.FillRect({1, 1, 60, 40}, HalftoneBrush());
       }},
      {"thin slanted line",
       [](DeviceContext& dc) {
         dc.SelectPen(SolidPen(kBlue));
         dc.MoveTo(-7, 3);
         dc.LineTo(70, 33);
       }},
      {"dashed line",
       [](DeviceContext& dc) {
         dc.SelectPen(Pen{PenStyle::DashDot, 1, kRed});
         dc.MoveTo(2, 39);
         dc.LineTo(59, 1);
       }},
      {"wide line",
       [](DeviceContext& dc) {
         dc.SelectPen(SolidPen(kBlack, 3));
         dc.MoveTo(4, 33);
         dc.LineTo(55, 5);
       }},
      {"trace polyline",
       [&](DeviceContext& dc) {
         dc.SelectPen(SolidPen(kBlue));
         dc.Polyline(zigzag, int(std::size(zigzag)));
       }},
      {"wide polyline",
       [&](DeviceContext& dc) {
         dc.SelectPen(SolidPen(kRed, 2));
         dc.Polyline(zigzag, int(std::size(zigzag)));
       }},
      {"polygon",
       [&](DeviceContext& dc) {
         dc.SelectPen(SolidPen(kBlack, 2));
         dc.SelectBrush(SolidBrush(kGreen));
         dc.Polygon(triangle, 3);
       }},
      {"ellipse",
       [](DeviceContext& dc) {
         dc.SelectPen(SolidPen(kRed, 2));
         dc.SelectBrush(SolidBrush(kBlue));
         dc.Ellipse({7, 5, 52, 35});
       }},
      {"rectangle with a wide pen",
       [](DeviceContext& dc) {
         dc.SelectPen(SolidPen(kBlue, 3));
         dc.SelectBrush(SolidBrush(kGreen));
         dc.Rectangle({9, 7, 50, 33});
       }},
      {"rectangle with a thin pen",
       [](DeviceContext& dc) {
         dc.SelectPen(SolidPen(kBlack));
         dc.Rectangle({9, 7, 50, 33});
       }},
      {"text on an opaque cell",
       [&](DeviceContext& dc) {
         dc.SelectFont(&upright);
         dc.SetBkColor(kGreen);
         dc.TextOut(4, 10, "Wg 12:34:56");
       }},
      {"rotated text",
       [&](DeviceContext& dc) {
         dc.SelectFont(&rotated);
         dc.SetBkMode(BkMode::Transparent);
         dc.SetTextAlign(kTaCenter | kTaBaseline);
         dc.TextOut(30, 38, "Axis title");
       }},
      {"translucent fill",
       [](DeviceContext& dc) {
         dc.FillTranslucentRect({5, 3, 54, 37}, ArgbFrom(120, kRed));
       }},
      {"gradient fill",
       [](DeviceContext& dc) {
         dc.FillGradientRect({2, 4, 59, 36}, ArgbFrom(255, kRed), ArgbFrom(200, kBlue), false);
       }},
      {"path fill", [](DeviceContext& dc) { dc.FillPath(ArcFrame(), ArgbFrom(180, kBlue)); }},
      {"path gradient",
       [](DeviceContext& dc) {
         dc.FillPathGradient(ArcFrame(), {6, 4}, ArgbFrom(255, kRed), {50, 34}, ArgbFrom(90, kGreen));
       }},
      {"path outline", [](DeviceContext& dc) { dc.DrawPath(ArcFrame(), ArgbFrom(230, kBlack), 2.5f); }},
      {"blit", [&](DeviceContext& dc) { dc.BitBlt(-3, 2, 70, 30, source, 1, 0, RasterOp::SrcCopy); }},
      {"smoothed stretch",
       [&](DeviceContext& dc) {
         dc.SetStretchBltMode(StretchMode::Halftone);
         dc.StretchBlt(2, 1, 57, 38, source, 2, 3, 9, 7, RasterOp::SrcCopy);
       }},
      {"blit of a plain bitmap",
       [&](DeviceContext& dc) { dc.BitBlt(1, -2, 15, 70, plain, 0, 0, RasterOp::SrcCopy); }},
      {"inverting blit",
       [&](DeviceContext& dc) { dc.BitBlt(0, 0, 61, 41, source, 0, 0, RasterOp::SrcInvert); }},
      {"focus ring",
       [](DeviceContext& dc) {
         dc.DrawFocusRect({2, 3, 58, 36});
       }},
      {"clip lifted",
       [](DeviceContext& dc) {
         dc.SelectClipRect(nullptr);
         dc.FillSolidRect({-5, -5, 70, 50}, kRed);
       }},
  };
}

TEST(DeviceContextPaintArea, APartPaintedSetsThereExactlyThePixelsOfThePaintOfTheWhole) {
  const std::unique_ptr<Font> upright = Font::Create(MakeLogFont("Arial", 15));
  const std::unique_ptr<Font> rotated = Font::Create(MakeLogFont("Arial", 13, 700, false, false, 900));
  ASSERT_TRUE(upright && rotated);
  // Parts cutting through every drawing: halves meeting at an odd column, a box, one column, one
  // row, the whole surface and more, and nothing.
  const Rect parts[] = {{0, 0, 31, 41},  {31, 0, 61, 41},  {17, 9, 42, 26}, {29, 0, 30, 41},
                        {0, 20, 61, 21}, {-9, -9, 99, 99}, {8, 8, 8, 30}};
  for (double ratio : {1.0, 1.5, 2.0}) {
    const std::unique_ptr<Bitmap> source = Patterned(16, 12, ratio, 0x405060u);
    const std::unique_ptr<Bitmap> plain = Patterned(13, 35, 1.0, 0x708090u);
    ASSERT_TRUE(source && plain);
    for (const Drawing& drawing : Drawings(*source, *plain, *upright, *rotated)) {
      const std::unique_ptr<Bitmap> whole = Patterned(kWidth, kHeight, ratio, 0x102030u);
      ASSERT_TRUE(whole);
      const QImage before = whole->Image().copy();
      {
        MemoryDc dc;
        dc.SelectBitmap(whole.get());
        dc.SelectClipRect(&kOwnClip);
        drawing.draw(dc);
        dc.SelectBitmap(nullptr);
      }
      ASSERT_FALSE(whole->Image() == before) << drawing.what << " drew nothing";
      for (const Rect& part : parts) {
        const std::unique_ptr<Bitmap> inPart = Patterned(kWidth, kHeight, ratio, 0x102030u);
        {
          MemoryDc dc;
          dc.SelectBitmap(inPart.get());
          const ConfinedPaint confined(&dc, part);
          dc.SelectClipRect(&kOwnClip);
          drawing.draw(dc);
          dc.SelectBitmap(nullptr);
        }
        const Rect device =
            IntersectRects(ToDevice(part, ratio), Rect{0, 0, before.width(), before.height()});
        int wrong = 0;
        Point first{-1, -1};
        for (int y = 0; y < before.height(); ++y)
          for (int x = 0; x < before.width(); ++x) {
            const QImage& expected = device.Contains(Point{x, y}) ? whole->Image() : before;
            if (GetImagePixel(inPart->Image(), x, y) != GetImagePixel(expected, x, y)) {
              if (wrong++ == 0) first = Point{x, y};
            }
          }
        EXPECT_EQ(wrong, 0) << drawing.what << " at ratio " << ratio << ", part " << part.left << ","
                            << part.top << " - " << part.right << "," << part.bottom
                            << ": first wrong device pixel " << first.x << "," << first.y;
      }
    }
  }
}

TEST(DeviceContextPaintArea, TheAreaNestsStaysUnderEveryClipAndIsPutBack) {
  auto bitmap = Bitmap::Create(8, 4, 24);
  bitmap->Image().fill(0xFFFFFFFFu);
  MemoryDc dc;
  dc.SelectBitmap(bitmap.get());
  const Rect own{1, 0, 7, 4};
  dc.SelectClipRect(&own);
  {
    const ConfinedPaint outer(&dc, Rect{0, 1, 6, 4});
    {
      const ConfinedPaint inner(&dc, Rect{2, 0, 8, 3});  // within the outer one: rows 1-2, columns 2-5
      EXPECT_EQ(dc.PaintArea(), (Rect{2, 1, 6, 3}));
      {
        const KeptClip kept(&dc);
        dc.SelectClipRect(nullptr);  // a drawing step's own clip lifted: the area stays
        dc.FillSolidRect({0, 0, 8, 4}, kRed);
      }
      EXPECT_EQ(dc.ClipRect(), own) << "the clip kept is the one selected, without the area";
      EXPECT_EQ(dc.EffectiveClip(), (Rect{2, 1, 6, 3}));
    }
    EXPECT_EQ(dc.PaintArea(), (Rect{0, 1, 6, 4})) << "the outer area is put back";
    dc.FillSolidRect({0, 3, 8, 4}, kBlue);  // within the clip and the outer area
  }
  EXPECT_EQ(dc.PaintArea(), std::nullopt);
  EXPECT_EQ(dc.EffectiveClip(), own);
  dc.SelectPen(SolidPen(kBlack));
  dc.MoveTo(0, 0);
  dc.LineTo(8, 0);
  EXPECT_EQ(PixelMap(*bitmap), (Map{".######.", "..rrrr..", "..rrrr..", ".bbbbb.."}));
  dc.SelectBitmap(nullptr);
}

}  // namespace
}  // namespace vt
