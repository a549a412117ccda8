// Every command of the real main window reaches a handler, with a graph window open and with none,
// and every menu item of the frame reads as its command is named; the commands that used to reach
// none do their work through the route the user takes: Time axis From To shows the picked range,
// View > Data and View > Graph switch and check the navigation's mode, Edit > Change name opens
// the editor of the name it names, File > Close asks once and closes every view of the document.
// A saved condition loaded by a double click holds for the list it selected only; the condition
// store is there after the storage dialog even when the program started without one; the Window
// menu lists the graph windows, Ctrl+F6 goes to the next, and new windows open inside the area.
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimeEdit>
#include <QTimeZone>
#include <QTimer>
#include <QTreeWidget>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "GraphFrameFixture.h"
#include "app/CListDoc.h"
#include "app/CNavigationDoc.h"
#include "app/ListKinds.h"
#include "app/SearchConditionStoreHolder.h"
#include "document/ui/CVantrelViewBase.h"
#include "document/ui/qt/CVantrelFromToDialog.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/MenuResources.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/MdiFrameWindow.h"
#include "platform/gui/qt/ReportView.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "store/CSearchConditionStore.h"
#include "trend/testing/ScopedDisplayZone.h"

namespace graph_frame_test {
namespace {

constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_EDIT_CHANGE_NAME = 32825;
constexpr int ID_VIEW_DATA = 32828;
constexpr int ID_VIEW_GRAPH = 32829;
constexpr int kManagementDialog = 163;

// The command ids of a menu resource.
std::set<int> MenuCommands(int menuId) {
  std::set<int> ids;
  for (const vt::MenuItem& item : vt::LoadMenu(menuId))
    if (item.kind == vt::MenuItem::kCommand) ids.insert(item.id);
  return ids;
}

// What the frame offers without a graph window: its menu, both toolbars, the accelerators and the
// panes' context menus.
std::set<int> FrameCommandIds() {
  std::set<int> ids = MenuCommands(vt::kMenuMain);
  for (int popup : {334, 335, 336, 337, 338, 349}) ids.merge(MenuCommands(popup));
  for (int bar : {vt::kToolbarMain, vt::kToolbarSearch})
    for (const vt::ToolbarButton& b : vt::LoadToolbar(bar))
      if (b.id != 0) ids.insert(b.id);
  for (const vt::Accelerator& a : vt::LoadAccelerators(vt::kAcceleratorsMain)) ids.insert(a.id);
  return ids;
}

class FrameCommandsTest : public GraphFrameFixture<> {
 protected:
  vt::CmdUI State(int id) { return Frame().Router().Update(id); }
  bool Run(int id) {
    const bool ran = Frame().Router().Execute(id);
    Settle();
    return ran;
  }
  vt::MdiFrameWindow* Window() { return static_cast<vt::MdiFrameWindow*>(Frame().Widget()); }
  QTreeWidget* Tree() { return Window()->findChild<QTreeWidget*>(QStringLiteral("navigation.dataTree")); }
  vt::ReportView* Report() { return Window()->findChild<vt::ReportView*>(QStringLiteral("reportList")); }
  // The top-level node of the data tree with this text.
  QTreeWidgetItem* TopNode(const QString& text) {
    for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
      if (Tree()->topLevelItem(i)->text(0) == text) return Tree()->topLevelItem(i);
    return nullptr;
  }
  // A recording of its own instrument, stored and shown in the tree.
  void StoreInstrument(uint32_t recording, const std::string& serial) {
    recgen::NewerFile m = TwoTraceRecording(recording);
    m.serial = serial;
    StoreRecording(m, serial + ".DAE");
    Frame().NavigationDoc().RefreshAndAnnounce();
    Settle();
  }
  QTreeWidgetItem* InstrumentNode(const std::string& serial) {
    for (const CNavigationDoc::Instrument& i : Frame().NavigationDoc().m_instruments)
      if (i.serialNo == serial) return TopNode(QString::fromStdString(i.name));
    return nullptr;
  }
};

TEST_F(FrameCommandsTest, EveryCommandHasAHandler) {
  // No id is offered without a handler.
  const auto handled = [&](int id) { return Frame().Router().HasHandler(id); };
  const std::set<int> graphWindowMenu = MenuCommands(vt::kMenuGraphWindow);
  const std::set<int> mainMenu = MenuCommands(vt::kMenuMain);

  // Without a graph window: everything of the frame's menu and the context menus; the bars and
  // keys hold graph-window commands too (search, print), which wait greyed for their window.
  std::vector<int> missing;
  for (int id : FrameCommandIds())
    if (!handled(id) && !(graphWindowMenu.count(id) && !mainMenu.count(id))) missing.push_back(id);
  EXPECT_EQ(missing, std::vector<int>{}) << "without a graph window";

  // With a graph window: every id, each reaching a handler with one of the window's views active
  // (the sheet's own commands with the sheet, the list's with the list).
  StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(Run(32946));  // Window > Sheet
  ASSERT_TRUE(Run(32871));  // Window > Alarm/Mark
  ASSERT_EQ(doc->GetViews().size(), 3u);
  ASSERT_EQ(Window()->ShownMenu(), vt::kMenuGraphWindow);
  std::set<int> all = FrameCommandIds();
  all.insert(graphWindowMenu.begin(), graphWindowMenu.end());
  std::set<int> reached;
  for (vt::View* view : std::vector<vt::View*>(doc->GetViews())) {
    FrameOf(view)->RestoreAndActivate();
    Settle();
    ASSERT_EQ(Window()->ActiveChild(), FrameOf(view));
    for (int id : all)
      if (handled(id)) reached.insert(id);
  }
  missing.clear();
  for (int id : all)
    if (!reached.count(id)) missing.push_back(id);
  EXPECT_EQ(missing, std::vector<int>{}) << "with a graph window";
}

// The texts of the menu items by command id, as the program's menus name them. A "&" here
// fixes the item's mnemonic and a tab its shortcut text; without them the mnemonic and the
// shortcut are free.
struct MenuText {
  int id;
  const char* text;
};
constexpr MenuText kMenuTexts[] = {
    // The catalogue's commands of the main window.
    {32814, "&Display (display in the same window)"},
    {32827, "Display entire file"},
    {32818, "Additional display in the active window"},
    {32789, "Delete"},
    {32825, "Change name"},
    {32809, "Empty deleted data"},
    {32811, "Restore deleted data"},
    {32983, "Copy to clip&board"},
    {32804, "Export..."},
    {32965, "To Excel[File]\u2026"},
    {32966, "To Text[File]\u2026"},
    {32828, "Data"},
    {32829, "Graph"},
    {59392, "Tool Bar"},
    {32925, "A/M Search Bar"},
    {32887, "Graph"},
    {32946, "Sheet"},
    {32871, "Alarm/Mark"},
    {32914, "Cursor control"},
    {32915, "Statistics"},
    // The application's commands.
    {57601, "Open..."},
    {32799, "Folder..."},
    {32800, "File..."},
    {32820, "Folder specification..."},
    {32822, "Execute immediately"},
    {32824, "Management area information..."},
    {32792, "DST setting..."},
    {32967, "Default configuration\u2026"},
    {32943, "User's Manual\tF1"},
    {32944, "Operation guide"},
    {57664, "About"},
    // The graph window's commands.
    {32921, "Save graph"},
    {32923, "Save graph as..."},
    {32900, "Print Settings ..."},
    {57607, "Print ..."},
    {57609, "Print Preview"},
    {32974, "Copy to clipboard"},
    {32778, "Erase Cursor"},
    {32872, "Append Mark ..."},
    {32833, "Delete Mark"},
    {32834, "Append Group"},
    {32779, "Right move cursor A"},
    {32780, "Left move cursor A"},
    {32781, "Right move cursor B"},
    {32836, "Left move cursor B"},
    {32838, "Right move cursor A"},
    {32839, "Left move cursor A"},
    {32840, "Right move cursor B"},
    {32841, "Left move cursor B"},
    {32846, "Right move cursor A"},
    {32847, "Left move cursor A"},
    {32848, "Right move cursor B"},
    {32849, "Left move cursor B"},
    {32873, "Full mode"},
    {32874, "Automatic mode"},
    {32875, "Sliding mode"},
    {32917, "Free mode"},
    {32876, "Unit grouping"},
    {32877, "Unit scale grouping"},
    {32878, "Cancel grouping"},
    {32879, "Clip"},
    {32880, "Zoom in"},
    {32881, "Zoom out"},
    {32883, "Time axis From To..."},
    {32884, "General Display Settings ..."},
    {32885, "Graph color setting..."},
    {32886, "Alarm"},
    {32909, "Legend"},
    {32919, "Channel number"},
    {32903, "Tag name"},
    {32904, "Tag No."},
    {32910, "Channel No."},
    {32911, "Y-Axis"},
    {32968, "Cursor Value"},
    {32969, "Translucence"},
    {32970, "Opacity"},
    {32971, "Normal"},
    {32972, "Middle"},
    {32973, "Thick"},
    {32975, "Padding"},
    {32976, "Not padding"},
    {32897, "To Excel[Trend]..."},
    {32898, "To Text[Trend]..."},
};

// Whether a menu item's text reads as listed: the same words; the same mnemonic when the
// listed text fixes one; the same shortcut text when it gives one.
bool ReadsAs(const QString& shown, const QString& listed) {
  const auto plain = [](QString t) { return t.remove(QLatin1Char('&')); };
  const QString words = shown.section(QLatin1Char('\t'), 0, 0);
  const QString listedWords = listed.section(QLatin1Char('\t'), 0, 0);
  if (listed.contains(QLatin1Char('\t')) &&
      shown.section(QLatin1Char('\t'), 1) != listed.section(QLatin1Char('\t'), 1))
    return false;
  return listedWords.contains(QLatin1Char('&')) ? words == listedWords : plain(words) == plain(listedWords);
}

TEST_F(FrameCommandsTest, EveryMenuItemReadsAsItsCommandIsNamed) {
  // The menus the frame shows, with a graph window open so that the frame builds its menus too,
  // and the panes' context menus.
  StoreRecording(TwoTraceRecording(), "A.DAE");
  ASSERT_NE(OpenGraph(), nullptr);
  Settle();
  ASSERT_EQ(Window()->ShownMenu(), vt::kMenuGraphWindow);
  std::vector<QMenu*> menus = Window()->Bars().Menus(vt::kMenuMain);
  for (QMenu* menu : Window()->Bars().Menus(vt::kMenuGraphWindow)) menus.push_back(menu);
  std::vector<std::unique_ptr<QMenu>> popups;
  for (int popup : {334, 335, 336, 337, 338, 349}) {
    popups.emplace_back(Window()->Bars().BuildPopup(popup, Window()));
    ASSERT_NE(popups.back(), nullptr) << popup;
    menus.push_back(popups.back().get());
  }
  // Every text a command shows, from the menus and their submenus, and the texts of the menu
  // tables the menus are built from (a command shared by two menus shows the first one's).
  std::map<int, std::vector<QString>> shown;
  for (std::size_t i = 0; i < menus.size(); ++i)
    for (QAction* a : menus[i]->actions()) {
      if (a->menu()) menus.push_back(a->menu());
      if (a->objectName().startsWith(QLatin1String("cmd.")))
        shown[a->objectName().mid(4).toInt()].push_back(a->text());
    }
  for (int menu : {vt::kMenuMain, vt::kMenuGraphWindow, 334, 335, 336, 337, 338, 349})
    for (const vt::MenuItem& item : vt::LoadMenu(menu))
      if (item.kind == vt::MenuItem::kCommand) shown[item.id].push_back(QString::fromUtf8(item.text));

  for (const MenuText& entry : kMenuTexts) {
    const QString listed = QString::fromUtf8(entry.text);
    const auto it = shown.find(entry.id);
    ASSERT_NE(it, shown.end()) << entry.id << " is in no menu";
    for (const QString& text : it->second)
      EXPECT_TRUE(ReadsAs(text, listed))
          << entry.id << ": \"" << text.toStdString() << "\", not \"" << entry.text << "\"";
  }
}

// The report list's context menus, item by item as they pop up over a row: the texts with
// their mnemonics (no two alike in one menu) and the separators between the groups. The menus
// of the main window name some of these commands with other mnemonics of their own.
TEST_F(FrameCommandsTest, ContextMenusOfTheReportListReadAsListed) {
  const struct {
    int menu;
    std::vector<const char*> items;  // "-" a separator
  } kMenus[] = {
      {334,
       {"&Display (display in the same window)", "Display entire &file",
        "Add&itional display in the active window"}},
      {335,
       {"&Display (display in the same window)", "Display entire &file",
        "Add&itional display in the active window", "-", "E&xport...", "To Exce&l[File]\u2026",
        "To &Text[File]\u2026", "-", "D&elete"}},
      {336, {"&Change name", "&Delete"}},
      {337, {"&Display (display in the same window)", "&Change name", "D&elete"}},
      {338, {"&Delete", "Em&pty deleted data", "&Restore deleted data"}},
  };
  for (const auto& m : kMenus) {
    std::unique_ptr<QMenu> menu(Window()->Bars().BuildPopup(m.menu, Window()));
    ASSERT_NE(menu, nullptr) << m.menu;
    std::vector<std::string> shown, listed;
    std::set<QChar> mnemonics;
    for (QAction* a : menu->actions()) {
      shown.push_back(a->isSeparator() ? std::string("-") : a->text().toStdString());
      const int amp = a->text().indexOf(QLatin1Char('&'));
      if (amp >= 0 && amp + 1 < a->text().size()) {
        EXPECT_TRUE(mnemonics.insert(a->text().at(amp + 1).toLower()).second)
            << m.menu << ": mnemonic of \"" << a->text().toStdString() << "\" taken twice";
      }
    }
    for (const char* item : m.items) listed.emplace_back(item);
    EXPECT_EQ(shown, listed) << m.menu;
  }
}

// The mnemonic of a menu text, lower case ("&&" is a plain "&"); a null character for none.
QChar MnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1].toLower();
  }
  return QChar();
}

