// CQRADVFileAccess: see CQRADVFileAccess.h. Every operation but Open and GetMemStartDataNo
// answers 1 until a file has been opened successfully.
#include "recorder/newer/CQRADVFileAccess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "recorder/WrappingMath.h"

// Translates the block reader's codes into this layer's codes. A bad header and every version
// mismatch become QRADV_INVALID. Any code not listed here becomes QRADV_NOT_OPEN.
int MapQRAResult(int blockCode) {
  switch (blockCode) {
    case vt::QRA_OK:
      return vt::QRADV_OK;
    case vt::QRA_OUT_OF_RANGE:
      return vt::QRADV_OUT_OF_RANGE;
    case vt::QRA_OPEN_FAILED:
      return vt::QRADV_OPEN_FAILED;
    case vt::QRA_READ_ERROR:
      return vt::QRADV_READ_ERROR;
    case vt::QRA_ABSENT:
      return vt::QRADV_ABSENT;
    case vt::QRA_CRC_ERROR:
      return vt::QRADV_CHECKSUM;
    case vt::QRA_BAD_HEADER:
    case vt::QRA_HEADER_VERSION:
    case vt::QRA_CHANNEL_VERSION:
    case vt::QRA_GROUP_VERSION:
    case vt::QRA_MESSAGE_VERSION:
    case vt::QRA_BATCH_VERSION:
    case vt::QRA_DATAINFO_VERSION:
    case vt::QRA_ALARM_VERSION:
    case vt::QRA_DATA_VERSION:
    case vt::QRA_TAGGED_VERSION:
      return vt::QRADV_INVALID;
    default:
      return vt::QRADV_NOT_OPEN;
  }
}

namespace {

// Truncating division splits a millisecond count, so a negative input gives two negative parts:
// 1234567 gives 1234 s and 567 ms, and -1500 gives -1 s and -500 ms.
QRATime SplitMs(int64_t ms) { return QRATime{int32_t(ms / 1000), int32_t(ms % 1000)}; }

// Takes fractional exponents, as in the span values of logarithmic channels. A call with an int
// argument picks the table overload below instead.
double Pow10(double e) { return std::pow(10.0, e); }

// 10 to a whole power: the powers a channel's decimals take come from a table made by std::pow
// itself, so that they are the very values it gives (a file's open scales every channel and every
// display place, and the power cost more than the rest of the scaling).
constexpr int kTablePowers = 32;
// Covers the exponents -32 to 32. An exponent e reads index e + 32, so -2 reads index 30.
double Pow10(int e) {
  // Filled once, on the first call, as a function-local static.
  static const std::array<double, 2 * kTablePowers + 1> table = [] {
    std::array<double, 2 * kTablePowers + 1> t{};
    for (int k = -kTablePowers; k <= kTablePowers; ++k) {
      // Read back through a volatile: the compiler may not fold the power with its own rounding.
      volatile double e = double(k);
      t[std::size_t(k + kTablePowers)] = std::pow(10.0, e);
    }
    return t;
  }();
  // Outside the table the power is computed directly.
  if (e < -kTablePowers || e > kTablePowers) return std::pow(10.0, double(e));
  return table[std::size_t(e + kTablePowers)];
}

}  // namespace

// The usual numbers without the formatter, which cost more than the rest of a channel's values.
void CQRADVFileAccess::ChannelName(int n, std::string* out) {
  if (n < 0 || n > 999) {
    char name[16];
    std::snprintf(name, sizeof name, "CH%03d", n);
    *out = name;
    return;
  }
  // Three digits with leading zeros, the same as %03d in this range: 7 gives "CH007". The array
  // has no terminator, so exactly five characters are assigned.
  const char name[5] = {'C', 'H', char('0' + n / 100), char('0' + n / 10 % 10), char('0' + n % 10)};
  out->assign(name, sizeof name);
}

