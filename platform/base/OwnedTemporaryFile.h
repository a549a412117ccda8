// OwnedTemporaryFile: an output's hidden temporary file beside its final name, the one way the
// program tells what a live writer is writing from what a killed or failed writer left, and the
// one removal of what was left.
//
// An output written whole under a hidden temporary name beside its final name stays there for
// good when its writer is killed midway or the power goes. Every temporary is named by one rule,
// ".~vt-<owner>~<name>.tmpXXXXXX": the tag "~vt-" says it is the program's, <owner> (16 random hex
// digits, one per Create) joins it to its writer, <name> is the final name (cut to 200 bytes). The
// writer holds an exclusive lock on the temporary it made for as long as it works on it; the lock
// goes with the process, whatever ends it, works across logins and after a crash, and is never
// handed to a later process the way a process id is. A writer that puts a finished file in place by
// renaming it onto a name (the workbook writer does) writes it to a companion, a second temporary of
// the same owner: a lock says nothing about a file renamed onto a name, the owner's held lock does.
// So a temporary is abandoned when no temporary of its owner in its folder is locked by anyone.
//
// A lock proves a live writer only where locks travel: on a folder shared between machines whose
// locks do not (sshfs, SMB without byte-range locks, NFS without lock) a lock taken here succeeds
// on another machine's live temporary, and on one machine that sees a folder through two such
// mounts, on the live temporary of a writer that locked it through the other mount. So each
// writer's temporaries have an owner record beside them, ".~vt-<owner>~.owner", naming the machine,
// its boot and the writing process (id and start time), made before them and removed with the last
// of them. A writer of this boot of this machine is judged by its process (ProcessLiveness.h); one
// that let go of a temporary left standing names no process any more, and its lock judges that
// one. Another machine's temporary (or an earlier boot's) goes only once neither it nor its record
// changed for a day. A
// name of this shape without an owner record is not proven the program's (a user's file may be
// named so) and is never removed, unless the register names it or it is named after a file of the
// program's own (RemoveAbandonedOf; a file rewritten in place has no owner record).
//
// Removals take only names of this shape (and of the shapes older builds gave: ".<name>.tmpXXXXXX"
// and ".~vt-<machine>-<boot>-<pid>-<start>~<name>.tmpXXXXXX"), only regular files, only when the
// lock says abandoned, and only while the name still leads to the file judged. Beside the names,
// a register of the temporaries made (one record per file, naming its path, device and inode, in
// a folder of this user's own below the program root) lets the next start find them in any folder;
// a record it cannot act on (a folder mounted read-only or not mounted at all) stays for a later
// start, and goes only once its file was removed or is proven gone.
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

  // Makes a new empty file beside path under a temporary name, with the mode of any new file the
  // program makes (0644 less the umask), takes its lock and records it. False (errno set) when the
  // file cannot be made; nothing is left then. A register that cannot be written leaves the file
  // unrecorded (it works all the same, only a start would not find it after a kill; the next
  // writer in its folder still does). An open temporary is released first.
  bool Create(const std::string& path);
  // The same for a file rewritten whole in place (WriteFileAtomic): made 0600 until it takes its
  // final mode, so that a private file is never readable on its way, and not recorded (the
  // register is written so itself); a stale one goes with RemoveAbandonedOf(path).
  bool CreateForRewrite(const std::string& path);
  // A second temporary of this one's owner, made empty beside it, for a file that is to be renamed
  // onto a name: it is alive as long as this one is held. False (errno set) without one.
  bool CreateCompanion();
  const std::string& Path() const { return path_; }
  const std::string& Companion() const { return companion_; }
  // The open descriptor of the file (read and write), holding the lock; -1 when none is open.
  int Descriptor() const { return lock_; }
  // Forgets the file: its record goes, then its lock. The writer has given the file (or its
  // companion) its final name or deleted it before; a temporary of it still standing (a removal
  // that failed) keeps the record, for the next RemoveAbandoned.
  void Release();

  // Removes the recorded temporaries of this user that no live writer holds, with the abandoned
  // companions of each; returns how many went. Records of files that are proven gone (their
  // folder is there, on the device recorded, and the name is absent or leads to another file) are
  // dropped; every other record stays.
  static int RemoveAbandoned();
  // Removes the abandoned temporaries of the program's tagged shape in folder; returns how many.
  static int RemoveAbandonedIn(const std::string& folder);
  // Removes the abandoned temporaries of the final name path, of every shape; returns how many.
  // For a file of the program's own: a temporary of its name goes on its lock alone when it has
  // no owner record (one rewritten in place has none).
  static int RemoveAbandonedOf(const std::string& path);
  // Whether a file name has the shape of a temporary name (".<name>.tmpXXXXXX", the program's
  // tagged names among them).
  static bool IsTemporaryName(const std::string& name);
  // Whether a file name is that of a writer's owner record, ".~vt-<owner>~.owner", which stands
  // beside its temporaries while it has any (see OwnedTemporaryFile.cpp).
  static bool IsOwnerRecordName(const std::string& name);

 private:
  bool Make(const std::string& path, bool forRewrite);

  std::string path_;
  std::string companion_;
  std::string record_;
  std::string ownerRecord_;  // beside the temporary; empty for a file rewritten in place
  int lock_ = -1;            // descriptor of the file, holding the lock
};

// Copies from to to whole: into a recorded temporary beside to, renamed to to only once it is
// complete and synced. Without replace an existing name at to is refused (errno EEXIST); with it
// only a regular file with a write permission bit is replaced (a read-only one: EACCES), the new
// file taking its mode, else the source's. A symbolic link at to that ends at a regular file is
// kept and its file replaced; one that ends anywhere else is refused (EEXIST). A source that is
// the file at to is refused (EINVAL). On every failure (errno set) the temporary is removed and
// whatever stood at to is as it was. With writable, a copy that takes the source's mode has its
// owner's write right too (an export of a read-only stored file): set before the copy takes its
// name, so that no step after it can fail and leave a finished copy read-only. onPiece, when
// set, is told after each piece written how many bytes are copied of the source's size, and
// again and again while the whole copy is made durable (on a thread of its own then): a long
// copy on the user-interface thread keeps its window alive and shows how far it is.
using CopyProgress = std::function<void(uint64_t copied, uint64_t size)>;
bool CopyFileWhole(const std::string& from, const std::string& to, bool replace, bool writable = false,
                   const CopyProgress& onPiece = {});

// A test control: the making of a temporary, a piece CopyFileWhole writes and the removal of an
// abandoned temporary fail through their failure points (FaultPoint.h, fault_point::kTemporary...).
struct OwnedTemporaryFileTestHook {
  // Runs after each piece CopyFileWhole has written (a test stops its process there); empty: none.
  static void SetAfterPiece(std::function<void()> afterPiece);
  // Runs where the whole copy is about to be made durable, on the thread that does it (a test
  // sees what the copying thread does meanwhile); empty: none.
  static void SetWhileSyncing(std::function<void()> whileSyncing);
};

}  // namespace vt
