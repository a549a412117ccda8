// CVTBatch: one batch of continuous data (one continuous_data_info row of the index) and the
// stored files that belong to it, in end_data_no order. Header, channel and group questions are
// answered by the latest file; samples are read across all files in time order, with no-data
// records filling the gaps between files when asked; messages and alarms come from the index.
//
// Time blocks of a batch: the files' blocks in file order, where the first block of a file
// without time changes continues the previous file's last block when the file starts a
// non-negative whole number of data intervals after that block ends, and opens a new block
// otherwise. Each file's first block has a batch block number, its offset. A batch without a
// usable data interval (0 or less) has no regular grid: every later file opens a new block, no
// record is skipped and the record count by interval is the plain sum of the files' counts.
//
// Batches are made, shared and deleted by the batch cache (CVTBatchCache).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "store/CVTFile.h"

class CVTTable;
class CVTBatch : public CVTFileInterface {
 public:
  explicit CVTBatch(CVTDataStorage* storage);
  ~CVTBatch() override;

  // Loads the batch row and its files under the storage mutex.
  int Load(const vt::Guid& guid);

  bool HasChannel(int channelNo) override;
  int GetTimeChangeCount() override;
  int GetTimeBlockCount() override;
  int GetTimeBlock(int block, TickTime* start, TickTime* end) override;
  int GetDataKind(int* out) override;
  int GetRecordCount(int channelNo, int64_t* out, bool byInterval) override;
  int GetDataInterval(int channelNo, int* out) override;
  int GetChannelDataType(int channelNo, int* out) override;
  // position counts over the records of all files in order.
  int ReadRecordsAt(int channelNo, int64_t position, int64_t count, CVTData* buffer) override;
  // A stored file that fails to read ends the read with its result (STORE_FAILED, STORE_IO_ERROR;
  // STORE_UNSUPPORTED_FILE for a file gone or refused, which also marks the storage as holding
  // abnormal files), the records of the files before it left in the buffer and the file named by
  // GetFailedFilePath: a failed read never reads as a gap of no data. A full buffer the caller
  // gave ends the read with what fitted.
  int ReadRecords(int channelNo, TickTime from, TickTime to, CVTData* buffer, int block,
                  bool fillGaps) override;
  // The records ReadRecords would give, for several channels at once, handed to the sink in
  // pieces of at most rangeRecords records, in time order across the files; with fillGaps the
  // grid points between two files of a block come as gap pieces. Each stored record is read
  // once for all the channels. STORE_INVALID_CHANNEL when the latest file lacks one of them; a
  // stored file that fails to read ends the read with its result, as ReadRecords.
  int ReadColumns(const std::vector<int>& channelNos, TickTime from, TickTime to, int block, bool fillGaps,
                  int rangeRecords, const ColumnSink& sink);
  int GetChannelCount() override;
  int GetChannelNo(int index) override;
  int GetUsedGroupCount() override;
  int GetGroupCount() override;
  int GetUsedGroupNo(int i) override;
  int GetGroupInfo(int groupNo, std::string* name, int* channelCount, int* inUse) override;
  int GetGroupChannelInfo(int groupNo, int channelNo, vt::SGroupChannelInfo* out) override;
  int GetChannelInfo(int channelNo, vt::SChannelInfo* out) override;
  int GetMessageCount() override;
  int GetMessages(int group, TickTime from, TickTime to, CVTMessageList* list, int block) override;
  // A part of GetGroupMessages' read, for a reader that takes a recording's messages a part at a
  // time: the messages after the one of id *after (0: from the first), at most count of them read
  // (those of other display groups are read and passed over), each of the group handed to list in
  // the order GetGroupMessages gives. *after receives the id of the last message read and *more
  // whether any are left; a part is one query, so nothing stays open between parts.
  int GetGroupMessagesAfter(int group, int64_t* after, int count, CVTMessageList* list, bool* more);
  // The messages of a display group whose time lies in [from, to] and whose id is above afterId,
  // for a question that needs a few of a recording's messages (those a load in parts has still to
  // read in a range, the first after a time): handed to list in the order of their ids, or of
  // their times, rising or falling (a message's rows in the order GetGroupMessages gives them).
  // An AddMessage that answers STORE_INTERRUPTED ends the read there (STORE_OK): a search stops
  // at the message it wanted. The read is one query over the index of the messages' times.
  enum class MessageOrder { kId, kTimeRising, kTimeFalling };
  int GetGroupMessagesBetween(int group, TickTime from, TickTime to, int64_t afterId, MessageOrder order,
                              CVTMessageList* list);
  // The write groups of the messages GetMessages gives for a display group over the whole
  // recording, each once in ascending order, -1 for a message written to every group (whose
  // other rows then count for nothing), from one query that reads no message text.
  int GetMessageWriteGroups(int group, std::vector<int>* groups);
  int GetTriggerCount() override;
  int GetTriggerTimes(TickTime* times, int capacity, int* count) override;
  void CloseReaders() override;
  void Unload() override;
  int GetAlarmCount() override;
  int GetAlarms(int channelNo, TickTime from, TickTime to, CVTAlarmList* list, int block) override;
  int GetAlarmsForChannels(const std::vector<int>& channels, CVTAlarmList* list, int block,
                           bool withUnassigned) override;
  int BuildHeaderInfo() override;

