// Marks and their manager (see CGVantrelMarkData.h).
#include "document/CGVantrelMarkData.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "document/DocumentTexts.h"
#include "document/LongWait.h"
#include "platform/base/Numbers.h"
#include "recorder/CVTMessageList.h"
#include "recorder/StoreResult.h"
#include "store/CVTBatch.h"
#include "store/CVTBatchCache.h"

namespace {

// The bit of a document group in a mark's group mask. The groups' indices are 0 to 59; an index
// past the mask (255: a group of no display group) takes its last bit, as such a group's marks
// always have, rather than a shift by more than a mask's width, whose result is undefined.
uint64_t GroupBit(int groupIndex) {
  return uint64_t(1) << (groupIndex >= 0 && groupIndex < 64 ? groupIndex : 63);
}

// The blocks marks are carved from. A mark let go keeps its place for the next one, and the
// blocks stay with the process: a window opened again takes the same places. Marks are made and
// let go on more than one thread (a batch's load and the window's), hence the lock.
class MarkBlocks {
 public:
  static constexpr std::size_t kMarksPerBlock = 4096;

  void* Take(std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_) {
      void* mark = free_;
      free_ = *static_cast<void**>(mark);
      return mark;
    }
    if (left_ == 0) {
      // The general heap's alignment suits a mark, and each mark's size keeps the next aligned.
      next_ = static_cast<char*>(::operator new(size* kMarksPerBlock));
      left_ = kMarksPerBlock;
    }
    void* mark = next_;
    next_ += size;
    --left_;
    return mark;
  }
  void Give(void* mark) {
    std::lock_guard<std::mutex> lock(mutex_);
    *static_cast<void**>(mark) = free_;
    free_ = mark;
  }

 private:
  std::mutex mutex_;
  void* free_ = nullptr;
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

// Never destroyed: marks may still be let go while the process ends.
MarkBlocks& Blocks() {
  static MarkBlocks* blocks = new MarkBlocks;
  return *blocks;
}

// The batch identifiers marks name, each held once and known to a mark by its number; number 0
// is the null identifier. Batches are few beside marks, and an identifier once numbered keeps its
// number for the process's life, so that equal numbers mean equal batches.
class BatchNumbers {
 public:
  BatchNumbers() : guids_(1) {}
  uint32_t NumberOf(const vt::Guid& guid) {
    if (guid.IsNull()) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, added] = numbers_.emplace(KeyOf(guid), uint32_t(guids_.size()));
    if (added) guids_.push_back(guid);
    return it->second;
  }
  // False when no mark was ever given that identifier.
  bool Find(const vt::Guid& guid, uint32_t* number) {
    if (guid.IsNull()) {
      *number = 0;
      return true;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = numbers_.find(KeyOf(guid));
    if (it == numbers_.end()) return false;
    *number = it->second;
    return true;
  }
  vt::Guid At(uint32_t number) {
    std::lock_guard<std::mutex> lock(mutex_);
    assert(number < guids_.size());
    return number < guids_.size() ? guids_[number] : vt::Guid();
  }

 private:
  using Key = std::pair<uint64_t, uint64_t>;
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::size_t(k.first * 0x9E3779B97F4A7C15ull ^ k.second);
    }
  };
  static Key KeyOf(const vt::Guid& guid) {
    const std::array<uint8_t, 16> bytes = guid.ToBytes();
    Key key;
    std::memcpy(&key.first, bytes.data(), 8);
    std::memcpy(&key.second, bytes.data() + 8, 8);
    return key;
  }

  std::mutex mutex_;
  std::deque<vt::Guid> guids_;
  std::unordered_map<Key, uint32_t, KeyHash> numbers_;
};

// Never destroyed, as the blocks.
BatchNumbers& Batches() {
  static BatchNumbers* batches = new BatchNumbers;
  return *batches;
}

PreciseTime ToPrecise(TickTime t) {
  PreciseTime p;
  t.ToTime64(&p.seconds, &p.fraction);
  return p;
}

bool ParseGuid(const std::string& text, vt::Guid* out) {
  return text.size() <= 40 && vt::Guid::Parse(text, *out);
}

// The write-group mask of a message: bit w - 1 per listed group w, bit 60 for all groups.
uint64_t WriteGroupMask(int groupCount, const int* groups) {
  if (groupCount == -1) return kWrittenToAllGroups;
  uint64_t mask = 0;
  for (int i = 0; i < groupCount && i < 63; ++i)
    // Bit 60 stands for every group: a write group above 60 sets no bit.
    if (groups[i] >= 1 && groups[i] <= 60) mask |= uint64_t(1) << (groups[i] - 1);
  return mask;
}

// One message as a batch reads it.
struct ReadMessage {
  int groupCount;
  const int* groups;
  const std::string& user;
  const std::string& text;
  int number;
  TickTime messageTime, inputTime;
};

// A message list that keeps nothing: each message the batch reads goes to take as it comes. A
// list entry is larger than the mark made of it, so a recording of a million messages held
// once as entries and once as marks would double what its marks cost.
class PassingMessageList : public CVTMessageList {
 public:
  explicit PassingMessageList(const std::function<void(const ReadMessage&)>& take) : take_(take) {}
  int AddMessage(int groupCount, const int* groups, const std::string& user, const std::string& text,
                 int number, TickTime messageTime, TickTime inputTime) override {
    if (groups == nullptr) return STORE_FAILED;
    take_(ReadMessage{std::min(groupCount, MESSAGE_GROUPS_MAX), groups, user, text, number, messageTime,
                      inputTime});
    return STORE_OK;
  }

 private:
  const std::function<void(const ReadMessage&)>& take_;
};

// Reads messages of one display group of a batch after the message of id *after (0: from the
// first), handing each to take: at most count of them, or all when count is negative. *after
// then names the last one read and *more says whether any are left. False when the batch cannot
// be acquired or read.
bool ReadGroupMessages(const vt::Guid& guid, int displayGroup, int count, int64_t* after, bool* more,
                       const std::function<void(const ReadMessage&)>& take) {
  *more = false;
  CVTBatch* batch = CVTBatchCache::Instance().Acquire(guid);
  if (!batch) return false;
  PassingMessageList list(take);
  const int read = batch->GetGroupMessagesAfter(
      displayGroup, after, count < 0 ? std::numeric_limits<int>::max() : count, &list, more);
  CVTBatchCache::Instance().Release(batch);
  return read == STORE_OK;
}

// The last few distinct texts a load met, for the marks that repeat them to share: the user
// names of a recording's messages are few, and each further one takes the place of the oldest.
class RecentTexts {
 public:
  const SharedText& Share(const std::string& text) {
    for (const SharedText& held : texts_)
      if (held == text) return held;
    if (texts_.size() < kKept) {
      texts_.emplace_back(text);
      return texts_.back();
    }
    next_ = (next_ + 1) % kKept;
    texts_[next_] = text;
    return texts_[next_];
  }

 private:
  static constexpr size_t kKept = 16;
  std::vector<SharedText> texts_;
  size_t next_ = kKept - 1;
};

