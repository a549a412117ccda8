// CVTQRAdvFileAccess: see CVTQRAdvFileAccess.h.
#include "recorder/newer/CVTQRAdvFileAccess.h"

#include <algorithm>
#include <new>
#include <utility>

#include "recorder/CVTColumns.h"
#include "recorder/CVTMessageList.h"
#include "recorder/RecorderState.h"
#include "recorder/WrappingMath.h"

namespace {

// Maps the reader's channel kind code to a channel data type; codes 0 to 4 each have their own
// type and any other code gives CHANNEL_TYPE_NONE, which ReadRecords and ReadColumns treat as a
// channel without values.
int DataTypeOfKind(int kind) {
  switch (kind) {
    case 0:
      return vt::CHANNEL_TYPE_SHORT;
    case 1:
      return vt::CHANNEL_TYPE_INT;
    case 2:
      return vt::CHANNEL_TYPE_KIND1;
    case 3:
      return vt::CHANNEL_TYPE_KIND7;
    case 4:
      return vt::CHANNEL_TYPE_KIND8;
    default:
      return vt::CHANNEL_TYPE_NONE;
  }
}

// Turns the reader's seconds-and-milliseconds pair into a TickTime; every time taken from a reader
// structure goes through here.
TickTime ToTick(const QRATime& t) { return TickTime::FromTime(t.seconds, t.milliseconds); }

// Bounds the buffers of the ReadTimeBlocks walk: a file of 200000 records is read as 65536, 65536,
// 65536 and 3392 times, so memory does not grow with the file.
constexpr int64_t kTimeChunk = 65536;  // records per read of record times

// The arrays ReadRecords reads a range into before it makes the records, kept per thread
// between reads so that each read neither allocates nor clears them; every element a read
// uses is written by that read. Those of a read beyond kScratchKept records are released.
struct ReadScratch {
  // Alarm flags, one per record of the range.
  std::vector<uint8_t> flags;
  // first holds each record's value (the minimum for display data), second the maximum for display
  // data; seconds and ms hold record times, and only element 0 is used when times are not read.
  std::vector<int32_t> first, second, seconds, ms;
};
// 262144 records; a read of more than this frees the arrays when it ends, so one large read does
// not pin its memory for the thread.
constexpr int kScratchKept = 1 << 18;
// One set per thread, so reads running on different threads never write into the same arrays.
thread_local ReadScratch t_scratch;

// Its destructor runs on every return from ReadRecords, early failures included, so an oversized
// range (count 300000, say) always resets the scratch.
struct ScratchRelease {
  ReadScratch& scratch;
  int count;
  ~ScratchRelease() {
    if (count > kScratchKept) scratch = ReadScratch();
  }
};

// Only enlarges and never shrinks, so a short read after a long one reuses the larger arrays;
// resize may throw std::bad_alloc, which ReadRecords turns into result 2.
template <class T>
void Grow(std::vector<T>& v, int count) {
  if (v.size() < size_t(count)) v.resize(size_t(count));
}

// Appends count records to out made from the values read, straight into its array; false when
// they do not fit (or the buffer is of another type). timeAt(i) is the time of record i.
template <class TimeAt>
bool AppendDecoded(CVTData* out, int kind, int size, int count, TimeAt timeAt, const int32_t* first,
                   const int32_t* second, const uint8_t* flags) {
  // A record's state comes from its raw value read at the value width (2 or 4 bytes) in the newer
  // format.
  auto state = [size](int32_t raw) { return RecorderStateOfRaw(raw, size, RecorderFormat::Newer); };
  // Fills an event record; the value is converted to the record's own value type, so a short
  // record keeps only the low 16 bits of the 32-bit raw value.
  auto event = [&](int i, auto& r) {
    r.time = timeAt(i);
    r.state = state(first[i]);
    r.flags = flags[i];
    r.value = decltype(r.value)(first[i]);
  };
  // Fills a display record: minimum from first, maximum from second, and the one alarm flag of the
  // record goes to both halves.
  auto display = [&](int i, auto& r) {
    r.time = timeAt(i);
    r.minValue = decltype(r.minValue)(first[i]);
    r.minState = state(first[i]);
    r.minFlags = flags[i];
    r.maxValue = decltype(r.maxValue)(second[i]);
    r.maxState = state(second[i]);
    r.maxFlags = flags[i];
  };
  // The data kind and value width pick one of four bulk appends; a false result from any of them
  // reaches ReadRecords, which then adds record by record.
  if (kind == DATA_KIND_DISPLAY)
    return size == 2 ? out->AppendDisplayShorts(count, display) : out->AppendDisplayInts(count, display);
  return size == 2 ? out->AppendEventShorts(count, event) : out->AppendEventInts(count, event);
}

}  // namespace

CVTQRAdvFileAccess::CVTQRAdvFileAccess() = default;
CVTQRAdvFileAccess::~CVTQRAdvFileAccess() = default;

