// Worker threads: start, running state, joining with a time-out, and thread identities.
#include "platform/base/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// One object through its whole life: an empty body is refused, a body held by go makes joins of 0
// and 20 ms fail, an unlimited join ends it, and a second start on the same object runs with a new
// identity.
TEST(ThreadTest, StartJoinWithTimeOutAndRestart) {
  vt::Thread thread;
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.Id(), 0u);
  // A null body is refused while nothing runs, so Id still reads 0 afterwards.
  EXPECT_FALSE(thread.Start(nullptr));

  std::atomic<bool> go{false};
  std::atomic<uint64_t> seenId{0};
  ASSERT_TRUE(thread.Start([&] {
    // The body records the identity it sees from inside, checked against Id once it has ended.
    seenId = vt::CurrentThreadId();
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }));
  const uint64_t firstId = thread.Id();
  EXPECT_NE(firstId, 0u);
  EXPECT_NE(firstId, vt::CurrentThreadId());
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.Start([] {})) << "a body still runs";
  // The body spins until go is set, so neither a zero nor a short time-out can see it end.
  EXPECT_FALSE(thread.Join(0));
  EXPECT_FALSE(thread.Join(20));
  EXPECT_TRUE(thread.IsRunning());

  // Set before the unlimited join, which would otherwise never return.
  go = true;
  ASSERT_TRUE(thread.Join(vt::kInfiniteTimeout));
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(seenId, firstId);
  EXPECT_TRUE(thread.Join(0)) << "already ended";

  ASSERT_TRUE(thread.Start([] {}));
  EXPECT_TRUE(thread.Join(10000));
  // The restarted body gets a fresh identity, not the ended one's again.
  EXPECT_NE(thread.Id(), firstId);
}

// The body sleeps 30 ms before setting finished, so finished is true after the block only if
// leaving it waited for the body.
TEST(ThreadTest, DestructorWaitsForTheBody) {
  std::atomic<bool> finished{false};
  {
    vt::Thread thread;
    ASSERT_TRUE(thread.Start([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      finished = true;
    }));
  }
  EXPECT_TRUE(finished);
}

// The main thread and 16 others each read their id twice; set size equal to vector size means no
// two threads shared one.
TEST(ThreadTest, IdsAreSmallStableAndUnique) {
  std::mutex mutex;
  std::vector<uint64_t> ids{vt::CurrentThreadId()};
  EXPECT_EQ(vt::CurrentThreadId(), ids[0]);
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&] {
      uint64_t id = vt::CurrentThreadId();
      EXPECT_EQ(vt::CurrentThreadId(), id);
      std::lock_guard lock(mutex);
      ids.push_back(id);
    });
  }
  for (auto& t : threads) t.join();
  std::set<uint64_t> unique(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), ids.size());
  EXPECT_EQ(unique.count(0), 0u);
  EXPECT_LT(*unique.rbegin(), 1000000u) << "a counter, not an address";
}

}  // namespace

namespace {

// A body may end its own Thread object: it is let go, never joined, and nothing it reads is still
// being written by the starting thread.
TEST(ThreadTest, ABodyMayDestroyItsOwnThread) {
  for (int i = 0; i < 20; ++i) {
    std::atomic<bool> gone{false};
    auto* thread = new vt::Thread;
    // The pointer is captured by value since the body deletes the object; gone is set only after
    // delete returns, so each round waits for the previous one.
    ASSERT_TRUE(thread->Start([thread, &gone] {
      delete thread;
      gone = true;
    }));
    while (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace
