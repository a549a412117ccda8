// Exclusive locks on open descriptors and the check that a path still names what one holds.
#include "platform/base/DescriptorLock.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/base/PointedCalls.h"

namespace vt {

bool LockDescriptor(int fd, bool wait) {
  int rc;
  do {
    rc = pointed::Flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool PathStillNames(const std::string& path, int fd) {
  struct stat named, held;
  return pointed::Lstat(path.c_str(), &named) == 0 && pointed::Fstat(fd, &held) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

}  // namespace vt
