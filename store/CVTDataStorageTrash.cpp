// CVTDataStorage: the deleted data of a storage (the TRASH folder and the trash table).
//
// A stored file moves to TRASH at its mirrored path and keeps a trash row with what the import's
// duplicate test needs; it can be restored (indexed again and moved back) or purged for good.
// Each of the three moves is all-or-nothing for index and file together: the file moves last
// before the commit, and a commit that fails moves it back. A process killed between the file
// move and the commit cannot move it back itself, so before the move it records its intent (the
// kind of move and both paths) in "move.vtintent" in the storage folder; whoever opens, moves or
// rebuilds next reads it, asks the index whether the commit happened and finishes or undoes the
// move (a rebuild whose old index cannot tell undoes it). The intent is read as the storage's other
// files are (a regular file only, never waited on, no link followed, up to a bound): anything else
// at its name keeps the storage closed and is named. It is obeyed only when it names moves this
// program makes, with no link on their way inside the storage; any other is set aside, kept under a
// name of its own and told, never obeyed: the paths in it would delete or move whatever they name.
// Paths relative to the storage folder begin with "FILES/" or "TRASH/" and use '/'; a path that
// could leave its top folder ("..") or names no row of this storage is refused.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "platform/base/FileTransfer.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/Paths.h"
#include "platform/base/TimeEngine.h"
#include "recorder/FileAccessFactory.h"
#include "store/CVTDataStorage.h"
#include "store/DataFileVfs.h"
#include "store/FolderHelpers.h"
#include "store/MoveQueries.h"

namespace {

constexpr const char* kFiles = "FILES";
constexpr const char* kTrash = "TRASH";
// The files a move to TRASH in a group takes at the most under one commit: enough that the commit's
// and the intent's flushes are a small part of each file's cost; few enough that the intent stays
// small and the storage's lock, which the user's loads and imports wait for, is soon given back.
constexpr std::size_t kMoveGroupFiles = 256;
constexpr const char* kMoveSavepoint = "vt_move_file";

// The same relative path under the other top folder (the first five characters exchanged).
std::string Mirrored(const std::string& path, const char* top) { return top + path.substr(5); }

// The current UTC time on the index's time scale.
int64_t NowTicks() {
  using namespace std::chrono;
  const int64_t unix100ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
  return unix100ns + vt::kEpochDifferenceTicks;
}

// Whether the index has the row a relative path names: a file row for a path under FILES, a trash
// row for one under TRASH (the path compared as a bound value).
int HasRow(CRDBConnection* db, const std::string& path, bool& present) {
  const char* sql = IsPathUnder(path, kFiles) ? move_sql::kFileRowCount : move_sql::kTrashRowCount;
  auto q = db->CreateStatement();
  int count = 0;
  if (!q || q->Prepare(sql) != RDB_OK || q->BindText(0, path) != RDB_OK || q->Execute() != RDB_OK ||
      q->Fetch() != RDB_ROW || q->GetInt(0, count) != RDB_OK)
    return STORE_FAILED;
  present = count > 0;
  return STORE_OK;
}

// What a move records before it moves its files: its kind ("trash", "restore" or "purge") and the
// relative paths of each file, from and to, each ended by a NUL (no path can hold one). A move of
// one file records one pair, a move to TRASH in a group one pair per file of the group, all of
// them moved by the one commit. Written whole or not at all.
struct MoveIntent {
  std::string kind;
  std::vector<std::pair<std::string, std::string>> moves;  // from, to
};

std::string IntentPath(const std::string& folder) { return vt::JoinPath(folder, kMoveIntentFileName); }

// The most bytes an intent is read to: the pairs of the largest group, each path a folder below the
// 260-character limit and a name of at most 255 bytes, fit below it; a larger file is none this
// program wrote, and is set aside unread.
constexpr std::size_t kMostIntentBytes = 16 + kMostMoveGroupFiles * 2 * (260 + 256);

// The name a purged file takes in its folder from its move until the commit, after which it goes.
std::string PartingPath(const std::string& relativePath) {
  return relativePath.substr(0, relativePath.find_last_of('/') + 1) + "." +
         std::string(vt::FileNamePart(relativePath)) + kPartingSuffix;
}

// Whether a pair names a move this program makes of that kind: a move to TRASH a stored file and
// its place mirrored under TRASH (where its name may carry a suffix), a restore a deleted file and
// a place under FILES, a purge a file of either and its parting name beside it.
bool IsMoveOfKind(const std::string& kind, const std::string& from, const std::string& to) {
  if (from == to) return false;
  if (kind == "purge")
    return (IsPathUnder(from, kFiles) || IsPathUnder(from, kTrash)) && to == PartingPath(from);
  if (kind == "trash")
    return IsPathUnder(from, kFiles) && IsPathUnder(to, kTrash) &&
           vt::ParentPath(to) == Mirrored(std::string(vt::ParentPath(from)), kTrash);
  return kind == "restore" && IsPathUnder(from, kTrash) && IsPathUnder(to, kFiles);
}

bool RecordIntent(const std::string& folder, const MoveIntent& intent) {
  std::string text = intent.kind + '\0';
  for (const auto& [from, to] : intent.moves) text += from + '\0' + to + '\0';
  return vt::WriteFileAtomic(IntentPath(folder), text);
}

// False for a file this program did not write as an intent: fields that are not its kind and pairs
// as RecordIntent writes them, or a pair of a move it never makes.
bool ParseIntent(const std::string& text, MoveIntent& intent) {
  std::vector<std::string> fields;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\0', start);
    if (end == std::string::npos) return false;
    fields.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (fields.size() < 3 || fields.size() % 2 != 1) return false;
  intent.kind = fields[0];
  intent.moves.clear();
  for (std::size_t k = 1; k < fields.size(); k += 2) {
    if (!IsMoveOfKind(intent.kind, fields[k], fields[k + 1])) return false;
    intent.moves.emplace_back(fields[k], fields[k + 1]);
  }
  return true;
}

// What reading an intent found: one of ours, a regular file this program did not write as an
// intent, or nothing known (errno says why: a read or a look that failed, or EINVAL for something
// other than a regular file at its name).
enum class IntentRead { Ours, NotOurs, Failed };

IntentRead ReadIntent(const std::string& folder, MoveIntent& intent) {
  const std::string path = IntentPath(folder);
  std::string text;
  switch (vt::ReadSmallFile(path, kMostIntentBytes, text, false)) {
    case vt::SmallFileRead::Read:
      break;
    case vt::SmallFileRead::TooLarge:
      return IntentRead::NotOurs;
    case vt::SmallFileRead::NotAFile: {
      // A FIFO would hold the read for ever, a link to a device feed it without end: told with the
      // storage's databases' files in the way, in the same words, as the open's refusal would be.
      const vt::FileKind kind = vt::FileKindAt(path);
      if (kind != vt::FileKind::Regular && kind != vt::FileKind::Absent && kind != vt::FileKind::Unknown)
        vtstore::NoteRefusedFile(path, kind);
      errno = EINVAL;
      return IntentRead::Failed;
    }
    case vt::SmallFileRead::Missing:
      errno = ENOENT;
      return IntentRead::Failed;
    case vt::SmallFileRead::Unreadable:
      return IntentRead::Failed;
  }
  if (!ParseIntent(text, intent)) return IntentRead::NotOurs;
  // A link on the way (a folder of TRASH leading out of the storage) would take the finish's rename
  // or removal to a file that is none of the storage's.
  for (const auto& [from, to] : intent.moves)
    for (const std::string* named : {&from, &to})
      if (!IsWayWithoutLink(folder, *named, IsPathUnder(*named, kFiles) ? kFiles : kTrash))
        return errno == ELOOP ? IntentRead::NotOurs : IntentRead::Failed;
  return IntentRead::Ours;
}

// Rolls the transaction back and moves the file back to where the index has it again; the
// intent goes only once the file is back, otherwise the next open or move tries again.
void UndoMove(CRDBConnection* db, const std::string& folder, const std::string& from, const std::string& to) {
  db->Rollback();
  if (vt::RenameNoReplace(vt::JoinPath(folder, to), vt::JoinPath(folder, from)))
    vt::DeleteFile(IntentPath(folder));
}

// Flushes both folders of a rename, so that the move lasts through a power cut before the commit
// that records it: a commit that outlived its rename would name a file that is not there.
bool FlushMove(const std::string& from, const std::string& to) {
  if (!vt::FlushFolderOf(to)) return false;
  return vt::ParentPath(from) == vt::ParentPath(to) || vt::FlushFolderOf(from);
}

// The relative path's folder part; false when it has none.
bool FolderPart(const std::string& path, std::string& folder) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return false;
  folder = path.substr(0, slash);
  return true;
}

}  // namespace

