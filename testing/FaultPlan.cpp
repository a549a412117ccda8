// Failure plans and their arming through libfiu (see FaultPlan.h).
//
// Arming enables every point of FilePoints(), LookPoints() and StepPoints() (and each plan's "/reduce" twin)
// with one external callback: libfiu asks it at each call of an enabled point, so it counts the calls of
// every point and decides the plans'. The callback runs inside the wrapped C call, possibly on several
// threads at once: it only touches atomics and never allocates.
#include "testing/FaultPlan.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/base/FaultPoint.h"

#ifdef FIU_ENABLE
#include <fiu-control.h>
#include <fiu.h>
#endif

namespace vt_test {

namespace {

constexpr const char* kReduce = "/reduce";

// Names with their errno values, for plans written by hand.
struct NamedError {
  const char* name;
  int value;
};
constexpr NamedError kErrors[] = {
    {"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EACCES", EACCES},        {"EROFS", EROFS},   {"EMFILE", EMFILE},
    {"EDQUOT", EDQUOT}, {"EPERM", EPERM},   {"ENOENT", ENOENT},        {"EBADF", EBADF},   {"EINTR", EINTR},
    {"EAGAIN", EAGAIN}, {"EXDEV", EXDEV},   {"EINVAL", EINVAL},        {"ENOMEM", ENOMEM}, {"EFBIG", EFBIG},
    {"EBUSY", EBUSY},   {"ENOSYS", ENOSYS}, {"EOPNOTSUPP", EOPNOTSUPP}};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The armed state. Names are fixed while armed; counters are per name.
constexpr std::size_t kMostNames = 64;
std::vector<std::string>& ArmedNames() {
  static std::vector<std::string> names;
  return names;
}
std::atomic<int64_t> gCalls[kMostNames];
std::atomic<int64_t> gFired{0};
std::atomic<bool> gArmed{false};
// The plans of the arming (the first and those it names beside it, each without its own "also"),
// and for each name the plan that fails it (its "/reduce" twin for a short transfer), -1 for none.
std::vector<FaultPlan> gPlans;
int gPlanOf[kMostNames];

// A number in [0, 1) from the seed and the call's number: the same calls fail in every run.
double Chance(uint32_t seed, int64_t call) {
  uint64_t z = (uint64_t(seed) << 32) + uint64_t(call) + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return double(z >> 11) / double(1ULL << 53);
}

// The preload cuts a read or write of count bytes to count - random() % count, with random()
// seeded from the clock: a cut that moved every byte (random() a multiple of count) now and then,
// and a different cut in every run. Just before the preload draws, the C library's generator is
// set to its one-word form with a state whose next draw is the number of the call cut (counted
// from the arming, as plans count), so the Nth call moves count - N % count bytes: fewer than asked
// whenever count does not divide N (the first call loses one byte), and the same in every run of
// the plan.
void PickShortLength(uint32_t seed) {
  constexpr uint32_t kMultiplier = 1103515245u, kIncrement = 12345u, kMask = 0x7fffffffu;
  // The inverse of the multiplier modulo 2^31 (Newton's iteration; the multiplier is odd).
  uint32_t inverse = kMultiplier;
  for (int i = 0; i < 5; ++i) inverse *= 2u - kMultiplier * inverse;
  static char state[8];
  static const bool oneWord = ::initstate(1, state, sizeof state) != nullptr;
  (void)oneWord;
  const uint32_t draw = (seed & kMask) == 0 ? 1u : seed & kMask;
  // srandom takes 0 for 1; the draw that needs a state of 0 (12345) is moved by one.
  uint32_t before = ((draw - kIncrement) * inverse) & kMask;
  if (before == 0) before = ((draw + 1 - kIncrement) * inverse) & kMask;
  ::srandom(before);
}

[[maybe_unused]] int Decide(const char* name, int* failnum, void** failinfo, unsigned int* flags) {
  (void)failnum;
  (void)flags;
  if (!gArmed.load(std::memory_order_acquire)) return 0;
  const auto& names = ArmedNames();
  int index = -1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (std::strcmp(names[i].c_str(), name) == 0) {
      index = int(i);
      break;
    }
  }
  if (index < 0) return 0;
  const int64_t call = gCalls[index].fetch_add(1, std::memory_order_relaxed) + 1;
  if (gPlanOf[index] < 0) return 0;
  const FaultPlan& plan = gPlans[std::size_t(gPlanOf[index])];
  bool fire = false;
  switch (plan.timing) {
    case FaultTiming::Nth:
      fire = call == plan.nth;
      break;
    case FaultTiming::FromNth:
      fire = call >= plan.nth;
      break;
    case FaultTiming::Random:
      fire = Chance(plan.seed, call) < plan.probability;
      break;
  }
  if (!fire) return 0;
  if (plan.kill) std::raise(SIGKILL);
  if (plan.stop) {
    // Counted as fired, so that a test tells a stop that came from one never reached.
    gFired.fetch_add(1, std::memory_order_relaxed);
    std::raise(SIGSTOP);
    return 0;
  }
  if (plan.shortTransfer) PickShortLength(uint32_t(call));
  gFired.fetch_add(1, std::memory_order_relaxed);
  // The library keeps one failure detail for each point, which threads that fail the point at
  // once would write together: written as an atomic, it is no race.
  std::atomic_ref<void*>(*failinfo).store(reinterpret_cast<void*>(intptr_t(plan.error)),
                                          std::memory_order_relaxed);
  return 1;
}

}  // namespace

