// CVTDataStorage: the consistency check and the rebuild of the index from the stored files.
//
// The check compares the open index with the files under FILES and TRASH and with what each
// stored file's reader says, then runs the engine's integrity check; it leaves the status "OK"
// or "CORRUPTED", and names the move intents that were set aside. Both run under the storage's
// lock, so no import, trash or restore changes the files or the index while they read them.
//
// The rebuild indexes every file under FILES in place into a new index "temp.db", lists every
// file under TRASH as deleted data and keeps the names the user gave instruments. A file the new
// index refuses for a reason in the file itself (the same data twice, not a recorder file, a
// damaged one) is bound for the same place under TRASH: its trash row and its move are written
// into the new index, and the last transaction marks that index complete. Only then are the
// files moved and the new index renamed over the old one in one step. Before that point a
// failure of the disk or the database, a cancel or a kill leaves FILES, TRASH and the old index
// as they were (the work file is dropped); after it, whoever next opens, locks or rebuilds the
// storage finishes the moves and the swap from what the new index records.
// Before it starts, a rebuild finishes a cut-off rebuild and then settles a cut-off move to or
// from the deleted data, so that it indexes every file where it belongs.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "platform/base/FileTransfer.h"
#include "platform/base/Paths.h"
#include "recorder/FileAccessFactory.h"
#include "store/CVTDataStorage.h"
#include "store/FolderHelpers.h"
#include "store/ImportStatementPool.h"
#include "store/IndexSchema.h"
#include "store/SqlText.h"
#include "store/StoredVerdicts.h"

namespace {

using Statement = std::unique_ptr<CRDBStatement>;

constexpr const char* kFilesFolder = "FILES";
constexpr const char* kTrashFolder = "TRASH";
// The table of a new index that lists the moves still to make (dropped before the swap), and the
// mark of a complete new index.
constexpr const char* kMoveTable = "rebuild_move";
constexpr int kCompleteMark = 0x52424C44;

// Whether an import refuses a file for good because of the file itself. Anything else (a full
// disk, a read that failed, a failing database, memory) says nothing about the file, and stops
// the rebuild with the old index kept.
bool RefusedForTheFile(int rc) {
  return rc == STORE_IMPORTED_ALREADY || rc == STORE_IN_TRASH || CVTDataStorage::IsContentVerdict(rc);
}

bool Run(CRDBConnection& db, const std::string& sql) { return db.Execute(sql) == RDB_OK; }

// Deletes a reader on every way out.
struct ReaderHolder {
  CVTDataFileAccess* reader = nullptr;
  ~ReaderHolder() { delete reader; }
};

// One integer of a one-row query, optionally with one bound parameter (int64 or text).
// A statement object holds one prepared statement at a time: the last one goes first.
bool CountOf(CRDBStatement& q, const char* sql, int64_t& out) {
  q.Finalize();
  return q.Prepare(sql) == RDB_OK && q.Execute() == RDB_OK && q.Fetch() == RDB_ROW &&
         q.GetInt64(0, out) == RDB_OK;
}
bool CountOf(CRDBStatement& q, const char* sql, int64_t key, int64_t& out) {
  q.Finalize();
  return q.Prepare(sql) == RDB_OK && q.BindInt64(0, key) == RDB_OK && q.Execute() == RDB_OK &&
         q.Fetch() == RDB_ROW && q.GetInt64(0, out) == RDB_OK;
}
bool CountOf(CRDBStatement& q, const char* sql, const std::string& key, int64_t& out) {
  q.Finalize();
  return q.Prepare(sql) == RDB_OK && q.BindText(0, key) == RDB_OK && q.Execute() == RDB_OK &&
         q.Fetch() == RDB_ROW && q.GetInt64(0, out) == RDB_OK;
}

// The per-table totals of the per-file counts, in the order of the final comparison.
enum Total { kAlarm, kMessage, kWriteGroup, kDisplayGroup, kDisplayChannel, kTag, kBatchText, kBatchComment };

// The result of a file-by-file step that found something: a fault, a cancel, or 33.
constexpr int kFault = -1;

// Whether every file below the folder (missing: none) reads whole and every folder lists whole.
bool TreeReadsWhole(const std::string& folder) {
  std::vector<vt::FolderEntry> entries;
  if (!vt::ListFolder(folder, entries)) return vt::PathExistence(folder) == vt::Existence::Absent;
  for (const vt::FolderEntry& entry : entries) {
    const std::string path = vt::JoinPath(folder, entry.name);
    if (!(entry.isFolder ? TreeReadsWhole(path) : ReadsWhole(path))) return false;
  }
  return true;
}

}  // namespace

