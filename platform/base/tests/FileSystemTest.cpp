// Files and folders: the behaviour that differs from plain POSIX calls.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "testing/TempFolder.h"

namespace {

using vt_test::TempFolder;

std::string Read(const std::string& path) {
  std::string data;
  EXPECT_TRUE(vt::ReadWholeFile(path, data)) << path;
  return data;
}

// The process's umask for the object's life (the tests of a binary run one at a time).
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(FileSystem, ReadOnlyIsTheWriteBitsAndDeleteStillWorks) {
  TempFolder dir;
  const std::string f = dir / "a.DAE";
  ASSERT_TRUE(vt::WriteFileAtomic(f, "abc"));
  EXPECT_FALSE(vt::IsReadOnly(f));
  ASSERT_TRUE(vt::SetReadOnly(f, true));
  EXPECT_TRUE(vt::IsReadOnly(f));
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  // A copy keeps the read-only state; an existing read-only target is not overwritten.
  ASSERT_TRUE(vt::CopyFile(f, dir / "b.DAE", true));
  EXPECT_TRUE(vt::IsReadOnly(dir / "b.DAE"));
  EXPECT_FALSE(vt::CopyFile(f, dir / "b.DAE", false));
  EXPECT_FALSE(vt::CopyFile(f, dir / "b.DAE", true));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_TRUE(vt::DeleteFile(f));
  EXPECT_FALSE(vt::FileExists(f));
  uint64_t size = 0;
  ASSERT_TRUE(vt::GetFileSize(dir / "b.DAE", size));
  EXPECT_EQ(size, 3u);
}

TEST(FileSystem, CopyOntoItselfLeavesTheFileWhole) {
  TempFolder dir;
  ASSERT_TRUE(vt::WriteFileAtomic(dir / "a", "contents"));
  ASSERT_EQ(symlink((dir / "a").c_str(), (dir / "link").c_str()), 0);
  for (const std::string& to : {dir / "a", dir / "link", dir.path() + "/./a"}) {
    EXPECT_FALSE(vt::CopyFile(dir / "a", to, false)) << to;
    EXPECT_EQ(Read(dir / "a"), "contents");
  }
}

// What a save cut off by a kill or a power cut left beside its file goes at the next look; a
// temporary a live writer holds, a name of another shape and a folder of that shape stay.
TEST(FileSystem, AbandonedTemporariesOfAFileGoAndHeldOnesStay) {
  TempFolder dir;
  ASSERT_TRUE(vt::WriteFileAtomic(dir / "VT.ini", "settings"));
  ASSERT_TRUE(vt_test::WriteFileBytes(dir / ".VT.ini.tmpAb12Cd", "cut"));
  ASSERT_TRUE(vt_test::WriteFileBytes(dir / ".VT.ini.tmpHeld01", "being written"));
  ASSERT_TRUE(vt_test::WriteFileBytes(dir / ".VT.ini.tmpLonger1", "not ours"));
  ASSERT_TRUE(vt_test::WriteFileBytes(dir / ".Other.tmpAb12Cd", "not ours"));
  ASSERT_EQ(mkdir((dir / ".VT.ini.tmpFolder").c_str(), 0755), 0);
  // The writer's lock is on its own open file: another open of the file is refused it.
  const int held = open((dir / ".VT.ini.tmpHeld01").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);

  EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandonedOf(dir / "VT.ini"), 1);
  EXPECT_FALSE(vt::PathExists(dir / ".VT.ini.tmpAb12Cd"));
  for (const char* kept :
       {".VT.ini.tmpHeld01", ".VT.ini.tmpLonger1", ".Other.tmpAb12Cd", ".VT.ini.tmpFolder", "VT.ini"})
    EXPECT_TRUE(vt::PathExists(dir / kept)) << kept;
  close(held);
  EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandonedOf(dir / "VT.ini"), 1);
  EXPECT_EQ(vt_test::ReadFileBytes(dir / "VT.ini"), "settings");
  // Writes go on as before: the lock is taken on the writer's own temporary only.
  EXPECT_TRUE(vt::WriteFileAtomic(dir / "VT.ini", "new"));
  EXPECT_EQ(vt_test::ReadFileBytes(dir / "VT.ini"), "new");
}

