// Failure sweeps: a road (one thing the program does to files: save the settings, import a file,
// convert a batch) run in a child process under the failure-injection preload, first clean while
// every file call is counted, then once for each planned failure of each point's calls, each
// failed run followed by a clean re-run over what it left. The test checks the folder after each.
//
// The road, in the test source (the child re-runs the test binary; setup before road.Run is not
// armed, and the body's return value, the road's result code, is the child's exit code, 0..125):
//
//   VT_FAULT_ROAD(ConfigurationSave) {
//     CConfigurationFile settings;
//     settings.SetDefaults(road.args()[0]);
//     return road.Run([&] { return settings.SaveConfiguration() ? 0 : 1; });
//   }
//
// and the test:
//
//   TEST(ConfigurationFileSweep, EveryFailureKeepsTheOlderFileOrWritesTheWholeNewOne) {
//     VT_REQUIRE_FAULTS();
//     vt_test::FaultSweep sweep("ConfigurationSave");
//     sweep.Run(
//         [](const std::string& folder) {  // makes the fixture, gives the road's arguments
//           return std::vector<std::string>{folder};
//         },
//         [](const vt_test::FaultStep& step) { /* EXPECT_... on step.folder, step.run */ });
//   }
//
// Without VT_SWEEP the calls of a point are failed with a stride (at most callsPerPoint of them,
// spread over the road with a seeded shift), each picked call failed one way, the ways (once, from
// there on, cut short) in turn; VT_SWEEP=full fails every call of every point, each exactly once,
// from there on and (reads and writes) cut short, running as many plans at once as there are
// processors (VT_SWEEP_JOBS=<n> sets how many, for any sweep). VT_SWEEP_SEED=<seed> makes a stride
// again. VT_FAULT=<plan> runs that one plan alone (FaultPlan.h gives the forms; the sweep names each
// plan in its failure messages).
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testing/ChildProcess.h"
#include "testing/FaultPlan.h"
#include "testing/PowerCutPlan.h"
#include "testing/TempFolder.h"

namespace vt_test {

// Skips the test where failure injection is not built in (a release build).
#define VT_REQUIRE_FAULTS()                                                            \
  do {                                                                                 \
    if (!::vt_test::FaultsBuiltIn()) GTEST_SKIP() << "failure injection not built in"; \
  } while (0)

// The road's side in the child: its arguments, and the arming around the road itself.
class FaultRoad {
 public:
  FaultRoad(std::vector<std::string> args, std::optional<FaultPlan> plan);
  const std::vector<std::string>& args() const { return args_; }
  // Runs f with the plan armed (every call counted; without a plan none fails); returns f's result.
  // Under the power-cut layer (PowerCutSweep.h) the road's folder is watched from here on too, and a
  // cut planned for the road's end falls when f has returned.
  template <typename F>
  auto Run(F&& f) {
    Arming arming(*this);
    auto result = f();
    arming.Finish(static_cast<int>(result));
    return result;
  }
  // What the arming saw (after Run).
  const std::map<std::string, int64_t>& counts() const { return counts_; }
  int64_t fired() const { return fired_; }

 private:
  // Arms for its life, and keeps what the arming saw when it ends.
  class Arming {
   public:
    explicit Arming(FaultRoad& road);
    ~Arming();
    void Finish(int result);

