// The import list and its manager (see CVTImportList.h).
#include "store/CVTImportList.h"

#include <cassert>

#include "platform/base/FileSystem.h"
#include "platform/base/FileTransfer.h"
#include "store/DurableCommits.h"

namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE import_file (file_path TEXT NOT NULL, copy_path TEXT NOT NULL, status INTEGER NOT NULL, "
    "PRIMARY KEY (file_path));";

// Marks of conversions that have not run to their end; made in a list of any age when it opens.
constexpr const char* kCreatePendingTable =
    "CREATE TABLE IF NOT EXISTS pending_conversion (file_path TEXT NOT NULL, folder TEXT NOT NULL, "
    "convert_mode INTEGER NOT NULL, PRIMARY KEY (file_path));";

// The stamp (size, time of the last change of the content and of the file's status, device and
// inode) of each file the reader refused, as it was before the refusing read: a writer that holds
// no lock may still have been writing it, and the file is taken again once its stamp changes. A
// copy made again whole that keeps the file's time (cp -p) differs in its change time, and maybe
// its inode, alone. Made in a list of any age when it opens; a list that cannot take it books no
// refusal (the run says its list failed), and the file is met again.
constexpr const char* kCreateRefusedTable =
    "CREATE TABLE IF NOT EXISTS vt_refused_file (file_path TEXT NOT NULL, size INTEGER NOT NULL, "
    "modified INTEGER NOT NULL, changed INTEGER, device INTEGER, inode INTEGER, PRIMARY KEY (file_path));";
// The columns a stamps' table of an older list lacks (its rows keep them empty: such a refusal is
// taken again once, and the refusal that follows books them).
constexpr const char* kAddRefusedColumns[] = {
    "ALTER TABLE vt_refused_file ADD COLUMN changed INTEGER;",
    "ALTER TABLE vt_refused_file ADD COLUMN device INTEGER;",
    "ALTER TABLE vt_refused_file ADD COLUMN inode INTEGER;",
};

// An index of our own (the table stays as the format has it): the questions by copy path (a stored file moved
// to the deleted data, a stored copy met again) find their row without reading the whole list.
// Made in a list of any age when it opens; a list that cannot take it works without.
constexpr const char* kCreateCopyPathIndex =
    "CREATE INDEX IF NOT EXISTS vt_idx_import_copy_path ON import_file (copy_path);";

// Whether the file has the list's table, and how many of the four additions made in a list of any
// age (the two tables above, the stamps' inode column and the index) it has already, in one read:
// a list made by this version has all four, and is not asked to make each again at every open
// (more statements, each taking and leaving the file's lock). The table's text in the schema holds
// every column added to it. Equality tests, not IN: an IN list of constants makes the engine a
// temporary table with its own page cache.
constexpr const char* kListObjects =
    "SELECT SUM(name = 'import_file'), SUM(name = 'pending_conversion' OR name = 'vt_refused_file' OR "
    "name = 'vt_idx_import_copy_path' OR (name = 'vt_refused_file' AND instr(sql, ' inode ') > 0)) "
    "FROM sqlite_master;";
constexpr int kAddedObjectCount = 4;

// A path's row, bound as (status, copy path, path).
constexpr const char* kUpdateRow = "UPDATE import_file SET status=?, copy_path=? WHERE file_path=?;";
constexpr const char* kInsertRow = "INSERT INTO import_file (status, copy_path, file_path) VALUES(?,?,?);";

constexpr const char* kWriteSavepoint = "vt_list_write";

}  // namespace

CVTImportList::CVTImportList() : dbmsName_(kDbmsSQLite) {}

CVTImportList::~CVTImportList() { Close(); }

void CVTImportList::Close() {
  // The kept statements go before their connection, which cannot close while one is prepared.
  insertRow_.reset();
  updateRow_.reset();
  if (connection_) connection_->Close();
  connection_.reset();
}

