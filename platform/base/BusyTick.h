// vt::BusyTick: a step of long work done below the user interface, on whatever thread runs it (a
// check of a whole recorder file, which a window's first read of records may have to make). Such
// work knows nothing of windows, but a window that waits for it must show the user that it is
// busy once the wait is long: the user interface installs a hook, which BusyTick calls, and which
// decides on its own thread's wait (a tick of another thread, or outside any wait, does nothing).
// Without a hook (tools, the import worker's process) a tick costs one atomic load.
#pragma once

namespace vt {

using BusyTickHook = void (*)();

// Installs the hook of every later tick; null removes it. Answers the previous hook.
BusyTickHook SetBusyTickHook(BusyTickHook hook);
// A step of long work: the installed hook, if any.
void BusyTick();

}  // namespace vt
