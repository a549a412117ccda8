// The conversions to workbooks and text files under every injected file failure: a single file's
// conversion and the job queue (a workbook job, then a text job), each run in a child with one
// failure planned, then run again clean over what it left. After each run: the source is as it
// was, an older file under an output's name is unchanged, the run either failed (result 1) or wrote
// what a clean run writes, every output file is whole (as a clean run writes it), and after the
// re-run no temporary file or work folder is left (the next start removes what a failed cleanup
// left, as the program's start does).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "export/VTFileConverter.h"
#include "export/testing/ExportFixtures.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/TimeComputerZone.h"
#include "platform/base/WorkFolder.h"
#include "testing/FaultSweep.h"

namespace {

constexpr char kOlder[] = "an older file of the output's name";

// args: fixture folder, "queue" (workbook and text jobs) or "single" (one workbook), or "zone"
// (one workbook, the computer's zone a zone file of the fixture, read during the conversion).
VT_FAULT_ROAD(Conversion) {
  const std::string folder = road.args()[0];
  const bool queue = road.args()[1] == "queue";
  ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
  ::setenv("VANTREL_ROOT", (folder + "/root").c_str(), 1);
  // What the program's start does: the leftovers of earlier runs go.
  vt::WorkFolder::RemoveAbandoned(folder + "/tmp");
  vt::OwnedTemporaryFile::RemoveAbandoned();
  // Unread until the conversion first asks for the display zone, so the road reads the file.
  std::optional<vt::ScopedComputerZone> zone;
  if (road.args()[1] == "zone") zone.emplace((folder + "/zone").c_str());
  return road.Run([&] {
    if (!queue) {
      VTSingleFileConverter converter(folder + "/out", folder + "/src/rec.DAD", 0, 1);
      return converter.Convert();
    }
    VTFileConverter jobs;
    jobs.AddJob(folder + "/out", folder + "/src/rec.DAD", 0, 1);
    jobs.AddJob(folder + "/out", folder + "/src/rec.DAD", 1, 1);
    return jobs.RunJobs();
  });
}

std::vector<std::string> Prepare(const std::string& folder, const std::string& mode) {
  for (const char* sub : {"/src", "/out", "/tmp", "/root"}) EXPECT_TRUE(vt::CreateFolder(folder + sub));
  const auto bytes = recgen::WriteNewerFile(recgen::SampleNewerFile(2, false)).bytes;
  EXPECT_TRUE(vt::WriteFileAtomic(folder + "/src/rec.DAD", std::string(bytes.begin(), bytes.end())));
  EXPECT_TRUE(vt::WriteFileAtomic(folder + "/out/rec.xls", kOlder));
  // A zone file of version 2 whose last line is the rule (UTC+1 with daylight saving).
  EXPECT_TRUE(vt::WriteFileAtomic(
      folder + "/zone", std::string("TZif2") + std::string(15, '\0') + "\nCET-1CEST,M3.5.0,M10.5.0/3\n"));
  return {folder, mode};
}

// Checks one step against the clean run's outputs (their bytes; a re-run may take other free
// names for them).
// With times, the outputs are compared byte for byte only where the zone is read as the clean run
// reads it: a run that could not read the zone file converts in UTC, whole but with other times.
void Check(const vt_test::FaultStep& step, std::multiset<std::string>& cleanOutputs, bool sameZone) {
  SCOPED_TRACE(step.Describe());
  const auto source = vt_test::SnapshotFolder(step.folder + "/src");
  const auto cleanSource = vt_test::SnapshotFolder(step.cleanFolder + "/src");
  EXPECT_EQ(source, cleanSource) << "the source changed";
  auto out = vt_test::SnapshotFolder(step.folder + "/out");
  EXPECT_EQ(out["rec.xls"], kOlder) << "the older file changed";
  out.erase("rec.xls");
  std::multiset<std::string> outputs;
  for (const auto& [name, bytes] : out) {
    // A temporary and its writer's owner record.
    const bool temporary =
        vt::OwnedTemporaryFile::IsTemporaryName(name) || vt::OwnedTemporaryFile::IsOwnerRecordName(name);
    EXPECT_FALSE(temporary && step.kind != vt_test::FaultStep::Kind::Failed)
        << "a temporary file stays: " << name;
    if (!temporary) outputs.insert(bytes);
  }
  switch (step.kind) {
    case vt_test::FaultStep::Kind::Clean:
      EXPECT_EQ(step.run.exitCode, 0);
      EXPECT_FALSE(outputs.empty());
      cleanOutputs = outputs;
      break;
    case vt_test::FaultStep::Kind::Failed:
      EXPECT_TRUE(step.run.exitCode == 0 || step.run.exitCode == 1) << "result " << step.run.exitCode;
      if (!sameZone) break;
      if (step.run.exitCode == 0) {
        EXPECT_TRUE(outputs == cleanOutputs) << "a run called done wrote otherwise";
      }
      for (const std::string& bytes : outputs)
        EXPECT_TRUE(cleanOutputs.count(bytes)) << "a cut or changed output of " << bytes.size() << " bytes";
      break;
    case vt_test::FaultStep::Kind::Rerun:
      for (const std::string& bytes : outputs)
        EXPECT_TRUE(!sameZone || cleanOutputs.count(bytes))
            << "a cut or changed output of " << bytes.size() << " bytes";
      for (const std::string& bytes : cleanOutputs)
        EXPECT_GE(outputs.count(bytes), cleanOutputs.count(bytes)) << "the re-run did not write every output";
      EXPECT_TRUE(vt_test::SnapshotFolder(step.folder + "/tmp").empty()) << "work files stay";
      break;
  }
}

void Sweep(const std::string& mode, int64_t callsPerPoint, std::vector<std::string> points = {}) {
  vt_test::FaultSweepOptions options;
  options.callsPerPoint = callsPerPoint;
  // Points named for a case are failed every way at each picked call, as the stride's one way a
  // call would pass over the way that showed the case's fault.
  for (const auto& point : points) options.callsOf[point] = callsPerPoint;
  options.points = std::move(points);
  vt_test::FaultSweep sweep("Conversion", options);
  std::multiset<std::string> cleanOutputs;
  sweep.Run([&](const std::string& folder) { return Prepare(folder, mode); },
            [&](const vt_test::FaultStep& step) { Check(step, cleanOutputs, mode != "zone"); });
  std::printf("%s: %s\n", mode.c_str(), sweep.Summary().c_str());
}

TEST(ConversionSweep, JobQueueOfAWorkbookAndATextFile) {
  VT_REQUIRE_FAULTS();
  Sweep("queue", 4);
}

TEST(ConversionSweep, SingleFileToAWorkbook) {
  VT_REQUIRE_FAULTS();
  Sweep("single", 2);
}

// The computer's zone is read during the conversion (its first local time): each read of the road,
// each open and each look at a file's status, failed in turn and from there on. A zone that cannot
// be read is no reason to stop (the conversion goes on in UTC) and never a crash, and the re-run
// writes what a clean run writes.
TEST(ConversionSweep, AFailedReadOfTheZoneFile) {
  VT_REQUIRE_FAULTS();
  Sweep("zone", 64, {"posix/io/rw/read", "posix/io/oc/open", "vt/base/fstat"});
}

}  // namespace
