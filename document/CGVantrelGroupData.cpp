// One group of a graph document (see CGVantrelGroupData.h).
#include "document/CGVantrelGroupData.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "document/CGVantrelDoc.h"
#include "document/CGVantrelMarkData.h"
#include "document/GraphTimeTexts.h"
#include "msgdesk/Msgdesk.h"
#include "platform/base/Numbers.h"
#include "platform/gui/MessageBox.h"
#include "store/GraphConfiguration.h"

// Manages one group of a graph document: a table of up to GROUP_CHANNEL_LIMIT channel slots with
// their channel and axis records, the group's data time span, a cached row-time table, print
// paging and the saved-graph round trip. Channels enter through LoadEntry, AddChannels and
// RestoreGroup, which all end in RegisterChannel; it fills a slot, widens the interval and time
// span and copies the channel's records. ChannelSetChanged drops the cached row table and sheet
// verdict, so EnsureRowTime and CanShowSheet rebuild them on their next call. Row marks are first
// taken by SetRowMarks, later ones are gathered by TakeLoadedRowMarks and only reach the rows when
// ShowTakenRowMarks runs.
GADGET_DEFINE_RECORD(CGVantrelGroupData, CGCore)

namespace {

// Splits the tick time into whole seconds and fraction through ToTime64.
PreciseTime ToPrecise(TickTime t) {
  PreciseTime p;
  t.ToTime64(&p.seconds, &p.fraction);
  return p;
}

// The smallest table entry not below ms; values up to 50 stay, values above the largest entry
// become the next multiple of it.
int64_t RoundUpOnTable(int64_t ms) {
  // For a value above the largest entry L, 2.5L becomes (2 + 1) L = 3L; inside the table the scan
  // returns the first entry that is at least ms.
  if (ms <= TIME_SCALE_TABLE[0].ms) return ms;
  const int64_t largest = TIME_SCALE_TABLE[TIME_SCALE_COUNT - 1].ms;
  if (ms > largest) return (ms / largest + 1) * largest;
  for (const vt::STimeScale& s : TIME_SCALE_TABLE)
    if (s.ms >= ms) return s.ms;
  return largest;
}

}  // namespace

// Reset runs here so that a new group starts from the same defaults as a cleared one.
CGVantrelGroupData::CGVantrelGroupData(CGCore* container) : CGCore(0, container) { Reset(); }

CGVantrelGroupData::~CGVantrelGroupData() { m_rowTime.Clear(); }

void CGVantrelGroupData::SetNumber(int n) {
  m_number = n;
  m_name = vt::FormatC("Group %02d", n);
}

std::string CGVantrelGroupData::GetDisplayName() const {
  const int position = GetParent() ? GetSiblingIndex() + 1 : 0;
  return m_name + vt::FormatC("(%02d)", position);
}

// Unlike ClearRecords this also drops the name, number, print settings and every child; the child
// loop ends only once Release has detached each child from the list.
void CGVantrelGroupData::Reset() {
  m_selectedChannel = 0;
  ClearRecords();
  // DBL_MAX and 0.0 let the first registered channel's interval become both the smallest and the
  // largest.
  m_smallestInterval = DBL_MAX;
  m_largestInterval = 0.0;
  m_number = 0;
  m_printLow = m_printHigh = TickTime();
  m_pageSpan = 0;
  m_name.clear();
  while (CGCore* c = GetFirstChild()) c->Release();
  ChannelSetChanged();
}

void CGVantrelGroupData::ClearRecords() {
  m_axisCount = 0;
  m_selectedAxis = 0;
  m_axisStripWidth = 200;
  // Only nulls the slots; the channels stay children until Reset's release loop or their owner
  // lets them go.
  m_channels.fill(nullptr);
  m_channelRecords.fill(SNgChannelSetting{});
  m_axisRecords.fill(SNgAxisSetting{});
  // A shown start and end of -1 seconds mark the shown range as not set.
  m_shownStart = m_shownEnd = PreciseTime{-1, 0.0};
  m_dataBegin = m_dataEnd = TickTime();
}

