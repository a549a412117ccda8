// Failure sweeps (see FaultSweep.h): the child's side of a road, the parent's runs, the plans of a
// sweep and the checks of a folder.
#include "testing/FaultSweep.h"

#include <dlfcn.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <random>
#include <sstream>
#include <tuple>
#include <utility>

#include "platform/base/FileSystem.h"
#include "testing/TempFolder.h"

namespace vt_test {

namespace {

constexpr const char* kPlanVariable = "VT_FAULT";
constexpr const char* kReportVariable = "VT_FAULT_REPORT";
constexpr const char* kSeedVariable = "VT_SWEEP_SEED";
constexpr const char* kJobsVariable = "VT_SWEEP_JOBS";
// A road that has not ended after this long is taken for hung: the child is ended, the run fails.
constexpr unsigned kHangSeconds = 120;

}  // namespace

bool FullSweep() {
  const char* sweep = std::getenv("VT_SWEEP");
  return sweep && std::string(sweep) == "full";
}

std::size_t SweepJobs() {
  if (const char* text = std::getenv(kJobsVariable); text && *text)
    return std::size_t(std::max(1L, std::strtol(text, nullptr, 10)));
  if (!FullSweep()) return 1;
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  return ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? std::size_t(std::max(1, CPU_COUNT(&cpus))) : 1;
}

uint32_t StrideSeed() {
  if (const char* text = std::getenv(kSeedVariable); text && *text)
    return uint32_t(std::strtoul(text, nullptr, 10));
  static const uint32_t drawn = std::random_device{}();
  return drawn;
}

std::vector<int64_t> Stride(int64_t calls, int64_t most, uint32_t shift) {
  std::vector<int64_t> picked;
  if (calls <= most) {
    for (int64_t n = 1; n <= calls; ++n) picked.push_back(n);
  } else if (most <= 1) {
    picked.push_back(1 + int64_t(shift % uint64_t(calls)));
  } else {
    for (int64_t i = 0; i < most; ++i) picked.push_back(1 + i * (calls - 1) / (most - 1));
    // The picks between the first and the last move within their gaps, each staying below the
    // next; of two, the last moves back towards the first.
    for (std::size_t i = 1; i + 1 < picked.size(); ++i) {
      const int64_t gap = picked[i + 1] - picked[i];
      if (gap > 1) picked[i] += int64_t(shift % uint64_t(gap));
    }
    if (picked.size() == 2) picked[1] -= int64_t(shift % uint64_t(picked[1] - picked[0]));
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
  }
  return picked;
}

std::string ChildAsanOptions() {
  std::string asan = "verify_asan_link_order=0";
  if (const char* old = std::getenv("ASAN_OPTIONS"); old && *old) asan = std::string(old) + ":" + asan;
  return asan;
}

std::string ChildPreloadList(const std::string& library) {
  std::string list;
  for (const char* runtime : {"__asan_init", "__tsan_init"}) {
    Dl_info info{};
    void* symbol = ::dlsym(RTLD_DEFAULT, runtime);
    if (symbol && ::dladdr(symbol, &info) && info.dli_fname && std::strstr(info.dli_fname, ".so"))
      list += std::string(info.dli_fname) + " ";
  }
  return list + library;
}

FaultRoad::FaultRoad(std::vector<std::string> args, std::optional<FaultPlan> plan)
    : args_(std::move(args)), plan_(std::move(plan)) {}

FaultRoad::Arming::Arming(FaultRoad& road) : road_(road) {
  if (road.plan_)
    arm_.emplace(*road.plan_);
  else
    arm_.emplace();
  // The power-cut layer, where the child runs under it, watches the road's folder from here on.
  if (auto arm = reinterpret_cast<void (*)()>(::dlsym(RTLD_DEFAULT, "vt_powercut_arm"))) arm();
}

void FaultRoad::Arming::Finish(int result) {
  // A cut planned for the road's end falls here and ends the child.
  if (auto finish = reinterpret_cast<void (*)(int)>(::dlsym(RTLD_DEFAULT, "vt_powercut_finish")))
    finish(result);
}

FaultRoad::Arming::~Arming() {
  road_.counts_ = arm_->Counts();
  road_.fired_ = arm_->Fired();
}

int RunFaultRoadChild(const std::vector<std::string>& args, FaultRoadBody body) {
  ::alarm(kHangSeconds);
  std::optional<FaultPlan> plan;
  if (const char* text = std::getenv(kPlanVariable); text && *text) {
    plan = FaultPlan::Parse(text);
    if (!plan) return 124;
  }
  FaultRoad road(args, plan);
  const int result = body(road);
  if (const char* report = std::getenv(kReportVariable); report && *report) {
    std::string text = "fired " + std::to_string(road.fired()) + "\n";
    for (const auto& [point, calls] : road.counts())
      text += "calls " + point + " " + std::to_string(calls) + "\n";
    if (!WriteFileBytes(report, text)) return 123;
  }
  return result;
}

FaultRun RunFaultRoad(const std::string& road, const std::vector<std::string>& args,
                      const std::optional<FaultPlan>& plan) {
  return RunningFaultRoad(road, args, plan).Wait();
}

RunningFaultRoad::RunningFaultRoad(const std::string& road, const std::vector<std::string>& args,
                                   const std::optional<FaultPlan>& plan) {
  pid_ = SpawnChild(road, args,
                    {{"LD_PRELOAD", ChildPreloadList(PreloadPath())},
                     {kPlanVariable, plan ? plan->Text() : std::string()},
                     {kReportVariable, scratch_ / "report"},
                     {"ASAN_OPTIONS", ChildAsanOptions()}});
}

RunningFaultRoad::~RunningFaultRoad() {
  if (pid_ > 0) Wait();
}

bool RunningFaultRoad::WaitStopped() {
  if (pid_ <= 0 || ended_) return false;
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid_, &status, WUNTRACED);
  } while (waited < 0 && errno == EINTR);
  if (waited != pid_) return false;
  if (WIFSTOPPED(status)) return true;
  ended_ = true;
  status_ = status;
  return false;
}

