// The list and sheet views over stored data in a window of their own: the list's tabs follow the
// document (a mark added in the graph shows in the mark list, the rows between the cursors are
// selected, a click on rows moves the cursors, header clicks sort both ways, a name-kind change
// renames the channel column, the stretching columns take the width), and the sheet shows the
// group's channels beside the time column, follows and scrolls to the cursors, and gives a row
// selection and the padding command back to the document.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "document/testing/DocumentFixture.h"
#undef slots
#include <QMdiArea>
#include <QTest>

#include "document/DocumentTexts.h"
#include "document/testing/DocumentItems.h"
#include "document/ui/CGVTListScreenAlarm.h"
#include "document/ui/CGVTListScreenMark.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/CVantrelViewBase.h"
#include "document/ui/MarkEditor.h"
#include "document/ui/testing/SkinnedRootMaster.h"
#include "gadget/CGSkPageController.h"
#include "gadget/sheet/CGList.h"
#include "platform/gui/Application.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/ChildFrame.h"
#include "platform/gui/qt/HostWidget.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgMark.h"
#include "trend/CGNgSDigital.h"
#include "trend/CGNgSTimeLine.h"
#include "trend/CGNgWaveform.h"
#include "trend/NgHooks.h"
#include "trend/testing/NgSheetArt.h"

namespace document_test {
namespace {

class ListSheetViewsTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    dialog_test::EnsureSkinnedRootMaster();
    vt_test::RegisterNgSheetArt();
    area.resize(1100, 700);
    area.show();
    graph.SetFrameMaker(&maker);
    list.SetFrameMaker(&maker);
    sheet.SetFrameMaker(&maker);
  }
  void TearDown() override {
    for (vt::ChildFrame* f : vt::ChildFrame::FramesFrontToBack(&area)) {
      if (auto* d = dynamic_cast<CVantrelDoc*>(f->GetView()->GetDocument())) d->SetModifiedFlag(false);
      f->close();
    }
    QApplication::processEvents();
    DocumentTest::TearDown();
  }

  // A recording of 600 samples a second apart, its two channels in group 0, no view yet shown
  // but the graph's.
  CVantrelDoc* OpenRow() {
    Store(RecordingFile(1, 1, 600, kBaseMs, 1000), "A.DAE");
    auto* doc = static_cast<CVantrelDoc*>(graph.OpenNewDocument());
    if (!doc) return nullptr;
    vt::SVantrelGroupEntry e;
    e.keys = {{RecordingGuid(1).ToText(), 1, -1}, {RecordingGuid(1).ToText(), 2, -1}};
    if (!doc->GetGadgetDocument()->AddGroups({e}, std::nullopt, std::nullopt)) return nullptr;
    doc->SetModifiedFlag(false);
    return doc;
  }
  template <typename View>
  View* Show(vt::DocTemplate& t, CVantrelDoc* doc, int width, int height) {
    vt::View* view = t.CreateFrame(doc);
    auto* frame = view ? dynamic_cast<vt::ChildFrame*>(view->GetFrame()) : nullptr;
    if (!frame) return nullptr;
    frame->resize(width, height);
    QApplication::processEvents();
    return dynamic_cast<View*>(view);
  }
  static QWidget* WidgetOf(vt::View* v) {
    return dynamic_cast<vt::ChildFrame*>(v->GetFrame())->GetViewWidget();
  }

  QMdiArea area;
  vt::MdiFrameMaker maker{&area};
  vt::DocTemplate graph{"Graph", [] { return std::make_unique<CVantrelDoc>(); },
                        [] { return std::make_unique<CVantrelGraphView>(); }};
  vt::DocTemplate list{"Graph", nullptr, [] { return std::make_unique<CVantrelListView>(); }};
  vt::DocTemplate sheet{"Graph", nullptr, [] { return std::make_unique<CVantrelSheetView>(); }};
};

TickTime At(int64_t second) { return MsTime(kBaseMs + second * 1000); }

SNgMarkData UserMark(int64_t second, const char* title) {
  SNgMarkData r;
  r.time = PreciseTime{(kBaseMs / 1000) + second, 0.0};
  r.groupMask = 1;
  std::snprintf(r.note.title, sizeof r.note.title, "%s", title);
  return r;
}

