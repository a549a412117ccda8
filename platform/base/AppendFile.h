// A file written only at its end: opened (or created) without truncating, each write appended
// in one call, so lines of a log never interleave or overwrite what is there. Closing (or
// destroying) the object releases the file; nothing is flushed to disk unless Flush is asked.
//
// A write reaches the file whole or not at all: a disk that fills mid-write takes part of the
// bytes, and the next write would then continue that cut line. So a short write is cut back to
// where the file ended before it (and reported as a failure); when even that fails, the file is
// closed, so that nothing is ever appended to a cut piece.
#pragma once
#include <string>
#include <string_view>

namespace vt {

class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens or creates the file for appending; false (errno set) on failure. Closes a file
  // opened before. Only a regular file is taken: the name is not followed when it is a link, and a
  // FIFO or a device there is refused (EINVAL, or ENXIO for a FIFO nobody reads) without waiting.
  bool Open(const std::string& path);
  // Flushes what was written through this descriptor to the disk; false on failure.
  bool Flush();
  // Appends the bytes in one write; false when the file is not open or the write failed or was
  // short. A short write is taken back; when it cannot be, the file is closed (IsOpen false).
  bool Write(std::string_view bytes);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace vt
