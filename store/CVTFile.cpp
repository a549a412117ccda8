// CVTFile: one stored data file read through its lazily opened reader (see CVTFile.h).
#include "store/CVTFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "recorder/FileAccessFactory.h"
#include "store/CVTDataStorage.h"
#include "store/IndexSchema.h"

// Counts the readers any CVTFile holds: GetFileAccess adds one only when it keeps a newly opened
// reader, and CloseReader subtracts one only when it drops one, so the count tracks non-null
// m_reader members. Relaxed ordering is enough because the count orders no other memory.
std::atomic<int> CVTFile::s_openReaders{0};

namespace {

// The hook is a function-local static, so it is built on first use whatever order other files'
// statics start in; an empty function means no hook, and every caller tests it before calling.
std::function<void(const CVTFile&)>& ReadHook() {
  static std::function<void(const CVTFile&)> hook;
  return hook;
}

}  // namespace

// The shared hook is replaced outright; each read of records checks it again, so the new hook is
// used from the next read on.
void CVTFile::SetReadHookForTests(std::function<void(const CVTFile&)> hook) { ReadHook() = std::move(hook); }

namespace {

// The column arrays of the last file let go that had read columns, for the next file that reads
// some: a graph window's files go with the window, and the next window's reads (a block of a
// hundred channels at a zoom in, megabytes of arrays) then fill arrays the process holds rather
// than pages the kernel must clear first. One set is kept, the size of one range's read.
struct SpareColumns {
  // Guards only `columns`; taking and giving hold it just long enough to move the arrays in or
  // out.
  std::mutex lock;
  // Null until some file gives arrays, and again after a file takes them; at most one set is held.
  std::unique_ptr<vt::CVTColumns> columns;
};

// The language initialises a function-local static once, even when threads race on the first call.
SpareColumns& Spare() {
  // Never destroyed: a file let go during the process's exit still gives its arrays here.
  static SpareColumns* spare = new SpareColumns;
  return *spare;
}

}  // namespace

// Takes the spare set only while this file has no arrays of its own (channel count 0, as before
// its first column read). The set is moved in and the slot emptied, so no two files share it; with
// an empty slot, ReadColumns fills this file's own empty arrays.
void CVTFile::TakeSpareColumns() {
  if (m_columns.GetChannelCount() != 0) return;  // this file has read columns: it has its own
  SpareColumns& spare = Spare();
  std::lock_guard<std::mutex> lock(spare.lock);
  if (spare.columns) {
    m_columns = std::move(*spare.columns);
    spare.columns.reset();
  }
}

// Called from the destructor: a file that read columns offers its arrays, but a slot that already
// holds a set is left alone and these arrays are freed with the file.
void CVTFile::GiveSpareColumns() {
  if (m_columns.GetChannelCount() == 0) return;  // never read: nothing worth keeping
  SpareColumns& spare = Spare();
  std::lock_guard<std::mutex> lock(spare.lock);
  if (spare.columns) return;
  // This runs in a destructor, so an allocation failure is swallowed here rather than let out.
  try {
    spare.columns = std::make_unique<vt::CVTColumns>(std::move(m_columns));
  } catch (const std::bad_alloc&) {
    // Nothing kept: the next file takes new arrays.
  }
}

namespace {

// Event and display records, with short or int values, each keep `time` in their own struct, so
// the record is cast to the one matching its kind and value type before the field is read; any
// kind other than an event is read as display data.
TickTime TimeOfRecord(const SRecordData* r) {
  if (r->GetKind() == DATA_KIND_EVENT)
    return r->GetValueType() == VALUE_TYPE_SHORT ? static_cast<const SEventShortData*>(r)->time
                                                 : static_cast<const SEventIntData*>(r)->time;
  return r->GetValueType() == VALUE_TYPE_SHORT ? static_cast<const SDispShortData*>(r)->time
                                               : static_cast<const SDispIntData*>(r)->time;
}

// Only short and int channels hold timed samples; other channel types are passed over when the
// time channel is picked.
bool DeliversSamples(int dataType) {
  return dataType == vt::CHANNEL_TYPE_SHORT || dataType == vt::CHANNEL_TYPE_INT;
}

// The channel whose records give a block's times: the first one that delivers samples.
int TimeChannel(CVTDataFileAccess* reader) {
  const int n = reader->GetChannelCount();
  for (int i = 0; i < n; ++i)
    if (DeliversSamples(reader->GetChannelDataType(i))) return i;
  // Channel 0 is the fallback when no channel delivers samples.
  return 0;
}

// Both ranges are closed, so windows that only touch count: from 10, to 20 against start 20, stop
// 30 overlaps.
bool Overlaps(TickTime from, TickTime to, TickTime start, TickTime stop) {
  return !(to < start || from > stop);
}

// Both ends are included: t equal to from or to is within.
bool Within(TickTime t, TickTime from, TickTime to) { return !(t < from || t > to); }

}  // namespace

