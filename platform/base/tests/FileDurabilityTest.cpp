// Cancellable copies: a complete copy keeps the source's bytes and permission bits, a taken
// name is never replaced, and a copy cancelled part-way leaves no partial file behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "testing/TempFolder.h"

namespace {

using vt_test::TempFolder;

TEST(FileDurability, CopyKeepsBytesAndModeAndNeverReplaces) {
  TempFolder dir;
  const std::string source = dir.Write("A.DAE", std::string(200000, 'x') + "end");
  ASSERT_TRUE(vt::SetReadOnly(source, true));
  std::atomic<int32_t> cancel{0};
  const std::string target = dir / "B.DAE";
  ASSERT_EQ(vt::CopyFileCancellable(source, target, cancel), vt::CancellableCopyOutcome::Ok);
  EXPECT_EQ(vt_test::ReadFileBytes(target), vt_test::ReadFileBytes(source));
  EXPECT_TRUE(vt::IsReadOnly(target));
  EXPECT_TRUE(vt::FlushFileToDisk(target));
  EXPECT_TRUE(vt::IsSameFileObject(target, dir / "./B.DAE"));
  EXPECT_FALSE(vt::IsSameFileObject(target, source));

  EXPECT_EQ(vt::CopyFileCancellable(source, target, cancel), vt::CancellableCopyOutcome::TargetExists);
  EXPECT_EQ(vt::CopyFileCancellable(dir / "missing", dir / "C.DAE", cancel),
            vt::CancellableCopyOutcome::Failed);
  EXPECT_FALSE(vt::PathExists(dir / "C.DAE"));
  cancel = 1;
  EXPECT_EQ(vt::CopyFileCancellable(source, dir / "D.DAE", cancel), vt::CancellableCopyOutcome::Cancelled);
  EXPECT_FALSE(vt::PathExists(dir / "D.DAE"));
}

TEST(FileDurability, ACopyCancelledPartWayDeletesItsPartialTarget) {
  TempFolder dir;
  // A pipe as the source: the second chunk arrives only after the cancel was set.
  const std::string source = dir / "pipe";
  ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
  const std::string target = dir / "copy";
  std::atomic<int32_t> cancel{0};
  std::thread writer([&] {
    int fd = ::open(source.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string chunk(4096, 'y');
    ASSERT_EQ(::write(fd, chunk.data(), chunk.size()), ssize_t(chunk.size()));
    uint64_t size = 0;
    while (!vt::GetFileSize(target, size) || size == 0) std::this_thread::yield();
    cancel = 1;
    ASSERT_EQ(::write(fd, chunk.data(), chunk.size()), ssize_t(chunk.size()));
    ::close(fd);
  });
  EXPECT_EQ(vt::CopyFileCancellable(source, target, cancel), vt::CancellableCopyOutcome::Cancelled);
  writer.join();
  EXPECT_FALSE(vt::PathExists(target));
}

// A copy tells the bytes copied after each piece, rising to the source's size, a large file in
// several pieces, so that a bar moves inside it too; an empty file tells none. A cancel set on
// hearing the first piece stops the copy before the next one and its partial target goes.
TEST(FileDurability, ACopyTellsEachPieceItWritesAndACancelOnHearingOneStopsIt) {
  TempFolder dir;
  const struct {
    const char* name;
    std::size_t size;
    std::size_t minPieces;
  } cases[] = {{"EMPTY.DAE", 0, 0}, {"SMALL.DAE", 1000, 1}, {"LARGE.DAE", 300000, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes(c.size, 'z');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char('a' + i % 23);
    const std::string source = dir.Write(c.name, bytes);
    std::atomic<int32_t> cancel{0};
    std::vector<uint64_t> pieces;
    const std::string target = dir / (std::string("copy-") + c.name);
    ASSERT_EQ(vt::CopyFileCancellable(source, target, cancel,
                                      [&](uint64_t copied, uint64_t size) {
                                        EXPECT_EQ(size, c.size);
                                        pieces.push_back(copied);
                                      }),
              vt::CancellableCopyOutcome::Ok);
    EXPECT_EQ(vt_test::ReadFileBytes(target), bytes);
    for (std::size_t i = 1; i < pieces.size(); ++i) EXPECT_GT(pieces[i], pieces[i - 1]);
    EXPECT_EQ(pieces.empty() ? 0u : pieces.back(), c.size);
    EXPECT_GE(pieces.size(), c.minPieces);
  }

  std::atomic<int32_t> cancel{0};
  int told = 0;
  const std::string target = dir / "cancelled.DAE";
  EXPECT_EQ(vt::CopyFileCancellable(dir / "LARGE.DAE", target, cancel,
                                    [&](uint64_t, uint64_t) {
                                      ++told;
                                      cancel = 1;
                                    }),
            vt::CancellableCopyOutcome::Cancelled);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(vt::PathExists(target));
}

}  // namespace
