// What a screen reader reads of a trend panel's axes: each text an axis draws now, as a label
// named with the text and bounded where it shows, grouped by axis. A Y axis's group is named for
// its axis as its title names it (the channel and "[unit]"), and reads the title and then the
// scale values from the top; the time axis's group reads the time labels from the left and then
// the row below them: the start date, the title ("Time [h:m:s]") and the division ("10sec/div").
// What the axes leave undrawn (a label with no room, a title cut by the strip's view, the labels
// of an axis whose labels are off) is not read; an axis scrolled out of the strip's view is a
// group told as drawn nowhere, with nothing in it.
#pragma once
#include "platform/gui/AccessibleProvider.h"

class CGNgWaveform;

// Appends a group for each Y axis shown in the panel's strip, from the left.
void AddNgYAxesAccess(CGNgWaveform* panel, vt::AccessNode* node);
// Appends the group of the panel's time axis, when it is shown.
void AddNgTimeAxisAccess(CGNgWaveform* panel, vt::AccessNode* node);
