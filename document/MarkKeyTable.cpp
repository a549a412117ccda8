// MarkKeyTable: see MarkKeyTable.h.
#include "document/MarkKeyTable.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace {

constexpr std::size_t kFirstSlots = 1024;
// The old table's slots moved at each insert. A growth starts with the old table half full and
// the next one comes after as many inserts as half the old table's slots: two an insert would just
// do, eight leave the old table gone a quarter of the way.
constexpr std::size_t kMovedPerInsert = 8;

}  // namespace

void MarkKeyTable::Insert(uint64_t hash, CGVantrelMarkData* mark) {
  if ((size_ + 1) * 2 > slots_.count) Grow();
  slots_.Place(Slot{hash, mark});
  ++size_;
  if (old_.count) mostMoved_ = std::max(mostMoved_, MoveOld(kMovedPerInsert));
}

void MarkKeyTable::Clear() {
  slots_ = {};
  old_ = {};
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
  grown.count = slots_.count ? slots_.count * 2 : kFirstSlots;
  // Zeroed by the system rather than written here: a table of millions of slots costs no pass.
  grown.at.reset(static_cast<Slot*>(std::calloc(grown.count, sizeof(Slot))));
  if (!grown.at) throw std::bad_alloc();
  old_ = std::move(slots_);
  slots_ = std::move(grown);
  moved_ = 0;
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
