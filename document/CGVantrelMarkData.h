// The marks of a graph window: recorder marks made from the messages a recorder wrote (text, user,
// write groups) and user marks added in the window and kept with a saved graph. Each mark is one
// CGVantrelMarkData (its gadget id is its mark id) under the document's CGVantrelMarkDataManager,
// and is shown in the document groups of its group mask. A mark crosses to the trend display as a
// 392-byte SNgMarkData record and into saved graphs as a 504-byte record.
//
// One recorder message shown in several groups is one mark with several group bits: adding a mark
// equal to one already held (same source, batch, time, write groups and comment) only adds its
// group bits, found by a walk or, with the key map switched on, by its key.
//
// A recording may hold a million messages, so nothing here keeps a second copy of them: the
// messages a batch reads become marks as they come, the trend records of a group are made one at
// a time for whoever takes them (ForEachNgMark), and the key map (a hash of the key per mark)
// lives only while a load has it switched on. A mark holds its texts as SharedText, so the title,
// label and user name that a recording's messages repeat are held once, and its fields are laid
// out without gaps.
#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/DocumentRecords.h"
#include "document/MarkKeyTable.h"
#include "document/NgExchangeRecords.h"
#include "document/SharedText.h"
#include "formshift/CFileConverter.h"
#include "gadget/CGSortCore.h"
#include "platform/base/Guid.h"
#include "recorder/TickTime.h"
#include "trend/MarkFields.h"

inline constexpr size_t kSavedMarkBytes = 504;
inline constexpr int MARK_SOURCE_RECORDER = 1;
inline constexpr int MARK_SOURCE_USER = 2;
inline constexpr uint64_t kMarkAllGroups = uint64_t(1) << 63;
inline constexpr uint64_t kWrittenToAllGroups = uint64_t(1) << 60;

class CGVantrelMarkData : public CGSortCore {
 public:
  explicit CGVantrelMarkData(CGCore* parent) : CGSortCore(0, parent) {}
  const SGClassInfo* GetClassInfo() const override { return GCLASS(CGVantrelMarkData); }
  // Marks come by the million with a recording's messages: they are carved from blocks rather
  // than each from the general heap, whose own header would add a tenth to every mark.
  static void* operator new(std::size_t size);
  static void operator delete(void* mark, std::size_t size);
  // Resets every field to its default, then pools or deletes the mark.
  void Release() override;
  // 1 time, 2 title, 3 comment, 4 user name, 5 group text, 6 operation time; negative descending.
  int Compare(CGSortCore* other, int column) override;
  bool Equals(const CGVantrelMarkData& other) const;
  void ResetFields();

  std::string GetTimeText() const;
  std::string GetOperationTimeText() const;
  // What the mark list shows.
  TickTime GetTime() const { return m_time; }
  std::string GetTitle() const { return m_title; }
  std::string GetComment() const { return m_comment; }
  std::string GetUserName() const { return m_userName; }
  // "ALL" with bit 63, else the groups of the set bits 0-49 as "%02d" joined by ",".
  std::string GetGroupText() const;

  void ToNgMarkData(SNgMarkData* r) const;
  // The fields ToNgMarkData writes, the texts viewed in the mark's own (valid while it holds them).
  void ToMarkFields(vt::MarkFields* fields) const;
  void FromNgMarkData(const SNgMarkData& r);
  void ToSavedRecord(uint8_t* record) const;
  // Takes what a saved record shows; the batch identifier is cleared (callers add the rest).
  void FromSavedRecord(const uint8_t* record);

  // Widest fields first, so that a mark carries no padding.
  uint64_t m_groupMask = 0;
  uint64_t m_writeGroupMask = 0;
  TickTime m_time;
  TickTime m_operationTime;
  double m_noteValue = 0.5;
  SharedText m_label;
  SharedText m_title, m_comment, m_userName;
  uint32_t m_colour = 0x0200B4FF;
  int m_messageNo = 0;
  int m_markKind = 3;
  int m_notePosition = 50;
  int16_t m_noteKind = 1;
  int16_t m_source = 0;

  // The batch the mark's message came from. A recording has a handful of batches and its marks
  // come by the million, so each mark holds a number for its batch's identifier.
  vt::Guid GetBatchGuid() const;
  void SetBatchGuid(const vt::Guid& guid);
  // Names the batch of the mark whose number this is (a load's marks take their batch's number
  // from the first of them).
  void SetBatchNumber(uint32_t number) { m_batch = number; }
  // Equal for marks of one batch only.
  uint32_t BatchNumber() const { return m_batch; }

