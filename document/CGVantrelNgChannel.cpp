// Binding and sample reads of a trend channel (see CGVantrelNgChannel.h).
#include "document/CGVantrelNgChannel.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <new>

#include "store/CVTBatch.h"
#include "store/CVTBatchCache.h"
#include "store/StoredFileCheck.h"
#include "trend/TrendTime.h"

namespace {

// TickTime ticks per millisecond; NextSampleTimeAfter divides a tick difference by this to get
// whole milliseconds.
constexpr int64_t kTicksPerMs = 10000;
// Tolerance of "at or after": a time this little after a grid point counts as that point.
constexpr double kFromTolerance = 1e-4;
// The statistics walk hands pending events to the owner at most this often.
constexpr auto kEventPeriod = std::chrono::milliseconds(20);
// Grid points scanned between two looks at the clock in the statistics walk.
constexpr int64_t kStatisticsChunk = 16384;

// Difference b − a in seconds. The whole seconds are subtracted as integers before the fractions
// are added, so large second counts lose no precision. Example: a = {10, 0.75}, b = {12, 0.25}
// gives 2 + (−0.5) = 1.5.
double Offset(const PreciseTime& a, const PreciseTime& b) {
  return double(b.seconds - a.seconds) + (b.fraction - a.fraction);
}

// base^n by repeated squaring; a negative exponent gives the reciprocal.
double IntPower(double base, int64_t n) {
  const bool negative = n < 0;
  // Forms |n| as −(n+1)+1 so that the most negative int64_t never gets negated directly. Example:
  // n = −3 gives −(−2) + 1 = 3.
  uint64_t e = negative ? uint64_t(-(n + 1)) + 1 : uint64_t(n);
  double result = 1.0;
  // Square-and-multiply over the bits of e. Example: 10^5 with e = 101b: result 10, base 100; then
  // base 10^4; then result 10·10^4 = 10^5.
  while (e) {
    if (e & 1) result *= base;
    base *= base;
    e >>= 1;
  }
  return negative ? 1.0 / result : result;
}

}  // namespace

CGVantrelNgChannel::CGVantrelNgChannel(CGCore* parent) : CGNgChannel(parent) {}

// The destructor releases the binding too, so the cache and the batch hold are freed even when
// Release is never called.
CGVantrelNgChannel::~CGVantrelNgChannel() { ReleaseBinding(); }

// Order: the summary slot is left first, then the block cache is detached and deleted, then the
// batch hold goes back to CVTBatchCache. Each pointer is nulled, so a repeated call has nothing
// left to release.
void CGVantrelNgChannel::ReleaseBinding() {
  LeaveSummary();
  if (m_cache) {
    m_cache->Detach();
    delete m_cache;
    m_cache = nullptr;
  }
  if (batch_) {
    CVTBatchCache::Instance().Release(batch_);
    batch_ = nullptr;
  }
}

// Hands the slot back to the shared summary; summarySlot_ −1 marks no slot held.
void CGVantrelNgChannel::LeaveSummary() {
  if (summary_) summary_->Leave(summarySlot_);
  summary_.reset();
  summarySlot_ = -1;
}

void CGVantrelNgChannel::Release() {
  ReleaseBinding();
  CGCore::Release();
}

// The batch is held only long enough to count its time blocks.
int CGVantrelNgChannel::GetBatchSegmentCount(const vt::Guid& guid) {
  CVTBatch* batch = CVTBatchCache::Instance().Acquire(guid);
  if (!batch) return 0;
  const int count = batch->GetTimeBlockCount();
  CVTBatchCache::Instance().Release(batch);
  return count;
}

int CGVantrelNgChannel::GetKeySegmentCount(const vt::SVantrelChannelKey& key) {
  vt::Guid guid;
  // Text longer than 40 characters is refused before parsing. A GUID that does not parse gives 0
  // segments.
  if (key.batchGuid.size() > 40 || !vt::Guid::Parse(key.batchGuid, guid)) return 0;
  return GetBatchSegmentCount(guid);
}

