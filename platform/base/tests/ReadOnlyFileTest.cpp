// ReadOnlyFile: regular files only, a FIFO refused without waiting or opening it, positioned reads
// that fail past the end, a read failed at its failure point, and the byte count.
#include "platform/base/ReadOnlyFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include "platform/base/FaultPoint.h"
#include "testing/FaultPlan.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"

namespace {

using vt::ReadOnlyFile;
using vt::ReadOnlyFileTestHook;
using vt_test::TempFolder;

TEST(ReadOnlyFile, ReadsRangesAndRefusesWhatLiesPastTheEnd) {
  TempFolder dir;
  const std::string path = dir.Write("a.DAE", std::string("0123456789"));
  ReadOnlyFile f;
  ASSERT_TRUE(f.Open(path));
  EXPECT_EQ(f.Size(), 10u);
  char b[10] = {};
  ASSERT_TRUE(f.ReadAt(3, b, 4));
  EXPECT_EQ(std::string(b, 4), "3456");
  EXPECT_TRUE(f.ReadAt(10, b, 0));
  EXPECT_FALSE(f.ReadAt(8, b, 3));  // one byte past the end
  EXPECT_FALSE(f.ReadAt(uint64_t(1) << 62, b, 1));
  // A move leaves the source closed; the target reads on.
  ReadOnlyFile g(std::move(f));
  EXPECT_FALSE(f.IsOpen());
  ASSERT_TRUE(g.ReadAt(0, b, 2));
  EXPECT_EQ(std::string(b, 2), "01");
  g.Close();
  EXPECT_FALSE(g.ReadAt(0, b, 1));
}

// The stamp at open is the identity of the content read: a change of mode moves it (the system
// sets the change time, though neither size nor modification time change); a move of the object
// keeps it with the file.
TEST(ReadOnlyFile, TheStampMovesWithAChangeOfModeAndStaysWithTheFile) {
  vt_test::TempFolder folder;
  const std::string path = folder.Write("data", "twelve bytes");
  vt::ReadOnlyFile file;
  ASSERT_TRUE(file.Open(path));
  const vt::FileStamp opened = file.Stamp();
  EXPECT_EQ(opened.size, 12u);
  vt::FileStamp byPath;
  ASSERT_TRUE(vt::GetFileStamp(path, byPath));
  EXPECT_EQ(byPath, opened);
  vt::FileStamp now;
  ASSERT_TRUE(file.CurrentStamp(&now));
  EXPECT_EQ(now, opened);
  // A moved object takes the stamp along.
  vt::ReadOnlyFile moved(std::move(file));
  EXPECT_EQ(moved.Stamp(), opened);
  EXPECT_EQ(file.Stamp(), vt::FileStamp{});
  // The change time moves with a change of mode, and the stamp with it.
  struct timespec pause = {0, 20 * 1000 * 1000};
  ::nanosleep(&pause, nullptr);
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(moved.CurrentStamp(&now));
  EXPECT_NE(now, opened);
  EXPECT_TRUE(now.SameFile(opened));
  EXPECT_EQ(now.size, opened.size);
  EXPECT_EQ(now.modifiedNs, opened.modifiedNs);
  EXPECT_GT(now.changedNs, opened.changedNs);
  vt::ReadOnlyFile again;
  ASSERT_TRUE(again.Open(path));
  EXPECT_EQ(again.Stamp(), now);
  moved.Close();
  EXPECT_EQ(moved.Stamp(), vt::FileStamp{});
}

TEST(ReadOnlyFile, RefusesWhatIsNotARegularFile) {
  TempFolder dir;
  ReadOnlyFile f;
  EXPECT_FALSE(f.Open(dir / "missing.DAE"));
  EXPECT_FALSE(f.Open(dir.path()));
  // A FIFO without a writer: refused at once, not waited on.
  const std::string fifo = dir / "pipe.DAE";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(f.Open(fifo));
  EXPECT_FALSE(f.IsOpen());
  // A failed open closes the file that was open before.
  ASSERT_TRUE(f.Open(dir.Write("a.DEV", std::string("x"))));
  EXPECT_FALSE(f.Open(fifo));
  EXPECT_FALSE(f.IsOpen());
}

// A caller that has just looked at the name (the import worker's look for its stamp) spares the
// open its own look; a name that stopped being a regular file since is still refused once opened,
// at once, not waited on, and nothing stays open.
TEST(ReadOnlyFile, ACallersOwnLookSparesTheOpensLookAndAStaleOneOpensNothingElse) {
  TempFolder dir;
  const std::string path = dir.Write("a.DAE", std::string("0123456789"));
  vt::FileStamp stamp;
  bool regular = false;
  ASSERT_TRUE(vt::GetFileStamp(path, stamp, regular));
  EXPECT_TRUE(regular);
  ReadOnlyFile f;
  if (vt_test::FaultsBuiltIn()) {
    vt_test::FaultArm counting;
    ASSERT_TRUE(f.Open(path, true));
    EXPECT_EQ(counting.Counts().count(vt::fault_point::kStat), 0u);
    ASSERT_TRUE(f.Open(path));
    EXPECT_EQ(counting.Counts().at(vt::fault_point::kStat), 1);
  }
  ASSERT_TRUE(f.Open(path, true));
  EXPECT_EQ(f.Stamp(), stamp);
  const std::string fifo = dir / "pipe.DAE";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(vt::GetFileStamp(fifo, stamp, regular));
  EXPECT_FALSE(regular);
  EXPECT_FALSE(f.Open(fifo, true));
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(f.IoError(), 0);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(f.Open(dir.path(), true));
  EXPECT_FALSE(f.Open(dir / "missing.DAE", true));
  EXPECT_EQ(f.IoError(), 0);
}

// A file that is not regular is refused without being opened: an open may act on it. A program
// waiting to write into a FIFO is not let go by our look at the FIFO (an open for reading would
// pair with it), and a link round in a circle is no failed call, as a missing file is not.
TEST(ReadOnlyFile, ANameThatIsNoRegularFileIsNeverOpened) {
  TempFolder dir;
  const std::string fifo = dir / "waiting.DAE";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> writerLetGo{false};
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    writerLetGo = true;
    if (fd >= 0) ::close(fd);
  });
  ReadOnlyFile f;
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(f.Open(fifo));
    EXPECT_EQ(errno, EINVAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(writerLetGo.load());
  // Our own open for reading lets the writer go.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  if (reader >= 0) ::close(reader);

  const std::string loop = dir / "loop.DAE";
  ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);
  EXPECT_FALSE(f.Open(loop));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(f.IoError(), 0);
}

