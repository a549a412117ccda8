// Workbooks killed before they took their names: a writer killed mid-write, and one killed once
// the workbook writer had put the finished file under its companion temporary's name but before
// the final rename, both leave their hidden temporaries; the next workbook opened in that folder
// removes them, and what an older build's killed writer left, and never the temporaries of a second
// writer that is still writing there (held at a barrier), nor hidden files that are not of the
// program's own tagged naming.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include "formshift/CFileConverter.h"
#include "formshift/tests/FormshiftTestSupport.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "testing/ChildProcess.h"
#include "testing/FaultPlan.h"

namespace {

using formshift::test::Entries;

// Opens path as a workbook and writes 200 number cells into one sheet.
bool StartWorkbook(CFileConverter& c, const std::string& path) {
  if (c.Open(FILE_FORMAT_EXCEL97, path.c_str(), false) != FCONV_OK || c.AddSheet("S") != FCONV_OK)
    return false;
  for (int row = 0; row < 200; ++row)
    if (c.WriteDouble(row, 0, row * 0.5, 2) != FCONV_OK) return false;
  return true;
}

// Writes args[0] as a workbook and is killed: args[1] "cells" while its cells are written,
// "name" at the final rename, once the workbook stands whole under the temporary's name.
VT_TEST_CHILD(KilledWorkbook) {
  ::setenv("TMPDIR", args.at(2).c_str(), 1);
  CFileConverter c;
  if (!StartWorkbook(c, args.at(0))) return 2;
  if (args.at(1) == "cells") std::raise(SIGKILL);
  vt_test::FaultPlan plan = vt_test::FaultPlan::Nth(vt::fault_point::kRenameAt2, 1, EIO);
  plan.kill = true;
  vt_test::FaultArm arm(plan);
  c.Close();
  return 3;  // not killed
}

// Writes args[0] as a workbook, tells the test through the fifo args[1] that its temporary stands,
// and finishes it only once the test writes to the fifo args[2].
VT_TEST_CHILD(WaitingWorkbook) {
  ::setenv("TMPDIR", args.at(3).c_str(), 1);
  CFileConverter c;
  if (!StartWorkbook(c, args.at(0))) return 2;
  char byte = 1;
  const int ready = ::open(args.at(1).c_str(), O_WRONLY);
  if (ready < 0 || ::write(ready, &byte, 1) != 1) return 4;
  ::close(ready);
  const int go = ::open(args.at(2).c_str(), O_RDONLY);
  if (go < 0 || ::read(go, &byte, 1) != 1) return 5;
  ::close(go);
  return c.Close() == FCONV_OK && c.GetConvertedFileNum() == 1 ? 0 : 6;
}

// The program's temporaries in a folder; the owner records beside them (the writers' machine and
// boot) are not temporaries and are left out.
std::vector<std::string> Tagged(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : Entries(folder))
    if (name.rfind(".~vt-", 0) == 0 && !vt::OwnedTemporaryFile::IsOwnerRecordName(name))
      names.push_back(name);
  return names;
}

class AbandonedWorkbookTest : public formshift::test::ConverterTest {};

// The live writer of WaitingWorkbook: held at its barrier until Release, killed if the test
// ends before (a failed check), so that no writer outlives the test.
class LiveWriter {
 public:
  LiveWriter(const std::string& path, const std::string& folder, const std::string& temp)
      : ready_(folder + "/ready"), go_(folder + "/go") {
    if (::mkfifo(ready_.c_str(), 0600) != 0 || ::mkfifo(go_.c_str(), 0600) != 0) return;
    pid_ = vt_test::SpawnChild("WaitingWorkbook", {path, ready_, go_, temp});
  }
  ~LiveWriter() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    vt_test::WaitChild(pid_);
  }
  // Waits (at most 60 s) until the writer says its temporary stands.
  bool WaitReady() {
    if (pid_ <= 0) return false;
    const int fd = ::open(ready_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    const bool ready = ::poll(&p, 1, 60000) == 1 && ::read(fd, &byte, 1) == 1;
    ::close(fd);
    return ready;
  }
  // Lets the writer finish; its exit code.
  int Release() {
    const int fd = ::open(go_.c_str(), O_WRONLY);
    const char byte = 1;
    const bool told = fd >= 0 && ::write(fd, &byte, 1) == 1;
    if (fd >= 0) ::close(fd);
    const int code = told ? vt_test::WaitChild(pid_) : -2;
    if (told) pid_ = -1;
    return code;
  }

 private:
  std::string ready_, go_;
  pid_t pid_ = -1;
};