// Alt and a letter choose one item in whatever menu is open: with graph windows listed in the
// Window menu, no two items of any menu of the main window's two menu bars (submenus and the bar's
// own titles included) share a mnemonic.
TEST_F(FrameCommandsTest, EveryMenuOfBothMenuBarsHasMnemonicsOfItsOwn) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  for (int i = 0; i < 3; ++i) ASSERT_NE(OpenGraph(), nullptr);
  Settle();
  for (int bar : {vt::kMenuMain, vt::kMenuGraphWindow}) {
    const std::vector<QMenu*>& tops = Window()->Bars().Menus(bar);
    ASSERT_FALSE(tops.empty()) << bar;
    std::vector<std::pair<QString, std::vector<QAction*>>> menus{{QStringLiteral("menu bar"), {}}};
    for (QMenu* top : tops) {
      menus[0].second.push_back(top->menuAction());
      emit top->aboutToShow();  // as it opens: the Window menu lists the windows
    }
    for (std::size_t i = 0; i < menus.size(); ++i) {
      const std::vector<QAction*> actions = menus[i].second;  // menus grows below
      for (QAction* a : actions)
        if (QMenu* sub = a->menu()) {
          emit sub->aboutToShow();
          const QList<QAction*> items = sub->actions();
          menus.push_back({a->text(), std::vector<QAction*>(items.begin(), items.end())});
        }
    }
    std::size_t listed = 0;
    for (const auto& [name, actions] : menus) {
      std::map<QChar, QString> seen;
      for (QAction* a : actions) {
        if (a->isSeparator()) continue;
        if (a->objectName().startsWith(QLatin1String("window."))) ++listed;
        const QChar key = MnemonicOf(a->text());
        if (key.isNull()) continue;
        EXPECT_FALSE(seen.count(key))
            << bar << ", " << name.toStdString() << ": \"" << a->text().toStdString() << "\" and \""
            << seen[key].toStdString() << "\"";
        seen[key] = a->text();
      }
    }
    EXPECT_EQ(listed, bar == vt::kMenuGraphWindow ? 3u : 0u) << bar << ": the windows the Window menu lists";
  }
}

