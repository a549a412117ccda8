// What a screen reader reads of a trend panel's axes: each text an axis draws now, as a label
// bounded where it shows, grouped by axis. A label is named by the axis it belongs to and the
// text ("Y-Axis 1, 80", "Time, 10sec/div"; a text that already begins with the axis's name, the
// time axis's title, stands alone), and its value is the text as drawn, so that a reader who
// meets it away from its group still hears whose value it is. The Y axes are numbered as their
// headings in the axis legend are (NgAccessible.h). A Y axis's group is named by its number and
// its title (the channel and "[unit]"), and reads the title and then the scale values from the
// top; the time axis's group reads the time labels from the left and then the row below them:
// the start date, the title ("Time [h:m:s]") and the division ("10sec/div").
// The small buttons a Y axis shows while the pointer is over it (labels on or off, reset scale)
// and those of its zoom balloon while that is open (zoom in, zoom out, with the factor shown as
// their value) are push buttons in the axis's group, named by what a press does to which axis,
// there exactly while they are drawn; a press is the click on them. While they are not drawn the
// group's description says where they come from and where else the labels and the scale are set.
// What the axes leave undrawn (a label with no room, a title cut by the strip's view, the labels
// of an axis whose labels are off) is not read; an axis scrolled out of the strip's view is a
// group told as drawn nowhere, with nothing in it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gui/AccessibleProvider.h"

class CGNgWaveform;

// Appends a group for each Y axis shown in the panel's strip, from the left.
void AddNgYAxesAccess(CGNgWaveform* panel, vt::AccessNode* node);
// Appends the group of the panel's time axis, when it is shown.
void AddNgTimeAxisAccess(CGNgWaveform* panel, vt::AccessNode* node);
// What a reader calls the Y axis at index (from 0, the strip's and the axis legend's order):
// "Y-Axis 1".
std::string NgYAxisCalled(int index);
// The string id's text with its "%1" filled in, as the readers' texts take their arguments.
std::string NgLoadStringWith(uint32_t id, const std::string& argument);