uint64_t Mix(uint64_t h, uint64_t v) {
  // splitmix64's finaliser over the running hash and the next field.
  uint64_t x = h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

// --- one mark ---------------------------------------------------------------------------------

void CGVantrelMarkData::ResetFields() {
  m_groupMask = 0;
  m_label.clear();
  m_colour = 0x0200B4FF;
  m_markKind = 3;
  m_time = TickTime();
  m_noteKind = 1;
  m_notePosition = 50;
  m_noteValue = 0.5;
  m_title.clear(), m_comment.clear(), m_userName.clear();
  m_operationTime = TickTime();
  m_messageNo = 0;
  m_writeGroupMask = 0;
  m_batch = 0;
  m_source = 0;
}

void* CGVantrelMarkData::operator new(std::size_t size) {
  static_assert(sizeof(CGVantrelMarkData) >= sizeof(void*));
  // A class made from this one would not fit a mark's place.
  if (size != sizeof(CGVantrelMarkData)) return ::operator new(size);
  return Blocks().Take(size);
}

void CGVantrelMarkData::operator delete(void* mark, std::size_t size) {
  if (!mark) return;
  if (size != sizeof(CGVantrelMarkData)) {
    ::operator delete(mark);
    return;
  }
  Blocks().Give(mark);
}

vt::Guid CGVantrelMarkData::GetBatchGuid() const { return Batches().At(m_batch); }

void CGVantrelMarkData::SetBatchGuid(const vt::Guid& guid) { m_batch = Batches().NumberOf(guid); }

void CGVantrelMarkData::Release() {
  ResetFields();
  CGCore::Release();
}

std::string CGVantrelMarkData::GetTimeText() const {
  return m_time.ticks == 0 ? "" : vt::EventTimeText(m_time);
}

std::string CGVantrelMarkData::GetOperationTimeText() const {
  return m_operationTime.ticks == 0 ? "" : vt::EventTimeText(m_operationTime);
}

std::string CGVantrelMarkData::GetGroupText() const {
  if (m_groupMask & kMarkAllGroups) return "ALL";
  std::string text;
  for (int i = 0; i < 50; ++i)
    if (m_groupMask & (uint64_t(1) << i)) text += (text.empty() ? "" : ",") + vt::FormatC("%02d", i + 1);
  return text;
}

int CGVantrelMarkData::Compare(CGSortCore* other, int column) {
  auto* o = static_cast<CGVantrelMarkData*>(other);
  const int sign = column < 0 ? -1 : 1;
  switch (column < 0 ? -column : column) {
    case 1:
      return sign * vt::CompareListText(GetTimeText(), o->GetTimeText());
    case 2:
      return sign * vt::CompareListText(m_title.View(), o->m_title.View());
    case 3:
      return sign * vt::CompareListText(m_comment.View(), o->m_comment.View());
    case 4:
      return sign * vt::CompareListText(m_userName.View(), o->m_userName.View());
    case 5:
      return sign * vt::CompareListText(GetGroupText(), o->GetGroupText());
    case 6:
      return sign * vt::CompareListText(GetOperationTimeText(), o->GetOperationTimeText());
    default:
      return 0;
  }
}

bool CGVantrelMarkData::Equals(const CGVantrelMarkData& o) const {
  return m_source == o.m_source && m_batch == o.m_batch && m_time == o.m_time &&
         m_writeGroupMask == o.m_writeGroupMask && m_comment == o.m_comment;
}

void CGVantrelMarkData::ToMarkFields(vt::MarkFields* f) const {
  f->id = GetId();
  f->markKind = m_markKind;
  f->groupMask = m_groupMask;
  f->time = ToPrecise(m_time);
  f->colour = m_colour;
  f->noteCount = 1;
  f->noteKind = m_noteKind;
  f->notePosition = m_notePosition;
  f->noteValue = m_noteValue;
  f->label = vt::LabelFieldView(m_label.View());
  f->title = vt::TitleFieldView(m_title.View());
  f->comment = vt::CommentFieldView(m_comment.View());
}

void CGVantrelMarkData::ToNgMarkData(SNgMarkData* r) const {
  vt::MarkFields fields;
  ToMarkFields(&fields);
  vt::MarkFieldsToRecord(fields, r);
}

void CGVantrelMarkData::FromNgMarkData(const SNgMarkData& r) {
  SetId(r.id);
  m_markKind = r.markKind;
  m_groupMask = r.groupMask;
  m_time = TickTime::FromPreciseTime(r.time);
  m_label = std::string_view(r.label, strnlen(r.label, sizeof r.label));
  m_colour = r.colour;
  m_noteKind = r.note.kind;
  m_notePosition = r.note.position;
  m_noteValue = r.note.value;
  m_title = std::string_view(r.note.title, strnlen(r.note.title, sizeof r.note.title));
  m_comment = std::string_view(r.note.comment, strnlen(r.note.comment, sizeof r.note.comment));
}

void CGVantrelMarkData::ToSavedRecord(uint8_t* b) const {
  using namespace vt;
  std::memset(b, 0, kSavedMarkBytes);
  const PreciseTime time = ToPrecise(m_time), operation = ToPrecise(m_operationTime);
  PutI64(b, 0, int64_t(m_groupMask));
  PutI32(b, 8, m_markKind);
  PutU32(b, 12, m_colour);
  PutI64(b, 16, time.seconds);
  PutF64(b, 24, time.fraction);
  PutText(b, 32, 24, m_label);
  PutI32(b, 56, 0);
  PutI32(b, 60, 1);
  PutI16(b, 64, m_noteKind);
  PutI32(b, 68, m_notePosition);
  PutF64(b, 72, m_noteValue);
  PutText(b, 80, 72, m_title);
  PutText(b, 152, 264, m_comment);
  GetBatchGuid().ToBytes(b + 416);
  PutI64(b, 432, int64_t(m_writeGroupMask));
  PutText(b, 440, 40, m_userName);
  PutI32(b, 480, m_messageNo);
  PutI64(b, 488, operation.seconds);
  PutF64(b, 496, operation.fraction);
}

void CGVantrelMarkData::FromSavedRecord(const uint8_t* b) {
  using namespace vt;
  m_groupMask = uint64_t(GetI64(b, 0));
  m_colour = GetU32(b, 12);
  m_label = GetText(b, 32, 24);
  m_markKind = GetI32(b, 8);
  m_time = TickTime::FromPreciseTime(PreciseTime{GetI64(b, 16), GetF64(b, 24)});
  m_noteKind = GetI16(b, 64);
  m_notePosition = GetI32(b, 68);
  m_noteValue = GetF64(b, 72);
  m_title = GetText(b, 80, 72);
  m_comment = GetText(b, 152, 264);
  m_batch = 0;
}

// --- the manager ------------------------------------------------------------------------------

namespace {
// Sorts of up to this many marks run at once: their keys and merges take a few milliseconds.
int g_marksSortedAtOnce = 4096;
// How often a turn of a sort looks at the clock, in the marks it handles.
constexpr std::size_t kSortClockEvery = 256;
// The runs a sort first puts in order one by one, before merging them in pairs.
constexpr std::size_t kSortRun = 8;
// The blocks the key texts a sort makes (the times) are written into.
constexpr std::size_t kKeyBlock = std::size_t(1) << 20;
}  // namespace

// A sort in turns. Each mark's key is its column's text (as CGVantrelMarkData::Compare takes
// it), made once: a time text costs a time zone's look-up, far too much for each of the
// twenty million comparisons of a million marks. The marks are walked in their order, their
// keys sorted by merging ever longer runs (stable: of equal keys the earlier run's comes first),
// and the marks moved to their places in that order, the first ones first, in the last turns:
// a move reaches a mark and its neighbours, which lie all over memory, and a million of them
// take a tenth of a second, too long for one turn.
struct CGVantrelMarkDataManager::SortJob {
  struct Entry {
    const char* text;
    uint32_t size;
    uint32_t index;  // into marks
  };
  int column = 0;
  // The last mark's id when the sort was asked: marks added later are not sorted.
  int lastId = 0;
  // Loads were pending: the marks they bring after the sort take their places in its order.
  bool placesLoads = false;
  // A mark was let go: the marks are walked again.
  bool restart = false;

  std::vector<CGVantrelMarkData*> marks;
  std::vector<Entry> entries, merged;
  // Where the walk stands (the next mark to take), and whether it is done.
  CGCore* next = nullptr;
  bool walked = false;
  // The width of the runs in order (0: the first runs are still to be sorted), and where the
  // merge of two of them stands.
  std::size_t width = 0, pos = 0, i = 0, j = 0, out = 0;
  // The keys are in order: the marks are moved. The entries moved so far, the last mark moved
  // (null: none yet), and the marks moved in their order, which the views take at the end.
  bool keysSorted = false;
  std::size_t moved = 0;
  CGVantrelMarkData* tail = nullptr;
  std::deque<CGVantrelMarkData*> order;
  // Whether the times of the marks moved so far never fall, or never rise, along the order (each
  // mark is at hand as it moves, so this costs no walk of its own).
  bool timesRise = true, timesFall = true;

  // The keys' texts: shared ones held, made ones written into blocks.
  std::vector<SharedText> shared;
  std::vector<std::unique_ptr<char[]>> blocks;
  std::size_t blockUsed = kKeyBlock;
  Entry lastMade{"", 0, 0};
  // Keys of marks edited while the sort ran, as they were before (the sort takes those).
  std::unordered_map<const CGVantrelMarkData*, Entry> kept;

  Entry Shared(const SharedText& text) {
    if (shared.empty() || !shared.back().SharesWith(text)) shared.push_back(text);
    const std::string_view v = shared.back().View();
    return Entry{v.data(), uint32_t(v.size()), 0};
  }
  Entry Made(const std::string& text) {
    // Group texts repeat from mark to mark.
    if (std::string_view(lastMade.text, lastMade.size) == text) return lastMade;
    if (blockUsed + text.size() > kKeyBlock) {
      blocks.push_back(std::make_unique<char[]>(std::max(kKeyBlock, text.size())));
      blockUsed = 0;
    }
    char* at = blocks.back().get() + blockUsed;
    std::memcpy(at, text.data(), text.size());
    blockUsed += text.size();
    lastMade = Entry{at, uint32_t(text.size()), 0};
    return lastMade;
  }
  Entry KeyOf(const CGVantrelMarkData& m) {
    switch (column < 0 ? -column : column) {
      case 1:
        return Made(m.GetTimeText());
      case 2:
        return Shared(m.m_title);
      case 3:
        return Shared(m.m_comment);
      case 4:
        return Shared(m.m_userName);
      case 5:
        return Made(m.GetGroupText());
      case 6:
        return Made(m.GetOperationTimeText());
      default:
        return Entry{"", 0, 0};
    }
  }
  // Negative when a goes before b.
  int Compare(const Entry& a, const Entry& b) const {
    const int order = vt::CompareListText(std::string_view(a.text, a.size), std::string_view(b.text, b.size));
    return column < 0 ? -order : order;
  }
};

uint64_t CGVantrelMarkDataManager::KeyHashOf(const CGVantrelMarkData& m) {
  // A batch's number stands for its identifier: equal numbers, equal batches.
  uint64_t h = Mix(uint64_t(m.m_source), m.BatchNumber());
  h = Mix(h, uint64_t(m.m_time.ticks));
  h = Mix(h, m.m_writeGroupMask);
  return Mix(h, std::hash<std::string_view>{}(m.m_comment.View()));
}

void CGVantrelMarkDataManager::EnterKey(CGVantrelMarkData* m) { keyMap_.Insert(KeyHashOf(*m), m); }

CGVantrelMarkData* CGVantrelMarkDataManager::NewMark() {
  CGCore* pooled = TakeFromStocker(GCLASS(CGVantrelMarkData), nullptr);
  return pooled ? static_cast<CGVantrelMarkData*>(pooled) : new CGVantrelMarkData(nullptr);
}

CGVantrelMarkData* CGVantrelMarkDataManager::FindEqualMark(const CGVantrelMarkData& mark, bool* gone,
                                                           uint64_t* hash) {
  *gone = false;
  // The key's hash is asked of the map, and entered with the mark when none is equal.
  const uint64_t key = keyMapOn_ ? KeyHashOf(mark) : 0;
  if (hash) *hash = key;
  // A mark edited or deleted during the loads is found by its key as it was before, and by that
  // only: the load had met it so, had it ended first.
  for (const KeptKey& k : keptKeys_)
    if (k.key->Equals(mark)) {
      *gone = k.live == nullptr;
      return k.live;
    }
  CGVantrelMarkData* held = nullptr;
  if (keyMapOn_) {
    if (keyMapStale_) {
      keyMapStale_ = false;
      RebuildKeyMap();
    }
    held = keyMap_.Find(key, [&mark](CGVantrelMarkData* m) { return m->Equals(mark); });
  } else {
    for (CGCore* c = GetFirstChild(); c && !held; c = NextChild(c))
      if (static_cast<CGVantrelMarkData*>(c)->Equals(mark)) held = static_cast<CGVantrelMarkData*>(c);
  }
  for (const KeptKey& k : keptKeys_)
    if (held && k.live == held) return nullptr;
  return held;
}

void CGVantrelMarkDataManager::KeepKeyOf(CGVantrelMarkData* mark, bool gone) {
  if (pending_.empty() || mark->m_source != MARK_SOURCE_RECORDER) return;
  for (KeptKey& k : keptKeys_)
    if (k.live == mark) {
      if (gone) k.live = nullptr;
      return;
    }
  CGVantrelMarkData* key = NewMark();
  key->m_source = mark->m_source;
  key->SetBatchNumber(mark->BatchNumber());
  key->m_time = mark->m_time;
  key->m_writeGroupMask = mark->m_writeGroupMask;
  key->m_comment = mark->m_comment;
  keptKeys_.push_back({key, gone ? nullptr : mark});
}

void CGVantrelMarkDataManager::LetKeptMarkGo(const CGVantrelMarkData* mark) {
  for (KeptKey& k : keptKeys_)
    if (k.live == mark) k.live = nullptr;
}

void CGVantrelMarkDataManager::ReleaseKeptKeys() {
  for (const KeptKey& k : keptKeys_) k.key->Release();
  keptKeys_.clear();
}

bool CGVantrelMarkDataManager::AddMark(CGVantrelMarkData* mark) {
  bool gone = false;
  uint64_t hash = 0;
  if (CGVantrelMarkData* held = FindEqualMark(*mark, &gone, &hash)) {
    held->m_groupMask |= mark->m_groupMask;
    return false;
  }
  if (gone) return false;
  mark->LinkAsLastChild(this);
  mark->SetId(++counter_);
  if (keyMapOn_) keyMap_.Insert(hash, mark);
  return true;
}

void CGVantrelMarkDataManager::NoteMarksRemoved() {
  // The map and the stretches of a sorted load hold the marks by their address: one let go must
  // not be found again. So does a sort in turns, which takes them all again.
  stretchesStale_ = true;
  if (sort_) {
    // Marks the sort began to move are all moved first: the ring then stands in the sort's
    // order, which sorted again is the same, and no view meets it part old, part new while the
    // sort begins again.
    if (sort_->keysSorted && sort_->moved > 0 && !sort_->restart)
      ContinueSort(std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::max(), true, 0);
    sort_->restart = true;
  }
  ReleaseSortedOrder();
  if (!keyMapOn_) return;
  keyMap_.Clear();
  keyMapStale_ = true;
}

void CGVantrelMarkDataManager::RebuildKeyMap() {
  keyMap_.Clear();
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) EnterKey(static_cast<CGVantrelMarkData*>(c));
}