CGVantrelNgChannel* CGVantrelGroupData::GetChannel(int slot) const {
  // Slots outside the table give nullptr instead of reading past the array.
  return slot >= 0 && slot < GROUP_CHANNEL_LIMIT ? m_channels[std::size_t(slot)] : nullptr;
}

CGVantrelNgChannel* CGVantrelGroupData::GetSelectedChannel() const { return GetChannel(m_selectedChannel); }

PreciseTime CGVantrelGroupData::GetDataBeginTime() const { return ToPrecise(m_dataBegin); }
PreciseTime CGVantrelGroupData::GetDataEndTime() const { return ToPrecise(m_dataEnd); }

// Called whenever the channel set changes, so the row table and the sheet verdict are recomputed
// lazily on next use.
void CGVantrelGroupData::ChannelSetChanged() {
  m_rowTime.Clear();
  sheetAllowed_.reset();
}

CGVantrelNgChannel* CGVantrelGroupData::NewChannel() {
  // A pooled channel from the stocker is reused before a new one is allocated.
  if (CGCore* pooled = TakeFromStocker(GCLASS(CGVantrelNgChannel), this))
    return static_cast<CGVantrelNgChannel*>(pooled);
  return new CGVantrelNgChannel(this);
}

bool CGVantrelGroupData::AddChannel(int slot, const vt::SVantrelChannelKey& key, int segment) {
  assert(slot >= 0 && slot < GROUP_CHANNEL_LIMIT);
  CGVantrelNgChannel* channel = NewChannel();
  channel->SetOwner(owner_);
  // The key's segment count tells the channel how many segments it has; segment picks which of
  // them it shows.
  channel->SetSegment(segment, CGVantrelNgChannel::GetKeySegmentCount(key));
  if (!channel->BindToKey(key)) {
    // Nothing would read it, and a child outside the channel table would count as a channel.
    channel->Release();
    return false;
  }
  RegisterChannel(channel, slot);
  return true;
}

void CGVantrelGroupData::RegisterChannel(CGVantrelNgChannel* channel, int slot) {
  channel->SetIndexInGroup(slot);
  channel->SetAxisIndex(slot);
  const double interval = channel->GetSampleInterval();
  m_largestInterval = std::max(m_largestInterval, interval);
  m_smallestInterval = std::min(m_smallestInterval, interval);
  // A zero tick count is taken as no begin yet. Begin is the earliest start and end the latest
  // end: channels over [10, 50] and [5, 40] give [5, 50].
  if (m_dataBegin.ticks == 0 || channel->GetStartTicks() < m_dataBegin)
    m_dataBegin = channel->GetStartTicks();
  if (m_dataEnd < channel->GetEndTicks()) m_dataEnd = channel->GetEndTicks();
  m_channels[std::size_t(slot)] = channel;
  // The records are copied now so BuildTraceRecords and the views see the new channel before any
  // regrouping.
  channel->GetChannelSetting(&m_channelRecords[std::size_t(slot)]);
  channel->GetAxisSetting(&m_axisRecords[std::size_t(slot)]);
  ChannelSetChanged();
}

// Counts slots, not keys: keys of 2 and 3 segments give 5.
int CGVantrelGroupData::CountEntryChannels(const vt::SVantrelGroupEntry& entry) {
  int total = 0;
  for (const vt::SVantrelChannelKey& key : entry.keys) total += CGVantrelNgChannel::GetKeySegmentCount(key);
  return total;
}

