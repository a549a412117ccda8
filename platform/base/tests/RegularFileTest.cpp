// The open that takes only regular files: a regular file opens and blocks as asked; whatever else
// stands at the name is refused at once, told by its kind and closed again, whatever the open's
// mode; a failed look or a failed return to blocking fails the open with its error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/RegularFile.h"
#include "testing/FaultPlan.h"
#include "testing/TempFolder.h"

namespace {

TEST(RegularFile, OnlyARegularFileOpensAndTheRestIsToldByItsKindWithoutWaiting) {
  vt_test::TempFolder folder;
  const std::string file = folder.Write("file", std::string("bytes"));
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string link = folder / "link";
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  struct Case {
    const char* what;
    std::string path;
    int flags;
    int error;  // 0: it opens
    vt::FileKind kind;
  };
  const Case cases[] = {
      {"a regular file", file, O_RDONLY, 0, vt::FileKind::Regular},
      {"a regular file, without blocking", file, O_RDWR | O_NONBLOCK, 0, vt::FileKind::Regular},
      // A FIFO opened for reading alone would wait for a writer, for writing alone fail with nobody
      // reading; read and write would answer reads never.
      {"a FIFO for reading", fifo, O_RDONLY, EINVAL, vt::FileKind::Fifo},
      {"a FIFO for writing", fifo, O_WRONLY, ENXIO, vt::FileKind::Fifo},
      {"a FIFO for both", fifo, O_RDWR, EINVAL, vt::FileKind::Fifo},
      {"a folder for reading", folder.path(), O_RDONLY, EINVAL, vt::FileKind::Folder},
      {"a folder for writing", folder.path(), O_RDWR, EISDIR, vt::FileKind::Folder},
      {"a device", "/dev/null", O_RDWR, EINVAL, vt::FileKind::CharacterDevice},
      {"a link not followed", link, O_RDONLY | O_NOFOLLOW, ELOOP, vt::FileKind::SymbolicLink},
      {"a link followed", link, O_RDONLY, 0, vt::FileKind::Regular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vt::FileKind refused = vt::FileKind::Regular;
    errno = 0;
    const int fd = vt::OpenRegularFile(c.path.c_str(), c.flags | O_CLOEXEC, 0, &refused);
    EXPECT_EQ(refused, c.kind);
    if (c.error != 0) {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, c.error);
      continue;
    }
    ASSERT_GE(fd, 0);
    // Blocking again, unless the caller asked otherwise.
    EXPECT_EQ((::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0, (c.flags & O_NONBLOCK) != 0);
    ::close(fd);
  }
  EXPECT_EQ(vt::InTheWayText(fifo, vt::FileKind::Fifo), fifo + " is a FIFO, not a regular file: remove it");
  EXPECT_EQ(vt::FileKindAt(folder / "none"), vt::FileKind::Absent);
}

TEST(RegularFile, AFailedLookOrReturnToBlockingFailsTheOpenWithItsError) {
  if (!vt_test::FaultsBuiltIn()) GTEST_SKIP() << "no failure injection in this build";
  vt_test::TempFolder folder;
  const std::string file = folder.Write("file", std::string("bytes"));
  for (const char* point : {vt::fault_point::kFstat, vt::fault_point::kStatusFlags}) {
    SCOPED_TRACE(point);
    vt_test::FaultArm arm(vt_test::FaultPlan::Nth(point, 1, EIO));
    EXPECT_EQ(vt::OpenRegularFile(file.c_str(), O_RDONLY | O_CLOEXEC, 0), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(arm.Fired(), 1);
  }
}

}  // namespace
