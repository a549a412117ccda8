// The plot's horizontal grid lines come from the selected Y axis and from every shown axis that
// stands in its column, and from no other axis.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui/RecordingDc.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgYAxisManager.h"
#include "trend/tests/GraphTestEnv.h"

namespace {

class GridAxesTest : public trend_test::GraphEnv {};

TEST_F(GridAxesTest, TheSelectedAxisAndTheShownOnesInItsColumnDrawTheGrid) {
  // Four axes whose scales put their grid lines on different rows.
  SNgAxisSetting records[4];
  const double tops[4] = {100, 30, 70, 45};
  for (int i = 0; i < 4; ++i) {
    records[i].shown = 1;
    records[i].scaleMinimum = 0;
    records[i].scaleMaximum = tops[i];
  }
  manager->SetAxes(records, 4);
  graph->LayoutTree();
  CGNgGraphScreen* screen = graph->m_screen;
  auto plot = [&] {
    vt::RecordingDc dc(800, 400);
    screen->Draw(&dc);
    std::vector<vt::ColorRef> pixels;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 800; ++x) pixels.push_back(dc.Pixels().GetPixel(x, y));
    return pixels;
  };
  struct Case {
    const char* what;
    int columns[4];
    bool hidden[4];
    int selected;
    bool draws[4];  // whether each axis's lines are on the plot
  } cases[] = {
      {"each in its own column", {0, 1, 2, 3}, {}, 1, {false, true, false, false}},
      {"two in the selected one's column", {0, 1, 0, 2}, {}, 0, {true, false, true, false}},
      {"the selected one shares no column", {1, 0, 0, 0}, {}, 0, {true, false, false, false}},
      {"a hidden one in the column",
       {0, 0, 0, 1},
       {false, false, true, false},
       1,
       {true, true, false, false}},
      {"none selected", {0, 0, 0, 0}, {}, -1, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen->m_selectedAxis = c.selected;
    for (int i = 0; i < 4; ++i) {
      manager->GetAxis(i)->m_column = c.columns[i];
      manager->GetAxis(i)->SetStyle(c.hidden[i] ? 0 : 3);
    }
    const std::vector<vt::ColorRef> all = plot();
    // An axis draws lines when the plot changes as it alone is hidden (a hidden axis draws none,
    // and the others of the selected one's column draw theirs with the selected one hidden).
    for (int i = 0; i < 4; ++i) {
      if (c.hidden[i]) continue;
      manager->GetAxis(i)->SetStyle(0);
      EXPECT_EQ(plot() != all, c.draws[i]) << "axis " << i;
      manager->GetAxis(i)->SetStyle(3);
    }
  }
}

}  // namespace
