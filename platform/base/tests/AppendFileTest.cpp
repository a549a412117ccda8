// Append-only files keep what is there and add at the end, also when two objects write to the
// same file; the file-system flush works on files and folders and fails on a missing path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/AppendFile.h"
#include "platform/base/FlushFileSystem.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace {

TEST(AppendFile, AddsAtTheEndWithoutTruncating) {
  vt_test::TempFolder folder;
  const std::string path = folder.Write("log.txt", std::string("old\r\n"));
  vt::AppendFile a, b;
  EXPECT_FALSE(a.Write("closed"));
  ASSERT_TRUE(a.Open(path));
  ASSERT_TRUE(b.Open(path));
  EXPECT_TRUE(a.Write("one\r\n"));
  EXPECT_TRUE(b.Write("two\r\n"));
  EXPECT_TRUE(a.Write(""));
  a.Close();
  EXPECT_FALSE(a.IsOpen());
  EXPECT_FALSE(a.Write("after close"));
  EXPECT_EQ(vt_test::ReadFileBytes(path), "old\r\none\r\ntwo\r\n");
  // Created when missing; a missing folder fails.
  ASSERT_TRUE(a.Open(folder / "new.txt"));
  EXPECT_TRUE(a.Write("x"));
  EXPECT_EQ(vt_test::ReadFileBytes(folder / "new.txt"), "x");
  EXPECT_FALSE(a.Open(folder / "missing/new.txt"));
  EXPECT_FALSE(a.IsOpen());
}

// Only a regular file is taken, and nothing else holds the open: a FIFO nobody reads (whose open
// for writing would wait for a reader), one that is read, a link (even to a regular file) and a
// device are refused at once, and written to never. What a regular file takes is flushed through
// its own descriptor.
TEST(AppendFile, OnlyARegularFileIsTakenAndNothingElseHoldsTheOpen) {
  vt_test::TempFolder folder;
  const std::string regular = folder.Write("log.txt", "old\n");
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((folder / "read fifo").c_str(), 0600), 0);
  const int reader = ::open((folder / "read fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::symlink(regular.c_str(), (folder / "link").c_str()), 0);
  for (const std::string& path :
       {folder / "fifo", folder / "read fifo", folder / "link", std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    vt::AppendFile file;
    errno = 0;
    EXPECT_FALSE(file.Open(path));
    EXPECT_NE(errno, 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Write("lost"));
    EXPECT_FALSE(file.Flush());
  }
  char byte;
  EXPECT_LE(::read(reader, &byte, 1), 0);
  ::close(reader);
  EXPECT_EQ(vt_test::ReadFileBytes(regular), "old\n");
  vt::AppendFile file;
  ASSERT_TRUE(file.Open(regular));
  EXPECT_TRUE(file.Write("new\n"));
  EXPECT_TRUE(file.Flush());
  EXPECT_EQ(vt_test::ReadFileBytes(regular), "old\nnew\n");
}

// A disk that fills mid-write takes part of the bytes: that part is taken back, so the file ends
// where it ended before, and the next write, once there is room again, starts on a whole line.
TEST(AppendFile, AWriteCutShortIsTakenBack) {
  vt_test::TempFolder folder;
  const std::string path = folder.Write("log.txt", std::string("old\r\n"));
  vt::AppendFile file;
  ASSERT_TRUE(file.Open(path));
  {
    vt_test::ScopedFileSizeLimit full(5 + 8);
    EXPECT_FALSE(file.Write("2026/12/12 14:18:46  I[10313] : START MANUAL IMPORT\r\n"));
    EXPECT_EQ(vt_test::ReadFileBytes(path), "old\r\n");
    EXPECT_FALSE(file.Write("2026/12/12 14:18:47  I[10316] : FINISH IMPORT\r\n"));
    EXPECT_EQ(vt_test::ReadFileBytes(path), "old\r\n");
  }
  EXPECT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.Write("next\r\n"));
  EXPECT_EQ(vt_test::ReadFileBytes(path), "old\r\nnext\r\n");
}

TEST(FlushFileSystem, FlushesTheFileSystemOfAnExistingPath) {
  vt_test::TempFolder folder;
  EXPECT_TRUE(vt::FlushFileSystem(folder.path()));
  EXPECT_TRUE(vt::FlushFileSystem(folder.Write("a", std::string("a"))));
  EXPECT_FALSE(vt::FlushFileSystem(folder / "missing"));
}

}  // namespace
