// VTFileAccessFacade: the recorder file as cell contents (see VTFileAccessFacade.h).
#include "export/VTFileAccessFacade.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "export/ConversionTexts.h"
#include "platform/base/Numbers.h"
#include "recorder/CVTData.h"
#include "recorder/FileAccessFactory.h"
#include "recorder/RecorderStatus.h"
#include "store/CatalogueLookups.h"

namespace t = vtexport::text;

namespace {

// Either output may be null; the whole time is split anyway and the unwanted part is dropped.
void Split(const TickTime& time, int32_t* seconds, int32_t* milliseconds) {
  int32_t s = 0, ms = 0;
  time.SplitTime(&s, &ms);
  if (seconds) *seconds = s;
  if (milliseconds) *milliseconds = ms;
}

// The scale code that MakeScale treats as logarithmic.
constexpr int kValueKindLogarithmic = 3;

}  // namespace

VTFileAccessFacade::VTFileAccessFacade(const std::string& path) : path_(path) {
  CVTDataFileAccess* reader = nullptr;
  const int result = CreateFileAccess(path, &reader);
  // The facade takes ownership of the reader only when creation returned 0 and a reader; otherwise
  // any reader that was handed back is deleted and open_ stays false.
  if (result == 0 && reader) {
    reader_ = reader;
    open_ = true;
  } else {
    delete reader;
  }
}

// The facade owns reader_, so it is deleted with the facade.
VTFileAccessFacade::~VTFileAccessFacade() { delete reader_; }

// The start and stop conditions of a converted file both read with the start factor's texts.
std::string VTFileAccessFacade::FactorText(int factor) { return StartFactorText(factor); }

const char* VTFileAccessFacade::StatusText(int recorderState) {
  // Recorder states are first mapped to sample statuses; a status without text gives an empty
  // string, never null.
  const char* text = SampleStatusText(RecorderStateToSampleStatus(recorderState));
  return text ? text : "";
}

std::string VTFileAccessFacade::AlarmStateText(int state) {
  // Only 1, 2 and 3 have texts; any other state gives an empty string.
  switch (state) {
    case 1:
      return t::kOn;
    case 2:
      return t::kOff;
    case 3:
      return t::kAck;
    default:
      return "";
  }
}

// The newer readers report alarms of all levels as -1, the older as 0: both read "ALL".
std::string VTFileAccessFacade::AlarmLevelText(int level) {
  // A positive level is written with an L prefix, so 2 becomes "L2".
  return level <= 0 ? std::string(t::kAll) : vt::FormatC("L%d", level);
}

std::string VTFileAccessFacade::AlarmTypeText(int type) {
  static const char* const kTypes[] = {"OFF",       "High",     "Low",        "Delta High", "Delta Low",
                                       "Rate High", "Rate Low", "Delay High", "Delay Low"};
  // Types 0 to 8 index the table; any other type gives an empty string.
  return type >= 0 && type <= 8 ? kTypes[type] : "";
}

std::string VTFileAccessFacade::GetBatchNameText() {
  std::string name;
  int lot = 0, digits = 0;
  if (reader_) reader_->GetBatchInfo(&name, &lot, &digits);
  // The lot is zero-padded to the file's digit count: 4 digits and lot 7 give "0007", shown after
  // the name and a space. The buffer holds at most 63 characters.
  const std::string format = vt::FormatC("%%0%dd", digits);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format.c_str(), lot);
  return name + " " + buffer;
}

std::string VTFileAccessFacade::GetHeaderText() {
  std::string s;
  if (reader_) reader_->GetHeaderText(&s);
  return s;
}

std::string VTFileAccessFacade::GetInstrumentType() {
  std::string s;
  if (reader_) reader_->GetRecorderType(&s);
  return s;
}

std::string VTFileAccessFacade::GetSerialNo() {
  std::string s;
  if (reader_) reader_->GetSerialNo(&s);
  return s;
}

std::string VTFileAccessFacade::GetTimeCorrectionText() {
  const int count = reader_ ? reader_->GetTimeChangeCount() : 0;
  // No time changes give the kNo text; otherwise the count itself, for example "3".
  return count == 0 ? std::string(t::kNo) : vt::FormatC("%d", count);
}

std::string VTFileAccessFacade::GetStartConditionText() {
  // Without a reader, factor 0 is shown.
  return FactorText(reader_ ? reader_->GetStartFactor() : 0);
}