bool CGVantrelGroupData::LoadEntry(const vt::SVantrelGroupEntry& entry, vt::WindowHandle owner) {
  int total = CountEntryChannels(entry);
  if (total > GROUP_CHANNEL_LIMIT) {
    // Cancel returns true with no channel added, so the caller keeps the group empty instead of
    // treating it as a failure.
    if (DisplayMessage(owner, 10105, vt::kMbOkCancel) != vt::kIdOk) return true;
    total = GROUP_CHANNEL_LIMIT;
  }
  int slot = 0;
  for (const vt::SVantrelChannelKey& key : entry.keys) {
    const int n = CGVantrelNgChannel::GetKeySegmentCount(key);
    // A key with no segments ends the load as failed; channels already added stay in their slots.
    if (n == 0) return false;
    // With total 5 and keys of 3 and 4 segments, the first key fills slots 0 to 2 and the second
    // slots 3 and 4, after which the outer loop breaks.
    for (int s = 0; s < n && slot < total; ++s) {
      if (!AddChannel(slot, key, s)) return false;
      ++slot;
    }
    if (slot >= total) break;
  }
  return true;
}

bool CGVantrelGroupData::AddChannels(const std::vector<vt::SVantrelChannelKey>& keys,
                                     vt::WindowHandle owner) {
  const int have = GetChannelCount();
  if (have >= GROUP_CHANNEL_LIMIT) {
    DisplayMessage(owner, 10118, vt::kMbOk);
    return false;
  }
  // An empty key list still resets the caches and counts as success.
  if (keys.empty()) {
    ChannelSetChanged();
    return true;
  }
  int add = 0;
  // Every key is checked before any channel is added, so a key with no segments fails with the
  // group unchanged.
  for (const vt::SVantrelChannelKey& key : keys) {
    const int n = CGVantrelNgChannel::GetKeySegmentCount(key);
    if (n == 0) {
      DisplayMessage(owner, 10212, vt::kMbOk);
      return false;
    }
    add += n;
  }
  // On OK the addition is cut to the room left, filling the group exactly to the limit.
  if (have + add > GROUP_CHANNEL_LIMIT) {
    if (DisplayMessage(owner, 10105, vt::kMbOkCancel) != vt::kIdOk) return false;
    add = GROUP_CHANNEL_LIMIT - have;
  }
  int slot = have;
  for (const vt::SVantrelChannelKey& key : keys) {
    const int n = CGVantrelNgChannel::GetKeySegmentCount(key);
    for (int s = 0; s < n && slot < have + add; ++s) {
      // A failed bind stops here; the channels added before it stay registered.
      if (!AddChannel(slot, key, s)) {
        DisplayMessage(owner, 10212, vt::kMbOk);
        return false;
      }
      // A selection of -1 means none; the first channel added becomes selected.
      if (m_selectedChannel == -1) m_selectedChannel = slot;
      ++slot;
    }
  }
  ChannelSetChanged();
  return true;
}

// A guid that does not parse leaves every mask as it was.
void CGVantrelGroupData::SetMessageGroupMask(const std::string& batchGuid, uint64_t mask) {
  vt::Guid guid;
  if (!vt::Guid::Parse(batchGuid, guid)) return;
  for (CGVantrelNgChannel* c : m_channels)
    if (c && c->GetBatchGuid() == guid) c->SetMarkGroupMask(mask);
}

// Clears only the given bits: mask 0b1011 with bits 0b0010 gives 0b1001.
void CGVantrelGroupData::ClearMessageGroupBits(uint64_t bits, const vt::Guid& batch) {
  for (CGVantrelNgChannel* c : m_channels)
    if (c && c->GetBatchGuid() == batch) c->SetMarkGroupMask(c->GetMarkGroupMask() & ~bits);
}

