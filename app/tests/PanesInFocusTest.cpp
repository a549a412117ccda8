// The panes and tool windows follow what is in focus, on the roads where they used to be stale:
// the statistics window follows a graph window made while it is shown (named and loaded after
// it came to the front) as it follows a switch; the Properties pane keeps the focused file row
// through Convert > To Excel[File], keeps the graph window's channel through File > Save graph
// as, and shows nothing once the last graph window has closed or a sort by a column header has
// dropped the selection. A menu opened by its key or a
// click and closed by Escape or a click leaves the commands the focused graph plot or file row
// offers as they were (Convert, Edit, TimeAxis and the cursor buttons). The screenshot suite
// takes the same roads under a real window system and saves the screen after each.
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <map>

#include "GraphFrameFixture.h"
#include "app/CListDoc.h"
#include "app/FileConversion.h"
#include "app/dialogs/CDlgFileConvert.h"
#include "app/qt/CCopiablePropertyWnd.h"
#include "app/qt/CListReportWnd.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CDlgCalculate.h"
#include "document/ui/CDlgCursorControl.h"
#include "document/ui/CDlgGraphNameInput.h"
#include "document/ui/TrendConversionCommand.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "gadget/CGRoot.h"
#include "gadget/ClassRecords.h"
#include "gadget/sheet/CGSheet.h"
#include "gadget/sheet/CGSheetArray.h"
#include "gadget/sheet/DialogKeyboard.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/MdiFrameWindow.h"
#include "platform/gui/qt/PropertyGrid.h"
#include "platform/gui/qt/ReportView.h"
#include "platform/gui/testing/MessageBoxCapture.h"

