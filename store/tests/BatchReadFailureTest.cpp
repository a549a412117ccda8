// A batch read whose stored file fails to read, with the failure injected at that exact call: the
// read ends with a failure, never with success and the failed file's records left out (which a
// graph or a conversion would show as a gap of no data).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "StoreSweepChecks.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "store/CVTBatch.h"
#include "store/CVTBatchCache.h"
#include "store/CVTDataStorage.h"
#include "store/IndexSchema.h"
#include "store/testing/StoredDataFixture.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"

namespace {

constexpr int64_t T = store_test::kBaseMs;

// args: the fixture folder (storage/ with one recording of two files, root/, tmp/) and the read
// ("records" or "columns"), and optionally "closed" and a stored file to remove once the batch is
// loaded. The outcome (result and records delivered) goes to
// folder/outcome, the storage's status and the name of the file the read named as failed to folder/named.
VT_FAULT_ROAD(BatchRead) {
  const std::string folder = road.args()[0];
  const std::string read = road.args()[1];
  ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
  ::setenv("VANTREL_ROOT", (folder + "/root").c_str(), 1);
  CVTDataStorage storage;
  if (storage.OpenAt(folder + "/storage") != STORE_OK) return 100;
  CVTBatch batch(&storage);
  if (batch.Load(store_test::RecordingGuid(1)) != STORE_OK) return 101;
  // "closed": each file is opened by the read itself (the latest first, for its channels).
  if (road.args().size() > 2 && road.args()[2] == "closed") batch.CloseReaders();
  // A stored file removed behind the loaded batch's back.
  if (road.args().size() > 3 && !vt::DeleteFile(road.args()[3])) return 102;
  const TickTime from = store_test::MsTime(T), to = store_test::MsTime(T + 100000);
  int result = -1;
  int64_t records = 0;
  road.Run([&] {
    if (read == "records") {
      CVTData data;
      result = batch.ReadRecords(1, from, to, &data, 0, true);
      records = data.GetCount();
    } else {
      result = batch.ReadColumns({1, 2}, from, to, 0, true, 7, [&](const vt::SColumnPiece& piece) {
        records += piece.count;
        return true;
      });
    }
    return 0;
  });
  std::string status;
  storage.GetStatus(status);
  storage.Close();
  const std::string outcome = std::to_string(result) + " " + std::to_string(records);
  const std::string named = status + " " + std::string(vt::FileNamePart(batch.GetFailedFilePath()));
  return vt_test::WriteFileBytes(folder + "/outcome", outcome) &&
                 vt_test::WriteFileBytes(folder + "/named", named)
             ? 0
             : 1;
}

// Two files of 30 records at 1 s, the second following the first.
void Prepare(const vt_test::TempFolder& folder) {
  for (const char* sub : {"root", "tmp", "staging"}) ASSERT_TRUE(vt::CreateFolder(folder / sub));
  CVTDataStorage storage;
  ASSERT_EQ(storage.Create(folder / "storage", "Batches"), STORE_OK);
  ASSERT_EQ(storage.OpenAt(folder / "storage"), STORE_OK);
  for (int k = 0; k < 2; ++k) {
    const recgen::WrittenNewerFile file =
        recgen::WriteNewerFile(store_test::RecordingFile(1, 1 + 30 * k, 30, T + 30000 * k, 1000));
    const std::string staged = folder / ("staging/F" + std::to_string(k) + ".DAE");
    ASSERT_TRUE(vt::WriteFileAtomic(staged, std::string(file.bytes.begin(), file.bytes.end())));
    std::string relative;
    ASSERT_EQ(storage.ImportFile(staged, &relative), STORE_OK);
  }
  storage.Close();
}

TEST(BatchReadFailure, AStoredFileThatFailsToReadFailsTheRead) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder folder;
  Prepare(folder);
  struct Case {
    const char* read;
    const char* plan;
    const char* outcome;  // result and records delivered
  };
  const Case cases[] = {
      {"records", "", "0 60"},
      {"columns", "", "0 60"},
      // The first file's read fails: nothing is delivered and the read fails.
      {"records", "posix/io/rw/pread@1:EIO", "1 0"},
      {"columns", "posix/io/rw/pread@1:EIO", "1 0"},
      // Every read from the first on fails (a share gone away).
      {"records", "posix/io/rw/pread@1+:EIO", "1 0"},
      {"columns", "posix/io/rw/pread@1+:EIO", "1 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.read) + " " + c.plan);
    const std::string plan = c.plan;
    const auto run = vt_test::RunFaultRoad("BatchRead", {folder.path(), c.read},
                                           plan.empty() ? std::nullopt : vt_test::FaultPlan::Parse(plan));
    ASSERT_TRUE(run.reported) << "crashed (exit " << run.exitCode << ")";
    if (!plan.empty()) {
      EXPECT_GE(run.fired, 1) << "the read never made the call that fails";
    }
    EXPECT_EQ(vt_test::ReadFileBytes(folder / "outcome"), c.outcome);
  }
}

// The last read of the stored data is the second file's: the first file's records are delivered,
// and the read still fails rather than answer with the second file left out.
TEST(BatchReadFailure, AFailedLaterFileFailsTheReadAfterTheEarlierRecords) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder folder;
  Prepare(folder);
  for (const char* read : {"records", "columns"}) {
    SCOPED_TRACE(read);
    const auto clean = vt_test::RunFaultRoad("BatchRead", {folder.path(), read}, std::nullopt);
    ASSERT_TRUE(clean.reported);
    const int64_t preads = clean.counts.count("posix/io/rw/pread") ? clean.counts.at("posix/io/rw/pread") : 0;
    ASSERT_GE(preads, 2) << "each file is read";
    const auto plan = vt_test::FaultPlan::Parse("posix/io/rw/pread@" + std::to_string(preads) + ":EIO");
    const auto run = vt_test::RunFaultRoad("BatchRead", {folder.path(), read}, plan);
    ASSERT_TRUE(run.reported) << "crashed (exit " << run.exitCode << ")";
    EXPECT_EQ(run.fired, 1);
    const std::string outcome = vt_test::ReadFileBytes(folder / "outcome");
    EXPECT_EQ(outcome.substr(0, 2), "1 ") << outcome;
    EXPECT_NE(outcome, "1 0") << "the first file's records were delivered";
  }
}

