// A power cut on a real file system: the import worker runs on a small ext4 file system (an image
// file on a loop device); a few seconds into the run the worker is stopped and the image is copied
// as the device holds it, that is with every block the file system sent to the device and nothing
// of what was still in its page cache. The copy, mounted (its journal replayed), is the disk the
// next start finds. There every index passes the integrity check and the storage's own check,
// every file the index lists is whole, every source the import list books as imported is listed,
// and the next run imports the rest and leaves nothing under FILES that no row names.
//
// Why the copy is a true cut: the file system is mounted with a long commit interval, so nothing
// but the program's own flushes (and the engine's) forces its journal to the device; once the
// worker is stopped nothing is sent to the device any more, and the copy is taken twice until two
// copies agree. Dirty pages never written back are lost, as in a cut.
//
// Needs root, a free loop device and mkfs.ext4; skips itself elsewhere. Its own test binary
// (label "device") keeps it out of the folder's quick runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/TimeEngine.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportList.h"
#include "store/CVTImportManager.h"
#include "store/tests/StoreSweepChecks.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace {

using store_test::QueryStoreDatabase;

constexpr int kSources = 200;

// The output of a shell command line; empty when it failed.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  if (::pclose(pipe) != 0) out.clear();
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// An image file on a loop device, mounted; undone in reverse on every way out.
class MountedImage {
 public:
  bool Attach(const std::string& image, const std::string& at) {
    device_ = Shell("losetup -f --show " + image);
    if (device_.empty()) return false;
    if (!vt::CreateFolders(at) || ::mount(device_.c_str(), at.c_str(), "ext4", 0, "commit=600") != 0)
      return false;
    at_ = at;
    return true;
  }
  void Detach() {
    if (!at_.empty()) ::umount2(at_.c_str(), MNT_DETACH);
    if (!device_.empty()) Shell("losetup -d " + device_);
    at_.clear();
    device_.clear();
  }
  ~MountedImage() { Detach(); }

 private:
  std::string device_, at_;
};

// One automatic run of the worker over the sources into the storage: args are the storage
// folder, the source folder and the program folder.
VT_TEST_CHILD(PowerCutImportRun) {
  CVTDataStorage storage;
  if (storage.SetPaths(args[0]) != STORE_OK) return 3;
  vt::SAutoImportFolder table[AUTO_IMPORT_FOLDER_COUNT];
  table[0] = {true, false, args[1], vt::AUTO_IMPORT_CONVERT_NONE};
  CVTImportManager worker;
  worker.SetStorage(&storage);
  worker.SetBasePath(args[2]);
  worker.SetFolderTable(table);
  worker.SetMode(IMPORT_MODE_AUTOMATIC);
  worker.SetClock([] { return TickTime(CurrentTickTime().ticks + 60 * vt::kTicksPerSecond); });
  return store_test::RunWorkerToEnd(worker);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

TEST(PowerCutDevice, AWorkerRunCutOnAnExt4DeviceRecoversWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to attach and mount a loop device";
  if (Shell("command -v mkfs.ext4").empty() || Shell("command -v losetup").empty())
    GTEST_SKIP() << "needs mkfs.ext4 and losetup";
  if (Shell("losetup -f").empty()) GTEST_SKIP() << "no free loop device";
  vt_test::TempFolder root;
  const std::string image = root / "disk.img", cut = root / "cut.img";
  if (Shell("truncate -s 96M " + image + " && mkfs.ext4 -q -F " + image + " && echo ok") != "ok")
    GTEST_SKIP() << "mkfs.ext4 failed here";
  MountedImage disk;
  if (!disk.Attach(image, root / "disk")) GTEST_SKIP() << "the loop device cannot be mounted here";

  // The sources lie outside the file system that is cut.
  ASSERT_TRUE(vt::CreateFolders(root / "src"));
  std::map<std::string, std::string> sources;
  for (uint32_t n = 1; n <= kSources; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "R%04u.DAE", n);
    sources[name] = store_test::SmallRecording(n);
    ASSERT_TRUE(vt_test::WriteFileBytes(root / ("src/" + std::string(name)), sources[name]));
  }
  const std::string storageFolder = root / "disk/STORAGE";
  {
    CVTDataStorage storage;
    ASSERT_EQ(storage.Create(storageFolder, "Main"), STORE_OK);
  }
  ::sync();  // the empty storage is what the disk held before the run

  const pid_t child =
      vt_test::SpawnChild("PowerCutImportRun", {storageFolder, root / "src", root / "disk/program"});
  ASSERT_GT(child, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  ::kill(child, SIGSTOP);
  // The device as it stands: two copies that agree, so that no write fell between them.
  bool agreed = false;
  for (int attempt = 0; attempt < 5 && !agreed; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(Shell("cp --sparse=always " + image + " " + cut + " && echo ok"), "ok");
    agreed = Shell("cmp -s " + image + " " + cut + " && echo same") == "same";
  }
  ::kill(child, SIGKILL);
  vt_test::WaitChild(child);
  disk.Detach();
  ASSERT_TRUE(agreed) << "the device kept changing after the worker stopped";

  MountedImage after;
  ASSERT_TRUE(after.Attach(cut, root / "after"));
  const std::string storage = root / "after/STORAGE";
  const std::string index = storage + "/fileidx.db";
  const std::string list = storage + "/" + kImportListFileName;

  // The start after the cut: the databases whole, the storage's own check passes.
  EXPECT_EQ(store_test::DamagedStoreDatabases(storage), std::vector<std::string>{});
  const std::vector<std::string> listed = Lines(QueryStoreDatabase(index, "SELECT file_path FROM file;"));
  const std::set<std::string> listedSet(listed.begin(), listed.end());
  std::printf("at the cut: %zu of %d files listed\n", listed.size(), kSources);
  for (const std::string& booked :
       Lines(QueryStoreDatabase(list, "SELECT copy_path FROM import_file WHERE status = 1;")))
    EXPECT_TRUE(listedSet.count(booked)) << booked << " booked as imported, not listed";
  for (const std::string& copy : listed) {
    const std::string name(vt::FileNamePart(copy));
    ASSERT_TRUE(sources.count(name)) << copy;
    EXPECT_TRUE(vt_test::ReadFileBytes(storage + "/" + copy) == sources[name]) << copy << " is not whole";
  }
  {
    CVTDataStorage opened;
    ASSERT_EQ(opened.OpenAt(storage), STORE_OK);
    EXPECT_EQ(opened.CheckStorage(), STORE_OK);
  }

  // The next run imports the rest and leaves only the copies the index names.
  EXPECT_EQ(vt_test::RunChild("PowerCutImportRun", {storage, root / "src", root / "after/program"}), 0);
  const std::vector<std::string> stored = Lines(QueryStoreDatabase(index, "SELECT file_path FROM file;"));
  EXPECT_EQ(stored.size(), std::size_t(kSources));
  std::set<std::string> underFiles;
  for (const auto& [path, bytes] : store_test::FilesBelow(storage + "/FILES")) {
    underFiles.insert("FILES/" + path);
    EXPECT_FALSE(bytes.empty()) << path;
  }
  EXPECT_EQ(underFiles, std::set<std::string>(stored.begin(), stored.end()));
  EXPECT_EQ(Lines(QueryStoreDatabase(list, "SELECT COUNT(*) FROM import_file WHERE status = 1;")),
            std::vector<std::string>{std::to_string(kSources)});
  EXPECT_EQ(store_test::DamagedStoreDatabases(storage), std::vector<std::string>{});
}

}  // namespace
