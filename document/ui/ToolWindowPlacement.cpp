// Fitting and placing the tool windows (see ToolWindowPlacement.h).
#include "document/ui/ToolWindowPlacement.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "document/ui/CVantrelViewBase.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/HostWindow.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgWaveform.h"

namespace vt {

namespace {

constexpr int kGap = 4;  // between two tool windows side by side

int64_t CoveredArea(const Rect& a, const Rect& b) {
  const Rect common = IntersectRects(a, b);
  return int64_t(common.Width()) * common.Height();
}

}  // namespace

void FitToolWindowHeight(DialogWindow& window, int width, int fullHeight, int contentHeight) {
  const Rect area = CurrentDesktop().WorkArea();
  const Rect outer = window.GetWindowRect(), client = window.GetClientRect();
  const int frame = std::max(outer.Height() - client.Height(), 0);
  int height = std::clamp(contentHeight, 1, std::max(fullHeight, 1));
  if (area.Height() > frame) height = std::min(height, area.Height() - frame);
  if (client.Width() == width && client.Height() == height) return;
  window.SizeClientTo(width, height);
  if (window.IsWindowVisible()) KeepToolWindowInside(window, area);
}

void KeepToolWindowInside(DialogWindow& window, const Rect& area) {
  if (area.Width() <= 0 || area.Height() <= 0) return;
  const Rect r = window.GetWindowRect();
  const int x = std::max(std::min(r.left, area.right - r.Width()), area.left);
  const int y = std::max(std::min(r.top, area.bottom - r.Height()), area.top);
  if (x != r.left || y != r.top) window.MoveWindowTo(x, y);
}

void PlaceToolWindowBeside(DialogWindow& window, const DialogWindow& other, const Rect& area) {
  const Rect r = window.GetWindowRect(), o = other.GetWindowRect();
  if (RectsOverlap(r, o)) {
    const int w = r.Width(), h = r.Height();
    const Rect tries[] = {
        {o.right + kGap, o.top, o.right + kGap + w, o.top + h},      // right
        {o.left - kGap - w, o.top, o.left - kGap, o.top + h},        // left
        {o.left, o.bottom + kGap, o.left + w, o.bottom + kGap + h},  // below
        {o.left, o.top - kGap - h, o.left + w, o.top - kGap},        // above
    };
    const Rect* chosen = nullptr;
    for (const Rect& t : tries)
      if (!chosen && RectInside(t, area)) chosen = &t;
    if (!chosen) {
      // Nothing fits whole: the side with the most room, kept inside the area below.
      const int right = area.right - o.right, left = o.left - area.left;
      chosen = right >= left ? &tries[0] : &tries[1];
    }
    window.MoveWindowTo(chosen->left, chosen->top);
  }
  KeepToolWindowInside(window, area);
}

Point ClearToolWindowPlace(const Rect& window, const Rect& area, const ToolWindowClearance& keep,
                           const Rect& other) {
  const int w = window.Width(), h = window.Height();
  const Rect near = other.IsEmpty() ? Rect{} : InflateRect(other, kGap, kGap);
  // A best place has each edge on an edge of the area or of something kept clear of, or keeps
  // the window's own left or top: the lengths covered change only there.
  std::vector<int> xs{window.left, area.left, area.right - w}, ys{window.top, area.top, area.bottom - h};
  for (const Rect& r : {near, keep.plot, keep.form}) {
    if (r.IsEmpty()) continue;
    xs.insert(xs.end(), {r.left - w, r.right, r.left, r.right - w});
    ys.insert(ys.end(), {r.top - h, r.bottom, r.top, r.bottom - h});
  }
  const auto clampInto = [](int v, int low, int high) { return std::max(low, std::min(v, high)); };
  Point best{window.left, window.top};
  std::array<int64_t, 4> bestCost{};
  bool found = false;
  for (int x : xs) {
    x = clampInto(x, area.left, area.right - w);
    for (int y : ys) {
      y = clampInto(y, area.top, area.bottom - h);
      const Rect r{x, y, x + w, y + h};
      const int64_t dx = x - window.left, dy = y - window.top;
      const std::array<int64_t, 4> cost{CoveredArea(r, near), CoveredArea(r, keep.plot),
                                        CoveredArea(r, keep.form), dx * dx + dy * dy};
      if (!found || cost < bestCost) best = Point{x, y}, bestCost = cost, found = true;
    }
  }
  return best;
}

void PlaceToolWindowClear(DialogWindow& window, const DialogWindow* other, const Rect& area,
                          const ToolWindowClearance& keep) {
  if (area.Width() <= 0 || area.Height() <= 0) return;
  const Rect r = window.GetWindowRect();
  const Rect o = other && other->IsWindowVisible() ? other->GetWindowRect() : Rect{};
  const Point at = ClearToolWindowPlace(r, area, keep, o);
  if (at.x != r.left || at.y != r.top) window.MoveWindowTo(at.x, at.y);
}

Rect GraphPlotOnScreen(const CVantrelDoc& doc) {
  for (View* view : doc.GetViews()) {
    const auto* graph = dynamic_cast<const CVantrelGraphView*>(view);
    CGNgWaveform* panel = graph && graph->GetGraphRoot() ? graph->GetGraphRoot()->FindPanel() : nullptr;
    const HostWindow* host = graph ? graph->GetGraphRoot()->GetHostWindow() : nullptr;
    if (!panel || !panel->m_graph || !panel->m_graph->m_screen || !host || !host->IsVisible()) continue;
    Rect plot;
    panel->m_graph->m_screen->GetAbsoluteRect(&plot);
    // Only what the view's window shows of it.
    plot = IntersectRects(plot, host->ClientRect());
    if (plot.IsEmpty()) continue;
    const Point topLeft = host->ClientToScreen(Point{plot.left, plot.top});
    return OffsetRect(plot, topLeft.x - plot.left, topLeft.y - plot.top);
  }
  return {};
}

}  // namespace vt
