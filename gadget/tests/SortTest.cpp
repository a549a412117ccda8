// Tests of the child-ring merge sort: stability, the small cases, and random input against the
// standard library's stable sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "gadget/CGSortCore.h"

namespace {

// An entry with a key; positive columns sort ascending, negative ones descending.
class Entry : public CGSortCore {
 public:
  // The tag becomes the node's id (Contents reads it back through GetId), and passing the list as
  // parent makes the entry one of its children.
  Entry(CGCore* parent, int key, int tag) : CGSortCore(tag, parent), key(key) {}
  // Each call is counted for the comparison bound below; for example, keys 3 and 1 give 2 in
  // column 1 and -2 in column -1, so 3 sorts first when descending.
  int Compare(CGSortCore* other, int column) override {
    ++compares;
    const int d = key - static_cast<Entry*>(other)->key;
    return column >= 0 ? d : -d;
  }
  int key;
  static inline int compares = 0;
};

// Walks the children in their current order and pairs each key with its id, so equal keys show
// whether insertion order survived.
std::vector<std::pair<int, int>> Contents(const CGCore& list) {
  std::vector<std::pair<int, int>> out;
  for (CGCore* c = list.GetFirstChild(); c; c = list.NextChild(c))
    out.emplace_back(static_cast<Entry*>(c)->key, c->GetId());
  return out;
}

TEST(GadgetSort, StableOnEqualKeysInBothDirections) {
  CGSortCore list(0, nullptr);
  const int keys[] = {3, 1, 2, 1, 3};
  for (int i = 0; i < 5; ++i) new Entry(&list, keys[i], i);
  list.Sort(1);
  // Ties keep insertion order: ids 1 before 3 for key 1, and 0 before 4 for key 3.
  EXPECT_EQ(Contents(list), (std::vector<std::pair<int, int>>{{1, 1}, {1, 3}, {2, 2}, {3, 0}, {3, 4}}));
  list.Sort(-1);
  EXPECT_EQ(Contents(list), (std::vector<std::pair<int, int>>{{3, 0}, {3, 4}, {2, 2}, {1, 1}, {1, 3}}));
}

TEST(GadgetSort, SmallListsAndTheBaseComparison) {
  CGSortCore empty(0, nullptr);
  empty.Sort(1);
  EXPECT_EQ(empty.GetFirstChild(), nullptr);

  CGSortCore two(0, nullptr);
  new Entry(&two, 5, 0);
  new Entry(&two, 4, 1);
  two.Sort(1);
  EXPECT_EQ(Contents(two), (std::vector<std::pair<int, int>>{{4, 1}, {5, 0}}));
  // Sorting a list that is already in order must leave it unchanged.
  two.Sort(1);
  EXPECT_EQ(Contents(two), (std::vector<std::pair<int, int>>{{4, 1}, {5, 0}}));

  // Plain sortable nodes compare equal: the order never changes.
  CGSortCore plain(0, nullptr);
  for (int i = 0; i < 7; ++i) new CGSortCore(i, &plain);
  plain.Sort(1);
  std::vector<int> ids;
  for (CGCore* c = plain.GetFirstChild(); c; c = plain.NextChild(c)) ids.push_back(c->GetId());
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(GadgetSort, RandomListsMatchTheStandardStableSort) {
  std::mt19937 random(12345);
  // Sizes 0 to 20 one by one, then 37, 54 and so on up to 190.
  for (int n = 0; n <= 200; n += (n < 20 ? 1 : 17)) {
    for (int column : {1, -1}) {
      CGSortCore list(0, nullptr);
      std::vector<std::pair<int, int>> expected;
      for (int i = 0; i < n; ++i) {
        const int key = int(random() % 8);  // many equal keys
        new Entry(&list, key, i);
        expected.emplace_back(key, i);
      }
      // The expected order keeps ties in id order, whichever direction the column gives.
      std::stable_sort(expected.begin(), expected.end(), [column](const auto& a, const auto& b) {
        return column >= 0 ? a.first < b.first : a.first > b.first;
      });
      Entry::compares = 0;
      list.Sort(column);
      ASSERT_EQ(Contents(list), expected) << "n " << n << " column " << column;
      if (n > 1) {
        // The bound is twice n times the bit length of n; for n = 5 that is 2 * 5 * 3 = 30. The n
        // > 1 guard also keeps zero away from __builtin_clz, which is undefined there.
        EXPECT_LE(Entry::compares, 2 * n * (32 - __builtin_clz(unsigned(n))));
      }
      // After relinking, every node must still have the list as its parent.
      for (CGCore* c = list.GetFirstChild(); c; c = list.NextChild(c)) ASSERT_EQ(c->GetParent(), &list);
    }
  }
}

}  // namespace