namespace {

// Engineering value of a trip line's raw position r on a channel with raw range m..M.
void ScaleTrip(const QRAChannelEntry& c, const QRATripLine& t, int* valid, double* value) {
  // On return the trip is valid only when it is switched on and its raw position lies within the
  // channel's raw range. In every other case it is invalid with value 0.
  const int r = t.raw, m = c.rawLow, M = c.rawHigh;
  *valid = 0;
  *value = 0;
  if (t.on == 0 || r < m || r > M) return;
  *valid = 1;
  // Flag 0x400 marks a logarithmic channel, whose span values are powers of ten.
  const bool log = (c.flags & 0x400) != 0;
  const double s = c.spanLow, S = c.spanHigh;
  if (M == m) {  // an empty raw range has only its lower span value
    *value = log ? Pow10(s) : s * Pow10(-c.decimals);
    return;
  }
  // The exponent is interpolated between the two span values, then raised to a power of ten. For
  // m=0, M=100, r=25, spanLow 0 and spanHigh 4: num = 0·75 + 4·25 = 100, den = 100, so the value
  // is 10.
  if (log) {
    // Both are 32-bit integers, wrapping as they always did, then divided as doubles.
    const int32_t num = int32_t(uint32_t(int64_t(c.spanLow) * (M - r) + int64_t(c.spanHigh) * (r - m)));
    const int32_t den = int32_t((M - r) + (r - m));
    *value = Pow10(double(num) / double(den));
  } else {
    *value = Pow10(-c.decimals) * (double(r - m) * (S - s) / double(M - m) + s);
  }
}

}  // namespace

CQRADVFileAccess::~CQRADVFileAccess() = default;

// A second Open while a file is open returns the first result and ignores the new path; call Close
// first. Because m_opened is set before the reader's Open, a failed open also sticks until Close.
int CQRADVFileAccess::Open(const std::string& path) {
  if (m_opened) return m_openResult;
  // The block reader of a file closed before reads this one, with the storage its tables kept.
  if (!m_file) m_file.reset(new (std::nothrow) CQRAFile());
  // When the allocation fails, m_opened stays unset, so a later Open tries again.
  if (!m_file) return m_openResult = vt::QRADV_NOT_OPEN;
  m_opened = true;
  // Set before the reader's Open so that it applies to this file.
  m_file->DeferDataBlockCheck(m_deferDataCheck);
  m_openResult = MapQRAResult(m_file->Open(path));
  return m_openResult;
}

// Keeps the reader object for the next Open and resets the state that Open checks.
void CQRADVFileAccess::Close() {
  if (m_file) m_file->Close();
  m_opened = false;
  m_openResult = vt::QRADV_NOT_OPEN;
}

int CQRADVFileAccess::CheckDataBlock() {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  return MapQRAResult(m_file->CheckDataBlock());
}

int CQRADVFileAccess::CheckMessageTable() {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  return MapQRAResult(m_file->CheckMessageTable());
}

int CQRADVFileAccess::MessagesWithinRecords(bool* within) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  return MapQRAResult(m_file->MessagesWithinRecords(within));
}

// The time of the record `before` intervals ahead of the last, counted back from lastTime in
// wrapping arithmetic. With lastTime 1000 s 250 ms, interval 500 ms and before 3: 1000250 − 1500 =
// 998750 ms.
int64_t CQRADVFileAccess::BackFromLast(int64_t before) const {
  const QRADataInfo& d = m_file->GetDataInfo();
  const int64_t e = int64_t(d.lastTime.seconds) * 1000 + d.lastTime.milliseconds;
  return WrapSub(e, WrapMul(before, d.intervalMs));
}

// The low 24 bits of the data-kind word equal 2 in display files. Only in those files does
// ReadChannelValues honour sub.
bool CQRADVFileAccess::IsDisplayData() const {
  const CQRAFile* file = OpenedFile();
  return file && (file->GetHeader().dataKindWord & 0xFFFFFF) == 2;
}

// Gives 0 when no file is open or the index has no entry.
int CQRADVFileAccess::GetValueSize(int channelIndex) const {
  const CQRAFile* file = OpenedFile();
  const QRAChannelEntry* c = file ? file->ChannelEntryAt(channelIndex) : nullptr;
  return c ? c->ValueSize() : 0;
}

