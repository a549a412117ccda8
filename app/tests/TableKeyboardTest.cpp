// The sheet and the alarm list of a graph window worked with the keyboard alone, while an
// assistive client listens: Tab reaches the table, the arrows, Page Up / Page Down, Home / End and
// Ctrl+Home / Ctrl+End move its current cell as an item view's, the table scrolls to keep it shown
// and rings it, and each move is announced as the focus of that cell, a cell that exists when
// it is announced, read at its row and column; moving leaves the selection (the cursors) alone,
// Space selects the row and Shift+Space stretches the selection, each announced as the cells'
// selected state. Also: Tab after a click in the plot and then one on a page tab is heard
// reaching the plot. The Control window's table is walked as it is read, Down a channel at a time
// and Left and Right along its cells, each value heard with its column's title; without cursors
// Tab reaches its step buttons, and one pressed by key sets the cursors. Where a key or a press
// moved the cursors (Space on a list's row, a step button) is told once in one wording.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QKeySequence>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "AccessibleEventLog.h"
#include "AccessibleFind.h"
#include "GraphFrameFixture.h"
#include "TypedKeys.h"
#include "document/ui/CDlgCursorControl.h"
#include "document/ui/CGVTListScreenAlarm.h"
#include "document/ui/CGVantrelListRoot.h"
#include "document/ui/CGVantrelSheetRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "document/ui/CursorTimesAnnouncement.h"
#include "gadget/sheet/CGList.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/FocusHandOver.h"
#include "platform/gui/qt/HostWidget.h"
#include "trend/CGNgSDigital.h"
#include "trend/CGNgSTimeLine.h"

namespace graph_frame_test {
namespace {

using vt_test::AccessibleEventLog;

constexpr QRgb kRing = 0xFF0050A0;  // the focus ring's colour on the window

// A recording of 600 rows with an alarm every other second on the first 500: more rows than a
// reader is given whole, in the sheet and in the alarm list.
recgen::NewerFile ManyRowsRecording() {
  recgen::NewerFile m = TwoTraceRecording();
  for (int i = 0; i < 250; ++i) {
    recgen::NewerAlarm a = AlarmAtSecond(i % 2 + 1, 1 + 2 * i);
    a.action = 1;
    a.levelMask = 1;
    a.type = 1;
    m.alarms.push_back(a);
  }
  return m;
}

struct Step {
  Qt::Key key;
  Qt::KeyboardModifiers held;
  int row, column;
};

class TableKeyboardTest : public GraphFrameFixture<> {
 protected:
  void SetUp() override {
    GraphFrameFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StoreRecording(ManyRowsRecording(), "A.DAE");
    ShowFrameOverTheScreen();
    doc_ = OpenGraph();
    ASSERT_NE(doc_, nullptr);
    Settle();
  }

