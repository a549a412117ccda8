// Marks: recorder marks loaded from imported messages and merged by key across document groups,
// the 392-byte and 504-byte records against golden bytes, group renumbering when groups go, and
// the searches for the previous and next mark.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "document/CGVantrelMarkData.h"
#include "document/MarkKeyTable.h"
#include "document/testing/DocumentFixture.h"
#include "document/testing/DocumentItems.h"
#include "testing/TempFolder.h"

namespace document_test {
namespace {

// The heap in use: small blocks and the large ones the allocator maps on their own (blocks of
// marks among them).
size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

constexpr int64_t T = kBaseMs;

class MarkManagerTest : public DocumentTest {
 protected:
  CGVantrelMarkData* UserMark(uint64_t groups, int64_t ms) {
    CGVantrelMarkData* m = manager_.NewMark();
    m->m_source = MARK_SOURCE_USER;
    m->m_groupMask = groups;
    m->m_time = MsTime(T + ms);
    m->m_comment = std::to_string(ms);
    EXPECT_TRUE(manager_.AddMark(m));
    return m;
  }

 public:
  // Display groups 1 and 3 show channel 1, group 2 shows channel 2.
  static std::vector<recgen::NewerGroup> ThreeGroups() {
    recgen::NewerGroup g1, g2, g3;
    g1.number = 1, g1.places[0] = 1;
    g2.number = 2, g2.places[0] = 2;
    g3.number = 3, g3.places[0] = 1;
    return {g1, g2, g3};
  }

