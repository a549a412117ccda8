// CVTQRAdvFileAccess: the reader of newer recorder files (".DAE" event data, ".DAD" display
// data). Open reads everything the reader hands out, once, through the newer-format reader
// interface into the base record: header fields, times, data numbers, users, batch information,
// channels, display groups, batch comments and texts, and the time blocks of a file whose clock
// was changed during recording. Samples, alarm bits, alarms and messages are read on demand: a
// file may hold a million messages, which an open reader would otherwise hold all its life.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "recorder/CVTDataFileAccess.h"
#include "recorder/newer/CQRADVFileAccess.h"

class CVTQRAdvFileAccess : public CVTDataFileAccess {
 public:
  CVTQRAdvFileAccess();
  ~CVTQRAdvFileAccess() override;

  int Open(const std::string& path) override;
  // Lets the file go: no channel or place is answered until the next Open, which reads its file
  // with the storage of this one's tables.
  void Close() override;
  void CheckRecordsAtFirstRead() override { m_reader.DeferDataBlockCheck(true); }
  bool ChecksRecordsAtOpen() const { return !m_reader.DefersDataBlockCheck(); }
  int CheckRecords() override;
  int CheckMessages() override;
  int GetLoggingNo() override;
  int GetGroupInfo(int groupIndex, std::string* name, int* channelCount, int* groupNo, int* inUse) override;
  int GetGroupChannel(int groupIndex, int place, vt::SGroupChannelInfo* out) override;
  int GetChannelInfo(int channelIndex, vt::SChannelInfo* out) override;
  // 0 success, 1 failure (also when an append to the buffer fails), 2 no memory.
  int ReadRecords(int channelIndex, int start, int count, CVTData* out, bool readTimes) override;
  // Every channel's fields of the range from one pass over its records.
  int ReadColumns(const std::vector<int>& channelIndexes, int start, int count, vt::CVTColumns* out) override;
  int GetAlarm(int index, int* channelIndex, int64_t* relativeDataNo, TickTime* time, int* action, int* level,
               int* type, int* lastWord) override;
  int GetTimeBlockStarts(std::vector<int64_t>* out) override;
  int GetMessageCount() override;
  // Read from the file when asked; the last one read is kept for its groups.
  int GetMessage(int index, std::string* user, int* messageNo, int* serial, int64_t* relativeDataNo,
                 int* secondWord, std::string* text, int* word36, int* groupCount, TickTime* messageTime,
                 TickTime* inputTime) override;
  int GetMessageGroup(int index, int j, int* groupNo) override;

  // Minima and maxima of count records without record times; firstTime is the derived time of
  // the start record. 0 success, 1 failure.
  int ReadDisplayValues(int channelIndex, int start, int count, TickTime* firstTime,
                        std::vector<int32_t>* minima, std::vector<int32_t>* maxima, int* numberRead) override;
  int ReadEventRecord(int channelIndex, int start, int count, TickTime* firstTime,
                      std::vector<int32_t>* values, int* numberRead) override;
  int ReadAlarmFlags(int channelIndex, int start, int count, std::vector<uint8_t>* flags,
                     int* numberRead) override;

 protected:
  bool HasValueField(int channelIndex) const override;

 private:
  // The FILE_ACCESS answer of a deferred check's QRADV result.
  int CheckAnswer(int r);
  int OpenSteps(const std::string& path);
  // The answer of one channel into *out: its values through raw (filled anew here), its texts
  // from the channel's entry.
  int MakeChannelInfo(int channelIndex, vt::SQRAChannelInfo& raw, vt::SChannelInfo* out);
  // One display place as the reader gives it.
  int ReadGroupChannel(int groupIndex, int place, vt::SGroupChannelInfo* out);
  int ReadTimeBlocks();
  int RecordTime(int64_t position, TickTime* out);
  // Reads message index into m_message unless it is the one held; 0 success, 1 failure.
  int ReadMessage(int index);

  CQRADVFileAccess m_reader;
  // ReadColumns' list of the columns to fill, kept for the next read: a graph reads its channels'
  // blocks by columns at every step it shows new records, and the list would take heap memory
  // afresh each time.
  std::vector<CQRADVFileAccess::ChannelColumn> m_fields;
  std::vector<int64_t> m_timeBlocks;
  // The places of the display groups as Open read them (GetGroupChannel): those of group g, as
  // many as its channel count, from m_placesAt[g]; one entry for every group in m_groups.
  std::vector<vt::SGroupChannelInfo> m_places;
  std::vector<std::size_t> m_placesAt;
  int m_messageCount = 0;
  int m_fileGroupCount = 0;
  int m_messageIndex = -1;  // the message m_message holds, or -1
  bool m_messageTimesFromRecords = false;
  vt::SFileMessage m_message;
};
