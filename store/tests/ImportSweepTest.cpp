// Failure sweeps of the import: one run of the import worker over a folder tree of three files
// (manual, and automatic with the import list) and over one file (file open), with every file call
// of the run failed in turn (a stride of each point's calls; VT_SWEEP=full fails every one). After
// a failed run: the run said so unless it stored every file, every database passes the integrity
// check, the sources are unchanged, and the index holds only whole files, each once, each with its
// copy. After the clean re-run: every file is stored, and FILES holds their copies and nothing else.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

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
#include "tools/recgen/SizedFiles.h"

namespace {

using store_test::FilesBelow;
using store_test::QueryStoreDatabase;

// The sources of a fixture, by name (the index keeps names) and path below the fixture.
const std::map<std::string, std::string> kSources = {
    {"A.DAE", "src/A.DAE"}, {"B.DAE", "src/B.DAE"}, {"C.DAE", "src/sub/C.DAE"}};

// A storage "Main" and three small files of three recordings below "src", one in a sub-folder.
std::vector<std::string> MakeImportFixture(const std::string& folder, int mode) {
  CVTDataStorage storage;
  EXPECT_EQ(storage.Create(folder + "/STORAGE", "Main"), STORE_OK);
  uint32_t n = 0;
  for (const auto& [name, relative] : kSources) {
    recgen::SizedOptions options;
    options.records = 10;
    options.guid.data1 = ++n;
    const std::vector<uint8_t> bytes = recgen::WriteNewerFile(recgen::SizedNewerFile(options)).bytes;
    const std::string path = folder + "/" + relative;
    EXPECT_TRUE(vt::CreateFolders(std::string(vt::ParentPath(path))));
    EXPECT_TRUE(vt_test::WriteFileBytes(path, std::string(bytes.begin(), bytes.end())));
  }
  return {folder, std::to_string(mode)};
}

// One run of the worker over "src" with its sub-folders: 0 when it says it imported every file and
// its log is whole, 1 when it says it failed.
// refusalsFail: false counts the files the readers refuse as no failure of the run (a road whose
// re-runs may meet them booked already, and pass them over).
int RunFolderImport(vt_test::FaultRoad& road, bool refusalsFail = true) {
  const std::string folder = road.args()[0];
  const int mode = std::stoi(road.args()[1]);
  CVTDataStorage storage;
  if (storage.SetPaths(folder + "/STORAGE") != STORE_OK) return 3;
  vt::SAutoImportFolder table[AUTO_IMPORT_FOLDER_COUNT];
  table[0] = {true, true, folder + "/src", vt::AUTO_IMPORT_CONVERT_NONE};
  // The computer's zone is read (and kept) before the arming: reading it is the clock's road.
  vt::TimeZoneInformation zone;
  vt::GetTimeZoneInformation(&zone);
  CVTImportManager worker;
  worker.SetStorage(&storage);
  worker.SetBasePath(folder + "/program");
  worker.SetFolderTable(table);
  worker.SetMode(mode);
  if (mode == IMPORT_MODE_MANUAL) worker.SetFolder(folder + "/src", true);
  if (mode == IMPORT_MODE_FILE_OPEN) {
    worker.SetFileCount(1);
    worker.SetFile(0, folder + "/" + kSources.at("A.DAE"));
  }
  // The fixture's files count as settled.
  worker.SetClock([] { return TickTime(CurrentTickTime().ticks + 60 * vt::kTicksPerSecond); });
  return road.Run([&] {
    const int rc = store_test::RunWorkerToEnd(worker);
    if (refusalsFail || rc != 1) return rc;
    return worker.IsComplete() && !worker.LogFailed() && !worker.ListFailed() ? 0 : 1;
  });
}

VT_FAULT_ROAD(StoreFolderImport) { return RunFolderImport(road); }

// The same run as the next one after a cut: it may end otherwise than the clean run (a file the clean
// run failed may be booked already).
VT_FAULT_ROAD(StoreFolderImportNext) { return RunFolderImport(road); }

VT_FAULT_ROAD(StoreFolderImportRefusing) { return RunFolderImport(road, false); }

// The import of several files as "vtstore import" makes it: the storage opened (which settles
// what an earlier run left) and the sources imported through ImportFiles, in import groups. 0 when
// every file is stored (or found stored already), 1 otherwise. A cut leaves each file stored whole
// or absent, and the next run takes what is absent.
constexpr int kThroughImportFiles = -1;
VT_FAULT_ROAD(StoreFileImport) {
  const std::string folder = road.args()[0];
  CVTDataStorage storage;
  if (storage.SetPaths(folder + "/STORAGE") != STORE_OK) return 3;
  return road.Run([&] {
    if (storage.Open() != STORE_OK) return 1;
    std::vector<std::string> sources;
    for (const auto& [name, relative] : kSources) sources.push_back(folder + "/" + relative);
    int failed = 0;
    storage.ImportFiles(sources, [&](const std::string&, int rc, const std::string&) {
      if (rc != STORE_OK && rc != STORE_IMPORTED_ALREADY) ++failed;
    });
    return failed == 0 ? 0 : 1;
  });
}

void CheckImportStep(const vt_test::FaultStep& step, int mode) {
  SCOPED_TRACE(step.Describe());
  // A file-open run imports its one file.
  const std::size_t expected = mode == IMPORT_MODE_FILE_OPEN ? 1 : kSources.size();
  EXPECT_EQ(store_test::DamagedStoreDatabases(step.folder), std::vector<std::string>{});
  // No source changed.
  for (const auto& [name, relative] : kSources)
    EXPECT_EQ(vt_test::ReadFileBytes(step.folder + "/" + relative),
              vt_test::ReadFileBytes(step.cleanFolder + "/" + relative))
        << relative;
  const std::string storage = step.folder + "/STORAGE";
  // Each stored file once, whole, under FILES.
  const auto [names, copies, rows] = store_test::ExpectStoredWhole(storage, [&](const std::string& name) {
    return kSources.count(name) ? vt_test::ReadFileBytes(step.folder + "/" + kSources.at(name))
                                : std::string();
  });
  // A run that says it succeeded stored every file.
  if (step.run.exitCode == 0) {
    EXPECT_EQ(names.size(), expected) << rows;
  }
  store_test::ExpectBookedStored(storage, names, step.kind == vt_test::FaultStep::Kind::Failed);
  if (step.kind == vt_test::FaultStep::Kind::Failed) return;
  EXPECT_EQ(names.size(), expected) << rows;
  store_test::ExpectStorageChecks(storage);
  // Nothing but the copies the index names stays under FILES, and no work file beside the index.
  std::set<std::string> underFiles;
  for (const auto& [path, bytes] : FilesBelow(storage + "/FILES")) underFiles.insert("FILES/" + path);
  EXPECT_EQ(underFiles, copies);
  // (the lock file is made by the first import that takes the lock, which a re-run may not need)
  std::set<std::string> cleanTop;
  std::vector<vt::FolderEntry> entries;
  vt::ListFolder(step.cleanFolder + "/STORAGE", entries);
  for (const auto& e : entries) cleanTop.insert(e.name);
  vt::ListFolder(storage, entries);
  for (const auto& e : entries)
    EXPECT_TRUE(cleanTop.count(e.name)) << e.name << " left in the storage folder";
}

TEST(ImportSweep, AnImportThatFailsSaysSoAndLosesNothing) {
  VT_REQUIRE_FAULTS();
  const struct {
    int mode;
    const char* name;
    int64_t callsPerPoint;
  } roads[] = {{IMPORT_MODE_MANUAL, "manual", 2},
               {IMPORT_MODE_AUTOMATIC, "automatic", 2},
               {IMPORT_MODE_FILE_OPEN, "one file", 1}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    const int mode = road.mode;
    vt_test::FaultSweepOptions options{{}, road.callsPerPoint, true, true};
    options.looks = true;
    // The writes and syncs that end a file's transaction lie between the road's first and last:
    // the manual road fails more of them, so that a commit that fails (and a transaction the
    // engine rolled back by itself) is met in every run, not only in a full sweep.
    if (road.mode == IMPORT_MODE_MANUAL)
      options.callsOf = {
          {"posix/io/rw/pwrite", 6}, {"posix/io/sync/fdatasync", 6}, {"posix/io/sync/fsync", 6}};
    vt_test::FaultSweep sweep("StoreFolderImport", options);
    sweep.Run([mode](const std::string& folder) { return MakeImportFixture(folder, mode); },
              [mode](const vt_test::FaultStep& step) { CheckImportStep(step, mode); });
    std::printf("import (%s): %lld runs failed\n", road.name, static_cast<long long>(sweep.RunsFailed()));
  }
}

// The calls whose failure a run used to take for success: listings that fail. The storage's open
// lists its own folder first (for a move intent's temporary that a cut left, whose listing may fail
// without harm), so every listing from the first on fails here, the import folder's and its
// sub-folder's among them.
TEST(ImportSweep, AFailedListingIsAFailedRun) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder folder;
  const auto args = MakeImportFixture(folder.path(), IMPORT_MODE_MANUAL);
  const auto run = vt_test::RunFaultRoad("StoreFolderImport", args,
                                         vt_test::FaultPlan::Parse("posix/io/dir/readdir@1+:EIO"));
  ASSERT_TRUE(run.reported);
  EXPECT_GE(run.fired, 1);
  EXPECT_EQ(run.exitCode, 1);
}

