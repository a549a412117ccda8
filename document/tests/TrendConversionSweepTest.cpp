// The trend conversion of a graph document under every injected file failure, run in a child
// with one failure planned, then again clean over what it left; and a failed read of the stored
// data at its exact call, in the conversion and in a graph window's channel. After each run: the stored data
// are as they were, an older file under the output's name is unchanged, the run either failed
// (result 1) or wrote what a clean run writes, every output file is whole, and after the re-run no
// temporary file or work folder is left (the next start removes what a failed cleanup left).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/CGVantrelDoc.h"
#include "document/CGVantrelGroupData.h"
#include "document/CGVantrelNgChannel.h"
#include "document/CGVantrelNgChannelSummary.h"
#include "document/TrendConversion.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/Paths.h"
#include "platform/base/WorkFolder.h"
#include "store/CVTBatchCache.h"
#include "store/CVTDataStorage.h"
#include "store/testing/StoredDataFixture.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"

namespace {

constexpr char kOlder[] = "an older file of the output's name";
constexpr int64_t T = store_test::kBaseMs;

class Owner : public vt::GraphDocumentOwner {
 public:
  void SetPathName(const std::string&, bool) override {}
  std::string GetPathName() const override { return {}; }
  void SetModifiedFlag(bool) override {}
};

// args: the fixture folder (storage/ with one recording, out/, tmp/, root/), the output's
// extension ("xls" or "txt") and, optionally, "cells": every cell read through its channel. The
// reason the conversion gives goes to folder/reason.
VT_FAULT_ROAD(TrendConversion) {
  const std::string folder = road.args()[0];
  ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
  ::setenv("VANTREL_ROOT", (folder + "/root").c_str(), 1);
  // What the program's start does: the leftovers of earlier runs go.
  vt::WorkFolder::RemoveAbandoned(folder + "/tmp");
  vt::OwnedTemporaryFile::RemoveAbandoned();
  CVTDataStorage storage;
  if (storage.OpenAt(folder + "/storage") != STORE_OK) return 100;
  CVTBatchCache::Instance().SetStorage(&storage);
  int result = 101;
  {
    Owner owner;
    CGVantrelDoc doc(nullptr, &owner);
    doc.m_graphName = "Plant";
    vt::SVantrelGroupEntry group;
    group.keys = {{store_test::RecordingGuid(1).ToText(), 1, -1},
                  {store_test::RecordingGuid(1).ToText(), 2, -1}};
    if (doc.AddGroups({group}, std::nullopt, std::nullopt)) {
      doc.LoadHeaderInfo();
      SDataConvertOption option;
      option.groupFrom = 0, option.groupTo = 0;
      option.startTime = doc.GetGroup(0)->GetDataBegin();
      option.stopTime = doc.GetGroup(0)->GetDataEnd();
      option.outputPath = folder + "/out/trend." + road.args()[1];
      option.format = road.args()[1] == "txt" ? 1 : 0;
      vt::TrendConversion conversion(doc, option);
      if (road.args().size() > 2 && road.args()[2] == "cells") conversion.SetColumnReads(false);
      result = road.Run([&] { return conversion.Run(); });
      // What the graph window tells of a failure beside its message.
      vt_test::WriteFileBytes(folder + "/reason", conversion.FailureText());
    }
  }
  CVTBatchCache::Instance().Clear();
  CVTBatchCache::Instance().SetStorage(nullptr);
  storage.Close();
  return result;
}

// A graph window's reads of channel 1 through its shared summaries: the trace's columns over the
// recording and one sample at 10 s into it. args: as TrendConversion's. The outcome (the sample's
// status word in hex and value, whether the channel noted a failed read, the columns that show a
// value) goes to folder/outcome.
VT_FAULT_ROAD(ChannelRead) {
  const std::string folder = road.args()[0];
  ::setenv("TMPDIR", (folder + "/tmp").c_str(), 1);
  ::setenv("VANTREL_ROOT", (folder + "/root").c_str(), 1);
  CVTDataStorage storage;
  if (storage.OpenAt(folder + "/storage") != STORE_OK) return 100;
  CVTBatchCache::Instance().SetStorage(&storage);
  std::string outcome;
  {
    Owner owner;
    CGVantrelDoc doc(nullptr, &owner);
    vt::SVantrelGroupEntry group;
    group.keys = {{store_test::RecordingGuid(1).ToText(), 1, -1},
                  {store_test::RecordingGuid(1).ToText(), 2, -1}};
    if (doc.AddGroups({group}, std::nullopt, std::nullopt)) {
      CGVantrelNgChannel* channel = doc.GetGroup(0)->GetChannel(0);
      double value = 12345.0;  // what the caller held: never to be shown as a sample
      uint16_t status = 0xFFFF;
      // And the trace's columns over the whole minute, a second each: those that show a value.
      double start = 0, mins[60], maxs[60];
      uint16_t words[60];
      PreciseTime begin, end;
      channel->GetDataRange(&begin, &end);
      start = PreciseTime::ToSeconds(begin);
      road.Run([&] {
        channel->ReadMinMaxColumns(start, 1.0, 0, 60, mins, maxs, words);
        return channel->ReadValueAt(vt::NgPreciseOf(store_test::MsTime(T + 10000)), &value, &status);
      });
      int shown = 0;
      for (uint16_t w : words) shown += NgFirstState(w) == NGS_NO_DATA ? 0 : 1;
      char text[64];
      std::snprintf(text, sizeof text, "%04x %g %d %d", status, value, channel->HasReadFailed() ? 1 : 0,
                    shown);
      outcome = text;
    }
  }
  CVTBatchCache::Instance().Clear();
  CVTBatchCache::Instance().SetStorage(nullptr);
  storage.Close();
  return vt_test::WriteFileBytes(folder + "/outcome", outcome) ? 0 : 1;
}

std::vector<std::string> Prepare(const std::string& folder, const std::string& extension) {
  for (const char* sub : {"/out", "/tmp", "/root", "/staging"}) EXPECT_TRUE(vt::CreateFolder(folder + sub));
  CVTDataStorage storage;
  EXPECT_EQ(storage.Create(folder + "/storage", "Batches"), STORE_OK);
  EXPECT_EQ(storage.OpenAt(folder + "/storage"), STORE_OK);
  const recgen::WrittenNewerFile file = recgen::WriteNewerFile(store_test::RecordingFile(1, 1, 60, T, 1000));
  const std::string staged = folder + "/staging/A.DAE";
  EXPECT_TRUE(vt::WriteFileAtomic(staged, std::string(file.bytes.begin(), file.bytes.end())));
  std::string relative;
  EXPECT_EQ(storage.ImportFile(staged, &relative), STORE_OK);
  storage.Close();
  vt::RemoveTree(folder + "/staging");
  EXPECT_TRUE(vt::WriteFileAtomic(folder + "/out/trend." + extension, kOlder));
  return {folder, extension};
}

void Check(const vt_test::FaultStep& step, const std::string& extension, std::multiset<std::string>& clean) {
  SCOPED_TRACE(step.Describe());
  EXPECT_TRUE(vt_test::DamagedDatabases(step.folder + "/storage").empty());
  auto out = vt_test::SnapshotFolder(step.folder + "/out");
  EXPECT_EQ(out["trend." + extension], kOlder) << "the older file changed";
  out.erase("trend." + extension);
  std::multiset<std::string> outputs;
  for (const auto& [name, bytes] : out) {
    // A temporary and its writer's owner record: a failed run may leave them, the next conversion
    // into the folder removes them.
    const bool temporary =
        vt::OwnedTemporaryFile::IsTemporaryName(name) || vt::OwnedTemporaryFile::IsOwnerRecordName(name);
    EXPECT_FALSE(temporary && step.kind != vt_test::FaultStep::Kind::Failed)
        << "a temporary file stays: " << name;
    if (!temporary) outputs.insert(bytes);
  }
  switch (step.kind) {
    case vt_test::FaultStep::Kind::Clean:
      EXPECT_EQ(step.run.exitCode, vt::kConvertOk);
      EXPECT_FALSE(outputs.empty());
      clean = outputs;
      break;
    case vt_test::FaultStep::Kind::Failed:
      EXPECT_TRUE(step.run.exitCode == vt::kConvertOk || step.run.exitCode == vt::kConvertFailed)
          << "result " << step.run.exitCode;
      if (step.run.exitCode == vt::kConvertOk) {
        EXPECT_TRUE(outputs == clean) << "a run called done wrote otherwise";
      } else {
        EXPECT_TRUE(outputs.empty()) << "a failed run left an output";
      }
      break;
    case vt_test::FaultStep::Kind::Rerun:
      EXPECT_TRUE(vt_test::SnapshotFolder(step.folder + "/tmp").empty()) << "work files stay";
      // Besides what a failed run that did not need the failed call wrote (whole, as a clean run's).
      for (const std::string& bytes : outputs) EXPECT_TRUE(clean.count(bytes)) << "a cut or changed output";
      for (const std::string& bytes : clean)
        EXPECT_GE(outputs.count(bytes), clean.count(bytes)) << "the re-run did not write every output";
      break;
  }
  // The stored copy and its index: as the clean run's (nothing of the storage is written).
  const auto stored = vt_test::SnapshotFolder(step.folder + "/storage");
  const auto cleanStored = vt_test::SnapshotFolder(step.cleanFolder + "/storage");
  for (const auto& [path, bytes] : cleanStored) {
    if (vt::ExtensionPart(path) != ".DAE") continue;
    EXPECT_EQ(stored.count(path) ? stored.at(path) : "", bytes) << path;
  }
}

void Sweep(const std::string& extension, int64_t callsPerPoint) {
  vt_test::FaultSweepOptions options;
  options.callsPerPoint = callsPerPoint;
  vt_test::FaultSweep sweep("TrendConversion", options);
  std::multiset<std::string> clean;
  sweep.Run([&](const std::string& folder) { return Prepare(folder, extension); },
            [&](const vt_test::FaultStep& step) { Check(step, extension, clean); });
  std::printf("%s: %s\n", extension.c_str(), sweep.Summary().c_str());
}

TEST(TrendConversionSweep, ToAWorkbook) {
  VT_REQUIRE_FAULTS();
  Sweep("xls", 2);
}

TEST(TrendConversionSweep, ToTextFiles) {
  VT_REQUIRE_FAULTS();
  Sweep("txt", 1);
}

// A read of the stored data that fails (the text file's first pread; the workbook writer makes
// its own before the workbook's): the run fails, and no output is left beside the older file,
// where the store once answered success and the cells came out without values.
TEST(TrendConversionSweep, AFailedReadOfTheStoredDataFailsTheRun) {
  VT_REQUIRE_FAULTS();
  struct Case {
    const char* extension;
    const char* plan;
    bool cells = false;
  };
  const Case cases[] = {
      {"txt", "posix/io/rw/pread@1:EIO"},
      {"xls", "posix/io/rw/pread@8:EIO"},
      {"txt", "posix/io/rw/pread@1+:EIO"},
      // Every cell through its channel's block cache rather than the group's column read.
      {"txt", "posix/io/rw/pread@1:EIO", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extension) + " " + c.plan + (c.cells ? " cells" : ""));
    vt_test::TempFolder folder;
    std::vector<std::string> args = Prepare(folder.path(), c.extension);
    if (c.cells) args.push_back("cells");
    const auto run = vt_test::RunFaultRoad("TrendConversion", args, vt_test::FaultPlan::Parse(c.plan));
    ASSERT_TRUE(run.reported) << "crashed (exit " << run.exitCode << ")";
    EXPECT_GE(run.fired, 1);
    EXPECT_EQ(run.exitCode, vt::kConvertFailed);
    // The document tells a failed read of its data; no reason of the output's is added.
    EXPECT_EQ(vt_test::ReadFileBytes(folder / "reason"), "");
    auto out = vt_test::SnapshotFolder(folder / "out");
    EXPECT_EQ(out[std::string("trend.") + c.extension], kOlder);
    out.erase(std::string("trend.") + c.extension);
    // A recorded temporary (with its writer's owner record) is the next start's to remove; an
    // output under a name is not.
    for (const auto& [name, bytes] : out)
      EXPECT_TRUE(vt::OwnedTemporaryFile::IsTemporaryName(name) ||
                  vt::OwnedTemporaryFile::IsOwnerRecordName(name))
          << "an output was left: " << name;
  }
}

