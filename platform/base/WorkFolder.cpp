// WorkFolder: owned work folders and the removal of abandoned ones (see WorkFolder.h).
//
// The lock is flock(2) on a descriptor of the folder: it is released when the last descriptor
// closes, so also when the owner is killed, and it is not inherited across exec (close-on-exec).
// A remover that locks a folder between its creation and its owner's lock removes it; the owner
// notices (its path no longer leads to the folder it locked) and makes a new one.
#include "platform/base/WorkFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/base/DescriptorLock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/PointedCalls.h"

namespace vt {

namespace {

constexpr std::string_view kMarker = ".vtwork.";
constexpr std::size_t kUniquePart = 6;  // the XXXXXX of mkdtemp
constexpr int kCreateAttempts = 8;

int OpenFolder(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

WorkFolder::~WorkFolder() { Release(); }

bool WorkFolder::Create(const std::string& parent, std::string_view prefix) {
  Release();
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    std::string created;
    if (!CreateUniqueFolder(parent, std::string(prefix) + std::string(kMarker), created)) return false;
    const int fd = OpenFolder(created);
    if (fd < 0) {
      const int saved = errno;
      ::rmdir(created.c_str());
      errno = saved;
      return false;
    }
    // A remover holds the lock only while it removes: waiting for it is short.
    if (!LockDescriptor(fd, true)) {
      // No remover could ever take a folder it cannot lock either: it goes at once, and another
      // one would fare no better.
      const int saved = errno;
      if (PathStillNames(created, fd)) ::rmdir(created.c_str());
      ::close(fd);
      errno = saved;
      return false;
    }
    if (PathStillNames(created, fd)) {
      path_ = std::move(created);
      lock_ = fd;
      return true;
    }
    // A remover took it before the lock: a new one.
    ::close(fd);
  }
  errno = EAGAIN;
  return false;
}

void WorkFolder::Remove() {
  if (!path_.empty()) RemoveTree(path_);
  Release();
}

void WorkFolder::Release() {
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
  path_.clear();
}

std::string WorkFolder::SystemTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? std::string(tmp) : std::string("/tmp");
}

bool WorkFolder::IsWorkFolderName(std::string_view name) {
  if (name.size() < kMarker.size() + kUniquePart) return false;
  if (name.substr(name.size() - kUniquePart - kMarker.size(), kMarker.size()) != kMarker) return false;
  for (char c : name.substr(name.size() - kUniquePart)) {
    const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alphanumeric) return false;
  }
  return true;
}

int WorkFolder::RemoveAbandoned(const std::string& parent) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(parent, entries)) return 0;
  int removed = 0;
  for (const FolderEntry& entry : entries) {
    if (!entry.isFolder || !IsWorkFolderName(entry.name)) continue;
    const std::string path = JoinPath(parent, entry.name);
    const int fd = OpenFolder(path);  // never through a link
    if (fd < 0) continue;
    struct stat held;
    // Locked: a live process owns it. Another user's folder is never ours to remove.
    if (pointed::Fstat(fd, &held) == 0 && held.st_uid == ::geteuid() && LockDescriptor(fd, false) &&
        PathStillNames(path, fd) && RemoveTree(path))
      ++removed;
    ::close(fd);
  }
  return removed;
}

}  // namespace vt
