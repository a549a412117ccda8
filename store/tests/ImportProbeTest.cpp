// What a user or a broken recorder may leave in a watched folder, each case beside good files,
// through the worker's automatic run as the program makes it: empty and one-byte files of every
// extension, headers and tables that claim more than the file holds, files written or cut while
// they are imported, files that cannot be read, FIFOs, sockets, devices and folders under a data
// file's name, links of every kind, hostile names, two names of one file, folders that go away or
// cannot be listed while the run walks them, and thousands of other files. For each: the good files
// are stored, the run ends, the bad file has its own line in the log and its own row (or none) in
// the import list, and the next run takes it again exactly when it may have changed.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "ImportWorkerFixture.h"
#include "ScopedNoPermissionOverride.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "recorder/FileAccessFactory.h"

namespace {

class ImportProbeTest;

// What the run makes of the bad entry.
enum class Told {
  Imported,  // stored like a good file (a link to one, a hostile but valid name)
  Refused,   // a verdict on the file, booked for good with its status
  Again,     // no verdict: not booked, taken again by the next run
  Silent,    // never a data file (a folder of a data file's name): no line at all
};

struct SProbeCase {
  const char* name;
  // Makes the bad entry among the good files and returns its path.
  std::function<std::string(ImportProbeTest&)> make;
  Told told;
  // The bad file's line (without its path, which ends it); empty for Imported and Silent.
  std::string line;
  int status = 0;  // the booked status of a refused file
  // The system's words on the line after it, when a call failed.
  std::string reason = {};
  // The name as the log writes it, where it differs (a control character, bytes that are no UTF-8).
  std::string logged = {};
};

void PrintTo(const SProbeCase& probe, std::ostream* out) { *out << probe.name; }

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class ImportProbeTest : public store_test::ImportWorkerFixture,
                        public testing::WithParamInterface<SProbeCase> {
 public:
  // The cases' makers reach the fixture's files.
  using ImportWorkerFixture::Good;
  using ImportWorkerFixture::Path;
  using ImportWorkerFixture::Src;
  // Writes bytes as a source file named name.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = Src(name);
    EXPECT_TRUE(vt_test::WriteFileBytes(path, bytes));
    return path;
  }
  // A good recording's written form, to spoil.
  recgen::WrittenNewerFile Written(uint32_t n, const std::function<void(recgen::NewerFile&)>& change = {}) {
    recgen::SizedOptions o;
    o.records = 10;
    o.guid.data1 = n;
    recgen::NewerFile model = recgen::SizedNewerFile(o);
    if (change) change(model);
    return recgen::WriteNewerFile(model);
  }
  // The good files beside every case: before and after the bad one in the folder's order, one in
  // a sub-folder.
  void MakeGoodFiles() {
    good_ = {Good("0first.DAE", 101), Good("m/middle.DAD", 102), Good("zlast.DAE", 103)};
  }
  std::vector<std::string> good_;
  bool unreadable_ = false;
};

// The files stored after a case: the good ones, the bad one when it is good after all, and the
// first name of a file met under two.
int StoredCount(const SProbeCase& probe) {
  const std::string name = probe.name;
  const bool twoNames = name == "TwoHardLinksOfOneFile" || name == "OneFileCopiedTwice";
  return 3 + (probe.told == Told::Imported || twoNames ? 1 : 0);
}