bool CVTDataStorage::IsStoredFilePath(const std::string& relativePath) {
  return IsPathUnder(relativePath, kFiles);
}

int CVTDataStorage::DeleteFileRows(const std::string& relativePath, std::string* fileName,
                                   StoredIdentity* identity) {
  CRDBConnection* db = connection_.get();
  if (!db) return STORE_STORAGE_NOT_OPEN;
  auto q = db->CreateStatement();
  if (!q) return STORE_FAILED;
  if (q->Prepare(move_sql::kFileRow) != RDB_OK || q->BindText(0, relativePath) != RDB_OK ||
      q->Execute() != RDB_OK)
    return STORE_FAILED;
  int rc = q->Fetch();
  if (rc == RDB_OK) return STORE_OK;  // no such stored file: nothing to do
  if (rc != RDB_ROW) return STORE_FAILED;
  int64_t fileId = -1, batchId = 0;
  int stopFactor = 0;
  std::string name;
  q->GetInt64(0, fileId);
  q->GetInt64(1, batchId);
  q->GetText(2, name);
  q->GetInt(3, stopFactor);
  if (identity) {
    StoredIdentity& id = *identity;
    if (q->GetText(4, id.serialNo) != RDB_OK || q->GetInt64(5, id.startNo) != RDB_OK ||
        q->GetInt64(6, id.endNo) != RDB_OK || q->GetInt64(7, id.memStartNo) != RDB_OK ||
        q->GetInt64(8, id.triggerNo) != RDB_OK || q->GetInt64(9, id.triggerTicks) != RDB_OK ||
        q->GetText(10, id.guidText) != RDB_OK)
      return STORE_FAILED;
  }
  q->Finalize();
  if (fileId < 0) return STORE_FAILED;
  if (fileName) *fileName = name;

  for (const char* table : move_sql::kFileTables)
    if (db->Execute(move_sql::TableSql(move_sql::kDeleteFileRows, table, fileId)) != RDB_OK)
      return STORE_FAILED;

  // The batch id is bound, not written into the text: a statement is kept for its text, and one
  // text per batch would fill the connection's kept statements, so that every statement after them
  // were prepared anew for every file.
  if (q->Prepare(move_sql::kBatchFilesLatestFirst) != RDB_OK || q->BindInt64(0, batchId) != RDB_OK ||
      q->Execute() != RDB_OK)
    return STORE_FAILED;
  rc = q->Fetch();
  if (rc != RDB_ROW && rc != RDB_OK) return STORE_FAILED;
  if (rc == RDB_ROW) {
    int64_t latest = -1;
    q->GetInt64(0, latest);
    q->Finalize();
    if (latest < 0) return STORE_FAILED;
    using move_sql::BatchSql;
    std::vector<std::string> updates = {BatchSql(move_sql::kSetLatestFile, latest, batchId),
                                        BatchSql(move_sql::kSetStartTime, batchId, batchId),
                                        BatchSql(move_sql::kSetStopTime, batchId, batchId)};
    if (stopFactor == 1) updates.push_back(BatchSql(move_sql::kClearStopUser, batchId));
    updates.push_back(BatchSql(move_sql::kSetTimeChanges, batchId, batchId));
    updates.push_back(BatchSql(move_sql::kSetPowerFailure, batchId, batchId));
    for (const std::string& sql : updates)
      if (db->Execute(sql) != RDB_OK) return STORE_FAILED;
  } else {
    q->Finalize();
    for (const char* table : move_sql::kBatchTables)
      if (db->Execute(move_sql::TableSql(move_sql::kDeleteBatchRows, table, batchId)) != RDB_OK)
        return STORE_FAILED;
  }
  return STORE_OK;
}

