// Size and place of the two tool windows (cursor control, statistics): each window is as tall
// as the table it shows (never taller than its root or the screen's work area), and one that
// opens over the other moves beside it, inside the work area. The gadgets in the roots keep
// their full size, so their scrolling and printing stay as they are; the window shows the top.
#pragma once
#include "platform/gui/DialogWindow.h"
#include "platform/gui/Geometry.h"

namespace vt {

// The window's client area becomes width wide and contentHeight high, limited to [1, fullHeight]
// (the root's size as made) and to what the work area leaves for the window's frame; its
// top-left stays unless the window would then reach out of the work area.
void FitToolWindowHeight(DialogWindow& window, int width, int fullHeight, int contentHeight);

// Moves the window as little as needed to lie wholly inside area (its top-left corner inside
// when it is larger than area).
void KeepToolWindowInside(DialogWindow& window, const Rect& area);

// When window covers other, it moves beside other: to its right, else to its left, else below,
// else above it, the first that lies inside area, top or left edges aligned with other's; when
// none does, to the side with the most room. Then it is kept inside area.
void PlaceToolWindowBeside(DialogWindow& window, const DialogWindow& other, const Rect& area);

}  // namespace vt