namespace graph_frame_test {
namespace {

constexpr int ID_VIEW_DISPLAY = 32814;
constexpr int ID_CONVERT_EXCEL_FILE = 32965;
constexpr int ID_FILE_CLOSE = 57602;
constexpr uint32_t kIdsTagInformation = 900, kIdsFileInformation = 904;

// The keyboard walk of a tool window's drawn controls.
vt::DialogKeyboard* KeyboardOf(vt::DialogWindow& tool) {
  auto* root = tool.Host() ? dynamic_cast<CGRoot*>(tool.Host()->Client()) : nullptr;
  return root ? dynamic_cast<vt::DialogKeyboard*>(root->GetKeyFocus()) : nullptr;
}

template <typename Base>
class PanesInFocusFixture : public GraphFrameFixture<Base> {
 protected:
  CMainFrame& F() { return this->Frame(); }
  vt::PropertyGrid* Grid() {
    return F().Widget()->template findChild<vt::PropertyGrid*>(QStringLiteral("propertyGrid"));
  }
  // What the Properties pane shows: its group's caption and first value; empty when nothing.
  std::pair<std::string, std::string> Shown() {
    vt::PropertyGrid* grid = Grid();
    if (!grid || grid->topLevelItemCount() == 0) return {};
    QTreeWidgetItem* group = grid->topLevelItem(0);
    return {group->text(0).toStdString(), group->childCount() ? group->child(0)->text(1).toStdString() : ""};
  }
  // The file list in the Search pane, the file of recording focused by a click on its row and
  // the keyboard focus in the list.
  void FocusFileRow(uint32_t recording) {
    CListDoc& list = F().ListDoc();
    list.m_listKind = LIST_KIND_FILE;
    vt::ReportView* view = this->ReportList();
    static_cast<CListReportWnd*>(view->parentWidget())->FillList(true);
    int row = 0;
    while (row < list.GetItemCount() &&
           QString::fromStdString(list.GetItemBatchGuid(row)).toUpper() !=
               QString::fromStdString(store_test::RecordingGuid(recording).ToText()).toUpper())
      ++row;
    ASSERT_LT(row, list.GetItemCount());
    QApplication::setActiveWindow(F().Widget());
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    F().Widget()->activateWindow();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    view->setFocus();
    // Under a window system the focus comes once the main window is active, which a loaded
    // machine's window manager may take its time over.
    ASSERT_TRUE(vt::PumpUntil([&] { return F().IsReportListFocused(); }, 30000));
    this->Settle();
    ASSERT_EQ(list.m_selectedCount, 1);
  }
  // Convert > To Excel[File] on the focused rows, its dialog answered OK, until the files are
  // written.
  void ConvertToExcel() {
    vt::OnNextDialog(CDlgFileConvert::kTemplateId, [](vt::DialogWindow& d) { d.EndDialog(1); });
    ASSERT_TRUE(this->RunCommand(ID_CONVERT_EXCEL_FILE));
    ASSERT_TRUE(vt::PumpUntil(
        [] { return !vt::GetFileConversion() || !vt::GetFileConversion()->IsRunning(); }, 30000));
    this->Settle();
  }
  // File > Save graph as with a name typed into its dialog and OK clicked.
  void SaveGraphAs(const std::string& name) {
    vt::OnNextDialog(CDlgGraphNameInput::kTemplateId, [name](vt::DialogWindow& w) {
      auto& dialog = static_cast<CDlgGraphNameInput&>(w);
      static_cast<CGPrimitive*>(dialog.m_root->FindById(CGVTGraphNameInputRoot::kNameId))->SetText(name);
      dialog_test::Click(w,
                         static_cast<CGPrimitive*>(dialog.m_root->FindById(CGVTGraphNameInputRoot::kOkId)));
    });
    ASSERT_TRUE(this->RunCommand(vt_ui::ID_SAVE_GRAPH_AS));
  }
  // File > Close on every graph window, none saved.
  void CloseAllGraphWindows() {
    vt::MessageBoxCapture boxes(vt::kIdNo);
    while (F().GetActiveGraphDocument()) ASSERT_TRUE(this->RunCommand(ID_FILE_CLOSE));
    // The frames go as the event loop gets back to them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    this->Settle();
  }
  // The enabled state of every item of the menus with these titles and of the buttons of the
  // cursor toolbar, as the route decides it and as the menu shows it when it opens.
  std::map<int, bool> CommandStates(const std::vector<QString>& titles) {
    std::map<int, bool> out;
    auto* window = static_cast<vt::MdiFrameWindow*>(F().Widget());
    const std::function<void(QMenu*)> walk = [&](QMenu* menu) {
      emit menu->aboutToShow();
      for (QAction* a : menu->actions()) {
        if (a->menu()) walk(a->menu());
        const QString name = a->objectName();
        if (name.startsWith(QLatin1String("cmd."))) {
          const int id = name.mid(4).toInt();
          EXPECT_EQ(a->isEnabled(), F().Router().Update(id).Enabled()) << id;
          out[id] = a->isEnabled();
        }
      }
    };
    for (QAction* top : window->menuBar()->actions())
      for (const QString& title : titles)
        if (top->menu() && top->text().remove(QLatin1Char('&')) == title) walk(top->menu());
    window->Bars().UpdateAll();
    for (int id : {32780, 32779, 32836, 32781, 32839, 32838, 32841, 32840})
      out[id] = window->Bars().FindAction(id) && window->Bars().FindAction(id)->isEnabled();
    return out;
  }
  // Each menu with these titles opened by its key and by a click on the menu bar, then closed by
  // Escape and by a click outside it: afterwards every command and button of the menus is as it
  // was, and after Escape the menu bar gives the focus back to the widget that had it at a
  // second Escape.
  // picture names a picture of the screen after each road (empty for none). Without a window
  // system (offscreen) a popup takes the main window's activation and gives it to nobody when it
  // closes, so there only Escape closes the menus and the focus is not followed back.
  void MenusKeepTheCommands(QWidget* focus, const std::vector<QString>& titles, bool windowSystem,
                            const std::function<void(const std::string&)>& picture = {}) {
    auto* window = static_cast<vt::MdiFrameWindow*>(F().Widget());
    QMenuBar* bar = window->menuBar();
    const std::map<int, bool> before = CommandStates(titles);
    for (const QString& title : titles) {
      QAction* top = nullptr;
      for (QAction* a : bar->actions())
        if (a->menu() && a->text().remove(QLatin1Char('&')) == title) top = a;
      ASSERT_NE(top, nullptr) << title.toStdString();
      const QChar key = top->text().at(top->text().indexOf(QLatin1Char('&')) + 1).toUpper();
      for (bool byKey : {true, false}) {
        for (bool byEscape : {true, false}) {
          if (!byEscape && !windowSystem) continue;
          const std::string road = title.toStdString() + (byKey ? " opened by Alt+" : " opened by a click") +
                                   (byKey ? std::string(1, char(key.unicode())) : "") +
                                   (byEscape ? ", closed by Escape" : ", closed by a click");
          // The offscreen platform forgets the active window when a popup closes.
          QApplication::setActiveWindow(window);
          focus->setFocus(Qt::MouseFocusReason);
          this->Settle();
          ASSERT_EQ(QApplication::focusWidget(), focus) << road;
          if (byKey)
            QTest::keyClick(focus, Qt::Key(key.unicode()), Qt::AltModifier);
          else
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
          ASSERT_TRUE(vt::PumpUntil([&] { return QApplication::activePopupWidget() == top->menu(); }, 30000))
              << road;
          QMenu* menu = top->menu();
          if (byEscape)
            QTest::keyClick(menu, Qt::Key_Escape);
          else
            // A click beside the menus on the bar: it closes the menu and gives no widget the focus.
            QTest::mouseClick(
                menu, Qt::LeftButton, {},
                menu->mapFromGlobal(bar->mapToGlobal(
                    QPoint(bar->actionGeometry(bar->actions().last()).right() + 20, bar->height() / 2))));
          ASSERT_TRUE(vt::PumpUntil([] { return QApplication::activePopupWidget() == nullptr; }, 30000))
              << road;
          this->Settle();
          if (picture) picture(road);
          EXPECT_EQ(CommandStates(titles), before) << road;
          // Escape leaves the menu bar in its keyboard mode; a second one gives the focus back
          // (the window's focus: the offscreen platform may have left no window active).
          if (window->focusWidget() == bar) {
            QApplication::setActiveWindow(window);
            QTest::keyClick(bar, Qt::Key_Escape);
          }
          this->Settle();
          // (A click on the bar beside a menu opened by its key leaves the bar in its keyboard
          // mode, with the commands kept: the focus is followed back after Escape.)
          if (windowSystem && byEscape) {
            EXPECT_EQ(window->focusWidget(), focus)
                << road << ": "
                << (window->focusWidget() ? window->focusWidget()->metaObject()->className() : "none");
          }
          EXPECT_EQ(CommandStates(titles), before) << road << ", then the focus back";
        }
      }
    }
  }
  // The properties of the graph window's selected channel, as the pane shows them.
  std::pair<std::string, std::string> ChannelShown(CVantrelDoc* doc) {
    const CGVantrelNgChannel* c = doc->GetGadgetDocument()->GetCurrentGroup()->GetSelectedChannel();
    if (!c) return {};
    std::string tag;
    const_cast<CGVantrelNgChannel*>(c)->GetName(&tag, 1);
    return {vt::LoadString(kIdsTagInformation), tag};
  }
};

class PanesInFocusTest : public PanesInFocusFixture<vt_test::TempRootTest> {};

TEST_F(PanesInFocusTest, TheStatisticsWindowFollowsANewGraphWindowAsItFollowsASwitch) {
  StoreRecording(TwoTraceRecording(1), "A.DAE");
  StoreRecording(TwoTraceRecording(2), "B.DAE");
  CVantrelDoc* first = OpenGraph(1);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(
      first->GetGadgetDocument()->SaveGraphAs([](std::string* name) { return *name = "Kiln", true; }));
  Settle();
  ASSERT_TRUE(RunCommand(CDlgCalculate::kCommandId));
  const std::string title = "Statistics[Kiln:Group 01]";
  ASSERT_EQ(Frame().GetStatistics()->GetWindowText(), title);

  // View > Display over a file row opens "Graph 1" in front; the statistics window names it.
  FocusFileRow(2);
  ASSERT_TRUE(RunCommand(ID_VIEW_DISPLAY));
  CVantrelDoc* made = Frame().GetActiveGraphDocument();
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, first);
  const CGVantrelDoc* graph = made->GetGadgetDocument();
  const std::string madeTitle =
      "Statistics[" + graph->m_graphName + ":" + graph->GetCurrentGroup()->GetName() + "]";
  EXPECT_EQ(madeTitle, "Statistics[Graph 1:Boiler]");
  EXPECT_EQ(Frame().GetStatistics()->GetWindowText(), madeTitle);
  EXPECT_EQ(Frame().GetStatistics()->GetRoot()->Calculate()->GetDocument(), graph);

