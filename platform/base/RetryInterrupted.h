// RetryInterrupted: a system call made again for as long as a signal interrupts it.
//
// A call that may wait (the open of a FIFO or of a file on a network file system, a read of a
// slow device, a lock) can end early with EINTR when a signal reaches the thread. That says
// nothing about the file, so the call is made again; taken as a failure it would fail an output
// or a read for no reason. The opens of the platform layer and of the shipped libraries go
// through this one loop.
#pragma once
#include <cerrno>

namespace vt {

// Calls call() until it returns anything but -1 with errno EINTR; returns that result.
template <typename Call>
auto RetryInterrupted(Call&& call) -> decltype(call()) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace vt
