// CVTDataStorage: one data storage (see CVTDataStorage.h).
#include "store/CVTDataStorage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/base/CopyWriter.h"
#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "platform/base/NamedMutex.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/base/TimeEngine.h"
#include "recorder/DataBlockVerdicts.h"
#include "recorder/FileAccessFactory.h"
#include "store/CRDBSQLiteConnection.h"
#include "store/DataFileVfs.h"
#include "store/DurableCommits.h"
#include "store/FolderHelpers.h"
#include "store/ImportStatementPool.h"
#include "store/IndexSchema.h"
#include "store/StoredVerdicts.h"

namespace {

constexpr const char* kFilesFolder = "FILES";
constexpr const char* kTrashFolder = "TRASH";
// A taken name gets "-VT-" and a number before its extension ("A.DAE" -> "A-VT-1.DAE"), so the
// reader still knows the file by its extension. Older versions appended ".-VT-" and the number
// after the whole name ("A.DAE.-VT-1"); such stored files are still read and restored.
constexpr const char* kUniqueMarker = "-VT-";
constexpr const char* kOldUniqueMarker = ".-VT-";
// The longest file name the file systems take, in bytes.
constexpr std::size_t kMaxNameBytes = 255;

// Whether text ends in marker followed by a number of ours (digits, the first not 0); where
// the marker begins.
bool EndsInUniqueSuffix(std::string_view text, std::string_view marker, std::size_t& at) {
  std::size_t digits = 0;
  while (digits < text.size() && text[text.size() - 1 - digits] >= '0' &&
         text[text.size() - 1 - digits] <= '9')
    ++digits;
  if (digits == 0 || text[text.size() - digits] == '0') return false;
  const std::size_t rest = text.size() - digits;
  if (rest < marker.size() || text.substr(rest - marker.size(), marker.size()) != marker) return false;
  at = rest - marker.size();
  return true;
}

// Where a name's extension begins: at its last '.', or at its end when it has none.
std::size_t ExtensionStart(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name.size() : dot;
}

// The UTC year and month of a time.
void UtcYearMonth(TickTime time, int64_t& year, int& month) {
  constexpr int64_t kTicksPerDay = 86400 * vt::kTicksPerSecond;
  int64_t shifted = time.ticks - vt::kEpochDifferenceTicks;
  int64_t days = shifted / kTicksPerDay - (shifted % kTicksPerDay < 0 ? 1 : 0);
  int day = 0;
  vt::CivilFromDays(days, &year, &month, &day);
}

}  // namespace

CVTDataStorage::CVTDataStorage() : dbmsName_(kDbmsSQLite), busyTimeoutMs_(kDefaultBusyTimeoutMs) {}

void CVTDataStorage::ApplyBusyTimeout(CRDBConnection* connection, int milliseconds) {
  if (auto* sqlite = dynamic_cast<CRDBSQLiteConnection*>(connection)) sqlite->SetBusyTimeout(milliseconds);
}

CVTDataStorage::~CVTDataStorage() { Close(); }

int CVTDataStorage::SetPaths(const std::string& folder) {
  // A folder that cannot be looked at is not missing: the caller is told it met an I/O error.
  if (const vt::Existence e = vt::FolderExistence(folder); e != vt::Existence::Present)
    return e == vt::Existence::Error ? STORE_IO_ERROR : STORE_OPEN_FAILED;
  folder_ = folder;
  indexPath_ = vt::JoinPath(folder, kIndexFileName);
  return STORE_OK;
}

