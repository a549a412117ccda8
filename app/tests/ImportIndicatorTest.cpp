// The automatic-import indicator draws its own face under its own text colour, so a dark desktop
// palette leaves its picture as it is under a light one (a dark face would sink the text).
#include <gtest/gtest.h>

#include <QImage>

#include "app/qt/CAutoImportProgress.h"
#include "app/tests/DarkPalette.h"

namespace {

QImage Picture() {
  CAutoImportProgress indicator(nullptr);
  indicator.resize(150, 18);
  return indicator.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(ImportIndicatorTest, ItsPictureIsTheSameUnderADarkPalette) {
  const QImage light = Picture();
  QImage dark;
  {
    vt_test::ScopedDarkPalette palette;
    dark = Picture();
  }
  ASSERT_FALSE(light.isNull());
  EXPECT_TRUE(dark == light);
  // Past the bar's start the face carries the text.
  EXPECT_EQ(vt_test::Background(dark, QRect(1, 1, 148, 16)), CAutoImportProgress::kFaceColor & 0xFFFFFF);
}

}  // namespace