bool CGVantrelNgChannel::BindToKey(const vt::SVantrelChannelKey& key) {
  vt::Guid guid;
  // The same length and parse guard as GetKeySegmentCount; a refused key leaves the current
  // binding untouched.
  if (key.batchGuid.size() > 40 || !vt::Guid::Parse(key.batchGuid, guid)) return false;
  return Bind(guid, key.channelNo, key.displayGroup);
}

bool CGVantrelNgChannel::Bind(const vt::Guid& guid, int channelNo, int displayGroup) {
  CVTBatch* batch = CVTBatchCache::Instance().Acquire(guid);
  if (!batch) return false;
  int ms = 0;
  batch->GetDataInterval(channelNo, &ms);
  if (ms < 1) {
    // Without a whole millisecond per sample there is no grid to read on.
    CVTBatchCache::Instance().Release(batch);
    return false;
  }
  TickTime start, end;
  // The time block is read before any member changes, so sameData compares the new block against
  // the old binding's start, end, channel and interval.
  batch->GetTimeBlock(m_segmentIndex, &start, &end);
  // Blocks stay across a re-binding only when they still hold this channel's samples.
  const bool sameData = batch == batch_ && channelNo == m_channelNo && start == m_startTicks &&
                        end == m_endTicks && int64_t(ms) == intervalMs_;
  // The old hold is given back only after the new one is held.
  if (batch_) CVTBatchCache::Instance().Release(batch_);
  batch_ = batch;
  // The cache is created on the first successful bind and reused afterwards; its blocks are
  // dropped only when the samples differ.
  if (!m_cache) m_cache = new CGVantrelNgChannelDataCache(this, this);
  m_cache->SetChannel(this);
  if (!sameData) m_cache->DeleteAll();

  lastStats_.valid = false;
  readFailed_ = false;
  // Bumping binding_ makes any stored statistics walk unusable, because it no longer matches
  // lastStats_.binding.
  ++binding_;
  m_batchGuid = guid;
  m_channelNo = channelNo;
  m_displayGroup = displayGroup;
  intervalMs_ = ms;
  // Seconds per sample. Example: ms = 250 gives 0.25.
  m_interval = ms * 0.001;
  m_attribute = 0;
  // m_attribute is reset to 0 first, so it stays 0 unless the call writes it.
  batch->GetRecordCount(channelNo, &m_attribute, true);

  vt::SChannelInfo info;
  // When the channel info cannot be read, the names, unit, span and scale fields keep the values
  // of the previous binding.
  if (batch->GetChannelInfo(channelNo, &info) == STORE_OK) {
    m_channelNumbers[0] = info.rangeClass;
    m_channelNumbers[1] = info.dataType;
    m_channelText = info.name;
    m_tagName = info.tagName;
    m_tagNo = info.tagNo;
    m_unit = info.unit;
    m_decimals = info.decimals;
    m_spanLower = info.spanLow;
    m_spanUpper = info.spanHigh;
    m_colour = uint32_t(info.colour);
    m_scaleKind = int16_t(info.logScale);
    // Scale code 3 turns on both the exponent display form and the logarithmic scale.
    m_exponentForm = info.scaleCode == 3 ? 1 : 0;
    m_logarithmic = info.scaleCode == 3 ? 1 : 0;
    m_rawScaleLower = info.logExpLow;
    m_rawScaleUpper = info.logExpHigh;
  }
  // ComputeScale runs before the group settings. It uses only the channel's span and raw
  // exponents.
  ComputeScale();

  if (displayGroup >= 1) {
    vt::SGroupChannelInfo group;
    // Display group settings apply only for groups numbered 1 and up. Their colour replaces the
    // channel colour set above.
    if (batch->GetGroupChannelInfo(displayGroup, channelNo, &group) == STORE_OK) {
      m_shown = group.display != 0 ? 1 : 0;
      m_positionLower = group.rawMin;
      m_positionUpper = group.rawMax;
      for (int i = 0; i < 4; ++i) {
        m_tripShown[i] = group.tripValid[i] != 0 ? 1 : 0;
        m_tripValue[i] = group.tripValue[i];
      }
      m_colour = uint32_t(group.colour);
    }
  }
  NormalizeScale();

  int kind = -1;
  // m_dataKind stays −1 unless the batch writes a kind. Kind 1 means min/max pairs.
  batch->GetDataKind(&kind);
  m_dataKind = kind;
  m_startTicks = start;
  m_endTicks = end;
  m_startTime = ToPrecise(start);
  m_endTime = ToPrecise(end);
  // The same samples keep their summaries.
  if (!sameData || !summary_) {
    LeaveSummary();
    if (shareSummaries_) summary_ = vt::CGVantrelNgChannelSummary::Join(this, &summarySlot_);
  }
  if (owner_) owner_->AddBatchInUse(guid);
  return true;
}

