// The block cache of a trend channel (see CGVantrelNgChannelDataCache.h).
#include "document/CGVantrelNgChannelDataCache.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <new>

#include "document/CGVantrelNgChannel.h"
#include "document/CGVantrelNgChannelSummary.h"
#include "gadget/CGStocker.h"
#include "recorder/CVTData.h"
#include "recorder/RecorderStatus.h"
#include "store/CVTBatch.h"

namespace {

// The channel's interval is in milliseconds and block spans are in TickTime ticks, 10,000 to the
// millisecond, so a 1,000 ms interval is a grid step of 10,000,000 ticks.
constexpr int64_t kTicksPerMs = 10000;

// The trend display's state of a recorder state; 0, a measured value, without the table.
int State(int recorderState) { return recorderState == 0 ? 0 : RecorderStateToSampleStatus(recorderState); }
// The mapped state goes in bits 12..15 and the low four flag bits in bits 0..3: a mapped state 3
// with flags 0x25 gives 0x3005.
uint16_t EventWord(int state, uint8_t flags) { return uint16_t(State(state) << 12 | (flags & 0xF)); }
// The minimum's mapped state goes in bits 12..15, the maximum's in bits 8..11, and the low nibble
// of both flag bytes OR-ed together in bits 0..3. AnswerOf and AddValues read the two states back
// from those positions.
uint16_t PairWord(int minState, uint8_t minFlags, int maxState, uint8_t maxFlags) {
  return uint16_t(State(minState) << 12 | State(maxState) << 8 | ((minFlags | maxFlags) & 0xF));
}

PreciseTime ToPrecise(TickTime t) { return vt::NgPreciseOf(t); }
double Offset(const PreciseTime& a, const PreciseTime& b) { return vt::NgSecondsBetween(a, b); }

}  // namespace

// --- one block --------------------------------------------------------------------------------

void CGVantrelNgChannelData::Release() {
  // The arrays are given back before the base release, so a block parked in the gadget pool holds
  // no samples. With channel_ cleared it also holds no channel until NewBlock sets one again.
  vt::GiveBack(&low_), vt::GiveBack(&high_), vt::GiveBack(&status_);
  channel_ = nullptr;
  CGCore::Release();
}

void CGVantrelNgChannelData::SetSpan(TickTime start, TickTime end) {
  // The span is clamped to the channel's data, so a block at the data's end can hold fewer than
  // 50,001 points.
  start_ = start < channel_->GetStartTicks() ? channel_->GetStartTicks() : start;
  end_ = channel_->GetEndTicks() < end ? channel_->GetEndTicks() : end;
}

int64_t CGVantrelNgChannelData::GetSampleBytes() const { return vt::SampleArrayBytes(low_, high_, status_); }