void CGVantrelMarkDataManager::SetKeyMapSwitch(bool on) {
  keyMapOn_ = on;
  if (!on) keyMap_.Clear();
}

// Where a load stands between its parts: the batch, the message read last, the write groups met,
// and what its marks share (the title, the recent user names, the comment of the message before).
struct CGVantrelMarkDataManager::LoadState {
  int groupIndex = 0;
  std::string batchGuid;
  int displayGroup = 0;
  vt::Guid guid;
  bool known = false;
  int64_t after = 0;
  uint64_t writeGroups = 0;
  // The id of the last mark held before the load: marks of a lower one were there before it.
  int idBefore = 0;
  RecentTexts users;
  SharedText comment;
  // The comments are the load's own texts, one a message: carved one after another.
  SharedTextTable texts;
  // The batch's number, looked up for the first mark only (the read is of one batch).
  std::optional<uint32_t> batchNumber;
  // Once the gadget pool has no mark to give, every further mark of the load is made new: the
  // pool is not walked again for each of a million messages.
  bool poolEmpty = false;
};

CGVantrelMarkDataManager::CGVantrelMarkDataManager(CGCore* parent) : CGSortCore(1148, parent) {}

CGVantrelMarkDataManager::~CGVantrelMarkDataManager() {
  // The kept keys are no children: they go as the children do.
  for (const KeptKey& k : keptKeys_) delete k.key;
}

namespace {

// What a message gives its mark beside its texts and batch, shown in document group groupIndex.
void SetMessageFields(CGVantrelMarkData* mark, const ReadMessage& message, int groupIndex) {
  // Every recorder mark shows the same title.
  static const SharedText kMessageTitle("Message");
  mark->m_messageNo = message.number;
  mark->m_time = message.messageTime;
  mark->m_operationTime = message.inputTime;
  mark->m_groupMask = GroupBit(groupIndex);
  mark->m_source = MARK_SOURCE_RECORDER;
  mark->m_label = mark->m_title = kMessageTitle;
  mark->m_writeGroupMask = WriteGroupMask(message.groupCount, message.groups);
}

}  // namespace