int CVTDataStorage::Open() {
  if (connection_) return STORE_STORAGE_OPEN;
  openSystemError_ = 0;
  // A rebuild cut off between the completion of its new index and the swap left "temp.db" (or,
  // from older versions, "fileidx-old.db"); it is finished here, unless another process holds
  // the storage right now (its rebuild may be running).
  const vt::Existence leftBehind = RebuildLeftBehind();
  // Not known whether a rebuild was left: a write into the index now might be lost at its swap.
  if (leftBehind == vt::Existence::Error) {
    openSystemError_ = errno;
    return STORE_IO_ERROR;
  }
  if (leftBehind == vt::Existence::Present) {
    vt::NamedMutex fileLock;
    if (fileLock.CreateOnFile(kStorageLockFileName, vt::JoinPath(folder_, kStorageLockFileName))) {
      const vt::NamedMutex::WaitResult wait = fileLock.Lock(0);
      if (wait == vt::NamedMutex::WaitResult::Acquired || wait == vt::NamedMutex::WaitResult::Abandoned) {
        const int finished = FinishInterruptedRebuild();
        fileLock.Unlock();
        // A work index that could not be read may be a complete one: a write into the old index
        // now would be lost when it is swapped in, so the storage stays closed until it is read.
        if (finished == STORE_IO_ERROR) return finished;
      }
    }
  }
  if (int rc = OpenConnection(); rc != STORE_OK) return rc;

  std::string name;
  GetDatabaseName(name);
  NameMutex(name);
  AddOwnIndexes();
  // After the rebuild's swap, so the rows asked are those of the index now in place. A failure
  // here leaves the intent for the next move; the storage opens all the same, unless the intent
  // could not be read: what moved is not known then, and nothing may work on the storage.
  if (FinishInterruptedMove() == STORE_IO_ERROR) {
    openSystemError_ = errno;
    Close();
    return STORE_IO_ERROR;
  }
  // Copies an import placed and never committed (a cut, a kill) go at the start.
  if (vt::FileExists(vt::JoinPath(folder_, kLeftoverListFileName))) {
    StorageLock guard(*this);
    if (connection_) RemoveLeftovers();
  }
  return STORE_OK;
}

std::string CVTDataStorage::SystemErrorWords(int error) const {
  // The errors a refused open leaves (vt::OpenRegularFile); a refusal counts while its file still
  // stands as it was refused.
  if (error == EINVAL || error == ENXIO || error == EISDIR || error == ELOOP) {
    const std::string below = folder_ + "/";
    for (const vtstore::SRefusedDatabaseFile& file : vtstore::RefusedDatabaseFiles())
      if (file.path.compare(0, below.size(), below) == 0 && vt::FileKindAt(file.path) == file.kind)
        return vt::InTheWayText(file.path, file.kind);
  }
  return std::strerror(error);
}

int CVTDataStorage::OpenConnection() {
  connection_ = NewRDBConnection(dbmsName_);
  if (!connection_) return STORE_NO_CONNECTION;
  ApplyBusyTimeout(connection_.get(), busyTimeoutMs_);
  // The identity is read before and after the open: when both agree, the connection opened that
  // file and not one a rebuild put in its place meanwhile.
  vt::FileIdentity before, after;
  vt::GetFileIdentity(indexPath_, before);
  if (int rc = connection_->Open(indexPath_); rc != RDB_OK) {
    openSystemError_ = connection_->GetSystemError();
    connection_.reset();
    // Locked by another connection is not damaged: the caller must leave the storage alone. A
    // file that could not be read is not judged either.
    return rc == RDB_BUSY || rc == RDB_IO_ERROR ? ReadFailure(rc) : STORE_OPEN_FAILED;
  }
  // Commits synced to disk, never "synchronous" OFF: an import's rows must survive a power cut
  // once the import list books the file, and the index must stay whole (DurableCommits.cpp).
  vtstore::UseDurableCommits(*connection_);
  connection_->Execute("PRAGMA cache_size = 2048;");

  std::string version;
  int rc = ReadInfoText("SELECT schema_version FROM database_info;", version, true);
  if (rc == STORE_OK && version != SCHEMA_VERSION) rc = STORE_SCHEMA_MISMATCH;
  vt::GetFileIdentity(indexPath_, after);
  if (rc == STORE_OK && !(before == after)) rc = STORE_BUSY;
  if (rc != STORE_OK) {
    // An index this program cannot read as its own stays closed, so nothing writes into it.
    openSystemError_ = rc == STORE_SCHEMA_MISMATCH || rc == STORE_BUSY ? 0 : connection_->GetSystemError();
    connection_.reset();
    return rc;
  }
  indexDevice_ = after.device;
  indexInode_ = after.inode;
  workFilesRemoved_ = false;
  return STORE_OK;
}