bool CGVantrelNgChannelData::Load(bool shared) {
  const int64_t step = channel_->GetIntervalMs() * kTicksPerMs;
  assert(step > 0);
  // Display data fills high_ with the maxima. For single values high_ stays empty, and the readers
  // and ScanRange tell the two layouts apart by that.
  const bool pairs = channel_->GetBatchDataKind() == DATA_KIND_DISPLAY;
  // An end 50,000 intervals after the start gives 50,001 points. An end before the start gives
  // none.
  const int64_t points = end_ < start_ ? 0 : (end_.ticks - start_.ticks) / step + 1;
  // The summary group is asked only when sharing is requested, the channel has a summary and the
  // block has points. On success the summary has filled all three arrays to the block's size, and
  // the batch is not read here.
  if (vt::CGVantrelNgChannelSummary* summary = channel_->GetSummary(); shared && summary && points > 0) {
    try {
      if (summary->TakeBlockPoints(channel_->GetSummarySlot(), start_, end_, &low_, &high_, &status_)) {
        assert(int64_t(status_.size()) == points && int64_t(low_.size()) == points);
        return true;
      }
    } catch (const std::bad_alloc&) {
      // Read below on the block's own.
    }
  }
  try {
    // Every grid point starts as "no data", so any point the read does not deliver keeps that
    // status.
    status_.assign(size_t(points), pairs ? kNgNoDataPair : kNgNoDataSingle);
    low_.assign(size_t(points), 0);
    if (pairs) high_.assign(size_t(points), 0);
  } catch (const std::bad_alloc&) {
    // On allocation failure all three arrays are emptied and false is returned, and GetBlock then
    // drops the block.
    vt::GiveBack(&low_), vt::GiveBack(&high_), vt::GiveBack(&status_);
    return false;
  }
  CVTBatch* batch = channel_->GetBatch();
  // Without a batch, or with no points, the block stays with its "no data" samples and still
  // counts as loaded.
  if (batch == nullptr || points == 0) return true;
  CVTData data;
  // What the read leaves in the buffer is used as it is; grid points it did not deliver stay
  // "no data", and a failed read is noted on the channel so that nothing takes them for the
  // stored data. The block stays, so that a persistent failure is not read again for every
  // sample asked. Each record goes to the grid point of its own time.
  if (batch->ReadRecords(channel_->GetChannelNumber(), start_, end_, &data, channel_->GetSegmentIndex(),
                         true) != STORE_OK)
    channel_->NoteReadFailure();
  const int count = data.GetCount();
  const bool wantKind = (data.GetKind() == DATA_KIND_DISPLAY) == pairs;
  // Records of the other kind (pairs for a single-value block, or the reverse) are not stored, and
  // the block keeps "no data" everywhere.
  if (!wantKind) return true;
  // Records normally arrive one per grid point in order; only a record off that walk needs the
  // division.
  int64_t expected = 0;
  // The fast path takes a record exactly one step after the previous slot. Any other offset is
  // rounded to the nearest grid point and the walk restarts from there. With a 1 s step, a record
  // 2.6 s in gives (26,000,000 + 5,000,000) / 10,000,000 = 3, and the next record is expected at
  // slot 4. Offsets before the start and slots past the last point return -1. A later record that
  // lands on an occupied slot overwrites it.
  auto slot = [&](TickTime t) -> int64_t {
    const int64_t d = t.ticks - start_.ticks;
    if (d == expected * step) return expected < points ? expected++ : -1;
    if (d < 0) return -1;
    const int64_t i = (d + step / 2) / step;
    expected = i + 1;
    return i < points ? i : -1;
  };
  // The buffer is one flat array of records of its type, read straight through.
  const SRecordData* first = count > 0 ? data.GetRecord(0) : nullptr;
  // An empty read leaves the block as initialised.
  if (first == nullptr) return true;
  int32_t* lo = low_.data();
  // hi is only dereferenced by the pair path, so for single values an empty high_ is never written
  // through.
  int32_t* hi = high_.data();
  uint16_t* st = status_.data();
  auto events = [&](const auto* r) {
    for (int k = 0; k < count; ++k)
      if (int64_t i = slot(r[k].time); i >= 0) lo[i] = r[k].value, st[i] = EventWord(r[k].state, r[k].flags);
  };
  auto displays = [&](const auto* r) {
    for (int k = 0; k < count; ++k)
      if (int64_t i = slot(r[k].time); i >= 0) {
        lo[i] = r[k].minValue;
        hi[i] = r[k].maxValue;
        st[i] = PairWord(r[k].minState, r[k].minFlags, r[k].maxState, r[k].maxFlags);
      }
  };
  // The value width and the record kind pick one of four record layouts. Each is read as a flat
  // array of count records.
  const bool narrow = data.GetValueType() == VALUE_TYPE_SHORT;
  if (!pairs && narrow)
    events(static_cast<const SEventShortData*>(first));
  else if (!pairs)
    events(static_cast<const SEventIntData*>(first));
  else if (narrow)
    displays(static_cast<const SDispShortData*>(first));
  else
    displays(static_cast<const SDispIntData*>(first));
  return true;
}

// The offset in intervals is rounded half up. With a 500 ms interval, t 1.26 s after the start
// gives floor(2.52 + 0.5) = 3. When a grid time is asked for, the index is returned unchecked and
// may lie outside the block. Otherwise 1.26 s is 0.24 s off the 1.5 s point, more than 5 ms, so
// the result is -1.
int64_t CGVantrelNgChannelData::IndexOfTime(const PreciseTime& t, PreciseTime* gridTime) const {
  const int64_t ms = channel_->GetIntervalMs();
  const double interval = double(ms) / 1000.0;
  const double d = Offset(ToPrecise(start_), t);
  const int64_t index = int64_t(std::floor(d / interval + 0.5));
  if (gridTime) {
    *gridTime = ToPrecise(start_.PlusMilliseconds(index * ms));
    return index;
  }
  return std::fabs(d - double(index * ms) / 1000.0) > interval / 100.0 ? -1 : index;
}

