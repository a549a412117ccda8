// The import list: its table, the status of listed and unlisted paths (quotes included), the
// writers, the status changes keyed by copy path, a list that cannot be opened, and a damaged
// list that is set aside and made anew.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "platform/base/DescriptorLock.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/Paths.h"
#include "platform/base/ReadOnlyFile.h"
#include "store/CRDBSQLiteConnection.h"
#include "store/CVTImportList.h"
#include "testing/ChildProcess.h"
#include "testing/FaultPlan.h"
#include "testing/FaultSweep.h"

namespace {

using store_test::Shell;
using store_test::StandardCopy;

class ImportListTest : public store_test::TempRootTest {
 protected:
  std::string Rows() {
    return Shell(StandardCopy(Path("importlist.db")),
                 "SELECT file_path, copy_path, status FROM import_file ORDER BY 1;");
  }
};

TEST_F(ImportListTest, BooksAndChangesStatuses) {
  CVTImportList list;
  const std::string path = Path("importlist.db");
  EXPECT_EQ(list.GetStatus("/a"), 0);                 // not open
  EXPECT_FALSE(list.InsertFile("/a", "FILES/a", 1));  // not open
  ASSERT_EQ(list.Create(path), 0);
  ASSERT_EQ(list.Create(path), 0);  // exists already
  ASSERT_EQ(list.Open(path), 0);
  EXPECT_EQ(
      Shell(StandardCopy(path), ".schema import_file"),
      "CREATE TABLE import_file (file_path TEXT NOT NULL, copy_path TEXT NOT NULL, status INTEGER NOT NULL, "
      "PRIMARY KEY (file_path));\n"
      // An index of our own; the table stays as the format has it.
      "CREATE INDEX vt_idx_import_copy_path ON import_file (copy_path);\n");

  EXPECT_TRUE(list.InsertFile("/src/O'Brien.DAE", "FILES/S/2023/11/O'Brien.DAE", 1));
  EXPECT_TRUE(list.InsertFile("/src/B.DAE", "FILES/S/2023/11/O'Brien.DAE", 4));
  EXPECT_TRUE(list.InsertFile("/src/C.DAE", "", 5));
  EXPECT_TRUE(list.InsertFile("/src/C.DAE", "", 7));  // a second row for a key fails quietly
  EXPECT_EQ(list.GetStatus("/src/O'Brien.DAE"), 1);
  EXPECT_EQ(list.GetStatus("/src/C.DAE"), 5);
  EXPECT_EQ(list.GetStatus("/src/c.dae"), 0);
  EXPECT_EQ(list.GetStatus("/src/%"), 0);

  EXPECT_TRUE(list.UpdateFile("/src/C.DAE", "FILES/x", 3));
  EXPECT_EQ(list.GetStatus("/src/C.DAE"), 3);
  // Every row of the stored file changes, the others stay.
  EXPECT_TRUE(list.SetTrashedStatus("FILES/S/2023/11/O'Brien.DAE"));
  EXPECT_EQ(Rows(),
            "/src/B.DAE|FILES/S/2023/11/O'Brien.DAE|10\n"
            "/src/C.DAE|FILES/x|3\n"
            "/src/O'Brien.DAE|FILES/S/2023/11/O'Brien.DAE|10\n");
  EXPECT_TRUE(list.SetRestoredStatus("FILES/S/2023/11/O'Brien.DAE"));
  EXPECT_EQ(list.GetStatus("/src/B.DAE"), 1);
  EXPECT_TRUE(list.SetDeletedStatus("FILES/x"));
  EXPECT_EQ(list.GetStatus("/src/C.DAE"), 2);
}

// The booking statements are kept between bookings: each booking after a refused one, after an
// update and after the list's reopening still writes its row, and the bookings' commit holds.
TEST_F(ImportListTest, BookingsOneAfterAnotherEachWriteTheirRow) {
  CVTImportList list;
  const std::string path = Path("importlist.db");
  ASSERT_EQ(list.Create(path), 0);
  ASSERT_EQ(list.Open(path), 0);
  EXPECT_TRUE(list.InsertFile("/src/A.DAE", "FILES/A.DAE", 1));
  EXPECT_TRUE(list.InsertFile("/src/A.DAE", "FILES/other", 4));  // refused by its key, quietly
  EXPECT_TRUE(list.InsertFile("/src/B.DAE", "FILES/B.DAE", 1));
  EXPECT_TRUE(list.UpdateFile("/src/B.DAE", "", 5));
  EXPECT_TRUE(list.UpdateFile("/src/A.DAE", "FILES/A2.DAE", 1));
  ASSERT_TRUE(list.BeginBookings());
  EXPECT_TRUE(list.InsertFile("/src/C.DAE", "FILES/C.DAE", 1));
  EXPECT_TRUE(list.InsertFile("/src/C.DAE", "FILES/C.DAE", 1));
  EXPECT_TRUE(list.InsertFile("/src/D.DAE", "FILES/D.DAE", 1));
  EXPECT_TRUE(list.EndBookings());
  ASSERT_EQ(list.Open(path), 0);
  EXPECT_TRUE(list.InsertFile("/src/E.DAE", "FILES/E.DAE", 1));
  EXPECT_TRUE(list.UpdateFile("/src/D.DAE", "", 2));
  list.Close();
  EXPECT_EQ(Rows(),
            "/src/A.DAE|FILES/A2.DAE|1\n"
            "/src/B.DAE||5\n"
            "/src/C.DAE|FILES/C.DAE|1\n"
            "/src/D.DAE||2\n"
            "/src/E.DAE|FILES/E.DAE|1\n");
}

// A scan reads its folder's statuses at once: every path under the folder (its subfolders' too,
// bytes past ASCII included) and no path of a folder whose name only begins like it.
TEST_F(ImportListTest, AFoldersStatusesAreReadAtOnce) {
  CVTImportList list;
  std::unordered_map<std::string, int> statuses{{"stale", 1}};
  EXPECT_FALSE(list.GetStatusesUnder("/src/", statuses));  // not open
  EXPECT_TRUE(statuses.empty());
  const std::string path = Path("importlist.db");
  ASSERT_EQ(list.Create(path), 0);
  ASSERT_EQ(list.Open(path), 0);
  const std::string under[] = {"/src/A.DAE", "/src/sub/B.DAE", "/src/\xC3\xA9\xFF.DAE"};
  const std::string beside[] = {"/src", "/src0/C.DAE", "/src.DAE", "/srcX/D.DAE", "/sr/E.DAE", "/\xFF/F.DAE"};
  int status = 1;
  for (const std::string& p : under) EXPECT_TRUE(list.InsertFile(p, "", status++));
  for (const std::string& p : beside) EXPECT_TRUE(list.InsertFile(p, "", 9));
  ASSERT_TRUE(list.GetStatusesUnder("/src/", statuses));
  EXPECT_EQ(statuses, (std::unordered_map<std::string, int>{{under[0], 1}, {under[1], 2}, {under[2], 3}}));
  ASSERT_TRUE(list.GetStatusesUnder("/none/", statuses));
  EXPECT_TRUE(statuses.empty());
}

// A list of an older run (the table import_file alone, a refusal booked without its stamp) gets
// the table of stamps when it opens, its rows kept; a refusal's row and its stamp are written
// both or neither, every field of the stamp kept.
TEST_F(ImportListTest, RefusalsAreBookedWithTheirStampsInListsOfAnyAge) {
  const std::string path = Path("importlist.db");
  {
    CRDBSQLiteConnection older;
    ASSERT_EQ(older.Create(path), RDB_OK);
    ASSERT_EQ(older.Execute("CREATE TABLE import_file (file_path TEXT NOT NULL, copy_path TEXT NOT NULL, "
                            "status INTEGER NOT NULL, PRIMARY KEY (file_path));"),
              RDB_OK);
    ASSERT_EQ(older.Execute("INSERT INTO import_file VALUES('/src/OLD.DAE', '', 7);"), RDB_OK);
  }
  const auto stamp = [](uint64_t n) {
    return vt::FileStamp{.device = n + 1,
                         .inode = n + 2,
                         .size = n + 3,
                         .modifiedNs = int64_t(n) + 4,
                         .changedNs = int64_t(n) + 5};
  };
  CVTImportList list;
  ASSERT_EQ(list.Open(path), 0);
  EXPECT_EQ(list.GetStatus("/src/OLD.DAE"), 7);
  EXPECT_FALSE(list.GetRefusedStamp("/src/OLD.DAE").has_value());
  EXPECT_TRUE(list.BookRefusal(false, "/src/OLD.DAE", 3, stamp(100)));
  EXPECT_TRUE(list.BookRefusal(true, "/src/NEW.DAE", 7, stamp(200)));
  EXPECT_TRUE(list.BookRefusal(false, "/src/NEW.DAE", 5, stamp(300)));  // refused again, changed
  EXPECT_EQ(list.GetRefusedStamp("/src/OLD.DAE"), stamp(100));
  EXPECT_EQ(list.GetRefusedStamp("/src/NEW.DAE"), stamp(300));
  const std::string rows = "/src/NEW.DAE||5\n/src/OLD.DAE||3\n";
  EXPECT_EQ(Rows(), rows);

  // A stamp that cannot be written books no refusal either.
  auto db = NewRDBConnection(kDbmsSQLite);
  ASSERT_EQ(db->Open(path), RDB_OK);
  ASSERT_EQ(db->Execute("CREATE TRIGGER vt_test_refuse BEFORE INSERT ON vt_refused_file "
                        "BEGIN SELECT RAISE(ABORT, 'no'); END;"),
            RDB_OK);
  db->Close();
  EXPECT_FALSE(list.BookRefusal(true, "/src/CUT.DAE", 7, stamp(1)));
  EXPECT_FALSE(list.BookRefusal(false, "/src/OLD.DAE", 9, stamp(1)));
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(list.GetRefusedStamp("/src/OLD.DAE"), stamp(100));
}

// A stamps' table of an older list (size and time of change alone) gets the later fields when the
// list opens, its rows kept: a refusal booked there has no whole stamp (its file is taken again
// once), and one booked now keeps every field.
TEST_F(ImportListTest, AnOlderStampsTableGetsTheLaterFields) {
  const std::string path = Path("importlist.db");
  {
    CRDBSQLiteConnection older;
    ASSERT_EQ(older.Create(path), RDB_OK);
    for (
        const char* sql :
        {"CREATE TABLE import_file (file_path TEXT NOT NULL, copy_path TEXT NOT NULL, status INTEGER NOT NULL, "
         "PRIMARY KEY (file_path));",
         "CREATE TABLE pending_conversion (file_path TEXT NOT NULL, folder TEXT NOT NULL, convert_mode INTEGER NOT "
         "NULL, PRIMARY KEY (file_path));",
         "CREATE TABLE vt_refused_file (file_path TEXT NOT NULL, size INTEGER NOT NULL, modified INTEGER NOT NULL, "
         "PRIMARY KEY (file_path));",
         "CREATE INDEX vt_idx_import_copy_path ON import_file (copy_path);",
         "INSERT INTO import_file VALUES('/src/OLD.DAE', '', 7);",
         "INSERT INTO vt_refused_file VALUES('/src/OLD.DAE', 10, 20);"})
      ASSERT_EQ(older.Execute(sql), RDB_OK) << sql;
  }
  for (int open = 0; open < 2; ++open) {  // the second open finds every addition made
    SCOPED_TRACE(open);
    CVTImportList list;
    ASSERT_EQ(list.Open(path), 0);
    EXPECT_EQ(list.GetStatus("/src/OLD.DAE"), 7);
    EXPECT_FALSE(list.GetRefusedStamp("/src/OLD.DAE").has_value());
    const vt::FileStamp whole{.device = 1, .inode = 2, .size = 3, .modifiedNs = 4, .changedNs = 5 + open};
    EXPECT_TRUE(list.BookRefusal(true, "/src/NEW.DAE", 7, whole));
    EXPECT_EQ(list.GetRefusedStamp("/src/NEW.DAE"), whole);
  }
  EXPECT_EQ(
      Shell(StandardCopy(path), "SELECT file_path, size, modified, changed FROM vt_refused_file ORDER BY 1;"),
      "/src/NEW.DAE|3|4|6\n/src/OLD.DAE|10|20|\n");
}

// A list of any older version (the table import_file, with none, some or all of what later versions
// added: the marks' table, the stamps' table, the index of copy paths) has all three once it is
// open, its rows kept.
TEST_F(ImportListTest, AListOfAnyAgeHasEveryAdditionOnceOpen) {
  const std::string pending =
      "CREATE TABLE pending_conversion (file_path TEXT NOT NULL, folder TEXT NOT NULL, "
      "convert_mode INTEGER NOT NULL, PRIMARY KEY (file_path));";
  const std::string refused =
      "CREATE TABLE vt_refused_file (file_path TEXT NOT NULL, size INTEGER NOT NULL, "
      "modified INTEGER NOT NULL, PRIMARY KEY (file_path));";
  const std::string index = "CREATE INDEX vt_idx_import_copy_path ON import_file (copy_path);";
  const std::vector<std::vector<std::string>> ages = {
      {}, {pending}, {pending, refused}, {refused, index}, {pending, index}, {pending, refused, index}};
  for (std::size_t age = 0; age < ages.size(); ++age) {
    SCOPED_TRACE(age);
    const std::string path = Path("importlist-" + std::to_string(age) + ".db");
    {
      CRDBSQLiteConnection older;
      ASSERT_EQ(older.Create(path), RDB_OK);
      ASSERT_EQ(older.Execute("CREATE TABLE import_file (file_path TEXT NOT NULL, copy_path TEXT NOT NULL, "
                              "status INTEGER NOT NULL, PRIMARY KEY (file_path));"),
                RDB_OK);
      for (const std::string& added : ages[age]) ASSERT_EQ(older.Execute(added), RDB_OK);
      ASSERT_EQ(older.Execute("INSERT INTO import_file VALUES('/src/OLD.DAE', 'FILES/OLD.DAE', 1);"), RDB_OK);
    }
    CVTImportList list;
    ASSERT_EQ(list.Open(path), 0);
    EXPECT_EQ(list.GetStatus("/src/OLD.DAE"), 1);
    list.Close();
    EXPECT_EQ(Shell(StandardCopy(path),
                    "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                    "ORDER BY name;"),
              "table|import_file\ntable|pending_conversion\nindex|vt_idx_import_copy_path\n"
              "table|vt_refused_file\n");
  }
}

TEST_F(ImportListTest, UnusableListBooksNothing) {
  CVTImportList list;
  EXPECT_EQ(list.Create(Path("no/such/folder/importlist.db")), 1);
  EXPECT_EQ(list.Open(Path("no/such/folder/importlist.db")), 1);
  EXPECT_EQ(list.GetStatus("/a"), 0);
  EXPECT_FALSE(list.UpdateFile("/a", "", 1));
  EXPECT_FALSE(list.SetTrashedStatus("x"));
}

// A list file that is no list of ours is kept aside under a unique name and made anew; a good
// list is kept with its rows.
TEST_F(ImportListTest, ManagerRecreatesADamagedList) {
  const std::string path = Path("importlist.db");
  struct Case {
    const char* name;
    std::string contents;  // empty: a database of ours without the table
  };
  const Case cases[] = {
      {"foreign bytes", std::string(4096, 'x')},
      {"database without the table", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    if (c.contents.empty()) {
      CVTImportList other;
      ASSERT_EQ(other.Create(path), 0);  // then drop the table
      ASSERT_EQ(other.Open(path), 0);
      other.Close();
      auto db = NewRDBConnection(kDbmsSQLite);
      ASSERT_EQ(db->Open(path), RDB_OK);
      ASSERT_EQ(db->Execute("DROP TABLE import_file;"), RDB_OK);
    } else {
      ASSERT_TRUE(vt_test::WriteFileBytes(path, c.contents));
    }
    CVTImportListManager manager;
    ASSERT_EQ(manager.Open(path), 0);
    EXPECT_EQ(manager.GetSetAsidePath(), path + ".damaged-" + std::to_string(n));
    EXPECT_TRUE(vt::FileExists(manager.GetSetAsidePath()));
    ASSERT_NE(manager.GetList(), nullptr);
    EXPECT_TRUE(manager.GetList()->InsertFile("/src/A.DAE", "FILES/A.DAE", 1));
    EXPECT_EQ(manager.GetList()->GetStatus("/src/A.DAE"), 1);
    if (!c.contents.empty()) {
      EXPECT_EQ(vt_test::ReadFileBytes(manager.GetSetAsidePath()), c.contents);
    }
    vt::DeleteFile(path);
  }

  // A good list is opened as it is.
  {
    CVTImportListManager manager;
    ASSERT_EQ(manager.Open(path), 0);
    manager.GetList()->InsertFile("/src/B.DAE", "FILES/B.DAE", 4);
  }
  CVTImportListManager manager;
  ASSERT_EQ(manager.Open(path), 0);
  EXPECT_EQ(manager.GetSetAsidePath(), "");
  EXPECT_EQ(manager.GetList()->GetStatus("/src/B.DAE"), 4);
}

}  // namespace

namespace {

// A creation of the list cut off by a full disk (at its first write or its table's) leaves no
// file that the next open would take for a damaged list and set aside: the next open makes it.
// A list left without any table (its removal failed too) is finished by the next open.
TEST_F(ImportListTest, ACreationThatFailsLeavesNothingToSetAside) {
  VT_REQUIRE_FAULTS();
  const std::string path = Path("importlist.db");
  for (int write : {1, 2, 3}) {
    SCOPED_TRACE(write);
    CVTImportListManager failing;
    {
      vt_test::FaultArm arm(vt_test::FaultPlan::FromNth(vt::fault_point::kDatabaseWrite, write, ENOSPC));
      failing.Open(path);
    }
    CVTImportListManager manager;
    ASSERT_EQ(manager.Open(path), 0);
    EXPECT_EQ(manager.GetSetAsidePath(), "");
    EXPECT_TRUE(manager.GetList()->InsertFile("/src/A.DAE", "FILES/A.DAE", 1));
    manager.GetList()->Close();
    ASSERT_TRUE(vt::DeleteFile(path));
  }
  {
    CRDBSQLiteConnection empty;
    ASSERT_EQ(empty.Create(path), RDB_OK);
    ASSERT_EQ(empty.Execute("PRAGMA user_version = 1;"), RDB_OK);
  }
  CVTImportListManager manager;
  ASSERT_EQ(manager.Open(path), 0);
  EXPECT_EQ(manager.GetSetAsidePath(), "");
  EXPECT_EQ(manager.GetList()->GetStatus("/src/A.DAE"), 0);
  EXPECT_TRUE(manager.GetList()->InsertFile("/src/A.DAE", "FILES/A.DAE", 1));
  EXPECT_EQ(manager.GetList()->GetStatus("/src/A.DAE"), 1);
}

// Makes the owed bookings of the list at args[0] until its first commit, then stops, so that the
// bookings not yet made are rewritten alone into the file. 0 when it stopped.
VT_FAULT_ROAD(OwedSettleStopped) {
  CVTImportList list;
  if (list.Open(road.args().at(0)) != 0) return 2;
  return road.Run([&] {
    return list.SettleOwedBookings({}, [] { return true; }) == CVTImportList::OwedSettle::Stopped ? 0 : 1;
  });
}

// A settle killed or failed anywhere near its rewrite of the bookings not yet made leaves the file
// whole, or those bookings alone, never a cut line: the next settle makes every booking in order,
// and nothing of the rewrite stays beside the list.
TEST_F(ImportListTest, ASettleKilledWhileItKeepsTheRestLosesNoBookingAndLeavesNothingBeside) {
  VT_REQUIRE_FAULTS();
  const char* const plans[] = {
      "posix/io/sync/fsync@1:kill",  // in the first commit
      "posix/io/dir/rename@1:kill",  // the rest written and flushed, before it takes the name
      "posix/io/dir/rename@1:ENOSPC",
      "posix/io/rw/write@1+:ENOSPC",  // the rest cannot be written
  };
  std::string owed = "10\tFILES/c0\n";
  for (int k = 0; k < 100000; ++k) owed += "0\tnone\n";
  owed += "10\tFILES/c1\n1\tFILES/c0\n";
  int n = 0;
  for (const char* plan : plans) {
    SCOPED_TRACE(plan);
    const std::string path = Path("l" + std::to_string(n++) + "/importlist.db");
    ASSERT_TRUE(vt::CreateFolders(std::string(vt::ParentPath(path))));
    {
      CVTImportList list;
      ASSERT_EQ(list.Create(path), 0);
      ASSERT_EQ(list.Open(path), 0);
      ASSERT_TRUE(list.InsertFile("/s0", "FILES/c0", IMPORT_STATUS_IMPORTED));
      ASSERT_TRUE(list.InsertFile("/s1", "FILES/c1", IMPORT_STATUS_IMPORTED));
      ASSERT_TRUE(vt_test::WriteFileBytes(list.OwedPath(), owed));
    }
    const vt_test::FaultRun run =
        vt_test::RunFaultRoad("OwedSettleStopped", {path}, vt_test::FaultPlan::Parse(plan));
    if (std::string_view(plan).ends_with(":kill"))
      EXPECT_FALSE(run.reported) << "the road never made the call the plan kills it at";
    else
      EXPECT_GE(run.fired, 1) << "the road never made the call the plan fails";
    const std::string left = vt_test::ReadFileBytes(CVTImportList::OwedPathOf(path));
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(owed.substr(owed.size() - left.size()), left);
    EXPECT_TRUE(left.size() == owed.size() || owed[owed.size() - left.size() - 1] == '\n');

    CVTImportList list;
    ASSERT_EQ(list.Open(path), 0);
    EXPECT_EQ(list.SettleOwedBookings({}), CVTImportList::OwedSettle::Settled);
    EXPECT_FALSE(vt::PathExists(list.OwedPath()));
    EXPECT_EQ(list.GetStatus("/s0"), IMPORT_STATUS_IMPORTED);
    EXPECT_EQ(list.GetStatus("/s1"), IMPORT_STATUS_IN_TRASH);
    std::vector<vt::FolderEntry> entries;
    ASSERT_TRUE(vt::ListFolder(std::string(vt::ParentPath(path)), entries));
    for (const vt::FolderEntry& e : entries)
      EXPECT_FALSE(vt::OwnedTemporaryFile::IsTemporaryName(e.name)) << e.name << " stays beside the list";
  }
}

// A list at path whose rows book the sources /s0, /s1, ... imported as FILES/c0, FILES/c1, ..., and
// the owed bookings in its owed file (none when empty).
void MakeOwingList(const std::string& path, int rows, const std::string& owed) {
  ASSERT_TRUE(vt::CreateFolders(std::string(vt::ParentPath(path))));
  CVTImportList list;
  ASSERT_EQ(list.Create(path), 0);
  ASSERT_EQ(list.Open(path), 0);
  for (int k = 0; k < rows; ++k)
    ASSERT_TRUE(
        list.InsertFile("/s" + std::to_string(k), "FILES/c" + std::to_string(k), IMPORT_STATUS_IMPORTED));
  if (!owed.empty()) {
    ASSERT_TRUE(vt_test::WriteFileBytes(list.OwedPath(), owed));
  }
}

// Makes the owed bookings of the list at args[0]: to their end ("end"), or stopping after the first
// commit ("stop", the end of its session). 0 when it settled, or stopped as asked, or found that
// another settle had made the file's bookings and removed it meanwhile.
VT_FAULT_ROAD(OwedSettleBeside) {
  CVTImportList list;
  if (list.Open(road.args().at(0)) != 0) return 2;
  const bool stop = road.args().at(1) == "stop";
  return road.Run([&] {
    const CVTImportList::OwedSettle settle = list.SettleOwedBookings({}, [&] { return stop; });
    if (settle == CVTImportList::OwedSettle::Overtaken) return 0;
    return settle == (stop ? CVTImportList::OwedSettle::Stopped : CVTImportList::OwedSettle::Settled) ? 0 : 1;
  });
}

// Bookings that another process keeps while a settle runs (its list was busy, or bookings were owed
// when its moves ended) are made by that settle or stay owed, whatever step the settle has reached
// when they are appended: its read of the file, its removal of the file, its rename of the rest it
// keeps over the file; whether it goes to its end, stops after a commit (the end of its session),
// or is killed before it removes the file or renames the rest; and when another settle (a session
// opened at the same time) made the file's bookings and removed it before the booking was kept, the
// first one leaves the new file alone. The next settle makes every booking.
TEST_F(ImportListTest, BookingsKeptWhileAnotherProcessSettlesAreMadeOrStayOwed) {
  VT_REQUIRE_FAULTS();
  struct Case {
    const char* plan;           // where the settle waits while the other process keeps its booking
    bool stop;                  // the settle stops after its first commit
    bool killed;                // and is killed at a later step
    bool settledFirst = false;  // the other process makes the owed bookings before it keeps its own
  };
  const Case cases[] = {
      {"vt/base/recorder-file/pread@1:stop", false, false},
      {"vt/base/recorder-file/pread@1:stop", true, false},
      {"vt/base/recorder-file/pread@1:stop,posix/io/dir/unlink@1:kill", false, true},
      {"vt/base/recorder-file/pread@1:stop,posix/io/dir/rename@1:kill", true, true},
      {"posix/io/dir/unlink@1:stop", false, false},
      {"posix/io/dir/rename@1:stop", true, false},
      {"vt/base/recorder-file/pread@1:stop", false, false, true},
  };
  std::string owed = "10\tFILES/c0\n";
  for (int k = 0; k < 100000; ++k) owed += "0\tnone\n";
  owed += "10\tFILES/c1\n1\tFILES/c0\n";
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plan) + (c.stop ? ", stopped after a commit" : "") +
                 (c.settledFirst ? ", settled meanwhile" : ""));
    const std::string path = Path("b" + std::to_string(n++) + "/importlist.db");
    ASSERT_NO_FATAL_FAILURE(MakeOwingList(path, 3, owed));
    vt_test::RunningFaultRoad settle("OwedSettleBeside", {path, c.stop ? "stop" : "end"},
                                     vt_test::FaultPlan::Parse(c.plan));
    ASSERT_TRUE(settle.WaitStopped()) << "the settle never reached the step";
    // The other process keeps its booking meanwhile; where the settle holds the file's lock, the
    // keeping waits for it, and the settle goes on once it waits.
    CVTImportList other;
    ASSERT_EQ(other.Open(path), 0);
    if (c.settledFirst) {
      ASSERT_EQ(other.SettleOwedBookings({}), CVTImportList::OwedSettle::Settled);
    }
    std::atomic<bool> waits{false};
    auto kept = std::async(std::launch::async, [&] {
      return other.OweBookings({{IMPORT_STATUS_IN_TRASH, "FILES/c2"}}, [&] { waits = true; });
    });
    while (kept.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready && !waits) {
    }
    ASSERT_TRUE(settle.Continue());
    const vt_test::FaultRun run = settle.Wait();
    EXPECT_TRUE(kept.get());
    if (c.killed)
      EXPECT_FALSE(run.reported) << "the road never made the call the plan kills it at";
    else
      EXPECT_EQ(run.exitCode, 0);

    CVTImportList list;
    ASSERT_EQ(list.Open(path), 0);
    EXPECT_EQ(list.SettleOwedBookings({}), CVTImportList::OwedSettle::Settled);
    EXPECT_FALSE(vt::PathExists(list.OwedPath()));
    EXPECT_EQ(list.GetStatus("/s0"), IMPORT_STATUS_IMPORTED);
    EXPECT_EQ(list.GetStatus("/s1"), IMPORT_STATUS_IN_TRASH);
    EXPECT_EQ(list.GetStatus("/s2"), IMPORT_STATUS_IN_TRASH) << "the booking kept meanwhile was lost";
  }
}