int CVTQRAdvFileAccess::Open(const std::string& path) {
  // A failed system call on the way says nothing of the file: whatever step it made fail, the
  // result is the I/O result, so that no caller refuses a file it could not read.
  m_ioError = 0;
  const int result = OpenSteps(path);
  // A failure is kept as OpenSteps chose it only when the reader reports no I/O error; otherwise
  // that error is saved in m_ioError and the result becomes FILE_ACCESS_IO_ERROR.
  if (result == vt::FILE_ACCESS_OK || m_reader.GetIoError() == 0) return result;
  m_ioError = m_reader.GetIoError();
  return vt::FILE_ACCESS_IO_ERROR;
}

// Releases the file and the per-open caches; m_messageIndex -1 means no message is cached, so the
// next ReadMessage reads again.
void CVTQRAdvFileAccess::Close() {
  m_reader.Close();
  ForgetChannelInfos();
  m_places.clear();
  m_placesAt.clear();
  m_messageIndex = -1;
}

int CVTQRAdvFileAccess::OpenSteps(const std::string& path) {
  // A second Open reads its own file: the reader interface would otherwise answer for the
  // first one, and the tables below, which are appended to, would keep the first file's rows.
  m_reader.Close();
  // Each table and counter is reset before the new file is opened, so a failure part way leaves
  // none of the previous file's values in them.
  ClearOpenTables();
  m_timeBlocks.clear();
  m_places.clear();
  m_placesAt.clear();
  m_messageCount = m_fileGroupCount = 0;
  m_messageIndex = -1;
  m_messageTimesFromRecords = false;
  m_filePath = path;
  const int opened = m_reader.Open(path);
  // A checksum failure has its own result; every other failure to open is reported as an
  // unsupported file.
  if (opened == vt::QRADV_CHECKSUM) return vt::FILE_ACCESS_CRC_ERROR;
  if (opened != vt::QRADV_OK) return vt::FILE_ACCESS_UNSUPPORTED;

  vt::SQRAHeaderFields fields;
  vt::SQRAHeaderInfo info;
  vt::SQRADataInfo data;
  // All three header reads must succeed before any field is taken from them.
  if (m_reader.GetHeaderFields(&fields) != vt::QRADV_OK || m_reader.GetHeaderInfo(&info) != vt::QRADV_OK ||
      m_reader.GetDataInfo(&data) != vt::QRADV_OK)
    return vt::FILE_ACCESS_TABLES_FAILED;
  m_recorderType = std::move(fields.modelName);
  m_headerText = std::move(fields.headerText);
  m_serialNo = std::move(info.serial);
  m_startDataNo = info.startDataNo;
  m_endDataNo = info.endDataNo;
  m_startTime = ToTick(info.startTime);
  m_endTime = ToTick(info.endTime);
  m_timeChangeCount = int(info.timeChangeCount);
  m_startFactor = info.startFactor;
  m_stopFactor = info.stopFactor;
  // Set to 1 when either the start or the stop factor is 3, otherwise 0.
  m_powerFailure = (m_startFactor == 3 || m_stopFactor == 3) ? 1 : 0;
  m_guid = info.guid;
  // Only the low 16 bits of textFlags choose the data kind: 1 is event data, 2 display data,
  // anything else none.
  const uint32_t kind = info.textFlags & 0xFFFF;
  m_dataKind = kind == 1 ? DATA_KIND_EVENT : (kind == 2 ? DATA_KIND_DISPLAY : DATA_KIND_NONE);

  m_dataInterval = data.intervalMs;
  m_recordCount = data.recordCount;
  m_alarmCount = data.alarmCount;
  m_alarmLevels = data.alarmLevels;
  m_triggerTime = ToTick(data.triggerTime);
  // WrapAdd rather than plain addition, so the trigger number follows the wrapping rules of
  // WrappingMath for data numbers.
  m_triggerDataNo = WrapAdd(m_startDataNo, data.triggerOffset);
  m_reader.GetMemStartDataNo(&m_memStartDataNo);
  // Serial number and model name joined by an underscore: serial "A1" and model "X" give "A1_X".
  m_instrumentName = m_serialNo + "_" + m_recorderType;

  int batchFlag = 0;
  if (m_reader.GetBatchUsers(&m_startUserCode, &m_stopUserCode, &m_startUserName, &m_stopUserName, &batchFlag,
                             nullptr) != vt::QRADV_OK ||
      m_reader.GetBatchNumber(&m_batchNo, &m_lotNo, &m_lotDigits) != vt::QRADV_OK)
    return vt::FILE_ACCESS_TABLES_FAILED;
  // Both flags are held as 0 or 1; a lot number counts as present only when it has at least one
  // digit.
  m_hasBatchInfo = batchFlag != 0 ? 1 : 0;
  m_hasLotNo = m_lotDigits > 0 ? 1 : 0;
  int groupCount = 0, messageCount = 0;
  // The group and message counts are needed for the group loop below and for ReadMessage, so
  // failing to get them fails the open.
  if (m_reader.GetGroupCounts(&groupCount, nullptr) != vt::QRADV_OK ||
      m_reader.GetMessageCount(&messageCount) != vt::QRADV_OK)
    return vt::FILE_ACCESS_TABLES_FAILED;

  // Channels.
  int channelCount = 0;
  m_reader.GetChannelCounts(&channelCount, nullptr, nullptr, nullptr);
  // std::max(0, n) keeps a negative count from becoming a huge size_t in the reserves.
  ReserveChannelInfos(channelCount);
  m_channelNos.reserve(std::size_t(std::max(0, channelCount)));
  m_channelTypes.reserve(std::size_t(std::max(0, channelCount)));
  {
    // Each answer is made where it is kept; one reader answer serves every channel in turn.
    vt::SQRAChannelInfo raw;
    // A channel whose info cannot be built is dropped and skipped, so m_channelNos and
    // m_channelTypes can hold fewer entries than channelCount.
    for (int i = 0; i < channelCount; ++i) {
      vt::SChannelInfo& c = NewChannelInfo(i);
      if (MakeChannelInfo(i, raw, &c) != 0) {
        DropChannelInfo(i);
        continue;
      }
      m_channelNos.push_back(c.channelNo);
      m_channelTypes.push_back(c.dataType);
    }
  }

  // Display groups. A place without a channel keeps -1, so positions stay those of the file.
  try {
    // Allocation failure here has its own result, distinct from a bad table.
    m_groups.reserve(size_t(groupCount));
    m_usedGroups.reserve(size_t(groupCount));
  } catch (const std::bad_alloc&) {
    return vt::FILE_ACCESS_NO_GROUP_MEMORY;
  }
  // Each group's places are appended to m_places in one run and m_placesAt[g] holds where the run
  // starts: groups of 3 and 2 channels give offsets 0 and 3 in a table of 5.
  for (int g = 0; g < groupCount; ++g) {
    vt::SFileGroup group;
    int inUse = 0;
    std::string name;
    if (GetGroupInfo(g, &name, &group.channelCount, &group.groupNo, &inUse) != 0)
      return vt::FILE_ACCESS_BAD_GROUP;
    // m_usedGroups holds the zero-based indexes of the groups marked in use.
    if (inUse != 0) m_usedGroups.push_back(g);
    const std::size_t placesAt = m_places.size();
    m_places.resize(placesAt + std::size_t(std::max(0, group.channelCount)));
    group.channelNos.reserve(std::size_t(std::max(0, group.channelCount)));
    for (int p = 0; p < group.channelCount; ++p) {
      vt::SGroupChannelInfo& place = m_places[placesAt + std::size_t(p)];
      if (ReadGroupChannel(g, p, &place) != 0) return vt::FILE_ACCESS_TABLES_FAILED;
      group.channelNos.push_back(place.channelIndex >= 0 ? GetChannelNo(place.channelIndex) : -1);
    }
    // m_groups and m_placesAt are pushed together, so index g means the same group in both, which
    // GetGroupChannel relies on.
    m_groups.push_back(std::move(group));
    m_placesAt.push_back(placesAt);
  }

  // Batch comments and texts: only non-empty ones are held.
  m_batchCommentSlots = 3;
  // There are always three comment slots; a slot whose user and text are both empty stays unset.
  for (int n = 0; n < 3; ++n) {
    int32_t seconds = 0, ms = 0;
    std::string user, text;
    if (m_reader.GetBatchComment(n, &seconds, &ms, &user, &text) != vt::QRADV_OK)
      return vt::FILE_ACCESS_TABLES_FAILED;
    if (!user.empty() || !text.empty())
      m_batchComments[n] = SBatchComment(TickTime::FromTime(seconds, ms), text, user);
  }
  // The number of text slots comes from the reader; as with comments, an entry with empty title
  // and text is not stored.
  m_batchTextSlots = m_reader.GetBatchTextCount();
  for (int n = 0; n < m_batchTextSlots; ++n) {
    std::string title, text;
    if (m_reader.GetBatchText(n, &title, &text) != vt::QRADV_OK) return vt::FILE_ACCESS_TABLES_FAILED;
    if (!title.empty() || !text.empty()) m_batchTexts[n] = SBatchText(title, text);
  }

  // Messages are read when asked for (ReadMessage).
  m_messageCount = std::max(0, messageCount);
  m_fileGroupCount = groupCount;
  // A file whose clock was changed gives each message the time of its record.
  m_messageTimesFromRecords = m_timeChangeCount != 0;
  if (m_messageTimesFromRecords) {
    // Its time-block walk reads every record: their checksum is learnt first, so that a damaged
    // file fails here as it always did.
    if (const int c = CheckRecords(); c != vt::FILE_ACCESS_OK) return c;
    if (const int c = CheckMessages(); c != vt::FILE_ACCESS_OK) return c;
    // A message whose record the file lacks has no time: the file is refused as the reading of
    // every message time at open refused it, without holding the messages.
    bool within = false;
    if (const int r = m_reader.MessagesWithinRecords(&within); r != vt::QRADV_OK || !within)
      return vt::FILE_ACCESS_TABLES_FAILED;
  }

  // The walk runs for every file, as it also resets the block list and the corrected start and end
  // times.
  if (ReadTimeBlocks() != 0) return vt::FILE_ACCESS_TABLES_FAILED;
  return vt::FILE_ACCESS_OK;
}

