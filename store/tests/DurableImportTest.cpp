// The import and the moves of deleted data are on disk before they are reported: every flush
// they make (the copy's bytes, the folders of new names, the commits of the index and the import
// list) is checked, in its order, and one that fails makes the file, and so the run, fail. What a
// cut-off import leaves in the storage folder goes at the next import.
#include <gtest/gtest.h>

#include "StoreSweepChecks.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/TimeComputerZone.h"
#include "platform/base/TimeEngine.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportList.h"
#include "store/CVTImportManager.h"
#include "testing/FaultSweep.h"
#include "testing/PowerCutSweep.h"
#include "testing/TempFolder.h"

namespace {

using store_test::QueryStoreDatabase;

constexpr const char* kSyncPoints[] = {"posix/io/sync/fsync", "posix/io/sync/fdatasync"};

int64_t SyncCalls(const std::map<std::string, int64_t>& counts) {
  int64_t calls = 0;
  for (const char* point : kSyncPoints)
    if (auto it = counts.find(point); it != counts.end()) calls += it->second;
  return calls;
}

// A storage "Main" with its import list (both made before the road: the engine does not report
// a failed flush of the folder where it makes a journal), and two recordings below "src".
std::vector<std::string> MakeSyncFixture(const std::string& folder) {
  CVTDataStorage storage;
  EXPECT_EQ(storage.Create(folder + "/STORAGE", "Main"), STORE_OK);
  EXPECT_EQ(storage.Open(), STORE_OK);
  storage.Close();
  CVTImportListManager list;
  EXPECT_EQ(list.Open(folder + "/STORAGE/" + kImportListFileName), 0);
  EXPECT_TRUE(vt::CreateFolders(folder + "/src"));
  for (uint32_t n = 1; n <= 2; ++n)
    EXPECT_TRUE(vt_test::WriteFileBytes(folder + "/src/S" + std::to_string(n) + ".DAE",
                                        store_test::SmallRecording(n)));
  return {folder};
}

// One automatic run of the worker over "src": 0 when it says it imported both files, 1 when it
// says it failed.
VT_FAULT_ROAD(StoreSyncedImport) {
  const std::string folder = road.args()[0];
  CVTDataStorage storage;
  if (storage.SetPaths(folder + "/STORAGE") != STORE_OK) return 3;
  vt::SAutoImportFolder table[AUTO_IMPORT_FOLDER_COUNT];
  table[0] = {true, false, folder + "/src", vt::AUTO_IMPORT_CONVERT_NONE};
  vt::TimeZoneInformation zone;
  vt::GetTimeZoneInformation(&zone);  // the clock's road, read before the arming
  CVTImportManager worker;
  worker.SetStorage(&storage);
  worker.SetBasePath(folder + "/program");
  worker.SetFolderTable(table);
  worker.SetMode(IMPORT_MODE_AUTOMATIC);
  worker.SetClock([] { return TickTime(CurrentTickTime().ticks + 60 * vt::kTicksPerSecond); });
  return road.Run([&] { return store_test::RunWorkerToEnd(worker); });
}

// The road's flushes and renames must come in their order, or a cut between two of them leaves a
// row that names no whole file: each copy's bytes, and the list of the copies' names, flushed
// before it takes its name, its folder flushed after the rename, the index's commit (its first flush after
// the rename) after that folder's flush, and the import list's commit after the index's.
void CheckFlushOrder(const std::vector<vt_test::PassedCutPoint>& passed) {
  std::string seen;
  for (const auto& p : passed) seen += p.call + " " + p.path + (p.to.empty() ? "" : " -> " + p.to) + "\n";
  SCOPED_TRACE("the road's cut points:\n" + seen);
  constexpr std::size_t kNone = std::string::npos;
  const auto first = [&](std::size_t from, const auto& is) {
    for (std::size_t i = from; i < passed.size(); ++i)
      if (is(passed[i])) return i;
    return kNone;
  };
  const auto flushOf = [](const std::string& prefix) {
    return [prefix](const vt_test::PassedCutPoint& p) {
      return p.call == "fsync" && p.path.compare(0, prefix.size(), prefix) == 0;
    };
  };
  int copies = 0;
  for (std::size_t at = 0; at < passed.size(); ++at) {
    const vt_test::PassedCutPoint& rename = passed[at];
    if (rename.call != "rename" || rename.to.rfind("STORAGE/FILES/", 0) != 0) continue;
    ++copies;
    SCOPED_TRACE(rename.to);
    const std::size_t copyFlushed =
        first(0, [&](const auto& p) { return p.call == "fsync" && p.path == rename.path; });
    EXPECT_LT(copyFlushed, at) << "the copy was not flushed before it took its name";
    // The list of the copies' names is on disk (renamed in, its folder flushed) before any takes it.
    const std::string list = std::string("STORAGE/") + kLeftoverListFileName;
    const std::size_t listed = first(0, [&](const auto& p) { return p.call == "rename" && p.to == list; });
    EXPECT_LT(listed, at) << "the copy took its name before the list of names was made";
    EXPECT_LT(first(listed + 1,
                    [&](const auto& p) { return p.call == "fsync of the folder" && p.path == "STORAGE"; }),
              at)
        << "the list of names was not flushed before the copy took its name";
    const std::string folder = rename.to.substr(0, rename.to.rfind('/'));
    const std::size_t folderFlushed =
        first(at + 1, [&](const auto& p) { return p.call == "fsync of the folder" && p.path == folder; });
    ASSERT_NE(folderFlushed, kNone) << "the copy's folder was not flushed after the rename";
    const std::size_t indexCommitted = first(at + 1, flushOf("STORAGE/fileidx.db"));
    ASSERT_NE(indexCommitted, kNone) << "no commit of the index after the rename";
    EXPECT_GT(indexCommitted, folderFlushed) << "the index committed before the copy's folder was flushed";
    const std::size_t listCommitted = first(at + 1, flushOf(std::string("STORAGE/") + kImportListFileName));
    ASSERT_NE(listCommitted, kNone) << "no commit of the import list after the rename";
    EXPECT_GT(listCommitted, indexCommitted) << "the import list committed before the index";
  }
  EXPECT_EQ(copies, 2);
}

TEST(DurableImport, EveryFlushOfARunIsMadeAndOneThatFailsFailsTheRun) {
  VT_REQUIRE_FAULTS();
  VT_REQUIRE_POWER_CUT();
  {
    // A clean run under the power-cut layer (no cut) shows the order of its flushes and renames.
    vt_test::TempFolder folder;
    const vt_test::FaultRun run = vt_test::RunPowerCutRoad(
        "StoreSyncedImport", MakeSyncFixture(folder.path()), folder.path(), std::nullopt);
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_TRUE(run.reported);
    CheckFlushOrder(run.passed);
  }
  vt_test::FaultSweep sweep("StoreSyncedImport",
                            {{std::begin(kSyncPoints), std::end(kSyncPoints)}, 1000, false, false});
  sweep.Run(MakeSyncFixture, [](const vt_test::FaultStep& step) {
    SCOPED_TRACE(step.Describe());
    EXPECT_EQ(store_test::DamagedStoreDatabases(step.folder), std::vector<std::string>{});
    // Our own flushes (the engine syncs its files and folders with fdatasync, and does not report
    // a failed flush of the folder of a journal it opens) fail the run.
    if (step.kind == vt_test::FaultStep::Kind::Failed && step.run.fired > 0 &&
        step.plan->point == kSyncPoints[0]) {
      EXPECT_EQ(step.run.exitCode, 1);
    }
    // Whatever a run books as imported, the index lists, and every file it lists is whole.
    const std::string booked = QueryStoreDatabase(step.folder + "/STORAGE/" + kImportListFileName,
                                                  "SELECT copy_path FROM import_file WHERE status = 1 "
                                                  "ORDER BY copy_path;");
    const std::string listed = QueryStoreDatabase(step.folder + "/STORAGE/fileidx.db",
                                                  "SELECT file_path FROM file ORDER BY file_path;");
    for (std::size_t at = 0; at < booked.size();) {
      const std::size_t end = booked.find('\n', at);
      EXPECT_NE(listed.find(booked.substr(at, end - at + 1)), std::string::npos)
          << booked.substr(at, end - at);
      at = end + 1;
    }
    for (std::size_t at = 0; at < listed.size();) {
      const std::size_t end = listed.find('\n', at);
      const std::string copy = listed.substr(at, end - at);
      at = end + 1;
      const std::string name = copy.substr(copy.rfind('/') + 1);
      EXPECT_EQ(vt_test::ReadFileBytes(step.folder + "/STORAGE/" + copy),
                vt_test::ReadFileBytes(step.folder + "/src/" + name))
          << copy;
    }
  });
  // Each file's copy, its folders and its commit in the index and the list: far more than the one
  // flush a run used to make at its end.
  EXPECT_GE(sweep.CleanCounts().at(kSyncPoints[0]), 2 * 2) << sweep.Summary();
  EXPECT_GE(SyncCalls(sweep.CleanCounts()), 2 * 4) << sweep.Summary();
}

// Files the reader refuses, met for the first time, are booked with the run's other bookings in
// one commit of the list, not in one durable commit each: a folder of many costs a few flushes.
TEST(DurableImport, RefusedFilesShareOneCommitOfTheList) {
  VT_REQUIRE_FAULTS();
  constexpr int kRefused = 12;
  vt_test::TempFolder folder;
  MakeSyncFixture(folder.path());
  // Refused files alone: the run's only commits are the list's.
  for (const char* recording : {"/src/S1.DAE", "/src/S2.DAE"})
    ASSERT_TRUE(vt::DeleteFile(folder / recording));
  for (int n = 1; n <= kRefused; ++n)
    ASSERT_TRUE(vt_test::WriteFileBytes(folder / ("src/R" + std::to_string(n) + ".DAE"), "no recording"));
  const vt_test::FaultRun run = vt_test::RunFaultRoad("StoreSyncedImport", {folder.path()}, std::nullopt);
  ASSERT_TRUE(run.reported);
  EXPECT_EQ(run.exitCode, 1);  // refusals are failures of the run
  EXPECT_EQ(QueryStoreDatabase(folder / ("STORAGE/" + std::string(kImportListFileName)),
                               "SELECT COUNT(*) FROM vt_refused_file;"),
            std::to_string(kRefused) + "\n");
  // The list's commit, and the storage's open: one commit a refusal would pass the count of refused
  // files alone.
  EXPECT_LT(SyncCalls(run.counts), kRefused);
}

// A storage with two stored recordings, the first moved to the deleted data for "restore".
std::vector<std::string> MakeMoveFixture(const std::string& folder, const std::string& what) {
  CVTDataStorage storage;
  EXPECT_EQ(storage.Create(folder + "/STORAGE", "Main"), STORE_OK);
  EXPECT_EQ(storage.Open(), STORE_OK);
  std::string first = store_test::ImportSmallRecordings(storage, folder, 2).front();
  if (what == "restore") {
    EXPECT_EQ(storage.MoveFileToTrash(first), STORE_OK);
    first = QueryStoreDatabase(folder + "/STORAGE/fileidx.db", "SELECT file_path FROM trash;");
    if (!first.empty()) first.pop_back();
  }
  return {folder, what, first};
}

VT_FAULT_ROAD(StoreSyncedMove) {
  const std::string folder = road.args()[0];
  const std::string& what = road.args()[1];
  const std::string& path = road.args()[2];
  vt::TimeZoneInformation zone;
  vt::GetTimeZoneInformation(&zone);
  CVTDataStorage storage;
  if (storage.SetPaths(folder + "/STORAGE") != STORE_OK || storage.Open() != STORE_OK) return 3;
  const std::string table = what == "trash" ? "file" : "trash";
  if (QueryStoreDatabase(folder + "/STORAGE/fileidx.db",
                         "SELECT COUNT(*) FROM " + table + " WHERE file_path = '" + path + "';") == "0\n")
    return road.Run([] { return 0; });
  return road.Run([&] {
    std::string restored;
    const int rc = what == "trash" ? storage.MoveFileToTrash(path) : storage.RestoreFile(path, &restored);
    return rc == STORE_OK ? 0 : 1;
  });
}

TEST(DurableImport, AMoveWhoseFlushFailsSaysSoAndIsUndone) {
  VT_REQUIRE_FAULTS();
  for (const std::string what : {"trash", "restore"}) {
    SCOPED_TRACE(what);
    vt_test::FaultSweep sweep("StoreSyncedMove",
                              {{std::begin(kSyncPoints), std::end(kSyncPoints)}, 1000, false, false});
    sweep.Run([&](const std::string& folder) { return MakeMoveFixture(folder, what); },
              [](const vt_test::FaultStep& step) {
                SCOPED_TRACE(step.Describe());
                if (step.kind == vt_test::FaultStep::Kind::Failed && step.run.fired > 0 &&
                    step.plan->point == kSyncPoints[0]) {
                  EXPECT_EQ(step.run.exitCode, 1);
                }
                // Every row names a file that is where the row says.
                const std::string storage = step.folder + "/STORAGE/";
                const std::string rows =
                    QueryStoreDatabase(storage + "fileidx.db",
                                       "SELECT file_path FROM file UNION ALL SELECT file_path FROM trash;");
                for (std::size_t at = 0; at < rows.size();) {
                  const std::size_t end = rows.find('\n', at);
                  const std::string row = rows.substr(at, end - at);
                  at = end + 1;
                  EXPECT_TRUE(vt::FileExists(storage + row)) << row;
                }
              });
    // The rename's folders (both of them) are flushed before the commit.
    EXPECT_GE(SyncCalls(sweep.CleanCounts()), 2) << sweep.Summary();
  }
}

TEST(DurableImport, TheNextImportRemovesTheWorkFilesACutLeft) {
  vt_test::TempFolder root;
  CVTDataStorage storage;
  ASSERT_EQ(storage.Create(root / "STORAGE", "Main"), STORE_OK);
  // The import's copy under its temporary name (of another kind of file than the next import's),
  // empty, as a cut before its data reached the disk leaves it; and a file written whole under a
  // temporary name that never got its own.
  const std::string copy = root / ("STORAGE/" + std::string(kImportCopyPrefix) + ".DAD");
  const std::string written = root / "STORAGE/.leftover.vtintent.tmpAb12Cd";
  ASSERT_TRUE(vt_test::WriteFileBytes(copy, ""));
  ASSERT_TRUE(vt_test::WriteFileBytes(written, ""));
  ASSERT_EQ(storage.Open(), STORE_OK);
  ASSERT_TRUE(vt_test::WriteFileBytes(root / "S1.DAE", store_test::SmallRecording(1)));
  std::string copyPath;
  ASSERT_EQ(storage.ImportFile(root / "S1.DAE", &copyPath), STORE_OK);
  EXPECT_FALSE(vt::PathExists(copy));
  EXPECT_FALSE(vt::PathExists(written));
  // The stored copy is whole, and the index keeps its journal between commits (truncated to
  // nothing), so that a commit ends with a synced truncation rather than an unsynced deletion.
  EXPECT_EQ(vt_test::ReadFileBytes(root / ("STORAGE/" + copyPath)), store_test::SmallRecording(1));
  EXPECT_TRUE(vt::FileExists(root / "STORAGE/fileidx.db-journal"));
  EXPECT_EQ(vt_test::ReadFileBytes(root / "STORAGE/fileidx.db-journal"), "");
}

}  // namespace
