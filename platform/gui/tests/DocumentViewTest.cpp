// Documents, views and their frames: a template opens a document with its first frame and more
// frames on it; closing the last view asks SaveModified (a veto keeps everything), and the
// order of the end is fixed: the document's work, the view, the frame, the document. The frames
// of a document with more than one are numbered in their captions, counted again as frames join
// and leave and as the title changes. Child frames give back the placement applied to them in
// each show state and walk front to back; the views hear their frame become the main window's
// active child and stop being it, whatever road led there.
#include <gtest/gtest.h>
#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <functional>

#include "platform/gui/Document.h"
#include "platform/gui/qt/ChildFrame.h"
#include "platform/gui/qt/MdiFrameWindow.h"

namespace vt {
namespace {

// Log records only while a fixture points this at its vector. SetUp sets it and TearDown clears
// it, so a destructor or callback that runs outside a test writes nothing.
std::vector<std::string>* g_log = nullptr;
void Log(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

class LogDoc : public Document {
 public:
  // Records the question and answers with allowClose. The tests treat false as a veto: the last
  // view, its frame and the document all stay, and nothing else is logged.
  bool SaveModified() override {
    Log("save modified");
    return allowClose;
  }
  // Logged before "view", so the tests can check that the document's own work on closing comes
  // before its views are destroyed; the destructor's "document" comes last of all.
  void OnCloseDocument() override { Log("document work ends"); }
  ~LogDoc() override { Log("document"); }
  bool allowClose = true;
};

// Logs its own destruction and its activation changes, and keeps every focus change with its
// reason, for the tests to compare.
class LogView : public View {
 public:
  ~LogView() override { Log("view"); }
  void OnInitialUpdate() override {
    Log("initial update " + GetDocument()->GetTitle());
    ready = true;
  }
  // Like the program's views, it acts on activation only once it has made its content.
  void OnActivateView(bool activate) override {
    // Activation that arrives before OnInitialUpdate is dropped. This is why "first window"
    // expects "initial update" before "activate", although the frame is active as soon as it
    // shows.
    if (ready) Log((activate ? "activate " : "deactivate ") + GetDocument()->GetTitle());
  }
  bool ready = false;
  // true for a gained focus, false for a lost one, each paired with the reason the view was given.
  void OnSetFocus(FocusReason r) override { focus.push_back({true, r}); }
  void OnKillFocus(FocusReason r) override { focus.push_back({false, r}); }
  std::vector<std::pair<bool, FocusReason>> focus;
};

// A frame with no window: no host, an empty placement, never active. It owns its view and keeps
// the last caption it was given, so a test can read the numbering.
class LogFrame : public ViewFrame {
 public:
  explicit LogFrame(std::unique_ptr<View> v) : view(std::move(v)) {}
  HostWindow* Host() override { return nullptr; }
  void SetTitle(const std::string& t) override { title = t; }
  WindowPlacement GetPlacement() const override { return {}; }
  void SetPlacement(const WindowPlacement&) override {}
  void RestoreAndActivate() override {}
  bool IsActive() const override { return false; }
  bool Close() override {
    // The tests expect "view" then "frame" when this closes, and neither on a veto. So the
    // callback runs after the view has gone, and the tests take an emptied view as a closed frame.
    return Document::CloseView(view, [] { Log("frame"); });
  }
  std::unique_ptr<View> view;
  std::string title;
};

class LogFrameMaker : public FrameMaker {
 public:
  // Frames stay in the vector after they close, so each index is the order of making. For example,
  // frames[2] in LastViewAsksAndEndsInOrder is the frame of the second document.
  ViewFrame* MakeFrame(std::unique_ptr<View> view, const std::string& title) override {
    frames.push_back(std::make_unique<LogFrame>(std::move(view)));
    frames.back()->SetTitle(title);
    return frames.back().get();
  }
  std::vector<std::unique_ptr<LogFrame>> frames;
};

class DocumentViewTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override { g_log = nullptr; }
  std::vector<std::string> log;
};

TEST_F(DocumentViewTest, LastViewAsksAndEndsInOrder) {
  LogFrameMaker maker;
  DocTemplate graph(
      "Graph", [] { return std::make_unique<LogDoc>(); }, [] { return std::make_unique<LogView>(); });
  DocTemplate other("Other", nullptr, [] { return std::make_unique<LogView>(); });
  graph.SetFrameMaker(&maker);
  other.SetFrameMaker(&maker);

  Document* doc = graph.OpenNewDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), "Graph 1");
  EXPECT_EQ(maker.frames[0]->title, "Graph 1");
  // "Other" has no document factory and only adds a view to an existing document. Because it
  // shares the maker, its frame is frames[1].
  ASSERT_NE(other.CreateFrame(doc), nullptr);
  EXPECT_EQ(doc->GetViews().size(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"initial update Graph 1", "initial update Graph 1"}));

  // Not the last view: no question, the document stays.
  log.clear();
  // The document still has the "Graph" view, so closing this frame neither asks SaveModified nor
  // ends the document.
  EXPECT_TRUE(maker.frames[1]->Close());
  EXPECT_EQ(log, (std::vector<std::string>{"view", "frame"}));
  EXPECT_EQ(graph.GetDocuments().size(), 1u);

  // The last view: a veto keeps the window and the document.
  log.clear();
  static_cast<LogDoc*>(doc)->allowClose = false;
  EXPECT_FALSE(maker.frames[0]->Close());
  EXPECT_EQ(log, (std::vector<std::string>{"save modified"}));
  EXPECT_EQ(doc->GetViews().size(), 1u);

  log.clear();
  static_cast<LogDoc*>(doc)->allowClose = true;
  EXPECT_TRUE(maker.frames[0]->Close());
  // The fixed order of the end: the question, the document's work, the view, the frame, then the
  // document itself.
  EXPECT_EQ(log,
            (std::vector<std::string>{"save modified", "document work ends", "view", "frame", "document"}));
  EXPECT_TRUE(graph.GetDocuments().empty());

  // Titles count on.
  Document* second = graph.OpenNewDocument();
  ASSERT_NE(second, nullptr);
  // The counter is not reset when "Graph 1" has gone, so the next document is numbered 2.
  EXPECT_EQ(second->GetTitle(), "Graph 2");
  EXPECT_TRUE(maker.frames[2]->Close());
}

