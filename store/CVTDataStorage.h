// CVTDataStorage: one data storage, a folder under the data root named by an upper-case GUID.
//
// The folder holds the index "fileidx.db", the stored data files under "FILES" and the deleted
// ones under "TRASH". The object opens the index on its own connection and holds the storage's
// named mutex ("_VANTRL_DS_" + database name + "_MTX_") together with a lock on the file
// "fileidx.lock" in the folder (created when missing), so that several objects on one storage
// (the user interface's, the import worker's, another process's, whatever its runtime folder or
// user) exclude each other's writers. Import, trash, restore, purge, check, rebuild and backup
// work under that lock. A rebuild replaces the index file; a holder of the lock whose connection
// still reads the replaced file reopens it first (StorageLock). A rebuild cut off after its new
// index was complete is finished by whoever next opens the storage or takes its lock with an
// open connection; opening then finishes a move to or from the deleted data that was cut off.
//
// Besides the index, FILES and TRASH, the folder may hold the lock file, a move's intent and an
// import's temporary copy: none of them is a stored file, and a backup copies none of them.
//
// An index of another schema version is never kept open: this program must not write into it.
// An index that stays locked by another connection beyond the busy time-out is reported busy
// (STORE_BUSY), never as damaged. Stored paths relative to the folder use '/'.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/ReadOnlyFile.h"
#include "recorder/FileAccessFactory.h"
#include "recorder/TickTime.h"
#include "store/CRDBConnection.h"
#include "store/CVTSyncObject.h"
#include "store/CVTTable.h"
#include "store/ImportBatchMemo.h"
#include "store/StoreResult.h"

// The total free bytes at or below which a storage's disk counts as full.
inline constexpr uint64_t MIN_FREE_DISK_BYTES = 0xA00000;
// The size of "fileidx.db" from which no file is imported any more.
inline constexpr uint64_t INDEX_FILE_LIMIT = 0x80000000;
// The rebuild's new index until it is swapped in, and the name older versions gave the old index
// during the swap.
inline constexpr const char* kRebuildIndexName = "temp.db";
inline constexpr const char* kSwappedIndexName = "fileidx-old.db";
// The file in a storage folder whose lock excludes every process working on the storage.
inline constexpr const char* kStorageLockFileName = "fileidx.lock";
// The intent a move to or from the deleted data records in the storage folder while it runs.
inline constexpr const char* kMoveIntentFileName = "move.vtintent";
// What an intent this program could not have written is renamed to, with a number after it: kept
// for whoever looks into the storage, never obeyed.
inline constexpr const char* kMoveIntentSetAsidePrefix = "move.vtintent.set-aside-";
// What a purged file's name becomes in its folder from its move until the commit: a '.' before it
// and this after it.
inline constexpr const char* kPartingSuffix = ".vtpurge";
// The most files a move to or from the deleted data takes under one commit (a larger group asked
// for is moved in groups of this size): what bounds the intent a group records.
inline constexpr std::size_t kMostMoveGroupFiles = 100000;
// The name (before the source's extension) of an import's temporary copy in the storage folder.
inline constexpr const char* kImportCopyPrefix = ".import";
// The largest source an import reads whole, once, and checks in memory; a larger one is copied
// first and its copy checked, so that an import holds at most this much of a file in memory.
inline constexpr uint64_t kWholeReadLimit = 8u << 20;
// The copies under FILES that a failed import placed and then could not remove, one path
// (relative to the storage folder) a line: the next import removes those no row names.
inline constexpr const char* kLeftoverListFileName = "leftover.vtintent";
// Instruments a storage holds at most.
inline constexpr int MAX_INSTRUMENTS = 300;

// The points of an import, in order, at which a test may look in (or stop the process).
enum class ImportStep { Begun, CopyWritten, Indexed, FolderMade, CopyInPlace, Committed };
// The points of a move to or from the deleted data and of a purge, in order, at which a test may
// look in (or stop the process). A move to TRASH reports IndexChanged twice: rows deleted, trash
// row written.
enum class MoveStep { Begun, IndexChanged, FolderMade, IntentRecorded, FileMoved, Committed, Finished };

class CVTDataFileAccess;
class ImportStatementPool;
namespace vt {
class CopyWriter;
class ReadOnlyFile;
}  // namespace vt

