// The trend panel as a screen reader reads it: the plot reads the cursors it draws, those whose
// times lie in its shown range, and each trace its values at them only. Each legend item reads
// the label the legend draws for its channel under the name kind set (the number, the tag, or
// both), in the channel legend and the axis legend alike, and nothing it does not draw (the
// traces read the name so too, as the cursors' value boxes draw it); an item scrolled out of the
// legend's view is told as drawn nowhere and takes no click, and one scrolled into it is shown.
// The marks read are the flags and notes drawn over the plot. Each Y axis, in the strip and in
// the axis legend, is told by one number, and each scale text reads its axis before its value;
// the small buttons of a hovered axis and of its zoom balloon are read exactly while drawn, as
// push buttons named by what a press does to which axis, and a press works them as a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "gadget/CGButton.h"
#include "gadget/GAccessible.h"
#include "platform/gui/RecordingDc.h"
#include "platform/gui/StringTable.h"
#include "recorder/ZoneTime.h"
#include "trend/CGGraphCursor.h"
#include "trend/CGNgCursorValue.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgLegendList.h"
#include "trend/CGNgLegendManager.h"
#include "trend/CGNgMark.h"
#include "trend/CGNgZoom.h"
#include "trend/CGXAxis.h"
#include "trend/MarkRecords.h"
#include "trend/NgAccessible.h"
#include "trend/NgHooks.h"
#include "trend/TrendTime.h"
#include "trend/tests/TrendPanelEnv.h"

namespace {

// A trace's channel: its name tells it before its values at the cursors.
std::string ChannelOf(const vt::AccessNode& trace) {
  return trace.value.empty() ? trace.name : trace.name.substr(0, trace.name.size() - trace.value.size() - 2);
}

// An axis heading's check box in the legend (a channel's item is a check box that folds nothing).
bool IsHeading(const vt::AccessNode& n) {
  return n.role == vt::AccessRole::CheckBox && (n.state & vt::kAccessExpandable);
}

class PanelAccessibleTest : public trend_test::PanelEnv {
 protected:
  void SetUp() override {
    PanelEnv::SetUp();
    InstallGadgetAccessible();
    InstallTrendAccessible();
    host->Resize(900, 500);  // the root takes the window's size
  }

  // n channels numbered "CH001"... and tagged "TAG1"..., in the legend of the mode.
  void BindTagged(int n, int mode) {
    Bind(n, 100);
    for (int i = 0; i < n; ++i) {
      channels[size_t(i)]->name = "CH00" + std::to_string(i + 1);
      channels[size_t(i)]->tag = "TAG" + std::to_string(i + 1);
      channels[size_t(i)]->shown = 1;
    }
    // The entries take the names as the records are set again.
    std::vector<SNgChannelSetting> records(static_cast<size_t>(n));
    for (SNgChannelSetting& r : records) r.shown = 1;
    for (int i = 0; i < n; ++i) records[size_t(i)].channelIndex = int16_t(i);
    SNgAxisSetting axis;
    axis.shown = 1, axis.legendFlag = 1, axis.scaleMinimum = 0, axis.scaleMaximum = 100;
    axis.unit[0] = 'V';
    panel->SetChannels(n, records.data(), 1, &axis);
    panel->m_graph->m_legend->SetStyle(GSTYLE_ACTIVE);  // shown, as the graph window shows it
    panel->m_graph->m_legend->SetMode(mode);
    panel->LayoutTree();
  }

  const vt::AccessNode* Find(const vt::AccessNode& node, vt::AccessRole role = vt::AccessRole::List) {
    if (node.role == role) return &node;
    for (const vt::AccessNode& c : node.children)
      if (const vt::AccessNode* l = Find(c, role)) return l;
    return nullptr;
  }

  // The channel nodes of the legend shown, in the order they are drawn from the top.
  std::vector<CGNgChannelNode*> ChannelNodes() {
    CGNgLegendList* legend = panel->m_graph->m_legend;
    vt::CGNgLegendManager* shown = legend->m_mode == LEGEND_AXIS
                                       ? static_cast<vt::CGNgLegendManager*>(legend->m_axisLegend)
                                       : static_cast<vt::CGNgLegendManager*>(legend->m_channelLegend);
    vt::CGNgLegendScreen* screen = shown->LegendScreen();
    std::vector<CGNgChannelNode*> nodes;
    for (CGTreeNode* top = screen->m_root->FirstTreeChild(); top; top = top->NextTreeSibling()) {
      if (IsKindOfClass(top, GCLASS(CGNgChannelNode))) nodes.push_back(static_cast<CGNgChannelNode*>(top));
      for (CGTreeNode* c = top->FirstTreeChild(); c; c = c->NextTreeSibling())
        nodes.push_back(static_cast<CGNgChannelNode*>(c));
    }
    return nodes;
  }

  // The panel described into tree, and the items of its legend (none, told, when it has none).
  std::vector<vt::AccessNode> DescribedItems(vt::AccessNode* tree) {
    DescribeAccessRoot(root, tree);
    const vt::AccessNode* list = Find(*tree);
    if (!list) {
      ADD_FAILURE() << "no legend";
      return {};
    }
    return Items(*list);
  }

  // The legend's items, without the axis headings' nodes.
  static std::vector<vt::AccessNode> Items(const vt::AccessNode& list) {
    std::vector<vt::AccessNode> items;
    std::copy_if(list.children.begin(), list.children.end(), std::back_inserter(items),
                 [](const vt::AccessNode& n) {
                   return n.role == vt::AccessRole::CheckBox && !(n.state & vt::kAccessExpandable);
                 });
    return items;
  }

