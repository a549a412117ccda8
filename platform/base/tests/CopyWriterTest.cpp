// The copy writer: copies written on its thread, one after another from one reused buffer, are whole
// and read-only; a failure reaches Finish and leaves no file; the writer's end waits for its copy.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/CopyWriter.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "testing/ChildProcess.h"
#include "testing/FaultPlan.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"

namespace {

using vt_test::TempFolder;

std::string Bytes(const std::string& path) { return vt_test::ReadFileBytes(path); }

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0;
}

// As the import uses it: the buffer is refilled for the next copy as soon as Finish returns, and the
// copies go under names of one folder, a name used again once its copy is gone.
TEST(CopyWriter, CopiesTakenInTurnFromOneBufferHoldTheirOwnBytesReadOnly) {
  TempFolder dir;
  vt::CopyWriter writer;
  std::vector<char> buffer;
  const std::size_t sizes[] = {0, 1, 511, 4096, 20000, 300000};
  for (int k = 0; k < 240; ++k) {
    const std::size_t size = sizes[k % 6];
    buffer.assign(size, char('a' + k % 26));
    if (size > 0) buffer[size / 2] = char(k);
    const std::string path = dir / (".copy-" + std::to_string(k % 7));
    if (k >= 7) {
      ASSERT_TRUE(vt::DeleteFile(path));
    }
    writer.Start(path, buffer.data(), size, 0640, true);
    EXPECT_TRUE(writer.Pending());
    ASSERT_EQ(writer.Finish(), vt::CopyOutcome::Ok) << k;
    EXPECT_FALSE(writer.Pending());
    ASSERT_EQ(Bytes(path), std::string(buffer.begin(), buffer.end())) << k;
    EXPECT_EQ(ModeOf(path), 0440u) << k;
  }
  // Nothing pending: nothing to wait for.
  EXPECT_EQ(writer.Finish(), vt::CopyOutcome::Ok);
}

TEST(CopyWriter, AFailedCopyIsToldByFinishWithItsErrorAndLeavesNoFile) {
  TempFolder dir;
  vt::CopyWriter writer;
  const std::string bytes(1000, 'x');
  writer.Start(dir / "missing/.copy", bytes.data(), bytes.size(), 0644, true);
  EXPECT_EQ(writer.Finish(), vt::CopyOutcome::Failed);
  EXPECT_EQ(errno, ENOENT);

  if (vt_test::FaultsBuiltIn()) {
    // A disk that fills on the way: told as such, and the file goes. A copy whose bits its making
    // cannot give (a special bit) is given them last, and that step fails as the disk fills.
    vt_test::FaultArm arm(vt_test::FaultPlan::Nth(vt::fault_point::kFchmod, 1, ENOSPC));
    writer.Start(dir / ".copy", bytes.data(), bytes.size(), 01644, true);
    EXPECT_EQ(writer.Finish(), vt::CopyOutcome::DiskFull);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(arm.Fired(), 1);
    EXPECT_FALSE(vt::PathExists(dir / ".copy"));
  }
  // The writer goes on after a failure.
  writer.Start(dir / ".copy", bytes.data(), bytes.size(), 0644, true);
  EXPECT_EQ(writer.Finish(), vt::CopyOutcome::Ok);
  EXPECT_EQ(Bytes(dir / ".copy"), bytes);
}

TEST(CopyWriter, ACopyStartedIsWholeOnceTheNextStartsOrTheWriterEnds) {
  TempFolder dir;
  const std::string large(8u << 20, 'L');
  {
    std::optional<vt::CopyWriter> writer(std::in_place);
    writer->Start(dir / "a", large.data(), large.size(), 0644, false);
    // A second copy without Finish: the first is finished first.
    writer->Start(dir / "b", large.data(), 10, 0644, false);
    EXPECT_EQ(Bytes(dir / "a"), large);
    EXPECT_EQ(ModeOf(dir / "a"), 0644u);
    writer->Start(dir / "c", large.data(), large.size(), 0644, false);
    writer.reset();
  }
  EXPECT_EQ(Bytes(dir / "b"), large.substr(0, 10));
  EXPECT_EQ(Bytes(dir / "c"), large);
}

