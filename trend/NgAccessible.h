// What a screen reader reads of a trend panel: the plot as a graphic named with its group and
// the time range it shows and the cursors' times, whose children are the traces (the channel's
// name and its values at cursor A and B where the cursor-control window shows one, "off the
// scale" for a value the plot cannot show on the trace's scale; "no cursor" before the cursors
// are set, on the plot too) and then the marks drawn over it in the order of their times (a
// flag by its label and time, an open note by its title and comment, a closed one as a comment
// to open; none left out for a crowd), and the legend as a list of the channels (read as drawn, shown as
// checked); in the axis legend each axis heading comes just before its first channel (one that
// heads none where it is drawn), as a check box named by the axis it heads and what it shows
// ("Y-Axis 1, [V]"; without a unit, the channels under it), its value the label as drawn, and its
// expand box, both expandable, expanded while unfolded. The axes are
// read as they draw (NgAxisAccessible.h): the Y axes before the plot, the time axis after it.
#pragma once

// Registers the trend panel's describer with the gadget framework's accessible tree.
void InstallTrendAccessible();
