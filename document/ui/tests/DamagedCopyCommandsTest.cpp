// What hands a graph window's values on out of it (a print of each view, the preview, a copy from
// the graph or the sheet, the statistics' figures) when a stored copy it shows was damaged on the
// disk after its import: the window shows the copy on the word that it is sound (the import's in
// the importing process, the index's in a later one), and each command first has the copy checked
// whole, tells 10212 on damage and hands on nothing; a sound copy's values leave as before. The
// wait for the check shows a progress window whose Cancel ends it without a word. A list or sheet
// shown alone asks for the background check after its first paint too, and the statistics let
// their figures go when damage is found after they were shown. A trend conversion of a damaged
// copy is told in the same one word, and what a window drew before the damage was found is read
// again at once, without values.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <optional>

#include "document/testing/DocumentFixture.h"
#undef slots
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>

#include "document/LongWait.h"
#include "document/TrendConversion.h"
#include "document/testing/RecordingGraphWindowHost.h"
#include "document/ui/CDlgCalculate.h"
#include "document/ui/CDlgCursorControl.h"
#include "document/ui/CDlgDataConvert.h"
#include "document/ui/CDlgProgressbar.h"
#include "document/ui/CGVTListScreenAlarm.h"
#include "document/ui/CGVTListScreenMark.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CGVantrelListRoot.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/CVantrelViewBase.h"
#include "document/ui/TrendConversionCommand.h"
#include "document/ui/WholeCheckWait.h"
#include "document/ui/testing/SkinnedRootMaster.h"
#include "gadget/sheet/CGSkSDigitals.h"
#include "platform/base/FileSystem.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/ChildFrame.h"
#include "platform/gui/testing/FakeDesktop.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "platform/gui/testing/PdfPrintTarget.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"
#include "recorder/DataBlockVerdicts.h"
#include "store/StoredFileCheck.h"
#include "testing/TempFolder.h"
#include "tools/recgen/NewerRecorderFile.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgWaveform.h"

namespace document_test {
namespace {

enum : int { kPrint = 57607, kPreview = 57609 };

int Count10212(const vt::MessageBoxCapture& boxes) {
  int n = 0;
  for (const auto& b : boxes.Boxes()) n += b.request.text.find("10212") != std::string::npos;
  return n;
}

// Holds the check's thread with a request of its own until released (at the latest when it goes).
class CheckThreadHold {
 public:
  CheckThreadHold() {
    std::shared_future<void> released = release_.get_future().share();
    vt::StoredFileCheck::Request({}, {}, [released] { released.wait(); });
  }
  ~CheckThreadHold() {
    Release();
    vt::StoredFileCheck::WaitUntilIdle();
  }
  void Release() {
    if (!released_) release_.set_value();
    released_ = true;
  }

 private:
  std::promise<void> release_;
  bool released_ = false;
};

class DamagedCopyCommandsTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    dialog_test::EnsureSkinnedRootMaster();
    previousDesktop_ = vt::InstallDesktop(desktop);
    area.resize(1000, 700);
    for (vt::DocTemplate* t : {&graph, &list, &sheet, &sheetAlone, &listAlone}) t->SetFrameMaker(&maker);
    statistics = std::make_unique<CDlgCalculate>(0);
    cursor = std::make_unique<CDlgCursorControl>(0);
    host.statisticsWindow = statistics->GetSafeHwnd();
    host.cursorWindow = cursor->GetSafeHwnd();
    statistics->ShowWindow(true);
    cursor->ShowWindow(true);
  }
  void TearDown() override {
    CloseAll();
    statistics.reset();
    cursor.reset();
    vt::InstallDesktop(previousDesktop_);
    DocumentTest::TearDown();
  }

  // Every window closes without asking to save.
  void CloseAll() {
    for (vt::ChildFrame* f : vt::ChildFrame::FramesFrontToBack(&area)) {
      if (auto* d = dynamic_cast<CVantrelDoc*>(f->GetView()->GetDocument())) d->SetModifiedFlag(false);
      f->close();
    }
    QApplication::processEvents();
  }

  // Recording id stored, damaged when asked, and shown on the word that it is sound.
  std::string StoreCopy(uint32_t id, bool damaged, bool importingProcess) {
    return StoreVouchedCopy(RecordingFile(id, 1, 600, kBaseMs, 1000), "R" + std::to_string(id) + ".DAE",
                            damaged, importingProcess);
  }