  // A switch back and forth ends where the new window's own road ended.
  Frame().Router().Execute(kIdWindowCascade);
  for (CVantrelDoc* doc : {first, made}) {
    FrameOf(doc->GetViews()[0])->RestoreAndActivate();
    Settle();
  }
  EXPECT_EQ(Frame().GetStatistics()->GetWindowText(), madeTitle);
  EXPECT_EQ(Frame().GetStatistics()->GetRoot()->Calculate()->GetDocument(), graph);
}

TEST_F(PanesInFocusTest, ThePropertiesPaneShowsWhatIsInFocusOnEveryRoad) {
  StoreRecording(TwoTraceRecording(1), "A.DAE");
  std::pair<std::string, std::string> fileRow;
  CVantrelDoc* doc = nullptr;
  // A new graph window in front: the pane shows its selected channel.
  const auto openGraph = [&] {
    doc = OpenGraph(1);
    ASSERT_NE(doc, nullptr);
    Settle();
    ASSERT_EQ(Shown(), ChannelShown(doc));
    ASSERT_FALSE(Shown().second.empty());
  };
  const struct {
    const char* road;
    std::function<void()> focus;  // puts the row or graph in focus
    std::function<void()> act;
    std::function<std::pair<std::string, std::string>()> expected;
  } kRoads[] = {
      {"Convert > To Excel[File] on the focused file row",
       [&] {
         FocusFileRow(1);
         fileRow = Shown();
         ASSERT_EQ(fileRow.first, vt::LoadString(kIdsFileInformation));
       },
       [&] { ConvertToExcel(); }, [&] { return fileRow; }},
      {"File > Save graph as in a graph window", openGraph,
       [&] {
         SaveGraphAs("Oven 2");
         ASSERT_EQ(doc->GetTitle(), "Oven 2") << "saved";
       },
       [&] { return ChannelShown(doc); }},
      {"File > Close on the last graph windows", openGraph, [&] { CloseAllGraphWindows(); },
       [] { return std::pair<std::string, std::string>{}; }},
      {"a sort by a column header, which drops the selection", [&] { FocusFileRow(1); },
       [&] {
         QHeaderView* h = ReportList()->header();
         QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                           QPoint(h->sectionViewportPosition(1) + h->sectionSize(1) / 2, h->height() / 2));
         Settle();
         ASSERT_EQ(ReportList()->SelectedCount(), 0);
       },
       [] { return std::pair<std::string, std::string>{}; }},
  };
  for (const auto& r : kRoads) {
    SCOPED_TRACE(r.road);
    r.focus();
    if (HasFatalFailure()) return;
    r.act();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Shown(), r.expected());
  }
}

