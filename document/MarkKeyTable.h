// MarkKeyTable: the key map of a marks' load (see CGVantrelMarkData.h): each mark held under the
// hash of its key, so that a mark equal to one held is found without a walk over every mark.
// A load enters up to a million marks, so the table is one flat array of (hash, mark) slots,
// probed in turn from the hash's place, rather than a node of the general heap for every mark:
// the load neither allocates per mark nor chases a bucket's list. Half its slots at most are
// used; it grows by doubling. Marks are never taken out: the table is cleared whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class CGVantrelMarkData;

class MarkKeyTable {
 public:
  // Holds mark under hash (a mark may be entered once only).
  void Insert(uint64_t hash, CGVantrelMarkData* mark);
  // Calls match with each mark held under hash until it answers true; that mark, or null.
  template <typename Match>
  CGVantrelMarkData* Find(uint64_t hash, Match match) const {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (!s.mark) return nullptr;
      if (s.hash == hash && match(s.mark)) return s.mark;
    }
  }
  // Every mark let go, and the slots' memory with them.
  void Clear();
  std::size_t Size() const { return size_; }

 private:
  struct Slot {
    uint64_t hash = 0;
    CGVantrelMarkData* mark = nullptr;
  };
  void Place(const Slot& slot);
  void Grow();

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};
