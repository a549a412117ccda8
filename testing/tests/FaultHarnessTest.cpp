// The failure-injection harness itself: plans as text, a plan fails exactly the calls it names (the
// Nth, every one from the Nth on, a seeded share, cut short) with its errno, our own points fail like
// the preload's, a clean run counts the calls, and a sweep runs every plan with its re-run.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/base/FileSystem.h"
#include "testing/FaultSweep.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace {

using vt_test::FaultPlan;
using vt_test::FaultTiming;

// Four writes of 100 bytes, each to its own file, then one folder made; the outcome of each call is
// written (unarmed) to the folder's "outcome": "100 100 -1:ENOSPC 100 mkdir:ok".
VT_FAULT_ROAD(HarnessWrites) {
  const std::string folder = road.args()[0];
  std::string outcome;
  road.Run([&] {
    for (int i = 0; i < 4; ++i) {
      const int fd = ::open((folder + "/f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      char bytes[100] = {};
      const ssize_t n = fd < 0 ? -2 : ::write(fd, bytes, sizeof bytes);
      const int error = errno;
      outcome += n == -1 ? "-1:" + vt_test::ErrorName(error) + " " : std::to_string(n) + " ";
      if (fd >= 0) ::close(fd);
    }
    const bool made = vt::CreateFolder(folder + "/made");
    outcome += made ? "mkdir:ok" : "mkdir:" + vt_test::ErrorName(errno);
    vt::PathExistence(folder + "/made");  // one look, counted
    return 0;
  });
  return vt_test::WriteFileBytes(folder + "/outcome", outcome) ? 0 : 1;
}

// A locked file closed, then a folder's stream closed; the answer of each close and what became of
// what it closed are written (unarmed) to the folder's "outcome": "close:ok unlocked closedir:ok
// released" (another descriptor of the file takes its lock at once; the stream's descriptor is
// gone).
VT_FAULT_ROAD(HarnessCloses) {
  const std::string folder = road.args()[0];
  const std::string locked = folder + "/locked";
  std::string outcome;
  road.Run([&] {
    auto answer = [](int result) { return result == 0 ? std::string("ok") : vt_test::ErrorName(errno); };
    const int fd = ::open(locked.c_str(), O_RDWR | O_CREAT, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 1;
    outcome += "close:" + answer(::close(fd));
    const int other = ::open(locked.c_str(), O_RDONLY);
    outcome += ::flock(other, LOCK_EX | LOCK_NB) == 0 ? " unlocked" : " locked";
    ::close(other);
    DIR* stream = ::opendir(folder.c_str());
    if (!stream) return 1;
    const int streamFd = ::dirfd(stream);
    outcome += " closedir:" + answer(::closedir(stream));
    outcome += ::fcntl(streamFd, F_GETFD) == -1 && errno == EBADF ? " released" : " open";
    return 0;
  });
  return vt_test::WriteFileBytes(folder + "/outcome", outcome) ? 0 : 1;
}

// Each run appends a line to the folder's "runs". A failed run (the child has a plan) also leaves
// "arrived-<its folder>" beside its folder and waits, half a minute at most, for another failed run
// to arrive there too; its folder's "outcome" then says "together" or "alone".
VT_FAULT_ROAD(HarnessTogether) {
  const std::string folder = road.args()[0];
  const std::string parent = folder.substr(0, folder.rfind('/'));
  road.Run([&] { return vt::CreateFolder(folder + "/made") ? 0 : 1; });
  const std::string runs = vt_test::ReadFileBytes(folder + "/runs") + "run\n";
  if (!vt_test::WriteFileBytes(folder + "/runs", runs)) return 1;
  const char* plan = std::getenv("VT_FAULT");
  if (!plan || !*plan) return 0;
  vt_test::WriteFileBytes(parent + "/arrived-" + folder.substr(parent.size() + 1), "");
  for (int look = 0; look < 3000; ++look) {
    std::vector<vt::FolderEntry> entries;
    vt::ListFolder(parent, entries);
    const auto arrived = std::count_if(entries.begin(), entries.end(), [](const vt::FolderEntry& e) {
      return e.name.rfind("arrived-", 0) == 0;
    });
    if (arrived >= 2) return vt_test::WriteFileBytes(folder + "/outcome", "together") ? 0 : 1;
    ::usleep(10000);
  }
  return vt_test::WriteFileBytes(folder + "/outcome", "alone") ? 0 : 1;
}

TEST(FaultPlanText, ReadsWhatItWrites) {
  struct Case {
    const char* text;
    FaultTiming timing;
    int64_t nth;
    int error;
    bool cut;
    bool kill = false;
    bool stop = false;
  };
  const Case cases[] = {
      {"posix/io/rw/pwrite@3:ENOSPC", FaultTiming::Nth, 3, ENOSPC, false},
      {"posix/io/sync/fsync@2+:EIO", FaultTiming::FromNth, 2, EIO, false},
      {"posix/io/oc/open@1:EMFILE", FaultTiming::Nth, 1, EMFILE, false},
      {"vt/base/renameat2@4:EROFS", FaultTiming::Nth, 4, EROFS, false},
      {"posix/io/rw/read@7:short", FaultTiming::Nth, 7, EIO, true},
      {"posix/io/rw/read%0.25/7:EACCES", FaultTiming::Random, 1, EACCES, false},
      {"vt/base/renameat2@1:kill", FaultTiming::Nth, 1, EIO, false, true},
      {"posix/io/rw/write@2:stop", FaultTiming::Nth, 2, EIO, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto plan = FaultPlan::Parse(c.text);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->timing, c.timing);
    EXPECT_EQ(plan->nth, c.nth);
    EXPECT_EQ(plan->error, c.error);
    EXPECT_EQ(plan->shortTransfer, c.cut);
    EXPECT_EQ(plan->kill, c.kill);
    EXPECT_EQ(plan->stop, c.stop);
    EXPECT_EQ(plan->Text(), c.text);
  }
  // Plans of several points in one run, each as it is written alone.
  const char* several = "posix/io/rw/write@2:ENOSPC,vt/base/mkdir@1+:EROFS,posix/io/rw/read@3:short";
  const auto both = FaultPlan::Parse(several);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->Text(), several);
  ASSERT_EQ(both->also.size(), 2u);
  EXPECT_EQ(both->point, "posix/io/rw/write");
  EXPECT_EQ(both->also[0].point, "vt/base/mkdir");
  EXPECT_EQ(both->also[0].timing, FaultTiming::FromNth);
  EXPECT_EQ(both->also[0].error, EROFS);
  EXPECT_TRUE(both->also[1].shortTransfer);
  const auto random = FaultPlan::Parse("posix/io/rw/read%0.25/7:EIO");
  EXPECT_DOUBLE_EQ(random->probability, 0.25);
  EXPECT_EQ(random->seed, 7u);
  for (const char* bad :
       {"", "posix/io/rw/write", "posix/io/rw/write@0:EIO", "posix/io/rw/write@x:EIO", "@3:EIO",
        "posix/io/rw/write@3:", "posix/io/rw/write@3:ENOTANERROR", "posix/io/sync/fsync@1:short",
        "posix/io/rw/read%2/1:EIO", "posix/io/rw/read%0.5:EIO", "posix/io/rw/write@1:EIO,",
        ",posix/io/rw/write@1:EIO", "posix/io/rw/write@1:EIO,posix/io/rw/write@2+:ENOSPC"})
    EXPECT_FALSE(FaultPlan::Parse(bad)) << bad;
}

// What one plan does to the road's four writes and its folder.
TEST(FaultArm, FailsExactlyThePlannedCallsWithTheirError) {
  VT_REQUIRE_FAULTS();
  struct Case {
    const char* plan;
    const char* outcome;  // a short write is shown as "short"
    int64_t fired;
  };
  const Case cases[] = {
      {"", "100 100 100 100 mkdir:ok", 0},
      {"posix/io/rw/write@2:ENOSPC", "100 -1:ENOSPC 100 100 mkdir:ok", 1},
      {"posix/io/rw/write@3+:EIO", "100 100 -1:EIO -1:EIO mkdir:ok", 2},
      {"posix/io/rw/write%1/3:EROFS", "-1:EROFS -1:EROFS -1:EROFS -1:EROFS mkdir:ok", 4},
      {"posix/io/rw/write%0/3:EIO", "100 100 100 100 mkdir:ok", 0},
      {"posix/io/oc/open@4:EMFILE", "100 100 100 -2 mkdir:ok", 1},
      {"posix/io/rw/write@9:EIO", "100 100 100 100 mkdir:ok", 0},
      {"vt/base/mkdir@1:EROFS", "100 100 100 100 mkdir:EROFS", 1},
      {"posix/io/rw/write@1:short", "short 100 100 100 mkdir:ok", 1},
      {"posix/io/rw/write@2:ENOSPC,vt/base/mkdir@1:EROFS,posix/io/oc/open@4:EMFILE",
       "100 -1:ENOSPC 100 -2 mkdir:EROFS", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plan);
    vt_test::TempFolder folder;
    std::optional<FaultPlan> plan;
    if (*c.plan) plan = FaultPlan::Parse(c.plan);
    const auto run = vt_test::RunFaultRoad("HarnessWrites", {folder.path()}, plan);
    ASSERT_TRUE(run.reported);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.fired, c.fired);
    std::string outcome = vt_test::ReadFileBytes(folder / "outcome");
    // The Nth call cut short moves 100 - N bytes, in every run.
    if (std::strncmp(c.outcome, "short", 5) == 0) {
      EXPECT_EQ(std::atoi(outcome.c_str()), 99);
      outcome = "short" + outcome.substr(outcome.find(' '));
    }
    EXPECT_EQ(outcome, c.outcome);
  }
}

// A stop holds the road before the planned call, while the test looks at what it did so far; the
// call is made, unfailed, once the road is continued.
TEST(FaultArm, AStopHoldsTheRoadBeforeThePlannedCallUntilItIsContinued) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder folder;
  vt_test::RunningFaultRoad road("HarnessWrites", {folder.path()},
                                 FaultPlan::Parse("posix/io/rw/write@2:stop"));
  ASSERT_TRUE(road.WaitStopped());
  EXPECT_EQ(vt_test::ReadFileBytes(folder / "f0").size(), 100u);
  EXPECT_TRUE(vt::FileExists(folder / "f1"));
  EXPECT_EQ(vt_test::ReadFileBytes(folder / "f1").size(), 0u);
  ASSERT_TRUE(road.Continue());
  const vt_test::FaultRun run = road.Wait();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.fired, 1);
  EXPECT_EQ(vt_test::ReadFileBytes(folder / "outcome"), "100 100 100 100 mkdir:ok");
}

