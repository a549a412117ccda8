// A picture of the program while a graph window that takes a display group of many operator
// messages is asked for every mark before they are all loaded: the progress window stands over the
// disabled main window with a caption of its own ("Loading data…", never the program's bare name)
// and its bar drawn, while the graph window that is loading waits to paint. Runs only when VT_SCREENSHOT_DIR
// names the folder for the pictures (xvfb_dialogs.sh runs it under a virtual X server); skipped otherwise.
#include "GraphFrameFixture.h"
#include "app/tests/ScreenshotTest.h"
#include "document/LongWait.h"
#include "document/ui/CDlgProgressbar.h"
#include "document/ui/WaitProgressWindow.h"
#include "platform/gui/qt/HostWidget.h"

namespace graph_frame_test {
namespace {

class LoadWaitScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {};

// The program's progress window, pictured on the screen at its fifth step (or as it hides, for a
// wait shorter than that).
class PicturedWaitWindow : public vt_ui::WaitProgressWindow {
 public:
  PicturedWaitWindow(std::function<vt::WindowHandle()> parent, std::function<void()> picture)
      : vt_ui::WaitProgressWindow(std::move(parent)), picture_(std::move(picture)) {}
  void Show() override {
    vt_ui::WaitProgressWindow::Show();
    ++shows;
    if (Window()) title = Window()->GetWindowText();
  }
  void Step() override {
    vt_ui::WaitProgressWindow::Step();
    if (++steps == 5) Picture();
  }
  void Hide() override {
    Picture();
    vt_ui::WaitProgressWindow::Hide();
  }
  void Picture() {
    if (pictured) return;
    pictured = true;
    picture_();
    barPainted = false;
    const vt::Rect client = Window()->GetClientRect();
    for (QWidget* w : QApplication::allWidgets())
      if (auto* host = dynamic_cast<vt::HostWidget*>(w);
          host && host->isVisible() && host->width() == client.Width() && host->height() == client.Height())
        barPainted = CountColours(host->FrontImage()) > 2;
  }
  int shows = 0, steps = 0;
  bool pictured = false, barPainted = false;
  std::string title;

 private:
  std::function<void()> picture_;
};

TEST_F(LoadWaitScreenshotTest, TheProgressWindowStandsOverTheProgramWhileAGraphWindowLoads) {
  recgen::NewerFile m = TwoTraceRecording(1, 3600);
  recgen::NewerGroup g;
  g.number = 1, g.name = "Boiler", g.places[0] = 1, g.places[1] = 2;
  m.groups = {g};
  constexpr int kMessages = 200000;
  m.messages.reserve(kMessages);
  for (int i = 0; i < kMessages; ++i) {
    recgen::NewerMessage x;
    x.serial = uint32_t(i + 1);
    x.dataNo = 1 + int64_t(i) * 3600 / kMessages;
    x.groupMask = 0x1;
    x.user = "operator";
    x.text = "Valve " + std::to_string(i) + " checked by the shift";
    m.messages.push_back(std::move(x));
  }
  StoreRecording(m, "MANY.DAE");
  ShowFrameOverTheScreen();

  PicturedWaitWindow wait([this] { return Frame().GetSafeHwnd(); },
                          [this] { EXPECT_TRUE(SaveScreen("load_wait_progress.png")); });
  vt::WaitProgress* previous = vt::SetWaitProgress(&wait);
  // The window shows at once here (past a millisecond), so that the picture does not depend on the
  // machine's speed or on how much of the load the first paint's turns left.
  const auto threshold = vt::SetLongWaitThreshold(std::chrono::milliseconds(1));
  auto* doc = static_cast<CVantrelDoc*>(app_->GetGraphTemplate()->OpenNewDocument());
  ASSERT_NE(doc, nullptr);
  doc->SetTitle("Graph 1");
  vt::SVantrelGroupEntry e;
  e.keys = {{store_test::RecordingGuid(1).ToText(), 1, 1}, {store_test::RecordingGuid(1).ToText(), 2, 1}};
  e.messageGroups = {{store_test::RecordingGuid(1).ToText(), 1}};
  const bool added = doc->GetGadgetDocument()->AddGroups({e}, std::nullopt, std::nullopt);
  // The messages' marks load after the window's first paint in turns of the event loop; what
  // needs every mark before the last turn (a mark list, a search) waits for the rest under the wait.
  // The request comes as soon as the window has painted and the first turn has made marks, never
  // after a time: turns of a few messages each, of which the few event-loop turns until then run
  // a few hundred at most, leave the rest for the request on a machine of any speed.
  const auto turn = CGVantrelDoc::SetMarksTurn({std::chrono::steady_clock::duration::zero(), 10});
  CGVantrelMarkDataManager* marks = doc->GetGadgetDocument()->GetLoadedMarks();
  EXPECT_TRUE(vt::PumpUntil([&] { return marks->GetFirstChild() != nullptr; }, 30000))
      << "the window painted and the marks' load began";
  CGVantrelDoc::SetMarksTurn(turn);
  EXPECT_TRUE(marks->HasPendingLoads()) << "nothing left to wait for";
  doc->GetGadgetDocument()->GetMarkDataManager();
  vt::PumpUntil([&] { return wait.shows >= 1; }, 30000);
  vt::SetLongWaitThreshold(threshold);
  vt::SetWaitProgress(previous);
  ASSERT_TRUE(added);
  doc->SetModifiedFlag(false);
  EXPECT_EQ(wait.shows, 1);
  EXPECT_TRUE(wait.pictured);
  EXPECT_EQ(wait.title, "Loading data…");
  EXPECT_TRUE(wait.barPainted) << "the progress window was drawn while the thread was busy";
  Show();
  EXPECT_TRUE(SaveScreen("load_wait_after.png"));
}

}  // namespace
}  // namespace graph_frame_test
