// Minimised graph windows through the real main window: Window > Arrange Icons moves the
// minimised windows alone, to a row along the bottom of the area, in front of any normal window
// that reaches over the row; a window minimised while it was maximised comes back maximised on
// every road back (the Window list, the frame's own Restore, a document bringing its window up),
// one minimised from normal comes back normal; and
// Cascade with minimised windows puts the active window in front with the title bars of the
// others showing above it, and leaves the minimised ones their row along the bottom uncovered.
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <functional>
#include <string>
#include <vector>

#include "GraphFrameFixture.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/qt/MdiFrameWindow.h"

namespace graph_frame_test {
namespace {

constexpr int kIdWindowArrange = 57649;

class WindowStatesTest : public GraphFrameFixture<> {
 protected:
  void SetUp() override {
    GraphFrameFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StoreRecording(TwoTraceRecording(), "A.DAE");
    static_cast<QMainWindow*>(Frame().Widget())->resize(1100, 800);
    Frame().Widget()->show();
    Settle();
  }
  std::vector<vt::ChildFrame*> OpenWindows(int n) {
    std::vector<vt::ChildFrame*> out;
    for (int i = 0; i < n; ++i) {
      CVantrelDoc* doc = OpenGraph();
      EXPECT_NE(doc, nullptr);
      if (!doc) return out;
      out.push_back(FrameOf(doc->GetViews()[0]));
    }
    Settle();
    return out;
  }
  bool Run(int id) { return RunCommand(id); }
};

TEST_F(WindowStatesTest, ArrangeIconsMovesTheMinimisedWindowsAloneToTheBottomRow) {
  std::vector<vt::ChildFrame*> frames = OpenWindows(3);
  ASSERT_EQ(frames.size(), 3u);
  frames[0]->setGeometry(40, 30, 420, 300);
  frames[1]->showMinimized();
  frames[2]->showMinimized();
  Settle();
  frames[1]->move(200, 120);  // icons dragged about, as a user may
  frames[2]->move(90, 260);
  Settle();
  const QRect normal = frames[0]->geometry();
  ASSERT_TRUE(Run(kIdWindowArrange));

  EXPECT_EQ(frames[0]->geometry(), normal) << "the restored window keeps its place";
  EXPECT_FALSE(frames[0]->isMinimized() || frames[0]->isMaximized());
  const int bottom = Area()->viewport()->height();
  EXPECT_TRUE(frames[1]->isMinimized() && frames[2]->isMinimized());
  EXPECT_EQ(frames[1]->geometry().bottomLeft(), QPoint(0, bottom - 1)) << "the first icon at the bottom left";
  EXPECT_EQ(frames[2]->geometry().topLeft(), QPoint(frames[1]->geometry().right() + 1, frames[1]->y()))
      << "the next icon beside it";
}

TEST_F(WindowStatesTest, ArrangeIconsLeavesNoIconBehindANormalWindow) {
  // Where the normal window stands when Arrange Icons runs.
  const struct {
    const char* what;
    QRect place;  // relative to the area: x, y in eighths of its size, width and height alike
  } kCases[] = {{"over the whole area", {0, 0, 8, 8}},
                {"over the bottom half", {0, 4, 8, 4}},
                {"over the bottom right", {3, 5, 5, 3}}};
  std::vector<vt::ChildFrame*> frames = OpenWindows(4);
  ASSERT_EQ(frames.size(), 4u);
  const QSize room = Area()->viewport()->size();
  for (const auto& c : kCases) {
    for (int i = 1; i < 4; ++i) frames[size_t(i)]->showMinimized();
    Settle();
    // The normal window comes to the front after the icons were made, over where they go.
    frames[0]->setGeometry(c.place.x() * room.width() / 8, c.place.y() * room.height() / 8,
                           c.place.width() * room.width() / 8, c.place.height() * room.height() / 8);
    Area()->setActiveSubWindow(frames[0]);
    frames[0]->raise();
    Settle();
    ASSERT_TRUE(Run(kIdWindowArrange)) << c.what;

    const std::vector<vt::ChildFrame*> stack = vt::ChildFrame::FramesFrontToBack(Area());
    for (int i = 1; i < 4; ++i) {
      vt::ChildFrame* icon = frames[size_t(i)];
      EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(icon->geometry())) << c.what << ": icon " << i;
      for (vt::ChildFrame* w : stack) {
        if (w == icon) break;  // the windows in front of this icon end here
        EXPECT_FALSE(!w->isMinimized() && w->geometry().intersects(icon->geometry()))
            << c.what << ": icon " << i << " lies behind the normal window";
      }
    }
  }
}

TEST_F(WindowStatesTest, AWindowComesBackFromMinimisedInTheStateItWasMinimisedFrom) {
  const struct {
    const char* road;
    std::function<void(vt::ChildFrame*)> restore;
  } kRoads[] = {
      {"Window list entry",
       [this](vt::ChildFrame*) {
         ListedWindows();
         QAction* entry = WindowMenu()->findChild<QAction*>(QStringLiteral("window.1"));
         ASSERT_NE(entry, nullptr);
         entry->trigger();
       }},
      {"the frame's own Restore", [](vt::ChildFrame* f) { f->showNormal(); }},
      {"the document brings its window up", [](vt::ChildFrame* f) { f->RestoreAndActivate(); }},
  };
  std::vector<vt::ChildFrame*> frames = OpenWindows(2);
  ASSERT_EQ(frames.size(), 2u);
  vt::ChildFrame* frame = frames[0];
  for (const auto& road : kRoads) {
    for (bool maximised : {true, false}) {
      const std::string label =
          std::string(road.road) + (maximised ? ", minimised from maximised" : ", from normal");
      frame->showNormal();
      frame->setGeometry(20, 20, 500, 320);
      if (maximised) frame->showMaximized();
      Settle();
      frame->showMinimized();
      Settle();
      ASSERT_TRUE(frame->isMinimized()) << label;
      road.restore(frame);
      Settle();
      EXPECT_FALSE(frame->isMinimized()) << label;
      EXPECT_EQ(frame->isMaximized(), maximised) << label;
      if (!maximised) {
        EXPECT_EQ(frame->geometry(), QRect(20, 20, 500, 320)) << label;
      }
    }
  }
}

TEST_F(WindowStatesTest, CascadeWithMinimisedWindowsPutsTheActiveOneInFrontWithTheTitleBarsAboveIt) {
  // Which window is minimised and which one is active when Cascade runs.
  const struct {
    int minimised;
    int active;  // -1: the minimised one stays the active child
  } kCases[] = {{0, 3}, {3, 0}, {1, 2}, {2, -1}};
  std::vector<vt::ChildFrame*> frames = OpenWindows(4);
  ASSERT_EQ(frames.size(), 4u);
  for (const auto& c : kCases) {
    const std::string label = "window " + std::to_string(c.minimised) + " minimised, " +
                              (c.active < 0 ? "it active" : "window " + std::to_string(c.active) + " active");
    for (vt::ChildFrame* f : frames) {
      f->showNormal();
      f->resize(600, 400);
    }
    frames[size_t(c.minimised)]->showMinimized();
    Settle();
    vt::ChildFrame* active = c.active < 0 ? frames[size_t(c.minimised)] : frames[size_t(c.active)];
    Area()->setActiveSubWindow(active);
    Settle();
    ASSERT_TRUE(Run(kIdWindowCascade)) << label;

    std::vector<vt::ChildFrame*> cascaded = vt::ChildFrame::FramesFrontToBack(Area());
    std::erase_if(cascaded, [](vt::ChildFrame* f) { return f->isMinimized(); });
    ASSERT_EQ(cascaded.size(), 3u) << label;
    if (c.active >= 0) {
      EXPECT_EQ(cascaded.front(), active) << label << ": the active window in front";
    }
    EXPECT_EQ(Area()->activeSubWindow(), cascaded.front()) << label;
    // Front to back, each window one title bar above and left of the one in front of it, so
    // that every title bar shows.
    const int step = vt::MdiFrameWindow::CascadeStep(cascaded.front());
    for (size_t i = 0; i + 1 < cascaded.size(); ++i)
      EXPECT_EQ(cascaded[i]->pos() - cascaded[i + 1]->pos(), QPoint(step, step)) << label << ", window " << i;
    EXPECT_TRUE(frames[size_t(c.minimised)]->isMinimized()) << label << ": the icon stays an icon";
    // The icon keeps its row along the bottom, clear of the cascaded windows, its title bar in sight.
    const QRect icon = frames[size_t(c.minimised)]->geometry();
    EXPECT_EQ(icon.bottom(), Area()->viewport()->height() - 1) << label;
    for (vt::ChildFrame* f : cascaded)
      EXPECT_FALSE(f->geometry().intersects(icon)) << label << ": a cascaded window over the icon";
  }
}

}  // namespace
}  // namespace graph_frame_test
