// Graph windows arranged through the real main window: Window > Cascade leaves every window a
// client area with a plot and its traces, one title bar apart, inside the windows area, whether
// the windows were restored or maximised; and a Y-axis strip narrowed for a small window shows
// its axes whole again on every road back to a large one (the main window shrunk and maximised,
// Cascade, a graph opened in a small main window, Tile), while the group and a saved graph keep
// the strip's own width. The suite needs a screen as wide as the users' (ctest app_windows_wide
// gives it one of 1920 x 1080): on a smaller one the tiled windows are too narrow for the axes.
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QScreen>
#include <algorithm>
#include <string>
#include <vector>

#include "GraphFrameFixture.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "store/CVTGraphDataStorage.h"
#include "trend/CGNgWaveform.h"

namespace graph_frame_test {
namespace {

class WindowArrangeTest : public GraphFrameFixture<> {
 protected:
  void SetUp() override {
    GraphFrameFixture::SetUp();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (screen.width() < 1800 || screen.height() < 1000)
      GTEST_SKIP() << "needs a screen of at least 1800 x 1000 (ctest app_windows_wide gives one)";
  }
  QMainWindow* Main() { return static_cast<QMainWindow*>(Frame().Widget()); }
  bool Run(int id) {
    const bool ran = Frame().Router().Execute(id);
    Settle();
    return ran;
  }
  static CVantrelGraphView* ViewOf(CVantrelDoc* doc) {
    return doc && !doc->GetViews().empty() ? dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]) : nullptr;
  }
  static CGNgWaveform* PanelOf(CVantrelDoc* doc) {
    CVantrelGraphView* view = ViewOf(doc);
    return view && view->GetGraphRoot() ? view->GetGraphRoot()->FindPanel() : nullptr;
  }
  // The axes the strip shows whole in its view.
  static int AxesShown(CGNgWaveform* panel) {
    CGNgYAxisManager* manager = panel->GetYAxisManager();
    const CGNgYAxisScreen* screen = panel->m_strip->Screen();
    int shown = 0;
    for (int i = 0; i < manager->GetAxisCount(); ++i) {
      const CGNgYAxis* axis = manager->GetAxis(i);
      if (!(axis->GetStyle() & GSTYLE_VISIBLE)) continue;
      const vt::Rect& r = axis->Rect();
      shown += r.left - screen->m_scrollX >= 0 && r.right - screen->m_scrollX <= screen->Rect().Width();
    }
    return shown;
  }
  // The main window restored at this size, or maximised (an empty size).
  void PlaceMain(QSize size) {
    if (size.isEmpty()) {
      Main()->showMaximized();
    } else {
      Main()->showNormal();
      Main()->resize(size);
    }
    Settle();
  }
  // The graph windows open now, as the area stacks them from back to front.
  std::vector<vt::ChildFrame*> BackToFront() {
    std::vector<vt::ChildFrame*> out = vt::ChildFrame::FramesFrontToBack(Area());
    std::reverse(out.begin(), out.end());
    return out;
  }
  void CloseAll() {
    vt::MessageBoxCapture boxes(vt::kIdNo);
    for (CVantrelDoc* doc : app_->GetGraphDocuments()) doc->SetModifiedFlag(false);
    for (vt::ChildFrame* frame : BackToFront()) frame->close();
    Settle();
  }
  // The strip width a graph saved now stores for its first group.
  int SavedStripWidth(CVantrelDoc* doc, const std::string& name) {
    doc->GetGadgetDocument()->m_graphName = name;
    EXPECT_TRUE(doc->OnCommand(vt_ui::ID_SAVE_GRAPH));
    GraphConfigurationHolder saved;
    EXPECT_EQ(app_->m_graphStore->LoadGraph(name, saved), 0);
    const int width = saved && !saved->groups.empty() ? saved->groups[0].groupSetting : -1;
    FreeGraphConfiguration(saved);
    return width;
  }
};