// The storage is not owned; a null storage makes Init fail before anything is read.
CVTFile::CVTFile(CVTDataStorage* storage) { m_storage = storage; }

CVTFile::~CVTFile() {
  Unload();
  GiveSpareColumns();
}

// Checks the path against the storage before touching the disk, stores the index's values, then
// fixes the time blocks: the record position where each block starts and, with more than one
// block, each block's first and last record time read from the file. m_loaded is set only at the
// end, so any failure leaves every getter that tests it answering as for an unloaded file.
int CVTFile::Init(const std::string& relativePath, int64_t fileId, int64_t batchId, int64_t recordCount,
                  int timeChangeCount, const vt::Guid& batchGuid, TickTime start, TickTime end,
                  TickTime trigger) {
  vt::DataLockGuard guard(ReadLock());
  if (m_storage == nullptr) return STORE_FAILED;
  // A row that names a file outside FILES names no stored file: it is taken as missing, and no
  // file outside the storage is opened.
  if (!CVTDataStorage::IsStoredFilePath(relativePath)) return STORE_FILE_MISSING;
  m_path = vt::JoinPath(m_storage->GetFolder(), relativePath);
  switch (vt::FileExistence(m_path)) {
    case vt::Existence::Present:
      // The index's word on the copy, taken by the reader that shows it.
      m_storage->VouchForStoredFile(m_path);
      break;
    case vt::Existence::Absent:
      return STORE_FILE_MISSING;
    case vt::Existence::Error:  // no verdict: the load fails without calling the file missing
      return STORE_IO_ERROR;
  }
  m_fileId = fileId;
  m_id = batchId;
  m_recordCount = recordCount;
  m_timeChangeCount = timeChangeCount;
  m_guid = batchGuid;
  m_startTime = start;
  m_stopTime = end;
  m_triggerTime = trigger;
  if (m_storage->GetConnection() == nullptr) return STORE_FAILED;

  // One block starting at record 0 is the default, and it is restored when the reader reports no
  // starts; without time changes no reader is opened for it.
  m_blockStarts.assign(1, 0);
  if (timeChangeCount >= 1) {
    CVTDataFileAccess* reader = GetFileAccess();
    if (reader == nullptr) return STORE_FAILED;
    reader->GetTimeBlockStarts(&m_blockStarts);
    if (m_blockStarts.empty()) m_blockStarts.assign(1, 0);
  }
  // Every block first gets the file's own start and end; with one block these stay, so no record
  // is read.
  m_blockCount = int(m_blockStarts.size());
  m_blockStartTimes.assign(size_t(m_blockCount), start);
  m_blockEndTimes.assign(size_t(m_blockCount), end);
  // With several blocks each block's times come from its first and last record of the time
  // channel. Example: starts {0, 500} over 800 records give blocks [0, 500) and [500, 800), whose
  // times are read at positions 0, 499, 500 and 799.
  if (m_blockCount > 1) {
    CVTDataFileAccess* reader = GetFileAccess();
    if (reader == nullptr) return STORE_FAILED;
    const int channel = TimeChannel(reader);
    for (int b = 0; b < m_blockCount; ++b) {
      int64_t first = 0, past = 0;
      BlockRange(b, &first, &past);
      // Any failed time read fails the whole Init, with m_loaded still false.
      if (ReadRecordTime(channel, first, &m_blockStartTimes[size_t(b)]) != STORE_OK ||
          ReadRecordTime(channel, past - 1, &m_blockEndTimes[size_t(b)]) != STORE_OK)
        return STORE_FAILED;
    }
  }
  m_loaded = true;
  return STORE_OK;
}

// Opens the reader once and keeps it until CloseReader; later calls return the same pointer. A
// failed open keeps no reader, so the next call tries again, while m_readerFailure holds what the
// failure was for the operations that return it.
CVTDataFileAccess* CVTFile::GetFileAccess() {
  vt::DataLockGuard guard(ReadLock());
  if (m_reader) return m_reader.get();
  if (m_path.empty()) return nullptr;  // never initialised: nothing to open, nothing to report
  CVTDataFileAccess* reader = nullptr;
  // Only what the first screen needs is read at open: the records are checked when first read
  // (RecordReader).
  const int opened = CVTDataStorage::OpenStoredFile(m_path, &reader, RecordCheck::AtFirstRead);
  // A non-OK result and a null reader both count as a failed open.
  if (opened != vt::FILE_ACCESS_OK || reader == nullptr) {
    // A read that failed says nothing of the stored file: the read fails with the I/O result, and
    // only a file gone or refused marks the storage as holding abnormal files (which refuses its
    // backups until a check).
    m_readerFailure = opened == vt::FILE_ACCESS_IO_ERROR ? STORE_IO_ERROR : STORE_UNSUPPORTED_FILE;
    if (m_storage != nullptr && m_readerFailure != STORE_IO_ERROR) m_storage->NoteUnsoundStoredFile(m_path);
    return nullptr;
  }
  // Ownership passes to m_reader here, and the counter goes up only for a reader actually kept,
  // matching the decrement in CloseReader.
  m_reader.reset(reader);
  s_openReaders.fetch_add(1, std::memory_order_relaxed);
  return reader;
}