int CVTQRAdvFileAccess::CheckRecords() { return CheckAnswer(m_reader.CheckDataBlock()); }

int CVTQRAdvFileAccess::CheckMessages() { return CheckAnswer(m_reader.CheckMessageTable()); }

// Maps a reader check result: OK and checksum map directly; any other failure becomes an I/O error
// when the reader has one recorded (saved in m_ioError), otherwise a table failure.
int CVTQRAdvFileAccess::CheckAnswer(int r) {
  if (r == vt::QRADV_OK) return vt::FILE_ACCESS_OK;
  if (r == vt::QRADV_CHECKSUM) return vt::FILE_ACCESS_CRC_ERROR;
  m_ioError = m_reader.GetIoError();
  return m_ioError != 0 ? vt::FILE_ACCESS_IO_ERROR : vt::FILE_ACCESS_TABLES_FAILED;
}

// Holds one decoded message in m_message; returns 0 on success and 1 for an index out of range or
// a failed read.
int CVTQRAdvFileAccess::ReadMessage(int index) {
  if (index < 0 || index >= m_messageCount) return 1;
  // Asking again for the cached message costs no read, which GetMessageGroup relies on when called
  // once per group.
  if (index == m_messageIndex) return 0;
  // The cache is marked empty before m_message is overwritten, so a read that fails half way is
  // never served as cached.
  m_messageIndex = -1;
  vt::SQRAMessage x;
  if (m_reader.GetMessage(index, &x) != vt::QRADV_OK) return 1;
  vt::SFileMessage& m = m_message;
  m.user = std::move(x.user);
  m.text = std::move(x.text);
  m.messageNo = x.number;
  m.serial = int(x.serial);
  m.secondWord = int(x.secondWord);
  m.word36 = x.word36;
  m.inputTime = ToTick(x.inputTime);
  m.relativeDataNo = x.relativeDataNo;
  // With a changed clock the message time is the time of its record, found by its relative data
  // number; a number outside the records fails the read.
  if (m_messageTimesFromRecords) {
    if (RecordTime(x.relativeDataNo, &m.messageTime) != 0) return 1;
  } else {
    m.messageTime = ToTick(x.messageTime);
  }
  m.groups.clear();
  // A mask of -1 is passed on as group count -1 with an empty group list.
  if (x.groupMask == -1) {
    m.groupCount = -1;
  } else {
    // Bit j of the mask means group number j+1, counting only the file's groups and at most 64
    // bits: mask 0b101 in a file of 3 groups gives groups 1 and 3.
    for (int j = 0; j < m_fileGroupCount && j < 64; ++j)
      if ((uint64_t(x.groupMask) >> j) & 1u) m.groups.push_back(j + 1);
    // The list is cut to MESSAGE_GROUPS_MAX, and the count given is that of the cut list.
    if (m.groups.size() > size_t(MESSAGE_GROUPS_MAX)) m.groups.resize(MESSAGE_GROUPS_MAX);
    m.groupCount = int(m.groups.size());
  }
  m_messageIndex = index;
  return 0;
}