// A stored file that cannot be opened fails the read and is named: a failed call (its open, its
// status) gives the I/O result and leaves the storage's status alone, while a file gone from the
// disk marks the storage as holding abnormal files. The read opens the latest file first (for its
// channels), then each file in turn.
TEST(BatchReadFailure, AStoredFileThatCannotBeOpenedFailsTheReadAndIsNamed) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder folder;
  Prepare(folder);
  std::vector<std::string> stored;
  for (const auto& [name, bytes] : store_test::FilesBelow(folder / "storage/FILES"))
    stored.push_back(folder / ("storage/FILES/" + name));
  ASSERT_EQ(stored.size(), 2u);
  struct Case {
    const char* plan;
    int removed;  // the stored file removed before the read, -1 none
    int result;
    const char* status;
    int named;  // the stored file the read names
  };
  const Case cases[] = {
      {"posix/io/oc/open@1+:EIO", -1, STORE_IO_ERROR, "OK", 1},
      {"posix/io/oc/open@1:EMFILE", -1, STORE_IO_ERROR, "OK", 1},
      {"vt/base/fstat@1:EIO", -1, STORE_IO_ERROR, "OK", 1},
      {"posix/io/oc/open@2:EIO", -1, STORE_IO_ERROR, "OK", 0},
      {"", 1, STORE_UNSUPPORTED_FILE, "ABNORMALFILES", 1},
      {"", 0, STORE_UNSUPPORTED_FILE, "ABNORMALFILES", 0},
  };
  for (const char* read : {"records", "columns"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(read) + " " + c.plan + " removed " + std::to_string(c.removed));
      std::vector<std::string> args = {folder.path(), read, "closed"};
      std::string kept;
      if (c.removed >= 0) {
        kept = vt_test::ReadFileBytes(stored[size_t(c.removed)]);
        args.push_back(stored[size_t(c.removed)]);
      }
      const std::string plan = c.plan;
      const auto run = vt_test::RunFaultRoad("BatchRead", args,
                                             plan.empty() ? std::nullopt : vt_test::FaultPlan::Parse(plan));
      ASSERT_TRUE(run.reported) << "crashed (exit " << run.exitCode << ")";
      ASSERT_EQ(run.exitCode, 0);
      if (!plan.empty()) {
        EXPECT_GE(run.fired, 1) << "the read never made the call that fails";
      }
      EXPECT_EQ(vt_test::ReadFileBytes(folder / "outcome"), std::to_string(c.result) + " 0");
      EXPECT_EQ(vt_test::ReadFileBytes(folder / "named"),
                std::string(c.status) + " " + std::string(vt::FileNamePart(stored[size_t(c.named)])));
      if (c.removed >= 0) {
        ASSERT_TRUE(vt::WriteFileAtomic(stored[size_t(c.removed)], kept));
      }
      // The status a case left is put back for the next.
      CVTDataStorage storage;
      ASSERT_EQ(storage.OpenAt(folder / "storage"), STORE_OK);
      ASSERT_EQ(storage.SetStatus(kStatusOk), STORE_OK);
      storage.Close();
    }
  }
}

}  // namespace