int CVTDataStorage::AddTrashRow(const std::string& trashPath, const std::string& fileName,
                                const std::string& readFrom, const StoredIdentity* identity) {
  CRDBConnection* db = connection_.get();
  if (!db) return STORE_FAILED;
  StoredIdentity id;
  // A stored file whose batch's row is gone (an index the storage check finds damaged) has no GUID
  // in its rows: the file itself gives it. A trash row without it would let the recording be
  // stored a second time, and the deleted copy could never be restored.
  const bool fromRows = identity && !identity->guidText.empty();
  if (fromRows) {
    id = *identity;
  } else {
    CVTDataFileAccess* reader = nullptr;
    int ioError = 0;
    const int opened = OpenStoredFile(vt::JoinPath(folder_, readFrom.empty() ? trashPath : readFrom), &reader,
                                      RecordCheck::AtOpen, &ioError);
    // A read that failed says nothing of the file: a row without its identity would let the
    // recording be stored a second time and never be restored.
    if (opened == vt::FILE_ACCESS_IO_ERROR) {
      lastSystemError_ = ioError;
      return STORE_IO_ERROR;
    }
    // A file the index does not list that the reader refuses still gets its row, with values that
    // never match an import; a stored file's row is never written without its recording's GUID.
    if (identity && (opened != 0 || !reader)) {
      delete reader;
      return STORE_CORRUPTED;
    }
    if (opened == 0 && reader) {
      vt::Guid guid;
      TickTime triggerTime;
      reader->GetOriginalDataGuid(&guid);
      GuidToString(guid, id.guidText);
      reader->GetSerialNo(&id.serialNo);
      reader->GetStartDataNo(&id.startNo);
      reader->GetEndDataNo(&id.endNo);
      reader->GetTriggerDataNo(&id.triggerNo);
      reader->GetMemStartDataNo(&id.memStartNo);
      reader->GetTriggerTime(&triggerTime);
      id.triggerTicks = triggerTime.ticks;
      delete reader;
    }
  }
  auto q = db->CreateStatement();
  if (!q || q->Prepare("INSERT INTO trash VALUES(?,?,?,?,?,?,?,?,?,?);") != RDB_OK) return STORE_FAILED;
  bool ok = q->BindText(0, id.serialNo) == RDB_OK && q->BindText(1, trashPath) == RDB_OK &&
            q->BindText(2, fileName) == RDB_OK && q->BindInt64(3, NowTicks()) == RDB_OK &&
            q->BindText(4, id.guidText) == RDB_OK && q->BindInt64(5, id.startNo) == RDB_OK &&
            q->BindInt64(6, id.endNo) == RDB_OK && q->BindInt64(7, id.memStartNo) == RDB_OK &&
            q->BindInt64(8, id.triggerNo) == RDB_OK && q->BindInt64(9, id.triggerTicks) == RDB_OK;
  return ok && q->Execute() == RDB_OK ? STORE_OK : STORE_FAILED;
}

void CVTDataStorage::MoveStepReached(MoveStep step) {
  if (seams_.onMoveStep) seams_.onMoveStep(step);
}

