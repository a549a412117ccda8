// CVTDataStorage: import groups, several imports that share one commit (see CVTDataStorage.h).
//
// A durable commit costs a few flushes of the disk whatever it holds (the journal, the index, the
// list of leftovers, the copies' file system, their folders): paid once per file it is most of
// the import of a small file. A group pays it once for many files and keeps every promise of the
// single import:
// - each file works in a savepoint of its own, so a file that fails leaves no row, and the rows
//   of the group's other files stay;
// - its copy waits under a temporary name in the storage folder (removed at the next import when
//   a cut or a kill leaves it there), so no stored name holds a copy that no row will name;
// - at the end, in this order: the copies' bytes are flushed, their stored paths are listed as
//   leftovers (on disk), the copies take their names, the folders of those names are flushed, and
//   only then the index commits. A row therefore never lasts without its whole copy, and a cut
//   before the commit leaves listed copies that the next start or import removes;
// - whatever fails on the way (a flush, a move, the commit) undoes the group: its rows are rolled
//   back and its copies removed, and the caller tells every file of it failed.
// A committed group leaves its copies' checks behind: a stored copy is the bytes
// its import checked, so the index vouches for it (StoredVerdicts.h) and no reader, in this process
// or a later one, need read it whole before it shows; a check in the background still reads it
// once a process (StoredFileCheck), for a copy damaged on the disk since.
#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <string>

#include "platform/base/CopyWriter.h"
#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "platform/base/FileTransfer.h"
#include "platform/base/FlushFileSystem.h"
#include "platform/base/OpenFolder.h"
#include "platform/base/Paths.h"
#include "platform/base/ReadOnlyFile.h"
#include "recorder/DataBlockVerdicts.h"
#include "store/CVTDataStorage.h"
#include "store/ImportStatementPool.h"
#include "store/StoredVerdicts.h"

