// The first graph window of a process readied while the program waits for its user: the fonts
// the window draws its texts with, each made (its face matched and loaded) and a line of every
// printable character drawn with it once, so that the shaping tables, the advances and the glyph
// images the window's first paint needs are kept; then the font of the frame's title bar. A
// process's first window paid for all of it between the user's request and the first picture; a
// later window finds it made.
//
// The font engines and their glyphs are kept per thread, so this is the user interface thread's
// own work: one font at a time, each time the event loop has nothing else to do, so that nothing
// the user does waits for more than one font. A window opened before the warm-up has ended makes
// the fonts still missing itself, as it always did; the warm-up then finds them made.
#pragma once

namespace vt_ui {

class GraphWindowWarmUp {
 public:
  // Starts readying at the event loop's idle moments (holding its idle hook until done). Nothing
  // when a warm-up runs or has run in this process, or without a root master.
  static void Start();
  // Readies the next font (or the frame's title) now; false when everything was ready.
  static bool Step();
  // Whether every font of the graph window and its frame is ready.
  static bool Done();
  // How many fonts the graph window draws with (for tests).
  static int FontCount();
};

}  // namespace vt_ui