TEST_F(AbandonedWorkbookTest, TheNextWorkbookRemovesWhatKilledWritersLeftAndNoLiveWritersTemporary) {
  const std::string out = Path("out");
  ASSERT_TRUE(vt::CreateFolder(out));

  // The live writer, held once its temporaries stand: the one it holds and the companion the
  // workbook is to be renamed onto.
  LiveWriter live(out + "/A.xls", folder_.path(), Path("temp"));
  ASSERT_TRUE(live.WaitReady());
  const std::vector<std::string> liveNames = Tagged(out);
  ASSERT_EQ(liveNames.size(), 2u);
  const auto abandonedNow = [&] {
    std::vector<std::string> names;
    for (const std::string& name : Tagged(out))
      if (std::find(liveNames.begin(), liveNames.end(), name) == liveNames.end()) names.push_back(name);
    return names;
  };

  // Each killed writer leaves its temporaries; the next one's open in the folder removes them.
  std::vector<std::string> abandoned;
  for (const char* when : {"cells", "name"}) {
    SCOPED_TRACE(when);
    const pid_t child = vt_test::SpawnChild("KilledWorkbook", {out + "/A.xls", when, Path("temp")});
    ASSERT_GT(child, 0);
    EXPECT_EQ(vt_test::WaitChild(child), -1);  // killed
    abandoned = abandonedNow();
    ASSERT_EQ(abandoned.size(), 2u);
  }
  // The one killed at its final rename left a whole workbook (a compound document), not a name.
  EXPECT_TRUE(vt_test::ReadFileBytes(out + "/" + abandoned[0]).rfind("\xD0\xCF\x11\xE0", 0) == 0 ||
              vt_test::ReadFileBytes(out + "/" + abandoned[1]).rfind("\xD0\xCF\x11\xE0", 0) == 0);
  EXPECT_FALSE(vt::FileExists(out + "/A.xls"));

  // What an older build's killed writer left under the name it gave ("<machine>-<boot>-<pid>-
  // <start>" as its owner) goes too.
  const std::string older = ".~vt-0badc0de-0badc0de-4242-1234567~A.xls.tmpAbC123";
  ASSERT_TRUE(vt_test::WriteFileBytes(out + "/" + older, "older"));
  // Hidden files of other kinds stay: an untagged temporary, a malformed tag, a folder.
  const std::vector<std::string> strangers = {".A.xls.tmpABCDEF", ".~vt-12x4-1~A.xls.tmpABCDEF"};
  for (const std::string& name : strangers) ASSERT_TRUE(vt_test::WriteFileBytes(out + "/" + name, "x"));
  ASSERT_TRUE(vt::CreateFolder(out + "/.~vt-0123456789abcdef~A.xls.tmpFolder"));

  // The next workbook in that folder.
  {
    CFileConverter c;
    ASSERT_TRUE(StartWorkbook(c, out + "/B.xls"));
    ASSERT_EQ(c.Close(), FCONV_OK);
  }
  for (const std::string& name : abandoned) EXPECT_FALSE(vt::FileExists(out + "/" + name)) << name;
  EXPECT_FALSE(vt::FileExists(out + "/" + older));
  for (const std::string& name : liveNames) EXPECT_TRUE(vt::FileExists(out + "/" + name)) << name;
  for (const std::string& name : strangers) EXPECT_TRUE(vt::FileExists(out + "/" + name)) << name;
  EXPECT_TRUE(vt::FolderExists(out + "/.~vt-0123456789abcdef~A.xls.tmpFolder"));
  EXPECT_TRUE(vt::FileExists(out + "/B.xls"));

  // The live writer goes on and takes its name.
  EXPECT_EQ(live.Release(), 0);
  EXPECT_TRUE(vt::FileExists(out + "/A.xls"));
  for (const std::string& name : liveNames) EXPECT_FALSE(vt::FileExists(out + "/" + name)) << name;
}

}  // namespace
