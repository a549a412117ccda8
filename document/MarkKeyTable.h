// MarkKeyTable: the key map of a marks' load (see CGVantrelMarkData.h): each mark held under the
// hash of its key, so that a mark equal to one held is found without a walk over every mark.
// A load enters up to a million marks, so the table is one flat array of (hash, mark) slots,
// probed in turn from the hash's place, rather than a node of the general heap for every mark:
// the load neither allocates per mark nor chases a bucket's list. Half its slots at most are
// used; it grows by doubling. Marks are never taken out: the table is cleared whole.
//
// A load runs in parts between the event loop's input, so no insert may carry the whole growth:
// moving half a million slots into a table of 32 MB at once kept the loop from its input for a
// tenth of a second and more. The doubled table is taken zeroed from the system (its pages come
// as the slots are first written), and the slots of the one before move over a few at every
// insert after; until the last has moved, a look-up that misses the new table asks the old one
// (a slot moved stays in the old table too, so the old table's probe chains stay whole).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

class CGVantrelMarkData;

class MarkKeyTable {
 public:
  // Holds mark under hash (a mark may be entered once only).
  void Insert(uint64_t hash, CGVantrelMarkData* mark);
  // Calls match with each mark held under hash until it answers true; that mark, or null.
  template <typename Match>
  CGVantrelMarkData* Find(uint64_t hash, Match match) const {
    if (CGVantrelMarkData* m = slots_.Find(hash, match)) return m;
    return old_.Find(hash, match);
  }
  // Every mark let go, and the slots' memory with them.
  void Clear();
  std::size_t Size() const { return size_; }
  // The most slots one insert moved from the table before a growth to the new one.
  std::size_t MostMovedByAnInsert() const { return mostMoved_; }

 private:
  struct Slot {
    uint64_t hash;
    CGVantrelMarkData* mark;
  };
  struct Free {
    void operator()(Slot* s) const { std::free(s); }
  };
  // A power of two of slots, zeroed (an empty slot has no mark).
  struct Slots {
    std::unique_ptr<Slot[], Free> at;
    std::size_t count = 0;
    template <typename Match>
    CGVantrelMarkData* Find(uint64_t hash, Match match) const {
      if (count == 0) return nullptr;
      const std::size_t mask = count - 1;
      for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = at[i];
        if (!s.mark) return nullptr;
        if (s.hash == hash && match(s.mark)) return s.mark;
      }
    }
    void Place(const Slot& slot);
  };
  void Grow();
  // Moves up to count slots of the old table to the new one; lets the old table go after its last.
  std::size_t MoveOld(std::size_t count);

  Slots slots_;
  Slots old_;
  std::size_t moved_ = 0;  // the old table's slots looked at so far
  std::size_t size_ = 0;
  std::size_t mostMoved_ = 0;
};