int CVTImportList::Create(const std::string& path) {
  Close();
  auto connection = NewRDBConnection(dbmsName_);
  if (!connection) return 1;
  int rc = connection->Create(path);
  if (rc == RDB_FILE_EXISTS) return 0;
  if (rc != RDB_OK) {
    // The engine may have made the file before it failed: nothing of it is a list.
    vt::DeleteFile(path);
    return 1;
  }
  vtstore::UseDurableCommits(*connection);
  // The table, the marks' table and the index in one commit, not three (Open makes the last two in
  // a list of any age, and finds them here). Its journal and the list are synced before the journal
  // goes, so a cut never leaves a damaged list; the end of the journal is not waited for. A cut
  // that takes the commit back, or brings that journal back in the middle of the next commit's,
  // empties the file again (the journal holds no page, only the empty file's size) before anything
  // was booked: an empty database, which Open makes the table in.
  connection->Execute("PRAGMA synchronous = NORMAL;");
  rc = connection->BeginTransaction();
  if (rc == RDB_OK) rc = connection->Execute(kCreateTable);
  if (rc == RDB_OK) connection->Execute(kCreatePendingTable);
  if (rc == RDB_OK) connection->Execute(kCreateRefusedTable);
  if (rc == RDB_OK) connection->Execute(kCreateCopyPathIndex);
  if (rc == RDB_OK) rc = connection->Commit();
  if (rc != RDB_OK) connection->Rollback();
  connection->Close();
  if (rc != RDB_OK) {
    // A file without the table would be taken for a damaged list and set aside by the next open:
    // what this creation made goes, and the next one starts over.
    vt::DeleteFile(path);
    vt::DeleteFile(path + "-journal");
    return 1;
  }
  return 0;
}

int CVTImportList::Open(const std::string& path, bool* notOurs) {
  if (notOurs) *notOurs = false;
  Close();
  path_ = path;
  connection_ = NewRDBConnection(dbmsName_);
  if (!connection_) return 1;
  int rc = connection_->Open(path);
  if (rc != RDB_OK) {
    connection_.reset();
    if (notOurs) *notOurs = rc == RDB_NOT_A_DATABASE;
    return 1;
  }
  // Synced at each commit: a row booked without syncs could reach the disk before the index's
  // commit of its file, or a cut could damage the list (DurableCommits.cpp).
  vtstore::UseDurableCommits(*connection_);
  auto statement = connection_->CreateStatement();
  if (!statement) return 1;
  int prepared = statement->Prepare(kListObjects);
  if (prepared != RDB_OK) {
    // A schema the engine cannot read is not a list of ours; busy or out of memory is for now.
    if (notOurs) *notOurs = prepared == RDB_NOT_A_DATABASE || prepared == RDB_ERROR;
    return 1;
  }
  int step = statement->Execute();
  if (step == RDB_OK) step = statement->Fetch();
  if (step == RDB_NOT_A_DATABASE && notOurs) *notOurs = true;
  if (step != RDB_ROW) return 1;
  int count = 0, added = 0;
  statement->GetInt(0, count);
  statement->GetInt(1, added);
  statement.reset();
  if (count != 1) {
    const bool empty = IsEmptyDatabase();
    if (!empty || connection_->Execute(kCreateTable) != RDB_OK) {
      if (notOurs) *notOurs = !empty;
      return 1;
    }
  }
  if (added == kAddedObjectCount) return 0;
  connection_->Execute(kCreatePendingTable);  // without it, conversions are not marked
  connection_->Execute(kCreateRefusedTable);  // without it, refusals are taken again
  // A column there already refuses its addition; one that cannot be added books no refusal.
  for (const char* column : kAddRefusedColumns) connection_->Execute(column);
  connection_->Execute(kCreateCopyPathIndex);
  return 0;
}

bool CVTImportList::IsEmptyDatabase() {
  // A creation cut off before its table (a failed write, a file that could not be removed) leaves
  // a database without any table: not a damaged list, only an unfinished one.
  auto statement = connection_->CreateStatement();
  int tables = -1;
  return statement && statement->Prepare("SELECT COUNT(*) FROM sqlite_master;") == RDB_OK &&
         statement->Execute() == RDB_OK && statement->Fetch() == RDB_ROW &&
         statement->GetInt(0, tables) == RDB_OK && tables == 0;
}

int CVTImportList::GetStatus(const std::string& path) {
  if (!connection_) return IMPORT_STATUS_NONE;
  auto statement = connection_->CreateStatement();
  if (!statement ||
      statement->Prepare("SELECT file_path, status FROM import_file WHERE file_path = ?;") != RDB_OK ||
      statement->BindText(0, path) != RDB_OK || statement->Execute() != RDB_OK ||
      statement->Fetch() != RDB_ROW)
    return IMPORT_STATUS_NONE;
  int status = IMPORT_STATUS_NONE;
  if (statement->GetInt(1, status) != RDB_OK) return IMPORT_STATUS_NONE;
  return status;
}