 protected:
  CGVantrelMarkDataManager manager_{nullptr};
};

TEST_F(MarkManagerTest, AMessageInSeveralGroupsIsOneMark) {
  recgen::NewerFile a = RecordingFile(1, 1, 10, T, 1000);
  a.groups = ThreeGroups();
  recgen::NewerMessage both, every;
  both.dataNo = 4, both.groupMask = 0x5, both.text = "groups 1 and 3", both.user = "op";
  every.dataNo = 6, every.groupMask = ~uint64_t(0), every.text = "every group", every.user = "op";
  // The same message twice is one mark as well; the mark the second would have made serves the
  // message after it.
  a.messages = {both, both, every};
  Store(a, "A.DAE");
  const std::string guid = RecordingGuid(1).ToText();
  // The write groups of the messages each display group shows (-1: those written to all).
  for (auto [group, mask] : {std::pair{1, 0x5u | kWrittenToAllGroups},
                             {3, 0x5u | kWrittenToAllGroups},
                             {2, kWrittenToAllGroups},
                             {-1, kWrittenToAllGroups}})
    EXPECT_EQ(CGVantrelMarkDataManager::GetBatchMessageGroupMask(guid, group), mask) << group;
  for (bool keyMap : {false, true}) {
    CGVantrelMarkDataManager manager(nullptr);
    manager.SetKeyMapSwitch(keyMap);
    manager.RebuildKeyMap();
    // The load answers the same write groups from the messages it reads (a graph window's
    // channels take them from there).
    EXPECT_EQ(manager.LoadMarks(0, guid, 1), 0x5u | kWrittenToAllGroups);
    EXPECT_EQ(manager.LoadMarks(2, guid, 3), 0x5u | kWrittenToAllGroups);
    EXPECT_EQ(manager.LoadMarks(3, guid, 2), kWrittenToAllGroups);
    ASSERT_EQ(manager.CountChildren(), 2) << keyMap;
    auto* first = static_cast<CGVantrelMarkData*>(manager.GetFirstChild());
    EXPECT_EQ(first->GetId(), 1194);
    EXPECT_EQ(first->m_comment, "groups 1 and 3");
    EXPECT_EQ(first->GetGroupText(), "01,03");
    EXPECT_EQ(first->m_writeGroupMask, 0x5u);
    auto* second = static_cast<CGVantrelMarkData*>(first->GetNext());
    EXPECT_EQ(second->m_writeGroupMask, kWrittenToAllGroups);
    EXPECT_EQ(second->m_title, "Message");
    EXPECT_EQ(manager.CountMarks(2, MARK_SOURCE_RECORDER), 2);
    EXPECT_EQ(manager.FindMarkByWriteGroups(0x4, RecordingGuid(1)), first);
    // A group of no display group (index 255, past the mask's bits) counts the marks loaded for
    // it and no other group's (under UBSan the old shift by 255 stopped here).
    EXPECT_EQ(manager.CountMarks(255, MARK_SOURCE_RECORDER), 0);
    manager.LoadMarks(255, guid, 1);
    EXPECT_EQ(manager.CountMarks(255, MARK_SOURCE_RECORDER), 2);
    EXPECT_EQ(manager.CountMarks(1, MARK_SOURCE_RECORDER), 0);
  }
}

// What a manager holds, mark by mark in child order: id, time, comment, user, group and write
// group masks.
std::vector<std::string> MarksHeld(const CGVantrelMarkDataManager& manager) {
  std::vector<std::string> held;
  for (CGCore* c = manager.GetFirstChild(); c; c = manager.NextChild(c)) {
    auto* m = static_cast<CGVantrelMarkData*>(c);
    held.push_back(std::to_string(m->GetId()) + " " + std::to_string(m->m_time.ticks) + " " +
                   m->m_comment.Str() + " " + m->m_userName.Str() + " " + std::to_string(m->m_groupMask) +
                   " " + std::to_string(m->m_writeGroupMask));
  }
  return held;
}

// Loads left for later and run in parts of a few messages make the marks that whole loads make,
// in the same order with the same ids, and hand the same write groups on when each ends; the
// marks a group gains part by part, taken after the last id taken, are the group's marks; a load
// that gives marks made before it a further group says so.
// Messages of one group, of two, of every group, and one message twice, in no time order; of
// the same comment now and then, and of two users.
recgen::NewerFile MixedMessages() {
  recgen::NewerFile a = RecordingFile(1, 1, 40, T, 1000);
  a.groups = MarkManagerTest::ThreeGroups();
  const uint64_t masks[] = {0x1, 0x5, 0x4, ~uint64_t(0), 0x2, 0x1};
  for (int i = 0; i < 23; ++i) {
    recgen::NewerMessage m;
    m.dataNo = 1 + (i * 7) % 40, m.groupMask = masks[i % 6], m.user = i % 4 ? "op" : "lead";
    m.text = "message " + std::to_string(i % 11 == 5 ? 5 : i);
    a.messages.push_back(m);
  }
  a.messages.push_back(a.messages[3]);
  return a;
}

// The loads of MixedMessages' display groups: (document group, display group).
constexpr std::tuple<int, int> kMixedLoads[] = {{0, 1}, {2, 3}, {3, 2}, {1, -1}};

TEST_F(MarkManagerTest, LoadsRunInPartsMakeTheMarksOfWholeLoads) {
  Store(MixedMessages(), "A.DAE");
  const std::string guid = RecordingGuid(1).ToText();
  const auto& loads = kMixedLoads;

  CGVantrelMarkDataManager whole(nullptr);
  whole.SetKeyMapSwitch(true);
  whole.RebuildKeyMap();
  std::vector<std::pair<int, uint64_t>> wholeGroups;
  for (auto [groupIndex, displayGroup] : loads)
    wholeGroups.emplace_back(groupIndex, whole.LoadMarks(groupIndex, guid, displayGroup));
  whole.SetKeyMapSwitch(false);
  ASSERT_GT(whole.CountChildren(), 10);
  std::vector<int> groupZero;
  whole.ForEachNgMark(0, [&](const SNgMarkData& r) { groupZero.push_back(r.id); });

  for (int part : {1, 2, 5, 1000}) {
    CGVantrelMarkDataManager manager(nullptr);
    std::vector<std::pair<int, uint64_t>> ended;
    manager.SetLoadedHook([&](int groupIndex, const std::string& batch, uint64_t writeGroups) {
      EXPECT_EQ(batch, guid);
      ended.emplace_back(groupIndex, writeGroups);
    });
    for (auto [groupIndex, displayGroup] : loads) manager.DeferLoad(groupIndex, guid, displayGroup);
    int turns = 0, taken = 0;
    std::vector<int> takenZero;
    while (manager.HasPendingLoads()) {
      ASSERT_LT(++turns, 1000);
      const bool done = manager.ContinuePendingLoads(std::chrono::steady_clock::duration::zero(), part);
      EXPECT_EQ(done, !manager.HasPendingLoads());
      manager.ForEachMarkAfter(0, taken, [&](const CGVantrelMarkData& m) { takenZero.push_back(m.GetId()); });
      taken = manager.GetLastId();
    }
    EXPECT_EQ(MarksHeld(manager), MarksHeld(whole)) << part;
    EXPECT_EQ(ended, wholeGroups) << part;
    EXPECT_EQ(takenZero, groupZero) << part;
    EXPECT_TRUE(manager.TakeOlderMarksRegrouped()) << "the loads after the first give its marks groups";
    EXPECT_FALSE(manager.TakeOlderMarksRegrouped());
    if (part == 1) {
      EXPECT_GT(turns, 24);
    }
  }
}

// The key map finds every mark entered under its hash, among others of the same hash and past
// the table's growth; a hash never entered finds none.
TEST_F(MarkManagerTest, TheKeyMapFindsEachMarkUnderItsHash) {
  constexpr int kMarks = 5000;  // the table grows from 1,024 slots several times
  std::vector<CGVantrelMarkData*> marks;
  MarkKeyTable table;
  for (int i = 0; i < kMarks; ++i) {
    marks.push_back(manager_.NewMark());
    marks.back()->m_messageNo = i;
    // Three marks a hash, and hashes that differ in their high bits only.
    table.Insert(uint64_t(i / 3) << 40, marks.back());
  }
  EXPECT_EQ(table.Size(), size_t(kMarks));
  int found = 0;
  for (int i = 0; i < kMarks; ++i)
    found += table.Find(uint64_t(i / 3) << 40, [i](CGVantrelMarkData* m) { return m->m_messageNo == i; }) ==
             marks[size_t(i)];
  EXPECT_EQ(found, kMarks);
  EXPECT_EQ(table.Find(uint64_t(kMarks) << 40, [](CGVantrelMarkData*) { return true; }), nullptr);
  EXPECT_EQ(table.Find(0, [](CGVantrelMarkData* m) { return m->m_messageNo == 3; }), nullptr);
  table.Clear();
  EXPECT_EQ(table.Find(0, [](CGVantrelMarkData*) { return true; }), nullptr);
  for (CGVantrelMarkData* m : marks) m->Release();
}

// A load of a million marks runs in parts between the event loop's input: no insert may carry a
// whole growth of the table (half a million slots moved at once kept the loop a tenth of a second
// and more), and every mark stays found while the slots of the table before move over.
TEST_F(MarkManagerTest, TheKeyMapGrowsAFewSlotsAnInsertAndFindsEveryMarkMeanwhile) {
  constexpr std::size_t kMarks = 70000;  // past 65,536 slots: the last growth moves 65,536
  // The table compares marks by address only: numbers stand for them.
  auto mark = [](std::size_t i) { return reinterpret_cast<CGVantrelMarkData*>((i + 1) * 8); };
  // Runs of equal low bits make long probe chains, which a slot moved must not cut.
  auto hash = [](std::size_t i) { return uint64_t(i % 7 == 0 ? i / 7 : i * 0x9E3779B97F4A7C15ull); };
  MarkKeyTable table;
  std::size_t lost = 0;
  for (std::size_t i = 0; i < kMarks; ++i) {
    table.Insert(hash(i), mark(i));
    // The one entered now, one entered long before and one in the middle of a growth's moves.
    for (std::size_t j : {i, i / 2, i - i % 1024})
      lost += table.Find(hash(j), [&](CGVantrelMarkData* m) { return m == mark(j); }) != mark(j);
  }
  EXPECT_EQ(lost, 0u);
  for (std::size_t i = 0; i < kMarks; ++i)
    lost += table.Find(hash(i), [&](CGVantrelMarkData* m) { return m == mark(i); }) != mark(i);
  EXPECT_EQ(lost, 0u);
  EXPECT_EQ(table.Size(), kMarks);
  EXPECT_LE(table.MostMovedByAnInsert(), 8u);
  EXPECT_EQ(table.Find(hash(kMarks), [](CGVantrelMarkData*) { return true; }), nullptr);
}

// The fresh slots of the table's growths are spread over a load's parts: no part of 1,024
// inserts takes more than a small share of the table's slots from the system (whose pages are
// made at their first write, all within the part when the whole table grew in one insert).
TEST_F(MarkManagerTest, TheKeyMapsGrowthsAreSpreadOverTheLoadsParts) {
  constexpr std::size_t kMarks = 300000, kPart = 1024;
  auto mark = [](std::size_t i) { return reinterpret_cast<CGVantrelMarkData*>((i + 1) * 8); };
  auto hash = [](std::size_t i) {
    uint64_t x = (i + 1) * 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    return x ^ (x >> 31);
  };
  MarkKeyTable table;
  std::size_t most = 0;
  for (std::size_t i = 0; i < kMarks; i += kPart) {
    const std::size_t before = table.SlotsTaken();
    for (std::size_t j = i; j < std::min(i + kPart, kMarks); ++j) table.Insert(hash(j), mark(j));
    most = std::max(most, table.SlotsTaken() - before);
  }
  EXPECT_LE(most, table.SlotCount() / 16)
      << "a part took " << most << " of " << table.SlotCount() << " slots";
  // One table would hold the smallest power of two past twice the marks, with the half as large
  // one before it while its slots move over.
  std::size_t one = 1024;
  while (one < 2 * kMarks) one *= 2;
  EXPECT_LE(table.SlotCount(), one + one / 2) << "the pieces hold more slots than one table would";
  std::size_t lost = 0;
  for (std::size_t i = 0; i < kMarks; ++i)
    lost += table.Find(hash(i), [&](CGVantrelMarkData* m) { return m == mark(i); }) != mark(i);
  EXPECT_EQ(lost, 0u);
}

// A recording's messages cost each of their marks a bounded size: the title every recorder mark
// shows and the user names the messages repeat are held once, and a mark's own comment once.
TEST_F(MarkManagerTest, ARecordingsMessagesCostABoundedSizeEach) {
  constexpr int kMessages = 4000;
  recgen::NewerFile a = RecordingFile(1, 1, kMessages, T, 1000);
  a.messages.clear();
  for (int i = 0; i < kMessages; ++i) {
    recgen::NewerMessage x;
    x.dataNo = 1 + i, x.groupMask = 0x1, x.user = i % 3 == 0 ? "operator" : "shift lead";
    x.text = "Valve " + std::to_string(1000000 + i) + " checked by the shift";
    a.messages.push_back(x);
  }
  Store(a, "A.DAE");
  const std::string guid = RecordingGuid(1).ToText();
  // The batch, its reader and the storage's caches are made by a first read, outside the count.
  EXPECT_EQ(CGVantrelMarkDataManager::GetBatchMessageGroupMask(guid, 1), kWrittenToAllGroups);
  CGVantrelMarkDataManager manager(nullptr);
  manager.SetKeyMapSwitch(true);
  manager.RebuildKeyMap();
  // The index's page cache is the storage's too: the pages of the messages the load reads into it
  // (an import lets its pages go once committed) are not the marks'.
  const size_t before = HeapInUse(), cachedBefore = store_test::IndexCacheBytes(storage_);
  manager.LoadMarks(0, guid, 1);
  manager.SetKeyMapSwitch(false);
  const size_t after = HeapInUse(), cachedAfter = store_test::IndexCacheBytes(storage_);
  ASSERT_EQ(manager.CountMarks(0, MARK_SOURCE_RECORDER), kMessages);
  const size_t cached = cachedAfter > cachedBefore ? cachedAfter - cachedBefore : 0;
  const size_t grown = after > before + cached ? after - before - cached : 0;
  // Each mark held its four texts as strings beside its fields: above 320 bytes with the comment
  // (a mark's own fields take 144 bytes, its comment 48).
  EXPECT_LE(double(grown) / kMessages, 280.0) << "bytes a mark (the index's cache grew by " << cached << ")";
  const auto* first = static_cast<const CGVantrelMarkData*>(manager.GetFirstChild());
  int sharedTitles = 0, sharedUsers = 0, i = 0;
  for (const CGCore* c = first; c; c = manager.NextChild(c), ++i) {
    const auto* m = static_cast<const CGVantrelMarkData*>(c);
    EXPECT_EQ(m->m_comment, "Valve " + std::to_string(1000000 + i) + " checked by the shift");
    EXPECT_EQ(m->m_userName, i % 3 == 0 ? "operator" : "shift lead");
    sharedTitles += m->m_title.SharesWith(first->m_title) && m->m_label.SharesWith(first->m_title) ? 1 : 0;
    const auto* twin = static_cast<const CGVantrelMarkData*>(i % 3 == 0 ? first : first->GetNext());
    sharedUsers += m->m_userName.SharesWith(twin->m_userName) ? 1 : 0;
  }
  EXPECT_EQ(sharedTitles, kMessages);
  EXPECT_EQ(sharedUsers, kMessages);
}

TEST_F(MarkManagerTest, RecordsMatchTheirGoldenBytes) {
  CGVantrelMarkData* m = manager_.NewMark();
  m->m_source = MARK_SOURCE_RECORDER;
  m->m_groupMask = 0x5;
  m->m_label = "A label of 20 chars.";
  m->m_time = TickTime::FromPreciseTime(PreciseTime{1700000000, 0.25});
  m->m_title = "Message";
  m->m_comment = "Pump started";
  m->m_userName = "op";
  m->m_operationTime = TickTime::FromPreciseTime(PreciseTime{1700000100, 0.5});
  m->m_messageNo = 7;
  m->m_writeGroupMask = kWrittenToAllGroups;
  m->SetBatchGuid(RecordingGuid(1));
  ASSERT_TRUE(manager_.AddMark(m));

  std::array<uint8_t, kSavedMarkBytes> saved{};
  m->ToSavedRecord(saved.data());
  std::vector<uint8_t> golden(kSavedMarkBytes, 0);
  auto put = [&](size_t at, std::vector<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), golden.begin() + long(at));
  };
  put(0, {5, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xB4, 0, 2, 0, 0xF1, 0x53, 0x65, 0, 0, 0, 0});
  put(24, {0, 0, 0, 0, 0, 0, 0xD0, 0x3F});
  put(32, std::vector<uint8_t>(m->m_label.begin(), m->m_label.end()));  // all 20 characters
  put(60, {1, 0, 0, 0, 1, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F});
  put(80, {'M', 'e', 's', 's', 'a', 'g', 'e'});
  put(152, {'P', 'u', 'm', 'p', ' ', 's', 't', 'a', 'r', 't', 'e', 'd'});
  put(416, {1, 0, 0, 0, 0xBC, 0x9A, 0xF0, 0xDE, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0x10});
  put(440, {'o', 'p'});
  put(480, {7, 0, 0, 0, 0, 0, 0, 0, 0x64, 0xF1, 0x53, 0x65, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F});
  EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), golden);

  // The trend record carries the label cut to 15 characters.
  int count = 0;
  const SNgMarkData* marks = nullptr;
  manager_.GetNgMarks(2, &count, &marks);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(std::string(marks[0].label), "A label of 20 c");
  const auto bytes = vt::MarkDataBytes(marks[0]);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 16),
            (std::vector<uint8_t>{0xAA, 4, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
  manager_.GetNgMarks(1, &count, &marks);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(marks, nullptr);

  // Saved again as a recorder mark of group 1: the same record with that group's bit.
  CGVantrelMarkDataManager other(nullptr);
  other.AddRecorderMarkFromRecord(1, saved.data());
  const auto records = other.GetRecorderMarkRecords(1);
  ASSERT_EQ(records.size(), 1u);
  golden[0] = 2;
  EXPECT_EQ(std::vector<uint8_t>(records[0].begin(), records[0].end()), golden);
}

TEST_F(MarkManagerTest, RemovingGroupsRenumbersOrDeletesUserMarks) {
  CGVantrelMarkData* kept = UserMark(0x5, 1000);  // groups 1 and 3
  UserMark(0x2, 2000);                            // group 2 only: goes
  CGVantrelMarkData* all = UserMark(kMarkAllGroups, 3000);
  CGVantrelMarkData* none = UserMark(0, 4000);
  manager_.RemoveGroups(0x2, false);
  EXPECT_EQ(manager_.CountChildren(), 3);
  EXPECT_EQ(kept->m_groupMask, 0x3u);
  EXPECT_EQ(all->m_groupMask, kMarkAllGroups);
  EXPECT_EQ(all->GetGroupText(), "ALL");
  EXPECT_EQ(none->m_groupMask, 0u);
}

TEST_F(MarkManagerTest, PreviousAndNextMarkTimes) {
  UserMark(0x1, 1000);
  UserMark(0x1, 5000);
  UserMark(0x2, 3000);  // another group
  TickTime out;
  EXPECT_TRUE(manager_.FindNextMarkTime(0, MsTime(T + 1000), MsTime(T + 9000), &out));
  EXPECT_EQ(out, MsTime(T + 5000));
  EXPECT_FALSE(manager_.FindNextMarkTime(0, MsTime(T + 5000), MsTime(T + 9000), &out));
  EXPECT_EQ(out, MsTime(T + 9000));
  EXPECT_TRUE(manager_.FindPreviousMarkTime(0, MsTime(T + 5000), MsTime(T), &out));
  EXPECT_EQ(out, MsTime(T + 1000));
  EXPECT_EQ(manager_.SelectRange(MsTime(T + 1000), MsTime(T + 3000)), 2);
  // User marks of exactly one group (or of all groups) within the range leave.
  CGVantrelMarkDataManager bin(nullptr);
  manager_.DetachUserMarksInRange(0, MsTime(T), MsTime(T + 4000), &bin);
  EXPECT_EQ(bin.CountChildren(), 1);
  EXPECT_EQ(manager_.CountChildren(), 2);
}

// A sort run in turns (every sort here: none is small enough to run at once) keeps the marks in
// their order until its last turns, which move them to the order a stable sort of them at once
// gives, on the keys they had when it was asked, the first ones first: at every turn the ring
// holds the marks moved in their new order, then the others in the order they had, then those
// added since. An edit meanwhile changes no place, a mark deleted meanwhile (moved already or
// not) is simply not there, and one added meanwhile stays last. A sort asked while one runs sorts
// the order that one gives. Asked while loads run, the marks they bring later take their places
// in its order.
TEST_F(MarkManagerTest, SortsInTurnsGiveTheOrderOfAStableSortAtOnce) {
  Store(MixedMessages(), "A.DAE");
  const std::string guid = RecordingGuid(1).ToText();
  enum class Meanwhile {
    Nothing,
    EditLast,
    DeleteLast,
    DeletePlaced,
    // Once the sort moves the marks: the last moved deleted, a mark still to move deleted, the
    // first moved edited, a user's mark added.
    DeleteMoved,
    DeleteUnmoved,
    EditMoved,
    AddWhileMoving,
    // Once the sort moves the marks: a document group removed, its marks let go all at once.
    RemoveGroupMoving
  };
  struct Case {
    const char* what;
    std::vector<int> columns;
    int loadTurns;  // turns of the loads before the sort is asked; -1: all of them
    int part;       // the messages, and the marks a sort takes, a turn
    // After the sort's first turn, to the last mark; or once it has ended while the loads run, to
    // a mark it placed.
    Meanwhile meanwhile;
  };
  const Case cases[] = {
      {"time", {1}, -1, 3, Meanwhile::Nothing},
      {"time descending", {-1}, -1, 1, Meanwhile::Nothing},
      {"comment: equal comments keep their order", {3}, -1, 2, Meanwhile::Nothing},
      {"user name descending", {-4}, -1, 5, Meanwhile::Nothing},
      {"groups", {5}, -1, 2, Meanwhile::Nothing},
      {"operation time", {6}, -1, 4, Meanwhile::Nothing},
      {"user name, then time asked while it runs", {4, -1}, -1, 2, Meanwhile::Nothing},
      {"comment, the last mark's edited meanwhile", {3}, -1, 2, Meanwhile::EditLast},
      {"time, the last mark deleted meanwhile", {1}, -1, 2, Meanwhile::DeleteLast},
      {"time, asked during the loads", {1}, 5, 2, Meanwhile::Nothing},
      {"user name, asked during the loads", {4}, 3, 3, Meanwhile::Nothing},
      {"time, asked during the loads, a mark deleted after its end", {1}, 5, 2, Meanwhile::DeletePlaced},
      {"time, the last mark moved deleted as the marks move", {1}, -1, 3, Meanwhile::DeleteMoved},
      {"comment, a mark still to move deleted as the marks move", {3}, -1, 2, Meanwhile::DeleteUnmoved},
      {"comment, the first mark moved edited as the marks move", {3}, -1, 2, Meanwhile::EditMoved},
      {"time descending, a mark added as the marks move", {-1}, -1, 2, Meanwhile::AddWhileMoving},
      {"time, a group's marks let go as the marks move", {1}, -1, 2, Meanwhile::RemoveGroupMoving},
      {"time, asked during the loads, a moved mark deleted as the marks move",
       {1},
       5,
       2,
       Meanwhile::DeleteMoved},
  };
  const auto zero = std::chrono::steady_clock::duration::zero();
  const int atOnce = CGVantrelMarkDataManager::SetMarksSortedAtOnce(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGVantrelMarkDataManager manager(nullptr);
    for (auto [groupIndex, displayGroup] : kMixedLoads) manager.DeferLoad(groupIndex, guid, displayGroup);
    for (int turn = 0; manager.HasPendingLoads() && (c.loadTurns < 0 || turn < c.loadTurns); ++turn)
      manager.ContinuePendingLoads(zero, c.part);
    ASSERT_EQ(manager.HasLoadsToRead(), c.loadTurns >= 0);
    std::vector<int> before = MarkIdsInOrder(manager);
    ASSERT_GT(before.size(), 4u);
    const int lastId = manager.GetLastId();
    // With every mark held, the order is known now, on the keys as they are now.
    std::vector<int> expected = before;
    for (int column : c.columns) expected = StablySortedMarkIds(manager, expected, column);
    const uint64_t changes = manager.GetOrderChanges();
    for (int column : c.columns) manager.Sort(column);
    ASSERT_TRUE(manager.IsSorting());
    int turns = 0, deletedPlaced = 0, deletedMoving = 0, added = 0;
    bool moving = false;
    for (; manager.HasPendingLoads(); ++turns) {
      ASSERT_LT(turns, 1000);
      manager.ContinuePendingLoads(zero, c.part);
      if (c.columns.size() == 1 && manager.IsSorting() && manager.GetOrderChanges() != changes) {
        // The marks moved: the longest start of the ring in the sort's order (of the marks still
        // held), then the others in the order they had, then those added since in theirs.
        const std::vector<int> now = MarkIdsInOrder(manager);
        auto held = [&](int id) { return std::find(now.begin(), now.end(), id) != now.end(); };
        std::vector<int> sorted, rest;
        for (int id : expected)
          if (held(id)) sorted.push_back(id);
        std::size_t k = 0;
        while (k < now.size() && k < sorted.size() && now[k] == sorted[k]) ++k;
        ASSERT_GT(k, 0u) << "turn " << turns << ": no mark in its new place";
        for (int id : before)
          if (held(id) && std::find(now.begin(), now.begin() + long(k), id) == now.begin() + long(k))
            rest.push_back(id);
        for (int id : now)
          if (id > lastId) rest.push_back(id);
        EXPECT_EQ(std::vector<int>(now.begin() + long(k), now.end()), rest)
            << "turn " << turns << ": the marks still to move are out of their order";
        // What views show meanwhile is one order: the old one, or the sort's once all are moved.
        std::vector<int> shown, old, later;
        manager.ForEachMarkInShownOrder([&](CGVantrelMarkData* m) { shown.push_back(m->GetId()); });
        for (int id : before)
          if (held(id)) old.push_back(id);
        for (int id : now)
          if (id > lastId) later.push_back(id);
        old.insert(old.end(), later.begin(), later.end());
        sorted.insert(sorted.end(), later.begin(), later.end());
        EXPECT_TRUE(shown == old || shown == sorted)
            << "turn " << turns << ": the order shown is part old, part new";
        if (!moving && c.meanwhile >= Meanwhile::DeleteMoved) {
          moving = true;
          if (c.meanwhile == Meanwhile::DeleteMoved || c.meanwhile == Meanwhile::DeleteUnmoved) {
            deletedMoving = c.meanwhile == Meanwhile::DeleteMoved ? now[k - 1] : now[k + 1];
            ASSERT_LE(deletedMoving, lastId);
            CGCore bin(0, nullptr);
            manager.DetachMarkById(&bin, deletedMoving);
            bin.ReleaseChildren();
            expected.erase(std::find(expected.begin(), expected.end(), deletedMoving));
            before.erase(std::find(before.begin(), before.end(), deletedMoving));
          } else if (c.meanwhile == Meanwhile::EditMoved) {
            CGVantrelMarkData* first = manager.FindMarkById(now[0]);
            SNgMarkData r;
            first->ToNgMarkData(&r);
            std::snprintf(r.note.comment, sizeof r.note.comment, "zzzz, a comment sorted last");
            manager.ChangeMark(first, r);
          } else if (c.meanwhile == Meanwhile::RemoveGroupMoving) {
            manager.RemoveGroups(uint64_t(1) << 2, true);
            const std::vector<int> left = MarkIdsInOrder(manager);
            ASSERT_LT(left.size(), now.size()) << "no mark was of the group alone";
            auto gone = [&](int id) { return std::find(left.begin(), left.end(), id) == left.end(); };
            expected.erase(std::remove_if(expected.begin(), expected.end(), gone), expected.end());
            before.erase(std::remove_if(before.begin(), before.end(), gone), before.end());
          } else {
            CGVantrelMarkData* m = manager.NewMark();
            m->m_source = MARK_SOURCE_USER;
            m->m_groupMask = 1;
            m->m_time = MsTime(T);
            ASSERT_TRUE(manager.AddMark(m));
            added = m->GetId();
          }
        }
      }
      if (turns == 0 && c.meanwhile == Meanwhile::EditLast) {
        CGVantrelMarkData* last = manager.FindMarkById(before.back());
        SNgMarkData r;
        last->ToNgMarkData(&r);
        std::snprintf(r.note.comment, sizeof r.note.comment, "a comment sorted first");
        manager.ChangeMark(last, r);
      }
      if (turns == 0 && c.meanwhile == Meanwhile::DeleteLast) {
        CGCore bin(0, nullptr);
        manager.DetachMarkById(&bin, before.back());
        bin.ReleaseChildren();
        expected.erase(std::find(expected.begin(), expected.end(), before.back()));
      }
      if (c.meanwhile == Meanwhile::DeletePlaced && !deletedPlaced && !manager.IsSorting() &&
          manager.HasLoadsToRead()) {
        const std::vector<int> now = MarkIdsInOrder(manager);
        for (std::size_t k = now.size() / 3; k < now.size() && !deletedPlaced; ++k)
          if (now[k] <= lastId) deletedPlaced = now[k];
        CGCore bin(0, nullptr);
        manager.DetachMarkById(&bin, deletedPlaced);
        bin.ReleaseChildren();
      }
      if (manager.GetOrderChanges() == changes) {
        const std::vector<int> now = MarkIdsInOrder(manager);
        EXPECT_TRUE(now.size() + 1 >= before.size() &&
                    std::equal(now.begin(), now.begin() + long(std::min(now.size(), before.size() - 1)),
                               before.begin()))
            << "turn " << turns << ": the marks moved before the sort's end";
      }
    }
    EXPECT_GT(turns, 2) << "the sort ran at once";
    EXPECT_EQ(deletedPlaced != 0, c.meanwhile == Meanwhile::DeletePlaced);
    EXPECT_EQ(moving, c.meanwhile >= Meanwhile::DeleteMoved) << "the marks moved in one turn";
    if (added) expected.push_back(added);
    if (c.loadTurns >= 0) {
      // The marks the loads brought after the sort was asked come after the others in the order
      // they came; the sort at once puts all in its order.
      expected = before;
      if (deletedPlaced) expected.erase(std::find(expected.begin(), expected.end(), deletedPlaced));
      std::vector<int> later;
      for (int id : MarkIdsInOrder(manager))
        if (id > lastId) later.push_back(id);
      std::sort(later.begin(), later.end());
      expected.insert(expected.end(), later.begin(), later.end());
      ASSERT_EQ(c.columns.size(), 1u);
      expected = StablySortedMarkIds(manager, expected, c.columns[0]);
    }
    EXPECT_EQ(MarkIdsInOrder(manager), expected);
  }
  CGVantrelMarkDataManager::SetMarksSortedAtOnce(atOnce);
}

// A mark edited or deleted while loads still read messages changes at once, and the loads end as
// they would have had the edit or the delete come after them: a message read later that is equal
// to the mark as it was merges its groups into the edited mark, or makes no mark when the mark was
// deleted (no mark again, none with the comment before the edit), whichever load reads it.
TEST_F(MarkManagerTest, EditsAndDeletesDuringTheLoadsEndAsAfterThem) {
  Store(MixedMessages(), "A.DAE");
  const std::string guid = RecordingGuid(1).ToText();
  struct Case {
    const char* what;
    const char* comment;  // null: kept
    uint32_t colour;      // 0: kept
    bool deleted;
  };
  const Case cases[] = {
      {"its look edited", nullptr, 0x00123456, false},
      {"its comment edited", "edited", 0, false},
      {"deleted", nullptr, 0, true},
      {"its comment edited, then deleted", "edited", 0, true},
  };
  // Message 3, written to every group, comes in every load, and twice in the first one.
  auto act = [](CGVantrelMarkDataManager& manager, const Case& c) {
    CGVantrelMarkData* target = nullptr;
    for (CGCore* m = manager.GetFirstChild(); m && !target; m = manager.NextChild(m))
      if (static_cast<CGVantrelMarkData*>(m)->m_comment == "message 3")
        target = static_cast<CGVantrelMarkData*>(m);
    if (!target) return 0;
    const int id = target->GetId();
    if (c.comment || c.colour) {
      SNgMarkData r;
      target->ToNgMarkData(&r);
      if (c.colour) r.colour = c.colour;
      if (c.comment) std::snprintf(r.note.comment, sizeof r.note.comment, "%s", c.comment);
      manager.ChangeMark(target, r);
    }
    if (c.deleted) {
      CGCore bin(0, nullptr);
      manager.DetachMarkById(&bin, target->GetId());
      bin.ReleaseChildren();
    }
    return id;
  };
  auto held = [](const CGVantrelMarkDataManager& manager) {
    std::vector<std::string> marks = MarksHeld(manager);
    int i = 0;
    for (CGCore* c = manager.GetFirstChild(); c; c = manager.NextChild(c))
      marks[std::size_t(i++)] += " " + std::to_string(static_cast<CGVantrelMarkData*>(c)->m_colour);
    return marks;
  };
  const auto zero = std::chrono::steady_clock::duration::zero();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CGVantrelMarkDataManager after(nullptr), during(nullptr);
    std::vector<uint64_t> afterEnded, duringEnded;
    after.SetLoadedHook([&](int, const std::string&, uint64_t groups) { afterEnded.push_back(groups); });
    during.SetLoadedHook([&](int, const std::string&, uint64_t groups) { duringEnded.push_back(groups); });
    for (auto [groupIndex, displayGroup] : kMixedLoads) {
      after.DeferLoad(groupIndex, guid, displayGroup);
      during.DeferLoad(groupIndex, guid, displayGroup);
    }
    for (int turns = 0; after.HasPendingLoads(); ++turns) {
      ASSERT_LT(turns, 1000);
      after.ContinuePendingLoads(zero, 2);
    }
    ASSERT_NE(act(after, c), 0);
    bool acted = false;
    for (int turns = 0; during.HasPendingLoads(); ++turns) {
      ASSERT_LT(turns, 1000);
      during.ContinuePendingLoads(zero, 1);
      if (acted) continue;
      if (const int id = act(during, c)) {
        acted = true;
        EXPECT_EQ(duringEnded.size(), 0u) << "the mark came in the first load";
        EXPECT_TRUE(during.HasLoadsToRead());
        const CGVantrelMarkData* mark = during.FindMarkById(id);
        EXPECT_EQ(mark == nullptr, c.deleted) << "at once";
        if (mark && c.colour) {
          EXPECT_EQ(mark->m_colour, c.colour);
        }
      }
    }
    EXPECT_TRUE(acted);
    EXPECT_EQ(held(during), held(after));
    EXPECT_EQ(duringEnded, afterEnded);
  }
}

