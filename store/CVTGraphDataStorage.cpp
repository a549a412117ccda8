// CVTGraphDataStorage: the saved-graph database (see CVTGraphDataStorage.h).
#include "store/CVTGraphDataStorage.h"

#include <cassert>
#include <iterator>

#include "store/DatabaseCreation.h"
#include "store/StoreClock.h"

namespace {

constexpr const char* kCreateStatements[] = {
    "CREATE TABLE graph_table (graph_name TEXT NOT NULL UNIQUE, edit_time INTEGER NOT NULL, graph_data BLOB NOT NULL, graph_id INTEGER PRIMARY KEY AUTOINCREMENT);",
    "CREATE TABLE group_table (graph_id INTEGER, group_name TEXT);",
    "CREATE TABLE tag_table (graph_id INTEGER, tag_name TEXT, channel_no INTEGER NOT NULL, guid TEXT NOT NULL);",
    // The column type is spelt as the databases in use have it.
    "CREATE TABLE message_table (graph_id INTEGER, message_title TEXT, message_comment TEXT, type INTERGER NOT NULL);",
};

// A transaction that rolls back unless committed. One whose BEGIN failed is none: the change
// must not run, as its statements would commit one by one (or join a transaction left open and
// be rolled back or committed with it), so a failure half-way would keep half a graph.
class Transaction {
 public:
  // done_ starts true when BEGIN fails, so Begun() reports false and the destructor issues no
  // rollback for a transaction that never started.
  explicit Transaction(CRDBConnection* c) : c_(c), done_(c_->BeginTransaction() != RDB_OK) {}
  ~Transaction() {
    // Any exit that has not called Commit, such as an early return false in the methods below,
    // undoes every statement run since BEGIN.
    if (!done_) c_->Rollback();
  }
  bool Begun() const { return !done_; }
  // Call at most once and only after Begun() is true (asserted). done_ is set first so the
  // destructor never rolls back afterwards; a failed COMMIT is rolled back here instead.
  bool Commit() {
    assert(!done_);
    done_ = true;
    if (c_->Commit() == RDB_OK) return true;
    c_->Rollback();
    return false;
  }

 private:
  CRDBConnection* c_;
  bool done_;
};

}  // namespace

// dbmsName_ picks the engine that NewRDBConnection builds in OpenDatabase.
CVTGraphDataStorage::CVTGraphDataStorage() : dbmsName_(kDbmsSQLite) {}

CVTGraphDataStorage::~CVTGraphDataStorage() { Close(); }

// With the connection gone, each query method below finds connection_ null and returns its failure
// value (-1, false or an empty record).
void CVTGraphDataStorage::Close() { connection_.reset(); }

int CVTGraphDataStorage::CreateDatabase(const std::string& path) {
  // The four table statements run in array order; a file that exists already counts as success, so
  // 0 comes back for both cases.
  const int rc = CreateDatabaseWithSchema(path, {std::begin(kCreateStatements), std::end(kCreateStatements)});
  return rc == RDB_OK || rc == RDB_FILE_EXISTS ? 0 : 1;
}

// Replaces any earlier connection; when the engine or the file cannot open, the connection is
// dropped and 1 returned.
int CVTGraphDataStorage::OpenDatabase(const std::string& path) {
  connection_ = NewRDBConnection(dbmsName_);
  if (!connection_ || connection_->Open(path) != RDB_OK) {
    connection_.reset();
    return 1;
  }
  auto st = connection_->CreateStatement();
  if (!st || st->Prepare("select count(*) from sqlite_master where name = 'graph_table';") != RDB_OK ||
      st->Execute() != RDB_OK)
    return 1;
  int count = 0;
  // count(*) is 1 when sqlite_master lists graph_table and 0 when it does not.
  if (st->Fetch() == RDB_ROW && st->GetInt(0, count) == RDB_OK && count != 1) return 1;
  return 0;
}

// graph_name is UNIQUE, so at most one row matches; id stays -1 when none does.
int64_t CVTGraphDataStorage::FindGraphId(const std::string& name) {
  if (!connection_) return -1;
  auto st = connection_->CreateStatement();
  if (!st || st->Prepare("SELECT graph_id FROM graph_table WHERE graph_name = ?;") != RDB_OK ||
      st->BindText(0, name) != RDB_OK || st->Execute() != RDB_OK)
    return -1;
  int64_t id = -1;
  while (st->Fetch() == RDB_ROW) st->GetInt64(0, id);
  return id;
}