bool CGVantrelMarkDataManager::LoadPart(LoadState& state, int count) {
  if (!state.known && !(state.known = ParseGuid(state.batchGuid, &state.guid))) return true;
  // A message that merges into a mark held leaves its mark for the next message.
  CGVantrelMarkData* spare = nullptr;
  const std::function<void(const ReadMessage&)> take = [&](const ReadMessage& message) {
    CGVantrelMarkData* mark = spare;
    spare = nullptr;
    if (!mark && !state.poolEmpty) {
      CGCore* pooled = TakeFromStocker(GCLASS(CGVantrelMarkData), nullptr);
      state.poolEmpty = !pooled;
      mark = static_cast<CGVantrelMarkData*>(pooled);
    }
    if (!mark) mark = new CGVantrelMarkData(nullptr);
    // A recording's messages come from a few users, and a text often repeats the one before:
    // each mark shares the block of an equal text.
    if (!(state.comment == message.text)) state.comment = state.texts.Make(message.text);
    mark->m_userName = state.users.Share(message.user);
    mark->m_comment = state.comment;
    SetMessageFields(mark, message, state.groupIndex);
    if (state.batchNumber) {
      mark->SetBatchNumber(*state.batchNumber);
    } else {
      mark->SetBatchGuid(state.guid);
      state.batchNumber = mark->BatchNumber();
    }
    state.writeGroups |= mark->m_writeGroupMask;
    bool gone = false;
    uint64_t hash = 0;
    if (CGVantrelMarkData* held = FindEqualMark(*mark, &gone, &hash)) {
      if (held->GetId() <= state.idBefore && (held->m_groupMask | mark->m_groupMask) != held->m_groupMask)
        olderRegrouped_ = true;
      held->m_groupMask |= mark->m_groupMask;
      mark->ResetFields();
      spare = mark;
    } else if (gone) {
      // The user deleted its mark: the message stays without one.
      mark->ResetFields();
      spare = mark;
    } else {
      mark->LinkAsLastChild(this);
      mark->SetId(++counter_);
      if (keyMapOn_) keyMap_.Insert(hash, mark);
    }
    vt::LongWait::Tick();
  };
  bool more = false;
  const bool read = ReadGroupMessages(state.guid, state.displayGroup, count, &state.after, &more, take);
  if (spare) spare->Release();
  return !read || !more;
}

uint64_t CGVantrelMarkDataManager::LoadMarks(int groupIndex, const std::string& batchGuid, int displayGroup) {
  LoadState state;
  state.groupIndex = groupIndex;
  state.batchGuid = batchGuid;
  state.displayGroup = displayGroup;
  state.idBefore = counter_;
  LoadPart(state, -1);
  return state.writeGroups;
}

void CGVantrelMarkDataManager::DeferLoad(int groupIndex, const std::string& batchGuid, int displayGroup) {
  pending_.push_back({groupIndex, batchGuid, displayGroup});
}

void CGVantrelMarkDataManager::EndFirstLoad() {
  assert(!pending_.empty());
  const PendingLoad load = pending_.front();
  const uint64_t writeGroups = active_ ? active_->writeGroups : 0;
  pending_.erase(pending_.begin());
  active_.reset();
  if (pending_.empty() && keyMapForLoads_) {
    keyMapForLoads_ = false;
    SetKeyMapSwitch(false);
  }
  // No message is left to meet the marks edited or deleted meanwhile.
  if (pending_.empty()) ReleaseKeptKeys();
  if (loadedHook_) loadedHook_(load.groupIndex, load.batchGuid, writeGroups);
}

bool CGVantrelMarkDataManager::CompletePendingLoads() {
  if (!HasPendingLoads() || loading_) return false;
  ContinuePendingLoads(std::chrono::steady_clock::duration::max(), 1);
  return true;
}

bool CGVantrelMarkDataManager::ContinuePendingLoads(std::chrono::steady_clock::duration budget,
                                                    int partMessages) {
  assert(partMessages > 0);
  if (loading_) return !HasPendingLoads();
  loading_ = true;
  const auto start = std::chrono::steady_clock::now();
  const bool whole = budget == std::chrono::steady_clock::duration::max();
  // A sort in turns takes the turn's time first; a part of the load still follows it.
  if (!whole && sort_ && ContinueSort(start, budget, false, std::size_t(partMessages))) EndSort();
  // The marks of the turn before, in a sorted order, go to their place before more come (the
  // views took them where they were linked).
  if (!PlaceLoadedMarks(start, budget, whole)) {
    loading_ = false;
    return false;
  }
  bool first = true;
  while (!pending_.empty() && (first || whole || std::chrono::steady_clock::now() - start < budget)) {
    first = false;
    if (!keyMapOn_) {
      // Merging a million messages into the marks held needs their keys at hand.
      keyMapForLoads_ = true;
      SetKeyMapSwitch(true);
      RebuildKeyMap();
    }
    if (!active_) {
      active_ = std::make_unique<LoadState>();
      active_->groupIndex = pending_.front().groupIndex;
      active_->batchGuid = pending_.front().batchGuid;
      active_->displayGroup = pending_.front().displayGroup;
      active_->idBefore = counter_;
    }
    if (LoadPart(*active_, whole ? -1 : std::max(partMessages, 1))) EndFirstLoad();
  }
  if (whole) {
    // The sorts asked meanwhile end after every mark is read; the marks they did not take
    // then go to their places.
    while (sort_) {
      ContinueSort(start, budget, true, 0);
      EndSort();
    }
    PlaceLoadedMarks(start, budget, whole);
  }
  EndLoadOrder();
  loading_ = false;
  return !HasPendingLoads();
}

namespace {
// The stretches of a sorted load: short enough that a walk within one costs little beside the
// binary search, long enough that splitting one seldom moves the array.
constexpr int kStretchMarks = 32;
// The marks a turn places at least, whatever its time.
constexpr int kPlacedAtLeast = 64;
}  // namespace

const CGCore* CGVantrelMarkDataManager::FirstUnplacedMark() const {
  if (loadOrder_ == 0) return nullptr;
  // The marks added since the sorted order was last complete are the last ones.
  const CGCore* first = nullptr;
  for (const CGCore* c = GetLastChild(); c && c->GetId() > placedUpTo_; c = PrevChild(c)) first = c;
  return first;
}

int CGVantrelMarkDataManager::SetMarksSortedAtOnce(int marks) {
  return std::exchange(g_marksSortedAtOnce, marks);
}

void CGVantrelMarkDataManager::Sort(int column) {
  // A sort asked while one runs sorts the order that one gives, as one after the other would.
  if (sort_) {
    sortsAsked_.push_back(column);
    return;
  }
  BeginSort(column);
  int count = 0;
  for (CGCore* c = GetFirstChild(); c && count <= g_marksSortedAtOnce; c = NextChild(c)) ++count;
  if (count > g_marksSortedAtOnce) return;
  const auto start = std::chrono::steady_clock::now();
  ContinueSort(start, std::chrono::steady_clock::duration::max(), true, 0);
  EndSort();
}

void CGVantrelMarkDataManager::BeginSort(int column) {
  ReleaseSortedOrder();
  sort_ = std::make_unique<SortJob>();
  sort_->column = column;
  sort_->lastId = counter_;
  sort_->placesLoads = !pending_.empty();
  // The marks sorted are at most as many as the ids given: their arrays never grow by a copy of
  // a million entries into fresh memory inside one turn (nothing is written here; a bound past
  // a few million is left to growth).
  const std::size_t bound = std::size_t(std::clamp(counter_ - kIdsFrom, 0, 1 << 22));
  sort_->marks.reserve(bound);
  sort_->entries.reserve(bound);
  // The marks a load sorted before left to place are sorted with the rest.
  loadOrder_ = 0;
  stretches_ = {};
  stretchesStale_ = true;
}