std::string VTFileAccessFacade::GetEndConditionText() {
  return FactorText(reader_ ? reader_->GetStopFactor() : 0);
}

std::string VTFileAccessFacade::GetBatchTextTitle(int n) {
  std::string title;
  // Each batch getter asks the reader for a single part and passes null for the others.
  if (reader_) reader_->GetBatchText(n, &title, nullptr);
  return title;
}

std::string VTFileAccessFacade::GetBatchTextBody(int n) {
  std::string text;
  if (reader_) reader_->GetBatchText(n, nullptr, &text);
  return text;
}

std::string VTFileAccessFacade::GetBatchCommentText(int n) {
  std::string text;
  if (reader_) reader_->GetBatchComment(n, nullptr, nullptr, &text);
  return text;
}

std::string VTFileAccessFacade::GetBatchCommentUser(int n) {
  std::string user;
  if (reader_) reader_->GetBatchComment(n, nullptr, &user, nullptr);
  return user;
}

int32_t VTFileAccessFacade::GetBatchCommentTime(int n) {
  TickTime time;
  int32_t seconds = 0;
  // Reads the comment again on each call; an absent comment gives 0, as does the milliseconds
  // getter below.
  if (reader_ && reader_->GetBatchComment(n, &time, nullptr, nullptr) == 0) Split(time, &seconds, nullptr);
  return seconds;
}

int32_t VTFileAccessFacade::GetBatchCommentMilliseconds(int n) {
  TickTime time;
  int32_t ms = 0;
  if (reader_ && reader_->GetBatchComment(n, &time, nullptr, nullptr) == 0) Split(time, nullptr, &ms);
  return ms;
}

int VTFileAccessFacade::RecordCount() {
  // The count is worked out once; a non-negative recordCount_ is the cached answer.
  if (recordCount_ >= 0) return recordCount_;
  // Cached as 0 before the early returns, so a file without a reader, records or channels is not
  // probed again.
  recordCount_ = 0;
  if (!reader_) return 0;
  int64_t start = 0, end = 0;
  reader_->GetStartDataNo(&start);
  reader_->GetEndDataNo(&end);
  const int64_t header = end - start + 1;
  if (header <= 0 || reader_->GetChannelCount() <= 0) return 0;
  // Probes one record of channel 0 at index; a read result of 0 counts as readable.
  auto readable = [&](int64_t index) {
    CVTData probe;
    return reader_->ReadRecords(0, int(index), 1, &probe, false) == 0;
  };
  // The header count is capped at INT_MAX, since record indexes are passed on as int.
  int64_t count = std::min<int64_t>(header, INT_MAX);
  if (!readable(count - 1)) {
    // The largest count whose last record the reader can read.
    int64_t good = 0, bad = count;
    // good is a readable count, 0 to start with, and bad an unreadable one, so the loop halves the
    // gap: with 1000 records in the header of which 0 to 599 read, it ends with good 600.
    while (bad - good > 1) {
      const int64_t mid = good + (bad - good) / 2;
      (readable(mid - 1) ? good : bad) = mid;
    }
    count = good;
    // A damaged file ends where its records end. A read that failed on the way (an I/O error; a
    // reader may close its file then) cuts the search short instead, which a reader of its own,
    // opened afresh, shows at the boundary: such a count is not the file's, and the reads fail.
    CVTDataFileAccess* fresh = nullptr;
    bool confirmed = false;
    if (CreateFileAccess(path_, &fresh) == 0 && fresh) {
      auto readableAfresh = [&](int64_t index) {
        CVTData probe;
        return fresh->ReadRecords(0, int(index), 1, &probe, false) == 0;
      };
      // The count is confirmed only if a fresh reader can read record good - 1 (or good is 0) and
      // cannot read record good; otherwise readFailed_ marks the conversion as failed.
      confirmed = (good == 0 || readableAfresh(good - 1)) && !readableAfresh(good);
    }
    delete fresh;
    if (!confirmed) readFailed_ = true;
  }
  recordCount_ = int(count);
  return recordCount_;
}

void VTFileAccessFacade::GetRecordTimes(std::vector<int32_t>* seconds, std::vector<int32_t>* milliseconds) {
  GetRecordTimes(0, RecordCount(), seconds, milliseconds);
}

void VTFileAccessFacade::GetRecordTimes(int first, int count, std::vector<int32_t>* seconds,
                                        std::vector<int32_t>* milliseconds) {
  if (!reader_ || first < 0) return;
  // Clipped to the records after first; a negative first returns before anything is read.
  count = std::min(count, RecordCount() - first);
  CVTData data;
  if (count <= 0) return;
  // The times come from channel 0, read with the last argument true; a failed read appends nothing
  // and sets readFailed_.
  if (reader_->ReadRecords(0, first, count, &data, true) != 0) {
    readFailed_ = true;
    return;
  }
  seconds->reserve(seconds->size() + size_t(data.GetCount()));
  milliseconds->reserve(milliseconds->size() + size_t(data.GetCount()));
  for (int i = 0; i < data.GetCount(); ++i) {
    int32_t s = 0, ms = 0;
    // A missing record, or one of no listed type, still appends 0 or the default time, so position
    // i stays record first + i.
    if (const SRecordData* record = data.GetRecord(i)) {
      TickTime time;
      if (auto* e = dynamic_cast<const SEventShortData*>(record)) time = e->time;
      if (auto* e = dynamic_cast<const SEventIntData*>(record)) time = e->time;
      if (auto* d = dynamic_cast<const SDispShortData*>(record)) time = d->time;
      if (auto* d = dynamic_cast<const SDispIntData*>(record)) time = d->time;
      Split(time, &s, &ms);
    }
    seconds->push_back(s);
    milliseconds->push_back(ms);
  }
}

VTFileAccessFacade::Scale VTFileAccessFacade::MakeScale(const vt::SChannelInfo& info) {
  Scale scale;
  scale.decimals = info.decimals;
  // Equal span limits would divide by zero: such a channel is scaled as a linear one.
  if (info.scaleCode == kValueKindLogarithmic && info.spanHigh != info.spanLow) {
    const double lo = info.logExpLow, hi = info.logExpHigh;
    const double span = info.spanHigh - info.spanLow;
    scale.logarithmic = true;
    scale.base = std::pow(10.0, (hi - lo) / span);
    scale.coefficient = std::pow(10.0, (lo * info.spanHigh - hi * info.spanLow) / span);
  }
  return scale;
}

double VTFileAccessFacade::ScaleRawValue(const Scale& scale, int64_t raw) {
  auto integerPower = [](double base, int64_t n) {
    double result = 1.0;
    bool negative = n < 0;
    // -(n + 1) + 1 takes the magnitude of the smallest int64_t without overflowing its negation.
    uint64_t e = negative ? uint64_t(-(n + 1)) + 1 : uint64_t(n);
    // Binary exponentiation: the base is squared for each bit of the exponent and multiplied in
    // where the bit is set.
    while (e) {
      if (e & 1) result *= base;
      base *= base;
      e >>= 1;
    }
    return negative ? 1.0 / result : result;
  };
  if (scale.logarithmic) return integerPower(scale.base, raw) * scale.coefficient;
  // A linear value is raw times 10^-decimals: raw 12345 with 2 decimals gives 123.45.
  return double(raw) * integerPower(10.0, -int64_t(scale.decimals));
}

