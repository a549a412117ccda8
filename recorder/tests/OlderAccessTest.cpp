// CVTQRFileAccess on generated older files: every getter against the model for both layouts and
// both data kinds, records with their times, states and alarm bytes, the synthesised recording
// GUID, the alarm events, the open probe and the results of files that cannot be opened.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/base/Text.h"
#include "recorder/FileAccessFactory.h"
#include "recorder/older/CVTQRFileAccess.h"
#include "recorder/tests/OlderTestSupport.h"
#include "testing/TempFolder.h"
#include "tools/recgen/OlderVariants.h"

using recgen::OlderLayout;
using recgen::OlderModel;

namespace {

// Every expected time below is an offset from this second, and the fixtures pin the time zone to
// UTC so those offsets hold.
constexpr int32_t kNoon = 1688212800;  // 2023-07-01 12:00:00 UTC

// Eighths of a second become milliseconds at 125 each; for example At(s, 4) is s plus 500 ms.
TickTime At(int32_t seconds, int eighths = 0) { return TickTime::FromTime(seconds, eighths * 125); }

// Starts from the shared rich model and overrides the header fields and record values that the
// getters below are checked against.
OlderModel RichModel(OlderLayout layout, uint8_t kind) {
  OlderModel m = OlderRichModel(layout, kind);
  // The padding is deliberate: GetSerialNo is expected to return the serial without the
  // surrounding spaces.
  m.serial = "  ABC123456 ";
  m.clockChanges = 2;
  // The raw factors are not what the getters return: start factor 1 reads back as GetStartFactor 3
  // together with GetPowerFailure 1, and stop factor 5 reads back as GetStopFactor 6.
  m.startFactor = 1;  // power failure
  m.stopFactor = 5;
  // Reserved values: states 10 (16-bit) and 6 (32-bit) in record 4.
  m.records[4][0] = int16_t(0x8002);
  // The same channel's column in both kinds: kind 1 holds two columns per channel, so channel 2
  // starts at column 4. The value 0x7FFF7FFF maps to state 6 in the 32-bit table.
  m.records[4][kind == 1 ? 4 : 2] = 0x7FFF7FFF;
  // This single entry yields the two events that GetAlarmCount reports. Event 1 carries the
  // entry's second time, kNoon + 2. Its two data numbers, 1004 and 1006, counted from the start
  // data number 1001, fall on the positions that the record loop expects to carry alarm flag 2.
  m.alarms = {{0, 1, 3, {23, 7, 1, 11, 59, 58, 0, 0}, {23, 7, 1, 12, 0, 2, 0, 0}, 1004, 1006}};
  return m;
}

// Runs one test for each pair of layout and data kind. The language is forced to English for the
// texts the getters return, and TearDown replaces the override again.
class OlderAccessLayouts : public ::testing::TestWithParam<std::tuple<OlderLayout, uint8_t>> {
 protected:
  void SetUp() override { vt::SetSystemLanguageOverride(vt::kLangEnglish); }
  void TearDown() override { vt::SetSystemLanguageOverride(0xFFFF); }
  // Held as a member so that the UTC zone stays in force for the whole test.
  vt_test::ScopedTimeZone utc_{"UTC"};
};

TEST_P(OlderAccessLayouts, GettersEqualTheModel) {
  auto [layout, kind] = GetParam();
  OlderModel m = RichModel(layout, kind);
  OlderTempDir dir;
  // The extension follows the kind: DDS for kind 1 and DEV for kind 0.
  std::string path = dir.Write(recgen::WriteOlder(m), kind ? "f.DDS" : "f.DEV");
  CVTQRFileAccess r;
  ASSERT_EQ(r.Open(path), 0);

  std::string s;
  r.GetOpenedPath(&s);
  EXPECT_EQ(s, path);
  r.GetSerialNo(&s);
  EXPECT_EQ(s, "ABC123456");
  r.GetRecorderType(&s);
  EXPECT_EQ(s, "LT420");
  r.GetInstrumentName(&s);
  EXPECT_EQ(s, "ABC123456_LT420");
  r.GetHeaderText(&s);
  // The literal is split because "\xB0C" would read the C as a further hex digit of the escape;
  // the two bytes C2 B0 are the UTF-8 degree sign.
  EXPECT_EQ(s,
            "Line \xC2\xB0"
            "C");
  EXPECT_EQ(r.GetDataKind(), kind);
  EXPECT_EQ(r.GetStartFactor(), 3);
  EXPECT_EQ(r.GetStopFactor(), 6);
  EXPECT_EQ(r.GetPowerFailure(), 1);
  EXPECT_EQ(r.GetTimeChangeCount(), 2);
  // The interval is in milliseconds. Every record time below is the start time plus position ×
  // 2000 ms.
  EXPECT_EQ(r.GetDataInterval(), 2000);
  EXPECT_EQ(r.GetLoggingNo(), 0);

  TickTime t;
  r.GetStartTime(&t);
  EXPECT_EQ(t, At(kNoon - 6, 4));
  r.GetCorrectedStartTime(&t);
  EXPECT_EQ(t, At(kNoon - 6, 4));
  r.GetEndTime(&t);
  // The end is the start plus the nine intervals between data numbers 1001 and 1010: kNoon − 5.5 s
  // + 18 s = kNoon + 12.5 s.
  EXPECT_EQ(t, At(kNoon + 12, 4));
  r.GetCorrectedEndTime(&t);
  EXPECT_EQ(t, At(kNoon + 12, 4));
  ASSERT_EQ(r.GetTriggerTime(&t), 0);
  // The trigger data number 3 is a position counted from the start: kNoon − 5.5 s + 3 × 2000 ms =
  // kNoon + 0.5 s.
  EXPECT_EQ(t, At(kNoon, 4));
  int64_t n = 0;
  r.GetStartDataNo(&n);
  EXPECT_EQ(n, 1001);
  r.GetEndDataNo(&n);
  EXPECT_EQ(n, 1010);
  r.GetTriggerDataNo(&n);
  EXPECT_EQ(n, 3);
  r.GetMemStartDataNo(&n);
  EXPECT_EQ(n, 1);

  r.GetStartUserName(&s);
  EXPECT_EQ(s, "alice");
  int code = -1;
  r.GetStartUserCode(&code);
  EXPECT_EQ(code, 1);
  r.GetStopUserCode(&code);
  EXPECT_EQ(code, 0);  // level 7 is none
  EXPECT_EQ(r.HasBatchInfo(), 1);
  r.GetBatchNo(&s);
  EXPECT_EQ(s, "B-17");
  EXPECT_EQ(r.HasLotNo(), 1);
  int lot = 0, digits = -1;
  r.GetLotNo(&lot, &digits);
  EXPECT_EQ(lot, 42);
  EXPECT_EQ(digits, 0);
  EXPECT_EQ(r.GetBatchCommentCount(), 1);
  // The comment and text indices address slots, not filled entries. With only one comment filled,
  // index 1 still returns it, and text slot 2 is filled while slot 1 is not.
  EXPECT_EQ(r.GetBatchCommentSlots(), 3);
  std::string user, text;
  ASSERT_EQ(r.GetBatchComment(1, &t, &user, &text), 0);
  EXPECT_EQ(text, "second comment");
  EXPECT_EQ(user, "carol");
  EXPECT_EQ(t, At(kNoon + 3600));
  EXPECT_EQ(r.GetBatchTextCount(), 2);
  EXPECT_EQ(r.GetBatchTextSlots(), 3);
  EXPECT_TRUE(r.HasBatchText(2));
  EXPECT_FALSE(r.HasBatchText(1));

  ASSERT_EQ(r.GetChannelCount(), 3);
  // Channel numbers are sparse (1, 5, 8), and FindChannel maps a number back to its index.
  EXPECT_EQ(r.GetChannelNo(0), 1);
  EXPECT_EQ(r.GetChannelNo(1), 5);
  EXPECT_EQ(r.GetChannelNo(2), 8);
  EXPECT_EQ(r.FindChannel(5), 1);
  EXPECT_EQ(r.GetChannelDataType(1), 3);
  EXPECT_EQ(r.GetChannelDataType(2), 5);
  vt::SChannelInfo ci;
  ASSERT_EQ(r.GetChannelInfo(1, &ci), 0);
  EXPECT_EQ(ci.rangeClass, 1);
  EXPECT_EQ(ci.name, "CH05");
  EXPECT_EQ(ci.channelNo, 5);
  EXPECT_EQ(ci.tagName, "TEMP");
  EXPECT_EQ(ci.unit,
            "\xC2\xB0"
            "C");
  EXPECT_EQ(ci.decimals, 2);
  EXPECT_DOUBLE_EQ(ci.spanHigh, 10.0);
  ASSERT_EQ(r.GetChannelInfo(2, &ci), 0);
  EXPECT_EQ(ci.rangeClass, 2);
  EXPECT_EQ(ci.dataType, 5);
  // A null output fails even for a valid index.
  EXPECT_EQ(r.GetChannelInfo(0, nullptr), 1);

  // The group count depends only on the layout. Every group counts as used, and the used group
  // numbers run from 1, so the last one equals the count.
  const int groups = layout == OlderLayout::Fixed ? 4 : 23;
  EXPECT_EQ(r.GetGroupCount(), groups);
  EXPECT_EQ(r.GetUsedGroupCount(), groups);
  EXPECT_EQ(r.GetUsedGroupNo(groups - 1), groups);
  std::string name;
  int count = 0, groupNo = 0, inUse = 0;
  ASSERT_EQ(r.GetGroupInfo(0, &name, &count, &groupNo, &inUse), 0);
  EXPECT_EQ(name, "Group A");
  EXPECT_EQ(count, 2);
  EXPECT_EQ(groupNo, 1);
  EXPECT_EQ(r.FindChannelInGroup(5, 1), 1);
  // Group 2 holds no channels yet still reports itself as in use.
  ASSERT_EQ(r.GetGroupInfo(2, &name, &count, &groupNo, &inUse), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(inUse, 1);
  // An index equal to the count is out of range.
  EXPECT_EQ(r.GetGroupInfo(groups, &name, &count, &groupNo, &inUse), 1);

  ASSERT_EQ(r.GetMessageCount(), 2);
  int msgNo = 0, serial = -1, second = -1, word36 = 0, groupCount = 0;
  int64_t rel = 0;
  TickTime input;
  ASSERT_EQ(r.GetMessage(0, &user, &msgNo, &serial, &rel, &second, &text, &word36, &groupCount, &t, &input),
            0);
  EXPECT_EQ(user, "alice");
  EXPECT_EQ(msgNo, 5);
  EXPECT_EQ(serial, 0);
  EXPECT_EQ(rel, 2);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(text, "Start");
  EXPECT_EQ(word36, 7);
  // The group count read from the message is −1.
  EXPECT_EQ(groupCount, -1);
  EXPECT_EQ(t, At(kNoon - 4));
  // The input time read from the message equals its message time.
  EXPECT_EQ(input, t);

  // Records of channels 0 and 2 from position 3 across the ring's wrap.
  for (int channel : {0, 2}) {
    CVTData data;
    ASSERT_EQ(r.ReadRecords(channel, 3, 7, &data, false), 0);
    ASSERT_EQ(data.GetCount(), 7);
    // Kind 1 stores a low and a high column per channel, so channel 2 of kind 1 reads columns 4
    // and 5; kind 0 stores one column per channel.
    const std::size_t col = std::size_t(kind ? 2 * channel : channel);
    for (int i = 0; i < 7; ++i) {
      const auto& rec = m.records[std::size_t(3 + i)];
      // For example, i = 0 is position 3: kNoon − 5.5 s + 6 s = kNoon + 0.5 s.
      const TickTime expected = At(kNoon - 6, 4).PlusMilliseconds(int64_t(3 + i) * 2000);
      int state = -1, maxState = -1;
      uint8_t flags = 0xFF, maxFlags = 0xFF;
      // Records 4 to 6 counted from 1, that is positions 3 to 5; event data end before 6.
      const uint8_t alarm = channel == 0 && (i == 0 || i == 1 || (kind && i == 2)) ? 2 : 0;
      // The accessor has to match the kind and the value width. Kind 0 gives event values and kind
      // 1 gives low/high display pairs; channel 0 is read as 16-bit and channel 2 as 32-bit.
      if (kind == 0 && channel == 0) {
        int16_t v = 0;
        ASSERT_EQ(data.GetEventShort(i, &v, &t, &state, &flags), 0);
        EXPECT_EQ(v, int16_t(rec[col]));
      } else if (kind == 0) {
        int32_t v = 0;
        ASSERT_EQ(data.GetEventInt(i, &v, &t, &state, &flags), 0);
        EXPECT_EQ(v, rec[col]);
      } else if (channel == 0) {
        int16_t lo = 0, hi = 0;
        ASSERT_EQ(data.GetDisplayShort(i, &lo, &hi, &t, &state, &maxState, &flags, &maxFlags), 0);
        EXPECT_EQ(lo, int16_t(rec[col]));
        EXPECT_EQ(hi, int16_t(rec[col + 1]));
        // For 16-bit display pairs the flags of the high value repeat those of the low value.
        EXPECT_EQ(maxFlags, flags);
      } else {
        int32_t lo = 0, hi = 0;
        ASSERT_EQ(data.GetDisplayInt(i, &lo, &hi, &t, &state, &maxState, &flags, &maxFlags), 0);
        EXPECT_EQ(lo, rec[col]);
        EXPECT_EQ(hi, rec[col + 1]);
      }
      EXPECT_EQ(t, expected) << i;
      EXPECT_EQ(flags, alarm) << channel << " " << i;
      // Only position 4 carries reserved values: state 10 from the 16-bit word on channel 0, and
      // state 6 from the 32-bit word on channel 2.
      EXPECT_EQ(state, i == 1 ? (channel == 0 ? 10 : 6) : 0) << channel << " " << i;
    }
  }

  ASSERT_EQ(r.GetAlarmCount(), 2);
  int ch = -1, action = 0, level = 0, type = 0, last = -1;
  ASSERT_EQ(r.GetAlarm(1, &ch, &rel, &t, &action, &level, &type, &last), 0);
  EXPECT_EQ(ch, 0);
  EXPECT_EQ(action, 2);
  EXPECT_EQ(level, 2);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(t, At(kNoon + 2));
  // Index 2 equals the count and fails; a null channel output also fails, even for a valid index.
  EXPECT_EQ(r.GetAlarm(2, &ch, &rel, &t, &action, &level, &type, &last), 1);
  EXPECT_EQ(r.GetAlarm(0, nullptr, &rel, &t, &action, &level, &type, &last), 1);

  std::vector<int64_t> blocks = {7, 8};
  // The call returns 1 yet replaces the prefilled vector with the single start 0, so the earlier
  // contents are not kept.
  EXPECT_EQ(r.GetTimeBlockStarts(&blocks), 1);
  EXPECT_EQ(blocks, std::vector<int64_t>{0});
}

// Four combinations in all: both layouts, each with kinds 0 and 1.
INSTANTIATE_TEST_SUITE_P(All, OlderAccessLayouts,
                         ::testing::Combine(::testing::Values(OlderLayout::Fixed, OlderLayout::Directory),
                                            ::testing::Values(uint8_t(0), uint8_t(1))));

TEST(OlderAccess, SynthesisedRecordingGuid) {
  vt_test::ScopedTimeZone utc("UTC");
  OlderTempDir dir;
  OlderModel m = recgen::SampleOlderModel(OlderLayout::Fixed, 0, 10);  // memory start 1, 1000 ms
  CVTQRFileAccess a;
  ASSERT_EQ(a.Open(dir.Write(recgen::WriteOlder(m), "a.DEV")), 0);
  vt::Guid g;
  a.GetOriginalDataGuid(&g);
  // The first group shows memory start 1, and the next two groups together give 0x000003E8, the
  // 1000 ms interval.
  EXPECT_EQ(g.ToText(), "00000001-0000-03E8-B61A-6D268B0D8541");

  // A stop by the trigger factor keys the recording by its trigger second instead.
  m.stopFactor = 3;
  // Switching to kind 1 also reshapes the records into ten rows of six zero columns.
  m.kind = 1;
  m.records.assign(10, std::vector<int32_t>(6, 0));
  m.positionBase = 1005;  // memory start 1010 - 1005 + 1 = 6
  CVTQRFileAccess b;
  ASSERT_EQ(b.Open(dir.Write(recgen::WriteOlder(m), "b.DDS")), 0);
  b.GetOriginalDataGuid(&g);
  EXPECT_EQ(g.ToText(), "00000006-64A0-1540-B61A-6D268B0D8541");  // 1688212800 = 0x64A01540
}

TEST(OlderAccess, AlarmEventsNeedValidTimes) {
  vt_test::ScopedTimeZone utc("UTC");
  OlderModel m = recgen::SampleOlderModel(OlderLayout::Directory, 0, 10);
  // The sixth field, 0x80, makes this time invalid.
  recgen::OlderTime invalid{23, 7, 1, 12, 0, int8_t(0x80), 0, 0};
  // The first entry has one valid time and gives one event; the second has none and gives no
  // event, so the count is 1.
  m.alarms = {{4, 3, 9, {23, 7, 1, 12, 0, 1, 2, 0}, invalid, 1002, 1003},
              {0, 0, 2, invalid, invalid, 1002, 1003}};
  OlderTempDir dir;
  CVTQRFileAccess r;
  ASSERT_EQ(r.Open(dir.Write(recgen::WriteOlder(m), "f.DEV")), 0);
  ASSERT_EQ(r.GetAlarmCount(), 1);
  int ch = -1, action = 0, level = 0, type = -1, last = -1;
  int64_t rel = -1;
  TickTime t;
  ASSERT_EQ(r.GetAlarm(0, &ch, &rel, &t, &action, &level, &type, &last), 0);
  EXPECT_EQ(ch, 1);
  EXPECT_EQ(rel, 0);
  EXPECT_EQ(action, 1);
  EXPECT_EQ(level, 4);
  EXPECT_EQ(type, 0);  // types beyond 1..8 are reported as 0
  EXPECT_EQ(last, 0);
  // The expected time is kNoon + 1 s + 250 ms, taken from the first entry's valid first time.
  EXPECT_EQ(t, At(kNoon + 1, 2));
}

TEST(OlderAccess, RecordRangesAndBuffers) {
  vt_test::ScopedTimeZone utc("UTC");
  OlderModel m = recgen::SampleOlderModel(OlderLayout::Fixed, 0, 10);
  OlderTempDir dir;
  CVTQRFileAccess r;
  ASSERT_EQ(r.Open(dir.Write(recgen::WriteOlder(m), "f.DEV")), 0);
  CVTData data;
  EXPECT_EQ(r.ReadRecords(0, 5, 10, &data, true), 1);  // only 5 records left
  // A null buffer fails.
  EXPECT_EQ(r.ReadRecords(0, 0, 1, nullptr, true), 1);
  CVTData small;
  // The last argument bounds the number of records: two fit, and a read of three stops there.
  ASSERT_EQ(small.Allocate(0, 3, 2), 0);
  EXPECT_EQ(r.ReadRecords(0, 0, 3, &small, true), 1);  // a full buffer is a failure
  EXPECT_EQ(small.GetCount(), 2);                      // that keeps the records that fitted
  CVTData wrongType;
  // This buffer differs from the working ones only in its second argument, and the read into it
  // fails without storing any record.
  ASSERT_EQ(wrongType.Allocate(0, 5, 4), 0);
  EXPECT_EQ(r.ReadRecords(0, 0, 1, &wrongType, true), 1);
  EXPECT_EQ(wrongType.GetCount(), 0);
  // A buffer allocated once takes the records of two reads.
  CVTData both;
  ASSERT_EQ(both.Allocate(0, 3, 4), 0);
  ASSERT_EQ(r.ReadRecords(1, 0, 2, &both, true), 0);
  // The second read appends rather than replacing. Index 3 is therefore the second record read
  // from position 8, position 9, at kNoon + 9 × 1000 ms.
  ASSERT_EQ(r.ReadRecords(1, 8, 2, &both, true), 0);
  int16_t v = 0;
  TickTime t;
  int state = 0;
  uint8_t flags = 0;
  ASSERT_EQ(both.GetEventShort(3, &v, &t, &state, &flags), 0);
  EXPECT_EQ(v, m.records[9][1]);
  EXPECT_EQ(t, At(kNoon + 9));

  std::vector<int32_t> lo, hi;
  int read = -1;
  // A null argument in the fourth place fails the call.
  EXPECT_EQ(r.ReadDisplayValues(0, 0, 1, nullptr, &lo, &hi, &read), 1);
  std::vector<uint8_t> bits;
  // A null count output fails.
  EXPECT_EQ(r.ReadAlarmFlags(0, 0, 4, &bits, nullptr), 1);
  // Unlike ReadRecords, a range past the end succeeds and reports how many it read: positions 8
  // and 9 only.
  ASSERT_EQ(r.ReadAlarmFlags(0, 8, 4, &bits, &read), 0);
  EXPECT_EQ(read, 2);
  // Only position 9 remains, so one value is read: channel 2's column of record 9.
  ASSERT_EQ(r.ReadEventRecord(2, 9, 3, &t, &lo, &read), 0);
  EXPECT_EQ(read, 1);
  EXPECT_EQ(lo[0], m.records[9][2]);
  EXPECT_EQ(t, At(kNoon));
}

// Every variant through the factory gives its result, and only an opened file leaves a reader.
TEST(OlderAccess, VariantResultsThroughTheFactory) {
  vt_test::ScopedTimeZone utc("UTC");
  OlderTempDir dir;
  for (const recgen::OlderVariant& v : recgen::OlderVariants()) {
    // The variant's own extension is kept in the path.
    const std::string path = dir.Path() + "/variant" + v.extension;
    ASSERT_TRUE(vt_test::WriteFileBytes(path, std::string(v.bytes.begin(), v.bytes.end())));
    CVTDataFileAccess* reader = nullptr;
    EXPECT_EQ(CreateFileAccess(path, &reader), v.openResult) << v.name;
    // The factory leaves a reader exactly when the variant opens with result 0. Deleting a null
    // reader is harmless.
    EXPECT_EQ(reader != nullptr, v.openResult == 0) << v.name;
    delete reader;
  }
  CVTQRFileAccess r;
  // A file that does not exist opens with result 30.
  EXPECT_EQ(r.Open(dir.Path() + "/none.DEV"), 30);
}

// Damaged files whose checksums were made to match again: every open ends with a result and
// an opened reader answers every query without reading outside what the file holds.
TEST(OlderAccess, SurvivesMutatedFiles) {
  vt_test::ScopedTimeZone utc("UTC");
  OlderTempDir dir;
  // A fixed seed makes every run poke the same bytes.
  std::mt19937 random(20261210);
  std::vector<recgen::OlderFile> bases;
  for (OlderLayout layout : {OlderLayout::Fixed, OlderLayout::Directory})
    for (uint8_t kind : {uint8_t(0), uint8_t(1)})
      bases.push_back(recgen::WriteOlder(RichModel(layout, kind)));
  int opened = 0;
  for (int iteration = 0; iteration < 1500; ++iteration) {
    // The iterations cycle through the four layout and kind bases.
    recgen::OlderFile f = bases[std::size_t(iteration) % bases.size()];
    const int pokes = 1 + int(random() % 4);
    for (int i = 0; i < pokes; ++i) {
      // Mostly the header, the tables and the sections, sometimes anywhere.
      std::size_t limit = random() % 4 ? f.dataAreaAt : f.bytes.size() - 2;
      f.bytes[random() % limit] = uint8_t(random());
    }
    // Recomputing the checksums lets the damaged bytes get past the checksum test and reach the
    // parsing.
    f.RecomputeCrcs();
    const std::string path = dir.Write(f, "fuzz.DEV");
    CVTQRFileAccess r;
    const int result = r.Open(path);
    // Only these open results are allowed; any other value fails the test.
    ASSERT_TRUE(result == 0 || result == 1 || result == 2 || result == 30 || result == 33) << result;
    if (result != 0) continue;
    ++opened;
    vt::SChannelInfo ci;
    // The results are ignored. The loop only has to finish without reading outside the file's
    // contents.
    for (int c = 0; c < r.GetChannelCount(); ++c) {
      r.GetChannelInfo(c, &ci);
      CVTData data;
      r.ReadRecords(c, 0, 12, &data, false);
    }
    std::string name;
    int count = 0, number = 0, inUse = 0;
    vt::SGroupChannelInfo gc;
    for (int g = 0; g < r.GetGroupCount(); ++g) {
      r.GetGroupInfo(g, &name, &count, &number, &inUse);
      // Positions 0 to 9 are probed whatever the group holds, so positions past its channels are
      // queried as well.
      for (int p = 0; p < 10; ++p) r.GetGroupChannel(g, p, &gc);
    }
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    int64_t rel = 0;
    TickTime t, u;
    std::string text, user;
    for (int i = 0; i < r.GetMessageCount(); ++i)
      r.GetMessage(i, &user, &a, &b, &rel, &c, &text, &d, &e, &t, &u);
    for (int i = 0; i < r.GetAlarmCount(); ++i) r.GetAlarm(i, &a, &rel, &t, &b, &c, &d, &e);
  }
  // Requiring more than 100 opened files makes sure the queries above were actually exercised.
  EXPECT_GT(opened, 100);
}

// A reader opened a second time answers for the second file only.
TEST(OlderAccess, SecondOpenKeepsNothingOfTheFirstFile) {
  vt_test::ScopedTimeZone utc("UTC");
  OlderTempDir dir;
  CVTQRFileAccess r;
  // The rich model fills every list that the second open must clear.
  ASSERT_EQ(r.Open(dir.Write(recgen::WriteOlder(RichModel(OlderLayout::Fixed, 0)), "rich.DEV")), 0);
  ASSERT_EQ(r.GetAlarmCount(), 2);
  ASSERT_EQ(r.GetBatchCommentCount(), 1);
  ASSERT_EQ(r.GetBatchTextCount(), 2);
  ASSERT_EQ(r.GetUsedGroupCount(), 4);

  OlderModel plain = recgen::SampleOlderModel(OlderLayout::Fixed, 0, 4);
  // The plain model is cut to a single channel, and each record is trimmed to match.
  plain.channels.resize(1);
  for (auto& record : plain.records) record.resize(1);
  ASSERT_EQ(r.Open(dir.Write(recgen::WriteOlder(plain), "plain.DEV")), 0);
  EXPECT_EQ(r.GetAlarmCount(), 0);
  EXPECT_EQ(r.GetBatchCommentCount(), 0);
  EXPECT_EQ(r.GetBatchTextCount(), 0);
  // The group counts stay at 4, the count for the fixed layout.
  EXPECT_EQ(r.GetUsedGroupCount(), 4);
  EXPECT_EQ(r.GetGroupCount(), 4);
  EXPECT_EQ(r.GetChannelCount(), 1);
  EXPECT_EQ(r.GetMessageCount(), 0);
  vt::SChannelInfo channel;
  // Index 1 lies past the only channel.
  EXPECT_EQ(r.GetChannelInfo(1, &channel), 1);
  ASSERT_EQ(r.GetChannelInfo(0, &channel), 0);
  EXPECT_EQ(channel.unit, plain.channels[0].unit);
  // A closed file answers for no channel, also for those its open read.
  r.Close();
  // The same index that succeeded before Close now fails.
  EXPECT_EQ(r.GetChannelInfo(0, &channel), 1);
  int ch = -1, action = 0, level = 0, type = 0, last = 0;
  int64_t rel = 0;
  TickTime t;
  EXPECT_EQ(r.GetAlarm(0, &ch, &rel, &t, &action, &level, &type, &last), 1);
}

// The group place of the access class hands on the library's outputs in their fixed order.
TEST(OlderAccess, GroupChannelOutputs) {
  vt_test::ScopedTimeZone utc("UTC");
  OlderModel m = recgen::SampleOlderModel(OlderLayout::Directory, 0, 3);
  m.channels[1].scaleLower = -500;  // 2 decimals: -5.00 .. 10.00
  m.channels[1].spanLower = -100;
  m.channels[1].spanUpper = 200;
  m.channels[1].colour = 13;
  m.channels[1].switchOn = 1;
  m.groups[0].tripOn = {1, 0, 1, 1};
  m.groups[0].tripPos = {50, 50, 300, -100};
  OlderTempDir dir;
  CVTQRFileAccess r;
  ASSERT_EQ(r.Open(dir.Write(recgen::WriteOlder(m), "g.DEV")), 0);
  vt::SGroupChannelInfo gc;
  ASSERT_EQ(r.GetGroupChannel(0, 1, &gc), 0);
  EXPECT_EQ(gc.channelIndex, 1);
  EXPECT_EQ(gc.scaleValid, 1);
  // The span bounds come from the scale: −500 and the upper bound, each shown with 2 decimals.
  EXPECT_DOUBLE_EQ(gc.spanLow, -5.0);
  EXPECT_DOUBLE_EQ(gc.spanHigh, 10.0);
  // The raw bounds are the span values as stored, not scaled.
  EXPECT_EQ(gc.rawMin, -100);
  EXPECT_EQ(gc.rawMax, 200);
  // Trip values scale linearly from raw −100..200 to −5..10: 50 gives 2.5 and −100 gives −5.0.
  // Position 300 lies past 200 and is reported off with value 0, and a trip that is off also reads
  // 0.
  const int on[4] = {1, 0, 0, 1};  // the third lies beyond the span
  const double value[4] = {2.5, 0, 0, -5.0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(gc.tripValid[i], on[i]) << i;
    EXPECT_DOUBLE_EQ(gc.tripValue[i], value[i]) << i;
  }
  EXPECT_EQ(gc.colour, 0x00FFFF);  // index 13: 255, 255, 0
  EXPECT_EQ(gc.display, 1);
  EXPECT_EQ(gc.logScale, 0);
  ASSERT_EQ(r.GetGroupChannel(0, 2, &gc), 0);
  // Position 2 has no channel, and its channel index reads −1.
  EXPECT_EQ(gc.channelIndex, -1);
  // A negative group index fails, and so does a null output.
  EXPECT_EQ(r.GetGroupChannel(-1, 0, &gc), 1);
  EXPECT_EQ(r.GetGroupChannel(0, 0, nullptr), 1);
}

// The tag switch blanks the tag name and the tag number but leaves the unit, in both layouts.
TEST(OlderAccess, TagSwitchHidesTheTags) {
  vt_test::ScopedTimeZone utc("UTC");
  OlderTempDir dir;
  for (OlderLayout layout : {OlderLayout::Fixed, OlderLayout::Directory}) {
    OlderModel m = recgen::SampleOlderModel(layout, 0, 3);
    m.tagSwitch = 1;
    CVTQRFileAccess r;
    ASSERT_EQ(r.Open(dir.Write(recgen::WriteOlder(m), "f.DEV")), 0);
    vt::SChannelInfo ci;
    ASSERT_EQ(r.GetChannelInfo(0, &ci), 0);
    EXPECT_EQ(ci.tagName, "");
    EXPECT_EQ(ci.unit, "m3/h");
    EXPECT_EQ(ci.tagNo, "");
  }
}

TEST(OlderAccess, RecorderStates) {
  // The 16-bit table maps 0x7FFF, 0x8001, 0x7FFA and 0x8006 to states 6 to 9, and 0x8002 to 0x8005
  // to states 10 to 13. Both 0x8000 and 0 map to 0.
  const std::pair<uint16_t, int> shorts[] = {{0x7FFF, 6},  {0x8001, 7},  {0x7FFA, 8},  {0x8006, 9},
                                             {0x8002, 10}, {0x8003, 11}, {0x8004, 12}, {0x8005, 13},
                                             {0x8000, 0},  {0, 0}};
  for (auto [v, state] : shorts) EXPECT_EQ(CVTQRFileAccess::RecorderState16(int16_t(v)), state) << v;
  // The 32-bit table needs the pattern in both halves. 0x7FFA7FFA maps to 0, unlike its 16-bit
  // counterpart, and 0x7FFF alone also maps to 0.
  const std::pair<uint32_t, int> ints[] = {{0x7FFF7FFF, 6},  {0x80018001, 7},  {0x80028002, 10},
                                           {0x80038003, 11}, {0x80048004, 12}, {0x80058005, 13},
                                           {0x7FFA7FFA, 0},  {0x7FFF, 0}};
  for (auto [v, state] : ints) EXPECT_EQ(CVTQRFileAccess::RecorderState32(int32_t(v)), state) << v;
}

}  // namespace
