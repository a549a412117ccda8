// Regular files only (see RegularFile.h).
#include "platform/base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/PointedCalls.h"
#include "platform/base/RetryInterrupted.h"

namespace vt {

// Only a status taken without following links, such as FileKindAt's lstat, can report
// SymbolicLink; a mode that matches none of the tests, 0 for one, is Unknown.
FileKind FileKindOfMode(unsigned mode) {
  const mode_t m = mode_t(mode);
  if (S_ISREG(m)) return FileKind::Regular;
  if (S_ISDIR(m)) return FileKind::Folder;
  if (S_ISFIFO(m)) return FileKind::Fifo;
  if (S_ISSOCK(m)) return FileKind::Socket;
  if (S_ISCHR(m)) return FileKind::CharacterDevice;
  if (S_ISBLK(m)) return FileKind::BlockDevice;
  if (S_ISLNK(m)) return FileKind::SymbolicLink;
  return FileKind::Unknown;
}

FileKind FileKindAt(const std::string& path) {
  struct stat st;
  // lstat looks at the name itself, so a link is reported as a link and not as what it leads to.
  if (pointed::Lstat(path.c_str(), &st) == 0) return FileKindOfMode(st.st_mode);
  // ENOENT, or ENOTDIR when a folder in the path is a file, means nothing stands there; any other
  // failure, such as EACCES, leaves the kind Unknown.
  return errno == ENOENT || errno == ENOTDIR ? FileKind::Absent : FileKind::Unknown;
}

const char* FileKindWords(FileKind kind) {
  switch (kind) {
    case FileKind::Absent:
      return "nothing";
    case FileKind::Regular:
      return "a regular file";
    case FileKind::Folder:
      return "a folder";
    case FileKind::Fifo:
      return "a FIFO";
    case FileKind::Socket:
      return "a socket";
    case FileKind::CharacterDevice:
      return "a character device";
    case FileKind::BlockDevice:
      return "a block device";
    case FileKind::SymbolicLink:
      return "a symbolic link";
    case FileKind::Unknown:
      break;
  }
  return "something that cannot be looked at";
}

std::string InTheWayText(const std::string& path, FileKind kind) {
  return path + " is " + FileKindWords(kind) + ", not a regular file: remove it";
}

int OpenRegularFile(const char* path, int flags, unsigned mode, FileKind* refused, struct stat* status) {
  // O_NONBLOCK is always added, so a FIFO with no writer opens at once instead of holding the
  // call, and EINTR from a slow open is retried.
  const int fd = RetryInterrupted([&] { return ::open(path, flags | O_NONBLOCK, mode_t(mode)); });
  if (fd < 0) {
    // What stands there is told when the open itself refused it (a folder opened for writing, a
    // FIFO nobody reads opened for writing alone, a link not to be followed).
    if (refused && (errno == EISDIR || errno == ENXIO || errno == ELOOP)) {
      // FileKindAt's lstat overwrites errno, so the open's error is saved and put back for the
      // caller.
      const int error = errno;
      *refused = FileKindAt(path);
      errno = error;
    }
    return -1;
  }
  struct stat own;
  // The caller's status buffer is filled when given, even for a file that is then refused.
  struct stat& st = status ? *status : own;
  // The kind is judged on the opened descriptor, not on the path again, so a name swapped after
  // the open cannot change what is judged.
  if (pointed::Fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    if (refused) *refused = FileKindOfMode(st.st_mode);
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  // The non-blocking flag is cleared only when the caller did not ask for it, so a regular file's
  // reads and writes block as usual afterwards.
  if ((flags & O_NONBLOCK) == 0) {
    if (pointed::ClearNonBlocking(fd) == -1) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
  }
  return fd;
}

}  // namespace vt
