// vt::BusyTick: see BusyTick.h. The hook is one atomic pointer, read at every tick and written
// when the user interface starts or ends.
#include "platform/base/BusyTick.h"

#include <atomic>

namespace vt {

namespace {

std::atomic<BusyTickHook> g_hook{nullptr};

}  // namespace

BusyTickHook SetBusyTickHook(BusyTickHook hook) { return g_hook.exchange(hook); }

void BusyTick() {
  if (BusyTickHook hook = g_hook.load(std::memory_order_relaxed)) hook();
}

}  // namespace vt
