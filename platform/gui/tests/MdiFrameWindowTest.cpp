// The multi-document frame: the active child it tracks for the commands and the menu it shows,
// the one file it takes from a drop and the keyboard a drop brings it, its refusal to close while disabled,
// the state a minimised frame closes in, no child reaching it once it is being destroyed; and the docking
// pane's side, content and margin.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWindow>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/qt/DockPane.h"
#include "platform/gui/qt/MdiFrameWindow.h"

namespace {

class RecordingFrame : public vt::MdiFrameWindow {
 public:
  std::vector<std::string> dropped;
  std::vector<std::string> refused;  // "more " and the path, or "long " and its length
  int closes = 0;
  Qt::WindowStates stateAtClose;

 protected:
  void OnDropFile(const std::string& path) override { dropped.push_back(path); }
  void OnDropRefused(const std::vector<std::string>& paths, DropRefusal why) override {
    for (const std::string& path : paths)
      refused.push_back(why == DropRefusal::kPathTooLong ? "long " + std::to_string(path.size())
                                                         : "more " + path);
  }
  void OnClose() override {
    ++closes;
    stateAtClose = windowState();
  }
};

// A child window whose document handles one command.
class GraphChild : public QMdiSubWindow, public vt::MdiChildRoute {
 public:
  explicit GraphChild(std::string* log, const char* name) {
    document_.On(32887, [log, name] { *log += name; });
    setWidget(new QLabel(QString::fromLatin1(name)));
    setAttribute(Qt::WA_DeleteOnClose);
  }
  vt::ChildRoute CommandRoute() const override { return {nullptr, &document_, nullptr}; }

 private:
  vt::CommandMap document_;
};

// Deletes what closed and runs what that queued.
void Settle() {
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

// Whether w is the active window, once the window system has said so (at most 10 s).
bool BecomesActive(QWidget& w) {
  QElapsedTimer waited;
  waited.start();
  while (QApplication::activeWindow() != &w && waited.elapsed() < 10000) QApplication::processEvents();
  return QApplication::activeWindow() == &w;
}

void Drop(QWidget& target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  // As a drag does it: the target is chosen on entering, then the drop goes to it.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
}

TEST(MdiFrameWindow, ActiveChildStaysWhileSomethingElseHasTheFocusAndMenusFollowIt) {
  RecordingFrame frame;
  frame.SetMenus(128, 131);
  frame.show();
  EXPECT_EQ(frame.ShownMenu(), 128);
  EXPECT_EQ(frame.menuBar()->actions().size(), 5);

  std::string log;
  auto* first = new GraphChild(&log, "a");
  auto* second = new GraphChild(&log, "b");
  frame.MdiArea()->addSubWindow(first)->show();
  frame.MdiArea()->addSubWindow(second)->show();
  frame.MdiArea()->setActiveSubWindow(first);
  EXPECT_EQ(frame.ActiveChild(), first);
  EXPECT_EQ(frame.ShownMenu(), 131);

  // A dock or tool window takes the focus: the area reports no active child, the commands still
  // go to the one the user worked in.
  emit frame.MdiArea()->subWindowActivated(nullptr);
  EXPECT_EQ(frame.ActiveChild(), first);
  EXPECT_TRUE(frame.Router().Execute(32887));
  EXPECT_EQ(log, "a");

  // The active child closes: the other one takes over; the last one closes: the frame's menu.
  QPointer<QMdiSubWindow> gone = first;
  first->close();
  Settle();
  ASSERT_TRUE(gone.isNull());
  EXPECT_EQ(frame.ActiveChild(), second);
  EXPECT_TRUE(frame.Router().Execute(32887));
  EXPECT_EQ(log, "ab");
  second->close();
  Settle();
  EXPECT_EQ(frame.ActiveChild(), nullptr);
  EXPECT_EQ(frame.ShownMenu(), 128);
  EXPECT_FALSE(frame.Router().Update(32887).Enabled());
}

// The child in front closes: the one directly beneath it (the one the user was in before)
// comes up with the keyboard, not the one made after it or the first one made. Children are made
// a, b, c in that order and activated as the cases say.
TEST(MdiFrameWindow, TheChildBeneathTheOneClosedComesUpWithTheKeyboard) {
  struct Case {
    const char* activated;  // in this order; the last is in front and closes
    char expected;
  };
  const Case cases[] = {
      {"cab", 'a'},  // the one made after it (c) lies at the bottom
      {"bc", 'b'},   // the last made closes: the first made (a) lies at the bottom
      {"acb", 'c'},
  };
  for (const Case& c : cases) {
    RecordingFrame frame;
    frame.SetMenus(128, 131);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(BecomesActive(frame));
    std::string log;
    std::map<char, GraphChild*> children;
    for (char name : std::string("abc")) {
      static const char* const kNames[] = {"a", "b", "c"};
      children[name] = new GraphChild(&log, kNames[name - 'a']);
      frame.MdiArea()->addSubWindow(children[name])->show();
    }
    for (const char* at = c.activated; *at; ++at) frame.MdiArea()->setActiveSubWindow(children[*at]);
    QMdiSubWindow* front = children[c.activated[std::strlen(c.activated) - 1]];
    ASSERT_EQ(frame.ActiveChild(), front);
    front->close();
    Settle();
    QMdiSubWindow* beneath = children[c.expected];
    EXPECT_EQ(frame.ActiveChild(), beneath) << c.activated;
    EXPECT_EQ(frame.MdiArea()->activeSubWindow(), beneath) << c.activated;
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == beneath || beneath->isAncestorOf(focus))) << c.activated;
  }
}

