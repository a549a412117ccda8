// The panel's skin set-up, which every graph window's open runs: it draws and registers the
// trend bitmaps only where one is missing, so an open neither pays for drawing them again nor
// puts an image registered over a built-in one back to the built-in look.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapRegistry.h"
#include "trend/CGNgMarkNote.h"
#include "trend/CGNgWaveform.h"
#include "trend/TrendSkinArt.h"

namespace {

constexpr int kNoteIcon = 12201;  // the mark note's collapsed icon

int WidthOf(int id) {
  const std::unique_ptr<vt::Bitmap> b = vt::LoadBitmap(id);
  return b ? b->Width() : -1;
}

class TrendSkinSetUpTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterBuiltIn(); }
  // The registry is the process's: the next test finds the built-in images again.
  void TearDown() override { RegisterBuiltIn(); }
  static void RegisterBuiltIn() {
    RegisterTrendSkinArt();
    RegisterNgMarkNoteArt();
  }
  static void SetUpPanelSkins() {
    SetNgWaveformSkin();
    SetNgGraphSkin();
  }
};

TEST_F(TrendSkinSetUpTest, KeepsWhatIsRegisteredAndDrawsWhatIsMissing) {
  const int markerWidth = WidthOf(kNgMarker), zoomWidth = WidthOf(kNgZoomIn), iconWidth = WidthOf(kNoteIcon);
  ASSERT_GT(markerWidth, 3);
  // Images registered over the built-in ones stay through any number of opens.
  vt::RegisterBitmap(kNgMarker, vt::Bitmap::Create(3, 2, 24));
  vt::RegisterBitmap(kNoteIcon, vt::Bitmap::Create(2, 2, 24));
  for (int open = 0; open < 2; ++open) {
    SetUpPanelSkins();
    EXPECT_EQ(WidthOf(kNgMarker), 3) << open;
    EXPECT_EQ(WidthOf(kNoteIcon), 2) << open;
  }
  // An image gone from the registry is drawn again by the next set-up, of each family.
  vt::RegisterBitmap(kNgZoomIn, nullptr);
  vt::RegisterBitmap(kNoteIcon, nullptr);
  ASSERT_FALSE(vt::IsBitmapRegistered(kNgZoomIn));
  SetUpPanelSkins();
  EXPECT_EQ(WidthOf(kNgZoomIn), zoomWidth);
  EXPECT_EQ(WidthOf(kNoteIcon), iconWidth);
}

}  // namespace