int CVTFile::RecordReader(CVTDataFileAccess** reader) {
  return CheckedReader(&CVTDataFileAccess::CheckRecords, reader);
}

// Three outcomes: a passed check gives the reader and STORE_OK; a CRC error closes the reader,
// marks the file with the storage and returns STORE_UNSUPPORTED_FILE; any other result returns
// STORE_FAILED and leaves the reader open.
int CVTFile::CheckedReader(int (CVTDataFileAccess::*check)(), CVTDataFileAccess** reader) {
  vt::DataLockGuard guard(ReadLock());
  *reader = GetFileAccess();
  if (*reader == nullptr) return m_readerFailure;
  const int checked = ((*reader)->*check)();
  if (checked == vt::FILE_ACCESS_OK) return STORE_OK;
  *reader = nullptr;
  if (checked != vt::FILE_ACCESS_CRC_ERROR) return STORE_FAILED;  // not read: no verdict yet
  // As GetFileAccess answers for a reader whose open failed; the next open of this file fails at
  // once, its verdict being known.
  CloseReader();
  m_readerFailure = STORE_UNSUPPORTED_FILE;
  if (m_storage != nullptr) m_storage->NoteUnsoundStoredFile(m_path);
  return m_readerFailure;
}

// With no reader nothing changes and the counter is untouched, so Unload and CloseReaders may both
// call it in any order.
void CVTFile::CloseReader() {
  if (!m_reader) return;
  m_reader.reset();
  s_openReaders.fetch_sub(1, std::memory_order_relaxed);
}

// The last block ends at the file's record count, the others at the next block's start. Example:
// starts {0, 500} with 800 records give [500, 800) for block 1. The block index is not checked
// here; callers check it first.
void CVTFile::BlockRange(int block, int64_t* first, int64_t* end) const {
  *first = m_blockStarts[size_t(block)];
  *end = block + 1 < m_blockCount ? m_blockStarts[size_t(block) + 1] : m_recordCount;
}

// The upper test uses <=, so a data number equal to the next block's start counts in both blocks;
// the last block has no upper bound.
bool CVTFile::InBlock(int64_t relativeDataNo, int block) const {
  if (block == WHOLE_RECORDING_BLOCK) return true;
  if (relativeDataNo < m_blockStarts[size_t(block)]) return false;
  return block + 1 >= m_blockCount || relativeDataNo <= m_blockStarts[size_t(block) + 1];
}

// Reads through m_reader with no null test; Init calls it only after GetFileAccess gave a reader,
// and WindowOfBlock only after RecordReader succeeded. Positions outside [0, RECORD_RANGE_LIMIT)
// fail before the int cast.
int CVTFile::ReadRecordTime(int channelIndex, int64_t position, TickTime* out) {
  if (position < 0 || position >= RECORD_RANGE_LIMIT) return STORE_FAILED;
  CVTData one;
  // A nonzero result and an empty read both fail.
  if (m_reader->ReadRecords(channelIndex, int(position), 1, &one, true) != 0 || one.GetCount() < 1)
    return STORE_FAILED;
  *out = TimeOfRecord(one.GetRecord(0));
  return STORE_OK;
}

// The reader is opened here if needed, so this call can open it.
int CVTFile::ReaderResult() {
  vt::DataLockGuard guard(ReadLock());
  if (!m_loaded) return STORE_FAILED;
  return GetFileAccess() != nullptr ? STORE_OK : m_readerFailure;
}

// FindChannel gives -1 for a channel number the file lacks; an unopenable reader also answers
// false.
bool CVTFile::HasChannel(int channelNo) {
  vt::DataLockGuard guard(ReadLock());
  if (!m_loaded) return false;
  CVTDataFileAccess* reader = GetFileAccess();
  return reader != nullptr && reader->FindChannel(channelNo) != -1;
}

int CVTFile::GetTimeChangeCount() {
  vt::DataLockGuard guard(ReadLock());
  return m_timeChangeCount;
}

int CVTFile::GetTimeBlockCount() {
  vt::DataLockGuard guard(ReadLock());
  return m_blockCount;
}

// WHOLE_RECORDING_BLOCK answers with the index's start and stop; a block number answers with the
// times Init found for that block.
int CVTFile::GetTimeBlock(int block, TickTime* start, TickTime* end) {
  vt::DataLockGuard guard(ReadLock());
  if (start == nullptr || end == nullptr || !m_loaded) return STORE_FAILED;
  if (block == WHOLE_RECORDING_BLOCK) {
    *start = m_startTime;
    *end = m_stopTime;
    return STORE_OK;
  }
  if (block < 0 || block >= m_blockCount) return STORE_FAILED;
  *start = m_blockStartTimes[size_t(block)];
  *end = m_blockEndTimes[size_t(block)];
  return STORE_OK;
}

