// CVTDataStorageManager: the data root and its storage list "dslist.db".
//
// The data root holds the list and one folder per storage. Storages are addressed by name,
// unique in the list and equal to the database name inside the storage's own index; one of them
// is attached (the current one). A list that is missing or damaged (not a database of ours,
// without its tables, failing its integrity check) is never an error: it is rebuilt from the
// storage folders present. A list or index that another process keeps locked beyond the busy
// time-out is reported STORE_BUSY and left alone. The maintenance operations (check, rebuild,
// backup, restore, cancel) are built on this object elsewhere.
//
// Several processes may work on one data root at once. Opening (which may create or rebuild the
// list), rebuilding, creating and deleting storages run under one lock of the data root, shared
// by the threads of this process and by other processes. The lock is the file "dslist.lock" in
// the data root itself, so that programs of different logins (each with its own runtime folder)
// exclude each other too; a root that can be written is never written without it (when anything
// but a regular file stands in its place, Open fails and names that file). A new storage is
// built in a folder with a temporary name (kNewStoragePrefix + its GUID), listed once its index
// is complete and then renamed to its GUID; whoever next holds the lock finishes or removes a
// creation that was cut off, so a storage folder is either complete and listed or gone. A deletion
// moves the folder out of its name (kDeletedStoragePrefix + its GUID) before the row goes, and the
// next holder of the lock gives a folder still listed its name back or removes an unlisted one.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/NamedMutex.h"
#include "store/CRDBConnection.h"
#include "store/CVTDataStorage.h"
#include "store/CVTSyncObject.h"
#include "store/StoreResult.h"

enum DATA_AREA_STATUS : int {
  AREA_STATUS_OK = 0,
  AREA_STATUS_CORRUPTED = 1,  // also: folder missing or index not a readable index of ours
  AREA_STATUS_ABORTED = 2,
  AREA_STATUS_ABNORMAL_FILES = 3,
  AREA_STATUS_UNKNOWN = 4,
  // The index could not be read now (an I/O error, or another process held it past the busy
  // time-out): nothing is known about the data, so nothing may be done on the strength of it.
  AREA_STATUS_UNREADABLE = 5,
};

// One management area as the lists show it.
struct SDataAreaInfo {
  std::string name;
  std::string folder;  // the folder name in the list (the area controller makes it absolute)
  int status = AREA_STATUS_UNKNOWN;
  bool attached = false;
};

inline constexpr const char* kStorageListFileName = "dslist.db";
// The data root's lock file, beside the list it guards.
inline constexpr const char* kStorageListLockFileName = "dslist.lock";
// The folder-name prefix of a storage still being created; such folders are never listed.
inline constexpr const char* kNewStoragePrefix = ".vtnew-";
// The folder-name prefix of a storage being deleted; such folders are never listed either.
inline constexpr const char* kDeletedStoragePrefix = ".vtdel-";
// How long an operation waits for the data root's lock by default (milliseconds).
inline constexpr uint32_t kDefaultRootLockTimeoutMs = 60000;

class CVTDataStorageManager {
 public:
  CVTDataStorageManager();
  virtual ~CVTDataStorageManager();
  CVTDataStorageManager(const CVTDataStorageManager&) = delete;
  CVTDataStorageManager& operator=(const CVTDataStorageManager&) = delete;

  // Opens the list of the data root (an absolute path, created when missing).
  int Open(const std::string& root);
  bool IsOpen() const { return connection_ != nullptr; }
  int RebuildList(const std::string& listPath);

  // The number of listed storages (STORE_NOT_OPEN or STORE_FAILED in its place on failure).
  int GetCount();
  // The number of listed storages into count: STORE_OK, or why it could not be read
  // (STORE_IO_ERROR, STORE_BUSY, STORE_FAILED), never an empty list in the failure's place.
  int CountStorages(int& count);
  int GetStorageFolder(const std::string& name, std::string& folder);
  int ListWithStatus(SDataAreaInfo* records, int capacity, int& count);
  int GetAttachedName(std::string& name);
  void Detach();
  int Attach(const std::string& name);
  // A storage object with its paths set to the attached storage's folder, not opened; null when
  // nothing usable is attached.
  std::unique_ptr<CVTDataStorage> OpenAttachedStorage();
  bool NewFolderName(std::string* folder);

