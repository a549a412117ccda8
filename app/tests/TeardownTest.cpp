// Taking graph windows down in every state they can be in: the program's exit with graph windows
// of every view open, with the end of the session arriving in a print and in a preview; a window
// closed while its print or preview runs (the job holds the view, so the window stays until the
// job ends); and a graph template that goes before the frames of its documents (as a tool that
// keeps its windows' area longer does), whose views must then hold nothing of the documents.
#include <signal.h>

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include "GraphFrameFixture.h"
#include "app/tests/ModalWatch.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "platform/gui/testing/PdfPrintTarget.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"

namespace graph_frame_test {
namespace {

enum : int { kPrint = 57607, kPrintPreview = 57609 };

class TeardownTest : public GraphFrameFixture<> {
 protected:
  // A graph window over three hours and a minute, printed at an hour a page: four pages. The
  // recording is stored first unless it is already.
  CVantrelDoc* OpenLongGraph(bool store = true) {
    if (store) StoreRecording(TwoTraceRecording(1, 3 * 3600 + 60), "LONG.DAE");
    CVantrelDoc* doc = OpenGraph();
    if (!doc) return nullptr;
    CGVantrelDoc* g = doc->GetGadgetDocument();
    vt::SPrintSettings settings = g->GetPrintSettings();
    settings.pageSpan = 1;
    settings.printedGroups[0] = 1;
    g->SetPrintSettings(settings);
    doc->SetModifiedFlag(false);
    QApplication::processEvents();
    return doc;
  }
  static CVantrelGraphView* GraphView(CVantrelDoc* doc) {
    return dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  }
};

TEST_F(TeardownTest, TheExitTakesDownGraphWindowsOfEveryView) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  ShowFrameOverTheScreen();
  ASSERT_NE(OpenGraph(), nullptr);
  ASSERT_NE(OpenGraph(), nullptr);
  // The second window shows its list and sheet views too.
  EXPECT_TRUE(RunCommand(ID_WINDOW_ALARM_MARK));
  EXPECT_TRUE(RunCommand(ID_WINDOW_SHEET));
  EXPECT_GE(Area()->subWindowList().size(), 4);
  app_->ExitInstance();
  app_.reset();
}

// A close asked while the job runs (a timer that fires between two printed pages) is refused;
// the print ends whole, and the window closes afterwards.
TEST_F(TeardownTest, AWindowStaysOpenWhileItsPrintRuns) {
  CVantrelDoc* doc = OpenLongGraph();
  ASSERT_NE(doc, nullptr);
  CVantrelGraphView* view = GraphView(doc);
  QPointer<vt::ChildFrame> frame = FrameOf(view);
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  dialogs.QueuePrint(vt::PrintRange::All);
  vt::MessageBoxCapture boxes(vt::kIdOk);
  int closes = 0;
  bool closed = true;
  QTimer::singleShot(0, [&] {
    ++closes;
    vt::MessageBoxCapture no(vt::kIdNo);  // a save question would be answered No
    closed = frame && frame->close();
  });
  ASSERT_TRUE(view->OnCommand(kPrint));
  EXPECT_EQ(closes, 1) << "the close came during the print";
  EXPECT_FALSE(closed);
  ASSERT_FALSE(frame.isNull());
  ASSERT_EQ(target.Files().size(), 1u);
  EXPECT_EQ(vt::PdfPathPoints(target.Files()[0]).size(), 4u);
  vt::MessageBoxCapture no(vt::kIdNo);
  frame->close();
  QApplication::processEvents();
  EXPECT_TRUE(app_->GetGraphDocuments().empty()) << "closed once the job has ended";
}

// The same in the preview: the close comes while the preview is shown, then the preview is shut.
TEST_F(TeardownTest, AWindowStaysOpenWhileItsPreviewIsShown) {
  CVantrelDoc* doc = OpenLongGraph();
  ASSERT_NE(doc, nullptr);
  CVantrelGraphView* view = GraphView(doc);
  QPointer<vt::ChildFrame> frame = FrameOf(view);
  vt::MessageBoxCapture boxes(vt::kIdOk);
  bool closed = true;
  // Looked for until it stands, however long a loaded machine takes to open it.
  vt_test::ModalWatch preview(
      "the print preview", [](QWidget*) { return true; },
      [&](QWidget* shown) {
        {
          vt::MessageBoxCapture no(vt::kIdNo);  // a save question would be answered No
          closed = frame && frame->close();
        }
        shown->close();
      },
      30000);
  ASSERT_TRUE(view->OnCommand(kPrintPreview));
  EXPECT_TRUE(preview.Seen());
  EXPECT_FALSE(closed);
  ASSERT_FALSE(frame.isNull());
  vt::MessageBoxCapture no(vt::kIdNo);
  frame->close();
  QApplication::processEvents();
  EXPECT_TRUE(app_->GetGraphDocuments().empty()) << "closed once the preview has ended";
}

// The end of the session (SIGTERM) in a print and in a preview: the job ends, then the program
// exits with the window still open.
TEST_F(TeardownTest, TheSessionsEndInAPrintOrAPreviewExitsCleanly) {
  bool stored = false;
  for (const int command : {kPrint, kPrintPreview}) {
    SCOPED_TRACE(command);
    const vt::QuitUndoneAtEnd quitUndone;  // each end quits the loop
    if (!app_) {
      app_ = std::make_unique<CVantrelApp>();
      ASSERT_TRUE(app_->InitInstance());
    }
    CVantrelDoc* doc = OpenLongGraph(!stored);
    stored = true;
    ASSERT_NE(doc, nullptr);
    vt_test::TempFolder dir;
    vt::PdfPrintTarget target(dir.path());
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueuePrint(vt::PrintRange::All);
    vt::MessageBoxCapture boxes(vt::kIdOk);
    // The signal comes as the job's first events are taken, and is heard before the job ends; the
    // timers go with this round, so that none of them reaches a later one or a later test.
    QObject round;
    QTimer::singleShot(0, &round, [] { raise(SIGTERM); });
    // The preview has no end of its own here: the session's end ends it (this is only a limit,
    // so that a session's end that never came fails the checks below instead of hanging).
    QTimer::singleShot(30000, &round, [] {
      if (QWidget* preview = QApplication::activeModalWidget()) preview->close();
    });
    ASSERT_TRUE(GraphView(doc)->OnCommand(command));
    EXPECT_TRUE(app_->m_sessionEnding) << "the end of the session came after the job";
    for (CVantrelDoc* d : app_->GetGraphDocuments()) d->SetModifiedFlag(false);
    app_->ExitInstance();
    app_.reset();
  }
}

// The graph template goes first, its documents with it, while their frames stay in the area:
// the views let go of their roots as the documents go and paint and close without them.
TEST_F(TeardownTest, AGraphTemplateThatGoesBeforeItsFramesLeavesTheirViewsNothing) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  auto area = std::make_unique<QMdiArea>();
  area->resize(900, 600);
  area->show();
  vt::MdiFrameMaker maker(area.get());
  auto graph = std::make_unique<vt::DocTemplate>(
      "Graph", [] { return std::make_unique<CVantrelDoc>(); },
      [] { return std::make_unique<CVantrelGraphView>(); });
  graph->SetFrameMaker(&maker);
  auto* doc = static_cast<CVantrelDoc*>(graph->OpenNewDocument());
  ASSERT_NE(doc, nullptr);
  vt::SVantrelGroupEntry e;
  e.keys = {{store_test::RecordingGuid(1).ToText(), 1, -1}, {store_test::RecordingGuid(1).ToText(), 2, -1}};
  ASSERT_TRUE(doc->GetGadgetDocument()->AddGroups({e}, std::nullopt, std::nullopt));
  doc->SetModifiedFlag(false);
  auto* view = GraphView(doc);
  vt::ChildFrame* frame = FrameOf(view);
  QApplication::processEvents();
  graph.reset();
  EXPECT_EQ(view->GetDocument(), nullptr);
  EXPECT_EQ(view->GetRoot(), nullptr);
  frame->GetViewWidget()->repaint();
  QApplication::processEvents();
  area.reset();
}

}  // namespace
}  // namespace graph_frame_test
