// File operations of the import over Linux (see FileTransfer.h).
#include "platform/base/FileTransfer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "platform/base/PointedCalls.h"
#include "platform/base/RegularFile.h"
#include "platform/base/RetryInterrupted.h"

namespace vt {

namespace {

// Closes the descriptor, keeping errno of a failure being reported.
void CloseKeepingErrno(int fd) {
  int saved = errno;
  ::close(fd);
  errno = saved;
}

bool IsDiskFullError(int error) { return error == ENOSPC || error == EDQUOT; }

// Copies size bytes, in the kernel where the file systems allow it, else through a buffer;
// copied receives how many arrived (fewer when the source shrank meanwhile).
bool CopyBytes(int in, int out, off_t size, off_t& copied) {
  off_t done = 0;
  copied = 0;
  bool kernel = true;
  while (done < size && kernel) {
    ssize_t n = pointed::CopyFileRange(in, out, std::size_t(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
      kernel = false;
      break;
    }
    if (n < 0) return false;
    if (n == 0) break;  // the source shrank meanwhile
    done += n;
  }
  if (kernel) {
    copied = done;
    return true;
  }
  // Taken for this copy alone: a buffer kept by each thread would be in every thread's own storage
  // from its start (cleared page by page at each thread's making, in every program of ours),
  // while only copies between file systems that cannot copy in the kernel use it.
  constexpr std::size_t kPiece = 1 << 17;
  const std::unique_ptr<char[]> piece(new (std::nothrow) char[kPiece]);
  if (!piece) {
    errno = ENOMEM;
    return false;
  }
  char* const buffer = piece.get();
  while (done < size) {
    const std::size_t want = std::size_t(std::min<off_t>(size - done, off_t(kPiece)));
    ssize_t n = ::pread(in, buffer, want, done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    for (ssize_t at = 0; at < n;) {
      ssize_t w = ::write(out, buffer + at, std::size_t(n - at));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return false;
      at += w;
    }
    done += n;
  }
  copied = done;
  return true;
}

// Creates temp for writing, never through a link or over a file another call still writes. A file
// of that name is what a process killed while copying left: it goes, and the name is taken again.
// The descriptor, or -1 with errno set.
int CreateReplacingStale(const std::string& temp, mode_t bits = 0600) {
  const auto create = [&] {
    return RetryInterrupted(
        [&] { return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, bits); });
  };
  int fd = create();
  if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0) fd = create();
  return fd;
}

// The process's file mode creation mask as the system shows it, read once; -1 when it cannot be
// read. umask() cannot be asked without being set, which another thread's file made meanwhile
// would take; nothing in the program sets it after its start.
int ProcessUmask() {
  static const int mask = [] {
    FILE* status = ::fopen("/proc/self/status", "re");
    if (!status) return -1;
    char line[256];
    unsigned value = 0;
    int found = -1;
    while (found < 0 && std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "Umask: %o", &value) == 1 && value <= 0777) found = int(value);
    std::fclose(status);
    return found;
  }();
  return mask;
}

// Whether a file made with the permission bits given gets exactly those bits: no bit the creation
// mask takes away, and none of the special bits a creation need not keep.
bool CreationKeeps(mode_t bits) {
  const int mask = ProcessUmask();
  return mask >= 0 && (bits & mode_t(mask)) == 0 && (bits & ~mode_t(0777)) == 0;
}

CopyOutcome FailureOf(int error) {
  errno = error;
  if (error == EEXIST) return CopyOutcome::TargetExists;
  return IsDiskFullError(error) ? CopyOutcome::DiskFull : CopyOutcome::Failed;
}

}  // namespace

CopyOutcome CopyToTemporary(const std::string& from, const std::string& temp, FileStamp& opened) {
  struct stat st;
  const int in = OpenRegularFile(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0, nullptr, &st);
  if (in < 0) return CopyOutcome::Failed;
  opened = StampOfStatus(st);
  const int out = CreateReplacingStale(temp);
  if (out < 0) {
    CloseKeepingErrno(in);
    return IsDiskFullError(errno) ? CopyOutcome::DiskFull : CopyOutcome::Failed;
  }
  off_t copied = 0;
  bool ok = CopyBytes(in, out, st.st_size, copied) && pointed::Fchmod(out, st.st_mode & 07777) == 0;
  // The disk starts writing the copy now, while the caller checks it and goes on to other files:
  // the flush that makes it durable later finds most of it written. This makes nothing durable by
  // itself, and a failure only leaves the writing to that flush.
  if (ok) ::sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
  int error = ok ? 0 : errno;
  CloseKeepingErrno(in);
  // Delayed allocation reports a full disk at the latest on close.
  if (::close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && copied == st.st_size) return CopyOutcome::Ok;
  ::unlink(temp.c_str());
  if (ok) return CopyOutcome::SourceChanged;
  return FailureOf(error);
}

