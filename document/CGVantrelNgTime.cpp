// Row times of the trend sheet (see CGVantrelNgTime.h).
#include "document/CGVantrelNgTime.h"

#include <algorithm>
#include <queue>

#include "document/CGVantrelNgChannel.h"

namespace {

// Ticks in one millisecond: a channel's interval in milliseconds times this is its grid step in
// ticks.
constexpr int64_t kTicksPerMs = 10000;

PreciseTime ToPrecise(TickTime t) {
  PreciseTime p;
  t.ToTime64(&p.seconds, &p.fraction);
  return p;
}

}  // namespace

// Returns the first grid point strictly after t. Example: start 0, step 10,000 ticks, t = 25,000
// gives index 2 and next 30,000; t = 20,000, itself a point, also gives 30,000. Any time before
// the start yields the start, and a result past the end yields 0.
TickTime CGVantrelNgTime::Grid::Next(TickTime t) const {
  if (t < start) return start;
  if (end < t) return TickTime(0);
  // Whole milliseconds since the start, whole intervals of them, as the channels count.
  const int64_t index = (t.ticks - start.ticks) / kTicksPerMs / (step / kTicksPerMs);
  const TickTime next(start.ticks + (index + 1) * step);
  return end < next ? TickTime(0) : next;
}

// Keeps one Grid per distinct (start, end, step), in the order the channels first show it, so that
// channels sharing a grid add no extra rows or heap entries.
std::vector<CGVantrelNgTime::Grid> CGVantrelNgTime::GridsOf(int count, CGVantrelNgChannel* const* channels) {
  std::vector<Grid> grids;
  for (int i = 0; i < count; ++i) {
    const CGVantrelNgChannel* c = channels[i];
    if (c->GetIntervalMs() < 1) continue;  // an unbound channel has no samples
    Grid g{c->GetStartTicks(), c->GetEndTicks(), c->GetIntervalMs() * kTicksPerMs};
    const bool known = std::any_of(grids.begin(), grids.end(), [&](const Grid& o) {
      return o.start == g.start && o.end == g.end && o.step == g.step;
    });
    if (!known) grids.push_back(g);
  }
  return grids;
}

// Example: start 0, step 10, begin 5, end 35. Next(begin) is 10, so firstIndex is 1; last is 35
// and 35 / 10 = 3, so there are 3 points (10, 20, 30). It returns 0 when the grid has no point
// after begin or that point lies past end.
int64_t CGVantrelNgTime::PointsAfter(const Grid& g, TickTime begin, TickTime end, int64_t* firstIndex) {
  const TickTime first = g.Next(begin);
  const TickTime last = end < g.end ? end : g.end;
  *firstIndex = 0;
  if (first.ticks == 0 || last < first) return 0;
  *firstIndex = (first.ticks - g.start.ticks) / g.step;
  return (last.ticks - g.start.ticks) / g.step - *firstIndex + 1;
}

template <class F>
void CGVantrelNgTime::WalkRows(const std::vector<Grid>& grids, TickTime begin, TickTime end, F&& emit) {
  // With a single grid, each row is simply the next point after the previous row.
  if (grids.size() == 1) {
    for (TickTime t = grids[0].Next(begin); t.ticks != 0 && !(end < t); t = grids[0].Next(t))
      if (!emit(t)) return;
    return;
  }
  // Several grids: the earliest next point of each in a heap; a time shared by several grids is
  // one row.
  using Entry = std::pair<int64_t, size_t>;
  // A min-heap of (tick, grid index) pairs, so the top is the earliest pending point of any grid.
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
  for (size_t i = 0; i < grids.size(); ++i)
    if (TickTime n = grids[i].Next(begin); n.ticks != 0) heap.push({n.ticks, i});
  while (!heap.empty()) {
    const int64_t t = heap.top().first;
    // Every pending point is at least the top, so once the top passes end, no row is left.
    if (end.ticks < t) return;
    // Pops every grid whose pending point is t and pushes each one's next point, so a time shared
    // by several grids is emitted once.
    while (!heap.empty() && heap.top().first == t) {
      const size_t i = heap.top().second;
      heap.pop();
      if (TickTime n = grids[i].Next(TickTime(t)); n.ticks != 0) heap.push({n.ticks, i});
    }
    if (!emit(TickTime(t))) return;
  }
}