int64_t CGVantrelNgChannelData::IndexOfTicks(TickTime t) const {
  // This is truncating division, so only exact grid times give their own index.
  return (t.ticks - start_.ticks) / (channel_->GetIntervalMs() * kTicksPerMs);
}

bool CGVantrelNgChannelData::Covers(const PreciseTime& t) const {
  PreciseTime grid;
  IndexOfTime(t, &grid);
  const int64_t ms = channel_->GetIntervalMs();
  // Half an interval is rounded half up to whole milliseconds: 1,000 ms gives 500, and 1 ms gives
  // 1.
  const int64_t half = int64_t(double(ms) * 0.5 + 0.5);
  const TickTime g = TickTime::FromPreciseTime(grid);
  // The snapped grid time must lie within [start - half, end + half]. Both bounds are included.
  return !(g < start_.MinusMilliseconds(half)) && !(end_.PlusMilliseconds(half) < g);
}

bool CGVantrelNgChannelData::Intersect(TickTime t0, TickTime t1, TickTime* from, TickTime* to) const {
  *from = t0 < start_ ? start_ : t0;
  *to = end_ < t1 ? end_ : t1;
  // A span that touches the block at one point still meets it, with from equal to to.
  return !(*to < *from);
}

void CGVantrelNgChannelData::ReadEventValue(int64_t index, double* value, uint16_t* status) const {
  // A block with no samples leaves the outputs as they were. An index out of range, or a pair
  // block, reads as single "no data".
  if (status_.empty()) return;
  if (index < 0 || index >= int64_t(status_.size()) || !high_.empty()) {
    *value = 0.0, *status = kNgNoDataSingle;
    return;
  }
  *value = channel_->ScaleValue(low_[size_t(index)]);
  *status = CGVantrelNgChannel::OverflowState(status_[size_t(index)], *value, 0.0, false);
}

void CGVantrelNgChannelData::ReadDisplayPair(int64_t index, double* min, double* max,
                                             uint16_t* status) const {
  // This mirrors ReadEventValue. A single-value block answers "no data" for both halves of the
  // pair.
  if (status_.empty()) return;
  if (index < 0 || index >= int64_t(status_.size()) || high_.empty()) {
    *min = 0.0, *max = 0.0, *status = kNgNoDataPair;
    return;
  }
  *min = channel_->ScaleValue(low_[size_t(index)]);
  *max = channel_->ScaleValue(high_[size_t(index)]);
  *status = CGVantrelNgChannel::OverflowState(status_[size_t(index)], *min, *max, true);
}

void CGVantrelNgChannelData::SpanIndexes(const PreciseTime& t0, const PreciseTime& t1, int64_t* i0,
                                         int64_t* i1) const {
  PreciseTime g0, g1;
  *i0 = IndexOfTime(t0, &g0);
  // Rounding may pick the grid point after t0. In that case the start steps back one, so the
  // sample at or before t0 is included, but never below index 0.
  if (t0 < g0 && *i0 - 1 >= 0) --*i0;
  *i1 = IndexOfTime(t1, &g1);
  // i1 can pass the block's last index. ScanRange clamps it.
  if (t1 > g1) ++*i1;
}

void CGVantrelNgChannelData::ScanRange(int64_t i0, int64_t i1, vt::SNgSpanScan* acc) const {
  const int64_t n = int64_t(status_.size());
  // Indexes from SpanIndexes may run past either end, so they are clamped to the block's points
  // before the scan.
  if (i0 < 0) i0 = 0;
  if (i1 >= n) i1 = n - 1;
  const bool pairs = !high_.empty();
  ScanNgPoints(status_.data(), low_.data(), pairs ? high_.data() : nullptr, pairs, i0, i1, acc);
}

// --- the cache --------------------------------------------------------------------------------

CGVantrelNgChannelDataCache::CGVantrelNgChannelDataCache(CGCore* parent, CGVantrelNgChannel* channel)
    : CGDataManager(parent), channel_(channel) {}

CGVantrelNgChannelDataCache::~CGVantrelNgChannelDataCache() {
  // The destructor lets the blocks go the same way Release does, so they are pooled or deleted
  // rather than left linked.
  LetGoBlocks();
  channel_ = nullptr;
}

