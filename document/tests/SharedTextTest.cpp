// The texts a shared-text table carves from its chunks: each reads back as it was made across
// the chunks' ends, a copy shares its block, and a chunk lives exactly as long as the table
// carves from it or a text carved from it lives, whatever the order they go in.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "document/SharedText.h"

namespace {

std::string TextNumber(int i, char fill) {
  return "text " + std::to_string(i) + std::string(std::size_t(i % 50), fill);
}

}  // namespace

TEST(SharedTextTable, TextsReadBackAsMadeAndOutliveTheTableAndEachOther) {
  std::vector<SharedText> kept;
  SharedText longText;
  {
    SharedTextTable table;
    EXPECT_TRUE(table.Make("").empty());
    // Past several chunks' ends, and one text longer than a chunk (made on the heap).
    for (int i = 0; i < 6000; ++i) kept.push_back(table.Make(TextNumber(i, 'a')));
    longText = table.Make(std::string(SharedTextTable::kChunkBytes + 10, 'L'));
    SharedText copy = kept[17];
    EXPECT_TRUE(copy.SharesWith(kept[17]));
    EXPECT_EQ(copy, TextNumber(17, 'a'));
  }
  // The table is gone; every other text is let go, then the texts of a new table are made in
  // whatever memory that gave back: a chunk given back while a text of it lived would be
  // written over here.
  for (std::size_t i = 0; i < kept.size(); i += 2) kept[i].clear();
  SharedTextTable other;
  std::vector<SharedText> written;
  for (int i = 0; i < 6000; ++i) written.push_back(other.Make(TextNumber(i, 'z')));
  for (std::size_t i = 1; i < kept.size(); i += 2) {
    ASSERT_EQ(kept[i].View(), TextNumber(int(i), 'a')) << i;
    ASSERT_EQ(kept[i].size(), TextNumber(int(i), 'a').size());
    ASSERT_EQ(kept[i].c_str()[kept[i].size()], '\0');
  }
  EXPECT_EQ(longText.View(), std::string(SharedTextTable::kChunkBytes + 10, 'L'));
  for (int i = 0; i < 6000; ++i) ASSERT_EQ(written[std::size_t(i)], TextNumber(i, 'z')) << i;
}

// Texts carved on one thread are let go on another (a conversion's copies of marks), the last
// of a chunk's texts on either side.
TEST(SharedTextTable, TextsLetGoOnAnotherThread) {
  for (int round = 0; round < 20; ++round) {
    std::vector<SharedText> mine, theirs;
    {
      SharedTextTable table;
      for (int i = 0; i < 3000; ++i) {
        mine.push_back(table.Make(TextNumber(i, 'm')));
        theirs.push_back(mine.back());
      }
    }
    std::thread letGo([&] { theirs.clear(); });
    for (std::size_t i = 0; i < mine.size(); ++i)
      if (i % 3 == 0) mine[i].clear();
    letGo.join();
    for (std::size_t i = 0; i < mine.size(); ++i) {
      if (i % 3 != 0) {
        ASSERT_EQ(mine[i], TextNumber(int(i), 'm'));
      }
    }
  }
}
