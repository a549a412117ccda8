// Failure sweeps of deleted data: a stored file moved to the trash, two moved in one group, a
// trashed file restored, and a trashed file purged, with every file call failed in turn (a stride of each
// point's calls; VT_SWEEP=full fails every one). After a failed run: the index passes the integrity check,
// and every row names a file that lies where the row says with the bytes of its source. After the clean
// re-run: the move is done, and FILES and TRASH hold exactly the files the rows name. A step of the
// index's statements failed in a group of moves fails that file alone when it falls in the file's rows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <sstream>

#include "StoreSweepChecks.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/TimeComputerZone.h"
#include "store/CVTDataStorage.h"
#include "testing/FaultSweep.h"
#include "testing/PowerCutSweep.h"
#include "testing/TempFolder.h"

namespace {

using store_test::FilesBelow;
using store_test::QueryStoreDatabase;

// A storage with the files of two sources S1 and S2; for "restore" and "purge" the first is in
// the trash already. The road's arguments: the folder, the road, and the path it works on.
std::vector<std::string> MakeTrashFixture(const std::string& folder, const std::string& road) {
  CVTDataStorage storage;
  EXPECT_EQ(storage.Create(folder + "/STORAGE", "Main"), STORE_OK);
  EXPECT_EQ(storage.Open(), STORE_OK);
  const std::vector<std::string> stored = store_test::ImportSmallRecordings(storage, folder, 2);
  // A group moves both files under one commit.
  if (road == "trash group") return {folder, road, stored.at(0), stored.at(1)};
  std::string first = stored.front();
  if (road != "trash") {
    EXPECT_EQ(storage.MoveFileToTrash(first), STORE_OK);
    first = QueryStoreDatabase(folder + "/STORAGE/fileidx.db", "SELECT file_path FROM trash;");
    if (!first.empty()) first.pop_back();
  }
  return {folder, road, first};
}

// args: folder, road, answer file. A run's fixture made in a process of its own, so that a full
// sweep makes its fixtures side by side as it runs its plans.
VT_TEST_CHILD(TrashFixture) { return vt_test::AnswerFixture(args, MakeTrashFixture(args.at(0), args.at(1))); }

VT_FAULT_ROAD(StoreTrash) {
  const std::string folder = road.args()[0];
  const std::string& what = road.args()[1];
  const std::string& path = road.args()[2];
  vt::TimeZoneInformation zone;
  vt::GetTimeZoneInformation(&zone);  // the clock's road, read before the arming
  CVTDataStorage storage;
  // Opening finishes or undoes a move that a failed run left half-done. A re-run whose file was
  // moved already by the failed run (which then failed after it) has nothing left to do.
  if (storage.SetPaths(folder + "/STORAGE") != STORE_OK || storage.Open() != STORE_OK) return 3;
  if (what == "trash group") {
    // The files still stored: a re-run moves what the failed run left.
    std::vector<std::string> paths;
    for (std::size_t k = 2; k < road.args().size(); ++k)
      if (QueryStoreDatabase(folder + "/STORAGE/fileidx.db", "SELECT COUNT(*) FROM file WHERE file_path = '" +
                                                                 road.args()[k] + "';") != "0\n")
        paths.push_back(road.args()[k]);
    // What the group tells of each file goes to folder/told ("<path> <result>" lines), once the
    // road is disarmed.
    std::string told;
    const int result = road.Run([&] {
      return storage.MoveFilesToTrash(paths,
                                      [&](const std::string& path, int rc) {
                                        told += path + " " + std::to_string(rc) + "\n";
                                      }) == STORE_OK
                 ? 0
                 : 1;
    });
    return vt_test::WriteFileBytes(folder + "/told", told) ? result : 4;
  }
  const std::string table = what == "trash" ? "file" : "trash";
  const std::string listed = QueryStoreDatabase(
      folder + "/STORAGE/fileidx.db", "SELECT COUNT(*) FROM " + table + " WHERE file_path = '" + path + "';");
  if (listed == "0\n") return road.Run([] { return 0; });
  return road.Run([&] {
    int rc = STORE_FAILED;
    std::string restored;
    if (what == "trash") rc = storage.MoveFileToTrash(path);
    if (what == "restore") rc = storage.RestoreFile(path, &restored);
    if (what == "purge") rc = storage.PurgeFile(path);
    return rc == STORE_OK ? 0 : 1;
  });
}

void CheckTrashStep(const vt_test::FaultStep& step, const std::string& road) {
  SCOPED_TRACE(road + ": " + step.Describe());
  const std::string storage = step.folder + "/STORAGE";
  EXPECT_EQ(store_test::DamagedStoreDatabases(step.folder), std::vector<std::string>{});
  const std::set<std::string> sources = {vt_test::ReadFileBytes(step.folder + "/S1.DAE"),
                                         vt_test::ReadFileBytes(step.folder + "/S2.DAE")};
  const std::string rows = QueryStoreDatabase(
      storage + "/fileidx.db", "SELECT file_path FROM file UNION ALL SELECT file_path FROM trash;");
  ASSERT_EQ(rows.find('?'), std::string::npos) << rows;
  std::set<std::string> named;
  for (std::size_t at = 0; at < rows.size();) {
    const std::size_t end = rows.find('\n', at);
    named.insert(rows.substr(at, end - at));
    at = end + 1;
  }
  // Two rows, or one once the purge is done.
  EXPECT_TRUE(named.size() == 2 || (road == "purge" && named.size() == 1)) << rows;
  if (step.kind == vt_test::FaultStep::Kind::Failed) return;
  // After a clean run the rows name exactly the files there are, each with its source's bytes.
  std::set<std::string> present;
  for (const char* tree : {"FILES", "TRASH"})
    for (const auto& [path, bytes] : FilesBelow(storage + "/" + tree)) {
      present.insert(std::string(tree) + "/" + path);
      EXPECT_TRUE(sources.count(bytes)) << path;
    }
  EXPECT_EQ(present, named);
  const std::string trashed = QueryStoreDatabase(storage + "/fileidx.db", "SELECT COUNT(*) FROM trash;");
  EXPECT_EQ(trashed, road == "trash group" ? "2\n" : road == "trash" ? "1\n" : "0\n");
  EXPECT_EQ(named.size(), road == "purge" ? 1u : 2u);
}

TEST(TrashSweep, AMoveThatFailsLosesNoFileAndTheNextOneCompletesIt) {
  VT_REQUIRE_FAULTS();
  for (const std::string road : {"trash", "trash group", "restore", "purge"}) {
    vt_test::FaultSweepOptions options{{}, 1, true, true};
    options.looks = true;
    vt_test::FaultSweep sweep("StoreTrash", options);
    sweep.Run(vt_test::FaultSweep::FixtureChild{"TrashFixture", {road}},
              [&road](const vt_test::FaultStep& step) { CheckTrashStep(step, road); });
    std::printf("%s: %s\n", road.c_str(), sweep.Summary().c_str());
    if (testing::Test::HasFatalFailure()) return;
  }
}

// The same moves on a file system without exclusive renames but with hard links (a move is a link
// and the old name's removal), every removal failed in turn, once and from there on: a move whose
// removal and take-back both fail leaves its file at two names, and the next opening removes the
// one the rows do not list, so that after the re-run FILES and TRASH hold exactly the files the
// rows name, none at a second name. How many runs left a second name is counted: the sweep reaches
// that case.
TEST(TrashSweep, OnAFileSystemWithoutExclusiveRenamesAMoveLeftAtTwoNamesLosesTheSecond) {
  VT_REQUIRE_FAULTS();
  for (const std::string road : {"trash", "trash group", "restore", "purge"}) {
    vt_test::FaultSweepOptions options{
        {"posix/io/dir/unlink"}, 1, true, false, {{"posix/io/dir/unlink", 1000}}};
    options.standing = vt_test::FaultPlan::FromNth(vt::fault_point::kRenameAt2, 1, EINVAL);
    vt_test::FaultSweep sweep("StoreTrash", options);
    int leftAtTwo = 0;
    sweep.Run(vt_test::FaultSweep::FixtureChild{"TrashFixture", {road}}, [&](const vt_test::FaultStep& step) {
      CheckTrashStep(step, road);
      if (step.kind != vt_test::FaultStep::Kind::Failed) return;
      // A file of the storage's that stands at two names.
      for (const char* tree : {"FILES", "TRASH"})
        for (const auto& [path, bytes] : FilesBelow(step.folder + "/STORAGE/" + tree)) {
          struct stat st {};
          if (::stat((step.folder + "/STORAGE/" + tree + "/" + path).c_str(), &st) == 0 && st.st_nlink > 1) {
            ++leftAtTwo;
            return;
          }
        }
    });
    std::printf("%s: %s, %d left at two names\n", road.c_str(), sweep.Summary().c_str(), leftAtTwo);
    EXPECT_GT(leftAtTwo, 0) << road;
    if (testing::Test::HasFatalFailure()) return;
  }
}

// A step of the index's statements that fails inside a group of moves to the trash, at each step
// in turn: where it fails inside one file's rows, that file's savepoint is undone and the group goes
// on, so that the other file is moved and the failed one stays whole where it was, with its rows,
// and is told as failed; anywhere else the whole group fails and nothing moves. What a file is
// told is what the index and the folders say of it.
// What a failed run of a group told of each file ("<path> <result>" lines in folder/told) is what the
// index and the folders say of it: a file told moved has left its row and its place, a file told
// failed has both; the run's exit says whether any failed. How many of the two were told moved.
int CheckToldAgainstRows(const vt_test::FaultStep& step) {
  SCOPED_TRACE(step.Describe());
  const std::string storage = step.folder + "/STORAGE/";
  const std::string told = vt_test::ReadFileBytes(step.folder + "/told");
  std::istringstream lines(told);
  std::string path;
  int rc = 0, moved = 0, kept = 0;
  while (lines >> path >> rc) {
    const std::string stored = QueryStoreDatabase(
        storage + "fileidx.db", "SELECT COUNT(*) FROM file WHERE file_path = '" + path + "';");
    if (rc == STORE_OK) {
      ++moved;
      EXPECT_EQ(stored, "0\n") << path << " told moved keeps its row";
      EXPECT_FALSE(vt::PathExists(storage + path)) << path << " told moved stays";
    } else {
      ++kept;
      EXPECT_EQ(stored, "1\n") << path << " told failed lost its row";
      EXPECT_TRUE(vt::IsRegularFile(storage + path)) << path << " told failed is gone";
    }
  }
  EXPECT_EQ(moved + kept, 2) << told;
  EXPECT_EQ(step.run.exitCode, kept > 0 ? 1 : 0) << told;
  return moved;
}

TEST(TrashSweep, AStatementThatFailsInAGroupFailsOnlyItsFile) {
  VT_REQUIRE_FAULTS();
  vt_test::FaultSweep sweep(
      "StoreTrash",
      {{vt::fault_point::kStatementStep}, 1, true, false, {{vt::fault_point::kStatementStep, 1000}}});
  int oneOfTwo = 0;
  sweep.Run([](const std::string& folder) { return MakeTrashFixture(folder, "trash group"); },
            [&](const vt_test::FaultStep& step) {
              CheckTrashStep(step, "trash group");
              if (step.kind != vt_test::FaultStep::Kind::Failed) return;
              if (CheckToldAgainstRows(step) == 1) ++oneOfTwo;
            });
  std::printf("%s\n", sweep.Summary().c_str());
  EXPECT_GT(sweep.RunsFailed(), 0);
  // Each file's rows fail at least once on their own.
  EXPECT_GE(oneOfTwo, 2) << sweep.Summary();
}

// Every flush of a group's move to the trash failed in turn: a flush before the commit moves
// nothing, and the commit's last flush, after which the commit stands, moves both files; either
// way each file is told what the rows and the folders say of it.
TEST(TrashSweep, AGroupWhoseFlushFailsIsToldWhatItsRowsSay) {
  VT_REQUIRE_FAULTS();
  const std::vector<std::string> syncs = {"posix/io/sync/fsync", "posix/io/sync/fdatasync"};
  vt_test::FaultSweep sweep("StoreTrash", {syncs, 1000, false, false});
  int movedThoughFailed = 0;
  sweep.Run([](const std::string& folder) { return MakeTrashFixture(folder, "trash group"); },
            [&](const vt_test::FaultStep& step) {
              CheckTrashStep(step, "trash group");
              if (step.kind != vt_test::FaultStep::Kind::Failed) return;
              if (CheckToldAgainstRows(step) == 2 && step.run.fired > 0) ++movedThoughFailed;
            });
  std::printf("%s\n", sweep.Summary().c_str());
  EXPECT_GT(sweep.RunsFailed(), 0);
  // The commit's last flush was among them.
  EXPECT_GT(movedThoughFailed, 0) << sweep.Summary();
}

// A purge whose look at its file fails stops with the rows in place: the rows taken for those of
// a file already gone were deleted and the file stayed with no row naming it. Every look of a
// purge, each failed once.
TEST(TrashSweep, APurgeThatCannotLookAtItsFileKeepsItsRows) {
  VT_REQUIRE_FAULTS();
  vt_test::FaultSweep sweep("StoreTrash", {{vt::fault_point::kStat}, 1000, false, false});
  sweep.Run([](const std::string& folder) { return MakeTrashFixture(folder, "purge"); },
            [](const vt_test::FaultStep& step) { CheckTrashStep(step, "purge"); });
  EXPECT_GT(sweep.RunsFailed(), 0);
}

// A power cut at each sync, rename and unlink of a move to the trash (alone and in a group), a restore and a
// purge, then the next open and run over what the cut left: no file is lost or doubled, and the move
// completes.
TEST(TrashPowerCut, ACutAnywhereInAMoveLosesNoFileAndTheNextOpenCompletesIt) {
  VT_REQUIRE_POWER_CUT();
  for (const std::string road : {"trash", "trash group", "restore", "purge"}) {
    vt_test::PowerCutSweep sweep("StoreTrash", {4, {}});
    sweep.Run([&road](const std::string& folder) { return MakeTrashFixture(folder, road); },
              [&road](const vt_test::FaultStep& step) { CheckTrashStep(step, road); });
    std::printf("%s: %s\n", road.c_str(), sweep.Summary().c_str());
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