void CVTDataStorage::InterruptRunningStatement() {
  std::lock_guard<std::mutex> hold(interruptMutex_);
  if (statementRunning_ && connection_) {
    connection_->Interrupt();
    statementRunning_ = false;
  }
}

int CVTDataStorage::CheckFiles(int64_t totals[8], int64_t files) {
  CRDBConnection* db = connection_.get();
  Statement rows = db->CreateStatement();
  Statement q = db->CreateStatement();
  if (!rows || !q) return STORE_NO_CONNECTION;
  if (rows->Prepare("SELECT file_path, file_id, cont_data_id FROM file;") != RDB_OK ||
      rows->Execute() != RDB_OK)
    return kFault;
  int64_t read = 0;
  for (int rc = rows->Fetch(); rc != RDB_OK; rc = rows->Fetch()) {
    if (rc != RDB_ROW) return kFault;
    if (cancelRequest_) return STORE_INTERRUPTED;
    std::string filePath;
    int64_t fileId = 0, contDataId = 0;
    rows->GetText(0, filePath);
    rows->GetInt64(1, fileId);
    rows->GetInt64(2, contDataId);
    Progress("check", filePath);
    // Told as each file is reached: opening it reads it whole, which is the check's long part.
    if (count_) count_(read++, files);

    // A row that names a file outside FILES is no stored file: nothing outside is opened.
    if (!IsStoredFilePath(filePath)) return kFault;
    ReaderHolder holder;
    const std::string path = vt::JoinPath(folder_, filePath);
    const int opened =
        seams_.openReader ? seams_.openReader(path, &holder.reader) : OpenStoredFile(path, &holder.reader);
    // A file that could not be read says nothing of the index: the check fails without a verdict.
    if (opened == STORE_IO_ERROR) return STORE_IO_ERROR;
    if (opened != 0 || !holder.reader) return kFault;
    CVTDataFileAccess& reader = *holder.reader;
    // The open read the file whole: the index keeps what it found (ReplaceStoredVerdicts).
    if (vt::FileStamp sound; vt::CheckedSoundHere(path, &sound)) checkedSound_.push_back(sound);

    // The file row against the file itself.
    q->Finalize();
    if (q->Prepare(
            "SELECT file_header,power_failure,start_factor,stop_factor,start_time,end_time,trigger_time,"
            "start_data_no,end_data_no,mem_start_data_no,trigger_data_no,chng_time_cnt ,inst_serial_no "
            "FROM file WHERE file_id = ?;") != RDB_OK ||
        q->BindInt64(0, fileId) != RDB_OK || q->Execute() != RDB_OK || q->Fetch() != RDB_ROW)
      return kFault;
    std::string header, serialNo, fileHeader, rowSerial;
    int64_t v[12] = {};
    q->GetText(0, header);
    for (int i = 1; i <= 11; ++i) q->GetInt64(i, v[i]);
    q->GetText(12, rowSerial);
    reader.GetHeaderText(&fileHeader);
    reader.GetSerialNo(&serialNo);
    TickTime start, end, trigger;
    reader.GetCorrectedStartTime(&start);
    reader.GetCorrectedEndTime(&end);
    reader.GetTriggerTime(&trigger);
    int64_t startNo = 0, endNo = 0, memStartNo = 0, triggerNo = 0;
    reader.GetStartDataNo(&startNo);
    reader.GetEndDataNo(&endNo);
    reader.GetMemStartDataNo(&memStartNo);
    reader.GetTriggerDataNo(&triggerNo);
    if (header != fileHeader || int32_t(v[1]) != reader.GetPowerFailure() ||
        int32_t(v[2]) != reader.GetStartFactor() || int32_t(v[3]) != reader.GetStopFactor() ||
        v[4] != start.ticks || v[5] != end.ticks || v[6] != trigger.ticks || v[7] != startNo ||
        v[8] != endNo || v[9] != memStartNo || v[10] != triggerNo ||
        int32_t(v[11]) != reader.GetTimeChangeCount() || rowSerial != serialNo)
      return kFault;

    int64_t count = 0;
    if (!CountOf(*q, "SELECT COUNT(*) FROM instrument WHERE inst_serial_no = ?;", serialNo, count) ||
        count != 1)
      return kFault;

    int64_t counts[8] = {};
    if (!CountOf(*q, "SELECT COUNT(*) FROM alarm WHERE file_id = ?;", fileId, counts[kAlarm]) ||
        counts[kAlarm] != reader.GetAlarmCount())
      return kFault;
    if (!CountOf(*q, "SELECT COUNT(*) FROM tag WHERE file_id = ?;", fileId, counts[kTag]) ||
        counts[kTag] != reader.GetChannelCount())
      return kFault;
    if (!CountOf(*q, "SELECT COUNT(*) FROM message WHERE file_id = ?;", fileId, counts[kMessage]) ||
        counts[kMessage] != reader.GetMessageCount())
      return kFault;

    int64_t writeGroups = 0;
    for (int i = 0, n = reader.GetMessageCount(); i < n; ++i) {
      std::string user, text;
      int messageNo = 0, serial = 0, secondWord = 0, word36 = 0, groupCount = 0;
      int64_t relativeDataNo = 0;
      TickTime messageTime, inputTime;
      if (reader.GetMessage(i, &user, &messageNo, &serial, &relativeDataNo, &secondWord, &text, &word36,
                            &groupCount, &messageTime, &inputTime) != 0)
        return kFault;
      writeGroups += groupCount < 0 ? 1 : groupCount;
    }
    if (!CountOf(*q, "SELECT COUNT(*) FROM message_write_group WHERE file_id = ?;", fileId,
                 counts[kWriteGroup]) ||
        counts[kWriteGroup] != writeGroups)
      return kFault;

    int64_t channels = 0, groups = 0;
    for (int g = 0, n = reader.GetGroupCount(); g < n; ++g) {
      std::string groupName;
      int places = 0, groupNo = 0, inUse = 0;
      if (reader.GetGroupInfo(g, &groupName, &places, &groupNo, &inUse) != 0) return kFault;
      if (!inUse) continue;
      int members = 0;
      for (int j = 0; j < places; ++j) {
        vt::SGroupChannelInfo member;
        if (reader.GetGroupChannel(g, j, &member) != 0) return STORE_INVALID_FILE;
        if (member.channelIndex != -1) ++members;
      }
      channels += members;
      if (members > 0) ++groups;
    }
    if (!CountOf(*q, "SELECT COUNT(*) FROM display_channel WHERE file_id = ?;", fileId,
                 counts[kDisplayChannel]) ||
        counts[kDisplayChannel] != channels)
      return kFault;
    if (!CountOf(*q, "SELECT COUNT(*) FROM display_group WHERE file_id = ?;", fileId,
                 counts[kDisplayGroup]) ||
        counts[kDisplayGroup] != groups)
      return kFault;
    if (!CountOf(*q, "SELECT COUNT(*) FROM batch_comment WHERE file_id = ?;", fileId,
                 counts[kBatchComment]) ||
        counts[kBatchComment] != reader.GetBatchCommentCount())
      return kFault;
    if (!CountOf(*q, "SELECT COUNT(*) FROM batch_text WHERE cont_data_id = ?;", contDataId,
                 counts[kBatchText]) ||
        counts[kBatchText] != reader.GetBatchTextCount())
      return kFault;
    for (int t = 0; t < 8; ++t) totals[t] += counts[t];
  }
  return STORE_OK;
}

