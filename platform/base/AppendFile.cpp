// Append-only files (see AppendFile.h).
#include "platform/base/AppendFile.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/base/RegularFile.h"
#include "platform/base/RetryInterrupted.h"

namespace vt {

AppendFile::~AppendFile() { Close(); }

bool AppendFile::Open(const std::string& path) {
  Close();
  // Without blocking and without following a link: a FIFO or a device planted under the name
  // would hold the open until a reader came (a signal only retried it), and a link would lead the
  // lines elsewhere. Only a regular file is taken; its descriptor stays without blocking, which
  // changes nothing for a regular file.
  const int fd = OpenRegularFile(
      path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY, 0644);
  if (fd < 0) return false;
  fd_ = fd;
  return true;
}

bool AppendFile::Flush() {
  if (fd_ < 0) return false;
  return RetryInterrupted([&] { return ::fsync(fd_); }) == 0;
}

bool AppendFile::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  if (bytes.empty()) return true;
  ssize_t n;
  do {
    n = ::write(fd_, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  if (n == ssize_t(bytes.size())) return true;
  if (n <= 0) {
    if (n == 0) errno = ENOSPC;
    return false;
  }
  // Part of the bytes went in (a full disk, a file size limit). Writing the rest in a second call
  // would leave the cut piece behind whenever that call fails, so the piece is taken back: with
  // O_APPEND the offset is the end of what this call wrote.
  const int error = ENOSPC;
  const off_t end = ::lseek(fd_, 0, SEEK_CUR);
  int cut = -1;
  if (end >= n) {
    do {
      cut = ::ftruncate(fd_, end - n);
    } while (cut != 0 && errno == EINTR);
  }
  if (cut != 0) Close();
  errno = error;
  return false;
}

void AppendFile::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace vt