// A search for the previous or next mark and the copy of a range's marks, asked with the loads held
// after each part, answer what they answer once every mark is in (a mark deleted and one edited
// during the loads as well), and leave the loads where they stood: no mark is made for them.
TEST_F(MarkManagerTest, RequestsDuringTheLoadsAnswerAsAfterThemWithoutLoadingTheRest) {
  Store(MixedMessages(), "A.DAE");
  const std::string guid = RecordingGuid(1).ToText();
  const auto zero = std::chrono::steady_clock::duration::zero();
  // Deletes the mark of "message 3" (every group's, met in every load) and gives the one of
  // "message 7" another time; false while neither is held yet.
  auto act = [](CGVantrelMarkDataManager& m) {
    CGVantrelMarkData *gone = nullptr, *edited = nullptr;
    for (CGCore* c = m.GetFirstChild(); c; c = m.NextChild(c)) {
      auto* mark = static_cast<CGVantrelMarkData*>(c);
      if (mark->m_comment == "message 3") gone = mark;
      if (mark->m_comment == "message 7") edited = mark;
    }
    if (!gone || !edited) return false;
    SNgMarkData r;
    edited->ToNgMarkData(&r);
    MsTime(T + 41500).ToTime64(&r.time.seconds, &r.time.fraction);
    m.ChangeMark(edited, r);
    CGCore bin(0, nullptr);
    m.DetachMarkById(&bin, gone->GetId());
    bin.ReleaseChildren();
    return true;
  };
  // Every answer the requests give, as text.
  auto answers = [](const CGVantrelMarkDataManager& m) {
    std::vector<std::string> out;
    for (int group : {0, 1, 2, 3})
      for (int64_t half = -1; half <= 84; half += 3) {
        const TickTime t = MsTime(T + half * 500);
        TickTime next, previous;
        const bool n = m.FindNextMarkTime(group, t, MsTime(T + 60000), &next);
        const bool p = m.FindPreviousMarkTime(group, t, MsTime(T - 1000), &previous);
        out.push_back(std::to_string(group) + " " + std::to_string(half) + ": " + std::to_string(n) + " " +
                      std::to_string(next.ticks) + " " + std::to_string(p) + " " +
                      std::to_string(previous.ticks));
      }
    for (auto [from, to] : {std::pair{0, 40000}, {3000, 9000}, {12000, 12000}, {20500, 45000}}) {
      std::string copied;
      const bool ok =
          m.CopyMarksInRange(MsTime(T + from), MsTime(T + to), [&copied](const CGVantrelMarkData& mark) {
            copied += std::to_string(mark.m_time.ticks) + " " + mark.m_comment.Str() + "; ";
            // The copy's group bits are read after the merges: a detached mark kept for that.
            static std::vector<std::unique_ptr<CGVantrelMarkData>> copies;
            copies.push_back(std::make_unique<CGVantrelMarkData>(nullptr));
            copies.back()->m_time = mark.m_time;
            copies.back()->m_comment = mark.m_comment;
            copies.back()->m_groupMask = mark.m_groupMask;
            copies.back()->m_writeGroupMask = mark.m_writeGroupMask;
            copies.back()->SetBatchNumber(mark.BatchNumber());
            copies.back()->m_source = mark.m_source;
            return copies.back().get();
          });
      out.push_back("range " + std::to_string(from) + " " + std::to_string(ok) + ": " + copied);
    }
    out.push_back("holds marks: " + std::to_string(m.WillHoldMarks()));
    return out;
  };
  for (bool acting : {false, true}) {
    SCOPED_TRACE(acting ? "a mark deleted and one edited" : "the messages' marks");
    CGVantrelMarkDataManager after(nullptr);
    for (auto [groupIndex, displayGroup] : kMixedLoads) after.DeferLoad(groupIndex, guid, displayGroup);
    for (int turns = 0; after.HasPendingLoads(); ++turns) {
      ASSERT_LT(turns, 1000);
      after.ContinuePendingLoads(zero, 3);
    }
    if (acting) {
      ASSERT_TRUE(act(after));
    }
    const std::vector<std::string> expected = answers(after);

    CGVantrelMarkDataManager during(nullptr);
    for (auto [groupIndex, displayGroup] : kMixedLoads) during.DeferLoad(groupIndex, guid, displayGroup);
    if (!acting) {
      EXPECT_EQ(answers(during), expected) << "before the first part";
    }
    bool acted = !acting;
    int held = 0;
    for (int turns = 0; during.HasPendingLoads(); ++turns) {
      ASSERT_LT(turns, 1000);
      during.ContinuePendingLoads(zero, 1);
      if (!acted) acted = act(during);
      if (!acted || !during.HasLoadsToRead()) continue;
      ++held;
      const int lastId = during.GetLastId();
      const std::vector<std::string> got = answers(during);
      ASSERT_EQ(got.size(), expected.size());
      for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "held after part " << turns;
      EXPECT_EQ(during.GetLastId(), lastId) << "the requests made marks";
      EXPECT_TRUE(during.HasLoadsToRead());
    }
    EXPECT_GT(held, 20);
    EXPECT_EQ(answers(during), expected) << "at the end";
  }
}

