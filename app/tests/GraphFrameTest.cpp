// Graph windows in the program's main frame: a row of stored data opens "Graph 1" with a painted
// trend; the Window menu brings up the graph, sheet and alarm/mark views of the same document;
// placements applied through the frame read back unchanged; the frame asks every modified graph
// window before it closes; the host's answers come from the application (display defaults,
// selected channel); the storage dialog is refused while a graph window is open; the skinned
// sheets and the alarm and mark lists paint their rows and selections alike; a graph window's
// failed conversion shows its message and leaves the operation log to the import's own.
#include <QAction>
#include <QMdiSubWindow>
#include <chrono>
#include <filesystem>

#include "AppTestSupport.h"
#include "GraphFrameFixture.h"
#include "app/CListDoc.h"
#include "app/CSubject.h"
#include "app/ListKinds.h"
#include "app/dialogs/CConfigurationFile.h"
#include "app/dialogs/CDlgDstConfig.h"
#include "document/GraphWindowHost.h"
#include "document/LongWait.h"
#include "document/ui/CDlgDataConvert.h"
#include "document/ui/CGVTListScreenMark.h"
#include "document/ui/CGVantrelListRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "document/ui/TrendConversionCommand.h"
#include "document/ui/WindowEntryPlacement.h"
#include "document/ui/testing/CancellingWaitWindow.h"
#include "gadget/CGGroup.h"
#include "gadget/sheet/CGList.h"
#include "gadget/sheet/GSheetSkin.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/qt/MdiFrameWindow.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "recorder/SharedTimeZone.h"
#include "store/AutoImportFolder.h"
#include "store/CVTImportManager.h"

namespace graph_frame_test {
namespace {

class GraphFrameTest : public GraphFrameFixture<> {
 protected:
  vt::CmdUI State(int id) { return Frame().Router().Update(id); }
  template <typename ViewClass>
  std::vector<ViewClass*> ViewsOf(CVantrelDoc* doc) {
    std::vector<ViewClass*> out;
    for (vt::View* v : doc->GetViews())
      if (auto* view = dynamic_cast<ViewClass*>(v)) out.push_back(view);
    return out;
  }
};

TEST_F(GraphFrameTest, ARowOfStoredDataOpensGraphOneInTheFrame) {
  EXPECT_EQ(vt::GetGraphWindowHost(), app_.get());
  EXPECT_EQ(Frame().GetActiveGraphDocument(), nullptr);
  StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), "Graph 1");
  ASSERT_EQ(doc->GetViews().size(), 1u);
  vt::ChildFrame* frame = FrameOf(doc->GetViews()[0]);
  ASSERT_NE(frame, nullptr);
  // A child of the main frame's area, the active one, with the graph windows' menu.
  EXPECT_EQ(frame->mdiArea(), Area());
  EXPECT_EQ(Frame().GetActiveGraphDocument(), doc);
  EXPECT_EQ(static_cast<vt::MdiFrameWindow*>(Frame().Widget())->ShownMenu(), 131);
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Graph 1"));

  frame->resize(800, 520);
  Settle();
  const QImage image = frame->GetViewWidget()->FrontImage();
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(CountColours(image), 3);
  // Both traces are drawn, each in its channel's colour.
  EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 200);
  EXPECT_GT(CountPixels(image, qRgb(0, 0, 255)), 200);

  // The document's and the view's commands take the frame's route: the legend switch is the
  // document's, the zoom the view's.
  const bool legend = doc->GetGadgetDocument()->IsLegendShown();
  EXPECT_TRUE(State(vt_ui::ID_VIEW_LEGEND).Enabled());
  EXPECT_EQ(State(vt_ui::ID_VIEW_LEGEND).Checked(), legend);
  EXPECT_TRUE(Frame().Router().Execute(vt_ui::ID_VIEW_LEGEND));
  EXPECT_NE(doc->GetGadgetDocument()->IsLegendShown(), legend);
  const int scale = doc->GetGadgetDocument()->GetTimeScale();
  ASSERT_TRUE(State(vt_ui::ID_ZOOM_OUT).Enabled());
  EXPECT_TRUE(Frame().Router().Execute(vt_ui::ID_ZOOM_OUT));
  EXPECT_NE(doc->GetGadgetDocument()->GetTimeScale(), scale);

  // A second window counts on.
  CVantrelDoc* second = OpenGraph();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetTitle(), "Graph 2");
  EXPECT_EQ(Frame().GetActiveGraphDocument(), second);
}

