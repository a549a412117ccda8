// Recorder files of a chosen size and identity (see SizedFiles.h).
#include "tools/recgen/SizedFiles.h"

#include <algorithm>
#include <ctime>

namespace recgen {

namespace {

// Channel numbers over the three ranges of newer files: 1-48, 101-160, 201-440.
int16_t NewerChannelNumber(int i) {
  // Indexes 0-47 map to 1-48, 48-107 to 101-160 and the rest from 201 up, so index 50 gives 103
  // and index 347, the last one allowed by the clamp to 348, gives 440.
  if (i < 48) return int16_t(i + 1);
  if (i < 108) return int16_t(101 + (i - 48));
  return int16_t(201 + (i - 108));
}

// Uses the process's local time zone, so the same seconds can give different fields on other
// machines; the year keeps two digits (tm_year 124 gives 24) and the month becomes 1-based.
OlderTime OlderTimeOf(int64_t seconds) {
  std::tm tm{};
  const time_t t = time_t(seconds);
  localtime_r(&t, &tm);
  OlderTime o;
  o.year = int8_t(tm.tm_year % 100);
  o.month = int8_t(tm.tm_mon + 1);
  o.day = int8_t(tm.tm_mday);
  o.hour = int8_t(tm.tm_hour);
  o.minute = int8_t(tm.tm_min);
  o.second = int8_t(tm.tm_sec);
  return o;
}

void SetNewerInterval(NewerFile& m, int intervalMs) {
  // The seconds unit is used only for whole seconds that no longer fit the 16-bit millisecond
  // value, e.g. 120000 ms gives unit 1 and value 120. Everything else is milliseconds clamped to
  // 1..65535, so 500 stays 500 and 0 becomes 1.
  if (intervalMs % 1000 == 0 && intervalMs / 1000 > 0 && intervalMs > 65535) {
    m.intervalUnit = 1;
    m.intervalValue = uint16_t(intervalMs / 1000);
  } else {
    m.intervalUnit = 0;
    m.intervalValue = uint16_t(std::clamp(intervalMs, 1, 65535));
  }
}

// The last record's time for records from startSeconds at the model's interval.
void SetNewerStart(NewerFile& m, int64_t startSeconds, int64_t records) {
  // Reads IntervalMs, so the interval must be set first. With at least one record, a start of 100
  // s, 3 records and 1000 ms give 102000 ms, stored as 102 s and value 0 with unit 0.
  const int64_t lastMs = startSeconds * 1000 + (std::max<int64_t>(records, 1) - 1) * m.IntervalMs();
  m.lastTime = NewerTime::At(int32_t(lastMs / 1000), int(lastMs % 1000));
}

void SetNewerGuid(NewerFile& m, const vt::Guid& guid) {
  m.guidData1 = guid.data1;
  m.guidData2 = guid.data2;
  m.guidData3 = guid.data3;
  m.guidData4 = guid.data4;
}

// The first group lists the file's first channel once more (in its first free place, or its
// last), and a second in-use group of that channel carries the first group's number.
void RepeatNewerGroups(NewerFile& m, const SizedOptions& o) {
  if (m.groups.empty() || m.channels.empty()) return;
  const int16_t first = m.channels[0].number;
  if (o.repeatGroupChannel) {
    auto& places = m.groups[0].places;
    // If all sixteen places are taken, the last place is overwritten with the first channel.
    auto free = std::find(places.begin(), places.end(), int16_t(-1));
    *(free != places.end() ? free : places.end() - 1) = first;
  }
  if (o.repeatGroupNumber) {
    // The twin keeps the default inUse of 1 and leaves every place but the first at -1.
    NewerGroup twin;
    twin.number = m.groups[0].number;
    twin.name = m.groups[0].name + " again";
    twin.places[0] = first;
    m.groups.push_back(twin);
  }
}

}  // namespace

NewerFile SizedNewerFile(const SizedOptions& o, int dataKind, bool bigEndian) {
  NewerFile m;
  m.bigEndian = bigEndian;
  m.dataKind = dataKind;
  m.serial = o.serial;
  m.headerText = "Sized";
  SetNewerGuid(m, o.guid);
  m.startFactor = uint16_t(o.startFactor);
  m.stopFactor = uint16_t(o.stopFactor);
  // 348 is the total size of the three number ranges (48 + 60 + 240).
  const int channels = std::clamp(o.channels, 1, 348);
  for (int i = 0; i < channels; ++i) {
    NewerChannel c;
    c.number = NewerChannelNumber(i);
    c.tag = "TAG" + std::to_string(i + 1);
    c.unit = "V";
    m.channels.push_back(c);
  }
  NewerGroup g;
  g.number = 1;
  g.name = "Group 1";
  for (int i = 0; i < std::min(channels, 16); ++i) g.places[std::size_t(i)] = NewerChannelNumber(i);
  m.groups = {g};
  RepeatNewerGroups(m, o);
  // The interval is set before SetNewerStart and the records are filled last, because both depend
  // on the interval and the last time.
  SetNewerInterval(m, o.intervalMs);
  const int records = std::max(o.records, 1);
  SetNewerStart(m, o.startSeconds, records);
  m.startDataNo = o.startDataNo;
  m.memStartDataNo = o.memStartDataNo;
  m.triggerDataNo = o.triggerDataNo;
  FillNewerRecords(m, records);
  return m;
}

NewerFile ResizedNewerFileWith(const SizedOptions& o, const GivenOptions& given, int dataKind,
                               int channelCount, int64_t recordCount, int allChannelAlarms, bool bigEndian,
                               bool tagged) {
  // Starts with no alarms, so the alarms added below use the start data number and last time after
  // the given overrides.
  NewerFile m = ResizedNewerFile(dataKind, channelCount, recordCount, 0, bigEndian, tagged);
  if (given.serial) m.serial = o.serial;
  if (given.guid) SetNewerGuid(m, o.guid);
  if (given.startFactor) m.startFactor = uint16_t(o.startFactor);
  if (given.stopFactor) m.stopFactor = uint16_t(o.stopFactor);
  if (given.intervalMs) SetNewerInterval(m, o.intervalMs);
  // This passes the unclamped recordCount, so a count of 0 is treated as 1 by SetNewerStart.
  if (given.startSeconds) SetNewerStart(m, o.startSeconds, recordCount);
  if (given.startDataNo) m.startDataNo = o.startDataNo;
  if (given.memStartDataNo) m.memStartDataNo = o.memStartDataNo;
  if (given.triggerDataNo) m.triggerDataNo = o.triggerDataNo;
  RepeatNewerGroups(m, o);
  AddAllChannelAlarms(m, recordCount, allChannelAlarms);
  m.records.clear();
  // Larger counts leave the model without records, for WriteLargeNewerFile to write.
  if (recordCount <= 100000) FillNewerRecords(m, int(recordCount));
  return m;
}

void ContinueNewerFile(NewerFile& m, int64_t recordCount) {
  // Moves the model forward by recordCount intervals so that it follows the file just written.
  // With 1000 ms and 10 records, a last time of 102 s becomes 112 s, and the start data number
  // grows by 10.
  const int64_t shiftMs = recordCount * m.IntervalMs();
  auto later = [shiftMs](NewerTime& t) {
    // Unit 1 stores seconds in value, so it is scaled to milliseconds; the result is stored back
    // with unit 0.
    const int64_t ms = int64_t(t.seconds) * 1000 + (t.unit == 1 ? t.value * 1000 : t.value) + shiftMs;
    t = NewerTime::At(int32_t(ms / 1000), int(ms % 1000));
  };
  m.startDataNo += recordCount;
  later(m.lastTime);
  for (NewerAlarm& a : m.alarms) {
    a.dataNo += recordCount;
    later(a.time);
  }
  // Records are regenerated only when the model holds them, ending at the shifted last time.
  if (!m.records.empty()) FillNewerRecords(m, int(recordCount));
}

OlderModel SizedOlderModel(const SizedOptions& o, OlderLayout layout, uint8_t kind) {
  OlderModel m = SampleOlderModel(layout, kind, 0);
  m.serial = o.serial;
  m.headerText = "Sized";
  m.startFactor = uint8_t(o.startFactor);
  m.stopFactor = uint8_t(o.stopFactor);
  // The Fixed layout allows at most 60 channels and the other layouts 270; channels are numbered
  // from 0.
  const int limit = layout == OlderLayout::Fixed ? 60 : 270;
  const int channels = std::clamp(o.channels, 1, limit);
  m.channels.clear();
  for (int i = 0; i < channels; ++i) {
    OlderChannel c;
    c.number = int16_t(i);
    c.tag = "TAG" + std::to_string(i + 1);
    m.channels.push_back(c);
  }
  OlderGroup g;
  g.name = "Group 1";
  for (int i = 0; i < std::min(channels, 10); ++i) g.slots[std::size_t(i)] = int16_t(i);
  m.groups = {g};
  // Whole seconds, or milliseconds when the interval has a fraction.
  if (o.intervalMs % 1000 == 0) {
    m.intervalUnit = 0;
    m.interval = int16_t(std::clamp(o.intervalMs / 1000, 1, 32767));
  } else {
    m.intervalUnit = 3;
    m.interval = int16_t(std::clamp(o.intervalMs, 1, 32767));
  }
  m.trigger = OlderTimeOf(o.startSeconds);
  const uint32_t records = uint32_t(std::max(o.records, 1));
  // A start of 1 with 5 records gives 0 before and 5 as the last data number.
  m.dataNoBefore = uint32_t(o.startDataNo - 1);
  m.lastDataNo = uint32_t(o.startDataNo - 1 + records);
  // The memory start data number is last - positionBase + 1: the first file's start for a run.
  m.positionBase = uint32_t(int64_t(*m.lastDataNo) - o.memStartDataNo + 1);
  m.records.clear();
  // Kind 1 holds two values per channel, other kinds one. For example, record 2, channel 3, value
  // 1 gives (2 + 21 + 1) % 1000 = 24.
  const int per = kind == 1 ? 2 : 1;
  for (uint32_t k = 0; k < records; ++k) {
    std::vector<int32_t> values;
    for (int c = 0; c < channels; ++c)
      for (int v = 0; v < per; ++v) values.push_back(int32_t((k + uint32_t(c) * 7 + uint32_t(v)) % 1000));
    m.records.push_back(std::move(values));
  }
  return m;
}

}  // namespace recgen