bool RunningFaultRoad::Continue() { return pid_ > 0 && !ended_ && ::kill(pid_, SIGCONT) == 0; }

FaultRun RunningFaultRoad::Wait() {
  FaultRun run;
  if (pid_ <= 0) return run;
  int status = status_;
  // A child that stops (again) on its way is continued each time.
  while (!ended_) {
    ::kill(pid_, SIGCONT);
    pid_t waited;
    do {
      waited = ::waitpid(pid_, &status, WUNTRACED);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid_) status = -1;
    ended_ = waited != pid_ || !WIFSTOPPED(status);
  }
  pid_ = -1;
  run.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(ReadFileBytes(scratch_ / "report"));
  std::string word;
  while (in >> word) {
    run.reported = true;
    if (word == "fired") {
      in >> run.fired;
    } else if (word == "calls") {
      std::string point;
      int64_t calls = 0;
      in >> point >> calls;
      run.counts[point] = calls;
    }
  }
  return run;
}

std::string FaultStep::Describe() const {
  if (cut) return kind == Kind::Rerun ? "re-run after " + cut->Text() : cut->Text();
  switch (kind) {
    case Kind::Clean:
      return "clean run";
    case Kind::Failed:
      return plan ? plan->Text() : "failed run";
    case Kind::Rerun:
      return "re-run after " + (plan ? plan->Text() : std::string("a failed run"));
  }
  return {};
}

FaultSweep::FaultSweep(std::string road, FaultSweepOptions options)
    : road_(std::move(road)), options_(std::move(options)) {
  if (options_.points.empty()) options_.points = FilePoints();
  if (options_.looks) options_.points.insert(options_.points.end(), LookPoints().begin(), LookPoints().end());
}

std::string FaultSweep::Summary() const {
  std::string text = std::to_string(runsFailed_) + " failed runs over the calls";
  for (const auto& [point, calls] : cleanCounts_) text += " " + point + "=" + std::to_string(calls);
  return text;
}

std::optional<FaultPlan> FaultSweep::WithStanding(const std::optional<FaultPlan>& plan) const {
  if (!options_.standing) return plan;
  if (!plan) return options_.standing;
  FaultPlan with = *plan;
  std::vector<FaultPlan> standing = options_.standing->also;
  standing.insert(standing.begin(), *options_.standing);
  standing.front().also.clear();
  for (const FaultPlan& one : standing) {
    const auto named = [&](const FaultPlan& p) { return p.point == one.point; };
    if (!named(with) && std::none_of(with.also.begin(), with.also.end(), named)) with.also.push_back(one);
  }
  return with;
}