TEST_F(PanesInFocusTest, MenusClosedByEscapeOrAClickKeepTheCommandsOfWhatHasTheFocus) {
  StoreRecording(TwoTraceRecording(1), "A.DAE");
  CVantrelDoc* doc = OpenGraph(1);
  ASSERT_NE(doc, nullptr);
  FrameOf(doc->GetViews()[0])->showMaximized();
  F().Widget()->show();
  QApplication::setActiveWindow(F().Widget());
  Settle();
  QWidget* plot = FrameOf(doc->GetViews()[0])->GetViewWidget();
  plot->setFocus(Qt::MouseFocusReason);
  Settle();
  ASSERT_TRUE(F().Router().Update(vt::kCommandConvertTrendExcel).Enabled());
  MenusKeepTheCommands(plot, {QStringLiteral("Convert"), QStringLiteral("Edit"), QStringLiteral("TimeAxis")},
                       false);
  EXPECT_TRUE(F().Router().Update(vt::kCommandConvertTrendExcel).Enabled());

  // A file row in focus: its To Excel[File] stays live the same way.
  FocusFileRow(1);
  ASSERT_TRUE(F().Router().Update(ID_CONVERT_EXCEL_FILE).Enabled());
  MenusKeepTheCommands(ReportList(), {QStringLiteral("Convert"), QStringLiteral("Edit")}, false);
  EXPECT_TRUE(F().Router().Update(ID_CONVERT_EXCEL_FILE).Enabled());
  // Going on from the menu bar to another widget is a focus lost: the graph plot clicked after
  // Escape takes the file commands away.
  QApplication::setActiveWindow(F().Widget());
  ReportList()->setFocus(Qt::MouseFocusReason);
  Settle();
  QTest::keyClick(ReportList(), Qt::Key_C, Qt::AltModifier);
  ASSERT_TRUE(vt::PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }, 30000));
  QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
  Settle();
  QApplication::setActiveWindow(F().Widget());
  plot->setFocus(Qt::MouseFocusReason);
  Settle();
  EXPECT_FALSE(F().Router().Update(ID_CONVERT_EXCEL_FILE).Enabled());
  EXPECT_TRUE(F().Router().Update(vt::kCommandConvertTrendExcel).Enabled());
}

