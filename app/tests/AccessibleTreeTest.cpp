// What a screen reader finds in the drawn windows, walked through Qt's accessibility interfaces
// from each host widget as an assistive client walks them: every gadget dialog, the tool
// windows and a graph window show each control a user can read or act on with a role and a
// name, no hidden editor, and the import folder dialog's table, buttons and drop-down as such;
// a press through the accessible action works the button; a drawn control that draws a check box
// is read as one. A graph window's sheet is a table that Qt's table interfaces read as an item
// view's: its whole counts, its cells by row and column, each reading the time or value it shows
// with its column's title and its row's time; a trace says "no cursor" until the cursors are set,
// then its values at them, or that a value is off its scale where the plot shows none; the cursor
// control's table reads each channel once, then its unit; a numbered line reads its number as drawn.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AccessibleFind.h"
#include "GadgetDialogCases.h"
#include "GraphFrameFixture.h"
#include "app/dialogs/CDlgImportFolder.h"
#include "app/qt/CAutoImportProgress.h"
#include "document/ui/CDlgCalculate.h"
#include "document/ui/CDlgCursorControl.h"
#include "document/ui/CGVantrelSheetRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "document/ui/DocumentAccessProvider.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "gadget/CGButton.h"
#include "gadget/GAccessible.h"
#include "gadget/sheet/CGSLine.h"
#include "gadget/sheet/CGSheetArray.h"
#include "gadget/sheet/GSheetAccessible.h"
#include "gadget/sheet/GSheetButtons.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/HostAccessible.h"
#include "platform/gui/qt/HostWidget.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "trend/CGNgSDigital.h"

namespace {

struct Seen {
  QAccessible::Role role;
  std::string name;
  std::string value;
  QStringList actions;
  QAccessible::State state;
  std::string path;  // the roles and names from the host down
  std::string description;
};

bool ActsOrEdits(const Seen& s) {
  switch (s.role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::PageTab:
      return true;
    default:
      // Every focusable widget offers to take the focus; that alone is no control.
      return std::any_of(s.actions.begin(), s.actions.end(),
                         [](const QString& a) { return a != QAccessibleActionInterface::setFocusAction(); });
  }
}

void Walk(QAccessibleInterface* iface, const std::string& path, std::vector<Seen>* out, int depth = 0) {
  if (!iface || !iface->isValid() || depth > 16) return;
  Seen s{iface->role(),
         iface->text(QAccessible::Name).toStdString(),
         iface->text(QAccessible::Value).toStdString(),
         {},
         iface->state(),
         {},
         {}};
  if (QAccessibleActionInterface* a = iface->actionInterface()) s.actions = a->actionNames();
  s.description = iface->text(QAccessible::Description).toStdString();
  s.path = path + "/" + std::to_string(static_cast<int>(s.role)) + ":" + s.name;
  // What a drawn control draws decides what it is read as: a gadget that draws a check box is a
  // check box (or radio button) that can be checked and toggles, a cell of a table read as cells a
  // checkable cell (as an item view's check boxes read); a push button never checks.
  if (auto* drawn = dynamic_cast<vt::DrawnAccessible*>(iface)) {
    auto* gadget = reinterpret_cast<CGCore*>(drawn->Key().owner);
    const bool drawsCheck = IsKindOfClass(gadget, GCLASS(CGToggleButton)) ||
                            IsKindOfClass(gadget, GCLASS(CGSToggleButtons)) ||
                            IsKindOfClass(gadget, GCLASS(CGSCheckLine));
    if (drawsCheck && s.role != QAccessible::StaticText && s.role != QAccessible::ColumnHeader) {
      EXPECT_TRUE(s.role == QAccessible::CheckBox || s.role == QAccessible::RadioButton ||
                  (s.role == QAccessible::Cell && iface->tableCellInterface()))
          << s.path;
      EXPECT_TRUE(s.state.checkable) << s.path;
    }
    if (s.role == QAccessible::PushButton) {
      EXPECT_FALSE(s.state.checkable) << s.path;
    }
  }
  out->push_back(s);
  for (int i = 0; i < iface->childCount(); ++i) {
    QAccessibleInterface* child = iface->child(i);
    EXPECT_EQ(child ? child->parent() : nullptr, iface) << s.path << " child " << i;
    Walk(child, s.path, out, depth + 1);
  }
}

std::vector<Seen> WalkHost(vt::HostWindow* host) {
  std::vector<Seen> seen;
  auto* widget = dynamic_cast<vt::HostWidget*>(host);
  EXPECT_NE(widget, nullptr);
  if (widget) Walk(QAccessible::queryAccessibleInterface(widget), "", &seen);
  if (std::getenv("VT_DUMP_ACCESSIBLE"))
    for (const Seen& s : seen) std::printf("%s = %s\n", s.path.c_str(), s.value.c_str());
  return seen;
}

// Every control a user can act on has a name, a drop-down one that says what it is for, not the
// choice it shows (unless a label of the dialog reads so too); nothing hidden is in the tree but
// what is scrolled out of its view (and says so). The count of them.
int CheckControls(const std::vector<Seen>& seen) {
  std::set<std::string> labels;
  for (const Seen& s : seen)
    if (s.role == QAccessible::StaticText) labels.insert(s.name);
  int controls = 0;
  for (const Seen& s : seen) {
    if (s.role == QAccessible::ComboBox && !s.value.empty()) {
      EXPECT_TRUE(s.name != s.value || labels.count(s.name) > 0) << s.path << " is named by its choice";
    }
    EXPECT_EQ(s.state.invisible, s.state.offscreen) << s.path;
    // A text of the string table with blanks around it is read without them.
    EXPECT_EQ(s.name, QString::fromStdString(s.name).trimmed().toStdString()) << s.path;
    if (!ActsOrEdits(s)) continue;
    ++controls;
    EXPECT_NE(s.role, QAccessible::NoRole) << s.path;
    EXPECT_FALSE(s.name.empty()) << s.path;
  }
  return controls;
}

const Seen* Find(const std::vector<Seen>& seen, QAccessible::Role role, const std::string& name) {
  for (const Seen& s : seen)
    if (s.role == role && s.name == name) return &s;
  return nullptr;
}

int Count(const std::vector<Seen>& seen, QAccessible::Role role) {
  return static_cast<int>(
      std::count_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.role == role; }));
}

