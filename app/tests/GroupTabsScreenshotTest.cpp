// The graph window's group tabs in the real program: for each set of group names every tab is
// wide enough for its title as measured in the font the tab draws it with, so no title is cut
// to dots; twenty groups G00..G19 are pictured. Runs only when VT_SCREENSHOT_DIR names the
// folder for the pictures (xvfb_dialogs.sh runs it under a virtual X server); skipped otherwise.
#include <string>
#include <vector>

#include "GraphFrameFixture.h"
#include "app/AppMessages.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "gadget/CGSkPageController.h"
#include "gadget/GPools.h"
#include "platform/gui/MessageDelivery.h"
#include "platform/gui/TextMeasurer.h"
#include "platform/gui/testing/MessageBoxCapture.h"

namespace graph_frame_test {
namespace {

class GroupTabsScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {};

TEST_F(GroupTabsScreenshotTest, EveryGroupTitleFitsItsTab) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  ShowFrameOverTheScreen();
  vt::MessageBoxCapture boxes(vt::kIdNo);  // nothing is saved at the close
  std::vector<std::string> twenty;
  for (int i = 0; i < 20; ++i) twenty.push_back((i < 10 ? "G0" : "G1") + std::to_string(i % 10));
  struct Case {
    const char* picture;  // null: none
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"group_tabs_twenty.png", twenty},
      {nullptr, {"GROUP 1", "GROUP 2", "LAST GROUP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.back());
    auto* doc = static_cast<CVantrelDoc*>(app_->GetGraphTemplate()->OpenNewDocument());
    ASSERT_NE(doc, nullptr);
    std::vector<vt::SVantrelGroupEntry> groups;
    for (const std::string& name : c.names) {
      vt::SVantrelGroupEntry e;
      e.name = name;
      e.keys.push_back({store_test::RecordingGuid(1).ToText(), 1, -1});
      groups.push_back(e);
    }
    ASSERT_TRUE(doc->GetGadgetDocument()->AddGroups(groups, std::nullopt, std::nullopt));
    doc->SetModifiedFlag(false);
    auto* view = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
    ASSERT_NE(view, nullptr);
    FrameOf(view)->showMaximized();
    Show();
    CGSkPageController* tabs = view->GetGraphRoot()->GetPageController();
    ASSERT_NE(tabs, nullptr);
    int pages = 0;
    for (CGCore* p = tabs->GetFirstChild(); p; p = tabs->NextChild(p)) {
      auto* page = dynamic_cast<CGTabPage*>(p);
      if (!page || !(page->GetStyle() & GSTYLE_VISIBLE)) continue;  // the groups not in use
      ++pages;
      ASSERT_NE(page->m_font, nullptr);
      const int text = vt::CurrentTextMeasurer().TextWidth(*page->m_font->GetFont(), page->m_title);
      // The tab keeps 3 pixels clear at each side and the active title's shadow is 1 to the right.
      EXPECT_LE(text + 6 + 1, page->m_tabWidth) << page->m_title;
    }
    EXPECT_EQ(pages, int(c.names.size()));
    if (c.picture) {
      EXPECT_TRUE(SaveScreen(c.picture));
    }
    FrameOf(view)->close();
    Show();
  }
}

}  // namespace
}  // namespace graph_frame_test
