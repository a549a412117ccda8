// CVTDataStorageManager: the long maintenance operations (check, rebuild, backup, restore) and
// their cancel.
//
// Check and rebuild run on a storage object of their own, which is the "busy storage" that a
// cancel reaches; backup and restore are folder copies that test the cancel between files and
// inside each file. The busy storage is set and cleared under the manager's lock, so a cancel
// from another thread never reaches a storage object being deleted. Backup and restore copy
// database files raw: they refuse a file that a connection of this process has open (closing
// any descriptor of it would drop the engine's locks), and every copied file is on disk before
// success is reported. A backup holds the storage's lock over its whole copy, so no import,
// trash or rebuild changes the storage meanwhile. A restore checks the new name first, builds
// the new storage under a temporary folder name with the data root's lock held, lists it and
// only then gives it its final name: a restore that fails or is cut off leaves nothing behind.
#include <algorithm>
#include <cerrno>

#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/RegularFile.h"
#include "store/CVTDataStorageManager.h"
#include "store/DataFileVfs.h"
#include "store/FolderHelpers.h"
#include "store/IndexSchema.h"

namespace {

constexpr const char* kBackupMarker = "BACKUPPROCESSING";

// What a copy of a tree leaves out of the entry from (to go into destination): anything that is
// not itself a file or a folder inside the tree, a symbolic link above all, which would bring an
// outside folder's files into the copy (and a FIFO, which would hold the copy's read); a folder
// that is the destination itself, which would be copied into itself without end; and at a
// storage's top its working files (the lock file, a move's intent, an import's temporary copy),
// which belong to the storage that works with them, never to a copy of it.
bool LeftOutOfCopy(const vt::FolderEntry& entry, const std::string& from, const std::string& destination,
                   bool storageRoot) {
  switch (vt::FileKindAt(from)) {
    case vt::FileKind::SymbolicLink:
    case vt::FileKind::Fifo:
    case vt::FileKind::Socket:
    case vt::FileKind::CharacterDevice:
    case vt::FileKind::BlockDevice:
      return true;
    default:
      break;  // a file, a folder; one gone since the listing or that cannot be looked at fails the copy
  }
  if (entry.isFolder) return vt::IsSameFileObject(from, destination);
  return storageRoot && CVTDataStorage::IsWorkingFileName(entry.name);
}

// The bytes a copy of the tree would write, from its files' sizes as they are now; what cannot be
// listed or looked at counts nothing (the copy itself fails on it).
int64_t BytesToCopy(const std::string& source, const std::string& destination, bool storageRoot) {
  std::vector<vt::FolderEntry> entries;
  if (!vt::ListFolder(source, entries)) return 0;
  int64_t total = 0;
  for (const vt::FolderEntry& entry : entries) {
    const std::string from = vt::JoinPath(source, entry.name);
    if (LeftOutOfCopy(entry, from, destination, storageRoot)) continue;
    if (entry.isFolder)
      total += BytesToCopy(from, vt::JoinPath(destination, entry.name), false);
    else if (uint64_t size = 0; vt::GetFileSize(from, size))
      total += int64_t(size);
  }
  return total;
}

}  // namespace

void CVTDataStorageManager::BeginLongOperation(CVTDataStorage* storage) {
  vt::CVTSyncGuard guard(&lock_);
  busyStorage_ = storage;
  cancelRequest_ = false;
  copyCancel_ = 0;
}

void CVTDataStorageManager::EndLongOperation() {
  vt::CVTSyncGuard guard(&lock_);
  busyStorage_ = nullptr;
}

void CVTDataStorageManager::Cancel() {
  vt::CVTSyncGuard guard(&lock_);
  if (busyStorage_) {
    busyStorage_->SetCancelRequest(true);
    busyStorage_->InterruptRunningStatement();
  }
  cancelRequest_ = true;
  copyCancel_ = 1;
}

bool CVTDataStorageManager::IsCancelled() {
  vt::CVTSyncGuard guard(&lock_);
  return cancelRequest_;
}

int CVTDataStorageManager::RunOnStorage(const std::string& name, bool open,
                                        const std::function<int(CVTDataStorage&)>& operation) {
  openSystemError_ = 0;
  if (!connection_) return STORE_NOT_OPEN;
  std::string folder;
  if (int rc = GetStorageFolder(name, folder); rc != STORE_OK) return rc;
  auto storage = NewStorage();
  if (!storage) return STORE_NO_CONNECTION;
  storage->SetProgress(progress_);
  int rc = storage->SetPaths(folder);
  if (rc != STORE_OK) {
    if (rc == STORE_IO_ERROR) openSystemError_ = errno;
    return open ? rc : STORE_FAILED;
  }
  if (open && (rc = storage->Open()) != STORE_OK) {
    openSystemError_ = storage->LastOpenSystemError();
    return rc;
  }
  BeginLongOperation(storage.get());
  rc = operation(*storage);
  // No longer reachable by a cancel before the object goes.
  EndLongOperation();
  return rc;
}

