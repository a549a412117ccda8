// Export is whole or nothing: a destination folder too full or read-only for the copy, or a kill
// in the middle of it, leaves no cut recorder file under the destination's name, and the older
// file the user agreed to replace byte for byte as it was; the next start's sweep leaves nothing
// behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "StoreTestSupport.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/Paths.h"
#include "store/CVTDataStorage.h"
#include "store/FolderHelpers.h"
#include "testing/FaultPlan.h"
#include "testing/FaultSweep.h"

namespace {

constexpr const char* kStored = "FILES/S1/2024/1/000002.DAE";

// Exports the stored file of the storage at args[0] to args[1], and stops for good once the first
// piece of the copy is written, after it made the file args[2] as its sign.
VT_TEST_CHILD(ExportStoppedMidway) {
  CVTDataStorage storage;
  if (storage.SetPaths(args.at(0)) != STORE_OK) return 2;
  const std::string sign = args.at(2);
  vt::OwnedTemporaryFileTestHook::SetAfterPiece([sign] {
    vt::WriteFileAtomic(sign, "");
    for (;;) ::pause();
  });
  storage.ExportFile(kStored, args.at(1));
  return 3;
}

class ExportTest : public store_test::TempRootTest {
 protected:
  void SetUp() override {
    TempRootTest::SetUp();
    ASSERT_TRUE(vt::CreateFolders(Path("Morvane/Vantrel")));  // an installation, with its register
    folder_ = Path("storage");
    ASSERT_EQ(storage_.Create(folder_, "Main"), STORE_OK);
    ASSERT_TRUE(CreateFolderTree(folder_ + "/FILES/S1/2024/1"));
    // Three pieces of the copy, every byte telling its place.
    for (int i = 0; i < 150000; ++i) recorded_.push_back(char('A' + i % 23));
    ASSERT_TRUE(vt::WriteFileAtomic(vt::JoinPath(folder_, kStored), recorded_));
    ASSERT_TRUE(vt::SetReadOnly(vt::JoinPath(folder_, kStored), true));
    ASSERT_TRUE(vt::CreateFolder(Path("out")));
  }