int CVTDataStorage::FinishInterruptedMove() {
  // A temporary of an intent that a kill or a cut stopped before it took its name recorded no move.
  vt::OwnedTemporaryFile::RemoveAbandonedOf(IntentPath(folder_));
  // An intent whose status cannot be read may be there: nothing may move until it is known.
  if (const vt::Existence e = vt::PathExistence(IntentPath(folder_)); e != vt::Existence::Present)
    return e == vt::Existence::Absent ? STORE_OK : STORE_FAILED;
  StorageLock guard(*this);
  CRDBConnection* db = connection_.get();
  if (!db) return guard.Result() != STORE_OK ? guard.Result() : STORE_STORAGE_NOT_OPEN;
  // The move that recorded it may have been running in another process until the lock came.
  if (const vt::Existence e = vt::PathExistence(IntentPath(folder_)); e != vt::Existence::Present)
    return e == vt::Existence::Absent ? STORE_OK : STORE_FAILED;
  MoveIntent intent;
  // An intent that cannot be read now is kept, and nothing moves until it is known; one this
  // program could not have written is set aside.
  switch (ReadIntent(folder_, intent)) {
    case IntentRead::Failed:
      return STORE_IO_ERROR;
    case IntentRead::NotOurs:
      return SetIntentAside();
    case IntentRead::Ours:
      break;
  }
  // Reading the index rolls back what the killed process left in its journal, so the rows tell
  // whether its commit happened: a move to TRASH writes the trash row, a restore and a purge
  // delete the row of the path they started from. The files of a group share the one commit; each
  // is asked all the same, and each put where its rows say.
  for (const auto& [fromPath, toPath] : intent.moves) {
    bool present = false;
    const std::string& probe = intent.kind == "trash" ? toPath : fromPath;
    if (HasRow(db, probe, present) != STORE_OK) return STORE_FAILED;
    const bool committed = intent.kind == "trash" ? present : !present;
    const std::string from = vt::JoinPath(folder_, fromPath);
    const std::string to = vt::JoinPath(folder_, toPath);
    // Where the file stands decides what is done; a name that cannot be looked at keeps the intent
    // for the next time (a file put where it belongs already is left alone then).
    vt::Existence atFrom = vt::PathExistence(from), atTo = vt::PathExistence(to);
    if (atFrom == vt::Existence::Error || atTo == vt::Existence::Error) return STORE_FAILED;
    // With both names present, the one the rows do not list goes when it is a link of the file
    // they list, never otherwise.
    if (atTo == vt::Existence::Present && atFrom == vt::Existence::Present) {
      vt::Existence& second = committed ? atFrom : atTo;
      second = committed ? DropSecondName(to, from) : DropSecondName(from, to);
      if (second == vt::Existence::Error) return STORE_FAILED;
    }
    const bool onlyAtTo = atTo == vt::Existence::Present && atFrom == vt::Existence::Absent;
    if (committed) {
      if (intent.kind == "purge" && onlyAtTo && !vt::DeleteFile(to)) return STORE_FAILED;
    } else if (onlyAtTo && !vt::RenameNoReplace(to, from)) {
      return STORE_FAILED;
    }
  }
  return vt::DeleteFile(IntentPath(folder_)) ? STORE_OK : STORE_FAILED;
}

int CVTDataStorage::SettleMoveBeforeRebuild() {
  if (const vt::Existence e = vt::PathExistence(IntentPath(folder_)); e != vt::Existence::Present)
    return e == vt::Existence::Absent ? STORE_OK : STORE_FAILED;
  if (OpenConnection() == STORE_OK) {
    const int rc = FinishInterruptedMove();
    Close();
    if (rc == STORE_OK) return STORE_OK;
  }
  // The index cannot tell whether the move committed: undone, no file is lost (a purge undone
  // can be done again, a file purged wrongly cannot be brought back).
  MoveIntent intent;
  const IntentRead read = ReadIntent(folder_, intent);
  if (read == IntentRead::Failed) return STORE_IO_ERROR;
  if (read == IntentRead::NotOurs) return SetIntentAside();
  for (const auto& [fromPath, toPath] : intent.moves) {
    const std::string from = vt::JoinPath(folder_, fromPath);
    const std::string to = vt::JoinPath(folder_, toPath);
    const vt::Existence atFrom = vt::PathExistence(from), atTo = vt::PathExistence(to);
    if (atFrom == vt::Existence::Error || atTo == vt::Existence::Error) return STORE_FAILED;
    // A rebuild never lists one file twice: a second name of it that stays refuses the rebuild.
    if (atTo == vt::Existence::Present && atFrom == vt::Existence::Present &&
        DropSecondName(from, to) == vt::Existence::Error)
      return STORE_FAILED;
    if (atTo == vt::Existence::Present && atFrom == vt::Existence::Absent && !vt::RenameNoReplace(to, from))
      return STORE_FAILED;
  }
  return vt::DeleteFile(IntentPath(folder_)) ? STORE_OK : STORE_FAILED;
}

int CVTDataStorage::SetIntentAside() {
  // Under a free numbered name, as a damaged import list is set aside: no earlier one is replaced.
  for (int n = 1; n < 10000; ++n) {
    const std::string aside = vt::JoinPath(folder_, kMoveIntentSetAsidePrefix + std::to_string(n));
    if (const vt::Existence e = vt::NameExistence(aside); e != vt::Existence::Absent) {
      if (e == vt::Existence::Error) return STORE_FAILED;
      continue;
    }
    if (!vt::RenameNoReplace(IntentPath(folder_), aside)) return STORE_FAILED;
    intentsSetAside_.push_back(aside);
    return STORE_OK;
  }
  return STORE_FAILED;
}

std::vector<std::string> CVTDataStorage::TakeIntentsSetAside() {
  std::vector<std::string> aside;
  aside.swap(intentsSetAside_);
  return aside;
}

int CVTDataStorage::GroupCommitted(CRDBConnection* db, const char* kind, const std::string& from,
                                   const std::string& to, bool& committed) {
  // One file of a group tells for all of them: they share the one commit. A move to TRASH writes
  // the trash row of where the file went; a restore and a purge delete the row of where it was.
  bool present = false;
  const bool toTrash = std::string_view(kind) == "trash";
  if (HasRow(db, toTrash ? to : from, present) != STORE_OK) return STORE_FAILED;
  committed = toTrash == present;
  return STORE_OK;
}

int CVTDataStorage::SettleFailedCommit(CRDBConnection* db) {
  // A commit that failed at its last flush (the journal's truncation) has happened all the same;
  // one that failed before has not. The rows, read again, tell which, as after a cut: the move
  // is finished or undone to match them, and reported failed either way.
  db->Rollback();
  FinishInterruptedMove();
  return STORE_FAILED;
}