TEST(MdiFrameWindow, ChildrenGoingWithTheFrameNoLongerReachIt) {
  // The frame is destroyed with a child open and tracked (as at exit with a graph window open):
  // the child goes with the frame's QWidget base, after the frame's own destructor.
  auto* frame = new RecordingFrame;
  frame->SetMenus(128, 131);
  frame->show();
  std::string log;
  auto* child = new GraphChild(&log, "a");
  bool gone = false, reachedFrame = false;
  // Connected before the frame tracks the child, so it runs first as the child goes, and takes
  // away any connection to the frame that is still there.
  QObject::connect(child, &QObject::destroyed, [&, frame](QObject* dying) {
    gone = true;
    reachedFrame = QObject::disconnect(dying, &QObject::destroyed, frame, nullptr);
  });
  frame->MdiArea()->addSubWindow(child)->show();
  frame->MdiArea()->setActiveSubWindow(child);
  ASSERT_EQ(frame->ActiveChild(), child);
  delete frame;
  EXPECT_TRUE(gone);
  EXPECT_FALSE(reachedFrame);
}

// The files not taken are told after the drop, with the reason.
TEST(MdiFrameWindow, DropTakesOnlyTheFirstLocalFileOfAtMost260Characters) {
  RecordingFrame frame;
  const std::string at260 = "/" + std::string(259, 'x');
  struct Case {
    QList<QUrl> urls;
    std::vector<std::string> taken, refused;
  };
  const Case cases[] = {
      {{QUrl::fromLocalFile("/data/one.dae"), QUrl::fromLocalFile("/data/two.dae"),
        QUrl("https://example.org/c.dae"), QUrl::fromLocalFile("/data/three.dad")},
       {"/data/one.dae"},
       {"more /data/two.dae", "more /data/three.dad"}},
      {{QUrl::fromLocalFile(QString::fromStdString(at260))}, {at260}, {}},
      // Longer than 260: not imported at all, rather than under a cut-short name.
      {{QUrl::fromLocalFile(QString::fromStdString(at260 + "y")), QUrl::fromLocalFile("/data/b.dae")},
       {},
       {"long 261", "more /data/b.dae"}},
      {{QUrl("https://example.org/a.dae"), QUrl::fromLocalFile("/data/b.dae")}, {}, {}},
  };
  for (const Case& c : cases) {
    frame.dropped.clear();
    frame.refused.clear();
    Drop(frame, c.urls);
    EXPECT_EQ(frame.dropped, c.taken);
    EXPECT_TRUE(frame.refused.empty()) << "told inside the drop";
    Settle();
    EXPECT_EQ(frame.refused, c.refused);
  }
}