bool CVTDataStorage::HasOwnIndexes() {
  if (!connection_) return false;
  auto count = connection_->CreateStatement();
  int found = -1;
  return count && count->Prepare(IndexSchemaOwnIndexQuery()) == RDB_OK && count->Execute() == RDB_OK &&
         count->Fetch() == RDB_ROW && count->GetInt(0, found) == RDB_OK &&
         found == IndexSchemaOwnIndexCount();
}

void CVTDataStorage::AddOwnIndexes() {
  // Asked first, so that an index that has them (every one made since) is not written to.
  if (!connection_ || HasOwnIndexes()) return;
  // Inside the storage lock, as every writer of the index: no import or move runs meanwhile.
  StorageLock guard(*this);
  if (!connection_ || HasOwnIndexes()) return;
  // All or none. An index that cannot take them (read-only, a full disk, busy) works without
  // them, only slower, and is offered them again at its next open.
  if (connection_->BeginTransaction() != RDB_OK) return;
  if (connection_->Execute(std::string(IndexSchemaOwnIndexes())) != RDB_OK || connection_->Commit() != RDB_OK)
    connection_->Rollback();
}

void CVTDataStorage::NameMutex(const std::string& databaseName) {
  // A mutex created by an earlier open of this object is kept, unless the storage was renamed
  // since: every object on the storage, old or new, must meet on the mutex of its current name.
  const std::string mutexName = MutexName(databaseName);
  if (mutex_.HasHandle() && mutex_.Name() == mutexName) return;
  mutex_.Close();
  mutex_.Create(mutexName, vt::JoinPath(folder_, kStorageLockFileName));
}

CVTDataStorage::StorageLock::StorageLock(CVTDataStorage& storage) : storage_(storage) {
  // Holders do their work whatever Lock reported (an abandoned lock is still taken).
  storage_.mutex_.Lock(CVTSyncObject::kInfinite);
  locked_ = true;
  if (!storage_.connection_) return;
  if (storage_.RebuildLeftBehind() == vt::Existence::Present) {
    // A rebuild cut off after its new index was complete: swapped in now, before anything is
    // written into the index it replaces (no rebuild runs while the lock is held here). When
    // that fails the storage stays closed: a write now would be lost at the swap.
    storage_.Close();
    result_ = storage_.FinishInterruptedRebuild();
    if (result_ == STORE_OK) result_ = storage_.OpenConnection();
    return;
  }
  vt::FileIdentity now;
  if (vt::GetFileIdentity(storage_.indexPath_, now) && now.device == storage_.indexDevice_ &&
      now.inode == storage_.indexInode_)
    return;
  // The connection reads a file that is no longer the index: what it wrote would be lost.
  storage_.Close();
  result_ = storage_.OpenConnection();
}

CVTDataStorage::StorageLock::~StorageLock() {
  if (locked_) storage_.mutex_.Unlock();
}

vt::Existence CVTDataStorage::RebuildLeftBehind() const {
  const vt::Existence work = vt::FileExistence(vt::JoinPath(folder_, kRebuildIndexName));
  const int workError = errno;
  const vt::Existence swapped = vt::FileExistence(vt::JoinPath(folder_, kSwappedIndexName));
  if (work == vt::Existence::Present || swapped == vt::Existence::Present) return vt::Existence::Present;
  if (swapped == vt::Existence::Error) return vt::Existence::Error;
  if (work == vt::Existence::Error) {
    errno = workError;  // the look that failed says why, not the one after it
    return vt::Existence::Error;
  }
  return vt::Existence::Absent;
}

