// Workbooks under injected failures, each at the exact call: a string table that failed once is
// never assembled, an open that a signal interrupts is made again, and a close that cannot put the
// finished file in place keeps the file it would replace.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/base/FileSystem.h"
#include "platform/base/Numbers.h"
#include "sheetwright/ResultCodes.h"
#include "sheetwright/Sheetwright.h"
#include "sheetwright/Testing.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"

namespace {

// args: a folder holding tmp/, and the text of the cell written while the plan is armed. Writes
// two texts and a third twice (its copy then kept in memory), the armed cell, then a text, the two
// known texts and a number; the outcome of each call goes (unarmed) to folder/outcome.
VT_FAULT_ROAD(SheetwrightStringTable) {
  const std::string folder = road.args()[0];
  ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
  ExcelWorkbook* wb = excel_create_file((folder + "/sst.xls").c_str());
  if (!wb || excel_add_sheet(wb, "S") != 0 || excel_input_string(wb, 0, 1, 1, "first") != 1 ||
      excel_input_string(wb, 0, 1, 2, "second") != 1 || excel_input_string(wb, 0, 1, 3, "held") != 1 ||
      excel_input_string(wb, 0, 1, 4, "held") != 1)
    return 1;
  const int armed = road.Run([&] { return excel_input_string(wb, 0, 2, 1, road.args()[1].c_str()); });
  std::string outcome = vt::FormatC("%d %08X", armed, unsigned(sheetwright::LastResultCode()));
  outcome += vt::FormatC(" later %d %d %d %d", excel_input_string(wb, 0, 3, 1, "fourth"),
                         excel_input_string(wb, 0, 3, 2, "first"), excel_input_string(wb, 0, 3, 3, "held"),
                         excel_input_value(wb, 0, 3, 4, 1.5, 1));
  excel_close_file(wb);
  outcome += vt::FormatC(" close %08X", unsigned(sheetwright::LastResultCode()));
  return vt_test::WriteFileBytes(folder + "/outcome", outcome) ? 0 : 1;
}

// A string table that failed once is never assembled: a text that could not be read back or
// appended would otherwise leave a cell missing, or the same text stored twice, in a workbook that
// closes as if whole. The failing cell is refused, and so is every later text (one whose copy is
// kept in memory too), while number cells still go (the workbook's calls stay usable); the close
// then leaves no file and no work files.
TEST(WorkbookFaults, AFailedReadOrWriteOfTheStringTableFailsTheWorkbook) {
  VT_REQUIRE_FAULTS();
  const struct Case {
    const char* name;
    const char* plan;
    const char* text;
  } cases[] = {
      {"the disk refuses the new text", "posix/io/rw/pwrite@1:ENOSPC", "third text"},
      {"the stored text cannot be read back", "posix/io/rw/pread@1:EIO", "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vt_test::TempFolder folder;
    ASSERT_TRUE(vt::CreateFolder(folder / "tmp"));
    const auto run = vt_test::RunFaultRoad("SheetwrightStringTable", {folder.path(), c.text},
                                           vt_test::FaultPlan::Parse(c.plan));
    ASSERT_TRUE(run.reported);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.fired, 1) << c.plan << " was never made";
    EXPECT_EQ(vt_test::ReadFileBytes(folder / "outcome"),
              vt::FormatC("0 %08X later 0 0 0 1 close %08X", unsigned(sheetwright::kBadStringCell),
                          unsigned(sheetwright::kAssemblyFailed)));
    EXPECT_FALSE(vt::NameTaken(folder / "sst.xls"));
    EXPECT_TRUE(vt_test::SnapshotFolder(folder / "tmp").empty());
  }
}

// args: a folder holding tmp/, and how many rows repeat two texts. The rows are written while
// the road counts the calls; the workbook is then closed.
VT_FAULT_ROAD(SheetwrightRepeatedTexts) {
  const std::string folder = road.args()[0];
  const int rows = std::atoi(road.args()[1].c_str());
  ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
  ExcelWorkbook* wb = excel_create_file((folder + "/repeat.xls").c_str());
  if (!wb || excel_add_sheet(wb, "S") != 0) return 1;
  const int written = road.Run([&] {
    for (int row = 1; row <= rows; ++row)
      if (excel_input_string(wb, 0, row, 1, "operator") != 1 ||
          excel_input_string(wb, 0, row, 2, "group 1") != 1)
        return 1;
    return 0;
  });
  excel_close_file(wb);
  return written != 0 ? 2 : sheetwright::LastResultCode() == sheetwright::kOk ? 0 : 3;
}

// A text met again is compared against its stored copy once, then against the copy kept in
// memory: a column that repeats a user name on every row reads the string table's file once, not
// twice a row (each read a call into the system).
TEST(WorkbookFaults, ARepeatedTextReadsTheStringTableBackOnce) {
  VT_REQUIRE_FAULTS();
  auto reads = [](int rows) {
    vt_test::TempFolder folder;
    EXPECT_TRUE(vt::CreateFolder(folder / "tmp"));
    const auto run = vt_test::RunFaultRoad("SheetwrightRepeatedTexts", {folder.path(), std::to_string(rows)},
                                           std::nullopt);
    EXPECT_EQ(run.exitCode, 0) << rows << " rows";
    const auto it = run.counts.find("posix/io/rw/pread");
    return it == run.counts.end() ? int64_t(0) : it->second;
  };
  const int64_t once = reads(1), repeated = reads(500);
  // Each of the two texts: its length, then its units, once.
  EXPECT_LE(repeated - once, 4) << once << " reads for one row, " << repeated << " for 500";
}

// args: a folder holding tmp/. A whole workbook, made and closed with the plan armed.
VT_FAULT_ROAD(SheetwrightWholeWorkbook) {
  const std::string folder = road.args()[0];
  ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
  return road.Run([&] {
    ExcelWorkbook* wb = excel_create_file((folder + "/whole.xls").c_str());
    if (!wb || excel_add_sheet(wb, "S") != 0 || excel_input_string(wb, 0, 1, 1, "text") != 1 ||
        excel_input_value(wb, 0, 2, 1, 2.5, 1) != 1)
      return 1;
    excel_close_file(wb);
    return sheetwright::LastResultCode() == sheetwright::kOk ? 0 : 2;
  });
}

// Every open of a workbook's life, interrupted once by a signal, is made again: the workbook is
// written whole as if nothing had happened.
TEST(WorkbookFaults, AnInterruptedOpenIsMadeAgain) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder clean;
  ASSERT_TRUE(vt::CreateFolder(clean / "tmp"));
  const auto counted = vt_test::RunFaultRoad("SheetwrightWholeWorkbook", {clean.path()}, std::nullopt);
  ASSERT_EQ(counted.exitCode, 0);
  const int64_t opens = counted.counts.count("posix/io/oc/open") ? counted.counts.at("posix/io/oc/open") : 0;
  ASSERT_GE(opens, 3) << "the workbook and its work files are opened";
  for (int64_t n = 1; n <= opens; ++n) {
    SCOPED_TRACE(n);
    vt_test::TempFolder folder;
    ASSERT_TRUE(vt::CreateFolder(folder / "tmp"));
    const auto run = vt_test::RunFaultRoad(
        "SheetwrightWholeWorkbook", {folder.path()},
        vt_test::FaultPlan::Parse(vt::FormatC("posix/io/oc/open@%lld:EINTR", static_cast<long long>(n))));
    ASSERT_TRUE(run.reported);
    EXPECT_EQ(run.fired, 1);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(vt_test::ReadFileBytes(folder / "whole.xls"), vt_test::ReadFileBytes(clean / "whole.xls"));
    EXPECT_TRUE(vt_test::SnapshotFolder(folder / "tmp").empty());
  }
}