void CGVantrelNgChannel::ComputeScale() {
  const double lo = m_rawScaleLower, hi = m_rawScaleUpper;
  // Worked case: lo = −2, hi = 3, span 0..100. The coefficient is 10^((100·−2 − 0·3)/100) = 0.01
  // and the base is 10^(5/100). Raw 0 gives 0.01 and raw 100 gives 0.01·10^5 = 1000.
  if (m_logarithmic) {
    m_scaleMin = std::pow(10.0, lo);
    m_scaleMax = std::pow(10.0, hi);
    const double span = m_spanUpper - m_spanLower;
    m_logCoefficient = 1.0;
    m_logBase = 10.0;
    if (span != 0.0) {
      // A raw value r means coefficient x base^r, which runs from 10^lo at the lower span limit
      // to 10^hi at the upper one.
      const double coefficient = std::pow(10.0, (m_spanUpper * lo - m_spanLower * hi) / span);
      const double base = std::pow(10.0, (hi - lo) / span);
      if (std::isfinite(coefficient) && std::isfinite(base) && coefficient > 0 && base > 0)
        m_logCoefficient = coefficient, m_logBase = base;
    }
    // Equal span limits (or limits that overflow) leave raw values as powers of ten.
    scaleIncreases_ = m_logBase >= 1.0;
  } else {
    // Example: decimals 2 gives a factor of 0.01, so raw 1234 reads 12.34. Raw scale limits of 0
    // fall back to the span limits.
    m_linearFactor = IntPower(10.0, -int64_t(m_decimals));
    m_scaleMin = m_rawScaleLower != 0 ? lo * m_linearFactor : m_spanLower;
    m_scaleMax = m_rawScaleUpper != 0 ? hi * m_linearFactor : m_spanUpper;
    scaleIncreases_ = true;
  }
}

// A NaN is read as 0. Infinities from a steep base are kept, for OverflowState to turn into
// over-range states.
double CGVantrelNgChannel::ScaleValue(int32_t raw) const {
  if (!m_logarithmic) return double(raw) * m_linearFactor;
  const double v = m_logCoefficient * IntPower(m_logBase, raw);
  return std::isnan(v) ? 0.0 : v;
}

int CGVantrelNgChannel::OverState(double value) { return value > 0 ? NGS_PLUS_OVER : NGS_MINUS_OVER; }

// The first value's state sits in the top four bits and the second's in the next four. Each mask
// keeps the other bits while the new state is ORed in. Only a state of NGS_VALUE is rewritten.
uint16_t CGVantrelNgChannel::OverflowState(uint16_t word, double first, double second, bool pair) {
  if (NgFirstState(word) == NGS_VALUE && !std::isfinite(first))
    word = uint16_t((word & 0x0FFF) | OverState(first) << 12);
  if (pair && NgSecondState(word) == NGS_VALUE && !std::isfinite(second))
    word = uint16_t((word & 0xF0FF) | OverState(second) << 8);
  return word;
}

CGVantrelNgChannel* CGVantrelNgChannel::Clone(CGCore* parent) const {
  // Owner, segment and group index are set before Bind, because Bind reads m_segmentIndex to pick
  // the time block. shareSummaries_ is cleared first, so Bind never joins the shared summaries.
  auto* copy = new (std::nothrow) CGVantrelNgChannel(parent);
  if (!copy) return nullptr;
  copy->owner_ = owner_;
  copy->m_segmentIndex = m_segmentIndex;
  copy->m_segmentCount = m_segmentCount;
  copy->m_indexInGroup = m_indexInGroup;
  copy->shareSummaries_ = false;
  if (!copy->Bind(m_batchGuid, m_channelNo, m_displayGroup)) {
    // A copy that fails to bind is detached and deleted, and the caller gets null.
    copy->Detach();
    delete copy;
    return nullptr;
  }
  // The display fields as they are now, not as the file gives them.
  copy->m_markGroupMask = m_markGroupMask;
  copy->m_shown = m_shown;
  for (int i = 0; i < 4; ++i) copy->m_tripShown[i] = m_tripShown[i], copy->m_tripValue[i] = m_tripValue[i];
  copy->m_colour = m_colour;
  copy->m_axisFlag = m_axisFlag;
  copy->m_labelMode = m_labelMode;
  copy->m_scaleKind = m_scaleKind;
  copy->m_exponentForm = m_exponentForm;
  copy->m_zoom = m_zoom;
  copy->m_axisWord = m_axisWord;
  copy->m_positionLower = m_positionLower, copy->m_positionUpper = m_positionUpper;
  copy->m_spanLower = m_spanLower, copy->m_spanUpper = m_spanUpper;
  copy->m_scaleMin = m_scaleMin, copy->m_scaleMax = m_scaleMax;
  copy->m_axisIndex = m_axisIndex;
  if (copy->m_cache) copy->m_cache->SetPooled(false);
  return copy;
}

PreciseTime CGVantrelNgChannel::ToPrecise(TickTime t) const {
  PreciseTime p;
  t.ToTime64(&p.seconds, &p.fraction);
  return p;
}

// Inclusive at both ends, compared in ticks.
bool CGVantrelNgChannel::IsInDataRange(const PreciseTime& t) const {
  const TickTime ticks = TickTime::FromPreciseTime(t);
  return !(ticks < m_startTicks) && !(m_endTicks < ticks);
}

// Rounds half up to the nearest grid index. Example: interval 0.5 s, t 1.3 s after the start:
// floor(2.6 + 0.5) = 3, so the grid point is 1.5 s. The index may fall outside the data, so
// callers check the range.
TickTime CGVantrelNgChannel::NearestGrid(const PreciseTime& t) const {
  const double d = Offset(m_startTime, t);
  const int64_t index = int64_t(std::floor(d / m_interval + 0.5));
  return m_startTicks.PlusMilliseconds(index * intervalMs_);
}

// Example: interval 0.5 s. An offset of 1.00005 gives ceil(1.9999) = 2, so the point is 1.0 s. An
// offset of 1.0002 gives ceil(2.0002) = 3, so the point is 1.5 s.
TickTime CGVantrelNgChannel::GridFrom(const PreciseTime& t) const {
  const double d = Offset(m_startTime, t);
  const int64_t index = int64_t(std::ceil((d - kFromTolerance) / m_interval));
  return m_startTicks.PlusMilliseconds(index * intervalMs_);
}

void CGVantrelNgChannel::GetName(std::string* out, int kind) {
  // An unknown kind gives an empty name with no segment suffix.
  switch (kind) {
    case NAME_CHANNEL_NO:
      *out = m_channelText;
      break;
    case NAME_TAG:
      *out = m_tagName;
      break;
    case NAME_TAG_NO:
      *out = m_tagNo;
      break;
    default:
      out->clear();
      return;
  }
  // The suffix is 1-based and added only when there are several segments. Example: index 1 of 3
  // appends "(2)".
  if (m_segmentIndex != -1 && m_segmentCount > 1) *out += "(" + std::to_string(m_segmentIndex + 1) + ")";
}

int64_t CGVantrelNgChannel::GetSampleCount(PreciseTime start, PreciseTime end) {
  if (m_interval <= 0) return 1;
  // Example: a 10 s span at 0.5 s gives 21 samples, counting both ends.
  return int64_t(vt::SpanSeconds(start, end) / m_interval) + 1;
}

void CGVantrelNgChannel::ReadValueFrom(PreciseTime t, PreciseTime* time, double* value, uint16_t* status) {
  // *time is set to {−1, 0} only for t.seconds ≤ 0. Otherwise it keeps the caller's value when
  // unbound or when the cache read fails.
  if (t.seconds <= 0) *time = PreciseTime{-1, 0.0};
  if (!IsBound()) return;
  if (!IsInDataRange(t)) {
    *value = 0.0, *status = kNgNoDataSingle;
    *time = ToPrecise(NearestGrid(t));
    return;
  }
  const TickTime grid = GridFrom(t);
  // Example: start 0, interval 1 s, end 10.5 s, t = 10.2 s. GridFrom gives 11 s, past the end, so
  // no data is returned with that time.
  if (m_endTicks < grid) {  // after the last grid point of data whose end lies off the grid
    *value = 0.0, *status = kNgNoDataSingle, *time = ToPrecise(grid);
    return;
  }
  // The delivered time changes only when the cache reads the grid point.
  if (m_cache && m_cache->ReadValueAtGrid(grid, value, status)) *time = ToPrecise(grid);
}

// The same steps as ReadValueFrom, for pairs, with kNgNoDataPair.
void CGVantrelNgChannel::ReadMinMaxFrom(PreciseTime t, PreciseTime* time, double* min, double* max,
                                        uint16_t* status) {
  if (t.seconds <= 0) *time = PreciseTime{-1, 0.0};
  if (!IsBound()) return;
  if (!IsInDataRange(t)) {
    *min = *max = 0.0, *status = kNgNoDataPair;
    *time = ToPrecise(NearestGrid(t));
    return;
  }
  const TickTime grid = GridFrom(t);
  if (m_endTicks < grid) {
    *min = *max = 0.0, *status = kNgNoDataPair, *time = ToPrecise(grid);
    return;
  }
  if (m_cache && m_cache->ReadPairAtGrid(grid, min, max, status)) *time = ToPrecise(grid);
}

uint16_t CGVantrelNgChannel::ReadValueAt(PreciseTime t, double* value, uint16_t* status) {
  if (!IsBound() || !IsInDataRange(t)) {
    *value = 0.0, *status = kNgNoDataSingle;
    return *status;
  }
  const TickTime grid = NearestGrid(t);
  // Example: with a 1 s interval, t 5 ms from its nearest grid point is accepted and 20 ms is not.
  if (std::fabs(Offset(ToPrecise(grid), t)) > m_interval / 100.0) {
    *value = 0.0, *status = kNgNoDataSingle;
    return *status;
  }
  if (m_cache) m_cache->ReadValueAtGrid(grid, value, status);
  return *status;
}

void CGVantrelNgChannel::ReadMinMaxAt(PreciseTime t, double* min, double* max, uint16_t* status) {
  if (!IsBound() || !IsInDataRange(t)) {
    *min = *max = 0.0, *status = kNgNoDataPair;
    return;
  }
  const TickTime grid = NearestGrid(t);
  if (std::fabs(Offset(ToPrecise(grid), t)) > m_interval / 100.0) {
    *min = *max = 0.0, *status = kNgNoDataPair;
    return;
  }
  if (m_cache) m_cache->ReadPairAtGrid(grid, min, max, status);
}

void CGVantrelNgChannel::ReadMinMaxOver(PreciseTime t0, PreciseTime t1, double* min, double* max,
                                        uint16_t* status) {
  // A span touching no data gives no data. A partly covered span is clamped to the data before the
  // cache reads it.
  if (!IsBound() || t1 < m_startTime || t0 > m_endTime) {
    *min = *max = 0.0, *status = kNgNoDataPair;
    return;
  }
  if (t0 < m_startTime) t0 = m_startTime;
  if (t1 > m_endTime) t1 = m_endTime;
  if (m_cache) m_cache->ReadMinMaxOver(t0, t1, min, max, status);
}

void CGVantrelNgChannel::ReadMinMaxColumns(double start, double width, int64_t first, int64_t count,
                                           double* min, double* max, uint16_t* status) {
  // The base class answers when there is no binding or cache.
  if (!IsBound() || !m_cache) {
    CGNgChannel::ReadMinMaxColumns(start, width, first, count, min, max, status);
    return;
  }
  vt::CGVantrelNgChannelSummary* summary = GetSummary();
  if (summary == nullptr) {
    // Each column as ReadMinMaxOver reads it; the walk carries what one column's end shares with
    // the next one's start.
    vt::SNgColumnWalk walk;
    for (int64_t k = 0; k < count; ++k) {
      // Column k spans [start + (first+k)·width, + width). Example: start 100, width 0.5, first 4,
      // k = 1 gives [102.5, 103).
      const double from = start + double(first + k) * width;
      PreciseTime t0 = vt::TimeFromSeconds(from), t1 = vt::TimeFromSeconds(from + width);
      if (t1 < m_startTime || t0 > m_endTime) {
        min[k] = max[k] = 0.0, status[k] = kNgNoDataPair;
        continue;
      }
      if (t0 < m_startTime) t0 = m_startTime;
      if (t1 > m_endTime) t1 = m_endTime;
      m_cache->ReadMinMaxOver(t0, t1, &min[k], &max[k], &status[k], &walk);
    }
    return;
  }
  // The summary is scanned 64 columns at a time. Columns it neither scanned nor placed outside the
  // data get a full ReadMinMaxOver.
  constexpr int64_t kRun = 64;
  vt::SNgSpanScan acc[kRun];
  uint8_t kind[kRun];
  for (int64_t k0 = 0; k0 < count; k0 += kRun) {
    const int64_t n = std::min(kRun, count - k0);
    summary->ScanColumns(GetSummarySlot(), start, width, first + k0, n, m_startTime, m_endTime, acc, kind);
    for (int64_t j = 0; j < n; ++j) {
      const int64_t k = k0 + j;
      if (kind[j] == vt::CGVantrelNgChannelSummary::kColumnScanned) {
        m_cache->AnswerOf(acc[j], &min[k], &max[k], &status[k]);
      } else if (kind[j] == vt::CGVantrelNgChannelSummary::kColumnOutside) {
        min[k] = max[k] = 0.0, status[k] = kNgNoDataPair;
      } else {
        const double from = start + double(first + k) * width;
        ReadMinMaxOver(vt::TimeFromSeconds(from), vt::TimeFromSeconds(from + width), &min[k], &max[k],
                       &status[k]);
      }
    }
  }
}

int CGVantrelNgChannel::ReadRowValue(PreciseTime t, int* inData, int* exact, double* value,
                                     uint16_t* status) {
  // With no owner, rows are padded.
  return ReadRowValueWith(t, owner_ ? owner_->PadsSheetCells() : true, inData, exact, value, status);
}

int CGVantrelNgChannel::ReadRowMinMax(PreciseTime t, int* inData, int* exact, double* min, double* max,
                                      uint16_t* status) {
  return ReadRowMinMaxWith(t, owner_ ? owner_->PadsSheetCells() : true, inData, exact, min, max, status);
}

int CGVantrelNgChannel::ReadRowValueWith(PreciseTime t, bool pad, int* inData, int* exact, double* value,
                                         uint16_t* status) {
  // read starts equal to t, so a time the read leaves unchanged counts as exact.
  PreciseTime read = t;
  ReadValueFrom(t, &read, value, status);
  *inData = 0, *exact = 0;
  if (read.seconds == t.seconds && PreciseTime::CompareFractions(read.fraction, t.fraction) == 0) {
    if (IsInDataRange(t)) *exact = 1, *inData = 1;
    return *inData;
  }
  if (!IsInDataRange(t)) return 0;
  *inData = 1;
  if (!pad) {
    *status = kNgNoDataSingle;
    return 1;
  }
  // A From read lands after t when t lies between grid points. Example: interval 1 s, t 5.3 s,
  // read 6 s: the value of 5 s is read again. When read − interval is not positive, the default
  // time is used.
  if (read > t) {
    // The row shows the last sample at or before t.
    const double at = PreciseTime::ToSeconds(read) - m_interval;
    const PreciseTime previous = at > 0 ? PreciseTime::AddSeconds(read, -m_interval) : PreciseTime{};
    PreciseTime again;
    ReadValueFrom(previous, &again, value, status);
  }
  return 1;
}