  // The view's host with the keyboard, its tree read as a client reads it on arrival.
  void Enter(vt::View* view) {
    for (vt::HostWidget* h : FrameOf(view)->findChildren<vt::HostWidget*>())
      if (h->isVisible()) host_ = h;
    ASSERT_NE(host_, nullptr);
    FrameOf(view)->showMaximized();
    Settle();
    host_->window()->activateWindow();
    host_->setFocus(Qt::TabFocusReason);
    vt::PumpUntil([&] { return host_->hasFocus(); }, 30000);
    ASSERT_TRUE(host_->hasFocus());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(host_);
    table_ = vt_test::FindRole(iface, QAccessible::Table);
    ASSERT_NE(table_, nullptr);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers held = Qt::NoModifier) {
    QTest::keyClick(host_, key, held);
    Settle();
  }
  // Window > Sheet, its view given the keyboard; sheet its table.
  void EnterTheSheet(CGNgSDigital** sheet) {
    ASSERT_TRUE(RunCommand(ID_WINDOW_SHEET));
    CVantrelSheetView* view = nullptr;
    for (vt::View* v : doc_->GetViews())
      if (auto* s = dynamic_cast<CVantrelSheetView*>(v)) view = s;
    ASSERT_NE(view, nullptr);
    Enter(view);
    *sheet = view->GetSheetRoot()->FindSheet();
    ASSERT_NE(*sheet, nullptr);
  }
  // Cursors A and B at the seconds a and b from the start of the group shown.
  void SetCursorsAt(int a, int b) {
    PreciseTime begin, end;
    doc_->GetGadgetDocument()->GetCurrentGroupRange(&begin, &end);
    ASSERT_TRUE(doc_->GetGadgetDocument()->SetCursorsFromTimes(PreciseTime::AddSeconds(begin, a),
                                                               PreciseTime::AddSeconds(begin, b)));
    Settle();
  }
  // Window > Cursor control, its window given the keyboard as F6 gives it, its table read.
  void EnterTheControlWindow() {
    ASSERT_TRUE(RunCommand(CDlgCursorControl::kCommandId));
    host_ = dynamic_cast<vt::HostWidget*>(Frame().GetCursorControl()->Host());
    ASSERT_NE(host_, nullptr);
    vt::HandFocusTo(host_, Qt::TabFocusReason);
    vt::PumpUntil([&] { return host_->hasFocus(); }, 30000);
    ASSERT_TRUE(host_->hasFocus());
    for (int i = 0; i < 3; ++i) Settle();
    table_ = vt_test::FindRole(QAccessible::queryAccessibleInterface(host_), QAccessible::Table);
    ASSERT_NE(table_, nullptr);
  }
  // The control a client is told holds the focus, or null.
  QAccessibleInterface* Focus() { return QAccessible::queryAccessibleInterface(host_)->focusChild(); }
  // The cell a client is told holds the focus; null when none is a cell.
  QAccessibleTableCellInterface* FocusedCell() {
    QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(host_)->focusChild();
    return focus ? focus->tableCellInterface() : nullptr;
  }
  // Tab until the focus is in the table (at most once round).
  void TabIntoTheTable() {
    for (int i = 0; i < 8 && !FocusedCell(); ++i) Key(Qt::Key_Tab);
    ASSERT_NE(FocusedCell(), nullptr);
  }
  int RingPixels(const QRect& r) {
    const QImage& image = host_->FrontImage();
    int n = 0;
    for (int y = std::max(0, r.top() - 2); y < std::min(image.height(), r.bottom() + 3); ++y)
      for (int x = std::max(0, r.left() - 2); x < std::min(image.width(), r.right() + 3); ++x)
        n += image.pixel(x, y) == kRing;
    return n;
  }
  std::pair<PreciseTime, PreciseTime> Cursors() {
    PreciseTime a{-1, 0.0}, b{-1, 0.0};
    doc_->GetGadgetDocument()->GetCursorTimes(&a, &b);
    return {a, b};
  }

  // Works the steps from the table's first cell: each lands on its cell, which is shown, ringed
  // and announced as focused while it exists; the cursors stay.
  void Walk(const std::vector<Step>& steps, AccessibleEventLog& log) {
    const auto cursors = Cursors();
    const QRect view(host_->mapToGlobal(QPoint(0, 0)), host_->size());
    QAccessibleTableCellInterface* start = FocusedCell();
    ASSERT_NE(start, nullptr);
    std::pair<int, int> was{start->rowIndex(), start->columnIndex()};
    for (const Step& s : steps) {
      SCOPED_TRACE(testing::Message()
                   << "key " << std::hex << s.key << std::dec << " to " << s.row << "," << s.column);
      log.Clear();
      Key(s.key, s.held);
      QAccessibleTableCellInterface* cell = FocusedCell();
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->rowIndex(), s.row);
      EXPECT_EQ(cell->columnIndex(), s.column);
      QAccessibleInterface* object = table_->tableInterface()->cellAt(s.row, s.column);
      ASSERT_NE(object, nullptr);
      EXPECT_TRUE(view.contains(object->rect().center())) << "not scrolled into view";
      EXPECT_GT(RingPixels(QRect(host_->mapFromGlobal(object->rect().topLeft()), object->rect().size())), 0);
      // Heard: the cell itself, read (valid) when the event was sent; a key that moves nothing
      // (at an edge) tells nothing.
      bool heard = false;
      for (const auto& h : log.Of(QAccessible::Focus))
        heard = heard || (h.object == object && h.role != QAccessible::NoRole && !h.name.isEmpty());
      const bool moved = was != std::pair<int, int>{s.row, s.column};
      EXPECT_EQ(heard, moved) << log.Text();
      EXPECT_EQ(log.Of(QAccessible::Focus).size(), moved ? 1u : 0u) << log.Text();
      was = {s.row, s.column};
    }
    EXPECT_EQ(Cursors().first.seconds, cursors.first.seconds);
    EXPECT_EQ(Cursors().second.seconds, cursors.second.seconds);
  }
  // Whether an event told the cell at row and column that its selected state changed.
  bool SelectionHeard(const AccessibleEventLog& log, int row, int column) {
    QAccessibleInterface* object = table_->tableInterface()->cellAt(row, column);
    for (const auto& h : log.Of(QAccessible::StateChanged))
      if (h.object == object && h.changed.selected) return true;
    return false;
  }

