// The Y-axis strip: the arrangements' fractions, the columns and their widths, the content
// width, the view that keeps column 0 at its right edge and never cuts a column's title, and the
// print extent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gui/RecordingDc.h"
#include "trend/testing/PaintedAxisTitles.h"
#include "trend/tests/TrendPanelEnv.h"

namespace {

using YAxisStripTest = trend_test::PanelEnv;

SNgAxisSetting Axis(double lo, double hi) {
  SNgAxisSetting r;
  r.shown = 1, r.labelMode = 2, r.scaleMinimum = lo, r.scaleMaximum = hi;
  return r;
}

// Four overlapping axes named LongTag-101[bar] .. LongTag-104[bar]: the first three on 0-2500
// (label width 4, 57-pixel columns), the fourth, the leftmost column, on 0-250 (label width 3,
// 50 pixels): 226 pixels of content.
std::vector<SNgAxisSetting> TitledAxes() {
  std::vector<SNgAxisSetting> records;
  for (int i = 0; i < 4; ++i) {
    SNgAxisSetting r = Axis(0, i == 3 ? 250 : 2500);
    std::snprintf(r.name, sizeof r.name, "LongTag-%d", 101 + i);
    std::memcpy(r.unit, "bar", 4);
    records.push_back(r);
  }
  return records;
}

}  // namespace

TEST_F(YAxisStripTest, ArrangementsSetTheFractions) {
  struct Case {
    int layout, visible;
    double tops[3], bottoms[3];
  } cases[] = {
      {AXIS_SLIDING, 3, {0.05, 0.025, 0}, {1.0, 0.975, 0.95}},
      {AXIS_AUTO, 3, {0, 0.95 / 3 + 0.025, 2 * (0.95 / 3 + 0.025)}, {0.95 / 3, 2 * 0.95 / 3 + 0.025, 1.0}},
      {AXIS_FULL, 3, {0, 0, 0}, {1, 1, 1}},
  };
  std::vector<SNgAxisSetting> records(3, Axis(0, 100));
  for (const Case& c : cases) {
    manager->SetAxes(records.data(), 3);
    manager->SetLayout(c.layout);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(manager->GetAxis(i)->m_currentTop, c.tops[i], 1e-9) << c.layout << " " << i;
      EXPECT_NEAR(manager->GetAxis(i)->m_currentBottom, c.bottoms[i], 1e-9) << c.layout << " " << i;
      EXPECT_EQ(manager->GetAxis(i)->m_dragMode, 0);
    }
  }
  // Twenty axes: a step of 0.3 / 19, every axis 70 percent of the band high.
  std::vector<SNgAxisSetting> twenty(20, Axis(0, 100));
  manager->SetAxes(twenty.data(), 20);
  manager->SetLayout(AXIS_SLIDING);
  EXPECT_NEAR(manager->GetAxis(0)->m_currentTop, 0.3, 1e-9);
  EXPECT_NEAR(manager->GetAxis(19)->m_currentBottom - manager->GetAxis(19)->m_currentTop, 0.7, 1e-9);
  // The free arrangement takes the stored places and lets the axes be dragged.
  twenty[0].upperPosition = 80, twenty[0].lowerPosition = 30;
  manager->SetAxes(twenty.data(), 20);
  manager->SetLayout(AXIS_FREE);
  EXPECT_NEAR(manager->GetAxis(0)->m_currentTop, 0.2, 1e-9);
  EXPECT_NEAR(manager->GetAxis(0)->m_currentBottom, 0.7, 1e-9);
  EXPECT_EQ(manager->GetAxis(0)->m_dragMode, 1);
  // No visible axis, and a value outside the four: nothing divides by zero, nothing moves.
  manager->SetAxes(nullptr, 0);
  manager->SetLayout(AXIS_AUTO);
  manager->SetLayout(7);
  EXPECT_EQ(manager->m_layout, 7);
  EXPECT_EQ(manager->GetAxis(0)->m_dragMode, 0);
}

