// Failure sweeps of the data root and the storages' maintenance: the start's opening of the data
// root (its storage list intact, or missing so that it is rebuilt from the folders), and the check,
// rebuild, backup and restore of a storage, with every file call failed in turn (a stride of each
// point's calls; VT_SWEEP=full fails every one). After a failed run: every database passes the
// integrity check, both storages are still listed (or the list is missing, as it was, and the
// re-run rebuilds it), no storage is marked damaged, and a backup called valid holds every file.
// After the clean re-run: the road completes as a clean run, and no half-made storage is left.
#include <gtest/gtest.h>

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

void CheckRootStep(const vt_test::FaultStep& step, const std::string& road) {
  SCOPED_TRACE(road + ": " + step.Describe());
  const bool failed = step.kind == vt_test::FaultStep::Kind::Failed;
  const std::string data = step.folder + "/data";
  // A power cut may leave a database half-written where nothing takes it for whole: a rebuild's
  // work index ("temp.db") or a restore's storage in the making (".vtnew-..."), both made anew by
  // the next run (whose check below finds none left), and a backup still marked as in progress,
  // which a restore refuses.
  std::vector<std::string> damaged;
  for (const auto& entry : store_test::DamagedStoreDatabases(step.folder)) {
    const std::string path = entry.substr(0, entry.find(':'));
    const std::string top = path.substr(0, path.find('/'));
    const bool workFile = vt::FileNamePart(path) == "temp.db" || path.find("/.vtnew-") != std::string::npos;
    const bool unfinishedBackup = vt::FileExists(step.folder + "/" + top + "/BACKUPPROCESSING");
    if (!(step.cut && ((failed && workFile) || unfinishedBackup))) damaged.push_back(entry);
  }
  EXPECT_EQ(damaged, std::vector<std::string>{});
  const std::string rows = ListRows(data);
  // Both storages stay listed; a list that was missing before the road may stay missing after a
  // failed run.
  if (!(failed && road == "open-rebuild" && rows == "(no list)")) {
    for (const char* name : {"Main|", "Second|"}) EXPECT_NE(rows.find(name), std::string::npos) << rows;
  }
  // No storage is marked damaged for a failed read.
  std::vector<vt::FolderEntry> entries;
  vt::ListFolder(data, entries);
  for (const auto& entry : entries) {
    if (!entry.isFolder || !vt::FileExists(data + "/" + entry.name + "/fileidx.db")) continue;
    const std::string state = StorageState(data + "/" + entry.name);
    EXPECT_EQ(state.find("CORRUPTED"), std::string::npos) << entry.name << ": " << state;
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
  // After a clean run: the road's own outcome, as a clean run has it, and no half-made storage.
  EXPECT_EQ(ListRows(data).find("(no list)"), std::string::npos);
  for (const auto& entry : entries)
    EXPECT_NE(entry.name.rfind(kNewStoragePrefix, 0), 0u) << entry.name << " left";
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

// A power cut at each sync, rename and unlink of the data root's opening (with its storage list, or
// rebuilding a missing one) and of a storage's check, rebuild, backup and restore, then the same road
// again over what the cut left: both storages stay listed and whole, none is marked damaged, and a
// backup called valid holds every file.
TEST(MaintenancePowerCut, ACutAnywhereLosesNoStorageAndNoBackupCalledValidIsCut) {
  VT_REQUIRE_POWER_CUT();
  for (const std::string road : {"open", "open-rebuild", "check", "rebuild", "backup", "restore"}) {
    vt_test::PowerCutSweep sweep("StoreRootMaintenance", {3, {}});
    sweep.Run([&road](const std::string& folder) { return MakeRootFixture(folder, road); },
              [&road](const vt_test::FaultStep& step) { CheckRootStep(step, road); });
    std::printf("%s: %s\n", road.c_str(), sweep.Summary().c_str());
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