int CVTDataStorage::CheckStorage() {
  StorageLock lock(*this);
  if (!connection_) return lock.Result() != STORE_OK ? lock.Result() : STORE_STORAGE_NOT_OPEN;
  CRDBConnection* db = connection_.get();
  // An intent set aside (by this opening or an earlier one) is named: a move the program could not
  // have made was recorded there, and nothing of it was done; it stays for whoever looks into it.
  if (std::vector<vt::FolderEntry> entries; vt::ListFolder(folder_, entries))
    for (const vt::FolderEntry& entry : entries)
      if (!entry.isFolder && entry.name.starts_with(kMoveIntentSetAsidePrefix))
        Progress("set aside", vt::JoinPath(folder_, entry.name));

  // A fault may be a read that failed (a query, a listing, a stored file): the check runs once
  // more, and judges the storage damaged only when it finds the fault again while the index and
  // every stored file read whole. A disk that fails fails the check, and marks nothing.
  int rc = kFault;
  for (int attempt = 0; attempt < 2 && rc == kFault; ++attempt)
    [&] {
      Statement q = db->CreateStatement();
      Statement probe = db->CreateStatement();
      if (!q || !probe) {
        rc = STORE_NO_CONNECTION;
        return;
      }
      int64_t count = -1, files = -1;
      if (!CountOf(*q, "SELECT COUNT(*) FROM file;", files) ||
          files != CountFilesInTree(vt::JoinPath(folder_, kFilesFolder)))
        return;
      if (!CountOf(*q, "SELECT COUNT(*) FROM trash;", count) ||
          count != CountFilesInTree(vt::JoinPath(folder_, kTrashFolder)))
        return;
      if (!CountOf(
              *q,
              "SELECT COUNT(cont_data_id)  FROM file   WHERE cont_data_id NOT IN ( select cont_data_id from "
              "continuous_data_info);",
              count) ||
          count != 0)
        return;
      if (!CountOf(
              *q,
              "SELECT COUNT(cont_data_id)  FROM continuous_data_info  WHERE cont_data_id NOT IN ( select "
              "cont_data_id from file group by  cont_data_id );",
              count) ||
          count != 0)
        return;
      // A batch without the recording's GUID: its files could be stored again as new, and moved to
      // the deleted data they could never be restored.
      if (!CountOf(*q, "SELECT COUNT(*) FROM continuous_data_info WHERE COALESCE(org_data_guid, '') = '';",
                   count) ||
          count != 0)
        return;

      int64_t totals[8] = {};
      checkedSound_.clear();
      const int walked = CheckFiles(totals, files);
      // The verdicts of the files read so far replace the index's: a file found damaged, and the
      // files after it that the check did not reach, lose theirs. A cancelled walk or one that could
      // not read a file tells nothing new.
      if (walked == STORE_OK || walked == kFault) ReplaceStoredVerdicts();
      if (walked != STORE_OK) {
        rc = walked;
        return;
      }
      if (count_) count_(files, files);
      // Rows that belong to no listed file.
      const char* tableCounts[8] = {
          "SELECT COUNT(*) FROM alarm;",
          "SELECT COUNT(*) FROM message;",
          "SELECT COUNT(*) FROM message_write_group;",
          "SELECT COUNT(*) FROM display_group;",
          "SELECT COUNT(*) FROM display_channel;",
          "SELECT COUNT(*) FROM tag;",
          "SELECT COUNT(*) FROM file INNER JOIN batch_text ON file.cont_data_id = batch_text.cont_data_id;",
          "SELECT COUNT(*) FROM batch_comment;",
      };
      for (int t = 0; t < 8; ++t)
        if (!CountOf(*q, tableCounts[t], count) || count != totals[t]) return;

      // The one statement a cancel interrupts while it runs.
      Progress("check", "PRAGMA integrity_check;");
      int executed = probe->Prepare("PRAGMA integrity_check;");
      {
        std::lock_guard<std::mutex> hold(interruptMutex_);
        statementRunning_ = true;
      }
      if (executed == RDB_OK) executed = probe->Execute();
      {
        std::lock_guard<std::mutex> hold(interruptMutex_);
        statementRunning_ = false;
      }
      std::string verdict;
      if (executed == RDB_OK && probe->Fetch() == RDB_ROW) probe->GetText(0, verdict);
      // With no statement left running, an interrupt that came just too late is forgotten by the
      // engine before the status write.
      q.reset();
      probe.reset();
      if (executed == RDB_INTERRUPTED) {
        rc = STORE_INTERRUPTED;
        return;
      }
      if (executed == RDB_OK && verdict == "ok") rc = SetStatus(kStatusOk);
    }();
  if (rc != kFault) return rc;
  if (!ReadsWhole(indexPath_) || !TreeReadsWhole(vt::JoinPath(folder_, kFilesFolder)) ||
      !TreeReadsWhole(vt::JoinPath(folder_, kTrashFolder)))
    return STORE_FAILED;
  int set = SetStatus(kStatusCorrupted);
  return set != STORE_OK ? set : STORE_CORRUPTED;
}