   private:
    FaultRoad& road_;
    std::optional<FaultArm> arm_;
  };
  std::vector<std::string> args_;
  std::optional<FaultPlan> plan_;
  std::map<std::string, int64_t> counts_;
  int64_t fired_ = 0;
};

using FaultRoadBody = int (*)(FaultRoad& road);
// The child's side of a road (VT_FAULT_ROAD): takes the plan from the environment, runs the body,
// writes what the arming saw for the parent, and returns the body's result.
int RunFaultRoadChild(const std::vector<std::string>& args, FaultRoadBody body);

#define VT_FAULT_ROAD(name)                                                              \
  static int name##_fault_road(::vt_test::FaultRoad& road);                              \
  VT_TEST_CHILD(name) { return ::vt_test::RunFaultRoadChild(args, &name##_fault_road); } \
  static int name##_fault_road([[maybe_unused]] ::vt_test::FaultRoad& road)

// A cut point a road passed under the power-cut layer: the call ("fsync", "fsync of the folder"
// (fsync and fdatasync alike), "rename", "unlink", "link", "syncfs", "sync"), its path relative to
// the road's folder, and a rename's new name.
struct PassedCutPoint {
  std::string call;
  std::string path;
  std::string to;
};

// One run of a road, as the parent sees it.
struct FaultRun {
  int exitCode = -1;      // the road's result; -1 when the child crashed, hung or was killed
  bool reported = false;  // the child reached its end and told what it saw
  int64_t fired = 0;  // calls the plan made fail (0: the plan's call was never made); 1 for a power cut made
  std::map<std::string, int64_t> counts;
  int64_t cutPoints = 0;               // under the power-cut layer: the cut points the road passed
  std::vector<PassedCutPoint> passed;  // and which, in order (of a run that reached its end)
};
// Runs the road in a child under the preload, with the plan armed (counting only without one).
FaultRun RunFaultRoad(const std::string& road, const std::vector<std::string>& args,
                      const std::optional<FaultPlan>& plan);
// The same road's child started and not waited for, so that a test acts beside it: a plan that
// stops it ("...:stop") holds it at that step until the test continues it.
class RunningFaultRoad {
 public:
  RunningFaultRoad(const std::string& road, const std::vector<std::string>& args,
                   const std::optional<FaultPlan>& plan);
  ~RunningFaultRoad();  // continues and waits for a child not waited for
  RunningFaultRoad(const RunningFaultRoad&) = delete;
  RunningFaultRoad& operator=(const RunningFaultRoad&) = delete;
  pid_t Pid() const { return pid_; }
  // Waits until the child has stopped itself or ended; true when it is stopped.
  bool WaitStopped();
  // Continues a stopped child; false when it cannot be signalled.
  bool Continue();
  // Waits for the child's end (continuing it when it is stopped) and reads what it reported.
  FaultRun Wait();

 private:
  TempFolder scratch_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;  // of an end seen while waiting for a stop
};
// A child's LD_PRELOAD for a preloaded library: the sanitizer's runtime first where this binary
// runs under one (its interceptors must come before any other library's), then the library.
std::string ChildPreloadList(const std::string& library);
// A child's ASAN_OPTIONS: this process's own, with the link-order check off (the preload stands
// before the sanitizer's runtime in a build without one).
std::string ChildAsanOptions();
// Which of a point's calls a sweep picks: all of them, or at most `most`, evenly spread, the first
// and the last among them; a shift moves the picks between them (the last of two, and a lone pick)
// within their gaps, so that runs with other shifts fail other calls.
std::vector<int64_t> Stride(int64_t calls, int64_t most, uint32_t shift = 0);
// Whether VT_SWEEP=full asks for every call of every point.
bool FullSweep();
// How many plans of a failure sweep are run at once, each in its own folder: VT_SWEEP_JOBS, else
// the processors this process may use for a full sweep (thousands of runs), else one. The sweep's
// prepare and check run on the test's own thread whatever the number.
std::size_t SweepJobs();
// The seed of this process's strides: VT_SWEEP_SEED, or drawn once (and printed by each sweep, so
// that a run can be made again with the same plans).
uint32_t StrideSeed();

struct FaultStep {
  enum class Kind { Clean, Failed, Rerun };
  Kind kind = Kind::Clean;
  std::optional<FaultPlan> plan;    // the failed run's plan (on its re-run too)
  std::optional<PowerCutPlan> cut;  // or the power cut the run ended in
  FaultRun run;
  std::string road;         // the road this run ran (a recovery's may be another than the sweep's)
  std::string folder;       // this run's fixture folder (the re-run's is its failed run's)
  std::string cleanFolder;  // the clean run's folder, kept for comparisons
  const FaultRun* clean = nullptr;
  // "clean run", "posix/io/rw/write@3:ENOSPC", "re-run after posix/io/rw/write@3:ENOSPC",
  // "cut@3:torn/3", "re-run after cut@3:torn/3".
  std::string Describe() const;
};

struct FaultSweepOptions {
  std::vector<std::string> points;  // empty: FilePoints()
  int64_t callsPerPoint = 4;        // without VT_SWEEP=full: the most calls of one point failed per kind
  bool persistent = true;           // also fail every call from the Nth on
  bool shortTransfers = true;       // also cut reads and writes short
  // Points whose calls are failed more densely than callsPerPoint (a road's few syncs, where the
  // stride's first and last call would pass over the one that ends its transaction), each picked
  // call every way, with no shift.
  std::map<std::string, int64_t> callsOf = {};
  bool looks = false;  // also fail the calls of LookPoints()
  // What the file system the road runs on refuses in every run, the clean one and the re-runs too
  // ("vt/base/renameat2@1+:EINVAL": no exclusive renames), armed beside each failed run's plan;
  // its points are not swept themselves.
  std::optional<FaultPlan> standing = std::nullopt;
};

class FaultSweep {
 public:
  explicit FaultSweep(std::string road, FaultSweepOptions options = {});
  // prepare makes a fixture in an empty folder and returns the road's arguments; check looks at a
  // step (the sweep itself already expects that no run crashed or hung and that every re-run ends
  // as the clean run did).
  using Prepare = std::function<std::vector<std::string>(const std::string& folder)>;
  using Check = std::function<void(const FaultStep& step)>;
  void Run(const Prepare& prepare, const Check& check);
  // The same with each fixture made in a child process of its own, beside the runs, where plans run
  // side by side (a fixture that takes a store's durable imports costs more than the runs): the
  // child body (VT_TEST_CHILD) is given the run's folder, then args, then a file to which it
  // answers the road's arguments (AnswerFixture).
  struct FixtureChild {
    std::string body;
    std::vector<std::string> args;
  };
  void Run(const FixtureChild& fixture, const Check& check);

  // After Run: the clean run's calls per point, and the failed runs made.
  const std::map<std::string, int64_t>& CleanCounts() const { return cleanCounts_; }
  int64_t RunsFailed() const { return runsFailed_; }
  // "12 failed runs over the calls point=calls ...": what a sweep reports of itself.
  std::string Summary() const;
  // The plans a sweep over these clean counts makes (VT_SWEEP and VT_FAULT taken into account).
  std::vector<FaultPlan> Plans(const std::map<std::string, int64_t>& counts) const;

 private:
  void Sweep(const Prepare& prepare, const Prepare& prepareAside, const Check& check);
  // plan with the standing plans beside it (those of points it names itself left out); the
  // standing plans alone for a run without one.
  std::optional<FaultPlan> WithStanding(const std::optional<FaultPlan>& plan) const;

  std::string road_;
  FaultSweepOptions options_;
  std::map<std::string, int64_t> cleanCounts_;
  int64_t runsFailed_ = 0;
};

// The end of a fixture child (FaultSweep::FixtureChild), whose own arguments are childArgs: answers
// the road's arguments to the sweep; returns the child's exit code (not 0 when a check of the
// fixture failed or the answer could not be written).
int AnswerFixture(const std::vector<std::string>& childArgs, const std::vector<std::string>& roadArgs);

// What the failure and power-cut sweeps share: a folder for their runs, the clean run made, run
// and checked in it, and each further run's fixture made in a folder of its own beside it.
class SweepFolders {
 public:
  using RunRoad = std::function<FaultRun(const std::vector<std::string>& args, const std::string& folder)>;
  // False (and the test failed) when there is no folder or the clean run did not end.
  bool RunClean(const std::string& road, const FaultSweep::Prepare& prepare, const FaultSweep::Check& check,
                const RunRoad& run);
  // The next run's step (Failed, its folder "<prefix>N" prepared, the clean run's named) and its
  // arguments; false (and the test failed) when its folder cannot be made.
  bool NextStep(const std::string& prefix, const FaultSweep::Prepare& prepare, FaultStep& step,
                std::vector<std::string>& args);
  const FaultRun& clean() const { return clean_.run; }

 private:
  TempFolder base_;
  FaultStep clean_;
  int64_t number_ = 0;
};

// Checks for the steps.
// Every file below folder with its bytes, by path relative to it (folders as "name/", empty).
std::map<std::string, std::string> SnapshotFolder(const std::string& folder);
// The databases below folder (by their first bytes: the engine's header or our data-file header)
// that fail PRAGMA integrity_check, each with the check's answer. Opening one rolls a hot journal
// back, as the program's next start does. Files with our header open through the engine's default
// VFS: a test of them installs the store's data-file VFS first (opening any database through the
// store does).
std::vector<std::string> DamagedDatabases(const std::string& folder);
// Paths (relative) in after and not in before: the leftovers of a run.
std::vector<std::string> NewPaths(const std::map<std::string, std::string>& before,
                                  const std::map<std::string, std::string>& after);

}  // namespace vt_test