// After the open check, a null out still answers QRADV_OK.
int CQRADVFileAccess::GetHeaderInfo(vt::SQRAHeaderInfo* out) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  if (out == nullptr) return vt::QRADV_OK;
  const QRAHeader& h = m_file->GetHeader();
  const QRADataInfo& d = m_file->GetDataInfo();
  out->serial = h.serial;
  out->startDataNo = d.startDataNo;
  out->endDataNo = d.endDataNo;
  // The start time is not read from the file. It is derived as recordCount − 1 intervals before
  // the last record.
  out->startTime = SplitMs(BackFromLast(int64_t(d.recordCount) - 1));
  out->endTime = d.lastTime;
  // textFlags packs the format into bits 16/18, the data kind into the low bits and a model code
  // into bits 24–27. For format 1, kind 2 and model 49 it gives 0xC010002.
  uint32_t flags = 0;
  if ((h.formatWord & 0xFFFFFF) == 1) flags |= 0x10000;
  if ((h.formatWord & 0xFFFFFF) == 2) flags |= 0x40000;
  const uint32_t kind = h.dataKindWord & 0xFFFFFF;
  if (kind == 1 || kind == 2) flags |= kind;
  switch (h.modelWord & 0xFFFF) {
    case 33:
      flags |= 0xA000000;
      break;
    case 34:
      flags |= 0xB000000;
      break;
    case 49:
      flags |= 0xC000000;
      break;
    case 50:
      flags |= 0xD000000;
      break;
    case 65:
      flags |= 0xE000000;
      break;
    default:
      break;
  }
  out->textFlags = flags;
  out->timeChangeCount = h.timeChangeCount;
  out->startFactor = h.startFactor;
  out->stopFactor = h.stopFactor;
  out->guid = h.guid;
  out->word40 = h.word40;
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetHeaderFields(vt::SQRAHeaderFields* out) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  if (out == nullptr) return vt::QRADV_OK;
  const QRAHeader& h = m_file->GetHeader();
  out->modelName = m_file->GetModelName();
  out->word40 = h.word40;
  out->word54 = h.word54;
  out->word56 = h.word56;
  out->one = 1;
  out->word66 = h.word66;
  out->startFactor = h.startFactor;
  out->stopFactor = h.stopFactor;
  out->headerText = h.headerText;
  out->word188 = h.word188;
  // Reflects the reader's last error, so it depends on whichever reader call ran last.
  out->checksumFlag = m_file->GetLastError() == vt::QRA_CRC_ERROR ? 1 : 0;
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetChannelCounts(int* count, int* range1, int* range2, int* range3) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  if (count) *count = m_file->GetChannelCount();
  m_file->GetChannelRangeCounts(range1, range2, range3);
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetGroupCounts(int* count, uint32_t* blockWord) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  if (count) *count = m_file->GetGroupCount();
  if (blockWord) *blockWord = m_file->GetGroupBlockWord();
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetBatchUsers(int* startCode, int* stopCode, std::string* startUser,
                                    std::string* stopUser, int* batchFlag, int* one) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  const QRABatchBlock& b = m_file->GetBatchBlock();
  if (startCode) *startCode = b.startUserCode;
  if (stopCode) *stopCode = b.stopUserCode;
  if (startUser) *startUser = b.startUser;
  if (stopUser) *stopUser = b.stopUser;
  if (batchFlag) *batchFlag = b.hasBatchInfo;
  if (one) *one = 1;
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetBatchNumber(std::string* batchNo, int* lotNo, int* lotDigits) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  const QRABatchBlock& b = m_file->GetBatchBlock();
  if (batchNo) *batchNo = b.batchNumber;
  if (lotNo) *lotNo = int(b.lotNumber);
  if (lotDigits) *lotDigits = b.lotDigits;
  return vt::QRADV_OK;
}

// Returns the row count itself, not a status. On a closed file the answer is the not-open code.
int CQRADVFileAccess::GetBatchTextCount() {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  return m_file->GetBatchTextRowCount();
}