void CVTDataStorage::ReplaceStoredVerdicts() {
  // All or none; an index that cannot take them keeps the rows it had, each naming a file by an
  // identity that a changed file no longer has.
  if (connection_->BeginTransaction() != RDB_OK) return;
  if (vt::ForgetStoredVerdicts(*connection_) && vt::WriteStoredVerdicts(*connection_, checkedSound_) &&
      connection_->Commit() == RDB_OK)
    return;
  connection_->Rollback();
}

void CVTDataStorage::CountRebuiltFile() {
  // Held to the total: a file that came after the count must not carry the bar past its end.
  if (count_) count_(std::min(rebuildDone_++, rebuildTotal_), rebuildTotal_);
}

int CVTDataStorage::ReimportFolder(const std::string& folder) {
  if (!connection_) return STORE_STORAGE_NOT_OPEN;
  if (folder.empty()) return STORE_FAILED;
  std::vector<vt::FolderEntry> entries;
  if (!vt::ListFolder(folder, entries))
    return vt::PathExistence(folder) == vt::Existence::Absent ? STORE_OK : STORE_FAILED;
  const std::string filesRoot = vt::JoinPath(folder_, kFilesFolder) + '/';
  for (const vt::FolderEntry& entry : entries) {
    if (cancelRequest_) return STORE_INTERRUPTED;
    const std::string path = vt::JoinPath(folder, entry.name);
    if (entry.isFolder) {
      if (int rc = ReimportFolder(path); rc != STORE_OK) return rc;
      continue;
    }
    if (path.compare(0, filesRoot.size(), filesRoot) != 0) return STORE_FAILED;
    const std::string relative = path.substr(folder_.size() + 1);
    Progress("index", relative);
    CountRebuiltFile();
    RebuildStep("index");
    vt::FileIdentity identity;
    std::string listed;
    if (int rc = FindSecondName(relative, listed, &identity); rc != STORE_OK) return rc;
    if (!listed.empty()) continue;
    // Each file in a savepoint of its own, the files sharing the commits of the work file as an
    // import group's do: a refused file leaves no row, and the work file pays its flushes once for
    // many files (it counts only once it is complete, at the rebuild's last commit).
    if (!OpenFileSavepoint()) return STORE_FAILED;
    std::string stored;
    int rc = ImportDataFile(&stored, path, true);
    if (rc != STORE_OK && rc != STORE_IMPORTED_ALREADY && rc != STORE_IN_TRASH && RefusedForTheFile(rc)) {
      // The readers report a failed call as STORE_IO_ERROR, which stops the rebuild (below) and
      // keeps the old index; a refusal is still made twice, over a file read whole between, so
      // that bytes a disk gave wrong once cannot send a good file to TRASH.
      if (!UndoFileSavepoint()) return STORE_FAILED;
      std::string bytes;
      if (!vt::ReadWholeFile(path, bytes)) return STORE_IO_ERROR;
      if (!OpenFileSavepoint()) return STORE_FAILED;
      rc = ImportDataFile(&stored, path, true);
    }
    if (rc == STORE_OK && KeepFileSavepoint() && CommitRebuildFilesWhenDue()) {
      rebuiltNames_.emplace(std::pair(identity.device, identity.inode), relative);
      continue;
    }
    UndoFileSavepoint();
    if (rc == STORE_OK || !RefusedForTheFile(rc)) {
      if (rc == STORE_OK) rc = STORE_FAILED;  // the commit failed
      return rc == STORE_FAILED && IsDiskFull() ? STORE_DISK_FULL : rc;
    }
    refused_.push_back(relative);
  }
  return STORE_OK;
}

