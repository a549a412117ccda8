// SetHeapLimits: a block below the limit, freed, is served again from pages the process holds,
// where the allocator would otherwise give it back to the system and take it afresh (every page
// handed over again, a page fault each); limits the allocator cannot take are refused. Counted in
// page faults, which tell where the memory came from whatever the machine's speed.
#include "platform/base/HeapLimits.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/PageFaults.h"

namespace {

using vt_test::kSanitisersAllocator;
using vt_test::PageFaults;

// The page faults of a block taken, written a byte a page, and freed.
long FaultsOfBlock(int64_t bytes) {
  const long before = PageFaults();
  auto* block = static_cast<volatile unsigned char*>(std::malloc(size_t(bytes)));
  EXPECT_NE(block, nullptr);
  if (!block) return 0;
  for (int64_t at = 0; at < bytes; at += vt::MemoryPageBytes()) block[at] = 1;
  std::free(const_cast<unsigned char*>(block));
  return PageFaults() - before;
}

TEST(HeapLimits, ABlockBelowTheLimitIsServedAgainFromPagesTheProcessHolds) {
  if (kSanitisersAllocator || vt::LargestHeapBlockLimit() == 0) GTEST_SKIP() << "no limits to set";
  constexpr int64_t kMiB = int64_t(1) << 20, kBlock = 6 * kMiB;
  ASSERT_TRUE(vt::SetHeapLimits(kBlock + kMiB, 4 * kBlock));
  const long pages = long(kBlock / vt::MemoryPageBytes());
  // The first block's pages come from the system, a fault each (unless the system hands over
  // large pages, where faults tell nothing).
  if (FaultsOfBlock(kBlock) < pages / 2) GTEST_SKIP() << "the system hands memory over in large pages";
  for (int again = 1; again <= 3; ++again)
    EXPECT_LT(FaultsOfBlock(kBlock), pages / 10) << "block " << again << " after the first was freed";
}

TEST(HeapLimits, LimitsTheAllocatorCannotTakeAreRefused) {
  const int64_t largest = vt::LargestHeapBlockLimit();
  const struct {
    int64_t heapBlock, kept;
  } kRefused[] = {
      {0, 1 << 20}, {-1, 1 << 20}, {largest + 1, 1 << 20}, {1 << 20, -1}, {1 << 20, int64_t(1) << 40}};
  for (const auto& c : kRefused)
    EXPECT_FALSE(vt::SetHeapLimits(c.heapBlock, c.kept)) << c.heapBlock << ", " << c.kept;
}

}  // namespace
