// The accessible plot and legend of a trend panel (see NgAccessible.h).
#include "trend/NgAccessible.h"

#include <string>

#include "gadget/CGLabel.h"
#include "gadget/CGSkPageController.h"
#include "gadget/GAccessible.h"
#include "gadget/sheet/CGSDigitals.h"
#include "platform/gui/StringTable.h"
#include "recorder/ZoneTime.h"
#include "trend/CGGraphCursor.h"
#include "trend/CGGraphData.h"
#include "trend/CGNgChannel.h"
#include "trend/CGNgCursorValue.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgLegendList.h"
#include "trend/CGNgLegendManager.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGYAxis.h"
#include "trend/TrendRecords.h"

namespace {

// "Max", "Min" (as the cursor-control window marks a min/max channel's lines), "no cursor", "off
// the scale".
constexpr uint32_t kIdsMax = 3182, kIdsMin = 3183, kIdsNoCursor = 5050, kIdsOffScale = 5051;

std::string TimeText(const PreciseTime& t) { return ZoneTime(t.seconds).Format("%Y/%m/%d %H:%M:%S"); }

// Whether t lies in the range shown, its ends included.
bool InRange(const PreciseTime& t, const PreciseTime& start, const PreciseTime& end) {
  return !(t < start) && !(end < t);
}

// The channel's name as the graph draws it (in its cursors' value boxes and its legend): under
// the name kind set, the number, the tag, or both.
std::string ChannelName(CGNgChannel* channel, const CGNgGraphCursor* cursor) {
  const CGNgCursorValue* box = cursor ? cursor->GetValueBox(0) : nullptr;
  std::string name;
  channel->GetName(&name, box ? box->m_nameKind : NAME_CHANNEL_NO);
  return name;
}

// The channel's value at t as the cursor-control window shows it (a min/max channel's maximum,
// then its minimum), with the unit; empty where it shows none (no data there).
std::string ValueAt(CGNgChannel* channel, const PreciseTime& t) {
  const int decimals = channel->GetDecimals(), exponent = channel->IsExponent();
  std::string text;
  if (channel->GetDataKind() == DATA_PAIRS) {
    double low = 0, high = 0;
    uint16_t status = 0;
    channel->ReadMinMaxAt(t, &low, &high, &status);
    const std::string max = SheetShownValueText(high, NgSecondState(status), decimals, exponent);
    const std::string min = SheetShownValueText(low, NgFirstState(status), decimals, exponent);
    if (!max.empty()) text = vt::LoadString(kIdsMax) + " " + max;
    if (!min.empty()) text += (text.empty() ? "" : " ") + vt::LoadString(kIdsMin) + " " + min;
  } else {
    double value = 0;
    uint16_t status = 0;
    channel->ReadValueAt(t, &value, &status);
    text = SheetShownValueText(value, NgFirstState(status), decimals, exponent);
  }
  std::string unit;
  channel->GetUnit(&unit);
  return text.empty() || unit.empty() ? text : text + " " + unit;
}

// Whether the plot draws the channel's value at the cursor (which: 0 for A, 1 for B): where the
// cursors show value boxes, exactly where the box the cursor paints for the trace stands on the
// screen; without them, where the value lies on the trace's scale. A value off the scale, or over
// the recorder's range, is drawn nowhere on the plot. True where the channel has no trace on a scale.
bool OnScale(CGNgGraphScreen* screen, CGNgChannel* channel, const CGNgGraphCursor& cursor, int which) {
  CGNgGraphData* trace = nullptr;
  int index = 0;
  for (int i = 0; i < kNgTraceCount && !trace; ++i)
    if (CGNgGraphData* candidate = screen->GetTrace(i); candidate && candidate->Channel() == channel)
      trace = candidate, index = i;
  CGNgYAxis* axis = trace ? trace->m_yAxis : nullptr;
  if (!axis) return true;
  // Cursors at one time share the first cursor's boxes.
  if (cursor.m_timeB == cursor.m_timeA) which = 0;
  if (cursor.m_valueMode != 0) {
    const CGNgCursorValue* box = cursor.GetValueBox(2 * index + which);
    return box && box->IsDrawn();
  }
  const PreciseTime& t = which == 0 ? cursor.m_timeA : cursor.m_timeB;
  int y = 0;
  if (channel->GetDataKind() == DATA_PAIRS) {
    double low = 0, high = 0;
    uint16_t status = 0;
    trace->ReadMinMaxAt(t, &low, &high, &status);
    int y1 = 0, y2 = 0, skip = 0;
    axis->ValuePairToPixels(low, NgFirstState(status), high, NgSecondState(status), &y1, &y2, &skip);
    if (skip) return false;
    y = (y1 + y2) / 2;
  } else {
    double value = 0;
    uint16_t status = 0;
    trace->ReadValueAt(t, &value, &status);
    int state = NgFirstState(status);
    y = axis->ValueToPixel(value, &state);
    if (state != 0) return false;
  }
  return y >= axis->Rect().top && y <= axis->Rect().bottom;
}

// The values at the cursors, "A <value>, B <value>", each only where there is one to show, and
// only as the plot shows it: a value off the trace's scale is said to be so, not read out, and a
// cursor scrolled out of the plot's shown range, which is drawn nowhere, has none read.
std::string ValuesAtCursors(CGNgGraphScreen* screen, CGNgChannel* channel, const CGNgGraphCursor& cursor,
                            const PreciseTime& start, const PreciseTime& end) {
  std::string text;
  int which = 0;
  for (const auto& [letter, t] : {std::pair{"A ", cursor.m_timeA}, std::pair{"B ", cursor.m_timeB}}) {
    const int at = which++;
    if (!InRange(t, start, end)) continue;
    std::string value = ValueAt(channel, t);
    if (value.empty()) continue;
    if (!OnScale(screen, channel, cursor, at)) value = vt::LoadString(kIdsOffScale);
    text += (text.empty() ? "" : ", ") + std::string(letter) + value;
  }
  return text;
}

// The cursors the plot draws, "A <time>, B <time>", each only where its time lies in the shown
// range.
std::string CursorTimes(const CGNgGraphCursor& cursor, const PreciseTime& start, const PreciseTime& end) {
  std::string text;
  for (const auto& [letter, t] : {std::pair{"A ", cursor.m_timeA}, std::pair{"B ", cursor.m_timeB}})
    if (InRange(t, start, end)) text += (text.empty() ? "" : ", ") + std::string(letter) + TimeText(t);
  return text;
}

// The title of the tab page that holds gadget, or empty.
std::string GroupOf(const CGCore* gadget) {
  auto* page = static_cast<CGTabPage*>(gadget->FindAncestorOfClass(GCLASS(CGTabPage)));
  return page ? page->m_title : std::string();
}

// The node of the legend's current tree that shows the channel of the trace at index, or null.
CGNgChannelNode* LegendNodeOf(CGNgLegendList* legend, int index) {
  const bool axis = legend->m_mode == LEGEND_AXIS;
  vt::CGNgLegendManager* tree = axis ? static_cast<vt::CGNgLegendManager*>(legend->m_axisLegend)
                                     : static_cast<vt::CGNgLegendManager*>(legend->m_channelLegend);
  vt::CGNgLegendScreen* screen = tree ? tree->LegendScreen() : nullptr;
  if (!screen || !screen->m_root) return nullptr;
  int i = 0;
  for (CGTreeNode* top = screen->m_root->FirstTreeChild(); top; top = top->NextTreeSibling(), ++i) {
    if (!axis) {
      if (i < legend->m_channelCount && legend->m_channels[i].position == index)
        return static_cast<CGNgChannelNode*>(top);
      continue;
    }
    if (i >= legend->m_axisCount) break;
    int j = 0;
    for (CGTreeNode* c = top->FirstTreeChild(); c; c = c->NextTreeSibling(), ++j)
      if (j < legend->m_axes[i].channelCount && legend->m_axes[i].channels[j].position == index)
        return static_cast<CGNgChannelNode*>(c);
  }
  return nullptr;
}

// The check box a click on which shows or hides the channel, where the legend shows it: the
// item's toggle is that click. Empty when the node is scrolled or folded out of view.
vt::Rect ShownBoxOf(CGNgChannelNode* node) {
  vt::Rect visible;
  if (!node || !node->IsShown() || !node->GetVisibleRect(&visible)) return vt::Rect{};
  vt::Rect r;
  node->GetAbsoluteRect(&r);
  const int left = r.left + (node->InAxisLegend() ? 8 : 0);
  return vt::IntersectRects(vt::Rect{left, r.top, left + 17, r.bottom}, visible);
}

int DescribePanel(CGPrimitive* gadget, vt::AccessNode* node) {
  auto* panel = static_cast<CGNgWaveform*>(gadget);
  CGNgGraph* graph = panel->m_graph;
  node->role = vt::AccessRole::Grouping;
  if (!graph || !graph->m_screen) return GACCESS_NODE;
  CGNgGraphScreen* screen = graph->m_screen;

  vt::AccessNode plot;
  FillAccessBasics(screen, &plot);
  plot.role = vt::AccessRole::Graphic;
  PreciseTime start, end;
  graph->GetVisibleRange(&start, &end);
  const std::string group = GroupOf(panel);
  plot.name = (group.empty() ? std::string() : group + ", ") + TimeText(start) + " - " + TimeText(end);
  CGNgGraphCursor* cursor = screen->m_cursor;
  // Before a cursor is set both times are -1 seconds (0 where none was ever placed).
  const bool cursors = cursor && (cursor->GetStyle() & GSTYLE_VISIBLE) && cursor->m_timeA.seconds > 0 &&
                       cursor->m_timeB.seconds > 0;
  const std::string noCursor = vt::LoadString(kIdsNoCursor);
  plot.description = cursors ? CursorTimes(*cursor, start, end) : noCursor;
  uint64_t part = 1;
  for (CGNgChannel* channel : graph->m_channels) {
    ++part;
    if (!channel || !channel->IsShown()) continue;
    vt::AccessNode trace;
    trace.key = AccessKeyOf(screen, part);
    trace.bounds = plot.bounds;
    trace.role = vt::AccessRole::Label;
    trace.name = ChannelName(channel, cursor);
    // Read after the name, as the cursor-control window shows them.
    trace.value = trace.description =
        cursors ? ValuesAtCursors(screen, channel, *cursor, start, end) : noCursor;
    plot.children.push_back(std::move(trace));
  }
  node->children.push_back(std::move(plot));

  if (CGNgLegendList* legend = graph->m_legend; legend && (legend->GetEffectiveStyle() & GSTYLE_VISIBLE)) {
    vt::AccessNode list;
    FillAccessBasics(legend, &list);
    list.role = vt::AccessRole::List;
    if (legend->m_title) legend->m_title->GetText(&list.name);
    part = 1;
    for (CGNgChannel* channel : graph->m_channels) {
      ++part;
      // A channel the legend has no entry for is drawn nowhere in it.
      CGNgChannelNode* shown = channel ? LegendNodeOf(legend, static_cast<int>(part) - 2) : nullptr;
      if (!shown) continue;
      vt::AccessNode item;
      item.key = AccessKeyOf(legend, part);
      item.role = vt::AccessRole::ListItem;
      // Read as the legend draws it: the label of the name kind set (number, tag, or both), and
      // nothing the legend does not draw beside it (the unit is the axis's, drawn on the axis).
      shown->GetText(&item.name);
      item.state = vt::kAccessCheckable | (channel->IsShown() ? vt::kAccessChecked : 0u);
      if (const vt::Rect box = ShownBoxOf(shown); !box.IsEmpty()) {
        item.bounds = box;
        item.pressable = true;
      } else {
        // Scrolled below or above the legend's view, or folded into a closed axis.
        shown->GetAbsoluteRect(&item.bounds);
        item.state |= vt::kAccessOffscreen;
      }
      list.children.push_back(std::move(item));
    }
    node->children.push_back(std::move(list));
  }
  // The Y axes, splitter and overlay are drawn parts of the plot, not read on their own.
  return GACCESS_NODE;
}

}  // namespace

void InstallTrendAccessible() { RegisterAccessDescriber(GCLASS(CGNgWaveform), DescribePanel); }
