// Work folders whose removal failed: a workbook closed while every unlink fails leaves its work
// folder behind, unlocked; the next workbook the process creates removes it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/base/FileSystem.h"
#include "sheetwright/Sheetwright.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"

namespace {

// args: a folder holding tmp/; writes a.xls with unlinks failing, then b.xls.
VT_FAULT_ROAD(SheetwrightLeftWorkFolder) {
  const std::string folder = road.args()[0];
  ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
  auto write = [&](const std::string& name) {
    ExcelWorkbook* wb = excel_create_file((folder + "/" + name).c_str());
    if (!wb || excel_add_sheet(wb, "S") != 0 || excel_input_string(wb, 0, 1, 1, "text") != 1) return 1;
    excel_close_file(wb);
    return 0;
  };
  if (road.Run([&] { return write("a.xls"); }) != 0) return 1;
  const bool left = !vt_test::SnapshotFolder(folder + "/tmp").empty();
  if (write("b.xls") != 0) return 1;
  return left ? 0 : 2;
}

TEST(WorkFolderCleanup, AFolderThatCouldNotBeRemovedGoesWithTheNextWorkbook) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder folder;
  ASSERT_TRUE(vt::CreateFolder(folder / "tmp"));
  const auto plan = vt_test::FaultPlan::Parse("posix/io/dir/unlink@1+:EIO");
  ASSERT_TRUE(plan);
  const vt_test::FaultRun run = vt_test::RunFaultRoad("SheetwrightLeftWorkFolder", {folder.path()}, plan);
  ASSERT_TRUE(run.reported);
  EXPECT_GT(run.fired, 0);
  EXPECT_EQ(run.exitCode, 0) << "1: a workbook failed; 2: the failed unlinks left nothing to remove";
  EXPECT_TRUE(vt::FileExists(folder / "a.xls"));
  EXPECT_TRUE(vt::FileExists(folder / "b.xls"));
  EXPECT_TRUE(vt_test::SnapshotFolder(folder / "tmp").empty()) << "the first workbook's work folder stays";
}

}  // namespace
