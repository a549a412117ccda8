// OpenFolder: names in a held folder are moved and looked at as their paths would be; a move never
// replaces a taken name and fails at the rename's failure point; the held folder is the one opened,
// wherever it goes meanwhile.
#include "platform/base/OpenFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "testing/FaultPlan.h"
#include "testing/TempFolder.h"

namespace {

using vt::OpenFolder;
using vt_test::TempFolder;

TEST(OpenFolder, MovesAndLooksAsThePathsWouldAndNeverReplacesATakenName) {
  TempFolder dir;
  ASSERT_TRUE(vt::CreateFolders(dir / "deep/er/still"));
  const std::string staged = dir.Write(".import-1.DAE", std::string("bytes"));
  dir.Write("deep/er/still/taken.DAE", std::string("other"));
  OpenFolder from, to;
  ASSERT_TRUE(from.Open(dir.path()));
  ASSERT_TRUE(to.Open(dir / "deep/er/still"));

  EXPECT_FALSE(to.MoveHere(from, ".import-1.DAE", "taken.DAE"));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(vt_test::ReadFileBytes(dir / "deep/er/still/taken.DAE"), "other");
  EXPECT_FALSE(to.MoveHere(from, "missing.DAE", "new.DAE"));
  EXPECT_EQ(errno, ENOENT);

  ASSERT_TRUE(to.MoveHere(from, ".import-1.DAE", "A.DAE"));
  EXPECT_FALSE(vt::PathExists(staged));
  EXPECT_EQ(vt_test::ReadFileBytes(dir / "deep/er/still/A.DAE"), "bytes");
  vt::FileStamp held, byPath;
  ASSERT_TRUE(to.StampOf("A.DAE", held));
  ASSERT_TRUE(vt::GetFileStamp(dir / "deep/er/still/A.DAE", byPath));
  EXPECT_EQ(held, byPath);
  EXPECT_FALSE(to.StampOf("missing.DAE", held));
  EXPECT_TRUE(to.Flush());

  // The folder held is the one opened, also once moved: its names are reached where it went.
  ASSERT_TRUE(vt::MoveFile(dir / "deep/er/still", dir / "moved"));
  ASSERT_TRUE(to.StampOf("A.DAE", held));
  EXPECT_EQ(held, byPath);

  // Nothing held: each call fails and names no file.
  OpenFolder none;
  EXPECT_FALSE(none.Open(dir / "moved/A.DAE"));  // a file is no folder
  EXPECT_FALSE(none.IsOpen());
  EXPECT_FALSE(none.StampOf("A.DAE", held));
  EXPECT_FALSE(none.MoveHere(from, "x", "y"));
  EXPECT_FALSE(none.Flush());
  // Held by another object after a move of the holder.
  OpenFolder taken(std::move(to));
  EXPECT_FALSE(to.IsOpen());
  EXPECT_TRUE(taken.StampOf("A.DAE", held));
}

TEST(OpenFolder, AMoveOrLookFailsAtItsPointWithItsError) {
  if (!vt_test::FaultsBuiltIn()) GTEST_SKIP() << "no failure injection in this build";
  TempFolder dir;
  ASSERT_TRUE(vt::CreateFolders(dir / "in"));
  dir.Write(".import.DAE", std::string("bytes"));
  OpenFolder from, to;
  ASSERT_TRUE(from.Open(dir.path()));
  ASSERT_TRUE(to.Open(dir / "in"));
  {
    vt_test::FaultArm arm(vt_test::FaultPlan::Nth(vt::fault_point::kRenameAt2, 1, EACCES));
    EXPECT_FALSE(to.MoveHere(from, ".import.DAE", "A.DAE"));
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(arm.Fired(), 1);
  }
  EXPECT_TRUE(vt::PathExists(dir / ".import.DAE"));
  ASSERT_TRUE(to.MoveHere(from, ".import.DAE", "A.DAE"));
  vt::FileStamp stamp;
  vt_test::FaultArm arm(vt_test::FaultPlan::Nth(vt::fault_point::kStat, 1, EIO));
  EXPECT_FALSE(to.StampOf("A.DAE", stamp));
  EXPECT_EQ(errno, EIO);
}

// A file system without renameat2's flag moves by a hard link and the old name's removal, one
// without hard links either by a last look and a plain rename: the copy is at its new name or
// still at its old one, never at neither nor at both, and a name taken is never replaced.
TEST(OpenFolder, WithoutTheExclusiveRenameAMoveLinksAndNeverLosesTheFile) {
  if (!vt_test::FaultsBuiltIn()) GTEST_SKIP() << "no failure injection in this build";
  struct Case {
    const char* what;
    int renameError;   // renameat2's answer (EINVAL or ENOSYS: the flag is unknown)
    int linkError;     // 0: the link is made
    const char* also;  // a further failure point of the plain rename's road, failing with EIO
    bool taken;        // the new name stands already
    bool moved;        // MoveHere's answer
    int error;         // errno when it fails
  };
  const Case cases[] = {
      {"no flag, linked", EINVAL, 0, nullptr, false, true, 0},
      {"no renameat2, linked", ENOSYS, 0, nullptr, false, true, 0},
      {"no flag, the name taken", EINVAL, 0, nullptr, true, false, EEXIST},
      {"no flag, the link fails", EINVAL, EIO, nullptr, false, false, EIO},
      // The old name that cannot be removed keeps the file there alone: the link goes again.
      {"no flag, the old name stays", EINVAL, 0, "posix/io/dir/unlink", false, false, EIO},
      {"no renameat2, the old name stays", ENOSYS, 0, "posix/io/dir/unlink", false, false, EIO},
      {"no flag, no hard links", EINVAL, EPERM, nullptr, false, true, 0},
      {"no renameat2, no hard links", ENOSYS, EOPNOTSUPP, nullptr, false, true, 0},
      {"no hard links, the name taken", EINVAL, EPERM, nullptr, true, false, EEXIST},
      {"no hard links, the last look fails", EINVAL, EPERM, vt::fault_point::kLstat, false, false, EIO},
      {"no hard links, the rename fails", EINVAL, EPERM, "posix/io/dir/rename", false, false, EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    ASSERT_TRUE(vt::CreateFolders(dir / "in"));
    dir.Write(".import.DAE", std::string("bytes"));
    if (c.taken) dir.Write("in/A.DAE", std::string("other"));
    OpenFolder from, to;
    ASSERT_TRUE(from.Open(dir.path()));
    ASSERT_TRUE(to.Open(dir / "in"));
    vt_test::FaultPlan plan = vt_test::FaultPlan::Nth(vt::fault_point::kRenameAt2, 1, c.renameError);
    if (c.linkError != 0)
      plan.also.push_back(vt_test::FaultPlan::Nth(vt::fault_point::kLink, 1, c.linkError));
    if (c.also) plan.also.push_back(vt_test::FaultPlan::Nth(c.also, 1, EIO));
    bool moved = false;
    int error = 0;
    {
      vt_test::FaultArm arm(plan);
      moved = to.MoveHere(from, ".import.DAE", "A.DAE");
      error = errno;
    }
    EXPECT_EQ(moved, c.moved);
    if (!c.moved) {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(vt::PathExists(dir / ".import.DAE"), !c.moved);
    EXPECT_EQ(vt_test::ReadFileBytes(dir / "in/A.DAE"), c.taken ? "other" : c.moved ? "bytes" : "");
  }
}

}  // namespace