  // Channels "CH001"... on the axes of the records, channel i on axis i, showing ten minutes.
  void BindAxes(const std::vector<SNgAxisSetting>& axes) {
    const int n = int(axes.size());
    Bind(n, 1000);
    manager->SetAxes(axes.data(), n);
    std::vector<SNgChannelSetting> records(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      channels[size_t(i)]->name = "CH00" + std::to_string(i + 1);
      channels[size_t(i)]->shown = 1;
      records[size_t(i)].shown = 1, records[size_t(i)].channelIndex = int16_t(i);
      records[size_t(i)].axisIndex = int16_t(i);
    }
    panel->SetChannels(n, records.data(), n, axes.data());
    panel->m_graph->m_legend->SetStyle(GSTYLE_ACTIVE);
    manager->SetLayout(AXIS_FULL);
    panel->SetVisibleRange(At(0), At(600));
    panel->LayoutTree();
  }

  // The texts the panel paints with their reference point inside r, without their padding blanks,
  // sorted.
  std::vector<std::string> PaintedIn(const vt::Rect& r) {
    vt::RecordingDc dc(900, 500);
    panel->Paint(&dc);
    std::vector<std::string> texts;
    for (const vt::DcRecord& t : dc.RecordsOf(vt::DcOp::TextOut)) {
      const size_t first = t.text.find_first_not_of(' ');
      const vt::Point p = t.points.at(0);
      if (first == std::string::npos || p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom)
        continue;
      texts.push_back(t.text.substr(first, t.text.find_last_not_of(' ') + 1 - first));
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  }

  // The cursors at 30 s and 50 s of the range from 20 s to 60 s, the panel laid out; then the value
  // boxes it paints on a w x h window, each as the name drawn before its "Val:" and the value
  // after it.
  std::vector<std::pair<std::string, std::string>> PaintedValueBoxes(int w, int h) {
    panel->SetVisibleRange(At(20), At(60));
    panel->SetCursorTimes(At(30), At(50));
    panel->LayoutTree();
    vt::RecordingDc dc(w, h);
    panel->Paint(&dc);
    std::vector<std::pair<std::string, std::string>> boxes;
    const std::vector<vt::DcRecord> texts = dc.RecordsOf(vt::DcOp::TextOut);
    for (size_t k = 1; k + 1 < texts.size(); ++k)
      if (texts[k].text == "Val:") boxes.emplace_back(texts[k - 1].text, texts[k + 1].text);
    return boxes;
  }

  // The plot as read now (no node when there is none).
  vt::AccessNode Plot() {
    vt::AccessNode tree;
    DescribeAccessRoot(root, &tree);
    const vt::AccessNode* plot = Find(tree, vt::AccessRole::Graphic);
    return plot ? *plot : vt::AccessNode{};
  }

  // The texts a node writes as it draws, each once (an unchecked label is drawn embossed, twice).
  static std::string Drawn(CGNgTreeNode* node) {
    vt::RecordingDc dc(900, 500);
    node->Draw(&dc);
    std::string joined, last;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) {
      if (r.text.empty() || r.text == last) continue;
      joined += (joined.empty() ? "" : " ") + (last = r.text);
    }
    return joined;
  }
};

TEST_F(PanelAccessibleTest, EachItemReadsTheLabelTheLegendDrawsForItUnderEveryNameKindAndForm) {
  const struct {
    int kind;
    const char* first;  // the first item's label
  } kinds[] = {{NAME_CHANNEL_NO, "CH001"}, {NAME_TAG, "TAG1"}, {NAME_TAG_NO, "CH001 TAG1"}};
  for (int mode : {LEGEND_CHANNEL, LEGEND_AXIS})
    for (const auto& k : kinds) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " kind " << k.kind);
      panel->m_graph->SetNameKind(k.kind);
      BindTagged(3, mode);
      vt::AccessNode tree;
      const std::vector<vt::AccessNode> items = DescribedItems(&tree);
      const std::vector<CGNgChannelNode*> nodes = ChannelNodes();
      ASSERT_EQ(items.size(), 3u);
      ASSERT_EQ(nodes.size(), 3u);
      EXPECT_EQ(items[0].name, k.first);
      for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(items[i].name, Drawn(nodes[i])) << i;
        // Nothing the item does not draw: no unit (the axis's, drawn on the axis's node).
        EXPECT_EQ(items[i].name.find(" V"), std::string::npos) << items[i].name;
        EXPECT_EQ(items[i].description, "") << i;
      }
      const vt::AccessNode* plot = Find(tree, vt::AccessRole::Graphic);
      ASSERT_NE(plot, nullptr);
      ASSERT_EQ(plot->children.size(), 3u);
      EXPECT_EQ(plot->children[0].name, std::string(k.first) + ", " + plot->children[0].value);
    }
}

// The legend highlights the channel the graph is on, whichever item the keyboard's ring stands
// on: that item, and only it, reads as selected, in either legend, and the reading follows a new
// choice.
TEST_F(PanelAccessibleTest, TheChannelTheLegendHighlightsIsTheOneItemReadAsSelected) {
  for (int mode : {LEGEND_CHANNEL, LEGEND_AXIS})
    for (int chosen : {1, 2, 0}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " channel " << chosen);
      BindTagged(3, mode);
      CGNgLegendList* legend = panel->m_graph->m_legend;
      legend->SelectInLegend(legend->FindAxisOfChannel(chosen), chosen);
      vt::AccessNode tree;
      const std::vector<vt::AccessNode> items = DescribedItems(&tree);
      const std::vector<CGNgChannelNode*> nodes = ChannelNodes();
      ASSERT_EQ(items.size(), 3u);
      ASSERT_EQ(nodes.size(), 3u);
      for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_NE(items[i].state & vt::kAccessSelectable, 0u) << i;
        EXPECT_EQ((items[i].state & vt::kAccessSelected) != 0, nodes[i]->Selected()) << i;
        EXPECT_EQ((items[i].state & vt::kAccessSelected) != 0, int(i) == chosen) << i;
      }
    }
}