std::vector<FaultPlan> FaultSweep::Plans(const std::map<std::string, int64_t>& counts) const {
  if (const char* text = std::getenv(kPlanVariable); text && *text) {
    auto plan = FaultPlan::Parse(text);
    EXPECT_TRUE(plan) << kPlanVariable << "=" << text << " is no plan";
    return plan ? std::vector<FaultPlan>{*plan} : std::vector<FaultPlan>{};
  }
  const bool full = FullSweep();
  const uint32_t seed = StrideSeed();
  // The stride fails each picked call one way, the ways in turn from a seeded start, so that every
  // way meets every point over the runs while each run stays short.
  std::size_t way = (uint64_t(seed) * 2654435761u) >> 11;  // apart from the shift the seed gives
  std::vector<FaultPlan> plans;
  for (const auto& point : options_.points) {
    const auto it = counts.find(point);
    if (it == counts.end()) continue;
    // A point the file system fails in every run is no point to sweep.
    if (const auto standing = WithStanding(std::nullopt);
        standing &&
        (standing->point == point || std::any_of(standing->also.begin(), standing->also.end(),
                                                 [&](const FaultPlan& p) { return p.point == point; })))
      continue;
    const auto dense = options_.callsOf.find(point);
    const bool denser = dense != options_.callsOf.end();
    const int64_t most = full ? INT64_MAX : denser ? dense->second : options_.callsPerPoint;
    const auto& errors = ErrorsFor(point);
    std::size_t turn = 0;
    const bool cutShort = options_.shortTransfers && HasShortTransfer(point);
    const auto picked = Stride(it->second, most, full || denser ? 0 : seed);
    for (std::size_t i = 0; i < picked.size(); ++i) {
      FaultPlan plan;
      plan.point = point;
      plan.nth = picked[i];
      FaultPlan cut = plan;
      cut.shortTransfer = true;
      if (!full && !denser) {
        // Once, from there on, or cut short: the next of the ways this point has.
        const std::size_t ways = 1 + options_.persistent + cutShort;
        const std::size_t pick = way++ % ways;
        if (pick == 0 || (pick == 1 && options_.persistent)) {
          plan.timing = pick == 0 ? FaultTiming::Nth : FaultTiming::FromNth;
          plan.error = errors[(seed + turn++) % errors.size()];
          plans.push_back(plan);
        } else {
          plans.push_back(cut);
        }
        continue;
      }
      plan.error = errors[turn++ % errors.size()];
      plans.push_back(plan);
      // From there on: every call where the sweep is full, else every other picked call (the
      // first among them), as a persistent fault mostly ends a road the same way wherever it starts.
      if (options_.persistent && (full || i % 2 == 0)) {
        plan.timing = FaultTiming::FromNth;
        plan.error = errors[turn++ % errors.size()];
        plans.push_back(plan);
      }
      if (cutShort && (full || i % 2 == 1 || picked.size() == 1)) plans.push_back(cut);
    }
  }
  return plans;
}

bool SweepFolders::RunClean(const std::string& road, const FaultSweep::Prepare& prepare,
                            const FaultSweep::Check& check, const RunRoad& run) {
  if (base_.path().empty()) {
    ADD_FAILURE() << road << ": no folder for the sweep";
    return false;
  }
  clean_.folder = clean_.cleanFolder = base_ / "clean";
  if (!vt::CreateFolder(clean_.folder)) {
    ADD_FAILURE() << road << ": cannot make " << clean_.folder;
    return false;
  }
  clean_.road = road;
  clean_.run = run(prepare(clean_.folder), clean_.folder);
  if (!clean_.run.reported) {
    ADD_FAILURE() << road << ": the clean run did not end (exit " << clean_.run.exitCode << ")";
    return false;
  }
  clean_.clean = &clean_.run;
  check(clean_);
  return true;
}