class AccessibleDialogsTest : public dialog_test::DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    InstallGadgetAccessible();
    InstallSheetAccessible();
    vt::InstallDocumentAccessible();
  }
};

TEST_F(AccessibleDialogsTest, EveryControlOfEveryGadgetDialogHasARoleAndAName) {
  const vt_test::GadgetDialogCases cases;
  for (const vt_test::GadgetDialogCase& c : cases.All()) {
    SCOPED_TRACE(c.name);
    int controls = 0;
    vt::OnNextDialog(c.templateId, [&](vt::DialogWindow& d) {
      controls = CheckControls(WalkHost(d.Host()));
      d.EndDialog(2);
    });
    EXPECT_EQ(c.run(), 2);
    EXPECT_GT(controls, 1);
  }
}

// A control whose neighbour does not say what it is for is named by its row and column: the
// trend conversion's second group field (after a dash) and its file button ("..."), the file
// conversion's folder button; every control of a tag's line in the display settings by its
// column and the line's tag (the line alone named all eight trip controls "1", and the scale's
// and the zone's Min alike); each drop-down of the daylight-saving rule by its row and the part
// it sets (the row's label alone named a row's four alike). No two controls of a dialog read
// alike.
TEST_F(AccessibleDialogsTest, ControlsBesideNoLabelOfTheirOwnAreNamedByTheirRowAndColumn) {
  const vt_test::GadgetDialogCases cases;
  const std::map<std::string, std::vector<std::string>> expected = {
      {"trend conversion", {"Specify group, from", "Specify group, to", "File, browse"}},
      {"file conversion", {"Number of steps", "Folder, browse"}},
      {"display settings",
       {"Scale Min, ", "Scale Max, ", "Zone Min, ", "Zone Max, ", "Trip 1, ", "Trip 4, "}},
      {"daylight saving",
       {"Summer time start, month", "Summer time start, week", "Summer time start, weekday",
        "Summer time start, hour", "Summer time end, month", "Summer time end, week",
        "Summer time end, weekday", "Summer time end, hour"}},
  };
  for (const vt_test::GadgetDialogCase& c : cases.All()) {
    const auto wanted = expected.find(c.name);
    if (wanted == expected.end()) continue;
    SCOPED_TRACE(c.name);
    std::vector<Seen> seen;
    vt::OnNextDialog(c.templateId, [&](vt::DialogWindow& d) {
      seen = WalkHost(d.Host());
      d.EndDialog(2);
    });
    EXPECT_EQ(c.run(), 2);
    // A trip's box and its value share a name: a reader tells them by their roles.
    std::map<std::string, int> uses;
    std::map<std::pair<QAccessible::Role, std::string>, int> controls;
    for (const Seen& s : seen)
      if (ActsOrEdits(s)) ++uses[s.name], ++controls[{s.role, s.name}];
    for (const auto& [control, n] : controls) EXPECT_EQ(n, 1) << control.second;
    for (const auto& [name, n] : uses) {
      EXPECT_NE(name, "-");
      EXPECT_NE(name, "...");
    }
    for (const std::string& start : wanted->second)
      EXPECT_TRUE(std::any_of(uses.begin(), uses.end(), [&](const auto& u) {
        return u.first.rfind(start, 0) == 0;
      })) << start;
  }
}