// A booking that waited for the owed file's lock while a settle replaced the file by the rest it
// keeps goes to the file that stands after the wait, under that file's lock: when a second settle
// holds the new file by then, past its last look at the file's end, the booking waits for it and
// is kept in a file of its own once that settle removed the new one, never appended to a file the
// second settle removes unmade.
TEST_F(ImportListTest, ABookingThatWaitedWhileTheFileWasReplacedGoesToTheFileThatStandsUnderItsLock) {
  VT_REQUIRE_FAULTS();
  std::string owed = "10\tFILES/c0\n";
  for (int k = 0; k < 100000; ++k) owed += "0\tnone\n";
  owed += "10\tFILES/c1\n1\tFILES/c0\n";
  const std::string path = Path("importlist.db");
  ASSERT_NO_FATAL_FAILURE(MakeOwingList(path, 3, owed));
  // The first settle stops after a commit and holds the file's lock as it renames the rest over it.
  vt_test::RunningFaultRoad first("OwedSettleBeside", {path, "stop"},
                                  vt_test::FaultPlan::Parse("posix/io/dir/rename@1:stop"));
  ASSERT_TRUE(first.WaitStopped()) << "the settle never reached its rename";
  // The booking waits for that lock; between its tries it waits for the test.
  std::mutex mutex;
  std::condition_variable changed;
  int waits = 0;
  bool go = false;
  CVTImportList other;
  ASSERT_EQ(other.Open(path), 0);
  auto kept = std::async(std::launch::async, [&] {
    return other.OweBookings({{IMPORT_STATUS_IN_TRASH, "FILES/c2"}}, [&] {
      std::unique_lock<std::mutex> lock(mutex);
      ++waits;
      changed.notify_all();
      changed.wait(lock, [&] { return go; });
    });
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return waits > 0; });
  }
  // The rest takes the name, and a second settle makes it and holds it, stopped before its removal.
  ASSERT_TRUE(first.Continue());
  EXPECT_EQ(first.Wait().exitCode, 0);
  vt_test::RunningFaultRoad second("OwedSettleBeside", {path, "end"},
                                   vt_test::FaultPlan::Parse("posix/io/dir/unlink@1:stop"));
  ASSERT_TRUE(second.WaitStopped()) << "the second settle never reached its removal";
  int waitsBefore = 0;
  {
    std::unique_lock<std::mutex> lock(mutex);
    waitsBefore = waits;
    go = true;
    changed.notify_all();
  }
  // The booking now has the first file's lock: it is kept, or waits for the second settle.
  while (kept.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    std::unique_lock<std::mutex> lock(mutex);
    if (waits > waitsBefore) break;
  }
  ASSERT_TRUE(second.Continue());
  EXPECT_EQ(second.Wait().exitCode, 0);
  EXPECT_TRUE(kept.get());

  CVTImportList list;
  ASSERT_EQ(list.Open(path), 0);
  EXPECT_EQ(list.SettleOwedBookings({}), CVTImportList::OwedSettle::Settled);
  EXPECT_EQ(list.GetStatus("/s0"), IMPORT_STATUS_IMPORTED);
  EXPECT_EQ(list.GetStatus("/s1"), IMPORT_STATUS_IN_TRASH);
  EXPECT_EQ(list.GetStatus("/s2"), IMPORT_STATUS_IN_TRASH) << "the booking that waited was lost";
}