TEST_P(ImportProbeTest, GoodFilesAreStoredAndTheBadOneIsToldAndTriedAgainOnlyWhenItMayChange) {
  const SProbeCase& probe = GetParam();
  MakeGoodFiles();
  const std::string bad = probe.make(*this);
  table_[0] = {true, true, sources_, vt::AUTO_IMPORT_CONVERT_NONE};
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "second run");
    {
      std::optional<store_test::ScopedNoPermissionOverride> reduced;
      if (unreadable_) reduced.emplace();
      Run(IMPORT_MODE_AUTOMATIC);
    }
    const std::vector<std::string> lines = NewLogLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "I[10314] : START AUTOMATIC IMPORT");
    // The good files went in at the first run, and the run was not made to end early.
    for (const std::string& good : good_) {
      const bool logged =
          std::find(lines.begin(), lines.end(), "I[10301] : IMPORT: FILE=" + good) != lines.end();
      EXPECT_EQ(logged, run == 0) << good;
    }
    EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), std::to_string(StoredCount(probe)) + "\n");
    // The bad file's lines: none, or its own line ending in its path, at the first run and, when
    // it is no verdict, at every run.
    const std::string logged = probe.logged.empty() ? bad : Src(probe.logged);
    std::vector<std::string> badLines;
    for (const std::string& line : lines)
      if (line.ends_with(logged)) badLines.push_back(line);
    std::vector<std::string> expected;
    if (probe.told == Told::Imported && run == 0) expected = {"I[10301] : IMPORT: FILE=" + logged};
    if ((probe.told == Told::Refused && run == 0) || probe.told == Told::Again)
      expected = {probe.line + logged};
    EXPECT_EQ(badLines, expected);
    if (!probe.reason.empty() && !expected.empty()) {
      const auto at = std::find(lines.begin(), lines.end(), expected.front());
      ASSERT_NE(at, lines.end());
      ASSERT_NE(at + 1, lines.end());
      EXPECT_EQ(*(at + 1), "E[10333] : IMPORT ERROR REASON=" + probe.reason);
    } else if (!expected.empty()) {
      // A finding on the content is its own reason: no line of the system's words follows it,
      // only, after a refusal, that the file waits for a change (its writer may not be done).
      const auto at = std::find(lines.begin(), lines.end(), expected.front());
      ASSERT_NE(at, lines.end());
      const bool contentRefused =
          probe.told == Told::Refused &&
          (probe.status == IMPORT_STATUS_INVALID_FILE || probe.status == IMPORT_STATUS_CRC_ERROR ||
           probe.status == IMPORT_STATUS_OPEN_ERROR || probe.status == IMPORT_STATUS_INVALID_CHANNEL);
      if (contentRefused) {
        ASSERT_NE(at + 1, lines.end());
        EXPECT_EQ(
            *(at + 1),
            "E[10333] : IMPORT ERROR REASON=The file may not be whole yet: it is taken again when it changes.");
      } else {
        EXPECT_TRUE(at + 1 == lines.end() || !(at + 1)->starts_with("E[10333]")) << *(at + 1);
      }
    }
    const std::string row =
        store_test::Shell(store_test::StandardCopy(vt::JoinPath(folder_, "importlist.db")),
                          "SELECT status FROM import_file WHERE file_path = '" + bad + "';");
    switch (probe.told) {
      case Told::Imported:
        EXPECT_EQ(row, "1\n");
        break;
      case Told::Refused:
        EXPECT_EQ(row, std::to_string(probe.status) + "\n");
        break;
      case Told::Again:
      case Told::Silent:
        EXPECT_EQ(row, "");
        break;
    }
  }
  // Nothing of a refused file, or of a file not stored, stays in the storage's folders.
  EXPECT_EQ(StoredFiles().size(), std::size_t(StoredCount(probe)));
}

std::string EmptyOf(ImportProbeTest& t, const char* ext) { return t.Write(std::string("empty") + ext, ""); }
std::string OneByteOf(ImportProbeTest& t, const char* ext) { return t.Write(std::string("one") + ext, "M"); }

