// The indexes of our own in the index database (IndexSchema.cpp): an index made before them gets
// them when its storage is opened; one that cannot take them then still works; and every
// question the import, the move to the deleted data and the rebuild ask per file is answered
// through an index, never by reading a whole table or sorting one (EXPLAIN QUERY PLAN), so that
// the cost of a file does not grow with the storage or the recording.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImportTestSupport.h"
#include "store/CRDBConnection.h"
#include "store/CRDBSQLiteConnection.h"
#include "store/CVTImportList.h"
#include "store/ImportQueries.h"
#include "store/IndexSchema.h"
#include "store/MoveQueries.h"

namespace {

using store_test::ImportFixture;

class OwnIndexesTest : public ImportFixture {
 protected:
  std::string OwnIndexCount() { return Query(IndexSchemaOwnIndexQuery()); }

  void DropOwnIndexes() {
    for (const char* name :
         {"vt_idx_batch_recording", "vt_idx_file_batch_start", "vt_idx_file_batch_end", "vt_idx_file_path",
          "vt_idx_trash_recording", "vt_idx_write_group_file", "vt_idx_file_batch_start_time",
          "vt_idx_file_batch_end_time", "vt_idx_file_batch_time_changes", "vt_idx_file_batch_power_failure"})
      Sql(std::string("DROP INDEX ") + name + ";");
    Sql("DROP TABLE vt_file_verdict;");  // as an older program made the index
  }

  std::string Recording(uint32_t id, int64_t start, const std::string& name) {
    recgen::SizedOptions o;
    o.guid.data1 = id;
    o.startDataNo = start;
    o.records = 10;
    o.startSeconds = 1700000000 + start;
    return Newer(name, o);
  }
};

TEST_F(OwnIndexesTest, ANewIndexHasThem) {
  EXPECT_EQ(OwnIndexCount(), std::to_string(IndexSchemaOwnIndexCount()) + "\n");
}

TEST_F(OwnIndexesTest, AnIndexMadeWithoutThemGetsThemWhenOpenedAndKeepsItsRows) {
  ASSERT_EQ(Import(Recording(1, 101, "A.DAE")), STORE_OK);
  storage_.Close();
  DropOwnIndexes();
  ASSERT_EQ(OwnIndexCount(), "0\n");
  const std::string rows = Query("SELECT * FROM file;") + Query("SELECT * FROM continuous_data_info;");

  ASSERT_EQ(storage_.Open(), STORE_OK);
  EXPECT_EQ(OwnIndexCount(), std::to_string(IndexSchemaOwnIndexCount()) + "\n");
  EXPECT_EQ(Query("SELECT * FROM file;") + Query("SELECT * FROM continuous_data_info;"), rows);
  EXPECT_EQ(Query("PRAGMA integrity_check;"), "ok\n");
  // And the import goes on: the next file joins the stored batch.
  ASSERT_EQ(Import(Recording(1, 111, "B.DAE")), STORE_OK);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM continuous_data_info;"), "1\n");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM vt_file_verdict;"), "1\n") << "the new copy's verdict";
}

TEST_F(OwnIndexesTest, AnIndexThatCannotTakeThemStillOpensAndWorks) {
  ASSERT_EQ(Import(Recording(2, 101, "A.DAE")), STORE_OK);
  storage_.Close();
  DropOwnIndexes();
  {
    // Another connection holds the index's write lock: no index can be added now.
    auto holder = NewRDBConnection("SQLite");
    ASSERT_EQ(holder->Open(storage_.GetIndexPath()), RDB_OK);
    ASSERT_EQ(holder->Execute("BEGIN IMMEDIATE;"), RDB_OK);
    storage_.SetBusyTimeout(50);
    ASSERT_EQ(storage_.Open(), STORE_OK);
    std::string status;
    EXPECT_EQ(storage_.GetStatus(status), STORE_OK);
    EXPECT_EQ(status, "OK");
    ASSERT_EQ(holder->Execute("ROLLBACK;"), RDB_OK);
  }
  EXPECT_EQ(OwnIndexCount(), "0\n");
  // Without them the import answers as before.
  ASSERT_EQ(Import(Recording(2, 111, "B.DAE")), STORE_OK);
  std::string copy;
  EXPECT_EQ(Import(Recording(2, 101, "A2.DAE"), &copy), STORE_IMPORTED_ALREADY);
  EXPECT_EQ(copy, "FILES/S5T812345/2023/11/A.DAE");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM continuous_data_info;"), "1\n");
  // The next open adds them.
  storage_.Close();
  ASSERT_EQ(storage_.Open(), STORE_OK);
  EXPECT_EQ(OwnIndexCount(), std::to_string(IndexSchemaOwnIndexCount()) + "\n");
}

