// Power-cut sweeps (see PowerCutSweep.h): the runs under the power-cut layer, the plans of a sweep
// and the recovery after each cut.
#include "testing/PowerCutSweep.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/base/FileSystem.h"
#include "testing/TempFolder.h"

namespace vt_test {

namespace {

constexpr const char* kByHand = "VT_CUT";

}  // namespace

FaultRun RunPowerCutRoad(const std::string& road, const std::vector<std::string>& args,
                         const std::string& root, const std::optional<PowerCutPlan>& plan) {
  TempFolder scratch;
  const std::string report = scratch / "report";
  const pid_t pid = SpawnChild(road, args,
                               {{"LD_PRELOAD", ChildPreloadList(PowerCutPreloadPath())},
                                {"VT_FAULT", std::string()},
                                {"VT_FAULT_REPORT", std::string()},
                                {"VT_POWERCUT", plan ? plan->Text() : std::string()},
                                {"VT_POWERCUT_ROOT", root},
                                {"VT_POWERCUT_REPORT", report},
                                {"ASAN_OPTIONS", ChildAsanOptions()}});
  FaultRun run;
  run.exitCode = WaitChild(pid);
  std::istringstream in(ReadFileBytes(report));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "points") {
      words >> run.cutPoints;
      run.reported = true;
    } else if (word == "cut") {
      run.fired = 1;
    } else if (word == "passed") {
      // "passed <call>\t<path>\t<renamed to>"
      const std::size_t call = line.find(' ') + 1, path = line.find('\t', call),
                        to = line.find('\t', path + 1);
      if (path == std::string::npos || to == std::string::npos) continue;
      run.passed.push_back(
          {line.substr(call, path - call), line.substr(path + 1, to - path - 1), line.substr(to + 1)});
    }
  }
  return run;
}

PowerCutSweep::PowerCutSweep(std::string road, PowerCutSweepOptions options)
    : road_(std::move(road)), options_(std::move(options)) {
  if (options_.recovery.empty()) options_.recovery = {road_};
}

std::string PowerCutSweep::Summary() const {
  return std::to_string(runsCut_) + " power cuts over " + std::to_string(cutPoints_) + " cut points";
}

std::vector<PowerCutPlan> PowerCutSweep::Plans(int64_t points) const {
  if (const char* text = std::getenv(kByHand); text && *text) {
    auto plan = PowerCutPlan::Parse(text);
    EXPECT_TRUE(plan) << kByHand << "=" << text << " is no power-cut plan";
    // A test that sweeps several roads passes the plan to each; a road without that point has no cut.
    if (!plan || (plan->at != PowerCutPlan::kAtEnd && plan->at > points + 1)) return {};
    if (plan->at == points + 1) plan->at = PowerCutPlan::kAtEnd;
    return {*plan};
  }
  // The road's end is the last point: a cut after the road has told its result.
  const int64_t last = points + 1;
  auto at = [last](int64_t n) { return n == last ? PowerCutPlan::kAtEnd : n; };
  std::vector<PowerCutPlan> plans;
  if (FullSweep()) {
    for (int64_t n = 1; n <= last; ++n)
      for (PowerCutLoss loss :
           {PowerCutLoss::All, PowerCutLoss::None, PowerCutLoss::Subset, PowerCutLoss::Torn})
        plans.push_back({at(n), loss, uint32_t(n)});
    return plans;
  }
  // The losses in turn, the harshest first; the road's end loses everything not yet durable, as
  // that is where a road that told success must have made its work last.
  static constexpr PowerCutLoss kTurns[] = {PowerCutLoss::All, PowerCutLoss::Torn, PowerCutLoss::Subset,
                                            PowerCutLoss::None};
  // The picks between the first point and the road's end move with the seed the failure sweeps
  // take (VT_SWEEP_SEED), so that runs in turn cut at other points and one is made again by it.
  const auto picked = Stride(last, options_.pointsPerRoad, StrideSeed());
  for (std::size_t i = 0; i < picked.size(); ++i) {
    const PowerCutLoss loss = picked[i] == last ? PowerCutLoss::All : kTurns[i % std::size(kTurns)];
    plans.push_back({at(picked[i]), loss, uint32_t(picked[i])});
  }
  return plans;
}

void PowerCutSweep::Run(const FaultSweep::Prepare& prepare, const FaultSweep::Check& check) {
  SweepFolders folders;
  if (!folders.RunClean(road_, prepare, check,
                        [&](const std::vector<std::string>& args, const std::string& folder) {
                          return RunPowerCutRoad(road_, args, folder, std::nullopt);
                        }))
    return;
  const FaultRun& clean = folders.clean();
  cutPoints_ = clean.cutPoints;
  if (!FullSweep() && !std::getenv(kByHand))
    std::printf("%s: power-cut stride seed %u (VT_SWEEP_SEED=%u makes the same cuts)\n", road_.c_str(),
                unsigned(StrideSeed()), unsigned(StrideSeed()));

  runsCut_ = 0;
  for (const auto& plan : Plans(cutPoints_)) {
    SCOPED_TRACE(road_ + " with " + plan.Text() + " (by hand: " + kByHand + "='" + plan.Text() + "')");
    FaultStep cut;
    cut.cut = plan;
    std::vector<std::string> args;
    if (!folders.NextStep("cut-", prepare, cut, args)) return;
    cut.run = RunPowerCutRoad(road_, args, cut.folder, plan);
    ++runsCut_;
    EXPECT_EQ(cut.run.fired, 1) << "the cut did not fall (exit " << cut.run.exitCode << ")";
    if (plan.at != PowerCutPlan::kAtEnd) {
      EXPECT_EQ(cut.run.exitCode, kPowerCutExit) << "the road did not end at the cut";
    } else {
      EXPECT_EQ(cut.run.exitCode, clean.exitCode) << "the road ended otherwise than a clean run";
    }
    cut.run.reported = true;
    check(cut);

    for (const std::string& road : options_.recovery) {
      SCOPED_TRACE("recovered by " + road);
      FaultStep recovery = cut;
      recovery.kind = FaultStep::Kind::Rerun;
      recovery.road = road;
      recovery.run = RunFaultRoad(road, args, std::nullopt);
      EXPECT_TRUE(recovery.run.reported)
          << "the recovery crashed or hung (exit " << recovery.run.exitCode << ")";
      if (road == road_) {
        EXPECT_EQ(recovery.run.exitCode, clean.exitCode) << "the recovery ended otherwise than a clean run";
      }
      check(recovery);
    }
    vt::RemoveTree(cut.folder);
    if (testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace vt_test