 private:
  uint32_t m_batch = 0;

 public:
};

class CGVantrelMarkDataManager : public CGSortCore {
 public:
  explicit CGVantrelMarkDataManager(CGCore* parent);
  ~CGVantrelMarkDataManager() override;
  const SGClassInfo* GetClassInfo() const override { return GCLASS(CGVantrelMarkDataManager); }

  // Recorder marks of one display group of a batch (group -1: the messages written to all
  // groups), shown in document group groupIndex.
  // Answers the write groups of the messages read (as GetBatchMessageGroupMask gives them, from
  // the same read rather than a query of its own).
  uint64_t LoadMarks(int groupIndex, const std::string& batchGuid, int displayGroup);
  void LoadMarksForTags(int groupIndex, const std::vector<std::pair<std::string, int>>& tags);
  void LoadMarksForGroupMask(int groupIndex, uint64_t mask, const vt::Guid& batch);
  // A load of LoadMarks left for later: a window shows a recording's channels without waiting for
  // a million marks. The loads run in the order deferred, each handing its write groups to the
  // hook when it ends: part by part from the event loop after the first paint
  // (ContinuePendingLoads), and whole when something needs every mark (CompletePendingLoads).
  // Until the last one has ended the marks held are a part only: HasPendingLoads says so.
  void DeferLoad(int groupIndex, const std::string& batchGuid, int displayGroup);
  // A load's marks put in the order of a sort asked during the load are part of it: the load
  // has ended once the last of them is in place. A sort of many marks runs in the same turns
  // (Sort), and the marks' order is final only at its end: it counts as well.
  bool HasPendingLoads() const {
    return !pending_.empty() || sort_ != nullptr || FirstUnplacedMark() != nullptr;
  }
  // Whether a deferred load still has messages to read (a sort or the placing of read marks aside).
  bool HasLoadsToRead() const { return !pending_.empty(); }
  // Runs the deferred loads to their end; true when there were any. Called while a load runs
  // (from inside it), it does nothing.
  bool CompletePendingLoads();
  // Runs the deferred loads in parts of partMessages messages for about the time given (one part
  // at least); true when none is left.
  bool ContinuePendingLoads(std::chrono::steady_clock::duration budget, int partMessages);
  // Whether a load runs (what it ticks may have let the event loop in meanwhile).
  bool IsLoading() const { return loading_; }
  // Whether a load since the last call gave a mark held before it a further group (a message of
  // two display groups shown in two document groups), or put marks the views were not yet told
  // of in a sorted order (a load run whole after a sort): a view that took the load's new marks
  // as they came must then take its group's marks afresh.
  bool TakeOlderMarksRegrouped();
  // The views were told of every mark held (they take a load's marks linked after the last
  // they took): from now on a load may move those marks to their place in a sorted order.
  void NoteMarksShown() { shownUpTo_ = counter_; }
  // The marks in the order of the column (see CGVantrelMarkData::Compare). Asked while loads
  // are pending, the order holds for the marks they bring as well: a turn's marks stay linked
  // last, where the views take them, until the next turn puts them in their place (the load's
  // last turn thus comes after its last part).
  //
  // More marks than SetMarksSortedAtOnce allows are sorted in the turns of ContinuePendingLoads
  // (a million marks take seconds): the marks keep the order they had, every mark's key taken as
  // it stood when the sort was asked, until its last turns move them to their new places, as
  // many as a turn's time allows, the first ones first (the ring then holds the marks moved in
  // their new order, then the others in the order they had: ForEachMarkInShownOrder gives the
  // order views show meanwhile). The order is the one a sort at once would give (stable, on the
  // same keys), and so is that of a sort asked while another runs, which follows it. Marks added
  // meanwhile stay last, as after a sort at once; those of a load under way when the sort was
  // asked take their places after it.
  void Sort(int column) override;
  // The most marks Sort sorts at once (returns the limit before; tests make every sort one in turns).
  static int SetMarksSortedAtOnce(int marks);
  bool IsSorting() const { return sort_ != nullptr; }
  // Whether a sort in turns is moving the marks to their new places: the ring's order is then
  // part new, part old.
  bool IsMovingSortedMarks() const;
  // The order the views keep showing until a sort in turns has moved every mark: while it moves
  // them, the marks it sorts in the order they had when it was asked (those let go since left
  // out), then those added since; otherwise the ring's order. Each mark is given once.
  void ForEachMarkInShownOrder(const std::function<void(CGVantrelMarkData*)>& take) const;
  // The marks in the order a sort in turns just gave them, until the views were told (then
  // ReleaseSortedOrder) or the order changed; empty otherwise. Marks added since follow the
  // last of them. A list takes its rows from here rather than by a walk of a million marks
  // that lie all over memory in their new order; the first list to take them takes the array
  // itself (TakeSortedOrder: nothing copied), and any other then walks the ring.
  bool HasSortedOrder() const { return !sortedOrder_.empty(); }
  // How the marks' times run along the sorted order, each against the one before it: never
  // earlier, never later, or neither. A sort by the time column gives a rising or falling run
  // unless marks apart by less than the shown precision stand in another order, or a mark's time
  // was edited meanwhile; a list that knows its rows run so finds a time among them by halving.
  enum class TimeRun { kNone, kRising, kFalling };
  std::deque<CGVantrelMarkData*> TakeSortedOrder(TimeRun* run = nullptr) {
    if (run) *run = sortedTimes_;
    sortedTimes_ = TimeRun::kNone;
    return std::exchange(sortedOrder_, {});
  }
  void ReleaseSortedOrder() {
    sortedOrder_ = {};
    sortedTimes_ = TimeRun::kNone;
  }
  // Counts the changes of the marks' order (a sort, a turn's marks put in their place): a view
  // that took marks in the order they had takes them afresh once the load has ended.
  uint64_t GetOrderChanges() const { return orderChanges_; }
  // The first of the marks linked last that a load has yet to put in their sorted place, or
  // null: a view in that order shows the marks before it only.
  const CGCore* FirstUnplacedMark() const;
  // The marks of the group in child order, from the first of an id above afterId: marks are
  // added last with a rising id, so these are the marks added since the one of that id (what a
  // view takes of a load's part).
  void ForEachMarkAfter(int groupIndex, int afterId,
                        const std::function<void(const CGVantrelMarkData&)>& take) const;
  using LoadedHook = std::function<void(int groupIndex, const std::string& batchGuid, uint64_t writeGroups)>;
  void SetLoadedHook(LoadedHook hook) { loadedHook_ = std::move(hook); }
  // The union of the write groups of the batch's messages of that display group.
  static uint64_t GetBatchMessageGroupMask(const std::string& batchGuid, int displayGroup);