int CVTDataStorageManager::CheckStorage(const std::string& name, MaintenanceCount count) {
  return RunOnStorage(name, true, [&count](CVTDataStorage& storage) {
    storage.SetCountProgress(std::move(count));
    return storage.CheckStorage();
  });
}

int CVTDataStorageManager::RebuildStorage(const std::string& name, MaintenanceCount count) {
  return RunOnStorage(name, false, [&name, &count](CVTDataStorage& storage) {
    storage.SetCountProgress(std::move(count));
    return storage.RebuildIndex(name);
  });
}

int CVTDataStorageManager::CopyFolder(const std::string& source, const std::string& destination,
                                      const MaintenanceCount& count) {
  if (!count) return CopyTree(source, destination, true, {});
  // The total is a guide, not a promise: a file that grows between the walk and its copy would
  // carry the bar past its end, and one that shrinks would leave it short of it. The bytes told
  // are held to the total, and a complete copy ends on it.
  const int64_t total = BytesToCopy(source, destination, true);
  int64_t done = 0;
  count(0, total);
  const int rc = CopyTree(source, destination, true, [&](uint64_t bytes) {
    done += int64_t(bytes);
    count(std::min(done, total), total);
  });
  if (rc == STORE_OK) count(total, total);
  return rc;
}

int CVTDataStorageManager::CopyTree(const std::string& source, const std::string& destination,
                                    bool storageRoot, const std::function<void(uint64_t bytes)>& written) {
  if (!vt::IsUsablePath(source) || !vt::IsUsablePath(destination)) return STORE_INVALID_PATH;
  if (!vt::FolderExists(destination) && !vt::CreateFolder(destination)) return STORE_FAILED;
  std::vector<vt::FolderEntry> entries;
  if (!vt::ListFolder(source, entries)) return STORE_FAILED;
  for (const vt::FolderEntry& entry : entries) {
    if (IsCancelled()) return STORE_INTERRUPTED;
    const std::string from = vt::JoinPath(source, entry.name);
    const std::string to = vt::JoinPath(destination, entry.name);
    if (LeftOutOfCopy(entry, from, destination, storageRoot)) continue;
    if (entry.isFolder) {
      if (int rc = CopyTree(from, to, false, written); rc != STORE_OK) return rc;
      continue;
    }
    if (vtstore::IsDatabaseFileOpen(from)) return STORE_STORAGE_OPEN;
    if (progress_) progress_("copy", from);
    Step("copy");
    uint64_t told = 0;  // of this file
    vt::CopyProgress onPiece;
    if (written)
      onPiece = [&](uint64_t copied, uint64_t) {
        written(copied - told);
        told = copied;
      };
    if (vt::CopyFileCancellable(from, to, copyCancel_, onPiece) != vt::CancellableCopyOutcome::Ok)
      return IsCancelled() ? STORE_INTERRUPTED : STORE_FAILED;
  }
  vt::FlushFolderToDisk(destination);
  return STORE_OK;
}