int CVTGraphDataStorage::LoadGraph(const std::string& name, GraphConfigurationHolder& holder) {
  std::string blob;
  if (connection_) {
    auto st = connection_->CreateStatement();
    if (st && st->Prepare("SELECT graph_name, graph_data FROM graph_table WHERE graph_name = ?;") == RDB_OK &&
        st->BindText(0, name) == RDB_OK && st->Execute() == RDB_OK) {
      // GetBlob is called twice: first with no buffer to learn the size, then into a buffer of
      // that size. A 120-byte blob gives size 120, a 120-byte string, then the copy. Empty or
      // failed blobs are skipped, leaving blob empty.
      while (st->Fetch() == RDB_ROW) {
        int size = 0;
        if (st->GetBlob(1, nullptr, 0, size) != RDB_OK || size <= 0) continue;
        blob.assign(std::size_t(size), '\0');
        st->GetBlob(1, blob.data(), size, size);
      }
    }
  }
  // Reached on every path, so an unknown name, a failed query or no connection all deserialize an
  // empty string, and 0 is still returned.
  holder = DeserializeGraphConfiguration(blob);
  return 0;
}

// The main row and all side rows are written in one transaction; every false return before Commit
// rolls them back, so no half-saved graph remains.
bool CVTGraphDataStorage::InsertGraph(const std::string& name, const GraphConfigurationHolder& holder) {
  if (!connection_ || !holder) return false;
  const std::string blob = SerializeGraphConfiguration(*holder);
  Transaction transaction(connection_.get());
  if (!transaction.Begun()) return false;
  auto st = connection_->CreateStatement();
  if (!st) return false;
  // graph_id, the fourth parameter, is never bound, so it is NULL and the INTEGER PRIMARY KEY
  // column takes a new id. A name already saved breaks the UNIQUE rule and Execute fails.
  bool ok = st->Prepare("INSERT INTO graph_table VALUES(?,?,?,?);") == RDB_OK &&
            st->BindText(0, name) == RDB_OK && st->BindInt64(1, CurrentTickTime().ticks) == RDB_OK &&
            st->BindBlob(2, blob.data(), int(blob.size())) == RDB_OK && st->Execute() == RDB_OK;
  // The new graph's id becomes the graph_id of every group, tag and message row written next; when
  // ok is false it is not used.
  int64_t id = connection_->GetLastInsertRowId();
  st->Finalize();
  if (!ok || !InsertGroupRows(id, *holder) || !InsertTagRows(id, *holder) || !InsertMessageRows(id, *holder))
    return false;
  return transaction.Commit();
}

// After the blob and edit_time are updated, the three side tables' rows for this id are deleted
// and rewritten from the holder, so they match the new blob.
bool CVTGraphDataStorage::OverwriteGraph(int64_t id, const GraphConfigurationHolder& holder) {
  if (!connection_ || !holder) return false;
  const std::string blob = SerializeGraphConfiguration(*holder);
  Transaction transaction(connection_.get());
  if (!transaction.Begun()) return false;
  auto st = connection_->CreateStatement();
  if (!st) return false;
  bool ok = st->Prepare("UPDATE graph_table SET graph_data=?, edit_time=? WHERE graph_id=?;") == RDB_OK &&
            st->BindBlob(0, blob.data(), int(blob.size())) == RDB_OK &&
            st->BindInt64(1, CurrentTickTime().ticks) == RDB_OK && st->BindInt64(2, id) == RDB_OK &&
            st->Execute() == RDB_OK;
  st->Finalize();
  if (!ok || !DeleteGroupRows(id) || !DeleteTagRows(id) || !DeleteMessageRows(id) ||
      !InsertGroupRows(id, *holder) || !InsertTagRows(id, *holder) || !InsertMessageRows(id, *holder))
    return false;
  return transaction.Commit();
}

// The main row and the three kinds of side rows go in one transaction; a failure in any of the
// four deletes keeps them all.
bool CVTGraphDataStorage::DeleteGraph(int64_t id) {
  if (!connection_) return false;
  Transaction transaction(connection_.get());
  if (!transaction.Begun()) return false;
  if (!RunWithId("DELETE FROM graph_table WHERE graph_id=?;", id) || !DeleteGroupRows(id) ||
      !DeleteTagRows(id) || !DeleteMessageRows(id))
    return false;
  return transaction.Commit();
}

