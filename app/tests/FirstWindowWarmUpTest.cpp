// The first window's pictures' memory readied at idle moments: once the warm-up has run, a picture
// the size it was readied for is made on pages the process holds (the kernel hands over none in
// the window's first paint), and so is the next window's after the first let its picture go; the
// pages are handed over a slice at each idle moment, never all at once. Counted in page faults,
// which tell where the memory came from whatever the machine's speed.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <memory>

#include "app/FirstWindowWarmUp.h"
#include "platform/gui/Bitmap.h"

namespace {

// A sanitiser's allocator keeps memory of its own way, whatever limits the C library's takes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitisersAllocator = true;
#else
constexpr bool kSanitisersAllocator = false;
#endif

long PageFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// A window's picture: made and filled as a window's back bitmap is, then let go.
long FaultsOfPicture(int width, int height) {
  const long before = PageFaults();
  std::unique_ptr<vt::Bitmap> picture = vt::Bitmap::Create(width, height, 32);
  EXPECT_TRUE(picture);
  return PageFaults() - before;
}

TEST(FirstWindowWarmUpTest, AWindowsPicturesTakePagesTheProcessHoldsAlready) {
  constexpr int kWidth = 1600, kHeight = 1000;
  constexpr long kPages = long(kWidth) * kHeight * 4 / 4096;
  if (kSanitisersAllocator || !vt_app::PictureMemoryWarmUp::Start(int64_t(kWidth) * kHeight * 4))
    GTEST_SKIP() << "a sanitiser's allocator";
  EXPECT_GE(vt_app::PictureMemoryWarmUp::ReserveBytes(), int64_t(kWidth) * kHeight * 4 * 3);
  EXPECT_FALSE(vt_app::PictureMemoryWarmUp::Done());
  // Each idle moment hands over a slice: a window waits for one, never for the whole reserve.
  int steps = 0;
  long largestStep = 0;
  for (;;) {
    const long before = PageFaults();
    if (!vt_app::PictureMemoryWarmUp::Step()) break;
    largestStep = std::max(largestStep, PageFaults() - before);
    ++steps;
  }
  EXPECT_TRUE(vt_app::PictureMemoryWarmUp::Done());
  EXPECT_GT(steps, 4);
  EXPECT_LE(largestStep, kPages / 2) << "a step handed over most of a picture at once";
  // The first window's front image and back bitmap, and a later window's after they went.
  EXPECT_LT(FaultsOfPicture(kWidth, kHeight), kPages / 10) << "the first picture";
  {
    std::unique_ptr<vt::Bitmap> front = vt::Bitmap::Create(kWidth, kHeight, 32);
    EXPECT_LT(FaultsOfPicture(kWidth, kHeight), kPages / 10) << "a second picture beside the first";
  }
  EXPECT_LT(FaultsOfPicture(kWidth, kHeight), kPages / 10) << "a later window's picture";
  EXPECT_FALSE(vt_app::PictureMemoryWarmUp::Step()) << "nothing left to ready";
}

}  // namespace