  CVantrelDoc* doc_ = nullptr;
  vt::HostWidget* host_ = nullptr;
  QAccessibleInterface* table_ = nullptr;
};

TEST_F(TableKeyboardTest, TheSheetsCurrentCellMovesAsInAnItemViewAndEachCellIsHeard) {
  AccessibleEventLog log;
  CGNgSDigital* sheet = nullptr;
  ASSERT_NO_FATAL_FAILURE(EnterTheSheet(&sheet));
  const int last = sheet->m_lineCount - 1;
  ASSERT_GT(last, 400);
  ASSERT_EQ(table_->tableInterface()->columnCount(), 3);  // the time and two channels
  const int page = sheet->m_body->ViewHeight() / sheet->m_lineHeight;
  ASSERT_GT(page, 2);

  TabIntoTheTable();
  EXPECT_EQ(FocusedCell()->rowIndex(), 0);
  EXPECT_EQ(FocusedCell()->columnIndex(), 0);
  Walk({{Qt::Key_Right, {}, 0, 1},
        {Qt::Key_Down, {}, 1, 1},
        {Qt::Key_PageDown, {}, 1 + page, 1},
        {Qt::Key_End, {}, 1 + page, 2},
        {Qt::Key_Right, {}, 1 + page, 2},  // the last column: it stays
        {Qt::Key_Home, {}, 1 + page, 0},
        {Qt::Key_End, Qt::ControlModifier, last, 2},  // far out of view: scrolled to
        {Qt::Key_Down, {}, last, 2},
        {Qt::Key_PageUp, {}, last - page, 2},
        {Qt::Key_Up, {}, last - page - 1, 2},
        {Qt::Key_Home, Qt::ControlModifier, 0, 0},
        {Qt::Key_Up, {}, 0, 0},
        {Qt::Key_Left, {}, 0, 0}},
       log);

  // Space selects the current row as a click on its time does: the cursors go there; Shift+Space
  // stretches the selection to the row reached. Each cell whose selection changed is told.
  Walk({{Qt::Key_Down, {}, 1, 0}, {Qt::Key_Down, {}, 2, 0}}, log);
  log.Clear();
  Key(Qt::Key_Space);
  EXPECT_EQ(sheet->m_selectionFirst, 2);
  EXPECT_EQ(sheet->m_selectionLast, 2);
  EXPECT_TRUE(SelectionHeard(log, 2, 1)) << log.Text();
  Walk({{Qt::Key_Down, {}, 3, 0}, {Qt::Key_Down, {}, 4, 0}}, log);
  Key(Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_EQ(std::min(sheet->m_selectionFirst, sheet->m_selectionLast), 2);
  EXPECT_EQ(std::max(sheet->m_selectionFirst, sheet->m_selectionLast), 4);
  EXPECT_EQ(FocusedCell()->rowIndex(), 4);

  // Tab leaves the table for the tab row, and comes back to the same cell.
  Key(Qt::Key_Tab);
  EXPECT_EQ(FocusedCell(), nullptr);
  for (int i = 0; i < 8 && !FocusedCell(); ++i) Key(Qt::Key_Tab);
  ASSERT_NE(FocusedCell(), nullptr);
  EXPECT_EQ(FocusedCell()->rowIndex(), 4);
}

// A sheet opened with the cursors far into the recording shows their rows: until a key moves
// it, the current cell stands on the first row shown, so a reader is never sent to a row the
// screen does not show, and Down goes on from what the user sees.
TEST_F(TableKeyboardTest, ASheetOpenedAtTheCursorsStartsOnTheFirstRowItShows) {
  ASSERT_NO_FATAL_FAILURE(SetCursorsAt(400, 401));
  AccessibleEventLog log;
  CGNgSDigital* sheet = nullptr;
  ASSERT_NO_FATAL_FAILURE(EnterTheSheet(&sheet));
  TabIntoTheTable();
  const int first = FocusedCell()->rowIndex();
  EXPECT_GT(first, 300);  // the sheet shows the cursors' rows, far from the first
  EXPECT_EQ(FocusedCell()->columnIndex(), 0);
  const QRect shown(host_->mapToGlobal(QPoint(0, 0)), host_->size());
  QAccessibleInterface* object = table_->tableInterface()->cellAt(first, 0);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(shown.contains(object->rect().center()));
  Walk({{Qt::Key_Down, {}, first + 1, 0}}, log);
}

TEST_F(TableKeyboardTest, TheAlarmListsCurrentRowMovesAsInAnItemViewAndSpaceSelectsIt) {
  ASSERT_TRUE(RunCommand(ID_WINDOW_ALARM_MARK));
  CVantrelListView* view = nullptr;
  for (vt::View* v : doc_->GetViews())
    if (auto* l = dynamic_cast<CVantrelListView*>(v)) view = l;
  ASSERT_NE(view, nullptr);
  AccessibleEventLog log;
  Enter(view);
  CGListScreen* screen = view->GetListRoot()->GetAlarmScreen();
  ASSERT_NE(screen, nullptr);
  const int last = screen->GetRowCount() - 1;
  ASSERT_EQ(last, 249);
  const int columns = table_->tableInterface()->columnCount();
  ASSERT_GT(columns, 2);
  const int page = screen->ViewHeight() / screen->GetRowHeight();
  ASSERT_GT(page, 2);

  TabIntoTheTable();
  // A list walks by rows: Home and End go to its ends; Left and Right read along the row.
  Walk({{Qt::Key_Down, {}, 1, 0},
        {Qt::Key_Right, {}, 1, 1},
        {Qt::Key_PageDown, {}, 1 + page, 1},
        {Qt::Key_End, {}, last, 1},
        {Qt::Key_PageUp, {}, last - page, 1},
        {Qt::Key_Home, {}, 0, 1},
        {Qt::Key_End, Qt::ControlModifier, last, 1},
        {Qt::Key_Home, Qt::ControlModifier, 0, 1},
        {Qt::Key_Left, {}, 0, 0}},
       log);

  Walk({{Qt::Key_End, {}, last, 0}}, log);
  const auto before = Cursors();
  log.Clear();
  Key(Qt::Key_Space);
  EXPECT_TRUE(screen->IsRowSelected(last));
  EXPECT_FALSE(screen->IsRowSelected(0));
  EXPECT_NE(Cursors().first.seconds, before.first.seconds);  // the cursors went to the alarm
  EXPECT_TRUE(SelectionHeard(log, last, 0)) << log.Text();
  // The row heard is the alarm; where it put the cursors is told once, as the sheet tells it.
  const auto [atA, atB] = Cursors();
  EXPECT_EQ(log.Announced(), std::vector<std::string>{"Cursor A: " + FormatRowTime(atA, 0) +
                                                      ", Cursor B: " + FormatRowTime(atB, 0)})
      << log.Text();
  Walk({{Qt::Key_Up, {}, last - 1, 0}}, log);
  Key(Qt::Key_Space, Qt::ShiftModifier);
  EXPECT_TRUE(screen->IsRowSelected(last - 1));
  EXPECT_TRUE(screen->IsRowSelected(last));

  // Ctrl+Page Down shows the mark list, whose table takes the keyboard in place of the alarm
  // list's gone with its page, heard and ringed; Ctrl+Page Up brings the alarm list's back.
  for (const bool marks : {true, false}) {
    SCOPED_TRACE(marks ? "to the mark list" : "back to the alarm list");
    log.Clear();
    Key(marks ? Qt::Key_PageDown : Qt::Key_PageUp, Qt::ControlModifier);
    QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(host_)->focusChild();
    ASSERT_NE(focus, nullptr);
    QAccessibleInterface* table = focus->role() == QAccessible::Table ? focus : focus->parent();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->tableInterface()->columnCount() > 5, marks);  // the mark list has six columns
    EXPECT_EQ(log.Of(QAccessible::Focus).size(), 1u) << log.Text();
    EXPECT_GT(RingPixels(QRect(host_->mapFromGlobal(focus->rect().topLeft()), focus->rect().size())), 0);
  }
}

// Tab after a click in the plot, a key, and a click on the page tab goes on to the plot, and
// the plot is heard: the click's stop was taken only with the next key, so the tree still told
// the plot focused and the move to it changed nothing a reader hears.
TEST_F(TableKeyboardTest, TabAfterAClickOnThePlotAndOneOnTheTabIsHeardReachingThePlot) {
  CVantrelGraphView* view = dynamic_cast<CVantrelGraphView*>(doc_->GetViews()[0]);
  ASSERT_NE(view, nullptr);
  AccessibleEventLog log;
  for (vt::HostWidget* h : FrameOf(view)->findChildren<vt::HostWidget*>())
    if (h->isVisible()) host_ = h;
  ASSERT_NE(host_, nullptr);
  host_->window()->activateWindow();
  host_->setFocus(Qt::MouseFocusReason);
  vt::PumpUntil([&] { return host_->hasFocus(); }, 30000);
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(host_);
  QAccessibleInterface* plot = vt_test::FindRole(iface, QAccessible::Graphic);
  QAccessibleInterface* tab = vt_test::FindRole(iface, QAccessible::PageTab);
  ASSERT_NE(plot, nullptr);
  ASSERT_NE(tab, nullptr);
  const QPoint plotAt = host_->mapFromGlobal(plot->rect().center());
  const QPoint tabAt = host_->mapFromGlobal(tab->rect().center());
  QTest::mouseClick(host_, Qt::LeftButton, {}, plotAt);
  Settle();
  Key(Qt::Key_Shift);  // a key that does nothing here
  QTest::mouseClick(host_, Qt::LeftButton, {}, tabAt);
  Settle();
  log.Clear();
  Key(Qt::Key_Tab);
  std::vector<QAccessible::Role> heard;
  for (const auto& h : log.Of(QAccessible::Focus)) heard.push_back(h.role);
  EXPECT_EQ(heard, std::vector<QAccessible::Role>{QAccessible::Graphic}) << log.Text();
}

// The Control window's table is read a row a channel, and walked so: Down goes to the next
// channel, heard once (not again on the channel's second drawn line), and Left and Right go along
// the row's cells, each ringed and heard; a value is read with its column's title, which a row
// read whole (as a reader reads it on Down) would not say.
TEST_F(TableKeyboardTest, TheControlTableGoesAChannelARowAndAlongItsCellsEachReadWithItsTitle) {
  ASSERT_NO_FATAL_FAILURE(SetCursorsAt(10, 20));
  AccessibleEventLog log;
  ASSERT_NO_FATAL_FAILURE(EnterTheControlWindow());
  QAccessibleTableInterface* t = table_->tableInterface();
  ASSERT_EQ(t->rowCount(), 2);        // two channels
  ASSERT_EQ(t->columnCount(), 4);     // the channel, Value A, Value B, Value B-A
  ASSERT_NE(FocusedCell(), nullptr);  // the keyboard lands on the table
  EXPECT_EQ(FocusedCell()->rowIndex(), 0);
  EXPECT_EQ(FocusedCell()->columnIndex(), 0);
  Walk({{Qt::Key_Down, {}, 1, 0},
        {Qt::Key_Down, {}, 1, 0},  // the last channel: it stays
        {Qt::Key_Right, {}, 1, 1},
        {Qt::Key_Right, {}, 1, 2},
        {Qt::Key_Right, {}, 1, 3},
        {Qt::Key_Right, {}, 1, 3},  // the last column: it stays
        {Qt::Key_Left, {}, 1, 2},
        {Qt::Key_Up, {}, 0, 2},
        {Qt::Key_Up, {}, 0, 2},
        {Qt::Key_Home, {}, 0, 0},
        {Qt::Key_End, {}, 0, 3}},
       log);

  for (int row = 0; row < 2; ++row)
    for (int column = 1; column < 4; ++column) {
      SCOPED_TRACE(testing::Message() << row << "," << column);
      QAccessibleInterface* cell = t->cellAt(row, column);
      ASSERT_NE(cell, nullptr);
      const QList<QAccessibleInterface*> titles = cell->tableCellInterface()->columnHeaderCells();
      ASSERT_EQ(titles.size(), 1);
      const QString title = titles.front()->text(QAccessible::Name);
      EXPECT_FALSE(title.isEmpty());
      const QRegularExpression read(
          QStringLiteral("^%1 -?\\d+(\\.\\d+)?$").arg(QRegularExpression::escape(title)));
      EXPECT_TRUE(read.match(cell->text(QAccessible::Name)).hasMatch())
          << cell->text(QAccessible::Name).toStdString();
    }
}

// Ctrl+End and Ctrl+Home in the Control window's table go to the last channel's last cell and back
// to the first channel's first, End and Home along the row only, by the key's own modifiers,
// whatever the keyboard holds when the key is handled. Before, the program asked the keyboard,
// and Ctrl let go right after the key made Ctrl+End act as End. Under a window system (the xvfb
// run) the keyboard holds no Ctrl while each key says it does.
TEST_F(TableKeyboardTest, AKeysOwnModifiersCountWhateverTheKeyboardHoldsWhenItIsHandled) {
  ASSERT_NO_FATAL_FAILURE(SetCursorsAt(10, 20));
  ASSERT_NO_FATAL_FAILURE(EnterTheControlWindow());
  ASSERT_NE(FocusedCell(), nullptr);
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers held;
    int row, column;
  } steps[] = {{Qt::Key_End, Qt::ControlModifier, 1, 3},
               {Qt::Key_Home, Qt::ControlModifier, 0, 0},
               {Qt::Key_End, Qt::NoModifier, 0, 3},
               {Qt::Key_Home, Qt::NoModifier, 0, 0}};
  bool differed = false;
  for (const auto& step : steps) {
    SCOPED_TRACE(QKeySequence(int(step.held) | step.key).toString().toStdString());
    differed = typed_keys::KeyWithModifiersLetGo(host_, step.key, step.held) || differed;
    Settle();
    ASSERT_NE(FocusedCell(), nullptr);
    EXPECT_EQ(FocusedCell()->rowIndex(), step.row);
    EXPECT_EQ(FocusedCell()->columnIndex(), step.column);
  }
  // Under a window system the keyboard, asked, held none of the keys' modifiers.
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
    EXPECT_TRUE(differed);
  }
}

