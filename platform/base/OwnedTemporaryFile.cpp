// OwnedTemporaryFile: recorded temporaries and the removal of abandoned ones (see
// OwnedTemporaryFile.h).
//
// The register is "<program root>/Morvane/Vantrel/.temporaries-<uid>" (in an installation that
// is there already), a folder that only its user may enter; a register that is not this user's own (another
// user could plant records in it) is neither written nor read. A record is named "<device>-<inode>" of its
// file (hex) and holds the file's path. The lock is flock(2) on a descriptor of the file, released when the
// last descriptor closes, so also when the writer is killed; it is not inherited across exec.
//
// Order of events, so that a live writer's file is never taken: the writer locks the file before
// it records it, and on release drops the record before the lock. A remover opens the recorded
// path without following links, checks that it is the recorded file, takes the lock without
// waiting, and unlinks the name only while that name still leads to the file it locked (a writer
// that renamed it to its final name meanwhile keeps it). A record outlives every sweep that could
// neither remove its file nor prove it gone, so that a folder mounted read-only or not at all at
// one start is swept at a later one.
#include "platform/base/OwnedTemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/base/DescriptorLock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Numbers.h"
#include "platform/base/Paths.h"
#include "platform/base/PointedCalls.h"

namespace vt {

namespace {

constexpr std::string_view kMarker = ".tmp";
constexpr std::size_t kUniquePart = 6;  // the XXXXXX of the temporary name
constexpr std::size_t kMaxRecordBytes = 8192;

// The register folder, made when missing; false when it is not this user's own, or when the
// program root holds no installation (a tool run elsewhere leaves no folders behind).
bool RegisterFolder(std::string& folder) {
  const std::string parent = JoinPath(ProgramRoot(), "Morvane/Vantrel");
  folder = JoinPath(parent, ".temporaries-" + std::to_string(::geteuid()));
  if (!FolderExists(parent)) return false;
  if (pointed::Mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return pointed::Lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 022) == 0;
}

std::string RecordName(const struct stat& st) {
  return FormatC("%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                 static_cast<unsigned long long>(st.st_ino));
}

std::function<void()> g_afterPiece;  // set by tests before any copy runs

// What a record's file has come to.
enum class Recorded { Abandoned, Held, Gone, Unknown };

// The device a record names (the first half of its name); false when the name is not a record's.
bool RecordedDevice(const std::string& recordName, unsigned long long& device) {
  const std::size_t dash = recordName.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == recordName.size()) return false;
  for (std::size_t i = 0; i < recordName.size(); ++i)
    if (i != dash && !std::isxdigit(static_cast<unsigned char>(recordName[i]))) return false;
  errno = 0;
  device = std::strtoull(recordName.c_str(), nullptr, 16);
  return errno == 0;
}

// Whether the folder of path is there, on the device the record names. Only then does a name
// that is absent, or that leads to another file, prove the recorded file gone: a share or a stick
// not mounted yet shows no folder at all, or a bare mount point on another device.
bool FolderOnDevice(const std::string& path, unsigned long long device) {
  const std::string parent(ParentPath(path));
  struct stat st {};
  return pointed::Stat(parent.empty() ? "." : parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         static_cast<unsigned long long>(st.st_dev) == device;
}

// Looks at the file a record names and removes it when it is abandoned. Unknown, so that the
// record stays for the next start, whenever the file could not be removed (a folder mounted
// read-only, a busy file) or its absence is not proven.
Recorded RemoveIfAbandoned(const std::string& recordName, const std::string& path) {
  unsigned long long device = 0;
  if (!IsUsablePath(path) || !OwnedTemporaryFile::IsTemporaryName(std::string(FileNamePart(path))) ||
      !RecordedDevice(recordName, device))
    return Recorded::Gone;  // no record of ours names anything else
  const auto goneIfProven = [&] { return FolderOnDevice(path, device) ? Recorded::Gone : Recorded::Unknown; };
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  // No such name, or a link standing there now.
  if (fd < 0) return errno == ENOENT || errno == ELOOP ? goneIfProven() : Recorded::Unknown;
  struct stat st {};
  Recorded result = Recorded::Unknown;
  if (pointed::Fstat(fd, &st) != 0) {
    // Unknown: the record stays.
  } else if (RecordName(st) != recordName) {
    // The name leads to another file by now (the writer gave ours its final name, and a file of
    // someone else's took the temporary name): that one is not ours.
    result = goneIfProven();
  } else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    // Our file no longer as we made it: never removed, and not gone either.
  } else if (!LockDescriptor(fd, false)) {
    result = Recorded::Held;
  } else if (!PathStillNames(path, fd)) {
    result = goneIfProven();
  } else if (!FaultFires(fault_point::kTemporaryRemove) && ::unlink(path.c_str()) == 0) {
    result = Recorded::Abandoned;
  } else if (errno == ENOENT) {
    result = goneIfProven();
  }
  ::close(fd);
  return result;
}

// Copies every byte of in to out, piece by piece.
bool CopyPieces(int in, int out) {
  std::vector<char> buffer(std::size_t(1) << 16);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    if (FaultFires(fault_point::kTemporaryWrite) || !WriteAllBytes(out, buffer.data(), std::size_t(n)))
      return false;
    if (g_afterPiece) g_afterPiece();
  }
}

// Copies the open regular file in (whose status is source) into the temporary, with the source's
// permission bits (and the owner's write right when writable).
bool FillTemporary(int in, const struct stat& source, const std::string& temporary, bool writable) {
  int out;
  do {
    out = ::open(temporary.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  } while (out < 0 && errno == EINTR);
  if (out < 0) return false;
  const mode_t mode = (source.st_mode & 07777) | (writable ? S_IWUSR : 0);
  const bool copied = CopyPieces(in, out) && pointed::Fchmod(out, mode) == 0;
  const int saved = errno;
  // Delayed allocation reports a full disk at the latest on close.
  const bool closed = ::close(out) == 0;
  if (!copied) errno = saved;
  return copied && closed;
}

}  // namespace

void OwnedTemporaryFileTestHook::SetAfterPiece(std::function<void()> afterPiece) {
  g_afterPiece = std::move(afterPiece);
}

bool CopyFileWhole(const std::string& from, const std::string& to, bool replace, bool writable) {
  // A link kept at the destination (a file kept on another disk) stays a link: its file is the
  // one replaced, by a temporary beside it so that the rename stays on one file system.
  std::string target;
  const LinkEnd end = FollowLinks(to, target);
  if (end == LinkEnd::ToOther || end == LinkEnd::Nowhere) {
    errno = EEXIST;
    return false;
  }
  if (!replace && NameTaken(to)) {
    errno = EEXIST;
    return false;
  }
  int in;
  do {
    in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (in < 0 && errno == EINTR);
  if (in < 0) return false;
  struct stat source {};
  struct stat existing {};
  bool ok = pointed::Fstat(in, &source) == 0;
  if (ok && !S_ISREG(source.st_mode)) {
    errno = S_ISDIR(source.st_mode) ? EISDIR : EINVAL;
    ok = false;
  }
  if (ok && pointed::Stat(target.c_str(), &existing) == 0 && existing.st_dev == source.st_dev &&
      existing.st_ino == source.st_ino) {
    errno = EINVAL;  // the file would replace itself
    ok = false;
  }
  OwnedTemporaryFile temporary;
  ok = ok && temporary.Create(target) && FillTemporary(in, source, temporary.Path(), writable) &&
       PublishFile(temporary.Path(), target, replace);
  const int saved = errno;
  ::close(in);
  if (!ok && !temporary.Path().empty()) ::unlink(temporary.Path().c_str());
  errno = saved;
  return ok;
}

OwnedTemporaryFile::~OwnedTemporaryFile() { Release(); }

bool OwnedTemporaryFile::Create(const std::string& path) {
  Release();
  if (FaultFires(fault_point::kTemporaryCreate)) return false;
  std::string temporary;
  if (!CreateTemporaryFor(path, temporary)) return false;
  int fd;
  do {
    fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  struct stat st {};
  // Nobody else knows the new name yet, so the lock is free.
  if (fd < 0 || pointed::Fstat(fd, &st) != 0 || !LockDescriptor(fd, false)) {
    const int saved = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    errno = saved;
    return false;
  }
  path_ = std::move(temporary);
  lock_ = fd;
  std::string folder;
  if (RegisterFolder(folder)) {
    const std::string record = JoinPath(folder, RecordName(st));
    if (WriteFileAtomic(record, path_)) record_ = record;
  }
  return true;
}

void OwnedTemporaryFile::Release() {
  // A temporary still standing under its name was neither given its final name nor removed (its
  // writer's unlink failed): its record stays, so the next sweep removes it once the lock is gone.
  // The writer's errno is what its caller reads after this object goes: the looks here keep it.
  const int saved = errno;
  struct stat held = {};
  struct stat named = {};
  const bool standing = lock_ >= 0 && pointed::Fstat(lock_, &held) == 0 &&
                        pointed::Lstat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                        held.st_ino == named.st_ino;
  if (!record_.empty() && !standing) DeleteFile(record_);
  record_.clear();
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
  path_.clear();
  errno = saved;
}

bool OwnedTemporaryFile::IsTemporaryName(const std::string& name) {
  if (name.size() < 1 + kMarker.size() + kUniquePart || name.front() != '.') return false;
  const std::size_t marker = name.size() - kUniquePart - kMarker.size();
  if (name.compare(marker, kMarker.size(), kMarker) != 0) return false;
  for (std::size_t i = name.size() - kUniquePart; i < name.size(); ++i) {
    const char c = name[i];
    const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alphanumeric) return false;
  }
  return true;
}

int OwnedTemporaryFile::RemoveAbandoned() {
  std::string folder;
  if (!RegisterFolder(folder)) return 0;
  std::vector<FolderEntry> entries;
  if (!ListFolder(folder, entries)) return 0;
  int removed = 0;
  for (const FolderEntry& entry : entries) {
    // The register's own temporaries (a record being written) are not records.
    if (entry.isFolder || entry.name.empty() || entry.name.front() == '.') continue;
    const std::string record = JoinPath(folder, entry.name);
    std::string path;
    if (!IsRegularFile(record) || ReadSmallFile(record, kMaxRecordBytes, path) != SmallFileRead::Read)
      continue;
    const Recorded recorded = RemoveIfAbandoned(entry.name, path);
    if (recorded == Recorded::Abandoned) ++removed;
    if (recorded == Recorded::Abandoned || recorded == Recorded::Gone) DeleteFile(record);
  }
  return removed;
}

}  // namespace vt
