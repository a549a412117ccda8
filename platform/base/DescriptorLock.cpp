// Exclusive locks on open descriptors and the check that a path still names what one holds.
#include "platform/base/DescriptorLock.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/base/PointedCalls.h"

namespace vt {

bool LockDescriptor(int fd, bool wait) {
  int rc;
  do {
    rc = pointed::Flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

LockWait LockDescriptorUntil(int fd, std::chrono::steady_clock::time_point deadline,
                             const std::function<bool()>& stopWanted) {
  using Clock = std::chrono::steady_clock;
  // A holder that lets go at once costs a millisecond; one that holds long, a try every 4 ms.
  Clock::duration pause = std::chrono::milliseconds(1);
  for (;;) {
    if (pointed::Flock(fd, LOCK_EX | LOCK_NB) == 0) return LockWait::Held;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return LockWait::Failed;
    if (stopWanted && stopWanted()) {
      errno = EWOULDBLOCK;
      return LockWait::Stopped;
    }
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      errno = EWOULDBLOCK;
      return LockWait::Busy;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min<Clock::duration>(pause * 2, std::chrono::milliseconds(4));
  }
}

bool PathStillNames(const std::string& path, int fd) {
  struct stat named, held;
  return pointed::Lstat(path.c_str(), &named) == 0 && pointed::Fstat(fd, &held) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

}  // namespace vt