  // A window over both channels of the recording in group 0, cursors set, made by t (its first
  // view); not painted while the area is hidden. With a display group, the channels are shown in
  // it and the marks of its messages with them.
  CVantrelDoc* Open(vt::DocTemplate& t, uint32_t id, int displayGroup = -1) {
    auto* doc = static_cast<CVantrelDoc*>(t.OpenNewDocument());
    if (!doc) return nullptr;
    vt::SVantrelGroupEntry e;
    e.keys = {{RecordingGuid(id).ToText(), 1, displayGroup}, {RecordingGuid(id).ToText(), 2, displayGroup}};
    if (displayGroup > 0) e.messageGroups = {{RecordingGuid(id).ToText(), displayGroup}};
    CGVantrelDoc* g = doc->GetGadgetDocument();
    if (!g->AddGroups({e}, MsTime(kBaseMs + 10000), MsTime(kBaseMs + 20000))) return nullptr;
    g->UpdatePrintGroups();
    vt::SPrintSettings settings = g->GetPrintSettings();
    settings.printedGroups[0] = 1;
    g->SetPrintSettings(settings);
    doc->SetModifiedFlag(false);
    QApplication::processEvents();
    return doc;
  }

  // What the commands of the table use.
 public:
  std::shared_ptr<vt::FakeDesktop> desktop = std::make_shared<vt::FakeDesktop>();
  RecordingGraphWindowHost host;
  QMdiArea area;
  vt::MdiFrameMaker maker{&area};
  vt::DocTemplate graph{"Graph", [] { return std::make_unique<CVantrelDoc>(); },
                        [] { return std::make_unique<CVantrelGraphView>(); }};
  vt::DocTemplate list{"Graph", nullptr, [] { return std::make_unique<CVantrelListView>(); }};
  vt::DocTemplate sheet{"Graph", nullptr, [] { return std::make_unique<CVantrelSheetView>(); }};
  vt::DocTemplate sheetAlone{"Graph", [] { return std::make_unique<CVantrelDoc>(); },
                             [] { return std::make_unique<CVantrelSheetView>(); }};
  vt::DocTemplate listAlone{"Graph", [] { return std::make_unique<CVantrelDoc>(); },
                            [] { return std::make_unique<CVantrelListView>(); }};
  std::unique_ptr<CDlgCalculate> statistics;
  std::unique_ptr<CDlgCursorControl> cursor;

 private:
  std::shared_ptr<vt::Desktop> previousDesktop_;
};

// A command of a window: runs it and answers whether it handed values on (a printed file, a
// preview shown, the clipboard filled, a figure shown).
struct Command {
  const char* name;
  std::function<bool(DamagedCopyCommandsTest& t, CVantrelDoc* doc)> run;
};

vt::View* ViewOf(vt::DocTemplate& t, CVantrelDoc* doc) { return t.CreateFrame(doc); }

// The samples with a value the trace buffers of a graph panel hold.
int TraceValues(CGNgWaveform* panel) {
  int shown = 0;
  CGNgDataManager* buffers = panel->m_graph->m_screen->m_dataManager;
  for (int i = 0; i < buffers->GetBufferCount(); ++i) {
    const CGNgDataBuff* b = buffers->GetBuffer(i);
    for (int64_t k = 0; k < b->StoredCount(); ++k) shown += NgFirstState(b->m_status[size_t(k)]) == NGS_VALUE;
  }
  return shown;
}

// The lines of the cursor window with a value at either cursor.
int CursorValues(CDlgCursorControl& cursor) {
  int shown = 0;
  CGVTCursorControl* control = cursor.GetRoot()->Control();
  for (int line = 0; line < control->m_sheet->m_lineCount; ++line)
    shown += control->m_valueA->Status(line) == 0 || control->m_valueB->Status(line) == 0;
  return shown;
}

// The figures the statistics window shows.
int StatisticsFigures(CDlgCalculate& statistics) {
  int shown = 0;
  CGVTCalculate* calc = statistics.GetRoot()->Calculate();
  for (CGSDigitals* column : calc->m_columns)
    for (int line = 0; line < calc->m_lineCount; ++line) shown += column->Status(line) != 3;
  return shown;
}