// A file dropped from another window brings the frame forward with the keyboard, as the user
// goes where they dropped it; a drop it does not take (no local file) leaves the keyboard where it is.
TEST(MdiFrameWindow, ATakenDropActivatesTheFrame) {
  RecordingFrame frame;
  frame.show();
  QWidget other;  // the window the file is dragged from
  other.show();
  other.activateWindow();
  ASSERT_TRUE(BecomesActive(other));
  Drop(frame, {QUrl("https://example.org/a.dae")});
  Settle();
  EXPECT_EQ(QApplication::activeWindow(), &other) << "a drop refused as a whole took the keyboard";
  Drop(frame, {QUrl::fromLocalFile("/data/one.dae")});
  EXPECT_TRUE(BecomesActive(frame));
}

TEST(MdiFrameWindow, DisabledFrameRefusesToClose) {
  RecordingFrame frame;
  frame.show();
  frame.setEnabled(false);
  EXPECT_FALSE(frame.close());
  EXPECT_EQ(frame.closes, 0);
  EXPECT_TRUE(frame.isVisible());
  frame.setEnabled(true);
  frame.close();
  EXPECT_EQ(frame.closes, 1);
}

// A minimised frame is restored before it closes, to the state it had before: what it saves
// on the way out is a maximised window when it was one.
TEST(MdiFrameWindow, AMinimisedFrameClosesRestoredToItsLastState) {
  for (const bool maximised : {true, false}) {
    RecordingFrame frame;
    if (maximised)
      frame.showMaximized();
    else
      frame.showNormal();
    QApplication::processEvents();
    frame.showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(frame.isMinimized());
    frame.close();
    ASSERT_EQ(frame.closes, 1);
    EXPECT_FALSE(frame.stateAtClose & Qt::WindowMinimized) << maximised;
    EXPECT_EQ(bool(frame.stateAtClose & Qt::WindowMaximized), maximised);
  }
}

// The window system tells the program lengths in screen pixels divided by the ratio and rounded
// half up, each of place and size on its own, and turns the program's back the same way.
int Told(int screen, qreal ratio) { return qRound(screen / ratio); }
int OnScreen(int told, qreal ratio) { return qRound(told * ratio); }

