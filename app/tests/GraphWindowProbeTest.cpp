// Graph windows handled the way a hurried user handles them: many windows opened and closed in
// quick succession, more groups than a window holds, recordings of a single record or with a
// time change, the shown file moved to the deleted data and back, and the program ended while a
// window still has unsaved changes.
#include <QMdiSubWindow>

#include "GraphFrameFixture.h"
#include "app/CListDoc.h"
#include "app/SavedGraphs.h"
#include "app/qt/CListReportWnd.h"
#include "app/qt/CListWnd.h"
#include "document/ui/CDlgDataConvert.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/TrendConversionCommand.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/qt/ReportView.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "store/CVTGraphDataStorage.h"
#include "store/CVTGraphManager.h"

namespace graph_frame_test {
namespace {

// Fixture for graph windows driven through the real main frame, with helpers that run commands,
// fill the report list and paint a window at a fixed size.
class GraphWindowProbeTest : public GraphFrameFixture<> {
 protected:
  // Returns whether the router ran the command; it does not settle, so callers follow it with
  // Settle or Paint.
  bool Run(int id) { return Frame().Router().Execute(id); }
  // Shows the list kind in the report list with every row selected.
  CListDoc& SelectAll(int kind) {
    CListDoc& list = Frame().ListDoc();
    // Relies on the frame having a child named searchPane that is a CListWnd.
    auto* pane = static_cast<CListWnd*>(Frame().Widget()->findChild<QWidget*>(QStringLiteral("searchPane")));
    CListReportWnd* report = pane->Report();
    // The kind is set before FillList so that the rows filled are of that kind.
    list.m_listKind = kind;
    report->FillList(true);
    report->View()->selectAll();
    // Copied after selectAll so that the list document's move and restore act on every row shown.
    list.m_selectedCount = report->View()->SelectedCount();
    return list;
  }
  // A window sized and painted; its picture.
  QImage Paint(CVantrelDoc* doc) {
    vt::ChildFrame* frame = FrameOf(doc->GetViews()[0]);
    // A fixed size keeps every picture the same; Settle lets the resize repaint before the front
    // image is read.
    frame->resize(700, 480);
    Settle();
    return frame->GetViewWidget()->FrontImage();
  }
};

TEST_F(GraphWindowProbeTest, ManyWindowsOpenedAndClosedInQuickSuccession) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  // Every save question is answered No, so each close discards: 25 closes in the first loop and 25
  // in the second give the 50 boxes counted at the end.
  vt::MessageBoxCapture boxes(vt::kIdNo);
  for (int i = 0; i < 25; ++i) {
    CVantrelDoc* doc = OpenGraph();
    ASSERT_NE(doc, nullptr);
    // Closing the first view's frame ends its document, so each pass leaves no graph open.
    FrameOf(doc->GetViews()[0])->close();
  }
  Settle();
  EXPECT_TRUE(app_->GetGraphDocuments().empty());
  for (int i = 0; i < 25; ++i) ASSERT_NE(OpenGraph(), nullptr);
  // The frame list is taken once before any close, so closing does not disturb the walk.
  for (vt::ChildFrame* f : vt::ChildFrame::FramesFrontToBack(Area())) f->close();
  Settle();
  EXPECT_TRUE(app_->GetGraphDocuments().empty());
  EXPECT_EQ(Frame().GetActiveGraphDocument(), nullptr);
  // A window never saved asks at its close, once.
  EXPECT_EQ(boxes.Boxes().size(), 50u);
}

TEST_F(GraphWindowProbeTest, MoreGroupsThanAWindowHolds) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  CGVantrelDoc* d = doc->GetGadgetDocument();
  vt::SVantrelGroupEntry e;
  e.keys.push_back({store_test::RecordingGuid(1).ToText(), 1, -1});
  vt::MessageBoxCapture boxes(vt::kIdOk);
  // Sixty copies of one entry; only GROUP_COUNT groups end up holding data.
  ASSERT_TRUE(d->AddGroups(std::vector<vt::SVantrelGroupEntry>(60, e), std::nullopt, std::nullopt));
  EXPECT_EQ(d->CountGroupsWithData(), GROUP_COUNT);
  Paint(doc);
  // Full: cancelling the question changes nothing, the cursors included.
  boxes.Clear();
  boxes.QueueAnswers({vt::kIdCancel});
  // Cleared here so that the check below shows the refused add left the document unmodified.
  doc->SetModifiedFlag(false);
  // A start time is passed for the cursor; the cancelled add returns false and no cursor is set.
  EXPECT_FALSE(d->AddGroups({e}, store_test::MsTime(store_test::kBaseMs + 5000), std::nullopt));
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_FALSE(d->HasCursor());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(d->CountGroupsWithData(), GROUP_COUNT);
}