bool Prints(vt::View* view) {
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  dialogs.QueuePrint(vt::PrintRange::All);
  EXPECT_TRUE(view->OnCommand(kPrint));
  return !target.Files().empty();
}

const Command kCommands[] = {
    {"print of the graph", [](auto&, CVantrelDoc* doc) { return Prints(doc->GetViews()[0]); }},
    {"print of the alarm list", [](auto& t, CVantrelDoc* doc) { return Prints(ViewOf(t.list, doc)); }},
    {"print of the sheet", [](auto& t, CVantrelDoc* doc) { return Prints(ViewOf(t.sheet, doc)); }},
    {"print preview",
     [](auto&, CVantrelDoc* doc) {
       vt_test::TempFolder dir;
       vt::PdfPrintTarget target(dir.path());
       bool shown = false;
       QTimer closer;
       QObject::connect(&closer, &QTimer::timeout, [&] {
         if (auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
           shown = true;
           preview->reject();
         }
       });
       closer.start(10);
       EXPECT_TRUE(doc->GetViews()[0]->OnCommand(kPreview));
       return shown;
     }},
    {"copy of the graph",
     [](auto& t, CVantrelDoc* doc) {
       EXPECT_TRUE(doc->GetViews()[0]->OnCommand(vt_ui::ID_COPY_CLIPBOARD));
       return t.desktop->clipboardBitmap != nullptr;
     }},
    {"copy of the sheet",
     [](auto& t, CVantrelDoc* doc) {
       EXPECT_TRUE(ViewOf(t.sheet, doc)->OnCommand(vt_ui::ID_COPY_CLIPBOARD));
       return t.desktop->clipboardText.has_value();
     }},
    {"statistics",
     [](auto& t, CVantrelDoc* doc) {
       t.statistics->SetDocument(doc->GetGadgetDocument());
       CGVTCalculate* calc = t.statistics->GetRoot()->Calculate();
       EXPECT_EQ(calc->m_lineCount, 2);
       return StatisticsFigures(*t.statistics) > 0;
     }},
};

TEST_F(DamagedCopyCommandsTest, EachCommandChecksTheCopyWholeAndHandsOnNothingOfADamagedOne) {
  area.show();
  uint32_t id = 1;
  for (const bool importingProcess : {true, false})
    for (const bool damaged : {true, false})
      for (const Command& command : kCommands) {
        SCOPED_TRACE(std::string(command.name) + (damaged ? ", damaged copy" : ", sound copy") +
                     (importingProcess ? ", importing process" : ", later process"));
        const std::string path = StoreCopy(++id, damaged, importingProcess);
        vt::MessageBoxCapture boxes(vt::kIdOk);
        // The window's first paint asks for the background check, which has not spoken yet when
        // the command comes.
        CheckThreadHold hold;
        CVantrelDoc* doc = Open(graph, id);
        ASSERT_NE(doc, nullptr);
        desktop->clipboardText.reset();
        desktop->clipboardBitmap.reset();
        ASSERT_FALSE(vt::StoredFileCheck::VerdictKnown(path)) << "shown on the word alone";
        hold.Release();
        const bool handedOn = command.run(*this, doc);
        EXPECT_EQ(handedOn, !damaged);
        EXPECT_EQ(Count10212(boxes), damaged ? 1 : 0);
        EXPECT_EQ(vt::StoredFileCheck::KnownDamaged(path), damaged) << "the copy was checked whole";
        // The window's own word on the failed read is not told a second time.
        QApplication::processEvents();
        EXPECT_EQ(Count10212(boxes), damaged ? 1 : 0);
        CloseAll();
      }
}