TEST_F(PanelAccessibleTest, AnItemScrolledOutOfTheLegendsViewIsToldAsDrawnNowhereUntilScrolledIn) {
  BindTagged(40, LEGEND_CHANNEL);
  CGNgLegendList* legend = panel->m_graph->m_legend;
  vt::Rect view;
  ASSERT_TRUE(legend->m_channelLegend->LegendScreen()->GetVisibleRect(&view));
  // Whether each item is read as drawn, from the top of the list and then scrolled to its end.
  for (bool scrolled : {false, true}) {
    SCOPED_TRACE(scrolled);
    if (scrolled) {
      legend->m_channelLegend->SetScrollY(1 << 20);
      panel->LayoutTree();
    }
    vt::AccessNode tree;
    DescribeAccessRoot(root, &tree);
    const vt::AccessNode* list = Find(tree);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->children.size(), 40u);  // every item stays, so that the count holds
    const std::vector<CGNgChannelNode*> nodes = ChannelNodes();
    int shown = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
      vt::Rect at;
      nodes[i]->GetAbsoluteRect(&at);
      const bool drawn = !vt::IntersectRects(at, view).IsEmpty();
      const vt::AccessNode& item = list->children[i];
      EXPECT_EQ((item.state & vt::kAccessOffscreen) == 0, drawn) << i;
      EXPECT_EQ(item.pressable, drawn) << i;
      shown += drawn;
    }
    EXPECT_GT(shown, 3);
    EXPECT_LT(shown, 40);
    // The first item is in view at the top, the last once scrolled to the end.
    EXPECT_EQ((list->children.front().state & vt::kAccessOffscreen) != 0, scrolled);
    EXPECT_EQ((list->children.back().state & vt::kAccessOffscreen) != 0, !scrolled);
  }
}