// The nth read of the point fails once with the chosen error, which the file keeps; an
// interrupted read is made again; the byte count takes only what was delivered.
TEST(ReadOnlyFile, AReadFailedAtItsPointFailsOnceAndKeepsItsError) {
  VT_REQUIRE_FAULTS();
  TempFolder dir;
  const std::string path = dir.Write("a.DAE", std::string(100, 'x'));
  ReadOnlyFile f;
  char b[100];
  for (const int error : {EIO, EACCES}) {
    SCOPED_TRACE(error);
    ASSERT_TRUE(f.Open(path));
    ReadOnlyFileTestHook::ResetBytesRead();
    {
      vt_test::FaultArm arm(vt_test::FaultPlan::Nth(vt::fault_point::kRecorderRead, 3, error));
      EXPECT_TRUE(f.ReadAt(0, b, 10));
      EXPECT_TRUE(f.ReadAt(0, b, 20));
      EXPECT_EQ(f.IoError(), 0);
      EXPECT_FALSE(f.ReadAt(0, b, 30));
      EXPECT_EQ(errno, error);
      EXPECT_EQ(f.IoError(), error);
      EXPECT_TRUE(f.ReadAt(0, b, 40));  // the failure happens once
      EXPECT_EQ(arm.Fired(), 1);
    }
    EXPECT_EQ(ReadOnlyFileTestHook::BytesRead(), 70u);
  }
  {
    vt_test::FaultArm arm(vt_test::FaultPlan::Nth(vt::fault_point::kRecorderRead, 1, EINTR));
    EXPECT_TRUE(f.ReadAt(0, b, 5));
    EXPECT_EQ(arm.Fired(), 1);
  }
  EXPECT_TRUE(f.ReadAt(0, b, 1));
  ReadOnlyFileTestHook::ResetBytesRead();
  EXPECT_EQ(ReadOnlyFileTestHook::BytesRead(), 0u);
}

}  // namespace