// A replaced target is a new file put in place whole, never the old one emptied and written
// again: another name of the old file (a hard link) keeps the old bytes.
TEST(FileSystem, CopyReplacesTheTargetWithANewFile) {
  TempFolder dir;
  ASSERT_TRUE(vt::WriteFileAtomic(dir / "a", "new contents"));
  ASSERT_TRUE(vt::WriteFileAtomic(dir / "b", "old"));
  ASSERT_EQ(::link((dir / "b").c_str(), (dir / "b.other").c_str()), 0);
  ASSERT_TRUE(vt::CopyFile(dir / "a", dir / "b", false));
  EXPECT_EQ(Read(dir / "b"), "new contents");
  EXPECT_EQ(Read(dir / "b.other"), "old");
}

TEST(FileSystem, MoveRefusesAnExistingTargetAndKeepsTheSource) {
  TempFolder dir;
  ASSERT_TRUE(vt::WriteFileAtomic(dir / "a", "1"));
  ASSERT_TRUE(vt::WriteFileAtomic(dir / "b", "2"));
  EXPECT_FALSE(vt::MoveFile(dir / "a", dir / "b"));
  EXPECT_EQ(Read(dir / "a"), "1");
  EXPECT_EQ(Read(dir / "b"), "2");
  ASSERT_TRUE(vt::MoveFile(dir / "a", dir / "c"));
  EXPECT_FALSE(vt::PathExists(dir / "a"));
  EXPECT_EQ(Read(dir / "c"), "1");
}

TEST(FileSystem, MoveAcrossFileSystemsCopiesAndDeletes) {
  TempFolder here(VT_BINARY_ROOT);
  TempFolder there("/dev/shm");
  struct stat a, b;
  if (here.path().empty() || there.path().empty() || stat(here.path().c_str(), &a) != 0 ||
      stat(there.path().c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    GTEST_SKIP() << "no second file system at hand";
  }
  const std::string src = here / "data.DAD";
  std::string payload(200000, 'x');
  payload[12345] = 'y';
  ASSERT_TRUE(vt::WriteFileAtomic(src, payload));
  ASSERT_TRUE(vt::SetReadOnly(src, true));
  ASSERT_TRUE(vt::MoveFile(src, there / "data.DAD"));
  EXPECT_FALSE(vt::PathExists(src));
  EXPECT_EQ(Read(there / "data.DAD"), payload);
  EXPECT_TRUE(vt::IsReadOnly(there / "data.DAD"));
}

TEST(FileSystem, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  TempFolder dir;
  const std::string f = dir / "VTConfiguration";
  ASSERT_TRUE(vt::WriteFileAtomic(f, "first version"));
  ASSERT_TRUE(vt::WriteFileAtomic(f, "second"));
  EXPECT_EQ(Read(f), "second");
  std::vector<vt::FolderEntry> entries;
  ASSERT_TRUE(vt::ListFolder(dir.path(), entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "VTConfiguration");
  // A target folder that does not exist fails without leaving anything behind.
  EXPECT_FALSE(vt::WriteFileAtomic(dir / "missing/x", "y"));
}

TEST(FileSystem, FoldersAreCreatedListedSortedAndRemoved) {
  TempFolder dir;
  ASSERT_TRUE(vt::CreateFolders(dir / "x/y/z"));
  EXPECT_TRUE(vt::CreateFolder(dir / "x"));  // an existing folder counts as made
  for (const char* name : {"b.DAE", "a.DAD", "C.DEV"}) ASSERT_TRUE(vt::WriteFileAtomic(dir / name, name));
  std::vector<vt::FolderEntry> entries;
  ASSERT_TRUE(vt::ListFolder(dir.path(), entries));
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name + (e.isFolder ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"C.DEV", "a.DAD", "b.DAE", "x/"}));
  EXPECT_FALSE(vt::RemoveFolder(dir / "x"));  // not empty
  EXPECT_TRUE(vt::RemoveTree(dir / "x"));
  EXPECT_FALSE(vt::PathExists(dir / "x"));
  uint64_t free = 0;
  EXPECT_TRUE(vt::DiskFreeSpace(dir.path(), free));
  EXPECT_GT(free, 0u);
  EXPECT_FALSE(vt::ListFolder(dir / "nothing", entries));
}