int CVTDataStorage::ReaddTrashFolder(const std::string& folder) {
  if (!connection_) return STORE_STORAGE_NOT_OPEN;
  if (folder.empty()) return STORE_FAILED;
  std::vector<vt::FolderEntry> entries;
  if (!vt::ListFolder(folder, entries))
    return vt::PathExistence(folder) == vt::Existence::Absent ? STORE_OK : STORE_FAILED;
  const std::string trashRoot = vt::JoinPath(folder_, kTrashFolder);
  for (const vt::FolderEntry& entry : entries) {
    if (cancelRequest_) return STORE_INTERRUPTED;
    const std::string path = vt::JoinPath(folder, entry.name);
    if (entry.isFolder) {
      if (int rc = ReaddTrashFolder(path); rc != STORE_OK) return rc;
      continue;
    }
    if (path.compare(0, trashRoot.size() + 1, trashRoot + '/') != 0) return STORE_FAILED;
    const std::string relative = path.substr(folder_.size() + 1);
    Progress("trash", relative);
    CountRebuiltFile();
    vt::FileIdentity identity;
    std::string listed;
    if (int rc = FindSecondName(relative, listed, &identity); rc != STORE_OK) return rc;
    if (!listed.empty()) continue;
    std::string name;
    StripUniqueSuffix(entry.name, name);
    if (int rc = AddTrashRow(relative, name); rc != STORE_OK) return rc;
    rebuiltNames_.emplace(std::pair(identity.device, identity.inode), relative);
  }
  return STORE_OK;
}

