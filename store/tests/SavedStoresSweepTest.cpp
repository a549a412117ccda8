// Failure sweeps of the store's small roads: saving graphs (into a new graph database and over a
// saved graph), saving search conditions, and appending to the operation log. Each file call of
// each road fails in turn (FaultSweep.h); after each failed run and its clean re-run: no database
// fails its integrity check, a road that said it succeeded left what a clean run leaves, each saved
// item is either as it was or whole as a clean run saves it, no file is left that a clean run does
// not leave, and the re-run saves what a clean run saves.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <regex>
#include <string>

#include "store/COperationLog.h"
#include "store/CSearchConditionStore.h"
#include "store/CVTGraphDataStorage.h"
#include "store/CVTGraphManager.h"
#include "store/DataFileVfs.h"
#include "store/GraphConfiguration.h"
#include "testing/FaultSweep.h"
#include "testing/PowerCutSweep.h"
#include "testing/TempFolder.h"

namespace {

using Step = vt_test::FaultStep;
using Rows = std::map<std::string, std::string>;  // an item's name -> everything saved of it

// A graph of two named groups, the first named after the version so that versions differ.
GraphConfigurationHolder Graph(const std::string& version) {
  GraphConfigurationHolder h;
  AllocateGraphConfigurationArrays(1, h, 2, 0);
  AllocateGraphGroupArrays(0, 0, h, 0);
  AllocateGraphGroupArrays(1, 0, h, 0);
  h->groups[0].SetName("Boiler " + version);
  h->groups[1].SetName("Valves");
  return h;
}

// Rows of a query whose first column is the item's name, the other columns joined as its value.
Rows Query(const std::string& path, const char* sql) {
  vtstore::InstallDataFileVfs();
  Rows rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string value;
        for (int i = 1; i < sqlite3_column_count(st); ++i) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
          value += std::string(text ? text : "NULL") + "|";
        }
        rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] += value;
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return rows;
}

// Each saved item is as it was before the run, or whole as the clean run saved it.
void ExpectEachItemOldOrNew(const Rows& now, const Rows& before, const Rows& clean) {
  std::map<std::string, int> names;
  for (const Rows* rows : {&now, &before, &clean})
    for (const auto& [name, value] : *rows) names[name] = 0;
  for (const auto& [name, unused] : names) {
    const auto item = [&](const Rows& rows) {
      auto it = rows.find(name);
      return it == rows.end() ? std::string("(none)") : it->second;
    };
    EXPECT_TRUE(item(now) == item(before) || item(now) == item(clean))
        << name << " is neither as it was nor as a clean run saves it: " << item(now);
  }
}

// The checks every step of these roads shares; `saved` reads what the road saved in a folder.
void CheckStep(const Step& step, const std::function<Rows(const std::string&)>& saved, const Rows& before) {
  vtstore::InstallDataFileVfs();  // our databases open through it, in the integrity check too
  EXPECT_EQ(vt_test::DamagedDatabases(step.folder), std::vector<std::string>{});
  const Rows now = saved(step.folder);
  const Rows clean = saved(step.cleanFolder);
  if (step.kind == Step::Kind::Clean) return;
  if (step.run.fired == 0 || step.run.exitCode == 0 || step.kind == Step::Kind::Rerun) {
    // Told success (or nothing failed): exactly what a clean run leaves.
    EXPECT_EQ(step.run.exitCode, step.clean->exitCode);
    EXPECT_EQ(now, clean);
  } else {
    ExpectEachItemOldOrNew(now, before, clean);
  }
  if (step.kind == Step::Kind::Rerun) {
    std::vector<std::string> cleanPaths, paths;
    for (const auto& [path, bytes] : vt_test::SnapshotFolder(step.cleanFolder)) cleanPaths.push_back(path);
    for (const auto& [path, bytes] : vt_test::SnapshotFolder(step.folder)) paths.push_back(path);
    EXPECT_EQ(paths, cleanPaths) << "files left that a clean run does not leave";
  }
}

