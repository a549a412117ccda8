// The Y-axis titles of a graph window in the real program: a recording of four channels tagged
// CH101..CH104 in bar, each on a scale of its own, opened at the strip's first width. Every
// axis wholly in the strip's view shows its whole title, the first axis's too, and no title is
// drawn past the view, measured in the fonts the program draws them with. Runs only when
// VT_SCREENSHOT_DIR names the folder for the pictures (xvfb_dialogs.sh runs it under a virtual X
// server); skipped otherwise.
#include <algorithm>
#include <string>
#include <vector>

#include "GraphFrameFixture.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/gui/RecordingDc.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGNgYAxisManager.h"

namespace graph_frame_test {
namespace {

class AxisTitleScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {};

TEST_F(AxisTitleScreenshotTest, TheFirstAxisShowsItsWholeTitle) {
  recgen::NewerFile m = FourAxisRecording();
  for (size_t i = 0; i < m.channels.size(); ++i) {
    m.channels[i].number = int16_t(101 + i);  // shown as CH101..CH104 by number or by tag
    m.channels[i].tag = "CH" + std::to_string(101 + i);
    m.channels[i].unit = "bar";
  }
  for (recgen::NewerGroup& g : m.groups)
    for (int16_t& place : g.places)
      if (place > 0) place = int16_t(place + 100);
  StoreRecording(m, "A.DAE");
  vt::MessageBoxCapture boxes(vt::kIdNo);  // nothing is saved at the close
  // Maximized, as the window opens, and as small as the window lets itself be made (about as
  // narrow as Window > Tile makes four): the strip narrows to the whole columns next to the plot.
  struct Case {
    const char* picture;
    bool maximized;
    int width, height;  // 0: as opened
  } cases[] = {
      {"axis_titles_maximized.png", true, 0, 0},
      {"axis_titles_restored.png", false, 0, 0},
      {"axis_titles_small_window.png", false, 420, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    CVantrelDoc* doc = OpenGraph(1, {101, 102, 103, 104});
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
    ASSERT_NE(view, nullptr);
    if (c.maximized) FrameOf(view)->showMaximized();
    if (c.width) FrameOf(view)->resize(c.width, c.height);
    Show();
    CGNgWaveform* panel = view->GetGraphRoot()->FindPanel();
    ASSERT_NE(panel, nullptr);
    CGNgYAxisManager* manager = panel->GetYAxisManager();
    ASSERT_NE(manager, nullptr);
    vt::Rect strip;
    ASSERT_TRUE(manager->GetVisibleRect(&strip));
    vt::RecordingDc dc(strip.right + 10, strip.bottom + 10);
    manager->Paint(&dc);
    std::vector<std::string> titles;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) {
      if (r.escapement == 0) continue;
      titles.push_back(r.text);
      ASSERT_TRUE(r.clip.has_value());
      // A title turned upwards stands left of its x by the height of its font.
      EXPECT_GE(r.points[0].x - r.fontHeight, r.clip->left) << r.text << " is cut";
      EXPECT_LE(r.points[0].x, r.clip->right) << r.text << " is cut";
    }
    int inView = 0;
    for (int i = 0; i < 4; ++i) {
      vt::Rect a;
      manager->GetAxis(i)->GetAbsoluteRect(&a);
      if (a.left < strip.left || a.right > strip.right) continue;  // not wholly in view
      ++inView;
      const std::string title = "CH" + std::to_string(101 + i) + "[bar]";
      EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title << " is missing";
    }
    EXPECT_GE(inView, 1);
    EXPECT_TRUE(SaveScreen(c.picture));
    doc->SetModifiedFlag(false);
    FrameOf(view)->close();
    Show();
  }
}

}  // namespace
}  // namespace graph_frame_test