// The centre of a list row in the view window.
QPoint RowPoint(CGListScreen* screen, int row) {
  vt::Rect r;
  screen->GetRowRect(row, &r);
  return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST_F(ListSheetViewsTest, TheListTabsFollowTheDocument) {
  CVantrelDoc* doc = OpenRow();
  ASSERT_NE(doc, nullptr);
  CGVantrelDoc* d = doc->GetGadgetDocument();
  auto* view = Show<CVantrelListView>(list, doc, 1000, 500);
  ASSERT_NE(view, nullptr);
  CGVantrelListRoot* root = view->GetListRoot();
  ASSERT_NE(root, nullptr);
  CGSkPageController* tabs = root->GetPageController();
  EXPECT_EQ(tabs->PageAt(0)->m_title, "Alarm list");
  EXPECT_EQ(tabs->PageAt(1)->m_title, "Mark list");
  CGVTListScreenMark* marks = root->GetMarkScreen();
  const int before = marks->GetRowCount();

  // Marks added in the graph appear in the mark list.
  for (int i = 0; i < 5; ++i) d->AppendMark(UserMark(100 + 50 * i, "m"));
  EXPECT_EQ(marks->GetRowCount(), before + 5);

  // The rows between the cursors are selected, in both pages.
  d->SetCursors(At(140), At(260));
  d->UpdateAll(HINT_CURSORS, d);
  std::vector<bool> selected;
  for (int row = 0; row < marks->GetRowCount(); ++row) selected.push_back(marks->IsRowSelected(row));
  EXPECT_EQ(std::count(selected.begin(), selected.end(), true), 3);  // 150, 200, 250

  // A press on one mark row and a Shift-press on another move the cursors to their times.
  tabs->SetValue(1);
  root->LayoutTree();
  root->Redraw();
  QWidget* w = WidgetOf(view);
  doc->SetModifiedFlag(false);
  QTest::mouseClick(w, Qt::LeftButton, {}, RowPoint(marks, before + 0));
  QTest::mouseClick(w, Qt::LeftButton, Qt::ShiftModifier, RowPoint(marks, before + 1));
  QApplication::processEvents();
  EXPECT_EQ(d->GetCursorATime(), At(100));
  EXPECT_EQ(d->GetCursorBTime(), At(150));
  EXPECT_TRUE(doc->IsModified());

  // The same rows again change nothing.
  doc->SetModifiedFlag(false);
  CGVantrelListRoot::OnSelectionChanged(marks, GEVENT_CHANGED, nullptr);
  EXPECT_FALSE(doc->IsModified());
}

// A mark list opened on a window whose open left its marks for later shows every message, and
// so does the graph's panel once the load it posted has run.
TEST_F(ListSheetViewsTest, TheMarkListShowsEveryMessageOfAnOpenWhoseMarksCameLater) {
  recgen::NewerFile a = RecordingFile(1, 1, 600, kBaseMs, 1000);
  store_test::AddGroupOneMessages(&a, 600, 120, 7);
  Store(a, "A.DAE");
  auto* doc = static_cast<CVantrelDoc*>(graph.OpenNewDocument());
  ASSERT_NE(doc, nullptr);
  CGVantrelDoc* d = doc->GetGadgetDocument();
  vt::SVantrelGroupEntry e;
  e.keys = {{RecordingGuid(1).ToText(), 1, 1}, {RecordingGuid(1).ToText(), 2, 1}};
  e.messageGroups = {{RecordingGuid(1).ToText(), 1}};
  ASSERT_TRUE(d->AddGroups({e}, std::nullopt, std::nullopt));
  ASSERT_TRUE(d->GetLoadedMarks()->HasPendingLoads());
  auto* view = Show<CVantrelListView>(list, doc, 1000, 500);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetListRoot()->GetMarkScreen()->GetRowCount(), 120);
  // The load runs from the event loop in turns of a few milliseconds each, as many as the
  // machine's speed makes them: the panel is looked at until it holds every mark.
  auto* graphView = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  int held = 0;
  std::vector<SNgMarkData> shown(120);
  auto panelMarks = [&] {
    held = 0;
    if (CGNgWaveform* panel = graphView->GetGraphRoot()->FindPanel())
      panel->m_graph->m_marks->GetMarks(&held, shown.data(), 120);
    return held;
  };
  vt::PumpUntil([&] { return panelMarks() == 120; }, 30000);
  EXPECT_EQ(panelMarks(), 120) << "the panel takes the marks of the load";
  doc->SetModifiedFlag(false);
}

// A graph window whose open left the marks of 120 messages for later, loaded after its first
// paint a few messages a turn of the event loop (message i at record 1 + 7i mod 600: from the 87th
// on, the messages fall between the earlier ones).
class MarksLoadTest : public ListSheetViewsTest {
 protected:
  void SetUp() override {
    ListSheetViewsTest::SetUp();
    turn_ = CGVantrelDoc::SetMarksTurn({std::chrono::steady_clock::duration::zero(), 10});
    recgen::NewerFile a = RecordingFile(1, 1, 600, kBaseMs, 1000);
    store_test::AddGroupOneMessages(&a, 600, kMessages, 7);
    Store(a, "A.DAE");
    ASSERT_NO_FATAL_FAILURE(OpenWindowOfTheMessages());
    ASSERT_TRUE(d->GetLoadedMarks()->HasPendingLoads());
  }
  // Each case of a table after the first opens its own window of the messages (the one before
  // left unsaved), and lets the window's first turn run.
  void OpenWindowOfTheMessagesForCase(bool first) {
    if (!first) {
      doc->SetModifiedFlag(false);
      ASSERT_NO_FATAL_FAILURE(OpenWindowOfTheMessages());
    }
    QApplication::processEvents();
  }
  // A graph window of the recording's two channels and its messages, painted once: the first
  // paint posts the load's first turn.
  void OpenWindowOfTheMessages() {
    doc = static_cast<CVantrelDoc*>(graph.OpenNewDocument());
    ASSERT_NE(doc, nullptr);
    d = doc->GetGadgetDocument();
    vt::SVantrelGroupEntry e;
    e.keys = {{RecordingGuid(1).ToText(), 1, 1}, {RecordingGuid(1).ToText(), 2, 1}};
    e.messageGroups = {{RecordingGuid(1).ToText(), 1}};
    ASSERT_TRUE(d->AddGroups({e}, std::nullopt, std::nullopt));
    view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
    view->GetHostWindow()->Invalidate(nullptr);
    view->GetHostWindow()->UpdateWindow();
  }
  void TearDown() override {
    CGVantrelDoc::SetMarksTurn(turn_);
    ListSheetViewsTest::TearDown();
  }
  // The ids of the marks the graph's panel holds, in its order.
  std::vector<int> PanelMarks() {
    std::vector<int> ids;
    if (CGNgWaveform* panel = view->GetGraphRoot()->FindPanel())
      panel->m_graph->m_marks->ForEachMark([&](const SNgMarkData& r) { ids.push_back(r.id); });
    return ids;
  }
  // Runs the event loop until the marks are all loaded, in as many turns as they take; false when
  // they never are.
  bool RunLoad() {
    vt::PumpUntil([&] { return !d->GetLoadedMarks()->HasPendingLoads(); }, 30000);
    QApplication::processEvents();
    return !d->GetLoadedMarks()->HasPendingLoads();
  }

  static constexpr int kMessages = 120;
  CGVantrelDoc::MarksTurn turn_{};
  CVantrelDoc* doc = nullptr;
  CGVantrelDoc* d = nullptr;
  CVantrelGraphView* view = nullptr;
};

// An event posted once the load has begun is answered before the load ends, with the marks
// loaded so far drawn; the rest come in the turns after it, each once, as the document holds them.
TEST_F(MarksLoadTest, TheWindowAnswersAnEventPostedDuringTheLoadBeforeItEnds) {
  bool answered = false, loading = false;
  std::vector<int> shown;
  vt::Application::PostCall([&] {
    answered = true;
    loading = d->GetLoadedMarks()->HasPendingLoads();
    shown = PanelMarks();
  });
  ASSERT_TRUE(RunLoad());
  EXPECT_TRUE(answered);
  EXPECT_TRUE(loading) << "the event waited for the whole load";
  EXPECT_GT(shown.size(), 0u) << "the marks loaded so far show";
  EXPECT_LT(shown.size(), size_t(kMessages));
  std::vector<int> held;
  d->GetLoadedMarks()->ForEachNgMark(0, [&](const SNgMarkData& r) { held.push_back(r.id); });
  EXPECT_EQ(held.size(), size_t(kMessages));
  std::vector<int> drawn = PanelMarks();
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, held);
  doc->SetModifiedFlag(false);
}

