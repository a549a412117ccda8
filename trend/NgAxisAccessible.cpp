// The accessible axes of a trend panel (see NgAxisAccessible.h).
#include "trend/NgAxisAccessible.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "gadget/CGButton.h"
#include "gadget/DrawnTexts.h"
#include "gadget/GAccessible.h"
#include "platform/gui/StringTable.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGNgYAxisManager.h"
#include "trend/CGNgZoom.h"
#include "trend/CGXAxis.h"
#include "trend/CGYAxis.h"

namespace {

// "Y-Axis" (as the display settings name an axis), numbered.
constexpr uint32_t kIdsYAxis = 3118;
// The hover buttons, by what a press does to which axis ("%1": the axis called by its number):
// "Labels off, %1", "Labels on, %1", "Reset scale, %1", "Zoom in, %1", "Zoom out, %1"; and where
// they come from, told while they are not drawn.
constexpr uint32_t kIdsLabelsOff = 5071, kIdsLabelsOn = 5072, kIdsResetScale = 5073, kIdsZoomIn = 5074,
                   kIdsZoomOut = 5075, kIdsAxisButtons = 5076;

// A drawn text as read away from its group: after the name of what it belongs to, unless it
// already begins with it (the time axis's title).
std::string OwnedText(const std::string& owner, const std::string& text) {
  return text.compare(0, owner.size(), owner) == 0 ? text : owner + ", " + text;
}

// The texts in reading order: the turned ones (titles) first, from the left, each read from its
// lower end up as it runs; then the others line by line from the top (a text whose top lies
// above the middle of the line's first one is in its line), from the left within a line.
std::vector<vt::DrawnText> InReadingOrder(std::vector<vt::DrawnText> texts) {
  std::vector<vt::DrawnText> turned, flat;
  for (vt::DrawnText& t : texts) (t.turned ? turned : flat).push_back(std::move(t));
  std::stable_sort(turned.begin(), turned.end(), [](const vt::DrawnText& a, const vt::DrawnText& b) {
    return a.box.left != b.box.left ? a.box.left < b.box.left : a.box.bottom > b.box.bottom;
  });
  std::stable_sort(flat.begin(), flat.end(),
                   [](const vt::DrawnText& a, const vt::DrawnText& b) { return a.box.top < b.box.top; });
  std::vector<vt::DrawnText> ordered = std::move(turned);
  for (size_t i = 0; i < flat.size();) {
    const int middle = (flat[i].box.top + flat[i].box.bottom) / 2;
    size_t end = i + 1;
    while (end < flat.size() && flat[end].box.top < middle) ++end;
    std::stable_sort(flat.begin() + ptrdiff_t(i), flat.begin() + ptrdiff_t(end),
                     [](const vt::DrawnText& a, const vt::DrawnText& b) { return a.box.left < b.box.left; });
    for (; i < end; ++i) ordered.push_back(std::move(flat[i]));
  }
  return ordered;
}

// The group of one axis: its texts as labels named after the owner, keyed by their place in
// reading order. It stands over the axis and the texts that show; where nothing of it shows it
// is told as drawn nowhere.
vt::AccessNode AxisGroup(CGPrimitive* axis, const std::string& owner, const std::string& name) {
  vt::AccessNode group;
  group.key = AccessKeyOf(axis);
  group.role = vt::AccessRole::Grouping;
  group.name = name;
  vt::Rect drawn;
  axis->GetAbsoluteRect(&drawn);
  vt::Rect view;
  if (!axis->GetVisibleRect(&view)) view = vt::Rect{};
  uint64_t part = 0;
  for (vt::DrawnText& t : InReadingOrder(vt::DrawnTextsOf(axis))) {
    vt::AccessNode label;
    label.key = AccessKeyOf(axis, ++part);
    label.role = vt::AccessRole::Label;
    label.name = OwnedText(owner, t.text);
    label.value = std::move(t.text);
    label.bounds = t.box;
    drawn = vt::UnionRects(drawn, t.box);
    group.children.push_back(std::move(label));
  }
  group.bounds = vt::IntersectRects(drawn, view);
  if (group.bounds.IsEmpty()) {
    axis->GetAbsoluteRect(&group.bounds);
    group.state |= vt::kAccessOffscreen;
  }
  return group;
}

// An axis's group name: what it is called, then its title, the name and "[unit]" in full.
std::string YAxisName(const CGNgYAxis& axis, const std::string& called) {
  if (axis.m_title.empty() && axis.m_unit.empty()) return called;
  return called + ", " + (axis.m_unit.empty() ? axis.m_title : axis.m_title + "[" + axis.m_unit + "]");
}

// Appends the button as a push button named by the string's text for the axis, bounded where it
// shows, which a press clicks. The group then stands over it too.
void AddButton(CGPrimitive* button, const vt::Rect& shown, uint32_t id, const std::string& called,
               const std::string& value, vt::AccessNode* group) {
  vt::AccessNode node;
  FillAccessBasics(button, &node);
  node.role = vt::AccessRole::PushButton;
  node.name = NgLoadStringWith(id, called);
  node.value = node.description = value;
  node.bounds = shown;
  node.pressable = true;
  group->bounds = vt::UnionRects(group->bounds, shown);
  group->state &= ~vt::kAccessOffscreen;
  group->children.push_back(std::move(node));
}

// The buttons a hovered axis draws above its scale, then those of its open zoom balloon, which
// read the factor it shows; each only while it is drawn.
void AddAxisButtons(CGNgYAxis* axis, const std::string& called, vt::AccessNode* group) {
  const size_t before = group->children.size();
  vt::Rect shown;
  // The toggle is named by what a press does now: labels shown go off, and come back on.
  if (axis->ShownButtonRect(axis->m_labelButton, &shown))
    AddButton(axis->m_labelButton, shown, axis->m_labelMode == LABELS_ON ? kIdsLabelsOff : kIdsLabelsOn,
              called, "", group);
  if (axis->ShownButtonRect(axis->m_resetButton, &shown))
    AddButton(axis->m_resetButton, shown, kIdsResetScale, called, "", group);
  if (CGNgZoom* zoom = axis->Zoom(); zoom && zoom->HasEffectiveStyle(GSTYLE_VISIBLE)) {
    const std::pair<CGPrimitive*, uint32_t> arrows[] = {{zoom->m_zoomIn, kIdsZoomIn},
                                                        {zoom->m_zoomOut, kIdsZoomOut}};
    for (const auto& [arrow, id] : arrows)
      if (arrow && arrow->HasEffectiveStyle(GSTYLE_VISIBLE) && arrow->GetVisibleRect(&shown))
        AddButton(arrow, shown, id, called, zoom->m_text, group);
  }
  // No button is claimed while none is drawn: the group says how to bring them up, and where
  // the keyboard sets the same.
  if (group->children.size() == before) group->description = vt::LoadString(kIdsAxisButtons);
}

}  // namespace