TEST_F(DamagedCopyCommandsTest, TheWaitForTheCheckShowsItsProgressWindowAndCancelHandsOnNothing) {
  const std::string path = StoreCopy(1, true, false);
  // The check's thread is held by an earlier request until the wait was cancelled.
  CheckThreadHold hold;
  CVantrelDoc* doc = Open(graph, 1);
  ASSERT_NE(doc, nullptr);
  const auto before = vt::SetLongWaitThreshold(std::chrono::milliseconds(50));
  bool shown = false;
  QTimer cancel;
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    if (CDlgProgressbar* window = vt_ui::WholeCheckWaitWindow(); window && window->m_shown) {
      shown = true;
      window->PressCancel();
    }
  });
  cancel.start(10);
  vt::MessageBoxCapture boxes(vt::kIdOk);
  EXPECT_FALSE(Prints(doc->GetViews()[0]));
  cancel.stop();
  EXPECT_TRUE(shown);
  EXPECT_EQ(vt_ui::WholeCheckWaitWindow(), nullptr);
  EXPECT_EQ(Count10212(boxes), 0) << "a cancelled wait tells nothing";
  hold.Release();
  vt::StoredFileCheck::WaitUntilIdle();
  vt::SetLongWaitThreshold(before);
  // The check went on: the next command learns the verdict at once.
  EXPECT_TRUE(vt::StoredFileCheck::KnownDamaged(path));
  EXPECT_FALSE(Prints(doc->GetViews()[0]));
  EXPECT_EQ(Count10212(boxes), 1);
}

TEST_F(DamagedCopyCommandsTest, AListOrSheetShownAloneHasItsCopiesCheckedAfterItsFirstPaint) {
  area.show();
  uint32_t id = 1;
  for (vt::DocTemplate* alone : {&sheetAlone, &listAlone}) {
    SCOPED_TRACE(alone == &sheetAlone ? "sheet" : "list");
    const std::string path = StoreCopy(++id, true, false);
    vt::MessageBoxCapture boxes(vt::kIdOk);
    CVantrelDoc* doc = Open(*alone, id);
    ASSERT_NE(doc, nullptr);
    auto* frame = dynamic_cast<vt::ChildFrame*>(doc->GetViews()[0]->GetFrame());
    ASSERT_NE(frame, nullptr);
    frame->resize(800, 500);
    // The check's word comes to the window through the event loop.
    EXPECT_TRUE(vt::PumpUntil([&] { return Count10212(boxes) > 0; }, 30000));
    EXPECT_TRUE(vt::StoredFileCheck::KnownDamaged(path));
    QApplication::processEvents();
    EXPECT_EQ(Count10212(boxes), 1);
    CloseAll();
  }
}

// The tool windows follow the active graph window; damage found in a window in the back neither
// empties their figures nor binds them to that window, damage in the window followed empties the
// statistics' figures.
TEST_F(DamagedCopyCommandsTest, TheStatisticsLetTheirFiguresGoWhenTheCheckFindsDamageAfterThem) {
  const std::string followedPath = StoreCopy(1, false, true);
  CVantrelDoc* followed = Open(graph, 1);
  const std::string backPath = StoreCopy(2, false, true);
  CVantrelDoc* back = Open(graph, 2);
  ASSERT_TRUE(followed && back);
  CGVantrelDoc* d = followed->GetGadgetDocument();
  d->AttachRepeaters();
  statistics->SetDocument(d);
  CGVTCalculate* calc = statistics->GetRoot()->Calculate();
  ASSERT_EQ(calc->m_lineCount, 2);
  ASSERT_EQ(calc->m_columns[0]->Status(0), 0);
  auto figuresShown = [&] { return StatisticsFigures(*statistics); };
  const int before = figuresShown();
  // A copy's verdict turns to damage (what a later check of it learns) and the check's callback
  // tells its window.
  vt::MessageBoxCapture boxes(vt::kIdOk);
  for (const auto& [doc, path] : {std::pair{back, backPath}, std::pair{followed, followedPath}}) {
    SCOPED_TRACE(doc == back ? "window in the back" : "window followed");
    vt::FileStamp now;
    ASSERT_TRUE(vt::GetFileStamp(path, now));
    vt::DataBlockVerdicts::Keep(now, false);
    doc->GetGadgetDocument()->NoteShownFileDamage();
    QApplication::processEvents();
    EXPECT_EQ(cursor->GetRoot()->Control()->GetDocument(), d);
    EXPECT_EQ(calc->GetDocument(), d);
    EXPECT_EQ(figuresShown(), doc == back ? before : 0);
  }
  EXPECT_EQ(Count10212(boxes), 2) << "each window told its own";
}

