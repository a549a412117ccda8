// CSearchConditionStore: saved search conditions (see CSearchConditionStore.h).
#include "store/CSearchConditionStore.h"

#include "platform/base/Paths.h"
#include "store/DatabaseCreation.h"
#include "store/StoreClock.h"

namespace {

// Column order matters: Insert binds name at 0, save_time at 1 and BindValues' ten values from 2,
// and Get reads columns by position. condition_id gets no binding, so it stays null and the engine
// assigns the next id to the row.
constexpr const char* kCreateTable =
    "CREATE TABLE condition (name TEXT NOT NULL UNIQUE, save_time INTEGER NOT NULL, list_kind INTEGER, inst_serial_no TEXT, time_condition INTEGER, from_time INTEGER, to_time INTEGER, relative_value INTEGER, relative_unit INTEGER, string_target INTEGER, target_string TEXT, alarm_kind INTEGER, condition_id INTEGER PRIMARY KEY AUTOINCREMENT) ;";

}  // namespace

CSearchConditionStore::CSearchConditionStore() = default;

// The connection is dropped on destruction, so a store going out of scope releases its file.
CSearchConditionStore::~CSearchConditionStore() { Close(); }

// An existing file also counts as success; Open then checks that the file really holds the
// condition table.
bool CSearchConditionStore::Create(const std::string& path) {
  const int rc = CreateDatabaseWithSchema(path, {kCreateTable});
  return rc == RDB_OK || rc == RDB_FILE_EXISTS;
}

bool CSearchConditionStore::Open(const std::string& path) {
  // Closing first means a failed open leaves the store closed, not still on the previous file.
  Close();
  auto connection = NewRDBConnection(kDbmsSQLite);
  if (!connection || connection->Open(path) != RDB_OK) return false;
  auto st = connection->CreateStatement();
  int count = 0;
  // Exactly one object named condition must exist; otherwise false is returned and the local
  // connection is destroyed unopened for the store.
  if (!st || st->Prepare("SELECT count(*) FROM sqlite_master WHERE name = 'condition';") != RDB_OK ||
      st->Execute() != RDB_OK || st->Fetch() != RDB_ROW || st->GetInt(0, count) != RDB_OK || count != 1)
    return false;
  // The statement is finalized while its connection is still held here, before the store takes the
  // connection over.
  st.reset();
  connection_ = std::move(connection);
  return true;
}

bool CSearchConditionStore::OpenInFolder(const std::string& folder) {
  if (folder.empty()) return false;
  const std::string path = vt::JoinPath(folder, kSearchConditionFileName);
  // Create runs first, so a folder without the file gets a new, empty one.
  return Create(path) && Open(path);
}

void CSearchConditionStore::Close() { connection_.reset(); }

// Binds the ten values list_kind through alarm_kind at first..first+9 and stops at the first
// failed binding. Insert passes 2, putting alarmKind at 11; Update passes 1, putting alarmKind at
// 10.
bool CSearchConditionStore::BindValues(CRDBStatement& st, int first, int listKind,
                                       const std::string& serialNo, int timeCondition, int64_t fromTime,
                                       int64_t toTime, int relativeValue, int relativeUnit, int stringTarget,
                                       const std::string& targetString, int alarmKind) {
  return st.BindInt(first, listKind) == RDB_OK && st.BindText(first + 1, serialNo) == RDB_OK &&
         st.BindInt(first + 2, timeCondition) == RDB_OK && st.BindInt64(first + 3, fromTime) == RDB_OK &&
         st.BindInt64(first + 4, toTime) == RDB_OK && st.BindInt(first + 5, relativeValue) == RDB_OK &&
         st.BindInt(first + 6, relativeUnit) == RDB_OK && st.BindInt(first + 7, stringTarget) == RDB_OK &&
         st.BindText(first + 8, targetString) == RDB_OK && st.BindInt(first + 9, alarmKind) == RDB_OK;
}

// Runs one statement in a transaction of its own; on any failure it rolls back, and systemError_
// holds the system's error behind the failing call (0 when none).
bool CSearchConditionStore::Write(const char* sql, const std::function<bool(CRDBStatement&)>& bind) {
  // A BEGIN that fails (a transaction left open) must not let this write join, and then commit
  // or roll back, a transaction that is not its own.
  systemError_ = 0;
  if (!connection_) return false;
  if (connection_->BeginTransaction() != RDB_OK) {
    systemError_ = connection_->GetSystemError();
    return false;
  }
  auto st = connection_->CreateStatement();
  if (st && st->Prepare(sql) == RDB_OK && bind(*st) && st->Execute() == RDB_OK) {
    // The statement is finalized before the commit, so none of this write's statements remains
    // open when the transaction ends.
    st.reset();
    if (connection_->Commit() == RDB_OK) return true;
  }
  // Taken before the rollback, whose own calls may fail for another reason.
  systemError_ = connection_->GetSystemError();
  st.reset();
  // The rollback's result is ignored; the write has failed either way.
  connection_->Rollback();
  return false;
}