TEST_F(FrameCommandsTest, TimeAxisFromToShowsThePickedRange) {
  // The dialog's fields are in the display zone: UTC here.
  const vt_test::ScopedDisplayZone zone("UTC");
  StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  FrameOf(doc->GetViews()[0])->resize(800, 520);
  Settle();

  // The real dialog comes up; the range 100 to 130 seconds into the data is entered.
  const int64_t from = store_test::kBaseMs / 1000 + 100, to = from + 30;
  bool seen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<vt_ui::CVantrelFromToDialog*>(QApplication::activeModalWidget());
    if (!dialog || seen) return;
    seen = true;
    for (bool isTo : {false, true}) {
      const QDateTime t = QDateTime::fromSecsSinceEpoch(isTo ? to : from, QTimeZone::utc());
      dialog->DatePicker(isTo)->setDate(t.date());
      dialog->TimePicker(isTo)->setTime(t.time());
    }
    dialog->accept();
  });
  watch.start(20);
  EXPECT_TRUE(State(vt_ui::ID_TIME_FROM_TO).Enabled());
  EXPECT_TRUE(Run(vt_ui::ID_TIME_FROM_TO));
  watch.stop();
  EXPECT_TRUE(seen) << "no From-To dialog";
  // The shown range (fitted to the plot width) holds the picked one.
  PreciseTime start, end;
  doc->GetGadgetDocument()->GetShownRange(&start, &end);
  EXPECT_LE(start.seconds, from);
  EXPECT_GE(end.seconds, to);
  EXPECT_LT(end.seconds - start.seconds, 200);
}

