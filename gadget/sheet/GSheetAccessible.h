// What a screen reader reads of a sheet: a table with a row of column titles and a row per line,
// each cell as what it is (a check box, a push button, a drop-down, an edit field or a text), with
// the line header's text first; a line that is selected is read as selected, a line that is not
// active as disabled, the cell of the focus line in an open editor as focused. A sheet of many
// lines gives the lines in view.
#pragma once

// Registers the sheet's describer with the gadget framework's accessible tree (GAccessible.h).
void InstallSheetAccessible();