// F6 takes the keyboard out of a graph window (whose Tab stays inside it) to each pane of the main
// window and each shown tool window in turn and back to the graph window; Shift+F6 goes the
// other way. The part first reached gets it on the control it is for; a part left and reached
// again gets it back on the control that had it.
TEST_F(PanesInFocusTest, F6TakesTheKeyboardFromTheGraphWindowThroughThePanesAndToolWindowsAndBack) {
  StoreRecording(TwoTraceRecording(1), "A.DAE");
  ShowFrameOverTheScreen();
  CVantrelDoc* doc = OpenGraph(1);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(RunCommand(CDlgCursorControl::kCommandId));
  ASSERT_TRUE(RunCommand(CDlgCalculate::kCommandId));
  QWidget* window = F().Widget();
  QWidget* plot = FrameOf(doc->GetViews()[0])->GetViewWidget();
  auto* tree = window->findChild<QWidget*>(QStringLiteral("navigation.dataTree"));
  auto* control = dynamic_cast<QWidget*>(F().GetCursorControl()->Host());
  auto* statistics = dynamic_cast<QWidget*>(F().GetStatistics()->Host());
  const std::vector<std::pair<const char*, QWidget*>> round = {
      {"the Navigation tree", tree}, {"the report list", ReportList()}, {"the property grid", Grid()},
      {"Cursor control", control},   {"Statistics", statistics},        {"the graph window", plot}};
  for (const auto& [name, widget] : round) ASSERT_NE(widget, nullptr) << name;
  window->activateWindow();
  QApplication::setActiveWindow(window);
  plot->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(vt::PumpUntil([&] { return QApplication::focusWidget() == plot; }, 30000));
  // Tab stays in the graph window.
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(plot, Qt::Key_Tab);
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), plot) << i;
  }
  auto press = [&](Qt::KeyboardModifiers held, QWidget* expected, const char* name) {
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    QTest::keyClick(at, Qt::Key_F6, held);
    // A tool window reached, or left for the main window, is activated by the window system.
    vt::PumpUntil([&] { return QApplication::focusWidget() == expected; }, 30000);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), expected)
        << name << ": "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    EXPECT_EQ(QApplication::activeWindow(), expected->window()) << name;
    // A tool window is reached on its table, not on the bare window named by its title: the
    // ring on a line of it (a cell, where the table is walked by cells), and a reader told of
    // that line's cell.
    for (vt::DialogWindow* tool : {static_cast<vt::DialogWindow*>(F().GetCursorControl()),
                                   static_cast<vt::DialogWindow*>(F().GetStatistics())}) {
      if (dynamic_cast<QWidget*>(tool->Host()) != expected) continue;
      auto* keys = KeyboardOf(*tool);
      ASSERT_NE(keys, nullptr) << name;
      EXPECT_TRUE(keys->Focused() && keys->RingShown() &&
                  (IsKindOfClass(keys->Focused(), GCLASS(CGSheetArray)) ||
                   IsKindOfClass(keys->Focused(), GCLASS(CGSheet))))
          << name;
      QAccessibleInterface* told = QAccessible::queryAccessibleInterface(expected)->focusChild();
      ASSERT_NE(told, nullptr) << name;
      EXPECT_EQ(told->role(), QAccessible::Cell) << name;
      EXPECT_FALSE(told->text(QAccessible::Name).trimmed().isEmpty()) << name;
      ASSERT_NE(told->parent(), nullptr) << name;
      EXPECT_EQ(told->parent()->role(), QAccessible::Table) << name;
    }
  };
  for (int lap = 0; lap < 2; ++lap) {
    SCOPED_TRACE(lap);
    for (const auto& [name, widget] : round) press(Qt::NoModifier, widget, name);
    for (auto it = round.rbegin() + 1; it != round.rend(); ++it)
      press(Qt::ShiftModifier, it->second, it->first);
    press(Qt::ShiftModifier, plot, "the graph window");
  }
  // A tool window hidden is passed by.
  F().GetStatistics()->ShowWindow(false);
  Settle();
  press(Qt::ShiftModifier, control, "Cursor control, Statistics hidden");
  press(Qt::NoModifier, plot, "the graph window, Statistics hidden");
  // A pane left from another of its controls gets the keyboard back there.
  auto* button = window->findChild<QWidget*>(QStringLiteral("navigation.graph"));
  ASSERT_NE(button, nullptr);
  press(Qt::NoModifier, tree, "the Navigation tree again");
  button->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), button);
  press(Qt::NoModifier, ReportList(), "the report list again");
  press(Qt::ShiftModifier, button, "back to the Navigation pane's button");
}