TEST_F(GraphFrameTest, WindowMenuOpensTheViewsOfTheActiveDocument) {
  for (int id : {ID_WINDOW_GRAPH, ID_WINDOW_SHEET, ID_WINDOW_ALARM_MARK})
    EXPECT_FALSE(State(id).Enabled()) << id;
  StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  for (int id : {ID_WINDOW_GRAPH, ID_WINDOW_SHEET, ID_WINDOW_ALARM_MARK})
    EXPECT_TRUE(State(id).Enabled()) << id;

  // Sheet, then Alarm/Mark: a new frame each, on the same document, made the active child.
  ASSERT_TRUE(Frame().Router().Execute(ID_WINDOW_SHEET));
  ASSERT_EQ(ViewsOf<CVantrelSheetView>(doc).size(), 1u);
  EXPECT_EQ(FrameOf(ViewsOf<CVantrelSheetView>(doc)[0])->mdiArea(), Area());
  EXPECT_EQ(Frame().GetActiveGraphDocument(), doc);
  ASSERT_TRUE(Frame().Router().Execute(ID_WINDOW_ALARM_MARK));
  ASSERT_EQ(ViewsOf<CVantrelListView>(doc).size(), 1u);
  EXPECT_EQ(doc->GetViews().size(), 3u);
  EXPECT_EQ(Area()->subWindowList().size(), 3);
  EXPECT_EQ(Area()->activeSubWindow(), FrameOf(ViewsOf<CVantrelListView>(doc)[0]));

  // Asked again, an open view is brought up (restored from minimised), not made twice.
  vt::ChildFrame* sheetFrame = FrameOf(ViewsOf<CVantrelSheetView>(doc)[0]);
  sheetFrame->showMinimized();
  ASSERT_TRUE(Frame().Router().Execute(ID_WINDOW_SHEET));
  EXPECT_EQ(doc->GetViews().size(), 3u);
  EXPECT_FALSE(sheetFrame->isMinimized());
  EXPECT_EQ(Area()->activeSubWindow(), sheetFrame);

  // With the graph view closed, Window > Graph makes it again and its root shows the group.
  FrameOf(ViewsOf<CVantrelGraphView>(doc)[0])->close();
  Settle();
  ASSERT_TRUE(ViewsOf<CVantrelGraphView>(doc).empty());
  ASSERT_TRUE(Frame().Router().Execute(ID_WINDOW_GRAPH));
  ASSERT_EQ(ViewsOf<CVantrelGraphView>(doc).size(), 1u);
  CVantrelGraphView* graph = ViewsOf<CVantrelGraphView>(doc)[0];
  EXPECT_NE(graph->GetGraphRoot()->FindPanel(), nullptr);
  EXPECT_EQ(doc->GetGadgetDocument()->GetGraphView(), graph);
}