TEST_F(YAxisStripTest, OverlappingAxesStandInColumnsSizedByTheirLabels) {
  panel->LayoutTree();                                         // gives the manager its band
  SNgAxisSetting records[2] = {Axis(-1, 1), Axis(0, 100000)};  // label widths 4 and 6
  manager->SetAxes(records, 2);
  manager->SetLayout(AXIS_FULL);
  EXPECT_EQ(manager->GetContentWidth(), 133);
  EXPECT_EQ(manager->GetAxis(0)->m_column, 0);
  EXPECT_EQ(manager->GetAxis(1)->m_column, 1);
  EXPECT_EQ(manager->GetAxis(1)->Rect().left, 0);
  EXPECT_EQ(manager->GetAxis(1)->Rect().Width(), 71);
  EXPECT_EQ(manager->GetAxis(0)->Rect().left, 71);
  EXPECT_EQ(manager->GetAxis(0)->Rect().Width(), 57);
  EXPECT_EQ(manager->GetAxis(0)->Rect().top, manager->m_bandTop);

  manager->SetLayout(AXIS_AUTO);  // no overlap: one column as wide as the wider label
  EXPECT_EQ(manager->GetContentWidth(), 71 + 5);
  EXPECT_EQ(manager->GetAxis(1)->m_column, 0);
  EXPECT_EQ(manager->GetAxis(0)->Rect().Width(), 71);

  manager->SetAxes(nullptr, 0);
  EXPECT_EQ(manager->GetContentWidth(), 5);
}

TEST_F(YAxisStripTest, EachAxisTakesTheLowestColumnNoEarlierAxisOverlaps) {
  panel->LayoutTree();
  // Free places, in percent of the band from its bottom: upper, lower.
  struct Place {
    int upper, lower;
    bool shown;
    int column;
  } places[] = {
      {100, 50, true, 0},   // the first stands in column 0
      {60, 0, true, 1},     // overlaps it: column 1
      {40, 0, true, 0},     // below the first: column 0 again, under an overlap in column 1
      {100, 0, false, -1},  // hidden: no column, and takes none
      {100, 0, true, 2},    // overlaps columns 0 and 1: the lowest free one
      {55, 45, true, 3},    // overlaps an axis in each of 0, 1 and 2: a column above the hidden one
  };
  std::vector<SNgAxisSetting> records;
  for (const Place& p : places) {
    SNgAxisSetting r = Axis(0, 100);
    r.upperPosition = p.upper, r.lowerPosition = p.lower, r.shown = p.shown;
    records.push_back(r);
  }
  manager->SetAxes(records.data(), int(records.size()));
  manager->SetLayout(AXIS_FREE);
  manager->GetContentWidth();
  for (int i = 0; i < int(records.size()); ++i)
    EXPECT_EQ(manager->GetAxis(i)->m_column, places[i].column) << i;
}

TEST_F(YAxisStripTest, TheViewKeepsColumnZeroAtItsRightEdge) {
  std::vector<SNgAxisSetting> records(4, Axis(0, 100));
  manager->SetAxes(records.data(), 4);
  manager->SetLayout(AXIS_FULL);  // four columns of 50 pixels
  // Views that start at a column's edge (a view cutting a column's title would take it whole).
  panel->m_strip->SetBounds(0, 0, 105, 500);
  panel->LayoutTree();
  CGNgYAxisScreen* screen = panel->m_strip->Screen();
  const int N = manager->GetContentWidth();
  ASSERT_EQ(N, 205);
  EXPECT_EQ(panel->m_strip->Rect().Width(), 105);
  EXPECT_EQ(screen->m_scrollX, N - 105);  // the column next to the plot shows
  EXPECT_TRUE(panel->m_strip->m_horizontalBar->GetStyle() & GSTYLE_VISIBLE);
  panel->m_strip->SetBounds(0, 0, 155, 500);  // a wider view
  panel->LayoutTree();
  EXPECT_EQ(screen->m_scrollX, N - 155);
}