TEST_F(AccessibleDialogsTest, TheImportFolderDialogReadsAsATableOfFoldersWithItsButtons) {
  SImportFolderEntry folders[8];
  folders[0] = SImportFolderEntry{true, false, "/srv/in", 1};
  folders[1] = SImportFolderEntry{false, true, "/srv/other", 0};
  CDlgImportFolder dialog(0, folders, 1);
  vt::OnNextDialog(CDlgImportFolder::kTemplateId, [&](vt::DialogWindow& d) {
    const std::vector<Seen> seen = WalkHost(d.Host());
    CheckControls(seen);
    // The interval drop-down is named by its label.
    const Seen* interval = nullptr;
    for (const Seen& s : seen)
      if (s.role == QAccessible::ComboBox &&
          s.path.find(std::to_string(int(QAccessible::Table))) == std::string::npos)
        interval = &s;
    ASSERT_NE(interval, nullptr);
    EXPECT_FALSE(interval->name.empty());
    for (const char* name : {"Create", "OK", "Cancel"}) {
      const Seen* button = Find(seen, QAccessible::PushButton, name);
      ASSERT_NE(button, nullptr) << name;
      EXPECT_EQ(button->actions, QStringList{QAccessibleActionInterface::pressAction()}) << name;
      EXPECT_FALSE(button->state.disabled) << name;
    }
    // Delete waits for a selected line: disabled, and offers no press.
    const Seen* remove = Find(seen, QAccessible::PushButton, "Delete");
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->state.disabled);
    EXPECT_TRUE(remove->actions.isEmpty());
    // A table: a row of titles, a row per folder, the folder as a cell, the check boxes as
    // checkable cells.
    EXPECT_EQ(Count(seen, QAccessible::Table), 1);
    // Named by the dialog's title.
    EXPECT_NE(Find(seen, QAccessible::Table, vt::LoadString(3034)), nullptr);
    QAccessibleInterface* table = vt_test::FindRole(
        QAccessible::queryAccessibleInterface(dynamic_cast<vt::HostWidget*>(d.Host())), QAccessible::Table);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    EXPECT_EQ(table->tableInterface()->rowCount(), 2);
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < table->tableInterface()->columnCount(); ++column)
        EXPECT_NE(table->tableInterface()->cellAt(row, column), nullptr) << row << " " << column;
    // Each row is headed by the number its line header draws.
    EXPECT_EQ(table->tableInterface()->rowDescription(0), QStringLiteral("01"));
    EXPECT_EQ(table->tableInterface()->rowDescription(1), QStringLiteral("02"));
    EXPECT_NE(Find(seen, QAccessible::ColumnHeader, "Folder"), nullptr);
    EXPECT_NE(Find(seen, QAccessible::ColumnHeader, "Subfolder"), nullptr);
    // Each cell read with its column's title, a switch with its state.
    EXPECT_NE(Find(seen, QAccessible::Cell, "Folder /srv/in"), nullptr);
    EXPECT_NE(Find(seen, QAccessible::Cell, "Folder /srv/other"), nullptr);
    EXPECT_NE(Find(seen, QAccessible::Cell, "Subfolder not checked"), nullptr);
    EXPECT_NE(Find(seen, QAccessible::Cell, "Subfolder checked"), nullptr);
    int checked = 0, unchecked = 0;
    for (const Seen& s : seen)
      if (s.role == QAccessible::Cell && s.state.checkable) (s.state.checked ? checked : unchecked)++;
    EXPECT_EQ(checked, 2);  // use on the first line, subfolders on the second
    EXPECT_EQ(unchecked, 2);

    // Cancel pressed through its accessible action ends the dialog as a click does.
    QAccessibleInterface* host =
        QAccessible::queryAccessibleInterface(dynamic_cast<vt::HostWidget*>(d.Host()));
    std::function<QAccessibleInterface*(QAccessibleInterface*)> cancel = [&](QAccessibleInterface* i) {
      if (i->role() == QAccessible::PushButton && i->text(QAccessible::Name) == "Cancel") return i;
      for (int n = 0; n < i->childCount(); ++n)
        if (QAccessibleInterface* found = cancel(i->child(n))) return found;
      return static_cast<QAccessibleInterface*>(nullptr);
    };
    QAccessibleInterface* button = cancel(host);
    ASSERT_NE(button, nullptr);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  });
  EXPECT_EQ(dialog.DoModal(), 2);
}

// The first object below iface with the role whose state is checked as given; null when none.
QAccessibleInterface* FindCheck(QAccessibleInterface* iface, bool checked) {
  // A check box, or a table's switch read as a checkable cell.
  const bool check = iface->role() == QAccessible::CheckBox ||
                     (iface->role() == QAccessible::Cell && iface->state().checkable);
  if (check && iface->state().checked == checked) return iface;
  for (int i = 0; i < iface->childCount(); ++i)
    if (QAccessibleInterface* found = FindCheck(iface->child(i), checked)) return found;
  return nullptr;
}

// The toggle action works the cell as a click does. (Qt hands the announcements of the change to
// a listener only where a platform bridge is active, so they are heard in the bus test.)
TEST_F(AccessibleDialogsTest, AToggledCheckBoxCellChangesTheLinesUse) {
  SImportFolderEntry folders[8];
  folders[0] = SImportFolderEntry{true, false, "/srv/in", 1};
  CDlgImportFolder dialog(0, folders, 1);
  vt::OnNextDialog(CDlgImportFolder::kTemplateId, [&](vt::DialogWindow& d) {
    QAccessibleInterface* host =
        QAccessible::queryAccessibleInterface(dynamic_cast<vt::HostWidget*>(d.Host()));
    QAccessibleInterface* use = FindCheck(host, true);  // the first line's use
    ASSERT_NE(use, nullptr);
    ASSERT_EQ(use->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    use->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(vt::RunPostedCalls());
    EXPECT_FALSE(use->state().checked);
    int stored = -1;
    dialog.m_root->Column(CGVTImportFolderRoot::kUseId)->GetLineIntValue(0, &stored);
    EXPECT_EQ(stored, 0);  // the line's use itself, not only what is read
    d.EndDialog(2);
  });
  EXPECT_EQ(dialog.DoModal(), 2);
}

}  // namespace