// Without cursors the Control window's time boxes show no time, but Tab reaches their step
// buttons, named by the cursor they step, and Space on one sets the cursors: both at the first
// sample the graph shows, from where they are stepped apart. The focused button tells the time
// each press reached, as its help.
TEST_F(TableKeyboardTest, WithoutCursorsTabReachesTheControlWindowsStepButtonsAndSpaceSetsThem) {
  CGVantrelDoc* g = doc_->GetGadgetDocument();
  ASSERT_FALSE(g->HasCursor());
  AccessibleEventLog log;
  ASSERT_NO_FATAL_FAILURE(EnterTheControlWindow());
  const QString later = QString::fromStdString(vt::LoadString(3188) + ", " + vt::LoadString(5045));
  for (int i = 0; i < 12 && !(Focus() && Focus()->text(QAccessible::Name) == later); ++i) Key(Qt::Key_Tab);
  ASSERT_NE(Focus(), nullptr);
  ASSERT_EQ(Focus()->text(QAccessible::Name), later);
  EXPECT_EQ(Focus()->role(), QAccessible::Button);
  EXPECT_GT(RingPixels(QRect(host_->mapFromGlobal(Focus()->rect().topLeft()), Focus()->rect().size())), 0);

  PreciseTime shownStart, shownEnd, first, last;
  g->GetShownRange(&shownStart, &shownEnd);
  g->GetCurrentGroupRange(&first, &last);
  const QRegularExpression shownTime(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));
  // What a press tells: the focused button's help changed to a time.
  const auto heardTime = [&] {
    QString said;
    for (const auto& h : log.Of(QAccessible::DescriptionChanged))
      if (h.object == Focus() && shownTime.match(Focus()->text(QAccessible::Description)).hasMatch())
        said = Focus()->text(QAccessible::Description);
    return said;
  };
  log.Clear();
  Key(Qt::Key_Space);
  ASSERT_TRUE(g->HasCursor());
  const QString placed = heardTime();
  EXPECT_FALSE(placed.isEmpty()) << log.Text();
  const auto [a, b] = Cursors();
  EXPECT_TRUE(a == b);
  EXPECT_GE(a.seconds, std::max(shownStart.seconds, first.seconds));
  EXPECT_LE(a.seconds, std::max(shownStart.seconds, first.seconds) + 1);
  // The boxes read the time now, and the button keeps the focus for the next step.
  int times = 0;
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(host_);
  std::function<void(QAccessibleInterface*)> count = [&](QAccessibleInterface* i) {
    if (!i) return;
    if (i->role() == QAccessible::StaticText && shownTime.match(i->text(QAccessible::Name)).hasMatch())
      ++times;
    for (int c = 0; c < i->childCount(); ++c) count(i->child(c));
  };
  count(window);
  EXPECT_EQ(times, 2);
  ASSERT_NE(Focus(), nullptr);
  EXPECT_EQ(Focus()->text(QAccessible::Name), later);
  log.Clear();
  Key(Qt::Key_Space);  // cursor B a sample on
  EXPECT_GT(Cursors().second.seconds, a.seconds);
  EXPECT_EQ(Cursors().first.seconds, a.seconds);
  const QString stepped = heardTime();
  EXPECT_FALSE(stepped.isEmpty()) << log.Text();
  EXPECT_NE(stepped, placed);
}