// What a long maintenance operation reports as it advances: the step ("check", "index", "trash",
// "copy") and the file it has reached.
using MaintenanceProgress = std::function<void(const char* step, const std::string& item)>;
// How far a long maintenance operation is: the items done of all (the check: the stored files read
// of those the index lists; the rebuild: the stored files reached of those it counted before it
// began; backup and restore: the bytes copied of those the tree held).
using MaintenanceCount = std::function<void(int64_t done, int64_t total)>;

namespace vt {

// What tests put in place of the machine: the free bytes of the storage's disk (false: unknown),
// the reader factory of the import, and a look-in at each step of an import, a move or a purge.
struct SStorageSeams {
  std::function<bool(uint64_t& freeBytes)> freeSpace = {};
  std::function<int(const std::string& path, CVTDataFileAccess** reader)> openReader = {};
  std::function<void(ImportStep)> onImportStep = {};
  std::function<void(MoveStep)> onMoveStep = {};
  // The files a grouped move takes at the most under one commit (0: the program's own number).
  std::size_t moveGroupFiles = 0;
  // Each step of a rebuild that changes files ("index", "commit", "move", "swap", ...).
  std::function<void(const char* step)> onRebuildStep = {};
};

}  // namespace vt

class CVTDataStorage {
 public:
  // Holds the storage's lock for a block (waiting without limit) and makes sure the open
  // connection reads the index now in the folder: a rebuild, in any process, may have put a new
  // index file in place since this object opened it, or left one complete but not yet swapped
  // in (which is then swapped in first). Result: STORE_OK, or why the index could not be opened
  // again (the storage is then closed).
  class StorageLock {
   public:
    explicit StorageLock(CVTDataStorage& storage);
    ~StorageLock();
    StorageLock(const StorageLock&) = delete;
    StorageLock& operator=(const StorageLock&) = delete;
    int Result() const { return result_; }

   private:
    CVTDataStorage& storage_;
    bool locked_ = false;
    int result_ = STORE_OK;
  };

  CVTDataStorage();
  virtual ~CVTDataStorage();
  CVTDataStorage(const CVTDataStorage&) = delete;
  CVTDataStorage& operator=(const CVTDataStorage&) = delete;

  // Sets the folder and the index path; STORE_OPEN_FAILED when the folder does not exist,
  // STORE_IO_ERROR when it cannot be looked at.
  int SetPaths(const std::string& folder);
  // Opens the index of the folder set before: connection, version check, storage mutex.
  int Open();
  int OpenAt(const std::string& folder);
  // The system's error (errno) of the call whose failure failed the last Open (an index the disk
  // would not read, a folder that could not be looked at); 0 when it did not fail or no error is
  // known. Also beside every ImportFile of a storage that could not be opened, so that the files
  // it could not take are told why.
  int LastOpenSystemError() const { return openSystemError_; }
  void Close();
  bool IsOpen() const { return connection_ != nullptr; }
  // A new storage in a folder that does not exist yet, with the index of the given name.
  // areaPath is the folder the index records as its own (empty: folder); the storage manager
  // builds a storage under a temporary name and renames it to its final folder when complete.
  int Create(const std::string& folder, const std::string& databaseName, const std::string& areaPath = {});
  // The system's error (errno) of the call whose failure failed the last Create (a folder that
  // could not be made, an index that could not be written); 0 when none is known.
  int LastCreateSystemError() const { return createSystemError_; }
  // The busy time-out of the connections this object makes from now on (milliseconds).
  void SetBusyTimeout(int milliseconds) { busyTimeoutMs_ = milliseconds; }
  // Applies a busy time-out to a connection of the database wrapper.
  static void ApplyBusyTimeout(CRDBConnection* connection, int milliseconds);

  // A query cursor on the index; null while the storage is not open.
  std::unique_ptr<CVTTable> NewTable();

  int GetStatus(std::string& status);
  int SetStatus(const std::string& status);
  int GetBackupStatus(std::string& status);
  int SetBackupStatus(const std::string& status);
  int GetDatabaseName(std::string& name);
  int SetDatabaseName(const std::string& name);
  int CreateSchema(const std::string& databaseName, const std::string& areaPath);
  // The same on any open connection to a new, empty file (the rebuild's work file too).
  static int CreateSchemaOn(CRDBConnection* connection, const std::string& databaseName,
                            const std::string& areaPath);