namespace {

// When a group is due. Its fixed cost is a handful of flushes (a few milliseconds on a disk), which
// 256 small files make a small part of their own cost. The bytes keep what waits unflushed (what
// the system must write at once, and what a cut takes back) small when the files are large. The
// time keeps short the storage's lock, which the user's batch loads and moves wait for, and the
// moment before the rows of a file show in the catalogue.
constexpr std::size_t kGroupFiles = 256;
constexpr uint64_t kGroupBytes = 32u << 20;
constexpr int64_t kGroupNanoseconds = 500'000'000;
// From this many copies on, one flush of their file system costs less than a flush of each: each
// flush of a new file commits the file system's journal on its own (some 3 ms a file, measured on a
// shared ext4 disk), while one flush of the file system costs as much as what everything else on it
// left unwritten (some 50 ms there, for 256 copies of 20 KB and whatever else was waiting).
constexpr std::size_t kFileSystemFlushFrom = 16;

// A folder a group's copies move into, held open while they do (OpenFolder.h); held is closed
// when it could not be opened.
struct PlacingFolder {
  std::string path;
  vt::OpenFolder held;
};

// Each file's savepoint and its end, made once: a text built for every use cost an allocation.
const std::string kOpenFileSavepoint = "SAVEPOINT vt_import_file;";
const std::string kReleaseFileSavepoint = "RELEASE vt_import_file;";
const std::string kUndoFileSavepoint = "ROLLBACK TO vt_import_file;";

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int CVTDataStorage::BeginImportGroup() {
  assert(!groupLock_);
  if (groupLock_) return STORE_FAILED;
  groupLock_ = std::make_unique<StorageLock>(*this);
  if (!connection_) {
    groupLock_.reset();
    return STORE_STORAGE_NOT_OPEN;
  }
  groupBegun_ = false;
  groupLost_ = false;
  groupCopies_.clear();
  groupCopyPaths_.clear();
  groupFolders_.clear();
  groupBytes_ = 0;
  batchMemo_.Clear();
  groupStartedNs_ = NowNs();
  // Each file's savepoint keeps the pages it changes as they were, to undo the file alone. Those
  // copies serve this process only (the journal alone restores the index after a cut): some twenty
  // pages a file, held in memory in one piece up to the engine's limit for them (DataFileVfs.cpp),
  // past which they go to a temporary file. Set for the group (temp_store = MEMORY would keep them
  // a kilobyte an allocation); its end gives the default back.
  connection_->Execute("PRAGMA temp_store = FILE;");
  return STORE_OK;
}

bool CVTDataStorage::IsGroupDue(std::size_t files, uint64_t bytes, int64_t startedNs) {
  return files >= kGroupFiles || bytes >= kGroupBytes || NowNs() - startedNs >= kGroupNanoseconds;
}

bool CVTDataStorage::IsImportGroupDue() const {
  if (!groupLock_ || groupCopies_.empty()) return false;
  return groupLost_ || IsGroupDue(groupCopies_.size(), groupBytes_, groupStartedNs_);
}

bool CVTDataStorage::CommitRebuildFilesWhenDue() {
  if (groupStartedNs_ == 0) groupStartedNs_ = NowNs();
  if (!IsGroupDue(++rebuildFiles_, 0, groupStartedNs_)) return true;
  rebuildFiles_ = 0;
  groupStartedNs_ = NowNs();
  groupBegun_ = false;
  if (connection_->Commit() == RDB_OK) return true;
  connection_->Rollback();
  return false;
}

int CVTDataStorage::ImportFiles(const std::vector<std::string>& sources, const ImportTold& tell) {
  assert(!groupLock_);
  struct Told {
    const std::string* source;
    int result;
    std::string copy;
  };
  std::vector<Told> waiting;
  int overall = STORE_OK;
  // Ends the open group and tells its files: as imported when it committed, failed when not.
  auto endGroup = [&] {
    const bool committed = EndImportGroup() == STORE_OK;
    if (!committed) overall = STORE_FAILED;
    for (const Told& file : waiting)
      tell(*file.source, committed ? file.result : STORE_FAILED, committed ? file.copy : std::string());
    waiting.clear();
  };
  for (const std::string& source : sources) {
    if (IsImportGroupDue()) endGroup();
    // A storage that cannot open a group says why through ImportFile (which then works alone).
    if (!IsImportGroupOpen()) BeginImportGroup();
    std::string copy;
    const int rc = ImportFile(source, &copy);
    waiting.push_back(
        {&source, rc,
         rc == STORE_OK || rc == STORE_IMPORTED_ALREADY || rc == STORE_IN_TRASH ? copy : std::string()});
    if (rc != STORE_OK) endGroup();
  }
  endGroup();
  return overall;
}

int CVTDataStorage::EndImportGroup() {
  if (!groupLock_) return STORE_OK;
  const int rc = CommitImportGroup();
  // A sort of the catalogue on this connection spills to disk again (no transaction is open).
  if (connection_) connection_->Execute("PRAGMA temp_store = DEFAULT;");
  groupCopies_.clear();
  groupCopyPaths_.clear();
  groupFolders_.clear();
  groupBytes_ = 0;
  groupBegun_ = false;
  groupLost_ = false;
  batchMemo_.Clear();
  groupLock_.reset();
  // Its thread ends with the group: a storage that imports nothing more holds none.
  copyWriter_.reset();
  // The bytes of one large source are not kept for the next group.
  if (sourceBytes_.capacity() > (2u << 20)) std::vector<uint8_t>().swap(sourceBytes_);
  return rc;
}

bool CVTDataStorage::OpenFileSavepoint() {
  if (!groupBegun_) {
    if (connection_->BeginTransaction() != RDB_OK) return false;
    groupBegun_ = true;
  }
  if (connection_->Execute(kOpenFileSavepoint) == RDB_OK) return true;
  // The engine may have given up the whole transaction (a full disk, an I/O error): the rows of
  // the group's earlier files went with it.
  groupLost_ = true;
  return false;
}

bool CVTDataStorage::KeepFileSavepoint() {
  if (connection_->Execute(kReleaseFileSavepoint) == RDB_OK) return true;
  groupLost_ = true;
  return false;
}

bool CVTDataStorage::UndoFileSavepoint() {
  // What the file's rows taught the memo goes with them.
  batchMemo_.Clear();
  if (connection_->Execute(kUndoFileSavepoint) == RDB_OK &&
      connection_->Execute(kReleaseFileSavepoint) == RDB_OK)
    return true;
  groupLost_ = true;
  return false;
}

void CVTDataStorage::RemoveGroupCopies(std::size_t placed) {
  assert(placed <= groupCopies_.size());
  bool allGone = true;
  for (std::size_t i = 0; i < groupCopies_.size(); ++i) {
    const GroupCopy& copy = groupCopies_[i];
    if (i >= placed) {
      vt::DeleteFile(copy.staged);
      continue;
    }
    // A commit whose last flush failed has happened all the same: a copy its rows name stays.
    const std::string absolute = vt::JoinPath(folder_, copy.relative);
    if (!RowNamesPath(copy.relative) && !vt::DeleteFile(absolute) && vt::NameTaken(absolute)) allGone = false;
  }
  // Listed copies that could not go stay listed: the next import or start removes them.
  if (allGone) DropGroupLeftovers();
}

int CVTDataStorage::CommitImportGroup() {
  groupSystemError_ = 0;
  if (!groupBegun_) return STORE_OK;
  if (groupLost_) {
    // The statement that lost the transaction left its reason on the connection.
    if (!groupCopies_.empty()) groupSystemError_ = connection_->GetSystemError();
    connection_->Rollback();
    RemoveGroupCopies(0);
    return groupCopies_.empty() ? STORE_OK : STORE_FAILED;
  }
  // Every file failed: nothing was written that should last.
  if (groupCopies_.empty()) {
    connection_->Rollback();
    return STORE_OK;
  }
  // The failed step's error is taken before the undo's own calls can change errno: the user who
  // opened the file hears why it was not stored.
  auto undo = [&](std::size_t placed, int error = errno) {
    groupSystemError_ = error;
    connection_->Rollback();
    RemoveGroupCopies(placed);
    return STORE_FAILED;
  };
  // The copies' bytes (and read-only mode) go to disk first, a name must never hold a cut copy,
  // and their names are listed (on disk) before any takes its name: a cut between the moves and
  // the commit leaves whole copies that no row names, and the next start or import removes what
  // the list names and no row does. One flush of the file system takes the list with the copies.
  std::vector<std::string> relatives;
  relatives.reserve(groupCopies_.size());
  for (const GroupCopy& copy : groupCopies_) relatives.push_back(copy.relative);
  if (groupCopies_.size() >= kFileSystemFlushFrom) {
    if (!NoteLeftovers(relatives, false) || !vt::FlushFileSystem(folder_)) return undo(0);
  } else {
    bool flushed = true;
    for (const GroupCopy& copy : groupCopies_) flushed = flushed && vt::FlushFileToDisk(copy.staged);
    if (!flushed || !NoteLeftovers(relatives, true)) return undo(0);
  }
  // Each copy moves from the storage folder into its own, a few folders for a whole group, and is
  // looked at there: through those folders held open, no move or look walks their paths again. A
  // folder that cannot be held is reached by its path.
  vt::OpenFolder staging;
  staging.Open(folder_);
  std::vector<PlacingFolder> folders;
  // The copies as they stand under their names are the bytes the import checked: their verdicts
  // are committed with their rows. A copy is known by its identity after its move (which changed
  // its change time); one that cannot be looked at, or is not the size written, has no verdict,
  // and a verdict that cannot be written costs a check at first read.
  std::vector<vt::FileStamp> checked;
  checked.reserve(groupCopies_.size());
  for (std::size_t i = 0; i < groupCopies_.size(); ++i) {
    const GroupCopy& copy = groupCopies_[i];
    const std::string destination = vt::JoinPath(folder_, copy.relative);
    const std::string_view parent = vt::ParentPath(destination);
    auto at = std::find_if(folders.begin(), folders.end(),
                           [&](const PlacingFolder& f) { return f.path == parent; });
    if (at == folders.end()) {
      folders.push_back({std::string(parent), {}});
      at = folders.end() - 1;
      at->held.Open(at->path);
    }
    const std::string name(vt::FileNamePart(destination));
    const bool held = staging.IsOpen() && at->held.IsOpen() && vt::ParentPath(copy.staged) == folder_;
    bool leftAtBoth = false;
    const bool moved =
        held ? at->held.MoveHere(staging, std::string(vt::FileNamePart(copy.staged)), name, &leftAtBoth)
             : vt::RenameNoReplace(copy.staged, destination, &leftAtBoth);
    // A copy left at both names is undone as a placed one: its stored name goes, or stays listed
    // as a leftover for the next import or start to remove.
    if (!moved && leftAtBoth) {
      const int error = errno;
      vt::DeleteFile(copy.staged);
      return undo(i + 1, error);
    }
    if (!moved) return undo(i);
    vt::FileStamp stored;
    const bool looked = held ? at->held.StampOf(name, stored) : vt::GetFileStamp(destination, stored);
    if (looked && stored.size == copy.bytes) checked.push_back(stored);
  }
  // The names must be on disk before the commit makes the rows that list them durable. A folder
  // that cannot be flushed fails the group like a commit.
  for (const PlacingFolder& folder : folders)
    if (!(folder.held.IsOpen() ? folder.held.Flush() : vt::FlushFolderToDisk(folder.path)))
      return undo(groupCopies_.size());
  ImportStatementPool* pool = importStatements_ && importStatements_->Connection() == connection_.get()
                                  ? importStatements_.get()
                                  : nullptr;
  vt::WriteStoredVerdicts(*connection_, checked, pool);
  ImportStepReached(ImportStep::CopyInPlace);
  // A commit that fails leaves the transaction open; its rows would be lost later while the
  // copies stayed. Undo both and say so; a copy that cannot be removed now goes at the next import.
  if (connection_->Commit() != RDB_OK) return undo(groupCopies_.size(), connection_->GetSystemError());
  ImportStepReached(ImportStep::Committed);
  // The group's pages are written and no later file of the import reads most of them again: the
  // cache lets go of them, so that the next group's pages take their memory rather than memory new
  // to the process (an index grows by some 1.8 KB a small file, and each page a process touches
  // first costs it a fault, some 13 us on a virtual machine). What a later group or query needs
  // again is read back from the system's file cache; the cache's size stays as the index was
  // opened with.
  connection_->Execute("PRAGMA shrink_memory;");
  DropGroupLeftovers();
  for (const vt::FileStamp& copy : checked) vt::DataBlockVerdicts::Vouch(copy);
  return STORE_OK;
}