TEST_F(DocumentViewTest, FramesOfOneDocumentAreNumberedWhileItHasMoreThanOne) {
  LogFrameMaker maker;
  DocTemplate graph(
      "Graph", [] { return std::make_unique<LogDoc>(); }, [] { return std::make_unique<LogView>(); });
  DocTemplate other("Other", nullptr, [] { return std::make_unique<LogView>(); });
  graph.SetFrameMaker(&maker);
  other.SetFrameMaker(&maker);
  Document* doc = nullptr;
  // The frame made n-th (from 0) closes.
  auto close = [&](size_t n) { return [&, n] { ASSERT_TRUE(maker.frames.at(n)->Close()); }; };
  const struct {
    const char* step;
    std::function<void()> act;
    std::vector<std::string> captions;  // of the open frames, in the order they were made
    const char* title;
  } kSteps[] = {
      {"opened", [&] { doc = graph.OpenNewDocument(); }, {"Graph 1"}, "Graph 1"},
      {"a second frame joins", [&] { other.CreateFrame(doc); }, {"Graph 1:1", "Graph 1:2"}, "Graph 1"},
      {"a third", [&] { graph.CreateFrame(doc); }, {"Graph 1:1", "Graph 1:2", "Graph 1:3"}, "Graph 1"},
      {"another document",
       [&] { graph.OpenNewDocument(); },
       {"Graph 1:1", "Graph 1:2", "Graph 1:3", "Graph 2"},
       "Graph 1"},
      {"the second leaves", close(1), {"Graph 1:1", "Graph 1:2", "Graph 2"}, "Graph 1"},
      {"retitled", [&] { doc->SetTitle("Boiler"); }, {"Boiler:1", "Boiler:2", "Graph 2"}, "Boiler"},
      {"the first leaves", close(0), {"Boiler", "Graph 2"}, "Boiler"},
      {"one joins again", [&] { other.CreateFrame(doc); }, {"Boiler:1", "Graph 2", "Boiler:2"}, "Boiler"},
  };
  // After each act, only frames that still hold a view count. After close(1), for example, the two
  // frames of doc left open are renumbered ":1" and ":2".
  for (const auto& s : kSteps) {
    s.act();
    ASSERT_NE(doc, nullptr);
    std::vector<std::string> captions;
    for (const auto& f : maker.frames)
      if (f->view) captions.push_back(f->title);
    EXPECT_EQ(captions, s.captions) << s.step;
    EXPECT_EQ(doc->GetTitle(), s.title) << s.step;
  }
  // Closes what is left while g_log still points at this test's log.
  for (const auto& f : maker.frames)
    if (f->view) f->Close();
}

