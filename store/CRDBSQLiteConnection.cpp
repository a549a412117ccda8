// The SQLite connection of the database wrapper (see CRDBSQLiteConnection.h).
#include "store/CRDBSQLiteConnection.h"

#include <cerrno>
#include <string_view>

#include <sqlite3.h>

#include "platform/base/FileSystem.h"
#include "store/CRDBSQLiteStatement.h"
#include "store/DataFileVfs.h"

int MapSQLiteResult(int engineResult) {
  switch (engineResult & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
      return RDB_OK;
    case SQLITE_ROW:
      return RDB_ROW;
    case SQLITE_ABORT:
    case SQLITE_INTERRUPT:
      return RDB_INTERRUPTED;
    case SQLITE_BUSY:
      return RDB_BUSY;
    case SQLITE_NOMEM:
      return RDB_NO_MEMORY;
    case SQLITE_IOERR:
      return RDB_IO_ERROR;
    case SQLITE_MISUSE:
      return RDB_MISUSE;
    case SQLITE_CONSTRAINT:
      return RDB_CONSTRAINT;
    case SQLITE_NOTADB:
      return RDB_NOT_A_DATABASE;
    case SQLITE_CANTOPEN:
      return RDB_CANNOT_OPEN;
    default:
      return RDB_ERROR;
  }
}

namespace {

// The system's error behind a failed engine result on handle: a full disk is told by its result
// alone; an I/O error or a file that could not be opened by the error the engine kept of it, or,
// where it kept none (a write that failed at a commit), by the last failed call on a database
// file of this thread.
int SystemErrorOf(sqlite3* handle, int engineResult) {
  switch (engineResult & 0xFF) {
    case SQLITE_FULL:
      return ENOSPC;
    // The engine opens a file it cannot open for writing read-only, and says only "read-only" at
    // the first write: why is the error of that open (a file system mounted read-only, a file
    // not this user's to write).
    case SQLITE_READONLY:
      if (const char* file = sqlite3_db_filename(handle, "main"); file && *file)
        return vtstore::ReadOnlyOpenError(file);
      return 0;
    // Another connection, in this process or another, holds the database for longer than the busy
    // time-out.
    case SQLITE_BUSY:
      return EBUSY;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      if (const int kept = sqlite3_system_errno(handle); kept != 0) return kept;
      return (engineResult & 0xFF) == SQLITE_IOERR ? vtstore::LastDatabaseFileError() : 0;
    default:
      return 0;
  }
}

}  // namespace

int MapSQLiteResultAfterReads(int engineResult, uint64_t readFailuresBefore) {
  const int mapped = MapSQLiteResult(engineResult);
  const bool failed = mapped != RDB_OK && mapped != RDB_ROW;
  return failed && vtstore::FailedDatabaseReads() != readFailuresBefore ? RDB_IO_ERROR : mapped;
}

std::unique_ptr<CRDBConnection> NewRDBConnection(const std::string& dbmsName) {
  if (dbmsName.rfind(kDbmsSQLite, 0) == 0) return std::make_unique<CRDBSQLiteConnection>();
  return nullptr;
}

CRDBSQLiteConnection::~CRDBSQLiteConnection() { Close(); }