// A mark taken out of the key map (a delete during a load) is found no more, and every other one
// still is, among marks of its hash and across the growths after it, whose moves leave it out;
// no look-up hands its slot to the match.
TEST_F(MarkManagerTest, AMarkTakenOutOfTheKeyMapIsFoundNoMore) {
  constexpr std::size_t kMarks = 20000;  // past several growths of the pieces
  auto mark = [](std::size_t i) { return reinterpret_cast<CGVantrelMarkData*>((i + 1) * 8); };
  // Three marks a hash; the hashes differ in their high bits, which choose the table's piece.
  auto hash = [](std::size_t i) { return uint64_t(i / 3) * 0x9E3779B97F4A7C15ull; };
  MarkKeyTable table;
  for (std::size_t i = 0; i < kMarks; ++i) {
    table.Insert(hash(i), mark(i));
    if (i % 5 == 0) {
      EXPECT_TRUE(table.Remove(hash(i), mark(i))) << i;
    }
  }
  EXPECT_FALSE(table.Remove(hash(0), mark(0))) << "taken out twice";
  EXPECT_FALSE(table.Remove(hash(1), mark(0))) << "under a hash it never had";
  std::size_t wrong = 0, strange = 0;
  for (std::size_t i = 0; i < kMarks; ++i) {
    const CGVantrelMarkData* found = table.Find(hash(i), [&](CGVantrelMarkData* m) {
      const std::size_t at = reinterpret_cast<std::size_t>(m) / 8 - 1;
      strange += m == nullptr || reinterpret_cast<std::size_t>(m) % 8 != 0 || at >= kMarks || at % 5 == 0;
      return m == mark(i);
    });
    wrong += found != (i % 5 == 0 ? nullptr : mark(i));
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(strange, 0u) << "a look-up handed the match a mark taken out, or no mark";
}

}  // namespace
}  // namespace document_test