int CVTFile::GetDataKind(int* out) {
  vt::DataLockGuard guard(ReadLock());
  if (!m_loaded || out == nullptr) return STORE_FAILED;
  CVTDataFileAccess* reader = GetFileAccess();
  if (reader == nullptr) return m_readerFailure;
  *out = reader->GetDataKind();
  return STORE_OK;
}

// Answers with the index's record count for any channel, without opening the reader.
int CVTFile::GetRecordCount(int, int64_t* out, bool) {
  vt::DataLockGuard guard(ReadLock());
  if (!m_loaded || out == nullptr) return STORE_FAILED;
  *out = m_recordCount;
  return STORE_OK;
}

// Cached after the first answer; -1 means not read yet, and Unload sets it back to -1.
int CVTFile::GetDataInterval(int, int* out) {
  vt::DataLockGuard guard(ReadLock());
  if (!m_loaded || out == nullptr) return STORE_FAILED;
  if (m_dataInterval < 0) {
    CVTDataFileAccess* reader = GetFileAccess();
    if (reader == nullptr) return m_readerFailure;
    m_dataInterval = reader->GetDataInterval();
  }
  *out = m_dataInterval;
  return STORE_OK;
}

// STORE_INVALID_CHANNEL tells an absent channel apart from a reader that cannot be opened.
int CVTFile::GetChannelDataType(int channelNo, int* out) {
  vt::DataLockGuard guard(ReadLock());
  if (!m_loaded || out == nullptr) return STORE_FAILED;
  CVTDataFileAccess* reader = GetFileAccess();
  if (reader == nullptr) return m_readerFailure;
  const int index = reader->FindChannel(channelNo);
  if (index < 0) return STORE_INVALID_CHANNEL;
  *out = reader->GetChannelDataType(index);
  return STORE_OK;
}

// Reads up to count records from position, clipped to the file's end. Example: 800 records,
// position 750, count 100 give n = min(100, 50) = 50, positions 750 to 799. The limit checks keep
// position + n below RECORD_RANGE_LIMIT, so the int casts passed to the reader hold their values.
int CVTFile::ReadRecordsAt(int channelNo, int64_t position, int64_t count, CVTData* buffer) {
  vt::DataLockGuard guard(ReadLock());
  if (!m_loaded || buffer == nullptr) return STORE_FAILED;
  CVTDataFileAccess* reader = nullptr;
  if (const int r = RecordReader(&reader); r != STORE_OK) return r;
  const int index = reader->FindChannel(channelNo);
  if (index < 0) return STORE_INVALID_CHANNEL;
  if (count >= RECORD_RANGE_LIMIT) return STORE_RANGE_TOO_LARGE;
  // Only records the file has are asked for: a read running past its end would fail whole.
  if (count < 0 || position < 0 || position >= m_recordCount) return STORE_FAILED;
  const int64_t n = std::min(count, m_recordCount - position);
  if (position + n > RECORD_RANGE_LIMIT - 1) return STORE_RANGE_TOO_LARGE;
  // A zero count returns OK before any buffer is made or the reader is called.
  if (n == 0) return STORE_OK;
  // Only an empty buffer (capacity below 1) is allocated here, with the reader's data kind and the
  // channel's type; a buffer the caller sized is appended to as it is.
  if (buffer->GetCapacity() < 1) {
    const int r = buffer->Allocate(reader->GetDataKind(), reader->GetChannelDataType(index), int(count));
    if (r != STORE_OK) return r;
  }
  // The reader appends straight to the caller's buffer: the outcome is that of copying record by
  // record from a buffer of our own (a full buffer keeps what fitted and fails), one copy fewer.
  if (ReadHook()) ReadHook()(*this);
  return reader->ReadRecords(index, int(position), int(n), buffer, m_blockCount > 1) == 0 ? STORE_OK
                                                                                          : STORE_FAILED;
}

// No gaps are filled here. A window that misses the file fails, while a positive block of a file
// without time changes gives OK with nothing read.
int CVTFile::ReadRecords(int channelNo, TickTime from, TickTime to, CVTData* buffer, int block, bool) {
  vt::DataLockGuard guard(ReadLock());
  if (!m_loaded || buffer == nullptr) return STORE_FAILED;
  if (!Overlaps(from, to, m_startTime, m_stopTime)) return STORE_FAILED;
  // A file without time changes has only block 0, so a later block is an empty success rather than
  // a failure.
  if (m_timeChangeCount == 0 && block > 0) return STORE_OK;
  // The blocks are read in turn into the same buffer; a failing block stops the loop, and records
  // of earlier blocks stay in the buffer.
  if (block == WHOLE_RECORDING_BLOCK) {
    // A buffer made here holds the whole file, not only its first block.
    for (int b = 0; b < m_blockCount; ++b)
      if (int r = ReadBlock(channelNo, from, to, buffer, b, m_recordCount); r != STORE_OK) return r;
    return STORE_OK;
  }
  if (block < 0 || block >= m_blockCount) return STORE_FAILED;
  return ReadBlock(channelNo, from, to, buffer, block, 0);
}