namespace graph_frame_test {
namespace {

class AccessibleGraphWindowTest : public GraphFrameFixture<> {
 protected:
  // The sheet window of doc opened by Window > Sheet: its view, its sheet and its table as a
  // reader finds it (each null where it is not there).
  struct SheetWindow {
    CVantrelSheetView* view = nullptr;
    CGNgSDigital* sheet = nullptr;
    QAccessibleInterface* table = nullptr;
  };
  // A graph window of the two-trace recording; begin and end: the range of its data.
  CVantrelDoc* OpenTwoTraces(PreciseTime* begin, PreciseTime* end) {
    CVantrelDoc* doc = OpenTwoTraceGraph();
    if (doc) doc->GetGadgetDocument()->GetCurrentGroupRange(begin, end);
    return doc;
  }
  SheetWindow OpenSheet(CVantrelDoc* doc) {
    SheetWindow w;
    if (!Frame().Router().Execute(ID_WINDOW_SHEET)) return w;
    Settle();
    for (vt::View* v : doc->GetViews())
      if (auto* sheetView = dynamic_cast<CVantrelSheetView*>(v)) w.view = sheetView;
    if (!w.view) return w;
    w.sheet = w.view->GetSheetRoot()->FindSheet();
    for (vt::HostWidget* h : FrameOf(w.view)->findChildren<vt::HostWidget*>())
      if (!w.table && h->isVisible())
        w.table = vt_test::FindRole(QAccessible::queryAccessibleInterface(h), QAccessible::Table);
    return w;
  }
};

TEST_F(AccessibleGraphWindowTest, TheGraphWindowAndItsToolWindowsNameEveryControl) {
  CVantrelDoc* doc = OpenTwoTraceGraph();
  ASSERT_NE(doc, nullptr);
  // Cursors at both ends of the data, as a file's display places them.
  PreciseTime begin, end;
  doc->GetGadgetDocument()->GetCurrentGroupRange(&begin, &end);
  ASSERT_TRUE(doc->GetGadgetDocument()->SetCursorsFromTimes(begin, end));
  Settle();
  ASSERT_TRUE(Frame().Router().Execute(CDlgCursorControl::kCommandId));
  ASSERT_TRUE(Frame().Router().Execute(CDlgCalculate::kCommandId));
  Settle();

  std::vector<Seen> graph;
  for (QMdiSubWindow* sub : Area()->subWindowList())
    for (vt::HostWidget* host : sub->findChildren<vt::HostWidget*>())
      if (host->isVisible()) {
        std::vector<Seen> seen = WalkHost(host);
        graph.insert(graph.end(), seen.begin(), seen.end());
      }
  EXPECT_GT(CheckControls(graph), 0);
  EXPECT_GT(Count(graph, QAccessible::PageTab), 0);
  // A page tab's help only repeats its name: it is not read as its description too.
  for (const Seen& s : graph)
    if (s.role == QAccessible::PageTab) {
      EXPECT_EQ(s.description, "") << s.path;
    }

  for (vt::HostWindow* tool : {Frame().GetCursorControl()->Host(), Frame().GetStatistics()->Host()}) {
    const std::vector<Seen> seen = WalkHost(tool);
    CheckControls(seen);
    EXPECT_EQ(Count(seen, QAccessible::Table), 1);
    EXPECT_GT(Count(seen, QAccessible::ColumnHeader), 1);
    // The table is named by the window's title.
    EXPECT_EQ(Find(seen, QAccessible::Table, ""), nullptr);
  }
  // The step buttons are named from the string table, as every text the program shows, after
  // the caption of the cursor whose time they step: the two pairs are told apart.
  std::vector<std::string> steps;
  for (const Seen& s : WalkHost(Frame().GetCursorControl()->Host()))
    if (s.role == QAccessible::PushButton) steps.push_back(s.name);
  std::sort(steps.begin(), steps.end());
  const std::string a = vt::LoadString(3187), b = vt::LoadString(3188);
  const std::string earlier = vt::LoadString(5044), later = vt::LoadString(5045);
  EXPECT_EQ(steps, (std::vector<std::string>{a + ", " + earlier, a + ", " + later, b + ", " + earlier,
                                             b + ", " + later}));
  // The cursor control's time boxes read the times they show (date and time with milliseconds).
  const QRegularExpression shownTime(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"));
  int times = 0;
  for (const Seen& s : WalkHost(Frame().GetCursorControl()->Host()))
    if (s.role == QAccessible::StaticText && shownTime.match(QString::fromStdString(s.name)).hasMatch())
      ++times;
  EXPECT_EQ(times, 2);

  // The sheet and the alarm and mark list are tables named by their own windows' titles, not by
  // the main window's.
  ASSERT_TRUE(RunCommand(ID_WINDOW_SHEET));
  ASSERT_TRUE(RunCommand(ID_WINDOW_ALARM_MARK));
  int tables = 0;
  for (QMdiSubWindow* sub : Area()->subWindowList())
    for (vt::HostWidget* host : sub->findChildren<vt::HostWidget*>())
      if (host->isVisible())
        for (const Seen& s : WalkHost(host))
          if (s.role == QAccessible::Table) {
            ++tables;
            EXPECT_EQ(s.name, sub->windowTitle().toStdString()) << s.path;
          }
  EXPECT_GE(tables, 2);
}

using vt_test::FindRole;

// The visible host widgets of the graph window's child frames, the tool windows aside.
std::vector<vt::HostWidget*> ShownHosts(QMdiArea* area) {
  std::vector<vt::HostWidget*> hosts;
  for (QMdiSubWindow* sub : area->subWindowList())
    for (vt::HostWidget* h : sub->findChildren<vt::HostWidget*>())
      if (h->isVisible()) hosts.push_back(h);
  return hosts;
}

// A trace's values at the cursors as read: "A <value> <unit>, B <value> <unit>".
QRegularExpression ValuesAtCursors() {
  return QRegularExpression(QStringLiteral("^A -?\\d+(\\.\\d+)?( \\S+)?, B -?\\d+(\\.\\d+)?( \\S+)?$"));
}

TEST_F(AccessibleGraphWindowTest, TheSheetIsATableWhoseCellsReadTheTimesAndValuesItShows) {
  CVantrelDoc* doc = OpenTwoTraceGraph();
  ASSERT_NE(doc, nullptr);
  const SheetWindow opened = OpenSheet(doc);
  CGNgSDigital* sheet = opened.sheet;
  ASSERT_NE(sheet, nullptr);
  QAccessibleInterface* table = opened.table;
  ASSERT_NE(table, nullptr);
  QAccessibleTableInterface* t = table->tableInterface();
  ASSERT_NE(t, nullptr);
  // The whole table's counts, while only the rows in view are objects.
  EXPECT_EQ(t->rowCount(), sheet->m_lineCount);
  EXPECT_GT(sheet->m_lineCount, 200);
  EXPECT_EQ(t->columnCount(), 3);  // the time and the two channels
  EXPECT_LT(table->childCount(), sheet->m_lineCount);
  int row = -1;
  for (int i = 0; i < table->childCount() && row < 0; ++i)
    if (QAccessibleTableCellInterface* c = table->child(i)->tableCellInterface()) row = c->rowIndex();
  ASSERT_GE(row, 0);
  const QRegularExpression time(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d(\\.\\d+)?$"));
  const QRegularExpression value(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
  for (int rowShown = row; rowShown < row + 3; ++rowShown)
    for (int column = 0; column < t->columnCount(); ++column) {
      SCOPED_TRACE(testing::Message() << "row " << rowShown << " column " << column);
      QAccessibleInterface* cell = t->cellAt(rowShown, column);
      ASSERT_NE(cell, nullptr);
      QAccessibleTableCellInterface* c = cell->tableCellInterface();
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->rowIndex(), rowShown);
      EXPECT_EQ(c->columnIndex(), column);
      EXPECT_EQ(c->table(), table);
      const int index = table->indexOfChild(cell);
      ASSERT_GE(index, 0);
      EXPECT_EQ(table->child(index), cell);
      const QString text = cell->text(QAccessible::Name);
      ASSERT_NE(cell->textInterface(), nullptr);
      EXPECT_EQ(cell->textInterface()->text(0, -1), text);
      EXPECT_TRUE((column == 0 ? time : value).match(text).hasMatch()) << text.toStdString();
      const QList<QAccessibleInterface*> titles = c->columnHeaderCells();
      ASSERT_EQ(titles.size(), 1);
      EXPECT_EQ(titles.front()->role(), QAccessible::ColumnHeader);
      EXPECT_EQ(titles.front()->text(QAccessible::Name), t->columnDescription(column));
      // A value is heard with the time of its row.
      const QList<QAccessibleInterface*> heads = c->rowHeaderCells();
      if (column == 0) {
        EXPECT_TRUE(heads.isEmpty());
        EXPECT_EQ(t->rowDescription(rowShown), text);
      } else {
        ASSERT_EQ(heads.size(), 1);
        EXPECT_EQ(heads.front(), t->cellAt(rowShown, 0));
      }
    }
  EXPECT_EQ(t->cellAt(-1, 0), nullptr);
  EXPECT_EQ(t->cellAt(row, t->columnCount()), nullptr);
}

// The sheet's selection (the lines between the cursors) is told of the whole table, as an item
// view tells it: its rows and counts hold the selected rows a reader has not scrolled to, which
// have no cells yet.
TEST_F(AccessibleGraphWindowTest, TheSheetsSelectionIsToldOfTheWholeTableNotOfTheRowsShown) {
  PreciseTime begin, end;
  CVantrelDoc* doc = OpenTwoTraces(&begin, &end);
  ASSERT_NE(doc, nullptr);
  PreciseTime a = begin, b = begin;
  a.seconds += 100, b.seconds += 500;  // a record a second: rows 100 to 500
  ASSERT_TRUE(doc->GetGadgetDocument()->SetCursorsFromTimes(a, b));
  const SheetWindow opened = OpenSheet(doc);
  CGNgSDigital* sheet = opened.sheet;
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(std::min(sheet->m_selectionFirst, sheet->m_selectionLast), 100);
  ASSERT_EQ(std::max(sheet->m_selectionFirst, sheet->m_selectionLast), 500);
  QAccessibleInterface* table = opened.table;
  ASSERT_NE(table, nullptr);
  QAccessibleTableInterface* t = table->tableInterface();
  ASSERT_NE(t, nullptr);
  const int rowsShown = (table->childCount() - t->columnCount()) / t->columnCount();
  ASSERT_LT(rowsShown, 401) << "the sheet shows every selected row: it tells nothing of the rest";
  EXPECT_EQ(t->selectedRowCount(), 401);
  const QList<int> rows = t->selectedRows();
  ASSERT_EQ(rows.size(), 401);
  EXPECT_EQ(rows.front(), 100);
  EXPECT_EQ(rows.back(), 500);
  EXPECT_EQ(t->selectedCellCount(), 401 * t->columnCount());
  for (const auto& [row, selected] :
       std::vector<std::pair<int, bool>>{{99, false}, {100, true}, {300, true}, {500, true}, {501, false}})
    EXPECT_EQ(t->isRowSelected(row), selected) << row;
}

// The cursor-control window's table reads a channel as one row, as the window draws it: the
// channel's name and unit heading the row, its values at A and B and their difference in it, each
// after its column's title; not the name over three empty cells, then the unit with the values.
TEST_F(AccessibleGraphWindowTest, TheCursorControlsTableReadsAChannelAsOneRow) {
  PreciseTime begin, end;
  CVantrelDoc* doc = OpenTwoTraces(&begin, &end);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(doc->GetGadgetDocument()->SetCursorsFromTimes(begin, end));
  Settle();
  ASSERT_TRUE(Frame().Router().Execute(CDlgCursorControl::kCommandId));
  Settle();
  auto* host = dynamic_cast<QWidget*>(Frame().GetCursorControl()->Host());
  ASSERT_NE(host, nullptr);
  QAccessibleInterface* table = FindRole(QAccessible::queryAccessibleInterface(host), QAccessible::Table);
  ASSERT_NE(table, nullptr);
  QAccessibleTableInterface* t = table->tableInterface();
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->columnCount(), 4);  // the channel, A, B, B - A
  EXPECT_EQ(t->rowCount(), 2);
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    QAccessibleInterface* head = t->cellAt(row, 0);
    ASSERT_NE(head, nullptr);
    const QString name = head->text(QAccessible::Name);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^CH00%1( \\[.+\\])?$").arg(row + 1)).match(name).hasMatch())
        << name.toStdString();
    for (int column = 1; column < 4; ++column) {
      QAccessibleInterface* cell = t->cellAt(row, column);
      ASSERT_NE(cell, nullptr) << column;
      EXPECT_EQ(cell->tableCellInterface()->rowIndex(), row);
      const QString text = cell->text(QAccessible::Name);
      const QList<QAccessibleInterface*> titles = cell->tableCellInterface()->columnHeaderCells();
      ASSERT_EQ(titles.size(), 1);
      const QRegularExpression value(
          QStringLiteral("^%1 -?\\d+(\\.\\d+)?$")
              .arg(QRegularExpression::escape(titles.front()->text(QAccessible::Name))));
      EXPECT_TRUE(value.match(text).hasMatch()) << column << ": " << text.toStdString();
      const QList<QAccessibleInterface*> heads = cell->tableCellInterface()->rowHeaderCells();
      ASSERT_EQ(heads.size(), 1);
      EXPECT_EQ(heads.front(), head);
    }
  }
  EXPECT_EQ(t->cellAt(2, 0), nullptr);
}

TEST_F(AccessibleGraphWindowTest, ATraceSaysNoCursorUntilTheCursorsAreSetThenItsValuesAtThem) {
  CVantrelDoc* doc = OpenTwoTraceGraph();
  ASSERT_NE(doc, nullptr);
  Settle();
  CGVantrelDoc* g = doc->GetGadgetDocument();
  ASSERT_FALSE(g->HasCursor());
  vt::HostWidget* view = nullptr;
  auto plotOf = [&] {
    QAccessibleInterface* plot = nullptr;
    for (vt::HostWidget* h : ShownHosts(Area()))
      if (!plot && (plot = FindRole(QAccessible::queryAccessibleInterface(h), QAccessible::Graphic)))
        view = h;
    return plot;
  };
  QAccessibleInterface* plot = plotOf();
  ASSERT_NE(plot, nullptr);
  ASSERT_GT(plot->childCount(), 0);
  const QString noCursor = QString::fromStdString(vt::LoadString(5050));
  EXPECT_EQ(plot->text(QAccessible::Description), noCursor);
  for (int i = 0; i < plot->childCount(); ++i) {
    EXPECT_EQ(plot->child(i)->text(QAccessible::Description), noCursor);
    EXPECT_FALSE(plot->child(i)->text(QAccessible::Value).contains(QStringLiteral("OVER")));
  }
  // A click in the plot sets both cursors there, as the user sets them.
  const QRect r(view->mapFromGlobal(plot->rect().topLeft()), plot->rect().size());
  QTest::mouseClick(view, Qt::LeftButton, {}, r.center());
  vt::PumpUntil([&] { return g->HasCursor(); }, 30000);
  Settle();
  ASSERT_TRUE(g->HasCursor());
  plot = plotOf();
  ASSERT_NE(plot, nullptr);
  EXPECT_TRUE(plot->text(QAccessible::Description).startsWith(QStringLiteral("A ")))
      << plot->text(QAccessible::Description).toStdString();
  const QRegularExpression values = ValuesAtCursors();
  for (int i = 0; i < plot->childCount(); ++i) {
    const QString spoken = plot->child(i)->text(QAccessible::Description);
    EXPECT_TRUE(values.match(spoken).hasMatch()) << spoken.toStdString();
  }
}

// The plot reads what it draws: a trace whose value at the cursors lies off its scale has no value
// box there, and says it is off the scale instead of a value; the traces on their scales read
// their values.
TEST_F(AccessibleGraphWindowTest, ATraceOffItsScaleAtTheCursorsSaysSoAndReadsNoValue) {
  recgen::NewerFile m = FourAxisRecording();
  m.channels[1].spanLow = 0, m.channels[1].spanHigh = 2000;  // its values, all below zero, under it
  StoreRecording(m, "A.DAE");
  ShowFrameOverTheScreen();
  CVantrelDoc* doc = OpenGraph(1, {1, 2, 3, 4});
  ASSERT_NE(doc, nullptr);
  Settle();
  vt::HostWidget* view = nullptr;
  auto plotOf = [&] {
    QAccessibleInterface* plot = nullptr;
    for (vt::HostWidget* h : ShownHosts(Area()))
      if (!plot && (plot = FindRole(QAccessible::queryAccessibleInterface(h), QAccessible::Graphic)))
        view = h;
    return plot;
  };
  QAccessibleInterface* plot = plotOf();
  ASSERT_NE(plot, nullptr);
  // A click in the plot sets both cursors there.
  const QRect r(view->mapFromGlobal(plot->rect().topLeft()), plot->rect().size());
  QTest::mouseClick(view, Qt::LeftButton, {}, r.center());
  vt::PumpUntil([&] { return doc->GetGadgetDocument()->HasCursor(); }, 30000);
  Settle();
  ASSERT_TRUE(doc->GetGadgetDocument()->HasCursor());
  plot = plotOf();
  ASSERT_NE(plot, nullptr);
  ASSERT_EQ(plot->childCount(), 4);
  const QString off = QString::fromStdString(vt::LoadString(5051));
  ASSERT_FALSE(off.isEmpty());
  const QRegularExpression values = ValuesAtCursors();
  for (int i = 0; i < 4; ++i) {
    const QString spoken = plot->child(i)->text(QAccessible::Description);
    SCOPED_TRACE(plot->child(i)->text(QAccessible::Name).toStdString());
    if (i == 1) {
      EXPECT_EQ(spoken, QStringLiteral("A %1, B %1").arg(off));
      EXPECT_EQ(plot->child(i)->text(QAccessible::Value), spoken);
    } else {
      EXPECT_TRUE(values.match(spoken).hasMatch()) << spoken.toStdString();
    }
  }
}

// A legend's item toggles as a click on its box does: the trace goes from the plot and comes back.
TEST_F(AccessibleGraphWindowTest, ALegendItemsToggleHidesAndShowsItsTrace) {
  ASSERT_NE(OpenTwoTraceGraph(), nullptr);
  Settle();
  QAccessibleInterface* host = nullptr;
  for (QMdiSubWindow* sub : Area()->subWindowList())
    for (vt::HostWidget* h : sub->findChildren<vt::HostWidget*>())
      if (h->isVisible() && FindRole(QAccessible::queryAccessibleInterface(h), QAccessible::List))
        host = QAccessible::queryAccessibleInterface(h);
  ASSERT_NE(host, nullptr);
  QAccessibleInterface* legend = FindRole(host, QAccessible::List);
  QAccessibleInterface* plot = FindRole(host, QAccessible::Graphic);
  ASSERT_NE(plot, nullptr);
  ASSERT_EQ(legend->childCount(), 2);
  const int traces = plot->childCount();
  QAccessibleInterface* item = legend->child(1);
  const QString name = item->text(QAccessible::Name);
  ASSERT_TRUE(item->state().checked);
  ASSERT_EQ(item->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    Settle();
    item = legend->child(1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(QAccessible::Name), name);
    EXPECT_EQ(item->state().checked, shown);
    plot = FindRole(host, QAccessible::Graphic);
    EXPECT_EQ(plot->childCount(), shown ? traces : traces - 1);
  }
}

}  // namespace
}  // namespace graph_frame_test