int CGVantrelNgChannel::ReadRowMinMaxWith(PreciseTime t, bool pad, int* inData, int* exact, double* min,
                                          double* max, uint16_t* status) {
  PreciseTime read = t;
  ReadMinMaxFrom(t, &read, min, max, status);
  *inData = 0, *exact = 0;
  if (read.seconds == t.seconds && PreciseTime::CompareFractions(read.fraction, t.fraction) == 0) {
    if (IsInDataRange(t)) *exact = 1, *inData = 1;
    return *inData;
  }
  if (!IsInDataRange(t)) return 0;
  *inData = 1;
  if (!pad) {
    *status = kNgNoDataPair;
    return 1;
  }
  // read falls before t only by the 1e-4 tolerance. Example: t 1e-5 s after grid point 3 s gives
  // read 3 s, so the pair of the next point is read.
  if (read < t) {
    // A pair covers the interval that ends at its time: the row shows the first pair at or after t.
    PreciseTime again;
    ReadMinMaxFrom(PreciseTime::AddSeconds(read, m_interval), &again, min, max, status);
  }
  return 1;
}

int CGVantrelNgChannel::ReadNearestSampleTime(PreciseTime t, TickTime* out) {
  PreciseTime time = t;
  double a = 0, b = 0;
  uint16_t status = 0;
  // Kind 1 reads through the pair path. The time stays t when nothing is read.
  if (m_dataKind == 1)
    ReadMinMaxFrom(t, &time, &a, &b, &status);
  else
    ReadValueFrom(t, &time, &a, &status);
  *out = TickTime::FromPreciseTime(time);
  return status & 0xF;
}

bool CGVantrelNgChannel::Statistics(PreciseTime t0, PreciseTime t1, Stats* out) {
  // An empty walk leaves min at DBL_MAX, max at −DBL_MAX and count 0.
  out->min = DBL_MAX, out->max = -DBL_MAX, out->sum = 0.0, out->count = 0;
  if (!IsBound() || !m_cache) return false;
  // Reuse is keyed by the span as asked (before clamping) and by the binding count.
  if (lastStats_.valid && lastStats_.binding == binding_ && lastStats_.t0 == t0 && lastStats_.t1 == t1) {
    *out = lastStats_.stats;
    return true;
  }
  lastStats_.valid = false;
  const PreciseTime askedFrom = t0, askedTo = t1;
  // Captured before the walk. If events processed during it rebind the channel, the stored result
  // carries the old count and is never reused.
  const int binding = binding_;
  if (t0 < m_startTime) t0 = m_startTime;
  if (t1 > m_endTime) t1 = m_endTime;
  // The grid points from the first at or after t0 up to t1 + interval/100, inside the data.
  TickTime cur = GridFrom(t0);
  // Index of the last grid point, with an interval/100 allowance. Example: interval 1 s, t1 offset
  // 9.995 s: floor(10.005) = 10, so the point at 10 s is included. The result is then clamped to
  // the data end.
  const double last = (Offset(m_startTime, t1) + m_interval / 100.0) / m_interval;
  TickTime end = m_startTicks.PlusMilliseconds(int64_t(std::floor(last + 1e-9)) * intervalMs_);
  if (m_endTicks < end) end = m_endTicks;
  auto lastEvents = std::chrono::steady_clock::now();
  while (!(end < cur)) {
    CGVantrelNgChannelData* block = m_cache->GetBlock(ToPrecise(cur));
    // A missing block ends the walk with what was summed so far.
    if (!block) break;
    const TickTime blockLast = block->GetEnd() < end ? block->GetEnd() : end;
    const int64_t i0 = block->IndexOfTicks(cur);
    // Each pass stays within one block and at most kStatisticsChunk points, so the clock is
    // checked at least that often.
    const int64_t i1 = std::min(block->IndexOfTicks(blockLast), i0 + kStatisticsChunk - 1);
    block->AddValues(i0, i1, &out->min, &out->max, &out->sum, &out->count);
    // The next pass starts at the grid point after i1.
    cur = block->GetStart().PlusMilliseconds((i1 + 1) * intervalMs_);
    if (owner_ && std::chrono::steady_clock::now() - lastEvents >= kEventPeriod) {
      // The owner may repaint and read this channel (evicting blocks); the walk asks for its
      // block again afterwards.
      owner_->ProcessPendingEvents();
      lastEvents = std::chrono::steady_clock::now();
    }
  }
  lastStats_ = {true, binding, askedFrom, askedTo, *out};
  return true;
}