// The order of checks matters: range limit, checked reader, channel, empty block, buffer, then the
// window; so an absent channel is reported even for an empty block.
int CVTFile::ReadBlock(int channelNo, TickTime from, TickTime to, CVTData* buffer, int block,
                       int64_t capacity) {
  int64_t first = 0, past = 0;
  BlockRange(block, &first, &past);
  const int64_t records = past - first;
  if (records >= RECORD_RANGE_LIMIT || past > RECORD_RANGE_LIMIT) return STORE_RANGE_TOO_LARGE;
  CVTDataFileAccess* reader = nullptr;
  if (const int r = RecordReader(&reader); r != STORE_OK) return r;
  const int index = reader->FindChannel(channelNo);
  if (index < 0) return STORE_INVALID_CHANNEL;
  if (records <= 0) return STORE_OK;
  if (buffer->GetCapacity() < 1) {
    // Sized by the larger of the caller's capacity and the block's records: in a whole-recording
    // read capacity is the file's count, so blocks of 500 and 300 get one buffer of 800 at the
    // first block.
    const int64_t size = std::max(capacity, records);
    if (size >= RECORD_RANGE_LIMIT) return STORE_RANGE_TOO_LARGE;
    const int r = buffer->Allocate(reader->GetDataKind(), reader->GetChannelDataType(index), int(size));
    if (r != STORE_OK) return r;
  }
  int64_t start = 0, count = 0;
  // count 0 means the window misses the block, and r is then STORE_OK.
  if (int r = WindowOfBlock(index, block, from, to, &start, &count); r != STORE_OK || count == 0) return r;
  if (ReadHook()) ReadHook()(*this);
  // Without a regular interval there is no grid to place the window on: the whole block is read.
  return reader->ReadRecords(index, int(start), int(count), buffer, m_blockCount > 1) == 0 ? STORE_OK
                                                                                           : STORE_FAILED;
}

// Maps [from, to] to positions with the block's first record time t0 and the interval in
// milliseconds; skip rounds up so no record before from is read. Example: t0 at 0 ms, interval
// 100, 10 records, from 250, to 620: skip = (250 + 99) / 100 = 3, firstRead 300, blockLast 900,
// lastRead 620, n = 320 / 100 + 1 = 4, positions first + 3 to first + 6.
int CVTFile::WindowOfBlock(int channelIndex, int block, TickTime from, TickTime to, int64_t* start,
                           int64_t* count) {
  int64_t first = 0, past = 0;
  BlockRange(block, &first, &past);
  const int64_t records = past - first;
  *start = first, *count = 0;
  if (records <= 0) return STORE_OK;
  // m_reader is used directly: both callers got it through RecordReader under the lock just
  // before.
  if (m_dataInterval < 0) m_dataInterval = m_reader->GetDataInterval();
  const int64_t interval = m_dataInterval;
  int64_t skip = 0, n = records;
  // An interval of zero or less keeps skip 0 and n the whole block.
  if (interval > 0) {
    TickTime t0;
    if (ReadRecordTime(channelIndex, first, &t0) != STORE_OK) return STORE_FAILED;
    const TickTime blockLast = t0.PlusMilliseconds((records - 1) * interval);
    if (from > t0) skip = (from.DiffMilliseconds(t0) + interval - 1) / interval;
    const TickTime firstRead = t0.PlusMilliseconds(skip * interval);
    const TickTime lastRead = to < blockLast ? to : blockLast;
    if (lastRead < firstRead) return STORE_OK;  // the window misses this block
    n = lastRead.DiffMilliseconds(firstRead) / interval + 1;
  }
  *start = first + skip, *count = n;
  return STORE_OK;
}

// The same checks and block handling as ReadRecords, but each block's window goes to the sink in
// pieces instead of into a buffer; rangeRecords below 1 fails.
int CVTFile::ReadColumns(const std::vector<int>& channelNos, TickTime from, TickTime to, int block,
                         int rangeRecords, const ColumnSink& sink) {
  vt::DataLockGuard guard(ReadLock());
  if (!m_loaded || !sink || rangeRecords < 1) return STORE_FAILED;
  if (!Overlaps(from, to, m_startTime, m_stopTime)) return STORE_FAILED;
  if (m_timeChangeCount == 0 && block > 0) return STORE_OK;
  if (block == WHOLE_RECORDING_BLOCK) {
    for (int b = 0; b < m_blockCount; ++b)
      if (int r = ReadColumnsOfBlock(channelNos, from, to, b, rangeRecords, sink); r != STORE_OK) return r;
    return STORE_OK;
  }
  if (block < 0 || block >= m_blockCount) return STORE_FAILED;
  return ReadColumnsOfBlock(channelNos, from, to, block, rangeRecords, sink);
}

