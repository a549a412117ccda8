// Exclusive locks held on open descriptors, and whether a path still names what a descriptor holds.
//
// Work folders and the hidden temporaries of conversions are marked as alive by flock(2) on a
// descriptor of their own: the lock goes with the last descriptor, so a killed process leaves
// nothing held, and a later start may take the lock and remove what is left. Before it removes
// anything it checks that the path still names the file or folder it locked, so a name that was
// replaced in between is never removed by mistake.
#pragma once
#include <chrono>
#include <functional>
#include <string>

namespace vt {

// Takes the exclusive lock on fd, waiting for it only when wait is set; an interrupted wait is
// retried. True when the lock is held.
bool LockDescriptor(int fd, bool wait);

// How a wait for a lock with a deadline ended.
enum class LockWait {
  Held,     // the lock is held
  Busy,     // another holder kept it until the deadline (errno EWOULDBLOCK)
  Stopped,  // stopWanted answered true before the lock came (errno EWOULDBLOCK)
  Failed,   // the lock cannot be taken (errno set)
};

// Takes the exclusive lock on fd, trying again every few milliseconds while another holder keeps
// it, until deadline (time_point::max(): no deadline). stopWanted, when given, is asked between
// two tries (a window may let its events in there): true ends the wait.
LockWait LockDescriptorUntil(int fd, std::chrono::steady_clock::time_point deadline,
                             const std::function<bool()>& stopWanted = {});

// Whether path, not followed when it is a link, names the same file or folder as fd.
bool PathStillNames(const std::string& path, int fd);

}  // namespace vt