// A name held by another graph breaks the UNIQUE rule, Execute fails and the transaction rolls
// back, leaving the old name.
bool CVTGraphDataStorage::RenameGraph(int64_t id, const std::string& newName) {
  if (!connection_) return false;
  Transaction transaction(connection_.get());
  if (!transaction.Begun()) return false;
  auto st = connection_->CreateStatement();
  if (!st || st->Prepare("UPDATE graph_table SET graph_name=? WHERE graph_id=?;") != RDB_OK ||
      st->BindText(0, newName) != RDB_OK || st->BindInt64(1, id) != RDB_OK || st->Execute() != RDB_OK)
    return false;
  st->Finalize();
  return transaction.Commit();
}

// Used by the deletes: one statement with the id bound at index 0; false when there is no
// connection or any step fails.
bool CVTGraphDataStorage::RunWithId(const char* sql, int64_t id) {
  auto st = connection_ ? connection_->CreateStatement() : nullptr;
  return st && st->Prepare(sql) == RDB_OK && st->BindInt64(0, id) == RDB_OK && st->Execute() == RDB_OK;
}

// One group_table row per group, with a new statement for each; the first failure stops the loop
// and returns false.
bool CVTGraphDataStorage::InsertGroupRows(int64_t id, const SGraphConfiguration& record) {
  for (const SGraphGroup& g : record.groups) {
    auto st = connection_ ? connection_->CreateStatement() : nullptr;
    if (!st || st->Prepare("INSERT INTO group_table VALUES(?,?);") != RDB_OK ||
        st->BindInt64(0, id) != RDB_OK || st->BindText(1, g.Name()) != RDB_OK || st->Execute() != RDB_OK)
      return false;
  }
  return true;
}

// Tags are walked group by group without merging, so a tag listed in two groups gives two
// tag_table rows.
bool CVTGraphDataStorage::InsertTagRows(int64_t id, const SGraphConfiguration& record) {
  for (const SGraphGroup& g : record.groups)
    for (const SGraphTag& t : g.tags) {
      auto st = connection_ ? connection_->CreateStatement() : nullptr;
      if (!st || st->Prepare("INSERT INTO tag_table VALUES(?,?,?,?);") != RDB_OK ||
          st->BindInt64(0, id) != RDB_OK || st->BindText(1, t.TagName()) != RDB_OK ||
          st->BindInt(2, t.ChannelNumber()) != RDB_OK || st->BindText(3, t.BatchGuidText()) != RDB_OK ||
          st->Execute() != RDB_OK)
        return false;
    }
  return true;
}

// Marks of the whole configuration are stored with type 0, marks of a group with type 1. Two
// top-level marks and one group with three marks give five rows: two of type 0, three of type 1.
bool CVTGraphDataStorage::InsertMessageRows(int64_t id, const SGraphConfiguration& record) {
  auto insert = [&](const SGraphMark& m, int type) {
    auto st = connection_ ? connection_->CreateStatement() : nullptr;
    return st && st->Prepare("INSERT INTO message_table VALUES(?,?,?,?);") == RDB_OK &&
           st->BindInt64(0, id) == RDB_OK && st->BindText(1, m.Title()) == RDB_OK &&
           st->BindText(2, m.Comment()) == RDB_OK && st->BindInt(3, type) == RDB_OK &&
           st->Execute() == RDB_OK;
  };
  for (const SGraphMark& m : record.marks)
    if (!insert(m, 0)) return false;
  for (const SGraphGroup& g : record.groups)
    for (const SGraphMark& m : g.marks)
      if (!insert(m, 1)) return false;
  return true;
}

// A graph with no side rows still succeeds, as a DELETE that matches nothing is not an error.
bool CVTGraphDataStorage::DeleteGroupRows(int64_t id) {
  return RunWithId("DELETE FROM group_table WHERE graph_id=?;", id);
}

bool CVTGraphDataStorage::DeleteTagRows(int64_t id) {
  return RunWithId("DELETE FROM tag_table WHERE graph_id=?;", id);
}

bool CVTGraphDataStorage::DeleteMessageRows(int64_t id) {
  return RunWithId("DELETE FROM message_table WHERE graph_id=?;", id);
}