TEST_F(PanelAccessibleTest, ThePlotReadsOnlyTheCursorsItDrawsInItsShownRange) {
  BindTagged(2, LEGEND_CHANNEL);
  panel->SetVisibleRange(At(20), At(60));
  PreciseTime start, end;
  panel->GetVisibleRange(&start, &end);
  const double span = vt::SpanSeconds(start, end);
  ASSERT_GT(span, 4);
  // Times as parts of the shown range: before it (-), at its ends (0, 1), inside, after it (+).
  const struct {
    double a, b;
    const char* read;  // the cursors read, in order
  } cases[] = {{0.25, 0.75, "AB"}, {-0.25, 0.75, "B"}, {0.25, 1.25, "A"}, {0, 1, "AB"}, {-0.5, 1.5, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    panel->SetCursorTimes(PreciseTime::AddSeconds(start, c.a * span),
                          PreciseTime::AddSeconds(start, c.b * span));
    vt::AccessNode tree;
    DescribeAccessRoot(root, &tree);
    const vt::AccessNode* plot = Find(tree, vt::AccessRole::Graphic);
    ASSERT_NE(plot, nullptr);
    // The letters that open the parts of a text "A ..., B ...".
    auto letters = [](const std::string& text) {
      std::string out;
      size_t at = 0;
      while (at < text.size()) {
        if (text.compare(at, 2, "A ") == 0 || text.compare(at, 2, "B ") == 0) out += text[at];
        const size_t next = text.find(", ", at);
        at = next == std::string::npos ? text.size() : next + 2;
      }
      return out;
    };
    EXPECT_EQ(letters(plot->description), c.read) << plot->description;
    ASSERT_EQ(plot->children.size(), 2u);
    for (const vt::AccessNode& trace : plot->children) {
      EXPECT_EQ(letters(trace.value), c.read) << trace.name << ": " << trace.value;
      EXPECT_EQ(trace.description, trace.value);
    }
  }
}

// A trace reads its value at a cursor exactly where the cursor paints a value box for it, and
// says it is off the scale where no box is painted: values inside, at the edges of, just past and
// far off their scale, on a large plot and a small one (as at a large display scale), where a box
// for a value just past the scale still stands partly in the plot.
TEST_F(PanelAccessibleTest, ATraceReadsItsValueAtTheCursorExactlyWhereItsValueBoxIsPainted) {
  const double values[] = {50, 100, 0, -3, 104, -100, 300};
  const int n = int(std::size(values));
  BindTagged(n, LEGEND_CHANNEL);
  for (int i = 0; i < n; ++i) channels[size_t(i)]->Fill(100, [v = values[i]](int64_t) { return v; });
  panel->SetCursorValueMode(1);
  const std::string off = vt::LoadString(5051);
  ASSERT_FALSE(off.empty());
  int drawnCount = 0, offCount = 0;
  for (const auto& [w, h] : {std::pair{900, 500}, std::pair{450, 250}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    host->Resize(w, h);
    panel->SetBounds(0, 0, w, h);
    // The names the painted boxes draw just before their "Val:".
    std::vector<std::string> boxed;
    for (const auto& box : PaintedValueBoxes(w, h)) boxed.push_back(box.first);
    const vt::AccessNode plot = Plot();
    ASSERT_EQ(plot.children.size(), size_t(n));
    for (int i = 0; i < n; ++i) {
      const vt::AccessNode& trace = plot.children[size_t(i)];
      SCOPED_TRACE(testing::Message() << trace.name << " " << values[i] << ": " << trace.value);
      const auto painted = std::count(boxed.begin(), boxed.end(), ChannelOf(trace));
      const bool readOff = trace.value.find(off) != std::string::npos;
      // Both cursors stand where the value is the same: two boxes or none.
      EXPECT_EQ(painted == 0 ? 0 : 2, int(painted));
      EXPECT_EQ(readOff, painted == 0);
      drawnCount += painted != 0, offCount += painted == 0;
    }
  }
  // The cases hold both kinds.
  EXPECT_GT(drawnCount, 0);
  EXPECT_GT(offCount, 0);
}

// Each axis reads the texts it draws, as labels valued with the text and bounded where it shows,
// named by the axis and the text, grouped by axis: a Y axis by its title, then its scale values
// from the top, its group named for the axis by its number and as the title names it; the time
// axis its labels and then the row below them (start date, title, division). An axis left out of the strip is
// not read, one whose labels are off reads its title only, and one scrolled out of the strip's view is a
// group told as drawn nowhere with nothing in it; a narrow window's time axis reads only the labels it has
// room to draw.
TEST_F(PanelAccessibleTest, EachAxisReadsTheTextsItDrawsAndNothingItLeavesOut) {
  auto axis = [](const char* name, const char* unit, double lo, double hi, int labels, int shown) {
    SNgAxisSetting a;
    a.shown = uint8_t(shown), a.legendFlag = 1, a.labelMode = int16_t(labels);
    a.scaleMinimum = lo, a.scaleMaximum = hi;
    std::strncpy(a.name, name, sizeof a.name - 1);
    std::strncpy(a.unit, unit, sizeof a.unit - 1);
    return a;
  };
  const SNgAxisSetting volts = axis("CH001", "V", 0, 100, LABELS_ON, 1);
  const SNgAxisSetting amps = axis("CH002", "A", -50, 50, LABELS_OFF, 1);
  const SNgAxisSetting hidden = axis("CH003", "W", 0, 10, LABELS_ON, 0);
  const struct {
    const char* what;
    int width;
    std::vector<SNgAxisSetting> axes;
    std::vector<std::string> volts;  // what the first axis reads; empty: not checked
    int groups;                      // the Y axes' groups read
    bool someOutOfView;              // some of them told as drawn nowhere
  } cases[] = {
      {"an axis with labels, one without, one left out",
       900,
       {volts, amps, hidden},
       {"CH001[V]", "100", "80", "60", "40", "20", "0"},
       2,
       false},
      {"six axes in a strip too narrow for them", 900, std::vector<SNgAxisSetting>(6, volts), {}, 6, true},
      {"a narrow window", 420, {volts, amps}, {}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host->Resize(c.width, 500);
    panel->SetBounds(0, 0, c.width, 500);
    BindAxes(c.axes);
    vt::AccessNode tree;
    DescribeAccessRoot(root, &tree);
    ASSERT_EQ(tree.children.size(), 1u);
    const vt::AccessNode& node = tree.children[0];
    // The groups of the Y axes, the plot, the time axis's group, the legend.
    std::vector<const vt::AccessNode*> yAxes;
    const vt::AccessNode* time = nullptr;
    bool plot = false;
    for (const vt::AccessNode& child : node.children) {
      if (child.role == vt::AccessRole::Graphic) plot = true;
      if (child.role != vt::AccessRole::Grouping) continue;
      if (plot)
        time = &child;
      else
        yAxes.push_back(&child);
    }
    ASSERT_EQ(int(yAxes.size()), c.groups);
    ASSERT_NE(time, nullptr);

    vt::Rect strip;
    ASSERT_TRUE(manager->GetVisibleRect(&strip));
    std::vector<std::string> read;
    int outOfView = 0;
    for (const vt::AccessNode* group : yAxes) {
      EXPECT_FALSE(group->name.empty());
      const bool nowhere = group->state & vt::kAccessOffscreen;
      outOfView += nowhere;
      // An axis's texts show within the strip's view less its frame.
      const vt::Rect inner{strip.left + 1, strip.top + 1, strip.right - 1, strip.bottom - 1};
      EXPECT_EQ(nowhere, vt::IntersectRects(group->bounds, inner).IsEmpty()) << group->name;
      if (nowhere) {
        EXPECT_TRUE(group->children.empty()) << group->name;
      }
      // "Y-Axis 2, CH002[A]": the axis's number, then its title.
      const std::string called = group->name.substr(0, group->name.find(", "));
      EXPECT_EQ(called.rfind("Y-Axis ", 0), 0u) << group->name;
      for (const vt::AccessNode& label : group->children) {
        EXPECT_EQ(label.role, vt::AccessRole::Label);
        EXPECT_FALSE(vt::IntersectRects(label.bounds, strip).IsEmpty()) << label.name;
        EXPECT_EQ(vt::IntersectRects(label.bounds, group->bounds), label.bounds) << label.name;
        // Whose value it is, then the value as drawn.
        EXPECT_EQ(label.name, called + ", " + label.value);
        read.push_back(label.value);
      }
    }
    EXPECT_EQ(outOfView > 0, c.someOutOfView);
    if (!c.volts.empty()) {
      auto named = [&](const std::string& name) {
        std::vector<std::string> names;
        for (const vt::AccessNode* group : yAxes)
          if (group->name == name)
            for (const vt::AccessNode& label : group->children) names.push_back(label.value);
        return names;
      };
      EXPECT_EQ(named("Y-Axis 1, CH001[V]"), c.volts);
      EXPECT_EQ(named("Y-Axis 2, CH002[A]"), std::vector<std::string>{"CH002[A]"});  // its labels are off
    }
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, PaintedIn(strip));

    // The time axis: from the graph's left edge to the legend, down from the axis.
    CGNgGraph* graph = panel->m_graph;
    vt::Rect g, t, legend;
    graph->GetAbsoluteRect(&g);
    graph->m_timeAxis->GetAbsoluteRect(&t);
    graph->m_legend->GetAbsoluteRect(&legend);
    std::vector<std::string> told;
    for (const vt::AccessNode& label : time->children) {
      EXPECT_EQ(label.role, vt::AccessRole::Label);
      EXPECT_FALSE(label.bounds.IsEmpty()) << label.name;
      EXPECT_LE(label.bounds.right, legend.left) << label.name;
      // Whose value it is, but for the title, which says so itself.
      const bool title = label.value.rfind(time->name, 0) == 0;
      EXPECT_EQ(label.name, title ? label.value : time->name + ", " + label.value);
      told.push_back(label.value);
    }
    EXPECT_EQ(time->name, graph->m_timeAxis->m_title);
    ASSERT_FALSE(told.empty());
    // The row under the labels, from the left: the start date, the title, the division.
    const std::string date = ZoneTime(At(0).seconds).Format("%Y/%m/%d");
    const std::string title = graph->m_timeAxis->m_title + " [h:m:s]";
    if (c.width > 800) {
      EXPECT_EQ((std::vector<std::string>(told.end() - 3, told.end())),
                (std::vector<std::string>{date, title,
                                          CGNgTAxis::FormatDivisionText(graph->m_timeAxis->m_division)}));
      EXPECT_GT(told.size(), 5u);  // labels under the ticks
    }
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, PaintedIn(vt::Rect{g.left, t.top, legend.left, 500}));
  }
}

// With the clip setting a value off its trace's scale is held at the plot's edge, and so is its
// value box, whole inside the plot with the value in it, which the trace reads; without it the
// value leaves the plot with its trace, no box is painted and the trace says it is off the scale.
// Values at the scale's ends have their boxes whole inside the plot too.
TEST_F(PanelAccessibleTest, AValueOffItsScaleIsBoxedAtThePlotsEdgeUnderClipAndReadAsPainted) {
  const double values[] = {50, 100, 0, -50, 150};
  const int n = int(std::size(values));
  BindTagged(n, LEGEND_CHANNEL);
  for (int i = 0; i < n; ++i) channels[size_t(i)]->Fill(100, [v = values[i]](int64_t) { return v; });
  panel->SetCursorValueMode(1);
  const std::string off = vt::LoadString(5051);
  CGNgGraphCursor* cursor = panel->m_graph->m_screen->m_cursor;
  for (int clip : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "clip " << clip);
    manager->SetClip(clip);
    const std::vector<std::pair<std::string, std::string>> painted = PaintedValueBoxes(900, 500);
    vt::Rect plot;
    ASSERT_TRUE(cursor->GetVisibleRect(&plot));
    const vt::AccessNode graphic = Plot();
    ASSERT_EQ(graphic.children.size(), size_t(n));
    for (int i = 0; i < n; ++i) {
      const vt::AccessNode& trace = graphic.children[size_t(i)];
      SCOPED_TRACE(testing::Message() << trace.name << " " << values[i] << ": " << trace.value);
      const bool boxed = clip || (values[i] >= 0 && values[i] <= 100);
      std::vector<std::string> shown;
      for (const auto& [name, value] : painted)
        if (name == ChannelOf(trace)) shown.push_back(value);
      ASSERT_EQ(shown.size(), boxed ? 2u : 0u);
      for (int which : {0, 1}) {
        const CGNgCursorValue* box = cursor->GetValueBox(2 * i + which);
        EXPECT_EQ(box->IsDrawn(), boxed);
        if (!boxed) continue;
        vt::Rect r;
        box->GetAbsoluteRect(&r);
        EXPECT_EQ(vt::IntersectRects(r, plot), r) << "box " << which << " is cut by the plot's edge";
        EXPECT_EQ(shown[size_t(which)], box->m_first);
      }
      const std::string read = boxed ? "A " + shown[0] + ", B " + shown[1] : "A " + off + ", B " + off;
      EXPECT_EQ(trace.value, read);
    }
  }
}