// A table row when the reader has one for that number. Otherwise entries 0–7 of the batch block.
// Any other number gives null, which callers answer with QRADV_NOT_OPEN.
const QRABatchText* CQRADVFileAccess::BatchTextAt(int number) const {
  if (const QRABatchText* row = m_file->BatchTextRowAt(number)) return row;
  // Without a table row, the batch block's own eight entries.
  if (number < 0 || number > 7) return nullptr;
  return &m_file->GetBatchBlock().texts[size_t(number)];
}

int CQRADVFileAccess::GetBatchTextRaw(int number, QRABatchText* out) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  const QRABatchText* row = BatchTextAt(number);
  if (!row) return vt::QRADV_NOT_OPEN;
  if (out) *out = *row;
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetBatchText(int number, std::string* title, std::string* text) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  const QRABatchText* row = BatchTextAt(number);
  if (!row) return vt::QRADV_NOT_OPEN;
  if (title) *title = row->title;
  if (text) *text = row->text;
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetBatchCommentCount() {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  // The batch block always holds three comments.
  return 3;
}

int CQRADVFileAccess::GetBatchCommentRaw(int number, QRABatchComment* out) {
  // A number outside 0–2 answers like a closed file.
  if (!IsOpen() || number < 0 || number > 2) return vt::QRADV_NOT_OPEN;
  if (out) *out = m_file->GetBatchBlock().comments[size_t(number)];
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetBatchComment(int number, int32_t* seconds, int32_t* milliseconds, std::string* user,
                                      std::string* text) {
  QRABatchComment c;
  const int r = GetBatchCommentRaw(number, &c);
  if (r != vt::QRADV_OK) return r;
  if (seconds) *seconds = c.time.seconds;
  if (milliseconds) *milliseconds = c.time.milliseconds;
  if (user) *user = c.user;
  if (text) *text = c.text;
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetDataInfo(vt::SQRADataInfo* out) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  if (out == nullptr) return vt::QRADV_OK;
  const QRADataInfo& d = m_file->GetDataInfo();
  out->startDataNo = d.startDataNo;
  out->endDataNo = d.endDataNo;
  // The trigger's place counted from the first record. Its time lies endDataNo − triggerDataNo
  // intervals before the last. With start 100, trigger 130 and end 200: offset 30, time 70
  // intervals back.
  out->triggerOffset = int32_t(WrapSub(d.triggerDataNo, d.startDataNo));
  out->triggerTime = SplitMs(BackFromLast(WrapSub(d.endDataNo, d.triggerDataNo)));
  out->intervalMs = d.intervalMs;
  out->recordCount = int32_t(d.recordCount);
  out->itemCount = d.itemCount;
  out->alarmCount = m_file->GetAlarmCount();
  out->alarmLevels = 4;
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetMessageCount(int* count) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  if (count) *count = m_file->GetMessageCount();
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetMessageRaw(int index, QRAMessageEntry* out, QRATime* computedTime) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  QRAMessageEntry e;
  const int r = m_file->GetMessageEntry(index, &e);
  if (r != vt::QRA_OK) return MapQRAResult(r);
  const QRADataInfo& d = m_file->GetDataInfo();
  // The message time is derived from the data number, not taken from the entry's input time.
  if (computedTime) *computedTime = SplitMs(BackFromLast(WrapSub(d.endDataNo, e.dataNo)));
  if (out) {
    *out = e;
    // Made relative to startDataNo.
    out->dataNo = WrapSub(e.dataNo, d.startDataNo);
    const uint64_t all = m_file->GetAllGroupsMask();
    // A mask that covers every group of the file is widened to all 64 bits.
    if ((e.groupMask & all) == all) out->groupMask = ~uint64_t(0);
  }
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetMessage(int index, vt::SQRAMessage* out) {
  QRAMessageEntry e;
  QRATime computed;
  const int r = GetMessageRaw(index, &e, &computed);
  if (r != vt::QRADV_OK || out == nullptr) return r;
  out->relativeDataNo = e.dataNo;
  out->user = e.user;
  out->number = e.number;
  out->serial = e.serial;
  out->secondWord = e.secondWord;
  out->text = e.text;
  out->word36 = e.word36;
  out->groupMask = int64_t(e.groupMask);
  out->messageTime = computed;
  out->inputTime = e.inputTime;
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetGroupInfo(int index, std::string* name, int* channelCount, int* groupNo,
                                   int* inUse) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  const QRAGroupEntry* entry = m_file->GroupEntryAt(index);
  if (!entry) return MapQRAResult(vt::QRA_OUT_OF_RANGE);
  const QRAGroupEntry& g = *entry;
  int count = 0;
  // Only groups in use count their places, where a place of −1 is empty. A group not in use gives
  // an empty name and 0 channels, yet still reports its number and inUse.
  if (g.inUse != 0)
    for (int16_t p : g.places) count += p != -1 ? 1 : 0;
  if (name) *name = g.inUse != 0 ? g.name : std::string();
  if (channelCount) *channelCount = count;
  if (groupNo) *groupNo = g.number;
  if (inUse) *inUse = g.inUse;
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetGroupChannel(int groupIndex, int place, vt::SQRAGroupChannel* out) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  // The place and out are checked before the group is looked up.
  if (place < 0 || place >= 16 || out == nullptr) return vt::QRADV_OUT_OF_RANGE;
  const QRAGroupEntry* entry = m_file->GroupEntryAt(groupIndex);
  if (!entry) return MapQRAResult(vt::QRA_OUT_OF_RANGE);
  const QRAGroupEntry& g = *entry;
  *out = vt::SQRAGroupChannel();
  // A place holds a channel number, which is turned into an index. A negative index answers
  // QRADV_OK with the cleared result carrying that index.
  const int index = m_file->ChannelIndexOf(g.places[size_t(place)]);
  out->channelIndex = index;
  if (index < 0) return vt::QRADV_OK;
  const QRAChannelEntry* found = m_file->ChannelEntryAt(index);
  // When the reader has no entry, a default-constructed entry stands in for the scaling.
  const QRAChannelEntry none;
  const QRAChannelEntry& c = found ? *found : none;
  out->scaleValid = 1;
  const bool log = (c.flags & 0x400) != 0;
  const double scale = log ? 0 : Pow10(-c.decimals);  // the same power for both ends
  out->spanLow = log ? Pow10(c.spanLow) : c.spanLow * scale;
  out->spanHigh = log ? Pow10(c.spanHigh) : c.spanHigh * scale;
  out->rawMin = c.rawLow;
  out->rawMax = c.rawHigh;
  out->colour = int(c.colour & 0xFFFFFF);
  out->display = c.display != 0 ? 1 : 0;
  out->logScale = log ? 1 : 0;
  for (size_t t = 0; t < 4; ++t) ScaleTrip(c, g.trips[t], &out->tripValid[t], &out->tripValue[t]);
  return vt::QRADV_OK;
}

// Same as GetGroupChannel, but trips 3 and 4 are cleared, so only the first two are reported.
int CQRADVFileAccess::GetGroupChannel2(int groupIndex, int place, vt::SQRAGroupChannel* out) {
  const int r = GetGroupChannel(groupIndex, place, out);
  if (r == vt::QRADV_OK && out != nullptr)
    for (size_t t = 2; t < 4; ++t) out->tripValid[t] = 0, out->tripValue[t] = 0;
  return r;
}

int CQRADVFileAccess::GetChannelInfo(int index, vt::SQRAChannelInfo* out) {
  const QRAChannelEntry* entry = nullptr;
  // GetChannelFields sets entry before it looks at out, so entry is set whenever r is QRADV_OK.
  const int r = GetChannelFields(index, out, &entry);
  if (r != vt::QRADV_OK || out == nullptr) return r;
  ChannelName(entry->number, &out->name);
  out->tag = entry->tag;
  out->unit = entry->unit;
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetChannelFields(int index, vt::SQRAChannelInfo* out,
                                       const QRAChannelEntry** entryOut) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  const QRAChannelEntry* entry = m_file->ChannelEntryAt(index);
  if (!entry) return MapQRAResult(vt::QRA_OUT_OF_RANGE);
  *entryOut = entry;
  if (out == nullptr) return vt::QRADV_OK;
  const QRAChannelEntry& c = *entry;
  // The order of tests decides overlaps: flags 0x10C match 0x104 first and give 3, not 4.
  if ((c.flags & 0x104) == 0x104)
    out->kind = 3;
  else if ((c.flags & 0x108) == 0x108)
    out->kind = 4;
  else if (c.flags & 0x2)
    out->kind = 0;
  else if (c.flags & 0x4)
    out->kind = 1;
  else
    out->kind = -1;
  const int n = c.number;
  // Channel-number bands: 1–48 give class 0, 101–160 class 1, 201–440 class 2, anything else −1.
  if (n >= 1 && n <= 48)
    out->rangeClass = 0;
  else if (n >= 101 && n <= 160)
    out->rangeClass = 1;
  else if (n >= 201 && n <= 440)
    out->rangeClass = 2;
  else
    out->rangeClass = -1;
  // Every field but the texts is written, so that one answer can be filled again for the next
  // channel.
  out->number = n;
  out->decimals = c.decimals;
  out->colour = int(c.colour & 0xFFFFFF);
  out->word40 = c.word40;
  out->loggingNo = c.loggingNo;
  // A logarithmic channel reports its mantissas as the span values and its stored spans as the
  // exponents, with scaleCode 3. A linear channel reports scaled spans and scaleCode 1.
  if (c.flags & 0x400) {
    out->spanLow = c.logMantissaLow;
    out->spanHigh = c.logMantissaHigh;
    out->logExpLow = c.spanLow;
    out->logExpHigh = c.spanHigh;
    out->logScale = 1;
    out->scaleCode = 3;
  } else {
    const double scale = Pow10(-c.decimals);  // the same power for both ends
    out->spanLow = c.spanLow * scale;
    out->spanHigh = c.spanHigh * scale;
    out->logExpLow = 0;
    out->logExpHigh = 0;
    out->logScale = 0;
    out->scaleCode = 1;
  }
  return vt::QRADV_OK;
}

int CQRADVFileAccess::ReadChannelValues(int channelIndex, int64_t start, int sub, int64_t count,
                                        int32_t* values, int32_t* seconds, int32_t* milliseconds,
                                        bool readTimes) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  const QRAChannelEntry* entry = m_file->ChannelEntryAt(channelIndex);
  if (!entry) return MapQRAResult(vt::QRA_OUT_OF_RANGE);
  const QRAChannelEntry& c = *entry;
  const int size = c.ValueSize();
  // Files other than display files always read the first value.
  const int s = IsDisplayData() ? (sub != 0 ? 1 : 0) : 0;
  const int r = m_file->ReadValues(start, s, size, c.valueOffset, count, values,
                                   readTimes ? seconds : nullptr, readTimes ? milliseconds : nullptr);
  if (r != vt::QRA_OK) return MapQRAResult(r);
  // When times are not read but both pointers are given, the time of the start record is derived
  // and written once, not per record. With recordCount 10 and start 0 it lies 9 intervals before
  // the last.
  if (!readTimes && seconds != nullptr && milliseconds != nullptr) {
    const QRATime t = SplitMs(BackFromLast(WrapSub(int64_t(m_file->GetDataInfo().recordCount) - 1, start)));
    *seconds = t.seconds;
    *milliseconds = t.milliseconds;
  }
  return vt::QRADV_OK;
}

int CQRADVFileAccess::ReadChannelColumns(int64_t start, int64_t count,
                                         const std::vector<ChannelColumn>& columns) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  // A member vector, so its storage is reused from call to call.
  std::vector<CQRAFile::ColumnTarget>& targets = m_targets;
  targets.clear();
  targets.reserve(columns.size());
  const bool display = IsDisplayData();
  for (const ChannelColumn& k : columns) {
    const QRAChannelEntry* c = m_file->ChannelEntryAt(k.channelIndex);
    // An unknown channel stops the call before any read. Columns already met with an odd value
    // size have been zero-filled by then.
    if (!c) return MapQRAResult(vt::QRA_OUT_OF_RANGE);
    const int size = c->ValueSize();
    // Values of any size other than 2 or 4 are not read. Their columns are filled with zero values
    // and zero states.
    if (size != 2 && size != 4) {
      std::fill_n(k.values, count, 0);
      std::fill_n(k.states, count, uint8_t(0));
      continue;
    }
    const int s = display && k.sub != 0 ? 1 : 0;
    // The second value of a display record follows the first, so it lies size bytes further into
    // the record.
    targets.push_back({s * size + c->valueOffset, size, k.values, k.states});
  }
  return MapQRAResult(m_file->ReadColumns(start, count, targets));
}