// Closing the window while its marks load ends the load with it: the turns still posted find
// the document gone and do nothing, and a window opened after it loads its marks whole.
TEST_F(MarksLoadTest, ClosingTheWindowDuringTheLoadIsSafe) {
  QApplication::processEvents();
  ASSERT_TRUE(d->GetLoadedMarks()->HasPendingLoads());
  ASSERT_GT(d->GetLoadedMarks()->CountChildren(), 0);
  doc->SetModifiedFlag(false);
  auto* frame = dynamic_cast<vt::ChildFrame*>(view->GetFrame());
  ASSERT_NE(frame, nullptr);
  frame->close();
  EXPECT_TRUE(vt::PumpUntil([&] { return vt::ChildFrame::FramesFrontToBack(&area).empty(); }, 30000));

  auto* again = static_cast<CVantrelDoc*>(graph.OpenNewDocument());
  ASSERT_NE(again, nullptr);
  vt::SVantrelGroupEntry e;
  e.keys = {{RecordingGuid(1).ToText(), 1, 1}};
  e.messageGroups = {{RecordingGuid(1).ToText(), 1}};
  ASSERT_TRUE(again->GetGadgetDocument()->AddGroups({e}, std::nullopt, std::nullopt));
  EXPECT_EQ(again->GetGadgetDocument()->GetMarkDataManager()->CountMarks(0, 0), kMessages);
  again->SetModifiedFlag(false);
}

// A search for the next mark issued during the load finds the mark it finds after the load, not
// the nearest of the marks loaded so far: from record 1, the message at record 3 (the 87th); the
// load stays where it stood, and the panel takes every mark as the load goes on.
TEST_F(MarksLoadTest, AMarkSearchDuringTheLoadFindsTheMarkOfTheWholeLoad) {
  QApplication::processEvents();
  ASSERT_TRUE(d->GetLoadedMarks()->HasPendingLoads());
  const TickTime first = MsTime(kBaseMs);
  d->SetCursors(first, first);
  d->SearchMarkForward(false);
  const TickTime during = d->GetCursorATime();
  EXPECT_TRUE(d->GetLoadedMarks()->HasPendingLoads()) << "the search needs no wait for every mark";
  ASSERT_TRUE(RunLoad());
  d->SetCursors(first, first);
  d->SearchMarkForward(false);
  EXPECT_EQ(during, d->GetCursorATime());
  EXPECT_EQ(during, MsTime(kBaseMs + 2000));
  EXPECT_EQ(PanelMarks().size(), size_t(kMessages)) << "the panel takes what the load brought";
  doc->SetModifiedFlag(false);
}

// A mark added in the graph during the load shows once, beside every message's mark, however
// the rest of the load reaches the panel after it.
TEST_F(MarksLoadTest, AMarkAddedDuringTheLoadShowsOnceBesideTheLoadedOnes) {
  QApplication::processEvents();
  ASSERT_TRUE(d->GetLoadedMarks()->HasPendingLoads());
  d->AppendMark(UserMark(100, "added"));
  ASSERT_TRUE(RunLoad());
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  std::vector<int> drawn = PanelMarks();
  std::sort(drawn.begin(), drawn.end());
  std::vector<int> held;
  d->GetLoadedMarks()->ForEachNgMark(0, [&](const SNgMarkData& r) { held.push_back(r.id); });
  EXPECT_EQ(held.size(), size_t(kMessages + 1));
  EXPECT_EQ(drawn, held);
  doc->SetModifiedFlag(false);
}

