// Cancellable, flushed copies and flushing (see FileDurability.h).
#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

#include "platform/base/Paths.h"
#include "platform/base/PointedCalls.h"
#include "platform/base/RetryInterrupted.h"

namespace vt {

namespace {

// Owns a descriptor and closes it when it goes; -1 means there is nothing to close, so a failed
// open needs no separate check, and a caller that must see close's result takes fd out and sets -1
// first.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int f) : fd(f) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

// Opens path with the given flags and fsyncs that descriptor; false when either the open or the
// flush fails.
bool SyncPath(const std::string& path, int flags) {
  // Without blocking: a FIFO put under the name never holds the flush until a writer comes.
  Descriptor d(RetryInterrupted([&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK); }));
  return d.fd >= 0 && ::fsync(d.fd) == 0;
}

}  // namespace

CancellableCopyOutcome CopyFileCancellable(const std::string& from, const std::string& to,
                                           const std::atomic<int32_t>& cancel, const CopyProgress& onPiece) {
  // cancel is asked before anything is opened and again before each read; a nonzero value ends the
  // copy as Cancelled and removes the partial target.
  if (cancel.load() != 0) return CancellableCopyOutcome::Cancelled;
  Descriptor in(RetryInterrupted([&] { return ::open(from.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (in.fd < 0) return CancellableCopyOutcome::Failed;
  struct stat st;
  // A folder opens for reading but cannot be copied as bytes, so it is refused here, before any
  // target exists.
  if (pointed::Fstat(in.fd, &st) != 0 || S_ISDIR(st.st_mode)) return CancellableCopyOutcome::Failed;
  // O_EXCL keeps an existing name untouched: it answers TargetExists instead of being overwritten.
  Descriptor out(
      RetryInterrupted([&] { return ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); }));
  if (out.fd < 0)
    return errno == EEXIST ? CancellableCopyOutcome::TargetExists : CancellableCopyOutcome::Failed;

  CancellableCopyOutcome outcome = CancellableCopyOutcome::Ok;
  char buffer[1 << 16];
  uint64_t copied = 0;
  for (;;) {
    if (cancel.load() != 0) {
      outcome = CancellableCopyOutcome::Cancelled;
      break;
    }
    ssize_t n = ::read(in.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Any read error other than EINTR, or a write that does not take all n bytes, ends the copy as
    // Failed; n of 0 is end of file.
    if (n < 0 || (n > 0 && !vt::WriteAllBytes(out.fd, buffer, std::size_t(n)))) {
      outcome = CancellableCopyOutcome::Failed;
      break;
    }
    if (n == 0) break;
    copied += uint64_t(n);
    // The total is the size seen at open, so for a file that grows meanwhile copied can pass it.
    if (onPiece) onPiece(copied, uint64_t(st.st_size));
  }
  // Only permission bits (07777) are copied, and the data is flushed before close so that a kept
  // copy is whole on disk.
  if (outcome == CancellableCopyOutcome::Ok &&
      (pointed::Fchmod(out.fd, st.st_mode & 07777) != 0 || ::fsync(out.fd) != 0))
    outcome = CancellableCopyOutcome::Failed;
  // Taken out of the guard so that close's own error can still fail a copy that was Ok until then.
  const int fd = out.fd;
  out.fd = -1;
  if (::close(fd) != 0 && outcome == CancellableCopyOutcome::Ok) outcome = CancellableCopyOutcome::Failed;
  if (outcome != CancellableCopyOutcome::Ok) {
    // errno is kept across unlink so the caller sees the error of the step that failed.
    int saved = errno;
    ::unlink(to.c_str());
    errno = saved;
    return outcome;
  }
  // The copy is complete only once its name is on disk too: a folder that cannot be synced fails
  // the copy, and the copy goes, so that a backup or restore never reports what a cut may undo.
  std::string parent(ParentPath(to));
  if (!FlushFolderToDisk(parent.empty() ? "." : parent)) {
    int saved = errno;
    ::unlink(to.c_str());
    errno = saved;
    return CancellableCopyOutcome::Failed;
  }
  return CancellableCopyOutcome::Ok;
}

bool FlushFileToDisk(const std::string& path) { return SyncPath(path, O_RDONLY); }

bool FlushFolderToDisk(const std::string& path) { return SyncPath(path, O_RDONLY | O_DIRECTORY); }

// With no parent part in path, the current folder is flushed instead.
bool FlushFolderOf(const std::string& path) {
  std::string parent(ParentPath(path));
  return FlushFolderToDisk(parent.empty() ? "." : parent);
}

bool IsSameFileObject(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return pointed::Stat(a.c_str(), &sa) == 0 && pointed::Stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool GetFileIdentity(const std::string& path, FileIdentity& identity) {
  // Cleared first, so after a failed stat identity holds zeros.
  identity = {};
  struct stat st {};
  if (pointed::Stat(path.c_str(), &st) != 0) return false;
  identity.device = uint64_t(st.st_dev);
  identity.inode = uint64_t(st.st_ino);
  return true;
}

bool RenameReplacing(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace vt