bool CGVantrelMarkDataManager::ContinueSort(std::chrono::steady_clock::time_point start,
                                            std::chrono::steady_clock::duration budget, bool whole,
                                            std::size_t atLeast) {
  SortJob& job = *sort_;
  std::size_t done = 0;
  const bool none = budget <= std::chrono::steady_clock::duration::zero();
  // Whether the turn's time is used, a step more taken; looked at only every so many steps.
  auto timeUp = [&](std::size_t steps) {
    const std::size_t before = done;
    done += steps;
    if (whole || done < atLeast) return false;
    return none || (done / kSortClockEvery != before / kSortClockEvery &&
                    std::chrono::steady_clock::now() - start >= budget);
  };
  if (job.restart) {
    // Marks moved already stand in the order the sort gives them, before the others, which keep
    // theirs: a stable sort of the ring as it stands gives the same order as of the ring before.
    job.restart = false;
    job.marks.clear();
    job.entries.clear();
    job.merged.clear();
    job.next = nullptr;
    job.walked = false;
    job.width = job.pos = job.i = job.j = job.out = 0;
    job.keysSorted = false;
    job.moved = 0;
    job.tail = nullptr;
    job.order.clear();
    job.timesRise = job.timesFall = true;
  }
  if (!job.walked) {
    // The marks sorted are those held when it was asked; any added since are linked after them.
    CGCore* c = job.marks.empty() ? GetFirstChild() : job.next;
    while (c && c->GetId() <= job.lastId) {
      auto* m = static_cast<CGVantrelMarkData*>(c);
      const auto kept = job.kept.find(m);
      SortJob::Entry e = kept != job.kept.end() ? kept->second : job.KeyOf(*m);
      e.index = uint32_t(job.marks.size());
      job.marks.push_back(m);
      job.entries.push_back(e);
      c = NextChild(c);
      if (timeUp(1)) {
        job.next = c;
        return false;
      }
    }
    job.walked = true;
    // Written as the merges go, not zeroed whole in one turn.
    job.merged.reserve(job.entries.size());
  }
  std::vector<SortJob::Entry>& in = job.entries;
  const std::size_t n = in.size();
  if (!job.keysSorted) {
    if (job.width == 0) {
      // Runs of a few, each put in order by insertion (stable: an entry passes only greater ones).
      while (job.pos < n) {
        const std::size_t end = std::min(n, job.pos + kSortRun);
        for (std::size_t k = job.pos + 1; k < end; ++k) {
          const SortJob::Entry e = in[k];
          std::size_t at = k;
          for (; at > job.pos && job.Compare(e, in[at - 1]) < 0; --at) in[at] = in[at - 1];
          in[at] = e;
        }
        const std::size_t steps = end - job.pos;
        job.pos = end;
        if (timeUp(steps)) return false;
      }
      job.width = kSortRun;
      job.pos = job.out = 0;
    }
    while (job.width < n) {
      for (; job.pos < n;) {
        const std::size_t mid = std::min(n, job.pos + job.width), end = std::min(n, job.pos + 2 * job.width);
        if (job.out == job.pos) job.i = job.pos, job.j = mid;
        while (job.out < end) {
          // The later run's entry goes first only when less: equal keys keep their order.
          if (job.j >= end || (job.i < mid && job.Compare(in[job.j], in[job.i]) >= 0))
            job.merged.push_back(in[job.i++]);
          else
            job.merged.push_back(in[job.j++]);
          ++job.out;
          if (timeUp(1)) return false;
        }
        job.pos = end;
      }
      std::swap(job.entries, job.merged);
      job.merged.clear();
      job.width *= 2;
      job.pos = job.out = 0;
    }
    job.keysSorted = true;
    job.merged = {};
  }
  while (job.moved < n) {
    CGVantrelMarkData* m = job.marks[in[job.moved++].index];
    // Let go meanwhile.
    if (!m) continue;
    // The first move changes the ring's order: views that took marks in the order it had take
    // them afresh at the end.
    if (!job.tail) ++orderChanges_;
    if (!job.order.empty()) {
      const TickTime before = job.order.back()->m_time;
      job.timesRise = job.timesRise && !(m->m_time < before);
      job.timesFall = job.timesFall && !(before < m->m_time);
    }
    m->Detach();
    if (job.tail)
      m->LinkAfter(job.tail);
    else
      m->LinkAsFirstChild(this);
    job.tail = m;
    job.order.push_back(m);
    if (timeUp(1)) return false;
  }
  return true;
}

void CGVantrelMarkDataManager::EndSort() {
  std::unique_ptr<SortJob> job = std::move(sort_);
  // The marks sorted stand first, in their order; those added since stay after them as they
  // were.
  ++orderChanges_;
  if (job->placesLoads) {
    loadOrder_ = job->column;
    placedUpTo_ = job->lastId;
    // The stretches are made from the sort's order, not by a walk of the marks.
    stretches_.clear();
    const std::deque<CGVantrelMarkData*>& order = job->order;
    for (std::size_t k = 0; k < order.size(); k += kStretchMarks)
      stretches_.push_back(Stretch{order[k], int(std::min<std::size_t>(kStretchMarks, order.size() - k))});
    stretchesStale_ = false;
    EndLoadOrder();
  }
  sortedOrder_ = std::move(job->order);
  sortedTimes_ = job->timesRise ? TimeRun::kRising : job->timesFall ? TimeRun::kFalling : TimeRun::kNone;
  job.reset();
  if (!sortsAsked_.empty()) {
    const int column = sortsAsked_.front();
    sortsAsked_.erase(sortsAsked_.begin());
    Sort(column);
  }
}

void CGVantrelMarkDataManager::ForgetSortedMark(CGVantrelMarkData* mark) {
  SortJob& job = *sort_;
  job.kept.erase(mark);
  if (mark->GetId() > job.lastId) return;
  // Before the walk has ended the mark may be the next to take: the walk begins again.
  if (!job.walked || job.restart) {
    job.restart = true;
    return;
  }
  // Its key stays among the others (the texts are the sort's own), but no mark moves for it.
  const auto at = std::find(job.marks.begin(), job.marks.end(), mark);
  if (at == job.marks.end()) return;
  *at = nullptr;
  if (std::find(job.order.rbegin(), job.order.rend(), mark) == job.order.rend()) return;
  // Moved already: the marks moved before it follow on.
  job.order.erase(std::find(job.order.begin(), job.order.end(), mark));
  if (job.tail == mark) job.tail = job.order.empty() ? nullptr : job.order.back();
}

bool CGVantrelMarkDataManager::IsMovingSortedMarks() const {
  return sort_ && sort_->keysSorted && !sort_->restart;
}

void CGVantrelMarkDataManager::ForEachMarkInShownOrder(
    const std::function<void(CGVantrelMarkData*)>& take) const {
  if (!sort_ || sort_->restart || !sort_->keysSorted || sort_->moved == 0) {
    for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) take(static_cast<CGVantrelMarkData*>(c));
    return;
  }
  // The marks sorted in the order they had, then those added since, which are linked last.
  for (CGVantrelMarkData* m : sort_->marks)
    if (m) take(m);
  CGCore* added = nullptr;
  for (CGCore* c = GetLastChild(); c && c->GetId() > sort_->lastId; c = PrevChild(c)) added = c;
  for (CGCore* c = added; c; c = NextChild(c)) take(static_cast<CGVantrelMarkData*>(c));
}

CGVantrelMarkData* CGVantrelMarkDataManager::FindMarkById(int id) const {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (c->GetId() == id) return static_cast<CGVantrelMarkData*>(c);
  return nullptr;
}

void CGVantrelMarkDataManager::ChangeMark(CGVantrelMarkData* mark, const SNgMarkData& record) {
  KeepKeyOf(mark, false);
  // A sort under way sorts the mark by its key as it was when asked.
  if (sort_ && !sort_->kept.count(mark)) sort_->kept.emplace(mark, sort_->KeyOf(*mark));
  const TickTime before = mark->m_time;
  mark->FromNgMarkData(record);
  // A mark moved already may now stand out of the run of times its order had.
  if (mark->m_time != before) {
    if (sort_) sort_->timesRise = sort_->timesFall = false;
    sortedTimes_ = TimeRun::kNone;
  }
}