void CGVantrelNgChannelDataCache::Release() {
  channel_ = nullptr;
  LetGoBlocks();
  CGCore::Release();
}

void CGVantrelNgChannelDataCache::LetGoBlocks() {
  while (CGCore* c = GetFirstChild()) LetGo(static_cast<CGVantrelNgChannelData*>(c));
}

int64_t CGVantrelNgChannelDataCache::IntervalMs() const { return channel_->GetIntervalMs(); }

// This sums the capacity-based sizes of the cached blocks only. Blocks already in the pool do not
// count.
int64_t CGVantrelNgChannelDataCache::GetSampleBytes() const {
  int64_t sum = 0;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    sum += static_cast<CGVantrelNgChannelData*>(c)->GetSampleBytes();
  return sum;
}

TickTime CGVantrelNgChannelDataCache::BlockEndFor(TickTime start) const {
  // A block spans 50,000 intervals (50,001 points), cut at the data end. With a 100 ms interval
  // that is 5,000,000 ms.
  const TickTime end = start.PlusMilliseconds(IntervalMs() * BLOCK_SAMPLES);
  return channel_->GetEndTicks() < end ? channel_->GetEndTicks() : end;
}

bool CGVantrelNgChannelDataCache::ComputeSpan(const PreciseTime& t, TickTime* start, TickTime* end) const {
  const int64_t ms = IntervalMs();
  const TickTime s = channel_->GetStartTicks();
  // t is snapped to the channel grid measured from the data start, not from any block, so every
  // cache tiles the same way.
  const double d = Offset(ToPrecise(s), t);
  const int64_t index = int64_t(std::floor(d / (double(ms) / 1000.0) + 0.5));
  const int64_t half = int64_t(double(ms) * 0.5 + 0.5);
  const int64_t gMs = index * ms;  // the grid point of t, in ms after the data start
  const int64_t dataMs = channel_->GetEndTicks().DiffMilliseconds(s);
  // A grid point more than half an interval past the data end has no block.
  if (gMs > dataMs + half) return false;  // past the data: no block of the tiling reaches it
  // The first block k whose end (start + (50,001 k + 50,000) intervals), widened by half an
  // interval, reaches the grid point.
  const int64_t stride = (BLOCK_SAMPLES + 1) * ms;
  const int64_t need = gMs - half - BLOCK_SAMPLES * ms;
  // This is the ceiling of need / stride. Any grid point before the end of block 0 gives k = 0.
  const int64_t k = need <= 0 ? 0 : (need + stride - 1) / stride;
  *start = s.PlusMilliseconds(k * stride);
  *end = BlockEndFor(*start);
  return true;
}

CGVantrelNgChannelData* CGVantrelNgChannelDataCache::NewBlock() {
  // The pool is used only when pooled_ is set. A null result from both sources makes NewBlock
  // return null.
  CGCore* pooled = pooled_ ? TakeFromStocker(GCLASS(CGVantrelNgChannelData), nullptr) : nullptr;
  auto* block = pooled ? static_cast<CGVantrelNgChannelData*>(pooled)
                       : new (std::nothrow) CGVantrelNgChannelData(nullptr);
  if (block) block->SetChannel(channel_);
  return block;
}

void CGVantrelNgChannelDataCache::LetGo(CGVantrelNgChannelData* block) {
  // Parked in the gadget pool (its release gives its samples back to the summaries' pool): the
  // next block read, here or in another window, is made in it rather than in memory taken afresh.
  if (pooled_) {
    block->Release();
  } else {
    block->Detach();
    delete block;
  }
}