int g_resets = 0;
CGPrimitive* g_resetFrom = nullptr;
void CountReset(CGPrimitive* button, int code, int) {
  g_resets += code == 2;
  g_resetFrom = button;
}

// The panel built with the graph's reset of an axis's scale, which its reset buttons keep.
class AxisAccessibleTest : public PanelAccessibleTest {
 protected:
  void SetUp() override {
    NgAxisZoomHook = CountReset;
    g_resets = 0, g_resetFrom = nullptr;
    PanelAccessibleTest::SetUp();
  }
  void TearDown() override {
    NgAxisZoomHook = nullptr;
    PanelAccessibleTest::TearDown();
  }

  static SNgAxisSetting Axis(const char* name, const char* unit, int shown) {
    SNgAxisSetting a;
    a.shown = uint8_t(shown), a.legendFlag = 1, a.labelMode = LABELS_ON;
    a.scaleMinimum = 0, a.scaleMaximum = 100, a.zoom = 1;
    std::strncpy(a.name, name, sizeof a.name - 1);
    std::strncpy(a.unit, unit, sizeof a.unit - 1);
    return a;
  }

  // The axes bound, the legend in the mode, painted as the window is before the pointer comes.
  void BindAxes(const std::vector<SNgAxisSetting>& axes, int legendMode) {
    PanelAccessibleTest::BindAxes(axes);
    panel->m_graph->m_legend->SetMode(legendMode);
    panel->LayoutTree();
    PaintWindow();
  }

  // The panel's node as read now.
  vt::AccessNode Panel() {
    vt::AccessNode tree;
    DescribeAccessRoot(root, &tree);
    return tree.children.size() == 1 ? tree.children[0] : vt::AccessNode{};
  }

  // The groups read before the plot: the Y axes'.
  static std::vector<vt::AccessNode> YAxisGroups(const vt::AccessNode& panel) {
    std::vector<vt::AccessNode> groups;
    for (const vt::AccessNode& c : panel.children) {
      if (c.role == vt::AccessRole::Graphic) break;
      if (c.role == vt::AccessRole::Grouping) groups.push_back(c);
    }
    return groups;
  }
};

}  // namespace