// A failed close lets its descriptor go, as the kernel's does, and so every lock taken through it;
// a failed closedir frees its stream. A descriptor kept open by a failure no disk can cause kept a
// lock for ever, and the writer that waited for it hung.
TEST(FaultArm, AFailedCloseLetsTheDescriptorGo) {
  VT_REQUIRE_FAULTS();
  struct Case {
    const char* plan;
    const char* outcome;
    int64_t fired;
  };
  const Case cases[] = {
      {"", "close:ok unlocked closedir:ok released", 0},
      {"posix/io/oc/close@1:EIO", "close:EIO unlocked closedir:ok released", 1},
      {"posix/io/oc/close@1+:EINTR", "close:EINTR unlocked closedir:ok released", 2},
      {"posix/io/dir/closedir@1:EIO", "close:ok unlocked closedir:EIO released", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plan);
    vt_test::TempFolder folder;
    const auto run = vt_test::RunFaultRoad("HarnessCloses", {folder.path()},
                                           *c.plan ? FaultPlan::Parse(c.plan) : std::nullopt);
    ASSERT_TRUE(run.reported);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.fired, c.fired);
    // Each call counted once: through these wrappers, not again through libfiu's.
    EXPECT_EQ(run.counts.at("posix/io/oc/close"), 2);
    EXPECT_EQ(run.counts.at("posix/io/dir/closedir"), 1);
    EXPECT_EQ(vt_test::ReadFileBytes(folder / "outcome"), c.outcome);
  }
}