TEST_F(OwnIndexesTest, ARebuiltIndexHasThemFromItsFirstFile) {
  ASSERT_EQ(Import(Recording(3, 101, "A.DAE")), STORE_OK);
  ASSERT_EQ(Import(Recording(3, 111, "B.DAE")), STORE_OK);
  // The rebuild indexes every file through the import's questions: the new index has the
  // indexes before its first file, not only from its next open.
  std::vector<std::string> indexed;
  storage_.SetProgress([&](const char* step, const std::string& item) {
    if (std::string(step) == "index") indexed.push_back(item);
  });
  ASSERT_EQ(storage_.RebuildIndex("Main"), STORE_OK);
  EXPECT_EQ(indexed.size(), 2u);
  EXPECT_EQ(OwnIndexCount(), std::to_string(IndexSchemaOwnIndexCount()) + "\n");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM continuous_data_info;"), "1\n");
}

// A statement is kept by its connection for its text, up to a limit: a text made for one file (an id
// written into it) would fill the room, and every statement after it would be prepared anew for
// every file. Moves of files of many batches leave room.
TEST_F(OwnIndexesTest, MovesOfFilesOfManyBatchesLeaveTheKeptStatementsRoom) {
  std::vector<std::string> copies;
  for (uint32_t k = 0; k < 70; ++k) {
    std::string copy;
    ASSERT_EQ(Import(Recording(0x100 + k, 101, "M" + std::to_string(k) + ".DAE"), &copy), STORE_OK);
    copies.push_back(copy);
  }
  // Each file's batch keeps another file, so that the move asks for the batch's latest file.
  for (uint32_t k = 0; k < 70; ++k)
    ASSERT_EQ(Import(Recording(0x100 + k, 111, "N" + std::to_string(k) + ".DAE")), STORE_OK);
  for (const std::string& copy : copies) ASSERT_EQ(storage_.MoveFileToTrash(copy), STORE_OK);
  auto* sqlite = dynamic_cast<CRDBSQLiteConnection*>(storage_.GetConnection());
  ASSERT_NE(sqlite, nullptr);
  EXPECT_LT(sqlite->Kept()->Count(), CRDBSQLiteConnection::KeptStatements::kMax);
}

// How the engine answers a question: the detail lines of its plan.
std::vector<std::string> Plan(CRDBConnection& db, const std::string& sql) {
  std::vector<std::string> lines;
  auto q = db.CreateStatement();
  if (!q || q->Prepare("EXPLAIN QUERY PLAN " + sql) != RDB_OK || q->Execute() != RDB_OK) {
    lines.push_back("cannot prepare");
    return lines;
  }
  while (q->Fetch() == RDB_ROW) {
    std::string detail;
    q->GetText(3, detail);
    lines.push_back(detail);
  }
  return lines;
}

