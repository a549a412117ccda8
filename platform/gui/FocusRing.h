// The ring that shows which drawn control holds the keyboard focus: two pixels wide, in a dark
// blue that stands out on the grey faces, the white cells and the pressed looks alike. The
// drawn dialogs, the graph window and the drop-down opened over a field all show the same one,
// so that the focus reads alike wherever it is.
#pragma once
#include "platform/gui/Color.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Geometry.h"

namespace vt {

inline constexpr ColorRef kFocusRingColor = 0x02A05000;
inline constexpr int kFocusRingWidth = 2;

// Draws the ring just inside r; nothing when r is too small to hold it.
inline void DrawFocusRing(DeviceContext* dc, const Rect& r) {
  if (!dc || r.Width() <= 2 * kFocusRingWidth || r.Height() <= 2 * kFocusRingWidth) return;
  const int w = kFocusRingWidth;
  dc->FillSolidRect(Rect{r.left, r.top, r.right, r.top + w}, kFocusRingColor);
  dc->FillSolidRect(Rect{r.left, r.bottom - w, r.right, r.bottom}, kFocusRingColor);
  dc->FillSolidRect(Rect{r.left, r.top, r.left + w, r.bottom}, kFocusRingColor);
  dc->FillSolidRect(Rect{r.right - w, r.top, r.right, r.bottom}, kFocusRingColor);
}

}  // namespace vt