// Each axis heading of the axis legend is read just before its first channel: a check box named
// by the axis it heads and its label ("Y-Axis 1, [V]"), valued with the label as drawn ("[V]"),
// checked as drawn, and its expand box, expandable and expanded as drawn and named by what a
// press does ("Collapse Y-Axis 1, [V]", "Expand Y-Axis 1, [V]"). Their actions do what a click on
// the boxes does: the check box hides and shows the axis's channels, the expand box folds them
// out of view (they read as drawn nowhere) and unfolds them.
TEST_F(PanelAccessibleTest, AnAxisHeadingReadsAsDrawnAndItsActionsToggleAndFoldItsChannels) {
  BindTagged(3, LEGEND_AXIS);
  // Painted once, as the window is before a click reaches it.
  host->Invalidate(nullptr);
  host->RunPendingPaint();
  auto* heading = static_cast<CGNgAxisNode*>(ChannelNodes().front()->TreeParent());
  ASSERT_TRUE(IsKindOfClass(heading, GCLASS(CGNgAxisNode)));
  // The list as read: the check box, the expand box, then the three items.
  auto read = [&] {
    vt::AccessNode tree;
    DescribeAccessRoot(root, &tree);
    const vt::AccessNode* list = Find(tree);
    return list ? *list : vt::AccessNode{};
  };
  const vt::AccessNode first = read();
  ASSERT_EQ(first.children.size(), 5u);
  const vt::AccessKey box = first.children[0].key, fold = first.children[1].key;
  const struct {
    const char* what;
    vt::AccessKey key;
    vt::AccessAction action;
    bool checked, expanded;  // the heading's, after the action
  } steps[] = {{"start", {}, vt::AccessAction::Press, true, true},
               {"uncheck", box, vt::AccessAction::Toggle, false, true},
               {"check", box, vt::AccessAction::Toggle, true, true},
               {"fold", fold, vt::AccessAction::Press, true, false},
               {"unfold", fold, vt::AccessAction::Press, true, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.key.owner) {
      ASSERT_TRUE(vt::GetAccessibleProvider()->Act(root, step.key, step.action));
      panel->LayoutTree();
    }
    EXPECT_EQ(heading->m_checked != 0, step.checked);
    EXPECT_EQ(heading->IsExpanded(), step.expanded);
    const vt::AccessNode list = read();
    ASSERT_EQ(list.children.size(), 5u);
    const vt::AccessNode& b = list.children[0];
    const vt::AccessNode& f = list.children[1];
    EXPECT_EQ(b.role, vt::AccessRole::CheckBox);
    EXPECT_EQ(b.name, "Y-Axis 1, [V]");
    EXPECT_EQ(b.value, "[V]");
    EXPECT_EQ(b.value, Drawn(heading));
    EXPECT_EQ((b.state & vt::kAccessChecked) != 0, step.checked);
    // The check box reads the fold too, as a tree's heading does.
    EXPECT_NE(b.state & vt::kAccessExpandable, 0u);
    EXPECT_EQ((b.state & vt::kAccessExpanded) != 0, step.expanded);
    EXPECT_TRUE(b.pressable);
    EXPECT_EQ(f.role, vt::AccessRole::PushButton);
    // The button is named by what a press does now, for this heading, never like the box.
    EXPECT_EQ(f.name, step.expanded ? "Collapse Y-Axis 1, [V]" : "Expand Y-Axis 1, [V]");
    EXPECT_NE(f.state & vt::kAccessExpandable, 0u);
    EXPECT_EQ((f.state & vt::kAccessExpanded) != 0, step.expanded);
    EXPECT_TRUE(f.pressable);
    // The channels' boxes follow the heading's; folded under a closed heading, the items are
    // drawn nowhere.
    for (CGNgChannelNode* channel : ChannelNodes()) EXPECT_EQ(channel->m_checked != 0, step.checked);
    for (const vt::AccessNode& item : Items(list))
      EXPECT_EQ((item.state & vt::kAccessOffscreen) != 0, !step.expanded) << item.name;
  }
}

// An axis without a unit draws no label on its heading, but its check box and expand box still
// need a name that tells the axis apart: after the axis's number they are named by the labels of
// the channels drawn under the heading, the first three and a count of the rest, or by the
// number alone where it lists none; their value is the label drawn, none. A heading that lists
// no channel is read where it is drawn, between the headings above and below it.
TEST_F(PanelAccessibleTest, AnAxisWithoutAUnitIsNamedByTheChannelsItListsOrAsAnAxis) {
  const struct {
    const char* unit;
    int channels;
    const char* name;  // its check box's
    const char* fold;  // its expand box's: a heading listing nothing is not unfolded
  } axes[] = {{"V", 1, "Y-Axis 1, [V]", "Collapse Y-Axis 1, [V]"},
              {"", 0, "Y-Axis 2", "Expand Y-Axis 2"},
              {"", 2, "Y-Axis 3, CH002, CH003", "Collapse Y-Axis 3, CH002, CH003"},
              {"", 3, "Y-Axis 4, CH004, CH005, CH006", "Collapse Y-Axis 4, CH004, CH005, CH006"},
              {"", 5, "Y-Axis 5, CH007, CH008, CH009 and 2 more",
               "Collapse Y-Axis 5, CH007, CH008, CH009 and 2 more"}};
  int n = 0;
  for (const auto& a : axes) n += a.channels;
  BindTagged(n, LEGEND_AXIS);
  std::vector<SNgChannelSetting> records(size_t(n), SNgChannelSetting{});
  std::vector<SNgAxisSetting> settings(std::size(axes));
  int at = 0;
  for (size_t j = 0; j < settings.size(); ++j) {
    settings[j].shown = 1, settings[j].legendFlag = 1, settings[j].scaleMaximum = 100;
    std::strncpy(settings[j].unit, axes[j].unit, sizeof settings[j].unit - 1);
    for (int k = 0; k < axes[j].channels; ++k, ++at) {
      records[size_t(at)].shown = 1, records[size_t(at)].channelIndex = int16_t(at);
      records[size_t(at)].axisIndex = int16_t(j);
      channels[size_t(at)]->name = (at + 1 < 10 ? "CH00" : "CH0") + std::to_string(at + 1);
    }
  }
  panel->SetChannels(n, records.data(), int(settings.size()), settings.data());
  panel->m_graph->m_legend->SetMode(LEGEND_AXIS);
  panel->LayoutTree();
  vt::AccessNode tree;
  DescribeAccessRoot(root, &tree);
  const vt::AccessNode* list = Find(tree);
  ASSERT_NE(list, nullptr);
  // Each heading's two nodes, in the order drawn, the empty axis's between its neighbours.
  std::vector<std::string> boxes, folds, order, values;
  for (const vt::AccessNode& c : list->children) {
    EXPECT_FALSE(c.name.empty()) << int(c.role);
    if (IsHeading(c)) boxes.push_back(c.name), values.push_back(c.value);
    if (c.role == vt::AccessRole::PushButton) folds.push_back(c.name);
    if (c.role != vt::AccessRole::PushButton) order.push_back(c.name);
  }
  std::vector<std::string> names, foldNames;
  for (const auto& a : axes) {
    names.push_back(a.name);
    foldNames.push_back(a.fold);
  }
  EXPECT_EQ(boxes, names);
  EXPECT_EQ(folds, foldNames);
  EXPECT_EQ(values, (std::vector<std::string>{"[V]", "", "", "", ""}));
  ASSERT_GE(order.size(), 5u);
  EXPECT_EQ(
      (std::vector<std::string>(order.begin(), order.begin() + 5)),
      (std::vector<std::string>{"Y-Axis 1, [V]", "CH001", "Y-Axis 2", "Y-Axis 3, CH002, CH003", "CH002"}));
  // The names are the labels the legend draws under the heading.
  const std::vector<CGNgChannelNode*> nodes = ChannelNodes();
  ASSERT_EQ(nodes.size(), size_t(n));
  EXPECT_EQ("Y-Axis 3, " + Drawn(nodes[1]) + ", " + Drawn(nodes[2]), names[2]);
}