int CVTDataStorage::FindSecondName(const std::string& relative, std::string& listed,
                                   vt::FileIdentity* identity) {
  listed.clear();
  vt::FileIdentity own;
  if (!vt::GetFileIdentity(vt::JoinPath(folder_, relative), own)) return STORE_IO_ERROR;
  if (identity) *identity = own;
  // A purge's parting name beside the name it left, which comes after it in name order.
  const std::string_view name = vt::FileNamePart(relative);
  const std::string_view parting = kPartingSuffix;
  if (name.size() > parting.size() + 1 && name.front() == '.' && name.ends_with(parting)) {
    const std::string left = std::string(vt::ParentPath(relative)) + '/' +
                             std::string(name.substr(1, name.size() - 1 - parting.size()));
    const std::string leftPath = vt::JoinPath(folder_, left);
    if (vt::FileIdentity other; vt::GetFileIdentity(leftPath, other)) {
      if (other == own) listed = left;
    } else if (vt::NameExistence(leftPath) == vt::Existence::Error) {
      return STORE_IO_ERROR;
    }
  }
  if (const auto at = rebuiltNames_.find(std::pair(own.device, own.inode));
      listed.empty() && at != rebuiltNames_.end())
    listed = at->second;
  if (!listed.empty()) secondNames_.emplace_back(relative, listed);
  return STORE_OK;
}

int CVTDataStorage::RebuildIndex(const std::string& databaseName) {
  Close();
  NameMutex(databaseName);
  vt::CVTSyncGuard guard(&mutex_);
  // A rebuild cut off earlier is finished (or undone) before this one starts over, and then a
  // move cut off, so the files are where the index in place says.
  if (int rc = FinishInterruptedRebuild(); rc != STORE_OK) return rc;
  if (int rc = SettleMoveBeforeRebuild(); rc != STORE_OK) return rc;
  const int rc = RebuildUnderLock(databaseName);
  refused_.clear();
  secondNames_.clear();
  rebuiltNames_.clear();
  if (rc == STORE_OK && count_) count_(rebuildTotal_, rebuildTotal_);
  return rc;
}

