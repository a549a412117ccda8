// The accessible axes of a trend panel (see NgAxisAccessible.h).
#include "trend/NgAxisAccessible.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "gadget/DrawnTexts.h"
#include "gadget/GAccessible.h"
#include "platform/gui/StringTable.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGNgYAxisManager.h"
#include "trend/CGXAxis.h"
#include "trend/CGYAxis.h"

namespace {

// "Y-Axis" (as the display settings name an axis): an axis with neither name nor unit.
constexpr uint32_t kIdsYAxis = 3118;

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

// The group of one axis: its texts as labels, keyed by their place in reading order. It stands
// over the axis and the texts that show; where nothing of it shows it is told as drawn nowhere.
vt::AccessNode AxisGroup(CGPrimitive* axis, const std::string& name) {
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
    label.name = std::move(t.text);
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

// An axis's name as its title names it: the name and "[unit]" in full, or "Y-Axis" without both.
std::string YAxisName(const CGNgYAxis& axis) {
  if (axis.m_title.empty() && axis.m_unit.empty()) return vt::LoadString(kIdsYAxis);
  return axis.m_unit.empty() ? axis.m_title : axis.m_title + "[" + axis.m_unit + "]";
}

}  // namespace

void AddNgYAxesAccess(CGNgWaveform* panel, vt::AccessNode* node) {
  CGNgYAxisManager* manager = panel->GetYAxisManager();
  if (!manager || !manager->HasEffectiveStyle(GSTYLE_VISIBLE)) return;
  // The strip paints the axes shown in it; each stands in its column.
  std::vector<CGNgYAxis*> axes;
  for (CGCore* c = manager->GetFirstChild(); c; c = manager->NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGNgYAxis)) && (static_cast<CGNgYAxis*>(c)->GetStyle() & GSTYLE_VISIBLE))
      axes.push_back(static_cast<CGNgYAxis*>(c));
  std::stable_sort(axes.begin(), axes.end(), [](const CGNgYAxis* a, const CGNgYAxis* b) {
    vt::Rect ra, rb;
    a->GetAbsoluteRect(&ra), b->GetAbsoluteRect(&rb);
    return ra.left != rb.left ? ra.left < rb.left : ra.top < rb.top;
  });
  for (CGNgYAxis* axis : axes) node->children.push_back(AxisGroup(axis, YAxisName(*axis)));
}

void AddNgTimeAxisAccess(CGNgWaveform* panel, vt::AccessNode* node) {
  CGNgGraph* graph = panel->m_graph;
  CGNgTAxis* axis = graph ? graph->m_timeAxis : nullptr;
  if (!axis || !axis->HasEffectiveStyle(GSTYLE_VISIBLE)) return;
  node->children.push_back(AxisGroup(axis, axis->m_title));
}
