// What a screen reader reads of a trend panel: the plot as a graphic named with its group and
// the time range it shows, whose children are the traces (the channel's name and, while the
// cursors stand in the plot, the values at cursor A and B), and the legend as a list of the
// channels (number, tag, unit, shown as checked).
#pragma once

// Registers the trend panel's describer with the gadget framework's accessible tree.
void InstallTrendAccessible();