std::string ErrorName(int error) {
  for (const auto& e : kErrors)
    if (e.value == error) return e.name;
  return std::to_string(error);
}

std::string FaultPlan::Text() const {
  std::string text = point;
  const auto alsoText = [this] {
    std::string list;
    for (const FaultPlan& other : also) list += "," + other.Text();
    return list;
  };
  switch (timing) {
    case FaultTiming::Nth:
      text += "@" + std::to_string(nth);
      break;
    case FaultTiming::FromNth:
      text += "@" + std::to_string(nth) + "+";
      break;
    case FaultTiming::Random: {
      char p[32];
      std::snprintf(p, sizeof p, "%g", probability);
      text += std::string("%") + p + "/" + std::to_string(seed);
      break;
    }
  }
  return text + ":" +
         (kill            ? "kill"
          : stop          ? "stop"
          : shortTransfer ? "short"
                          : ErrorName(error)) +
         alsoText();
}

std::optional<FaultPlan> FaultPlan::Parse(const std::string& text) {
  // Plans of several points: the first, and the others beside it.
  if (const auto comma = text.find(','); comma != std::string::npos) {
    std::optional<FaultPlan> first = Parse(text.substr(0, comma));
    std::optional<FaultPlan> rest = Parse(text.substr(comma + 1));
    if (!first || !rest) return std::nullopt;
    std::vector<FaultPlan> others = std::exchange(rest->also, {});
    first->also.push_back(std::move(*rest));
    first->also.insert(first->also.end(), others.begin(), others.end());
    // One plan a point: a second one for the same point would never be asked.
    for (const FaultPlan& other : first->also)
      if (other.point == first->point) return std::nullopt;
    return first;
  }
  FaultPlan plan;
  const auto colon = text.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string how = text.substr(colon + 1);
  std::string when = text.substr(0, colon);
  if (how == "short") {
    plan.shortTransfer = true;
  } else if (how == "kill") {
    plan.kill = true;
  } else if (how == "stop") {
    plan.stop = true;
  } else {
    bool known = false;
    for (const auto& e : kErrors)
      if (how == e.name) {
        plan.error = e.value;
        known = true;
      }
    if (!known) {
      char* end = nullptr;
      const long value = std::strtol(how.c_str(), &end, 10);
      if (how.empty() || *end != '\0' || value <= 0) return std::nullopt;
      plan.error = int(value);
    }
  }
  char* end = nullptr;
  if (const auto at = when.rfind('@'); at != std::string::npos) {
    plan.point = when.substr(0, at);
    std::string n = when.substr(at + 1);
    if (!n.empty() && n.back() == '+') {
      plan.timing = FaultTiming::FromNth;
      n.pop_back();
    }
    plan.nth = std::strtoll(n.c_str(), &end, 10);
    if (n.empty() || *end != '\0' || plan.nth < 1) return std::nullopt;
  } else if (const auto percent = when.rfind('%'); percent != std::string::npos) {
    plan.point = when.substr(0, percent);
    plan.timing = FaultTiming::Random;
    const std::string rest = when.substr(percent + 1);
    const auto slash = rest.find('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string probability = rest.substr(0, slash);
    plan.probability = std::strtod(probability.c_str(), &end);
    if (probability.empty() || *end != '\0' || plan.probability < 0 || plan.probability > 1)
      return std::nullopt;
    const std::string seed = rest.substr(slash + 1);
    plan.seed = uint32_t(std::strtoul(seed.c_str(), &end, 10));
    if (seed.empty() || *end != '\0') return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (plan.point.empty()) return std::nullopt;
  if (plan.shortTransfer && !HasShortTransfer(plan.point)) return std::nullopt;
  return plan;
}

const std::vector<std::string>& FilePoints() {
  static const std::vector<std::string> points = {
      "posix/io/oc/open",
      "posix/io/oc/close",
      "posix/io/rw/read",
      "posix/io/rw/pread",
      "posix/io/rw/readv",
      "posix/io/rw/write",
      "posix/io/rw/pwrite",
      "posix/io/rw/writev",
      "posix/io/rw/truncate",
      "posix/io/rw/ftruncate",
      "posix/io/sync/fsync",
      "posix/io/sync/fdatasync",
      "linux/io/sync_file_range",
      "posix/io/dir/opendir",
      "posix/io/dir/fdopendir",
      "posix/io/dir/readdir",
      "posix/io/dir/closedir",
      "posix/io/dir/unlink",
      "posix/io/dir/rename",
      "posix/stdio/oc/fopen",
      "posix/stdio/rw/fread",
      "posix/stdio/rw/fwrite",
      "posix/stdio/fflush",
      "posix/stdio/remove",
      vt::fault_point::kCopyFileRange,
      vt::fault_point::kRenameAt2,
      vt::fault_point::kLink,
      vt::fault_point::kMkdir,
      vt::fault_point::kFchmod,
      vt::fault_point::kFlock,
      vt::fault_point::kFstat,
  };
  return points;
}

const std::vector<std::string>& LookPoints() {
  static const std::vector<std::string> points = {
      vt::fault_point::kStat,
      vt::fault_point::kLstat,
      vt::fault_point::kSyncfs,
      vt::fault_point::kStatvfs,
  };
  return points;
}

const std::vector<std::string>& StepPoints() {
  static const std::vector<std::string> points = {vt::fault_point::kStatementStep};
  return points;
}

bool HasShortTransfer(const std::string& point) {
  for (const char* p : {"posix/io/rw/read", "posix/io/rw/pread", "posix/io/rw/readv", "posix/io/rw/write",
                        "posix/io/rw/pwrite", "posix/io/rw/writev"})
    if (point == p) return true;
  return false;
}

const std::vector<int>& ErrorsFor(const std::string& point) {
  static const std::vector<int> writes{ENOSPC, EIO};
  static const std::vector<int> opens{EACCES, EMFILE, EROFS, EIO};
  static const std::vector<int> names{EROFS, EACCES, EIO};
  static const std::vector<int> folders{EACCES, EMFILE, EIO};
  static const std::vector<int> looks{EIO, EACCES};
  static const std::vector<int> others{EIO};
  if (Contains(point, "write") || Contains(point, "truncate") || Contains(point, "sync") ||
      Contains(point, "copy_file_range") || Contains(point, "fflush"))
    return writes;
  if (Contains(point, "opendir")) return folders;
  if (Contains(point, "/stat") || Contains(point, "/lstat")) return looks;  // EACCES: no search right
  if (Contains(point, "open")) return opens;
  if (Contains(point, "unlink") || Contains(point, "rename") || Contains(point, "link") ||
      Contains(point, "remove") || Contains(point, "mkdir") || Contains(point, "fchmod"))
    return names;
  return others;
}

bool FaultsBuiltIn() {
#ifdef FIU_ENABLE
  return true;
#else
  return false;
#endif
}

bool PreloadActive() { return ::dlsym(RTLD_DEFAULT, "_fiu_called") != nullptr; }

std::string PreloadPath() {
#ifdef VT_FIU_PRELOAD
  return VT_FIU_PRELOAD;
#else
  return {};
#endif
}

FaultArm::FaultArm() { Arm(std::nullopt); }
FaultArm::FaultArm(const FaultPlan& plan) { Arm(plan); }

void FaultArm::Arm(const std::optional<FaultPlan>& plan) {
  auto& names = ArmedNames();
  // The looks and our steps are counted in every run, so that a sweep that asks for them
  // (FaultSweepOptions::looks, points) finds their calls in its clean run and plans their failures;
  // a point missing from the clean counts is never failed.
  names = FilePoints();
  names.insert(names.end(), LookPoints().begin(), LookPoints().end());
  names.insert(names.end(), StepPoints().begin(), StepPoints().end());
  gPlans.clear();
  if (plan) {
    gPlans.push_back(*plan);
    gPlans.back().also.clear();
    gPlans.insert(gPlans.end(), plan->also.begin(), plan->also.end());
  }
  std::fill(std::begin(gPlanOf), std::end(gPlanOf), -1);
  for (std::size_t p = 0; p < gPlans.size(); ++p) {
    const FaultPlan& planned = gPlans[p];
    const std::string target = planned.shortTransfer ? planned.point + kReduce : planned.point;
    auto it = std::find(names.begin(), names.end(), target);
    if (it == names.end()) {
      names.push_back(target);
      it = names.end() - 1;
    }
    if (names.size() > kMostNames) std::abort();
    // One plan a point: a second one for the same point would never be asked.
    if (gPlanOf[it - names.begin()] >= 0) std::abort();
    gPlanOf[it - names.begin()] = int(p);
  }
  if (names.size() > kMostNames) std::abort();
  for (auto& calls : gCalls) calls.store(0);
  gFired.store(0);
#ifdef FIU_ENABLE
  fiu_init(0);
  for (const auto& name : names) fiu_enable_external(name.c_str(), 1, nullptr, 0, &Decide);
#endif
  gArmed.store(true, std::memory_order_release);
}

FaultArm::~FaultArm() {
  gArmed.store(false, std::memory_order_release);
#ifdef FIU_ENABLE
  for (const auto& name : ArmedNames()) fiu_disable(name.c_str());
#endif
}

std::map<std::string, int64_t> FaultArm::Counts() const {
  std::map<std::string, int64_t> counts;
  const auto& names = ArmedNames();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int64_t n = gCalls[i].load();
    if (n > 0 && names[i].size() > std::strlen(kReduce) &&
        names[i].compare(names[i].size() - std::strlen(kReduce), std::string::npos, kReduce) == 0)
      continue;
    if (n > 0) counts[names[i]] = n;
  }
  return counts;
}

int64_t FaultArm::Fired() const { return gFired.load(); }

}  // namespace vt_test