void CGVantrelMarkDataManager::ForgetMark(CGVantrelMarkData* mark) {
  if (sort_) ForgetSortedMark(mark);
  ReleaseSortedOrder();
  // Under the hash of its key as it was entered (an edited mark's kept key holds that one).
  const CGVantrelMarkData* entered = mark;
  for (const KeptKey& k : keptKeys_)
    if (k.live == mark) entered = k.key;
  // A mark the map does not hold there is made again with it, unless it is a user's: a mark set
  // during a load is not entered, and none of a load's messages is ever equal to a user's mark.
  if (keyMapOn_ && !keyMapStale_ && !keyMap_.Remove(KeyHashOf(*entered), mark) &&
      mark->m_source == MARK_SOURCE_RECORDER) {
    keyMap_.Clear();
    keyMapStale_ = true;
  }
  if (loadOrder_ == 0 || stretchesStale_ || mark->GetId() > placedUpTo_) return;
  // The stretch it is in begins at it or at one of the few placed marks before it.
  std::vector<const CGCore*> near{mark};
  for (const CGCore* c = mark; near.size() <= 2 * kStretchMarks && c != GetFirstChild();)
    near.push_back(c = PrevChild(c));
  std::sort(near.begin(), near.end());
  auto in = stretches_.end();
  std::size_t nearest = near.size();
  for (auto s = stretches_.begin(); s != stretches_.end(); ++s)
    if (std::binary_search(near.begin(), near.end(), s->first)) {
      std::size_t steps = 0;
      for (const CGCore* c = mark; c != s->first; c = PrevChild(c)) ++steps;
      if (steps < nearest) nearest = steps, in = s;
    }
  if (in == stretches_.end()) {
    stretchesStale_ = true;
    return;
  }
  if (--in->count == 0)
    stretches_.erase(in);
  else if (in->first == mark)
    in->first = static_cast<CGVantrelMarkData*>(NextChild(mark));
}

void CGVantrelMarkDataManager::IndexPlacedMarks(const CGCore* end) {
  stretches_.clear();
  int n = 0;
  for (CGCore* c = GetFirstChild(); c && c != end; c = NextChild(c), ++n) {
    if (n % kStretchMarks == 0) stretches_.push_back(Stretch{static_cast<CGVantrelMarkData*>(c), 0});
    ++stretches_.back().count;
  }
  stretchesStale_ = false;
}

void CGVantrelMarkDataManager::EndLoadOrder() {
  if (loadOrder_ == 0 || !pending_.empty() || FirstUnplacedMark()) return;
  loadOrder_ = 0;
  stretches_ = {};
  stretchesStale_ = true;
}

bool CGVantrelMarkDataManager::PlaceLoadedMarks(std::chrono::steady_clock::time_point start,
                                                std::chrono::steady_clock::duration budget, bool whole) {
  auto* next = const_cast<CGCore*>(FirstUnplacedMark());
  if (!next) return true;
  ReleaseSortedOrder();
  // Marks let go since the stretches were made (rare while a load runs) leave them to be made
  // again.
  if (stretchesStale_) IndexPlacedMarks(next);
  for (int placed = 0; next; ++placed) {
    if (!whole && placed >= kPlacedAtLeast && placed % 16 == 0 &&
        std::chrono::steady_clock::now() - start >= budget)
      break;
    auto* mark = static_cast<CGVantrelMarkData*>(next);
    next = NextChild(next);
    // Moved before the views took it from where it was linked, they take every mark afresh.
    if (mark->GetId() > shownUpTo_) olderRegrouped_ = true;
    mark->Detach();
    PlaceMark(mark, next);
    placedUpTo_ = mark->GetId();
  }
  ++orderChanges_;
  return next == nullptr;
}

void CGVantrelMarkDataManager::PlaceMark(CGVantrelMarkData* mark, const CGCore* stop) {
  const int column = loadOrder_;
  // The first stretch whose first mark belongs after the mark; an equal mark goes after those
  // placed, as a stable sort of them all would put it.
  auto after = std::upper_bound(
      stretches_.begin(), stretches_.end(), mark,
      [column](CGVantrelMarkData* m, const Stretch& s) { return s.first->Compare(m, column) > 0; });
  if (after == stretches_.begin()) {
    // Before every mark placed: the first of the first stretch.
    mark->LinkAsFirstChild(this);
    if (stretches_.empty())
      stretches_.push_back(Stretch{mark, 0});
    else
      stretches_.front().first = mark;
    after = stretches_.begin() + 1;
  } else {
    const CGCore* end = after == stretches_.end() ? stop : after->first;
    CGCore* c = after[-1].first;
    for (CGCore* n = NextChild(c);
         n && n != end && static_cast<CGVantrelMarkData*>(n)->Compare(mark, column) <= 0; n = NextChild(n))
      c = n;
    mark->LinkAfter(c);
  }
  Stretch& in = after[-1];
  if (++in.count < 2 * kStretchMarks) return;
  // A stretch grown to twice its length splits in two.
  CGCore* half = in.first;
  for (int i = 0; i < kStretchMarks; ++i) half = NextChild(half);
  const int rest = in.count - kStretchMarks;
  in.count = kStretchMarks;
  stretches_.insert(after, Stretch{static_cast<CGVantrelMarkData*>(half), rest});
}

bool CGVantrelMarkDataManager::TakeOlderMarksRegrouped() { return std::exchange(olderRegrouped_, false); }

void CGVantrelMarkDataManager::LoadMarksForTags(int groupIndex,
                                                const std::vector<std::pair<std::string, int>>& tags) {
  for (const auto& [batch, group] : tags) LoadMarks(groupIndex, batch, group);
}

void CGVantrelMarkDataManager::LoadMarksForGroupMask(int groupIndex, uint64_t mask, const vt::Guid& batch) {
  for (int i = 0; i < 64; ++i)
    if (mask & (uint64_t(1) << i)) LoadMarks(groupIndex, batch.ToText(), i == 60 ? -1 : i + 1);
}

uint64_t CGVantrelMarkDataManager::GetBatchMessageGroupMask(const std::string& batchGuid, int displayGroup) {
  // The store answers with the distinct write groups: no message is read for this.
  vt::Guid guid;
  if (!ParseGuid(batchGuid, &guid)) return 0;
  CVTBatch* batch = CVTBatchCache::Instance().Acquire(guid);
  if (!batch) return 0;
  std::vector<int> groups;
  const bool read = batch->GetMessageWriteGroups(displayGroup, &groups) == STORE_OK;
  CVTBatchCache::Instance().Release(batch);
  uint64_t mask = 0;
  if (read)
    for (int w : groups) mask |= w == -1 ? kWrittenToAllGroups : WriteGroupMask(1, &w);
  return mask;
}

void CGVantrelMarkDataManager::AddRecorderMarkFromRecord(int groupIndex, const uint8_t* record) {
  CGVantrelMarkData* mark = NewMark();
  mark->FromSavedRecord(record);
  mark->m_groupMask = GroupBit(groupIndex);
  mark->SetBatchGuid(vt::Guid::FromBytes(record + 416));
  mark->m_source = MARK_SOURCE_RECORDER;
  mark->m_userName = vt::GetText(record, 440, 40);
  mark->m_writeGroupMask = uint64_t(vt::GetI64(record, 432));
  mark->m_operationTime =
      TickTime::FromPreciseTime(PreciseTime{vt::GetI64(record, 488), vt::GetF64(record, 496)});
  mark->m_messageNo = vt::GetI32(record, 480);
  // A saved graph's recorder marks repeat their title, label and user name as the messages did:
  // equal to those of the mark before, they share its texts.
  if (CGCore* last = GetLastChild()) {
    const auto& before = *static_cast<CGVantrelMarkData*>(last);
    for (auto [mine, theirs] : {std::pair{&mark->m_label, &before.m_label},
                                {&mark->m_title, &before.m_title},
                                {&mark->m_userName, &before.m_userName}})
      if (*mine == *theirs) *mine = *theirs;
  }
  if (!AddMark(mark)) mark->Release();
}

void CGVantrelMarkDataManager::AddUserMarkFromRecord(const uint8_t* record) {
  CGVantrelMarkData* mark = NewMark();
  mark->FromSavedRecord(record);
  mark->m_source = MARK_SOURCE_USER;
  AdoptMark(mark);
}

void CGVantrelMarkDataManager::AdoptMark(CGVantrelMarkData* mark) {
  mark->LinkAsLastChild(this);
  mark->SetId(++counter_);
}

int CGVantrelMarkDataManager::CountMarks(int groupIndex, int source) const {
  int n = 0;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    auto* m = static_cast<CGVantrelMarkData*>(c);
    if ((m->m_groupMask & GroupBit(groupIndex)) && (source == 0 || m->m_source == source)) ++n;
  }
  return n;
}

void CGVantrelMarkDataManager::GetNgMarks(int groupIndex, int* count, const SNgMarkData** array) {
  *count = CountMarks(groupIndex, 0);
  if (*count == 0) {
    *array = nullptr;
    return;
  }
  ngMarks_.clear();
  ngMarks_.reserve(size_t(*count));
  ForEachNgMark(groupIndex, [this](const SNgMarkData& r) { ngMarks_.push_back(r); });
  *array = ngMarks_.data();
}

