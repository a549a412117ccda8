// ReadOnlyFile: one file opened for reading only, the way the recorder readers need it. Open
// does not block (a FIFO or device under a data file's name is refused at once instead of
// waiting for a writer) and accepts regular files only; reads are positioned (no shared file
// position) and either deliver every requested byte or fail.
//
// Tests make a read fail through its failure point (FaultPoint.h, fault_point::kRecorderRead), and
// ReadOnlyFileTestHook counts the bytes the program read through every ReadOnlyFile of the process.
#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vt {

// What tells one file's content from another's without reading it: a file rewritten, grown or
// cut, or replaced under the same name, has another identity (the change time moves with every
// write and with every change of its status, and the system alone sets it).
struct FileContentIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t changeSeconds = 0;
  int64_t changeNanoseconds = 0;
  bool operator==(const FileContentIdentity&) const = default;
  auto operator<=>(const FileContentIdentity&) const = default;
};

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;

  // Opens a regular file (closing any file open before); false when it cannot be opened or is
  // not a regular file, and nothing stays open.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The size at open.
  uint64_t Size() const { return size_; }
  // The identity at open.
  const FileContentIdentity& Identity() const { return identity_; }
  // The identity now (a status read of the open file); false when it cannot be read or no file
  // is open.
  bool CurrentIdentity(FileContentIdentity* out) const;
  // Exactly n bytes at offset; false on an error or when the range runs past the end (errno
  // ENODATA).
  bool ReadAt(uint64_t offset, void* buffer, std::size_t n) const;
  // The errno of the last system call on this file that failed (open, fstat, pread) since the
  // last Open, kept through Close; 0 when none failed. A name that leads to no file (ENOENT,
  // ENOTDIR), a file that is not regular (EINVAL) or a read past the end (ENODATA) is no failed
  // call: those say something about the file itself, while a failed call says nothing about it,
  // and the file may read well the next time.
  int IoError() const { return ioError_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  FileContentIdentity identity_;
  mutable int ioError_ = 0;
};

// Process-wide test count of every ReadOnlyFile's reads.
struct ReadOnlyFileTestHook {
  // Bytes delivered by ReadAt since the last reset, and the reset.
  static uint64_t BytesRead();
  static void ResetBytesRead();
};

}  // namespace vt