// Hands out pointers to the group's own arrays. Grouping 0 gives each channel its own axis at its
// slot, 1 shares an axis by unit and scale type, 2 also needs the same span; any other value
// returns the arrays unchanged and leaves both counts unwritten.
void CGVantrelGroupData::BuildTraceRecords(int grouping, const SNgChannelSetting** channels,
                                           const SNgAxisSetting** axes, int* axisCount, int* channelCount) {
  *channels = m_channelRecords.data();
  *axes = m_axisRecords.data();
  if (grouping < 0 || grouping > 2) return;
  m_channelRecords.fill(SNgChannelSetting{});
  m_axisRecords.fill(SNgAxisSetting{});
  int nAxes = 0, nChannels = 0;
  for (int slot = 0; slot < GROUP_CHANNEL_LIMIT; ++slot) {
    CGVantrelNgChannel* c = m_channels[std::size_t(slot)];
    if (!c) continue;
    ++nChannels;
    c->GetChannelSetting(&m_channelRecords[std::size_t(slot)]);
    SNgAxisSetting candidate;
    c->GetAxisSetting(&candidate);
    if (grouping == 0) {
      m_axisRecords[std::size_t(slot)] = candidate;
      c->SetAxisIndex(slot);
      // Under grouping 0 a channel's axis index is its slot, and the count equals the channels
      // seen so far.
      nAxes = nChannels;
      continue;
    }
    int found = -1;
    // Searches from the newest axis backwards, so a channel joins the latest matching axis.
    for (int k = nAxes - 1; k >= 0 && found < 0; --k) {
      const SNgAxisSetting& a = m_axisRecords[std::size_t(k)];
      const bool same =
          strncmp(a.unit, candidate.unit, sizeof a.unit) == 0 && a.scaleType == candidate.scaleType &&
          (grouping == 1 || (a.spanLower == candidate.spanLower && a.spanUpper == candidate.spanUpper));
      if (same) found = k;
    }
    if (found >= 0) {
      SNgAxisSetting& a = m_axisRecords[std::size_t(found)];
      // A shared axis is shown if any of its channels shows it, and its positions widen to cover
      // all of them.
      a.shown = uint8_t(a.shown | candidate.shown);
      a.lowerPosition = std::min(a.lowerPosition, candidate.lowerPosition);
      a.upperPosition = std::max(a.upperPosition, candidate.upperPosition);
      if (grouping == 1) {
        a.scaleMinimum = std::min(a.scaleMinimum, candidate.scaleMinimum);
        a.scaleMaximum = std::max(a.scaleMaximum, candidate.scaleMaximum);
      }
      c->SetAxisIndex(found);
    } else {
      // An axis opened under grouping 1 or 2 gets label mode 2.
      candidate.labelMode = 2;
      m_axisRecords[std::size_t(nAxes)] = candidate;
      c->SetAxisIndex(nAxes++);
    }
    m_channelRecords[std::size_t(slot)].axisIndex = int16_t(c->GetAxisIndex());
  }
  m_axisCount = nAxes;
  *axisCount = nAxes;
  *channelCount = nChannels;
}

// Rebuilds one stored axis record from every channel on that axis after resetting each channel's
// scale. Grouping 0 keeps the last channel's record, 2 does the same but keeps the stored colour,
// 1 takes the layout fields and widens the scale range. An axis with no channels returns its
// record unchanged.
const SNgAxisSetting* CGVantrelGroupData::GetAxisRecord(int axis, int grouping) {
  if (axis < 0 || axis >= GROUP_CHANNEL_LIMIT) return nullptr;
  SNgAxisSetting& stored = m_axisRecords[std::size_t(axis)];
  for (CGVantrelNgChannel* c : m_channels) {
    if (!c || c->GetAxisIndex() != axis) continue;
    c->ResetScale();
    SNgAxisSetting r;
    c->GetAxisSetting(&r);
    if (grouping == 0) {
      stored = r;
    } else if (grouping == 2) {
      const uint32_t colour = stored.colour;
      stored = r;
      stored.colour = colour;
    } else if (grouping == 1) {
      stored.labelMode = r.labelMode, stored.scaleType = r.scaleType, stored.exponent = r.exponent;
      stored.zoom = r.zoom, stored.gridLevel = r.gridLevel, stored.legendFlag = r.legendFlag;
      stored.lowerPosition = r.lowerPosition, stored.upperPosition = r.upperPosition;
      stored.scaleMinimum = std::min(stored.scaleMinimum, r.scaleMinimum);
      stored.scaleMaximum = std::max(stored.scaleMaximum, r.scaleMaximum);
    }
  }
  return &stored;
}

