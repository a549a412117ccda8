// A picture of four graph windows side by side after Window > Tile on the virtual screen: each
// narrow window still shows a plot with its traces and the time axis under it, the legend and
// the Y-axis strip having given way. Runs only when VT_SCREENSHOT_DIR names the folder for the
// pictures (xvfb_dialogs.sh runs it under a virtual X server).
#include <QDockWidget>
#include <QMainWindow>
#include <cstdio>
#include <string>
#include <vector>

#include "GraphFrameFixture.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/gui/CommandRouter.h"
#include "trend/CGNgWaveform.h"

namespace graph_frame_test {
namespace {

class NarrowGraphScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {
 protected:
  // Four graph windows, then Window > Tile; every one shows a plot with its traces.
  void TileFourGraphWindows(const std::string& picture) {
    std::vector<CVantrelDoc*> docs;
    for (int i = 0; i < 4; ++i) {
      docs.push_back(OpenGraph());
      ASSERT_NE(docs.back(), nullptr);
      Show();
    }
    EXPECT_TRUE(Frame().Router().Execute(57651));  // Window > Tile
    Show();
    for (CVantrelDoc* doc : docs) {
      auto* view = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
      ASSERT_NE(view, nullptr);
      CGNgWaveform* panel = view->GetGraphRoot()->FindPanel();
      ASSERT_NE(panel, nullptr);
      vt::ChildFrame* frame = FrameOf(view);
      std::printf("%s: window %d x %d, panel %d, strip %d, legend %d, plot %d\n", picture.c_str(),
                  frame->width(), frame->height(), panel->Rect().Width(), panel->m_strip->Rect().Width(),
                  panel->m_graph->m_legend->Rect().Width(), panel->m_graph->m_screen->Rect().Width());
      EXPECT_GE(panel->m_graph->m_screen->Rect().Width(), kNgMinimumPlotWidth);
      EXPECT_GT(CountColours(frame->GetViewWidget()->FrontImage()), 3);
    }
    EXPECT_TRUE(SaveScreen(picture));
  }
};

TEST_F(NarrowGraphScreenshotTest, FourTiledGraphWindows) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  Frame().Widget()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  Show();
  TileFourGraphWindows("graph_windows_four_tiled.png");
}

// The side panes dragged wider leave the windows area about 660 pixels wide, as the panes leave
// it on a 1600-pixel screen: the tiled windows are about 330 pixels wide.
TEST_F(NarrowGraphScreenshotTest, FourTiledGraphWindowsBetweenWidePanes) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  Frame().Widget()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  auto* window = static_cast<QMainWindow*>(Frame().Widget());
  QList<QDockWidget*> sides;
  for (QDockWidget* dock : window->findChildren<QDockWidget*>()) {
    const Qt::DockWidgetArea area = window->dockWidgetArea(dock);
    if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) sides.push_back(dock);
  }
  ASSERT_EQ(sides.size(), 2);
  window->resizeDocks(sides, {300, 310}, Qt::Horizontal);
  Show();
  TileFourGraphWindows("graph_windows_four_tiled_narrow.png");
}

// The main window at the size it opens with (not filling the screen): its first graph window
// is small too.
TEST_F(NarrowGraphScreenshotTest, FirstGraphWindowOfASmallMainWindow) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  Show();
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  Show();
  auto* view = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  ASSERT_NE(view, nullptr);
  CGNgWaveform* panel = view->GetGraphRoot()->FindPanel();
  ASSERT_NE(panel, nullptr);
  vt::ChildFrame* frame = FrameOf(view);
  std::printf("small main window %d x %d: window %d x %d, panel %d, strip %d, legend %d, plot %d\n",
              Frame().Widget()->width(), Frame().Widget()->height(), frame->width(), frame->height(),
              panel->Rect().Width(), panel->m_strip->Rect().Width(), panel->m_graph->m_legend->Rect().Width(),
              panel->m_graph->m_screen->Rect().Width());
  EXPECT_GE(panel->m_graph->m_screen->Rect().Width(), kNgMinimumPlotWidth);
  EXPECT_TRUE(SaveScreen("graph_window_small_main_window.png"));
}

}  // namespace
}  // namespace graph_frame_test