TEST_F(FrameCommandsTest, ViewDataAndGraphSwitchTheNavigationAndCheckTheModeInForce) {
  CNavigationDoc& nav = Frame().NavigationDoc();
  const struct {
    int id;
    int mode;
    int listKind;  // after the switch with no node chosen
  } kCases[] = {{ID_VIEW_GRAPH, CNavigationDoc::MODE_GRAPH, LIST_KIND_GRAPH},
                {ID_VIEW_DATA, CNavigationDoc::MODE_DATA, LIST_KIND_NONE}};
  for (const auto& c : kCases) {
    EXPECT_TRUE(State(c.id).Enabled()) << c.id;
    EXPECT_TRUE(Run(c.id)) << c.id;
    EXPECT_EQ(nav.m_mode, c.mode) << c.id;
    EXPECT_EQ(Frame().ListDoc().m_listKind, c.listKind) << c.id;
    EXPECT_TRUE(State(c.id).Checked()) << c.id;
    EXPECT_FALSE(State(c.id == ID_VIEW_DATA ? ID_VIEW_GRAPH : ID_VIEW_DATA).Checked()) << c.id;
  }
  // After the storage dialog (closed at once) the navigation is back in data mode, both offered.
  ASSERT_TRUE(Run(ID_VIEW_GRAPH));
  vt::OnNextDialog(kManagementDialog, [](vt::DialogWindow& w) { w.EndDialog(2); });
  app_->OnManagementArea();
  Settle();
  EXPECT_EQ(nav.m_mode, CNavigationDoc::MODE_DATA);
  EXPECT_TRUE(State(ID_VIEW_DATA).Enabled());
  EXPECT_TRUE(State(ID_VIEW_DATA).Checked());
  EXPECT_TRUE(State(ID_VIEW_GRAPH).Enabled());
  EXPECT_FALSE(State(ID_VIEW_GRAPH).Checked());
}