bool CGVantrelGroupData::ApplyChannelRecords(int count, const SNgChannelSetting* channels, int axisCount,
                                             const SNgAxisSetting* axes) {
  bool shownChanged = false;
  for (int i = 0; i < count && i < GROUP_CHANNEL_LIMIT; ++i) {
    CGVantrelNgChannel* c = m_channels[std::size_t(i)];
    // Only records whose channelIndex matches the slot's channel are applied; the axis record is
    // applied only for an index below axisCount.
    if (!c || c->GetIndexInGroup() != channels[i].channelIndex) continue;
    if (c->SetChannelSetting(channels[i])) shownChanged = true;
    if (c->GetAxisIndex() < axisCount) c->SetAxisSetting(axes[c->GetAxisIndex()]);
  }
  if (shownChanged) ChannelSetChanged();
  return shownChanged;
}

// A channel with the same interval, start and end as one already kept shares its row times and is
// skipped: two 1 s channels over the same span give one entry.
std::vector<CGVantrelNgChannel*> CGVantrelGroupData::CollectShownChannels() const {
  std::vector<CGVantrelNgChannel*> out;
  for (CGVantrelNgChannel* c : m_channels) {
    if (!c || !c->IsShown()) continue;
    const bool sameGrid = std::any_of(out.begin(), out.end(), [c](CGVantrelNgChannel* o) {
      return o->GetIntervalMs() == c->GetIntervalMs() && o->GetStartTicks() == c->GetStartTicks() &&
             o->GetEndTicks() == c->GetEndTicks();
    });
    if (!sameGrid) out.push_back(c);
  }
  return out;
}

CGVantrelNgTime& CGVantrelGroupData::EnsureRowTime() {
  const std::vector<CGVantrelNgChannel*> shown = CollectShownChannels();
  // The cached table is reused when the number of distinct grids is unchanged; ChannelSetChanged
  // clears it otherwise.
  if (m_rowTime.IsBuilt() && m_rowTime.GetChannelCount() == int(shown.size())) return m_rowTime;
  m_rowTime.Clear();
  m_rowTime.Build(int(shown.size()), shown.data(), m_dataBegin, m_dataEnd);
  return m_rowTime;
}

namespace {

// What the rows keep of a mark: the time goes the way a trend record carries it, to the
// millisecond, as the rows show it.
CGVantrelNgTime::RowMark RowMarkOf(const CGVantrelMarkData& m) {
  return {TickTime::FromPreciseTime(ToPrecise(m.GetTime())), m.m_colour, m.GetId()};
}

}  // namespace

void CGVantrelGroupData::SetRowMarks(const CGVantrelMarkDataManager* marks) {
  // 255 stands for a group without a parent when asking the manager for marks.
  const int index = GetParent() ? GetSiblingIndex() : 255;
  // The rows keep 16 bytes of a mark: taken from the marks themselves, not through an array of
  // their 392-byte trend records (a million marks made that 392 MB at a load's end).
  std::vector<CGVantrelNgTime::RowMark> rows;
  rows.reserve(std::size_t(marks->CountMarks(index, 0)));
  marks->ForEachMark(index, [&rows](const CGVantrelMarkData& m) { rows.push_back(RowMarkOf(m)); });
  rowMarksTaken_ += int64_t(rows.size());
  m_rowTime.SetMarks(std::move(rows));
  // Recording the last id lets TakeLoadedRowMarks take only marks added after this point.
  rowMarksTakenUpTo_ = marks->GetLastId();
  takenRowMarks_.clear();
  rowMarksReplaced_ = false;
}

