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
// that renamed it to its final name meanwhile keeps it).
#include "platform/base/OwnedTemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/base/DescriptorLock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Numbers.h"
#include "platform/base/Paths.h"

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
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 022) == 0;
}

std::string RecordName(const struct stat& st) {
  return FormatC("%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                 static_cast<unsigned long long>(st.st_ino));
}

// What a record's file has come to.
enum class Recorded { Abandoned, Held, Gone, Unknown };

// Looks at the file a record names and removes it when it is abandoned.
Recorded RemoveIfAbandoned(const std::string& recordName, const std::string& path) {
  if (!IsUsablePath(path) || !OwnedTemporaryFile::IsTemporaryName(std::string(FileNamePart(path))))
    return Recorded::Gone;  // no record of ours names anything else
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? Recorded::Gone : Recorded::Unknown;
  struct stat st {};
  Recorded result = Recorded::Gone;
  // The name may lead to another file by now (the writer gave ours its final name, and a file of
  // someone else's took the temporary name): that one is not ours.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      RecordName(st) == recordName) {
    if (!LockDescriptor(fd, false)) {
      result = Recorded::Held;
    } else if (PathStillNames(path, fd) && ::unlink(path.c_str()) == 0) {
      result = Recorded::Abandoned;
    }
  }
  ::close(fd);
  return result;
}

}  // namespace

OwnedTemporaryFile::~OwnedTemporaryFile() { Release(); }

bool OwnedTemporaryFile::Create(const std::string& path) {
  Release();
  std::string temporary;
  if (!CreateTemporaryFor(path, temporary)) return false;
  int fd;
  do {
    fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  struct stat st {};
  // Nobody else knows the new name yet, so the lock is free.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !LockDescriptor(fd, false)) {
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
  if (!record_.empty()) DeleteFile(record_);
  record_.clear();
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
  path_.clear();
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