// A trend conversion of a window over a copy damaged after its import writes nothing and fails,
// and the user is told once, in the window's word (10212): a conversion's own 10218 after it
// would read as a second failure. So whether the whole check finds the damage on the way or the
// window told it before, or while the conversion's dialog was open; a sound copy converts
// without a word.
TEST_F(DamagedCopyCommandsTest, AConversionOfADamagedCopyIsToldOnceInTheWindowsWord) {
  struct Case {
    const char* name;
    bool damaged, windowToldFirst, windowToldInDialog;
  } const cases[] = {{"sound copy", false, false, false},
                     {"damaged copy found by the conversion", true, false, false},
                     {"damaged copy the window told first", true, true, false},
                     {"damaged copy the window told while the dialog was open", true, false, true}};
  uint32_t id = 1;
  // One output folder for every case: the dialog remembers the folder it wrote to and makes it
  // again when it is gone, so a folder per case would be made anew by the next case's dialog.
  vt_test::TempFolder out;
  for (const bool importingProcess : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (importingProcess ? ", importing process" : ", later process"));
      const std::string path = StoreCopy(++id, c.damaged, importingProcess);
      vt::MessageBoxCapture boxes(vt::kIdOk);
      std::optional<CheckThreadHold> hold(std::in_place);
      CVantrelDoc* doc = Open(graph, id);
      ASSERT_NE(doc, nullptr);
      CGVantrelDoc* g = doc->GetGadgetDocument();
      auto windowTells = [&] {
        hold.reset();
        g->CheckShownFilesLater();
        ASSERT_TRUE(vt::PumpUntil([&] { return Count10212(boxes) == 1; }, 30000));
      };
      if (c.windowToldFirst) windowTells();
      const std::string file = out.path() + "/trend" + std::to_string(id) + ".xls";
      vt::OnNextDialog(CDlgDataConvert::kTemplateId, [&](vt::DialogWindow& d) {
        if (c.windowToldInDialog) windowTells();
        auto& dialog = static_cast<CDlgDataConvert&>(d);
        static_cast<CGPrimitive*>(dialog.m_root->FindById(CGVTDataConvertRoot::kPathId))->SetText(file);
        dialog.Accept();
      });
      std::atomic<bool> ended{false};
      ASSERT_TRUE(vt::ConvertTrend(*g, false, nullptr, 0, [&] { ended = true; }));
      ASSERT_TRUE(vt::PumpUntil([&] { return ended.load(); }, 20000));
      // What the conversion posted as it ended (its word among them) has run.
      ASSERT_TRUE(vt::RunPostedCalls());
      EXPECT_EQ(g->GetConversion()->Result(), c.damaged ? int(vt::kConvertFailed) : int(vt::kConvertOk));
      g->WaitForConvertThread();
      EXPECT_EQ(vt::FileExists(file), !c.damaged);
      // The background check speaks after the conversion: its word is not told once more.
      hold.reset();
      g->CheckShownFilesLater();
      vt::StoredFileCheck::WaitUntilIdle();
      ASSERT_TRUE(vt::RunPostedCalls());
      std::vector<std::string> texts;
      for (const auto& b : boxes.Boxes())
        texts.push_back(b.request.text.substr(0, b.request.text.find('\n')));
      EXPECT_EQ(texts, c.damaged ? std::vector<std::string>(c.windowToldFirst || c.windowToldInDialog ? 2 : 1,
                                                            "E10212")
                                 : std::vector<std::string>{});
      CloseAll();
    }
}

