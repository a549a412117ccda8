// The SQLite connection of the database wrapper.
//
// Opening installs the data-file header VFS first (DataFileVfs.h), so every database we open or
// create carries our header and a standard engine file is refused as not a database. Every
// connection gets a busy time-out, because the user interface and the import worker hold
// separate connections to one index and a writer's commit briefly excludes readers.
//
// A statement its owner finalizes is kept, reset and unbound, for the next statement of the same
// text on the connection: the import prepares the same few dozen texts for every file, and
// preparing them again cost as much as a fifth of importing a small file. The engine compiles a
// kept statement again by itself when the schema changed.
//
// A full disk, an I/O error or a lack of memory may make the engine roll back the whole open
// transaction by itself, and every later statement would then run, and stay, in a transaction
// of its own. So a failed statement that leaves the connection outside the transaction it was in
// marks the transaction lost: from then on every statement and the commit are refused (with
// the error that lost it) until the owner's rollback, which ends the mark. A failed transaction
// thus leaves the database exactly as before it began, whatever the caller ignored.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "store/CRDBConnection.h"

struct sqlite3;
struct sqlite3_stmt;

// Default busy time-out of every new connection, in milliseconds.
inline constexpr int kDefaultBusyTimeoutMs = 5000;

class CRDBSQLiteConnection : public CRDBConnection {
 public:
  CRDBSQLiteConnection() = default;
  ~CRDBSQLiteConnection() override;
  CRDBSQLiteConnection(const CRDBSQLiteConnection&) = delete;
  CRDBSQLiteConnection& operator=(const CRDBSQLiteConnection&) = delete;

  int Create(const std::string& path) override;
  int Open(const std::string& path) override;
  int Close() override;
  int Execute(const std::string& sql) override;
  int BeginTransaction() override;
  int Commit() override;
  int Rollback() override;
  std::unique_ptr<CRDBStatement> CreateStatement() override;
  void GetDbmsName(std::string& name) override;
  int Interrupt() override;
  int64_t GetLastInsertRowId() override;
  int GetChanges() override;
  int64_t GetTotalChanges() override;
  int GetSystemError() override { return systemError_; }
  void ClearSystemError() override { systemError_ = 0; }
  // flags: the engine's open flags (SQLITE_OPEN_READWRITE, SQLITE_OPEN_CREATE, ...).
  virtual int OpenWithFlags(const std::string& path, int flags);

  // The busy time-out of this connection, applied now when open and at every later open.
  void SetBusyTimeout(int milliseconds);
  sqlite3* Handle() const { return handle_; }

  // A step or text that failed with engine result engineResult, run while the connection was
  // (wasInTransaction) inside a transaction: marks the transaction lost when the engine left it.
  void NoteFailure(bool wasInTransaction, int engineResult);
  // Keeps the system's error behind a failed engine result (GetSystemError); a result the file
  // system had no part in keeps 0.
  void NoteSystemError(int engineResult);
  // A failure of our own (a test's failed step) with the system's error it stands for.
  void SetSystemError(int error) { systemError_ = error; }
  // Whether the engine has an open transaction on this connection.
  bool InTransaction() const;
  // The result every statement is refused with while a lost transaction awaits its rollback;
  // RDB_OK when none does.
  int LostTransactionResult() const { return lostResult_; }

  // The statements kept for their texts. Shared with the statements, so that one finalized after
  // its connection is gone (or closed) is finalized, never kept.
  struct KeptStatements {
    using Entries = std::unordered_multimap<std::string, sqlite3_stmt*>;
    // A statement with its text. Its owner carries it between uses, so that taking and keeping it
    // again copies no text and allocates nothing.
    using Entry = Entries::node_type;
    // A kept statement of this text, now owned by the caller; empty when none is kept.
    Entry Take(const std::string& sql);
    // The entry of a statement just prepared from sql.
    static Entry NewEntry(const std::string& sql, sqlite3_stmt* statement);
    // Takes over a statement its owner is done with: kept for its text when it belongs to the
    // open database and there is room, finalized otherwise.
    void Keep(Entry entry);
    size_t Count();

    static constexpr size_t kMax = 64;
    std::mutex mutex;           // statements are made and finalized on the threads that use them
    sqlite3* handle = nullptr;  // the open database; null while closed
    Entries statements;
  };
  const std::shared_ptr<KeptStatements>& Kept() const { return kept_; }

 private:
  sqlite3* handle_ = nullptr;
  std::shared_ptr<KeptStatements> kept_ = std::make_shared<KeptStatements>();
  int encoding_ = 0;  // 0 UTF-8, 1 UTF-16: takes effect only on a new, empty file
  int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
  // Set when the engine rolled back a transaction by itself; cleared by Rollback, Close and Open.
  int lostResult_ = RDB_OK;
  int systemError_ = 0;  // GetSystemError
};

// The engine's result code as an RDB_RESULT.
int MapSQLiteResult(int engineResult);
// The same for a call made while the count of failed database reads (DataFileVfs.h) stood at
// readFailuresBefore: a failure of a call during which a read failed is an I/O error, whatever
// the engine made of the bytes it did not get.
int MapSQLiteResultAfterReads(int engineResult, uint64_t readFailuresBefore);