int CVTDataStorage::OpenAt(const std::string& folder) {
  if (connection_) return STORE_STORAGE_OPEN;
  int rc = SetPaths(folder);
  return rc == STORE_OK ? Open() : rc;
}

void CVTDataStorage::Close() {
  std::lock_guard<std::mutex> hold(interruptMutex_);
  // An import group still open ends undone: its transaction goes with the connection, and its
  // copies, which no stored name holds yet, go with it.
  for (const GroupCopy& copy : groupCopies_) vt::DeleteFile(copy.staged);
  groupCopies_.clear();
  groupCopyPaths_.clear();
  groupBytes_ = 0;
  groupBegun_ = false;
  groupLost_ = false;
  importStatements_.reset();
  connection_.reset();
  groupLock_.reset();
}

int CVTDataStorage::Create(const std::string& folder, const std::string& databaseName,
                           const std::string& areaPath) {
  createSystemError_ = 0;
  if (connection_) return STORE_EXISTS;
  if (const vt::Existence e = vt::PathExistence(folder); e != vt::Existence::Absent) {
    if (e == vt::Existence::Present) return STORE_EXISTS;
    createSystemError_ = errno;
    return STORE_FAILED;
  }
  if (!CreateFolderTree(folder) || !CreateFolderTree(vt::JoinPath(folder, kFilesFolder))) {
    createSystemError_ = errno;
    return STORE_FAILED;
  }
  connection_ = NewRDBConnection(dbmsName_);
  if (!connection_) return STORE_FAILED;
  ApplyBusyTimeout(connection_.get(), busyTimeoutMs_);
  if (connection_->Create(vt::JoinPath(folder, kIndexFileName)) != RDB_OK) {
    createSystemError_ = connection_->GetSystemError();
    return STORE_FAILED;
  }
  vtstore::UseDurableCommits(*connection_);
  if (CreateSchema(databaseName, areaPath.empty() ? folder : areaPath) != STORE_OK ||
      SetPaths(folder) != STORE_OK || SetStatus(kStatusOk) != STORE_OK) {
    createSystemError_ = connection_->GetSystemError();
    return STORE_FAILED;
  }
  Close();
  return STORE_OK;
}

std::unique_ptr<CVTTable> CVTDataStorage::NewTable() {
  if (!connection_) return nullptr;
  return std::make_unique<CVTTable>(connection_->CreateStatement());
}

int CVTDataStorage::ReadInfoText(const char* sql, std::string& out, bool noRowIsError) {
  if (!connection_) return STORE_STORAGE_NOT_OPEN;
  auto statement = connection_->CreateStatement();
  if (!statement) return STORE_FAILED;
  if (int rc = statement->Prepare(sql); rc != RDB_OK) return ReadFailure(rc);
  if (int rc = statement->Execute(); rc != RDB_OK) return ReadFailure(rc);
  int rc = statement->Fetch();
  if (rc == RDB_ROW) return statement->GetText(0, out) == RDB_OK ? STORE_OK : STORE_FAILED;
  if (rc == RDB_OK && !noRowIsError) {
    out.clear();
    return STORE_OK;
  }
  return rc == RDB_OK ? STORE_FAILED : ReadFailure(rc);
}

int CVTDataStorage::ReadFailure(int rdbResult) {
  // A read that could not be made is no answer about the index: a caller that took it for one
  // would judge whole data damaged or missing.
  if (rdbResult == RDB_BUSY) return STORE_BUSY;
  if (rdbResult == RDB_IO_ERROR) return STORE_IO_ERROR;
  return STORE_FAILED;
}

int CVTDataStorage::WriteInfoText(const char* sql, const std::string& value, int noStatementResult) {
  auto statement = connection_->CreateStatement();
  if (!statement) return noStatementResult;
  if (statement->Prepare(sql) != RDB_OK || statement->BindText(0, value) != RDB_OK ||
      statement->Execute() != RDB_OK)
    return STORE_FAILED;
  return STORE_OK;
}

int CVTDataStorage::GetStatus(std::string& status) {
  return ReadInfoText("SELECT status FROM  database_info;", status, true);
}