// While another process holds the owed file's lock for good (stopped while it held it, or on a
// machine suspended meanwhile), a booking waits for it as long as the list's busy time-out lets a
// booking wait for another writer, calling its waiter meanwhile, and a settle as long, or until a
// stop is asked for: then nothing is made, what was owed stays owed as it was, and why is kept
// (EWOULDBLOCK: another process holds it). Once the lock is given back, the next settle makes
// every booking.
TEST_F(ImportListTest, AnOwedFileLockedForGoodIsWaitedForAsLongAsTheBusyTimeOutAndWhatIsOwedStaysOwed) {
  const std::string owed = "10\tFILES/c0\n2\tFILES/c1\n";
  enum class Road { Keep, Settle, SettleStopped };
  const struct {
    const char* what;
    Road road;
  } cases[] = {
      {"a booking kept", Road::Keep},
      {"a settle", Road::Settle},
      {"a settle stopped while it waits", Road::SettleStopped},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Path("h" + std::to_string(n++) + "/importlist.db");
    ASSERT_NO_FATAL_FAILURE(MakeOwingList(path, 3, owed));
    CVTImportList list;
    ASSERT_EQ(list.Open(path), 0);
    // A descriptor of its own holds the lock as another process's would: flock tells them apart.
    vt::ReadOnlyFile holder;
    ASSERT_TRUE(holder.Open(list.OwedPath()));
    ASSERT_TRUE(vt::LockDescriptor(holder.Descriptor(), false));
    int asked = 0;
    switch (c.road) {
      case Road::Keep:
        EXPECT_FALSE(list.OweBookings({{IMPORT_STATUS_IN_TRASH, "FILES/c2"}}, [&] { ++asked; }));
        EXPECT_EQ(list.OweSystemError(), EWOULDBLOCK);
        EXPECT_GT(asked, 0) << "the waiter was never called while the booking waited";
        break;
      case Road::Settle:
        EXPECT_EQ(list.SettleOwedBookings({}), CVTImportList::OwedSettle::NotLocked);
        EXPECT_EQ(list.OwedSettleSystemError(), EWOULDBLOCK);
        break;
      case Road::SettleStopped:
        EXPECT_EQ(list.SettleOwedBookings({}, [&] { return ++asked > 0; }),
                  CVTImportList::OwedSettle::Stopped);
        break;
    }
    EXPECT_EQ((std::vector<int>{list.GetStatus("/s0"), list.GetStatus("/s1"), list.GetStatus("/s2")}),
              (std::vector<int>{IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}));
    EXPECT_EQ(vt_test::ReadFileBytes(list.OwedPath()), owed);

    holder.Close();
    EXPECT_EQ(list.SettleOwedBookings({}), CVTImportList::OwedSettle::Settled);
    EXPECT_EQ((std::vector<int>{list.GetStatus("/s0"), list.GetStatus("/s1"), list.GetStatus("/s2")}),
              (std::vector<int>{IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_DELETED, IMPORT_STATUS_IMPORTED}));
  }
}