TEST(FaultArm, CleanRunCountsEveryPointsCalls) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder folder;
  const auto run = vt_test::RunFaultRoad("HarnessWrites", {folder.path()}, std::nullopt);
  ASSERT_TRUE(run.reported);
  EXPECT_EQ(run.counts.at("posix/io/oc/open"), 4);
  EXPECT_EQ(run.counts.at("posix/io/rw/write"), 4);
  EXPECT_EQ(run.counts.at("posix/io/oc/close"), 4);
  EXPECT_EQ(run.counts.at("vt/base/mkdir"), 1);
  // The looks are counted too: a sweep plans only the points its clean run saw called.
  EXPECT_EQ(run.counts.count("vt/base/stat"), 1u);
  EXPECT_FALSE(run.counts.count("posix/io/rw/write/reduce"));
}

// A cut is as long in every run and never moves every byte: the preload's own pick (from a clock
// seed) moved all of them now and then, so a sweep's short plan failed nothing and went untold.
TEST(FaultArm, ACutShortCallMovesTheSameFewerBytesInEveryRun) {
  VT_REQUIRE_FAULTS();
  for (int run = 0; run < 10; ++run) {
    vt_test::TempFolder folder;
    const auto cut = vt_test::RunFaultRoad("HarnessWrites", {folder.path()},
                                           FaultPlan::Parse("posix/io/rw/write@2+:short"));
    ASSERT_TRUE(cut.reported);
    EXPECT_EQ(vt_test::ReadFileBytes(folder / "outcome"), "100 98 97 96 mkdir:ok") << "run " << run;
  }
}