int CVTDataStorage::SetStatus(const std::string& status) {
  if (!connection_) return STORE_STORAGE_NOT_OPEN;
  return WriteInfoText("UPDATE database_info SET status = ?;", status, STORE_FAILED);
}

int CVTDataStorage::GetBackupStatus(std::string& status) {
  return ReadInfoText("SELECT backup_status FROM  database_info;", status, true);
}

int CVTDataStorage::SetBackupStatus(const std::string& status) {
  if (!connection_) return STORE_STORAGE_NOT_OPEN;
  return WriteInfoText("UPDATE database_info SET backup_status = ?;", status, STORE_FAILED);
}

int CVTDataStorage::GetDatabaseName(std::string& name) {
  return ReadInfoText("select database_name from database_info;", name, false);
}

int CVTDataStorage::SetDatabaseName(const std::string& name) {
  if (!connection_) return STORE_FAILED;
  return WriteInfoText("UPDATE database_info SET database_name = ?;", name, STORE_NO_CONNECTION);
}

int CVTDataStorage::CreateSchema(const std::string& databaseName, const std::string& areaPath) {
  return CreateSchemaOn(connection_.get(), databaseName, areaPath);
}

int CVTDataStorage::CreateSchemaOn(CRDBConnection* connection, const std::string& databaseName,
                                   const std::string& areaPath) {
  if (!connection) return STORE_STORAGE_NOT_OPEN;
  connection->BeginTransaction();
  // Statement by statement: each runs from the current position up to and including its ';'.
  std::string_view text = IndexSchemaText();
  for (std::size_t end = text.find(';'); end != std::string_view::npos; end = text.find(';')) {
    if (connection->Execute(std::string(text.substr(0, end + 1))) != RDB_OK) {
      connection->Rollback();
      return STORE_FAILED;
    }
    text.remove_prefix(end + 1);
  }
  auto statement = connection->CreateStatement();
  if (!statement ||
      statement->Prepare("UPDATE database_info SET database_name = ?, area_path = ?, status = ?, "
                         "backup_status = ?, dbms_version = sqlite_version();") != RDB_OK ||
      statement->BindText(0, databaseName) != RDB_OK || statement->BindText(1, areaPath) != RDB_OK ||
      statement->BindText(2, kStatusAborted) != RDB_OK || statement->BindText(3, kBackupActive) != RDB_OK ||
      statement->Execute() != RDB_OK) {
    statement.reset();
    connection->Rollback();
    return STORE_FAILED;
  }
  statement.reset();
  // A commit that fails must not be reported as a created schema.
  if (connection->Commit() != RDB_OK) {
    connection->Rollback();
    return STORE_FAILED;
  }
  return STORE_OK;
}

int CVTDataStorage::NewFilePath(const std::string& topFolder, const std::string& serialNo,
                                const std::string& fileName, std::string& relativePath, TickTime time) {
  // The serial number comes from the recorder file: it must not lead out of the folder.
  if (!IsSafeFolderName(serialNo)) return STORE_INVALID_FILE;
  int64_t year = 0;
  int month = 0;
  UtcYearMonth(time, year, month);
  std::string folder =
      topFolder + '/' + serialNo + '/' + std::to_string(year) + '/' + std::to_string(month) + '/';
  // The stored paths of the open import group's files are taken although their copies are not
  // there yet.
  // They are looked up where they are kept: a copy of every path of a group of hundreds, made
  // for each of its files, cost as much as the rest of finding the name, and so did a walk of them.
  relativePath = FreeRelativePath(folder + fileName, [this](const std::string& relative) {
    if (groupCopyPaths_.count(relative) != 0) return true;
    return std::find(movePending_.begin(), movePending_.end(), relative) != movePending_.end();
  });
  return STORE_OK;
}