int CVTDataStorage::MoveFileToTrash(const std::string& relativePath) {
  StorageLock guard(*this);
  CRDBConnection* db = connection_.get();
  if (!db) return STORE_STORAGE_NOT_OPEN;
  if (!IsPathUnder(relativePath, kFiles) || FinishInterruptedMove() != STORE_OK) return STORE_FAILED;
  // A name taken in TRASH already (the same name deleted before) gets a suffix, as on import.
  const std::string trashPath = FreeRelativePath(Mirrored(relativePath, kTrash));
  const std::string from = vt::JoinPath(folder_, relativePath);
  const std::string to = vt::JoinPath(folder_, trashPath);
  bool stored = false, taken = false;
  if (HasRow(db, relativePath, stored) != STORE_OK || !stored || HasRow(db, trashPath, taken) != STORE_OK)
    return STORE_FAILED;
  // A trash row of that path already: the move could never commit (and an interrupted one could
  // not tell from the rows whether it did). The same results as the rename and the insert give.
  if (taken) return vt::PathExists(to) ? STORE_COPY_ERROR : STORE_FAILED;

  if (db->BeginTransaction() != RDB_OK) return STORE_FAILED;
  MoveStepReached(MoveStep::Begun);
  std::string fileName;
  StoredIdentity identity;
  if (DeleteFileRows(relativePath, &fileName, &identity) != STORE_OK) {
    db->Rollback();
    return STORE_FAILED;
  }
  MoveStepReached(MoveStep::IndexChanged);
  std::string trashFolder;
  if (!FolderPart(trashPath, trashFolder) || !CreateFolderTreeDurably(vt::JoinPath(folder_, trashFolder))) {
    db->Rollback();
    return STORE_FAILED;
  }
  MoveStepReached(MoveStep::FolderMade);
  if (!RecordIntent(folder_, {"trash", {{relativePath, trashPath}}})) {
    db->Rollback();
    return STORE_FAILED;
  }
  MoveStepReached(MoveStep::IntentRecorded);
  // A file left at both names keeps the intent, which names its second one for the next opening.
  if (bool leftAtBoth = false; !vt::RenameNoReplace(from, to, &leftAtBoth)) {
    db->Rollback();
    if (!leftAtBoth) vt::DeleteFile(IntentPath(folder_));
    return STORE_COPY_ERROR;
  }
  MoveStepReached(MoveStep::FileMoved);
  // The file is in TRASH now: any later failure brings it back, so file and index agree.
  if (!FlushMove(from, to)) {
    UndoMove(db, folder_, relativePath, trashPath);
    return STORE_FAILED;
  }
  if (int rc = AddTrashRow(trashPath, fileName, {}, &identity); rc != STORE_OK) {
    UndoMove(db, folder_, relativePath, trashPath);
    return rc;
  }
  MoveStepReached(MoveStep::IndexChanged);
  if (db->Commit() != RDB_OK) return SettleFailedCommit(db);
  MoveStepReached(MoveStep::Committed);
  vt::DeleteFile(IntentPath(folder_));
  MoveStepReached(MoveStep::Finished);
  return STORE_OK;
}

int CVTDataStorage::MoveFilesToTrash(const std::vector<std::string>& relativePaths, const MoveTold& tell,
                                     const MoveGoOn& goOn) {
  return MoveFilesInGroups("trash", relativePaths, tell, goOn);
}

int CVTDataStorage::RestoreFiles(const std::vector<std::string>& trashPaths, const MoveTold& tell,
                                 const MoveGoOn& goOn) {
  return MoveFilesInGroups("restore", trashPaths, tell, goOn);
}

int CVTDataStorage::PurgeFiles(const std::vector<std::string>& relativePaths, const MoveTold& tell,
                               const MoveGoOn& goOn) {
  return MoveFilesInGroups("purge", relativePaths, tell, goOn);
}

int CVTDataStorage::MoveFilesInGroups(const char* kind, const std::vector<std::string>& paths,
                                      const MoveTold& tell, const MoveGoOn& goOn) {
  int overall = STORE_OK;
  std::vector<int> results, errors;
  const std::size_t groupFiles =
      seams_.moveGroupFiles > 0 ? std::min(seams_.moveGroupFiles, kMostMoveGroupFiles) : kMoveGroupFiles;
  for (std::size_t at = 0; at < paths.size(); at += groupFiles) {
    // Asked between groups only: a group is all or nothing, and the lock goes with its end.
    if (at > 0 && goOn && !goOn()) return STORE_INTERRUPTED;
    const std::size_t count = std::min(groupFiles, paths.size() - at);
    MoveGroup(kind, &paths[at], count, results, errors);
    for (std::size_t k = 0; k < count; ++k) {
      if (results[k] != STORE_OK) overall = STORE_FAILED;
      toldMoveSystemError_ = results[k] != STORE_OK ? errors[k] : 0;
      tell(paths[at + k], results[k]);
    }
    toldMoveSystemError_ = 0;
  }
  if (goOn && !paths.empty()) goOn();  // the last group's end is told as every other's
  return overall;
}