// A copy whose status can no longer be read (every fstat from one call on fails, as on a failing
// disk) is refused by the readers as if it were no recorder file; that is no verdict on the file,
// so nothing is booked for good and the next run imports every file.
TEST(ImportSweep, ACopyTheReadersCannotOpenIsNoVerdict) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder counting;
  const auto counted =
      vt_test::RunFaultRoad("StoreFolderImport", MakeImportFixture(counting.path(), IMPORT_MODE_MANUAL), {});
  ASSERT_EQ(counted.exitCode, 0);
  const int64_t calls = counted.counts.count("vt/base/fstat") ? counted.counts.at("vt/base/fstat") : 0;
  ASSERT_GT(calls, 0);
  for (int64_t n = 1; n <= calls; ++n) {
    const std::string text = "vt/base/fstat@" + std::to_string(n) + "+:EIO";
    SCOPED_TRACE(text);
    vt_test::TempFolder folder;
    const auto args = MakeImportFixture(folder.path(), IMPORT_MODE_MANUAL);
    const auto failed = vt_test::RunFaultRoad("StoreFolderImport", args, vt_test::FaultPlan::Parse(text));
    ASSERT_TRUE(failed.reported);
    const auto rerun = vt_test::RunFaultRoad("StoreFolderImport", args, {});
    EXPECT_EQ(rerun.exitCode, 0);
    EXPECT_EQ(QueryStoreDatabase(folder.path() + "/STORAGE/fileidx.db", "SELECT COUNT(*) FROM file;"), "3\n");
  }
}

}  // namespace