TEST_F(FrameCommandsTest, ChangeNameOpensTheEditorOfTheNameItNames) {
  StoreInstrument(1, "S1");
  ASSERT_TRUE(app_->m_conditionStore);
  ASSERT_TRUE(app_->m_conditionStore->Insert(0, "n0", LIST_KIND_FILE, "S1", TIME_NONE, 0, 1, 0, 8, "", 0));
  ASSERT_TRUE(Run(ID_VIEW_DATA));
  QTreeWidgetItem* instrument = InstrumentNode("S1");
  ASSERT_NE(instrument, nullptr);

  // A node that names nothing renameable: disabled.
  Tree()->setCurrentItem(instrument->child(4));  // its Files
  Settle();
  EXPECT_FALSE(State(ID_EDIT_CHANGE_NAME).Enabled());

  // The instrument node: the tree edits its label.
  Tree()->setCurrentItem(instrument);
  Settle();
  ASSERT_TRUE(State(ID_EDIT_CHANGE_NAME).Enabled());
  EXPECT_TRUE(Run(ID_EDIT_CHANGE_NAME));
  auto* label = Tree()->findChild<QLineEdit*>(QStringLiteral("navigation.labelEdit"));
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->isVisible());
  Tree()->closePersistentEditor(instrument);
  Tree()->setFocus();
  Settle();

  // The saved conditions with one row selected: the report list edits the row's name.
  Tree()->setCurrentItem(TopNode(QString::fromStdString(vt::LoadString(508))));
  Settle();
  ASSERT_EQ(Frame().ListDoc().m_listKind, LIST_KIND_CONDITION);
  ASSERT_EQ(Frame().ListDoc().GetItemCount(), 1);
  Report()->setCurrentIndex(Report()->model()->index(0, 0));
  Settle();
  ASSERT_EQ(Frame().ListDoc().m_selectedCount, 1);
  ASSERT_TRUE(State(ID_EDIT_CHANGE_NAME).Enabled());
  EXPECT_TRUE(Run(ID_EDIT_CHANGE_NAME));
  auto* rowEditor = Report()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(rowEditor, nullptr);
  EXPECT_TRUE(rowEditor->isVisible());
  EXPECT_EQ(rowEditor->text(), QStringLiteral("n0"));
}