int CVTDataStorage::ChangeRowsInGroup(const std::string& kind, const std::string& path,
                                      const std::vector<std::string>& reserved, std::string& to) {
  CRDBConnection* db = connection_.get();
  if (kind == "trash") {
    if (!IsPathUnder(path, kFiles)) return STORE_FAILED;
    // A name taken in TRASH already, or by a file of this group, gets a suffix, as on import.
    to = FreeRelativePath(Mirrored(path, kTrash), reserved);
    bool stored = false, taken = false;
    if (HasRow(db, path, stored) != STORE_OK || !stored || HasRow(db, to, taken) != STORE_OK)
      return STORE_FAILED;
    if (taken) return vt::PathExists(vt::JoinPath(folder_, to)) ? STORE_COPY_ERROR : STORE_FAILED;
    std::string fileName;
    StoredIdentity identity;
    return DeleteFileRows(path, &fileName, &identity) == STORE_OK ? AddTrashRow(to, fileName, path, &identity)
                                                                  : STORE_FAILED;
  }
  if (kind == "restore") {
    bool deleted = false;
    if (!IsPathUnder(path, kTrash) || HasRow(db, path, deleted) != STORE_OK || !deleted) return STORE_FAILED;
    auto q = db->CreateStatement();
    if (!q || q->Prepare(move_sql::kDeleteTrashRow) != RDB_OK || q->BindText(0, path) != RDB_OK ||
        q->Execute() != RDB_OK)
      return STORE_FAILED;
    q.reset();
    // Indexed again, the file gets its FILES path anew, clear of the paths the group's earlier
    // files took (their files are not there yet).
    movePending_ = reserved;
    const int rc = ImportDataFile(&to, vt::JoinPath(folder_, path), false);
    movePending_.clear();
    return rc == STORE_OK && IsPathUnder(to, kFiles) ? STORE_OK : STORE_FAILED;
  }
  const bool stored = IsPathUnder(path, kFiles);
  if (!stored && !IsPathUnder(path, kTrash)) return STORE_PATH_NOT_STORED;
  bool present = false;
  if (HasRow(db, path, present) != STORE_OK) return STORE_FAILED;
  if (!present) return STORE_PATH_NOT_STORED;
  // A look at the file that fails is no answer: taken for "gone", the rows would go and the file
  // stay with no row naming it.
  const vt::Existence there = vt::PathExistence(vt::JoinPath(folder_, path));
  if (there == vt::Existence::Error) return STORE_IO_ERROR;
  // The file leaves under a temporary name first (none when it is gone already), so that a commit
  // that fails, or a process killed before it, can put it back.
  if (there == vt::Existence::Present) {
    to = PartingPath(path);
    vt::DeleteFile(vt::JoinPath(folder_, to));
  }
  if (stored) return DeleteFileRows(path, nullptr);
  auto q = db->CreateStatement();
  return q && q->Prepare(move_sql::kDeleteTrashRow) == RDB_OK && q->BindText(0, path) == RDB_OK &&
                 q->Execute() == RDB_OK
             ? STORE_OK
             : STORE_FAILED;
}