  // topFolder/serial/year/month/name for the UTC year and month of time, with the
  // name made unique among the files present in the storage folder.
  int NewFilePath(const std::string& topFolder, const std::string& serialNo, const std::string& fileName,
                  std::string& relativePath, TickTime time);
  // Copies a stored file out, replacing the destination, and leaves the copy writable; onPiece
  // is told how far the copy is after each piece written, and again and again while the copy is
  // made durable (on a thread of its own then).
  int ExportFile(const std::string& relativePath, const std::string& destination,
                 const vt::CopyProgress& onPiece = {});
  int GetFileCount();
  uint64_t GetIndexFileSize();
  bool IsDiskFull();
  // Whether a file of that size can still be copied into the storage: fewer bytes than are free
  // on its disk (false when the free space cannot be read).
  bool FitsOnDisk(uint64_t size);
  int RenameInstrument(const std::string& newName, const std::string& serialNo);
  int DeleteInstrument(const std::string& serialNo);

  // Import of one recorder file: limits, in-use test, indexing and the read-only copy under
  // FILES, all in one transaction. copyPath receives the stored (or deleted) copy's path on
  // STORE_OK, STORE_IMPORTED_ALREADY and STORE_IN_TRASH and is left alone otherwise.
  // seenRegular: the caller has just looked at the source and found a regular file there
  // (vt::ReadOnlyFile::Open).
  int ImportFile(const std::string& sourcePath, std::string* copyPath, bool seenRegular = false);
  // Whether the last ImportFile's STORE_DISK_FULL was the file's own: a source larger than the
  // disk's free space, refused before any byte of it was copied, while the disk itself is not
  // full (the files that fit can still be imported).
  bool LastImportDidNotFit() const { return lastDidNotFit_; }
  // Whether the last ImportFile's STORE_COPY_ERROR was a source that is no file at all (a FIFO, a
  // socket, a device, a link that leads round in a circle): a verdict on the name, which no later
  // attempt changes while the name stays as it is.
  bool LastImportWasNoFile() const { return lastWasNoFile_; }
  // The system's error (errno) of the call whose failure failed the last ImportFile: its
  // STORE_IO_ERROR (an open, a status, a read of the source or its copy), its STORE_FAILED for
  // a name that leads to no file (gone, a link to nothing), or EISDIR (ELOOP) beside the
  // STORE_COPY_ERROR of a folder (a link that loops) under the name. 0 when no call's failure is
  // known.
  int LastImportSystemError() const { return lastSystemError_; }
  // Import groups (CVTDataStorageImportGroup.cpp): the imports between BeginImportGroup and
  // EndImportGroup share one commit, each file in a savepoint of its own, so that many small files
  // pay the flushes of a durable commit once. A file that fails rolls back its savepoint and
  // leaves nothing; a file that ImportFile reports STORE_OK is stored only once EndImportGroup has
  // reported STORE_OK, and nothing may book it before. The copies wait under temporary names in
  // the storage folder and are flushed, listed as leftovers, moved to their stored paths and their
  // folders flushed before the commit, so that no row lasts without its whole copy. The group holds
  // the storage's lock from its begin to its end. EndImportGroup: STORE_OK (committed, or nothing
  // to commit), or STORE_FAILED when a flush, a folder's flush, a move or the commit failed: then
  // no file of the group is stored and none of its copies is left.
  int BeginImportGroup();
  int EndImportGroup();
  // The system's error (errno) of the step whose failure failed the last EndImportGroup (a flush,
  // a move, the commit: a full disk, an I/O error); 0 when it did not fail or no error is known.
  int LastGroupSystemError() const { return groupSystemError_; }
  // The words for a system's error (errno) that failed a call on this storage: where a file of its
  // databases was refused because something else stands at its name (a FIFO at the index's
  // journal), what stands there and where ("<path> is a FIFO, not a regular file: remove it"), as
  // the open's bare error ("Invalid argument") tells nothing; else the system's own words.
  std::string SystemErrorWords(int error) const;
  bool IsImportGroupOpen() const { return groupLock_ != nullptr; }
  // Whether the open group should end now: enough files, bytes or time (see the .cpp for why).
  bool IsImportGroupDue() const;
  // Imports several files in order through import groups, each ending when due, and tells each
  // file's result and copy path once its group has ended. A file whose import says anything but
  // STORE_OK ends its group before it is told, so that an answer resting on the group's rows
  // (stored already, in the deleted data) is never told of rows that did not last. The files of
  // a group whose end failed are told STORE_FAILED with no copy path, as a failed commit is, and
  // the next import takes them again. Returns STORE_OK, or STORE_FAILED when a group's end failed.
  using ImportTold = std::function<void(const std::string& source, int result, const std::string& copyPath)>;
  int ImportFiles(const std::vector<std::string>& sources, const ImportTold& tell);
  // The index rows of one file, inside the caller's transaction. In place: the file lies in the
  // storage already and copyPath receives its relative path; otherwise copyPath receives a new
  // path under FILES.
  int ImportDataFile(std::string* copyPath, const std::string& sourcePath, bool inPlace);
  // Deleted data: the rows of a stored file, the trash row, and the three moves. A path given to
  // a move must name a row of this storage (a file row under "FILES/", a trash row under
  // "TRASH/"); "..", "." and empty parts are refused before anything is looked up.
  // What the import's duplicate test compares of a stored file, as its rows hold it.
  struct StoredIdentity {
    std::string serialNo, guidText;
    int64_t startNo = 0, endNo = 0, memStartNo = 0, triggerNo = 0, triggerTicks = 0;
  };
  // identity, when given, receives what the rows held of the file before they went.
  int DeleteFileRows(const std::string& relativePath, std::string* fileName,
                     StoredIdentity* identity = nullptr);
  // The trash row of a file: with identity (a stored file's rows, read before they went) the file
  // is not read, unless the rows lacked the batch's GUID (its batch row is gone), which the file then
  // gives, or the row is refused (STORE_CORRUPTED); without it (a file the index does not list) the
  // file's reader gives it, a file the reader refuses gets values that never match an import, and a
  // read that fails fails the row (STORE_IO_ERROR, lastSystemError_ its errno). readFrom: where the file lies
  // now when it is not yet at trashPath (empty: at trashPath).
  int AddTrashRow(const std::string& trashPath, const std::string& fileName, const std::string& readFrom = {},
                  const StoredIdentity* identity = nullptr);
  int MoveFileToTrash(const std::string& relativePath);
  // Moves several stored files to TRASH in groups that share one commit (each file's rows in a
  // savepoint of their own), so that many files pay the flushes of a durable move once a group,
  // and tells each file's result once its group has ended: STORE_OK, what its own failure gave
  // (its rows and its file then stay), or STORE_FAILED for every file of a group whose folders,
  // intent, renames, flushes or commit failed (its files then stay, or are put back, under FILES).
  // After each group's files were told, goOn (when given) is asked whether to go on: false ends
  // the move there, with the files of the later groups left as they are and not told. Returns
  // STORE_OK when every file moved, STORE_INTERRUPTED when goOn ended it, STORE_FAILED otherwise.
  using MoveTold = std::function<void(const std::string& relativePath, int result)>;
  using MoveGoOn = std::function<bool()>;
  int MoveFilesToTrash(const std::vector<std::string>& relativePaths, const MoveTold& tell,
                       const MoveGoOn& goOn = {});
  // Restore and purge of several files, in groups as MoveFilesToTrash moves them: each file's
  // result is what RestoreFile or PurgeFile would give it, or STORE_FAILED for every file of a group
  // whose folders, intent, renames, flushes or commit failed.
  int RestoreFiles(const std::vector<std::string>& trashPaths, const MoveTold& tell,
                   const MoveGoOn& goOn = {});
  int PurgeFiles(const std::vector<std::string>& relativePaths, const MoveTold& tell,
                 const MoveGoOn& goOn = {});
  // Inside a MoveTold call of a failed file: the system's error (errno) behind its result, where
  // a call's failure is known (a full disk at the commit, a rename the file system refused, the
  // read of a restored file); 0 otherwise.
  int ToldMoveSystemError() const { return toldMoveSystemError_; }
  // A restore that fails leaves in LastImportSystemError the system's error of the call that
  // failed it (the read of the file, a statement or the commit of the index, its folder, its
  // rename), 0 when none is known.
  int RestoreFile(const std::string& trashPath, std::string* copyPath);
  // A purge whose rows went with its commit is done (STORE_OK), also when its file cannot be
  // deleted at once: the file has left its name, and its intent deletes it at the next open or
  // move. Such files are told through TakePurgesLeftOnDisk.
  int PurgeFile(const std::string& relativePath);
  // The paths purged (by PurgeFile or PurgeFiles) since the last call whose files still lie on the
  // disk under a parting name, to be deleted at the next open or move; the list is emptied.
  std::vector<std::string> TakePurgesLeftOnDisk();
  // Where the intents that this object set aside since the last call went (an intent of a move
  // this program could not have made: kept under a name of its own, not obeyed); the list is
  // emptied. Told in the operation log by whoever opened or moved.
  std::vector<std::string> TakeIntentsSetAside();
  // Whether the index holds a stored file of that path under FILES (*held); STORE_OK when it
  // could tell.
  int HoldsStoredFile(const std::string& relativePath, bool* held);
  // Finishes or undoes a move or purge that a killed process left half-done, from the intent it
  // recorded before moving the file. Runs at open and before each move; STORE_OK when nothing
  // was left, STORE_FAILED when the file cannot be put where the index says (tried again later).
  int FinishInterruptedMove();
  // Whether a name in the storage folder itself is one of the storage's own working files (the
  // lock file, a move's intent, an import's temporary copy), which no copy of the storage takes.
  static bool IsWorkingFileName(const std::string& name);
  // Whether a relative path names a file below FILES that cannot leave it ("FILES/" and parts that
  // are neither empty, "." nor ".."): what every reader of the index's file rows asks before it
  // opens the file a row names, as the moves do.
  static bool IsStoredFilePath(const std::string& relativePath);
  // Whether a serial number can name a folder under FILES and TRASH.
  static bool IsSafeFolderName(const std::string& name);
  // Whether an import's result is a verdict on the file's contents (not a recorder file, a
  // checksum, a value or a channel the index cannot take): the same bytes are refused again. Any
  // other failure (a copy or read that failed, a full disk, a reader that gave up) may pass.
  static bool IsContentVerdict(int result);