void CGVantrelMarkDataManager::ReleaseNgMarks() { ngMarks_ = {}; }

void CGVantrelMarkDataManager::ForEachMark(int groupIndex,
                                           const std::function<void(const CGVantrelMarkData&)>& take) const {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    auto* m = static_cast<CGVantrelMarkData*>(c);
    if (m->m_groupMask & GroupBit(groupIndex)) take(*m);
  }
}

void CGVantrelMarkDataManager::ForEachNgMark(int groupIndex,
                                             const std::function<void(const SNgMarkData&)>& take) const {
  SNgMarkData record;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    auto* m = static_cast<CGVantrelMarkData*>(c);
    if (!(m->m_groupMask & GroupBit(groupIndex))) continue;
    m->ToNgMarkData(&record);
    take(record);
  }
}

void CGVantrelMarkDataManager::ForEachMarkAfter(
    int groupIndex, int afterId, const std::function<void(const CGVantrelMarkData&)>& take) const {
  // The marks added since are the last ones: found from the end, then taken in child order.
  CGCore* first = nullptr;
  for (CGCore* c = GetLastChild(); c && c->GetId() > afterId; c = PrevChild(c)) first = c;
  for (CGCore* c = first; c; c = NextChild(c)) {
    auto* m = static_cast<CGVantrelMarkData*>(c);
    if (m->m_groupMask & GroupBit(groupIndex)) take(*m);
  }
}

std::vector<std::array<uint8_t, kSavedMarkBytes>> CGVantrelMarkDataManager::GetUserMarkRecords() const {
  std::vector<std::array<uint8_t, kSavedMarkBytes>> out;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    auto* m = static_cast<CGVantrelMarkData*>(c);
    if (m->m_source != MARK_SOURCE_USER) continue;
    out.emplace_back();
    m->ToSavedRecord(out.back().data());
  }
  return out;
}

std::vector<std::array<uint8_t, kSavedMarkBytes>> CGVantrelMarkDataManager::GetRecorderMarkRecords(
    int groupIndex) const {
  std::vector<std::array<uint8_t, kSavedMarkBytes>> out;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    auto* m = static_cast<CGVantrelMarkData*>(c);
    if (m->m_source != MARK_SOURCE_RECORDER || !(m->m_groupMask & GroupBit(groupIndex))) continue;
    out.emplace_back();
    m->ToSavedRecord(out.back().data());
  }
  return out;
}

void CGVantrelMarkDataManager::DetachMarkById(CGCore* destination, int id) {
  CGVantrelMarkData* mark = FindMarkById(id);
  if (!mark) return;
  ForgetMark(mark);
  KeepKeyOf(mark, true);
  mark->Reattach(destination);
}

void CGVantrelMarkDataManager::DetachUserMarksInRange(int groupIndex, TickTime t0, TickTime t1,
                                                      CGCore* destination) {
  const uint64_t bit = GroupBit(groupIndex);
  std::vector<CGVantrelMarkData*> moved;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    auto* m = static_cast<CGVantrelMarkData*>(c);
    if (m->m_source != MARK_SOURCE_RECORDER && !(m->m_time < t0) && !(t1 < m->m_time) &&
        (m->m_groupMask == bit || (m->m_groupMask & kMarkAllGroups)))
      moved.push_back(m);
  }
  // A few user marks go one by one, without the key map of a load under way made again.
  constexpr std::size_t kForgottenOneByOne = 64;
  if (moved.size() > kForgottenOneByOne) NoteMarksRemoved();
  for (CGVantrelMarkData* m : moved) {
    if (moved.size() <= kForgottenOneByOne) ForgetMark(m);
    m->Reattach(destination);
  }
}

void CGVantrelMarkDataManager::DeleteRecorderMarks() {
  NoteMarksRemoved();
  for (CGCore* c = GetFirstChild(); c;) {
    CGCore* next = NextChild(c);
    if (static_cast<CGVantrelMarkData*>(c)->m_source == MARK_SOURCE_RECORDER) {
      LetKeptMarkGo(static_cast<CGVantrelMarkData*>(c));
      c->Release();
    }
    c = next;
  }
}

void CGVantrelMarkDataManager::RemoveAllMarks() {
  sort_.reset();
  ReleaseSortedOrder();
  sortsAsked_.clear();
  ReleaseKeptKeys();
  while (CGCore* c = GetFirstChild()) c->Release();
  // Loads not run yet, or under way, go with the marks they would have made.
  pending_.clear();
  active_.reset();
  if (keyMapForLoads_) {
    keyMapForLoads_ = false;
    keyMapOn_ = false;
  }
  keyMapStale_ = false;
  olderRegrouped_ = false;
  keyMap_.Clear();
  selection_.clear();
  counter_ = kIdsFrom;
  shownUpTo_ = placedUpTo_ = 0;
  EndLoadOrder();
}

void CGVantrelMarkDataManager::RemoveGroups(uint64_t removed, bool includeRecorderMarks) {
  NoteMarksRemoved();
  for (CGCore* c = GetFirstChild(); c;) {
    CGCore* next = NextChild(c);
    auto* m = static_cast<CGVantrelMarkData*>(c);
    c = next;
    if (m->m_source == MARK_SOURCE_RECORDER && !includeRecorderMarks) continue;
    // Marks of no group stay as they are.
    if (m->m_groupMask == 0 || (m->m_groupMask & kMarkAllGroups)) continue;
    if ((m->m_groupMask & ~removed) == 0) {
      LetKeptMarkGo(m);
      m->Release();
      continue;
    }
    uint64_t renumbered = 0;
    for (int b = 0; b < 63; ++b)
      if ((m->m_groupMask & (uint64_t(1) << b)) && !(removed & (uint64_t(1) << b)))
        renumbered |= uint64_t(1) << (b - std::popcount(removed & ((uint64_t(1) << b) - 1)));
    m->m_groupMask = renumbered;
  }
}

CGVantrelMarkData* CGVantrelMarkDataManager::FindMarkByWriteGroups(uint64_t writeGroups,
                                                                   const vt::Guid& batch) const {
  uint32_t number = 0;
  if (!Batches().Find(batch, &number)) return nullptr;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    auto* m = static_cast<CGVantrelMarkData*>(c);
    if ((m->m_writeGroupMask & writeGroups) && m->BatchNumber() == number) return m;
  }
  return nullptr;
}

bool CGVantrelMarkDataManager::ForEachMessageToLoad(
    uint64_t groups, TickTime from, TickTime to, MessageOrder order,
    const std::function<bool(const CGVantrelMarkData& mark, CGVantrelMarkData* kept)>& take) const {
  if (pending_.empty() || to < from) return true;
  const CVTBatch::MessageOrder read = order == MessageOrder::kId ? CVTBatch::MessageOrder::kId
                                      : order == MessageOrder::kTimeRising
                                          ? CVTBatch::MessageOrder::kTimeRising
                                          : CVTBatch::MessageOrder::kTimeFalling;
  // One mark serves every message in turn; the kept keys are the manager's own, left as they are.
  CGVantrelMarkData* mark = new CGVantrelMarkData(nullptr);
  bool sound = true;
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const PendingLoad& load = pending_[i];
    if (!(GroupBit(load.groupIndex) & groups)) continue;
    vt::Guid guid;
    if (!ParseGuid(load.batchGuid, &guid)) continue;
    // The first load under way has read its messages up to that id: theirs are held.
    const int64_t after = i == 0 && active_ ? active_->after : 0;
    bool stopped = false;
    const std::function<void(const ReadMessage&)> each = [&](const ReadMessage& message) {
      if (stopped) return;
      mark->ResetFields();
      mark->m_comment = message.text;
      mark->m_userName = message.user;
      SetMessageFields(mark, message, load.groupIndex);
      mark->SetBatchGuid(guid);
      CGVantrelMarkData* kept = nullptr;
      bool gone = false;
      for (const KeptKey& k : keptKeys_)
        if (k.key->Equals(*mark)) {
          kept = k.live;
          gone = k.live == nullptr;
          break;
        }
      if (!gone) stopped = !take(*mark, kept);
    };
    class Stopping : public PassingMessageList {
     public:
      Stopping(const std::function<void(const ReadMessage&)>& each, const bool& stopped)
          : PassingMessageList(each), stopped_(stopped) {}
      int AddMessage(int groupCount, const int* groups, const std::string& user, const std::string& text,
                     int number, TickTime messageTime, TickTime inputTime) override {
        const int r =
            PassingMessageList::AddMessage(groupCount, groups, user, text, number, messageTime, inputTime);
        return r == STORE_OK && stopped_ ? int(STORE_INTERRUPTED) : r;
      }

     private:
      const bool& stopped_;
    } list(each, stopped);
    CVTBatch* batch = CVTBatchCache::Instance().Acquire(guid);
    if (!batch) {
      sound = false;
      continue;
    }
    sound =
        batch->GetGroupMessagesBetween(load.displayGroup, from, to, after, read, &list) == STORE_OK && sound;
    CVTBatchCache::Instance().Release(batch);
  }
  delete mark;
  return sound;
}

