// Power-cut plans as text and back (see PowerCutPlan.h); the layer itself reads the same forms.
#include "testing/PowerCutPlan.h"

#include <cstdlib>

#include "platform/base/FileSystem.h"

namespace vt_test {

namespace {

// Gives each loss the name Text writes and Parse matches, so the two stay in step.
const char* LossName(PowerCutLoss loss) {
  switch (loss) {
    case PowerCutLoss::All:
      return "all";
    case PowerCutLoss::None:
      return "none";
    case PowerCutLoss::Subset:
      return "subset";
    case PowerCutLoss::Torn:
      return "torn";
  }
  return "all";
}

}  // namespace

std::string PowerCutPlan::Text() const {
  // For example at 3, Torn, seed 7 gives "cut@3:torn/7"; kAtEnd is written as "end".
  std::string text = "cut@" + (at == kAtEnd ? std::string("end") : std::to_string(at)) + ":" + LossName(loss);
  // Only Subset and Torn carry a seed, since Parse refuses one after "all" or "none".
  if (loss == PowerCutLoss::Subset || loss == PowerCutLoss::Torn) text += "/" + std::to_string(seed);
  return text;
}

std::optional<PowerCutPlan> PowerCutPlan::Parse(const std::string& text) {
  if (text.rfind("cut@", 0) != 0) return std::nullopt;
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  PowerCutPlan plan;
  // The point lies between the four characters of "cut@" and the first colon.
  const std::string at = text.substr(4, colon - 4);
  if (at == "end") {
    plan.at = kAtEnd;
  } else {
    char* end = nullptr;
    plan.at = std::strtoll(at.c_str(), &end, 10);
    // Rejects an empty point, trailing characters and anything below 1, so "cut@0:all" fails.
    if (at.empty() || *end || plan.at < 1) return std::nullopt;
  }
  std::string loss = text.substr(colon + 1);
  const std::size_t slash = loss.find('/');
  if (slash != std::string::npos) {
    char* end = nullptr;
    plan.seed = uint32_t(std::strtoul(loss.c_str() + slash + 1, &end, 10));
    // A slash with nothing or non-digits after it ("torn/", "torn/7x") is refused.
    if (*end || slash + 1 == loss.size()) return std::nullopt;
    loss.resize(slash);
  }
  for (PowerCutLoss kind : {PowerCutLoss::All, PowerCutLoss::None, PowerCutLoss::Subset, PowerCutLoss::Torn})
    if (loss == LossName(kind)) {
      plan.loss = kind;
      // "cut@3:all/7" names a known loss but is still refused for its seed.
      if (slash != std::string::npos && (kind == PowerCutLoss::All || kind == PowerCutLoss::None))
        return std::nullopt;
      return plan;
    }
  return std::nullopt;
}

bool PowerCutBuiltIn() { return !PowerCutPreloadPath().empty(); }

std::string PowerCutPreloadPath() {
#ifdef VT_POWERCUT_PRELOAD
  // Empty when the library was not built in or its file is missing, which PowerCutBuiltIn reads as
  // not built.
  return vt::FileExists(VT_POWERCUT_PRELOAD) ? std::string(VT_POWERCUT_PRELOAD) : std::string();
#else
  return std::string();
#endif
}

}  // namespace vt_test