// Keeps only the requested channels the file has, with each one's place in the request, and finds
// the window with the first kept channel's times. Example: request {5, 9, 2} with 9 absent gives
// indexes for 5 and 2 and places {0, 2}.
int CVTFile::ReadColumnsOfBlock(const std::vector<int>& channelNos, TickTime from, TickTime to, int block,
                                int rangeRecords, const ColumnSink& sink) {
  int64_t first = 0, past = 0;
  BlockRange(block, &first, &past);
  if (past - first >= RECORD_RANGE_LIMIT || past > RECORD_RANGE_LIMIT) return STORE_RANGE_TOO_LARGE;
  CVTDataFileAccess* reader = nullptr;
  if (const int r = RecordReader(&reader); r != STORE_OK) return r;
  // These members outlive the call and each piece points at m_columnPlaces, so they are rebuilt on
  // every call.
  m_columnIndexes.clear(), m_columnPlaces.clear();
  for (size_t k = 0; k < channelNos.size(); ++k)
    if (const int index = reader->FindChannel(channelNos[k]); index >= 0) {
      m_columnIndexes.push_back(index);
      m_columnPlaces.push_back(int(k));
    }
  if (m_columnIndexes.empty()) return STORE_INVALID_CHANNEL;
  int64_t start = 0, count = 0;
  if (int r = WindowOfBlock(m_columnIndexes[0], block, from, to, &start, &count); r != STORE_OK || count == 0)
    return r;
  if (ReadHook()) ReadHook()(*this);
  // Spare arrays are taken only once the window is known to hold records.
  TakeSpareColumns();
  // Each piece reads at most rangeRecords records into m_columns, which the piece points at.
  // Example: count 250 with rangeRecords 100 gives pieces of 100, 100 and 50 from start, start +
  // 100 and start + 200.
  for (int64_t done = 0; done < count;) {
    const int n = int(std::min<int64_t>(rangeRecords, count - done));
    if (const int r = reader->ReadColumns(m_columnIndexes, int(start + done), n, &m_columns); r != 0)
      return STORE_FAILED;
    vt::SColumnPiece piece;
    piece.first = m_columns.GetFirstTime();
    piece.intervalMs = m_columns.GetIntervalMs();
    piece.count = n;
    piece.columns = &m_columns;
    piece.places = &m_columnPlaces;
    // A false from the sink stops before the next range is read.
    if (!sink(piece)) return STORE_INTERRUPTED;
    done += n;
  }
  return STORE_OK;
}

// AskReader answers 0 for an unloaded file or one whose reader cannot be opened.
int CVTFile::GetChannelCount() {
  return AskReader([&](CVTDataFileAccess& reader) { return reader.GetChannelCount(); });
}

int CVTFile::GetChannelNo(int index) {
  return AskReader([&](CVTDataFileAccess& reader) { return reader.GetChannelNo(index); });
}

int CVTFile::GetUsedGroupCount() {
  return AskReader([&](CVTDataFileAccess& reader) { return reader.GetUsedGroupCount(); });
}

int CVTFile::GetGroupCount() {
  return AskReader([&](CVTDataFileAccess& reader) { return reader.GetGroupCount(); });
}

int CVTFile::GetUsedGroupNo(int i) {
  return AskReader([&](CVTDataFileAccess& reader) { return reader.GetUsedGroupNo(i); });
}

// The group is found by number; the number the reader gives back is read into a local and not
// returned.
int CVTFile::GetGroupInfo(int groupNo, std::string* name, int* channelCount, int* inUse) {
  vt::DataLockGuard guard(ReadLock());
  if (!m_loaded || name == nullptr || channelCount == nullptr || inUse == nullptr) return STORE_FAILED;
  CVTDataFileAccess* reader = GetFileAccess();
  if (reader == nullptr) return m_readerFailure;
  const int group = reader->FindGroup(groupNo);
  int number = 0;
  if (group < 0 || reader->GetGroupInfo(group, name, channelCount, &number, inUse) != 0) return STORE_FAILED;
  return STORE_OK;
}

// Both the group's index and the channel's place in that group must be found.
int CVTFile::GetGroupChannelInfo(int groupNo, int channelNo, vt::SGroupChannelInfo* out) {
  vt::DataLockGuard guard(ReadLock());
  if (!m_loaded || out == nullptr) return STORE_FAILED;
  CVTDataFileAccess* reader = GetFileAccess();
  if (reader == nullptr) return m_readerFailure;
  const int group = reader->FindGroup(groupNo);
  const int place = reader->FindChannelInGroup(channelNo, groupNo);
  if (group < 0 || place < 0 || reader->GetGroupChannel(group, place, out) != 0) return STORE_FAILED;
  return STORE_OK;
}