void CGVantrelNgChannel::GetStatisticsOver(PreciseTime t0, PreciseTime t1, double* min, double* max,
                                           double* mean, uint16_t* status) {
  Stats s;
  // The mean is sum/count, and 0 when nothing was counted.
  Statistics(t0, t1, &s);
  *min = s.min, *max = s.max;
  *mean = s.count > 0 ? s.sum / double(s.count) : 0.0;
  *status = s.count > 0 ? 0 : kNgNoDataSingle;
}

void CGVantrelNgChannel::GetMinOver(PreciseTime t0, PreciseTime t1, double* min, uint16_t* status) {
  Stats s;
  // Status 0 when any value was counted.
  Statistics(t0, t1, &s);
  *min = s.min;
  *status = s.count > 0 ? 0 : kNgNoDataSingle;
}

void CGVantrelNgChannel::GetMaxOver(PreciseTime t0, PreciseTime t1, double* max, uint16_t* status) {
  Stats s;
  Statistics(t0, t1, &s);
  *max = s.max;
  *status = s.count > 0 ? 0 : kNgNoDataSingle;
}

void CGVantrelNgChannel::GetSumOver(PreciseTime t0, PreciseTime t1, double* mean, uint16_t* status) {
  *mean = 0.0;
  // Only data kinds 0 and 1 are summed. Other kinds return 0 and leave *status unwritten.
  if (m_dataKind != 0 && m_dataKind != 1) return;
  Stats s;
  Statistics(t0, t1, &s);
  if (s.count > 0) {
    *mean = s.sum / double(s.count);
    *status = 0;
  } else {
    *status = kNgNoDataSingle;
  }
}

TickTime CGVantrelNgChannel::NextSampleTimeAfter(TickTime t) const {
  // A time before the start gives the start itself.
  if (t < m_startTicks) return m_startTicks;
  if (m_endTicks < t || intervalMs_ < 1) return TickTime(0);
  // Truncating division keeps the result strictly after t. Example: start 0, interval 500 ms, t =
  // 1.2 s: 12000000/10000/500 = 2, so next is 1.5 s. A t of 1.0 s on the grid also gives 1.5 s.
  const int64_t index = (t.ticks - m_startTicks.ticks) / kTicksPerMs / intervalMs_;
  const TickTime next = m_startTicks.PlusMilliseconds((index + 1) * intervalMs_);
  return m_endTicks < next ? TickTime(0) : next;
}

bool CGVantrelNgChannel::EarliestNextSampleTime(CGVantrelNgChannel* const* channels, int count, TickTime t,
                                                TickTime* out) {
  bool found = false;
  for (int i = 0; i < count; ++i) {
    const TickTime next = channels[i]->NextSampleTimeAfter(t);
    // Channels with no next time (ticks 0) are skipped. *out is written only once some channel has
    // one.
    if (next.ticks == 0) continue;
    if (!found || next < *out) *out = next;
    found = true;
  }
  return found;
}

bool CGVantrelNgChannel::CheckStoredFilesWhole() {
  if (!batch_) return true;
  bool sound = true;
  for (const std::string& path : batch_->GetFilePaths())
    sound = vt::StoredFileCheck::CheckNow(path) == vt::StoredFileCheck::Outcome::Sound && sound;
  if (!sound) NoteReadFailure();
  return sound;
}

bool CGVantrelNgChannel::NoteKnownDamage() {
  if (!batch_) return false;
  for (const std::string& path : batch_->GetFilePaths())
    if (vt::StoredFileCheck::KnownDamaged(path)) {
      NoteReadFailure();
      if (m_cache) m_cache->DeleteAll();
      if (summary_) summary_->Forget();
      lastStats_.valid = false;
      return true;
    }
  return false;
}