// The main window's frame, placed in the work area from what the window system tells, lies wholly
// inside that area in screen pixels at every scale, leaving no more than a few of them unused on
// a side (what the rounded lengths tell leaves each length a screen pixel or so open); at a ratio
// of 1 it fills the area exactly.
TEST(MdiFrameWindow, TheFramePlacedInTheWorkAreaStaysInsideItInScreenPixels) {
  struct Case {
    QRect screen;    // in screen pixels
    QRect workArea;  // in screen pixels
    QMargins frame;  // in screen pixels
    qreal ratio;
    int spare;  // the screen pixels the frame may leave free on each side at most
  } cases[] = {
      {{0, 0, 1366, 768}, {0, 0, 1366, 768}, {1, 22, 1, 4}, 1.5, 2},
      {{0, 0, 1366, 768}, {0, 27, 1366, 741}, {1, 22, 1, 4}, 1.5, 2},  // a panel along the top
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {1, 22, 1, 4}, 2, 3},
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1053}, {1, 22, 1, 4}, 2, 3},  // an odd height at 2
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {1, 23, 1, 5}, 1.25, 2},
      {{0, 0, 1280, 800}, {0, 0, 1280, 800}, {1, 22, 1, 4}, 1, 0},
      {{1920, 0, 1366, 768}, {1920, 0, 1366, 768}, {2, 21, 2, 3}, 1.5, 2},  // a second screen
  };
  for (const Case& c : cases) {
    const qreal r = c.ratio;
    const QPoint origin = c.screen.topLeft();  // the screen's corner is told as it is
    const QRect told(
        origin + QPoint(Told(c.workArea.x() - origin.x(), r), Told(c.workArea.y() - origin.y(), r)),
        QSize(Told(c.workArea.width(), r), Told(c.workArea.height(), r)));
    const QMargins toldFrame(Told(c.frame.left(), r), Told(c.frame.top(), r), Told(c.frame.right(), r),
                             Told(c.frame.bottom(), r));
    const QRect placed = vt::MdiFrameWindow::InsideWorkArea(told, origin, toldFrame, r);
    const QPoint at =
        origin + QPoint(OnScreen(placed.x() - origin.x(), r), OnScreen(placed.y() - origin.y(), r));
    const QRect shown =
        QRect(at, QSize(OnScreen(placed.width(), r), OnScreen(placed.height(), r))).marginsAdded(c.frame);
    const std::string what = std::to_string(c.workArea.width()) + "x" + std::to_string(c.workArea.height()) +
                             " at " + std::to_string(r);
    EXPECT_TRUE(c.workArea.contains(shown)) << what << ": the frame reaches out of the work area";
    EXPECT_LE(shown.left() - c.workArea.left(), c.spare) << what;
    EXPECT_LE(shown.top() - c.workArea.top(), c.spare) << what;
    EXPECT_LE(c.workArea.right() - shown.right(), c.spare) << what;
    EXPECT_LE(c.workArea.bottom() - shown.bottom(), c.spare) << what;
  }
}

// Where the window system knows the frame as the window is shown, the window is placed once:
// a size given to it right after (by the user, or the program) is not undone a moment later.
TEST(MdiFrameWindow, AFrameKnownAtOnceIsPlacedOnceAndKeepsASizeGivenAfter) {
  RecordingFrame frame;
  frame.ShowInWorkArea();
  ASSERT_FALSE(frame.windowHandle()->frameMargins().isNull()) << "this window system frames at once";
  const QRect placed = frame.geometry();
  const QSize given = placed.size() - QSize(150, 120);
  frame.resize(given);
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(frame.size(), given);
  EXPECT_EQ(frame.geometry().topLeft(), placed.topLeft());
}

TEST(DockPane, TakesOnlyTheFourSidesAndKeepsItsContentOnAWhiteMargin) {
  QMainWindow frame;
  frame.setCentralWidget(new QWidget);
  auto* refused = new vt::DockPane;
  EXPECT_FALSE(refused->Create("x", &frame, 1, 0, 0x3000));
  EXPECT_EQ(frame.dockWidgetArea(refused), Qt::NoDockWidgetArea);
  delete refused;

  auto* pane = new vt::DockPane;
  ASSERT_TRUE(pane->Create("Search", &frame, 135, 0, vt::DockPane::kSideTop));
  EXPECT_EQ(frame.dockWidgetArea(pane), Qt::TopDockWidgetArea);
  EXPECT_EQ(pane->objectName(), "pane.135");
  EXPECT_FALSE(pane->features() & QDockWidget::DockWidgetClosable);

  QPointer<QWidget> first = new QLabel("first");
  pane->SetContent(first);
  auto* second = new QLabel("second");
  pane->SetContent(second);
  EXPECT_TRUE(first.isNull());  // the pane owned it and deleted it

  frame.resize(600, 400);
  frame.show();
  QApplication::processEvents();
  const QWidget* holder = second->parentWidget();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(second->geometry(), holder->rect().adjusted(1, 1, -1, -1));
  EXPECT_EQ(holder->palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_TRUE(holder->autoFillBackground());
}

}  // namespace