// Settles the owed bookings of the list at args[0] with the address space limited to what the
// process has plus args[1] bytes. 0 when every booking was settled.
VT_TEST_CHILD(OwedSettleWithLittleMemory) {
  CVTImportList list;
  if (list.Open(args.at(0)) != 0) return 2;
  if (!store_test::LimitAddressSpaceBeyondNow(std::stoull(args.at(1)))) return 2;
  return list.SettleOwedBookings({}) == CVTImportList::OwedSettle::Settled ? 0 : 1;
}

// A line longer than any booking can be (hundreds of megabytes without a line end: a damaged file,
// or one no session wrote) is passed over as it is read, never held whole: the bookings before and
// after it are made within a few megabytes.
TEST_F(ImportListTest, AnOwedLineLongerThanAnyBookingIsPassedOverNotHeld) {
  const std::string path = Path("importlist.db");
  ASSERT_NO_FATAL_FAILURE(MakeOwingList(path, 2, ""));
  const std::string owed = CVTImportList::OwedPathOf(path);
  const std::string first = "10\tFILES/c0\n10\tFILES/";
  ASSERT_TRUE(vt_test::WriteFileBytes(owed, first));
  // The long line is a hole of the file: no disk, and no memory when read in pieces.
  constexpr uint64_t kLineBytes = uint64_t(512) << 20;
  std::filesystem::resize_file(owed, first.size() + kLineBytes);
  {
    std::ofstream tail(owed, std::ios::binary | std::ios::app);
    tail << "\n2\tFILES/c1\n";
    ASSERT_TRUE(tail.good());
  }
  const pid_t child = vt_test::SpawnChild("OwedSettleWithLittleMemory", {path, std::to_string(64 << 20)});
  ASSERT_GT(child, 0);
  EXPECT_EQ(vt_test::WaitChild(child), 0);
  CVTImportList list;
  ASSERT_EQ(list.Open(path), 0);
  EXPECT_EQ(list.GetStatus("/s0"), IMPORT_STATUS_IN_TRASH);
  EXPECT_EQ(list.GetStatus("/s1"), IMPORT_STATUS_DELETED);
  EXPECT_FALSE(vt::PathExists(owed));
}