CopyOutcome WriteNewCopy(const std::string& temp, const void* bytes, std::size_t size, unsigned mode,
                         bool readOnly) {
  const mode_t bits =
      mode_t(mode & 07777) & (readOnly ? ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : mode_t(07777));
  // Made with its final bits where the creation keeps them (a change of mode afterwards is a call
  // a copy, of a small one's dozen); its descriptor writes whatever they say. Else made for its
  // owner alone and given its bits once written.
  const bool kept = CreationKeeps(bits);
  const int out = CreateReplacingStale(temp, kept ? bits : mode_t(0600));
  if (out < 0) return FailureOf(errno);
  const auto* p = static_cast<const char*>(bytes);
  bool ok = true;
  for (std::size_t at = 0; ok && at < size;) {
    const ssize_t w = ::write(out, p + at, size - at);
    if (w < 0 && errno == EINTR) continue;
    if (w == 0) errno = EIO;  // no progress and no error: never taken for a whole copy
    ok = w > 0;
    if (ok) at += std::size_t(w);
  }
  ok = ok && (kept || pointed::Fchmod(out, bits) == 0);
  // Not started here: a group's copies are small and many, and starting each one's writing cost the
  // importing thread a request to the disk a file, as much as the rest of writing it; the flush of
  // the group's file system writes them together.
  int error = ok ? 0 : errno;
  if (::close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok) return CopyOutcome::Ok;
  ::unlink(temp.c_str());
  return FailureOf(error);
}

CopyOutcome SealCopy(const std::string& temp, bool readOnly, bool flush) {
  const int fd = RetryInterrupted([&] { return ::open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW); });
  struct stat st;
  bool ok = fd >= 0 && pointed::Fstat(fd, &st) == 0;
  if (ok && readOnly)
    ok = pointed::Fchmod(fd, st.st_mode & 07777 & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  ok = ok && (!flush || ::fsync(fd) == 0);
  if (fd >= 0) CloseKeepingErrno(fd);
  if (ok) return CopyOutcome::Ok;
  const int error = errno;
  ::unlink(temp.c_str());
  return FailureOf(error);
}

CopyOutcome PlaceCopy(const std::string& temp, const std::string& to, bool readOnly) {
  // The copy's bytes and mode reach the disk before it takes its name: after a power cut the name
  // then holds the whole copy or is not there, never an empty or cut file.
  if (CopyOutcome sealed = SealCopy(temp, readOnly, true); sealed != CopyOutcome::Ok) return sealed;
  if (RenameNoReplace(temp, to)) return CopyOutcome::Ok;
  const int error = errno;
  ::unlink(temp.c_str());
  return FailureOf(error);
}

CopyOutcome CopyIntoPlace(const std::string& from, const std::string& temp, const std::string& to,
                          bool readOnly, const std::function<void()>& beforeRename) {
  struct stat target;
  if (pointed::Lstat(to.c_str(), &target) == 0) return CopyOutcome::TargetExists;
  FileStamp opened;
  CopyOutcome copied = CopyToTemporary(from, temp, opened);
  if (copied != CopyOutcome::Ok) return copied;
  if (beforeRename) beforeRename();
  return PlaceCopy(temp, to, readOnly);
}

bool RenameNoReplace(const std::string& from, const std::string& to, bool* leftAtBoth) {
  return RenameNoReplaceAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), leftAtBoth);
}

bool RenameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to, bool* leftAtBoth) {
  if (leftAtBoth) *leftAtBoth = false;
  if (pointed::RenameNoReplaceAt(fromFolder, from, toFolder, to) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link fails on an existing name as well. The move is
  // done only once the old name is gone: a file left at both names would be listed at both, and a
  // file told moved would still stand where it was. When the old name stays, the new one goes
  // again and the move fails with the error of the old name's removal.
  if (pointed::LinkAt(fromFolder, from, toFolder, to) == 0) {
    if (pointed::UnlinkAt(fromFolder, from) == 0) return true;
    const int error = errno;
    // A take-back that fails too leaves the file at both names: told, for the caller to record.
    if (pointed::UnlinkAt(toFolder, to) != 0 && errno != ENOENT && leftAtBoth) *leftAtBoth = true;
    errno = error;
    return false;
  }
  // Neither (some network and user-space file systems): a last look, then a plain rename, rather
  // than a storage there that can never place a file. Any other failure of the link (a taken
  // name, a failing disk) is the answer.
  if (!pointed::LinkUnavailable(errno)) return false;
  struct stat st;
  if (pointed::LstatAt(toFolder, to, &st) == 0) {
    errno = EEXIST;
    return false;
  }
  if (errno != ENOENT) return false;
  return pointed::RenameAt(fromFolder, from, toFolder, to) == 0;
}

LockTest TestFileLocks(const std::string& path) {
  const int fd = RetryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
  if (fd < 0) return LockTest::Failed;
  const LockTest result = TestDescriptorLocks(fd);
  ::close(fd);
  return result;
}

LockTest TestDescriptorLocks(int fd) {
  LockTest result = LockTest::Free;
  // Record locks: would a write lock over the whole file conflict with anyone's lock?
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (pointed::RecordLock(fd, F_OFD_GETLK, &fl) != 0) {
    // Not asked is not free: the caller would take a file another program writes for a whole one.
    result = LockTest::Failed;
  } else if (fl.l_type != F_UNLCK) {
    result = LockTest::Locked;
  } else if (pointed::Flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Whole-file locks: one taken exclusively here (and given back at once) means no one has one.
    result = errno == EWOULDBLOCK ? LockTest::Locked : LockTest::Failed;
  } else {
    pointed::Flock(fd, LOCK_UN);
  }
  return result;
}

}  // namespace vt
