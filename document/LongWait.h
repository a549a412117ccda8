// vt::LongWait: a wait of the user-interface thread that the user is shown. Work that may run
// long there (a graph window taking a recording of a million messages) holds a LongWait while it
// runs and calls LongWait::Tick in its loops; once the outermost wait has lasted longer than the
// threshold (a second), the installed progress sink is shown, moved on at ticks at most every
// 50 ms (the thread is busy, so the sink's own timer would never run) and hidden when that wait
// ends. Without a sink (tools and tests that install none) nothing is shown.
//
// Waits nest: an inner one (the marks' load inside a group's) only ticks the outer one's. The
// state belongs to the thread that holds the wait; ticks of other threads do nothing.
//
// A wait for work that may be given up (a mark search waiting for the rest of the marks) is
// made cancellable: its sink offers Cancel, whose press (while the sink lets the window system
// in) marks the wait cancelled; the work asks Cancelled between its steps and stops there.
#pragma once
#include <chrono>

namespace vt {

// What a long wait shows: the application's progress window, or a test's recorder.
class WaitProgress {
 public:
  virtual ~WaitProgress() = default;
  virtual void Show() = 0;
  // The work goes on: the indicator moves.
  virtual void Step() = 0;
  virtual void Hide() = 0;
};

// Installs the sink of every later wait and returns the previous one; null uninstalls.
WaitProgress* SetWaitProgress(WaitProgress* sink);
// The time after which a wait shows its sink, one second unless set; answers the previous one.
std::chrono::steady_clock::duration SetLongWaitThreshold(std::chrono::steady_clock::duration threshold);
std::chrono::steady_clock::duration LongWaitThreshold();

class LongWait {
 public:
  // cancellable: the work asks Cancelled and stops when it answers true. A wait inside another
  // is what the outermost one is.
  explicit LongWait(bool cancellable = false);
  ~LongWait();
  LongWait(const LongWait&) = delete;
  LongWait& operator=(const LongWait&) = delete;

  // A step of the work of the thread's outermost wait; nothing without one. Cheap enough for a
  // loop over a million items: the clock is read at every 64th call.
  static void Tick();
  // Whether the thread is inside a wait: the sink may let the window system show the progress
  // window meanwhile, and what paints a document mid-load waits for the wait's end instead.
  static bool Running();
  // Whether the thread's outermost wait may be cancelled: its sink offers Cancel.
  static bool Cancellable();
  // The sink's Cancel: the thread's outermost cancellable wait is cancelled (nothing otherwise).
  static void Cancel();
  // Whether the thread's wait was cancelled.
  static bool Cancelled();
};

}  // namespace vt