std::string CVTDataStorage::FreeRelativePath(const std::string& wanted,
                                             const std::vector<std::string>& alsoTaken) const {
  return FreeRelativePath(wanted, [&alsoTaken](const std::string& relative) {
    return std::find(alsoTaken.begin(), alsoTaken.end(), relative) != alsoTaken.end();
  });
}

std::string CVTDataStorage::FreeRelativePath(const std::string& wanted,
                                             const std::function<bool(const std::string&)>& alsoTaken) const {
  const std::string folder(vt::ParentPath(wanted));
  const std::string fileName(vt::FileNamePart(wanted));
  std::string name = fileName;
  auto taken = [&](const std::string& relative) {
    return alsoTaken(relative) || vt::PathExists(vt::JoinPath(folder_, relative));
  };
  for (int n = 1; taken(vt::JoinPath(folder, name)); ++n) UniqueFileName(fileName, n, name);
  return vt::JoinPath(folder, name);
}

bool CVTDataStorage::IsWorkingFileName(const std::string& name) {
  return name == kStorageLockFileName || name == kMoveIntentFileName || name == kLeftoverListFileName ||
         name.compare(0, std::string_view(kImportCopyPrefix).size(), kImportCopyPrefix) == 0;
}

int CVTDataStorage::ExportFile(const std::string& relativePath, const std::string& destination,
                               const vt::CopyProgress& onPiece) {
  std::string source = vt::JoinPath(folder_, relativePath);
  // Only a stored file, as the moves take it: a path that leaves its top folder, or a link
  // planted in the storage, would copy a file from elsewhere out under a recorder file's name.
  if (!IsStoredFileWithoutLink(folder_, relativePath, kFilesFolder) &&
      !IsStoredFileWithoutLink(folder_, relativePath, kTrashFolder))
    return STORE_FAILED;
  // Whole or not at all: a folder too full or read-only for the copy, or a kill, leaves no cut
  // recorder file under the destination's name and the file the user agreed to replace as it was.
  // The stored copy is read-only; the user's copy is not. Its write right is given before it takes
  // its name: a change of mode after that could fail (a failed look at the file) and leave an
  // export called done that the next export over it cannot replace.
  if (!vt::CopyFileWhole(source, destination, true, true, onPiece)) return STORE_COPY_ERROR;
  return STORE_OK;
}

int CVTDataStorage::GetFileCount() {
  // A tree that cannot be listed counts as none, as a missing one does.
  return std::max(CountFilesInTree(vt::JoinPath(folder_, kFilesFolder)), 0) +
         std::max(CountFilesInTree(vt::JoinPath(folder_, kTrashFolder)), 0);
}

uint64_t CVTDataStorage::GetIndexFileSize() {
  uint64_t size = 0;
  return vt::GetFileSize(indexPath_, size) ? size : 0;
}

bool CVTDataStorage::ReadFreeSpace(uint64_t& freeBytes) {
  freeBytes = 0;
  return seams_.freeSpace ? seams_.freeSpace(freeBytes) : vt::DiskFreeSpace(folder_, freeBytes);
}

bool CVTDataStorage::IsDiskFull() {
  // A disk whose free space cannot be read is treated as full: nothing should be written there.
  uint64_t free = 0;
  return !ReadFreeSpace(free) || free <= MIN_FREE_DISK_BYTES;
}

bool CVTDataStorage::FitsOnDisk(uint64_t size) {
  uint64_t free = 0;
  return ReadFreeSpace(free) && size < free;
}

int CVTDataStorage::RenameInstrument(const std::string& newName, const std::string& serialNo) {
  if (!connection_) return STORE_FAILED;
  auto statement = connection_->CreateStatement();
  if (!statement ||
      statement->Prepare("UPDATE instrument SET instrument_name = ? WHERE inst_serial_no = ?;") != RDB_OK ||
      statement->BindText(0, newName) != RDB_OK || statement->BindText(1, serialNo) != RDB_OK ||
      statement->Execute() != RDB_OK)
    return STORE_FAILED;
  return STORE_OK;
}