void CGVantrelGroupData::TakeLoadedRowMarks(const CGVantrelMarkDataManager* marks) {
  const int index = GetParent() ? GetSiblingIndex() : 255;
  if (rowMarksTakenUpTo_ > marks->GetLastId()) {
    // Every mark was let go since the rows took theirs: what comes now replaces them.
    takenRowMarks_.clear();
    rowMarksReplaced_ = true;
    // Reset to 0 so that every remaining mark is taken again.
    rowMarksTakenUpTo_ = 0;
  }
  std::vector<CGVantrelNgTime::RowMark> part;
  // New marks are merged by time into the pending set; the rows do not show them until
  // ShowTakenRowMarks.
  marks->ForEachMarkAfter(index, rowMarksTakenUpTo_,
                          [&part](const CGVantrelMarkData& m) { part.push_back(RowMarkOf(m)); });
  rowMarksTakenUpTo_ = marks->GetLastId();
  rowMarksTaken_ += int64_t(part.size());
  CGVantrelNgTime::MergeByTime(&takenRowMarks_, std::move(part));
}

void CGVantrelGroupData::ShowTakenRowMarks() {
  // After a replacement the pending marks replace the rows' marks wholesale; otherwise they are
  // appended.
  if (rowMarksReplaced_)
    m_rowTime.SetMarks(std::move(takenRowMarks_));
  else if (!takenRowMarks_.empty())
    m_rowTime.AddMarks(std::move(takenRowMarks_));
  takenRowMarks_.clear();
  rowMarksReplaced_ = false;
}

bool CGVantrelGroupData::CanShowSheet() {
  // The verdict stays cached until ChannelSetChanged resets it.
  if (sheetAllowed_) return *sheetAllowed_;
  const std::vector<CGVantrelNgChannel*> shown = CollectShownChannels();
  bool allowed = true;
  // A single shown channel counts its own samples; with none shown the sheet is allowed.
  if (shown.size() == 1) {
    allowed = shown[0]->GetSampleCount(ToPrecise(shown[0]->GetStartTicks()),
                                       ToPrecise(shown[0]->GetEndTicks())) <= SHEET_ROW_LIMIT;
  } else if (shown.size() > 1) {
    // Counting stops past the limit: the enabler never builds a table of 10^8 rows.
    allowed = CGVantrelNgTime::CountRows(int(shown.size()), shown.data(), m_dataBegin, m_dataEnd,
                                         SHEET_ROW_LIMIT) <= SHEET_ROW_LIMIT;
  }
  sheetAllowed_ = allowed;
  return allowed;
}

void CGVantrelGroupData::ReleaseChannelData() {
  for (CGVantrelNgChannel* c : m_channels)
    if (c && c->GetCache()) c->GetCache()->LetGoBlocks();
}

TickTime CGVantrelGroupData::GetSelectedChannelStart() const {
  const CGVantrelNgChannel* c = GetSelectedChannel();
  return c ? c->GetStartTicks() : TickTime();
}

TickTime CGVantrelGroupData::GetSelectedChannelEnd() const {
  const CGVantrelNgChannel* c = GetSelectedChannel();
  return c ? c->GetEndTicks() : TickTime();
}

// The two times may come in either order.
void CGVantrelGroupData::SetPrintRange(TickTime t1, TickTime t2) {
  m_printLow = std::min(t1, t2);
  m_printHigh = std::max(t1, t2);
}

// Modes 1 to 4 are 1, 8, 12 and 24 hours in milliseconds, 5 is the given hours, 0 the whole print
// range; any other mode is recorded but keeps the previous span.
void CGVantrelGroupData::SetPageSpan(int mode, int hours) {
  m_pageSpanMode = mode;
  switch (mode) {
    case 0:
      m_pageSpan = GetPrintSpan();
      break;
    case 1:
      m_pageSpan = 3600000;
      break;
    case 2:
      m_pageSpan = 28800000;
      break;
    case 3:
      m_pageSpan = 43200000;
      break;
    case 4:
      m_pageSpan = 86400000;
      break;
    case 5:
      m_pageSpan = int64_t(hours) * 3600000;
      break;
    default:
      break;
  }
}

