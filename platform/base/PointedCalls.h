// The system calls a failure-injection preload cannot reach (glibc makes them without a symbol
// that can be wrapped from outside), each through its failure point (FaultPoint.h), so that a test
// can make the one call fail. The program makes these calls only through here (the layer check
// refuses them anywhere else); in a release build each is the bare call.
#pragma once
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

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
inline int Mkdir(const char* path, mode_t mode) {
  return FaultFires(fault_point::kMkdir) ? -1 : ::mkdir(path, mode);
}
inline int Chmod(const char* path, mode_t mode) {
  return FaultFires(fault_point::kChmod) ? -1 : ::chmod(path, mode);
}
inline int Fchmod(int fd, mode_t mode) { return FaultFires(fault_point::kFchmod) ? -1 : ::fchmod(fd, mode); }
// A record lock of the open file description: command is F_OFD_SETLK, F_OFD_SETLKW or F_OFD_GETLK.
// Giving one back (F_UNLCK) has no point, as with Flock.
inline int RecordLock(int fd, int command, struct flock* lock) {
  return lock->l_type != F_UNLCK && FaultFires(fault_point::kRecordLock) ? -1 : ::fcntl(fd, command, lock);
}
// The path with every link, "." and ".." resolved (malloc'ed; the caller frees it), or null.
inline char* Realpath(const char* path) {
  return FaultFires(fault_point::kRealpath) ? nullptr : ::realpath(path, nullptr);
}
// A lock taken (LOCK_EX, LOCK_SH, with LOCK_NB or not). A lock given back (LOCK_UN) has no point:
// on a descriptor that is open it cannot fail, and closing the descriptor gives it back anyway.
inline int Flock(int fd, int operation) {
  return (operation & LOCK_UN) == 0 && FaultFires(fault_point::kFlock) ? -1 : ::flock(fd, operation);
}
// Whether a failed link said that the file system makes no hard links (EPERM, EOPNOTSUPP, or a
// user-space file system's ENOSYS and EINVAL), or that the system forbids this one (EPERM: a file
// of another owner where links are protected): the two cases a move without replacing falls back
// to a last look and a plain rename.
inline bool LinkUnavailable(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}
// Calls of a name in a folder given by its descriptor (OpenFolder.h; AT_FDCWD: a path), each
// through the failure point of its path form.
inline int StatAt(int folder, const char* name, struct stat* st) {
  return FaultFires(fault_point::kStat) ? -1 : ::fstatat(folder, name, st, 0);
}
inline int RenameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to) {
  return FaultFires(fault_point::kRenameAt2) ? -1
                                             : ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
}
inline int LinkAt(int fromFolder, const char* from, int toFolder, const char* to) {
  return FaultFires(fault_point::kLink) ? -1 : ::linkat(fromFolder, from, toFolder, to, 0);
}
inline int LstatAt(int folder, const char* name, struct stat* st) {
  return FaultFires(fault_point::kLstat) ? -1 : ::fstatat(folder, name, st, AT_SYMLINK_NOFOLLOW);
}
// A plain rename, through the failure point the failure-injection preload gives rename().
inline int RenameAt(int fromFolder, const char* from, int toFolder, const char* to) {
  return FaultFires("posix/io/dir/rename") ? -1 : ::renameat(fromFolder, from, toFolder, to);
}
// The descriptor's I/O made blocking again (O_NONBLOCK cleared from its file status flags).
inline int ClearNonBlocking(int fd) {
  if (FaultFires(fault_point::kStatusFlags)) return -1;
  const int status = ::fcntl(fd, F_GETFL);
  return status == -1 ? -1 : ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
}
// A name removed from a folder, through the failure point the failure-injection preload gives
// unlink().
inline int UnlinkAt(int folder, const char* name) {
  return FaultFires("posix/io/dir/unlink") ? -1 : ::unlinkat(folder, name, 0);
}
// Up to n bytes from in's position to out's, both advanced.
inline ssize_t CopyFileRange(int in, int out, std::size_t n) {
  return FaultFires(fault_point::kCopyFileRange) ? -1 : ::copy_file_range(in, nullptr, out, nullptr, n, 0);
}

}  // namespace vt::pointed