bool CVTImportList::GetCopyPath(const std::string& path, std::string& copyPath) {
  copyPath.clear();
  if (!connection_) return false;
  auto statement = connection_->CreateStatement();
  return statement &&
         statement->Prepare("SELECT copy_path FROM import_file WHERE file_path = ?;") == RDB_OK &&
         statement->BindText(0, path) == RDB_OK && statement->Execute() == RDB_OK &&
         statement->Fetch() == RDB_ROW && statement->GetText(0, copyPath) == RDB_OK && !copyPath.empty();
}

bool CVTImportList::GetStatusesUnder(const std::string& folder,
                                     std::unordered_map<std::string, int>& statuses) {
  statuses.clear();
  if (!connection_ || folder.empty()) return false;
  // Every path that begins with the folder sorts (bytewise, as the key compares) from the folder
  // up to the folder with its last byte raised by one.
  std::string end = folder;
  end.back() = char(static_cast<unsigned char>(end.back()) + 1);
  auto statement = connection_->CreateStatement();
  if (!statement ||
      statement->Prepare(
          "SELECT file_path, status FROM import_file WHERE file_path >= ? AND file_path < ?;") != RDB_OK ||
      statement->BindText(0, folder) != RDB_OK || statement->BindText(1, end) != RDB_OK ||
      statement->Execute() != RDB_OK)
    return false;
  int rc = statement->Fetch();
  for (; rc == RDB_ROW; rc = statement->Fetch()) {
    std::string path;
    int status = IMPORT_STATUS_NONE;
    if (statement->GetText(0, path) != RDB_OK || statement->GetInt(1, status) != RDB_OK) break;
    statuses[path] = status;
  }
  // A read that ended early (a failed step or value) tells nothing: the scan asks path by path.
  if (rc != RDB_OK) statuses.clear();
  return rc == RDB_OK;
}

bool CVTImportList::HasImportedRowFor(const std::string& copyPath) {
  // A list that cannot answer claims the copy: the caller then keeps to the plain outcome.
  if (!connection_) return true;
  auto statement = connection_->CreateStatement();
  int count = 1;
  if (!statement ||
      statement->Prepare("SELECT COUNT(*) FROM import_file WHERE copy_path = ? AND status = ?;") != RDB_OK ||
      statement->BindText(0, copyPath) != RDB_OK || statement->BindInt(1, IMPORT_STATUS_IMPORTED) != RDB_OK ||
      statement->Execute() != RDB_OK || statement->Fetch() != RDB_ROW ||
      statement->GetInt(0, count) != RDB_OK)
    return true;
  return count > 0;
}

bool CVTImportList::InsertFile(const std::string& path, const std::string& copyPath, int status) {
  if (!connection_) return false;
  // A path listed already keeps its row; any other failure is the caller's to tell.
  const int rc = WriteFileRow(kInsertRow, path, copyPath, status);
  return rc == RDB_OK || rc == RDB_CONSTRAINT;
}

int CVTImportList::WriteFileRow(const char* sql, const std::string& path, const std::string& copyPath,
                                int status) {
  // The worker books every file it meets with one of these two statements: each is made once a
  // connection and run again, as making it costs more than the row it writes.
  assert(sql == kInsertRow || sql == kUpdateRow);
  std::unique_ptr<CRDBStatement>& statement = sql == kInsertRow ? insertRow_ : updateRow_;
  if (!statement) {
    auto made = connection_->CreateStatement();
    if (!made) return RDB_ERROR;
    if (const int prepared = made->Prepare(sql); prepared != RDB_OK) return prepared;
    made->BindsAllOnEveryRun();
    statement = std::move(made);
  }
  int rc = statement->BindInt(0, status);
  if (rc == RDB_OK) rc = statement->BindText(1, copyPath);
  if (rc == RDB_OK) rc = statement->BindText(2, path);
  if (rc == RDB_OK) rc = statement->Execute();
  // Reset at once, whatever the outcome: a kept statement left stepped would hold the list's
  // transaction state past this write.
  statement->Reset();
  return rc;
}

// A write of several statements is all or nothing in a savepoint: alone it is a transaction of
// its own, and among bookings (BeginBookings) it joins their one commit.
bool CVTImportList::BeginWrite() {
  return connection_->Execute(std::string("SAVEPOINT ") + kWriteSavepoint + ";") == RDB_OK;
}