int CQRADVFileAccess::GetDerivedTime(int64_t start, int32_t* seconds, int32_t* milliseconds) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  // Writes through both pointers without a null check.
  const QRATime t = SplitMs(BackFromLast(WrapSub(int64_t(m_file->GetDataInfo().recordCount) - 1, start)));
  *seconds = t.seconds;
  *milliseconds = t.milliseconds;
  return vt::QRADV_OK;
}

int CQRADVFileAccess::ReadRecordTimes(int64_t start, int64_t count, int32_t* seconds, int32_t* milliseconds) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  return MapQRAResult(m_file->ReadTimes(start, count, seconds, milliseconds));
}

int CQRADVFileAccess::ReadAlarmFlags(int channelIndex, int64_t start, int64_t count, uint8_t* out) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  const QRAChannelEntry* c = m_file->ChannelEntryAt(channelIndex);
  if (!c) return MapQRAResult(vt::QRA_OUT_OF_RANGE);
  // The reader addresses alarm flags by channel number, not by index.
  return MapQRAResult(m_file->ReadAlarmFlags(c->number, start, count, out));
}

int CQRADVFileAccess::GetAlarm(int index, QRAAlarmEntry* out) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  QRAAlarmEntry a;
  const int r = m_file->GetAlarmEntry(index, &a);
  if (r != vt::QRA_OK) return MapQRAResult(r);
  if (out == nullptr) return vt::QRADV_OK;
  *out = a;
  // The stored channel number is turned into an index. −1, meaning no channel, stays −1.
  out->channel = int16_t(a.channel == -1 ? -1 : m_file->ChannelIndexOf(a.channel));
  out->dataNo = WrapSub(a.dataNo, m_file->GetDataInfo().startDataNo);
  return vt::QRADV_OK;
}