namespace graph_frame_test {
namespace {

class AccessibleMainWindowTest : public GraphFrameFixture<> {};

TEST_F(AccessibleMainWindowTest, ThePanesBoxesAndToolButtonsAreNamedOnceWithoutShortcuts) {
  ShowFrameOverTheScreen();
  QWidget* window = Frame().Widget();
  for (const char* name : {"navigation.dataTree", "navigation.graphTree", "reportList", "search.string",
                           "search.10", "search.11", "search.12", "search.13", "search.14", "search.15",
                           "search.16", "search.17", "search.18", "search.19", "search.20"}) {
    auto* w = window->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(w, nullptr) << name;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(iface, nullptr) << name;
    const QString spoken = iface->text(QAccessible::Name);
    EXPECT_FALSE(spoken.isEmpty()) << name;
    EXPECT_FALSE(spoken.endsWith(QLatin1Char(':'))) << name;
    EXPECT_EQ(spoken, spoken.trimmed()) << name;
  }
  // The four time boxes of one row are told apart by their names.
  std::set<QString> times;
  for (const char* name : {"search.11", "search.12", "search.13", "search.14"})
    times.insert(QAccessible::queryAccessibleInterface(window->findChild<QWidget*>(QString::fromLatin1(name)))
                     ->text(QAccessible::Name));
  EXPECT_EQ(times.size(), 4u);
  // The drop-downs are read by their labels, not by their choice; the second one beside a label
  // by what it chooses too.
  const std::pair<const char*, const char*> dropDowns[] = {
      {"search.10", "Time"},
      {"search.16", "Most recent, unit"},
      {"search.17", "String to be searched, search kind"},
      {"search.18", "Alarm"}};
  for (const auto& [name, spoken] : dropDowns)
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->findChild<QWidget*>(QString::fromLatin1(name)))
                  ->text(QAccessible::Name),
              QString::fromLatin1(spoken))
        << name;
  // The Properties pane's tree is named by its caption, its two columns by what they hold.
  auto* grid = window->findChild<QTreeWidget*>(QStringLiteral("propertyGrid"));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(grid)->text(QAccessible::Name),
            QStringLiteral("Properties"));
  EXPECT_EQ(grid->headerItem()->text(0), QStringLiteral("Property"));
  EXPECT_EQ(grid->headerItem()->text(1), QStringLiteral("Value"));
  // No tree or table of the main window reads a column header by Qt's default number, shown or
  // hidden (a reader's table navigation names a cell's column by it).
  for (const QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
    const QAbstractItemModel* model = view->model();
    if (!model || (!qobject_cast<const QTreeView*>(view) && !qobject_cast<const QTableView*>(view))) continue;
    for (int column = 0; column < model->columnCount(); ++column) {
      const QString head = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
      EXPECT_FALSE(head.isEmpty()) << view->objectName().toStdString() << " column " << column;
      EXPECT_NE(head, QString::number(column + 1))
          << view->objectName().toStdString() << " column " << column;
    }
  }
  // Every window the program has made is listed to a reader, shown or not: each has a name of
  // its own, none the dialog frame's placeholder.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->windowHandle()) {
      EXPECT_FALSE(top->windowTitle().isEmpty()) << top->objectName().toStdString();
      EXPECT_NE(top->windowTitle(), QStringLiteral("Dialog")) << top->objectName().toStdString();
    }
  for (QToolBar* bar : window->findChildren<QToolBar*>()) {
    std::map<QString, int> uses;
    for (QAction* action : bar->actions()) {
      QWidget* button = bar->widgetForAction(action);
      if (!button || action->isSeparator()) continue;
      const QString spoken = QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
      EXPECT_FALSE(spoken.isEmpty()) << action->objectName().toStdString();
      // Its description says more than its name, or nothing: a reader would hear the name twice.
      const QString described = QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description);
      EXPECT_NE(described.toStdString(), spoken.toStdString());
      if (!described.isEmpty()) {
        EXPECT_EQ(described.toStdString(), action->statusTip().toStdString()) << spoken.toStdString();
      }
      EXPECT_FALSE(spoken.contains(QLatin1Char('\t'))) << spoken.toStdString();
      EXPECT_FALSE(spoken.contains(QLatin1Char('&'))) << spoken.toStdString();
      ++uses[spoken];
    }
    for (const auto& [spoken, n] : uses) EXPECT_EQ(n, 1) << spoken.toStdString();
  }
}

