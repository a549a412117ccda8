// A graph window worked with the keyboard alone, through key events on its view: Tab and
// Shift+Tab walk the page tabs, the plot and the legend's items in that order and wrap, each stop
// is told to a screen reader as focused and ringed on the window; Space on a legend item hides and
// shows its trace; Ctrl+Page Down / Up and the arrows on the tab row show the next or previous
// group; the arrows and '+' / '-' on an axis heading fold and unfold it. (Before, no key below
// the window's frame did anything, and nothing was announced.) A tool window's Alt and a menu's
// mnemonic open the main window's menu.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMdiSubWindow>
#include <QTest>
#include <functional>
#include <vector>

#include "AccessibleFind.h"
#include "GraphFrameFixture.h"
#include "document/ui/CDlgCalculate.h"
#include "document/ui/CDlgCursorControl.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "document/ui/GraphKeyboard.h"
#include "platform/gui/qt/HostAccessible.h"
#include "platform/gui/qt/HostWidget.h"
#include "trend/CGNgLegendList.h"
#include "trend/CGNgLegendManager.h"

namespace graph_frame_test {
namespace {

constexpr QRgb kRing = 0xFF0050A0;  // the focus ring's colour on the window

class GraphWindowKeyboardTest : public GraphFrameFixture<> {
 protected:
  // A graph window of two groups, one channel each, shown and with the keyboard in its view.
  void SetUp() override {
    GraphFrameFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StoreRecording(TwoTraceRecording(), "A.DAE");
    ShowFrameOverTheScreen();
    doc_ = static_cast<CVantrelDoc*>(app_->GetGraphTemplate()->OpenNewDocument());
    ASSERT_NE(doc_, nullptr);
    std::vector<vt::SVantrelGroupEntry> groups(2);
    const std::string guid = store_test::RecordingGuid(1).ToText();
    groups[0].keys = {{guid, 1, -1}, {guid, 2, -1}};
    groups[1].keys = {{guid, 2, -1}};
    ASSERT_TRUE(doc_->GetGadgetDocument()->AddGroups(groups, std::nullopt, std::nullopt));
    doc_->SetModifiedFlag(false);
    Settle();
    auto* view = dynamic_cast<CVantrelGraphView*>(doc_->GetViews()[0]);
    ASSERT_NE(view, nullptr);
    root_ = view->GetGraphRoot();
    keys_ = dynamic_cast<vt::GraphKeyboard*>(root_->GetKeyFocus());
    ASSERT_NE(keys_, nullptr);
    host_ = dynamic_cast<vt::HostWidget*>(root_->GetHostWindow());
    ASSERT_NE(host_, nullptr);
    host_->window()->activateWindow();
    host_->setFocus(Qt::MouseFocusReason);
    vt::PumpUntil([&] { return host_->hasFocus(); }, 30000);
    ASSERT_TRUE(host_->hasFocus());
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers held = Qt::NoModifier) {
    QTest::keyClick(host_, key, held);
    Settle();
  }
  // The role of what a screen reader is told holds the focus in the view.
  QAccessible::Role FocusedRole() {
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(host_);
    QAccessibleInterface* focus = view ? view->focusChild() : nullptr;
    return focus ? focus->role() : QAccessible::NoRole;
  }
  int RingPixels(const vt::Rect& r) {
    const QImage& image = host_->FrontImage();
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
      for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x)
        n += image.pixel(x, y) == kRing;
    return n;
  }
  int CurrentGroup() const { return doc_->GetGadgetDocument()->GetCurrentGroupIndex(); }

