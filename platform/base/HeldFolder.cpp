// HeldFolder (see HeldFolder.h).
#include "platform/base/HeldFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/PointedCalls.h"
#include "platform/base/RetryInterrupted.h"

namespace vt {

namespace {

std::string AliasOf(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

HeldFolder::~HeldFolder() { Close(); }

bool HeldFolder::Open(const std::string& folder) {
  Close();
  const std::string path = folder.empty() ? "." : folder;
  const int fd = RetryInterrupted([&] { return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return false;
  // The alias must lead to the very folder held: a missing /proc, or one of another process's
  // view, would send the writer elsewhere.
  struct stat held {};
  struct stat aliased {};
  if (pointed::Fstat(fd, &held) != 0 || pointed::Stat(AliasOf(fd).c_str(), &aliased) != 0 ||
      held.st_dev != aliased.st_dev || held.st_ino != aliased.st_ino) {
    const int saved = errno;
    ::close(fd);
    errno = saved == 0 ? ENOENT : saved;
    return false;
  }
  fd_ = fd;
  return true;
}

std::string HeldFolder::PathOf(std::string_view name) const {
  if (fd_ < 0) return {};
  return AliasOf(fd_) + "/" + std::string(name);
}

void HeldFolder::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace vt