// The sheet shows every mark from its first paint: asked for while a graph's messages still load,
// it waits for the rest before its window is made, behind a progress window with Cancel.
// Cancelled, no window is made (none half made), nothing is said and the load goes on in turns;
// not cancelled, the window opens with every mark. So does the mark list when the load would
// change its first rows (a sort asked before puts the later marks among them). In the load's
// order the mark list opens at once, with no wait, the load going on in turns, and ends with a
// row for every mark.
TEST_F(GraphFrameTest, TheSheetAndASortedMarkListAskedForDuringAMarksLoadWaitWithCancelBeforeTheirWindow) {
  recgen::NewerFile a = TwoTraceRecording();
  for (int i = 0; i < 300; ++i) {
    recgen::NewerMessage m;
    m.dataNo = 1 + (i * 7) % 600, m.groupMask = 0x1, m.user = "op";
    m.text = "Message " + std::to_string(i);
    a.messages.push_back(m);
  }
  StoreRecording(a, "A.DAE");
  dialog_test::CancellingWaitWindow wait([this] { return Frame().GetSafeHwnd(); });
  vt::WaitProgress* previous = vt::SetWaitProgress(&wait);
  const auto threshold = vt::SetLongWaitThreshold(std::chrono::steady_clock::duration::zero());
  const auto turn = CGVantrelDoc::SetMarksTurn({std::chrono::steady_clock::duration::zero(), 10});
  vt::MessageBoxCapture boxes(vt::kIdOk);
  struct Case {
    const char* what;
    int id;
    bool sorted, waits;
  };
  const Case cases[] = {{"the sheet", ID_WINDOW_SHEET, false, true},
                        {"the mark list, sorted by time before", ID_WINDOW_ALARM_MARK, true, true},
                        {"the mark list in the load's order", ID_WINDOW_ALARM_MARK, false, false}};
  // A graph window whose marks are still to be loaded (nothing has run the event loop yet).
  auto open = [&](const Case& c) {
    auto* doc = static_cast<CVantrelDoc*>(app_->GetGraphTemplate()->OpenNewDocument());
    EXPECT_NE(doc, nullptr);
    vt::SVantrelGroupEntry e;
    e.keys = {{store_test::RecordingGuid(1).ToText(), 1, 1}, {store_test::RecordingGuid(1).ToText(), 2, 1}};
    e.messageGroups = {{store_test::RecordingGuid(1).ToText(), 1}};
    EXPECT_TRUE(doc->GetGadgetDocument()->AddGroups({e}, std::nullopt, std::nullopt));
    if (c.sorted) doc->GetGadgetDocument()->GetLoadedMarks()->Sort(1);
    doc->SetModifiedFlag(false);
    EXPECT_TRUE(doc->GetGadgetDocument()->GetLoadedMarks()->HasPendingLoads());
    return doc;
  };
  auto viewCount = [this](CVantrelDoc* doc, int id) {
    return id == ID_WINDOW_SHEET ? ViewsOf<CVantrelSheetView>(doc).size()
                                 : ViewsOf<CVantrelListView>(doc).size();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVantrelDoc* doc = open(c);
    CGVantrelDoc* d = doc->GetGadgetDocument();
    wait.press = true;
    wait.offers.clear();
    ASSERT_TRUE(Frame().Router().Execute(c.id));
    EXPECT_EQ(wait.offers, c.waits ? std::vector<bool>{true} : std::vector<bool>{});
    EXPECT_EQ(viewCount(doc, c.id), c.waits ? 0u : 1u) << "cancelled, no window is made";
    EXPECT_TRUE(d->GetLoadedMarks()->HasPendingLoads());
    vt::PumpUntil([&] { return !d->GetLoadedMarks()->HasPendingLoads(); }, 30000);
    EXPECT_FALSE(d->GetLoadedMarks()->HasPendingLoads()) << "the load goes on in turns";
    if (!c.waits) {
      Settle();
      EXPECT_EQ(ViewsOf<CVantrelListView>(doc)[0]->GetListRoot()->GetMarkScreen()->GetRowCount(), 300);
    }

    CVantrelDoc* again = open(c);
    wait.press = false;
    wait.offers.clear();
    ASSERT_TRUE(Frame().Router().Execute(c.id));
    EXPECT_EQ(wait.offers, c.waits ? std::vector<bool>{true} : std::vector<bool>{});
    ASSERT_EQ(viewCount(again, c.id), 1u);
    EXPECT_EQ(again->GetGadgetDocument()->GetLoadedMarks()->HasPendingLoads(), !c.waits);
    if (c.waits && c.id == ID_WINDOW_ALARM_MARK) {
      EXPECT_EQ(ViewsOf<CVantrelListView>(again)[0]->GetListRoot()->GetMarkScreen()->GetRowCount(), 300);
    }
    vt::PumpUntil([&] { return !again->GetGadgetDocument()->GetLoadedMarks()->HasPendingLoads(); }, 30000);
    Settle();
    for (CVantrelDoc* x : {doc, again}) x->SetModifiedFlag(false);
  }
  EXPECT_TRUE(boxes.Boxes().empty()) << "a cancelled request says nothing";
  CGVantrelDoc::SetMarksTurn(turn);
  vt::SetLongWaitThreshold(threshold);
  vt::SetWaitProgress(previous);
}