TEST(FaultSweep, RunsEveryPlanWithItsRerun) {
  VT_REQUIRE_FAULTS();
  // The counts below are the stride's, whatever sweep the whole run was asked for.
  vt_test::ScopedEnv strided("VT_SWEEP", std::nullopt);
  vt_test::ScopedEnv noPlan("VT_FAULT", std::nullopt);
  vt_test::ScopedEnv seed("VT_SWEEP_SEED", "0");
  vt_test::FaultSweep sweep("HarnessWrites", {{"posix/io/rw/write", "vt/base/mkdir"}, 4, true, true});
  int clean = 0, failed = 0, reruns = 0, told = 0;
  sweep.Run([](const std::string& folder) { return std::vector<std::string>{folder}; },
            [&](const vt_test::FaultStep& step) {
              const std::string outcome = vt_test::ReadFileBytes(step.folder + "/outcome");
              switch (step.kind) {
                case vt_test::FaultStep::Kind::Clean:
                  ++clean;
                  break;
                case vt_test::FaultStep::Kind::Failed:
                  ++failed;
                  told += step.run.fired > 0 && outcome != "100 100 100 100 mkdir:ok";
                  break;
                case vt_test::FaultStep::Kind::Rerun:
                  ++reruns;
                  EXPECT_EQ(outcome, "100 100 100 100 mkdir:ok");
                  break;
              }
            });
  // write: four calls, the 1st failed once, the 2nd from there on, the 3rd cut short and the 4th
  // once; mkdir: its one call once (the ways go on in turn).
  EXPECT_EQ(clean, 1);
  EXPECT_EQ(failed, 4 + 1);
  EXPECT_EQ(reruns, failed);
  EXPECT_EQ(told, failed);
  EXPECT_EQ(sweep.RunsFailed(), failed);
  EXPECT_EQ(sweep.CleanCounts().at("posix/io/rw/write"), 4);
}

// The full sweep runs its plans side by side (thousands of runs one after the other took the better
// part of an hour): two jobs, two plans, whose failed runs meet. Each step is still checked in its
// order: the failed run's folder before its re-run touched it.
TEST(FaultSweep, RunsPlansSideBySideAndChecksEachStepInItsOrder) {
  VT_REQUIRE_FAULTS();
  vt_test::ScopedEnv full("VT_SWEEP", "full");
  vt_test::ScopedEnv jobs("VT_SWEEP_JOBS", "2");
  vt_test::ScopedEnv noPlan("VT_FAULT", std::nullopt);
  vt_test::FaultSweep sweep("HarnessTogether", {{"vt/base/mkdir"}, 4, true, false});
  std::map<std::string, std::vector<std::string>> seen;  // each folder's steps, in the order checked
  sweep.Run([](const std::string& folder) { return std::vector<std::string>{folder}; },
            [&](const vt_test::FaultStep& step) {
              const std::string runs = vt_test::ReadFileBytes(step.folder + "/runs");
              const std::string outcome = vt_test::ReadFileBytes(step.folder + "/outcome");
              switch (step.kind) {
                case vt_test::FaultStep::Kind::Clean:
                  break;
                case vt_test::FaultStep::Kind::Failed:
                  EXPECT_EQ(runs, "run\n") << step.Describe();
                  EXPECT_EQ(outcome, "together") << step.Describe();
                  seen[step.folder].push_back("failed");
                  break;
                case vt_test::FaultStep::Kind::Rerun:
                  EXPECT_EQ(runs, "run\nrun\n") << step.Describe();
                  seen[step.folder].push_back("re-run");
                  break;
              }
            });
  // mkdir's one call, once and from there on.
  EXPECT_EQ(sweep.RunsFailed(), 2);
  ASSERT_EQ(seen.size(), 2u);
  for (const auto& [folder, steps] : seen) EXPECT_EQ(steps, (std::vector<std::string>{"failed", "re-run"}));
}