int CVTQRAdvFileAccess::GetMessageCount() { return m_messageCount; }

// Reads the message into the cache, or reuses it, then copies the cached fields to the caller's
// pointers.
int CVTQRAdvFileAccess::GetMessage(int index, std::string* user, int* messageNo, int* serial,
                                   int64_t* relativeDataNo, int* secondWord, std::string* text, int* word36,
                                   int* groupCount, TickTime* messageTime, TickTime* inputTime) {
  if (ReadMessage(index) != 0) return 1;
  CopyMessage(m_message, user, messageNo, serial, relativeDataNo, secondWord, text, word36, groupCount,
              messageTime, inputTime);
  return 0;
}

// j indexes the message's own group list, not the file's groups; a null groupNo still succeeds.
int CVTQRAdvFileAccess::GetMessageGroup(int index, int j, int* groupNo) {
  if (ReadMessage(index) != 0 || j < 0 || j >= int(m_message.groups.size())) return 1;
  if (groupNo) *groupNo = m_message.groups[size_t(j)];
  return 0;
}

// Reads the time of a single record; a position outside 0 to m_recordCount - 1 fails without
// asking the reader.
int CVTQRAdvFileAccess::RecordTime(int64_t position, TickTime* out) {
  int32_t seconds = 0, ms = 0;
  if (position < 0 || position >= m_recordCount) return 1;
  if (m_reader.ReadRecordTimes(position, 1, &seconds, &ms) != vt::QRADV_OK) return 1;
  *out = TickTime::FromTime(seconds, ms);
  return 0;
}

