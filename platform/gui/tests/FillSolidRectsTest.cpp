// Many solid fills given at once draw and report what the same fills one by one do: the same
// device pixels at any pixel ratio, within the clip and the paint area, with the covered
// rectangles left out, and the same dirty box and largest overwritten rectangle for a window.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Bitmap.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/RecordingDc.h"
#include "platform/gui/WindowDc.h"
#include "platform/gui/qt/Raster.h"
#include "platform/gui/testing/GuiTestSupport.h"

namespace vt {
namespace {

constexpr ColorRef kFill = Rgb(10, 120, 200);

struct Front {
  explicit Front(double ratio) : image(int(40 * ratio), int(30 * ratio), QImage::Format_RGB32), dc(image) {
    image.setDevicePixelRatio(ratio);
    image.fill(0xFFFFFFFFu);
  }
  Raster image;
  WindowDc dc;
};

TEST(FillSolidRects, DrawAndReportWhatTheFillsOneByOneDo) {
  // A trace's bars: inside, across the clip's edges, wholly above and below it (off the scale),
  // empty and inverted ones, overlapping ones, and the largest given after a smaller of its size.
  const std::vector<Rect> bars = {{5, 6, 6, 20},   {6, 2, 7, 28},    {7, -500, 8, -200}, {8, 40, 9, 900},
                                  {9, 10, 9, 12},  {12, 15, 10, 9},  {14, 3, 20, 9},     {16, 5, 22, 11},
                                  {24, 4, 30, 10}, {31, 12, 37, 18}, {-5, 14, 3, 16},    {38, 0, 45, 31}};
  struct Setting {
    const char* what;
    std::vector<Rect> clip;     // none or one
    std::vector<Rect> area;     // the paint area: none or one
    std::vector<Rect> covered;  // rectangles painted over later
  };
  const Setting settings[] = {
      {"the whole surface", {}, {}, {}},
      {"a plot's clip", {{4, 3, 36, 27}}, {}, {}},
      {"a clip and a paint area of a part", {{4, 3, 36, 27}}, {{10, 0, 25, 30}}, {}},
      {"a rectangle covered later", {{4, 3, 36, 27}}, {}, {{15, 6, 21, 12}}},
  };
  for (const double ratio : {1.0, 1.5, 2.0})
    for (const Setting& s : settings) {
      SCOPED_TRACE(std::string(s.what) + " at " + std::to_string(ratio));
      Front batch(ratio), single(ratio);
      for (WindowDc* dc : {&batch.dc, &single.dc}) {
        dc->SelectClipRect(s.clip.empty() ? nullptr : &s.clip[0]);
        dc->ConfinePaint(s.area.empty() ? nullptr : &s.area[0]);
        dc->SetCoveredLater(s.covered.data(), int(s.covered.size()));
      }
      batch.dc.FillSolidRects(bars.data(), int(bars.size()), kFill);
      for (const Rect& r : bars) single.dc.FillSolidRect(r, kFill);
      EXPECT_EQ(FirstDifferingPixel(batch.image, single.image), "");
      EXPECT_EQ(batch.dc.Dirty(), single.dc.Dirty());
      EXPECT_EQ(batch.dc.LargestOverwritten(), single.dc.LargestOverwritten());
      EXPECT_FALSE(batch.dc.Dirty().IsEmpty());
    }
}

TEST(FillSolidRects, AOneBitBitmapTakesTheFillsAsOneByOne) {
  const Rect bars[] = {{1, 2, 3, 20}, {5, -4, 6, 8}, {7, 1, 30, 4}, {-3, 25, 50, 40}};
  for (const ColorRef colour : {Rgb(0, 0, 0), Rgb(250, 250, 250)}) {
    std::unique_ptr<Bitmap> batchBits = Bitmap::Create(40, 30, 1), singleBits = Bitmap::Create(40, 30, 1);
    MemoryDc batch, single;
    batch.SelectBitmap(batchBits.get());
    single.SelectBitmap(singleBits.get());
    const ColorRef ground = colour == Rgb(0, 0, 0) ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
    batch.FillSolidRect(Rect{0, 0, 40, 30}, ground);
    single.FillSolidRect(Rect{0, 0, 40, 30}, ground);
    batch.FillSolidRects(bars, 4, colour);
    for (const Rect& r : bars) single.FillSolidRect(r, colour);
    EXPECT_EQ(FirstDifferingPixel(batchBits->Image(), singleBits->Image()), "");
  }
}

TEST(FillSolidRects, ARecordingContextNotesEachFill) {
  RecordingDc dc(40, 30);
  const Rect bars[] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 1, 10, 29}};
  dc.FillSolidRects(bars, 3, kFill);
  const std::vector<DcRecord> fills = dc.RecordsOf(DcOp::FillRect);
  ASSERT_EQ(fills.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(fills[i].rect, bars[i]);
    EXPECT_EQ(fills[i].color, kFill);
  }
}

}  // namespace
}  // namespace vt
