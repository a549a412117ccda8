// MarkKeyTable: see MarkKeyTable.h.
#include "document/MarkKeyTable.h"

namespace {

constexpr std::size_t kFirstSlots = 1024;

}  // namespace

void MarkKeyTable::Insert(uint64_t hash, CGVantrelMarkData* mark) {
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  Place(Slot{hash, mark});
  ++size_;
}

void MarkKeyTable::Clear() {
  slots_ = {};
  mask_ = 0;
  size_ = 0;
}

void MarkKeyTable::Place(const Slot& slot) {
  std::size_t i = slot.hash & mask_;
  while (slots_[i].mark) i = (i + 1) & mask_;
  slots_[i] = slot;
}

void MarkKeyTable::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, Slot{});
  mask_ = slots_.size() - 1;
  for (const Slot& s : old)
    if (s.mark) Place(s);
}