// A booking the storage cannot be asked about (its storage did not open, a read of it failed) is
// not made blindly: it stays owed with every booking after it, those before it are made, and a
// later settle that can ask makes the rest.
TEST_F(ImportListTest, ABookingTheStorageCannotBeAskedAboutStaysOwedWithTheRest) {
  const std::string path = Path("importlist.db");
  const std::string owed = "10\tFILES/c0\n2\tFILES/c1\n10\tFILES/c2\n";
  struct Case {
    const char* silentOn;  // the copy path the storage cannot be asked about; "" for every one
    std::vector<int> statuses;
    std::string rest;
  };
  const Case cases[] = {
      {"FILES/c1",
       {IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED},
       "2\tFILES/c1\n10\tFILES/c2\n"},
      {"", {IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}, owed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.silentOn ? c.silentOn : "a storage that did not open");
    vt::DeleteFile(path);
    ASSERT_NO_FATAL_FAILURE(MakeOwingList(path, 3, owed));
    CVTImportList list;
    ASSERT_EQ(list.Open(path), 0);
    // None of the three is stored any more: every booking agrees with the storage where it answers.
    const auto silent = [&](const std::string& copy) -> std::optional<bool> {
      if (!*c.silentOn || copy == c.silentOn) return std::nullopt;
      return false;
    };
    EXPECT_EQ(list.SettleOwedBookings(silent), CVTImportList::OwedSettle::Unanswered);
    EXPECT_EQ((std::vector<int>{list.GetStatus("/s0"), list.GetStatus("/s1"), list.GetStatus("/s2")}),
              c.statuses);
    EXPECT_EQ(vt_test::ReadFileBytes(list.OwedPath()), c.rest);

    EXPECT_EQ(list.SettleOwedBookings([](const std::string&) -> std::optional<bool> { return false; }),
              CVTImportList::OwedSettle::Settled);
    EXPECT_FALSE(vt::PathExists(list.OwedPath()));
    EXPECT_EQ((std::vector<int>{list.GetStatus("/s0"), list.GetStatus("/s1"), list.GetStatus("/s2")}),
              (std::vector<int>{IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_DELETED, IMPORT_STATUS_IN_TRASH}));
  }
}