  void SetSeams(vt::SStorageSeams seams) { seams_ = std::move(seams); }

  // Maintenance (CVTDataStorageMaintenance.cpp): the consistency check of the open index against
  // the stored files, and the rebuild of the index from them.
  int CheckStorage();
  int RebuildIndex(const std::string& databaseName);
  // Indexes the files below folder in place, each in a savepoint of its own, the files sharing
  // commits (the transaction it opens stays open for the caller to commit); a file refused for a
  // reason in the file itself is noted for the deleted data (moved once the new index is
  // complete), any other failure ends the walk with its result.
  int ReimportFolder(const std::string& folder);
  int ReaddTrashFolder(const std::string& folder);
  // Whether the rebuild's file at the relative path is a second name of a file it lists (a move made
  // as a link whose old name stayed, its intent lost): listed names the file's listed name then, and
  // the pair is kept for the rebuild's finish; else listed is empty and *identity, when given, the
  // file's. STORE_IO_ERROR when a look failed.
  int FindSecondName(const std::string& relative, std::string& listed, vt::FileIdentity* identity);
  void SetProgress(MaintenanceProgress progress) { progress_ = std::move(progress); }
  void SetCountProgress(MaintenanceCount count) { count_ = std::move(count); }

  // The n-th alternative of a taken name: "-VT-" and n before the extension (A.DAE -> A-VT-1.DAE,
  // NODOT -> NODOT-VT-1); the stem of a long name is shortened to keep it within 255 bytes.
  static int UniqueFileName(const std::string& name, int n, std::string& out);
  // The name without the one suffix UniqueFileName (or an older version: A.DAE.-VT-1) added;
  // any other name comes back unchanged. Only names of stored files carry such a suffix.
  static int StripUniqueSuffix(const std::string& name, std::string& out);
  // Opens a stored file through the reader factory, also one an older version named with its
  // suffix after the extension; `check` says when the records' own checks are made.
  // With a read that failed (FILE_ACCESS_IO_ERROR), *ioError, when given, is its errno.
  static int OpenStoredFile(const std::string& path, CVTDataFileAccess** reader,
                            RecordCheck check = RecordCheck::AtOpen, int* ioError = nullptr);
  // Vouches in this process (DataBlockVerdicts::Vouch) for the stored file at path as it stands
  // now when the index says it was read whole and found sound (StoredVerdicts.h), unless this
  // process knows its verdict already: a reader opened for showing it then reads its header and
  // the records shown, and leaves the whole check to the background (StoredFileCheck).
  void VouchForStoredFile(const std::string& path);
  // The stored file at path failed its open or its check: the storage is marked as holding
  // abnormal files, and the index's word on the copy as it stands now is taken back, so that a
  // later process does not show it on that word before its own check finds the damage again.
  void NoteUnsoundStoredFile(const std::string& path);
  // The relative path wanted, or the first alternative of its name that no file takes and that
  // alsoTaken (paths given out but not used yet) does not hold.
  std::string FreeRelativePath(const std::string& wanted,
                               const std::vector<std::string>& alsoTaken = {}) const;
  // The same with the paths given out but not used yet answered by alsoTaken.
  std::string FreeRelativePath(const std::string& wanted,
                               const std::function<bool(const std::string&)>& alsoTaken) const;
  // The storage mutex's name for a database name.
  static std::string MutexName(const std::string& databaseName);