const SProbeCase kProbeCases[] = {
    {"EmptyDAE", [](ImportProbeTest& t) { return EmptyOf(t, ".DAE"); }, Told::Refused,
     "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= ", 7},
    {"EmptyDAD", [](ImportProbeTest& t) { return EmptyOf(t, ".DAD"); }, Told::Refused,
     "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= ", 7},
    {"EmptyDEV", [](ImportProbeTest& t) { return EmptyOf(t, ".DEV"); }, Told::Refused,
     "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= ", 7},
    {"EmptyDDS", [](ImportProbeTest& t) { return EmptyOf(t, ".DDS"); }, Told::Refused,
     "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= ", 7},
    {"OneByteDAE", [](ImportProbeTest& t) { return OneByteOf(t, ".DAE"); }, Told::Refused,
     "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= ", 7},
    {"OneByteDAD", [](ImportProbeTest& t) { return OneByteOf(t, ".DAD"); }, Told::Refused,
     "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= ", 7},
    {"OneByteDEV", [](ImportProbeTest& t) { return OneByteOf(t, ".DEV"); }, Told::Refused,
     "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= ", 7},
    {"OneByteDDS", [](ImportProbeTest& t) { return OneByteOf(t, ".DDS"); }, Told::Refused,
     "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= ", 7},
    {"MoreChannelsThanHeld",
     [](ImportProbeTest& t) {
       return t.Write("channels.DAE",
                      Text(t.Written(1, [](recgen::NewerFile& m) { m.channelCountOverride = 4000; }).bytes));
     },
     Told::Refused, "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= ", 7},
    {"MoreRecordsThanHeld",
     [](ImportProbeTest& t) {
       return t.Write("records.DAE",
                      Text(t.Written(1, [](recgen::NewerFile& m) { m.recordCountOverride = 100000; }).bytes));
     },
     Told::Refused, "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= ", 7},
    {"TablePastTheEnd",
     [](ImportProbeTest& t) {
       recgen::WrittenNewerFile w = t.Written(1);
       w.Poke32(16, uint32_t(w.bytes.size() + 4096));
       w.RecomputeCrcs();
       return t.Write("pastend.DAE", Text(w.bytes));
     },
     Told::Refused, "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= ", 7},
    {"TableIntoItself",
     [](ImportProbeTest& t) {
       recgen::WrittenNewerFile w = t.Written(1);
       w.Poke32(16, 0);
       w.RecomputeCrcs();
       return t.Write("itself.DAE", Text(w.bytes));
     },
     Told::Refused, "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= ", 7},
    {"CutInHalf",
     [](ImportProbeTest& t) {
       recgen::WrittenNewerFile w = t.Written(1);
       w.Truncate(w.bytes.size() / 2);
       return t.Write("half.DAE", Text(w.bytes));
     },
     Told::Refused, "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= ", 7},
    {"NoReadPermission",
     [](ImportProbeTest& t) {
       const std::string path = t.Good("locked.DAE", 1);
       EXPECT_EQ(::chmod(path.c_str(), 0), 0);
       t.unreadable_ = true;
       return path;
     },
     Told::Again, "E[10322] : IMPORT ERROR [ERROR] FILE=", 0, "Permission denied"},
    {"Fifo",
     [](ImportProbeTest& t) {
       const std::string path = t.Src("fifo.DAE");
       EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
       return path;
     },
     Told::Refused, "E[10305] : IMPORT ERROR [COPY ERROR] FILE= ", 6,
     "This is not a regular file: a pipe, a socket or a device."},
    {"Socket",
     [](ImportProbeTest& t) {
       const std::string path = t.Src("sock.DAE");
       const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       EXPECT_LT(path.size(), sizeof(address.sun_path));
       path.copy(address.sun_path, sizeof(address.sun_path) - 1);
       EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
       ::close(fd);
       return path;
     },
     Told::Refused, "E[10305] : IMPORT ERROR [COPY ERROR] FILE= ", 6,
     "This is not a regular file: a pipe, a socket or a device."},
    {"DeviceNode",
     [](ImportProbeTest& t) {
       // The null device: a read would give nothing, an open of another device might do anything.
       const std::string path = t.Src("device.DAE");
       EXPECT_EQ(::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)), 0);
       return path;
     },
     Told::Refused, "E[10305] : IMPORT ERROR [COPY ERROR] FILE= ", 6,
     "This is not a regular file: a pipe, a socket or a device."},
    {"FolderNamedLikeAFile",
     [](ImportProbeTest& t) {
       const std::string path = t.Src("x.DAE");
       EXPECT_TRUE(vt::CreateFolders(path));
       return path;
     },
     Told::Silent, ""},
    {"LinkToItself",
     [](ImportProbeTest& t) {
       const std::string path = t.Src("loop.DAE");
       EXPECT_EQ(::symlink(path.c_str(), path.c_str()), 0);
       return path;
     },
     Told::Refused, "E[10305] : IMPORT ERROR [COPY ERROR] FILE= ", 6, "Too many levels of symbolic links"},
    {"LinkToAFileOutside",
     [](ImportProbeTest& t) {
       const std::string outside = t.Path("outside.DAE");
       EXPECT_TRUE(vt::CopyFile(t.Good("gone.DAE", 1), outside, true));
       EXPECT_TRUE(vt::DeleteFile(t.Src("gone.DAE")));
       const std::string path = t.Src("link.DAE");
       EXPECT_EQ(::symlink(outside.c_str(), path.c_str()), 0);
       return path;
     },
     Told::Imported, ""},
    {"DanglingLink",
     [](ImportProbeTest& t) {
       const std::string path = t.Src("dangling.DAE");
       EXPECT_EQ(::symlink(t.Path("nowhere.DAE").c_str(), path.c_str()), 0);
       return path;
     },
     Told::Again, "E[10322] : IMPORT ERROR [ERROR] FILE=", 0, "No such file or directory"},
    {"NameWithANewline", [](ImportProbeTest& t) { return t.Good("new\nline.DAE", 1); }, Told::Imported, "", 0,
     "", "new\\x0Aline.DAE"},
    {"NameThatIsNoUtf8", [](ImportProbeTest& t) { return t.Good("bad\xFF.DAE", 1); }, Told::Imported, "", 0,
     "", "bad\xEF\xBF\xBD.DAE"},
    {"NameWithALeadingDash", [](ImportProbeTest& t) { return t.Good("-rf.DAE", 1); }, Told::Imported, ""},
    {"NameOf255Bytes", [](ImportProbeTest& t) { return t.Good(std::string(251, 'n') + ".DAE", 1); },
     Told::Imported, ""},
    {"TwoHardLinksOfOneFile",
     [](ImportProbeTest& t) {
       const std::string path = t.Src("linked2.DAE");
       EXPECT_EQ(::link(t.Good("linked1.DAE", 1).c_str(), path.c_str()), 0);
       return path;
     },
     Told::Refused, "E[10302] : IMPORT ERROR [IMPORTED ALREADY] FILE=", 4},
    {"OneFileCopiedTwice",
     [](ImportProbeTest& t) { return t.Write("copy2.DAE", vt_test::ReadFileBytes(t.Good("copy1.DAE", 1))); },
     Told::Refused, "E[10302] : IMPORT ERROR [IMPORTED ALREADY] FILE=", 4},
};

