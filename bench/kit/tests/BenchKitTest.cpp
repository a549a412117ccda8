// The benchmark kit: every run has a private runtime folder of its own, so that a named mutex one
// run holds (every benchmark names its storage "Bench") never makes another run wait for it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "bench/kit/BenchKit.h"
#include "platform/base/NamedMutex.h"
#include "testing/ChildProcess.h"

namespace {

// The name of a benchmark's storage lock.
constexpr const char* kLockName = "_VANTRL_DS_Bench_MTX_";

// Another run, started by this one: it inherits this run's environment.
VT_TEST_CHILD(BenchRunTakesTheStorageLock) {
  vt::NamedMutex mutex;
  if (!mutex.Create(kLockName)) return 2;
  if (mutex.Lock(0) != vt::NamedMutex::WaitResult::Acquired) return 1;
  mutex.Unlock();
  return 0;
}

TEST(BenchKit, EachRunTakesItsLocksInAPrivateRuntimeFolderOfItsOwn) {
  // The kit is linked as the benchmarks link it.
  EXPECT_GE(vt::bench::SecondsSince(std::chrono::steady_clock::now()), 0);
  const char* runtime = ::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtime, nullptr);
  EXPECT_NE(std::string(runtime).find("bench-runtime-"), std::string::npos) << runtime;
  struct stat st {};
  ASSERT_EQ(::stat(runtime, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  vt::NamedMutex mutex;
  ASSERT_TRUE(mutex.Create(kLockName));
  ASSERT_EQ(mutex.Lock(0), vt::NamedMutex::WaitResult::Acquired);
  const pid_t child = vt_test::SpawnChild("BenchRunTakesTheStorageLock");
  ASSERT_GT(child, 0);
  EXPECT_EQ(vt_test::WaitChild(child), 0) << "a second run waited for the first one's lock";
  mutex.Unlock();
}

}  // namespace

// A step's counts are the difference of two readings: a counter the kernel does not give stays
// "not given" (never a negative or made-up count), and the kernel time of this thread grows with
// work the kernel does for it (first touches of fresh memory).
TEST(BenchKit, ThreadCountsOfAStepAreTheDifferenceOfTwoReadings) {
  vt::bench::ThreadCounts given{1000, 3000, 0.5}, earlier{400, 1000, 0.25};
  const vt::bench::ThreadCounts step = given - earlier;
  EXPECT_EQ(step.instructions, 600);
  EXPECT_EQ(step.cycles, 2000);
  EXPECT_DOUBLE_EQ(step.kernelSeconds, 0.25);
  for (const auto& [a, b] : {std::pair{vt::bench::ThreadCounts{-1, -1, 0}, earlier},
                             std::pair{given, vt::bench::ThreadCounts{-1, -1, 0}}}) {
    const vt::bench::ThreadCounts d = a - b;
    EXPECT_EQ(d.instructions, -1);
    EXPECT_EQ(d.cycles, -1);
  }

  const vt::bench::ThreadCounts before = vt::bench::CountThread();
  // 64 MiB touched page by page: tens of thousands of first-touch faults, served in the kernel.
  const size_t bytes = size_t(64) << 20;
  std::unique_ptr<char[]> memory(new char[bytes]);
  for (size_t i = 0; i < bytes; i += 4096) memory[i] = char(i);
  volatile char sink = memory[bytes / 2];
  (void)sink;
  const vt::bench::ThreadCounts after = vt::bench::CountThread() - before;
  EXPECT_GT(after.kernelSeconds, 0);
  if (after.instructions >= 0) {
    EXPECT_GT(after.instructions, int64_t(bytes / 4096));
  }
}