// Not const: a zero-length range is widened on both sides by the selected channel's interval, or
// 1000 ms without one. Equal ends with a 200 ms interval give a 400 ms span.
int64_t CGVantrelGroupData::GetPrintSpan() {
  int64_t d = m_printHigh.DiffMilliseconds(m_printLow);
  while (d == 0) {
    const CGVantrelNgChannel* c = GetSelectedChannel();
    const int64_t widen = c && c->GetIntervalMs() > 0 ? c->GetIntervalMs() : 1000;
    m_printLow = m_printLow.MinusMilliseconds(widen);
    m_printHigh = m_printHigh.PlusMilliseconds(widen);
    d = m_printHigh.DiffMilliseconds(m_printLow);
  }
  return d;
}

// Rounds up: a 25 h span on 8 h pages gives 4 pages. A span of zero or less gives no pages.
int CGVantrelGroupData::GetPrintPageCount() {
  if (m_pageSpan <= 0) return 0;
  const int64_t span = GetPrintSpan();
  return int((span + m_pageSpan - 1) / m_pageSpan);
}

// The last page may run past the print range's high end.
void CGVantrelGroupData::GetPrintPageRange(int page, PreciseTime* start, PreciseTime* end) const {
  const TickTime s = m_printLow.PlusMilliseconds(int64_t(page) * m_pageSpan);
  *start = ToPrecise(s);
  *end = ToPrecise(s.PlusMilliseconds(m_pageSpan));
}

// Modes above 5 use a fixed 600 s. An 8 h page (28,800,000 ms) over 10 divisions gives 2,880,000
// ms, which is rounded up on the scale table; fewer than 2 divisions count as 2.
double CGVantrelGroupData::GetPrintSecondsPerDivision(int divisions) const {
  if (m_pageSpanMode > 5) return 600.0;
  const int n = std::max(divisions, 2);
  const int64_t ms = int64_t(double(m_pageSpan) / (n * 1000.0) * 1000.0);
  return double(RoundUpOnTable(ms)) * 0.001;
}

std::string CGVantrelGroupData::FormatPrintRange() const {
  return vt::FormatDateTimeMs(m_printLow) + " - " + vt::FormatDateTimeMs(m_printHigh);
}

// Both ends count; -1 when either time has no row or the end row precedes the begin row.
int64_t CGVantrelGroupData::CountRows(TickTime t0, TickTime t1) {
  CGVantrelNgTime& rows = EnsureRowTime();
  const int b = rows.FindRow(ToPrecise(t0)), c = rows.FindRow(ToPrecise(t1));
  if (b < 0 || c < b) return -1;
  return int64_t(c) - b + 1;
}

int CGVantrelGroupData::CountShownColumns() const {
  int columns = 0;
  for (CGVantrelNgChannel* c : m_channels)
    if (c && c->IsShown()) columns += c->GetDataKind() == DATA_PAIRS ? 2 : 1;
  return columns;
}

std::string CGVantrelGroupData::FormatRows(TickTime t0, TickTime t1) {
  CGVantrelNgTime& rows = EnsureRowTime();
  const int b = rows.FindRow(ToPrecise(t0)), c = rows.FindRow(ToPrecise(t1));
  std::string text;
  if (b < 0 || c < b) return text;
  // Reserves an estimate of 13 characters per column plus 38 per row.
  text.reserve(std::size_t(CountShownColumns() * 13 + 38) * std::size_t(c - b + 1));
  for (int i = b; i <= c; ++i) {
    PreciseTime rowTime;
    rows.GetRowTime(&rowTime, i);
    const TickTime t = TickTime::FromPreciseTime(rowTime);
    // A row is the quoted date, the quoted time and the fraction, separated by tabs, then each
    // shown channel's text, ended by CRLF.
    text += "\"" + vt::FormatDate(t) + "\"";
    text += "\t\"" + vt::FormatTime(t) + "\"";
    text += "\t" + vt::FormatFraction(t);
    // Every shown channel writes a value, including those that shared a grid in
    // CollectShownChannels.
    for (CGVantrelNgChannel* ch : m_channels)
      if (ch && ch->IsShown()) ch->FormatRowText(rowTime, &text);
    text += "\r\n";
  }
  return text;
}

// --- saved graphs --------------------------------------------------------------------------------

void CGVantrelGroupData::SaveGroup(SGraphGroup& entry, const CGVantrelMarkDataManager* marks,
                                   int groupIndex) {
  entry.SetName(m_name);
  entry.groupValue = m_selectedChannel;
  const int count = GetChannelCount();
  // One tag per counted slot; an empty slot among them keeps its zeroed tag.
  entry.tags.assign(std::size_t(count), SGraphTag{});
  for (int j = 0; j < count; ++j)
    if (CGVantrelNgChannel* c = GetChannel(j)) c->SaveEntry(entry.tags[std::size_t(j)].bytes.data());
  entry.times[0] = m_shownStart;
  entry.times[1] = m_shownEnd;
  entry.groupSetting = m_axisStripWidth;
  entry.marks.clear();
  // Marks are saved only when a manager is given.
  if (marks)
    for (const auto& record : marks->GetRecorderMarkRecords(groupIndex)) {
      SGraphMark mark;
      std::memcpy(mark.bytes.data(), record.data(), kGraphMarkSize);
      entry.marks.push_back(mark);
    }
}

bool CGVantrelGroupData::RestoreGroup(const SGraphGroup& entry) {
  m_selectedChannel = entry.groupValue;
  m_name = entry.Name();
  m_shownStart = entry.times[0];
  m_shownEnd = entry.times[1];
  m_axisStripWidth = entry.groupSetting;
  // Tags beyond the channel limit are ignored.
  const int tagCount = std::min(int(entry.tags.size()), GROUP_CHANNEL_LIMIT);
  for (int j = 0; j < tagCount; ++j) {
    CGVantrelNgChannel* channel = NewChannel();
    channel->SetOwner(owner_);
    if (!channel->RestoreEntry(entry.tags[std::size_t(j)].bytes.data())) {
      channel->Release();
      return false;
    }
    RegisterChannel(channel, j);
    // The segment count is refreshed from the batch as it is now, which may exceed the saved one.
    channel->SetSegment(channel->GetSegmentIndex(),
                        CGVantrelNgChannel::GetBatchSegmentCount(channel->GetBatchGuid()));
  }
  // Segments the batches gained since the graph was saved: one more channel per new segment of
  // each saved channel, after the saved ones, as long as the group has room.
  int slot = tagCount;
  for (int j = 0; j < tagCount && slot < GROUP_CHANNEL_LIMIT; ++j) {
    const uint8_t* tag = entry.tags[std::size_t(j)].bytes.data();
    int32_t storedIndex = 0, storedCount = 0;
    // Read straight from the tag bytes, so the stored values are compared rather than the
    // refreshed ones.
    std::memcpy(&storedIndex, tag + 240, 4);
    std::memcpy(&storedCount, tag + 244, 4);
    // Only the last stored segment of a channel stands for the channel's new segments.
    if (storedCount < 1 || storedIndex != storedCount - 1) continue;
    const CGVantrelNgChannel* saved = GetChannel(j);
    const int now = saved->GetSegmentCount();
    for (int s = storedCount; s < now && slot < GROUP_CHANNEL_LIMIT; ++s) {
      CGVantrelNgChannel* channel = NewChannel();
      channel->SetOwner(owner_);
      channel->SetSegment(s, now);
      // A new segment binds to the same batch and channel number; a failure stops the restore, and
      // the channels registered before it stay.
      if (!channel->Bind(saved->GetBatchGuid(), entry.tags[std::size_t(j)].ChannelNumber(), -1)) {
        channel->Release();
        return false;
      }
      // New segments inherit the saved channel's mark group mask.
      channel->SetMarkGroupMask(saved->GetMarkGroupMask());
      RegisterChannel(channel, slot++);
    }
  }
  return true;
}