TEST_F(GraphWindowProbeTest, OneRecordAndTimeChangeRecordingsPaint) {
  StoreRecording(TwoTraceRecording(1, 1), "ONE.DAE");
  recgen::NewerFile changed = recgen::TimeChangeNewerFile(false);
  // A different guid lets the second recording be opened separately, as r = 2 below.
  changed.guidData1 = 2;
  StoreRecording(changed, "TC.DAE");
  for (uint32_t r : {1u, 2u}) {
    SCOPED_TRACE(r);
    vt::MessageBoxCapture boxes(vt::kIdOk);
    CVantrelDoc* doc = OpenGraph(r, {1});
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(Paint(doc).isNull());
    // Results are ignored; zoom and stepping commands run back and forth on each recording, and
    // the test fails only if one of them breaks the window.
    for (int id :
         {vt_ui::ID_ZOOM_IN, vt_ui::ID_ZOOM_IN, vt_ui::ID_ZOOM_OUT, vt_ui::ID_DATA_RIGHT_A,
          vt_ui::ID_DATA_LEFT_A, vt_ui::ID_DATA_LEFT_A, vt_ui::ID_DATA_RIGHT_B, vt_ui::ID_DATA_RIGHT_B})
      Run(id);
    Settle();
  }
}

TEST_F(GraphWindowProbeTest, TheShownFileMovedToTheDeletedDataAndBack) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  Paint(doc);
  vt::MessageBoxCapture boxes(vt::kIdOk);
  CListDoc& files = SelectAll(LIST_KIND_FILE);
  ASSERT_EQ(files.GetItemCount(), 1);
  // The file goes to the trash while its graph window stays open.
  files.MoveSelectionToTrash();
  Settle();
  EXPECT_EQ(SelectAll(LIST_KIND_FILE).GetItemCount(), 0);
  CGVantrelDoc* d = doc->GetGadgetDocument();
  // Commands and printing below act on a window whose file is no longer listed.
  for (int id : {vt_ui::ID_ZOOM_IN, vt_ui::ID_ZOOM_OUT, vt_ui::ID_DATA_RIGHT_A, vt_ui::ID_DATA_LEFT_B})
    Run(id);
  EXPECT_FALSE(Paint(doc).isNull());
  d->PreparePrint();
  d->CountPrintPages();
  CListDoc& trash = SelectAll(LIST_KIND_TRASH);
  ASSERT_EQ(trash.GetItemCount(), 1);
  // Restoring brings the file back to the file list, checked by count afterwards.
  trash.RestoreTrashSelection();
  Settle();
  EXPECT_EQ(SelectAll(LIST_KIND_FILE).GetItemCount(), 1);
  EXPECT_FALSE(Paint(doc).isNull());
}

