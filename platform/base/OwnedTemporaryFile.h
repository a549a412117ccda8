// OwnedTemporaryFile: an output's hidden temporary file that the program can tell as its own and
// remove once the writer that made it is gone.
//
// An output written whole under a hidden temporary name beside its final name (as
// CreateTemporaryFor makes it) stays there for good when its writer is killed midway. Such a
// file carries no sign of who made it, and a user's file may look just like it, so the program
// keeps a register of the temporaries it made: one record per file, naming its path, device and
// inode, in a folder of this user's own below the program root. The writer holds an exclusive
// lock on the file for as long as it works on it; the lock goes with the process, whatever ends
// it. RemoveAbandoned removes only what a record names, only while that name still leads to the
// very file recorded, and only when no live writer (of this or another process) holds its lock.
#pragma once
#include <cstdint>
#include <string>

namespace vt {

class OwnedTemporaryFile {
 public:
  OwnedTemporaryFile() = default;
  ~OwnedTemporaryFile();  // Release
  OwnedTemporaryFile(const OwnedTemporaryFile&) = delete;
  OwnedTemporaryFile& operator=(const OwnedTemporaryFile&) = delete;

  // Makes a new empty file beside path under a hidden temporary name (CreateTemporaryFor), takes
  // its lock and records it. False (errno set) when the file cannot be made; nothing is left then.
  // A register that cannot be written leaves the file unrecorded (it works all the same, only a
  // kill would leave it behind). An open temporary is released first.
  bool Create(const std::string& path);
  bool IsOpen() const { return lock_ >= 0; }
  const std::string& Path() const { return path_; }
  // Forgets the file: its record goes, then its lock. The file stays where it is: the writer has
  // given it its final name or deleted it before.
  void Release();

  // Removes the recorded temporaries of this user that no live writer holds; returns how many.
  // Records of files that are gone, or whose name now leads to another file, are dropped.
  static int RemoveAbandoned();
  // Whether a file name has the shape of a temporary name (".<name>.tmpXXXXXX").
  static bool IsTemporaryName(const std::string& name);

 private:
  std::string path_;
  std::string record_;
  int lock_ = -1;  // descriptor of the file, holding the lock
};

}  // namespace vt