int CVTDataStorage::DeleteInstrument(const std::string& serialNo) {
  if (!connection_) return STORE_STORAGE_NOT_OPEN;
  auto statement = connection_->CreateStatement();
  if (!statement) return STORE_FAILED;
  for (const char* sql : {"SELECT COUNT(*) FROM file WHERE inst_serial_no = ?;",
                          "SELECT COUNT(*) FROM trash WHERE inst_serial_no = ?;"}) {
    int count = 0;
    if (statement->Prepare(sql) != RDB_OK || statement->BindText(0, serialNo) != RDB_OK ||
        statement->Execute() != RDB_OK || statement->Fetch() != RDB_ROW ||
        statement->GetInt(0, count) != RDB_OK)
      return STORE_FAILED;
    if (count != 0) return STORE_INSTRUMENT_IN_USE;
    statement->Finalize();
  }
  if (statement->Prepare("DELETE FROM instrument WHERE inst_serial_no = ?;") != RDB_OK ||
      statement->BindText(0, serialNo) != RDB_OK || statement->Execute() != RDB_OK)
    return STORE_FAILED;
  return STORE_OK;
}

int CVTDataStorage::UniqueFileName(const std::string& name, int n, std::string& out) {
  const std::size_t extension = ExtensionStart(name);
  const std::string suffix = kUniqueMarker + std::to_string(n) + name.substr(extension);
  // A long name gives up the end of its stem, never the number or the extension.
  std::string_view stem(name.data(), extension);
  if (stem.size() + suffix.size() > kMaxNameBytes && suffix.size() < kMaxNameBytes)
    stem = vt::Utf8Truncate(stem, kMaxNameBytes - suffix.size());
  out = std::string(stem) + suffix;
  return STORE_OK;
}

int CVTDataStorage::StripUniqueSuffix(const std::string& name, std::string& out) {
  std::size_t at = 0;
  if (EndsInUniqueSuffix(name, kOldUniqueMarker, at)) {
    // The old form put a '.' before a name without one (NODOT -> .NODOT.-VT-1).
    out = name.substr(0, at);
    if (out.size() > 1 && out[0] == '.' && out.find('.', 1) == std::string::npos) out.erase(0, 1);
    return STORE_OK;
  }
  const std::size_t extension = ExtensionStart(name);
  if (EndsInUniqueSuffix(std::string_view(name).substr(0, extension), kUniqueMarker, at) &&
      at + name.size() - extension > 0) {
    out = name.substr(0, at) + name.substr(extension);
    return STORE_OK;
  }
  out = name;
  return STORE_OK;
}

void CVTDataStorage::VouchForStoredFile(const std::string& path) {
  vt::FileStamp now;
  if (!connection_ || !vt::GetFileStamp(path, now)) return;
  if (vt::DataBlockVerdicts::Find(now) != vt::DataBlockVerdicts::Verdict::Unknown) return;
  if (vt::StoredVerdictIsSound(*connection_, now)) vt::DataBlockVerdicts::Vouch(now);
}

void CVTDataStorage::NoteUnsoundStoredFile(const std::string& path) {
  SetStatus(kStatusAbnormalFiles);
  vt::FileStamp now;
  if (connection_ && vt::GetFileStamp(path, now)) vt::ForgetStoredVerdict(*connection_, now);
}

int CVTDataStorage::OpenStoredFile(const std::string& path, CVTDataFileAccess** reader, RecordCheck check,
                                   int* ioError) {
  // The reader is chosen by the extension, which the old suffix hid.
  std::string name(vt::FileNamePart(path)), plain;
  std::size_t at = 0;
  if (!EndsInUniqueSuffix(name, kOldUniqueMarker, at))
    return CreateFileAccessChecking(path, check, reader, ioError);
  StripUniqueSuffix(name, plain);
  return OpenOrDiscardFileAccess(NewFileAccessFor(plain, check), path, reader, ioError);
}

std::string CVTDataStorage::MutexName(const std::string& databaseName) {
  return "_VANTRL_DS_" + databaseName + "_MTX_";
}