int CVTDataStorage::RebuildUnderLock(const std::string& databaseName) {
  if (IsDiskFull()) return STORE_DISK_FULL;
  const std::string temp = vt::JoinPath(folder_, kRebuildIndexName);
  auto fresh = NewRDBConnection(dbmsName_);
  if (!fresh) return STORE_NO_CONNECTION;
  ApplyBusyTimeout(fresh.get(), busyTimeoutMs_);
  auto dropWorkFile = [&] {
    vt::DeleteFile(temp);
    vt::DeleteFile(temp + "-journal");
  };
  // What an earlier run left, including a journal that would be played into the new file.
  dropWorkFile();
  if (fresh->Create(temp) != RDB_OK) {
    fresh.reset();
    dropWorkFile();
    return IsDiskFull() ? STORE_DISK_FULL : STORE_FAILED;
  }
  importStatements_.reset();
  connection_ = std::move(fresh);
  refused_.clear();
  secondNames_.clear();
  rebuiltNames_.clear();
  auto discard = [&](int rc) {
    Close();
    dropWorkFile();
    return rc == STORE_FAILED && IsDiskFull() ? STORE_DISK_FULL : rc;
  };
  if (CreateSchema(databaseName, folder_) != STORE_OK) return discard(STORE_FAILED);
  groupStartedNs_ = 0;
  rebuildFiles_ = 0;
  // What the rebuild re-reads (FILES) and re-adds (TRASH), counted before it starts, so that the
  // user sees how far it is; a file that comes or goes meanwhile only moves the end a little.
  rebuildDone_ = 0;
  rebuildTotal_ = 0;
  if (count_)
    for (const char* top : {kFilesFolder, kTrashFolder})
      rebuildTotal_ += std::max(0, CountFilesInTree(vt::JoinPath(folder_, top)));
  if (int rc = ReimportFolder(vt::JoinPath(folder_, kFilesFolder)); rc != STORE_OK) return discard(rc);
  // The last files' commit (an attach cannot run inside a transaction).
  if (groupBegun_) {
    groupBegun_ = false;
    if (connection_->Commit() != RDB_OK) return discard(STORE_FAILED);
  }

  // The names the user gave instruments come from the old index, when there is one that reads
  // (a damaged one is what a rebuild repairs: then its names are lost, not the rebuild).
  if (vt::FileExists(indexPath_) &&
      Run(*connection_, "ATTACH DATABASE '" + vt::DoubleApostrophes(indexPath_) + "' AS olddb;")) {
    const bool named =
        connection_->BeginTransaction() == RDB_OK &&
        Run(*connection_,
            "UPDATE instrument SET instrument_name = coalesce((SELECT o.instrument_name FROM olddb.instrument o "
            "WHERE o.inst_serial_no = instrument.inst_serial_no), instrument_name);") &&
        connection_->Commit() == RDB_OK;
    if (!named) connection_->Rollback();
    Run(*connection_, "DETACH DATABASE olddb;");
  }
  int rc = connection_->BeginTransaction() == RDB_OK ? STORE_OK : STORE_FAILED;
  if (rc == STORE_OK) rc = ReaddTrashFolder(vt::JoinPath(folder_, kTrashFolder));
  if (rc == STORE_OK && !Run(*connection_, std::string("CREATE TABLE ") + kMoveTable +
                                               " (from_path TEXT NOT NULL, to_path TEXT NOT NULL);"))
    rc = STORE_FAILED;
  // Second names first: the finish removes each while the name it is a link of still stands,
  // before that file itself moves (a refused file whose parting name stood beside it).
  for (std::size_t i = 0; rc == STORE_OK && i < secondNames_.size(); ++i) {
    auto insert = connection_->CreateStatement();
    if (!insert || insert->Prepare(std::string("INSERT INTO ") + kMoveTable + " VALUES (?, ?);") != RDB_OK ||
        insert->BindText(0, secondNames_[i].first) != RDB_OK ||
        insert->BindText(1, secondNames_[i].second) != RDB_OK || insert->Execute() != RDB_OK)
      rc = STORE_FAILED;
  }
  std::vector<std::string> taken;
  for (std::size_t i = 0; rc == STORE_OK && i < refused_.size(); ++i) {
    if (cancelRequest_) {
      rc = STORE_INTERRUPTED;
      break;
    }
    // The same place below TRASH; a name taken there (by a file deleted earlier, or by another
    // refused file) gets the next free alternative, as in a move to the deleted data.
    const std::string& from = refused_[i];
    const std::string to =
        FreeRelativePath(kTrashFolder + from.substr(std::string_view(kFilesFolder).size()), taken);
    std::string baseName;
    StripUniqueSuffix(std::string(vt::FileNamePart(from)), baseName);
    taken.push_back(to);
    Progress("trash", to);
    rc = AddTrashRow(to, baseName, from);
    auto insert = rc == STORE_OK ? connection_->CreateStatement() : nullptr;
    if (rc == STORE_OK &&
        (!insert || insert->Prepare(std::string("INSERT INTO ") + kMoveTable + " VALUES (?, ?);") != RDB_OK ||
         insert->BindText(0, from) != RDB_OK || insert->BindText(1, to) != RDB_OK ||
         insert->Execute() != RDB_OK))
      rc = STORE_FAILED;
  }
  // The last writes mark the new index complete: from its commit on, the rebuild is finished by
  // whoever comes next, never undone.
  if (rc == STORE_OK) rc = SetStatus(kStatusOk);
  if (rc == STORE_OK && !Run(*connection_, "PRAGMA user_version = " + std::to_string(kCompleteMark) + ";"))
    rc = STORE_FAILED;
  if (rc == STORE_OK) RebuildStep("commit");
  if (rc == STORE_OK && connection_->Commit() != RDB_OK) rc = STORE_FAILED;
  if (rc != STORE_OK) {
    connection_->Rollback();
    return discard(rc);
  }
  Close();
  return FinishInterruptedRebuild();
}

