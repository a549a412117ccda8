// The items of a graph document's alarm or mark manager as the list screens reach them: an
// array over the manager's ring, so that a list reaches row i and counts its rows without
// walking the ring each time, and the time selection of a block of rows.
//
// The managers give released items back to the gadget pool or delete them whenever their ring
// changes, and the document announces every such change with one update hint, so the lists
// mark the array stale on every update and keep no item across it.
#pragma once
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "gadget/CGCore.h"
#include "gadget/sheet/CGList.h"
#include "recorder/TickTime.h"

namespace vt {

// The items of a manager's ring in ring order, rebuilt on first use after MarkStale.
//
// A load in parts links its items last, one part a turn of the event loop: TakeAppended takes
// a part's items behind the rows shown, each once, and ShowTaken shows them at the load's end,
// so that the end of a load of a million items costs its last part only, not a walk of the ring.
// The array is kept in blocks: growing it never copies it whole into fresh memory (a doubling to
// a million items took 8 MB of new pages inside one part of a load).
template <typename Item>
class ListItemCache {
 public:
  void SetSource(const CGCore* source) {
    source_ = source;
    stale_ = true;
  }
  const CGCore* Source() const { return source_; }
  void MarkStale() { stale_ = true; }
  // The items from the one hide answers on are not shown by an array made afresh (they stand
  // out of the rows' order until their source puts them in place); null: every item is shown.
  void HideFrom(std::function<const CGCore*()> hide) { hide_ = std::move(hide); }
  // An array made afresh takes the items walk gives, in its order, instead of the ring's (a
  // source whose ring is being reordered gives the order it shows meanwhile).
  using Walk = std::function<void(const std::function<void(Item*)>&)>;
  void WalkWith(Walk walk) { walk_ = std::move(walk); }
  // The rows shown; items taken since the last ShowTaken are not among them.
  int Count() {
    Items();
    return int(shown_);
  }
  // The items linked after the last one taken. A stale array is first made afresh (and shows
  // every item it takes then).
  void TakeAppended() {
    Items();
    if (!source_) return;
    CGCore* c = items_.empty() ? source_->GetFirstChild() : source_->NextChild(items_.back());
    for (; c; c = source_->NextChild(c)) items_.push_back(static_cast<Item*>(c));
    taken_ += int64_t(items_.size()) - int64_t(takenBefore_);
    takenBefore_ = items_.size();
  }
  void ShowTaken() { shown_ = Items().size(); }
  // The items taken, shown or not.
  int Held() { return int(Items().size()); }
  // The array becomes the items given in the source's order (no copy: the rows before are left
  // in given), then the source's items linked after the last of them: no walk of the source's
  // ring (whose items, reordered, lie all over memory). Every item is shown, but those hide
  // answers.
  void TakeInOrder(std::deque<Item*>& given) {
    items_.swap(given);
    if (source_) {
      CGCore* c = items_.empty() ? source_->GetFirstChild() : source_->NextChild(items_.back());
      for (; c; c = source_->NextChild(c)) items_.push_back(static_cast<Item*>(c));
    }
    stale_ = false;
    Shown();
  }
  // How many items the array has taken from the ring in all (a rebuild counts every item).
  int64_t Taken() const { return taken_; }
  // The earliest and latest item time of rows a to b (0 <= a <= b < Count()).
  void TimeSpan(int a, int b, TickTime* lo, TickTime* hi) {
    assert(0 <= a && a <= b && b < Count());
    *lo = *hi = At(a)->GetTime();
    for (int i = a + 1; i <= b; ++i) {
      const TickTime t = At(i)->GetTime();
      if (t < *lo) *lo = t;
      if (*hi < t) *hi = t;
    }
  }
  // Null outside 0 .. Count() - 1.
  Item* At(int row) {
    const std::deque<Item*>& items = Items();
    return row >= 0 && std::size_t(row) < shown_ ? items[std::size_t(row)] : nullptr;
  }

 private:
  const std::deque<Item*>& Items() {
    if (stale_) {
      items_.clear();
      if (source_ && walk_)
        walk_([this](Item* item) { items_.push_back(item); });
      else if (source_)
        for (CGCore* c = source_->GetFirstChild(); c; c = source_->NextChild(c))
          items_.push_back(static_cast<Item*>(c));
      stale_ = false;
      Shown();
    }
    return items_;
  }
  // Every item of an array made afresh is shown, but the hidden ones.
  void Shown() {
    shown_ = takenBefore_ = items_.size();
    taken_ += int64_t(items_.size());
    // The hidden items are the last ones.
    if (const CGCore* hidden = hide_ ? hide_() : nullptr) {
      const auto at = std::find(items_.rbegin(), items_.rend(), hidden);
      if (at != items_.rend()) shown_ = std::size_t(items_.rend() - at) - 1;
    }
  }
  const CGCore* source_ = nullptr;
  std::function<const CGCore*()> hide_;
  Walk walk_;
  bool stale_ = true;
  std::deque<Item*> items_;
  std::size_t shown_ = 0;
  std::size_t takenBefore_ = 0;
  int64_t taken_ = 0;
};

// SelectRange of a list whose selection is a time range: rows a to b (a row past the last
// counts as the last) select by their earliest and latest time and put the boundary lines
// around themselves in order; a negative row clears both times and the lines.
template <typename Item>
void SelectRowsByTime(CGListScreen* screen, ListItemCache<Item>* items, int a, int b) {
  const int n = items->Count();
  a = std::min(a, n - 1);
  b = std::min(b, n - 1);
  if (a < 0 || b < 0) {
    screen->SelectByTime(TickTime(), TickTime());
    screen->CGListScreen::SelectRange(a, b);
    return;
  }
  if (a > b) std::swap(a, b);
  TickTime lo, hi;
  items->TimeSpan(a, b, &lo, &hi);
  screen->SelectByTime(lo, hi);
  screen->CGListScreen::SelectRange(a, b);
}

}  // namespace vt