// A listing asked to stop ends within a block of entries, as a failed one: nothing listed, errno
// ECANCELED; one that goes on lists all.
TEST(FileSystem, AListingAskedToStopEndsWithinABlockAndListsNothing) {
  TempFolder dir;
  for (int i = 0; i < 600; ++i) ASSERT_TRUE(vt::WriteFileAtomic(dir / (std::to_string(i) + ".DAE"), "x"));
  const struct {
    int answersBeforeStop;  // -1: never stops
    bool listed;
    int asked;  // the stop's answers asked for when it stopped
  } cases[] = {{0, false, 1}, {2, false, 3}, {-1, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answersBeforeStop);
    int asked = 0;
    std::vector<vt::FolderEntry> entries;
    errno = 0;
    const bool ok = vt::ListFolder(dir.path(), entries,
                                   [&] { return c.answersBeforeStop < 0 || asked++ < c.answersBeforeStop; });
    EXPECT_EQ(ok, c.listed);
    EXPECT_EQ(entries.size(), c.listed ? 600u : 0u);
    if (!c.listed) {
      EXPECT_EQ(errno, ECANCELED);
      EXPECT_EQ(asked, c.asked);
    }
  }
}

}  // namespace

// Both readers open a file the same way: only a regular file, never waiting for a FIFO nor opening
// a device; the small one up to its limit (a file over it is refused without a byte read), through
// links unless told not to; the one in pieces whatever its size, never through a link, its pieces the file in
// order.
TEST(FileSystem, SmallFileReadTakesOnlyARegularFileUpToItsLimit) {
  TempFolder dir;
  ASSERT_TRUE(vt::WriteFileAtomic(dir / "small", "abc"));
  ASSERT_TRUE(vt::WriteFileAtomic(dir / "limit", std::string(100, 'x')));
  ASSERT_TRUE(vt::WriteFileAtomic(dir / "over", std::string(101, 'x')));
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: opening it blocking would wait
  ASSERT_EQ(symlink("/dev/zero", (dir / "zero").c_str()), 0);
  ASSERT_EQ(symlink((dir / "small").c_str(), (dir / "link").c_str()), 0);
  ASSERT_TRUE(vt::CreateFolder(dir / "folder"));
  // Sparse: its size says no without a byte being read.
  const std::string huge = dir / "huge";
  ASSERT_TRUE(vt::WriteFileAtomic(huge, ""));
  ASSERT_EQ(truncate(huge.c_str(), off_t(1536) << 20), 0);
  using R = vt::SmallFileRead;
  const struct {
    const char* name;
    R result;
    std::size_t size;
    R withoutLinks;             // read with no link followed
    std::optional<R> inPieces;  // nullopt: not read in pieces (too large to read in a test)
  } cases[] = {{"small", R::Read, 3, R::Read, R::Read},
               {"limit", R::Read, 100, R::Read, R::Read},
               {"link", R::Read, 3, R::NotAFile, R::NotAFile},
               {"over", R::TooLarge, 0, R::TooLarge, R::Read},
               {"huge", R::TooLarge, 0, R::TooLarge, std::nullopt},
               {"fifo", R::NotAFile, 0, R::NotAFile, R::NotAFile},
               {"zero", R::NotAFile, 0, R::NotAFile, R::NotAFile},
               {"folder", R::NotAFile, 0, R::NotAFile, R::NotAFile},
               {"missing", R::Missing, 0, R::Missing, R::Missing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data = "left over";
    EXPECT_EQ(vt::ReadSmallFile(dir / c.name, 100, data), c.result);
    EXPECT_EQ(data.size(), c.size);
    data = "left over";
    EXPECT_EQ(vt::ReadSmallFile(dir / c.name, 100, data, false), c.withoutLinks);
    EXPECT_EQ(data.size(), c.withoutLinks == R::Read ? c.size : 0u);
    if (!c.inPieces) continue;
    std::string pieces;
    std::size_t count = 0;
    EXPECT_EQ(vt::ReadFileInPieces(dir / c.name, 7,
                                   [&](std::string_view piece) {
                                     EXPECT_LE(piece.size(), 7u);
                                     pieces += piece;
                                     ++count;
                                   }),
              *c.inPieces);
    EXPECT_EQ(pieces, *c.inPieces == R::Read ? vt_test::ReadFileBytes(dir / c.name) : "");
    EXPECT_EQ(count, (pieces.size() + 6) / 7);
  }
}

TEST(FileSystem, SameFileContentsComparesPieceByPiece) {
  vt_test::TempFolder dir;
  const std::string big(200000, 'x');  // several pieces of the comparison
  std::string lastDiffers = big;
  lastDiffers.back() = 'y';
  ASSERT_TRUE(vt_test::WriteFileBytes(dir / "a", big));
  const struct {
    const char* name;
    std::string bytes;
    bool same;
  } cases[] = {{"same", big, true}, {"last", lastDiffers, false}, {"short", big.substr(1), false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(vt_test::WriteFileBytes(dir / c.name, c.bytes));
    EXPECT_EQ(vt::SameFileContents(dir / "a", dir / c.name), c.same) << c.name;
  }
  EXPECT_FALSE(vt::SameFileContents(dir / "a", dir / "missing"));
  EXPECT_FALSE(vt::SameFileContents(dir / "a", dir.path()));
}

// A published file has the mode a new file gets (0644 less the umask), not the private one of its
// temporary name; one that replaces a file takes that file's mode, and a read-only file is not
// replaced.
TEST(FileSystem, APublishedFileHasTheModeOfANewFileOrOfTheOneItReplaces) {
  TempFolder dir;
  const struct {
    mode_t umask;
    mode_t existing;  // 0: nothing at the name
    bool replace;
    bool published;
    int error;
    mode_t mode;
  } cases[] = {
      {022, 0, false, true, 0, 0644},         {027, 0, false, true, 0, 0640},
      {077, 0, true, true, 0, 0600},          {022, 0604, true, true, 0, 0604},
      {077, 0664, true, true, 0, 0664},       {000, 0200, true, true, 0, 0200},
      {022, 0444, true, false, EACCES, 0444}, {022, 0644, false, false, EEXIST, 0644},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(i);
    const std::string path = dir / ("out" + std::to_string(i++) + ".txt");
    if (c.existing != 0) {
      ASSERT_TRUE(vt_test::WriteFileBytes(path, "old"));
      ASSERT_EQ(::chmod(path.c_str(), c.existing), 0);
    }
    ScopedUmask mask(c.umask);
    vt::OwnedTemporaryFile owned;
    ASSERT_TRUE(owned.Create(path));
    const std::string temporary = owned.Path();
    ASSERT_TRUE(vt_test::WriteFileBytes(temporary, "new"));  // written into, as an output is
    errno = 0;
    EXPECT_EQ(vt::PublishFile(temporary, path, c.replace), c.published);
    if (!c.published) {
      EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(Read(path), c.published ? "new" : "old");
    EXPECT_EQ(ModeOf(path), c.mode);
    EXPECT_EQ(vt::NameTaken(temporary), !c.published);
    if (!c.published) vt::DeleteFile(temporary);
  }
}

// Of several names the first free one is taken; a file or a link (also one leading nowhere) at a
// name is left as it is. With every name taken the temporary file stays.
TEST(FileSystem, APublishedFileTakesTheFirstFreeOfSeveralNames) {
  TempFolder dir;
  ASSERT_TRUE(vt_test::WriteFileBytes(dir / "a", "theirs"));
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "b").c_str()), 0);
  const auto names = [&](std::vector<std::string> offered) {
    return [&dir, offered, i = std::size_t(0)](std::string& next) mutable {
      if (i == offered.size()) return false;
      next = dir / offered[i++];
      return true;
    };
  };
  vt::OwnedTemporaryFile owned;
  ASSERT_TRUE(owned.Create(dir / "a"));
  const std::string temporary = owned.Path();
  std::string name;
  ASSERT_TRUE(vt_test::WriteFileBytes(temporary, "new"));
  errno = 0;
  EXPECT_FALSE(vt::PublishFileUnderFreeName(temporary, names({"a", "b"}), name));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_TRUE(vt::NameTaken(temporary));
  EXPECT_TRUE(name.empty());
  EXPECT_TRUE(vt::PublishFileUnderFreeName(temporary, names({"a", "b", "c", "d"}), name));
  EXPECT_EQ(name, dir / "c");
  EXPECT_EQ(Read(dir / "c"), "new");
  EXPECT_EQ(Read(dir / "a"), "theirs");
  EXPECT_FALSE(vt::PathExists(dir / "nowhere"));
  EXPECT_FALSE(vt::NameTaken(temporary));
  EXPECT_FALSE(vt::NameTaken(dir / "d"));
}

