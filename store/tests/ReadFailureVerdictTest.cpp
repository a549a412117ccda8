// A stored or imported file whose reads fail is never judged by what the failed reads left: with
// the failure made at the readers' own reads (every read from the Nth on, the disk gone bad), an
// import never answers with a verdict on the file (which the import list would book for good), and
// a rebuild stops with the old index and every file where it was, never moving a good file to
// TRASH; a clean rebuild after it keeps every file. A storage whose index could not be read at its
// open is unreadable, never damaged.
#include <gtest/gtest.h>

#include <algorithm>

#include "StoreSweepChecks.h"
#include "platform/base/FileSystem.h"
#include "store/CVTDataStorage.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"

namespace {

using store_test::QueryStoreDatabase;

// The names of the files below a folder.
std::vector<std::string> NamesBelow(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : store_test::FilesBelow(folder)) names.push_back(name);
  return names;
}

// args: the fixture folder (storage/ with three stored files, their sources S1..S3.DAE beside it)
// and the road: "import" (S3.DAE again: read whole, then found stored already) or "rebuild". The
// result goes to folder/outcome.
VT_FAULT_ROAD(ReadFailureVerdict) {
  const std::string folder = road.args()[0];
  CVTDataStorage storage;
  if (storage.SetPaths(folder + "/storage") != STORE_OK) return 100;
  int result = -1;
  if (road.args()[1] == "open") {
    // The storage opened and its status read, as the list of storages does for each.
    result = road.Run([&] {
      std::string status;
      const int opened = storage.Open();
      return opened != STORE_OK ? opened : storage.GetStatus(status);
    });
  } else if (road.args()[1] == "import") {
    if (storage.Open() != STORE_OK) return 101;
    std::string copy;
    result = road.Run([&] { return storage.ImportFile(folder + "/S3.DAE", &copy); });
    storage.Close();
  } else {
    result = road.Run([&] { return storage.RebuildIndex("Main"); });
  }
  return vt_test::WriteFileBytes(folder + "/outcome", std::to_string(result)) ? 0 : 1;
}

class ReadFailureVerdict : public testing::Test {
 protected:
  void SetUp() override {
    CVTDataStorage storage;
    ASSERT_EQ(storage.Create(dir_ / "storage", "Main"), STORE_OK);
    ASSERT_EQ(storage.Open(), STORE_OK);
    store_test::ImportSmallRecordings(storage, dir_.path(), 3);  // S1..S3.DAE written beside
    storage.Close();
    files_ = NamesBelow(dir_ / "storage/FILES");
    ASSERT_EQ(files_.size(), 3u);
  }

  int Run(const char* road, const std::optional<vt_test::FaultPlan>& plan, int64_t* fired = nullptr,
          std::map<std::string, int64_t>* counts = nullptr) {
    const auto run = vt_test::RunFaultRoad("ReadFailureVerdict", {dir_.path(), road}, plan);
    EXPECT_TRUE(run.reported) << "crashed (exit " << run.exitCode << ")";
    if (fired) *fired = run.fired;
    if (counts) *counts = run.counts;
    return std::stoi(vt_test::ReadFileBytes(dir_ / "outcome"));
  }

  vt_test::TempFolder dir_;
  std::vector<std::string> files_;
};

// Plans that fail every read, and every status of an opened file, from the Nth of the road on (N
// through the calls of the clean run, at most about ten of each).
std::vector<vt_test::FaultPlan> FromEveryRead(const std::map<std::string, int64_t>& counts) {
  std::vector<vt_test::FaultPlan> plans;
  for (const char* point : {"posix/io/rw/pread", "vt/base/fstat"}) {
    const int64_t calls = counts.count(point) ? counts.at(point) : 0;
    for (int64_t n = 1; n <= calls; n += std::max<int64_t>(1, calls / 10))
      plans.push_back(*vt_test::FaultPlan::Parse(std::string(point) + "@" + std::to_string(n) + "+:EIO"));
  }
  return plans;
}

TEST_F(ReadFailureVerdict, AnImportWhoseReadsFailGivesNoVerdictOnTheFile) {
  VT_REQUIRE_FAULTS();
  std::map<std::string, int64_t> counts;
  ASSERT_EQ(Run("import", std::nullopt, nullptr, &counts), STORE_IMPORTED_ALREADY);
  int ioErrors = 0;
  for (const vt_test::FaultPlan& plan : FromEveryRead(counts)) {
    SCOPED_TRACE(plan.Text());
    const int result = Run("import", plan);
    EXPECT_FALSE(CVTDataStorage::IsContentVerdict(result)) << result;
    ioErrors += result == STORE_IO_ERROR ? 1 : 0;
  }
  EXPECT_GT(ioErrors, 0) << "no read of the file failed";
}

// One failed read while the index is opened and its status read, at each read of the road: the
// storage is unreadable now, never damaged (which the list would show as CORRUPTED).
TEST_F(ReadFailureVerdict, AnOpenWhoseReadFailsIsAnIoErrorNeverAVerdict) {
  VT_REQUIRE_FAULTS();
  std::map<std::string, int64_t> counts;
  ASSERT_EQ(Run("open", std::nullopt, nullptr, &counts), STORE_OK);
  const int64_t reads = counts.count("posix/io/rw/pread") ? counts.at("posix/io/rw/pread") : 0;
  ASSERT_GT(reads, 0);
  int ioErrors = 0;
  for (int64_t n = 1; n <= reads; ++n) {
    const auto plan = vt_test::FaultPlan::Parse("posix/io/rw/pread@" + std::to_string(n) + ":EIO");
    ASSERT_TRUE(plan);
    SCOPED_TRACE(plan->Text());
    const int result = Run("open", plan);
    EXPECT_TRUE(result == STORE_OK || result == STORE_IO_ERROR) << result;
    ioErrors += result == STORE_IO_ERROR ? 1 : 0;
  }
  EXPECT_GT(ioErrors, 0) << "no read of the index failed";
}

TEST_F(ReadFailureVerdict, ARebuildWhoseReadsFailKeepsTheOldIndexAndMovesNothing) {
  VT_REQUIRE_FAULTS();
  const std::string index = dir_ / "storage/fileidx.db";
  const std::string rows = QueryStoreDatabase(index, "SELECT file_path FROM file ORDER BY 1;");
  std::map<std::string, int64_t> counts;
  ASSERT_EQ(Run("rebuild", std::nullopt, nullptr, &counts), STORE_OK);
  int ioErrors = 0;
  for (const vt_test::FaultPlan& plan : FromEveryRead(counts)) {
    SCOPED_TRACE(plan.Text());
    const int result = Run("rebuild", plan);
    ioErrors += result == STORE_IO_ERROR ? 1 : 0;
    EXPECT_EQ(NamesBelow(dir_ / "storage/FILES"), files_);
    EXPECT_TRUE(NamesBelow(dir_ / "storage/TRASH").empty());
    EXPECT_EQ(QueryStoreDatabase(index, "SELECT file_path FROM file ORDER BY 1;"), rows);
  }
  EXPECT_GT(ioErrors, 0) << "no read of a stored file failed";
  EXPECT_EQ(Run("rebuild", std::nullopt), STORE_OK);
  EXPECT_EQ(NamesBelow(dir_ / "storage/FILES"), files_);
  EXPECT_EQ(QueryStoreDatabase(index, "SELECT file_path FROM file ORDER BY 1;"), rows);
}

}  // namespace