  CVantrelDoc* doc_ = nullptr;
  CGVantrelGraphRoot* root_ = nullptr;
  vt::GraphKeyboard* keys_ = nullptr;
  vt::HostWidget* host_ = nullptr;
};

QAccessible::Role QtRoleOf(vt::AccessRole role) {
  switch (role) {
    case vt::AccessRole::PageTab:
      return QAccessible::PageTab;
    case vt::AccessRole::Graphic:
      return QAccessible::Graphic;
    case vt::AccessRole::CheckBox:
      return QAccessible::CheckBox;
    default:
      return QAccessible::NoRole;
  }
}

TEST_F(GraphWindowKeyboardTest, TabWalksTheTabsThePlotAndTheLegendInOrderAndEachIsAnnounced) {
  const std::vector<vt::GraphKeyboard::Stop> stops = keys_->Stops();
  std::vector<vt::AccessRole> roles;
  for (const auto& s : stops) roles.push_back(s.role);
  const std::vector<vt::AccessRole> expected = {vt::AccessRole::PageTab, vt::AccessRole::PageTab,
                                                vt::AccessRole::Graphic, vt::AccessRole::CheckBox,
                                                vt::AccessRole::CheckBox};
  ASSERT_EQ(roles, expected);
  // The keyboard came to the window on its plot, told so to a client reading the view.
  const size_t n = stops.size(), plot = 2;
  ASSERT_EQ(FocusedRole(), QAccessible::Graphic);
  ASSERT_EQ(keys_->Focused(), stops[plot].key);
  // Forwards once round and back to the plot, in order; each stop ringed and announced.
  for (size_t i = 1; i <= n; ++i) {
    SCOPED_TRACE(i);
    Key(Qt::Key_Tab);
    const auto& stop = stops[(plot + i) % n];
    EXPECT_EQ(keys_->Focused(), stop.key);
    EXPECT_EQ(FocusedRole(), QtRoleOf(stop.role));
    EXPECT_GT(RingPixels(stop.ring), 0);
  }
  // The ring left the stop before.
  EXPECT_EQ(RingPixels(stops[plot - 1].ring), 0);
  // Backwards: the same round the other way.
  for (size_t i = 1; i <= n; ++i) {
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(keys_->Focused(), stops[(plot + n - i) % n].key) << i;
  }
}

TEST_F(GraphWindowKeyboardTest, SpaceTogglesALegendItemAndThePageKeysShowTheOtherGroup) {
  auto legendItems = [&] {
    std::vector<vt::GraphKeyboard::Stop> items;
    for (const auto& s : keys_->Stops())
      if (s.role == vt::AccessRole::CheckBox) items.push_back(s);
    return items;
  };
  const vt::AccessKey second = legendItems().at(1).key;
  for (int i = 0; i < 8 && !(keys_->Focused() == second); ++i) Key(Qt::Key_Tab);
  ASSERT_EQ(keys_->Focused(), second);
  auto shown = [&] {
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(host_);
    QAccessibleInterface* focus = view ? view->focusChild() : nullptr;
    return focus && focus->state().checked;
  };
  ASSERT_TRUE(shown());
  Key(Qt::Key_Space);
  EXPECT_FALSE(shown());
  EXPECT_EQ(keys_->Focused(), second);  // the focus stays on the item
  Key(Qt::Key_Space);
  EXPECT_TRUE(shown());

  // Ctrl+Page Down and Up from the legend: the other group, and back.
  ASSERT_EQ(CurrentGroup(), 0);
  Key(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(CurrentGroup(), 1);
  Key(Qt::Key_PageDown, Qt::ControlModifier);  // wraps
  EXPECT_EQ(CurrentGroup(), 0);
  Key(Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(CurrentGroup(), 1);
  // On the tab row the arrows move between the groups, the focus with them.
  for (int i = 0; i < 8 && FocusedRole() != QAccessible::PageTab; ++i) Key(Qt::Key_Tab);
  ASSERT_EQ(FocusedRole(), QAccessible::PageTab);
  Key(Qt::Key_Left);
  EXPECT_EQ(CurrentGroup(), 0);
  Key(Qt::Key_Right);
  EXPECT_EQ(CurrentGroup(), 1);
  const auto stops = keys_->Stops();
  EXPECT_TRUE(stops[1].state & vt::kAccessSelected);
  EXPECT_EQ(keys_->Focused(), stops[1].key);
  // Space on a tab shows its group.
  Key(Qt::Key_Tab, Qt::ShiftModifier);
  Key(Qt::Key_Space);
  EXPECT_EQ(CurrentGroup(), 0);
}

// In the axis legend each axis heading's check box is a stop just before its channels' items:
// Tab reaches it, it is told as a checked check box, and Space hides and shows the axis's
// channels as a click on the box does. Its expand box is told expandable and expanded, and its
// press folds the channels under the heading (they are passed by) and unfolds them.
TEST_F(GraphWindowKeyboardTest, TabStopsOnAnAxisHeadingWhoseSpaceTogglesAndWhoseExpandBoxFolds) {
  root_->SetLegendByAxis();
  Settle();
  auto rolesOf = [&] {
    std::vector<vt::AccessRole> roles;
    for (const auto& s : keys_->Stops()) roles.push_back(s.role);
    return roles;
  };
  // Each channel on an axis of its own: a heading before each item.
  const std::vector<vt::AccessRole> unfolded = {
      vt::AccessRole::PageTab,  vt::AccessRole::PageTab,  vt::AccessRole::Graphic, vt::AccessRole::CheckBox,
      vt::AccessRole::CheckBox, vt::AccessRole::CheckBox, vt::AccessRole::CheckBox};
  ASSERT_EQ(rolesOf(), unfolded);
  const vt::AccessKey heading = keys_->Stops()[3].key;
  for (int i = 0; i < 8 && !(keys_->Focused() == heading); ++i) Key(Qt::Key_Tab);
  ASSERT_EQ(keys_->Focused(), heading);
  ASSERT_EQ(FocusedRole(), QAccessible::CheckBox);
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(host_);
  QAccessibleInterface* box = view->focusChild();
  ASSERT_NE(box, nullptr);
  // Named by its axis, then as the heading draws its label (its unit in brackets); the
  // recording's channels have no unit, and the heading, which then draws no label, is named by
  // its axis and the channel drawn under it.
  auto* legend = reinterpret_cast<CGNgLegendList*>(dynamic_cast<vt::DrawnAccessible*>(box)->Key().owner);
  CGTreeNode* first = legend->m_axisLegend->LegendScreen()->m_root->FirstTreeChild();
  std::string drawn, channel;
  first->GetText(&drawn);
  first->FirstTreeChild()->GetText(&channel);
  EXPECT_EQ(drawn, "");
  EXPECT_FALSE(channel.empty());
  EXPECT_EQ(box->text(QAccessible::Name).toStdString(), "Y-Axis 1, " + channel);
  ASSERT_TRUE(box->state().checkable);
  EXPECT_TRUE(box->state().checked);
  // Space unchecks the heading and the channel under it, and checks them again.
  for (bool checked : {false, true}) {
    Key(Qt::Key_Space);
    box = view->focusChild();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->state().checked, checked);
    EXPECT_EQ(keys_->Focused(), heading);
    QAccessibleInterface* list = box->parent();
    ASSERT_NE(list, nullptr);
    // The first heading's item, after its check box and expand box.
    ASSERT_GE(list->childCount(), 3);
    ASSERT_EQ(list->child(2)->role(), QAccessible::CheckBox);
    EXPECT_EQ(list->child(2)->state().checked, checked);
  }
  // The expand box beside it: folded, the items are passed by; unfolded, walked again.
  for (bool expanded : {false, true}) {
    QAccessibleInterface* list = view->focusChild()->parent();
    QAccessibleInterface* fold = nullptr;
    for (int i = 0; i < list->childCount() && !fold; ++i)
      if (list->child(i)->role() == QAccessible::Button) fold = list->child(i);
    ASSERT_NE(fold, nullptr);
    ASSERT_TRUE(fold->state().expandable);
    EXPECT_EQ(fold->state().expanded, !expanded);
    ASSERT_NE(fold->actionInterface(), nullptr);
    fold->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Settle();
    EXPECT_EQ(fold->state().expanded, expanded);
    std::vector<vt::AccessRole> roles = unfolded;
    if (!expanded) roles.erase(roles.begin() + 4);  // the first heading's item
    EXPECT_EQ(rolesOf(), roles);
  }
}

// On an axis heading's check box, Right and '+' unfold the channels under it and Left and '-' fold
// them, as a click on its expand box does; the check box itself reads the fold (expandable,
// expanded or not), and the focus stays on it. The keys do nothing else there: the group shown,
// the plot's range and its cursors stay as they were, and a key that asks for the fold the
// heading already has changes nothing.
TEST_F(GraphWindowKeyboardTest, TheArrowsAndPlusAndMinusFoldAnAxisHeadingAsItsExpandBoxDoesAndNothingElse) {
  root_->SetLegendByAxis();
  CGVantrelDoc* g = doc_->GetGadgetDocument();
  PreciseTime begin, end;
  g->GetCurrentGroupRange(&begin, &end);
  ASSERT_TRUE(g->SetCursorsFromTimes(begin, end));
  Settle();
  const std::vector<vt::GraphKeyboard::Stop> start = keys_->Stops();
  ASSERT_GE(start.size(), 5u);
  ASSERT_EQ(start[3].role, vt::AccessRole::CheckBox);
  const vt::AccessKey heading = start[3].key;
  for (int i = 0; i < 8 && !(keys_->Focused() == heading); ++i) Key(Qt::Key_Tab);
  ASSERT_EQ(keys_->Focused(), heading);
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(host_);
  // What the keys must leave alone: the plot's name (the group and the range shown) and its
  // description (the cursors' times).
  auto plotText = [&] {
    QAccessibleInterface* plot = vt_test::FindRole(view, QAccessible::Graphic);
    return plot ? plot->text(QAccessible::Name) + " | " + plot->text(QAccessible::Description) : QString();
  };
  const QString plot = plotText();
  ASSERT_FALSE(plot.isEmpty());
  auto* legend = reinterpret_cast<CGNgLegendList*>(heading.owner);
  CGTreeNode* node = legend->m_axisLegend->LegendScreen()->m_root->FirstTreeChild();
  const struct {
    Qt::Key key;
    bool expanded;  // after the key
  } steps[] = {{Qt::Key_Left, false}, {Qt::Key_Left, false},  {Qt::Key_Right, true},
               {Qt::Key_Right, true}, {Qt::Key_Minus, false}, {Qt::Key_Plus, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
    Key(step.key);
    EXPECT_EQ(node->IsExpanded(), step.expanded);
    EXPECT_EQ(keys_->Focused(), heading);
    QAccessibleInterface* box = view->focusChild();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::CheckBox);
    EXPECT_TRUE(box->state().expandable);
    EXPECT_EQ(box->state().expanded, step.expanded);
    EXPECT_TRUE(box->state().checked);
    // Folded, the heading's item is passed by.
    int items = 0;
    for (const auto& s : keys_->Stops())
      items += s.role == vt::AccessRole::CheckBox && !(s.state & vt::kAccessExpandable);
    EXPECT_EQ(items, step.expanded ? 2 : 1);
    EXPECT_EQ(CurrentGroup(), 0);
    EXPECT_EQ(plotText(), plot);
  }
}

// The legend is read as a list, and walked as one: Down and Up go from entry to entry (the
// channels' items, and in the axis legend the headings before them), each told focused and
// ringed; they hold at either end rather than leave the list, and pass by an item folded under
// its heading as Tab does. In each legend the channels shown, the legend by channel or by axis,
// with the first heading folded or not.
TEST_F(GraphWindowKeyboardTest, DownAndUpWalkTheLegendsEntriesAndHoldAtItsEnds) {
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(host_);
  auto focusedKey = [&] {
    auto* drawn = dynamic_cast<vt::DrawnAccessible*>(view->focusChild());
    return drawn ? drawn->Key() : vt::AccessKey{};
  };
  const struct {
    const char* legend;
    bool byAxis;
    bool foldFirst;
    size_t entries;
  } cases[] = {
      {"by channel", false, false, 2}, {"by axis", true, false, 4}, {"by axis, folded", true, true, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.legend);
    if (c.byAxis) root_->SetLegendByAxis();
    Settle();
    std::vector<vt::GraphKeyboard::Stop> entries;
    for (const auto& s : keys_->Stops())
      if (s.role == vt::AccessRole::CheckBox) entries.push_back(s);
    if (c.foldFirst) {
      ASSERT_FALSE(entries.empty());
      for (int i = 0; i < 8 && !(keys_->Focused() == entries[0].key); ++i) Key(Qt::Key_Tab);
      Key(Qt::Key_Left);
      entries.clear();
      for (const auto& s : keys_->Stops())
        if (s.role == vt::AccessRole::CheckBox) entries.push_back(s);
    }
    ASSERT_EQ(entries.size(), c.entries);
    for (int i = 0; i < 8 && !(keys_->Focused() == entries[0].key); ++i) Key(Qt::Key_Tab);
    ASSERT_EQ(keys_->Focused(), entries[0].key);
    // Down to the last entry and once more, then Up to the first and once more.
    std::vector<size_t> expected;
    for (size_t i = 1; i < entries.size(); ++i) expected.push_back(i);
    expected.push_back(entries.size() - 1);
    for (size_t i = entries.size() - 1; i-- > 0;) expected.push_back(i);
    expected.push_back(0);
    for (size_t step = 0; step < expected.size(); ++step) {
      SCOPED_TRACE(step);
      Key(step < entries.size() ? Qt::Key_Down : Qt::Key_Up);
      const vt::GraphKeyboard::Stop& entry = entries[expected[step]];
      EXPECT_EQ(keys_->Focused(), entry.key);
      EXPECT_EQ(focusedKey(), entry.key);
      EXPECT_EQ(FocusedRole(), QAccessible::CheckBox);
      EXPECT_GT(RingPixels(entry.ring), 0);
    }
    EXPECT_EQ(CurrentGroup(), 0);
  }
}

// In a narrow window the tab strip shows a few of many groups' tabs: Tab reaches each tab in turn,
// the strip scrolls it into view as it takes the focus (it is read as shown), and Space on it
// shows its group.
TEST_F(GraphWindowKeyboardTest, ATabOutOfTheStripComesIntoViewWhenTabReachesItAndSpaceShowsItsGroup) {
  std::vector<vt::SVantrelGroupEntry> more(10);
  const std::string guid = store_test::RecordingGuid(1).ToText();
  for (vt::SVantrelGroupEntry& g : more) g.keys = {{guid, 1, -1}};
  ASSERT_TRUE(doc_->GetGadgetDocument()->AddGroups(more, std::nullopt, std::nullopt));
  QWidget* sub = host_;
  while (sub && !qobject_cast<QMdiSubWindow*>(sub)) sub = sub->parentWidget();
  ASSERT_NE(sub, nullptr);
  sub->resize(360, 420);
  Settle();
  int tabs = 0;
  for (const auto& s : keys_->Stops()) tabs += s.role == vt::AccessRole::PageTab;
  ASSERT_EQ(tabs, 12);
  // Some tabs lie out of the strip to begin with.
  auto offscreen = [&] {
    int n = 0;
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(host_);
    QAccessibleInterface* list = view ? vt_test::FindRole(view, QAccessible::PageTabList) : nullptr;
    for (int i = 0; list && i < list->childCount(); ++i) n += list->child(i)->state().offscreen;
    return n;
  };
  ASSERT_GT(offscreen(), 0);
  // From the last stop (the legend's last item) Tab goes on to the first tab.
  const vt::AccessKey last = keys_->Stops().back().key;
  for (int i = 0; i < 20 && !(keys_->Focused() == last); ++i) Key(Qt::Key_Tab);
  ASSERT_EQ(keys_->Focused(), last);
  for (int i = 0; i < tabs; ++i) {
    SCOPED_TRACE(i);
    Key(Qt::Key_Tab);
    ASSERT_EQ(FocusedRole(), QAccessible::PageTab);
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(host_);
    QAccessibleInterface* focus = view ? view->focusChild() : nullptr;
    ASSERT_NE(focus, nullptr);
    EXPECT_FALSE(focus->state().offscreen);
    EXPECT_FALSE(focus->state().invisible);
    Key(Qt::Key_Space);
    EXPECT_EQ(CurrentGroup(), i);
  }
}

// A tool window has no menus: Alt and a menu's mnemonic open that menu of the main window, as
// they do with the main window active (before, nothing opened).
TEST_F(GraphWindowKeyboardTest, AMenuMnemonicInAToolWindowOpensTheMainWindowsMenu) {
  ASSERT_TRUE(RunCommand(CDlgCursorControl::kCommandId));
  auto* tool = dynamic_cast<QWidget*>(Frame().GetCursorControl()->Host());
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(tool->isVisible());
  QMenu* file = nullptr;
  for (QAction* entry : static_cast<vt::MdiFrameWindow*>(Frame().Widget())->menuBar()->actions())
    if (entry->text() == QStringLiteral("&File")) file = entry->menu();
  ASSERT_NE(file, nullptr);
  QTest::keyClick(tool, Qt::Key_F, Qt::AltModifier);
  Settle();
  EXPECT_EQ(QApplication::activePopupWidget(), file);
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  Settle();
  // A letter no menu has opens none.
  QTest::keyClick(tool, Qt::Key_Q, Qt::AltModifier);
  Settle();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// A Window command chosen in a tool window (Alt+W there opens the main window's Window menu)
// takes the keyboard to the window it brings up: the main window becomes the active one and the
// view brought up has the focus, on its content, told to a screen reader. Opening a view, bringing
// an open one up and the menu's list of windows alike (before, the window came up behind the
// keyboard, which stayed in the tool window).
TEST_F(GraphWindowKeyboardTest, AWindowCommandChosenInAToolWindowTakesTheKeyboardToTheWindowItBringsUp) {
  ASSERT_TRUE(RunCommand(CDlgCursorControl::kCommandId));
  ASSERT_TRUE(RunCommand(CDlgCalculate::kCommandId));
  vt::DialogWindow* control = Frame().GetCursorControl();
  vt::DialogWindow* statistics = Frame().GetStatistics();
  QWidget* main = Frame().Widget();
  auto viewHost = [&](auto* kind) -> QWidget* {
    for (vt::View* v : doc_->GetViews())
      if (dynamic_cast<decltype(kind)>(v)) return FrameOf(v)->GetViewWidget();
    return nullptr;
  };
  const struct {
    const char* road;
    vt::DialogWindow* tool;
    Qt::Key item;  // its mnemonic in the Window menu
    std::function<QWidget*()> view;
    QAccessible::Role heard;  // the role of what the view tells has the focus
  } kRoads[] = {
      {"Window > Sheet in Cursor control", control, Qt::Key_S,
       [&] { return viewHost(static_cast<CVantrelSheetView*>(nullptr)); }, QAccessible::Cell},
      // The recording has no alarm: the list's table itself has the focus.
      {"Window > Alarm/Mark in Statistics", statistics, Qt::Key_A,
       [&] { return viewHost(static_cast<CVantrelListView*>(nullptr)); }, QAccessible::Table},
      {"Window > Graph in Cursor control", control, Qt::Key_G, [&] { return static_cast<QWidget*>(host_); },
       QAccessible::Graphic},
      {"Window > Sheet again in Statistics", statistics, Qt::Key_S,
       [&] { return viewHost(static_cast<CVantrelSheetView*>(nullptr)); }, QAccessible::Cell},
      {"the Window menu's first window in Cursor control", control, Qt::Key_1,
       [&] { return static_cast<QWidget*>(host_); }, QAccessible::Graphic},
  };
  for (const auto& r : kRoads) {
    SCOPED_TRACE(r.road);
    auto* tool = dynamic_cast<QWidget*>(r.tool->Host());
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->isVisible());
    tool->window()->activateWindow();
    QApplication::setActiveWindow(tool->window());
    tool->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(vt::PumpUntil([&] { return QApplication::focusWidget() == tool; }, 30000));
    QTest::keyClick(tool, Qt::Key_W, Qt::AltModifier);
    ASSERT_TRUE(vt::PumpUntil([&] { return QApplication::activePopupWidget() == WindowMenu(); }, 30000));
    QTest::keyClick(WindowMenu(), r.item);
    vt::PumpUntil([&] { return r.view() && QApplication::focusWidget() == r.view(); }, 30000);
    Settle();
    QWidget* view = r.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(QApplication::activeWindow(), main);
    EXPECT_EQ(QApplication::focusWidget(), view)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(view)->focusChild();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->role(), r.heard);
    EXPECT_FALSE(focus->text(QAccessible::Name).isEmpty());
  }
}

}  // namespace
}  // namespace graph_frame_test