  // Adds a detached mark; false when it merged into an equal one (the caller releases it).
  bool AddMark(CGVantrelMarkData* mark);
  void AddRecorderMarkFromRecord(int groupIndex, const uint8_t* record);
  void AddUserMarkFromRecord(const uint8_t* record);
  // A detached mark from the pool or a new one (AddMark links it).
  CGVantrelMarkData* NewMark();
  // Links a detached mark as the last one with the next id, never merging it.
  void AdoptMark(CGVantrelMarkData* mark);

  int CountMarks(int groupIndex, int source) const;
  // The marks of the group as trend records, in child order; the array lives until the next call
  // or ReleaseNgMarks.
  void GetNgMarks(int groupIndex, int* count, const SNgMarkData** array);
  // Lets the array of the last GetNgMarks go.
  void ReleaseNgMarks();
  // The marks of the group, in child order.
  void ForEachMark(int groupIndex, const std::function<void(const CGVantrelMarkData&)>& take) const;
  // The marks of the group as trend records, in child order, each made in turn into one record
  // that take gets; nothing is kept.
  void ForEachNgMark(int groupIndex, const std::function<void(const SNgMarkData&)>& take) const;
  std::vector<std::array<uint8_t, kSavedMarkBytes>> GetUserMarkRecords() const;
  std::vector<std::array<uint8_t, kSavedMarkBytes>> GetRecorderMarkRecords(int groupIndex) const;
  // The mark of that id, or null (a walk over the marks).
  CGVantrelMarkData* FindMarkById(int id) const;
  // Gives the mark held the record's fields. Edited while loads are pending, the mark goes on
  // taking the group bits of the messages equal to it as it was, as had the load ended first.
  void ChangeMark(CGVantrelMarkData* mark, const SNgMarkData& record);
  // Moves the mark of that id to destination. A recorder's mark moved while loads are pending
  // stays gone: the messages equal to it that the loads read later make no mark.
  void DetachMarkById(CGCore* destination, int id);
  void DetachUserMarksInRange(int groupIndex, TickTime t0, TickTime t1, CGCore* destination);
  void DeleteRecorderMarks();
  // Every mark released; the ids count again from the first.
  void RemoveAllMarks();
  void RemoveGroups(uint64_t removed, bool includeRecorderMarks);
  CGVantrelMarkData* FindMarkByWriteGroups(uint64_t writeGroups, const vt::Guid& batch) const;
  // The time of the group's last mark before t (first after t) not past fallback, or fallback;
  // false when there is none. Asked while loads are pending, the answer is the one after their
  // end: the marks held, and the nearest of the messages the loads have still to read, which the
  // index finds by their time (the rest are not read).
  bool FindPreviousMarkTime(int groupIndex, TickTime t, TickTime fallback, TickTime* out) const;
  bool FindNextMarkTime(int groupIndex, TickTime t, TickTime fallback, TickTime* out) const;
  // The marks whose time lies in [t0, t1] as they will stand once the loads pending have ended,
  // in the order they will have then: make gets each in turn (the marks held in child order, then
  // those the loads' messages in the range will add, in the order the loads add them) and answers
  // its copy, whose group bits grow by those of the later messages that merge into it. Only the
  // loads' messages in the range are read (a query of the index). False, with nothing made, while
  // a sort is under way or asked for the loads' marks: their places then depend on every mark.
  bool CopyMarksInRange(TickTime t0, TickTime t1,
                        const std::function<CGVantrelMarkData*(const CGVantrelMarkData&)>& make) const;
  bool CopiesRangesDuringLoads() const { return !sort_ && loadOrder_ == 0; }
  // Whether a mark will be held once the loads pending have ended: one held now, or a message they
  // have still to read that makes one (the first the index gives).
  bool WillHoldMarks() const;
  int SelectRange(TickTime t0, TickTime t1);
  FCONV_ECODE ExportMarkList(int sheet, CFileConverter* converter) const;
  void RebuildKeyMap();
  // Switched off, the key map is let go (RebuildKeyMap makes it again before the next load).
  void SetKeyMapSwitch(bool on);
  int GetLastId() const { return counter_; }

