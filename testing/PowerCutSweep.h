// Power-cut sweeps: a road (VT_FAULT_ROAD, as the failure sweeps run it) run in a child under the
// power-cut layer, first through to its end while its cut points are counted, then once for each
// planned cut (PowerCutPlan.h), each cut followed by the road's recovery: the next run of the road
// itself, or of another road (the next start or open), over what the cut left. The test checks the
// folder after the cut (as a failed run) and after each road of the recovery (as a re-run), with the same
// checks as its failure sweep: a road that told success before the cut must find its work there after it.
//
//   TEST(ImportPowerCut, ...) {
//     VT_REQUIRE_POWER_CUT();
//     vt_test::PowerCutSweep sweep("StoreFolderImport");
//     sweep.Run(prepare, check);  // as FaultSweep::Run
//   }
//
// Without VT_SWEEP a stride of the cut points is cut (at most pointsPerRoad of them, the first and
// the road's end among them, the others placed by the seed of the failure sweeps' stride, printed
// and taken from VT_SWEEP_SEED when set), each with one kind of loss in turn; VT_SWEEP=full cuts at every
// point with every kind of loss (the seeded ones with the point's number as the seed). VT_CUT=<plan> runs
// that one plan alone.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testing/FaultSweep.h"
#include "testing/PowerCutPlan.h"

namespace vt_test {

// Skips the test where the power-cut layer is not built (a release build).
#define VT_REQUIRE_POWER_CUT()                                                         \
  do {                                                                                 \
    if (!::vt_test::PowerCutBuiltIn()) GTEST_SKIP() << "power-cut layer not built in"; \
  } while (0)

// Runs the road in a child under the power-cut layer, watching root (the road's fixture folder),
// with the cut planned (none: counting the cut points only). A cut in the middle of the road ends
// the child with kPowerCutExit; one at its end with the road's own result.
FaultRun RunPowerCutRoad(const std::string& road, const std::vector<std::string>& args,
                         const std::string& root, const std::optional<PowerCutPlan>& plan);

struct PowerCutSweepOptions {
  int64_t pointsPerRoad = 6;  // without VT_SWEEP=full: the most cut points cut
  // The roads that recover after a cut, in turn, each followed by the check (empty: the road
  // itself). A road whose recovery is the next start names the start first, then the road.
  std::vector<std::string> recovery;
};

class PowerCutSweep {
 public:
  explicit PowerCutSweep(std::string road, PowerCutSweepOptions options = {});
  void Run(const FaultSweep::Prepare& prepare, const FaultSweep::Check& check);

  // The plans a sweep over a road with these cut points makes (VT_SWEEP and VT_CUT taken into account).
  std::vector<PowerCutPlan> Plans(int64_t points) const;
  int64_t CutPoints() const { return cutPoints_; }
  int64_t RunsCut() const { return runsCut_; }
  // "8 power cuts over 23 cut points".
  std::string Summary() const;

 private:
  std::string road_;
  PowerCutSweepOptions options_;
  int64_t cutPoints_ = 0;
  int64_t runsCut_ = 0;
};

}  // namespace vt_test