// The same roads under a real window system: the main window with the Properties pane after
// each, and the statistics window over a graph window made while it was shown.
class PanesInFocusScreenshotTest : public PanesInFocusFixture<vt_test::ScreenshotTest> {
 protected:
  void Picture(const std::string& name) {
    vt_test::ScreenshotTest::Show();
    EXPECT_TRUE(SaveScreen(name));
  }
};

TEST_F(PanesInFocusScreenshotTest, MenusClosedByEscapeOrAClick) {
  Frame().Widget()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  StoreRecording(TwoTraceRecording(1), "A.DAE");
  CVantrelDoc* doc = OpenGraph(1);
  ASSERT_NE(doc, nullptr);
  FrameOf(doc->GetViews()[0])->showMaximized();
  Frame().Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Frame().Widget(), 30000));
  QWidget* plot = FrameOf(doc->GetViews()[0])->GetViewWidget();
  int n = 0;
  MenusKeepTheCommands(
      plot, {QStringLiteral("Convert"), QStringLiteral("Edit"), QStringLiteral("TimeAxis")}, true,
      [&](const std::string&) {
        // The menu opened again after each road: its items live as before.
        auto* bar = static_cast<vt::MdiFrameWindow*>(F().Widget())->menuBar();
        for (QAction* top : bar->actions())
          if (top->menu() && top->text().remove(QLatin1Char('&')) == QLatin1String("Convert")) {
            top->menu()->popup(bar->mapToGlobal(bar->actionGeometry(top).bottomLeft()));
            Picture("menu_convert_after_road_" + std::to_string(++n) + ".png");
            top->menu()->hide();
          }
      });
  EXPECT_EQ(n, 12);
}

TEST_F(PanesInFocusScreenshotTest, PropertiesPaneAfterEachRoad) {
  Frame().Widget()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  StoreRecording(TwoTraceRecording(1), "A.DAE");
  StoreRecording(TwoTraceRecording(2), "B.DAE");
  FocusFileRow(1);
  ConvertToExcel();
  Picture("properties_after_to_excel_file.png");
  EXPECT_EQ(Shown().first, vt::LoadString(kIdsFileInformation));

  ASSERT_TRUE(RunCommand(ID_VIEW_DISPLAY));
  ASSERT_TRUE(RunCommand(CDlgCalculate::kCommandId));
  FocusFileRow(2);
  ASSERT_TRUE(RunCommand(ID_VIEW_DISPLAY));
  Picture("statistics_after_a_new_graph_window.png");
  EXPECT_EQ(Frame().GetStatistics()->GetWindowText(), "Statistics[Graph 2:Boiler]");

  Frame().GetStatistics()->ShowWindow(false);
  SaveGraphAs("Oven 2");
  Picture("properties_after_save_graph_as.png");
  EXPECT_EQ(Shown().first, vt::LoadString(kIdsTagInformation));

  CloseAllGraphWindows();
  Picture("properties_after_the_last_graph_window_closed.png");
  EXPECT_EQ(Shown(), (std::pair<std::string, std::string>{}));
}

}  // namespace
}  // namespace graph_frame_test