// The marks drawn over the plot are read after the traces, in the order of their times: a flag by
// its label and time, an open note by its title and the comment it shows, a closed note (an
// icon) as a comment that can be opened. A flag left out behind one in front of it, and a mark
// outside the shown range, are drawn nowhere and not read.
TEST_F(PanelAccessibleTest, TheMarksDrawnOverThePlotAreReadInTimeOrderAndNoneThatIsNotDrawn) {
  BindTagged(2, LEGEND_CHANNEL);
  panel->SetVisibleRange(At(20), At(60));
  auto mark = [](int id, double at, const char* label, int noteKind, const char* comment) {
    SNgMarkData r;
    r.id = id, r.markKind = MARK_FLAG_RIGHT, r.time = At(at), r.colour = 0x0000FF;
    std::strncpy(r.label, label, sizeof r.label - 1);
    if (comment) {
      r.noteCount = 1;
      r.note.kind = int16_t(noteKind), r.note.position = 10, r.note.value = 0.5;
      std::strcpy(r.note.title, "Burner");
      std::strncpy(r.note.comment, comment, sizeof r.note.comment - 1);
    }
    return r;
  };
  // From the front to the back: the crowded flag lies just behind the first one.
  const SNgMarkData in[] = {mark(1, 50, "late", 1, "full load reached"), mark(2, 30, "early", 0, "closed"),
                            mark(3, 50.1, "crowded", 0, nullptr), mark(4, 90, "outside", 0, nullptr)};
  panel->m_graph->m_marks->SetMarks(4, in);
  for (int i = 0; i < 2; ++i) {  // the second time with the flags' sizes known
    panel->LayoutTree();
    vt::RecordingDc dc(900, 500);
    panel->Paint(&dc);
  }
  ASSERT_TRUE(panel->m_graph->m_marks->FindMark(3)->m_crowded) << "the fixture crowds a flag";

  vt::AccessNode tree;
  DescribeAccessRoot(root, &tree);
  const vt::AccessNode* plot = Find(tree, vt::AccessRole::Graphic);
  ASSERT_NE(plot, nullptr);
  ASSERT_GE(plot->children.size(), 2u);
  std::vector<std::string> read;
  for (auto c = plot->children.begin() + 2; c != plot->children.end(); ++c) {
    const bool open = c->state & vt::kAccessExpanded;
    read.push_back(c->name + " | " + c->description +
                   (c->state & vt::kAccessExpandable ? open ? " | open" : " | closed" : ""));
    EXPECT_FALSE(c->bounds.IsEmpty()) << c->name;
  }
  auto mark_at = [](double at) {
    return vt::LoadString(1019) + " " + ZoneTime(At(at).seconds).Format("%Y/%m/%d %H:%M:%S");
  };
  EXPECT_EQ(read, (std::vector<std::string>{"early | " + mark_at(30), vt::LoadString(3110) + " |  | closed",
                                            "late | " + mark_at(50), "Burner | full load reached | open"}));
}

// An axis left out of the strip (not shown) still has its heading in the axis legend: the axes
// after it keep their numbers in both, so that "Y-Axis 3" in the strip is "Y-Axis 3" in the
// legend. A heading reads its axis and its label, its value the label as drawn; each scale text
// reads its axis, then the text.
TEST_F(AxisAccessibleTest, TheStripAndTheAxisLegendNumberTheAxesAlike) {
  BindAxes({Axis("CH001", "W", 0), Axis("CH002", "V", 1), Axis("CH003", "A", 1)}, LEGEND_AXIS);
  const vt::AccessNode node = Panel();
  const std::vector<vt::AccessNode> groups = YAxisGroups(node);
  std::vector<std::string> names;
  for (const vt::AccessNode& g : groups) {
    names.push_back(g.name);
    const std::string called = g.name.substr(0, g.name.find(", "));
    ASSERT_FALSE(g.children.empty()) << g.name;
    for (const vt::AccessNode& label : g.children) {
      if (label.role != vt::AccessRole::Label) continue;
      EXPECT_FALSE(label.value.empty());
      EXPECT_EQ(label.name, called + ", " + label.value);
    }
  }
  // From the left: the strip puts the first axis rightmost.
  EXPECT_EQ(names, (std::vector<std::string>{"Y-Axis 3, CH003[A]", "Y-Axis 2, CH002[V]"}));

  const vt::AccessNode* list = nullptr;
  for (const vt::AccessNode& c : node.children)
    if (c.role == vt::AccessRole::List) list = &c;
  ASSERT_NE(list, nullptr);
  std::vector<std::string> headings, values;
  for (const vt::AccessNode& c : list->children)
    if (IsHeading(c)) headings.push_back(c.name), values.push_back(c.value);
  EXPECT_EQ(headings, (std::vector<std::string>{"Y-Axis 1, [W]", "Y-Axis 2, [V]", "Y-Axis 3, [A]"}));
  EXPECT_EQ(values, (std::vector<std::string>{"[W]", "[V]", "[A]"}));
}