class ImportProbeFolders : public store_test::ImportWorkerFixture {
 protected:
  void SetUp() override {
    ImportWorkerFixture::SetUp();
    good_ = {Good("0first.DAE", 101), Good("m/middle.DAD", 102), Good("zlast.DAE", 103)};
    table_[0] = {true, true, sources_, vt::AUTO_IMPORT_CONVERT_NONE};
  }
  // The lines of a run that stored the good files, with what the run told between.
  std::vector<std::string> GoodRun(const std::vector<std::string>& told, bool complete) {
    std::vector<std::string> lines{"I[10314] : START AUTOMATIC IMPORT",
                                   "I[10301] : IMPORT: FILE=" + good_[0]};
    lines.insert(lines.end(), told.begin(), told.end());
    lines.push_back("I[10301] : IMPORT: FILE=" + good_[1]);
    lines.push_back("I[10301] : IMPORT: FILE=" + good_[2]);
    lines.push_back(complete ? "I[10316] : FINISH IMPORT" : "I[10317] : DISTURB IMPORT");
    return lines;
  }
  std::vector<std::string> good_;
};

// A folder that goes away while the run walks the tree had nothing to import; one that cannot be
// listed (made unreadable meanwhile, or so from the start) is said, the run goes on with the
// folders after it and ends failed, and the next run lists it again.
TEST_F(ImportProbeFolders, AFolderGoneOrUnreadableKeepsNoOtherFileOut) {
  const std::string gone = Src("g"), locked = Src("l/locked"), later = Src("l/later");
  Good("g/G.DAE", 1);
  Good("l/locked/L.DAE", 2);
  Good("l/later/Z.DAE", 3);
  ASSERT_EQ(::chmod(later.c_str(), 0), 0);
  // While the first file is imported, g is removed and l/locked made unreadable: both were listed
  // already.
  bool first = true;
  workerStorage_.SetSeams({.openReader = [&](const std::string& path, CVTDataFileAccess** reader) {
    if (std::exchange(first, false)) {
      EXPECT_TRUE(vt::RemoveTree(gone));
      EXPECT_EQ(::chmod(locked.c_str(), 0), 0);
    }
    return CreateFileAccess(path, reader);
  }});
  {
    store_test::ScopedNoPermissionOverride reduced;
    Run(IMPORT_MODE_AUTOMATIC);
  }
  const std::vector<std::string> told{
      "E[10322] : IMPORT ERROR [ERROR] FILE=" + later, "E[10333] : IMPORT ERROR REASON=Permission denied",
      "E[10322] : IMPORT ERROR [ERROR] FILE=" + locked, "E[10333] : IMPORT ERROR REASON=Permission denied"};
  EXPECT_EQ(NewLogLines(), GoodRun(told, false));
  EXPECT_EQ(done_.back().added, 3);
  EXPECT_EQ(done_.back().lastResult, STORE_FAILED);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "3\n");

  // Readable again: the next run takes their files.
  ASSERT_EQ(::chmod(later.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{
                "I[10314] : START AUTOMATIC IMPORT", "I[10301] : IMPORT: FILE=" + later + "/Z.DAE",
                "I[10301] : IMPORT: FILE=" + locked + "/L.DAE", "I[10316] : FINISH IMPORT"}));
  EXPECT_NE(done_.back().lastResult, STORE_FAILED);
  EXPECT_EQ(done_.back().added, 2);
}