int CVTFile::GetChannelInfo(int channelNo, vt::SChannelInfo* out) {
  vt::DataLockGuard guard(ReadLock());
  if (!m_loaded || out == nullptr) return STORE_FAILED;
  CVTDataFileAccess* reader = GetFileAccess();
  if (reader == nullptr) return m_readerFailure;
  const int index = reader->FindChannel(channelNo);
  if (index < 0) return STORE_INVALID_CHANNEL;
  return reader->GetChannelInfo(index, out) == 0 ? STORE_OK : STORE_FAILED;
}

// Cached after the first answer from a passed check; a failed check returns 0 without caching, so
// a later call tries again.
int CVTFile::GetMessageCount() {
  vt::DataLockGuard guard(ReadLock());
  if (m_messageCount >= 0) return m_messageCount;
  // A table whose check fails counts none, as a file whose open failed.
  CVTDataFileAccess* reader = nullptr;
  if (!m_loaded || CheckedReader(&CVTDataFileAccess::CheckMessages, &reader) != STORE_OK) return 0;
  m_messageCount = reader->GetMessageCount();
  return m_messageCount;
}

// Takes no lock of its own: both callers hold the data lock.
int CVTFile::ListingReader(TickTime from, TickTime to, bool hasList, int block, CVTDataFileAccess** reader) {
  if (!m_loaded || !hasList) return STORE_FAILED;
  if (!Overlaps(from, to, m_startTime, m_stopTime)) return STORE_FAILED;
  if (block != WHOLE_RECORDING_BLOCK && (block < 0 || block >= m_blockCount)) return STORE_FAILED;
  *reader = GetFileAccess();
  return *reader != nullptr ? STORE_OK : m_readerFailure;
}

// Walks every message, keeping those in the group, within [from, to] and in the block. Group 0
// takes all, and messages with groupCount 0 or -1 match any group. A malformed entry fails the
// listing with STORE_INVALID_FILE, and messages added before it stay in the list.
int CVTFile::GetMessages(int group, TickTime from, TickTime to, CVTMessageList* list, int block) {
  vt::DataLockGuard guard(ReadLock());
  CVTDataFileAccess* reader = nullptr;
  if (int r = ListingReader(from, to, list != nullptr, block, &reader); r != STORE_OK) return r;
  if (int r = CheckedReader(&CVTDataFileAccess::CheckMessages, &reader); r != STORE_OK) return r;
  const int count = reader->GetMessageCount();
  std::vector<int> groups;
  for (int i = 0; i < count; ++i) {
    std::string user, text;
    int number = 0, serial = 0, secondWord = 0, word36 = 0, groupCount = 0;
    int64_t relativeDataNo = 0;
    TickTime messageTime, inputTime;
    if (reader->GetMessage(i, &user, &number, &serial, &relativeDataNo, &secondWord, &text, &word36,
                           &groupCount, &messageTime, &inputTime) != 0)
      return STORE_INVALID_FILE;
    groups.assign(1, 0);  // AddMessage wants an array even for no groups
    bool inGroup = group == 0 || groupCount == 0 || groupCount == -1;
    if (groupCount > 0) {
      groups.resize(size_t(groupCount));
      for (int j = 0; j < groupCount; ++j) {
        if (reader->GetMessageGroup(i, j, &groups[size_t(j)]) != 0) return STORE_INVALID_FILE;
        if (groups[size_t(j)] == group) inGroup = true;
      }
    }
    if (!inGroup || !Within(messageTime, from, to) || !InBlock(relativeDataNo, block)) continue;
    if (list->AddMessage(groupCount, groups.data(), user, text, word36, messageTime, inputTime) != STORE_OK)
      return STORE_FAILED;
  }
  return STORE_OK;
}

// Each loaded file reports exactly one trigger.
int CVTFile::GetTriggerCount() {
  vt::DataLockGuard guard(ReadLock());
  return m_loaded ? 1 : 0;
}

// Capacity 0 answers with count 0 and writes nothing; any positive capacity gets the single
// trigger time.
int CVTFile::GetTriggerTimes(TickTime* times, int capacity, int* count) {
  vt::DataLockGuard guard(ReadLock());
  if (!m_loaded || count == nullptr || (times == nullptr && capacity > 0)) return STORE_FAILED;
  *count = capacity > 0 ? 1 : 0;
  if (*count == 1) times[0] = m_triggerTime;
  return STORE_OK;
}

// Only the reader closes; the block data stays, so the next need reopens the file.
void CVTFile::CloseReaders() {
  vt::DataLockGuard guard(ReadLock());
  CloseReader();
}