namespace {

// One entry of a sample: its scaled value when its state is a value; its state text otherwise.
// A value that does not scale to a finite number is over the range the cell can show.
// factor: ScaleRawValue(scale, 1), the power of ten a linear value is multiplied by, so that a
// channel's entries do not compute it again each.
SSampleValue Entry(const VTFileAccessFacade::Scale& scale, double factor, int state, int64_t raw) {
  SSampleValue v;
  // Any nonzero state turns the entry into its status text, and the raw value is ignored.
  if (state != 0) {
    v.text = VTFileAccessFacade::StatusText(state);
    return v;
  }
  const double scaled =
      scale.logarithmic ? VTFileAccessFacade::ScaleRawValue(scale, raw) : double(raw) * factor;
  // An overflowing power gives infinity, so a value too large to scale shows as the over-range
  // text rather than a number.
  if (!std::isfinite(scaled)) {
    v.text = vtexport::text::kOverPlus;
    return v;
  }
  v.value = scaled;
  v.isNumber = true;
  return v;
}

// Each entry of every step-th record of data, in record order, the minimum (list 0) before the
// maximum (list 1) of a display record: sink(list, record index in data, index / step, entry)
// returns false to stop. A record that cannot be had gives no entry.
template <class Sink>
void EachEntry(const CVTData& data, const VTFileAccessFacade::Scale& scale, int step, Sink&& sink) {
  // For a linear scale this is 10^-decimals, worked out once for all the entries.
  const double factor = VTFileAccessFacade::ScaleRawValue(scale, 1);
  const int kind = data.GetKind();
  const int type = data.GetValueType();
  // k is the record index in data and n the output position, k / step; n advances even past a
  // missing record, so positions stay aligned.
  for (int k = 0, n = 0; k < data.GetCount(); k += step, ++n) {
    const SRecordData* record = data.GetRecord(k);
    if (!record) continue;
    bool go = true;
    // A value type other than short or int yields one empty entry on list 0, even for a display
    // record.
    if (type != VALUE_TYPE_SHORT && type != VALUE_TYPE_INT) {
      if (kind == DATA_KIND_EVENT || kind == DATA_KIND_DISPLAY) go = sink(0, k, n, SSampleValue{});
    } else if (kind == DATA_KIND_EVENT) {
      if (type == VALUE_TYPE_SHORT) {
        auto* e = static_cast<const SEventShortData*>(record);
        go = sink(0, k, n, Entry(scale, factor, e->state, e->value));
      } else {
        auto* e = static_cast<const SEventIntData*>(record);
        go = sink(0, k, n, Entry(scale, factor, e->state, e->value));
      }
    } else if (kind == DATA_KIND_DISPLAY) {
      if (type == VALUE_TYPE_SHORT) {
        auto* d = static_cast<const SDispShortData*>(record);
        // The max entry is offered only when the sink accepted the min entry.
        go = sink(0, k, n, Entry(scale, factor, d->minState, d->minValue)) &&
             sink(1, k, n, Entry(scale, factor, d->maxState, d->maxValue));
      } else {
        auto* d = static_cast<const SDispIntData*>(record);
        go = sink(0, k, n, Entry(scale, factor, d->minState, d->minValue)) &&
             sink(1, k, n, Entry(scale, factor, d->maxState, d->maxValue));
      }
    }
    if (!go) break;
  }
}

}  // namespace

int VTFileAccessFacade::GetChannelSamples(int channel, std::string* channelNumber, std::string* tagName,
                                          std::string* tagNumber, std::string* unit, int* decimals,
                                          const SampleSink& sink) {
  return GetChannelSamples(channel, 0, RecordCount(), channelNumber, tagName, tagNumber, unit, decimals,
                           sink);
}

int VTFileAccessFacade::ReadChannelRecords(int channel, int first, int count, CVTData* data) {
  // Clipped to the records after first, and no read happens for a negative first or an empty
  // range; callers check reader_ before calling.
  if (first >= 0) count = std::min(count, RecordCount() - first);
  if (first >= 0 && count > 0 && reader_->ReadRecords(channel, first, count, data, false) != 0)
    readFailed_ = true;
  // Only an event kind counts as one list; every other kind, including the kind of data that was
  // not read, counts as two.
  return data->GetKind() == DATA_KIND_EVENT ? 1 : 2;
}

int VTFileAccessFacade::GetChannelSamples(int channel, int first, int count, std::string* channelNumber,
                                          std::string* tagName, std::string* tagNumber, std::string* unit,
                                          int* decimals, const SampleSink& sink) {
  if (!reader_) return 0;
  vt::SChannelInfo info;
  // If the channel information cannot be read, readFailed_ is set, but the default fields of info
  // are still copied out.
  if (reader_->GetChannelInfo(channel, &info) != 0) readFailed_ = true;
  if (channelNumber) *channelNumber = info.name;
  if (tagName) *tagName = info.tagName;
  if (tagNumber) *tagNumber = info.tagNo;
  if (unit) *unit = info.unit;
  if (decimals) *decimals = info.decimals;
  // The first call for a channel keeps its name, tag name and tag number, which GetAlarm then
  // looks up.
  if (cache_.find(channel) == cache_.end())
    cache_.emplace(channel, SChannelStrings{info.name, info.tagName, info.tagNo});
  // Without a sink no records are read and the result is 0 lists, even for a two-list channel.
  if (!sink) return 0;

  CVTData data;
  const int lists = ReadChannelRecords(channel, first, count, &data);
  EachEntry(data, MakeScale(info), 1, [&](int list, int k, int, const SSampleValue& entry) {
    // The sink gets the absolute record index, first + k.
    return sink(lists, list, first + k, entry);
  });
  return lists;
}