// The pointer over an axis brings up its label toggle and, with its labels on, its reset button;
// a press on its scale side opens the zoom balloon with its two arrows. Each is read as a push
// button named by what a press does now, exactly while it is drawn, where it is drawn; its press
// works it as the click does: the arrows step the zoom the balloon shows, the reset calls the
// graph's reset with the button, the toggle turns the labels off (the reset and balloon go with
// them) and on. With the pointer gone none is read, and the axis says where they come from.
TEST_F(AxisAccessibleTest, TheHoverButtonsAreReadExactlyWhileDrawnAndPressAsAClickDoes) {
  BindAxes({Axis("CH001", "V", 1)}, LEGEND_CHANNEL);
  CGNgYAxis* axis = panel->GetYAxis(0);
  ASSERT_NE(axis, nullptr);
  CGNgZoom* zoom = axis->Zoom();
  ASSERT_NE(zoom, nullptr);
  vt::Rect r;
  axis->GetAbsoluteRect(&r);
  const int y = (r.top + r.bottom) / 2;
  const std::string offName = "Labels off, Y-Axis 1", onName = "Labels on, Y-Axis 1",
                    resetName = "Reset scale, Y-Axis 1", inName = "Zoom in, Y-Axis 1",
                    outName = "Zoom out, Y-Axis 1";
  // The axis's group's buttons, found by name.
  auto buttons = [&] {
    const std::vector<vt::AccessNode> groups = YAxisGroups(Panel());
    std::vector<vt::AccessNode> found;
    if (groups.size() != 1) return found;
    for (const vt::AccessNode& c : groups[0].children)
      if (c.role == vt::AccessRole::PushButton) found.push_back(c);
    return found;
  };
  auto press = [&](const std::string& name) {
    for (const vt::AccessNode& b : buttons())
      if (b.name == name) return vt::GetAccessibleProvider()->Act(root, b.key, vt::AccessAction::Press);
    return false;
  };
  const struct {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> read;  // the buttons read after it, in order
    int labelMode;
    const char* factor;  // what the balloon shows
    int resets;
  } steps[] = {
      {"the pointer elsewhere", [] {}, {}, LABELS_ON, "x1", 0},
      {"the pointer over the axis",
       [&] { root->OnMouseMove(0, r.left + 5, y); },
       {offName, resetName},
       LABELS_ON,
       "x1",
       0},
      {"a press on the scale side",
       [&] {
         root->OnLButtonDown(vt::kMkLButton, r.right - 3, y);
         root->OnLButtonUp(0, r.right - 3, y);
       },
       {offName, resetName, inName, outName},
       LABELS_ON,
       "x1",
       0},
      {"zoom in pressed",
       [&] { EXPECT_TRUE(press(inName)); },
       {offName, resetName, inName, outName},
       LABELS_ON,
       "x2",
       0},
      {"zoom out pressed",
       [&] { EXPECT_TRUE(press(outName)); },
       {offName, resetName, inName, outName},
       LABELS_ON,
       "x1",
       0},
      {"reset pressed",
       [&] { EXPECT_TRUE(press(resetName)); },
       {offName, resetName, inName, outName},
       LABELS_ON,
       "x1",
       1},
      {"labels off pressed", [&] { EXPECT_TRUE(press(offName)); }, {onName}, LABELS_OFF, "x1", 1},
      {"labels on pressed", [&] { EXPECT_TRUE(press(onName)); }, {offName, resetName}, LABELS_ON, "x1", 1},
      {"the pointer gone", [&] { root->OnMouseMove(0, 600, 200); }, {}, LABELS_ON, "x1", 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    const std::vector<vt::AccessNode> read = buttons();
    std::vector<std::string> names;
    for (const vt::AccessNode& b : read) names.push_back(b.name);
    EXPECT_EQ(names, step.read);
    EXPECT_EQ(axis->m_labelMode, step.labelMode);
    EXPECT_EQ(zoom->m_text, step.factor);
    EXPECT_EQ(g_resets, step.resets);
    if (step.resets) {
      EXPECT_EQ(g_resetFrom, axis->m_resetButton);
    }
    // Each button read is one drawn now, bounded where it shows, and pressable; each drawn is read.
    // The hover buttons show above the axis, the arrows inside it.
    const CGPrimitive* drawn[] = {axis->m_labelButton, axis->m_resetButton, zoom->m_zoomIn, zoom->m_zoomOut};
    size_t shown = 0;
    for (const CGPrimitive* b : drawn) {
      vt::Rect visible;
      const bool above = b == axis->m_labelButton || b == axis->m_resetButton;
      if (!b->HasEffectiveStyle(GSTYLE_VISIBLE) ||
          !(above ? axis->ShownButtonRect(b, &visible) : b->GetVisibleRect(&visible)))
        continue;
      ++shown;
      bool found = false;
      for (const vt::AccessNode& n : read)
        if (n.key == AccessKeyOf(b)) {
          found = true;
          EXPECT_EQ(n.bounds, visible) << n.name;
          EXPECT_TRUE(n.pressable) << n.name;
          // The balloon's arrows read the factor it shows.
          EXPECT_EQ(n.value, b == zoom->m_zoomIn || b == zoom->m_zoomOut ? step.factor : "") << n.name;
        }
      EXPECT_TRUE(found);
    }
    EXPECT_EQ(shown, read.size());
    // And each button read is painted where it is read, not cut away.
    vt::RecordingDc dc(900, 500);
    root->Paint(&dc);
    for (const vt::AccessNode& n : read) {
      bool painted = false;
      for (const vt::DcRecord& rec : dc.Records())
        // A picture of the button's size (not the hover frame behind it) over it, left to show.
        if ((rec.op == vt::DcOp::BitBlt || rec.op == vt::DcOp::StretchBlt) &&
            !vt::IntersectRects(rec.rect, n.bounds).IsEmpty() && rec.rect.Width() <= n.bounds.Width() + 2 &&
            rec.rect.Height() <= n.bounds.Height() + 2 &&
            (!rec.clip || !vt::IntersectRects(*rec.clip, vt::IntersectRects(rec.rect, n.bounds)).IsEmpty()))
          painted = true;
      EXPECT_TRUE(painted) << n.name;
    }
    // With none drawn the axis tells where they come from; with them drawn, nothing.
    const std::vector<vt::AccessNode> groups = YAxisGroups(Panel());
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].description, read.empty() ? vt::LoadString(5076) : "");
  }
}