TEST_F(GraphWindowProbeTest, AWindowClosedWhileItsConversionRuns) {
  StoreRecording(TwoTraceRecording(1, 20000), "A.DAE");
  app_->SetConversionFolder(root_ + "/out");
  // On the true pass the program exits during the conversion and the test returns, so that pass is
  // always last.
  for (bool exit : {false, true}) {
    SCOPED_TRACE(exit);
    CVantrelDoc* doc = OpenGraph();
    ASSERT_NE(doc, nullptr);
    vt::MessageBoxCapture boxes(vt::kIdNo);
    // Accepts the conversion dialog as soon as it opens, so the command starts its run.
    vt::OnNextDialog(CDlgDataConvert::kTemplateId,
                     [](vt::DialogWindow& d) { static_cast<CDlgDataConvert&>(d).Accept(); });
    ASSERT_TRUE(vt::RunTrendConversionCommand(*doc->GetGadgetDocument(), vt::kCommandConvertTrendText));
    if (exit) {
      app_->ExitInstance();
      app_.reset();
      return;
    }
    FrameOf(doc->GetViews()[0])->close();
    Settle();
    // Waits up to 30 s rather than checking at once, since the document list may empty only after
    // the close returns.
    EXPECT_TRUE(vt::PumpUntil([&] { return app_->GetGraphDocuments().empty(); }, 30000));
  }
}

TEST_F(GraphWindowProbeTest, SavedGraphNamesAndAGraphWhoseFileIsGone) {
  const std::string stored = StoreRecording(TwoTraceRecording(), "A.DAE");
  // A 32-character name, one with both kinds of quote, and one with list and format punctuation.
  const std::string names[] = {std::string(32, 'N'), "Oven \"2\" 'east'", "a,b;c%d_e"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    CVantrelDoc* doc = OpenGraph();
    ASSERT_NE(doc, nullptr);
    int asked = 0;
    // The callback gives the name and answers true only on its first call, so a repeated question
    // stops the save.
    ASSERT_TRUE(doc->GetGadgetDocument()->SaveGraphAs([&](std::string* n) {
      *n = name;
      return ++asked == 1;
    }));
    EXPECT_EQ(doc->GetTitle(), name);
    ASSERT_GE(app_->m_graphManager->GetGraphStorage()->FindGraphId(name), 0);
    // Reopening by name makes a new active document titled with that name.
    ASSERT_EQ(vt_app::OpenSavedGraphs(app_->m_graphManager->GetGraphStorage(), {name}), 1);
    EXPECT_EQ(Frame().GetActiveGraphDocument()->GetTitle(), name);
    EXPECT_EQ(Frame().GetActiveGraphDocument()->GetGadgetDocument()->CountGroupsWithData(), 1);
  }
  // The recording deleted for good behind the saved graphs: they open without its data.
  vt::MessageBoxCapture boxes(vt::kIdNo);
  for (vt::ChildFrame* f : vt::ChildFrame::FramesFrontToBack(Area())) f->close();
  Settle();
  CVTDataStorage* storage = app_->m_currentStorage;
  // PurgeFile removes the stored recording for good, not to the trash.
  ASSERT_EQ(storage->PurgeFile(stored), STORE_OK);
  vt_app::OpenSavedGraphs(app_->m_graphManager->GetGraphStorage(), {names[0]});
  Settle();
  // Opening may yield no window; the checks run only when one came to the front.
  if (CVantrelDoc* doc = Frame().GetActiveGraphDocument()) {
    EXPECT_EQ(doc->GetGadgetDocument()->CountGroupsWithData(), 0);
    EXPECT_FALSE(Paint(doc).isNull());
    for (int id : {vt_ui::ID_ZOOM_IN, vt_ui::ID_DATA_RIGHT_A}) Run(id);
  }
}

TEST_F(GraphWindowProbeTest, ExitWhileAWindowIsModified) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  doc->SetModifiedFlag(true);
  // The exit's save question is cancelled; the app is still reset, so the test only checks that
  // nothing fails on the way.
  vt::MessageBoxCapture boxes(vt::kIdCancel);
  app_->ExitInstance();
  app_.reset();
}

}  // namespace
}  // namespace graph_frame_test