// A window painted from a copy on the word that it is sound, then the background check's verdict
// that the copy is damaged: at once the trace is read again over the range shown and shows no
// value, as a window opened on the damaged copy shows it, and the cursor window followed reads
// no value at the cursors; a repaint finds nothing of the damaged copy cached.
TEST_F(DamagedCopyCommandsTest, AWindowDrawnBeforeTheDamageWasFoundShowsNoValueOfItAfterwards) {
  area.show();
  const std::string path = StoreCopy(1, true, true);
  CVantrelDoc* doc = Open(graph, 1);
  ASSERT_NE(doc, nullptr);
  CGVantrelDoc* d = doc->GetGadgetDocument();
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  auto* frame = dynamic_cast<vt::ChildFrame*>(view->GetFrame());
  ASSERT_NE(frame, nullptr);
  frame->resize(800, 500);
  d->AttachRepeaters();
  cursor->GetRoot()->Control()->OnUpdate(HINT_CURSOR_B, d);
  CGNgWaveform* panel = view->GetGraphRoot()->FindPanel();
  ASSERT_NE(panel, nullptr);
  // Values the trace buffers and the cursor window hold now.
  auto valuesShown = [&] {
    frame->grab();
    return TraceValues(panel) + CursorValues(*cursor);
  };
  ASSERT_GT(valuesShown(), 10) << "drawn on the word";
  const int drawn = valuesShown();
  ASSERT_EQ(valuesShown(), drawn) << "a paint of the same range reads the same";
  vt::MessageBoxCapture boxes(vt::kIdOk);
  vt::FileStamp now;
  ASSERT_TRUE(vt::GetFileStamp(path, now));
  vt::DataBlockVerdicts::Keep(now, false);
  d->NoteShownFileDamage();
  QApplication::processEvents();
  EXPECT_EQ(valuesShown(), 0);
  EXPECT_EQ(Count10212(boxes), 1);
}

// Every window over a copy found damaged after they showed it: the trace of each graph window
// over the recording, the cursor window's values and the
// statistics' figures let the copy's values go; the alarm and mark lists keep their rows, which
// the index gave and a window opened on the damaged copy shows too, under the word each window
// tells once.
TEST_F(DamagedCopyCommandsTest, EveryWindowOfACopyFoundDamagedLetsItsValuesGo) {
  area.show();
  recgen::NewerFile model = RecordingFile(1, 1, 600, kBaseMs, 1000);
  store_test::AddGroupOneMessages(&model, 600, 5, 100);
  for (int i = 0; i < 4; ++i) {
    recgen::NewerAlarm a;
    a.channel = int16_t(1 + i % 2);
    a.time = model.records[size_t(20 + i)].time;
    a.dataNo = 21 + i;
    model.alarms.push_back(a);
  }
  const std::string path = StoreVouchedCopy(model, "R1.DAE", false, true);
  CVantrelDoc* first = Open(graph, 1, 1);
  CVantrelDoc* second = Open(graph, 1, 1);
  ASSERT_TRUE(first && second);
  CGVantrelDoc* d = first->GetGadgetDocument();
  std::vector<vt::View*> graphViews = {first->GetViews()[0], second->GetViews()[0]};
  auto* lists = static_cast<CVantrelListView*>(ViewOf(list, first));
  ASSERT_NE(lists, nullptr);
  for (vt::View* v : {graphViews[0], graphViews[1], static_cast<vt::View*>(lists)})
    if (auto* frame = dynamic_cast<vt::ChildFrame*>(v->GetFrame())) frame->resize(800, 500);
  d->AttachRepeaters();
  statistics->SetDocument(d);
  cursor->GetRoot()->Control()->OnUpdate(HINT_CURSOR_B, d);
  auto traces = [&] {
    std::vector<int> shown;
    for (vt::View* v : graphViews) {
      dynamic_cast<vt::ChildFrame*>(v->GetFrame())->grab();
      shown.push_back(TraceValues(static_cast<CVantrelGraphView*>(v)->GetGraphRoot()->FindPanel()));
    }
    return shown;
  };
  for (const int shown : traces()) ASSERT_GT(shown, 10) << "drawn on the word";
  ASSERT_GT(CursorValues(*cursor), 0);
  ASSERT_GT(StatisticsFigures(*statistics), 0);
  CGVantrelListRoot* root = lists->GetListRoot();
  ASSERT_EQ(root->GetAlarmScreen()->GetRowCount(), 4);
  ASSERT_EQ(root->GetMarkScreen()->GetRowCount(), 5);
  // The copy's verdict turns to damage (what a later check of it learns) and the check's callback
  // tells each window.
  vt::MessageBoxCapture boxes(vt::kIdOk);
  vt::FileStamp now;
  ASSERT_TRUE(vt::GetFileStamp(path, now));
  vt::DataBlockVerdicts::Keep(now, false);
  for (CVantrelDoc* doc : {first, second}) doc->GetGadgetDocument()->NoteShownFileDamage();
  QApplication::processEvents();
  EXPECT_EQ(traces(), std::vector<int>(graphViews.size(), 0));
  EXPECT_EQ(CursorValues(*cursor), 0);
  EXPECT_EQ(StatisticsFigures(*statistics), 0);
  EXPECT_EQ(root->GetAlarmScreen()->GetRowCount(), 4);
  EXPECT_EQ(root->GetMarkScreen()->GetRowCount(), 5);
  EXPECT_EQ(Count10212(boxes), 2);
}