  const std::string& GetFolder() const { return folder_; }
  const std::string& GetIndexPath() const { return indexPath_; }
  // The storage mutex, named when the storage opens. Writers of the index take it.
  CVTMutex& GetMutex() { return mutex_; }
  CRDBConnection* GetConnection() { return connection_.get(); }

  // Set by the storage manager's cancel, tested by long maintenance operations, and by the cancel
  // of an import in progress: the file being read, copied or indexed ends with STORE_INTERRUPTED,
  // its rows and copy taken back (the files its group holds already stay whole and are committed:
  // a cancel never loses what the run had stored).
  void SetCancelRequest(bool value) { cancelRequest_ = value; }
  bool IsCancelRequested() const { return cancelRequest_; }
  void SetStatementRunning(bool value) { statementRunning_ = value; }
  bool IsStatementRunning() const { return statementRunning_; }
  // Any thread: interrupts the statement that the statement-running flag announces and clears
  // the flag. Never meets a connection being closed (both hold the same lock).
  void InterruptRunningStatement();

 private:
  // One text column of the single database_info row.
  int ReadInfoText(const char* sql, std::string& out, bool noRowIsError);
  // The result of a read of the index that failed with rdbResult: STORE_BUSY, STORE_IO_ERROR, or
  // STORE_FAILED for any other failure.
  static int ReadFailure(int rdbResult);
  int WriteInfoText(const char* sql, const std::string& value, int noStatementResult);
  // Import helpers (CVTDataStorageImport.cpp).
  void ImportStepReached(ImportStep step);
  void MoveStepReached(MoveStep step);  // CVTDataStorageTrash.cpp
  // The grouped moves of kind "trash", "restore" or "purge"; MoveGroup makes one group under the
  // lock, results receiving each file's result, and ChangeRowsInGroup one file's rows inside it
  // (to: where the file goes, empty when nothing moves; reserved: the group's names taken so far).
  int MoveFilesInGroups(const char* kind, const std::vector<std::string>& paths, const MoveTold& tell,
                        const MoveGoOn& goOn);
  // errors receives the system's error behind each file's result (ToldMoveSystemError).
  void MoveGroup(const char* kind, const std::string* paths, std::size_t count, std::vector<int>& results,
                 std::vector<int>& errors);
  int ChangeRowsInGroup(const std::string& kind, const std::string& path,
                        const std::vector<std::string>& reserved, std::string& to);
  // After a move's failed commit: the move finished or undone as the index now has it.
  int SettleFailedCommit(CRDBConnection* db);
  // Renames the intent (one this program could not have written) to a free name of its own beside
  // it and keeps where it went for TakeIntentsSetAside. STORE_OK, or STORE_FAILED when it stays.
  int SetIntentAside();
  // Whether the rows say a group's move (kind, one of its files from and to) committed.
  int GroupCommitted(CRDBConnection* db, const char* kind, const std::string& from, const std::string& to,
                     bool& committed);
  // Books copies in the leftover list (on disk; false when the list cannot be written); removes
  // the listed copies no file row names (a removal that fails again stays listed); drops the list
  // when it holds the open group's copies alone.
  // Lists the relative paths as leftovers; unflushed when the caller flushes the file system next.
  bool NoteLeftovers(const std::vector<std::string>& relatives, bool flush);
  void DropGroupLeftovers();
  // Whether a file row names the relative path (true also when the index cannot tell).
  bool RowNamesPath(const std::string& relative);
  void RemoveLeftovers();
  // Adds the indexes of our own (IndexSchemaOwnIndexes) to an index made before them; an index
  // that cannot take them is left as it is and works without them.
  void AddOwnIndexes();
  bool HasOwnIndexes();
  // Removes the work files a cut-off import or move left in the storage folder (the import's
  // copy under its temporary name, files written whole under a temporary name); once for each
  // connection, under the storage's lock.
  void RemoveWorkFiles();
  // freePath: the stored path the file takes once they are gone.
  int RemoveStrayCopies(const std::string& serialNo, const std::string& fileName, TickTime time,
                        const std::string& copiedPath, std::string& freePath);
  // ImportDataFile with the file read from readPath while its name comes from sourcePath.
  int ImportDataFileFrom(std::string* copyPath, const std::string& sourcePath, const std::string& readPath,
                         bool inPlace);
  // ImportDataFileFrom once the reader is open: the file's rows.
  int IndexOpenedFile(CVTDataFileAccess& reader, std::string* copyPath, const std::string& sourcePath,
                      const std::string& readPath, bool inPlace);
  // The steps of ImportDataFileFrom that need the storage: the reader of the file (through the
  // seam when a test set one), a new path under FILES once stray copies of a killed import are
  // gone, and the relative path of a file that lies in the storage already (false: outside).
  // *ioError: the errno of a read that failed the reader's open, else 0.
  int OpenImportReader(const std::string& readPath, CVTDataFileAccess** reader, int* ioError) const;
  int NewStoredPath(const std::string& serialNo, const std::string& fileName, TickTime time,
                    const std::string& readPath, std::string& relative);
  bool PathInStorage(const std::string& sourcePath, std::string& relative) const;
  // The temporary copy of an import in progress (the k-th of its group).
  std::string ImportCopyPath(const std::string& sourcePath, std::size_t k) const;
  // ImportFile inside the open group.
  int ImportIntoGroup(const std::string& sourcePath, std::string* copyPath, bool seenRegular);
  // The free bytes of the storage's disk (through the seam when a test set one); false when they
  // cannot be read.
  bool ReadFreeSpace(uint64_t& freeBytes);
  // A source too large to be read whole, looked at through the reader before anything of it is
  // copied (header, channel and block tables, not the records): the reader's refusal (a content
  // verdict, made twice) or STORE_OK, also when the reader could not tell (the copy's check does).
  static int LookAtLargeSource(const std::string& sourcePath);
  // Reads the whole open source (size bytes) into sourceBytes_: STORE_OK, STORE_SHARE_VIOLATION
  // when it ended early, STORE_IO_ERROR when its reads failed twice, STORE_FAILED without memory.
  int ReadWholeSource(const vt::ReadOnlyFile& source, std::size_t size);
  // The savepoint of one file of the group: opened, released (kept), or rolled back and released.
  bool OpenFileSavepoint();
  bool KeepFileSavepoint();
  bool UndoFileSavepoint();
  // Whether a group of files (import or rebuild) is due, by its files, bytes and age.
  static bool IsGroupDue(std::size_t files, uint64_t bytes, int64_t startedNs);
  // The rebuild's files commit (and a new transaction begins) when due; false when that failed.
  bool CommitRebuildFilesWhenDue();
  // EndImportGroup's work with the lock held: the copies flushed and placed, the commit.
  int CommitImportGroup();
  // Removes what the group placed or staged and no row names, and its leftover entries.
  void RemoveGroupCopies(std::size_t placed);
  // file.file_name of a source: its last component, without a suffix of ours when it is a file
  // of this storage, and valid UTF-8.
  std::string StoredFileName(const std::string& sourcePath) const;
  // The connection to the index of the folder, and the identity of the file it opened.
  int OpenConnection();
  // Names the storage mutex (with the folder's lock file) unless it is named so already.
  void NameMutex(const std::string& databaseName);
  // Maintenance helpers.
  // files: the rows of the file table, for the count told as each is read.
  int CheckFiles(int64_t totals[8], int64_t files);
  // The stored files the running check read whole and found sound, and their verdicts written
  // in place of the index's.
  std::vector<vt::FileStamp> checkedSound_;
  void ReplaceStoredVerdicts();
  int RebuildUnderLock(const std::string& databaseName);
  // Finishes (new index complete) or undoes (not complete) a rebuild that was cut off; called
  // with the storage's lock held and no connection open.
  int FinishInterruptedRebuild();
  // Whether a rebuild left its new index (or an older version the old one) in the folder; Error
  // when that cannot be told.
  vt::Existence RebuildLeftBehind() const;
  // Before a rebuild (lock held, no connection open): a move cut off is finished from the index
  // in place when that still reads, else its file goes back to where it was before the move, so
  // the rebuild indexes it there and never takes a purge's parting name for a stored file.
  int SettleMoveBeforeRebuild();
  void RebuildStep(const char* step) const {
    if (seams_.onRebuildStep) seams_.onRebuildStep(step);
  }
  void Progress(const char* step, const std::string& item) const {
    if (progress_) progress_(step, item);
  }
  // The rebuild has reached one more of the files it counted before it began.
  void CountRebuiltFile();