// Resets the reader and every value Init set, with the data interval back to -1, and runs the base
// class's Unload last.
void CVTFile::Unload() {
  vt::DataLockGuard guard(ReadLock());
  CloseReader();
  m_blockCount = 0;
  m_blockStarts.clear();
  m_blockStartTimes.clear();
  m_blockEndTimes.clear();
  m_path.clear();
  m_fileId = 0;
  m_recordCount = 0;
  m_timeChangeCount = 0;
  m_dataInterval = -1;
  m_triggerTime = TickTime();
  CVTFileInterface::Unload();
}

// Cached after the first answer; unlike messages, no check is run before counting.
int CVTFile::GetAlarmCount() {
  vt::DataLockGuard guard(ReadLock());
  if (m_alarmCount >= 0) return m_alarmCount;
  CVTDataFileAccess* reader = m_loaded ? GetFileAccess() : nullptr;
  if (reader == nullptr) return 0;
  m_alarmCount = reader->GetAlarmCount();
  return m_alarmCount;
}

// channelNo 0 takes all alarms, alarms with no channel (index below 0) are always taken, and
// channelNo -1 takes only those.
int CVTFile::GetAlarms(int channelNo, TickTime from, TickTime to, CVTAlarmList* list, int block) {
  vt::DataLockGuard guard(ReadLock());
  CVTDataFileAccess* reader = nullptr;
  if (int r = ListingReader(from, to, list != nullptr, block, &reader); r != STORE_OK) return r;
  const int count = reader->GetAlarmCount();
  for (int i = 0; i < count; ++i) {
    int channelIndex = -1, action = 0, level = 0, type = 0, lastWord = 0;
    int64_t relativeDataNo = 0;
    TickTime time;
    if (reader->GetAlarm(i, &channelIndex, &relativeDataNo, &time, &action, &level, &type, &lastWord) != 0)
      return STORE_INVALID_FILE;
    // The reader's channel index becomes a channel number, -1 for an alarm without a channel.
    const int alarmChannel = channelIndex < 0 ? -1 : reader->GetChannelNo(channelIndex);
    const bool wanted =
        channelNo == 0 || alarmChannel == -1 || (channelNo != -1 && alarmChannel == channelNo);
    if (!wanted || !InBlock(relativeDataNo, block) || !Within(time, from, to)) continue;
    if (list->AddAlarm(action, alarmChannel, level, type, lastWord, time) != STORE_OK) return STORE_FAILED;
  }
  return STORE_OK;
}

// Built once: later calls return OK without reading. The header is gathered in a local and copied
// to m_headerInfo only at the end.
int CVTFile::BuildHeaderInfo() {
  vt::DataLockGuard guard(ReadLock());
  if (m_headerBuilt) return STORE_OK;
  CVTDataFileAccess* reader = m_loaded ? GetFileAccess() : nullptr;
  if (reader == nullptr) return m_readerFailure;
  CVTDataHeaderInfo h;
  std::string batchNo;
  int lotNo = 0, digits = 0;
  reader->GetBatchInfo(&batchNo, &lotNo, &digits);
  char lot[32];
  // The lot number is zero-padded to `digits`, clamped to 0 through 20 so the text fits the
  // 32-byte buffer. Example: lotNo 7 with digits 3 gives "007", appended to the batch number after
  // a space.
  std::snprintf(lot, sizeof lot, "%0*d", std::clamp(digits, 0, 20), lotNo);
  h.batchName = batchNo + " " + lot;
  reader->GetHeaderText(&h.headerText);
  reader->GetInstrumentName(&h.instrumentName);
  reader->GetRecorderType(&h.recorderType);
  reader->GetSerialNo(&h.serialNumber);
  h.startTime = m_startTime;
  h.stopTime = m_stopTime;
  h.startFactor = reader->GetStartFactor();
  h.stopFactor = reader->GetStopFactor();
  h.dataInterval = reader->GetDataInterval();
  h.timeChangeCount = reader->GetTimeChangeCount();
  h.dataCount = m_recordCount;
  h.hasBatchInfo = reader->HasBatchInfo() != 0;
  h.batchTextCount = reader->GetBatchTextSlots();
  h.batchCommentCount = reader->GetBatchCommentSlots();
  // A slot whose read fails is left unset; the loop goes on with the next.
  for (int n = 0; n < h.batchTextCount; ++n) {
    SBatchText text;
    if (reader->GetBatchText(n, &text.title, &text.text) == 0) h.SetBatchText(n, text);
  }
  for (int n = 0; n < h.batchCommentCount; ++n) {
    SBatchComment comment;
    if (reader->GetBatchComment(n, &comment.time, &comment.user, &comment.text) == 0)
      h.SetBatchComment(n, comment);
  }
  m_headerInfo = h;
  m_headerBuilt = true;
  return STORE_OK;
}
