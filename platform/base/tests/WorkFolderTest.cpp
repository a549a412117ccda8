// Work folders: what a killed process left is removed, what a live one (in another process or
// this one) holds stays, and nothing that is not a work folder is touched.
#include "platform/base/WorkFolder.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <thread>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace {

using namespace std::chrono_literals;

// Makes a work folder below args[0] with a file in it, writes its path to args[1], then waits to
// be killed.
VT_TEST_CHILD(WorkFolderOwner) {
  vt::WorkFolder folder;
  if (!folder.Create(args.at(0), "owned~~~~")) return 2;
  if (!vt::WriteFileAtomic(vt::JoinPath(folder.Path(), "~sst_record.tmp"), "work")) return 2;
  if (!vt::WriteFileAtomic(args.at(1), folder.Path())) return 2;
  for (;;) ::pause();
}

// Makes every flock of this process fail (ENOLCK, as when the system has no lock to spare), then
// tries to make a work folder below args[0]. 0 when that failed with the lock's error, 1 when
// not, 3 when the system call filter could not be set.
VT_TEST_CHILD(WorkFolderWithoutLocks) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
    return 3;
  vt::WorkFolder folder;
  return !folder.Create(args.at(0), "unlocked") && errno == ENOLCK ? 0 : 1;
}

std::string WaitForText(const std::string& path) {
  for (int i = 0; i < 5000; ++i) {
    std::string text = vt_test::ReadFileBytes(path);
    if (!text.empty()) return text;
    std::this_thread::sleep_for(2ms);
  }
  return {};
}

TEST(WorkFolder, NamesAreRecognised) {
  EXPECT_TRUE(vt::WorkFolder::IsWorkFolderName("data~~~~.vtwork.a1B2c3"));
  EXPECT_TRUE(vt::WorkFolder::IsWorkFolderName(".vtwork.000000"));
  for (const char* other : {"data~~~~a1B2c3", "data.vtwork.a1B2c", "data.vtwork.a1B2c-", "vt-test-a1B2c3",
                            "data.vtwork.a1B2c34", ""})
    EXPECT_FALSE(vt::WorkFolder::IsWorkFolderName(other)) << other;
}

TEST(WorkFolder, OnlyAbandonedWorkFoldersAreRemoved) {
  vt_test::TempFolder temp;
  // One whose owner is killed, one whose owner lives on in another process.
  std::string abandoned, held;
  pid_t killed = vt_test::SpawnChild("WorkFolderOwner", {temp.path(), temp / "killed.txt"});
  pid_t living = vt_test::SpawnChild("WorkFolderOwner", {temp.path(), temp / "living.txt"});
  ASSERT_GT(killed, 0);
  ASSERT_GT(living, 0);
  abandoned = WaitForText(temp / "killed.txt");
  held = WaitForText(temp / "living.txt");
  ASSERT_FALSE(abandoned.empty());
  ASSERT_FALSE(held.empty());
  ::kill(killed, SIGKILL);
  EXPECT_EQ(vt_test::WaitChild(killed), -1);

  // One this process holds, and folders that only look alike or are no folders.
  vt::WorkFolder own;
  ASSERT_TRUE(own.Create(temp.path(), "mine"));
  ASSERT_TRUE(vt::CreateFolder(temp / "data~~~~a1B2c3"));
  ASSERT_TRUE(vt::CreateFolder(temp / "elsewhere"));
  ASSERT_TRUE(vt::WriteFileAtomic(temp / "file.vtwork.abcdef", "x"));
  ASSERT_EQ(::symlink((temp / "elsewhere").c_str(), (temp / "link.vtwork.abcdef").c_str()), 0);

  EXPECT_EQ(vt::WorkFolder::RemoveAbandoned(temp.path()), 1);
  EXPECT_FALSE(vt::PathExists(abandoned));
  EXPECT_TRUE(vt::FileExists(vt::JoinPath(held, "~sst_record.tmp")));
  EXPECT_TRUE(vt::FolderExists(own.Path()));
  for (const char* kept : {"data~~~~a1B2c3", "elsewhere", "file.vtwork.abcdef", "link.vtwork.abcdef"})
    EXPECT_TRUE(vt::NameTaken(temp / kept)) << kept;

  // Once its owner has gone, the other one goes too; a released one likewise.
  ::kill(living, SIGKILL);
  EXPECT_EQ(vt_test::WaitChild(living), -1);
  const std::string released = own.Path();
  own.Release();
  EXPECT_EQ(vt::WorkFolder::RemoveAbandoned(temp.path()), 2);
  EXPECT_FALSE(vt::PathExists(held));
  EXPECT_FALSE(vt::PathExists(released));
}

// A folder that cannot be locked is removed again at once: no remover could ever take it, since
// it cannot lock it either.
TEST(WorkFolder, AFolderThatCannotBeLockedIsNotLeftBehind) {
  vt_test::TempFolder temp;
  const pid_t child = vt_test::SpawnChild("WorkFolderWithoutLocks", {temp.path()});
  ASSERT_GT(child, 0);
  const int result = vt_test::WaitChild(child);
  if (result == 3) GTEST_SKIP() << "no system call filter here";
  EXPECT_EQ(result, 0);
  std::vector<vt::FolderEntry> entries;
  ASSERT_TRUE(vt::ListFolder(temp.path(), entries));
  EXPECT_TRUE(entries.empty()) << entries.size() << " left, first " << entries.front().name;
}

TEST(WorkFolder, RemoveDeletesTheFolderAndItsFiles) {
  vt_test::TempFolder temp;
  vt::WorkFolder folder;
  ASSERT_TRUE(folder.Create(temp.path(), "w"));
  const std::string path = folder.Path();
  EXPECT_TRUE(vt::WorkFolder::IsWorkFolderName(vt::FileNamePart(path)));
  ASSERT_TRUE(vt::WriteFileAtomic(vt::JoinPath(path, "a.tmp"), "a"));
  folder.Remove();
  EXPECT_FALSE(folder.IsOpen());
  EXPECT_FALSE(vt::PathExists(path));
  EXPECT_FALSE(folder.Create(temp / "missing", "w"));
}

}  // namespace