// A file grown or cut between the look at it and its copy is being written: not booked, told as
// such, and taken whole by the next run.
TEST_F(ImportProbeFolders, AFileWrittenOrCutWhileItIsImportedIsTakenWholeLater) {
  for (const bool grows : {true, false}) {
    SCOPED_TRACE(grows ? "grows" : "is cut");
    const std::string path = Good(grows ? "grows.DAE" : "cut.DAE", grows ? 1 : 2);
    const std::string whole = vt_test::ReadFileBytes(path);
    if (grows) {
      ASSERT_TRUE(vt_test::WriteFileBytes(path, whole.substr(0, whole.size() / 2)));
    }
    workerStorage_.SetSeams({.openReader = [&](const std::string& opened, CVTDataFileAccess** reader) {
      const int rc = CreateFileAccess(opened, reader);
      EXPECT_TRUE(vt_test::WriteFileBytes(path, grows ? whole : whole.substr(0, whole.size() / 2)));
      return rc;
    }});
    Run(IMPORT_MODE_AUTOMATIC);
    std::vector<std::string> lines = NewLogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "E[10321] : IMPORT ERROR [SHARE VIOLATION] FILE=" + path),
              lines.end());
    EXPECT_EQ(lines.back(), "I[10316] : FINISH IMPORT");
    workerStorage_.SetSeams({});
    ASSERT_TRUE(vt_test::WriteFileBytes(path, whole));
    Run(IMPORT_MODE_AUTOMATIC);
    EXPECT_EQ(NewLogLines(),
              (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT",
                                        "I[10301] : IMPORT: FILE=" + path, "I[10316] : FINISH IMPORT"}));
  }
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "5\n");
}

// Thousands of files that are no data files are passed in silence.
TEST_F(ImportProbeFolders, ThousandsOfOtherFilesArePassedInSilence) {
  for (int i = 0; i < 3000; ++i)
    ASSERT_TRUE(
        vt_test::WriteFileBytes(Src("m/other" + std::to_string(i) + (i % 2 ? ".txt" : ".DAEX")), "x"));
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(), GoodRun({}, true));
}

INSTANTIATE_TEST_SUITE_P(Entries, ImportProbeTest, testing::ValuesIn(kProbeCases),
                         [](const testing::TestParamInfo<SProbeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