TickTime CGVantrelNgTime::EarliestNext(TickTime t) const {
  TickTime best(0);
  for (const Grid& g : grids_) {
    const TickTime n = g.Next(t);
    if (n.ticks != 0 && (best.ticks == 0 || n < best)) best = n;
  }
  return best;
}

// The begin row counts as row 1. With a single grid, the count is capped at limit + 1. With
// several grids, the walk stops as soon as rows exceeds limit, which also returns limit + 1.
int64_t CGVantrelNgTime::CountRows(int count, CGVantrelNgChannel* const* channels, TickTime begin,
                                   TickTime end, int64_t limit) {
  if (count <= 0 || end < begin) return 0;
  const std::vector<Grid> grids = GridsOf(count, channels);
  if (grids.size() == 1) {
    int64_t firstIndex = 0;
    return std::min(1 + PointsAfter(grids[0], begin, end, &firstIndex), limit + 1);
  }
  int64_t rows = 1;
  WalkRows(grids, begin, end, [&](TickTime) { return ++rows <= limit; });
  return rows;
}

void CGVantrelNgTime::Build(int count, CGVantrelNgChannel* const* channels, TickTime begin, TickTime end) {
  // A second Build is ignored until Clear resets rowsPerBlock_.
  if (count <= 0 || rowsPerBlock_ != 0) return;
  channels_.assign(channels, channels + count);
  grids_ = GridsOf(count, channels);
  rowsPerBlock_ = ROWS_PER_BLOCK;
  blocks_.clear();
  rowCount_ = 0;
  if (!(end < begin) && grids_.size() == 1) {
    // One grid: the table follows from its points without walking them.
    const Grid& g = grids_[0];
    int64_t firstIndex = 0;
    const int64_t rows = 1 + PointsAfter(g, begin, end, &firstIndex);
    // Row 0 is begin itself, and row r ≥ 1 is grid point firstIndex + r − 1. For example, 1,201
    // rows make blocks of 500, 500 and 201.
    auto point = [&](int64_t row) {
      return row == 0 ? begin : TickTime(g.start.ticks + (firstIndex + row - 1) * g.step);
    };
    for (int64_t row = 0; row < rows; row += ROWS_PER_BLOCK) {
      const int64_t n = std::min<int64_t>(ROWS_PER_BLOCK, rows - row);
      blocks_.push_back(Block{point(row), point(row + n - 1), int(n)});
    }
  } else if (!(end < begin)) {
    // The begin row starts the first block. When a block is full, the next block starts with a
    // count of 0 and is counted up to 1 by the lines below.
    Block block{begin, begin, 1};
    WalkRows(grids_, begin, end, [&](TickTime t) {
      if (block.rowCount == ROWS_PER_BLOCK) {
        blocks_.push_back(block);
        block = Block{t, t, 0};
      }
      block.last = t;
      ++block.rowCount;
      return true;
    });
    blocks_.push_back(block);
  }
  for (const Block& b : blocks_) rowCount_ += b.rowCount;
  // Loads the first block's rows only when no block is loaded yet.
  if (currentBlock_ < 0 && !blocks_.empty()) LoadRows(0);
}

void CGVantrelNgTime::Clear() {
  channels_.clear();
  grids_.clear();
  blocks_.clear();
  rows_.clear();
  marks_.clear();
  rowCount_ = 0;
  rowsPerBlock_ = 0;
  currentBlock_ = -1;
}