// The walk over the record times: every record whose time is not the expected one starts a new
// block; the corrected start and end are the earliest and latest record times.
int CVTQRAdvFileAccess::ReadTimeBlocks() {
  // Block starts always begin with record 0, so a file with no clock change has a single block.
  m_timeBlocks.assign(1, 0);
  m_correctedStartTime = m_startTime;
  m_correctedEndTime = m_endTime;
  // Without a clock change or with no records the header's start and end times stand as the
  // corrected ones.
  if (m_timeChangeCount == 0 || m_recordCount <= 0) return 0;
  std::vector<int32_t> seconds, ms;
  TickTime expected;
  for (int64_t done = 0; done < m_recordCount;) {
    const int64_t n = std::min<int64_t>(kTimeChunk, m_recordCount - done);
    seconds.resize(size_t(n));
    ms.resize(size_t(n));
    if (m_reader.ReadRecordTimes(done, n, seconds.data(), ms.data()) != vt::QRADV_OK) return 1;
    for (int64_t i = 0; i < n; ++i) {
      const TickTime t = TickTime::FromTime(seconds[size_t(i)], ms[size_t(i)]);
      // The first record seeds both the earliest and latest time and never starts a block of its
      // own.
      if (done + i == 0) {
        m_correctedStartTime = m_correctedEndTime = t;
      } else {
        // With a 1000 ms interval and records at 10:00:00, 10:00:01 and 10:05:00, the third is not
        // the expected 10:00:02, so starts become 0 and 2.
        if (!(t == expected)) m_timeBlocks.push_back(done + i);
        if (t < m_correctedStartTime) m_correctedStartTime = t;
        if (t > m_correctedEndTime) m_correctedEndTime = t;
      }
      // The next expected time follows the record just read, so a jump starts one block and the
      // records after it continue that block.
      expected = t.PlusMilliseconds(m_dataInterval);
    }
    done += n;
  }
  // The count is replaced by the number of jumps actually found, which can differ from the
  // header's count.
  m_timeChangeCount = int(m_timeBlocks.size()) - 1;
  return 0;
}

// Taken from the first channel's info; 0 when that cannot be read.
int CVTQRAdvFileAccess::GetLoggingNo() {
  vt::SQRAChannelInfo c;
  if (m_reader.GetChannelInfo(0, &c) != vt::QRADV_OK) return 0;
  return c.loggingNo;
}

int CVTQRAdvFileAccess::GetGroupInfo(int groupIndex, std::string* name, int* channelCount, int* groupNo,
                                     int* inUse) {
  // Every output pointer is required, and the index is checked against the reader's current group
  // count before the group is read.
  if (!name || !channelCount || !groupNo || !inUse) return 1;
  int count = 0;
  m_reader.GetGroupCounts(&count, nullptr);
  if (groupIndex < 0 || groupIndex >= count) return 1;
  return m_reader.GetGroupInfo(groupIndex, name, channelCount, groupNo, inUse) == vt::QRADV_OK ? 0 : 1;
}

// Places read at open come from m_places; any other group or place is read from the reader each
// time.
int CVTQRAdvFileAccess::GetGroupChannel(int groupIndex, int place, vt::SGroupChannelInfo* out) {
  if (out == nullptr || groupIndex < 0 || place < 0) return 1;
  // A place Open read is handed out as it was read (every field is set either way).
  if (std::size_t(groupIndex) < m_placesAt.size() && place < m_groups[std::size_t(groupIndex)].channelCount) {
    *out = m_places[m_placesAt[std::size_t(groupIndex)] + std::size_t(place)];
    return 0;
  }
  return ReadGroupChannel(groupIndex, place, out);
}

// Copies the reader's place field by field, including all four trip slots; out must be non-null,
// which both callers ensure.
int CVTQRAdvFileAccess::ReadGroupChannel(int groupIndex, int place, vt::SGroupChannelInfo* out) {
  vt::SQRAGroupChannel g;
  if (m_reader.GetGroupChannel(groupIndex, place, &g) != vt::QRADV_OK) return 1;
  out->channelIndex = g.channelIndex;
  out->scaleValid = g.scaleValid;
  out->spanLow = g.spanLow;
  out->spanHigh = g.spanHigh;
  out->rawMin = g.rawMin;
  out->rawMax = g.rawMax;
  for (int t = 0; t < 4; ++t) {
    out->tripValid[t] = g.tripValid[t];
    out->tripValue[t] = g.tripValue[t];
  }
  out->colour = g.colour;
  out->display = g.display;
  out->logScale = g.logScale;
  return 0;
}

// A channel kept at open is served from that copy; otherwise, a channel dropped at open included,
// its info is built again from the reader.
int CVTQRAdvFileAccess::GetChannelInfo(int channelIndex, vt::SChannelInfo* out) {
  if (out == nullptr || channelIndex < 0) return 1;
  if (KeptChannelInfo(channelIndex, out)) return 0;
  vt::SQRAChannelInfo raw;
  return MakeChannelInfo(channelIndex, raw, out);
}

