// The summaries' pool: an array is taken again by capacity, the smallest kept one that holds what is
// asked for and is at most twice as large, in the pages it was asked in; and what is kept once nothing is in
// use stays within the pool's limit.
#include "document/SummaryPool.h"

#include <gtest/gtest.h>

namespace {

using Pages = vt::SummaryPool::Pages;

TEST(SummaryPool, TakesTheSmallestKeptArrayThatHoldsTheBytesInTheSamePages) {
  vt::SummaryPool pool;
  vt::SummaryPool::Array a = pool.Take(100, Pages::kSmall), b = pool.Take(300, Pages::kSmall),
                         c = pool.Take(300, Pages::kLarge);
  ASSERT_TRUE(a.data && b.data && c.data);
  void* const small = a.data;
  void* const middle = b.data;
  void* const large = c.data;
  pool.Give(&a), pool.Give(&b), pool.Give(&c);
  EXPECT_EQ(a.data, nullptr);
  struct Case {
    std::size_t bytes;
    Pages pages;
    void* expected;  // null: new memory
  };
  const Case cases[] = {
      {40, Pages::kSmall, nullptr},  // the 100-byte array is more than twice as large
      {200, Pages::kSmall, middle},  // the 100-byte array is too small
      {50, Pages::kSmall, small},    {250, Pages::kLarge, large},  // not a small-page array
      {100, Pages::kSmall, nullptr},                               // every kept small array is out
  };
  std::vector<vt::SummaryPool::Array> taken;
  for (const Case& k : cases) {
    const int64_t fresh = pool.GetCounts().fresh;
    taken.push_back(pool.Take(k.bytes, k.pages));
    ASSERT_NE(taken.back().data, nullptr);
    EXPECT_GE(taken.back().bytes, k.bytes);
    if (k.expected) {
      EXPECT_EQ(taken.back().data, k.expected) << k.bytes;
      EXPECT_EQ(pool.GetCounts().fresh, fresh);
    } else {
      EXPECT_EQ(pool.GetCounts().fresh, fresh + 1) << k.bytes;
    }
  }
  for (vt::SummaryPool::Array& t : taken) pool.Give(&t);
  EXPECT_EQ(pool.GetCounts().usedBytes, 0u);
}

TEST(SummaryPool, AnArrayTakenAtItsExactSizeComesBackOnlyAtThatSize) {
  // A container's allocator gives back the size it asked for: an array handed out larger would go
  // back as smaller than it is. Exact takes reuse only a kept array of the very size, and theirs
  // serve the other takes as any kept array does.
  vt::SummaryPool pool;
  void* const block = pool.TakeExact(500);
  ASSERT_NE(block, nullptr);
  pool.GiveExact(block, 500);
  vt::SummaryPool::Counts counts = pool.GetCounts();
  void* const other = pool.TakeExact(400);  // the kept 500 bytes are not handed out for 400
  EXPECT_NE(other, block);
  EXPECT_EQ(pool.GetCounts().fresh, counts.fresh + 1);
  EXPECT_EQ(pool.TakeExact(500), block);
  EXPECT_EQ(pool.GetCounts().reused, counts.reused + 1);
  pool.GiveExact(block, 500);
  vt::SummaryPool::Array a = pool.Take(300, Pages::kSmall);
  EXPECT_EQ(a.data, block);
  EXPECT_EQ(a.bytes, 500u);
  pool.Give(&a);
  pool.GiveExact(other, 400);
  counts = pool.GetCounts();
  EXPECT_EQ(counts.usedBytes, 0u);
  EXPECT_EQ(counts.keptBytes, 900u);
}

TEST(SummaryPool, KeepsNoMoreThanItsLimitOnceNothingIsInUse) {
  // Three arrays of just over half the limit each, of either pages (never touched: they take
  // address space, not memory).
  constexpr std::size_t kBytes = vt::SummaryPool::kKeptLimit / 2 + (1 << 20);
  for (Pages pages : {Pages::kSmall, Pages::kLarge}) {
    vt::SummaryPool pool;
    vt::SummaryPool::Array arrays[3];
    for (vt::SummaryPool::Array& a : arrays) {
      a = pool.Take(kBytes, pages);
      ASSERT_NE(a.data, nullptr);
    }
    for (vt::SummaryPool::Array& a : arrays) pool.Give(&a);
    const vt::SummaryPool::Counts counts = pool.GetCounts();
    EXPECT_LE(counts.keptBytes, vt::SummaryPool::kKeptLimit) << int(pages);
    EXPECT_EQ(counts.usedBytes, 0u);
  }
}

}  // namespace
