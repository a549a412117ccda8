// OpenFolder over Linux: the *at calls of a name in a folder descriptor (see OpenFolder.h).
#include "platform/base/OpenFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/base/FileTransfer.h"
#include "platform/base/PointedCalls.h"
#include "platform/base/RetryInterrupted.h"

namespace vt {

OpenFolder::~OpenFolder() { Close(); }

// The descriptor moves over and the source is left at -1, so only one object ever closes it.
OpenFolder::OpenFolder(OpenFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
  // Without this check, a self-move would close the descriptor and then take back the -1 just
  // left.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool OpenFolder::Open(const std::string& path) {
  Close();
  // O_DIRECTORY makes anything other than a folder fail (ENOTDIR); on failure fd_ stays -1, so
  // IsOpen reports false.
  fd_ = RetryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  return fd_ >= 0;
}

void OpenFolder::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool OpenFolder::Flush() const {
  if (fd_ < 0) {
    // No system call is made here, so errno is set by hand for the caller.
    errno = EBADF;
    return false;
  }
  return ::fsync(fd_) == 0;
}

bool OpenFolder::StampOf(const std::string& name, FileStamp& stamp) const {
  struct stat st;
  // The name is looked up in the held folder, not the current one; on failure stamp is left
  // untouched.
  if (fd_ < 0 || pointed::StatAt(fd_, name.c_str(), &st) != 0) return false;
  stamp = StampOfStatus(st);
  return true;
}

bool OpenFolder::MoveHere(const OpenFolder& from, const std::string& name, const std::string& newName,
                          bool* leftAtBoth) const {
  // Cleared first, so callers read false after the early EBADF return too.
  if (leftAtBoth) *leftAtBoth = false;
  if (fd_ < 0 || from.fd_ < 0) {
    errno = EBADF;
    return false;
  }
  return RenameNoReplaceAt(from.fd_, name.c_str(), fd_, newName.c_str(), leftAtBoth);
}

}  // namespace vt
