// The height of a tool window (cursor control, statistics) taken from the table it shows: the
// rows above the table, its column header, its lines at the table's own line height and its
// frame. ToolWindowPlacement.h then sizes and keeps the window.
#pragma once

class CGSheet;

namespace vt {

// The window that hosts the sheet's root (nothing without one) becomes width wide and as tall as
// the sheet's top in the root, a column header of headerHeight, its lines (minLines at least) and
// the sheet's frame need, at most fullHeight.
void FitToolWindowToTable(const CGSheet& sheet, int width, int fullHeight, int headerHeight, int minLines);

}  // namespace vt