// A mark set in the graph during the load is added at once, without the rest of the load, which
// goes on in turns: after each, the panel's marks in the range it shows are the document's marks
// there, the added one among them (the panel finds them by their time); at the end every
// message's mark and the added one, each once, the added one behind the others.
TEST_F(MarksLoadTest, AMarkAddedDuringTheLoadLeavesTheRestToTheTurnsAndStandsAtItsTime) {
  QApplication::processEvents();
  ASSERT_TRUE(d->GetLoadedMarks()->HasPendingLoads());
  CGNgWaveform* panel = view->GetGraphRoot()->FindPanel();
  ASSERT_NE(panel, nullptr);
  PreciseTime start, end;
  panel->GetVisibleRange(&start, &end);
  SNgMarkData record = UserMark(0, "added");
  record.time = PreciseTime::AddSeconds(start, PreciseTime::ToSeconds(end - start) / 3);
  CGVantrelMarkData* added = d->AppendMark(record);
  ASSERT_NE(added, nullptr);
  EXPECT_TRUE(d->GetLoadedMarks()->HasPendingLoads()) << "the add ran the rest of the load";
  auto inRange = [&](bool panelSide) {
    panel->GetVisibleRange(&start, &end);
    std::vector<int> ids;
    if (panelSide) {
      CGNgMarkManager* marks = panel->m_graph->m_marks;
      marks->Layout();
      for (CGCore* c = marks->GetFirstChild(); c; c = marks->NextChild(c))
        if (IsKindOfClass(c, GCLASS(CGNgMark)) && (static_cast<CGNgMark*>(c)->GetStyle() & GSTYLE_VISIBLE))
          ids.push_back(c->GetId());
    } else {
      d->GetLoadedMarks()->ForEachNgMark(0, [&](const SNgMarkData& r) {
        if (!(r.time < start) && !(end < r.time)) ids.push_back(r.id);
      });
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  int turns = 0;
  for (; turns < 1000 && d->GetLoadedMarks()->HasPendingLoads(); ++turns) {
    QApplication::processEvents();
    const std::vector<int> shown = inRange(true);
    EXPECT_EQ(shown, inRange(false)) << "turn " << turns;
    EXPECT_TRUE(std::binary_search(shown.begin(), shown.end(), added->GetId())) << "turn " << turns;
  }
  EXPECT_GT(turns, 1);
  ASSERT_TRUE(RunLoad());
  std::vector<int> drawn = PanelMarks(), held;
  std::sort(drawn.begin(), drawn.end());
  d->GetLoadedMarks()->ForEachNgMark(0, [&](const SNgMarkData& r) { held.push_back(r.id); });
  EXPECT_EQ(held.size(), size_t(kMessages + 1));
  EXPECT_EQ(drawn, held);
  // Behind the marks the load brought after it, as had the load ended before it was set.
  std::vector<SNgMarkData> frontToBack(held.size());
  int count = 0;
  panel->m_graph->m_marks->GetMarks(&count, frontToBack.data(), int(frontToBack.size()));
  ASSERT_EQ(count, kMessages + 1);
  EXPECT_EQ(frontToBack.back().id, added->GetId());
  doc->SetModifiedFlag(false);
}

// The mark list sorted by time while the marks load: the sort leaves the rest of the load to
// the turns, and the marks that come later take their places in the order. At every turn the
// rows shown stand in time order (also when made afresh, as any update makes them, while a turn's
// marks still wait for their places); at the end, whether the load ran in its turns or what was
// left of it was wanted whole (a search), the rows and the document's marks hold every mark in
// time order, and the panel every mark.
TEST_F(MarksLoadTest, AMarkListSortedDuringTheLoadStaysSortedAsTheRestComes) {
  struct Case {
    const char* what;
    int turnsBeforeWhole;  // -1: none wanted whole
  };
  const Case cases[] = {{"the load in its turns", -1}, {"the rest wanted whole after two turns", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.turnsBeforeWhole >= 0) {
      // A window of its own, opened as the fixture's was.
      doc->SetModifiedFlag(false);
      ASSERT_NO_FATAL_FAILURE(OpenWindowOfTheMessages());
    }
    QApplication::processEvents();
    ASSERT_TRUE(d->GetLoadedMarks()->HasPendingLoads());
    auto* listView = Show<CVantrelListView>(list, doc, 1000, 500);
    ASSERT_NE(listView, nullptr);
    CGVantrelListRoot* root = listView->GetListRoot();
    CGVTListScreenMark* rows = root->GetMarkScreen();
    root->SortByColumn(CGVantrelListRoot::kMarkPage, 1);
    EXPECT_TRUE(d->GetLoadedMarks()->HasPendingLoads()) << "the sort ran the rest of the load";
    auto byTime = [](const std::vector<std::string>& times) {
      return std::is_sorted(times.begin(), times.end(), [](const std::string& a, const std::string& b) {
        return vt::CompareListText(a, b) < 0;
      });
    };
    auto rowTimes = [&] {
      std::vector<std::string> times;
      for (int r = 0; r < rows->GetRowCount(); ++r) times.push_back(rows->GetRowTexts(r)[0]);
      return times;
    };
    for (int turn = 0; turn < 1000 && d->GetLoadedMarks()->HasPendingLoads(); ++turn) {
      if (turn == c.turnsBeforeWhole) {
        d->GetMarkDataManager();
        EXPECT_FALSE(d->GetLoadedMarks()->HasPendingLoads());
      }
      QApplication::processEvents();
      EXPECT_TRUE(byTime(rowTimes())) << "turn " << turn;
      // Every other turn an update has the rows made afresh.
      if (turn % 2 == 0) d->UpdateAll(HINT_DAYLIGHT_SAVING, d);
      EXPECT_TRUE(byTime(rowTimes())) << "turn " << turn << ", rows made afresh";
    }
    ASSERT_TRUE(RunLoad());
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const std::vector<std::string> times = rowTimes();
    EXPECT_EQ(times.size(), size_t(kMessages));
    EXPECT_TRUE(byTime(times));
    std::vector<std::string> held;
    std::vector<int> ids;
    CGVantrelMarkDataManager* marks = d->GetLoadedMarks();
    for (CGCore* m = marks->GetFirstChild(); m; m = marks->NextChild(m)) {
      held.push_back(static_cast<CGVantrelMarkData*>(m)->GetTimeText());
      ids.push_back(m->GetId());
    }
    EXPECT_EQ(held, times) << "the rows are the document's marks in their order";
    std::vector<int> drawn = PanelMarks();
    std::sort(drawn.begin(), drawn.end());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(drawn, ids);
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    delete listView->GetFrame();
  }
  doc->SetModifiedFlag(false);
}

// A mark list of many marks (every list, here) sorts in turns of the event loop, after the load
// or during it: an event posted with the sort is answered before its end, and at every turn the
// rows stand in one order, also when made afresh as any update makes them: the order they had
// (the marks loaded since after them) until the sort's end, the sorted one from then on. At the
// end the document's marks and the rows stand in the order a stable sort at once gives the marks
// held when the sort was asked, followed by those the load brought after, and the panel holds
// every mark. A sort after the load does not paint the graph again (its marks stand by time).
TEST_F(MarksLoadTest, AMarkListSortedInTurnsShowsOneOrderAtEveryTurn) {
  struct Case {
    const char* what;
    std::vector<int> clicks;  // header columns clicked: a column's second click sorts descending
    bool afterLoad;
  };
  const Case cases[] = {
      {"by time, after the load", {1}, true},
      {"by comment, then descending, after the load", {3, 3}, true},
      {"by time, during the load", {1}, false},
  };
  const int atOnce = CGVantrelMarkDataManager::SetMarksSortedAtOnce(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(OpenWindowOfTheMessagesForCase(&c == cases));
    if (c.afterLoad) {
      ASSERT_TRUE(RunLoad());
    }
    ASSERT_EQ(d->GetLoadedMarks()->HasPendingLoads(), !c.afterLoad);
    auto* listView = Show<CVantrelListView>(list, doc, 1000, 500);
    ASSERT_NE(listView, nullptr);
    CGVantrelListRoot* root = listView->GetListRoot();
    CGVTListScreenMark* rows = root->GetMarkScreen();
    CGVantrelMarkDataManager* marks = d->GetLoadedMarks();
    auto rowTexts = [&] {
      std::vector<std::vector<std::string>> texts;
      for (int r = 0; r < rows->GetRowCount(); ++r) texts.push_back(rows->GetRowTexts(r));
      return texts;
    };
    // A column's second click sorts it descending.
    std::vector<int> columns;
    for (std::size_t k = 0; k < c.clicks.size(); ++k) columns.push_back(k % 2 ? -c.clicks[k] : c.clicks[k]);
    auto sortedBy = [](const std::vector<std::vector<std::string>>& texts, int column) {
      const std::size_t at = std::size_t(std::abs(column) - 1);
      return std::is_sorted(texts.begin(), texts.end(), [&](const auto& a, const auto& b) {
        return (column < 0 ? -1 : 1) * vt::CompareListText(a[at], b[at]) < 0;
      });
    };
    const std::vector<std::vector<std::string>> before = rowTexts();
    if (c.afterLoad) {
      ASSERT_FALSE(sortedBy(before, columns.back())) << "the fixture's marks are in no order already";
    }
    // The order before, or one a sort asked gives.
    auto oneOrder = [&](const std::vector<std::vector<std::string>>& now) {
      return std::any_of(columns.begin(), columns.end(), [&](int column) { return sortedBy(now, column); }) ||
             (now.size() >= before.size() && std::equal(before.begin(), before.end(), now.begin()));
    };
    const std::vector<int> held = MarkIdsInOrder(*marks);
    const int lastId = marks->GetLastId();
    for (int click : c.clicks) root->SortByColumn(CGVantrelListRoot::kMarkPage, click);
    bool answered = false, sortingThen = false;
    vt::Application::PostCall([&] {
      answered = true;
      sortingThen = marks->IsSorting();
    });
    int turns = 0;
    auto* graphHost = dynamic_cast<vt::HostWidget*>(WidgetOf(view));
    ASSERT_NE(graphHost, nullptr);
    for (; turns < 1000 && marks->HasPendingLoads(); ++turns) {
      const int presented = graphHost->PresentCount();
      const int64_t taken = rows->GetMarksTaken();
      QApplication::processEvents();
      // The graph draws the marks by time: a sort that brings none leaves its picture as it was.
      if (c.afterLoad && !marks->HasPendingLoads()) {
        EXPECT_EQ(graphHost->PresentCount(), presented) << "the graph was painted again at the sort's end";
      }
      // With no load, a turn's rows take no mark behind them: none is new (the rows may be made
      // afresh once, taking every mark).
      if (c.afterLoad) {
        const int64_t took = rows->GetMarksTaken() - taken;
        EXPECT_TRUE(took == 0 || took == int64_t(held.size())) << "turn " << turns << ": took " << took;
      }
      EXPECT_TRUE(oneOrder(rowTexts())) << "turn " << turns;
      if (turns % 2 == 0) d->UpdateAll(HINT_DAYLIGHT_SAVING, d);
      EXPECT_TRUE(oneOrder(rowTexts())) << "turn " << turns << ", rows made afresh";
    }
    ASSERT_TRUE(RunLoad());
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(sortingThen) << "the sort ran at once";
    EXPECT_GT(turns, 2);
    std::vector<int> expected = held;
    for (int id = lastId + 1; id <= marks->GetLastId(); ++id) expected.push_back(id);
    for (int column : columns) expected = StablySortedMarkIds(*marks, expected, column);
    const std::vector<int> ids = MarkIdsInOrder(*marks);
    EXPECT_EQ(ids, expected);
    std::vector<std::string> times, heldTimes;
    for (const auto& texts : rowTexts()) times.push_back(texts[0]);
    for (int id : ids) heldTimes.push_back(marks->FindMarkById(id)->GetTimeText());
    EXPECT_EQ(times, heldTimes) << "the rows are the document's marks in their order";
    EXPECT_EQ(ids.size(), size_t(kMessages));
    std::vector<int> drawn = PanelMarks(), idsSorted = ids;
    std::sort(drawn.begin(), drawn.end());
    std::sort(idsSorted.begin(), idsSorted.end());
    EXPECT_EQ(drawn, idsSorted);
    delete listView->GetFrame();
  }
  CGVantrelMarkDataManager::SetMarksSortedAtOnce(atOnce);
  doc->SetModifiedFlag(false);
}

// A mark edited or deleted in its dialog while the marks load changes at once, in the document
// and in the graph's panel, without the rest of the load, which goes on in its turns; at the end
// the document and the panel hold what the same edit or delete after the load leaves: every
// other message's mark, and the edited one as edited.
TEST_F(MarksLoadTest, AMarkEditedOrDeletedDuringTheLoadChangesAtOnce) {
  struct AnsweringEditor : vt_ui::MarkEditor {
    int answer = 0;
    int Edit(vt::HostWindow*, SNgMarkData* record, int, int) override {
      record->colour = 0x00345678u;
      return answer;
    }
    int Append(PreciseTime, int, SNgMarkData*) override { return 0; }
  };
  struct Case {
    const char* what;
    int answer;
  };
  const Case cases[] = {{"edited", vt_ui::kMarkEditOk}, {"deleted", vt_ui::kMarkEditDelete}};
  AnsweringEditor editor;
  vt_ui::SetMarkEditor(&editor);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(OpenWindowOfTheMessagesForCase(&c == cases));
    CGVantrelMarkDataManager* marks = d->GetLoadedMarks();
    ASSERT_TRUE(marks->HasPendingLoads());
    SNgMarkData record;
    static_cast<CGVantrelMarkData*>(marks->GetFirstChild())->ToNgMarkData(&record);
    const int id = record.id;
    editor.answer = c.answer;
    vt_ui::EditDocumentMark(d, nullptr, record);
    EXPECT_TRUE(marks->HasPendingLoads()) << "the edit waited for the whole load";
    const bool deleted = c.answer == vt_ui::kMarkEditDelete;
    auto panelColour = [&] {
      uint32_t colour = 0;
      if (CGNgWaveform* panel = view->GetGraphRoot()->FindPanel())
        panel->m_graph->m_marks->ForEachMark([&](const SNgMarkData& r) {
          if (r.id == id) colour = r.colour;
        });
      return colour;
    };
    EXPECT_EQ(marks->FindMarkById(id) == nullptr, deleted);
    EXPECT_EQ(panelColour(), deleted ? 0 : 0x00345678u);
    ASSERT_TRUE(RunLoad());
    std::vector<int> drawn = PanelMarks(), held = MarkIdsInOrder(*marks);
    std::sort(drawn.begin(), drawn.end());
    std::sort(held.begin(), held.end());
    EXPECT_EQ(drawn, held);
    EXPECT_EQ(held.size(), size_t(kMessages - (deleted ? 1 : 0)));
    EXPECT_EQ(std::binary_search(held.begin(), held.end(), id), !deleted);
    if (!deleted) {
      EXPECT_EQ(marks->FindMarkById(id)->m_colour, 0x00345678u);
    }
    EXPECT_EQ(panelColour(), deleted ? 0 : 0x00345678u);
  }
  vt_ui::SetMarkEditor(nullptr);
  doc->SetModifiedFlag(false);
}

// A mark list opened during the load shows its first screen as soon as the marks loaded fill it,
// the load still under way, and that screen is the one it shows after the whole load; the rows
// it shows at every turn are the rows it shows there after the load, and the last turn leaves a
// row for every mark held. Where the load would change those rows (a sort asked before, a second
// group showing the same messages, whose load gives their marks a group more), the list shows no
// row it would later change.
TEST_F(MarksLoadTest, AMarkListOpenedDuringTheLoadShowsItsFirstScreenBeforeTheEnd) {
  struct Case {
    const char* what;
    bool sorted, secondGroup, early;
  };
  const Case cases[] = {{"in the load's order", false, false, true},
                        {"sorted by time before", true, false, false},
                        {"a second group of the same messages", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (&c != cases) {
      doc->SetModifiedFlag(false);
      ASSERT_NO_FATAL_FAILURE(OpenWindowOfTheMessages());
    }
    CGVantrelMarkDataManager* marks = d->GetLoadedMarks();
    if (c.sorted) marks->Sort(1);
    if (c.secondGroup) {
      vt::SVantrelGroupEntry e;
      e.keys = {{RecordingGuid(1).ToText(), 1, 1}};
      e.messageGroups = {{RecordingGuid(1).ToText(), 1}};
      ASSERT_TRUE(d->AddGroups({e}, std::nullopt, std::nullopt));
    }
    ASSERT_TRUE(marks->HasPendingLoads());
    auto* listView = Show<CVantrelListView>(list, doc, 1000, 500);
    ASSERT_NE(listView, nullptr);
    CGVantrelListRoot* root = listView->GetListRoot();
    root->GetPageController()->SetValue(CGVantrelListRoot::kMarkPage);
    root->LayoutTree();
    root->Redraw();
    CGVTListScreenMark* screen = root->GetMarkScreen();
    auto* host = dynamic_cast<vt::HostWidget*>(WidgetOf(listView));
    ASSERT_NE(host, nullptr);
    // The rows a paint at the top draws (the scroll bars the rows bring take some height), and
    // their texts.
    auto screenRows = [&] {
      return (screen->Rect().Height() + screen->GetRowHeight() - 1) / screen->GetRowHeight() + 2;
    };
    ASSERT_GT(screenRows(), 10) << "a screen takes more than a part's messages";
    auto shownRows = [&] {
      std::vector<std::vector<std::string>> texts;
      int first = 0, last = -1;
      screen->GetVisibleRows(&first, &last);
      for (int row = first; row <= last; ++row) texts.push_back(screen->GetRowTexts(row));
      return texts;
    };
    std::vector<std::vector<std::string>> firstScreen;
    std::vector<std::vector<std::vector<std::string>>> seen;
    std::optional<bool> stay;
    int turns = 0;
    for (; turns < 1000 && marks->HasPendingLoads(); ++turns) {
      const int presented = host->PresentCount();
      QApplication::processEvents();
      // What a list opened now asks first (a window's command waits for the whole load otherwise).
      if (!stay && marks->HasPendingLoads() && marks->CountChildren() > 0)
        stay = CGVTListScreenMark::FirstRowsStayDuringLoads(*marks, screenRows());
      std::vector<std::vector<std::string>> now = shownRows();
      if (firstScreen.empty() && int(now.size()) >= screenRows() && marks->HasPendingLoads()) {
        firstScreen = now;
        // The rows are painted, not only held.
        EXPECT_TRUE(vt::PumpUntil([&] { return host->PresentCount() > presented; }, 30000));
      }
      seen.push_back(std::move(now));
    }
    EXPECT_GT(turns, 3) << "the load took many parts";
    EXPECT_EQ(stay, std::optional<bool>(c.early));
    ASSERT_TRUE(RunLoad());
    QApplication::processEvents();
    const std::vector<std::vector<std::string>> after = shownRows();
    ASSERT_EQ(int(after.size()), screenRows());
    EXPECT_EQ(!firstScreen.empty(), c.early) << "the first screen filled before the load's end";
    if (c.early) {
      ASSERT_GE(firstScreen.size(), after.size());
      firstScreen.resize(after.size());
      EXPECT_EQ(firstScreen, after);
    }
    for (std::size_t turn = 0; turn < seen.size(); ++turn)
      for (std::size_t row = 0; row < seen[turn].size(); ++row)
        EXPECT_EQ(seen[turn][row], after[row]) << "turn " << turn << ", row " << row;
    EXPECT_EQ(screen->GetRowCount(), marks->CountChildren());
    EXPECT_EQ(marks->CountChildren(), kMessages);
    delete listView->GetFrame();
  }
  doc->SetModifiedFlag(false);
}

// The view's state stored during the load (as a tab change or a save stores it) takes the notes
// of the marks the panel holds, the ones loaded so far: the rest of the load stays in turns.
TEST_F(MarksLoadTest, StoringTheViewsStateDuringTheLoadLeavesTheLoadToTheTurns) {
  QApplication::processEvents();
  ASSERT_TRUE(d->GetLoadedMarks()->HasPendingLoads());
  view->GetGraphRoot()->StoreViewState();
  EXPECT_TRUE(d->GetLoadedMarks()->HasPendingLoads()) << "the store ran the whole load";
  ASSERT_TRUE(RunLoad());
  EXPECT_EQ(PanelMarks().size(), size_t(kMessages));
  doc->SetModifiedFlag(false);
}

// A group added while an earlier open's marks still load: neither load is run whole inside the
// add, both go on in turns, and every mark of both groups comes.
TEST_F(MarksLoadTest, AGroupAddedDuringTheLoadLeavesBothLoadsToTheTurns) {
  QApplication::processEvents();
  ASSERT_TRUE(d->GetLoadedMarks()->HasPendingLoads());
  vt::SVantrelGroupEntry e;
  e.keys = {{RecordingGuid(1).ToText(), 1, 1}};
  e.messageGroups = {{RecordingGuid(1).ToText(), 1}};
  ASSERT_TRUE(d->AddGroups({e}, std::nullopt, std::nullopt));
  EXPECT_LT(d->GetLoadedMarks()->CountMarks(0, 0), kMessages) << "the add waited for the earlier load";
  EXPECT_TRUE(d->GetLoadedMarks()->HasPendingLoads());
  ASSERT_TRUE(RunLoad());
  EXPECT_EQ(d->GetLoadedMarks()->CountMarks(0, 0), kMessages);
  EXPECT_EQ(d->GetLoadedMarks()->CountMarks(1, 0), kMessages);
  doc->SetModifiedFlag(false);
}

// A group of 120 messages added to a window whose mark list and sheet are open loads its marks
// in turns of the event loop as a window's first load does: the add does not load them whole
// for the list, and no turn has the list or the sheet take more marks than the turn loaded (the
// load's end takes its last part, not every mark again). At the end both show every mark, the
// sheet's rows as rows made afresh show them (the later messages fall between the earlier ones).
TEST_F(ListSheetViewsTest, AGroupAddedWithTheListAndSheetOpenLoadsItsMarksInTurns) {
  CVantrelDoc* doc = OpenRow();
  ASSERT_NE(doc, nullptr);
  CGVantrelDoc* d = doc->GetGadgetDocument();
  constexpr int kMessages = 120;
  recgen::NewerFile b = RecordingFile(2, 1, 600, kBaseMs, 1000);
  store_test::AddGroupOneMessages(&b, 600, kMessages, 7);
  Store(b, "B.DAE");
  auto* listView = Show<CVantrelListView>(list, doc, 1000, 500);
  auto* sheetView = Show<CVantrelSheetView>(sheet, doc, 900, 500);
  ASSERT_NE(listView, nullptr);
  ASSERT_NE(sheetView, nullptr);
  CGVTListScreenMark* rows = listView->GetListRoot()->GetMarkScreen();
  const auto turn = CGVantrelDoc::SetMarksTurn({std::chrono::steady_clock::duration::zero(), 10});
  vt::SVantrelGroupEntry e;
  e.keys = {{RecordingGuid(2).ToText(), 1, 1}};
  e.messageGroups = {{RecordingGuid(2).ToText(), 1}};
  ASSERT_TRUE(d->AddGroups({e}, std::nullopt, std::nullopt));
  EXPECT_TRUE(d->GetLoadedMarks()->HasPendingLoads()) << "the open views had the marks loaded whole";
  // The sheet shows the added group, as a click on its tab makes it.
  d->SetCurrentGroup(1);
  d->UpdateAll(HINT_RELOADED, d);
  CGVantrelGroupData* g = d->GetGroup(1);
  const int64_t listBefore = rows->GetMarksTaken(), sheetBefore = g->GetRowMarksTaken();
  int64_t listMost = 0, sheetMost = 0;
  for (int i = 0; i < 1000 && d->GetLoadedMarks()->HasPendingLoads(); ++i) {
    const int held = d->GetLoadedMarks()->CountChildren();
    const int64_t listTaken = rows->GetMarksTaken(), sheetTaken = g->GetRowMarksTaken();
    QApplication::processEvents();
    const int loaded = d->GetLoadedMarks()->CountChildren() - held;
    listMost = std::max(listMost, rows->GetMarksTaken() - listTaken - loaded);
    sheetMost = std::max(sheetMost, g->GetRowMarksTaken() - sheetTaken - loaded);
  }
  CGVantrelDoc::SetMarksTurn(turn);
  ASSERT_FALSE(d->GetLoadedMarks()->HasPendingLoads());
  QApplication::processEvents();
  EXPECT_EQ(listMost, 0) << "a turn's list took more marks than the turn loaded";
  EXPECT_EQ(sheetMost, 0) << "a turn's sheet took more marks than the turn loaded";
  EXPECT_EQ(rows->GetMarksTaken() - listBefore, kMessages) << "each mark taken once";
  EXPECT_EQ(g->GetRowMarksTaken() - sheetBefore, kMessages) << "each mark taken once";
  EXPECT_EQ(rows->GetRowCount(), kMessages);
  CGVantrelNgTime& times = g->GetRowTime();
  auto sheetRows = [&times] {
    std::vector<std::pair<int, int>> out;
    for (int r = 0; r < times.GetRowCount(); ++r) {
      CGVantrelNgTime::RowMark first;
      out.emplace_back(times.GetMarkCount(r), times.GetRowFirstMark(r, &first) ? first.id : 0);
    }
    return out;
  };
  const auto taken = sheetRows();
  g->SetRowMarks(d->GetLoadedMarks());
  EXPECT_EQ(taken, sheetRows());
  int marked = 0;
  for (const auto& [count, id] : taken) marked += count;
  EXPECT_EQ(marked, kMessages);
  doc->SetModifiedFlag(false);
}

TEST_F(ListSheetViewsTest, HeaderClicksSortBothWaysAndColumnsStretch) {
  CVantrelDoc* doc = OpenRow();
  ASSERT_NE(doc, nullptr);
  CGVantrelDoc* d = doc->GetGadgetDocument();
  for (const char* t : {"b", "c", "a"}) d->AppendMark(UserMark(300, t));
  auto* view = Show<CVantrelListView>(list, doc, 1000, 500);
  ASSERT_NE(view, nullptr);
  CGVantrelListRoot* root = view->GetListRoot();
  auto titles = [&] {
    std::string s;
    CGVantrelMarkDataManager* m = d->GetMarkDataManager();
    for (CGCore* c = m->GetFirstChild(); c; c = m->NextChild(c))
      s += static_cast<CGVantrelMarkData*>(c)->GetTitle();
    return s;
  };
  // Title: ascending, descending, ascending; another column between keeps its own turn.
  root->SortByColumn(CGVantrelListRoot::kMarkPage, 2);
  EXPECT_EQ(titles(), "abc");
  root->SortByColumn(CGVantrelListRoot::kMarkPage, 2);
  EXPECT_EQ(titles(), "cba");
  root->SortByColumn(CGVantrelListRoot::kMarkPage, 1);
  root->SortByColumn(CGVantrelListRoot::kMarkPage, 2);
  EXPECT_EQ(titles(), "abc");
  EXPECT_EQ(root->GetMarkScreen()->m_firstLine, -1);

  // The stretching columns take what the fixed ones leave; never less than their least width.
  struct Case {
    int width;
  };
  for (const Case c : {Case{1000}, Case{400}}) {
    SCOPED_TRACE(c.width);
    dynamic_cast<vt::ChildFrame*>(view->GetFrame())->resize(c.width, 500);
    QApplication::processEvents();
    const int body = root->GetList(0)->m_body->Rect().Width();
    const int channel = root->GetAlarmScreen()->m_channelWidth;
    EXPECT_EQ(channel, std::max(203, body - 464));
    auto* button = static_cast<CGPrimitive*>(root->FindById(CGVantrelListRoot::kAlarmChannelButtonId));
    EXPECT_EQ(button->Rect().Width(), channel);
    EXPECT_EQ(root->GetMarkScreen()->m_commentWidth,
              std::max(259, root->GetList(1)->m_body->Rect().Width() - 714));
  }

  // A name-kind change renames the channel column at once.
  std::string caption;
  auto* channel = static_cast<CGPrimitive*>(root->FindById(CGVantrelListRoot::kAlarmChannelButtonId));
  channel->GetText(&caption);
  EXPECT_EQ(caption, "Channel number");
  d->SetTagMode(1);
  channel->GetText(&caption);
  EXPECT_EQ(caption, "Tag name");
}

TEST_F(ListSheetViewsTest, TheSheetShowsTheGroupAndFollowsTheCursors) {
  CVantrelDoc* doc = OpenRow();
  ASSERT_NE(doc, nullptr);
  CGVantrelDoc* d = doc->GetGadgetDocument();
  auto* view = Show<CVantrelSheetView>(sheet, doc, 900, 500);
  ASSERT_NE(view, nullptr);
  CGVantrelSheetRoot* root = view->GetSheetRoot();
  CGNgSDigital* s = root->FindSheet();
  ASSERT_NE(s, nullptr);
  CGVantrelGroupData* g = d->GetCurrentGroup();
  // The group's channels beside the time column, a line per row of the group.
  EXPECT_EQ(s->GetParent(), root->GetPageController()->PageAt(0));
  EXPECT_NE(s->TimeLine(), nullptr);
  EXPECT_EQ(s->m_screen->CountChildren(), 2);
  EXPECT_EQ(s->m_timeSource, &g->GetRowTime());
  EXPECT_EQ(s->m_lineCount, 600);

  // Cursor B late in the data: the rows between the cursors selected, B's row scrolled to.
  d->SetCursors(At(100), At(500));
  d->UpdateAll(HINT_CURSOR_B, d);
  EXPECT_EQ(s->m_selectionFirst, 100);
  EXPECT_EQ(s->m_selectionLast, 500);
  const int top = s->m_body->m_scrollY / 18, bottom = (s->m_body->m_scrollY + s->m_body->ViewHeight()) / 18;
  EXPECT_LE(top, 500);
  EXPECT_GE(bottom, 500);
  // Hint 8 scrolls to cursor A's row instead.
  d->UpdateAll(HINT_CURSOR_A, d);
  EXPECT_LE(s->m_body->m_scrollY / 18, 100);
  EXPECT_GE((s->m_body->m_scrollY + s->m_body->ViewHeight()) / 18, 100);

  // Rows selected in the sheet become the cursors; the same rows again are no change.
  doc->SetModifiedFlag(false);
  s->SetSelection(10, 20);
  NgSheetRowSelectHook(s, 0, 0);
  EXPECT_EQ(d->GetCursorATime(), At(10));
  EXPECT_EQ(d->GetCursorBTime(), At(20));
  EXPECT_TRUE(doc->IsModified());
  doc->SetModifiedFlag(false);
  NgSheetRowSelectHook(s, 0, 0);
  EXPECT_FALSE(doc->IsModified());

  // A column title click selects the channel in the document.
  s->SelectColumn(1);
  NgSheetColumnSelectHook(s, 0, 0);
  EXPECT_EQ(g->GetSelectedChannelIndex(), 1);

  // The padding commands.
  vt::CommandStatus status;
  ASSERT_TRUE(view->OnCommand(vt_ui::ID_NOT_PADDING));
  EXPECT_EQ(d->m_sheetPadding, 0);
  ASSERT_TRUE(view->OnUpdateCommand(vt_ui::ID_NOT_PADDING, status));
  EXPECT_TRUE(status.checked);
  ASSERT_TRUE(view->OnCommand(vt_ui::ID_PADDING));
  EXPECT_EQ(d->m_sheetPadding, 1);

  // Append Group: an empty group's page shows and the sheet leaves the tab row's current page.
  ASSERT_TRUE(view->OnCommand(vt_ui::ID_APPEND_GROUP));
  EXPECT_EQ(d->GetCurrentGroupIndex(), 1);
  int current = -1;
  root->GetPageController()->GetValue(&current);
  EXPECT_EQ(current, 1);
  EXPECT_TRUE(root->GetPageController()->PageAt(1)->HasEffectiveStyle(GSTYLE_ACTIVE));
}

// The sheet's rows keep a mark's time, colour and id only: a double click on a marked row hands
// the editor the document's whole record of the row's first mark.
class RecordingMarkEditor : public vt_ui::MarkEditor {
 public:
  int Edit(vt::HostWindow*, SNgMarkData* record, int, int) override {
    edited.push_back(*record);
    return 0;
  }
  int Append(PreciseTime, int, SNgMarkData*) override { return 0; }
  std::vector<SNgMarkData> edited;
};

TEST_F(ListSheetViewsTest, AMarkedRowOpensTheEditorOnTheDocumentsRecordOfItsMark) {
  CVantrelDoc* doc = OpenRow();
  ASSERT_NE(doc, nullptr);
  CGVantrelDoc* d = doc->GetGadgetDocument();
  SNgMarkData first = UserMark(50, "first"), second = UserMark(50, "second"), other = UserMark(80, "other");
  std::snprintf(first.note.comment, sizeof first.note.comment, "opened by hand");
  first.colour = 0x0000A000;
  d->AppendMark(other);
  const int id = d->AppendMark(first)->GetId();
  d->AppendMark(second);
  auto* view = Show<CVantrelSheetView>(sheet, doc, 900, 500);
  ASSERT_NE(view, nullptr);
  CGNgSDigital* s = view->GetSheetRoot()->FindSheet();
  ASSERT_NE(s, nullptr);
  RecordingMarkEditor editor;
  vt_ui::SetMarkEditor(&editor);
  for (const int row : {50, 51, 80}) {
    s->SetSelection(row, row);
    NgSheetMarkClickHook(s->TimeLine(), 0, 0);
  }
  vt_ui::SetMarkEditor(nullptr);
  ASSERT_EQ(editor.edited.size(), 2u);  // row 51 holds no mark
  EXPECT_EQ(editor.edited[0].id, id);   // of the two at row 50, the first given
  EXPECT_STREQ(editor.edited[0].note.title, "first");
  EXPECT_STREQ(editor.edited[0].note.comment, "opened by hand");
  EXPECT_EQ(editor.edited[0].colour, 0x0000A000u);
  EXPECT_EQ(editor.edited[0].time, first.time);
  EXPECT_STREQ(editor.edited[1].note.title, "other");
}

}  // namespace
}  // namespace document_test