TEST_F(GraphFrameTest, TheSkinnedSheetsAndTheAlarmAndMarkListsPaintRowsAlike) {
  // What the program's start-up gave both: the list colours and the sheet skin, entry by entry
  // (fills, texts, then the four frame sides of each kind of row).
  const SGSheetSkin& sheet = SheetSkin();
  struct Entry {
    const char* what;
    int32_t sheet;
    int list;
  };
  std::vector<Entry> entries;
  const char* rows[4] = {"even", "odd", "even selected", "odd selected"};
  const char* texts[4] = {"text", "selected text", "inactive text", "inactive selected text"};
  for (int i = 0; i < 4; ++i) {
    entries.push_back({rows[i], sheet.cellFill[i], i});
    entries.push_back({texts[i], sheet.cellText[i], 4 + i});
    for (int side = 0; side < 4; ++side)
      entries.push_back({rows[i], sheet.cellFrame[i][side], 8 + 4 * i + side});
  }
  for (const Entry& e : entries)
    EXPECT_EQ(uint32_t(e.sheet) & 0xFFFFFF, g_listColors[e.list] & 0xFFFFFF)
        << e.what << ", list entry " << e.list;
  // The selected rows in the mid greys, under white text.
  EXPECT_EQ(g_listColors[2] & 0xFFFFFF, 0x7F7F7Fu);
  EXPECT_EQ(g_listColors[3] & 0xFFFFFF, 0x8F8F8Fu);
  EXPECT_EQ(g_listColors[5] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(GraphFrameTest, OnlyTheImportsOwnConversionFailureGoesToTheOperationLog) {
  const std::string logs = root_ + "/Morvane/Vantrel/LOG";
  StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  CGVantrelDoc* g = doc->GetGadgetDocument();

  // A graph window's conversion into a folder that is not there: message 10218, no log line.
  {
    vt::MessageBoxCapture boxes(vt::kIdOk);
    const std::string output = root_ + "/missing/trend.xls";
    vt::OnNextDialog(CDlgDataConvert::kTemplateId, [&](vt::DialogWindow& d) {
      auto& dialog = static_cast<CDlgDataConvert&>(d);
      static_cast<CGPrimitive*>(dialog.m_root->FindById(CGVTDataConvertRoot::kPathId))->SetText(output);
      dialog.Accept();
    });
    ASSERT_TRUE(vt::RunTrendConversionCommand(*g, vt::kCommandConvertTrendExcel));
    ASSERT_TRUE(
        vt::PumpUntil([&] { return g->GetConversion() == nullptr && !boxes.Boxes().empty(); }, 20000));
    Settle();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].request.text.rfind("E10218\n", 0), 0u) << boxes.Boxes()[0].request.text;
    const std::string log = vt_test::ReadLogs(logs);
    EXPECT_EQ(log.find("[10327]"), std::string::npos) << log;
  }

  // The import's own conversion of a source file that is gone once its copy is stored (the
  // recorder took it back): E[10327] with the source path.
  {
    const std::string in = root_ + "/in";
    ASSERT_TRUE(vt::CreateFolders(in));
    recgen::NewerFile m = TwoTraceRecording(2);
    const std::vector<uint8_t> bytes = recgen::WriteNewerFile(m).bytes;
    const std::string source = in + "/B.DAE";
    ASSERT_TRUE(vt_test::WriteFileBytes(source, std::string(bytes.begin(), bytes.end())));
    // Written a minute ago: an automatic run holds back what may still be being copied.
    std::filesystem::last_write_time(source,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
    app_->m_settings->m_folderTable[0] = {true, false, in, vt::AUTO_IMPORT_CONVERT_WORKBOOK};
    app_->m_workerStorage->SetSeams({.onImportStep = [&](ImportStep step) {
      if (step == ImportStep::Committed) vt::DeleteFile(source);
    }});
    app_->m_importManager->SetMode(IMPORT_MODE_AUTOMATIC);
    ASSERT_TRUE(app_->m_importManager->Start());
    ASSERT_TRUE(vt::PumpUntil([&] { return app_->m_importManager->IsIdle(); }, 20000));
    Settle();
    const std::string log = vt_test::ReadLogs(logs);
    EXPECT_NE(log.find("I[10301] : IMPORT: FILE=" + source + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("E[10327] : CONVERT ERROR FILE=" + source + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("[10327]"), log.rfind("[10327]")) << log;
  }
}

TEST_F(GraphFrameTest, PlacementsAppliedThroughTheFrameReadBackUnchanged) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  struct Case {
    const char* name;
    uint32_t showCmd;
  };
  const Case cases[] = {
      {"normal", vt::kShowNormal}, {"minimised", vt::kShowMinimized}, {"maximised", vt::kShowMaximized}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CVantrelDoc* doc = OpenGraph();
    ASSERT_NE(doc, nullptr);
    CGVantrelDoc* d = doc->GetGadgetDocument();
    vt::WindowPlacement p;
    p.showCmd = c.showCmd;
    p.normal = {17, 23, 517, 343};
    // The document's own view, then a new sheet view, each placed through the host and read
    // back at once (only one of them can stay maximised: activating the other restores it).
    app_->ShowDocumentWindow(d, vt_ui::MakeWindowEntry(vt_ui::kGraphViewKind, p));
    Settle();
    std::vector<SGraphWindowEntry> open = app_->GetDocumentWindowPlacements(d);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].viewKind, vt_ui::kGraphViewKind);
    EXPECT_EQ(vt_ui::PlacementOf(open[0]), p);

    vt::WindowPlacement q = p;
    q.normal = {40, 50, 460, 330};
    app_->ShowDocumentWindow(d, vt_ui::MakeWindowEntry(vt_ui::kSheetViewKind, q));
    Settle();
    ASSERT_EQ(doc->GetViews().size(), 2u);
    open = app_->GetDocumentWindowPlacements(d);
    ASSERT_EQ(open.size(), 2u);
    // Front to back: the sheet view was placed last.
    EXPECT_EQ(open[0].viewKind, vt_ui::kSheetViewKind);
    EXPECT_EQ(open[1].viewKind, vt_ui::kGraphViewKind);
    EXPECT_EQ(vt_ui::PlacementOf(open[0]), q);

    // Recorded as a saved graph would record them, the document sees no change at close.
    d->m_windowCount = 2;
    d->m_windows[0] = open[0], d->m_windows[1] = open[1];
    doc->SetModifiedFlag(false);
    d->CheckWindowLayout();
    EXPECT_FALSE(doc->IsModified());

    // Closing one view changes the layout, so the last one asks: not saved.
    vt::MessageBoxCapture boxes(vt::kIdNo);
    for (vt::ChildFrame* f : vt::ChildFrame::FramesFrontToBack(Area())) f->close();
    Settle();
    EXPECT_TRUE(app_->GetGraphDocuments().empty());
  }
}