int CVTDataStorageManager::BackupStorage(const std::string& name, const std::string& destination,
                                         MaintenanceCount count) {
  if (!connection_) return STORE_NOT_OPEN;
  std::string folder;
  if (int rc = GetStorageFolder(name, folder); rc != STORE_OK) return rc;
  auto source = NewStorage();
  if (!source) return STORE_NO_CONNECTION;
  openSystemError_ = 0;
  // A storage that cannot be opened is unreachable for the backup; the system's error of the
  // call that failed says why (a disk that failed a read of its index is not a missing storage).
  auto unavailable = [&](int lookError) {
    openSystemError_ = lookError != 0 ? lookError : source->LastOpenSystemError();
    return STORE_STORAGE_UNAVAILABLE;
  };
  if (const int rc = source->SetPaths(folder); rc != STORE_OK)
    return unavailable(rc == STORE_IO_ERROR ? errno : 0);
  if (source->Open() != STORE_OK) return unavailable(0);
  // Held until the copy is complete: the backup is one state of the storage.
  CVTDataStorage::StorageLock lock(*source);
  if (!source->IsOpen()) return unavailable(0);
  {
    std::string status;
    if (source->GetStatus(status) != STORE_OK) return STORE_FAILED;
    if (status != kStatusOk) return STORE_CORRUPTED;
  }
  // A move cut off half-way is finished first: a copy would keep the file where the index does
  // not have it, without the intent that says so.
  if (source->FinishInterruptedMove() != STORE_OK) return STORE_FAILED;
  source->Close();  // closed before the copy
  if (const vt::Existence e = vt::PathExistence(destination); e != vt::Existence::Absent)
    return e == vt::Existence::Present ? STORE_EXISTS : STORE_FAILED;
  // A backup inside the storage it copies would copy itself.
  std::string inside = destination;
  TrimTrailingBackslashes(inside);
  if (inside.compare(0, folder.size() + 1, folder + '/') == 0) return STORE_INVALID_PATH;
  if (!CreateFolderTree(destination)) return STORE_FAILED;
  const std::string marker = vt::JoinPath(destination, kBackupMarker);
  if (!vt::WriteFileAtomic(marker, {})) return STORE_FAILED;

  BeginLongOperation(nullptr);
  int rc = CopyFolder(folder, destination, count);
  CVTDataStorage copy;
  copy.SetBusyTimeout(busyTimeoutMs_);
  if (rc != STORE_OK) {
    if (copy.OpenAt(destination) == STORE_OK) copy.SetBackupStatus(kBackupInvalid);
    return rc;
  }
  if (copy.OpenAt(destination) != STORE_OK) return STORE_FAILED;
  Step("valid");
  const int marked = copy.SetBackupStatus(kBackupValid);
  copy.Close();
  // The status write is on disk before the marker goes, and the marker is gone for good before
  // the backup is reported complete.
  if (marked != STORE_OK || !vt::FlushFileToDisk(copy.GetIndexPath())) return STORE_FAILED;
  Step("unmark");
  if (!vt::DeleteFile(marker) || !vt::FlushFolderToDisk(destination)) return STORE_FAILED;
  return STORE_OK;
}

int CVTDataStorageManager::RestoreBackup(const std::string& backupFolder, const std::string& newName,
                                         MaintenanceCount count) {
  if (!connection_) return STORE_NOT_OPEN;
  {
    // A backup still marked in progress, or whose mark cannot be looked at, is not restored.
    if (const vt::Existence e = vt::PathExistence(vt::JoinPath(backupFolder, kBackupMarker));
        e != vt::Existence::Absent)
      return e == vt::Existence::Present ? STORE_BACKUP_INVALID : STORE_FAILED;
    auto backup = NewStorage();
    std::string status;
    openSystemError_ = 0;
    if (!backup) return STORE_BACKUP_INVALID;
    // A backup whose index the disk would not read is told so: it may be a valid one.
    if (const int rc = backup->SetPaths(backupFolder); rc != STORE_OK) {
      if (rc == STORE_IO_ERROR) openSystemError_ = errno;
      return STORE_BACKUP_INVALID;
    }
    if (backup->Open() != STORE_OK) {
      openSystemError_ = backup->LastOpenSystemError();
      return STORE_BACKUP_INVALID;
    }
    if (backup->GetBackupStatus(status) != STORE_OK || status != kBackupValid) return STORE_BACKUP_INVALID;
  }  // closed before the copy
  return RunUnderRootLock([&] { return RestoreUnderRootLock(backupFolder, newName, count); });
}

int CVTDataStorageManager::RestoreUnderRootLock(const std::string& backupFolder, const std::string& newName,
                                                const MaintenanceCount& count) {
  // A listed name is refused before anything is copied.
  std::string folder, dir;
  if (int rc = GetStorageFolder(newName, folder); rc != STORE_NOT_FOUND)
    return rc == STORE_OK ? STORE_FAILED : rc;
  if (!NewFolderName(&folder)) return STORE_FAILED;
  GetLastPathComponent(folder, &dir);
  // Built under the temporary name of a creation: whoever next holds the data root's lock
  // removes it when it was never listed, or gives it its name when only the rename is missing.
  const std::string building = vt::JoinPath(dataRoot_, kNewStoragePrefix + dir);
  auto fail = [&](int rc) {
    DeleteFolderTree(building);
    return rc;
  };

  BeginLongOperation(nullptr);
  if (int rc = CopyFolder(backupFolder, building, count); rc != STORE_OK) return fail(rc);
  {
    CVTDataStorage restored;
    restored.SetBusyTimeout(busyTimeoutMs_);
    if (restored.OpenAt(building) != STORE_OK) {
      openSystemError_ = restored.LastOpenSystemError();
      return fail(STORE_STORAGE_UNAVAILABLE);
    }
    Step("name");
    if (restored.SetDatabaseName(newName) != STORE_OK ||
        restored.SetBackupStatus(kBackupActive) != STORE_OK) {
      restored.Close();
      return fail(STORE_FAILED);
    }
    restored.Close();
    if (!vt::FlushFileToDisk(restored.GetIndexPath())) return fail(STORE_FAILED);
  }
  Step("list");
  return ListBuiltStorage(newName, dir, building, folder, [](int) { return STORE_FAILED; });
}
