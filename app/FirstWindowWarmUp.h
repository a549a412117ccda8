// The first graph window of a process readied while the program waits for its user, at the event
// loop's idle moments once the main window shows: the fonts the window draws with
// (vt_ui::GraphWindowWarmUp), then the memory its pictures take (PictureMemoryWarmUp).
//
// A window's first paint makes pictures of its own size in device pixels (the window's front
// image and its back bitmap, a few megabytes each on an ordinary screen, four times that at scale
// 2) and the buffers of the values it shows.
// A fresh process takes that memory from the system, which hands over every page at its first
// write: thousands of page faults inside the first paint, costlier than the paint's own drawing
// on a virtual machine. And the allocator gives a block that large back to the system when it is
// freed, so every later window paid the same again. Here the allocator is told to serve blocks
// of a picture's size from the process's heap and to keep freed heap, and a reserve of that size
// is written once, a slice at each idle moment, and freed: the windows' pictures then land on
// pages the process holds already. The process keeps that memory (two pictures' worth and a little) while
// it runs; blocks larger than a picture are taken and given back as before.
#pragma once
#include <cstdint>

namespace vt_app {

class PictureMemoryWarmUp {
 public:
  // Sets the allocator's limits for pictures of up to pictureBytes and takes a reserve of the two
  // such pictures a window's open makes and a little for its values, not yet written. False when the
  // allocator took no limits (a sanitiser's allocator): nothing is reserved, and Step has nothing to do.
  static bool Start(int64_t pictureBytes);
  // Writes the next slice of the reserve, or frees it once written whole; false when there was
  // nothing left to do.
  static bool Step();
  static bool Done();
  // The reserve's size, for tests and benchmarks; 0 before Start.
  static int64_t ReserveBytes();
};

class FirstWindowWarmUp {
 public:
  // Starts readying at the event loop's idle moments (holding its idle hook until done), for
  // pictures of width x height window pixels (a window that fills the area the graph windows open
  // in), or when either is 0 of the desktop's work area, which a maximised main window's windows
  // area does not pass. On a scaled screen a window's pictures hold ratio x ratio device pixels
  // for each of its pixels, so the memory readied is the device pixels' at the screen's ratio.
  // Nothing when it runs or has run in this process.
  static void Start(int32_t width = 0, int32_t height = 0);
  // Whether both the fonts and the pictures' memory are ready.
  static bool Done();
};

}  // namespace vt_app