TEST_F(GraphFrameTest, ClosingTheFrameAsksEveryModifiedGraphWindow) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* first = OpenGraph();
  CVantrelDoc* second = OpenGraph();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->SetModifiedFlag(true);
  second->SetModifiedFlag(true);
  vt::MessageBoxCapture boxes;
  // Cancel on the first question keeps everything open and asks nothing more.
  boxes.QueueAnswers({vt::kIdCancel});
  EXPECT_FALSE(Frame().SaveAllModified());
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].request.text.find("Graph 1"), std::string::npos);
  // No to both: the frame may close.
  boxes.Clear();
  boxes.QueueAnswers({vt::kIdNo, vt::kIdNo});
  EXPECT_TRUE(Frame().SaveAllModified());
  EXPECT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(app_->GetGraphDocuments().size(), 2u);
}

TEST_F(GraphFrameTest, HostAnswersFromTheApplication) {
  // The settings record's display defaults reach a window made after they changed; a window
  // already open keeps its own.
  StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* before = OpenGraph();
  ASSERT_NE(before, nullptr);
  SDisplayDefaults& s = app_->m_settings->m_displayDefaults;
  s.gridColor = 0x02102030;
  s.backColor = 0x02405060;
  s.tagDisplay = 2;
  s.waveThick = 5;
  s.cursorDisp = 1;
  s.cursorTrans = 1;
  s.cellValue = 1;
  CVantrelDoc* after = OpenGraph();
  ASSERT_NE(after, nullptr);
  const CGVantrelDoc* d = after->GetGadgetDocument();
  EXPECT_EQ(d->m_gridColour, 0x02102030u);
  EXPECT_EQ(d->m_backColour, 0x02405060u);
  EXPECT_EQ(d->m_tagMode, 2);
  EXPECT_EQ(d->m_traceThickness, 5);
  EXPECT_EQ(d->m_cursorValuesShown, 0);
  EXPECT_EQ(d->m_cursorTransparency, 0);
  EXPECT_EQ(d->m_sheetPadding, 0);
  EXPECT_EQ(before->GetGadgetDocument()->m_traceThickness, 1);
  EXPECT_EQ(before->GetGadgetDocument()->m_gridColour, 0x025E5E5Eu);

  // The conversion folder is the settings' one; the selected channel reaches the property
  // pane's list document.
  app_->SetConversionFolder(root_ + "/out");
  EXPECT_EQ(app_->GetConversionFolder(), root_ + "/out");
  EXPECT_EQ(app_->m_settings->m_dataCnvFolder, root_ + "/out");
  EXPECT_EQ(app_->GetMainWindow(), Frame().GetSafeHwnd());
  EXPECT_EQ(app_->GetGraphStore(), app_->m_graphManager.get());
}

