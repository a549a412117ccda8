// The accessible plot and legend of a trend panel (see NgAccessible.h).
#include "trend/NgAccessible.h"

#include <algorithm>
#include <string>
#include <vector>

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
#include "trend/CGNgMark.h"
#include "trend/CGNgMarkNote.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGYAxis.h"
#include "trend/NgAxisAccessible.h"
#include "trend/TrendRecords.h"

namespace {

// "Max", "Min" (as the cursor-control window marks a min/max channel's lines), "no cursor", "off
// the scale".
constexpr uint32_t kIdsMax = 3182, kIdsMin = 3183, kIdsNoCursor = 5050, kIdsOffScale = 5051;
// "and %1 more", "Expand %1", "Collapse %1".
constexpr uint32_t kIdsMore = 5052, kIdsExpand = 5060, kIdsCollapse = 5061;
// "Mark" (as the lists name a mark), "Comment" (as the mark dialog names a note's text).
constexpr uint32_t kIdsMark = 1019, kIdsComment = 3110;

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

// The 17-pixel cell of node that starts offset pixels into it, where the legend shows it: a
// click there is what the node's action does. Empty when the node is scrolled or folded out of
// view.
vt::Rect ShownCellOf(CGNgTreeNode* node, int offset) {
  vt::Rect visible;
  if (!node || !node->IsShown() || !node->GetVisibleRect(&visible)) return vt::Rect{};
  vt::Rect r;
  node->GetAbsoluteRect(&r);
  const int left = r.left + offset;
  return vt::IntersectRects(vt::Rect{left, r.top, left + 17, r.bottom}, visible);
}

// The check box a click on which shows or hides the channel: the item's toggle is that click.
vt::Rect ShownBoxOf(CGNgChannelNode* node) {
  return node ? ShownCellOf(node, node->InAxisLegend() ? 8 : 0) : vt::Rect{};
}

// The parts of an axis heading's nodes, past every channel's part (the channels count from 2).
constexpr uint64_t kHeadingParts = uint64_t{1} << 32;

// Sets node's bounds to the cell of heading at offset, pressable there; offscreen where the
// heading is scrolled out of the legend's view.
void PlaceHeadingCell(CGNgAxisNode* heading, int offset, vt::AccessNode* node) {
  if (const vt::Rect cell = ShownCellOf(heading, offset); !cell.IsEmpty()) {
    node->bounds = cell;
    node->pressable = true;
  } else {
    heading->GetAbsoluteRect(&node->bounds);
    node->state |= vt::kAccessOffscreen;
  }
}

// What an axis heading shows: its label as drawn ("[V]"). An axis without a unit draws no label,
// and its heading is told by what is drawn under it, the labels of its channels ("CH001, CH002,
// CH003 and 2 more"); empty where it lists none.
std::string HeadingShows(CGNgAxisNode* heading) {
  std::string name;
  heading->GetText(&name);
  if (!name.empty()) return name;
  constexpr int kNamed = 3;  // the channels named; the rest are counted
  int labelled = 0;
  for (CGTreeNode* c = heading->FirstTreeChild(); c; c = c->NextTreeSibling()) {
    std::string label;
    c->GetText(&label);
    if (label.empty()) continue;
    if (labelled++ < kNamed) name += (name.empty() ? "" : ", ") + label;
  }
  if (labelled > kNamed) {
    name += " " + NgLoadStringWith(kIdsMore, std::to_string(labelled - kNamed));
  }
  return name;
}

// The name of an axis heading: which axis it heads, numbered as the Y axes are read (the
// heading's place in the legend is its axis's), then what it shows ("Y-Axis 1, [V]"). The label
// alone ("[V]") tells a reader no axis: two axes in volts read alike, and none is told apart from
// the strip's.
std::string HeadingName(CGNgAxisNode* heading) {
  const std::string called = NgYAxisCalled(heading->TreeIndex());
  const std::string shows = HeadingShows(heading);
  return shows.empty() ? called : called + ", " + shows;
}

// The heading of an axis in the axis legend: its check box, named as above, which shows or hides
// the axis's channels, and its expand box, which folds them under it.
void AddAxisHeading(CGNgLegendList* legend, CGNgAxisNode* heading, vt::AccessNode* list) {
  // Keyed by the heading's place in the legend, which the order of the channels does not move.
  const uint64_t axis = uint64_t(heading->TreeIndex());
  vt::AccessNode box;
  box.key = AccessKeyOf(legend, kHeadingParts + 2 * axis);
  box.role = vt::AccessRole::CheckBox;
  box.name = HeadingName(heading);
  // The label as drawn; none where the axis has no unit.
  heading->GetText(&box.value);
  // Expandable as a tree's heading is: the keys that fold it work on the check box, and a
  // reader standing there hears it fold.
  const uint32_t folds = vt::kAccessExpandable | (heading->IsExpanded() ? vt::kAccessExpanded : 0u);
  box.state = vt::kAccessCheckable | (heading->m_checked ? vt::kAccessChecked : 0u) | folds;
  PlaceHeadingCell(heading, 0, &box);
  vt::AccessNode fold;
  fold.key = AccessKeyOf(legend, kHeadingParts + 2 * axis + 1);
  fold.role = vt::AccessRole::PushButton;
  // Named by what a press does, for which heading: the check box already reads the heading's
  // name, and two controls read alike leave the reader guessing which one folds.
  fold.name = NgLoadStringWith(heading->IsExpanded() ? kIdsCollapse : kIdsExpand, box.name);
  fold.state = folds;
  PlaceHeadingCell(heading, 17, &fold);
  list->children.push_back(std::move(box));
  list->children.push_back(std::move(fold));
}

// The headings the axis legend draws, top to bottom; none in the channel legend.
std::vector<CGNgAxisNode*> AxisHeadings(CGNgLegendList* legend) {
  std::vector<CGNgAxisNode*> headings;
  vt::CGNgLegendScreen* screen =
      legend->m_mode == LEGEND_AXIS && legend->m_axisLegend ? legend->m_axisLegend->LegendScreen() : nullptr;
  if (!screen || !screen->m_root) return headings;
  for (CGTreeNode* top = screen->m_root->FirstTreeChild(); top; top = top->NextTreeSibling())
    if (IsKindOfClass(top, GCLASS(CGNgAxisNode))) headings.push_back(static_cast<CGNgAxisNode*>(top));
  return headings;
}

// The axis heading shown above node in the axis legend, or null.
CGNgAxisNode* HeadingOf(CGNgChannelNode* node) {
  return node->InAxisLegend() ? static_cast<CGNgAxisNode*>(node->TreeParent()) : nullptr;
}

// Where a mark's flag or note is drawn now, in root coordinates; empty where it is not: left out
// for a crowd, hidden, or outside the plot's visible part.
vt::Rect DrawnRectOf(CGPrimitive* gadget, bool crowded) {
  vt::Rect r;
  if (crowded || !gadget->HasEffectiveStyle(GSTYLE_VISIBLE) || !gadget->GetVisibleRect(&r)) return vt::Rect{};
  return r;
}

// The marks drawn over the plot, in the order of their times: each flag drawn (not left out for
// a crowd) by its label, then its note where one is drawn: an open note by its title and its
// comment, which it shows whole; a closed one, a small icon, as a comment that can be opened.
// Marks of the shown range that the plot leaves out are not read, as they are not seen.
void AddMarks(CGNgMarkManager* marks, const PreciseTime& start, const PreciseTime& end,
              vt::AccessNode* plot) {
  std::vector<CGNgMark*> shown;
  for (CGCore* c = marks->GetFirstChild(); c; c = marks->NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGNgMark))) {
      auto* mark = static_cast<CGNgMark*>(c);
      if (InRange(mark->m_time, start, end) && !DrawnRectOf(mark, mark->m_crowded).IsEmpty())
        shown.push_back(mark);
    }
  std::stable_sort(shown.begin(), shown.end(),
                   [](const CGNgMark* a, const CGNgMark* b) { return a->m_time < b->m_time; });
  // Keys by the mark's id, which stays while the gadget showing it comes and goes with the range.
  const uint64_t kFlag = uint64_t(1) << 40, kNote = uint64_t(2) << 40;
  for (CGNgMark* mark : shown) {
    const uint64_t id = uint32_t(mark->GetId());
    vt::AccessNode flag;
    flag.key = AccessKeyOf(marks, kFlag | id);
    flag.role = vt::AccessRole::Label;
    flag.bounds = DrawnRectOf(mark, false);
    flag.name = mark->m_label;
    flag.description = vt::LoadString(kIdsMark) + " " + TimeText(mark->m_time);
    plot->children.push_back(std::move(flag));
    uint64_t index = 0;
    for (CGCore* c = mark->GetFirstChild(); c; c = mark->NextChild(c)) {
      if (!IsKindOfClass(c, GCLASS(CGNgMarkNote))) continue;
      auto* note = static_cast<CGNgMarkNote*>(c);
      const vt::Rect drawn = DrawnRectOf(note, note->m_crowded);
      ++index;
      if (drawn.IsEmpty()) continue;
      vt::AccessNode read;
      read.key = AccessKeyOf(marks, kNote | id << 8 | (index & 0xFF));
      read.role = vt::AccessRole::Label;
      read.bounds = drawn;
      read.state = vt::kAccessExpandable;
      if (note->m_state != 0) {
        read.state |= vt::kAccessExpanded;
        read.name = note->m_title;
        read.value = read.description = note->m_comment;
      } else {
        read.name = vt::LoadString(kIdsComment);
      }
      plot->children.push_back(std::move(read));
    }
  }
}