  int CreateStorage(const std::string& name);
  // The system's error (errno) of the call whose failure failed the last CreateStorage (a data
  // root that is read-only or full); 0 when none is known.
  int LastCreateSystemError() const { return createSystemError_; }
  int DeleteStorage(const std::string& name);
  int RenameStorage(const std::string& oldName, const std::string& newName);

  // By storage name; 0 when not listed or the folder is missing, 5 when the manager is not open.
  uint64_t GetIndexFileSize(const std::string& name);
  int GetFileCount(const std::string& name);

  // Maintenance (CVTDataStorageManagerMaintenance.cpp): long operations run on a worker, one at a
  // time; Cancel may come from any thread.
  // count: told as the check reads the stored files (CVTDataStorage::SetCountProgress).
  int CheckStorage(const std::string& name, MaintenanceCount count = {});
  // count: told the stored files re-read of all there were (FILES, then TRASH) when it began.
  int RebuildStorage(const std::string& name, MaintenanceCount count = {});
  // count (backup and restore): told the bytes copied as CopyFolder tells them.
  int BackupStorage(const std::string& name, const std::string& destination, MaintenanceCount count = {});
  int RestoreBackup(const std::string& backupFolder, const std::string& newName, MaintenanceCount count = {});
  // Copies a folder tree; a storage's working files at its top stay behind (IsWorkingFileName).
  // count, when given, is told the bytes copied of those the tree held before the copy began,
  // as each piece of a file is written, never past that total nor back, and the total once the
  // copy is complete.
  int CopyFolder(const std::string& source, const std::string& destination,
                 const MaintenanceCount& count = {});
  // The system's error (errno) behind the last failed Attach, CheckStorage, BackupStorage or
  // RestoreBackup whose storage or backup could not be opened (an index the disk would not read,
  // a folder that could not be looked at); 0 when none is known. A storage told unreachable, or a
  // backup told invalid, for a disk that failed is then told why.
  int LastOpenSystemError() const { return openSystemError_.load(); }
  void Cancel();
  bool IsCancelled();
  // Told of each file the operations reach (on the thread that runs them).
  void SetProgress(MaintenanceProgress progress) { progress_ = std::move(progress); }
  // Tests look in (or stop the process) at each step of backup and restore that changes files:
  // "copy" before each file, then "valid", "unmark" (backup), "name", "list", "rename" (restore).
  void SetStepHook(std::function<void(const char* step)> hook) { stepHook_ = std::move(hook); }

  const std::string& GetDataRoot() const { return dataRoot_; }
  // The file that kept the last Open from taking the data root's lock (something other than a
  // regular file in the lock file's place on a root that can be written); empty otherwise.
  const std::string& GetFileInTheWay() const { return fileInTheWay_; }
  // That file in words, for the user: what stands there, as for a database's file in the way
  // ("<path> is a FIFO, not a regular file: remove it"), or, where a regular file stands there,
  // the path and why it could not be opened; empty when no file kept the last Open from the lock.
  const std::string& GetFileInTheWayText() const { return fileInTheWayText_; }
  // The busy time-out of the list connection and of the storages the manager opens, and the
  // wait for the data root's lock; set before Open (tests shorten them).
  void SetBusyTimeout(int milliseconds) { busyTimeoutMs_ = milliseconds; }
  void SetRootLockTimeout(uint32_t milliseconds) { rootLockTimeoutMs_ = milliseconds; }
  // The area status of a storage's status text.
  static int AreaStatusOf(const std::string& statusText);
  // AREA_STATUS_UNREADABLE for a result that is a failed read (STORE_IO_ERROR, STORE_BUSY), else
  // status.
  static int UnreadOr(int result, int status);