namespace document_test {
namespace {

TEST_F(MarkManagerTest, AMarkSheetHoldsAtMost65535Marks) {
  for (int i = 0; i < 65536; ++i) {
    CGVantrelMarkData* m = manager_.NewMark();
    m->m_source = MARK_SOURCE_USER;
    m->m_groupMask = kMarkAllGroups;
    m->m_time = MsTime(T + i);
    m->m_title = "t";
    m->LinkAsLastChild(&manager_);  // no merging needed here
  }
  ASSERT_EQ(manager_.SelectRange(MsTime(T), MsTime(T + 70000)), 65536);
  CFileConverter converter;
  const std::string path = Path("marks.txt");
  ASSERT_EQ(converter.Open(FILE_FORMAT_TEXT, path.c_str(), false), FCONV_OK);
  for (int sheet = 0; sheet < 2; ++sheet) {
    ASSERT_EQ(converter.AddSheet(sheet == 0 ? "A" : "B"), FCONV_OK);
    ASSERT_EQ(manager_.ExportMarkList(sheet, &converter), FCONV_OK);
  }
  ASSERT_EQ(converter.Close(), FCONV_OK);
  ASSERT_EQ(converter.GetConvertedFileNum(), 2u);
  const std::string second = vt_test::ReadFileBytes(converter.GetCovnertedFilePath(1));
  EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 2);  // captions and one mark
  EXPECT_EQ(second.substr(0, 5), "Date\t");
  const std::string first = vt_test::ReadFileBytes(converter.GetCovnertedFilePath(0));
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 65536);
}

}  // namespace
}  // namespace document_test
