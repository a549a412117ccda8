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
// A record it cannot act on (a folder mounted read-only or not mounted at all) stays for the next
// start: it goes only once its file was removed or is proven gone.
//
// CopyFileWhole is the copy of a user-visible file written this way: a folder too full or
// read-only for the copy, or a kill, never leaves a cut file under the destination's name nor
// touches the file that stood there.
#pragma once
#include <cstdint>
#include <functional>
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
  const std::string& Path() const { return path_; }
  // Forgets the file: its record goes, then its lock. The writer has given the file its final
  // name or deleted it before; a file still standing under the temporary name (a removal that
  // failed) keeps its record, for the next RemoveAbandoned.
  void Release();

  // Removes the recorded temporaries of this user that no live writer holds; returns how many.
  // Records of files that are proven gone (their folder is there, on the device recorded, and the
  // name is absent or leads to another file) are dropped; every other record stays.
  static int RemoveAbandoned();
  // Whether a file name has the shape of a temporary name (".<name>.tmpXXXXXX").
  static bool IsTemporaryName(const std::string& name);

 private:
  std::string path_;
  std::string record_;
  int lock_ = -1;  // descriptor of the file, holding the lock
};

// Copies from to to whole: into a recorded temporary beside to, renamed to to only once it is
// complete and synced. Without replace an existing name at to is refused (errno EEXIST); with it
// only a regular file with a write permission bit is replaced (a read-only one: EACCES), the new
// file taking its mode, else the source's. A symbolic link at to that ends at a regular file is
// kept and its file replaced; one that ends anywhere else is refused (EEXIST). A source that is
// the file at to is refused (EINVAL). On every failure (errno set) the temporary is removed and
// whatever stood at to is as it was. With writable, a copy that takes the source's mode has its
// owner's write right too (an export of a read-only stored file): set before the copy takes its
// name, so that no step after it can fail and leave a finished copy read-only.
bool CopyFileWhole(const std::string& from, const std::string& to, bool replace, bool writable = false);

// A test control: the making of a temporary, a piece CopyFileWhole writes and the removal of an
// abandoned temporary fail through their failure points (FaultPoint.h, fault_point::kTemporary...).
struct OwnedTemporaryFileTestHook {
  // Runs after each piece CopyFileWhole has written (a test stops its process there); empty: none.
  static void SetAfterPiece(std::function<void()> afterPiece);
};

}  // namespace vt