int DescribePanel(CGPrimitive* gadget, vt::AccessNode* node) {
  auto* panel = static_cast<CGNgWaveform*>(gadget);
  CGNgGraph* graph = panel->m_graph;
  node->role = vt::AccessRole::Grouping;
  if (!graph || !graph->m_screen) return GACCESS_NODE;
  CGNgGraphScreen* screen = graph->m_screen;

  // Read as they stand, from the left: the Y axes, the plot, the time axis under it, the legend.
  AddNgYAxesAccess(panel, node);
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
    // The values at the cursors, as the cursor-control window shows them, in the trace's unit;
    // the name tells them after the channel's ("CH001, A 1.9 °C, B 1.9 °C"), so that a reader
    // brought to the trace by the plot's arrow keys hears them with it.
    trace.value = trace.description =
        cursors ? ValuesAtCursors(screen, channel, *cursor, start, end) : noCursor;
    trace.name = ChannelName(channel, cursor);
    if (!trace.value.empty()) trace.name += ", " + trace.value;
    trace.state = vt::kAccessFocusable;
    plot.children.push_back(std::move(trace));
  }
  if (graph->m_marks) AddMarks(graph->m_marks, start, end, &plot);
  node->children.push_back(std::move(plot));
  AddNgTimeAxisAccess(panel, node);

  if (CGNgLegendList* legend = graph->m_legend; legend && (legend->GetEffectiveStyle() & GSTYLE_VISIBLE)) {
    vt::AccessNode list;
    FillAccessBasics(legend, &list);
    list.role = vt::AccessRole::List;
    if (legend->m_title) legend->m_title->GetText(&list.name);
    part = 1;
    // Each heading is read once, just before the first of its channels; one that lists none is
    // read where it is drawn, before the next heading read below it (or last).
    std::vector<CGNgAxisNode*> unread = AxisHeadings(legend);
    auto readHeading = [&](CGNgAxisNode* heading) {
      const auto at = std::find(unread.begin(), unread.end(), heading);
      if (at == unread.end()) return;
      std::vector<CGNgAxisNode*> left;
      for (auto h = unread.begin(); h != unread.end(); ++h)
        if (h < at && !(*h)->FirstTreeChild())
          AddAxisHeading(legend, *h, &list);
        else if (h != at)
          left.push_back(*h);
      AddAxisHeading(legend, heading, &list);
      unread = std::move(left);
    };
    for (CGNgChannel* channel : graph->m_channels) {
      ++part;
      // A channel the legend has no entry for is drawn nowhere in it.
      CGNgChannelNode* shown = channel ? legend->EntryOf(static_cast<int>(part) - 2) : nullptr;
      if (!shown) continue;
      if (CGNgAxisNode* heading = HeadingOf(shown)) readHeading(heading);
      vt::AccessNode item;
      item.key = AccessKeyOf(legend, part);
      // A check box, as its box is drawn: Space or a click switches its trace, and a reader
      // tells the new state of a check box it stands on.
      item.role = vt::AccessRole::CheckBox;
      // Read as the legend draws it: the label of the name kind set (number, tag, or both), and
      // nothing the legend does not draw beside it (the unit is the axis's, drawn on the axis).
      shown->GetText(&item.name);
      // The channel selected (the one the graph and its properties are on) reads as selected;
      // while the plot's arrows stand on another trace, the legend's band is drawn on that one.
      item.state = vt::kAccessCheckable | (channel->IsShown() ? vt::kAccessChecked : 0u) |
                   vt::kAccessSelectable | (shown->Selected() ? vt::kAccessSelected : 0u);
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
    for (CGNgAxisNode* heading : std::vector(unread)) readHeading(heading);
    node->children.push_back(std::move(list));
  }
  // The splitter and the overlay tell nothing of their own.
  return GACCESS_NODE;
}

}  // namespace

void InstallTrendAccessible() { RegisterAccessDescriber(GCLASS(CGNgWaveform), DescribePanel); }