int CRDBSQLiteConnection::Create(const std::string& path) {
  if (path.empty()) return RDB_ERROR;
  // A new database only where nothing stands: one whose status cannot be read may hold data.
  if (const vt::Existence e = vt::PathExistence(path); e != vt::Existence::Absent)
    return e == vt::Existence::Present ? RDB_FILE_EXISTS : RDB_ERROR;
  return OpenWithFlags(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

int CRDBSQLiteConnection::Open(const std::string& path) { return OpenWithFlags(path, SQLITE_OPEN_READWRITE); }

int CRDBSQLiteConnection::OpenWithFlags(const std::string& path, int flags) {
  if (path.empty()) return RDB_ERROR;
  if (handle_) return RDB_ALREADY_OPEN;
  vtstore::InstallDataFileVfs();
  sqlite3* handle = nullptr;
  const uint64_t reads = vtstore::FailedDatabaseReads();
  int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
  if (rc != SQLITE_OK) {
    // The engine calls any failed open of the file "cannot open"; one the disk failed is an I/O
    // error, which its callers must not take for a verdict on the file.
    const bool ioError = (rc & 0xFF) == SQLITE_CANTOPEN && handle && sqlite3_system_errno(handle) == EIO;
    systemError_ = handle ? SystemErrorOf(handle, rc) : 0;
    sqlite3_close(handle);
    return ioError ? RDB_IO_ERROR : MapSQLiteResultAfterReads(rc, reads);
  }
  handle_ = handle;
  lostResult_ = RDB_OK;
  systemError_ = 0;
  {
    std::lock_guard<std::mutex> lock(kept_->mutex);
    kept_->handle = handle_;
  }
  sqlite3_busy_timeout(handle_, busyTimeoutMs_);
  // The engine reads the file only when asked; reading the schema makes a file that is no
  // database of ours fail here rather than at the first statement.
  rc = Execute("PRAGMA database_list;");
  if (rc == RDB_OK) rc = Execute("SELECT count(*) FROM sqlite_master;");
  if (rc != RDB_OK) {
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
    return rc;
  }
  Execute(encoding_ == 0 ? "PRAGMA encoding = \"UTF-8\";" : "PRAGMA encoding = \"UTF-16\";");
  // A commit in the rollback journal's default mode ends with the journal's unlink, and that unlink
  // lasts through a power cut only once its folder is synced, which the engine does at EXTRA alone:
  // at FULL a cut just after a save told done brings the journal back, and the next open rolls the
  // save back. So every connection commits durably unless its store chooses its own level after.
  Execute("PRAGMA synchronous = EXTRA;");
  return RDB_OK;
}

int CRDBSQLiteConnection::Close() {
  std::unordered_multimap<std::string, sqlite3_stmt*> kept;
  {
    std::lock_guard<std::mutex> lock(kept_->mutex);
    kept_->handle = nullptr;
    kept.swap(kept_->statements);
  }
  for (auto& entry : kept) sqlite3_finalize(entry.second);
  // A statement still prepared keeps the engine connection alive until it is finalized
  // (close_v2), so closing never leaks the connection nor pulls it from under a statement.
  int rc = sqlite3_close_v2(handle_);
  handle_ = nullptr;
  lostResult_ = RDB_OK;
  return MapSQLiteResult(rc);
}

namespace {

// Whether sql is one statement that begins, ends or marks a transaction. An import runs the same
// few of them for every file (its savepoint, its release) and every group (begin, commit): they
// are kept prepared like any statement. They act when they run; a pragma acts when it is
// prepared, so a kept one would do nothing the next time, and other texts are never kept.
bool IsKeptTransactionText(const std::string& sql) {
  if (sql.empty() || sql.back() != ';' || sql.find(';') != sql.size() - 1) return false;
  for (std::string_view verb : {"BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT ", "RELEASE "})
    if (sql.compare(0, verb.size(), verb) == 0) return true;
  return false;
}

}  // namespace

int CRDBSQLiteConnection::Execute(const std::string& sql) {
  if (!handle_) return RDB_ERROR;
  if (lostResult_ != RDB_OK) return lostResult_;
  const bool wasInTransaction = InTransaction();
  const uint64_t reads = vtstore::FailedDatabaseReads();
  int rc = SQLITE_OK;
  if (IsKeptTransactionText(sql)) {
    KeptStatements::Entry entry = kept_->Take(sql);
    if (entry.empty()) {
      sqlite3_stmt* statement = nullptr;
      rc = sqlite3_prepare_v2(handle_, sql.data(), int(sql.size()), &statement, nullptr);
      if (statement) entry = KeptStatements::NewEntry(sql, statement);
    }
    if (rc == SQLITE_OK && !entry.empty()) {
      while ((rc = sqlite3_step(entry.mapped())) == SQLITE_ROW) {
      }
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    // Reset at once (a statement left running would hold the transaction's locks).
    kept_->Keep(std::move(entry));
  } else {
    char* error = nullptr;
    rc = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &error);
    sqlite3_free(error);
  }
  NoteFailure(wasInTransaction, rc);
  return MapSQLiteResultAfterReads(rc, reads);
}

void CRDBSQLiteConnection::NoteSystemError(int engineResult) {
  const int primary = engineResult & 0xFF;
  if (primary == SQLITE_OK || primary == SQLITE_DONE || primary == SQLITE_ROW || !handle_) return;
  systemError_ = SystemErrorOf(handle_, engineResult);
}

void CRDBSQLiteConnection::NoteFailure(bool wasInTransaction, int engineResult) {
  const int primary = engineResult & 0xFF;
  if (primary == SQLITE_OK || primary == SQLITE_DONE || primary == SQLITE_ROW) return;
  NoteSystemError(engineResult);
  if (!wasInTransaction || !handle_ || InTransaction()) return;
  const int mapped = MapSQLiteResult(engineResult);
  lostResult_ = mapped != RDB_OK ? mapped : RDB_ERROR;
}

bool CRDBSQLiteConnection::InTransaction() const { return handle_ && sqlite3_get_autocommit(handle_) == 0; }

int CRDBSQLiteConnection::BeginTransaction() { return handle_ ? Execute("BEGIN;") : RDB_ERROR; }
int CRDBSQLiteConnection::Commit() { return handle_ ? Execute("COMMIT;") : RDB_ERROR; }

int CRDBSQLiteConnection::Rollback() {
  if (!handle_) return RDB_ERROR;
  // The engine undid a lost transaction already: there is nothing left to roll back.
  if (lostResult_ != RDB_OK) {
    lostResult_ = RDB_OK;
    if (!InTransaction()) return RDB_OK;
  }
  return Execute("ROLLBACK;");
}

std::unique_ptr<CRDBStatement> CRDBSQLiteConnection::CreateStatement() {
  if (!handle_) return nullptr;
  return std::make_unique<CRDBSQLiteStatement>(this);
}

void CRDBSQLiteConnection::GetDbmsName(std::string& name) { name = kDbmsSQLite; }

int CRDBSQLiteConnection::Interrupt() {
  if (!handle_) return RDB_ERROR;
  sqlite3_interrupt(handle_);
  return RDB_OK;
}

int64_t CRDBSQLiteConnection::GetLastInsertRowId() {
  return handle_ ? sqlite3_last_insert_rowid(handle_) : 0;
}

int CRDBSQLiteConnection::GetChanges() { return handle_ ? sqlite3_changes(handle_) : 0; }

int64_t CRDBSQLiteConnection::GetTotalChanges() { return handle_ ? sqlite3_total_changes64(handle_) : -1; }

void CRDBSQLiteConnection::SetBusyTimeout(int milliseconds) {
  busyTimeoutMs_ = milliseconds;
  if (handle_) sqlite3_busy_timeout(handle_, milliseconds);
}

CRDBSQLiteConnection::KeptStatements::Entry CRDBSQLiteConnection::KeptStatements::Take(
    const std::string& sql) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = statements.find(sql);
  return it == statements.end() ? Entry() : statements.extract(it);
}

CRDBSQLiteConnection::KeptStatements::Entry CRDBSQLiteConnection::KeptStatements::NewEntry(
    const std::string& sql, sqlite3_stmt* statement) {
  Entries one;
  return one.extract(one.emplace(sql, statement));
}

void CRDBSQLiteConnection::KeptStatements::Keep(Entry entry) {
  if (entry.empty()) return;
  sqlite3_stmt* statement = entry.mapped();
  // Reset ends the statement's reading or writing, as finalizing would; its outcome was the
  // owner's to see.
  sqlite3_reset(statement);
  // A statement without parameters (a transaction's text) has no bindings to clear.
  if (sqlite3_bind_parameter_count(statement) > 0) sqlite3_clear_bindings(statement);
  {
    std::lock_guard<std::mutex> lock(mutex);
    // A statement of a database closed since (or of one opened after it) is not kept.
    if (handle && sqlite3_db_handle(statement) == handle && statements.size() < kMax) {
      statements.insert(std::move(entry));
      return;
    }
  }
  sqlite3_finalize(statement);
}

size_t CRDBSQLiteConnection::KeptStatements::Count() {
  std::lock_guard<std::mutex> lock(mutex);
  return statements.size();
}
