// MarkKeyTable: see MarkKeyTable.h.
#include "document/MarkKeyTable.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <utility>

namespace {

constexpr std::size_t kFirstSlots = 1024;
// The old table's slots moved at each insert. A growth starts with the old table half full and
// the next one comes after as many inserts as half the old table's slots: two an insert would just
// do, eight leave the old table gone a quarter of the way.
constexpr std::size_t kMovedPerInsert = 8;
// Tables from this many slots on (1 MB) are taken ahead of their growth and their pages written
// ahead: from three eighths full to half full come an eighth of the slots' inserts, and the doubled
// table has a page (256 slots of 16 bytes) for every 128 slots: a page every 16 inserts would do,
// one every insert leaves it ready early. Smaller tables are written at once at no cost that counts.
constexpr std::size_t kPreparedFrom = std::size_t(1) << 16;
constexpr std::size_t kPageBytes = 4096;

}  // namespace

void MarkKeyTable::Insert(uint64_t hash, CGVantrelMarkData* mark) {
  if ((size_ + 1) * 2 > slots_.count) Grow();
  if (slots_.count >= kPreparedFrom && (size_ + 1) * 8 > slots_.count * 3) Prepare();
  slots_.Place(Slot{hash, mark});
  ++size_;
  if (old_.count) mostMoved_ = std::max(mostMoved_, MoveOld(kMovedPerInsert));
}

void MarkKeyTable::Clear() {
  slots_ = {};
  old_ = {};
  next_ = {};
  prepared_ = 0;
  moved_ = 0;
  size_ = 0;
}

void MarkKeyTable::Slots::Place(const Slot& slot) {
  const std::size_t mask = count - 1;
  std::size_t i = slot.hash & mask;
  while (at[i].mark) i = (i + 1) & mask;
  at[i] = slot;
}

void MarkKeyTable::Grow() {
  // The moves finish well before the next growth; what a test's odd order might leave is moved now.
  if (old_.count) mostMoved_ = std::max(mostMoved_, MoveOld(old_.count));
  Slots grown;
  if (next_.count) {
    grown = std::exchange(next_, {});
    prepared_ = 0;
  } else {
    grown.count = slots_.count ? slots_.count * 2 : kFirstSlots;
    // Zeroed by the system rather than written here: a table of millions of slots costs no pass.
    grown.at.reset(static_cast<Slot*>(std::calloc(grown.count, sizeof(Slot))));
    if (!grown.at) throw std::bad_alloc();
  }
  assert(grown.count == (slots_.count ? slots_.count * 2 : kFirstSlots));
  old_ = std::move(slots_);
  slots_ = std::move(grown);
  moved_ = 0;
}

void MarkKeyTable::Prepare() {
  if (!next_.count) {
    next_.count = slots_.count * 2;
    next_.at.reset(static_cast<Slot*>(std::calloc(next_.count, sizeof(Slot))));
    if (!next_.at) throw std::bad_alloc();
    prepared_ = 0;
  }
  const std::size_t bytes = next_.count * sizeof(Slot);
  if (prepared_ >= bytes) return;
  // A zero written where the system's zeroed page shows zero changes nothing but makes the page.
  static_cast<volatile char*>(static_cast<void*>(next_.at.get()))[prepared_] = 0;
  prepared_ += kPageBytes;
}

std::size_t MarkKeyTable::MoveOld(std::size_t count) {
  const std::size_t end = std::min(old_.count, moved_ + count);
  const std::size_t looked = end - moved_;
  for (; moved_ < end; ++moved_)
    if (const Slot& s = old_.at[moved_]; s.mark) slots_.Place(s);
  if (moved_ == old_.count) {
    old_ = {};
    moved_ = 0;
  }
  return looked;
}