bool CSearchConditionStore::Exists(const std::string& name) {
  if (!connection_) return false;
  auto st = connection_->CreateStatement();
  int count = 0;
  // name is UNIQUE, so the count is 0 or 1.
  return st && st->Prepare("SELECT count(*) FROM condition WHERE name=? ;") == RDB_OK &&
         st->BindText(0, name) == RDB_OK && st->Execute() == RDB_OK && st->Fetch() == RDB_ROW &&
         st->GetInt(0, count) == RDB_OK && count == 1;
}

bool CSearchConditionStore::Insert(int64_t fromTime, const std::string& name, int listKind,
                                   const std::string& serialNo, int timeCondition, int64_t toTime,
                                   int relativeValue, int relativeUnit, int stringTarget,
                                   const std::string& targetString, int alarmKind) {
  return Write("INSERT INTO condition VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?);", [&](CRDBStatement& st) {
    // save_time is the tick time of this write, not a value from the caller.
    return st.BindText(0, name) == RDB_OK && st.BindInt64(1, CurrentTickTime().ticks) == RDB_OK &&
           BindValues(st, 2, listKind, serialNo, timeCondition, fromTime, toTime, relativeValue, relativeUnit,
                      stringTarget, targetString, alarmKind);
  });
}

bool CSearchConditionStore::Update(int64_t fromTime, const std::string& name, int listKind,
                                   const std::string& serialNo, int timeCondition, int64_t toTime,
                                   int relativeValue, int relativeUnit, int stringTarget,
                                   const std::string& targetString, int alarmKind) {
  return Write(
      "UPDATE condition SET save_time=?, list_kind=?, inst_serial_no=?, time_condition=?, from_time=?, to_time=?, relative_value=?, relative_unit=?, string_target=?, target_string=?, alarm_kind=? WHERE name=? ;",
      [&](CRDBStatement& st) {
        // The eleven SET values take indexes 0 to 10, so the WHERE name comes last at 11.
        return st.BindInt64(0, CurrentTickTime().ticks) == RDB_OK &&
               BindValues(st, 1, listKind, serialNo, timeCondition, fromTime, toTime, relativeValue,
                          relativeUnit, stringTarget, targetString, alarmKind) &&
               st.BindText(11, name) == RDB_OK;
      });
}

bool CSearchConditionStore::Get(const std::string& name, vt::SSearchCondition& c) {
  systemError_ = 0;
  if (!connection_) return false;
  auto st = connection_->CreateStatement();
  if (!st || st->Prepare("SELECT * FROM condition WHERE name=? ;") != RDB_OK ||
      st->BindText(0, name) != RDB_OK || st->Execute() != RDB_OK) {
    systemError_ = connection_->GetSystemError();
    return false;
  }
  // No row is no failure of a call: the name is not saved (any more).
  if (const int fetched = st->Fetch(); fetched != RDB_ROW) {
    // RDB_OK from Fetch means the query ended without a row; any other result is a failed step.
    if (fetched != RDB_OK) systemError_ = connection_->GetSystemError();
    return false;
  }
  // Index 1 (save_time) and 12 (condition_id) are not read. A failed read here can leave c partly
  // filled.
  return st->GetInt(2, c.listKind) == RDB_OK && st->GetText(3, c.serialNo) == RDB_OK &&
         st->GetInt(4, c.timeCondition) == RDB_OK && st->GetInt64(5, c.fromTime) == RDB_OK &&
         st->GetInt64(6, c.toTime) == RDB_OK && st->GetInt(7, c.relativeValue) == RDB_OK &&
         st->GetInt(8, c.relativeUnit) == RDB_OK && st->GetInt(9, c.stringTarget) == RDB_OK &&
         st->GetText(10, c.targetString) == RDB_OK && st->GetInt(11, c.alarmKind) == RDB_OK;
}

bool CSearchConditionStore::Delete(const std::string& name) {
  // A name that is not saved deletes no row, yet Execute succeeds, so true is returned.
  return Write("DELETE FROM condition  WHERE name=? ;",
               [&](CRDBStatement& st) { return st.BindText(0, name) == RDB_OK; });
}

// Unlike Write, this runs without a transaction of its own and sets no systemError_. A missing
// oldName fails at Fetch; a newName already saved breaks UNIQUE and fails at Execute.
bool CSearchConditionStore::Rename(const std::string& oldName, const std::string& newName) {
  if (!connection_) return false;
  auto st = connection_->CreateStatement();
  int64_t id = 0;
  if (!st || st->Prepare("SELECT condition_id FROM condition WHERE name = ? ;") != RDB_OK ||
      st->BindText(0, oldName) != RDB_OK || st->Execute() != RDB_OK || st->Fetch() != RDB_ROW ||
      st->GetInt64(0, id) != RDB_OK)
    return false;
  // The SQLite statement refuses Prepare while it still holds one, so the lookup is finalized
  // before the same object prepares the update.
  st->Finalize();
  return st->Prepare("UPDATE condition SET name = ? WHERE condition_id = ? ;") == RDB_OK &&
         st->BindText(0, newName) == RDB_OK && st->BindInt64(1, id) == RDB_OK && st->Execute() == RDB_OK;
}