TEST_F(OwnIndexesTest, EveryPerFileQuestionIsAnsweredThroughAnIndex) {
  using namespace import_sql;
  std::vector<std::string> questions = {
      kEarlierCopy, kCandidates, kFirstFile, kTagCount, kStartsUpTo, kEndsFrom, kFirstByStart, kLastByStart,
      kJoinedBatch, kHighestEnd, kFilesNamed,
      // The moves to and from the deleted data and the purge, as the moves ask them (with ids).
      move_sql::kFileRowCount, move_sql::kTrashRowCount, move_sql::kFileRow, move_sql::kBatchFilesLatestFirst,
      move_sql::kDeleteTrashRow};
  for (const char* table : move_sql::kFileTables)
    questions.push_back(move_sql::TableSql(move_sql::kDeleteFileRows, table, 7));
  for (const char* table : move_sql::kBatchTables)
    questions.push_back(move_sql::TableSql(move_sql::kDeleteBatchRows, table, 7));
  for (const char* sql : {move_sql::kSetLatestFile, move_sql::kSetStartTime, move_sql::kSetStopTime,
                          move_sql::kClearStopUser, move_sql::kSetTimeChanges, move_sql::kSetPowerFailure})
    questions.push_back(move_sql::BatchSql(sql, 7, 7));
  auto db = NewRDBConnection("SQLite");
  ASSERT_EQ(db->Open(storage_.GetIndexPath()), RDB_OK);
  for (const std::string& sql : questions) {
    SCOPED_TRACE(sql);
    const std::vector<std::string> plan = Plan(*db, sql);
    ASSERT_FALSE(plan.empty());
    for (const std::string& line : plan) {
      // "SCAN t" reads a whole table (or a whole index); a temporary B-tree sorts all rows.
      EXPECT_NE(line.rfind("SCAN ", 0), 0u) << line;
      EXPECT_EQ(line.find("TEMP B-TREE"), std::string::npos) << line;
      EXPECT_NE(line, "cannot prepare");
    }
  }
}

// What a move to the deleted data asks again of the batch the file leaves: each is answered from
// the few index entries it needs (the first or last of the batch's entries, or the rare files with
// a time change or a power failure), never from every file of the batch, so that moving out a
// long recording costs each file the same.
TEST_F(OwnIndexesTest, TheBatchAFileLeavesIsSummedUpFromItsOwnIndexes) {
  const struct {
    const char* sql;
    const char* index;
  } cases[] = {
      {move_sql::kSetStartTime, "vt_idx_file_batch_start_time"},
      {move_sql::kSetStopTime, "vt_idx_file_batch_end_time"},
      {move_sql::kSetTimeChanges, "vt_idx_file_batch_time_changes"},
      {move_sql::kSetPowerFailure, "vt_idx_file_batch_power_failure"},
  };
  auto db = NewRDBConnection("SQLite");
  ASSERT_EQ(db->Open(storage_.GetIndexPath()), RDB_OK);
  for (const auto& c : cases) {
    const std::string sql = move_sql::BatchSql(c.sql, 7, 7);
    SCOPED_TRACE(sql);
    bool found = false;
    for (const std::string& line : Plan(*db, sql)) found |= line.find(c.index) != std::string::npos;
    EXPECT_TRUE(found) << "not answered through " << c.index;
  }
}

TEST_F(OwnIndexesTest, TheImportListFindsARowByItsCopyPathThroughAnIndex) {
  const std::string path = Path("importlist.db");
  {
    CVTImportList list;
    ASSERT_EQ(list.Create(path), 0);
    ASSERT_EQ(list.Open(path), 0);
    ASSERT_TRUE(list.InsertFile("/src/A.DAE", "FILES/S/2023/11/A.DAE", IMPORT_STATUS_IMPORTED));
  }
  // A list made before the index gets it at its next open.
  {
    auto db = NewRDBConnection("SQLite");
    ASSERT_EQ(db->Open(path), RDB_OK);
    ASSERT_EQ(db->Execute("DROP INDEX vt_idx_import_copy_path;"), RDB_OK);
  }
  CVTImportList list;
  ASSERT_EQ(list.Open(path), 0);
  EXPECT_FALSE(list.HasImportedRowFor("FILES/S/2023/11/B.DAE"));
  EXPECT_TRUE(list.HasImportedRowFor("FILES/S/2023/11/A.DAE"));
  auto db = NewRDBConnection("SQLite");
  ASSERT_EQ(db->Open(path), RDB_OK);
  for (const char* sql : {"SELECT COUNT(*) FROM import_file WHERE copy_path = ? AND status = ?;",
                          "UPDATE import_file SET status=? WHERE copy_path=?;"}) {
    SCOPED_TRACE(sql);
    for (const std::string& line : Plan(*db, sql)) EXPECT_NE(line.rfind("SCAN ", 0), 0u) << line;
  }
}

}  // namespace
