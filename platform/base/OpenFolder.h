// OpenFolder: a folder held by its descriptor, so that a call naming a file in it does not make the
// system walk the folder's whole path again. An import group moves each of its copies from the
// storage folder into a folder a dozen levels below the root and looks at it once placed: two
// calls a copy, each of which walked both paths from the root (on a virtual machine about a
// microsecond of the system's time per call).
//
// The folder is the one that stood at its path when it was opened, also if it is moved or
// replaced meanwhile: a caller holds it only for a short run of calls under the storage's lock.
// HeldFolder.h holds a folder for another use, a short path to hand to a writer, and holds it
// without the right to read or flush it; this one is opened for reading, so that the folder's
// own flush goes through it too.
#pragma once
#include <string>

#include "platform/base/FileSystem.h"

namespace vt {

class OpenFolder {
 public:
  OpenFolder() = default;
  ~OpenFolder();  // Close
  OpenFolder(OpenFolder&& other) noexcept;
  OpenFolder& operator=(OpenFolder&& other) noexcept;
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  // Holds the folder at path (links followed); false with errno set when nothing there can be
  // held as a folder. A folder held before is let go first.
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  // Flushes the folder's entries to disk (FlushFolderToDisk).
  bool Flush() const;
  // GetFileStamp of name, a file in this folder.
  bool StampOf(const std::string& name, FileStamp& stamp) const;
  // RenameNoReplace of name, a file in from, to newName in this folder: never over a name taken
  // (errno EEXIST), by a hard link and the old name's removal where the file system has no
  // exclusive rename, after a last look where it has no hard links either; *leftAtBoth as there.
  bool MoveHere(const OpenFolder& from, const std::string& name, const std::string& newName,
                bool* leftAtBoth = nullptr) const;

 private:
  int fd_ = -1;
};

}  // namespace vt
