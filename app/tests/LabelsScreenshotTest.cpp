// Pictures of graph windows where texts crowd: a recording with recorder messages and a mark,
// zoomed out to the whole recording with the notes open and the cursor's value boxes shown, and
// three graph windows side by side after Window > Tile. Runs only when VT_SCREENSHOT_DIR names
// the folder for the pictures (xvfb_dialogs.sh runs it under a virtual X server).
#include <cstring>

#include "GraphFrameFixture.h"
#include "app/AppMessages.h"
#include "app/tests/ScreenshotTest.h"
#include "document/CGVantrelMarkData.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/MessageDelivery.h"

namespace graph_frame_test {
namespace {

class LabelsScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {
 protected:
  void FillScreen() {
    Frame().Widget()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    Show();
  }
  void ShowWhole(CVantrelDoc* doc) {
    CGVantrelDoc* d = doc->GetGadgetDocument();
    PreciseTime start, end;
    d->GetCurrentGroup()->GetChannel(0)->GetDataRange(&start, &end);
    d->ShowRange(start, end);
  }
};

// Four messages a few seconds apart in group 1: zoomed out their marks share a few columns.
recgen::NewerFile RecordingWithMessages() {
  recgen::NewerFile m = TwoTraceRecording(1, 3600);
  const char* texts[] = {"burner start", "valve open", "pressure high", "operator check"};
  for (int i = 0; i < 4; ++i) {
    recgen::NewerMessage msg;
    const int64_t ms = store_test::kBaseMs + (1500 + 8 * i) * 1000LL;
    msg.inputTime = recgen::NewerTime::At(int32_t(ms / 1000), 0);
    msg.dataNo = 1501 + 8 * i, msg.groupMask = 0x1, msg.text = texts[i], msg.user = "op";
    msg.serial = uint32_t(i + 1), msg.number = uint16_t(i + 1);
    m.messages.push_back(msg);
  }
  return m;
}

TEST_F(LabelsScreenshotTest, ZoomedOutWithOpenNotesAndValueBoxes) {
  StoreRecording(RecordingWithMessages(), "M.DAE");
  FillScreen();
  CVantrelDoc* doc = OpenGraph();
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
