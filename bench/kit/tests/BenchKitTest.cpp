// The benchmark kit: every run has a private runtime folder of its own, so that a named mutex one
// run holds (every benchmark names its storage "Bench") never makes another run wait for it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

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