// The status bar's panes are heard without blanks (two of them are a blank in the string table
// until they get a text), and the automatic-import indicator as what it writes across its bar.
TEST_F(AccessibleMainWindowTest, TheStatusBarIsHeardWithoutBlanks) {
  ShowFrameOverTheScreen();
  QWidget* window = Frame().Widget();
  auto* bar = window->findChild<QStatusBar*>(QStringLiteral("statusbar"));
  ASSERT_NE(bar, nullptr);
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
  ASSERT_NE(iface, nullptr);
  int labels = 0;
  for (int i = 0; i < iface->childCount(); ++i) {
    QAccessibleInterface* child = iface->child(i);
    const QString spoken = child->text(QAccessible::Name);
    SCOPED_TRACE(child->object() ? child->object()->objectName().toStdString() : std::string());
    EXPECT_EQ(spoken.toStdString(), spoken.trimmed().toStdString());
    labels += child->role() == QAccessible::StaticText ? 1 : 0;
  }
  EXPECT_GE(labels, 5);  // the lock-key panes and the two panes of the program
  auto* indicator = bar->findChild<QWidget*>(QStringLiteral("importIndicator"));
  ASSERT_NE(indicator, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(indicator)->text(QAccessible::Name).toStdString(),
            vt::LoadString(CAutoImportProgress::kTextId));
  EXPECT_FALSE(vt::LoadString(CAutoImportProgress::kTextId).empty());
}