// Sweeps a saving road into a new database and into one where plantOlder saved an older "Old".
// Two calls of each point are failed: the roads make hundreds of engine calls, and most of a
// point's calls end a save the same way. With powerCut the road is cut at its syncs, renames and
// unlinks instead (PowerCutSweep.h), each cut followed by the next save.
void SweepSaving(const char* road, Rows (*saved)(const std::string&),
                 const std::function<void(const std::string& folder)>& plantOlder, bool powerCut = false) {
  for (const bool existing : {false, true}) {
    SCOPED_TRACE(existing ? "over a saved item" : "into a new database");
    Rows before;
    const auto prepare = [&](const std::string& folder) {
      if (existing) plantOlder(folder);
      before = saved(folder);
      return std::vector<std::string>{folder};
    };
    const auto check = [&](const Step& step) { CheckStep(step, saved, before); };
    if (powerCut) {
      vt_test::PowerCutSweep sweep(road, {4, {}});
      sweep.Run(prepare, check);
      EXPECT_GT(sweep.RunsCut(), 0);
      std::printf("%s (%s): %s\n", road, existing ? "existing" : "new", sweep.Summary().c_str());
      continue;
    }
    vt_test::FaultSweep sweep(road, {{}, 2});
    sweep.Run(prepare, check);
    EXPECT_GT(sweep.RunsFailed(), 0);
    std::printf("%s (%s): %lld runs failed\n", road, existing ? "existing" : "new",
                static_cast<long long>(sweep.RunsFailed()));
  }
}

// ---- Saved graphs ----------------------------------------------------------------------------

Rows SavedGraphs(const std::string& folder) {
  const std::string db = folder + "/" + kGraphDatabaseFileName;
  if (!vt::PathExists(db)) return {};
  Rows rows =
      Query(db, "SELECT graph_name, length(graph_data), substr(hex(graph_data), 49, 40) FROM graph_table");
  for (const char* sql :
       {"SELECT g.graph_name, s.group_name FROM group_table s JOIN graph_table g USING (graph_id)",
        "SELECT g.graph_name, s.tag_name FROM tag_table s JOIN graph_table g USING (graph_id)",
        "SELECT g.graph_name, s.message_title FROM message_table s JOIN graph_table g USING "
        "(graph_id)"})
    for (const auto& [name, value] : Query(db, sql)) rows[name] += value;
  return rows;
}

// The graph database opened (made the first time), a new graph saved, and "Old" saved over.
VT_FAULT_ROAD(GraphSave) {
  const std::string path = road.args()[0] + "/" + kGraphDatabaseFileName;
  CVTGraphManager graphs;
  graphs.SetOverwritePrompt([](const std::string&) { return true; });
  return road.Run([&] {
    if (graphs.OpenDatabase(path) != 0 || !graphs.GetGraphStorage()) return 1;
    if (!graphs.SaveGraph("New", Graph("new"))) return 2;
    if (!graphs.SaveGraph("Old", Graph("newer"))) return 3;
    return 0;
  });
}

void PlantOlderGraph(const std::string& folder) {
  CVTGraphManager graphs;
  EXPECT_EQ(graphs.OpenDatabase(folder + "/" + kGraphDatabaseFileName), 0);
  EXPECT_TRUE(graphs.SaveGraph("Old", Graph("old")));
}

TEST(SavedGraphSweep, EveryFailureIsToldAndKeepsEachGraphWhole) {
  VT_REQUIRE_FAULTS();
  SweepSaving("GraphSave", SavedGraphs, PlantOlderGraph);
}

TEST(SavedGraphPowerCut, ACutKeepsEachGraphWholeAndASaveToldDoneLasts) {
  VT_REQUIRE_POWER_CUT();
  SweepSaving("GraphSave", SavedGraphs, PlantOlderGraph, true);
}

// ---- Search conditions -----------------------------------------------------------------------

Rows SavedConditions(const std::string& folder) {
  const std::string db = folder + "/" + kSearchConditionFileName;
  if (!vt::PathExists(db)) return {};
  return Query(db,
               "SELECT name, list_kind, inst_serial_no, time_condition, from_time, to_time, relative_value, "
               "relative_unit, string_target, target_string, alarm_kind FROM condition");
}

// The store opened (made the first time), "Old" saved anew and "New" added.
VT_FAULT_ROAD(ConditionSave) {
  CSearchConditionStore store;
  return road.Run([&] {
    if (!store.OpenInFolder(road.args()[0])) return 1;
    const bool had = store.Exists("Old");
    if (!(had ? store.Update(2000, "Old", 3, "QR2", 1, 3000, 0, 0, 1, "newer", 2)
              : store.Insert(2000, "Old", 3, "QR2", 1, 3000, 0, 0, 1, "newer", 2)))
      return 2;
    // As the search pane saves: over the condition of that name where there is one.
    if (!(store.Exists("New") ? store.Update(4000, "New", 5, "QR1", 0, 5000, 7, 2, 0, "valve", 0)
                              : store.Insert(4000, "New", 5, "QR1", 0, 5000, 7, 2, 0, "valve", 0)))
      return 3;
    return 0;
  });
}

void PlantOlderCondition(const std::string& folder) {
  CSearchConditionStore store;
  EXPECT_TRUE(store.OpenInFolder(folder));
  EXPECT_TRUE(store.Insert(1000, "Old", 1, "QR9", 0, 1500, 0, 0, 0, "old", 1));
}