// Keeps a booking in the owed file of the list at args[0] ("keep"), or makes the bookings owed there
// ("settle"); writes the system's error the list kept for its failure to args[1].
VT_FAULT_ROAD(OwedFailureError) {
  CVTImportList list;
  if (list.Open(road.args().at(0)) != 0) return 2;
  const bool keep = road.args().at(1) == "keep";
  const int failed = road.Run([&] {
    if (keep) return list.OweBookings({{IMPORT_STATUS_IN_TRASH, "FILES/c0"}}) ? 0 : 1;
    return list.SettleOwedBookings({}) == CVTImportList::OwedSettle::NotForgotten ? 1 : 0;
  });
  const int error = keep ? list.OweSystemError() : list.OwedSettleSystemError();
  return failed == 1 && vt_test::WriteFileBytes(road.args().at(2), vt_test::ErrorName(error)) ? 0 : 1;
}

// A booking that cannot be kept, and owed bookings made whose file cannot be removed, keep the
// system's error behind the failure, so that what tells of it names the reason.
TEST_F(ImportListTest, AFailureOfTheOwedFileKeepsItsSystemError) {
  VT_REQUIRE_FAULTS();
  struct Case {
    const char* road;
    const char* plan;
    const char* error;
  };
  const Case cases[] = {
      {"keep", "posix/io/rw/write@1+:ENOSPC", "ENOSPC"},
      {"settle", "posix/io/dir/unlink@1+:EACCES", "EACCES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    const std::string path = Path(std::string(c.road) + "/importlist.db");
    ASSERT_NO_FATAL_FAILURE(
        MakeOwingList(path, 1, std::string_view(c.road) == "settle" ? "10\tFILES/c0\n" : ""));
    const std::string told = Path(std::string(c.road) + "/error");
    const vt_test::FaultRun run =
        vt_test::RunFaultRoad("OwedFailureError", {path, c.road, told}, vt_test::FaultPlan::Parse(c.plan));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(vt_test::ReadFileBytes(told), c.error);
  }
}

}  // namespace
