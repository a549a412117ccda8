// A gadget dialog on a screen at the scale 1.5 (app_xvfb_scaled runs this under a virtual X
// server with QT_SCALE_FACTOR=1.5): its window is drawn with 1.5 x 1.5 device pixels a pixel, and a
// label's glyph edges are as sharp as the same label drawn at 1, not the softer edges of that
// picture enlarged. The dialog is pictured in the artefacts folder. Skipped at the scale 1 and
// without VT_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <cmath>

#include "app/dialogs/CDlgImportFolder.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "gadget/CGLabel.h"
#include "gadget/ClassRecords.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/HostWidget.h"

namespace {

class ScaledDrawingTest : public vt_test::ScreenshotTest {
 protected:
  void SetUp() override {
    vt_test::ScreenshotTest::SetUp();
    if (IsSkipped()) return;
    if (QGuiApplication::primaryScreen()->devicePixelRatio() < 1.2)
      GTEST_SKIP() << "needs a scaled screen (QT_SCALE_FACTOR=1.5)";
    skinned_ = std::make_unique<dialog_test::SkinnedDialogMaster>();
  }
  void TearDown() override {
    skinned_.reset();
    vt_test::ScreenshotTest::TearDown();
  }
  std::unique_ptr<dialog_test::SkinnedDialogMaster> skinned_;
};

// Share of the ink pixels that are neither ink nor paper: the soft edge of the glyphs.
double SoftEdge(const QImage& image) {
  int ink = 0, soft = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int g = qGray(image.pixel(x, y));
      if (g < 200) ++ink;
      if (g > 60 && g < 200) ++soft;
    }
  return ink ? double(soft) / ink : 1.0;
}

CGLabel* FindLabel(CGCore* node, const std::string& text) {
  for (CGCore* c = node->GetFirstChild(); c; c = node->NextChild(c)) {
    if (IsKindOfClass(c, GCLASS(CGLabel))) {
      std::string t;
      static_cast<CGLabel*>(c)->GetText(&t);
      if (t == text) return static_cast<CGLabel*>(c);
    }
    if (CGLabel* found = FindLabel(c, text)) return found;
  }
  return nullptr;
}

TEST_F(ScaledDrawingTest, ALabelOfAGadgetDialogIsDrawnAtTheScreensResolution) {
  const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
  SImportFolderEntry table[8];
  table[0] = SImportFolderEntry{true, false, "/srv/in", 0};
  double sharp = 0, enlarged = 0, atOne = 0;
  QImage front;
  CDlgImportFolder dialog(0, table, 1);
  vt::OnNextDialog(CDlgImportFolder::kTemplateId, [&](vt::DialogWindow& d) {
    Show();
    auto* host = dynamic_cast<vt::HostWidget*>(d.Host());
    ASSERT_NE(host, nullptr);
    front = host->FrontImage();
    CGLabel* label = FindLabel(dialog.m_root, "Monitoring time");
    ASSERT_NE(label, nullptr);
    vt::Rect r;
    label->GetAbsoluteRect(&r);
    // The same label drawn at 1.
    std::unique_ptr<vt::Bitmap> one =
        vt::Bitmap::Create(dialog.m_root->Rect().Width(), dialog.m_root->Rect().Height(), 32);
    one->Image().fill(0xFFE2E2E2u);
    vt::MemoryDc dc;
    dc.SelectBitmap(one.get());
    label->Draw(&dc);
    dc.SelectBitmap(nullptr);
    const QImage plain = one->Image().copy(r.left, r.top, r.Width(), r.Height());
    const QRect device(int(std::lround(r.left * ratio)), int(std::lround(r.top * ratio)),
                       int(std::lround(r.Width() * ratio)), int(std::lround(r.Height() * ratio)));
    const QImage drawn = front.copy(device);
    drawn.save(QString::fromStdString(Out("scaled-label.png")));
    sharp = SoftEdge(drawn);
    atOne = SoftEdge(plain);
    enlarged = SoftEdge(plain.scaled(device.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    SaveScreen("scaled-import-folders.png");
    d.EndDialog(2);
  });
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_DOUBLE_EQ(front.devicePixelRatio(), ratio);
  EXPECT_LT(sharp, enlarged * 0.8) << "at 1.5 " << sharp << ", enlarged " << enlarged << ", at 1 " << atOne;
  EXPECT_LT(sharp, atOne * 1.3) << "at 1.5 " << sharp << ", at 1 " << atOne;
}

}  // namespace
