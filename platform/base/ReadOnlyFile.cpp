// ReadOnlyFile: see ReadOnlyFile.h.
#include "platform/base/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/base/FaultPoint.h"
#include "platform/base/PointedCalls.h"
#include "platform/base/RetryInterrupted.h"

namespace vt {

namespace {

std::atomic<uint64_t> g_bytesRead{0};

}  // namespace

ReadOnlyFile::~ReadOnlyFile() { Close(); }

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd_(other.fd_), size_(other.size_), ioError_(other.ioError_) {
  other.fd_ = -1;
  other.size_ = 0;
  other.ioError_ = 0;
}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    size_ = other.size_;
    ioError_ = other.ioError_;
    other.fd_ = -1;
    other.size_ = 0;
    other.ioError_ = 0;
  }
  return *this;
}

bool ReadOnlyFile::Open(const std::string& path) {
  Close();
  ioError_ = 0;
  // Not blocking: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = RetryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) ioError_ = errno;
    return false;
  }
  struct stat st {};
  const bool statted = pointed::Fstat(fd, &st) == 0;
  if (!statted || !S_ISREG(st.st_mode)) {
    // A status that could not be read keeps its error: only a file that is not regular is EINVAL.
    const int saved = statted ? EINVAL : errno;
    if (!statted) ioError_ = saved;
    ::close(fd);
    errno = saved;
    return false;
  }
  fd_ = fd;
  size_ = uint64_t(st.st_size);
  return true;
}

void ReadOnlyFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

bool ReadOnlyFile::ReadAt(uint64_t offset, void* buffer, std::size_t n) const {
  if (fd_ < 0) return false;
  auto* p = static_cast<uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got =
        FaultFires(fault_point::kRecorderRead) ? -1 : ::pread(fd_, p + done, n - done, off_t(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) {
        errno = ENODATA;
      } else {
        ioError_ = errno;
      }
      g_bytesRead.fetch_add(done, std::memory_order_relaxed);
      return false;
    }
    done += std::size_t(got);
  }
  g_bytesRead.fetch_add(done, std::memory_order_relaxed);
  return true;
}

uint64_t ReadOnlyFileTestHook::BytesRead() { return g_bytesRead.load(); }
void ReadOnlyFileTestHook::ResetBytesRead() { g_bytesRead.store(0); }

}  // namespace vt