TEST_F(GraphFrameTest, StorageDialogIsRefusedWhileAGraphWindowIsOpen) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  // (A graph window never saved asks at its close: not saved.)
  vt::MessageBoxCapture boxes(vt::kIdNo);
  bool opened = false;
  vt::OnNextDialog(163, [&](vt::DialogWindow& window) {
    opened = true;
    window.EndDialog(2);
  });
  CVTDataStorage* storage = app_->m_currentStorage;
  app_->OnManagementArea();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].request.text.find("10112"), std::string::npos);
  EXPECT_FALSE(opened);
  // Nothing else happened: the storage stays open and current.
  EXPECT_EQ(app_->m_currentStorage, storage);
  EXPECT_TRUE(storage->IsOpen());
  EXPECT_FALSE(app_->m_busy);

  // Once the window is closed, the dialog opens.
  doc->SetModifiedFlag(false);
  FrameOf(doc->GetViews()[0])->close();
  Settle();
  boxes.Clear();
  app_->OnManagementArea();
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_TRUE(opened);
}

// A gadget under a graph document that records the update hints the document sends.
class HintProbe : public CGGroup {
 public:
  explicit HintProbe(CGCore* parent) : CGGroup(parent, 0, 0, 0, 0, 1, 1) {}
  void OnUpdate(int hint, void* data) override {
    hints.push_back(hint);
    CGGroup::OnUpdate(hint, data);
  }
  std::vector<int> hints;
};

// What the list document announced, with whether the new zone was already in force.
class CodeLog : public CObserver {
 public:
  void Update(int code) override {
    codes.push_back(code);
    zoneApplied.push_back(SharedTimeZone::Instance().Record().DaylightBias == -60);
  }
  std::vector<int> codes;
  std::vector<bool> zoneApplied;
};

TEST_F(GraphFrameTest, DstChangeRefreshesTheCatalogueListsAndEveryGraphWindow) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* docs[2] = {OpenGraph(), OpenGraph()};
  std::vector<HintProbe*> probes;
  for (CVantrelDoc* doc : docs) {
    ASSERT_NE(doc, nullptr);
    probes.push_back(new HintProbe(doc->GetGadgetDocument()));
  }
  CodeLog log;
  Frame().ListDoc().Attach(&log);
  // Cancel: the rule, the lists and the windows are left alone.
  vt::OnNextDialog(CDlgDstConfig::kTemplateId, [](vt::DialogWindow& w) { w.EndDialog(2); });
  app_->OnDstSetting();
  EXPECT_TRUE(log.codes.empty());
  for (HintProbe* p : probes) EXPECT_TRUE(p->hints.empty());

  vt::OnNextDialog(CDlgDstConfig::kTemplateId, [&](vt::DialogWindow& window) {
    CGVTDstConfigRoot* root = dynamic_cast<CDlgDstConfig&>(window).m_root;
    auto set = [&](int id, int v) { static_cast<CGPrimitive*>(root->FindById(id))->SetValue(v); };
    set(CGVTDstConfigRoot::kTypeId, 2);
    set(CGVTDstConfigRoot::kStartMonthId, 2);
    set(CGVTDstConfigRoot::kEndMonthId, 9);
    dynamic_cast<CDlgDstConfig&>(window).ValidateAndEnd();
  });
  app_->OnDstSetting();
  Frame().ListDoc().Detach(&log);
  EXPECT_EQ(log.codes, (std::vector<int>{LIST_NOTIFY_CHANGED, LIST_NOTIFY_CURRENT}));
  EXPECT_EQ(log.zoneApplied, (std::vector<bool>{true, true}));
  for (HintProbe* p : probes) EXPECT_EQ(p->hints, std::vector<int>{HINT_DAYLIGHT_SAVING});
}

}  // namespace
}  // namespace graph_frame_test