bool SweepFolders::NextStep(const std::string& prefix, const FaultSweep::Prepare& prepare, FaultStep& step,
                            std::vector<std::string>& args) {
  step.kind = FaultStep::Kind::Failed;
  step.road = clean_.road;
  step.folder = base_ / (prefix + std::to_string(++number_));
  step.cleanFolder = clean_.folder;
  step.clean = &clean_.run;
  if (!vt::CreateFolder(step.folder)) {
    ADD_FAILURE() << "cannot make " << step.folder;
    return false;
  }
  args = prepare(step.folder);
  return true;
}

int AnswerFixture(const std::vector<std::string>& childArgs, const std::vector<std::string>& roadArgs) {
  std::string text;
  for (const std::string& arg : roadArgs) text += arg + "\n";
  const bool made = !testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed();
  return made && !childArgs.empty() && WriteFileBytes(childArgs.back(), text) ? 0 : 1;
}

namespace {

// Makes a fixture in folder through the child body; the road's arguments it answered, none when it
// failed.
std::vector<std::string> MakeFixtureInChild(const FaultSweep::FixtureChild& fixture,
                                            const std::string& folder) {
  TempFolder scratch;
  const std::string answer = scratch / "arguments";
  std::vector<std::string> args{folder};
  args.insert(args.end(), fixture.args.begin(), fixture.args.end());
  args.push_back(answer);
  if (WaitChild(SpawnChild(fixture.body, args)) != 0) return {};
  std::vector<std::string> roadArgs;
  std::istringstream lines(ReadFileBytes(answer));
  for (std::string line; std::getline(lines, line);) roadArgs.push_back(line);
  return roadArgs;
}

}  // namespace

void FaultSweep::Run(const Prepare& prepare, const Check& check) { Sweep(prepare, nullptr, check); }

void FaultSweep::Run(const FixtureChild& fixture, const Check& check) {
  const Prepare inChild = [&fixture](const std::string& folder) {
    std::vector<std::string> args = MakeFixtureInChild(fixture, folder);
    EXPECT_FALSE(args.empty()) << fixture.body << " made no fixture in " << folder;
    return args;
  };
  Sweep(nullptr, inChild, check);
}

