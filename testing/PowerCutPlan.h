// A power cut for tests: where it falls among a road's cut points and what it takes of the writes
// not yet made durable. The power-cut layer (PowerCutPreload.cpp, preloaded into a road's child)
// counts the cut points of the road (fsync, fdatasync, syncfs, sync, rename, link, unlink, rmdir
// below the road's folder) and cuts just before the planned one, or at the road's end:
//   "cut@3:all"       every write since its file's last sync and every name change since its
//                     folder's last sync is lost
//   "cut@3:none"      nothing is lost (the state a crash of the program leaves)
//   "cut@3:subset/7"  each of them lost or kept as seed 7 draws
//   "cut@3:torn/7"    as subset, and each write kept or lost sector by sector (512 bytes)
//   "cut@end:all"     the same at the end of the road, after it has told its result
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vt_test {

enum class PowerCutLoss { All, None, Subset, Torn };

struct PowerCutPlan {
  int64_t at = 1;  // the cut point, 1 the first; kAtEnd: after the road
  PowerCutLoss loss = PowerCutLoss::All;
  uint32_t seed = 1;  // Subset, Torn

  static constexpr int64_t kAtEnd = -1;
  std::string Text() const;
  static std::optional<PowerCutPlan> Parse(const std::string& text);
};

// The child's exit code when the power was cut in the middle of its road (a cut at the end leaves
// the road's own result).
constexpr int kPowerCutExit = 99;

// Whether the power-cut layer is built, and its path for a child's LD_PRELOAD.
bool PowerCutBuiltIn();
std::string PowerCutPreloadPath();

}  // namespace vt_test
