// ReadOnlyFile: one file opened for reading only, the way the recorder readers need it. Open
// does not block (a FIFO or device under a data file's name is refused at once instead of
// waiting for a writer) and accepts regular files only; reads are positioned (no shared file
// position) and either deliver every requested byte or fail.
//
// A file whose bytes a caller has read already may be opened from them instead (FileImage): the
// import reads a source once and checks what it read, and the readers open it by its path as ever.
//
// Tests make a read fail through its failure point (FaultPoint.h, fault_point::kRecorderRead), and
// ReadOnlyFileTestHook counts the bytes the program read through every ReadOnlyFile of the process.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/FileSystem.h"

namespace vt {

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;

  // Opens a regular file (closing any file open before); false when it cannot be opened or is
  // not a regular file (errno EINVAL; such a file is never opened), and nothing stays open. A path that a
  // FileImage of this thread holds opens over the image's bytes, and nothing is opened on disk.
  // seenRegular: the caller has just looked at the path itself and found a regular file there
  // (GetFileStamp), and Open spares its own look before the open; what the file is once opened is
  // judged as always.
  bool Open(const std::string& path, bool seenRegular = false);
  void Close();
  bool IsOpen() const { return fd_ >= 0 || image_ != nullptr; }
  // The size at open.
  uint64_t Size() const { return size_; }
  // The file's stamp at open (all 0 over a FileImage): the identity of the content it reads.
  const FileStamp& Stamp() const { return stamp_; }
  // The stamp now (a status read of the open file); false when it cannot be read or no file is
  // open.
  bool CurrentStamp(FileStamp* out) const;
  // The descriptor (-1 over a FileImage or when closed), for a caller that asks more of the open
  // file.
  int Descriptor() const { return fd_; }
  // The permission bits at open (07777 of st_mode; 0 over a FileImage).
  unsigned PermissionBits() const { return permissionBits_; }
  // Exactly n bytes at offset; false on an error or when the range runs past the end (errno
  // ENODATA).
  bool ReadAt(uint64_t offset, void* buffer, std::size_t n) const;
  // Over a FileImage, where n bytes at offset lie in memory, counted as read as ReadAt counts them,
  // so that a reader can use them without a copy; nullptr for a file on disk (read it with ReadAt)
  // or a range that runs past the end.
  const uint8_t* ImageBytes(uint64_t offset, std::size_t n) const;
  // The errno of the last system call on this file that failed (open, fstat, pread) since the
  // last Open, kept through Close; 0 when none failed. A name that leads to no file (ENOENT,
  // ENOTDIR, ELOOP), a file that is not regular (EINVAL) or a read past the end (ENODATA) is no failed
  // call: those say something about the file itself, while a failed call says nothing about it,
  // and the file may read well the next time.
  int IoError() const { return ioError_; }

 private:
  int fd_ = -1;
  const uint8_t* image_ = nullptr;  // the bytes of a FileImage, when opened from one
  uint64_t size_ = 0;
  FileStamp stamp_;  // the status read at open
  unsigned permissionBits_ = 0;
  mutable int ioError_ = 0;
};

// The bytes of one file, read already, that every ReadOnlyFile which this thread opens by exactly
// that path reads instead of the file, for as long as the object lives (the bytes must outlive
// every ReadOnlyFile opened from them). One image at a time per thread; a second one while the
// first lives is refused (Active is false) and changes nothing.
class FileImage {
 public:
  FileImage(const std::string& path, const uint8_t* bytes, std::size_t size);
  ~FileImage();
  FileImage(const FileImage&) = delete;
  FileImage& operator=(const FileImage&) = delete;

  bool Active() const { return active_; }

 private:
  std::string path_;
  bool active_ = false;
};

// Process-wide test count of every ReadOnlyFile's reads.
struct ReadOnlyFileTestHook {
  // Bytes delivered by ReadAt since the last reset, and the reset.
  static uint64_t BytesRead();
  static void ResetBytesRead();
};

}  // namespace vt
