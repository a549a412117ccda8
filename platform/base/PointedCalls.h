// The system calls a failure-injection preload cannot reach (glibc makes them without a symbol
// that can be wrapped from outside), each through its failure point (FaultPoint.h), so that a test
// can make the one call fail. The platform layer makes these calls only through here; in a
// release build each is the bare call.
#pragma once
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/base/FaultPoint.h"

namespace vt::pointed {

inline int Stat(const char* path, struct stat* st) {
  return FaultFires(fault_point::kStat) ? -1 : ::stat(path, st);
}
inline int Lstat(const char* path, struct stat* st) {
  return FaultFires(fault_point::kLstat) ? -1 : ::lstat(path, st);
}
inline int Fstat(int fd, struct stat* st) { return FaultFires(fault_point::kFstat) ? -1 : ::fstat(fd, st); }
inline int Statvfs(const char* path, struct statvfs* sv) {
  return FaultFires(fault_point::kStatvfs) ? -1 : ::statvfs(path, sv);
}
inline int Syncfs(int fd) { return FaultFires(fault_point::kSyncfs) ? -1 : ::syncfs(fd); }

}  // namespace vt::pointed