// The children stay sorted by start and never overlap. A new block that would overlap a cached
// one, or a time past the data, is refused. A fourth block always evicts one, so the count never
// exceeds CACHED_BLOCK_LIMIT.
bool CGVantrelNgChannelDataCache::InsertBlock(CGVantrelNgChannelData* block, const PreciseTime& t) {
  TickTime start, end;
  if (!ComputeSpan(t, &start, &end)) return false;
  block->SetSpan(start, end);
  const TickTime bs = block->GetStart(), be = block->GetEnd();
  const int n = GetBlockCount();
  CGVantrelNgChannelData* a = n > 0 ? GetBlockAt(0) : nullptr;
  CGVantrelNgChannelData* b = n > 1 ? GetBlockAt(1) : nullptr;
  if (n == 0) {
    block->LinkAsLastChild(this);
    return true;
  }
  if (n == 1) {
    if (be < a->GetStart())
      block->LinkBefore(a);
    else if (a->GetEnd() < bs)
      block->LinkAfter(a);
    else
      return false;
    return true;
  }
  if (n == 2) {
    if (be < a->GetStart())
      block->LinkBefore(a);
    else if (b->GetEnd() < bs)
      block->LinkAfter(b);
    else if (a->GetEnd() < bs && be < b->GetStart())
      block->LinkAfter(a);
    else
      return false;
    return true;
  }
  assert(n == CACHED_BLOCK_LIMIT);
  int position = -1;
  // Position 0 means before the first block. Position j + 1 is taken when the new block starts
  // exactly one interval after block j's end, or fits between blocks j and j + 1. For the last
  // block there is no next block, so the new one simply goes after it.
  for (int j = 0; j < 3 && position < 0; ++j) {
    CGVantrelNgChannelData* x = GetBlockAt(j);
    CGVantrelNgChannelData* y = j < 2 ? GetBlockAt(j + 1) : nullptr;
    if (j == 0 && be < x->GetStart()) {
      position = 0;
    } else if (bs == x->GetEnd().PlusMilliseconds(IntervalMs()) ||
               (x->GetEnd() < bs && (y == nullptr || be < y->GetStart()))) {
      position = j + 1;
    }
  }
  if (position < 0) return false;
  CGVantrelNgChannelData* first = GetBlockAt(0);
  CGVantrelNgChannelData* last = GetBlockAt(2);
  if (position == 0)
    block->LinkBefore(first);
  else
    block->LinkAfter(GetBlockAt(position - 1));
  CGVantrelNgChannelData* evict = nullptr;
  // A block added at either end evicts the block at the other end.
  if (position == 0) {
    evict = last;
  } else if (position == 3) {
    evict = first;
  } else {
    // The new block lies between first and last. Its gap to each of them decides the eviction, and
    // the farther block is evicted. With dFirst 10 and dLast 30 the last block goes. On a tie the
    // first goes.
    const int64_t dLast = last->GetStart().DiffMilliseconds(be);
    const int64_t dFirst = bs.DiffMilliseconds(first->GetEnd());
    evict = dFirst < dLast ? last : first;
  }
  LetGo(evict);
  return true;
}

bool CGVantrelNgChannelDataCache::HoldsBlockAt(TickTime start) const {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (static_cast<CGVantrelNgChannelData*>(c)->GetStart() == start) return true;
  return false;
}

CGVantrelNgChannelData* CGVantrelNgChannelDataCache::GetBlock(const PreciseTime& t, bool shared) {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    auto* block = static_cast<CGVantrelNgChannelData*>(c);
    // A covering block is returned as it is, without reloading, whatever was asked for sharing.
    if (block->Covers(t)) return block;
  }
  CGVantrelNgChannelData* block = NewBlock();
  if (!block) return nullptr;
  if (!InsertBlock(block, t)) {
    // Here the block was never linked, so deleting it is enough.
    delete block;
    return nullptr;
  }
  // Load fails only when memory runs out. A failed batch read still leaves a cached block.
  if (!block->Load(shared)) {
    block->Detach();
    delete block;
    return nullptr;
  }
  return block;
}

bool CGVantrelNgChannelDataCache::ReadValueAtGrid(TickTime grid, double* value, uint16_t* status) {
  CGVantrelNgChannelData* block = GetBlock(ToPrecise(grid), true);
  // When there is no block, or a block has no points, false is returned and the outputs stay as
  // they were.
  if (!block || !block->HasSamples()) return false;
  block->ReadEventValue(block->IndexOfTicks(grid), value, status);
  return true;
}

bool CGVantrelNgChannelDataCache::ReadPairAtGrid(TickTime grid, double* min, double* max, uint16_t* status) {
  CGVantrelNgChannelData* block = GetBlock(ToPrecise(grid), true);
  if (!block || !block->HasSamples()) return false;
  block->ReadDisplayPair(block->IndexOfTicks(grid), min, max, status);
  return true;
}

