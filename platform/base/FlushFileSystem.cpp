// Flush of one file system (see FlushFileSystem.h): syncfs on a descriptor of the path.
#include "platform/base/FlushFileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/base/PointedCalls.h"
#include "platform/base/RetryInterrupted.h"

namespace vt {

bool FlushFileSystem(const std::string& path) {
  const int fd = RetryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return false;
  bool ok = pointed::Syncfs(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace vt
