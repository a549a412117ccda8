// The import's statement pool: a statement given back is the one taken next for its text, reset,
// so that a query left half-read does not hold the database between files.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "store/CRDBSQLiteConnection.h"
#include "store/ImportStatementPool.h"

namespace {

class ImportStatementPoolTest : public store_test::TempRootTest {
 protected:
  void SetUp() override {
    TempRootTest::SetUp();
    path_ = Path("p.db");
    ASSERT_EQ(db_.Create(path_), RDB_OK);
    ASSERT_EQ(
        db_.Execute(
            "CREATE TABLE t (k INTEGER PRIMARY KEY); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);"),
        RDB_OK);
  }
  std::string path_;
  CRDBSQLiteConnection db_;
};

// A text bound without a copy lives only until the statement has run with it. A statement given
// back keeps its bindings (clearing them cost more than a file's other binds), so each run of a
// pool's statement binds every parameter again: the next use reads its own text, and a run that
// would read a binding left from the previous use is stopped in the builds with asserts.
TEST_F(ImportStatementPoolTest, AKeptStatementRunsOnlyOnWhatItsOwnUseBound) {
  static const char kEcho[] = "SELECT ?, ?;";
  ImportStatementPool pool(&db_);
  auto runReads = [](CRDBStatement& q, const std::string& a, const std::string& b) {
    std::string readA, readB;
    return q.Execute() == RDB_OK && q.Fetch() == RDB_ROW && q.GetText(0, readA) == RDB_OK &&
           q.GetText(1, readB) == RDB_OK && readA == a && readB == b;
  };
  std::unique_ptr<CRDBStatement> q = pool.Take(kEcho);
  ASSERT_TRUE(q);
  {
    const std::string first = "a text whose use has ended";
    ASSERT_EQ(q->BindTextUncopied(0, first), RDB_OK);
    ASSERT_EQ(q->BindText(1, "copied"), RDB_OK);
    EXPECT_TRUE(runReads(*q, first, "copied"));
  }
  pool.Give(kEcho, std::move(q));

  q = pool.Take(kEcho);
  ASSERT_TRUE(q);
  const std::string second = "the next file's text";
  ASSERT_EQ(q->BindTextUncopied(0, second), RDB_OK);
  ASSERT_EQ(q->BindText(1, "again"), RDB_OK);
  EXPECT_TRUE(runReads(*q, second, "again"));
  // Run again within the same use, one parameter bound anew: the other is the one left.
#ifndef NDEBUG
  q->Reset();
  ASSERT_EQ(q->BindText(1, "only this one"), RDB_OK);
  EXPECT_DEATH(q->Execute(), "AllBound");
#endif
  pool.Give(kEcho, std::move(q));
}

TEST_F(ImportStatementPoolTest, AStatementGivenBackIsTakenAgainResetAndHoldsNothing) {
  static const char kAll[] = "SELECT k FROM t ORDER BY k;";
  ImportStatementPool pool(&db_);
  std::unique_ptr<CRDBStatement> q = pool.Take(kAll);
  ASSERT_TRUE(q);
  ASSERT_EQ(q->Execute(), RDB_OK);
  ASSERT_EQ(q->Fetch(), RDB_ROW);  // half-read
  CRDBStatement* const first = q.get();
  pool.Give(kAll, std::move(q));
  EXPECT_EQ(pool.Count(), 1u);

  // Given back, the query no longer holds the database: another connection writes at once.
  CRDBSQLiteConnection writer;
  ASSERT_EQ(writer.Open(path_), RDB_OK);
  writer.SetBusyTimeout(0);
  EXPECT_EQ(writer.Execute("INSERT INTO t VALUES (3);"), RDB_OK);
  writer.Close();

  // The same statement again, from its first row, with the row written meanwhile.
  q = pool.Take(kAll);
  ASSERT_EQ(q.get(), first);
  EXPECT_EQ(pool.Count(), 0u);
  ASSERT_EQ(q->Execute(), RDB_OK);
  int rows = 0;
  for (int rc = q->Fetch(); rc == RDB_ROW; rc = q->Fetch()) ++rows;
  EXPECT_EQ(rows, 3);
  // Taken twice at once, a text has two statements; both are kept.
  std::unique_ptr<CRDBStatement> second = pool.Take(kAll);
  ASSERT_TRUE(second);
  EXPECT_NE(second.get(), first);
  pool.Give(kAll, std::move(q));
  pool.Give(kAll, std::move(second));
  EXPECT_EQ(pool.Count(), 2u);
  // A text the engine refuses gives no statement and keeps nothing.
  static const char kBad[] = "SELECT nothing FROM nowhere;";
  EXPECT_FALSE(pool.Take(kBad));
  EXPECT_EQ(pool.Count(), 2u);
}

}  // namespace