int CQRADVFileAccess::GetTagNoListState() {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  // The list state is returned as the reader gives it, without translation.
  return m_file->GetTagNoListState();
}

int CQRADVFileAccess::GetTagNo(int channelIndex, std::string* out) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  return MapQRAResult(m_file->GetTagNo(channelIndex, out));
}

int CQRADVFileAccess::GetTagNameListState() {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  return m_file->GetTagNameListState();
}

int CQRADVFileAccess::GetTagName(int channelIndex, std::string* out) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  return MapQRAResult(m_file->GetTagName(channelIndex, out));
}

int CQRADVFileAccess::GetFirstTableString(std::string* out) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  return MapQRAResult(m_file->GetFirstTableString(out));
}

int CQRADVFileAccess::GetTaggedCode(int index, uint32_t* out) {
  if (!IsOpen()) return vt::QRADV_NOT_OPEN;
  uint32_t v = 0;
  const int r = m_file->GetTaggedValue(index, &v);
  if (r != vt::QRA_OK) return MapQRAResult(r);
  // The fourth byte is cleared so that the word reads as a text of up to three characters.
  if (out) *out = v & 0x00FFFFFFu;
  return vt::QRADV_OK;
}

// The only query with no open check. A null out answers QRADV_NOT_OPEN. Without an opened file it
// answers QRADV_OK and leaves *out as it was.
int CQRADVFileAccess::GetMemStartDataNo(int64_t* out) {
  if (out == nullptr) return vt::QRADV_NOT_OPEN;
  if (const CQRAFile* file = OpenedFile()) *out = file->GetDataInfo().memStartDataNo;
  return vt::QRADV_OK;
}