TEST(SearchConditionSweep, EveryFailureIsToldAndKeepsEachConditionWhole) {
  VT_REQUIRE_FAULTS();
  SweepSaving("ConditionSave", SavedConditions, PlantOlderCondition);
}

TEST(SearchConditionPowerCut, ACutKeepsEachConditionWholeAndASaveToldDoneLasts) {
  VT_REQUIRE_POWER_CUT();
  SweepSaving("ConditionSave", SavedConditions, PlantOlderCondition, true);
}

// A first making of a database that fails part-way (the first write of its schema) leaves a file
// that the next save completes, instead of one that refuses every later save.
TEST(SavedStoresFailures, AFailedFirstMakingIsCompletedAtTheNextSave) {
  VT_REQUIRE_FAULTS();
  struct Case {
    const char* road;
    const char* plan;
  };
  for (const Case& c :
       {Case{"GraphSave", "posix/io/rw/pwrite@1:ENOSPC"}, Case{"GraphSave", "posix/io/sync/fdatasync@1:EIO"},
        Case{"ConditionSave", "posix/io/rw/pwrite@1:ENOSPC"}}) {
    SCOPED_TRACE(std::string(c.road) + " " + c.plan);
    vt_test::TempFolder folder;
    const auto failed = vt_test::RunFaultRoad(c.road, {folder.path()}, vt_test::FaultPlan::Parse(c.plan));
    EXPECT_EQ(failed.fired, 1);
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_EQ(vt_test::RunFaultRoad(c.road, {folder.path()}, std::nullopt).exitCode, 0);
  }
}

// ---- Operation log ---------------------------------------------------------------------------

constexpr int64_t kLogDay = 1704189600;  // 2024-01-02 10:00:00 UTC
const std::string kLogName = "import_20240102.log";
const std::string kOlderLine = "2024/01/02 09:00:00  I[10313] : START MANUAL IMPORT\r\n";

// Today's log opened (it exists, with an older line) and three lines appended.
VT_FAULT_ROAD(OperationLogAppend) {
  vt_test::ScopedTimeZone utc("UTC");
  COperationLog log;
  log.SetClock([] { return kLogDay; });
  log.SetPrefix(road.args()[0] + "/import");
  return road.Run([&] {
    if (!log.Open()) return 1;
    bool ok = log.Write(vt::LOG_START_MANUAL_IMPORT);
    ok = log.WriteWithText(vt::LOG_IMPORT, "/data/a.DAE") && ok;
    ok = log.Write(vt::LOG_FINISH_IMPORT) && ok;
    log.Close();
    return ok ? 0 : 2;
  });
}

TEST(OperationLogSweep, EveryFailureIsToldAndLeavesWholeLines) {
  VT_REQUIRE_FAULTS();
  const std::regex line(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d  [EWI]\[\d{5}\] : [^\r\n]*\r\n)");
  vt_test::FaultSweepOptions options;
  options.looks = true;
  vt_test::FaultSweep sweep("OperationLogAppend", options);
  sweep.Run(
      [&](const std::string& folder) {
        EXPECT_TRUE(vt_test::WriteFileBytes(folder + "/" + kLogName, kOlderLine));
        return std::vector<std::string>{folder};
      },
      [&](const Step& step) {
        const std::string text = vt_test::ReadFileBytes(step.folder + "/" + kLogName);
        const std::string clean = vt_test::ReadFileBytes(step.cleanFolder + "/" + kLogName);
        // The older line stays first; every line after it is whole.
        EXPECT_EQ(text.substr(0, kOlderLine.size()), kOlderLine);
        std::string rest = text.substr(std::min(text.size(), kOlderLine.size()));
        const std::string added = rest;
        for (std::smatch m; std::regex_search(rest, m, line, std::regex_constants::match_continuous);)
          rest = m.suffix();
        EXPECT_EQ(rest, "") << "a cut line in the log: " << added;
        if (step.kind == Step::Kind::Failed && (step.run.exitCode == 0 || step.run.fired == 0)) {
          EXPECT_EQ(text, clean) << "the road said it wrote every line";
        }
        if (step.kind == Step::Kind::Rerun) {
          const std::string lines = clean.substr(kOlderLine.size());
          EXPECT_EQ(text.substr(text.size() - std::min(text.size(), lines.size())), lines);
        }
      });
  EXPECT_GT(sweep.RunsFailed(), 0);
  std::printf("operation log: %lld runs failed\n", static_cast<long long>(sweep.RunsFailed()));
}

}  // namespace