// c is the caller's buffer, refilled on each call so the open loop can reuse one for every
// channel.
int CVTQRAdvFileAccess::MakeChannelInfo(int channelIndex, vt::SQRAChannelInfo& c, vt::SChannelInfo* out) {
  // The texts go straight from the channel's entry into the answer.
  const QRAChannelEntry* entry = nullptr;
  if (m_reader.GetChannelFields(channelIndex, &c, &entry) != vt::QRADV_OK) return 1;
  // Range classes 0, 1 and 2 are stored as 1, 2 and 3; any other value as 0.
  out->rangeClass = (c.rangeClass >= 0 && c.rangeClass <= 2) ? c.rangeClass + 1 : 0;
  out->dataType = DataTypeOfKind(c.kind);
  CQRADVFileAccess::ChannelName(c.number, &out->name);
  out->channelNo = c.number;  // what the digits of its name read
  // With a usable tag name list the tag comes from it, empty when this channel's entry cannot be
  // read; otherwise it comes from the channel entry.
  if (m_reader.GetTagNameListState() == vt::QRA_OK) {
    if (m_reader.GetTagName(channelIndex, &out->tagName) != vt::QRADV_OK) out->tagName.clear();
  } else {
    out->tagName = entry->tag;
  }
  // The tag number is empty unless its list is usable and this channel's entry reads.
  if (m_reader.GetTagNoListState() != vt::QRA_OK ||
      m_reader.GetTagNo(channelIndex, &out->tagNo) != vt::QRADV_OK)
    out->tagNo.clear();
  out->unit = entry->unit;
  out->decimals = c.decimals;
  out->spanLow = c.spanLow;
  out->spanHigh = c.spanHigh;
  out->colour = c.colour;
  out->logScale = c.logScale;
  out->scaleCode = c.scaleCode;
  out->logExpLow = c.logExpLow;
  out->logExpHigh = c.logExpHigh;
  return 0;
}

// Returns 0 on success, 1 on bad arguments or a failed read or append, and 2 when the buffer
// cannot be connected or memory runs out.
int CVTQRAdvFileAccess::ReadRecords(int channelIndex, int start, int count, CVTData* out, bool readTimes) {
  if (out == nullptr || channelIndex < 0 || channelIndex >= GetChannelCount() || count < 0) return 1;
  // A range past the last record fails before a buffer is made for it.
  if (start < 0 || int64_t(start) + count > m_recordCount) return 1;
  const int type = GetChannelDataType(channelIndex);
  // A buffer without capacity is allocated for this range; one that already has capacity is
  // appended to as it is.
  if (out->GetCapacity() < 1) {
    const int r = out->Allocate(m_dataKind, type, count);
    if (r == STORE_NO_CONNECTION) return 2;
    if (r != STORE_OK) return 1;
  }
  if (count == 0) return 0;  // an empty range into the caller's buffer: nothing to append
  ReadScratch& scratch = t_scratch;
  // Declared right after the scratch is taken, so the release check runs on every later return.
  const ScratchRelease release{scratch, count};
  std::vector<uint8_t>& flags = scratch.flags;
  std::vector<int32_t>& first = scratch.first;
  std::vector<int32_t>& second = scratch.second;
  std::vector<int32_t>& seconds = scratch.seconds;
  std::vector<int32_t>& ms = scratch.ms;
  try {
    Grow(flags, count);
    // Only short and int channels have values; other types read only their flags and return at the
    // type check below.
    if (type == vt::CHANNEL_TYPE_SHORT || type == vt::CHANNEL_TYPE_INT) {
      Grow(first, count);
      if (m_dataKind == DATA_KIND_DISPLAY) Grow(second, count);
      // When times are not read, one element is enough for the first record's time, from which the
      // others are derived.
      Grow(seconds, readTimes ? count : 1);
      Grow(ms, readTimes ? count : 1);
      // A value width the records do not hold leaves the values 0: nothing is read into them.
      const int width = m_reader.GetValueSize(channelIndex);
      if (width != 2 && width != 4) {
        std::fill_n(first.begin(), count, 0);
        if (m_dataKind == DATA_KIND_DISPLAY) std::fill_n(second.begin(), count, 0);
      }
    }
  } catch (const std::bad_alloc&) {
    return 2;
  }
  // Flags are read for every channel type, before the values.
  if (m_reader.ReadAlarmFlags(channelIndex, start, count, flags.data()) != vt::QRADV_OK) return 1;
  if (type != vt::CHANNEL_TYPE_SHORT && type != vt::CHANNEL_TYPE_INT) return 0;
  // Field 0 fills first (the value or minimum), along with the record times when asked for.
  if (m_reader.ReadChannelValues(channelIndex, start, 0, count, first.data(), seconds.data(), ms.data(),
                                 readTimes) != vt::QRADV_OK)
    return 1;
  // Display data also reads field 1, the maxima, into second.
  if (m_dataKind == DATA_KIND_DISPLAY &&
      m_reader.ReadChannelValues(channelIndex, start, 1, count, second.data(), nullptr, nullptr, false) !=
          vt::QRADV_OK)
    return 1;
  const int size = type == vt::CHANNEL_TYPE_SHORT ? 2 : 4;
  // Without record times each time is this one plus i intervals: 500 ms intervals from time T put
  // record 3 at T + 1500 ms.
  const TickTime firstTime = TickTime::FromTime(seconds[0], ms[0]);
  // Decoded straight into the buffer's array when the whole range fits.
  const int32_t* secondsAt = seconds.data();
  const int32_t* msAt = ms.data();
  const int64_t interval = m_dataInterval;
  const bool appended =
      readTimes
          ? AppendDecoded(
                out, m_dataKind, size, count,
                [secondsAt, msAt](int i) { return TickTime::FromTime(secondsAt[i], msAt[i]); }, first.data(),
                second.data(), flags.data())
          : AppendDecoded(
                out, m_dataKind, size, count,
                [firstTime, interval](int i) { return firstTime.PlusMilliseconds(int64_t(i) * interval); },
                first.data(), second.data(), flags.data());
  // When the bulk append refuses the range, the loop below adds record by record with the same
  // times and states.
  if (appended) return 0;
  // Record by record: a buffer that is full part way keeps what fitted.
  for (int i = 0; i < count; ++i) {
    const size_t k = size_t(i);
    const TickTime t = readTimes ? TickTime::FromTime(seconds[k], ms[k])
                                 : firstTime.PlusMilliseconds(int64_t(i) * m_dataInterval);
    int r;
    if (m_dataKind == DATA_KIND_DISPLAY) {
      const int s1 = RecorderStateOfRaw(first[k], size, RecorderFormat::Newer),
                s2 = RecorderStateOfRaw(second[k], size, RecorderFormat::Newer);
      r = size == 2
              ? out->AddDisplayShort(t, int16_t(first[k]), s1, flags[k], int16_t(second[k]), s2, flags[k])
              : out->AddDisplayInt(t, first[k], s1, flags[k], second[k], s2, flags[k]);
    } else {
      const int s = RecorderStateOfRaw(first[k], size, RecorderFormat::Newer);
      r = size == 2 ? out->AddEventShort(t, s, flags[k], int16_t(first[k]))
                    : out->AddEventInt(t, s, flags[k], first[k]);
    }
    if (r != STORE_OK) return 1;  // a full or mismatched buffer is a failure, not a silent cut
  }
  return 0;
}

