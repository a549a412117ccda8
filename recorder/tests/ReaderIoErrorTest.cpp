// A failed system call while a recorder file is opened (open, fstat, a read) is reported as the
// I/O result with its errno, never as a verdict on the file: the store refuses, books for good or
// moves to the trash only what the readers refused after reading it whole. The failure is made at
// that exact call, in a child process under the failure-injection preload.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "recorder/FileAccessFactory.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"
#include "tools/recgen/NewerRecorderFile.h"
#include "tools/recgen/OlderRecorderFile.h"

namespace {

// args: the file to open and where to write the outcome ("<result> <errno>").
VT_FAULT_ROAD(ReaderOpen) {
  CVTDataFileAccess* reader = nullptr;
  int ioError = -1;
  const int result = road.Run([&] { return CreateFileAccess(road.args()[0], &reader, &ioError); });
  delete reader;
  const std::string outcome = std::to_string(result) + " " + std::to_string(ioError);
  return vt_test::WriteFileBytes(road.args()[1], outcome) ? 0 : 1;
}

TEST(ReaderIoError, AFailedCallIsTheIoResultWithItsErrnoForBothReaders) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder dir;
  const auto newer = recgen::WriteNewerFile(recgen::SampleNewerFile(1, false)).bytes;
  const auto older = recgen::WriteOlder(recgen::SampleOlderModel(recgen::OlderLayout::Fixed, 0, 5)).bytes;
  ASSERT_TRUE(vt_test::WriteFileBytes(dir / "n.DAE", std::string(newer.begin(), newer.end())));
  ASSERT_TRUE(vt_test::WriteFileBytes(dir / "o.DEV", std::string(older.begin(), older.end())));
  // A file cut short is refused on its content, whatever the disk does.
  ASSERT_TRUE(vt_test::WriteFileBytes(dir / "cut.DAE", std::string(newer.begin(), newer.begin() + 300)));
  struct Case {
    const char* file;
    const char* plan;
    std::string outcome;
  };
  const std::string io = std::to_string(vt::FILE_ACCESS_IO_ERROR) + " ";
  const Case cases[] = {
      {"n.DAE", "", "0 0"},
      {"o.DEV", "", "0 0"},
      {"n.DAE", "posix/io/oc/open@1:EIO", io + std::to_string(EIO)},
      {"o.DEV", "posix/io/oc/open@1:EMFILE", io + std::to_string(EMFILE)},
      {"n.DAE", "vt/base/fstat@1:EIO", io + std::to_string(EIO)},
      {"o.DEV", "vt/base/fstat@1:EIO", io + std::to_string(EIO)},
      {"n.DAE", "posix/io/rw/pread@1:EIO", io + std::to_string(EIO)},
      {"n.DAE", "posix/io/rw/pread@2:EIO", io + std::to_string(EIO)},  // a block, not the header
      {"o.DEV", "posix/io/rw/pread@2:EIO", io + std::to_string(EIO)},
      {"o.DEV", "posix/io/rw/pread@3+:EIO", io + std::to_string(EIO)},
      {"missing.DAE", "", "30 0"},  // nothing there: no failed call
      {"cut.DAE", "", "30 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.plan);
    const std::string plan = c.plan;
    const auto run = vt_test::RunFaultRoad("ReaderOpen", {dir / c.file, dir / "outcome"},
                                           plan.empty() ? std::nullopt : vt_test::FaultPlan::Parse(plan));
    ASSERT_TRUE(run.reported) << "crashed (exit " << run.exitCode << ")";
    if (!plan.empty()) {
      EXPECT_GE(run.fired, 1) << "the open never made the call that fails";
    }
    EXPECT_EQ(vt_test::ReadFileBytes(dir / "outcome"), c.outcome);
  }
}

}  // namespace
