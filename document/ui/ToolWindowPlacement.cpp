// Fitting and placing the tool windows (see ToolWindowPlacement.h).
#include "document/ui/ToolWindowPlacement.h"

#include <algorithm>

#include "platform/gui/Desktop.h"

namespace vt {

namespace {

constexpr int kGap = 4;  // between two tool windows side by side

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

}  // namespace vt
