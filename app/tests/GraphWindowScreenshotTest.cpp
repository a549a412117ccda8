// A picture of the program's main frame holding a graph window over stored data: the traces of
// a generated recording, the legend and the axes, in the frame between its panes; and one of two
// graph windows with the Window menu dropped down, listing both; and the maximized graph window
// that comes to the front when the window in front of it is closed. Runs only when
// VT_SCREENSHOT_DIR names the folder for the pictures (xvfb_dialogs.sh runs it under a virtual X
// server); skipped otherwise.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "GraphFrameFixture.h"
#include "app/AppMessages.h"
#include "app/tests/ScreenshotTest.h"
#include "platform/gui/MessageDelivery.h"
#include "platform/gui/qt/MdiFrameWindow.h"
#include "platform/gui/testing/MessageBoxCapture.h"

namespace graph_frame_test {
namespace {

class GraphWindowScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {};

TEST_F(GraphWindowScreenshotTest, FrameWithAGraphWindow) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  ShowFrameOverTheScreen();
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  vt::ChildFrame* frame = FrameOf(doc->GetViews()[0]);
  frame->showMaximized();
  // The whole recording, so that the traces show their course.
  CGVantrelDoc* d = doc->GetGadgetDocument();
  PreciseTime start, end;
  d->GetCurrentGroup()->GetChannel(0)->GetDataRange(&start, &end);
  d->ShowRange(start, end);
  Show();
  EXPECT_GT(CountColours(frame->GetViewWidget()->FrontImage()), 3);
  EXPECT_TRUE(SaveScreen("graph_window.png"));
}

TEST_F(GraphWindowScreenshotTest, WindowMenuListingTwoGraphWindows) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  ShowFrameOverTheScreen();
  for (int n = 0; n < 2; ++n) ASSERT_NE(OpenGraph(), nullptr);
  Show();
  QAction* windowMenu = WindowMenuEntry();
  ASSERT_NE(windowMenu, nullptr);
  // Drops the menu down as a click on it would.
  static_cast<vt::MdiFrameWindow*>(Frame().Widget())->menuBar()->setActiveAction(windowMenu);
  Show();
  ASSERT_TRUE(windowMenu->menu()->isVisible());
  EXPECT_NE(windowMenu->menu()->findChild<QAction*>(QStringLiteral("window.2")), nullptr);
  EXPECT_TRUE(SaveScreen("window_menu.png"));
  windowMenu->menu()->hide();
}

// Two graph windows tiled, the front one maximized and closed: the one behind comes to the front
// maximized, drawn whole with its traces, time labels and grid.
TEST_F(GraphWindowScreenshotTest, MaximizedWindowAfterTheOneInFrontClosed) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  ShowFrameOverTheScreen();
  CVantrelDoc* behind = OpenGraph();
  ASSERT_NE(behind, nullptr);
  CVantrelDoc* front = OpenGraph();
  ASSERT_NE(front, nullptr);
  Area()->tileSubWindows();
  Show();
  FrameOf(front->GetViews()[0])->showMaximized();
  Show();
  {
    vt::MessageBoxCapture keepNothing(vt::kIdNo);
    FrameOf(front->GetViews()[0])->close();
    Show();
  }
  vt::ChildFrame* frame = FrameOf(behind->GetViews()[0]);
  EXPECT_TRUE(frame->isMaximized());
  EXPECT_GT(CountColours(frame->GetViewWidget()->FrontImage()), 3);
  EXPECT_TRUE(SaveScreen("graph_window_after_front_closed.png"));
}

}  // namespace
}  // namespace graph_frame_test
