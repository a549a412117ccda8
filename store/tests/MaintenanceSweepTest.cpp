// Failure sweeps of the data root and the storages' maintenance: the start's opening of the data
// root (its storage list intact, or missing so that it is rebuilt from the folders), the storage
// list's own changes (create, rename, delete, attach), and the check, rebuild, backup and restore
// of a storage, with every file call failed in turn (a stride of each point's calls;
// VT_SWEEP=full fails every one), and the same roads cut by a power cut, each cut followed by the
// next start and then the road again. After a failed run: every database passes the integrity
// check, the list holds each storage under its old name or its new one, no storage is marked
// damaged, and a backup called valid holds every file. After the next start: nothing half-made is
// left (no rebuild's work index, no storage in the making, no unfinished list) and every
// database outside a backup still marked in progress is whole, while a backup so marked is
// refused by a restore. After the clean re-run: the road completes as a clean run.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ImportTestSupport.h"
#include "StoreSweepChecks.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/TimeComputerZone.h"
#include "store/CVTDataStorageManager.h"
#include "testing/FaultSweep.h"
#include "testing/PowerCutSweep.h"
#include "testing/TempFolder.h"

namespace {

using store_test::FilesBelow;
using store_test::QueryStoreDatabase;

// The first of "<base>", "<base>2", ... that exists (exists true) or is free (exists false).
std::string NumberedPath(const std::string& base, bool exists, int from = 1) {
  for (int n = from;; ++n) {
    const std::string path = n == 1 ? base : base + std::to_string(n);
    if (vt::PathExists(path) == exists) return path;
    if (n > 50) return std::string();
  }
}

// A data root "data" with "Main" (two stored files) and "Second" (none), a valid backup of Main
// in "valid", and for "open-rebuild" no storage list.
std::vector<std::string> MakeRootFixture(const std::string& folder, const std::string& road) {
  const std::string data = folder + "/data";
  {
    CVTDataStorageManager manager;
    EXPECT_EQ(manager.Open(data), STORE_OK);
    EXPECT_EQ(manager.CreateStorage("Main"), STORE_OK);
    EXPECT_EQ(manager.CreateStorage("Second"), STORE_OK);
    std::string main;
    EXPECT_EQ(manager.GetStorageFolder("Main", main), STORE_OK);
    CVTDataStorage storage;
    EXPECT_EQ(storage.SetPaths(main), STORE_OK);
    EXPECT_EQ(storage.Open(), STORE_OK);
    store_test::ImportSmallRecordings(storage, folder, 2);
    storage.Close();
    EXPECT_EQ(manager.BackupStorage("Main", folder + "/valid"), STORE_OK);
  }
  if (road == "open-rebuild") {
    EXPECT_TRUE(vt::DeleteFile(data + "/dslist.db"));
  }
  return {folder, road};
}

// The storage list's own changes, each done once: a re-run over a list that has it already has
// nothing left to do.
int ChangeList(CVTDataStorageManager& manager, const std::string& what) {
  std::string unused;
  const auto listed = [&](const char* name) { return manager.GetStorageFolder(name, unused) == STORE_OK; };
  if (what == "create") return listed("Third") ? STORE_OK : manager.CreateStorage("Third");
  if (what == "rename") return listed("Second") ? manager.RenameStorage("Second", "Renamed") : STORE_OK;
  if (what == "delete") return listed("Second") ? manager.DeleteStorage("Second") : STORE_OK;
  if (what == "attach") return manager.Attach("Second");
  return STORE_FAILED;
}

VT_FAULT_ROAD(StoreRootMaintenance) {
  const std::string folder = road.args()[0];
  const std::string& what = road.args()[1];
  const std::string data = folder + "/data";
  // The computer's zone is read (and kept) before the arming: reading it is the clock's road.
  vt::TimeZoneInformation zone;
  vt::GetTimeZoneInformation(&zone);
  CVTDataStorageManager manager;
  if (what.rfind("open", 0) == 0) return road.Run([&] { return manager.Open(data) == STORE_OK ? 0 : 1; });
  if (manager.Open(data) != STORE_OK) return 3;
  return road.Run([&] {
    int rc = STORE_FAILED;
    if (what == "check") rc = manager.CheckStorage("Main");
    if (what == "rebuild") rc = manager.RebuildStorage("Main");
    if (what == "backup") rc = manager.BackupStorage("Main", NumberedPath(folder + "/backup", false));
    if (what == "create" || what == "rename" || what == "delete" || what == "attach")
      rc = ChangeList(manager, what);
    if (what == "restore") {
      // Under the first name not listed yet: a re-run restores again.
      std::string name = "Restored", unused;
      for (int n = 2; manager.GetStorageFolder(name, unused) == STORE_OK; ++n)
        name = "Restored" + std::to_string(n);
      rc = manager.RestoreBackup(folder + "/valid", name);
    }
    return rc == STORE_OK ? 0 : 1;
  });
}

// The next start after a cut: the data root opened, and every listed storage opened as the
// storage-management dialog lists them (the attached one among them, as the start opens it).
VT_FAULT_ROAD(StoreRootStart) {
  const std::string data = road.args()[0] + "/data";
  return road.Run([&] {
    CVTDataStorageManager manager;
    if (manager.Open(data) != STORE_OK) return 1;
    SDataAreaInfo areas[8];
    int count = 0;
    return manager.ListWithStatus(areas, 8, count) == STORE_OK ? 0 : 1;
  });
}

// The names and folders the list holds, "name|folder" a line.
std::string ListRows(const std::string& data) {
  if (!vt::FileExists(data + "/dslist.db")) return "(no list)";
  return QueryStoreDatabase(data + "/dslist.db",
                            "SELECT datastorage_name, datastorage_dir FROM datastorage_list ORDER BY 1;");
}

// A storage folder's stored files, and its status.
std::string StorageState(const std::string& folder) {
  return QueryStoreDatabase(folder + "/fileidx.db", "SELECT COUNT(*) FROM file;") + "status " +
         QueryStoreDatabase(folder + "/fileidx.db", "SELECT status, backup_status FROM database_info;");
}

// Whether a backup still marked in progress is refused by a restore, as only an unmarked valid
// backup may be restored.
bool RestoreRefuses(const std::string& backup) {
  vt_test::TempFolder root;
  CVTDataStorageManager manager;
  return manager.Open(root / "data") == STORE_OK &&
         manager.RestoreBackup(backup, "Refused") == STORE_BACKUP_INVALID;
}

// The folders at the top of a step's folder that hold a backup still marked in progress.
std::set<std::string> MarkedBackups(const std::string& folder) {
  std::set<std::string> marked;
  std::vector<vt::FolderEntry> entries;
  vt::ListFolder(folder, entries);
  for (const auto& entry : entries)
    if (entry.isFolder && vt::PathExists(folder + "/" + entry.name + "/BACKUPPROCESSING"))
      marked.insert(entry.name);
  return marked;
}

void CheckRootStep(const vt_test::FaultStep& step, const std::string& road) {
  SCOPED_TRACE(road + ": " + step.Describe());
  const bool failed = step.kind == vt_test::FaultStep::Kind::Failed;
  const std::string data = step.folder + "/data";
  // Right after a cut a database may be half-written where nothing takes it for whole: a
  // rebuild's work index ("temp.db") or a restore's storage in the making (".vtnew-..."), which
  // the next start finishes or removes. A backup still marked in progress may hold a cut copy
  // for good: it is the user's to delete, and a restore refuses it.
  const std::set<std::string> marked = MarkedBackups(step.folder);
  std::vector<std::string> damaged;
  for (const auto& entry : store_test::DamagedStoreDatabases(step.folder)) {
    const std::string path = entry.substr(0, entry.find(':'));
    const bool workFile = vt::FileNamePart(path) == "temp.db" || path.find("/.vtnew-") != std::string::npos;
    if (!(step.cut && ((failed && workFile) || marked.count(path.substr(0, path.find('/')))))) {
      damaged.push_back(entry);
    }
  }
  EXPECT_EQ(damaged, std::vector<std::string>{});
  if (step.cut) {
    for (const std::string& backup : marked)
      EXPECT_TRUE(RestoreRefuses(step.folder + "/" + backup)) << backup;
  }
  const std::string rows = ListRows(data);
  // Each storage stays listed, under its old name or its new one; a list that was missing before
  // the road may stay missing after a failed run.
  if (!(failed && road == "open-rebuild" && rows == "(no list)")) {
    EXPECT_NE(rows.find("Main|"), std::string::npos) << rows;
    const bool second = rows.find("Second|") != std::string::npos;
    if (road == "rename") {
      EXPECT_NE(second, rows.find("Renamed|") != std::string::npos) << rows;
    } else if (road != "delete") {
      EXPECT_TRUE(second) << rows;
    }
  }
  // No storage is marked damaged for a failed read, and each listed one has its folder, with an
  // index that carries the name the list gives it.
  std::vector<vt::FolderEntry> entries;
  vt::ListFolder(data, entries);
  for (const auto& entry : entries) {
    if (!entry.isFolder || !vt::FileExists(data + "/" + entry.name + "/fileidx.db")) continue;
    const std::string state = StorageState(data + "/" + entry.name);
    EXPECT_EQ(state.find("CORRUPTED"), std::string::npos) << entry.name << ": " << state;
  }
  // (right after a cut, a creation or restore may still have its folder under the name it was
  // made under: the next start gives it the name the list has)
  if (step.cut && !failed && rows.find('?') == std::string::npos) {
    for (std::size_t at = 0; at < rows.size();) {
      const std::size_t end = rows.find('\n', at);
      const std::string row = rows.substr(at, end - at);
      at = end + 1;
      const std::string name = row.substr(0, row.find('|')), dir = row.substr(row.find('|') + 1);
      EXPECT_EQ(
          QueryStoreDatabase(data + "/" + dir + "/fileidx.db", "SELECT database_name FROM database_info;"),
          name + "\n")
          << row;
    }
  }
  // A backup called valid holds every file.
  for (int n = 1; n < 10; ++n) {
    const std::string backup = step.folder + "/backup" + (n == 1 ? std::string() : std::to_string(n));
    if (!vt::FolderExists(backup)) break;
    const std::string state = StorageState(backup);
    if (state.find("VALID") != std::string::npos && state.find("INVALID") == std::string::npos &&
        !vt::PathExists(backup + "/BACKUPPROCESSING")) {
      EXPECT_EQ(FilesBelow(backup + "/FILES"), FilesBelow(step.folder + "/valid/FILES")) << backup;
      EXPECT_EQ(state.substr(0, 2), "2\n") << backup << ": " << state;
    }
  }
  if (failed) return;
  // After the next start or a clean run: a list, and nothing half-made in the data root or in a
  // storage (a rebuild's work files, a storage in the making, a list rebuilt but not in place).
  EXPECT_EQ(ListRows(data).find("(no list)"), std::string::npos);
  EXPECT_FALSE(vt::PathExists(data + "/dslist.db.rebuild"));
  for (const auto& entry : entries) {
    EXPECT_NE(entry.name.rfind(kNewStoragePrefix, 0), 0u) << entry.name << " left";
    if (!entry.isFolder) continue;
    for (const char* work : {"temp.db", "temp.db-journal", "fileidx-old.db"})
      EXPECT_FALSE(vt::PathExists(data + "/" + entry.name + "/" + work))
          << entry.name << "/" << work << " left";
  }
  if (step.kind == vt_test::FaultStep::Kind::Rerun && step.road == "StoreRootMaintenance" &&
      step.run.exitCode == 0) {
    // The road's own outcome once it has run to its end.
    const std::string now = ListRows(data);
    if (road == "create") {
      EXPECT_NE(now.find("Third|"), std::string::npos) << now;
    }
    if (road == "rename" || road == "delete") {
      EXPECT_EQ(now.find("Second|"), std::string::npos) << now;
    }
  }
}

TEST(MaintenanceSweep, TheDataRootAndTheStoragesLoseNothingOnAFailedCall) {
  VT_REQUIRE_FAULTS();
  for (const std::string road : {"open", "open-rebuild", "check", "rebuild", "backup", "restore"}) {
    vt_test::FaultSweepOptions options{{}, 1, true, true};
    options.looks = true;
    vt_test::FaultSweep sweep("StoreRootMaintenance", options);
    sweep.Run([&road](const std::string& folder) { return MakeRootFixture(folder, road); },
              [&road](const vt_test::FaultStep& step) { CheckRootStep(step, road); });
    std::printf("%s: %s\n", road.c_str(), sweep.Summary().c_str());
    if (testing::Test::HasFatalFailure()) return;
  }
}

// A storage list rebuilt from the folders while one read of a storage's index or one look at its
// folder fails keeps that storage: an index refused once is looked at again, and a folder that
// cannot be looked at stops the rebuild (it was taken for no storage and left out for good). Every
// read and every look of that road, each failed once.
TEST(MaintenanceSweep, ARebuiltListKeepsAStorageWhoseIndexFailedToReadOnce) {
  VT_REQUIRE_FAULTS();
  vt_test::FaultSweep sweep("StoreRootMaintenance",
                            {{"posix/io/rw/pread", "vt/base/stat"}, 1000, false, false});
  sweep.Run([](const std::string& folder) { return MakeRootFixture(folder, "open-rebuild"); },
            [](const vt_test::FaultStep& step) { CheckRootStep(step, "open-rebuild"); });
  EXPECT_GT(sweep.RunsFailed(), 0);
}

// A restore whose storage list's commit fails at a flush (the last flushes of the road, the list's
// commit and the data root's folder, each failed once): a commit whose last flush failed has
// happened all the same, and is settled as the index's commits are: the list is asked whether it
// holds the row, and the restored folder takes its name when it does and goes when it does not.
// Right after the failed run the list's rows and the folders agree.
TEST(MaintenanceSweep, ARestoreWhoseListCommitFailsAtAFlushLeavesListAndFolderAgreeing) {
  VT_REQUIRE_FAULTS();
  std::map<std::string, int64_t> clean;
  {
    vt_test::TempFolder folder;
    const auto run = vt_test::RunFaultRoad("StoreRootMaintenance", MakeRootFixture(folder.path(), "restore"),
                                           std::nullopt);
    ASSERT_EQ(run.exitCode, 0);
    clean = run.counts;
  }
  int listedThoughFailed = 0, runs = 0;
  for (const auto& [point, last] : {std::pair{"posix/io/sync/fdatasync", 5}, {"posix/io/sync/fsync", 2}}) {
    const int64_t calls = clean.count(point) ? clean.at(point) : 0;
    for (int64_t n = std::max<int64_t>(1, calls - last + 1); n <= calls; ++n) {
      const vt_test::FaultPlan plan = vt_test::FaultPlan::Nth(point, n, EIO);
      SCOPED_TRACE(plan.Text());
      vt_test::TempFolder folder;
      const auto run =
          vt_test::RunFaultRoad("StoreRootMaintenance", MakeRootFixture(folder.path(), "restore"), plan);
      ASSERT_TRUE(run.reported);
      ++runs;
      const std::string data = folder / "data";
      const std::string rows = ListRows(data);
      std::set<std::string> listedDirs;
      bool restoredListed = false;
      for (std::size_t at = 0; at < rows.size();) {
        const std::size_t end = rows.find('\n', at);
        const std::string row = rows.substr(at, end - at);
        at = end + 1;
        const std::string name = row.substr(0, row.find('|')), dir = row.substr(row.find('|') + 1);
        listedDirs.insert(dir);
        if (name == "Restored") restoredListed = true;
        EXPECT_EQ(
            QueryStoreDatabase(data + "/" + dir + "/fileidx.db", "SELECT database_name FROM database_info;"),
            name + "\n")
            << row << ": a listed storage without its folder";
      }
      std::vector<vt::FolderEntry> entries;
      ASSERT_TRUE(vt::ListFolder(data, entries));
      for (const auto& entry : entries) {
        if (!entry.isFolder) continue;
        EXPECT_TRUE(listedDirs.count(entry.name)) << entry.name << ": a folder no row lists (" << rows << ")";
      }
      // A restore told done is listed.
      if (run.exitCode == 0) {
        EXPECT_TRUE(restoredListed) << rows;
      }
      if (restoredListed && run.exitCode == 1) ++listedThoughFailed;
    }
  }
  EXPECT_GE(runs, 5);
  // The list's commit failed at its last flush at least once, and was kept.
  EXPECT_GT(listedThoughFailed, 0);
}

// A power cut at each sync, rename and unlink of the data root's opening (with its storage list, or
// rebuilding a missing one), of the list's changes and of a storage's check, rebuild, backup and
// restore, then the next start and the same road again over what the cut left: every storage stays
// listed and whole under its old name or its new one, none is marked damaged, the start leaves
// nothing half-made, and a backup called valid holds every file.
TEST(MaintenancePowerCut, ACutAnywhereLosesNoStorageAndNoBackupCalledValidIsCut) {
  VT_REQUIRE_POWER_CUT();
  for (const std::string road : {"open", "open-rebuild", "create", "rename", "delete", "attach", "check",
                                 "rebuild", "backup", "restore"}) {
    vt_test::PowerCutSweep sweep("StoreRootMaintenance", {3, {"StoreRootStart", "StoreRootMaintenance"}});
    sweep.Run([&road](const std::string& folder) { return MakeRootFixture(folder, road); },
              [&road](const vt_test::FaultStep& step) { CheckRootStep(step, road); });
    std::printf("%s: %s\n", road.c_str(), sweep.Summary().c_str());
    if (testing::Test::HasFatalFailure()) return;
  }
}

// A creation or a restore told done has its folder under its final name on disk: a cut right after
// it loses no step that the next start would have to finish.
TEST(MaintenancePowerCut, ACreationOrRestoreToldDoneHasItsNameOnDisk) {
  VT_REQUIRE_POWER_CUT();
  for (const std::string road : {"create", "restore"}) {
    SCOPED_TRACE(road);
    vt_test::TempFolder folder;
    const auto args = MakeRootFixture(folder.path(), road);
    const auto run = vt_test::RunPowerCutRoad("StoreRootMaintenance", args, folder.path(),
                                              vt_test::PowerCutPlan::Parse("cut@end:all"));
    EXPECT_EQ(run.exitCode, 0);
    const std::string rows = ListRows(folder / "data");
    const std::string name = road == "create" ? "Third|" : "Restored|";
    const std::size_t at = rows.find(name);
    ASSERT_NE(at, std::string::npos) << rows;
    const std::string dir = rows.substr(at + name.size(), rows.find('\n', at) - at - name.size());
    EXPECT_TRUE(vt::FileExists(folder / ("data/" + dir + "/fileidx.db"))) << dir;
  }
}

}  // namespace
