// vt::LongWait: see LongWait.h.
#include "document/LongWait.h"

#include <cassert>

#include "platform/base/BusyTick.h"

namespace vt {

namespace {

using Clock = std::chrono::steady_clock;

WaitProgress* g_sink = nullptr;
Clock::duration g_threshold = std::chrono::seconds(1);
constexpr Clock::duration kStepInterval = std::chrono::milliseconds(50);

// The thread's waits: how deep they nest, when the outermost began, whether its sink is shown.
struct WaitState {
  int depth = 0;
  Clock::time_point start, lastStep;
  unsigned ticks = 0;
  WaitProgress* shown = nullptr;
  bool cancellable = false, cancelled = false;
};
thread_local WaitState t_wait;

}  // namespace

WaitProgress* SetWaitProgress(WaitProgress* sink) {
  WaitProgress* previous = g_sink;
  g_sink = sink;
  // Long work below the user interface (a whole file's check at a window's first read) ticks
  // the wait of its thread, if any, through the platform's hook.
  SetBusyTickHook(sink ? &LongWait::Tick : nullptr);
  return previous;
}

Clock::duration SetLongWaitThreshold(Clock::duration threshold) {
  const Clock::duration previous = g_threshold;
  g_threshold = threshold;
  return previous;
}

Clock::duration LongWaitThreshold() { return g_threshold; }

LongWait::LongWait(bool cancellable) {
  if (t_wait.depth++ > 0) return;
  t_wait.start = Clock::now();
  t_wait.ticks = 0;
  t_wait.shown = nullptr;
  t_wait.cancellable = cancellable;
  t_wait.cancelled = false;
}

LongWait::~LongWait() {
  assert(t_wait.depth > 0);
  if (--t_wait.depth > 0) return;
  // The sink that was shown is hidden, even when another one was installed meanwhile.
  if (WaitProgress* shown = t_wait.shown) {
    t_wait.shown = nullptr;
    shown->Hide();
  }
}

bool LongWait::Running() { return t_wait.depth > 0; }

bool LongWait::Cancellable() { return t_wait.depth > 0 && t_wait.cancellable; }

void LongWait::Cancel() {
  if (Cancellable()) t_wait.cancelled = true;
}

bool LongWait::Cancelled() { return t_wait.depth > 0 && t_wait.cancelled; }

void LongWait::Tick() {
  WaitState& w = t_wait;
  if (w.depth == 0 || (w.ticks++ & 63) != 0) return;
  const Clock::time_point now = Clock::now();
  if (!w.shown) {
    if (!g_sink || now - w.start < g_threshold) return;
    w.shown = g_sink;
    w.lastStep = now;
    w.shown->Show();
    return;
  }
  if (now - w.lastStep < kStepInterval) return;
  w.lastStep = now;
  w.shown->Step();
}

}  // namespace vt