TEST_F(DocumentViewTest, ViewsHearTheActiveChildChangeOnEveryRoad) {
  MdiFrameWindow window;
  window.resize(900, 700);
  window.show();
  // Makes the main window active so the MDI area has an active child before any frame opens.
  QApplication::setActiveWindow(&window);
  DocTemplate t(
      "Graph", [] { return std::make_unique<LogDoc>(); }, [] { return std::make_unique<LogView>(); });
  MdiFrameMaker maker(window.MdiArea());
  t.SetFrameMaker(&maker);
  std::vector<Document*> docs;
  auto frameOf = [&](size_t n) { return dynamic_cast<ChildFrame*>(docs.at(n)->GetViews()[0]->GetFrame()); };
  // Each key press first makes the window active again and goes to the focused widget, or to the
  // window if nothing has focus. The test expects Ctrl+F6 and Ctrl+Tab each to move activation to
  // the other frame.
  auto key = [&](Qt::Key k) {
    return [&, k] {
      QApplication::setActiveWindow(&window);
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, k,
                      Qt::ControlModifier);
    };
  };
  using Heard = std::vector<std::string>;
  const struct {
    const char* road;
    std::function<void()> act;
    Heard heard;
  } kRoads[] = {
      // A new frame is active as it shows, before its view has content: the view hears it after.
      {"first window",
       [&] { docs.push_back(t.OpenNewDocument()); },
       {"initial update Graph 1", "activate Graph 1"}},
      {"second window",
       [&] { docs.push_back(t.OpenNewDocument()); },
       {"deactivate Graph 1", "initial update Graph 2", "activate Graph 2"}},
      {"Ctrl+F6", key(Qt::Key_F6), {"deactivate Graph 2", "activate Graph 1"}},
      {"Ctrl+Tab", key(Qt::Key_Tab), {"deactivate Graph 1", "activate Graph 2"}},
      {"click on the other's title bar",
       [&] {
         // Tiling lays the frames side by side so the other frame's title bar is free. The click
         // lands 8 pixels down and a third of the way across it.
         window.MdiArea()->tileSubWindows();
         QApplication::processEvents();
         ChildFrame* f = frameOf(0);
         QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(f->width() / 3, 8));
       },
       {"deactivate Graph 2", "activate Graph 1"}},
      {"the one in front closes",
       [&] { frameOf(0)->close(); },
       {"save modified", "document work ends", "view", "document", "activate Graph 2"}},
  };
  // Each road starts with an empty log and lets events settle before its entries are compared.
  for (const auto& r : kRoads) {
    log.clear();
    r.act();
    QApplication::processEvents();
    EXPECT_EQ(log, r.heard) << r.road;
  }
  log.clear();
  frameOf(1)->close();
  QApplication::processEvents();
}

TEST_F(DocumentViewTest, ChildFramePlacementRoundTripsInEveryShowState) {
  QMdiArea area;
  area.resize(900, 700);
  area.show();
  LogFrameMaker unused;
  DocTemplate t(
      "Graph", [] { return std::make_unique<LogDoc>(); }, [] { return std::make_unique<LogView>(); });
  MdiFrameMaker maker(&area);
  t.SetFrameMaker(&maker);
  Document* doc = t.OpenNewDocument();
  ASSERT_NE(doc, nullptr);
  auto* frame = dynamic_cast<ChildFrame*>(doc->GetViews()[0]->GetFrame());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowTitle(), "Graph 1");

  // Normal comes twice, so the last pass goes back to normal from maximised.
  for (uint32_t show : {kShowNormal, kShowMinimized, kShowMaximized, kShowNormal}) {
    WindowPlacement p;
    p.flags = 0;
    p.showCmd = show;
    p.minPosition = {-1, -1};
    p.maxPosition = {-4, -23};
    // The rectangle moves ten pixels per unit of the show value, so each pass sets a different one
    // and a stale read would fail.
    p.normal = Rect{30 + int(show) * 10, 20, 430 + int(show) * 10, 320};
    frame->SetPlacement(p);
    QApplication::processEvents();
    EXPECT_EQ(frame->GetPlacement(), p) << "show state " << show;
    // Reading twice changes nothing (a close compares what it reads with what it saved).
    EXPECT_EQ(frame->GetPlacement(), frame->GetPlacement());
  }

  // Minimised then restored and activated.
  WindowPlacement min = frame->GetPlacement();
  min.showCmd = kShowMinimized;
  frame->SetPlacement(min);
  frame->RestoreAndActivate();
  QApplication::processEvents();
  EXPECT_FALSE(frame->isMinimized());
  EXPECT_EQ(area.activeSubWindow(), frame);
  EXPECT_EQ(frame->GetPlacement().normal, min.normal);

  ASSERT_TRUE(frame->Close());
  QApplication::processEvents();
  EXPECT_TRUE(t.GetDocuments().empty());
}

