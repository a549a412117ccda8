// Pictures of graph windows where texts crowd: a recording with recorder messages and a mark,
// zoomed out to the whole recording with the notes open and the cursor's value boxes shown;
// forty messages and two marks of the user's at 10 min a division, before and after a user's
// flag is Shift-clicked to the front, and a printed page of them with their notes open; and
// three graph windows side by side after Window > Tile. Runs only when VT_SCREENSHOT_DIR names
// the folder for the pictures (xvfb_dialogs.sh runs it under a virtual X server).
#include <QTest>
#include <cstring>
#include <string>

#include "GraphFrameFixture.h"
#include "app/AppMessages.h"
#include "app/tests/ScreenshotTest.h"
#include "document/CGVantrelMarkData.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/MessageDelivery.h"
#include "platform/gui/testing/PdfPrintTarget.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"
#include "trend/CGNgMark.h"
#include "trend/CGNgMarkNote.h"
#include "trend/CGNgWaveform.h"

namespace graph_frame_test {
namespace {

class LabelsScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {
 protected:
  void FillScreen() {
    Frame().Widget()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    Show();
  }
  // A graph window over the recording's two channels that also shows the messages the
  // recorder wrote to its first display group.
  CVantrelDoc* OpenGraphWithMessages() {
    auto* doc = static_cast<CVantrelDoc*>(app_->GetGraphTemplate()->OpenNewDocument());
    if (!doc) return nullptr;
    vt::SVantrelGroupEntry e;
    const std::string batch = store_test::RecordingGuid(1).ToText();
    e.keys = {{batch, 1, -1}, {batch, 2, -1}};
    e.messageGroups = {{batch, 1}};
    if (!doc->GetGadgetDocument()->AddGroups({e}, std::nullopt, std::nullopt)) return nullptr;
    doc->SetModifiedFlag(false);
    return doc;
  }
  // The graph window painted again by the window system once its traces are read, so the
  // picture shows what the graph now holds.
  static void Repaint(CVantrelGraphView* view) {
    Show();
    FrameOf(view)->GetViewWidget()->repaint();
    Show();
  }
  void ShowWhole(CVantrelDoc* doc) {
    CGVantrelDoc* d = doc->GetGadgetDocument();
    PreciseTime start, end;
    d->GetCurrentGroup()->GetChannel(0)->GetDataRange(&start, &end);
    d->ShowRange(start, end);
  }
};

// A recorder message of group 1 by "op" at the given second of the recording, numbered n.
void AddMessage(recgen::NewerFile& m, int64_t second, const std::string& text, int n) {
  recgen::NewerMessage msg;
  const int64_t ms = store_test::kBaseMs + second * 1000LL;
  msg.inputTime = recgen::NewerTime::At(int32_t(ms / 1000), 0);
  msg.dataNo = 1 + second, msg.groupMask = 0x1, msg.text = text, msg.user = "op";
  msg.serial = uint32_t(n), msg.number = uint16_t(n);
  m.messages.push_back(msg);
}

// Four messages a few seconds apart in group 1: zoomed out their marks share a few columns.
recgen::NewerFile RecordingWithMessages() {
  recgen::NewerFile m = TwoTraceRecording(1, 3600);
  const char* texts[] = {"burner start", "valve open", "pressure high", "operator check"};
  for (int i = 0; i < 4; ++i) AddMessage(m, 1500 + 8 * i, texts[i], i + 1);
  return m;
}

TEST_F(LabelsScreenshotTest, ZoomedOutWithOpenNotesAndValueBoxes) {
  StoreRecording(RecordingWithMessages(), "M.DAE");
  FillScreen();
  CVantrelDoc* doc = OpenGraphWithMessages();
  ASSERT_NE(doc, nullptr);
  FrameOf(doc->GetViews()[0])->showMaximized();
  CGVantrelDoc* d = doc->GetGadgetDocument();
  // A mark of the user's beside the messages, then every note opened.
  SNgMarkData user;
  user.markKind = 1, user.colour = 0x0000C000;
  PreciseTime start, end;
  d->GetCurrentGroup()->GetChannel(0)->GetDataRange(&start, &end);
  user.time = PreciseTime::AddSeconds(start, 1520);
  std::strcpy(user.label, "check");
  user.noteCount = 1, user.note.kind = 1, user.note.position = 50, user.note.value = 0.5;
  std::strcpy(user.note.title, "Inspection");
  std::strcpy(user.note.comment, "flame looked unsteady");
  d->AppendMark(user);
  int count = 0;
  const SNgMarkData* marks = nullptr;
  d->GetMarkDataManager()->GetNgMarks(0, &count, &marks);
  // Every mark the group holds gets its note opened.
  for (int i = 0; i < count; ++i) {
    SNgMarkData r = marks[i];
    r.note.kind = 1;
    d->UpdateMark(r);
  }
  d->SetCursors(store_test::MsTime(store_test::kBaseMs + 1490000),
                store_test::MsTime(store_test::kBaseMs + 1490000));
  ShowWhole(doc);
  Show();
  EXPECT_TRUE(SaveScreen("graph_notes_zoomed_out.png"));
}

// Forty recorder messages over three hours, bunched 25 to 45 seconds apart with some twenty
// minutes between the bunches: at 10 min a division the flags of a bunch share a few columns.
recgen::NewerFile RecordingWithManyMessages() {
  recgen::NewerFile m = TwoTraceRecording(1, 3 * 3600);
  // Scales that hold the three hours' values (they grow with the record).
  m.channels[0].rawLow = m.channels[0].rawHigh = 0;
  m.channels[0].spanLow = 0, m.channels[0].spanHigh = 12000;
  m.channels[1].spanLow = -1200000000, m.channels[1].spanHigh = 0;
  int64_t at = 300;
  for (int i = 0; i < 40; ++i) {
    at += i % 5 == 0 ? 1100 : 25 + 10 * (i % 3);
    AddMessage(m, at, "step " + std::to_string(i + 1) + " reached", i + 1);
  }
  return m;
}

TEST_F(LabelsScreenshotTest, CrowdedFlagsAtTenMinutesADivision) {
  StoreRecording(RecordingWithManyMessages(), "MM.DAE");
  FillScreen();
  CVantrelDoc* doc = OpenGraphWithMessages();
  ASSERT_NE(doc, nullptr);
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  FrameOf(view)->showMaximized();
  CGVantrelDoc* d = doc->GetGadgetDocument();
  PreciseTime start, end;
  d->GetCurrentGroup()->GetChannel(0)->GetDataRange(&start, &end);
  const char* labels[] = {"check", "valve"};
  const double at[] = {8990, 10110};
  for (int i = 0; i < 2; ++i) {
    SNgMarkData user;
    user.markKind = MARK_FLAG_RIGHT, user.colour = 0x0000A000, user.groupMask = 1;
    user.time = PreciseTime::AddSeconds(start, at[i]);
    std::strcpy(user.label, labels[i]);
    d->AppendMark(user);
  }
  Show();
  for (int guard = 0; d->GetTimeScale() < 600000 && guard < 30; ++guard)
    ASSERT_TRUE(view->OnCommand(32881));  // TimeAxis > Zoom out
  ASSERT_EQ(d->GetTimeScale(), 600000);
  Repaint(view);
  EXPECT_TRUE(SaveScreen("graph_flags_10min.png"));

  // Shift-click on the top of the first user's mark line, where its flag is left out.
  CGNgWaveform* panel = view->GetGraphRoot()->FindPanel();
  ASSERT_NE(panel, nullptr);
  CGNgMarkManager* marks = panel->m_graph->m_marks;
  // Every open note that is drawn lies whole inside the graph screen, which clips it.
  vt::Rect screen;
  ASSERT_TRUE(panel->m_graph->m_screen->GetVisibleRect(&screen));
  int notesDrawn = 0;
  for (CGCore* c = marks->GetFirstChild(); c; c = marks->NextChild(c))
    for (CGCore* n = c->GetFirstChild(); n; n = c->NextChild(n)) {
      if (!IsKindOfClass(n, GCLASS(CGNgMarkNote))) continue;
      auto* note = static_cast<CGNgMarkNote*>(n);
      if (note->m_state == 0 || note->m_crowded || !note->HasEffectiveStyle(GSTYLE_VISIBLE)) continue;
      vt::Rect box;
      note->GetAbsoluteRect(&box);
      EXPECT_TRUE(box.left >= screen.left && box.right <= screen.right) << note->m_title << " drawn cut";
      ++notesDrawn;
    }
  EXPECT_GT(notesDrawn, 0);
  // A press goes to the front one of the marks whose flags take it there: a flag drawn, or a flag
  // left out (the messages' flags crowd over the users' too). The click goes to a user's mark
  // left out, where it is that one, at the height where it was looked for.
  auto takes = [&](const CGNgMark* mark, vt::Point p) {
    for (CGCore* c = marks->GetFirstChild(); c; c = marks->NextChild(c))
      if (IsKindOfClass(c, GCLASS(CGNgMark)) && static_cast<CGNgMark*>(c)->FlagContains(p)) return c == mark;
    return false;
  };
  CGNgMark* user = nullptr;
  vt::Point place;
  for (CGCore* c = marks->GetFirstChild(); c && !user; c = marks->NextChild(c)) {
    auto* mark = static_cast<CGNgMark*>(c);
    if (mark->m_label != "check" && mark->m_label != "valve") continue;
    if (mark->m_label == "check") {
      EXPECT_TRUE(mark->m_crowded);
    }
    if (!mark->m_crowded) continue;
    const vt::Rect r = mark->Rect();
    for (int x = r.right - 1; x >= r.left && !user; --x)
      if (takes(mark, vt::Point{x, r.top + 2})) user = mark, place = vt::Point{x, r.top + 2};
  }
  ASSERT_NE(user, nullptr) << "no user's flag left out takes a press before the flags over it";
  const vt::Rect r = user->Rect();
  vt::Rect abs;
  user->GetAbsoluteRect(&abs);
  QTest::mouseClick(FrameOf(view)->GetViewWidget(), Qt::LeftButton, Qt::ShiftModifier,
                    QPoint(place.x + abs.left - r.left, place.y + abs.top - r.top));
  Repaint(view);
  EXPECT_FALSE(user->m_crowded) << user->m_label;
  EXPECT_TRUE(SaveScreen("graph_flags_10min_check_in_front.png"));
}

TEST_F(LabelsScreenshotTest, APrintedPageOfManyMessagesWithTheirNotesOpen) {
  StoreRecording(RecordingWithManyMessages(), "MM.DAE");
  FillScreen();
  CVantrelDoc* doc = OpenGraphWithMessages();
  ASSERT_NE(doc, nullptr);
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  FrameOf(view)->showMaximized();
  CGVantrelDoc* d = doc->GetGadgetDocument();
  d->m_graphName = "Graph 1";
  d->GetPrintSettings().pageSpan = 1;  // an hour a page
  int count = 0;
  const SNgMarkData* marks = nullptr;
  d->GetMarkDataManager()->GetNgMarks(0, &count, &marks);
  ASSERT_GE(count, 40);
  const std::vector<SNgMarkData> all(marks, marks + count);
  for (SNgMarkData r : all) {
    r.note.kind = 1;
    d->UpdateMark(r);
  }
  Show();
  vt_test::TempFolder printed;
  vt::PdfPrintTarget target(printed.path());
  vt::ScriptedCommonDialogs dialogs;
  dialogs.QueuePrint(vt::PrintRange::Pages, 1, 1);
  ASSERT_TRUE(view->OnCommand(57607));  // File > Print
  ASSERT_EQ(target.Files().size(), 1u);
  EXPECT_TRUE(vt::PdfFirstPageToPng(target.Files()[0], Out("printed_page_many_messages.png"), 100));
}

TEST_F(LabelsScreenshotTest, ThreeTiledGraphWindows) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  FillScreen();
  for (int i = 0; i < 3; ++i) {
    CVantrelDoc* doc = OpenGraph();
    ASSERT_NE(doc, nullptr);
    Show();
  }
  EXPECT_TRUE(Frame().Router().Execute(57651));  // Window > Tile
  Show();
  EXPECT_TRUE(SaveScreen("graph_windows_tiled.png"));
}

}  // namespace
}  // namespace graph_frame_test