// A point named in callsOf is failed at that many of its calls, the others at callsPerPoint.
TEST(FaultSweep, DenserPointsGetMorePlans) {
  vt_test::ScopedEnv strided("VT_SWEEP", std::nullopt);
  vt_test::ScopedEnv noPlan("VT_FAULT", std::nullopt);
  vt_test::ScopedEnv seed("VT_SWEEP_SEED", "0");
  vt_test::FaultSweepOptions options{{"posix/io/rw/write", "posix/io/sync/fsync"}, 1, false, false};
  options.callsOf = {{"posix/io/sync/fsync", 8}};
  const auto plans = vt_test::FaultSweep("HarnessWrites", options)
                         .Plans({{"posix/io/rw/write", 6}, {"posix/io/sync/fsync", 6}});
  std::vector<std::string> texts;
  for (const auto& plan : plans) texts.push_back(plan.Text());
  EXPECT_EQ(texts, (std::vector<std::string>{"posix/io/rw/write@1:ENOSPC", "posix/io/sync/fsync@1:ENOSPC",
                                             "posix/io/sync/fsync@2:EIO", "posix/io/sync/fsync@3:ENOSPC",
                                             "posix/io/sync/fsync@4:EIO", "posix/io/sync/fsync@5:ENOSPC",
                                             "posix/io/sync/fsync@6:EIO"}));
}

// Each run's stride visits every point; its seed moves the picked calls and the ways they fail, so
// that runs with other seeds reach every call every way. The full sweep fails every call every way.
TEST(FaultSweep, TheStrideMovesWithItsSeedAndTheFullSweepMissesNothing) {
  vt_test::ScopedEnv noPlan("VT_FAULT", std::nullopt);
  const vt_test::FaultSweepOptions options{{"posix/io/rw/write", "vt/base/mkdir"}, 2, true, true};
  const std::map<std::string, int64_t> counts = {{"posix/io/rw/write", 7}, {"vt/base/mkdir", 1}};
  const auto plansOf = [&] {
    std::set<std::string> texts;
    for (const auto& plan : vt_test::FaultSweep("HarnessWrites", options).Plans(counts)) {
      const std::string text = plan.Text();  // the errno a plan carries turns on its own
      texts.insert(plan.shortTransfer ? text : text.substr(0, text.rfind(':')));
    }
    return texts;
  };
  std::set<std::string> everyWay = {"vt/base/mkdir@1", "vt/base/mkdir@1+"};
  for (int n = 1; n <= 7; ++n)
    for (const char* way : {"", "+", ":short"})
      everyWay.insert("posix/io/rw/write@" + std::to_string(n) + way);
  {
    vt_test::ScopedEnv strided("VT_SWEEP", std::nullopt);
    std::set<std::string> reached;
    for (int seed = 0; seed < 200; ++seed) {
      vt_test::ScopedEnv seeded("VT_SWEEP_SEED", std::to_string(seed));
      const auto plans = plansOf();
      // The write's first call and one other, and mkdir's one call.
      EXPECT_EQ(plans.size(), 3u) << "seed " << seed;
      EXPECT_TRUE(plans.count("vt/base/mkdir@1") || plans.count("vt/base/mkdir@1+")) << "seed " << seed;
      reached.insert(plans.begin(), plans.end());
    }
    EXPECT_EQ(reached, everyWay);
  }
  vt_test::ScopedEnv full("VT_SWEEP", "full");
  EXPECT_EQ(plansOf(), everyWay);
}

TEST(FaultChecks, FindDamagedDatabasesAndLeftovers) {
  vt_test::TempFolder folder;
  const auto before = vt_test::SnapshotFolder(folder.path());
  vt_test::WriteFileBytes(folder / "a.txt", "x");
  ASSERT_TRUE(vt::CreateFolder(folder / "sub"));
  vt_test::WriteFileBytes(folder / "sub/b.txt", "y");
  EXPECT_EQ(vt_test::NewPaths(before, vt_test::SnapshotFolder(folder.path())),
            (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt"}));
  // A database whose page of a table was overwritten fails the check.
  const std::string db = folder / "d.db";
  {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle,
                           "PRAGMA page_size=1024; CREATE TABLE t(a); CREATE INDEX ti ON t(a);"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200)"
                           " INSERT INTO t SELECT hex(randomblob(20)) FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(handle);
  }
  EXPECT_TRUE(vt_test::DamagedDatabases(folder.path()).empty());
  vt_test::PatchBytes(db, 3 * 1024 + 8, std::string(200, '\x55'));
  EXPECT_EQ(vt_test::DamagedDatabases(folder.path()).size(), 1u);
  // One whose first page is malformed, so that the check itself stops without a row.
  const std::string first = folder / "e.db";
  {
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(first.c_str(), &handle), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle, "CREATE TABLE t(a); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(handle);
  }
  vt_test::PatchBytes(first, 100, "\x42");
  const auto damaged = vt_test::DamagedDatabases(folder.path());
  ASSERT_EQ(damaged.size(), 2u);
  EXPECT_EQ(damaged[1].rfind("e.db: ", 0), 0u) << damaged[1];
}

}  // namespace