// Reads many channels of one range into columns; returns 0 on success, 1 on bad arguments or a
// failed read, 2 when memory runs out.
int CVTQRAdvFileAccess::ReadColumns(const std::vector<int>& channelIndexes, int start, int count,
                                    vt::CVTColumns* out) {
  // The same answers as the channel-by-channel path of the base class, whose reads fail for a
  // range past the last record.
  if (out == nullptr || start < 0 || count < 0) return 1;
  for (int c : channelIndexes)
    if (c < 0 || c >= GetChannelCount()) return 1;
  // The range is checked only when channels are asked for; an empty channel list succeeds for any
  // range.
  if (!channelIndexes.empty() && int64_t(start) + count > m_recordCount) return 1;
  const bool display = m_dataKind == DATA_KIND_DISPLAY;
  try {
    out->Reset(m_dataKind, int(channelIndexes.size()), count);
    // m_fields is a member so its storage is kept between calls; it lists where each value field
    // is to be written.
    std::vector<CQRADVFileAccess::ChannelColumn>& fields = m_fields;
    fields.clear();
    fields.reserve(channelIndexes.size() * (display ? 2 : 1));
    for (std::size_t k = 0; k < channelIndexes.size(); ++k) {
      const int c = channelIndexes[k];
      vt::CVTColumns::Column& column = out->GetColumn(int(k));
      column.channelIndex = c;
      column.flags.resize(std::size_t(count));
      if (m_reader.ReadAlarmFlags(c, start, count, column.flags.data()) != vt::QRADV_OK) return 1;
      const int type = GetChannelDataType(c);
      // A channel without values keeps only its flags and is not listed for the value read.
      if (type != vt::CHANNEL_TYPE_SHORT && type != vt::CHANNEL_TYPE_INT) continue;
      column.valueType = type == vt::CHANNEL_TYPE_SHORT ? VALUE_TYPE_SHORT : VALUE_TYPE_INT;
      column.hasSamples = true;
      // With count 0 no arrays are made and nothing is listed, so the reader is never called for
      // an empty range.
      if (count == 0) continue;
      column.values.resize(std::size_t(count));
      column.states.resize(std::size_t(count));
      // Each entry names a channel, a field (0 values, 1 maxima) and the column arrays the reader
      // writes into directly.
      fields.push_back({c, 0, column.values.data(), column.states.data()});
      if (display) {
        column.maxima.resize(std::size_t(count));
        column.maxStates.resize(std::size_t(count));
        fields.push_back({c, 1, column.maxima.data(), column.maxStates.data()});
      }
    }
    TickTime first;
    if (!fields.empty()) {
      int32_t seconds = 0, ms = 0;
      // One reader call fills every listed field; the derived time of the first record then gives
      // the start of the grid.
      if (m_reader.ReadChannelColumns(start, count, fields) != vt::QRADV_OK ||
          m_reader.GetDerivedTime(start, &seconds, &ms) != vt::QRADV_OK)
        return 1;
      first = RangeStartTime(TickTime::FromTime(seconds, ms), start);
    }
    // The grid is set in every case; with no fields its start is a default TickTime.
    out->SetGrid(first, m_dataInterval);
  } catch (const std::bad_alloc&) {
    return 2;
  }
  return 0;
}

