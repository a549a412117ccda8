// Size and place of the two tool windows (cursor control, statistics): each window is as tall
// as the table it shows (never taller than its root or the screen's work area), and one that
// opens over the other moves beside it, inside the work area. The gadgets in the roots keep
// their full size, so their scrolling and printing stay as they are; the window shows the top.
//
// Opened the first time, a tool window would stand centred on the main window, over the graph
// the user opened it for and over the Search form. It takes instead the place nearest to that
// one which covers none of what the user works with (beside the graph window, over the report
// list or the panes beside the graphs, or in the room between the form's controls; clear of the
// graph's legend as of its plot).
// Where the screen has no such place (the windows are wide: at 1.5 of 1366 x 768 one of them
// must cover the plot; at 2 of 1920 x 1080 or at 1280 x 800 the plot, the form and the tab row
// leave no room for both) it covers what matters least, in this order: the other tool window;
// the plot or an open sheet, what the user reads (whether at all first: where one must, a little
// more of it is better than a row of the form); the form's controls and the graph window's tabs,
// what the user clicks, each on its own; then the rest of the tab row, where a sheet opened
// later from the graph window shows its tabs and the head of its table. The second window opens
// with the first together (beside, below or above it) where that leaves more clear, so long as
// the first still stands where it was placed. Later openings keep the place a window had, which
// may be the one the user moved it to.
#pragma once
#include "platform/gui/DialogWindow.h"
#include "platform/gui/Geometry.h"

#include <vector>

class CVantrelDoc;

namespace vt {

// What a tool window opened the first time keeps clear of, in screen coordinates; an empty
// rectangle stands for nothing to keep clear of.
struct ToolWindowClearance {
  Rect plot;                   // the active graph window's plot, as far as it is shown
  Rect sheet;                  // the sheet view of the same document, as far as it is shown
  std::vector<Rect> controls;  // the Search form's controls and the graph window's tabs, each on its own
  Rect tabRow;                 // the row the graph window's tabs stand in
  Rect legend;                 // the active graph window's legend, as far as it is shown
};

// The top-left corner for a window whose frame is window, inside area: first, the place that
// covers nothing of other (another tool window, kept a few pixels away) nor of keep; failing
// that, the one that covers the least of other, then the plot and the sheet not at all, then
// the least of the controls, of the plot and the sheet, of the legend, of the tab row. Of equal places, the
// nearest to where the window stands.
Point ClearToolWindowPlace(const Rect& window, const Rect& area, const ToolWindowClearance& keep,
                           const Rect& other);

// Where two tool windows stand when second opens the first time while first is open. first
// stays where it is unless it may move (it stands where it was placed, not where the user put
// it) and the two as one block (second beside, below or above first) cover less of keep than
// second placed alone beside first does.
struct ToolWindowPair {
  Point first, second;
};
ToolWindowPair PlaceToolWindowsTogether(const Rect& first, bool firstMayMove, const Rect& second,
                                        const Rect& area, const ToolWindowClearance& keep);

// Moves the window to ClearToolWindowPlace, other being the other tool window while it is open;
// with other open and standing at otherPlaced (where it was placed the first time), the two are
// placed together (PlaceToolWindowsTogether), which may move other too.
void PlaceToolWindowClear(DialogWindow& window, DialogWindow* other, const Rect& otherPlaced,
                          const Rect& area, const ToolWindowClearance& keep);

// The plot of doc's trend graph on the screen, the row of tabs above it and the tabs shown in
// it; empty when the graph is not shown.
struct GraphOnScreen {
  Rect plot, tabRow, legend;
  std::vector<Rect> tabs;
};
GraphOnScreen GraphPlotOnScreen(const CVantrelDoc& doc);

// The client area of doc's sheet view on the screen; empty when it is not shown.
Rect SheetOnScreen(const CVantrelDoc& doc);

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