  int GetFileCount() const { return int(m_files.size()); }
  // The file at that place in end_data_no order; null outside the list.
  CVTFile* GetFile(int i) const;
  // The absolute paths of its stored files, in the order of GetFile.
  std::vector<std::string> GetFilePaths() const;
  // The batch block number of the file's first block.
  int GetFileBlockOffset(int i) const;
  // The stored file (absolute path) whose failure ended the last ReadRecords or ReadColumns that
  // failed so; empty when none did.
  const std::string& GetFailedFilePath() const { return m_failedPath; }

 private:
  // STORE_CORRUPTED when a stored file is missing on disk (a verdict on the index); STORE_FAILED
  // when the index or a stored file could not be read.
  int LoadFiles();
  // The file's own block for a batch block: WHOLE_RECORDING_BLOCK for the whole batch, else
  // block - offset (which may lie outside the file's blocks).
  int FileBlock(size_t file, int block) const;
  bool HasFileBlock(size_t file, int block) const;
  // Whether a file without time changes that starts at `start` opens a new block after a
  // block that ended at `previousEnd`.
  bool OpensNewBlock(TickTime previousEnd, TickTime start) const;
  int AddGapRecords(TickTime previousEnd, TickTime nextStart, TickTime from, TickTime to,
                    CVTData* buffer) const;
  // The grid points previousEnd + k intervals, k in [*k0, *k1], that lie before nextStart and in
  // [from, to]; false when there are none.
  bool GapPoints(TickTime previousEnd, TickTime nextStart, TickTime from, TickTime to, int64_t* k0,
                 int64_t* k1) const;
  // The time span of the file's part of a block and of the file before it, when both have one.
  bool FileBlockSpans(size_t i, int block, TickTime* previousEnd, TickTime* start) const;
  // Hands on the messages of the executed query's rows (VT_MESSAGE_ROWS' columns, one row per
  // write group) that belong to the display group, until count messages are read (negative: all);
  // *last receives the id of the last message read, *more whether a further one was met. A list
  // that answers STORE_INTERRUPTED ends the read (STORE_OK).
  static int HandOnMessageRows(CVTTable* query, int group, int count, CVTMessageList* list, int64_t* last,
                               bool* more);
  int AddAlarmRows(const std::string& sql, const std::vector<int>& binds, TickTime from, TickTime to,
                   bool bindTimes, CVTAlarmList* list);
  // STORE_OK when the latest file's reader is open or opens, else its failure (the file then
  // named by GetFailedFilePath).
  int LatestReader();
  // Closes every cached batch's readers once the process holds too many.
  static void CheckReaderLimit();

  std::vector<std::unique_ptr<CVTFile>> m_files;
  std::string m_failedPath;
  std::vector<int> m_fileOffsets;
  int64_t m_recordCount = 0;
  int64_t m_recordCountByInterval = 0;
  int m_dataInterval = 0;  // of the first file's first channel, whole milliseconds
  int m_timeChangeCount = 0;
  int m_timeBlockCount = 0;
  std::vector<TickTime> m_triggerTimes;
};