void CGVantrelNgTime::SetMarks(int count, const SNgMarkData* records) {
  std::vector<RowMark> marks;
  marks.reserve(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i)
    marks.push_back({TickTime::FromPreciseTime(records[i].time), records[i].colour, records[i].id});
  SetMarks(std::move(marks));
}

void CGVantrelNgTime::SetMarks(std::vector<RowMark> marks) {
  marks_.clear();
  AddMarks(std::move(marks));
}

void CGVantrelNgTime::AddMarks(std::vector<RowMark> marks) {
  MergeByTime(&marks_, std::move(marks));
  if (currentBlock_ >= 0) AttachMarks();
}

// std::inplace_merge is stable, so among equal times the held marks stay before the new ones, and
// stable_sort keeps the given order within more.
void CGVantrelNgTime::MergeByTime(std::vector<RowMark>* marks, std::vector<RowMark> more) {
  const auto earlier = [](const RowMark& a, const RowMark& b) { return a.time < b.time; };
  std::stable_sort(more.begin(), more.end(), earlier);
  if (marks->empty()) {
    *marks = std::move(more);
    return;
  }
  if (more.empty()) return;
  const auto middle = std::ptrdiff_t(marks->size());
  // If the earliest new mark is not before the last held mark, appending alone keeps marks in time
  // order.
  const bool after = !(more.front().time < marks->back().time);
  marks->insert(marks->end(), more.begin(), more.end());
  if (!after) std::inplace_merge(marks->begin(), marks->begin() + middle, marks->end(), earlier);
}

// Rebuilds the block's rows by stepping EarliestNext from its first time. This reproduces the
// times that Build counted for the block.
void CGVantrelNgTime::LoadRows(int k) {
  if (k == currentBlock_) return;
  const Block& block = blocks_[size_t(k)];
  // Clearing rows_ invalidates any Row pointer handed out earlier, so a pointer from GetRow is
  // good only until another block loads.
  rows_.clear();
  rows_.reserve(size_t(block.rowCount));
  TickTime t = block.first;
  rows_.push_back({t, {}});
  while (int(rows_.size()) < block.rowCount) {
    t = EarliestNext(t);
    if (t.ticks == 0) break;
    rows_.push_back({t, {}});
  }
  currentBlock_ = k;
  // The rebuilt rows start without marks, so marks are attached again.
  AttachMarks();
}

void CGVantrelNgTime::AttachMarks() {
  for (Row& r : rows_) r.marks.clear();
  if (rows_.empty() || currentBlock_ < 0) return;
  const int k = currentBlock_;
  // Marks after the previous block's last row and up to this block's first row land on this
  // block's first row. In block 0, marks before the first row are attached to no row.
  const TickTime lower = k == 0 ? blocks_[0].first : blocks_[size_t(k - 1)].last;
  const TickTime upper = blocks_[size_t(k)].last;
  const bool lastBlock = k + 1 == int(blocks_.size());
  // The marks from the block's lower bound on, in time order, up to its last row (all of them
  // after it in the last block).
  auto from = std::lower_bound(marks_.begin(), marks_.end(), lower,
                               [](const RowMark& m, TickTime t) { return m.time < t; });
  for (auto it = from; it != marks_.end(); ++it) {
    const TickTime m = it->time;
    const int index = int(it - marks_.begin());
    // Marks past this block's last row belong to a later block, except in the last block, where
    // every later mark goes to the final row.
    if (upper < m) {
      if (!lastBlock) break;
      rows_.back().marks.push_back(index);
      continue;
    }
    // The row at the mark's time, or else the first row after it (a mark at the previous
    // block's last row goes to this block's first).
    auto row =
        std::lower_bound(rows_.begin(), rows_.end(), m, [](const Row& r, TickTime t) { return r.time < t; });
    if (row != rows_.end()) row->marks.push_back(index);
  }
}

CGVantrelNgTime::Row* CGVantrelNgTime::GetRow(int k, int index) {
  if (k < 0 || k >= int(blocks_.size())) return nullptr;
  LoadRows(k);
  return index >= 0 && index < int(rows_.size()) ? &rows_[size_t(index)] : nullptr;
}

