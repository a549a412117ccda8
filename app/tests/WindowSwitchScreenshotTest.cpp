// Pictures of going from one graph window to another: the cursor-control window after Ctrl+F6
// brought the other graph window to the front, naming that graph and showing its values; and the
// Window menu dropped down over a graph with three windows, each listed with its number beside a
// graph of one window. Runs only when VT_SCREENSHOT_DIR names the folder for the pictures
// (xvfb_dialogs.sh runs it under a virtual X server); skipped otherwise.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "GraphFrameFixture.h"
#include "app/AppMessages.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CDlgCursorControl.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/MessageDelivery.h"
#include "platform/gui/qt/MdiFrameWindow.h"

namespace graph_frame_test {
namespace {

class WindowSwitchScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {
 protected:
  vt::MdiFrameWindow* Window() { return static_cast<vt::MdiFrameWindow*>(Frame().Widget()); }
  CVantrelDoc* OpenNamedGraph(uint32_t recording) {
    CVantrelDoc* doc = OpenGraph(recording);
    if (doc) doc->GetGadgetDocument()->m_graphName = doc->GetTitle();
    return doc;
  }
};

TEST_F(WindowSwitchScreenshotTest, CursorControlAfterCtrlF6) {
  StoreRecording(TwoTraceRecording(1), "A.DAE");
  StoreRecording(TwoTraceRecording(2), "B.DAE");
  ShowFrameOverTheScreen();
  CVantrelDoc* first = OpenNamedGraph(1);
  CVantrelDoc* second = OpenNamedGraph(2);
  ASSERT_TRUE(first && second);
  // Cursors at other places in the two graphs, so that the table shows which graph it reads.
  first->GetGadgetDocument()->SetCursors(store_test::MsTime(store_test::kBaseMs + 60000),
                                         store_test::MsTime(store_test::kBaseMs + 240000));
  second->GetGadgetDocument()->SetCursors(store_test::MsTime(store_test::kBaseMs + 300000),
                                          store_test::MsTime(store_test::kBaseMs + 330000));
  ASSERT_TRUE(Frame().Router().Execute(kIdWindowTile));
  Show();
  for (CVantrelDoc* doc : {first, second})
    for (int hint : {HINT_CURSOR_A, HINT_CURSOR_B})
      doc->GetGadgetDocument()->UpdateAll(hint, doc->GetGadgetDocument());
  ASSERT_TRUE(Frame().Router().Execute(CDlgCursorControl::kCommandId));
  Show();
  ASSERT_EQ(Frame().GetCursorControl()->GetWindowText(), "Control[Graph 2:Group 01]");

  // Back in the main window, Ctrl+F6 brings Graph 1 to the front.
  QApplication::setActiveWindow(Window());
  Window()->activateWindow();
  Show();
  QWidget* target = QApplication::focusWidget();
  if (!target || target->window() != Window()) target = Window();
  QTest::keyClick(target, Qt::Key_F6, Qt::ControlModifier);
  Show();
  EXPECT_EQ(Frame().GetActiveGraphDocument(), first);
  EXPECT_EQ(Frame().GetCursorControl()->GetWindowText(), "Control[Graph 1:Group 01]");
  EXPECT_TRUE(SaveScreen("cursor_control_after_ctrl_f6.png"));
}

TEST_F(WindowSwitchScreenshotTest, WindowMenuNumbersTheWindowsOfOneGraph) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  ShowFrameOverTheScreen();
  ASSERT_NE(OpenNamedGraph(1), nullptr);
  ASSERT_NE(OpenNamedGraph(1), nullptr);
  ASSERT_TRUE(Frame().Router().Execute(ID_WINDOW_SHEET));
  ASSERT_TRUE(Frame().Router().Execute(ID_WINDOW_ALARM_MARK));
  ASSERT_TRUE(Frame().Router().Execute(kIdWindowTile));
  Show();
  QAction* windowMenu = WindowMenuEntry();
  ASSERT_NE(windowMenu, nullptr);
  // Drops the menu down as a click on it would.
  Window()->menuBar()->setActiveAction(windowMenu);
  Show();
  ASSERT_TRUE(windowMenu->menu()->isVisible());
  QAction* last = windowMenu->menu()->findChild<QAction*>(QStringLiteral("window.4"));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->text(), "&4 Graph 2:3");
  EXPECT_TRUE(SaveScreen("window_menu_numbered.png"));
  windowMenu->menu()->hide();
}

}  // namespace
}  // namespace graph_frame_test
