// MarkKeyTable: the key map of a marks' load (see CGVantrelMarkData.h): each mark held under the
// hash of its key, so that a mark equal to one held is found without a walk over every mark.
// A load enters up to a million marks, so the table is flat arrays of (hash, mark) slots, probed
// in turn from the hash's place, rather than a node of the general heap for every mark: the load
// neither allocates per mark nor chases a bucket's list. A mark taken out (a user's delete during
// a load) leaves its slot marked gone, so that the probe chains through it stay whole; the gone
// slots go with the next growth or the table's clearing.
//
// A load runs in parts between the event loop's input, so no insert may carry a whole growth,
// nor may one part carry the first writes into a whole grown table. Moving half a million slots
// into a table of 32 MB at once kept the loop from its input for a tenth of a second and more;
// and the fresh pages of such a table, each made by the system at its first write (tens of
// microseconds a page on a virtual machine), were nearly all written within the part after the
// growth, the inserts landing all over it. So the table is 256 pieces, chosen by the hash's top
// bits, each with its own slots that grow on their own: the pieces fill at about the same pace
// but grow at different inserts, spread over tens of parts of a load, each a 256th of the whole.
// A piece half full doubles; its doubled slots are taken zeroed from the system (no pass over
// them), and the slots of the ones before move over a few at every insert into the piece after;
// until the last has moved, a look-up that misses the new slots asks the old ones (a slot moved
// stays in the old table too, so the old table's probe chains stay whole).
#pragma once
#include <array>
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
    const Piece& piece = pieces_[PieceOf(hash)];
    if (CGVantrelMarkData* m = piece.current.Find(hash, match)) return m;
    return piece.old.Find(hash, match);
  }
  // Takes mark out from under hash; false when it is not held there.
  bool Remove(uint64_t hash, const CGVantrelMarkData* mark);
  // Every mark let go, and the slots' memory with them.
  void Clear();
  std::size_t Size() const { return size_; }
  // The most slots one insert moved from a piece's slots before a growth to the new ones.
  std::size_t MostMovedByAnInsert() const { return mostMoved_; }
  // The slots taken fresh from the system in all, by every growth since the table was made.
  std::size_t SlotsTaken() const { return slotsTaken_; }
  // The slots of every piece (its memory is 16 bytes a slot).
  std::size_t SlotCount() const;

 private:
  static constexpr int kPieceBits = 8;
  static std::size_t PieceOf(uint64_t hash) { return std::size_t(hash >> (64 - kPieceBits)); }
  // What a slot whose mark was taken out holds: not empty, and never a mark.
  static CGVantrelMarkData* Gone() { return reinterpret_cast<CGVantrelMarkData*>(&goneTag_); }
  static inline char goneTag_ = 0;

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
        if (s.hash == hash && s.mark != Gone() && match(s.mark)) return s.mark;
      }
    }
    void Place(const Slot& slot);
    bool Remove(uint64_t hash, const CGVantrelMarkData* mark);
  };
  // One piece: its current slots, the ones before its last growth while their slots move over, and how
  // far that move has come.
  struct Piece {
    Slots current;
    Slots old;
    std::size_t moved = 0;  // the old slots looked at so far
    std::size_t size = 0;
    // The slots doubled (the old ones' move finished first); answers the slots moved to finish.
    std::size_t Grow();
    // Moves up to count of the old slots to the new ones; lets the old ones go after their last.
    std::size_t MoveOld(std::size_t count);
  };

  std::array<Piece, std::size_t(1) << kPieceBits> pieces_;
  std::size_t size_ = 0;
  std::size_t mostMoved_ = 0;
  std::size_t slotsTaken_ = 0;
};