 private:
  class RootLockGuard;

  // Gives a listed storage's index the name the list has, where a rename cut off between the two
  // left them apart.
  void MatchIndexName(CVTDataStorage& storage, const std::string& listedName);
  // Runs one statement with text parameters; the wrapper's result of Execute (or RDB_ERROR).
  int Run(const char* sql, std::initializer_list<std::string> params);
  // Opens the data root's lock: its lock file, else (a root this user cannot write) a lock of
  // this login named after the root; false, with the file in the way noted, otherwise.
  bool OpenRootLock();
  // Opens the list file and checks it: STORE_OK, STORE_BUSY, or STORE_CORRUPTED when it must be
  // rebuilt. Other failures (an unreadable disk) give STORE_FAILED and touch nothing.
  int OpenAndCheckList(const std::string& listPath);
  // Finishes or removes the creations (and list rebuilds) that were cut off. Called with the
  // root lock held.
  void RecoverInterruptedCreates();
  // A storage object with the manager's busy time-out.
  std::unique_ptr<CVTDataStorage> NewStorage() const;
  // Makes storage the busy one (or none) and clears the cancel fields, under the lock.
  void BeginLongOperation(CVTDataStorage* storage);
  void EndLongOperation();
  // Check and rebuild: a storage object of the named storage (opened when asked), busy while
  // the operation runs on it.
  int RunOnStorage(const std::string& name, bool open, const std::function<int(CVTDataStorage&)>& operation);
  // CopyFolder; at the storage root (the top folder) the storage's working files stay behind.
  // written, when given, is told the bytes of each piece written.
  int CopyTree(const std::string& source, const std::string& destination, bool storageRoot,
               const std::function<void(uint64_t bytes)>& written);
  // Runs work with the data root's lock held, after the recovery of cut-off creations.
  int RunUnderRootLock(const std::function<int()>& work);
  // Lists a storage built whole under its temporary folder name (building) and gives it its final
  // folder; STORE_OK, or failedInsert's result for the insert's engine result. A list commit that
  // failed at its last flush has happened all the same, so the row is read again: listed, the
  // storage gets its folder (and is still told failed); not listed, the built folder goes; when the
  // list cannot tell, the folder keeps its temporary name for the next holder of the root's lock,
  // which names or removes it as after a cut.
  int ListBuiltStorage(const std::string& name, const std::string& dir, const std::string& building,
                       const std::string& folder, const std::function<int(int)>& failedInsert);
  // The restore proper, with the data root's lock held.
  int RestoreUnderRootLock(const std::string& backupFolder, const std::string& newName,
                           const MaintenanceCount& count);
  void Step(const char* step) const {
    if (stepHook_) stepHook_(step);
  }

  std::unique_ptr<CRDBConnection> connection_;
  CVTCriticalSection lock_;  // guards the busy storage and the cancel fields
  std::string dbmsName_;
  std::string dataRoot_;
  std::string fileInTheWay_;
  std::string fileInTheWayText_;
  vt::NamedMutex rootLock_;  // on the data root's lock file; taken by Open, rebuild, create, delete
  int busyTimeoutMs_;
  uint32_t rootLockTimeoutMs_ = kDefaultRootLockTimeoutMs;
  int createSystemError_ = 0;  // LastCreateSystemError
  // LastOpenSystemError: set on the maintenance worker, read on the user-interface thread.
  std::atomic<int> openSystemError_{0};
  // Fields of the long maintenance operations, reset under the lock before each.
  CVTDataStorage* busyStorage_ = nullptr;
  std::atomic<bool> cancelRequest_{false};
  std::atomic<int32_t> copyCancel_{0};
  MaintenanceProgress progress_;
  std::function<void(const char* step)> stepHook_;
};