 private:
  // The hash of a mark's key (source, batch, time, write groups, comment); marks of equal hash
  // are told apart by Equals.
  static uint64_t KeyHashOf(const CGVantrelMarkData& m);
  void EnterKey(CGVantrelMarkData* m);
  // A mark held equal to mark (its group bits aside), or null; *gone says that the equal mark was
  // deleted while the loads under way ran (the message makes no mark then). With the key map
  // on, *hash gets the mark's key hash (to enter it under), else 0.
  CGVantrelMarkData* FindEqualMark(const CGVantrelMarkData& mark, bool* gone, uint64_t* hash = nullptr);
  // One mark is taken away: the key map and the stretches let it go alone (a million marks are
  // not entered again for one), and the loads under way remember its key when it is a recorder's.
  void ForgetMark(CGVantrelMarkData* mark);
  // Before a recorder's mark is edited or taken away during the loads: its key as it stands.
  void KeepKeyOf(CGVantrelMarkData* mark, bool gone);
  // The mark is let go otherwise (its groups removed): no message merges into it.
  void LetKeptMarkGo(const CGVantrelMarkData* mark);
  void ReleaseKeptKeys();

  // The messages the pending loads have still to read whose time lies in [from, to], of the loads
  // of a group of the mask, each made into the mark it would make (mark: detached, its group bit
  // the load's) and handed to take with the mark held it would merge into by a kept key (edited
  // during the loads), or null; a message of a deleted mark's key is left out. Load by load in
  // their order, each load's messages in the order asked; take answers false to end the current
  // load's read. False when a batch could not be read (its load would make no marks either).
  enum class MessageOrder { kId, kTimeRising, kTimeFalling };
  bool ForEachMessageToLoad(
      uint64_t groups, TickTime from, TickTime to, MessageOrder order,
      const std::function<bool(const CGVantrelMarkData& mark, CGVantrelMarkData* kept)>& take) const;

