// An output whose finishing fails (its publish under its name, a write or a flush of its last
// file) and whose clearing up after it fails too (the removal of its temporaries and the writer's
// work files): the error reported is the first one, the one the user is to be told (a full disk),
// never the clearing up's. Each writer of the conversion takes that road: the workbook (the
// writer's own publish, then ours), the text files of a conversion (published together, the
// finished ones when the last fails), and the one text file written in place of a path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "FormshiftTestSupport.h"
#include "formshift/CFileConverter.h"
#include "platform/base/FileSystem.h"
#include "testing/FaultSweep.h"

namespace formshift::test {
namespace {

// args: folder, kind ("workbook": one sheet; "sheets": a text file for each of two sheets;
// "single": one text file in place of its path). Writes a cell to each and closes the output with
// the plan armed; what the close answered goes (unarmed) to folder/outcome: "closed", or "failed:"
// and the errno's name.
VT_FAULT_ROAD(FormshiftFinishedThenCleared) {
  const std::string folder = road.args()[0];
  const std::string kind = road.args()[1];
  ::setenv("TMPDIR", (folder + "/temp").c_str(), 1);
  // No installation there: no register of temporaries is written, whose syncs would count.
  ::setenv("VANTREL_ROOT", folder.c_str(), 1);
  std::string outcome = "not opened";
  road.Run([&] {
    CFileConverter c;
    const bool workbook = kind == "workbook";
    const std::string path = folder + "/out/data" + (workbook ? ".xls" : ".txt");
    if (c.Open(workbook ? FILE_FORMAT_EXCEL97 : FILE_FORMAT_TEXT, path.c_str(), kind == "single") != FCONV_OK)
      return 1;
    const std::vector<std::string> sheets =
        kind == "sheets" ? std::vector<std::string>{"a", "b"} : std::vector<std::string>{"S"};
    for (const std::string& sheet : sheets) {
      if (kind != "single" && c.AddSheet(sheet.c_str()) != FCONV_OK) return 1;
      if (c.WriteString(0, 0, sheet.c_str()) != FCONV_OK) return 1;
    }
    errno = 0;
    const FCONV_ECODE closed = c.Close();
    outcome = closed == FCONV_OK ? "closed" : "failed:" + vt_test::ErrorName(errno);
    return 0;
  });
  return vt_test::WriteFileBytes(folder + "/outcome", outcome) ? 0 : 1;
}

TEST(FirstErrorKept, AFailedFinishWhoseClearingUpFailsTooReportsTheFirstError) {
  VT_REQUIRE_FAULTS();
  // Every removal fails from the first on: the output's temporaries, a file cut short, the
  // workbook writer's work files.
  const std::string removals = ",posix/io/dir/unlink@1+:EIO";
  const struct Case {
    const char* kind;
    std::string plan;
    int published = 0;  // outputs that took their names
  } cases[] = {
      // The workbook writer's own publish fails (its file is synced first), then its work folder
      // and our temporaries cannot be removed.
      {"workbook", "posix/io/sync/fsync@1+:ENOSPC" + removals},
      // The workbook is whole (the writer's publish synced its file and folder), and our
      // publish of it under a free name fails at its own first sync.
      {"workbook", "posix/io/sync/fsync@3+:ENOSPC" + removals},
      // The files of the sheets are whole, and their publish together fails.
      {"sheets", "posix/io/sync/fsync@1+:ENOSPC" + removals},
      // The last sheet's file fails its flush: neither the file cut short nor its temporary can
      // be removed, and the finished one takes its name after it.
      {"sheets", "posix/stdio/fflush@2:ENOSPC" + removals, 1},
      // The one file in place of its path fails its publish.
      {"single", "posix/io/sync/fsync@1+:ENOSPC" + removals},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.plan);
    vt_test::TempFolder folder;
    ASSERT_TRUE(vt::CreateFolder(folder / "temp") && vt::CreateFolder(folder / "out"));
    const auto run = vt_test::RunFaultRoad("FormshiftFinishedThenCleared", {folder.path(), c.kind},
                                           vt_test::FaultPlan::Parse(c.plan));
    ASSERT_TRUE(run.reported);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(vt_test::ReadFileBytes(folder / "outcome"), "failed:ENOSPC");
    // The clearing up did fail: a temporary it could not remove stands beside the output.
    const std::vector<std::string> left = Entries(folder / "out");
    EXPECT_TRUE(std::any_of(left.begin(), left.end(), [](const std::string& name) { return name[0] == '.'; }))
        << "nothing was left to clear up";
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& name) { return name[0] != '.'; }),
              c.published);
  }
}

}  // namespace
}  // namespace formshift::test