int CVTDataStorage::FinishInterruptedRebuild() {
  const std::string temp = vt::JoinPath(folder_, kRebuildIndexName);
  const std::string old = vt::JoinPath(folder_, kSwappedIndexName);
  // A work file whose status cannot be read can be neither finished nor dropped now.
  const vt::Existence rebuilt = vt::FileExistence(temp);
  if (rebuilt == vt::Existence::Error) return STORE_FAILED;
  if (rebuilt == vt::Existence::Present) {
    bool complete = false;
    bool moveTable = false;
    std::vector<std::pair<std::string, std::string>> moves;
    {
      auto db = NewRDBConnection(dbmsName_);
      if (!db) return STORE_NO_CONNECTION;
      ApplyBusyTimeout(db.get(), busyTimeoutMs_);
      // Only a work index read whole may be judged incomplete and dropped: a read that failed (a
      // failing disk, no memory, a lock) says nothing of it, and a complete one dropped would lose
      // the rebuild while the old index still names files the rebuild moved. It stays for the
      // next open then.
      bool unread = false;
      const auto sure = [&](int rc) {
        if (rc == RDB_IO_ERROR || rc == RDB_NO_MEMORY || rc == RDB_BUSY || rc == RDB_INTERRUPTED)
          unread = true;
        return rc;
      };
      const auto count = [&](CRDBStatement& q, const char* sql, int64_t& out) {
        q.Finalize();
        return sure(q.Prepare(sql)) == RDB_OK && sure(q.Execute()) == RDB_OK && sure(q.Fetch()) == RDB_ROW &&
               q.GetInt64(0, out) == RDB_OK;
      };
      // Opening plays back the journal of a transaction that never ended.
      if (sure(db->Open(temp)) == RDB_OK) {
        auto q = db->CreateStatement();
        int64_t mark = 0, tables = 0;
        std::string status;
        if (q && count(*q, "PRAGMA user_version;", mark) &&
            count(*q, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'rebuild_move';", tables)) {
          q->Finalize();
          if (sure(q->Prepare("SELECT status FROM database_info;")) == RDB_OK &&
              sure(q->Execute()) == RDB_OK && sure(q->Fetch()) == RDB_ROW)
            q->GetText(0, status);
          // Older versions marked nothing; theirs was complete once the old index was moved aside.
          complete = status == kStatusOk &&
                     (mark == kCompleteMark || (!vt::FileExists(indexPath_) && vt::FileExists(old)));
          moveTable = complete && tables > 0;
        }
        if (moveTable) {
          q->Finalize();
          if (q->Prepare("SELECT from_path, to_path FROM rebuild_move ORDER BY rowid;") != RDB_OK ||
              q->Execute() != RDB_OK)
            return STORE_FAILED;
          for (int rc = q->Fetch(); rc != RDB_OK; rc = q->Fetch()) {
            if (rc != RDB_ROW) return STORE_FAILED;
            std::pair<std::string, std::string> move;
            q->GetText(0, move.first);
            q->GetText(1, move.second);
            moves.push_back(std::move(move));
          }
        }
      }
      if (unread) return STORE_IO_ERROR;
    }
    if (!complete) {
      vt::DeleteFile(temp);
      vt::DeleteFile(temp + "-journal");
    } else {
      for (const auto& [from, to] : moves) {
        const std::string source = vt::JoinPath(folder_, from);
        const std::string target = vt::JoinPath(folder_, to);
        const vt::Existence moved = vt::PathExistence(target), left = vt::FileExistence(source);
        if (moved == vt::Existence::Error || left == vt::Existence::Error) return STORE_FAILED;  // next time
        if (moved == vt::Existence::Present && left == vt::Existence::Present) {
          // A move made as a link and a removal that the disk refused left the file at both names:
          // the new index lists it at its new one alone, and the old name goes (next time when it
          // cannot now, or when a look at either fails). Another file at the old name stays.
          if (DropSecondName(target, source) == vt::Existence::Error) return STORE_FAILED;
          continue;
        }
        if (moved == vt::Existence::Present || left == vt::Existence::Absent) continue;  // moved already
        RebuildStep("move");
        if (!CreateFolderTreeDurably(std::string(vt::ParentPath(target)))) return STORE_FAILED;
        // A file left at both names is met by the next try, which removes the old one.
        if (!vt::RenameNoReplace(source, target)) return STORE_COPY_ERROR;
        // On disk before the new index that records the move takes the old one's place.
        if (!vt::FlushFolderOf(target) || !vt::FlushFolderOf(source)) return STORE_FAILED;
      }
      if (moveTable) {
        auto db = NewRDBConnection(dbmsName_);
        if (!db || db->Open(temp) != RDB_OK || !Run(*db, "DROP TABLE rebuild_move;")) return STORE_FAILED;
      }
      // A journal beside the old index belongs to it and would be played into the new one.
      RebuildStep("swap");
      vt::DeleteFile(indexPath_ + "-journal");
      if (!vt::RenameReplacing(temp, indexPath_)) return STORE_FAILED;
      // A swap whose folder cannot be flushed may be undone by a power cut: not reported done.
      if (!vt::FlushFolderToDisk(folder_)) return STORE_FAILED;
    }
  }
  // The old index an older version moved aside for its swap: back in place when nothing
  // replaced it, else of no use any more.
  if (vt::FileExists(old)) {
    if (!vt::FileExists(indexPath_)) return vt::RenameNoReplace(old, indexPath_) ? STORE_OK : STORE_FAILED;
    vt::DeleteFile(old + "-journal");
    if (!vt::DeleteFile(old)) return STORE_FAILED;
  }
  return STORE_OK;
}
