// The panes and tool windows follow what is in focus, on the roads where they used to be stale:
// the statistics window follows a graph window made while it is shown (named and loaded after
// it came to the front) as it follows a switch; the Properties pane keeps the focused file row
// through Convert > To Excel[File], keeps the graph window's channel through File > Save graph
// as, and shows nothing once the last graph window has closed. The screenshot suite takes the
// same roads under a real window system and saves the Properties pane after each.
#include <QApplication>
#include <QTest>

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
#include "document/ui/testing/DialogTestFixture.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/PropertyGrid.h"
#include "platform/gui/qt/ReportView.h"
#include "platform/gui/testing/MessageBoxCapture.h"

namespace graph_frame_test {
namespace {

constexpr int ID_VIEW_DISPLAY = 32814;
constexpr int ID_CONVERT_EXCEL_FILE = 32965;
constexpr int ID_FILE_CLOSE = 57602;
constexpr uint32_t kIdsTagInformation = 900, kIdsFileInformation = 904;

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
    ASSERT_TRUE(vt::PumpUntil([&] { return F().IsReportListFocused(); }, 15000));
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

// The same roads under a real window system: the main window with the Properties pane after
// each, and the statistics window over a graph window made while it was shown.
class PanesInFocusScreenshotTest : public PanesInFocusFixture<vt_test::ScreenshotTest> {
 protected:
  void Picture(const std::string& name) {
    vt_test::ScreenshotTest::Show();
    EXPECT_TRUE(SaveScreen(name));
  }
};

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