uint64_t CGVantrelMarkDataManager::GroupsToCome(const KeptKey& kept, uint64_t groups) const {
  uint64_t gained = 0;
  ForEachMessageToLoad(groups, kept.key->m_time, kept.key->m_time, MessageOrder::kId,
                       [&](const CGVantrelMarkData& mark, CGVantrelMarkData* live) {
                         if (live == kept.live) gained |= mark.m_groupMask;
                         return true;
                       });
  return gained;
}

void CGVantrelMarkDataManager::NoteEditedMarksGaining(int groupIndex,
                                                      const std::function<void(TickTime)>& note) const {
  // A message of an edited mark's key gives that mark the group, at the mark's time, wherever the
  // message's own time lies.
  for (const KeptKey& k : keptKeys_)
    if (k.live && !(k.live->m_groupMask & GroupBit(groupIndex)) && GroupsToCome(k, GroupBit(groupIndex)))
      note(k.live->m_time);
}

bool CGVantrelMarkDataManager::FindPreviousMarkTime(int groupIndex, TickTime t, TickTime fallback,
                                                    TickTime* out) const {
  bool found = false;
  *out = fallback;
  auto note = [&](TickTime time) {
    if (!(time < t) || time < fallback) return;
    if (!found || *out < time) *out = time;
    found = true;
  };
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    auto* m = static_cast<CGVantrelMarkData*>(c);
    if (m->m_groupMask & GroupBit(groupIndex)) note(m->m_time);
  }
  NoteEditedMarksGaining(groupIndex, note);
  // The loads' nearest message before t: only those between it and the nearest mark held count.
  ForEachMessageToLoad(GroupBit(groupIndex), found ? *out : fallback, TickTime(t.ticks - 1),
                       MessageOrder::kTimeFalling,
                       [&](const CGVantrelMarkData& mark, CGVantrelMarkData* kept) {
                         if (!kept) note(mark.m_time);
                         return kept != nullptr;
                       });
  return found;
}

bool CGVantrelMarkDataManager::FindNextMarkTime(int groupIndex, TickTime t, TickTime fallback,
                                                TickTime* out) const {
  bool found = false;
  *out = fallback;
  auto note = [&](TickTime time) {
    if (!(t < time) || fallback < time) return;
    if (!found || time < *out) *out = time;
    found = true;
  };
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    auto* m = static_cast<CGVantrelMarkData*>(c);
    if (m->m_groupMask & GroupBit(groupIndex)) note(m->m_time);
  }
  NoteEditedMarksGaining(groupIndex, note);
  ForEachMessageToLoad(GroupBit(groupIndex), TickTime(t.ticks + 1), found ? *out : fallback,
                       MessageOrder::kTimeRising,
                       [&](const CGVantrelMarkData& mark, CGVantrelMarkData* kept) {
                         if (!kept) note(mark.m_time);
                         return kept != nullptr;
                       });
  return found;
}

bool CGVantrelMarkDataManager::WillHoldMarks() const {
  if (GetFirstChild()) return true;
  bool any = false;
  // By time: the index gives the first message at once (by id, every one would be sorted first).
  ForEachMessageToLoad(~uint64_t(0), TickTime(std::numeric_limits<int64_t>::min()),
                       TickTime(std::numeric_limits<int64_t>::max()), MessageOrder::kTimeRising,
                       [&any](const CGVantrelMarkData&, CGVantrelMarkData*) {
                         any = true;
                         return false;
                       });
  return any;
}

bool CGVantrelMarkDataManager::CopyMarksInRange(
    TickTime t0, TickTime t1, const std::function<CGVantrelMarkData*(const CGVantrelMarkData&)>& make) const {
  if (!CopiesRangesDuringLoads()) return false;
  // The copies by the hash of their key, for the loads' messages to merge into as they would
  // into the marks held; an edited mark is met by its kept key only, through its copy.
  std::unordered_multimap<uint64_t, CGVantrelMarkData*> byKey;
  std::unordered_map<const CGVantrelMarkData*, CGVantrelMarkData*> editedCopies;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    auto* m = static_cast<CGVantrelMarkData*>(c);
    if (m->m_time < t0 || t1 < m->m_time) continue;
    CGVantrelMarkData* copy = make(*m);
    const bool edited =
        std::any_of(keptKeys_.begin(), keptKeys_.end(), [m](const KeptKey& k) { return k.live == m; });
    if (edited)
      editedCopies.emplace(m, copy);
    else if (m->m_source == MARK_SOURCE_RECORDER)
      byKey.emplace(KeyHashOf(*m), copy);
  }
  // An edited mark gains the groups of the messages of its kept key, wherever their time lies.
  for (const KeptKey& k : keptKeys_)
    if (auto it = k.live ? editedCopies.find(k.live) : editedCopies.end(); it != editedCopies.end())
      it->second->m_groupMask |= GroupsToCome(k, ~uint64_t(0));
  ForEachMessageToLoad(~uint64_t(0), t0, t1, MessageOrder::kId,
                       [&](const CGVantrelMarkData& mark, CGVantrelMarkData* kept) {
                         if (kept) return true;
                         const uint64_t hash = KeyHashOf(mark);
                         for (auto [it, end] = byKey.equal_range(hash); it != end; ++it)
                           if (it->second->Equals(mark)) {
                             it->second->m_groupMask |= mark.m_groupMask;
                             return true;
                           }
                         byKey.emplace(hash, make(mark));
                         return true;
                       });
  return true;
}

int CGVantrelMarkDataManager::SelectRange(TickTime t0, TickTime t1) {
  selection_.clear();
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    auto* m = static_cast<CGVantrelMarkData*>(c);
    if (!(m->m_time < t0) && !(t1 < m->m_time)) selection_.push_back(m);
  }
  return int(selection_.size());
}

FCONV_ECODE CGVantrelMarkDataManager::ExportMarkList(int sheet, CFileConverter* converter) const {
  static const char* const kCaptions[] = {
      "Date", "Time", "Sec.", "Title", "Comment", "Input user name", "Group", "Operation Time"};
  for (int col = 0; col < 8; ++col)
    if (FCONV_ECODE r = converter->WriteString(0, col, kCaptions[col]); r != FCONV_OK) return r;
  auto writeTime = [&](int row, int col, TickTime t) {
    int32_t seconds = 0, ms = 0;
    t.SplitTime(&seconds, &ms);
    FCONV_ECODE r = converter->WriteDate(row, col, seconds);
    if (r == FCONV_OK) r = converter->WriteTime(row, col + 1, seconds);
    if (r == FCONV_OK) r = converter->WriteDouble(row, col + 2, ms / 1000.0, 3);
    return r;
  };
  const size_t first = size_t(sheet) * 65535;
  for (size_t i = first; i < selection_.size() && i < first + 65535; ++i) {
    const CGVantrelMarkData& m = *selection_[i];
    const int row = int(i - first) + 1;
    if (FCONV_ECODE r = writeTime(row, 0, m.m_time); r != FCONV_OK) return r;
    const std::string texts[] = {m.m_title.Str(), m.m_comment.Str(), m.m_userName.Str(), m.GetGroupText()};
    for (int col = 0; col < 4; ++col)
      if (FCONV_ECODE r = converter->WriteString(row, 3 + col, texts[col].c_str()); r != FCONV_OK) return r;
    if (FCONV_ECODE r = writeTime(row, 7, m.m_operationTime); r != FCONV_OK) return r;
  }
  return FCONV_OK;
}