void CGVantrelNgChannelDataCache::ScanOver(const PreciseTime& t0, const PreciseTime& t1, vt::SNgSpanScan* acc,
                                           int) {
  // Block by block; a part that found only "no data" adds nothing, so a column crossing a block
  // boundary comes out as the same span inside one block would.
  PreciseTime from = t0;
  for (;;) {
    // Each pass scans the part of [from, t1] inside one block. Since each block starts one
    // interval after the previous one ends, the next from is that next block's first grid point.
    CGVantrelNgChannelData* block = GetBlock(from);
    if (!block) return;
    int64_t i0 = 0, i1 = 0;
    block->SpanIndexes(from, t1, &i0, &i1);
    block->ScanRange(i0, i1, acc);
    const PreciseTime end = ToPrecise(block->GetEnd());
    // The loop ends once t1 lies at or before this block's end, or when no further block can be
    // had.
    if (!(t1 > end)) return;
    from = ToPrecise(block->GetEnd().PlusMilliseconds(IntervalMs()));
    if (from > t1) return;
  }
}

void CGVantrelNgChannelDataCache::ReadMinMaxOver(const PreciseTime& t0, const PreciseTime& t1, double* min,
                                                 double* max, uint16_t* status, vt::SNgColumnWalk* walk) {
  vt::SNgSpanScan acc;
  vt::CGVantrelNgChannelSummary* summary = channel_->GetSummary();
  if (summary == nullptr || !summary->ScanOver(channel_->GetSummarySlot(), t0, t1, &acc, walk)) {
    // When the summary declines, the scan is cleared, so the block scan starts from nothing
    // whatever the declined call left in it.
    acc = vt::SNgSpanScan{};
    if (!GetBlock(t0)) {
      *min = DBL_MAX, *max = -DBL_MAX, *status = 0;
      return;
    }
    ScanOver(t0, t1, &acc, 0);
  }
  AnswerOf(acc, min, max, status);
}

void CGVantrelNgChannelDataCache::AnswerOf(const vt::SNgSpanScan& acc, double* min, double* max,
                                           uint16_t* status) const {
  double mn = DBL_MAX, mx = -DBL_MAX;
  uint16_t st = acc.status;
  // A span with only "no data" sets the pair's no-data bits and answers the widest range.
  if (!acc.found) {
    st |= kNgNoDataPair;
    mn = -DBL_MAX, mx = DBL_MAX;
  } else {
    if (acc.hasValue) {
      // A value beyond the doubles stands where an over-range sample does.
      const double a = std::clamp(channel_->ScaleValue(acc.rawMin), -DBL_MAX, DBL_MAX);
      const double b = std::clamp(channel_->ScaleValue(acc.rawMax), -DBL_MAX, DBL_MAX);
      // A decreasing scale turns the raw minimum into the larger scaled value, so the ends swap.
      mn = channel_->ScaleIncreases() ? a : b;
      mx = channel_->ScaleIncreases() ? b : a;
    }
    if (acc.plusOver) mx = DBL_MAX;
    if (acc.minusOver) mn = -DBL_MAX;
  }
  // A scan that found records but no value and no over-range is left at DBL_MAX over -DBL_MAX.
  // That collapses here to -DBL_MAX for both ends.
  if (mx < mn) mn = mx;
  // When the maximum half's state is 3, the maximum takes the minimum.
  if (((st >> 8) & 0xF) == 3) mx = mn;
  *min = mn, *max = mx, *status = st;
}

void CGVantrelNgChannelData::AddValues(int64_t i0, int64_t i1, double* min, double* max, double* sum,
                                       int64_t* count) const {
  const int64_t n = int64_t(status_.size());
  if (i0 < 0) i0 = 0;
  if (i1 >= n) i1 = n - 1;
  const bool pairs = !high_.empty();
  auto add = [&](int32_t raw) {
    const double v = channel_->ScaleValue(raw);
    // A value beyond the doubles reads as over the range, and those stay out of the figures.
    if (!std::isfinite(v)) return;
    if (v < *min) *min = v;
    if (v > *max) *max = v;
    *sum += v;
    ++*count;
  };
  for (int64_t i = i0; i <= i1; ++i) {
    const unsigned w = status_[size_t(i)];
    // Only a half whose state bits are 0 is added: bits 12..15 for the low value, bits 8..11 for
    // the high.
    if ((w >> 12) == 0) add(low_[size_t(i)]);
    if (pairs && ((w >> 8) & 0xF) == 0) add(high_[size_t(i)]);
  }
}
