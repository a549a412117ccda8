// A worker run on a small ext4 file system of its own (an image file on a loop device), cut as a
// power cut cuts it: the device image is copied as it stands at moments during the run (the run
// stopped meanwhile), while the file system still holds in memory all that the run did not sync. Each copy is
// mounted (its journal replayed) and checked as the power-cut sweeps check a cut: every database is whole,
// every listed file is whole, every booked source is listed; then the next run stores every file, leaves
// nothing else under FILES, and the storage's own check passes. It needs root and loop devices; elsewhere it
// skips itself, saying why.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

#include "StoreSweepChecks.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportManager.h"
#include "testing/ChildProcess.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"
#include "tools/recgen/SizedFiles.h"

namespace {

using namespace std::chrono_literals;

constexpr int kSources = 40;
constexpr int kImagesDuringRun = 6;

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string ShellOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// An ext4 image mounted at a folder through a loop device, undone when it goes.
class MountedImage {
 public:
  MountedImage(const std::string& image, const std::string& at) : at_(at) {
    device_ = ShellOutput("losetup -f --show " + image);
    // The journal's own commit timer put far off: within the test only the run's syncs reach the
    // device, as within the seconds before a power cut.
    mounted_ = !device_.empty() && Shell("mount -t ext4 -o commit=300 " + device_ + " " + at);
  }
  ~MountedImage() {
    if (mounted_) Shell("umount " + at_);
    if (!device_.empty()) Shell("losetup -d " + device_);
  }
  bool mounted() const { return mounted_; }
  MountedImage(const MountedImage&) = delete;
  MountedImage& operator=(const MountedImage&) = delete;

 private:
  std::string at_, device_;
  bool mounted_ = false;
};

// Why this machine cannot run the test; empty when it can.
std::string WhyNot(const std::string& scratch) {
  if (::geteuid() != 0) return "needs root to mount a file system";
  if (!Shell("command -v losetup") || !Shell("command -v mkfs.ext4") || !Shell("command -v mount"))
    return "needs losetup, mkfs.ext4 and mount";
  const std::string image = scratch + "/probe.img";
  if (!Shell("truncate -s 16M " + image) || !Shell("mkfs.ext4 -q -F " + image))
    return "cannot make an ext4 image";
  vt::CreateFolder(scratch + "/probe");
  MountedImage probe(image, scratch + "/probe");
  return probe.mounted() ? std::string() : "cannot mount a loop device here";
}

// A storage and kSources small recordings below "src" (folder as the import sweep's road takes it).
void MakeFixture(const std::string& folder) {
  CVTDataStorage storage;
  ASSERT_EQ(storage.Create(folder + "/STORAGE", "Main"), STORE_OK);
  ASSERT_TRUE(vt::CreateFolders(folder + "/src"));
  for (uint32_t n = 1; n <= kSources; ++n) {
    recgen::SizedOptions options;
    options.records = 200;
    options.guid.data1 = n;
    const std::vector<uint8_t> bytes = recgen::WriteNewerFile(recgen::SizedNewerFile(options)).bytes;
    ASSERT_TRUE(vt_test::WriteFileBytes(folder + "/src/R" + std::to_string(n) + ".DAE",
                                        std::string(bytes.begin(), bytes.end())));
  }
}

// The checks after a cut (recovered false) and after the next run (recovered true).
void CheckStorage(const std::string& folder, bool recovered) {
  SCOPED_TRACE(recovered ? "after the next run" : "after the cut");
  EXPECT_EQ(store_test::DamagedStoreDatabases(folder), std::vector<std::string>{});
  const std::string storage = folder + "/STORAGE";
  const auto [names, copies, rows] = store_test::ExpectStoredWhole(
      storage, [&](const std::string& name) { return vt_test::ReadFileBytes(folder + "/src/" + name); });
  store_test::ExpectBookedStored(storage, names, !recovered);
  if (!recovered) return;
  EXPECT_EQ(names.size(), std::size_t(kSources)) << rows;
  std::set<std::string> present;
  for (const auto& [path, bytes] : store_test::FilesBelow(storage + "/FILES"))
    present.insert("FILES/" + path);
  EXPECT_EQ(present, copies) << "files under FILES that the index does not list";
  store_test::ExpectStorageChecks(storage);
}

TEST(ImportDeviceImage, AWorkerRunCutOnExt4LosesNothingTheNextRunDoesNotMake) {
  vt_test::TempFolder scratch;
  if (const std::string why = WhyNot(scratch.path()); !why.empty()) GTEST_SKIP() << why;
  const std::string image = scratch / "disk.img", at = scratch / "disk";
  ASSERT_TRUE(Shell("truncate -s 64M " + image) && Shell("mkfs.ext4 -q -F " + image));
  ASSERT_TRUE(vt::CreateFolder(at));
  std::vector<std::string> cuts;
  {
    MountedImage disk(image, at);
    ASSERT_TRUE(disk.mounted());
    MakeFixture(at);
    ASSERT_TRUE(Shell("sync -f " + at));
    // The worker in a child (automatic mode: the index and the import list), the image copied as
    // it stands every few milliseconds until the run ends, and once after.
    const pid_t child = vt_test::SpawnChild("StoreFolderImport", {at, std::to_string(IMPORT_MODE_AUTOMATIC)});
    ASSERT_GT(child, 0);
    int status = 0;
    // The child is stopped while its image is copied, outside any call (a sync under way ends
    // first), so that the copy is one moment of the device and not a mix of blocks from before and
    // after a sync.
    for (int n = 0;; ++n) {
      bool ended = ::waitpid(child, &status, WNOHANG) == child;
      if (!ended) {
        ::kill(child, SIGSTOP);
        int stopped = 0;
        ended = ::waitpid(child, &stopped, WUNTRACED) == child && !WIFSTOPPED(stopped);
        if (ended) status = stopped;
      }
      const std::string cut = scratch / ("cut-" + std::to_string(n) + ".img");
      ASSERT_TRUE(Shell("cp --sparse=always " + image + " " + cut));
      cuts.push_back(cut);
      if (ended) break;
      ::kill(child, SIGCONT);
      // At most kImagesDuringRun copies during the run, further apart each time: a run slowed by a
      // loaded machine still gives few copies to check.
      if (n + 1 >= kImagesDuringRun) {
        ::waitpid(child, &status, 0);
        ended = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10 << n));
      }
      if (ended) {
        const std::string last = scratch / "cut-end.img";
        ASSERT_TRUE(Shell("cp --sparse=always " + image + " " + last));
        cuts.push_back(last);
        break;
      }
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed";
  }
  std::printf("%zu device images taken during the run\n", cuts.size());
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut);
    MountedImage disk(cut, at);
    ASSERT_TRUE(disk.mounted());
    CheckStorage(at, false);
    EXPECT_EQ(vt_test::RunChild("StoreFolderImport", {at, std::to_string(IMPORT_MODE_AUTOMATIC)}), 0);
    CheckStorage(at, true);
  }
}

}  // namespace
