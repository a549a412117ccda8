// What a screen reader reads of a time box of the tool windows (a cursor's time in the cursor
// control window, a section's start and end in the statistics window): the date and the time it
// shows, on one line, as text, with its step buttons (where it has them) as the buttons
// "Earlier" and "Later", after the caption of the time they step ("Cursor A, Earlier"). A box
// with no time whose buttons work is read by that caption. A button's help is the time shown: the
// time it steps, and after a press the time reached.
#pragma once

// Registers the time box's describer with the gadget framework's accessible tree.
void InstallTimeBoxAccessible();
