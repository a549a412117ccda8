// Two conversions of files of one title into one folder at once (two logins; an automatic
// conversion beside one the user started): each workbook takes the first name free when it is
// whole, so both stay, each logged under the name it took; a cancelled one removes only its own
// temporary. And a name that cannot be looked at is never taken for free. The two writers' road
// is swept too: every file call of it failed in turn, stat and lstat among them.
#include <gtest/gtest.h>

#include <barrier>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FormshiftTestSupport.h"
#include "formshift/CFileConverter.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/WorkFolder.h"
#include "testing/FaultSweep.h"

namespace formshift::test {
namespace {

using SharedFolderTest = ConverterTest;

// Whether the first cell of a workbook holds text, as the independent reader sees it (true
// without the reader).
bool HoldsText(const std::string& path, const std::string& text) {
  const auto lines = ReadWorkbook(path);
  if (!lines) return true;
  for (const std::string& line : *lines)
    if (line.rfind("cell 0 0 0 text ", 0) == 0) return line.find("\"" + text + "\"") != std::string::npos;
  return false;
}

// Opens a workbook for path with one text cell; a converter of each writer, on a thread each.
void StartWorkbook(CFileConverter& c, const std::string& path, const char* text) {
  ASSERT_EQ(c.Open(FILE_FORMAT_EXCEL97, path.c_str(), false), FCONV_OK);
  ASSERT_EQ(c.AddSheet("S"), FCONV_OK);
  ASSERT_EQ(c.WriteString(0, 0, text), FCONV_OK);
}

TEST_F(SharedFolderTest, TwoWritersOfOneTitleKeepBothWorkbooks) {
  ASSERT_TRUE(vt::WriteFileAtomic(Path("data.xls"), "the user's older file"));
  CFileConverter first, second;
  std::vector<std::string> logs[2];
  // Both have found their name (data_1.xls, free then) before either is whole.
  std::barrier bothOpen(2);
  auto writer = [&](CFileConverter& c, const char* text, std::vector<std::string>& log) {
    StartWorkbook(c, Path("data.xls"), text);
    bothOpen.arrive_and_wait();
    EXPECT_EQ(c.Close(), FCONV_OK) << text;
    log = Log(c);
  };
  std::thread a(writer, std::ref(first), "first", std::ref(logs[0]));
  std::thread b(writer, std::ref(second), "second", std::ref(logs[1]));
  a.join();
  b.join();

  ASSERT_EQ(logs[0].size(), 1u);
  ASSERT_EQ(logs[1].size(), 1u);
  EXPECT_NE(logs[0][0], logs[1][0]);
  EXPECT_EQ(Entries(folder_.path()),
            (std::vector<std::string>{"data.xls", "data_1.xls", "data_2.xls", "temp"}));
  EXPECT_EQ(vt_test::ReadFileBytes(Path("data.xls")), "the user's older file");
  // Each log names the workbook its own writer wrote.
  EXPECT_TRUE(HoldsText(logs[0][0], "first"));
  EXPECT_TRUE(HoldsText(logs[1][0], "second"));
}

TEST_F(SharedFolderTest, ACancelledWriterLeavesTheOtherWorkbook) {
  CFileConverter kept, cancelled;
  StartWorkbook(kept, Path("data.xls"), "kept");
  StartWorkbook(cancelled, Path("data.xls"), "cancelled");
  // The one that goes on finishes first and takes the name both found free.
  ASSERT_EQ(kept.Close(), FCONV_OK);
  EXPECT_EQ(Log(kept), std::vector<std::string>{Path("data.xls")});
  EXPECT_EQ(cancelled.DeleteConvertedFile(), FCONV_OK);
  EXPECT_EQ(cancelled.GetConvertedFileNum(), 0u);
  EXPECT_EQ(Entries(folder_.path()), (std::vector<std::string>{"data.xls", "temp"}));
  EXPECT_TRUE(HoldsText(Path("data.xls"), "kept"));
  EXPECT_TRUE(Entries(Path("temp")).empty());
}

// args: folder. Opens a workbook for folder/data.xls with the plan armed, then writes and closes
// it; the answers go (unarmed) to folder/outcome.
VT_FAULT_ROAD(FormshiftFreeName) {
  const std::string folder = road.args()[0];
  ::setenv("TMPDIR", (folder + "/temp").c_str(), 1);
  CFileConverter c;
  const FCONV_ECODE opened =
      road.Run([&] { return c.Open(FILE_FORMAT_EXCEL97, (folder + "/data.xls").c_str(), false); });
  std::string outcome = opened == FCONV_OK ? "opened" : "refused";
  if (opened == FCONV_OK && c.AddSheet("S") == FCONV_OK && c.WriteString(0, 0, "new") == FCONV_OK &&
      c.Close() == FCONV_OK)
    outcome += " written " + std::string(c.GetCovnertedFilePath(0)).substr(folder.size() + 1);
  return vt_test::WriteFileBytes(folder + "/outcome", outcome) ? 0 : 1;
}

// args: folder. Two writers, each on a thread, open a workbook of one title in the folder, wait
// for each other, and close it, with the plan armed over both: the road's result is 0 when both
// closed, else 1. What the program's start does first: the leftovers of earlier runs go.
VT_FAULT_ROAD(FormshiftTwoWriters) {
  const std::string folder = road.args()[0];
  ::setenv("TMPDIR", (folder + "/temp").c_str(), 1);
  vt::WorkFolder::RemoveAbandoned(folder + "/temp");
  vt::OwnedTemporaryFile::RemoveAbandoned();
  return road.Run([&] {
    CFileConverter first, second;
    bool closed[2] = {false, false};
    std::barrier bothOpen(2);
    auto writer = [&](CFileConverter& c, const char* text, bool& done) {
      const bool open = c.Open(FILE_FORMAT_EXCEL97, (folder + "/data.xls").c_str(), false) == FCONV_OK &&
                        c.AddSheet("S") == FCONV_OK && c.WriteString(0, 0, text) == FCONV_OK;
      bothOpen.arrive_and_wait();
      done = open && c.Close() == FCONV_OK;
      if (!done) c.DeleteConvertedFile();
    };
    std::thread a(writer, std::ref(first), "first", std::ref(closed[0]));
    std::thread b(writer, std::ref(second), "second", std::ref(closed[1]));
    a.join();
    b.join();
    return closed[0] && closed[1] ? 0 : 1;
  });
}

// The two writers of one title under every injected failure, looks included: the user's older
// file stays as it was, every workbook published is whole (one of the two a clean run writes), and
// after the re-run no temporary or work file is left.
TEST(SharedFolderSweep, TwoWritersOfOneTitleUnderEveryFailure) {
  VT_REQUIRE_FAULTS();
  vt_test::FaultSweepOptions options{{}, 1, true, true};
  options.looks = true;
  vt_test::FaultSweep sweep("FormshiftTwoWriters", options);
  std::set<std::string> clean;
  sweep.Run(
      [](const std::string& folder) {
        EXPECT_TRUE(vt::CreateFolder(folder + "/temp"));
        EXPECT_TRUE(vt::WriteFileAtomic(folder + "/data.xls", "the user's older file"));
        return std::vector<std::string>{folder};
      },
      [&clean](const vt_test::FaultStep& step) {
        SCOPED_TRACE(step.Describe());
        auto files = vt_test::SnapshotFolder(step.folder);
        EXPECT_EQ(files["data.xls"], "the user's older file");
        std::multiset<std::string> outputs;
        for (const auto& [name, bytes] : files) {
          if (name == "data.xls" || name.back() == '/' || name.rfind("temp/", 0) == 0) continue;
          const bool temporary = name.find('/') == std::string::npos && name.front() == '.';
          EXPECT_FALSE(temporary && step.kind != vt_test::FaultStep::Kind::Failed) << "left: " << name;
          if (!temporary) outputs.insert(bytes);
        }
        if (step.kind == vt_test::FaultStep::Kind::Clean) {
          EXPECT_EQ(step.run.exitCode, 0);
          EXPECT_EQ(outputs.size(), 2u);
          clean.insert(outputs.begin(), outputs.end());
          EXPECT_EQ(clean.size(), 2u) << "the two workbooks are not two";
        }
        for (const std::string& bytes : outputs)
          EXPECT_TRUE(clean.count(bytes)) << "a cut or changed workbook of " << bytes.size() << " bytes";
        if (step.kind == vt_test::FaultStep::Kind::Rerun) {
          EXPECT_GE(outputs.size(), 2u);
          EXPECT_TRUE(Entries(step.folder + "/temp").empty()) << "work files stay";
        }
      });
  std::printf("two writers: %s\n", sweep.Summary().c_str());
}

// A look at a name that fails (a disk error, not "no such file") stops the search for a free
// name: the output fails rather than take the user's file for free and replace it.
TEST(FreeNameFaults, AFailedLookStopsTheSearch) {
  VT_REQUIRE_FAULTS();
  const struct Case {
    const char* plan;
    const char* outcome;
  } cases[] = {
      {"", "opened written data_1.xls"},
      {"vt/base/lstat@1:EIO", "refused"},
      {"vt/base/lstat@2:EIO", "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    vt_test::TempFolder folder;
    ASSERT_TRUE(vt::CreateFolder(folder / "temp"));
    folder.Write("data.xls", "the user's older file");
    const auto run = vt_test::RunFaultRoad("FormshiftFreeName", {folder.path()},
                                           *c.plan ? vt_test::FaultPlan::Parse(c.plan) : std::nullopt);
    ASSERT_TRUE(run.reported);
    if (*c.plan) {
      EXPECT_EQ(run.fired, 1);
    }
    EXPECT_EQ(vt_test::ReadFileBytes(folder / "outcome"), c.outcome);
    EXPECT_EQ(vt_test::ReadFileBytes(folder / "data.xls"), "the user's older file");
    const std::vector<std::string> expected =
        *c.plan ? std::vector<std::string>{"data.xls", "outcome", "temp"}
                : std::vector<std::string>{"data.xls", "data_1.xls", "outcome", "temp"};
    EXPECT_EQ(Entries(folder.path()), expected);
  }
}

}  // namespace
}  // namespace formshift::test