TEST_F(FrameCommandsTest, FileCloseAsksOnceThenClosesEveryViewOfTheDocument) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(Run(ID_WINDOW_SHEET));
  ASSERT_EQ(doc->GetViews().size(), 2u);

  // Cancelled at the question: the document stays with both its views.
  doc->SetModifiedFlag(true);
  {
    vt::MessageBoxCapture boxes(vt::kIdCancel);
    ASSERT_TRUE(State(ID_FILE_CLOSE).Enabled());
    EXPECT_TRUE(Run(ID_FILE_CLOSE));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_FALSE(app_->GetGraphDocuments().empty());
    EXPECT_EQ(doc->GetViews().size(), 2u);
  }

  // Not saved at the question: the document closes with both its views.
  ASSERT_EQ(Frame().GetActiveGraphDocument(), doc);
  ASSERT_EQ(doc->GetViews().size(), 2u);
  doc->SetModifiedFlag(true);
  {
    vt::MessageBoxCapture boxes(vt::kIdNo);
    ASSERT_TRUE(State(ID_FILE_CLOSE).Enabled());
    EXPECT_TRUE(Run(ID_FILE_CLOSE));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_TRUE(app_->GetGraphDocuments().empty());
  }
  EXPECT_EQ(Frame().GetActiveGraphDocument(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Settle();
  EXPECT_EQ(Window()->ShownMenu(), vt::kMenuMain);
}

TEST_F(FrameCommandsTest, ALoadedConditionHoldsForTheListItSelectedOnly) {
  StoreInstrument(1, "S1");
  StoreInstrument(2, "S2");
  ASSERT_TRUE(app_->m_conditionStore);
  // Files of S1 whose name holds "zzz": none.
  ASSERT_TRUE(app_->m_conditionStore->Insert(0, "n0", LIST_KIND_FILE, "S1", TIME_NONE, 0, 1, 0, 8, "zzz", 0));
  ASSERT_TRUE(Run(ID_VIEW_DATA));
  Tree()->setCurrentItem(TopNode(QString::fromStdString(vt::LoadString(508))));
  Settle();
  ASSERT_EQ(Frame().ListDoc().GetItemCount(), 1);

  const QModelIndex row = Report()->model()->index(0, 0);
  Report()->setCurrentIndex(row);
  emit Report()->doubleClicked(row);
  Settle();
  // The condition's list: S1's files, filtered to none.
  EXPECT_EQ(Frame().ListDoc().m_listKind, LIST_KIND_FILE);
  EXPECT_EQ(Frame().ListDoc().m_instSerialNo, "S1");
  EXPECT_TRUE(Frame().ListDoc().m_conditionsOn);
  EXPECT_EQ(Frame().ListDoc().GetItemCount(), 0);

  // Another instrument's files: all of them, no condition in force.
  Tree()->setCurrentItem(InstrumentNode("S2")->child(4));
  Settle();
  EXPECT_EQ(Frame().ListDoc().m_instSerialNo, "S2");
  EXPECT_FALSE(Frame().ListDoc().m_conditionsOn);
  EXPECT_EQ(Frame().ListDoc().GetItemCount(), 1);
  // And back to S1's: its file shows too.
  Tree()->setCurrentItem(InstrumentNode("S1")->child(4));
  Settle();
  EXPECT_EQ(Frame().ListDoc().GetItemCount(), 1);
}

TEST_F(FrameCommandsTest, TheStorageDialogOpensAConditionStoreEvenWhereNoneWasBefore) {
  // As a start whose storage could not hold its conditions file.
  CloseSearchConditionStore(app_->m_conditionStore);
  ASSERT_FALSE(app_->m_conditionStore);
  vt::OnNextDialog(kManagementDialog, [](vt::DialogWindow& w) { w.EndDialog(2); });
  app_->OnManagementArea();
  Settle();
  ASSERT_TRUE(app_->m_conditionStore);
  EXPECT_NE(app_->m_conditionStore->GetConnection(), nullptr);
  // Saved conditions work again: one saved is listed under the node.
  ASSERT_TRUE(app_->m_conditionStore->Insert(0, "n1", LIST_KIND_FILE, "", TIME_NONE, 0, 1, 0, 8, "", 0));
  Tree()->setCurrentItem(TopNode(QString::fromStdString(vt::LoadString(508))));
  Settle();
  EXPECT_EQ(Frame().ListDoc().m_listKind, LIST_KIND_CONDITION);
  EXPECT_EQ(Frame().ListDoc().GetItemCount(), 1);
}

TEST_F(FrameCommandsTest, WindowMenuListsTheGraphWindowsAndCtrlF6GoesToTheNext) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* docs[2] = {OpenGraph(), OpenGraph()};
  ASSERT_NE(docs[0], nullptr);
  ASSERT_NE(docs[1], nullptr);
  Settle();
  using Listed = std::vector<std::pair<QString, bool>>;
  EXPECT_EQ(ListedWindows(), (Listed{{"&1 Graph 1", false}, {"&2 Graph 2", true}}));
  // Listed again, not twice.
  EXPECT_EQ(ListedWindows().size(), 2u);

  // An entry brings its window up, restored when minimised.
  auto* first = dynamic_cast<QMdiSubWindow*>(FrameOf(docs[0]->GetViews()[0]));
  first->showMinimized();
  Settle();
  ListedWindows();
  QAction* entry = WindowMenu()->findChild<QAction*>(QStringLiteral("window.1"));
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  Settle();
  EXPECT_EQ(Frame().GetActiveGraphDocument(), docs[0]);
  EXPECT_FALSE(first->isMinimized());
  EXPECT_EQ(ListedWindows(), (Listed{{"&1 Graph 1", true}, {"&2 Graph 2", false}}));

  // Ctrl+F6 and Ctrl+Tab go round, Ctrl+Shift+F6 back.
  Window()->activateWindow();
  QApplication::setActiveWindow(Window());
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int active;
  } kKeys[] = {{Qt::Key_F6, Qt::ControlModifier, 1},
               {Qt::Key_F6, Qt::ControlModifier, 0},
               {Qt::Key_Tab, Qt::ControlModifier, 1},
               {Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, 0}};
  for (const auto& k : kKeys) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Window();
    QTest::keyClick(target, k.key, k.modifiers);
    Settle();
    EXPECT_EQ(Frame().GetActiveGraphDocument(), docs[k.active]) << k.key << " " << k.modifiers;
  }

  // The list follows a window that closes (not saved).
  vt::MessageBoxCapture boxes(vt::kIdNo);
  first->close();
  Settle();
  EXPECT_EQ(ListedWindows(), (Listed{{"&1 Graph 2", true}}));
}

TEST_F(FrameCommandsTest, NewGraphWindowsOpenWhollyInsideTheArea) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  Frame().Widget()->resize(900, 650);
  Settle();
  const QRect room = Area()->viewport()->rect();
  for (int n = 1; n <= 8; ++n) {
    CVantrelDoc* doc = OpenGraph();
    ASSERT_NE(doc, nullptr);
    Settle();
    const QRect placed = FrameOf(doc->GetViews()[0])->geometry();
    EXPECT_TRUE(room.contains(placed))
        << "window " << n << " at " << placed.x() << "," << placed.y() << " " << placed.width() << "x"
        << placed.height() << " in " << room.width() << "x" << room.height();
  }
}

}  // namespace
}  // namespace graph_frame_test
