// What a screen reader is told when a key or a button moved the cursors of a graph document: the
// control it stands on (a sheet's cell, a list's row, a step button) says nothing of where the
// cursors went, so each such action tells it once, in one wording wherever it was done:
// "Cursor A: <time>, Cursor B: <time>", the times written as the sheet's time column writes its
// rows (the decimals the current group's finest sample interval needs).
#pragma once
#include <string>

#include "recorder/TickTime.h"

class CGVantrelDoc;

namespace vt {

// The cursors asked for (A first) with the document's times; empty when neither is asked for.
std::string CursorTimesText(const CGVantrelDoc& doc, bool a, bool b);
// Tells the cursors whose time differs from what it was before the action (both when there
// were none before); nothing when none moved.
void AnnounceCursorsMoved(const CGVantrelDoc& doc, bool hadCursors, TickTime beforeA, TickTime beforeB);

}  // namespace vt