  CVTMutex mutex_;
  std::unique_ptr<CRDBConnection> connection_;
  uint64_t indexDevice_ = 0;  // the index file the connection opened
  uint64_t indexInode_ = 0;
  bool workFilesRemoved_ = false;  // by RemoveWorkFiles, since the connection opened
  std::string dbmsName_;
  std::string folder_;
  std::string indexPath_;
  int busyTimeoutMs_;
  std::atomic<bool> cancelRequest_{false};
  std::atomic<bool> statementRunning_{false};
  std::mutex interruptMutex_;  // orders the interrupt against the flag and against Close
  vt::SStorageSeams seams_;
  MaintenanceProgress progress_;
  MaintenanceCount count_;
  std::vector<std::string> refused_;  // the rebuild's files bound for the deleted data (relative)
  // The rebuild's files met at a second name of a file it lists (second, listed; relative), which go
  // once the new index is complete, and the names it listed by their file objects.
  std::vector<std::pair<std::string, std::string>> secondNames_;
  std::map<std::pair<uint64_t, uint64_t>, std::string> rebuiltNames_;
  // The open import group: its lock, whether its transaction is begun and still whole, and the
  // copies of its files (staged under a temporary name, bound for a relative path).
  struct GroupCopy {
    std::string staged;
    std::string relative;
    uint64_t bytes = 0;
  };
  std::unique_ptr<StorageLock> groupLock_;
  bool lastDidNotFit_ = false;   // LastImportDidNotFit
  bool lastWasNoFile_ = false;   // LastImportWasNoFile
  int lastSystemError_ = 0;      // LastImportSystemError
  int groupSystemError_ = 0;     // LastGroupSystemError
  int toldMoveSystemError_ = 0;  // ToldMoveSystemError
  int createSystemError_ = 0;    // LastCreateSystemError
  int openSystemError_ = 0;      // LastOpenSystemError
  bool groupBegun_ = false;
  bool groupLost_ = false;
  std::vector<GroupCopy> groupCopies_;
  // The relative paths of groupCopies_, so that finding a new file's stored name looks one up
  // instead of walking a group of hundreds for each file.
  std::unordered_set<std::string> groupCopyPaths_;
  std::vector<std::string> groupFolders_;  // the copies' folders the group found there or made
  // The stored paths a grouped restore gave out to its earlier files, whose files are not there yet.
  std::vector<std::string> movePending_;
  // Purged paths whose files are left on the disk until the next open or move.
  std::vector<std::string> purgesLeftOnDisk_;
  std::vector<std::string> intentsSetAside_;
  uint64_t groupBytes_ = 0;
  int64_t groupStartedNs_ = 0;
  std::size_t rebuildFiles_ = 0;  // the rebuild's files since its last commit
  // The rebuild's files reached, and all it counted under FILES and TRASH before it began.
  int64_t rebuildDone_ = 0;
  int64_t rebuildTotal_ = 0;
  // The bytes of the source an import reads whole (kept between files, so that a group of small
  // files allocates them once).
  std::vector<uint8_t> sourceBytes_;
  // Writes the copy of a source read whole while the file is checked and indexed; made by the
  // group's first such file and ended with the group.
  std::unique_ptr<vt::CopyWriter> copyWriter_;
  // The statements the import of a file prepares, kept prepared from file to file for the open
  // connection (made by the first import, dropped with the connection).
  std::unique_ptr<ImportStatementPool> importStatements_;
  // What the open group's files learnt of their recordings' batches (ImportBatchMemo.h); empty
  // outside a group.
  ImportBatchMemo batchMemo_;
};