// Tab, pressed once round the main window, stops only on controls a reader hears by their names:
// never on a frame that merely holds some (the Search form's scrolling frame was a stop of its
// own, read as nothing and drawn with no focus mark), whether the form's boxes are off, as at the
// start, or on.
TEST_F(AccessibleMainWindowTest, TabStopsOnlyOnControlsReadByTheirNames) {
  ShowFrameOverTheScreen();
  QWidget* window = Frame().Widget();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  auto* tree = window->findChild<QWidget*>(QStringLiteral("navigation.dataTree"));
  auto* time = window->findChild<QWidget*>(QStringLiteral("search.10"));
  auto* form = window->findChild<QWidget*>(QStringLiteral("searchConditions"));
  ASSERT_TRUE(tree && time && form);
  for (bool formOn : {false, true}) {
    SCOPED_TRACE(formOn ? "the form's boxes on" : "the form's boxes off");
    form->setEnabled(formOn);  // the Navigation tree switches the form as a whole
    tree->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(vt::PumpUntil([&] { return tree->hasFocus(); }, 30000));
    std::vector<QWidget*> stops;
    for (int i = 0; i < 40 && QApplication::focusWidget(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      if (QApplication::focusWidget() == tree) break;
      stops.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(QApplication::focusWidget(), tree) << "Tab does not come round";
    EXPECT_EQ(std::count(stops.begin(), stops.end(), time), formOn ? 1 : 0);
    for (QWidget* w : stops) {
      ASSERT_NE(w, nullptr);
      EXPECT_FALSE(QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).trimmed().isEmpty())
          << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
  }
}

}  // namespace
}  // namespace graph_frame_test
