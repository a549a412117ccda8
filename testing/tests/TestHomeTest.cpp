// A test process runs in UTC under C.UTF-8 whatever its shell has, and a child run keeps the
// zone its parent gave it: tests that compare dates or numbers as text depend on both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "testing/ChildProcess.h"

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

int LocalHourOfTheEpoch() {
  const time_t epoch = 0;
  struct tm local {};
  localtime_r(&epoch, &local);
  return local.tm_hour;
}

VT_TEST_CHILD(ZoneOfAChild) {
  // Asia/Tokyo has had no summer time since 1951: the epoch is 09:00 there.
  return Variable("TZ") == "Asia/Tokyo" && LocalHourOfTheEpoch() == 9 ? 0 : 1;
}

TEST(TestHome, ATestRunsInUtcUnderCUtf8AndAChildKeepsTheZoneItWasGiven) {
  EXPECT_EQ(Variable("LANG"), "C.UTF-8");
  EXPECT_EQ(Variable("TZ"), "UTC");
  EXPECT_EQ(LocalHourOfTheEpoch(), 0);
  const pid_t child = vt_test::SpawnChild("ZoneOfAChild", {}, {{"TZ", "Asia/Tokyo"}});
  ASSERT_GT(child, 0);
  EXPECT_EQ(vt_test::WaitChild(child), 0);
}

}  // namespace