  struct KeptKey;
  // The group bits of the mask that the pending loads' messages of the kept key give its edited mark.
  uint64_t GroupsToCome(const KeptKey& kept, uint64_t groups) const;
  // Notes the time of each edited mark that the pending loads give the group.
  void NoteEditedMarksGaining(int groupIndex, const std::function<void(TickTime)>& note) const;

  struct PendingLoad {
    int groupIndex;
    std::string batchGuid;
    int displayGroup;
  };
  // Where a load stands between its parts (CGVantrelMarkData.cpp).
  struct LoadState;
  // Reads the next part of the load (at most count messages, all when negative); true when the
  // load has ended.
  bool LoadPart(LoadState& state, int count);
  // Ends the first pending load: its hook, then the next one.
  void EndFirstLoad();
  // A mark was let go or moved away: the key map of the loads under way is made again before
  // their next mark.
  void NoteMarksRemoved();
  // Puts the marks linked last since the sort in their place for about the time given (at least
  // a few of them; all when whole); true when none is left to place.
  bool PlaceLoadedMarks(std::chrono::steady_clock::time_point start,
                        std::chrono::steady_clock::duration budget, bool whole);
  // The stretches of the marks before end (null: of every mark).
  void IndexPlacedMarks(const CGCore* end);
  // Puts one mark (detached) in its place among the placed marks, which end before stop.
  void PlaceMark(CGVantrelMarkData* mark, const CGCore* stop);
  // Ends the sorted order of a load once nothing is left to load or place.
  void EndLoadOrder();
  // The original sort, over every mark in one go.
  void SortAtOnce(int column);
  // A sort in turns (see Sort): begins one, goes on with it for about the time given (atLeast of
  // its steps, a mark walked, merged or moved each; all when whole), true when every mark is in
  // its new place and what is left is EndSort's, which hands the order to the views.
  struct SortJob;
  void BeginSort(int column);
  bool ContinueSort(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::duration budget,
                    bool whole, std::size_t atLeast);
  void EndSort();
  // A mark let go while a sort runs: the sort leaves it out.
  void ForgetSortedMark(CGVantrelMarkData* mark);

  static constexpr int kIdsFrom = 1193;
  // The last id given (marks are given the ids after kIdsFrom in turn).
  int counter_ = kIdsFrom;
  std::vector<PendingLoad> pending_;
  // The state of the first pending load once its read has begun.
  std::unique_ptr<LoadState> active_;
  // The key map was switched on for the pending loads (and goes with the last of them).
  bool keyMapForLoads_ = false;
  bool keyMapStale_ = false;
  // A load runs (re-entry from a hook or a progress window does nothing).
  bool loading_ = false;
  bool olderRegrouped_ = false;
  // The views were told of the marks up to this id.
  int shownUpTo_ = 0;
  // The column of a sort asked while loads were pending, kept for the marks they bring (0: none).
  int loadOrder_ = 0;
  // Marks of a higher id, linked last, are still to be put in the sorted order.
  int placedUpTo_ = 0;
  // The placed marks in stretches of a few dozen: a mark finds its place by a binary search of
  // the stretches' first marks and a walk within one stretch, not a walk of every mark.
  struct Stretch {
    CGVantrelMarkData* first;
    int count;
  };
  std::vector<Stretch> stretches_;
  bool stretchesStale_ = true;
  uint64_t orderChanges_ = 0;
  // The sort running in turns, and the columns of sorts asked meanwhile, in their order.
  std::unique_ptr<SortJob> sort_;
  std::vector<int> sortsAsked_;
  std::deque<CGVantrelMarkData*> sortedOrder_;
  TimeRun sortedTimes_ = TimeRun::kNone;
  // Recorder's marks edited (live) or deleted (live null) while loads are pending, each with a
  // copy of its key as it was (a detached mark): the messages the loads read later that are equal
  // to it merge into the edited mark, or make none for a deleted one.
  struct KeptKey {
    CGVantrelMarkData* key;
    CGVantrelMarkData* live;
  };
  std::vector<KeptKey> keptKeys_;
  LoadedHook loadedHook_;
  std::vector<SNgMarkData> ngMarks_;
  std::vector<CGVantrelMarkData*> selection_;
  // Key hash -> the marks held with it; filled only while the switch is on, when no mark is
  // released, so the pointers stay valid for as long as the map is kept.
  MarkKeyTable keyMap_;
  bool keyMapOn_ = false;
};