bool CVTImportList::EndTransaction(bool commit) {
  if (commit && connection_->Execute(std::string("RELEASE ") + kWriteSavepoint + ";") == RDB_OK) return true;
  if (connection_->Execute(std::string("ROLLBACK TO ") + kWriteSavepoint + ";") != RDB_OK ||
      connection_->Execute(std::string("RELEASE ") + kWriteSavepoint + ";") != RDB_OK) {
    // The engine gave up the transaction (among bookings, theirs): nothing of it stands.
    connection_->Rollback();
    bookingsLost_ = bookings_;
  }
  return false;
}

// The worker's bookings follow the index's durable commits of their files, and a cut that takes
// them back before their commit loses nothing the next run does not make again: it meets each of
// those files stored already with no row booking it imported, and books it then
// (CVTImportManager::ImportOneFile), its conversion with it; an outcome of another kind is found
// again the same way. The worker makes one such commit for the groups of a second, not one a group.
// The commit itself is as durable as every other: one that left its journal's end unsynced would
// leave the journal on disk, whole and valid, and a cut in the middle of the next commit's journal
// could mix the two into a partial rollback of a commit made long before, a damaged list.
bool CVTImportList::BeginBookings() {
  if (!connection_ || bookings_) return false;
  if (connection_->BeginTransaction() != RDB_OK) return false;
  bookings_ = true;
  bookingsLost_ = false;
  return true;
}

bool CVTImportList::EndBookings() {
  if (!bookings_) return false;
  bookings_ = false;
  const bool committed = !bookingsLost_ && connection_->Commit() == RDB_OK;
  if (!committed) connection_->Rollback();
  return committed;
}

bool CVTImportList::UpdateFile(const std::string& path, const std::string& copyPath, int status) {
  if (!connection_) return false;
  if (!BeginWrite()) return false;
  return EndTransaction(WriteFileRow(kUpdateRow, path, copyPath, status) == RDB_OK);
}

bool CVTImportList::BookImportedPendingConversion(bool newRow, const std::string& path,
                                                  const std::string& copyPath, const std::string& folder,
                                                  int convertMode) {
  if (!connection_) return false;
  if (!BeginWrite()) return false;
  bool ok = WriteFileRow(newRow ? kInsertRow : kUpdateRow, path, copyPath, IMPORT_STATUS_IMPORTED) == RDB_OK;
  auto mark = connection_->CreateStatement();
  ok = ok && mark && mark->Prepare("INSERT OR REPLACE INTO pending_conversion VALUES(?,?,?);") == RDB_OK &&
       mark->BindText(0, path) == RDB_OK && mark->BindText(1, folder) == RDB_OK &&
       mark->BindInt(2, convertMode) == RDB_OK && mark->Execute() == RDB_OK;
  mark.reset();
  return EndTransaction(ok);
}

bool CVTImportList::BookRefusal(bool newRow, const std::string& path, int status,
                                const vt::FileStamp& stamp) {
  if (!connection_) return false;
  if (!BeginWrite()) return false;
  // A path listed already (by another writer of the list) has its row updated instead.
  int written = WriteFileRow(newRow ? kInsertRow : kUpdateRow, path, std::string(), status);
  if (written == RDB_CONSTRAINT && newRow) written = WriteFileRow(kUpdateRow, path, std::string(), status);
  bool ok = written == RDB_OK;
  auto row = connection_->CreateStatement();
  ok = ok && row &&
       row->Prepare(
           "INSERT OR REPLACE INTO vt_refused_file (file_path, size, modified, changed, device, inode) "
           "VALUES(?,?,?,?,?,?);") == RDB_OK &&
       row->BindText(0, path) == RDB_OK && row->BindInt64(1, int64_t(stamp.size)) == RDB_OK &&
       row->BindInt64(2, stamp.modifiedNs) == RDB_OK && row->BindInt64(3, stamp.changedNs) == RDB_OK &&
       row->BindInt64(4, int64_t(stamp.device)) == RDB_OK &&
       row->BindInt64(5, int64_t(stamp.inode)) == RDB_OK && row->Execute() == RDB_OK;
  row.reset();
  return EndTransaction(ok);
}

