// Size and place of the two tool windows (cursor control, statistics): each window is as tall
// as the table it shows (never taller than its root or the screen's work area), and one that
// opens over the other moves beside it, inside the work area. The gadgets in the roots keep
// their full size, so their scrolling and printing stay as they are; the window shows the top.
//
// Opened the first time, a tool window would stand centred on the main window, over the graph
// the user opened it for and over the Search form. It takes instead the place nearest to that
// one which covers neither (beside the graph window, over its legend, the report list or the
// panes beside the graphs); where the screen has no such place it covers as little of the plot
// as it can, then as little of the form. Later openings keep the place it had, which may be
// the one the user moved it to.
#pragma once
#include "platform/gui/DialogWindow.h"
#include "platform/gui/Geometry.h"

class CVantrelDoc;

namespace vt {

// What a tool window opened the first time keeps clear of, in screen coordinates; an empty
// rectangle stands for nothing to keep clear of.
struct ToolWindowClearance {
  Rect plot;  // the active graph window's plot, as far as it is shown
  Rect form;  // the Search form's controls
};

// The top-left corner for a window whose frame is window, inside area: first, the place that
// covers nothing of other (another tool window, kept a few pixels away), the plot and the form;
// failing that, the one that covers the least of other, then of the plot, then of the form. Of
// equal places, the nearest to where the window stands.
Point ClearToolWindowPlace(const Rect& window, const Rect& area, const ToolWindowClearance& keep,
                           const Rect& other);

// Moves the window to ClearToolWindowPlace, other being the other tool window while it is open.
void PlaceToolWindowClear(DialogWindow& window, const DialogWindow* other, const Rect& area,
                          const ToolWindowClearance& keep);

// The plot of doc's trend graph on the screen; empty when the graph is not shown.
Rect GraphPlotOnScreen(const CVantrelDoc& doc);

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