namespace {

// A file image: a ReadOnlyFile of this thread opened by exactly its path reads the image's bytes
// and nothing on disk (the path need not even exist); another path, another thread, or the same
// path once the image is gone, opens the file system's file. One image at a time.
TEST(ReadOnlyFile, OpensAFileImageInPlaceOfTheFileWhileTheImageLives) {
  TempFolder dir;
  const std::string onDisk = dir.Write("b.DAE", std::string("disk"));
  const std::string bytes = "0123456789";
  const std::string imaged = dir / "never-written.DAE";
  ReadOnlyFileTestHook::ResetBytesRead();
  {
    vt::FileImage image(imaged, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(image.Active());
    vt::FileImage second(onDisk, nullptr, 0);
    EXPECT_FALSE(second.Active());
    ReadOnlyFile f;
    ASSERT_TRUE(f.Open(imaged));
    EXPECT_EQ(f.Size(), 10u);
    EXPECT_EQ(f.Descriptor(), -1);
    char b[10] = {};
    ASSERT_TRUE(f.ReadAt(6, b, 4));
    EXPECT_EQ(std::string(b, 4), "6789");
    EXPECT_FALSE(f.ReadAt(8, b, 3));
    EXPECT_EQ(errno, ENODATA);
    EXPECT_EQ(f.IoError(), 0);
    ReadOnlyFile moved(std::move(f));
    ASSERT_TRUE(moved.ReadAt(0, b, 2));
    EXPECT_EQ(std::string(b, 2), "01");
    // The image's own bytes, read where they lie; none past the end.
    const uint8_t* lying = moved.ImageBytes(3, 7);
    ASSERT_EQ(lying, reinterpret_cast<const uint8_t*>(bytes.data()) + 3);
    EXPECT_EQ(moved.ImageBytes(3, 8), nullptr);
    EXPECT_EQ(moved.ImageBytes(11, 0), nullptr);
    // Another path opens from disk, and has no bytes in memory; so does the image's path on
    // another thread.
    ReadOnlyFile other;
    ASSERT_TRUE(other.Open(onDisk));
    EXPECT_EQ(other.Size(), 4u);
    EXPECT_GE(other.Descriptor(), 0);
    EXPECT_EQ(other.ImageBytes(0, 1), nullptr);
    bool elsewhere = true;
    std::thread([&] { elsewhere = ReadOnlyFile().Open(imaged); }).join();
    EXPECT_FALSE(elsewhere);
  }
  EXPECT_EQ(ReadOnlyFileTestHook::BytesRead(), 13u);
  ReadOnlyFile after;
  EXPECT_FALSE(after.Open(imaged));
  // An image of an empty file opens and reads nothing.
  vt::FileImage empty(imaged, nullptr, 0);
  ASSERT_TRUE(after.Open(imaged));
  EXPECT_EQ(after.Size(), 0u);
  char b = 0;
  EXPECT_TRUE(after.ReadAt(0, &b, 0));
  EXPECT_FALSE(after.ReadAt(0, &b, 1));
}

}  // namespace