std::optional<vt::FileStamp> CVTImportList::GetRefusedStamp(const std::string& path) {
  if (!connection_) return std::nullopt;
  auto statement = connection_->CreateStatement();
  // A row booked by an older list lacks the later fields: no whole stamp.
  int64_t size = 0, modified = 0, changed = 0, device = 0, inode = 0;
  if (!statement ||
      statement->Prepare(
          "SELECT size, modified, changed, device, inode FROM vt_refused_file WHERE file_path = ? "
          "AND changed IS NOT NULL AND device IS NOT NULL AND inode IS NOT NULL;") != RDB_OK ||
      statement->BindText(0, path) != RDB_OK || statement->Execute() != RDB_OK ||
      statement->Fetch() != RDB_ROW || statement->GetInt64(0, size) != RDB_OK ||
      statement->GetInt64(1, modified) != RDB_OK || statement->GetInt64(2, changed) != RDB_OK ||
      statement->GetInt64(3, device) != RDB_OK || statement->GetInt64(4, inode) != RDB_OK)
    return std::nullopt;
  vt::FileStamp stamp;
  stamp.size = uint64_t(size);
  stamp.modifiedNs = modified;
  stamp.changedNs = changed;
  stamp.device = uint64_t(device);
  stamp.inode = uint64_t(inode);
  return stamp;
}

std::vector<vt::SPendingConversion> CVTImportList::GetPendingConversions() {
  std::vector<vt::SPendingConversion> pending;
  if (!connection_) return pending;
  auto statement = connection_->CreateStatement();
  if (!statement ||
      statement->Prepare("SELECT file_path, folder, convert_mode FROM pending_conversion ORDER BY rowid;") !=
          RDB_OK ||
      statement->Execute() != RDB_OK)
    return pending;
  while (statement->Fetch() == RDB_ROW) {
    vt::SPendingConversion p;
    if (statement->GetText(0, p.path) == RDB_OK && statement->GetText(1, p.folder) == RDB_OK &&
        statement->GetInt(2, p.convertMode) == RDB_OK)
      pending.push_back(std::move(p));
  }
  return pending;
}

bool CVTImportList::EndPendingConversion(const std::string& path) {
  if (!connection_) return false;
  auto statement = connection_->CreateStatement();
  return statement && statement->Prepare("DELETE FROM pending_conversion WHERE file_path = ?;") == RDB_OK &&
         statement->BindText(0, path) == RDB_OK && statement->Execute() == RDB_OK;
}

bool CVTImportList::SetStatusByCopyPath(const std::string& copyPath, int status) {
  if (!connection_) return false;
  if (!BeginWrite()) return false;
  auto statement = connection_->CreateStatement();
  bool ok = statement && statement->Prepare("UPDATE import_file SET status=? WHERE copy_path=?;") == RDB_OK &&
            statement->BindInt(0, status) == RDB_OK && statement->BindText(1, copyPath) == RDB_OK &&
            statement->Execute() == RDB_OK;
  statement.reset();
  return EndTransaction(ok);
}

bool CVTImportList::SetDeletedStatus(const std::string& copyPath) {
  return SetStatusByCopyPath(copyPath, IMPORT_STATUS_DELETED);
}

bool CVTImportList::SetTrashedStatus(const std::string& copyPath) {
  return SetStatusByCopyPath(copyPath, IMPORT_STATUS_IN_TRASH);
}

bool CVTImportList::SetRestoredStatus(const std::string& copyPath) {
  return SetStatusByCopyPath(copyPath, IMPORT_STATUS_IMPORTED);
}

int CVTImportListManager::Open(const std::string& path) {
  setAside_.clear();
  list_ = std::make_unique<CVTImportList>();
  if (int rc = list_->Create(path); rc != 0) return rc;
  bool notOurs = false;
  if (list_->Open(path, &notOurs) == 0 || !notOurs) return 0;

  // Beyond use: keep it for inspection under a name of its own (its journal with it, which
  // must never be played into the new list) and start an empty list.
  list_->Close();
  for (int n = 1; n < 10000; ++n) {
    std::string aside = path + ".damaged-" + std::to_string(n);
    if (vt::PathExists(aside) || vt::PathExists(aside + "-journal")) continue;
    if (!vt::RenameNoReplace(path, aside)) break;
    if (vt::PathExists(path + "-journal")) vt::RenameNoReplace(path + "-journal", aside + "-journal");
    setAside_ = aside;
    break;
  }
  if (setAside_.empty()) return 0;  // left as it is: every path counts as never listed
  if (int rc = list_->Create(path); rc != 0) return rc;
  list_->Open(path);
  return 0;
}
