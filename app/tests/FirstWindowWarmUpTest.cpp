// The first window's pictures' memory readied at idle moments: once the warm-up has run, a picture
// the size it was readied for is made on pages the process holds (the kernel hands over none in
// the window's first paint), and so is the next window's after the first let its picture go; the
// pages are handed over a slice at each idle moment, never all at once. On a scaled screen the
// memory readied is the pictures' device pixels: a window's pictures take as few page faults at
// 1.5 or 2 as at 1 on the same screen. Counted in page faults, which tell where the memory came
// from whatever the machine's speed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/FirstWindowWarmUp.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/PixelRatio.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/FrontBuffer.h"
#include "testing/ChildProcess.h"
#include "testing/PageFaults.h"

namespace {

using vt_test::kSanitisersAllocator;
using vt_test::PageFaults;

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
  // Room for the two pictures an open makes and the values read beside them, and no more than a
  // piece of the reserve over that: the process keeps the reserve while it runs.
  constexpr int64_t kPicture = int64_t(kWidth) * kHeight * 4;
  EXPECT_GE(vt_app::PictureMemoryWarmUp::ReserveBytes(), 2 * kPicture + (int64_t(4) << 20));
  EXPECT_LT(vt_app::PictureMemoryWarmUp::ReserveBytes(), 2 * kPicture + (int64_t(8) << 20));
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

// A fresh process at the screen and scale its parent gave it: the warm-up as the program starts
// it (the work area's pictures at the screen's ratio), then the pictures of a window of the work
// area's size as a graph window makes them, its front image and its back bitmap, drawn whole.
// Exits 0 when they took less than a tenth of their pages from the system, 1 when more, 2 when
// the warm-up did not end.
VT_TEST_CHILD(warmed_window_pictures) {
  vt_app::FirstWindowWarmUp::Start();
  // The fonts' part needs the program's skins, which this process has not: the pictures' part
  // is the one looked at.
  if (!vt::PumpUntil([] { return vt_app::PictureMemoryWarmUp::Done(); }, 60000)) return 2;
  const vt::Rect area = vt::CurrentDesktop().WorkArea();
  const double ratio = vt::ScreenPixelRatio();
  const long pages = std::lround(area.Width() * ratio) * std::lround(area.Height() * ratio) * 4 / 4096;
  const long before = PageFaults();
  {
    vt::FrontBuffer front(area.Width(), area.Height());
    front.Resize(area.Width(), area.Height(), ratio);
    std::unique_ptr<vt::Bitmap> back = vt::CreateBitmapAtRatio(area.Width(), area.Height(), 32, ratio);
    if (!back || front.Image().isNull()) return 3;
  }
  const long faults = PageFaults() - before;
  fprintf(stderr, "ratio %.2f, work area %d x %d: %ld page faults for 2 pictures of %ld pages\n", ratio,
          area.Width(), area.Height(), faults, pages);
  return faults < pages / 10 ? 0 : 1;
}

TEST(FirstWindowWarmUpTest, AScaledScreensPicturesTakeAsFewPagesAsAtOne) {
  if (kSanitisersAllocator) GTEST_SKIP() << "a sanitiser's allocator";
  // One screen of 2560 x 1600 device pixels at each scale: the same pictures in device pixels.
  const std::vector<std::string> kScales = {"1", "1.5", "2"};
  std::vector<pid_t> children;
  for (const std::string& scale : kScales)
    children.push_back(vt_test::SpawnChild(
        "warmed_window_pictures", {},
        {{"QT_QPA_PLATFORM", "offscreen:configfile=" VT_APP_TEST_SOURCES "/large_screen.json"},
         {"QT_SCALE_FACTOR", scale}}));
  for (size_t i = 0; i < children.size(); ++i) {
    ASSERT_GT(children[i], 0);
    EXPECT_EQ(vt_test::WaitChild(children[i]), 0) << "at scale " << kScales[i];
  }
}

}  // namespace