TEST_F(DocumentViewTest, FramesWalkFrontToBackAndCloseWithTheirDocument) {
  QMdiArea area;
  area.resize(900, 700);
  area.show();
  DocTemplate t(
      "Graph", [] { return std::make_unique<LogDoc>(); }, [] { return std::make_unique<LogView>(); });
  MdiFrameMaker maker(&area);
  t.SetFrameMaker(&maker);
  Document* doc = t.OpenNewDocument();
  ASSERT_NE(doc, nullptr);
  View* second = t.CreateFrame(doc);
  View* third = t.CreateFrame(doc);
  ASSERT_TRUE(second && third);
  auto frameOf = [](View* v) { return dynamic_cast<ChildFrame*>(v->GetFrame()); };
  // Activating the second frame brings it to the front. The third, made after the first, stays
  // ahead of the first.
  frameOf(second)->RestoreAndActivate();
  QApplication::processEvents();
  std::vector<ChildFrame*> order = ChildFrame::FramesFrontToBack(&area);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], frameOf(second));
  EXPECT_EQ(order[1], frameOf(third));
  EXPECT_EQ(order[2], frameOf(doc->GetViews()[0]));

  // A veto keeps the last frame; then it goes with the document.
  static_cast<LogDoc*>(doc)->allowClose = false;
  // These are not the last views, so the veto set above is never asked and they close.
  EXPECT_TRUE(frameOf(second)->Close());
  EXPECT_TRUE(frameOf(third)->Close());
  ChildFrame* last = frameOf(doc->GetViews()[0]);
  // The veto keeps the last frame, and one frame is still counted after events settle.
  EXPECT_FALSE(last->Close());
  QApplication::processEvents();
  EXPECT_EQ(ChildFrame::FramesFrontToBack(&area).size(), 1u);
  static_cast<LogDoc*>(doc)->allowClose = true;
  log.clear();
  EXPECT_TRUE(last->Close());
  QApplication::processEvents();
  EXPECT_TRUE(ChildFrame::FramesFrontToBack(&area).empty());
  // ChildFrame closes log no "frame" entry, unlike LogFrame.
  EXPECT_EQ(log, (std::vector<std::string>{"save modified", "document work ends", "view", "document"}));
}

TEST_F(DocumentViewTest, ViewHearsFocusWithItsReason) {
  QMdiArea area;
  area.resize(600, 400);
  area.show();
  area.activateWindow();
  DocTemplate t(
      "Graph", [] { return std::make_unique<LogDoc>(); }, [] { return std::make_unique<LogView>(); });
  MdiFrameMaker maker(&area);
  t.SetFrameMaker(&maker);
  Document* doc = t.OpenNewDocument();
  ASSERT_NE(doc, nullptr);
  auto* view = static_cast<LogView*>(doc->GetViews()[0]);
  auto* widget = dynamic_cast<ChildFrame*>(view->GetFrame())->GetViewWidget();
  QApplication::processEvents();
  // Focus and the entries made while the frame opened are cleared first, so the first recorded
  // entry is the mouse-reason gain.
  widget->clearFocus();
  QApplication::processEvents();
  view->focus.clear();
  widget->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  widget->clearFocus();
  QApplication::processEvents();
  // Event handling may add entries, so only the first and the last are checked.
  ASSERT_GE(view->focus.size(), 2u);
  EXPECT_EQ(view->focus.front(), std::make_pair(true, FocusReason::Mouse));
  EXPECT_FALSE(view->focus.back().first);
  EXPECT_TRUE(widget->IsVisible());
  view->GetFrame()->Close();
}

}  // namespace
}  // namespace vt