// args: a folder holding tmp/ and old.xls. A workbook for old.xls, closed with the plan armed;
// the close's answer and result code go (unarmed) to folder/outcome, and the errno of a failed one.
VT_FAULT_ROAD(SheetwrightReplace) {
  const std::string folder = road.args()[0];
  ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
  ExcelWorkbook* wb = excel_create_file((folder + "/old.xls").c_str());
  if (!wb || excel_add_sheet(wb, "S") != 0 || excel_input_string(wb, 0, 1, 1, "new") != 1) return 1;
  int error = 0;
  const int closed = road.Run([&] {
    const int answer = excel_close_file(wb);
    error = errno;
    return answer;
  });
  std::string outcome = vt::FormatC("%d %08X", closed, unsigned(sheetwright::LastResultCode()));
  if (closed != 1) outcome += " " + vt_test::ErrorName(error);
  return vt_test::WriteFileBytes(folder + "/outcome", outcome) ? 0 : 1;
}

// The file a workbook replaces stays as it was, byte for byte, when the new one cannot be put in
// its place whole and synced (a folder full at the last moment, a disk that cannot sync); nothing
// is left beside it, and the close says so with the error met. From another file system the
// workbook is copied whole. A removal of the work files that fails after the failed close (a disk
// that fails its removals too) leaves the error told the first one.
TEST(WorkbookFaults, AFailedCloseKeepsTheFileItWouldReplace) {
  VT_REQUIRE_FAULTS();
  const struct Case {
    const char* plan;
    bool placed;
    const char* error = "";
    int64_t fired = 1;  // with a removal that fails after the close: 2
  } cases[] = {
      {"posix/io/dir/rename@1:ENOSPC", false, "ENOSPC"},
      {"posix/io/sync/fsync@1:EIO", false, "EIO"},
      {"posix/io/dir/rename@1:EXDEV", true},
      {"posix/io/dir/rename@1:ENOSPC,posix/io/dir/unlink@1:EIO", false, "ENOSPC", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    vt_test::TempFolder folder;
    ASSERT_TRUE(vt::CreateFolder(folder / "tmp"));
    folder.Write("old.xls", "the older workbook");
    const auto run =
        vt_test::RunFaultRoad("SheetwrightReplace", {folder.path()}, vt_test::FaultPlan::Parse(c.plan));
    ASSERT_TRUE(run.reported);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.fired, c.fired);
    EXPECT_EQ(vt_test::ReadFileBytes(folder / "outcome"),
              c.placed ? vt::FormatC("1 %08X", unsigned(sheetwright::kOk))
                       : vt::FormatC("0 %08X %s", unsigned(sheetwright::kAssemblyFailed), c.error));
    if (c.placed)
      EXPECT_EQ(vt_test::ReadHead(folder / "old.xls", 4), "\xD0\xCF\x11\xE0");
    else
      EXPECT_EQ(vt_test::ReadFileBytes(folder / "old.xls"), "the older workbook");
    for (const std::string& name : vt_test::FolderNames(folder.path()))
      EXPECT_NE(name.front(), '.') << name << " left beside it";
    EXPECT_TRUE(vt_test::SnapshotFolder(folder / "tmp").empty());
  }
}

}  // namespace
