// After the trend conversion dialog of a graph window closes (by Escape, a typed key), and after
// a conversion run to its end with its progress window, which disables the main window while it
// shows, the keyboard focus is back in the graph window the command came from, so that the
// Convert commands are live again without a click. Runs only when VT_SCREENSHOT_DIR names the
// folder for the pictures (xvfb_dialogs.sh runs it under a virtual X server); skipped otherwise.
#include <QApplication>
#include <QTest>

#include "GraphFrameFixture.h"
#include "app/AppMessages.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CDlgDataConvert.h"
#include "document/ui/TrendConversionCommand.h"
#include "platform/base/FileSystem.h"
#include "platform/gui/MessageDelivery.h"
#include "platform/gui/PumpUntil.h"

namespace graph_frame_test {
namespace {

class ConversionFocusScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {};

TEST_F(ConversionFocusScreenshotTest, TheGraphWindowHasTheFocusAgainAfterTheDialog) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  ShowFrameOverTheScreen();
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  vt::ChildFrame* frame = FrameOf(doc->GetViews()[0]);
  frame->showMaximized();
  Show();
  QWidget* plot = frame->GetViewWidget();
  Frame().Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Frame().Widget(), 30000));
  plot->setFocus(Qt::MouseFocusReason);
  Show();
  for (int command : {vt::kCommandConvertTrendExcel, vt::kCommandConvertTrendText}) {
    SCOPED_TRACE(command);
    ASSERT_TRUE(Frame().Router().Update(command).Enabled());
    bool asked = false;
    vt::OnNextDialog(CDlgDataConvert::kTemplateId, [&](vt::DialogWindow&) {
      asked = true;
      Show();
      if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, Qt::Key_Escape);
    });
    ASSERT_TRUE(Frame().Router().Execute(command));
    EXPECT_TRUE(asked);
    Show();
    EXPECT_EQ(QApplication::activeWindow(), Frame().Widget());
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && frame->isAncestorOf(focus)) << (focus ? focus->objectName().toStdString() : "none");
    EXPECT_TRUE(Frame().Router().Update(vt::kCommandConvertTrendExcel).Enabled());
    EXPECT_TRUE(Frame().Router().Update(vt::kCommandConvertTrendText).Enabled());
  }
  // A conversion run to its end: its progress window comes and goes.
  ASSERT_TRUE(vt::CreateFolders(root_ + "/trend"));
  const std::string book = root_ + "/trend/focus.xls";
  vt::OnNextDialog(CDlgDataConvert::kTemplateId, [&](vt::DialogWindow& d) {
    auto& dialog = static_cast<CDlgDataConvert&>(d);
    static_cast<CGPrimitive*>(dialog.m_root->FindById(CGVTDataConvertRoot::kPathId))->SetText(book);
    Show();
    if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, Qt::Key_Return);
    Show();
    if (d.IsWindowVisible()) d.EndDialog(2);
  });
  ASSERT_TRUE(Frame().Router().Execute(vt::kCommandConvertTrendExcel));
  CGVantrelDoc* g = doc->GetGadgetDocument();
  ASSERT_TRUE(vt::PumpUntil([&] { return g->GetConversion() == nullptr && vt::FileExists(book); }, 20000));
  // The window manager gives the main window back its activation once the progress window has
  // gone, which a loaded machine may take a while to do.
  EXPECT_TRUE(vt::PumpUntil([&] { return QApplication::activeWindow() == Frame().Widget(); }, 30000));
  Show();
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus && frame->isAncestorOf(focus)) << (focus ? focus->objectName().toStdString() : "none");
  EXPECT_TRUE(Frame().Router().Update(vt::kCommandConvertTrendExcel).Enabled());
}

}  // namespace
}  // namespace graph_frame_test