// Each existence test answers present, absent or error: absent only where the system says nothing
// is there (ENOENT, ENOTDIR), error for a look that failed (a name too long, a loop of links), with
// errno kept. A link leading nowhere is absent behind it and present as a name.
TEST(FileSystem, ExistenceTellsAFailedLookFromAnAbsentName) {
  using vt::Existence;
  TempFolder dir;
  ASSERT_TRUE(vt_test::WriteFileBytes(dir / "file", "x"));
  ASSERT_TRUE(vt::CreateFolder(dir / "folder"));
  ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "dangling").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "loop").c_str(), (dir / "loop").c_str()), 0);
  const std::string tooLong = dir / std::string(300, 'n');
  struct Case {
    std::string path;
    Existence path_, file, folder, name;
    int error;  // errno after an Error
  };
  const Existence P = Existence::Present, A = Existence::Absent, E = Existence::Error;
  const Case cases[] = {
      {dir / "file", P, P, A, P, 0},           {dir / "folder", P, A, P, P, 0},
      {dir / "missing", A, A, A, A, 0},        {dir / "file/below", A, A, A, A, 0},  // ENOTDIR
      {dir / "dangling", A, A, A, P, 0},       {dir / "loop", E, E, E, P, ELOOP},
      {dir / "loop/below", E, E, E, E, ELOOP}, {tooLong, E, E, E, E, ENAMETOOLONG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.substr(dir.path().size()));
    const auto check = [&](Existence (*test)(const std::string&), Existence expected, const char* which) {
      errno = 0;
      EXPECT_EQ(test(c.path), expected) << which;
      if (expected == E) {
        EXPECT_EQ(errno, c.error) << which;
      }
    };
    check(vt::PathExistence, c.path_, "path");
    check(vt::FileExistence, c.file, "file");
    check(vt::FolderExistence, c.folder, "folder");
    check(vt::NameExistence, c.name, "name");
    EXPECT_EQ(vt::PathExists(c.path), c.path_ == P);
    EXPECT_EQ(vt::NameTaken(c.path), c.name == P);
  }
}