// The group's files are moved as one: each file's rows change in a savepoint of its own (a file
// that fails there keeps its rows and its place, and the others go on), then, for the files whose
// rows changed, their target folders are made, the intent records every pair, the files are
// renamed, the folders on both sides flushed, and only then the index commits: a commit never names
// a file that a cut can take back, and a cut before it leaves an intent that puts every file back.
// A purge's files are deleted from their parting names once the commit is made.
void CVTDataStorage::MoveGroup(const char* kind, const std::string* paths, std::size_t count,
                               std::vector<int>& results, std::vector<int>& errors) {
  results.assign(count, STORE_FAILED);
  errors.assign(count, 0);
  StorageLock guard(*this);
  CRDBConnection* db = connection_.get();
  if (!db) {
    results.assign(count, STORE_STORAGE_NOT_OPEN);
    return;
  }
  if (FinishInterruptedMove() != STORE_OK) return;
  if (db->BeginTransaction() != RDB_OK) {
    errors.assign(count, db->GetSystemError());
    return;
  }
  MoveStepReached(MoveStep::Begun);
  struct Move {
    std::size_t index;
    std::string from, to;  // to empty: nothing to move (a purged file that was gone already)
  };
  std::vector<Move> moves;
  std::vector<std::string> reserved;  // the names the group's files will take
  const std::string savepoint = std::string("SAVEPOINT ") + kMoveSavepoint + ";";
  const std::string release = std::string("RELEASE ") + kMoveSavepoint + ";";
  const std::string rollback = std::string("ROLLBACK TO ") + kMoveSavepoint + ";";
  // A savepoint the engine cannot take, keep or undo may have taken the whole transaction with it.
  bool lost = false;
  // The system's error of the step that failed the whole group, told with each of its files.
  int groupError = 0;
  for (std::size_t i = 0; i < count && !lost; ++i) {
    if (db->Execute(savepoint) != RDB_OK) {
      lost = true;
      break;
    }
    std::string to;
    lastSystemError_ = 0;
    db->ClearSystemError();
    const int rc = ChangeRowsInGroup(kind, paths[i], reserved, to);
    if (rc != STORE_OK) {
      results[i] = rc;
      // A restored file is indexed anew: a read of it that failed says why; else the index's own
      // call that failed does (a statement whose read or write the disk refused).
      errors[i] = lastSystemError_ != 0 ? lastSystemError_ : db->GetSystemError();
      lost = db->Execute(rollback) != RDB_OK || db->Execute(release) != RDB_OK;
      continue;
    }
    if (db->Execute(release) != RDB_OK) {
      lost = true;
      break;
    }
    if (!to.empty()) reserved.push_back(to);
    moves.push_back({i, paths[i], to});
  }
  if (lost) groupError = db->GetSystemError();
  auto failAll = [&](int rc) {
    for (const Move& m : moves) {
      results[m.index] = rc;
      errors[m.index] = rc == STORE_OK ? 0 : groupError;
    }
  };
  if (lost || moves.empty()) {
    db->Rollback();
    failAll(STORE_FAILED);
    // The files the lost transaction never reached failed for its reason too.
    if (lost)
      for (std::size_t i = 0; i < count; ++i)
        if (errors[i] == 0) errors[i] = groupError;
    return;
  }
  MoveStepReached(MoveStep::IndexChanged);
  std::vector<std::string> targetFolders;
  MoveIntent intent{kind, {}};
  for (const Move& m : moves) {
    if (m.to.empty()) continue;
    std::string folder;
    if (!FolderPart(m.to, folder)) {
      db->Rollback();
      failAll(STORE_FAILED);
      return;
    }
    if (std::find(targetFolders.begin(), targetFolders.end(), folder) == targetFolders.end())
      targetFolders.push_back(folder);
    intent.moves.emplace_back(m.from, m.to);
  }
  for (const std::string& folder : targetFolders)
    if (!CreateFolderTreeDurably(vt::JoinPath(folder_, folder))) {
      groupError = errno;
      db->Rollback();
      failAll(STORE_FAILED);
      return;
    }
  MoveStepReached(MoveStep::FolderMade);
  if (!intent.moves.empty() && !RecordIntent(folder_, intent)) {
    groupError = errno;
    db->Rollback();
    failAll(STORE_FAILED);
    return;
  }
  MoveStepReached(MoveStep::IntentRecorded);
  // From the first rename on, a failure puts back what moved, and the intent goes only once all
  // of it is back; otherwise the next open or move puts it back.
  std::size_t moved = 0;
  // leftAtBoth: the failed move left its file at both names, which the intent records.
  auto undo = [&](int error, bool leftAtBoth = false) {
    groupError = error;
    db->Rollback();
    bool back = !leftAtBoth;
    for (std::size_t k = 0; k < moved; ++k)
      if (!moves[k].to.empty())
        back =
            vt::RenameNoReplace(vt::JoinPath(folder_, moves[k].to), vt::JoinPath(folder_, moves[k].from)) &&
            back;
    if (back) vt::DeleteFile(IntentPath(folder_));
    failAll(STORE_FAILED);
  };
  for (bool leftAtBoth = false; moved < moves.size(); ++moved)
    if (!moves[moved].to.empty() &&
        !vt::RenameNoReplace(vt::JoinPath(folder_, moves[moved].from), vt::JoinPath(folder_, moves[moved].to),
                             &leftAtBoth)) {
      const std::size_t failed = moves[moved].index;
      undo(errno, leftAtBoth);
      results[failed] = std::string_view(kind) == "purge" ? STORE_FAILED : STORE_COPY_ERROR;
      return;
    }
  MoveStepReached(MoveStep::FileMoved);
  std::vector<std::string> folders;
  for (const Move& m : moves)
    for (const std::string* path : {&m.to, &m.from}) {
      if (m.to.empty()) continue;
      std::string folder(vt::ParentPath(vt::JoinPath(folder_, *path)));
      if (std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(std::move(folder));
    }
  for (const std::string& folder : folders)
    if (!vt::FlushFolderToDisk(folder)) {
      undo(errno);
      return;
    }
  if (db->Commit() != RDB_OK) {
    // A commit that failed at its last flush has happened all the same: the rows, read again,
    // tell whether the group moved, and each file is told what became of it.
    groupError = db->GetSystemError();
    db->Rollback();
    bool committed = false;
    if (GroupCommitted(db, kind, moves.front().from, moves.front().to, committed) != STORE_OK || !committed) {
      if (!intent.moves.empty()) FinishInterruptedMove();
      failAll(STORE_FAILED);
      return;
    }
  }
  MoveStepReached(MoveStep::Committed);
  failAll(STORE_OK);
  // A purged file that cannot be deleted now keeps the intent: the next open or move deletes it.
  // Its purge is done all the same (its rows went with the commit, its name with the rename): it
  // is told so, and told apart as left on the disk.
  bool gone = true;
  if (std::string_view(kind) == "purge")
    for (const Move& m : moves)
      if (!m.to.empty() && !vt::DeleteFile(vt::JoinPath(folder_, m.to))) {
        purgesLeftOnDisk_.push_back(m.from);
        gone = false;
      }
  if (gone && !intent.moves.empty()) vt::DeleteFile(IntentPath(folder_));
  MoveStepReached(MoveStep::Finished);
}

int CVTDataStorage::RestoreFile(const std::string& trashPath, std::string* copyPath) {
  StorageLock guard(*this);
  CRDBConnection* db = connection_.get();
  lastSystemError_ = 0;
  if (!db) return STORE_STORAGE_NOT_OPEN;
  db->ClearSystemError();
  // A failure keeps the system's error of the call that failed (errno must be read before the
  // rollback's own calls), so that whoever restores the file is told why it stayed deleted.
  auto failed = [&](int rc, int error) {
    if (lastSystemError_ == 0) lastSystemError_ = error;
    return rc;
  };
  if (!IsPathUnder(trashPath, kTrash) || FinishInterruptedMove() != STORE_OK) return STORE_FAILED;
  // Only a file with its trash row: anything else is no deleted file of this storage.
  bool deleted = false;
  if (HasRow(db, trashPath, deleted) != STORE_OK) return failed(STORE_FAILED, db->GetSystemError());
  if (!deleted) return STORE_FAILED;
  const std::string source = vt::JoinPath(folder_, trashPath);

  if (db->BeginTransaction() != RDB_OK) return failed(STORE_FAILED, db->GetSystemError());
  MoveStepReached(MoveStep::Begun);
  auto q = db->CreateStatement();
  if (!q || q->Prepare(move_sql::kDeleteTrashRow) != RDB_OK || q->BindText(0, trashPath) != RDB_OK ||
      q->Execute() != RDB_OK) {
    const int error = db->GetSystemError();
    q.reset();
    db->Rollback();
    return failed(STORE_FAILED, error);
  }
  q.reset();
  // Indexed again, the file gets its FILES path anew (month folder and name rule); it moves to
  // that recorded path, which differs from the mirrored one when the month folder changed.
  std::string filesPath;
  if (ImportDataFile(&filesPath, source, false) != STORE_OK || !IsPathUnder(filesPath, kFiles)) {
    const int error = db->GetSystemError();
    db->Rollback();
    return failed(STORE_FAILED, error);
  }
  MoveStepReached(MoveStep::IndexChanged);
  const std::string target = vt::JoinPath(folder_, filesPath);
  std::string filesFolder;
  if (!FolderPart(filesPath, filesFolder) || !CreateFolderTreeDurably(vt::JoinPath(folder_, filesFolder))) {
    const int error = errno;
    db->Rollback();
    return failed(STORE_FAILED, error);
  }
  MoveStepReached(MoveStep::FolderMade);
  if (!RecordIntent(folder_, {"restore", {{trashPath, filesPath}}})) {
    const int error = errno;
    db->Rollback();
    return failed(STORE_FAILED, error);
  }
  MoveStepReached(MoveStep::IntentRecorded);
  if (bool leftAtBoth = false; !vt::RenameNoReplace(source, target, &leftAtBoth)) {
    const int error = errno;
    db->Rollback();
    if (!leftAtBoth) vt::DeleteFile(IntentPath(folder_));
    return failed(STORE_COPY_ERROR, error);
  }
  MoveStepReached(MoveStep::FileMoved);
  if (!FlushMove(source, target)) {
    const int error = errno;
    UndoMove(db, folder_, trashPath, filesPath);
    return failed(STORE_FAILED, error);
  }
  if (db->Commit() != RDB_OK) {
    const int error = db->GetSystemError();
    return failed(SettleFailedCommit(db), error);
  }
  MoveStepReached(MoveStep::Committed);
  vt::DeleteFile(IntentPath(folder_));
  MoveStepReached(MoveStep::Finished);
  if (copyPath) *copyPath = filesPath;
  return STORE_OK;
}

int CVTDataStorage::PurgeFile(const std::string& relativePath) {
  StorageLock guard(*this);
  CRDBConnection* db = connection_.get();
  if (!db) return STORE_STORAGE_NOT_OPEN;
  const bool stored = IsPathUnder(relativePath, kFiles);
  if (!stored && !IsPathUnder(relativePath, kTrash)) return STORE_PATH_NOT_STORED;
  if (FinishInterruptedMove() != STORE_OK) return STORE_FAILED;
  bool present = false;
  if (HasRow(db, relativePath, present) != STORE_OK) return STORE_FAILED;
  if (!present) return STORE_PATH_NOT_STORED;
  // One transaction: a purge that stops half-way must not leave a batch without files, which
  // would make every later file of its recording fail to import.
  if (db->BeginTransaction() != RDB_OK) return STORE_FAILED;
  MoveStepReached(MoveStep::Begun);
  int rc = STORE_OK;
  if (stored) {
    rc = DeleteFileRows(relativePath, nullptr);
  } else {
    auto q = db->CreateStatement();
    if (!q || q->Prepare(move_sql::kDeleteTrashRow) != RDB_OK || q->BindText(0, relativePath) != RDB_OK ||
        q->Execute() != RDB_OK)
      rc = STORE_FAILED;
  }
  if (rc != STORE_OK) {
    db->Rollback();
    return STORE_FAILED;
  }
  MoveStepReached(MoveStep::IndexChanged);
  // The file leaves under a temporary name first, so that a commit that fails (or a process
  // killed before it) can put it back.
  const std::string path = vt::JoinPath(folder_, relativePath);
  const std::string partingPath = PartingPath(relativePath);
  const std::string parting = vt::JoinPath(folder_, partingPath);
  // A look at the file that fails is no answer: taken for "gone", the rows were deleted and the
  // file stayed below FILES or TRASH with no row naming it.
  const vt::Existence there = vt::PathExistence(path);
  if (there == vt::Existence::Error) {
    db->Rollback();
    return STORE_IO_ERROR;
  }
  const bool onDisk = there == vt::Existence::Present;
  if (onDisk) {
    vt::DeleteFile(parting);
    if (!RecordIntent(folder_, {"purge", {{relativePath, partingPath}}})) {
      db->Rollback();
      return STORE_FAILED;
    }
    MoveStepReached(MoveStep::IntentRecorded);
    if (bool leftAtBoth = false; !vt::RenameNoReplace(path, parting, &leftAtBoth)) {
      db->Rollback();
      if (!leftAtBoth) vt::DeleteFile(IntentPath(folder_));
      return STORE_FAILED;
    }
    MoveStepReached(MoveStep::FileMoved);
  }
  if (onDisk && !FlushMove(path, parting)) {
    UndoMove(db, folder_, relativePath, partingPath);
    return STORE_FAILED;
  }
  if (db->Commit() != RDB_OK) {
    if (!onDisk) {
      db->Rollback();
      return STORE_FAILED;
    }
    return SettleFailedCommit(db);
  }
  MoveStepReached(MoveStep::Committed);
  // A file that cannot be deleted now keeps its intent: the next open or move deletes it. The
  // purge is done (rows and name are gone): told apart as left on the disk, not as failed.
  if (onDisk && !vt::DeleteFile(parting)) {
    purgesLeftOnDisk_.push_back(relativePath);
    return STORE_OK;
  }
  if (onDisk) vt::DeleteFile(IntentPath(folder_));  // one left is finished by the next open or move
  MoveStepReached(MoveStep::Finished);
  return STORE_OK;
}

std::vector<std::string> CVTDataStorage::TakePurgesLeftOnDisk() {
  std::vector<std::string> left;
  left.swap(purgesLeftOnDisk_);
  return left;
}

int CVTDataStorage::HoldsStoredFile(const std::string& relativePath, bool* held) {
  *held = false;
  if (!IsPathUnder(relativePath, kFiles)) return STORE_OK;
  StorageLock guard(*this);
  CRDBConnection* db = connection_.get();
  if (!db) return STORE_STORAGE_NOT_OPEN;
  return HasRow(db, relativePath, *held);
}