int VTFileAccessFacade::GetChannelEntries(int channel, int first, int count, int step,
                                          std::vector<SSampleValue> (&entries)[2]) {
  entries[0].clear();
  entries[1].clear();
  if (!reader_) return 0;
  if (step < 1) step = 1;
  vt::SChannelInfo info;
  if (reader_->GetChannelInfo(channel, &info) != 0) readFailed_ = true;
  CVTData data;
  const int lists = ReadChannelRecords(channel, first, count, &data);
  // One slot per stepped record: 10 records at step 3 give 4 slots, for records 0, 3, 6 and 9.
  const size_t n = size_t((data.GetCount() + step - 1) / step);
  // The slots are prefilled with empty entries, so a missing record leaves its slot blank.
  for (int list = 0; list < lists; ++list) entries[list].assign(n, SSampleValue{0.0, nullptr, false});
  EachEntry(data, MakeScale(info), step, [&](int list, int, int k, const SSampleValue& entry) {
    entries[list][size_t(k)] = entry;
    return true;
  });
  return lists;
}

void VTFileAccessFacade::GetChannelData(int channel, std::string* channelNumber, std::string* tagName,
                                        std::string* tagNumber, std::string* unit,
                                        std::vector<std::vector<SSampleValue>>* values, int* decimals,
                                        bool textsOnly) {
  // A call for texts only, or one without values, passes a null sink, which reads no samples.
  if (textsOnly || !values) {
    GetChannelSamples(channel, channelNumber, tagName, tagNumber, unit, decimals, nullptr);
    return;
  }
  // Both lists are prepared, and then cut down to the channel's list count, so an event channel
  // ends with one list.
  values->assign(2, {});
  const int lists = GetChannelSamples(channel, channelNumber, tagName, tagNumber, unit, decimals,
                                      [&](int, int list, int, const SSampleValue& entry) {
                                        (*values)[size_t(list)].push_back(entry);
                                        return true;
                                      });
  values->resize(size_t(lists));
}

void VTFileAccessFacade::GetAlarm(int index, std::string* tagName, std::string* tagNumber,
                                  std::string* channelNumber, std::string* state, std::string* level,
                                  std::string* type, int32_t* seconds, int32_t* milliseconds) {
  // channel stays -1 if the reader gives none, and then the three channel strings stay empty;
  // every output pointer must be non-null.
  int channel = -1, action = 0, lvl = 0, kind = -1, last = 0;
  int64_t dataNo = 0;
  TickTime time;
  if (reader_ && reader_->GetAlarm(index, &channel, &dataNo, &time, &action, &lvl, &kind, &last) != 0)
    readFailed_ = true;
  SChannelStrings strings;
  if (channel != -1) {
    auto it = cache_.find(channel);
    if (it == cache_.end()) {
      // A channel not yet cached is looked up for its texts only, which fills the cache.
      GetChannelData(channel, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true);
      it = cache_.find(channel);
    }
    if (it != cache_.end()) strings = it->second;
  }
  *tagName = strings.tagName;
  *tagNumber = strings.tagNumber;
  *channelNumber = strings.channelNumber;
  *state = AlarmStateText(action);
  *level = AlarmLevelText(lvl);
  *type = AlarmTypeText(kind);
  Split(time, seconds, milliseconds);
}

void VTFileAccessFacade::GetMessage(int index, int32_t* seconds1, int32_t* milliseconds1, int32_t* seconds2,
                                    int32_t* milliseconds2, std::string* comment, std::string* user,
                                    std::string* groups) {
  std::string name, text;
  int number = 0, serial = 0, secondWord = 0, word36 = 0, groupCount = 0;
  int64_t dataNo = 0;
  TickTime messageTime, operationTime;
  if (reader_ && reader_->GetMessage(index, &name, &number, &serial, &dataNo, &secondWord, &text, &word36,
                                     &groupCount, &messageTime, &operationTime) != 0)
    readFailed_ = true;
  *user = name;
  *comment = text;
  groups->clear();
  // A group count of -1 means all groups; otherwise the groups are listed as two-digit numbers
  // joined by commas, so groups 1 and 12 give "01,12".
  if (groupCount == -1) {
    *groups = t::kAll;
  } else {
    // groupCount stays 0 without a reader, so this loop runs only after the reader has answered.
    for (int j = 0; j < groupCount; ++j) {
      int group = 0;
      if (reader_->GetMessageGroup(index, j, &group) != 0) readFailed_ = true;
      *groups += vt::FormatC(j + 1 < groupCount ? "%02d," : "%02d", group);
    }
  }
  Split(messageTime, seconds1, milliseconds1);
  Split(operationTime, seconds2, milliseconds2);
}