// The strip's own width (200 for a new group) may end inside a column. Its title stands left of
// its labels, so that column would show without a name: the strip then shows the column whole,
// as a printed page does, and keeps its own width for the group. A cut that leaves the title in
// view keeps the width. Every title of a column in view is painted, none of them cut, and the
// strip paints its whole area.
TEST_F(YAxisStripTest, TheLeftmostColumnInViewKeepsItsTitle) {
  root->SetBounds(0, 0, 1000, 500);
  const std::vector<SNgAxisSetting> records = TitledAxes();
  manager->SetAxes(records.data(), 4);
  manager->SetLayout(AXIS_FULL);
  struct Case {
    int own, shown;
  } cases[] = {
      {200, 226},  // 26 pixels of the leftmost column out of view: its title with them
      {222, 222},  // 4 pixels out: the title (7 pixels in) stays in view
      {170, 170},  // the title of the column at 50 ends the view's room exactly
      {169, 176},  // one pixel more cuts it
      {50, 62},    // within column 0: the column alone
  };
  CGNgYAxisScreen* screen = panel->m_strip->Screen();
  for (const Case& c : cases) {
    const std::string what = "own width " + std::to_string(c.own);
    panel->SetStripWidth(c.own);
    for (int i = 0; i < 2; ++i) panel->LayoutTree();
    ASSERT_EQ(manager->GetContentWidth(), 226);
    EXPECT_EQ(panel->m_strip->Rect().Width(), c.shown) << what;
    EXPECT_EQ(panel->GetStripWidth(), c.own) << what;
    EXPECT_EQ(screen->m_scrollX, 226 - c.shown) << what;
    const std::vector<std::string> titles = vt_test::PaintedAxisTitles(manager, what);
    for (int i = 0; i < 4; ++i) {
      if (manager->GetAxis(i)->Rect().right <= screen->m_scrollX) continue;  // wholly scrolled out
      const std::string title = "LongTag-" + std::to_string(101 + i) + "[bar]";
      EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << what << ": " << title;
    }
  }
  // Painted over a colour of its own, the strip leaves none of it.
  vt::Rect strip;
  panel->m_strip->GetAbsoluteRect(&strip);
  vt::RecordingDc dc(strip.right + 10, strip.bottom + 10);
  constexpr vt::ColorRef kBeneath = 0x00FF00FF;
  dc.FillSolidRect(vt::Rect{0, 0, strip.right + 10, strip.bottom + 10}, kBeneath);
  panel->Paint(&dc);
  int beneath = 0;
  for (int y = strip.top; y < strip.bottom; ++y)
    for (int x = strip.left; x < strip.right; ++x) beneath += (dc.GetPixel(x, y) & 0xFFFFFF) == kBeneath;
  EXPECT_EQ(beneath, 0);
}

// The splitter dragged narrower into a title leaves that column out of view (reachable by
// scrolling) rather than springing back; dragged wider into one, it shows the column whole.
TEST_F(YAxisStripTest, DraggedIntoATitleTheStripShowsWholeColumns) {
  const std::vector<SNgAxisSetting> records = TitledAxes();
  manager->SetAxes(records.data(), 4);
  manager->SetLayout(AXIS_FULL);
  panel->SetStripWidth(226);
  for (int i = 0; i < 2; ++i) panel->LayoutTree();
  struct Step {
    int dragTo, shown, own;
  } steps[] = {{200, 176, 176}, {150, 119, 119}, {130, 176, 130}, {224, 224, 224}};
  for (const Step& s : steps) {
    DragStripTo(s.dragTo);
    EXPECT_EQ(panel->m_strip->Rect().Width(), s.shown) << s.dragTo;
    EXPECT_EQ(panel->GetStripWidth(), s.own) << s.dragTo;
  }
}

TEST_F(YAxisStripTest, PrintExtentReachesTheLimitColumn) {
  panel->LayoutTree();
  std::vector<SNgAxisSetting> records(3, Axis(0, 100));  // label width 3: 50-pixel columns
  manager->SetAxes(records.data(), 3);
  manager->SetLayout(AXIS_FULL);
  panel->LayoutTree();
  manager->m_printBandTop = 0, manager->m_printBandHeight = 600;
  manager->m_printColumnLimit = 1;
  int width = 0, limit = 0;
  manager->GetPrintExtent(2, &width, &limit);
  // Per column: (3 + 2) x 7 x 2 + 5 x 2 = 80 before the axis, 12 after it; axes 10 wide.
  EXPECT_EQ(manager->GetAxis(2)->PrintRect(), (vt::Rect{80, 0, 90, 600}));
  EXPECT_EQ(manager->GetAxis(1)->PrintRect().left, 80 + 12 + 80);
  EXPECT_EQ(limit, 172 + 10);
  // The screen's gap of 5 after column 0, at the print scale.
  EXPECT_EQ(width, 172 + 92 + 10 + 5 * 2);
  manager->m_printColumnLimit = -1;
  manager->GetPrintExtent(2, &width, &limit);
  EXPECT_EQ(limit, 0);
}