void AddNgYAxesAccess(CGNgWaveform* panel, vt::AccessNode* node) {
  CGNgYAxisManager* manager = panel->GetYAxisManager();
  if (!manager || !manager->HasEffectiveStyle(GSTYLE_VISIBLE)) return;
  // The strip paints the axes shown in it; each stands in its column. Each keeps the number of
  // its place among all the strip's axes, shown or not, as the axis legend lists them.
  std::vector<std::pair<CGNgYAxis*, int>> axes;
  int index = 0;
  for (CGCore* c = manager->GetFirstChild(); c; c = manager->NextChild(c)) {
    if (!IsKindOfClass(c, GCLASS(CGNgYAxis))) continue;
    if (static_cast<CGNgYAxis*>(c)->GetStyle() & GSTYLE_VISIBLE)
      axes.emplace_back(static_cast<CGNgYAxis*>(c), index);
    ++index;
  }
  std::stable_sort(axes.begin(), axes.end(), [](const auto& a, const auto& b) {
    vt::Rect ra, rb;
    a.first->GetAbsoluteRect(&ra), b.first->GetAbsoluteRect(&rb);
    return ra.left != rb.left ? ra.left < rb.left : ra.top < rb.top;
  });
  for (const auto& [axis, at] : axes) {
    const std::string called = NgYAxisCalled(at);
    vt::AccessNode group = AxisGroup(axis, called, YAxisName(*axis, called));
    AddAxisButtons(axis, called, &group);
    node->children.push_back(std::move(group));
  }
}

std::string NgLoadStringWith(uint32_t id, const std::string& argument) {
  std::string text = vt::LoadString(id);
  if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

std::string NgYAxisCalled(int index) { return vt::LoadString(kIdsYAxis) + " " + std::to_string(index + 1); }

void AddNgTimeAxisAccess(CGNgWaveform* panel, vt::AccessNode* node) {
  CGNgGraph* graph = panel->m_graph;
  CGNgTAxis* axis = graph ? graph->m_timeAxis : nullptr;
  if (!axis || !axis->HasEffectiveStyle(GSTYLE_VISIBLE)) return;
  node->children.push_back(AxisGroup(axis, axis->m_title, axis->m_title));
}
