// A text the clip cuts shows, inside the clip, exactly the pixels it shows uncut there, and leaves
// every pixel outside the clip as it was: across each edge and corner of the clip, on an opaque
// cell and a transparent one, aligned by its left, right or centre, on surfaces with and without
// alpha, with a paint area beneath the clip, and with a clip reaching past the surface.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <optional>

#include "platform/gui/DeviceContext.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/qt/PixelOps.h"
#include "platform/gui/qt/Raster.h"

namespace vt {
namespace {

constexpr int kWidth = 90, kHeight = 50;

// Every pixel differs from its neighbours, so a glyph blended over the wrong one shows.
std::unique_ptr<Bitmap> Patterned() {
  std::unique_ptr<Bitmap> bitmap = Bitmap::Create(kWidth, kHeight, 32);
  if (!bitmap) return nullptr;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      PutImagePixel(bitmap->Image(), x, y, 0x30507090u + 0x10203u * uint32_t(x + 41 * y));
  return bitmap;
}

struct Case {
  const char* what;
  Rect clip;
  std::optional<Rect> paintArea;
  int x, y;
  uint32_t align;
  BkMode mode;
};

void Draw(DeviceContext& dc, const Font& font, const Case& c) {
  dc.SelectFont(&font);
  dc.SetTextColor(Rgb(20, 40, 200));
  dc.SetBkColor(Rgb(240, 230, 90));
  dc.SetBkMode(c.mode);
  dc.SetTextAlign(c.align);
  dc.TextOut(c.x, c.y, "Wg 12:34:56");
}

TEST(TextCut, InsideTheClipAreThePixelsOfTheTextUncutAndOutsideItNoneChanges) {
  const std::unique_ptr<Font> font = Font::Create(MakeLogFont("Arial", 17));
  ASSERT_TRUE(font);
  const Case cases[] = {
      {"left edge", {30, 5, 85, 45}, std::nullopt, 12, 10, kTaLeft | kTaTop, BkMode::Opaque},
      {"right edge", {5, 5, 40, 45}, std::nullopt, 12, 10, kTaLeft | kTaTop, BkMode::Transparent},
      {"top edge", {0, 17, 90, 50}, std::nullopt, 45, 28, kTaCenter | kTaBaseline, BkMode::Opaque},
      {"bottom edge", {0, 0, 90, 22}, std::nullopt, 88, 28, kTaRight | kTaBaseline, BkMode::Transparent},
      {"a corner", {20, 16, 90, 50}, std::nullopt, 5, 8, kTaLeft | kTaTop, BkMode::Transparent},
      {"both ends", {25, 0, 50, 50}, std::nullopt, 45, 20, kTaCenter | kTaTop, BkMode::Opaque},
      {"a paint area beneath",
       {10, 5, 80, 45},
       Rect{0, 14, 60, 50},
       20,
       12,
       kTaLeft | kTaTop,
       BkMode::Opaque},
      {"past the surface", {-20, -20, 60, 120}, std::nullopt, 40, 30, kTaLeft | kTaTop, BkMode::Transparent},
      {"wholly inside", {2, 2, 88, 48}, std::nullopt, 20, 15, kTaLeft | kTaTop, BkMode::Opaque},
  };
  for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    for (const Case& c : cases) {
      const std::unique_ptr<Bitmap> uncut = Patterned(), cut = Patterned();
      ASSERT_TRUE(uncut && cut);
      uncut->Image() = uncut->Image().convertToFormat(format);
      cut->Image() = cut->Image().convertToFormat(format);
      const QImage before = cut->Image().copy();
      {
        MemoryDc dc;
        dc.SelectBitmap(uncut.get());
        Draw(dc, *font, c);
        dc.SelectBitmap(nullptr);
      }
      Rect shown = c.clip;
      {
        MemoryDc dc;
        dc.SelectBitmap(cut.get());
        std::optional<ConfinedPaint> confined;
        if (c.paintArea) {
          confined.emplace(&dc, *c.paintArea);
          shown = IntersectRects(shown, *c.paintArea);
        }
        dc.SelectClipRect(&c.clip);
        Draw(dc, *font, c);
        dc.SelectBitmap(nullptr);
      }
      ASSERT_FALSE(cut->Image() == before) << c.what << ": nothing drawn";
      int wrong = 0;
      Point first{-1, -1};
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
          const QImage& expected = shown.Contains(Point{x, y}) ? uncut->Image() : before;
          if (GetImagePixel(cut->Image(), x, y) != GetImagePixel(expected, x, y) && wrong++ == 0)
            first = Point{x, y};
        }
      EXPECT_EQ(wrong, 0) << c.what << " (format " << int(format) << "): first wrong pixel " << first.x << ","
                          << first.y;
    }
  }
}

}  // namespace
}  // namespace vt