// A print under way when the copy is found damaged, between its pages: the job ends with the
// window's one word and leaves no file, rather than a file whose later pages lack the values the
// earlier ones show; the same print of a sound copy runs to its end.
TEST_F(DamagedCopyCommandsTest, APrintUnderWayWhenTheCopyIsFoundDamagedLeavesNoFile) {
  area.show();
  uint32_t id = 1;
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "found damaged between the pages" : "sound");
    const std::string path = StoreCopy(++id, false, true);
    CVantrelDoc* doc = Open(sheetAlone, id);
    ASSERT_NE(doc, nullptr);
    CGVantrelDoc* d = doc->GetGadgetDocument();
    // The copy passes the command's check; its verdict turns to damage (what a later check of it
    // learns) while the second page goes out.
    vt::FileStamp stamp;
    ASSERT_TRUE(vt::GetFileStamp(path, stamp));
    vt::MessageBoxCapture boxes(vt::kIdOk);
    vt_test::TempFolder dir;
    vt::PdfPrintTarget target(dir.path());
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueuePrint(vt::PrintRange::All);
    int pagesSeen = 0;
    QTimer between;
    QObject::connect(&between, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal->objectName() != QStringLiteral("dialog.printing") || ++pagesSeen != 2) return;
      if (damaged) {
        vt::DataBlockVerdicts::Keep(stamp, false);
        d->NoteShownFileDamage();
      }
    });
    between.start(0);
    EXPECT_TRUE(doc->GetViews()[0]->OnCommand(kPrint));
    between.stop();
    ASSERT_GE(pagesSeen, 2) << "a print of several pages";
    ASSERT_EQ(target.Files().size(), 1u);
    EXPECT_EQ(vt::FileExists(target.Files()[0]), !damaged);
    QApplication::processEvents();
    EXPECT_EQ(Count10212(boxes), damaged ? 1 : 0);
    CloseAll();
  }
}

// A print preview open when the copy is found damaged shows its page drawn again at once, as the
// page is drawn when the user turns back to it: without the copy's values.
TEST_F(DamagedCopyCommandsTest, APreviewOpenWhenTheCopyIsFoundDamagedShowsItsPageWithoutItsValues) {
  area.show();
  const std::string path = StoreCopy(1, false, true);
  CVantrelDoc* doc = Open(sheetAlone, 1);
  ASSERT_NE(doc, nullptr);
  CGVantrelDoc* d = doc->GetGadgetDocument();
  vt::FileStamp stamp;
  ASSERT_TRUE(vt::GetFileStamp(path, stamp));
  vt::MessageBoxCapture boxes(vt::kIdOk);
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  QImage drawn, afterVerdict, turnedBack;
  QTimer inPreview;
  QObject::connect(&inPreview, &QTimer::timeout, [&] {
    auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!preview || preview->objectName() != QStringLiteral("dialog.preview")) return;
    inPreview.stop();
    auto* picture = preview->findChild<QLabel*>(QStringLiteral("preview.picture"));
    auto shown = [&] { return picture->pixmap().toImage(); };
    drawn = shown();
    vt::DataBlockVerdicts::Keep(stamp, false);
    d->NoteShownFileDamage();
    QApplication::processEvents();
    afterVerdict = shown();
    preview->findChild<QPushButton*>(QStringLiteral("preview.next"))->click();
    preview->findChild<QPushButton*>(QStringLiteral("preview.prev"))->click();
    turnedBack = shown();
    preview->reject();
  });
  inPreview.start(10);
  EXPECT_TRUE(doc->GetViews()[0]->OnCommand(kPreview));
  ASSERT_FALSE(drawn.isNull());
  ASSERT_NE(drawn, turnedBack) << "the page turned back to is drawn without the values";
  EXPECT_EQ(afterVerdict, turnedBack);
  EXPECT_EQ(Count10212(boxes), 1);
}

}  // namespace
}  // namespace document_test