// An output call that fails (its making, a write, a flush, its publishing under its name) is told
// in the system's words, whatever the system said: a full disk or quota, a read-only file system,
// no permission, a failing disk; where a plain "conversion error" once stood alone. A call the
// conversion can do without (a lock's) leaves it done.
TEST(TrendConversionSweep, AFailedOutputCallIsToldInTheSystemsWords) {
  VT_REQUIRE_FAULTS();
  for (const char* extension : {"xls", "txt"}) {
    int failures = 0;
    for (const char* point : {"vt/base/temporary/create", "posix/io/rw/write", "posix/io/rw/pwrite",
                              "posix/io/sync/fsync", "vt/base/renameat2"}) {
      for (const int error : {ENOSPC, EDQUOT, EROFS, EACCES, EIO}) {
        SCOPED_TRACE(std::string(extension) + ", " + point + ", " + std::strerror(error));
        vt_test::TempFolder folder;
        const auto run = vt_test::RunFaultRoad("TrendConversion", Prepare(folder.path(), extension),
                                               vt_test::FaultPlan::FromNth(point, 1, error));
        ASSERT_TRUE(run.reported) << "crashed (exit " << run.exitCode << ")";
        const std::string reason = vt_test::ReadFileBytes(folder / "reason");
        if (run.exitCode == vt::kConvertOk) {
          EXPECT_EQ(reason, "");
          continue;
        }
        ++failures;
        EXPECT_EQ(run.exitCode, vt::kConvertFailed);
        EXPECT_EQ(reason, std::strerror(error));
      }
    }
    // The output's making, its writes and its flush fail it, each with every error.
    EXPECT_GE(failures, 15) << "the output's calls were not reached";
  }
}

}  // namespace

namespace {

// A graph window's reads whose stored data fail to read: the trace's columns and the sample show
// no data (never the caller's values, never a value made up), nothing crashes, and the channel
// notes the failure; a clean read gives every column and the sample.
TEST(ChannelReadFailure, AFailedReadShowsNoValueAndIsNoted) {
  VT_REQUIRE_FAULTS();
  struct Case {
    const char* plan;
    const char* outcome;
  };
  const Case cases[] = {
      {"", "0000 10 0 60"},
      {"posix/io/rw/pread@1:EIO", "3000 0 1 0"},
      {"posix/io/rw/pread@1+:EIO", "3000 0 1 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plan);
    vt_test::TempFolder folder;
    const std::string plan = c.plan;
    const auto run = vt_test::RunFaultRoad("ChannelRead", Prepare(folder.path(), "txt"),
                                           plan.empty() ? std::nullopt : vt_test::FaultPlan::Parse(plan));
    ASSERT_TRUE(run.reported) << "crashed (exit " << run.exitCode << ")";
    if (!plan.empty()) {
      EXPECT_GE(run.fired, 1);
    }
    EXPECT_EQ(vt_test::ReadFileBytes(folder / "outcome"), c.outcome);
  }
}

}  // namespace
