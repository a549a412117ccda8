// Failure sweep of File > Export's copy: a stored file exported over an older file of the same
// name, and to a name not yet taken, with every file call failed in turn (a stride of each point's
// calls; VT_SWEEP=full fails every one), each as the program's wait makes it (told how far it is,
// so that the copy is made durable on a thread of its own) and untold. After a failed run: the
// export said so, or the file under the destination's name is the stored file whole; a failed
// export leaves the older file byte for byte as it was (or no file under a name that was free);
// the stored file is unchanged; a sync that failed the export is told with its own error, whatever
// thread made it. The next run removes what a failed one left beside the destination, as a start
// does, and completes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>

#include <map>
#include <string>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/Paths.h"
#include "store/CVTDataStorage.h"
#include "store/FolderHelpers.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"

namespace {

constexpr const char* kStored = "FILES/S1/2024/1/000001.DAE";
constexpr const char* kOlder = "the older file of another instrument";

// Three pieces of the copy, every byte telling its place.
std::string RecordedBytes() {
  std::string bytes;
  for (int i = 0; i < 150000; ++i) bytes.push_back(char('A' + i % 23));
  return bytes;
}

// The road's result: 0 done; a failure by the error it told (ENOSPC and EIO, the errors a sweep
// gives a sync, each its own; any other 1).
int FailureCode(int error) { return error == ENOSPC ? 2 : error == EIO ? 3 : 1; }

// A storage holding one stored file, and a folder "out" that holds an older file of that name when
// the road replaces one. The road's arguments: the folder, the road ("replace" or "new") and
// whether the copy is told how far it is ("told" or "untold").
std::vector<std::string> MakeExportFixture(const std::string& folder, const std::string& road,
                                           const std::string& told) {
  EXPECT_TRUE(vt::CreateFolders(folder + "/Morvane/Vantrel"));  // an installation, with its register
  CVTDataStorage storage;
  EXPECT_EQ(storage.Create(folder + "/STORAGE", "Main"), STORE_OK);
  EXPECT_TRUE(CreateFolderTree(folder + "/STORAGE/FILES/S1/2024/1"));
  const std::string stored = vt::JoinPath(folder + "/STORAGE", kStored);
  EXPECT_TRUE(vt::WriteFileAtomic(stored, RecordedBytes()));
  EXPECT_TRUE(vt::SetReadOnly(stored, true));
  EXPECT_TRUE(vt::CreateFolder(folder + "/out"));
  if (road == "replace") {
    EXPECT_TRUE(vt::WriteFileAtomic(folder + "/out/000001.DAE", kOlder));
  }
  return {folder, road, told};
}

VT_FAULT_ROAD(StoreExport) {
  const std::string folder = road.args()[0];
  // The program root is the fixture's, so that the sweep of temporaries sees only this road's.
  ::setenv("VANTREL_ROOT", folder.c_str(), 1);
  // What a start does before the user exports: the temporaries a failed run left go.
  vt::OwnedTemporaryFile::RemoveAbandoned();
  CVTDataStorage storage;
  if (storage.SetPaths(folder + "/STORAGE") != STORE_OK) return 4;
  vt::CopyProgress onPiece;
  if (road.args()[2] == "told") onPiece = [](uint64_t, uint64_t) {};
  return road.Run([&] {
    errno = 0;
    return storage.ExportFile(kStored, folder + "/out/000001.DAE", onPiece) == STORE_OK ? 0
                                                                                        : FailureCode(errno);
  });
}

void CheckExportStep(const vt_test::FaultStep& step, const std::string& road, const std::string& told) {
  SCOPED_TRACE(road + ", " + told + ": " + step.Describe());
  const std::string recorded = RecordedBytes();
  EXPECT_EQ(vt_test::ReadFileBytes(vt::JoinPath(step.folder + "/STORAGE", kStored)), recorded);
  const std::map<std::string, std::string> out = vt_test::SnapshotFolder(step.folder + "/out");
  const auto destination = out.find("000001.DAE");
  if (step.run.exitCode == 0) {
    ASSERT_NE(destination, out.end()) << "an export called done left no file";
    EXPECT_TRUE(destination->second == recorded)
        << "an export called done left a file of " << destination->second.size() << " bytes";
  } else {
    EXPECT_TRUE(step.run.exitCode >= 1 && step.run.exitCode <= 3) << step.run.exitCode;
    // A failed sync is what the user hears of, in the system's words.
    if (step.plan && step.plan->point == "posix/io/sync/fsync") {
      EXPECT_EQ(step.run.exitCode, FailureCode(step.plan->error)) << "a sync's failure told as another";
    }
    if (road == "replace") {
      ASSERT_NE(destination, out.end()) << "a failed export took the older file away";
      // Only a flush of the folder (its open or its sync) that failed after the rename leaves the
      // new file whole in its place: reported, since a power cut could still bring the older back.
      const bool folderFlush =
          step.plan && (step.plan->point == "posix/io/sync/fsync" || step.plan->point == "posix/io/oc/open");
      if (destination->second != kOlder && folderFlush) {
        EXPECT_TRUE(destination->second == recorded) << "a failed flush left a cut file";
      } else {
        EXPECT_EQ(destination->second, kOlder);
      }
    } else {
      EXPECT_EQ(destination, out.end()) << "a failed export left a file under the name";
    }
  }
  // Beside the destination only a recorded temporary of a failed run may stand, until the next run.
  if (step.kind != vt_test::FaultStep::Kind::Failed) {
    EXPECT_EQ(out.size(), 1u);
  }
  for (const auto& [name, bytes] : out) {
    if (name != "000001.DAE") {
      EXPECT_TRUE(vt::OwnedTemporaryFile::IsTemporaryName(name) ||
                  vt::OwnedTemporaryFile::IsOwnerRecordName(name))
          << name;
    }
  }
}

TEST(ExportSweep, AFailedExportKeepsTheOlderFileAndLeavesNoCutCopy) {
  VT_REQUIRE_FAULTS();
  for (const auto& [road, told] : {std::pair<std::string, std::string>{"replace", "untold"},
                                   {"new", "untold"},
                                   {"replace", "told"},
                                   {"new", "told"}}) {
    vt_test::FaultSweepOptions options;
    options.looks = true;  // a failed look after the copy once left a read-only export called done
    // (each look failed every way at its picked calls, as that one was)
    for (const auto& point : vt_test::LookPoints()) options.callsOf[point] = options.callsPerPoint;
    vt_test::FaultSweep sweep("StoreExport", options);
    sweep.Run([&](const std::string& folder) { return MakeExportFixture(folder, road, told); },
              [&](const vt_test::FaultStep& step) { CheckExportStep(step, road, told); });
    std::printf("%s, %s: %lld runs failed\n", road.c_str(), told.c_str(),
                static_cast<long long>(sweep.RunsFailed()));
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