TEST_F(WindowArrangeTest, CascadeLeavesEveryWindowAPlotWithItsTracesOneTitleBarApart) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  PlaceMain({});
  const struct {
    int windows;
    bool maximised;  // the window in front maximised before Cascade, else all restored at 850 x 420
  } kCases[] = {{1, false}, {2, false}, {5, false}, {1, true}, {2, true}, {5, true}};
  for (const auto& c : kCases) {
    const std::string label = std::to_string(c.windows) + (c.maximised ? " maximised" : " restored");
    for (int i = 0; i < c.windows; ++i) ASSERT_NE(OpenGraph(), nullptr) << label;
    Settle();
    for (vt::ChildFrame* frame : BackToFront()) frame->resize(850, 420);
    if (c.maximised) BackToFront().back()->showMaximized();
    Settle();
    QMdiSubWindow* front = BackToFront().back();
    ASSERT_TRUE(Run(kIdWindowCascade)) << label;

    const std::vector<vt::ChildFrame*> frames = BackToFront();
    ASSERT_EQ(int(frames.size()), c.windows) << label;
    EXPECT_EQ(frames.back(), front) << label << ": the window in front stays in front";
    EXPECT_EQ(Area()->activeSubWindow(), front) << label;
    const QRect room = Area()->viewport()->rect();
    const int step = vt::MdiFrameWindow::CascadeStep(frames[0]);
    for (size_t i = 0; i < frames.size(); ++i) {
      vt::ChildFrame* frame = frames[i];
      const std::string at = label + ", window " + std::to_string(i);
      EXPECT_FALSE(frame->isMaximized() || frame->isMinimized()) << at;
      EXPECT_TRUE(room.contains(frame->geometry())) << at;
      EXPECT_EQ(frame->pos(), QPoint(int(i) * step, int(i) * step)) << at;
      // A client area about as large as the area leaves, with a plot and both traces in it.
      const QSize client = frame->GetViewWidget()->size();
      EXPECT_GE(client.width(), room.width() * 2 / 3 - 20) << at;
      EXPECT_GE(client.height(), room.height() * 2 / 3 - 40) << at;
      CGNgWaveform* panel = PanelOf(static_cast<CVantrelDoc*>(frame->GetView()->GetDocument()));
      ASSERT_NE(panel, nullptr) << at;
      EXPECT_GE(panel->m_graph->m_screen->Rect().Width(), 300) << at;
      EXPECT_GE(panel->m_graph->m_screen->Rect().Height(), 150) << at;
      const QImage image = frame->GetViewWidget()->FrontImage();
      EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 200) << at;
      EXPECT_GT(CountPixels(image, qRgb(0, 0, 255)), 200) << at;
    }
    CloseAll();
  }
}

TEST_F(WindowArrangeTest, AStripNarrowedForASmallWindowShowsItsAxesWholeAgainOnEveryRoad) {
  StoreRecording(FourAxisRecording(), "A.DAE");
  const QSize small(700, 450);
  enum Road { kShrinkThenMaximise, kCascade, kOpenedSmall, kTile };
  const struct {
    const char* name;
    Road road;
  } kRoads[] = {{"main window shrunk, then maximised", kShrinkThenMaximise},
                {"Cascade after a small main window", kCascade},
                {"graph opened in a small main window", kOpenedSmall},
                {"Tile after a small main window", kTile}};
  int saved = 0;
  int wide = 0;  // the axes the strip shows at its own width in the maximised main window
  for (const auto& r : kRoads) {
    const std::string road = r.name;
    PlaceMain(r.road == kOpenedSmall ? small : QSize());
    CVantrelDoc* doc = OpenGraph(1, {1, 2, 3, 4});
    ASSERT_NE(doc, nullptr) << road;
    CVantrelDoc* second = r.road == kTile ? OpenGraph(1, {1, 2, 3, 4}) : nullptr;
    Settle();
    vt::ChildFrame* frame = FrameOf(doc->GetViews()[0]);
    frame->showMaximized();
    Settle();
    CGNgWaveform* panel = PanelOf(doc);
    ASSERT_NE(panel, nullptr) << road;
    const int whole = panel->GetStripWidth();
    if (r.road != kOpenedSmall) {
      if (wide == 0) wide = AxesShown(panel);
      ASSERT_GE(wide, 3) << road;
      EXPECT_EQ(AxesShown(panel), wide) << road << ": before";
      PlaceMain(small);
    }
    EXPECT_LT(AxesShown(panel), wide) << road << ": narrowed";
    EXPECT_LT(panel->m_strip->Rect().Width(), whole) << road;
    EXPECT_EQ(panel->GetStripWidth(), whole) << road << ": the strip keeps its own width";

    PlaceMain({});
    if (r.road == kCascade) {
      ASSERT_TRUE(Run(kIdWindowCascade)) << road;
    }
    if (r.road == kTile) {
      ASSERT_TRUE(Run(kIdWindowTile)) << road;
    }
    if (r.road == kOpenedSmall) frame->showMaximized();
    Settle();
    EXPECT_EQ(AxesShown(panel), wide) << road << ": after, window " << frame->width() << " wide";
    EXPECT_EQ(panel->m_strip->Rect().Width(), whole) << road;
    if (second) {
      EXPECT_EQ(AxesShown(PanelOf(second)), wide) << road << ": the other tiled window";
    }

    // Narrowed again, then saved: the saved graph and the group keep the strip's own width.
    frame->showMaximized();
    PlaceMain(small);
    EXPECT_LT(AxesShown(panel), wide) << road;
    EXPECT_EQ(SavedStripWidth(doc, "Arranged " + std::to_string(++saved)), whole) << road;
    EXPECT_EQ(doc->GetGadgetDocument()->GetCurrentGroup()->m_axisStripWidth, whole) << road;
    CloseAll();
  }
}

}  // namespace
}  // namespace graph_frame_test
