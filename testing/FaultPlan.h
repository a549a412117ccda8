// Failure injection for tests: which file operation fails, when, and how (a FaultPlan), and the
// arming of it in this process (FaultArm) through libfiu.
//
// Two kinds of failure points: the C library's calls, made to fail by libfiu's POSIX preload
// (posix/io/rw/write, posix/io/sync/fsync, posix/io/dir/readdir, ...; they reach SQLite's own I/O,
// the workbook writer's pread/pwrite and Qt's file calls), and our own points in the platform layer
// for the calls the preload cannot reach (vt/base/mkdir, vt/base/renameat2, ..., FaultPoint.h).
// The preload catches every call of the process, the test framework's output too, so a road under
// test runs in a child process (FaultSweep.h) and the failure is armed only around the road.
//
// A plan names one point and fails, counting that point's calls from the arming on:
//   exactly the Nth call            "posix/io/rw/pwrite@3:ENOSPC"
//   every call from the Nth on      "posix/io/sync/fsync@2+:EIO"
//   each call with a probability    "posix/io/rw/read%0.25/7:EIO" (seed 7)
// with an errno (EIO, ENOSPC, EACCES, EROFS, EMFILE, ...), "kill" (the process is killed there),
// "stop" (the process stops itself there and makes the call, unfailed, once continued), or
// "short": the call moves fewer bytes
// than asked (reads and writes only: points that have a "/reduce" twin in the preload); the Nth
// call of the point cut short moves count - N % count of its count bytes, the same in every run.
// Plans of other points may stand beside it in the same run, joined by commas, each counting and
// failing its own point (a rename that fails, then the removal after it):
//   "vt/base/renameat2@1:ENOSPC,posix/io/dir/unlink@1+:EIO"
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vt_test {

enum class FaultTiming { Nth, FromNth, Random };

struct FaultPlan {
  std::string point;
  FaultTiming timing = FaultTiming::Nth;
  int64_t nth = 1;           // Nth, FromNth: 1 is the first call after arming
  double probability = 0.0;  // Random
  uint32_t seed = 1;         // Random
  int error = 5;             // errno of the failed call (EIO)
  bool shortTransfer = false;
  // The process is killed (SIGKILL) at the planned call instead, before the call is made: a test
  // sees what a kill between two exact steps leaves ("...@1:kill").
  bool kill = false;
  // The process stops itself (SIGSTOP) at the planned call, before it is made, and makes it unfailed
  // once continued (SIGCONT): a test acts in between as another process would at that very step
  // ("...@1:stop"; RunningFaultRoad waits for the stop).
  bool stop = false;
  // Plans of other points armed with this one, each as it says (none of them has others).
  std::vector<FaultPlan> also;

  // The Nth call of the point from the arming on fails with error.
  static FaultPlan Nth(const std::string& point, int64_t n, int error) {
    FaultPlan plan;
    plan.point = point;
    plan.nth = n;
    plan.error = error;
    return plan;
  }
  // Every call of the point from the Nth on fails with error (a disk that stays full).
  static FaultPlan FromNth(const std::string& point, int64_t n, int error) {
    FaultPlan plan = Nth(point, n, error);
    plan.timing = FaultTiming::FromNth;
    return plan;
  }
  // The plan as text (the forms above) and back; nullopt for text that is no plan.
  std::string Text() const;
  static std::optional<FaultPlan> Parse(const std::string& text);
};

// The points a sweep fails by default: every file call the preload wraps, and our own points.
const std::vector<std::string>& FilePoints();
// Our points of the looks at names and file systems (stat, lstat, syncfs, statvfs): a sweep adds
// them with FaultSweepOptions::looks (every road whose callers tell a failed look from an answer).
const std::vector<std::string>& LookPoints();
// Our own steps that every arming counts beside the file calls, so that a sweep that names them in
// its points finds their calls in its clean run: a step of a database statement (the engine's
// call under it stays untouched). No sweep fails them unless it names them.
const std::vector<std::string>& StepPoints();
// Whether the point has a "/reduce" twin (reads and writes), so a short transfer can be planned.
bool HasShortTransfer(const std::string& point);
// The errors a sweep gives a point's failures in turn (writes see ENOSPC, opens EACCES, ...).
const std::vector<int>& ErrorsFor(const std::string& point);
// "EIO" for EIO; the number as text for an errno without a name here.
std::string ErrorName(int error);

// Whether failure injection is built in (VT_FAULTS) and this process runs under the preload.
bool FaultsBuiltIn();
bool PreloadActive();
// The preloads' paths, for a child's LD_PRELOAD: our wrappers of close and closedir, then libfiu's
// (empty where failure injection is not built in).
std::string PreloadPath();

// Arms failure injection in this process for its life: every point of FilePoints() is counted, and
// the plan's point fails as planned (none without a plan). One FaultArm at a time; destroying it
// disarms every point.
class FaultArm {
 public:
  FaultArm();  // counting only
  explicit FaultArm(const FaultPlan& plan);
  ~FaultArm();
  FaultArm(const FaultArm&) = delete;
  FaultArm& operator=(const FaultArm&) = delete;

  // Calls of each point since arming (points never called are left out).
  std::map<std::string, int64_t> Counts() const;
  // How many calls the plan made fail (or cut short), those of the plans beside it with them.
  int64_t Fired() const;

 private:
  void Arm(const std::optional<FaultPlan>& plan);
};

}  // namespace vt_test
