// MarkKeyTable: see MarkKeyTable.h.
#include "document/MarkKeyTable.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace {

// A piece's first slots: small, as most loads hold a few marks in each of the 256 pieces.
constexpr std::size_t kFirstSlots = 64;
// The old slots moved at each insert into the piece. A growth starts with the old slots half
// full and the next one comes after as many inserts as half the old slots: two an insert would
// just do, eight leave the old slots gone a quarter of the way.
constexpr std::size_t kMovedPerInsert = 8;

}  // namespace

void MarkKeyTable::Insert(uint64_t hash, CGVantrelMarkData* mark) {
  Piece& piece = pieces_[PieceOf(hash)];
  if ((piece.size + 1) * 2 > piece.current.count) {
    mostMoved_ = std::max(mostMoved_, piece.Grow());
    slotsTaken_ += piece.current.count;
  }
  piece.current.Place(Slot{hash, mark});
  ++piece.size;
  ++size_;
  if (piece.old.count) mostMoved_ = std::max(mostMoved_, piece.MoveOld(kMovedPerInsert));
}

bool MarkKeyTable::Remove(uint64_t hash, const CGVantrelMarkData* mark) {
  Piece& piece = pieces_[PieceOf(hash)];
  // A slot already moved is held in both the old slots and the new ones.
  const bool current = piece.current.Remove(hash, mark);
  const bool old = piece.old.Remove(hash, mark);
  return current || old;
}

bool MarkKeyTable::Slots::Remove(uint64_t hash, const CGVantrelMarkData* mark) {
  if (count == 0) return false;
  const std::size_t mask = count - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& s = at[i];
    if (!s.mark) return false;
    if (s.mark == mark) {
      s.mark = Gone();
      return true;
    }
  }
}

void MarkKeyTable::Clear() {
  for (Piece& piece : pieces_) piece = {};
  size_ = 0;
}

std::size_t MarkKeyTable::SlotCount() const {
  std::size_t count = 0;
  for (const Piece& piece : pieces_) count += piece.current.count + piece.old.count;
  return count;
}

void MarkKeyTable::Slots::Place(const Slot& slot) {
  const std::size_t mask = count - 1;
  std::size_t i = slot.hash & mask;
  while (at[i].mark) i = (i + 1) & mask;
  at[i] = slot;
}

std::size_t MarkKeyTable::Piece::Grow() {
  // The moves finish well before the next growth; what a test's odd order might leave is moved now.
  const std::size_t finished = old.count ? MoveOld(old.count) : 0;
  Slots grown;
  grown.count = current.count ? current.count * 2 : kFirstSlots;
  // Zeroed by the system rather than written here: a table of millions of slots costs no pass.
  grown.at.reset(static_cast<Slot*>(std::calloc(grown.count, sizeof(Slot))));
  if (!grown.at) throw std::bad_alloc();
  old = std::move(current);
  current = std::move(grown);
  moved = 0;
  return finished;
}

std::size_t MarkKeyTable::Piece::MoveOld(std::size_t count) {
  const std::size_t end = std::min(old.count, moved + count);
  const std::size_t looked = end - moved;
  for (; moved < end; ++moved)
    if (const Slot& s = old.at[moved]; s.mark && s.mark != Gone()) current.Place(s);
  if (moved == old.count) {
    old = {};
    moved = 0;
  }
  return looked;
}