// Each press of a step button of the Control window, by key or by mouse, is told once with where
// it moved the cursors, in the words Space in the sheet tells it: the button keeps the focus and
// its name, so nothing else says it. The first press places both, and names both; a move of
// nothing tells nothing. Before, a reader heard only the key.
TEST_F(TableKeyboardTest, EachPressOfAControlStepButtonTellsWhereItsCursorWent) {
  CGVantrelDoc* g = doc_->GetGadgetDocument();
  ASSERT_FALSE(g->HasCursor());
  AccessibleEventLog log;
  ASSERT_NO_FATAL_FAILURE(EnterTheControlWindow());
  constexpr uint32_t kA = 3187, kB = 3188, kEarlier = 5044, kLater = 5045;
  const auto button = [&](const QString& name) {
    std::function<QAccessibleInterface*(QAccessibleInterface*)> find = [&](QAccessibleInterface* i) {
      if (!i) return static_cast<QAccessibleInterface*>(nullptr);
      if (i->role() == QAccessible::Button && i->text(QAccessible::Name) == name) return i;
      for (int c = 0; c < i->childCount(); ++c)
        if (QAccessibleInterface* found = find(i->child(c))) return found;
      return static_cast<QAccessibleInterface*>(nullptr);
    };
    return find(QAccessible::queryAccessibleInterface(host_));
  };
  const struct {
    const char* press;
    uint32_t cursor, step;
    bool mouse;
    bool movesA, movesB;
  } presses[] = {
      {"B later by key, no cursors yet: both placed", kB, kLater, false, true, true},
      {"B later by key", kB, kLater, false, false, true},
      {"A later by mouse", kA, kLater, true, true, false},
      {"A earlier by key", kA, kEarlier, false, true, false},
      {"B earlier by mouse", kB, kEarlier, true, false, true},
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(p.press);
    const QString name = QString::fromStdString(vt::LoadString(p.cursor) + ", " + vt::LoadString(p.step));
    const auto before = Cursors();
    log.Clear();
    if (p.mouse) {
      QAccessibleInterface* b = button(name);
      ASSERT_NE(b, nullptr);
      QTest::mouseClick(host_, Qt::LeftButton, {}, host_->mapFromGlobal(b->rect().center()));
      Settle();
    } else {
      for (int i = 0; i < 12 && !(Focus() && Focus()->text(QAccessible::Name) == name); ++i) Key(Qt::Key_Tab);
      ASSERT_NE(Focus(), nullptr);
      ASSERT_EQ(Focus()->text(QAccessible::Name), name);
      log.Clear();
      Key(Qt::Key_Space);
    }
    const auto [a, b] = Cursors();
    EXPECT_EQ(!(a == before.first), p.movesA);
    EXPECT_EQ(!(b == before.second), p.movesB);
    std::string told;
    if (p.movesA) told = "Cursor A: " + FormatRowTime(a, 0);
    if (p.movesB) told += (p.movesA ? ", " : "") + std::string("Cursor B: ") + FormatRowTime(b, 0);
    EXPECT_EQ(log.Announced(), std::vector<std::string>{told}) << log.Text();
  }
  // A step always lands on another sample, so a press that moved nothing is told here: nothing.
  log.Clear();
  vt::AnnounceCursorsMoved(*g, true, g->GetCursorATime(), g->GetCursorBTime());
  EXPECT_EQ(log.Announced(), std::vector<std::string>{}) << log.Text();
}

}  // namespace
}  // namespace graph_frame_test
