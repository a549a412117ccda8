// ReadOnlyFile: see ReadOnlyFile.h.
#include "platform/base/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/base/FaultPoint.h"
#include "platform/base/PointedCalls.h"
#include "platform/base/RegularFile.h"

namespace vt {

namespace {

std::atomic<uint64_t> g_bytesRead{0};

// The FileImage of this thread, if one lives.
struct ImageOfThread {
  const std::string* path = nullptr;
  const uint8_t* bytes = nullptr;
  std::size_t size = 0;
};
thread_local ImageOfThread t_image;

}  // namespace

FileImage::FileImage(const std::string& path, const uint8_t* bytes, std::size_t size) : path_(path) {
  if (t_image.path) return;
  t_image = {&path_, bytes, size};
  active_ = true;
}

FileImage::~FileImage() {
  if (active_) t_image = {};
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd_(other.fd_),
      image_(other.image_),
      size_(other.size_),
      stamp_(other.stamp_),
      permissionBits_(other.permissionBits_),
      ioError_(other.ioError_) {
  other.fd_ = -1;
  other.image_ = nullptr;
  other.size_ = 0;
  other.stamp_ = {};
  other.ioError_ = 0;
}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    image_ = other.image_;
    size_ = other.size_;
    stamp_ = other.stamp_;
    permissionBits_ = other.permissionBits_;
    ioError_ = other.ioError_;
    other.fd_ = -1;
    other.image_ = nullptr;
    other.size_ = 0;
    other.stamp_ = {};
    other.ioError_ = 0;
  }
  return *this;
}

bool ReadOnlyFile::Open(const std::string& path, bool seenRegular) {
  Close();
  ioError_ = 0;
  if (t_image.path && *t_image.path == path) {
    // Never a null pointer for an open image, even of an empty file.
    static const uint8_t kNoBytes = 0;
    image_ = t_image.size ? t_image.bytes : &kNoBytes;
    size_ = t_image.size;
    return true;
  }
  // A name that is no regular file (a FIFO, a socket, a device, a folder) is refused before it is
  // opened: opening a device may act on it (rewind a tape, take a terminal). What changes between
  // the look and the open is caught below; there the open does not block (a FIFO would wait for
  // a writer) nor take a terminal. A look that fails leaves the reason to the open. A caller's own
  // look just before stands for it: the window it leaves is the one this look leaves.
  struct stat named {};
  if (!seenRegular && pointed::Stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    errno = EINVAL;
    return false;
  }
  // The descriptor stays without blocking: that changes nothing for a regular file.
  struct stat st {};
  const int fd = OpenRegularFile(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0, nullptr, &st);
  if (fd < 0) {
    // A file that is not regular (its status read, EINVAL) is no failed call; a link that leads
    // round in a circle names no file, as a missing one does. A status that could not be read
    // keeps its error.
    const bool notRegular = errno == EINVAL && st.st_mode != 0 && !S_ISREG(st.st_mode);
    if (!notRegular && errno != ENOENT && errno != ENOTDIR && errno != ELOOP) ioError_ = errno;
    return false;
  }
  fd_ = fd;
  size_ = uint64_t(st.st_size);
  stamp_ = StampOfStatus(st);
  permissionBits_ = unsigned(st.st_mode & 07777);
  return true;
}

bool ReadOnlyFile::CurrentStamp(FileStamp* out) const {
  struct stat st {};
  if (fd_ < 0 || out == nullptr || pointed::Fstat(fd_, &st) != 0) return false;
  *out = StampOfStatus(st);
  return true;
}

void ReadOnlyFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  image_ = nullptr;
  size_ = 0;
  stamp_ = {};
  permissionBits_ = 0;
}

const uint8_t* ReadOnlyFile::ImageBytes(uint64_t offset, std::size_t n) const {
  if (!image_ || offset > size_ || n > size_ - offset) return nullptr;
  g_bytesRead.fetch_add(n, std::memory_order_relaxed);
  return image_ + offset;
}

bool ReadOnlyFile::ReadAt(uint64_t offset, void* buffer, std::size_t n) const {
  if (image_) {
    if (offset > size_ || n > size_ - offset) {
      errno = ENODATA;
      return false;
    }
    if (n) std::memcpy(buffer, image_ + offset, n);
    g_bytesRead.fetch_add(n, std::memory_order_relaxed);
    return true;
  }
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