// Every output pointer is required; returns 1 when any is null or the alarm cannot be read.
int CVTQRAdvFileAccess::GetAlarm(int index, int* channelIndex, int64_t* relativeDataNo, TickTime* time,
                                 int* action, int* level, int* type, int* lastWord) {
  if (!channelIndex || !relativeDataNo || !time || !action || !level || !type || !lastWord) return 1;
  QRAAlarmEntry a;
  if (m_reader.GetAlarm(index, &a) != vt::QRADV_OK) return 1;
  *channelIndex = a.channel;
  *relativeDataNo = a.dataNo;
  *time = ToTick(a.time);
  *action = (a.action >= 1 && a.action <= 3) ? a.action : 0;
  *type = ((a.type >= 1 && a.type <= 8) || a.type == -1) ? a.type : 0;
  *lastWord = a.lastWord;
  // All four level bits set, or type -1, gives level -1; otherwise the lowest set bit gives the
  // level, so mask 0b0110 gives 2 and mask 0 gives 0.
  if (a.levelMask == 15 || a.type == -1) {
    *level = -1;
  } else {
    *level = 0;
    for (int k = 0; k < 4; ++k) {
      if (a.levelMask & (1u << k)) {
        *level = k + 1;
        break;
      }
    }
  }
  return 0;
}

// Returns the number of block starts even when out is null, so a caller can learn the count alone.
int CVTQRAdvFileAccess::GetTimeBlockStarts(std::vector<int64_t>* out) {
  if (out != nullptr) *out = m_timeBlocks;
  return int(m_timeBlocks.size());
}

// Reads minima and maxima of a range as raw values with the time of its first record; range checks
// are left to the reader, and on success numberRead is count.
int CVTQRAdvFileAccess::ReadDisplayValues(int channelIndex, int start, int count, TickTime* firstTime,
                                          std::vector<int32_t>* minima, std::vector<int32_t>* maxima,
                                          int* numberRead) {
  if (!firstTime || !minima || !maxima || !numberRead || count < 0) return 1;
  int32_t seconds = 0, ms = 0;
  try {
    minima->resize(size_t(count));
    maxima->resize(size_t(count));
  } catch (const std::bad_alloc&) {
    // Unlike ReadRecords, a failed allocation here returns 1.
    return 1;
  }
  if (m_reader.ReadChannelValues(channelIndex, start, 0, count, minima->data(), &seconds, &ms, false) !=
          vt::QRADV_OK ||
      m_reader.ReadChannelValues(channelIndex, start, 1, count, maxima->data(), nullptr, nullptr, false) !=
          vt::QRADV_OK)
    return 1;
  *firstTime = TickTime::FromTime(seconds, ms);
  *numberRead = count;
  return 0;
}

// The event counterpart of ReadDisplayValues: one field of raw values and the first record's time.
int CVTQRAdvFileAccess::ReadEventRecord(int channelIndex, int start, int count, TickTime* firstTime,
                                        std::vector<int32_t>* values, int* numberRead) {
  if (!firstTime || !values || !numberRead || count < 0) return 1;
  int32_t seconds = 0, ms = 0;
  try {
    values->resize(size_t(count));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  if (m_reader.ReadChannelValues(channelIndex, start, 0, count, values->data(), &seconds, &ms, false) !=
      vt::QRADV_OK)
    return 1;
  *firstTime = TickTime::FromTime(seconds, ms);
  *numberRead = count;
  return 0;
}

// Flags alone for any channel type; the vector is resized to count before the reader fills it.
int CVTQRAdvFileAccess::ReadAlarmFlags(int channelIndex, int start, int count, std::vector<uint8_t>* flags,
                                       int* numberRead) {
  if (!flags || !numberRead || count < 0) return 1;
  try {
    flags->resize(size_t(count));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  if (m_reader.ReadAlarmFlags(channelIndex, start, count, flags->data()) != vt::QRADV_OK) return 1;
  *numberRead = count;
  return 0;
}

// The same width test ReadRecords uses: only 2- or 4-byte values are read from the records.
bool CVTQRAdvFileAccess::HasValueField(int channelIndex) const {
  const int width = m_reader.GetValueSize(channelIndex);
  return width == 2 || width == 4;
}
