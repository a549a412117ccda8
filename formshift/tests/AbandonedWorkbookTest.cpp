// Workbooks killed before they took their names: a writer killed mid-write, and one killed once
// the workbook writer had put the finished file under the temporary's name but before the final
// rename, both leave a hidden temporary; the next workbook opened in that folder removes them,
// and never the temporary of a second writer that is still writing there (held at a barrier), nor
// hidden files that are not of the program's own tagged naming.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "formshift/CFileConverter.h"
#include "formshift/tests/FormshiftTestSupport.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/TaggedTemporary.h"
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

std::vector<std::string> Tagged(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : Entries(folder))
    if (name.rfind(".~vt-", 0) == 0) names.push_back(name);
  return names;
}

class AbandonedWorkbookTest : public formshift::test::ConverterTest {};

// Whose a tagged name is: this process's is alive; its id with another start time (the id given
// to a later process), a boot of this machine before this one, or an id no process has are gone;
// another machine's, or a name not of the tagged shape, nobody can tell.
TEST(TaggedNames, TheWriterIsGoneOnlyWhenThisMachineProvesIt) {
  const std::string tag = vt::ProcessTag();
  if (tag.empty()) GTEST_SKIP() << "the system tells no boot or start time";
  const std::string machine = tag.substr(0, 8), boot = tag.substr(9, 8);
  const std::string pid = std::to_string(::getpid());
  const std::string otherBoot = boot == "00000000" ? "11111111" : "00000000";
  const struct Case {
    std::string tag;
    vt::TaggedWriter writer;
  } cases[] = {
      {tag, vt::TaggedWriter::Alive},
      {machine + "-" + boot + "-" + pid + "-1", vt::TaggedWriter::Gone},
      {machine + "-" + otherBoot + "-" + pid + "-1", vt::TaggedWriter::Gone},
      {machine + "-" + boot + "-2147483646-1", vt::TaggedWriter::Gone},
      {(machine == "00000000" ? "11111111" : "00000000") + tag.substr(8), vt::TaggedWriter::Unknown},
      {machine + "-" + boot + "-" + pid, vt::TaggedWriter::Unknown},
  };
  for (const Case& c : cases) {
    const std::string name = ".~vt-" + c.tag + "~A.xls.tmpAbC123";
    EXPECT_EQ(vt::WriterOfTaggedName(name), c.writer) << name;
  }
  EXPECT_EQ(vt::WriterOfTaggedName(".~vt-" + tag + "~A.xls"), vt::TaggedWriter::Unknown);  // no temporary
  const std::string base = vt::TaggedTemporaryBase("/x/A.xls");
  EXPECT_EQ(base, "/x/~vt-" + tag + "~A.xls");
}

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
  if (vt::ProcessTag().empty()) GTEST_SKIP() << "the system tells no boot or start time";
  const std::string out = Path("out");
  ASSERT_TRUE(vt::CreateFolder(out));

  // The live writer, held once its temporary stands.
  LiveWriter live(out + "/A.xls", folder_.path(), Path("temp"));
  ASSERT_TRUE(live.WaitReady());
  const std::vector<std::string> liveNames = Tagged(out);
  ASSERT_EQ(liveNames.size(), 1u);
  EXPECT_EQ(vt::WriterOfTaggedName(liveNames[0]), vt::TaggedWriter::Alive);

  // Each killed writer leaves its temporary; the next one's open in the folder removes it.
  std::string abandoned;
  for (const char* when : {"cells", "name"}) {
    SCOPED_TRACE(when);
    const pid_t child = vt_test::SpawnChild("KilledWorkbook", {out + "/A.xls", when, Path("temp")});
    ASSERT_GT(child, 0);
    EXPECT_EQ(vt_test::WaitChild(child), -1);  // killed
    std::vector<std::string> left = Tagged(out);
    ASSERT_EQ(left.size(), 2u);
    abandoned = left[0] == liveNames[0] ? left[1] : left[0];
    EXPECT_EQ(vt::WriterOfTaggedName(abandoned), vt::TaggedWriter::Gone) << abandoned;
  }
  // The one killed at its final rename left a whole workbook (a compound document), not a name.
  EXPECT_EQ(vt_test::ReadFileBytes(out + "/" + abandoned).rfind("\xD0\xCF\x11\xE0", 0), 0u);
  EXPECT_FALSE(vt::FileExists(out + "/A.xls"));

  // Hidden files of other kinds stay: an untagged temporary, another machine's, a malformed tag.
  const std::string tag = vt::ProcessTag();
  const std::vector<std::string> strangers = {
      ".A.xls.tmpABCDEF",
      ".~vt-00000000" + tag.substr(8) + "~A.xls.tmpABCDEF",
      ".~vt-" + tag.substr(0, 18) + "x-1-1~A.xls.tmpABCDEF",
  };
  for (const std::string& name : strangers) ASSERT_TRUE(vt_test::WriteFileBytes(out + "/" + name, "x"));

  // The next workbook in that folder.
  {
    CFileConverter c;
    ASSERT_TRUE(StartWorkbook(c, out + "/B.xls"));
    ASSERT_EQ(c.Close(), FCONV_OK);
  }
  EXPECT_FALSE(vt::FileExists(out + "/" + abandoned));
  EXPECT_TRUE(vt::FileExists(out + "/" + liveNames[0]));
  for (const std::string& name : strangers) EXPECT_TRUE(vt::FileExists(out + "/" + name)) << name;
  EXPECT_TRUE(vt::FileExists(out + "/B.xls"));

  // The live writer goes on and takes its name.
  EXPECT_EQ(live.Release(), 0);
  EXPECT_TRUE(vt::FileExists(out + "/A.xls"));
  EXPECT_FALSE(vt::FileExists(out + "/" + liveNames[0]));
}

}  // namespace
