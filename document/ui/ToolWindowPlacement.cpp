// Fitting and placing the tool windows (see ToolWindowPlacement.h).
#include "document/ui/ToolWindowPlacement.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/ui/CVantrelViewBase.h"
#include "gadget/CGSkPageController.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/HostWindow.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgLegendList.h"
#include "trend/CGNgWaveform.h"

namespace vt {

namespace {

constexpr int kGap = 4;  // between two tool windows side by side
// How far a window manager may shift a window it frames (a title bar at a scale of 2).
constexpr int kPlacedSlack = 40;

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

namespace {

// What a window at r covers, in the order it matters (ToolWindowPlacement.h), ahead of how far
// it moved. Whether it covers the plot or the sheet at all comes before the controls: where a
// window must cover the plot anyway, a little more of it is better than a row of the form.
// The legend comes after them: where the screen has room a window covers none of it, where it has
// none the legend (read beside the plot) goes before the tab row.
using Cost = std::array<int64_t, 7>;

Cost CoverCost(const Rect& r, const Rect& near, const ToolWindowClearance& keep) {
  const int64_t read = CoveredArea(r, keep.plot) + CoveredArea(r, keep.sheet);
  Cost cost{CoveredArea(r, near),
            read > 0 ? 1 : 0,
            0,
            read,
            CoveredArea(r, keep.legend),
            CoveredArea(r, keep.tabRow),
            0};
  for (const Rect& control : keep.controls) cost[2] += CoveredArea(r, control);
  return cost;
}

int64_t Distance(const Rect& from, const Point& to) {
  const int64_t dx = to.x - from.left, dy = to.y - from.top;
  return dx * dx + dy * dy;
}

Rect At(const Rect& r, const Point& p) { return OffsetRect(r, p.x - r.left, p.y - r.top); }

// The places worth weighing for a window of size w x h inside area: a best place has each edge
// on an edge of the area or of something kept clear of, or keeps the window's own left or top;
// the lengths covered change only there.
struct Candidates {
  std::vector<int> xs, ys;
};

Candidates CandidatePlaces(const Rect& window, const Rect& area, const ToolWindowClearance& keep,
                           const Rect& near) {
  const int w = window.Width(), h = window.Height();
  Candidates c{{window.left, area.left, area.right - w}, {window.top, area.top, area.bottom - h}};
  const auto edges = [&](const Rect& r) {
    if (r.IsEmpty()) return;
    c.xs.insert(c.xs.end(), {r.left - w, r.right, r.left, r.right - w});
    c.ys.insert(c.ys.end(), {r.top - h, r.bottom, r.top, r.bottom - h});
  };
  for (const Rect& r : {near, keep.plot, keep.sheet, keep.legend, keep.tabRow}) edges(r);
  for (const Rect& r : keep.controls) edges(r);
  // Inside the area (its top-left corner where the window is larger), each once.
  const auto settle = [](std::vector<int>& v, int low, int high) {
    for (int& x : v) x = std::max(low, std::min(x, high));
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  settle(c.xs, area.left, area.right - w);
  settle(c.ys, area.top, area.bottom - h);
  return c;
}

}  // namespace

Point ClearToolWindowPlace(const Rect& window, const Rect& area, const ToolWindowClearance& keep,
                           const Rect& other) {
  const int w = window.Width(), h = window.Height();
  const Rect near = other.IsEmpty() ? Rect{} : InflateRect(other, kGap, kGap);
  const Candidates c = CandidatePlaces(window, area, keep, near);
  Point best{window.left, window.top};
  Cost bestCost{};
  bool found = false;
  for (int x : c.xs)
    for (int y : c.ys) {
      Cost cost = CoverCost(Rect{x, y, x + w, y + h}, near, keep);
      cost[6] = Distance(window, Point{x, y});
      if (!found || cost < bestCost) best = Point{x, y}, bestCost = cost, found = true;
    }
  return best;
}

ToolWindowPair PlaceToolWindowsTogether(const Rect& first, bool firstMayMove, const Rect& second,
                                        const Rect& area, const ToolWindowClearance& keep) {
  // Weighed by how much they cover of each other, then of what both cover (plot and sheet,
  // controls, legend, tab row), then by how far the first moved (the user sees it move), then by
  // how far the second did.
  using PairCost = std::array<int64_t, 8>;
  const auto costOf = [&](const ToolWindowPair& p) {
    const Rect a = At(first, p.first), b = At(second, p.second);
    const Cost ca = CoverCost(a, {}, keep), cb = CoverCost(b, InflateRect(a, kGap, kGap), keep);
    return PairCost{cb[0],
                    ca[1] + cb[1],
                    ca[2] + cb[2],
                    ca[3] + cb[3],
                    ca[4] + cb[4],
                    ca[5] + cb[5],
                    Distance(first, p.first),
                    Distance(second, p.second)};
  };
  ToolWindowPair best{{first.left, first.top}, ClearToolWindowPlace(second, area, keep, first)};
  if (!firstMayMove) return best;
  PairCost bestCost = costOf(best);
  // The first at each of its own places worth weighing, and at each that leaves the second one
  // of its own beside it; the second at its best then.
  Candidates c = CandidatePlaces(first, area, keep, {});
  const auto besides = [](std::vector<int>& v, int step, int low, int high) {
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i)
      for (int at : {v[i] - step, v[i] + step})
        if (at >= low && at <= high) v.push_back(at);
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  besides(c.xs, second.Width() + kGap, area.left, area.right - first.Width());
  besides(c.ys, second.Height() + kGap, area.top, area.bottom - first.Height());
  for (int x : c.xs)
    for (int y : c.ys) {
      const Rect a = At(first, Point{x, y});
      const ToolWindowPair p{{x, y}, ClearToolWindowPlace(second, area, keep, a)};
      const PairCost cost = costOf(p);
      if (cost < bestCost) best = p, bestCost = cost;
    }
  return best;
}

void PlaceToolWindowClear(DialogWindow& window, DialogWindow* other, const Rect& otherPlaced,
                          const Rect& area, const ToolWindowClearance& keep) {
  if (area.Width() <= 0 || area.Height() <= 0) return;
  const Rect r = window.GetWindowRect();
  if (!other || !other->IsWindowVisible()) {
    const Point at = ClearToolWindowPlace(r, area, keep, {});
    if (at.x != r.left || at.y != r.top) window.MoveWindowTo(at.x, at.y);
    return;
  }
  const Rect o = other->GetWindowRect();
  // Its size may change as its table fills, and a window manager framing it shifts it by up to
  // its frame; farther from where it was placed, the user moved it.
  const bool mayMove = !otherPlaced.IsEmpty() && std::abs(o.left - otherPlaced.left) <= kPlacedSlack &&
                       std::abs(o.top - otherPlaced.top) <= kPlacedSlack;
  const ToolWindowPair p = PlaceToolWindowsTogether(o, mayMove, r, area, keep);
  if (p.first.x != o.left || p.first.y != o.top) other->MoveWindowTo(p.first.x, p.first.y);
  if (p.second.x != r.left || p.second.y != r.top) window.MoveWindowTo(p.second.x, p.second.y);
}

GraphOnScreen GraphPlotOnScreen(const CVantrelDoc& doc) {
  for (View* view : doc.GetViews()) {
    const auto* graph = dynamic_cast<const CVantrelGraphView*>(view);
    const CGVantrelGraphRoot* root = graph ? graph->GetGraphRoot() : nullptr;
    CGNgWaveform* panel = root ? root->FindPanel() : nullptr;
    const HostWindow* host = root ? root->GetHostWindow() : nullptr;
    if (!panel || !panel->m_graph || !panel->m_graph->m_screen || !host || !host->IsVisible()) continue;
    Rect plot;
    panel->m_graph->m_screen->GetAbsoluteRect(&plot);
    // The row of tabs above it, and the tabs in it: the user picks a group there, and a sheet
    // opened from the window over it shows its own tabs and the head of its table there.
    GraphOnScreen found;
    const CGSkPageController* controller = root->GetPageController();
    if (const CGTabPage* current = controller ? controller->PageAt(controller->m_current) : nullptr) {
      Rect strip;
      controller->GetAbsoluteRect(&strip);
      strip = Rect{strip.left, current->TabRect().top, strip.right, current->TabRect().bottom};
      found.tabRow = strip;
      for (int i = 0; const CGTabPage* page = controller->PageAt(i); ++i)
        if (page->GetStyle() == GSTYLE_ACTIVE) {
          const Rect tab = IntersectRects(page->TabRect(), strip);
          if (!tab.IsEmpty()) found.tabs.push_back(tab);
        }
    }
    // Only what the view's window shows of them.
    const Rect client = host->ClientRect();
    found.plot = IntersectRects(plot, client);
    if (found.plot.IsEmpty()) continue;
    const Point origin = host->ClientToScreen(Point{0, 0});
    const auto onScreen = [&](const Rect& r) {
      return OffsetRect(IntersectRects(r, client), origin.x, origin.y);
    };
    // The legend beside the plot: what the user reads the traces by.
    if (CGNgLegendList* legend = panel->m_graph->m_legend; legend && (legend->GetStyle() & GSTYLE_VISIBLE)) {
      Rect r;
      legend->GetAbsoluteRect(&r);
      found.legend = onScreen(r);
    }
    found.plot = onScreen(found.plot), found.tabRow = onScreen(found.tabRow);
    for (Rect& tab : found.tabs) tab = onScreen(tab);
    return found;
  }
  return {};
}

Rect SheetOnScreen(const CVantrelDoc& doc) {
  for (View* view : doc.GetViews()) {
    const auto* sheet = dynamic_cast<const CVantrelSheetView*>(view);
    const HostWindow* host =
        sheet && sheet->GetSheetRoot() ? sheet->GetSheetRoot()->GetHostWindow() : nullptr;
    if (!host || !host->IsVisible()) continue;
    const Rect client = host->ClientRect();
    const Point origin = host->ClientToScreen(Point{0, 0});
    return OffsetRect(client, origin.x, origin.y);
  }
  return {};
}

}  // namespace vt
