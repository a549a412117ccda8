// Pictures of graph windows arranged on the virtual screen: two windows after Window > Cascade,
// each with its plot and traces, one title bar apart; and a graph of four Y axes after the main
// window was shrunk and maximised again, its strip showing the four axes whole; and minimised
// windows cascaded, arranged as icons and restored. Runs only when
// VT_SCREENSHOT_DIR names the folder for the pictures (xvfb_dialogs.sh runs it under a virtual X
// server).
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <cstdio>
#include <vector>

#include "GraphFrameFixture.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/gui/CommandRouter.h"
#include "trend/CGNgWaveform.h"

namespace graph_frame_test {
namespace {

class WindowArrangeScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {
 protected:
  QMainWindow* Main() { return static_cast<QMainWindow*>(Frame().Widget()); }
  static CGNgWaveform* PanelOf(CVantrelDoc* doc) {
    auto* view = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
    return view && view->GetGraphRoot() ? view->GetGraphRoot()->FindPanel() : nullptr;
  }
};

TEST_F(WindowArrangeScreenshotTest, TwoCascadedGraphWindows) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  Main()->showMaximized();
  Show();
  for (int i = 0; i < 2; ++i) {
    CVantrelDoc* doc = OpenGraph();
    ASSERT_NE(doc, nullptr);
    FrameOf(doc->GetViews()[0])->resize(850, 420);
  }
  Show();
  EXPECT_TRUE(Frame().Router().Execute(kIdWindowCascade));
  Show();
  for (vt::ChildFrame* frame : vt::ChildFrame::FramesFrontToBack(Area()))
    std::printf("cascaded: window at %d,%d, %d x %d\n", frame->x(), frame->y(), frame->width(),
                frame->height());
  EXPECT_TRUE(SaveScreen("graph_windows_two_cascaded.png"));
}

TEST_F(WindowArrangeScreenshotTest, FourAxesAfterTheMainWindowComesBack) {
  StoreRecording(FourAxisRecording(), "A.DAE");
  Main()->showMaximized();
  Show();
  CVantrelDoc* doc = OpenGraph(1, {1, 2, 3, 4});
  ASSERT_NE(doc, nullptr);
  FrameOf(doc->GetViews()[0])->showMaximized();
  Show();
  CGNgWaveform* panel = PanelOf(doc);
  ASSERT_NE(panel, nullptr);
  const int whole = panel->m_strip->Rect().Width();
  Main()->showNormal();
  Main()->resize(700, 450);
  Show();
  EXPECT_TRUE(SaveScreen("graph_strip_small_main_window.png"));
  std::printf("small main window: strip %d of %d\n", panel->m_strip->Rect().Width(), whole);
  Main()->showMaximized();
  Show();
  EXPECT_EQ(panel->m_strip->Rect().Width(), whole);
  EXPECT_TRUE(SaveScreen("graph_strip_main_window_back.png"));
}

// Four graph windows, one of them minimised: Cascade (the active window in front, the title bars
// of the others above it), Arrange Icons (the icons in a row at the bottom, the others where
// they were), and a window minimised from maximised brought back by the Window list, maximised.
TEST_F(WindowArrangeScreenshotTest, MinimisedWindowsCascadedArrangedAndRestored) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  Main()->showMaximized();
  Show();
  std::vector<vt::ChildFrame*> frames;
  for (int i = 0; i < 4; ++i) {
    CVantrelDoc* doc = OpenGraph();
    ASSERT_NE(doc, nullptr);
    frames.push_back(FrameOf(doc->GetViews()[0]));
    frames.back()->resize(700, 400);
  }
  frames[0]->showMinimized();
  frames[3]->showMinimized();
  Area()->setActiveSubWindow(frames[1]);
  Show();
  EXPECT_TRUE(Frame().Router().Execute(kIdWindowCascade));
  Show();
  EXPECT_TRUE(SaveScreen("graph_windows_cascaded_with_icons.png"));
  EXPECT_EQ(vt::ChildFrame::FramesFrontToBack(Area()).front(), frames[1]);
  frames[0]->move(300, 200);
  EXPECT_TRUE(Frame().Router().Execute(57649));  // Window > Arrange Icons
  Show();
  EXPECT_TRUE(SaveScreen("graph_windows_icons_arranged.png"));
  EXPECT_EQ(frames[0]->geometry().bottom(), Area()->viewport()->height() - 1);

  frames[2]->showMaximized();
  Show();
  frames[2]->showMinimized();
  Show();
  ListedWindows();
  QAction* entry = WindowMenu()->findChild<QAction*>(QStringLiteral("window.3"));
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  Show();
  EXPECT_TRUE(frames[2]->isMaximized());
  EXPECT_TRUE(SaveScreen("graph_window_restored_maximised.png"));
}

}  // namespace
}  // namespace graph_frame_test