// args: folder. Writes copies of several modes under the file mode creation mask 077 (set before
// the process's first copy, as a program's start sets it) and tells the modes they got.
VT_TEST_CHILD(CopyModesUnderAMask) {
  ::umask(077);
  vt::CopyWriter writer;
  std::string told;
  const std::string bytes(100, 'm');
  for (unsigned mode : {0644u, 0600u, 01644u}) {
    const std::string path = args.at(0) + "/" + std::to_string(mode);
    writer.Start(path, bytes.data(), bytes.size(), mode, true);
    if (writer.Finish() != vt::CopyOutcome::Ok || Bytes(path) != bytes) return 2;
    told += std::to_string(ModeOf(path)) + " ";
  }
  return vt_test::WriteFileBytes(args.at(0) + "/told", told) ? 0 : 3;
}

// A copy has the source's bits less the write bits, whatever the creation mask would take from a
// new file: the copies of a storage read the same for every user, whoever imported them. Without a
// mask in the way (as in this process), the copy is made with its bits and nothing changes them
// after; with one, or a bit its making cannot give, they are given once the copy is written.
TEST(CopyWriter, ACopyHasItsSourcesBitsLessWriteWhateverTheCreationMask) {
  TempFolder dir;
  const pid_t child = vt_test::SpawnChild("CopyModesUnderAMask", {dir.path()});
  ASSERT_GT(child, 0);
  ASSERT_EQ(vt_test::WaitChild(child), 0);
  EXPECT_EQ(vt_test::ReadFileBytes(dir / "told"),
            std::to_string(0444) + " " + std::to_string(0400) + " " + std::to_string(01444) + " ");

  const mode_t mask = ::umask(022);
  ::umask(mask);
  if ((mask & 0555) != 0) GTEST_SKIP() << "this process's creation mask takes read or run bits";
  if (!vt_test::FaultsBuiltIn()) return;
  vt_test::FaultArm counting;
  vt::CopyWriter writer;
  const std::string bytes(100, 'c');
  for (unsigned mode : {0644u, 0640u, 0755u}) {
    const std::string path = dir / ("plain-" + std::to_string(mode));
    writer.Start(path, bytes.data(), bytes.size(), mode, true);
    ASSERT_EQ(writer.Finish(), vt::CopyOutcome::Ok);
    EXPECT_EQ(ModeOf(path), mode & 0555u) << mode;
  }
  EXPECT_EQ(counting.Counts().count(vt::fault_point::kFchmod), 0u);
}

// The threads this process has now.
std::size_t ThreadCount() {
  std::vector<vt::FolderEntry> tasks;
  return vt::ListFolder("/proc/self/task", tasks) ? tasks.size() : 0;
}

// Restricts the calling thread (and the threads it starts) to one processor while it lives.
class OneProcessor {
 public:
  OneProcessor() {
    held_ = sched_getaffinity(0, sizeof before_, &before_) == 0;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (held_ && CPU_ISSET(cpu, &before_)) {
        CPU_SET(cpu, &one);
        break;
      }
    held_ = held_ && sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~OneProcessor() {
    if (held_) sched_setaffinity(0, sizeof before_, &before_);
  }
  bool Held() const { return held_; }

 private:
  cpu_set_t before_{};
  bool held_ = false;
};

// With one processor to run on, a thread of its own would only take turns with the caller: no
// thread is started and each copy is whole when Start returns. With several, the copy is written
// on the writer's thread, as before.
TEST(CopyWriter, OnOneProcessorTheCopyIsWrittenByStartWithoutAThread) {
  TempFolder dir;
  const std::string large(4u << 20, 'P');
  {
    OneProcessor one;
    ASSERT_TRUE(one.Held());
    const std::size_t threads = ThreadCount();
    ASSERT_GT(threads, 0u);
    vt::CopyWriter writer;
    writer.Start(dir / "one", large.data(), large.size(), 0644, true);
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_TRUE(writer.Pending());
    EXPECT_EQ(Bytes(dir / "one"), large);
    EXPECT_EQ(writer.Finish(), vt::CopyOutcome::Ok);
    EXPECT_EQ(ModeOf(dir / "one"), 0444u);
  }
  cpu_set_t all;
  if (sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < 2) GTEST_SKIP() << "one processor";
  const std::size_t threads = ThreadCount();
  vt::CopyWriter writer;
  writer.Start(dir / "several", large.data(), large.size(), 0644, true);
  // More threads than before (a thread sanitizer starts one of its own beside the process's first).
  EXPECT_GT(ThreadCount(), threads);
  EXPECT_EQ(writer.Finish(), vt::CopyOutcome::Ok);
  EXPECT_EQ(Bytes(dir / "several"), large);
}

}  // namespace
