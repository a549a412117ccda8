// A saved graph renamed in the Search pane's list while its windows are open: the windows take
// the new name (the graph name, the title, every caption of the graph's windows, the tool
// windows that follow it), a graph in the back renamed leaves the tool windows with the graph
// they follow, and File > Save graph then writes into the renamed record instead of making a
// second graph under the old name.
#include <QLineEdit>
#include <QMdiSubWindow>

#include "GraphFrameFixture.h"
#include "app/CListDoc.h"
#include "app/qt/CListReportWnd.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CDlgCalculate.h"
#include "document/ui/CDlgCursorControl.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/qt/ReportView.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "store/CVTGraphDataStorage.h"
#include "store/CVTGraphManager.h"

namespace graph_frame_test {
namespace {

template <typename Base>
class RenamedSavedGraphFixture : public GraphFrameFixture<Base> {
 protected:
  CMainFrame& F() { return this->Frame(); }
  CVTGraphDataStorage* Graphs() { return this->app_->GetGraphStore()->GetGraphStorage(); }
  // A graph window on its own recording, saved under name as Save graph as does.
  CVantrelDoc* OpenSavedGraph(uint32_t recording, const std::string& name) {
    CVantrelDoc* doc = this->OpenGraph(recording);
    if (!doc || !doc->GetGadgetDocument()->SaveGraphAs([&](std::string* n) { return *n = name, true; }))
      return nullptr;
    return doc;
  }
  // The saved-graph list in the Search pane, its row of name renamed in place as the user
  // types the new name and presses Enter.
  void RenameInList(const std::string& name, const std::string& newName) {
    CListDoc& list = F().ListDoc();
    list.m_listKind = LIST_KIND_GRAPH;
    vt::ReportView* view = this->ReportList();
    auto* report = static_cast<CListReportWnd*>(view->parentWidget());
    report->FillList(true);
    int row = 0;
    while (row < list.GetItemCount() && list.GetItemGraphName(row) != name) ++row;
    ASSERT_LT(row, list.GetItemCount()) << name;
    view->setCurrentIndex(view->model()->index(row, 0));
    ASSERT_TRUE(view->EditLabel(row));
    auto* editor = view->viewport()->template findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QString::fromStdString(newName));
    emit view->itemDelegate()->commitData(editor);
    emit view->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    this->Settle();
  }
  // The captions of a document's windows.
  static std::vector<std::string> Captions(CVantrelDoc* doc) {
    std::vector<std::string> out;
    for (vt::View* v : doc->GetViews())
      if (vt::ChildFrame* f = GraphFrameFixture<Base>::FrameOf(v))
        out.push_back(f->windowTitle().toStdString());
    return out;
  }
  static std::string Tool(const char* tool, const std::string& name) {
    return std::string(tool) + "[" + name + ":Group 01]";
  }
};

class RenamedSavedGraphTest : public RenamedSavedGraphFixture<vt_test::TempRootTest> {};

TEST_F(RenamedSavedGraphTest, TheOpenWindowsTakeTheNewNameAndSaveGraphWritesIntoTheRenamedRecord) {
  StoreRecording(TwoTraceRecording(1), "A.DAE");
  StoreRecording(TwoTraceRecording(2), "B.DAE");
  CVantrelDoc* other = OpenSavedGraph(2, "Annex");
  CVantrelDoc* kiln = OpenSavedGraph(1, "Kiln");
  ASSERT_TRUE(other && kiln);
  Settle();
  // Kiln in front with a second window (its sheet) and the two tool windows following it.
  ASSERT_EQ(Frame().GetActiveGraphDocument(), kiln);
  ASSERT_TRUE(RunCommand(ID_WINDOW_SHEET));
  ASSERT_TRUE(RunCommand(CDlgCursorControl::kCommandId));
  ASSERT_TRUE(RunCommand(CDlgCalculate::kCommandId));
  ASSERT_EQ(Frame().GetActiveGraphDocument(), kiln);
  ASSERT_EQ(Captions(kiln), (std::vector<std::string>{"Kiln:1", "Kiln:2"}));
  ASSERT_EQ(Frame().GetStatistics()->GetWindowText(), Tool("Statistics", "Kiln"));

  const struct {
    const char* name;
    const char* newName;
    CVantrelDoc* doc;
    std::vector<std::string> captions;
  } kRenames[] = {
      // The graph in front: its windows and the tool windows that follow it.
      {"Kiln", "Furnace", kiln, {"Furnace:1", "Furnace:2"}},
      // A graph in the back: its window only; the tool windows stay with the graph in front.
      {"Annex", "Store room", other, {"Store room"}},
  };
  for (const auto& r : kRenames) {
    SCOPED_TRACE(r.name);
    RenameInList(r.name, r.newName);
    EXPECT_EQ(Graphs()->FindGraphId(r.name), -1);
    EXPECT_GE(Graphs()->FindGraphId(r.newName), 0);
    EXPECT_EQ(r.doc->GetTitle(), r.newName);
    EXPECT_EQ(r.doc->GetGadgetDocument()->m_graphName, r.newName);
    EXPECT_EQ(Captions(r.doc), r.captions);
    EXPECT_EQ(Frame().GetCursorControl()->GetWindowText(), Tool("Control", "Furnace"));
    EXPECT_EQ(Frame().GetStatistics()->GetWindowText(), Tool("Statistics", "Furnace"));
    EXPECT_EQ(Frame().GetCursorControl()->GetRoot()->Control()->GetDocument(), kiln->GetGadgetDocument());
  }

  // A change to the graph, then File > Save graph: the store's question whether to replace the
  // saved graph is answered OK, and the renamed record holds the change.
  const int64_t a = store_test::kBaseMs + 60000, b = a + 30000;
  kiln->GetGadgetDocument()->SetCursors(store_test::MsTime(a), store_test::MsTime(b));
  kiln->SetModifiedFlag(true);
  vt::MessageBoxCapture boxes(vt::kIdOk);
  ASSERT_TRUE(RunCommand(vt_ui::ID_SAVE_GRAPH));
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_FALSE(kiln->IsModified());
  EXPECT_EQ(Graphs()->FindGraphId("Kiln"), -1) << "a second graph under the old name";
  GraphConfigurationHolder saved;
  Graphs()->LoadGraph("Furnace", saved);
  PreciseTime expected;
  store_test::MsTime(a).ToTime64(&expected.seconds, &expected.fraction);
  EXPECT_EQ(saved->cursors[0].seconds, expected.seconds);
  FreeGraphConfiguration(saved);
}

// A picture of the renamed graph's two windows, tiled, with the statistics window that follows it.
class RenamedSavedGraphScreenshotTest : public RenamedSavedGraphFixture<vt_test::ScreenshotTest> {};

TEST_F(RenamedSavedGraphScreenshotTest, RenamedGraphWindows) {
  Frame().Widget()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  StoreRecording(TwoTraceRecording(1), "A.DAE");
  CVantrelDoc* kiln = OpenSavedGraph(1, "Kiln");
  ASSERT_NE(kiln, nullptr);
  Settle();
  ASSERT_TRUE(RunCommand(ID_WINDOW_SHEET));
  ASSERT_TRUE(RunCommand(kIdWindowTile));
  ASSERT_TRUE(RunCommand(CDlgCalculate::kCommandId));
  // Below the windows' captions.
  Frame().GetStatistics()->MoveWindowTo(560, 560);
  RenameInList("Kiln", "Furnace");
  Show();
  EXPECT_TRUE(SaveScreen("renamed_saved_graph_windows.png"));
  EXPECT_EQ(Captions(kiln), (std::vector<std::string>{"Furnace:1", "Furnace:2"}));
}

}  // namespace
}  // namespace graph_frame_test