// Every block except the last holds exactly rowsPerBlock_ rows, so row 1,234 is row 234 of block
// 2.
CGVantrelNgTime::Row* CGVantrelNgTime::GetRowOf(int row) {
  if (row < 0 || rowsPerBlock_ == 0) return nullptr;
  return GetRow(row / rowsPerBlock_, row % rowsPerBlock_);
}

PreciseTime* CGVantrelNgTime::GetRowTime(PreciseTime* out, int row) {
  const Row* r = GetRowOf(row);
  *out = r ? ToPrecise(r->time) : PreciseTime{-1, 0.0};
  return out;
}

int CGVantrelNgTime::GetMarkCount(int row) {
  const Row* r = GetRowOf(row);
  return r ? int(r->marks.size()) : 0;
}

uint32_t CGVantrelNgTime::GetMarkColourAt(int row, int index) {
  const Row* r = GetRowOf(row);
  // An out-of-range row or index returns this fixed colour instead of a mark's colour.
  if (!r || index < 0 || index >= int(r->marks.size())) return 0x0200FF00;
  return marks_[size_t(r->marks[size_t(index)])].colour;
}

bool CGVantrelNgTime::GetRowFirstMark(int row, RowMark* mark) {
  const Row* r = GetRowOf(row);
  if (!r || r->marks.empty()) return false;
  *mark = marks_[size_t(r->marks.front())];
  return true;
}

// Gives -1 until a block has been loaded. The search begins at the current block and bisects
// toward the block holding ticks, or the gap between two blocks that holds it.
int CGVantrelNgTime::FindRow(PreciseTime t) {
  if ((t.seconds == -1 && t.fraction == 0.0) || currentBlock_ < 0) return -1;
  const TickTime ticks = TickTime::FromPreciseTime(t);
  const int n = int(blocks_.size());
  int lo = 0, hi = n - 1, probe = currentBlock_;
  // Each step moves the probe halfway toward lo or hi; 64 steps is the most that is ever taken.
  for (int guard = 0; guard < 64; ++guard) {
    const Block& b = blocks_[size_t(probe)];
    if (!(ticks < b.first) && !(b.last < ticks)) break;
    if (b.last < ticks) {
      if (probe == n - 1 || ticks < blocks_[size_t(probe + 1)].first) break;
      lo = probe;
      probe = (probe + hi + 1) / 2;
    } else {
      if (probe == 0 || blocks_[size_t(probe - 1)].last < ticks) break;
      hi = probe;
      probe = (lo + probe) / 2;
    }
  }
  const Block& b = blocks_[size_t(probe)];
  const int base = probe * rowsPerBlock_;
  // Ticks in the gap after this block: the nearer of this block's last row and the next block's
  // first row is returned. Ties go to the earlier row, as they also do below.
  if (b.last < ticks) {
    if (probe + 1 < n) {
      const Block& next = blocks_[size_t(probe + 1)];
      return next.first.DiffMilliseconds(ticks) < ticks.DiffMilliseconds(b.last) ? base + rowsPerBlock_
                                                                                 : base + b.rowCount - 1;
    }
    return base + b.rowCount - 1;
  }
  if (ticks < b.first) {
    if (probe > 0) {
      const Block& previous = blocks_[size_t(probe - 1)];
      return ticks.DiffMilliseconds(previous.last) <= b.first.DiffMilliseconds(ticks)
                 ? base - rowsPerBlock_ + previous.rowCount - 1
                 : base;
    }
    return base;
  }
  // Inside the block, the answer is the first row at or after ticks.
  LoadRows(probe);
  auto row = std::lower_bound(rows_.begin(), rows_.end(), ticks,
                              [](const Row& r, TickTime x) { return r.time < x; });
  return row == rows_.end() ? -1 : base + int(row - rows_.begin());
}