void FaultSweep::Sweep(const Prepare& prepare, const Prepare& prepareAside, const Check& check) {
  SweepFolders folders;
  const Prepare onThisThread =
      prepare ? prepare : [](const std::string&) { return std::vector<std::string>{}; };
  if (!folders.RunClean(road_, prepare ? prepare : prepareAside, check,
                        [&](const std::vector<std::string>& args, const std::string&) {
                          return RunFaultRoad(road_, args, WithStanding(std::nullopt));
                        }))
    return;
  cleanCounts_ = folders.clean().counts;
  if (!FullSweep())
    std::printf("%s: stride seed %u (%s=%u makes the same plans)\n", road_.c_str(), unsigned(StrideSeed()),
                kSeedVariable, unsigned(StrideSeed()));

  runsFailed_ = 0;
  // The plans on their way, oldest first: each one's failed run, then, once that was checked, its
  // re-run. The runs go on in their children while this thread prepares the next plans' fixtures (or
  // each failed run's job makes its fixture aside first, and answers the road's arguments with the
  // run: none when no fixture was made) and checks what the runs left; the checks see each plan's
  // steps in their order. With one job this is one plan after the other.
  struct OnTheWay {
    FaultStep failed;
    std::vector<std::string> args;
    std::future<std::pair<std::vector<std::string>, FaultRun>> run;
    bool rerunning = false;
  };
  // A failed run (one with a plan of the sweep's) starts on a fixture of its own; a re-run, armed
  // with the standing plans alone, on what its failed run left.
  const auto start = [this, &prepareAside](const std::string& folder, const std::vector<std::string>& given,
                                           const std::optional<FaultPlan>& plan) {
    return std::async(std::launch::async, [this, &prepareAside, folder, given, plan] {
      std::vector<std::string> args = prepareAside && plan ? prepareAside(folder) : given;
      FaultRun run;
      if (!prepareAside || !args.empty())
        run = RunFaultRoad(road_, args, plan ? plan : WithStanding(std::nullopt));
      return std::make_pair(std::move(args), std::move(run));
    });
  };
  const std::vector<FaultPlan> plans = Plans(cleanCounts_);
  const std::size_t jobs = SweepJobs();
  std::deque<OnTheWay> onTheWay;
  for (std::size_t next = 0; next < plans.size() || !onTheWay.empty();) {
    while (onTheWay.size() < jobs && next < plans.size()) {
      OnTheWay plan;
      plan.failed.plan = WithStanding(plans[next++]);
      SCOPED_TRACE(road_ + " with " + plan.failed.plan->Text());
      if (!folders.NextStep("run-", onThisThread, plan.failed, plan.args)) return;
      plan.run = start(plan.failed.folder, plan.args, plan.failed.plan);
      onTheWay.push_back(std::move(plan));
    }
    OnTheWay plan = std::move(onTheWay.front());
    onTheWay.pop_front();
    const std::string text = plan.failed.plan->Text();
    SCOPED_TRACE(road_ + " with " + text + " (by hand: VT_FAULT='" + text + "')");
    if (!plan.rerunning) {
      std::tie(plan.args, plan.failed.run) = plan.run.get();
      if (prepareAside && plan.args.empty()) return;  // told by prepareAside
      ++runsFailed_;
      EXPECT_TRUE(plan.failed.run.reported)
          << "the road crashed or hung (exit " << plan.failed.run.exitCode << ")";
      check(plan.failed);
      plan.run = start(plan.failed.folder, plan.args, std::nullopt);
      plan.rerunning = true;
      onTheWay.push_back(std::move(plan));
    } else {
      FaultStep rerun = plan.failed;
      rerun.kind = FaultStep::Kind::Rerun;
      rerun.run = plan.run.get().second;
      EXPECT_TRUE(rerun.run.reported) << "the re-run crashed or hung (exit " << rerun.run.exitCode << ")";
      EXPECT_EQ(rerun.run.exitCode, folders.clean().exitCode)
          << "the re-run ended otherwise than a clean run";
      check(rerun);
      vt::RemoveTree(plan.failed.folder);
    }
    // The runs still on their way end first (their futures wait for them), then their folders go.
    if (testing::Test::HasFatalFailure()) return;
  }
}

std::map<std::string, std::string> SnapshotFolder(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    const std::string relative = pending.back();
    pending.pop_back();
    std::vector<vt::FolderEntry> entries;
    vt::ListFolder(relative.empty() ? folder : folder + "/" + relative, entries);
    for (const auto& entry : entries) {
      const std::string path = relative.empty() ? entry.name : relative + "/" + entry.name;
      if (entry.isFolder) {
        files[path + "/"] = std::string();
        pending.push_back(path);
      } else {
        files[path] = ReadFileBytes(folder + "/" + path);
      }
    }
  }
  return files;
}

std::vector<std::string> DamagedDatabases(const std::string& folder) {
  std::vector<std::string> damaged;
  static const std::string kEngine("SQLite format 3\0", 16);
  static const std::string kOurs("_MRVN_DATA_FILE\0", 16);
  for (const auto& [path, bytes] : SnapshotFolder(folder)) {
    if (bytes.compare(0, kEngine.size(), kEngine) != 0 && bytes.compare(0, kOurs.size(), kOurs) != 0)
      continue;
    sqlite3* db = nullptr;
    std::string answer;
    if (sqlite3_open_v2((folder + "/" + path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      answer = "cannot be opened";
    } else {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK) {
        answer = sqlite3_errmsg(db);
      } else {
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
          if (text && std::string(text) != "ok") answer += std::string(text) + "; ";
        }
        // A check that cannot even run (a page it must read is malformed) found damage too.
        if (rc != SQLITE_DONE) answer += std::string(sqlite3_errmsg(db)) + "; ";
        sqlite3_finalize(statement);
      }
    }
    sqlite3_close(db);
    if (!answer.empty()) damaged.push_back(path + ": " + answer);
  }
  return damaged;
}

std::vector<std::string> NewPaths(const std::map<std::string, std::string>& before,
                                  const std::map<std::string, std::string>& after) {
  std::vector<std::string> added;
  for (const auto& [path, bytes] : after)
    if (!before.count(path)) added.push_back(path);
  return added;
}

}  // namespace vt_test
