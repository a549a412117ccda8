// The children of one class walked once: each is the child a look-up by its index gives, in the
// same order, up to the limit, among children of other classes (the plot's traces beside its
// cursor and alarm bands, the cursor's value boxes, the alarm bands).
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "trend/CGAlarmGroup.h"
#include "trend/CGGraphCursor.h"
#include "trend/CGNgCursorValue.h"
#include "trend/ChildrenOfClass.h"
#include "trend/tests/GraphTestEnv.h"

namespace {

class ChildrenOfClassTest : public trend_test::GraphEnv {};

TEST_F(ChildrenOfClassTest, EachIsTheChildALookUpByItsIndexGivesUpToTheLimit) {
  CGNgGraphScreen* screen = graph->m_screen;
  ASSERT_NE(screen->m_cursor, nullptr);
  ASSERT_NE(screen->m_alarms, nullptr);
  struct Case {
    const char* what;
    const CGCore* parent;
    const SGClassInfo* cls;
    std::function<CGCore*(int)> lookUp;
  } cases[] = {
      {"traces", screen, GCLASS(CGNgGraphData), [&](int i) { return screen->GetTrace(i); }},
      {"value boxes", screen->m_cursor, GCLASS(CGNgCursorValue),
       [&](int i) { return screen->m_cursor->GetValueBox(i); }},
      {"alarm bands", screen->m_alarms, GCLASS(CGNgAlarms),
       [&](int i) { return screen->m_alarms->GetBand(i); }},
  };
  for (const Case& c : cases) {
    int all = 0;
    while (c.lookUp(all)) ++all;
    ASSERT_GT(all, 50) << c.what;
    // An array kept from one walk to the next holds what the last walk found, whatever the one
    // before it left there (the limits go up and down).
    std::vector<CGCore*> kept;
    for (int limit : {INT_MAX, 0, 1, 7, all, all - 1, 7, INT_MAX}) {
      const std::vector<CGCore*> got = ChildrenOfClass<CGCore>(c.parent, c.cls, limit);
      ASSERT_EQ(int(got.size()), std::min(limit, all)) << c.what << " " << limit;
      for (int i = 0; i < int(got.size()); ++i) EXPECT_EQ(got[size_t(i)], c.lookUp(i)) << c.what << " " << i;
      ChildrenOfClass<CGCore>(c.parent, c.cls, limit, &kept);
      EXPECT_EQ(kept, got) << c.what << " " << limit;
    }
    ChildrenOfClass<CGCore>(nullptr, c.cls, 10, &kept);
    EXPECT_TRUE(kept.empty()) << c.what;
  }
  EXPECT_TRUE(ChildrenOfClass<CGCore>(nullptr, GCLASS(CGNgGraphData), 10).empty());
}

}  // namespace