namespace {

// A power cut at each sync, rename and unlink of a worker run (manual, automatic with the import
// list, and one file) and of the import of several files as "vtstore import" makes it, then the next run over
// what the cut left: after the cut every database is whole and every listed file is whole, and the next run
// stores every file with nothing left over.
TEST(ImportPowerCut, ACutAnywhereInARunLosesNothingTheNextRunDoesNotMake) {
  VT_REQUIRE_POWER_CUT();
  const struct {
    int mode;
    const char* name;
    int64_t points;
  } roads[] = {{IMPORT_MODE_MANUAL, "manual", 6},
               {IMPORT_MODE_AUTOMATIC, "automatic", 6},
               {IMPORT_MODE_FILE_OPEN, "one file", 4}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    const int mode = road.mode;
    vt_test::PowerCutSweep sweep("StoreFolderImport", {road.points, {}});
    sweep.Run([mode](const std::string& folder) { return MakeImportFixture(folder, mode); },
              [mode](const vt_test::FaultStep& step) { CheckImportStep(step, mode); });
    std::printf("import (%s): %s\n", road.name, sweep.Summary().c_str());
  }
  // The files imported in import groups without the worker, then the next import over what the cut left.
  vt_test::PowerCutSweep sweep("StoreFileImport", {4, {}});
  sweep.Run([](const std::string& folder) { return MakeImportFixture(folder, kThroughImportFiles); },
            [](const vt_test::FaultStep& step) { CheckImportStep(step, kThroughImportFiles); });
  std::printf("import (several files in groups, as vtstore import): %s\n", sweep.Summary().c_str());
}

// A storage "Main" with its import list made (the run's flushes of the list are then its bookings'
// alone), and in "src" two recordings with a file between them that no reader takes: its outcome
// ends the first import group, and the run imports in two groups.
std::vector<std::string> MakeTwoGroupFixture(const std::string& folder) {
  CVTDataStorage storage;
  EXPECT_EQ(storage.Create(folder + "/STORAGE", "Main"), STORE_OK);
  CVTImportListManager list;
  EXPECT_EQ(list.Open(folder + "/STORAGE/" + kImportListFileName), 0);
  EXPECT_TRUE(vt::CreateFolders(folder + "/src"));
  EXPECT_TRUE(vt_test::WriteFileBytes(folder + "/src/A.DAE", store_test::SmallRecording(1)));
  EXPECT_TRUE(vt_test::WriteFileBytes(folder + "/src/B.DAE", std::string(4096, 'x')));
  EXPECT_TRUE(vt_test::WriteFileBytes(folder + "/src/C.DAE", store_test::SmallRecording(2)));
  return {folder, std::to_string(IMPORT_MODE_AUTOMATIC)};
}

// The statuses the list of the fixture's storage holds, "name|status" a line by file name.
std::string BookedStatuses(const std::string& folder) {
  const std::string rows =
      QueryStoreDatabase(folder + "/STORAGE/" + kImportListFileName,
                         "SELECT file_path, status FROM import_file ORDER BY file_path;");
  std::string named;
  for (std::size_t at = 0; at < rows.size();) {
    std::size_t end = rows.find('\n', at);
    if (end == std::string::npos) end = rows.size();
    named += std::string(vt::FileNamePart(rows.substr(at, end - at))) + "\n";
    at = end + 1;
  }
  return named;
}

// A refusal the list books keeps the stamp of its file, and a stamp belongs to a booked refusal:
// both or neither.
void ExpectRefusalsStamped(const std::string& folder) {
  const std::string list = folder + "/STORAGE/" + kImportListFileName;
  if (!vt::FileExists(list)) return;
  EXPECT_EQ(
      QueryStoreDatabase(list,
                         "SELECT 'unstamped ' || file_path FROM import_file WHERE status IN (3, 5, 7, 9) "
                         "AND file_path NOT IN (SELECT file_path FROM vt_refused_file) "
                         "UNION ALL SELECT 'unbooked ' || file_path FROM vt_refused_file "
                         "WHERE file_path NOT IN (SELECT file_path FROM import_file);"),
      "");
}

// After a whole run: the refused file of the two-group fixture is booked with its stamp as it is.
void ExpectRefusalStampOfTwoGroupFixture(const std::string& folder) {
  vt::FileStamp refused;
  ASSERT_TRUE(vt::GetFileStamp(folder + "/src/B.DAE", refused));
  EXPECT_EQ(QueryStoreDatabase(folder + "/STORAGE/" + kImportListFileName,
                               "SELECT size, modified FROM vt_refused_file;"),
            std::to_string(refused.size) + "|" + std::to_string(refused.modifiedNs) + "\n");
}

// What holds after any run over the two-group fixture, cut or failed or whole: every database
// whole, the recordings stored whole, only stored files booked imported (unmadeAllowed: the list
// may be beyond a query after a failed run), and the refusal booked with its stamp or not at all;
// after a whole run, with the stamp of the file as it is. The stored files, for the caller's checks.
auto CheckTwoGroupStep(const vt_test::FaultStep& step, bool unmadeAllowed) {
  EXPECT_EQ(store_test::DamagedStoreDatabases(step.folder), std::vector<std::string>{});
  const auto stored = store_test::ExpectStoredWhole(step.folder + "/STORAGE", [&](const std::string& name) {
    return name == "A.DAE" || name == "C.DAE" ? vt_test::ReadFileBytes(step.folder + "/src/" + name)
                                              : std::string();
  });
  store_test::ExpectBookedStored(step.folder + "/STORAGE", stored.names, unmadeAllowed);
  ExpectRefusalsStamped(step.folder);
  if (step.kind != vt_test::FaultStep::Kind::Failed) ExpectRefusalStampOfTwoGroupFixture(step.folder);
  return stored;
}

// The bookings of a run's groups share one commit of the list, after the index's commits of their files. A
// cut anywhere in the run (the shared commit taken back with the bookings of both groups among them) leaves
// every database whole and books only stored files; the next run books each stored file as imported.
TEST(ImportPowerCut, TheGroupsOfARunShareOneCommitOfTheListThatACutOnlyPostpones) {
  VT_REQUIRE_POWER_CUT();
  {
    vt_test::TempFolder folder;
    const vt_test::FaultRun run = vt_test::RunPowerCutRoad(
        "StoreFolderImport", MakeTwoGroupFixture(folder.path()), folder.path(), std::nullopt);
    ASSERT_TRUE(run.reported);
    std::string seen;
    std::size_t indexCommits = 0, listCommits = 0, lastIndexCommit = 0, listCommit = 0;
    for (std::size_t i = 0; i < run.passed.size(); ++i) {
      const vt_test::PassedCutPoint& p = run.passed[i];
      seen += p.call + " " + p.path + "\n";
      if (p.call != "fsync") continue;
      if (p.path == "STORAGE/fileidx.db") ++indexCommits, lastIndexCommit = i;
      if (p.path == std::string("STORAGE/") + kImportListFileName) ++listCommits, listCommit = i;
    }
    SCOPED_TRACE("the road's cut points:\n" + seen);
    EXPECT_EQ(indexCommits, 2u);
    EXPECT_EQ(listCommits, 1u);
    EXPECT_GT(listCommit, lastIndexCommit) << "the list committed before the index";
    EXPECT_EQ(BookedStatuses(folder.path()),
              "A.DAE|1\nB.DAE|" + std::to_string(IMPORT_STATUS_OPEN_ERROR) + "\nC.DAE|1\n");
  }
  vt_test::PowerCutSweep sweep("StoreFolderImport", {8, {"StoreFolderImportNext"}});
  sweep.Run(MakeTwoGroupFixture, [](const vt_test::FaultStep& step) {
    SCOPED_TRACE(step.Describe());
    const auto stored = CheckTwoGroupStep(step, false);
    if (step.kind == vt_test::FaultStep::Kind::Failed) return;
    // A booking the cut took is made by the next run, which finds the file stored already: as
    // imported, never as imported already.
    EXPECT_EQ(stored.names, (std::set<std::string>{"A.DAE", "C.DAE"})) << stored.rows;
    EXPECT_EQ(BookedStatuses(step.folder), BookedStatuses(step.cleanFolder));
  });
  std::printf("import in two groups: %s\n", sweep.Summary().c_str());
}

// A failed call anywhere in an automatic run over two recordings and a file the reader refuses
// books the refusal with its stamp or not at all; the re-run books it with the stamp of the file.
TEST(ImportSweep, ARefusalIsBookedWithItsStampOrNotAtAll) {
  VT_REQUIRE_FAULTS();
  vt_test::FaultSweepOptions options{{}, 1, true, true};
  options.looks = true;
  // The refusal joins the bookings of the first group, committed at the run's end: the writes and
  // syncs of that commit are failed more densely.
  options.callsOf = {{"posix/io/rw/pwrite", 4}, {"posix/io/sync/fdatasync", 4}, {"posix/io/sync/fsync", 4}};
  vt_test::FaultSweep sweep("StoreFolderImportRefusing", options);
  sweep.Run(MakeTwoGroupFixture, [](const vt_test::FaultStep& step) {
    SCOPED_TRACE(step.Describe());
    const auto stored = CheckTwoGroupStep(step, step.kind == vt_test::FaultStep::Kind::Failed);
    if (step.kind == vt_test::FaultStep::Kind::Failed) return;
    EXPECT_EQ(stored.names, (std::set<std::string>{"A.DAE", "C.DAE"})) << stored.rows;
  });
  std::printf("refusal in an automatic run: %lld runs failed\n", static_cast<long long>(sweep.RunsFailed()));
}

}  // namespace