  std::string folder_;
  std::string recorded_;
  CVTDataStorage storage_;
};

TEST_F(ExportTest, ExportIsWholeOrLeavesTheDestinationAsItWas) {
  const struct Case {
    const char* name;
    const char* old;  // the file at the destination before (nullptr: none)
    int failCreate;   // errno of the folder refusing the copy's new file (0: none)
    int failWrite;    // errno of the second piece's write (0: none)
    bool killed;      // the exporting process is killed midway
    int result;
  } cases[] = {
      {"folder full", nullptr, 0, ENOSPC, false, STORE_COPY_ERROR},
      {"folder over quota", nullptr, 0, EDQUOT, false, STORE_COPY_ERROR},
      {"folder read-only", nullptr, EROFS, 0, false, STORE_COPY_ERROR},
      {"folder read-only, an older file to replace", "older recording", EROFS, 0, false, STORE_COPY_ERROR},
      {"an older file to replace in a folder too small", "older recording", 0, ENOSPC, false,
       STORE_COPY_ERROR},
      {"killed during the copy", nullptr, 0, 0, true, -1},
      {"killed during the copy, an older file to replace", "older recording", 0, 0, true, -1},
      {"an older file replaced", "older recording", 0, 0, false, STORE_OK},
      {"a new file", nullptr, 0, 0, false, STORE_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string destination = Path("out/000002.DAE");
    if (c.old) {
      ASSERT_TRUE(vt::WriteFileAtomic(destination, c.old));
    }
    if (c.killed) {
      const std::string sign = Path("copying");
      const pid_t child = vt_test::SpawnChild("ExportStoppedMidway", {folder_, destination, sign});
      ASSERT_GT(child, 0);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!vt::FileExists(sign) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ::kill(child, SIGKILL);
      vt_test::WaitChild(child);
      ASSERT_TRUE(vt::FileExists(sign)) << "the export never got under way";
      ASSERT_TRUE(vt::DeleteFile(sign));
      // The writer's owner record (its machine and boot) stands beside its temporary.
      std::size_t names = 0;
      for (const std::string& name : vt_test::FolderNames(Path("out")))
        names += !vt::OwnedTemporaryFile::IsOwnerRecordName(name);
      EXPECT_EQ(names, c.old ? 2u : 1u) << "the cut copy stands under a hidden name";
    } else {
      // The folder's refusals through the temporary's failure points (where they are built in).
      std::optional<vt_test::FaultArm> refusal;
      if ((c.failCreate || c.failWrite) && !vt_test::FaultsBuiltIn()) continue;
      if (c.failCreate)
        refusal.emplace(vt_test::FaultPlan::Nth(vt::fault_point::kTemporaryCreate, 1, c.failCreate));
      if (c.failWrite)
        refusal.emplace(vt_test::FaultPlan::Nth(vt::fault_point::kTemporaryWrite, 2, c.failWrite));
      EXPECT_EQ(storage_.ExportFile(kStored, destination), c.result);
      refusal.reset();
    }
    // Whatever stands under the destination's name is the older file or the whole copy.
    const std::string now = vt_test::ReadFileBytes(destination);
    if (c.result == STORE_OK) {
      EXPECT_TRUE(now == recorded_) << "a copy that is not whole: " << now.size() << " bytes";
      EXPECT_FALSE(vt::IsReadOnly(destination));
    } else if (c.old) {
      EXPECT_EQ(now, c.old);
    } else {
      EXPECT_FALSE(vt::NameTaken(destination)) << now.size() << " bytes";
    }
    // The next start's sweep leaves only that.
    vt::OwnedTemporaryFile::RemoveAbandoned();
    const bool stands = c.old || c.result == STORE_OK;
    EXPECT_EQ(vt_test::FolderNames(Path("out")),
              stands ? std::vector<std::string>{"000002.DAE"} : std::vector<std::string>{});
    ASSERT_TRUE(vt::RemoveTree(Path("out")) && vt::CreateFolder(Path("out")));
  }
}

// Export copies only a stored file of the storage: a link planted in it, as the file or as one
// of its folders, and a path that leaves the storage, are refused, and nothing reaches the
// destination; the file outside stays as it was.
TEST_F(ExportTest, ALinkPlantedInTheStorageIsRefused) {
  const std::string outside = Path("outside/secret.DAE");
  ASSERT_TRUE(vt::CreateFolders(Path("outside/S9/2024/1")));
  ASSERT_TRUE(vt::WriteFileAtomic(outside, "not a stored file"));
  ASSERT_TRUE(vt::WriteFileAtomic(Path("outside/S9/2024/1/000009.DAE"), "not a stored file"));
  ASSERT_EQ(::symlink(outside.c_str(), (folder_ + "/FILES/S1/2024/1/000003.DAE").c_str()), 0);
  ASSERT_EQ(::symlink(Path("outside/S9").c_str(), (folder_ + "/FILES/S9").c_str()), 0);
  ASSERT_TRUE(CreateFolderTree(folder_ + "/TRASH/S1/2024"));
  ASSERT_EQ(::symlink(Path("outside/S9/2024").c_str(), (folder_ + "/TRASH/S1/2024/1").c_str()), 0);
  const char* refused[] = {"FILES/S1/2024/1/000003.DAE", "FILES/S9/2024/1/000009.DAE",
                           "TRASH/S1/2024/1/000009.DAE", "FILES/../../outside/secret.DAE", "FILES/S1/2024/1"};
  for (const char* path : refused) {
    const std::string destination = Path("out/copy.DAE");
    EXPECT_EQ(storage_.ExportFile(path, destination), STORE_FAILED) << path;
    EXPECT_FALSE(vt::PathExists(destination)) << path;
  }
  EXPECT_EQ(vt_test::ReadFileBytes(outside), "not a stored file");
  // The stored file itself goes out as ever.
  EXPECT_EQ(storage_.ExportFile(kStored, Path("out/copy.DAE")), STORE_OK);
  EXPECT_EQ(vt_test::ReadFileBytes(Path("out/copy.DAE")), recorded_);
}

}  // namespace
