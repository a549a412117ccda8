// Every row the import writes, in every table of the index, for a set of files that starts new
// batches, joins stored ones (before, after and among their files), widens a batch's span, brings
// it a power failure and time changes, and books instruments: ids, batch links, latest files and
// the rows that hang on each file, in the order they were written. The expected text is what the
// import wrote when each file's row was written first and linked to its batch afterwards: the
// order of the writes may change, the rows not. Random batch GUIDs read as "new-N", the storage's
// folder as "<folder>". VT_PRINT_TABLE=1 prints what this build writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>

#include "ImportTestSupport.h"

namespace {

using store_test::ImportFixture;

class ImportIndexRowsTest : public ImportFixture {
 protected:
  std::string DumpIndex(const std::string& results);
};

struct Step {
  const char* name;
  uint32_t recording = 0;
  int64_t start = 0;
  int records = 10;
  int startFactor = 2;
  int stopFactor = 2;
  int timeChanges = 0;
  bool rich = false;  // messages, alarms, batch texts and comments, a second group
  const char* serial = "S5T812345";
  int kind = 1;
  int channels = 3;
};

// A file of the step: a sized file, with the sample's kinds of rows when it is rich.
recgen::NewerFile Model(const Step& s) {
  recgen::SizedOptions o;
  o.guid.data1 = 0x7000 + s.recording;
  o.startDataNo = s.start;
  o.records = s.records;
  o.startSeconds = 1700000000 + s.start;
  o.startFactor = s.startFactor;
  o.stopFactor = s.stopFactor;
  o.serial = s.serial;
  o.channels = s.channels;
  recgen::NewerFile m = recgen::SizedNewerFile(o, s.kind);
  // Each time change sets the clock an hour back, at every second record from the third on.
  m.timeChangeCount = uint32_t(s.timeChanges);
  for (int i = 0, back = 0; i < int(m.records.size()); ++i) {
    if (i >= 2 && i % 2 == 0 && back < s.timeChanges) ++back;
    m.records[std::size_t(i)].time = recgen::NewerTime::At(int32_t(o.startSeconds + i - 3600 * back), 0);
  }
  m.batch.startUser = std::string("start-") + s.name;
  m.batch.stopUser = std::string("stop-") + s.name;
  if (!s.rich) return m;
  recgen::NewerGroup second;
  second.number = 4;
  second.name = "Second";
  second.places[0] = m.channels[2].number;
  second.places[1] = m.channels[0].number;
  m.groups.push_back(second);
  recgen::NewerMessage a;
  a.serial = 21;
  a.inputTime = recgen::NewerTime::At(int32_t(o.startSeconds + 2), 5);
  a.dataNo = s.start + 2;
  a.groupMask = 0x3;
  a.number = 3;
  a.text = "Valve opened";
  a.user = "operator";
  recgen::NewerMessage all = a;
  all.serial = 22;
  all.dataNo = s.start + 5;
  all.groupMask = 0xFFFF;
  all.text = "All groups";
  all.number = 4;
  m.messages = {a, all};
  recgen::NewerBatch& b = m.batch;
  b.hasBatchInfo = 1;
  b.lotDigits = 4;
  b.lotNumber = 42;
  b.batchNumber = "BATCH-9";
  b.texts[0] = {"Product", "Jam"};
  b.texts[2] = {"Shift", "Night"};
  b.comments[0] = {recgen::NewerTime::At(int32_t(o.startSeconds + 1), 125), "carol", "Started warm"};
  b.comments[1] = {recgen::NewerTime::At(int32_t(o.startSeconds + 3), 0), "dave", "Checked"};
  auto alarm = [&](int channel, int64_t offset, uint16_t action, uint16_t mask, int16_t type) {
    recgen::NewerAlarm x;
    x.channel = int16_t(channel);
    x.dataNo = s.start + offset;
    x.action = action;
    x.levelMask = mask;
    x.type = type;
    x.time = recgen::NewerTime::At(int32_t(o.startSeconds + offset), 0);
    return x;
  };
  m.alarms = {alarm(m.channels[0].number, 1, 1, 1, 1), alarm(m.channels[0].number, 4, 2, 1, 1),
              alarm(m.channels[2].number, 6, 1, 4, 3), alarm(-1, 7, 1, 15, -1)};
  return m;
}

constexpr const char kExpected[] = R"(
A1.DAE 0 FILES/S5T812345/2023/11/A1.DAE
A2.DAE 0 FILES/S5T812345/2023/11/A2.DAE
A0.DAE 0 FILES/S5T812345/2023/11/A0.DAE
A3.DAE 0 FILES/S5T812345/2023/11/A3.DAE
A4.DAE 0 FILES/S5T812345/2023/11/A4.DAE
A5.DAE 0 FILES/S5T812345/2023/11/A5.DAE
A6.DAE 0 FILES/S5T812345/2023/11/A6.DAE
A7.DAE 0 FILES/S5T812345/2023/11/A7.DAE
A8.DAE 0 FILES/S5T812345/2023/11/A8.DAE
A2again.DAE 28 FILES/S5T812345/2023/11/A2.DAE
B1.DAD 0 FILES/OTHER/2023/11/B1.DAD
B2.DAD 0 FILES/OTHER/2023/11/B2.DAD
B3.DAD 0 FILES/OTHER/2023/11/B3.DAD
B4.DAD 0 FILES/OTHER/2023/11/B4.DAD
C1.DAE 0 FILES/S5T812345/2023/11/C1.DAE
C2.DAE 0 FILES/S5T812345/2023/11/C2.DAE
D1.DAE 0 FILES/S5T812345/2023/11/D1.DAE
-- alarm
S5T812345|1|1|133444737020000000|1|1|1|1
S5T812345|1|1|133444737050000000|1|1|2|1
S5T812345|1|1|133444737070000000|3|3|1|3
S5T812345|1|1|133444737080000000|-1|-1|1|-1
S5T812345|1|3|133444736920000000|1|1|1|1
S5T812345|1|3|133444736950000000|1|1|2|1
S5T812345|1|3|133444736970000000|3|3|1|3
S5T812345|1|3|133444736980000000|-1|-1|1|-1
S5T812345|2|6|133444737060000000|1|1|1|1
S5T812345|2|6|133444737090000000|1|1|2|1
S5T812345|2|6|133444737110000000|3|3|1|3
S5T812345|2|6|133444737120000000|-1|-1|1|-1
OTHER|3|10|133444736020000000|1|1|1|1
OTHER|3|10|133444736050000000|1|1|2|1
OTHER|3|10|133444736070000000|3|3|1|3
OTHER|3|10|133444736080000000|-1|-1|1|-1
S5T812345|5|15|133444740910000000|1|1|1|1
S5T812345|5|15|133444740940000000|1|1|2|1
S5T812345|5|15|133444740960000000|3|3|1|3
S5T812345|5|15|133444740970000000|-1|-1|1|-1
-- batch_comment
1|1|133444737021250000|carol|Started warm
1|2|133444737040000000|dave|Checked
3|1|133444736921250000|carol|Started warm
3|2|133444736940000000|dave|Checked
6|1|133444737061250000|carol|Started warm
6|2|133444737080000000|dave|Checked
10|1|133444736021250000|carol|Started warm
10|2|133444736040000000|dave|Checked
15|1|133444740911250000|carol|Started warm
15|2|133444740930000000|dave|Checked
-- batch_text
1|1|0|Product|Jam
1|2|0|Shift|Night
2|1|0|Product|Jam
2|2|0|Shift|Night
3|1|0|Product|Jam
3|2|0|Shift|Night
-- continuous_data_info
1|00007001-9ABC-DEF0-0102-030405060708|S5T812345|133444628870000000|133444737420000000|start-A6.DAE|stop-A6.DAE|0|1|6|BATCH-9|0042|0|7|00007001-9ABC-DEF0-0102-030405060708
2|new-1|S5T812345|133444737050000000|133444737600000000|start-A7.DAE|stop-A7.DAE|0|0|0|BATCH-9|0042|0|8|00007001-9ABC-DEF0-0102-030405060708
3|00007002-9ABC-DEF0-0102-030405060708|OTHER|133444736010000000|133444736400000000|start-B4.DAD|stop-B4.DAD|1|1|0|BATCH-9|0042|0|13|00007002-9ABC-DEF0-0102-030405060708
4|new-2|OTHER|133444736210000000|133444736300000000|start-B3.DAD|stop-B3.DAD|1|0|0|||0|12|00007002-9ABC-DEF0-0102-030405060708
5|00007003-9ABC-DEF0-0102-030405060708|S5T812345|133444705020000000|133444741010000000|start-C1.DAE|stop-C1.DAE|0|1|1|||0|14|00007003-9ABC-DEF0-0102-030405060708
6|00007004-9ABC-DEF0-0102-030405060708|S5T812345|133444736010000000|133444736100000000|start-D1.DAE|stop-D1.DAE|0|0|0|||0|16|00007004-9ABC-DEF0-0102-030405060708
-- display_channel
1|1|1
1|1|2
1|1|3
1|4|3
1|4|1
2|1|1
2|1|2
2|1|3
3|1|1
3|1|2
3|1|3
3|4|3
3|4|1
4|1|1
4|1|2
4|1|3
5|1|1
5|1|2
5|1|3
6|1|1
6|1|2
6|1|3
6|4|3
6|4|1
7|1|1
7|1|2
7|1|3
8|1|1
8|1|2
8|1|3
9|1|1
9|1|2
9|1|3
10|1|1
10|1|2
10|1|3
10|4|3
10|4|1
11|1|1
11|1|2
11|1|3
12|1|1
12|1|2
12|1|3
13|1|1
13|1|2
13|1|3
14|1|1
14|1|2
14|1|3
15|1|1
15|1|2
15|1|3
15|4|3
15|4|1
16|1|1
16|1|2
16|1|3
16|1|4
16|1|5
16|1|6
16|1|7
16|1|8
16|1|9
16|1|10
16|1|11
16|1|12
16|1|13
16|1|14
16|1|15
16|1|16
-- display_group
1|1|Group 1
1|4|Second
2|1|Group 1
3|1|Group 1
3|4|Second
4|1|Group 1
5|1|Group 1
6|1|Group 1
6|4|Second
7|1|Group 1
8|1|Group 1
9|1|Group 1
10|1|Group 1
10|4|Second
11|1|Group 1
12|1|Group 1
13|1|Group 1
14|1|Group 1
15|1|Group 1
15|4|Second
16|1|Group 1
-- file
S5T812345|1|1|A1.DAE|FILES/S5T812345/2023/11/A1.DAE|Sized|0|2|2|133444737010000000|133444737100000000|133444736010000000|101|110|1|1|0
S5T812345|1|2|A2.DAE|FILES/S5T812345/2023/11/A2.DAE|Sized|0|2|2|133444737110000000|133444737200000000|133444736010000000|111|120|1|1|0
S5T812345|1|3|A0.DAE|FILES/S5T812345/2023/11/A0.DAE|Sized|0|2|2|133444736910000000|133444737000000000|133444736010000000|91|100|1|1|0
S5T812345|1|4|A3.DAE|FILES/S5T812345/2023/11/A3.DAE|Sized|1|2|3|133444737210000000|133444737300000000|133444736010000000|121|130|1|1|0
S5T812345|1|5|A4.DAE|FILES/S5T812345/2023/11/A4.DAE|Sized|1|3|2|133444665350000000|133444737320000000|133444736010000000|131|140|1|1|2
S5T812345|2|6|A5.DAE|FILES/S5T812345/2023/11/A5.DAE|Sized|0|2|2|133444737050000000|133444737070000000|133444736010000000|105|107|1|1|0
S5T812345|1|7|A6.DAE|FILES/S5T812345/2023/11/A6.DAE|Sized|0|2|1|133444701430000000|133444737420000000|133444736010000000|141|150|1|1|1
S5T812345|2|8|A7.DAE|FILES/S5T812345/2023/11/A7.DAE|Sized|0|2|2|133444737510000000|133444737600000000|133444736010000000|151|160|1|1|0
S5T812345|1|9|A8.DAE|FILES/S5T812345/2023/11/A8.DAE|Sized|1|2|3|133444628870000000|133444736820000000|133444736010000000|81|90|1|1|3
OTHER|3|10|B1.DAD|FILES/OTHER/2023/11/B1.DAD|Sized|0|2|2|133444736010000000|133444736100000000|133444736010000000|1|10|1|1|0
OTHER|3|11|B2.DAD|FILES/OTHER/2023/11/B2.DAD|Sized|0|2|2|133444736110000000|133444736200000000|133444736010000000|11|20|1|1|0
OTHER|4|12|B3.DAD|FILES/OTHER/2023/11/B3.DAD|Sized|0|1|1|133444736210000000|133444736300000000|133444736010000000|21|30|1|1|0
OTHER|3|13|B4.DAD|FILES/OTHER/2023/11/B4.DAD|Sized|1|3|2|133444736310000000|133444736400000000|133444736010000000|31|40|1|1|0
S5T812345|5|14|C1.DAE|FILES/S5T812345/2023/11/C1.DAE|Sized|1|3|3|133444705020000000|133444741010000000|133444736010000000|500|509|1|1|1
S5T812345|5|15|C2.DAE|FILES/S5T812345/2023/11/C2.DAE|Sized|0|2|2|133444740900000000|133444740990000000|133444736010000000|490|499|1|1|0
S5T812345|6|16|D1.DAE|FILES/S5T812345/2023/11/D1.DAE|Sized|0|2|2|133444736010000000|133444736100000000|133444736010000000|1|10|1|1|0
-- instrument
S5T812345|QR4100||S5T812345_QR4100
OTHER|QR4100||OTHER_QR4100
-- message
S5T812345|1|1|1|133444737030050000|103|133444737030000000|3|21|operator|Valve opened|ALL
S5T812345|1|1|2|133444737030050000|106|133444737060000000|4|22|operator|All groups|ALL
S5T812345|1|3|3|133444736930050000|93|133444736930000000|3|21|operator|Valve opened|ALL
S5T812345|1|3|4|133444736930050000|96|133444736960000000|4|22|operator|All groups|ALL
S5T812345|2|6|5|133444737070050000|107|133444737070000000|3|21|operator|Valve opened|ALL
S5T812345|2|6|6|133444737070050000|110|133444737100000000|4|22|operator|All groups|ALL
OTHER|3|10|7|133444736030050000|3|133444736030000000|3|21|operator|Valve opened|ALL
OTHER|3|10|8|133444736030050000|6|133444736060000000|4|22|operator|All groups|ALL
S5T812345|5|15|9|133444740920050000|492|133444740920000000|3|21|operator|Valve opened|ALL
S5T812345|5|15|10|133444740920050000|495|133444740950000000|4|22|operator|All groups|ALL
-- message_write_group
1|1|-1
1|2|-1
3|3|-1
3|4|-1
6|5|-1
6|6|-1
10|7|-1
10|8|-1
15|9|-1
15|10|-1
-- sqlite_sequence
file|16
continuous_data_info|6
message|10
-- tag
1|1|CH001|1000||TAG1|V
1|2|CH002|1000||TAG2|V
1|3|CH003|1000||TAG3|V
2|1|CH001|1000||TAG1|V
2|2|CH002|1000||TAG2|V
2|3|CH003|1000||TAG3|V
3|1|CH001|1000||TAG1|V
3|2|CH002|1000||TAG2|V
3|3|CH003|1000||TAG3|V
4|1|CH001|1000||TAG1|V
4|2|CH002|1000||TAG2|V
4|3|CH003|1000||TAG3|V
5|1|CH001|1000||TAG1|V
5|2|CH002|1000||TAG2|V
5|3|CH003|1000||TAG3|V
6|1|CH001|1000||TAG1|V
6|2|CH002|1000||TAG2|V
6|3|CH003|1000||TAG3|V
7|1|CH001|1000||TAG1|V
7|2|CH002|1000||TAG2|V
7|3|CH003|1000||TAG3|V
8|1|CH001|1000||TAG1|V
8|2|CH002|1000||TAG2|V
8|3|CH003|1000||TAG3|V
9|1|CH001|1000||TAG1|V
9|2|CH002|1000||TAG2|V
9|3|CH003|1000||TAG3|V
10|1|CH001|1000||TAG1|V
10|2|CH002|1000||TAG2|V
10|3|CH003|1000||TAG3|V
11|1|CH001|1000||TAG1|V
11|2|CH002|1000||TAG2|V
11|3|CH003|1000||TAG3|V
12|1|CH001|1000||TAG1|V
12|2|CH002|1000||TAG2|V
12|3|CH003|1000||TAG3|V
13|1|CH001|1000||TAG1|V
13|2|CH002|1000||TAG2|V
13|3|CH003|1000||TAG3|V
14|1|CH001|1000||TAG1|V
14|2|CH002|1000||TAG2|V
14|3|CH003|1000||TAG3|V
15|1|CH001|1000||TAG1|V
15|2|CH002|1000||TAG2|V
15|3|CH003|1000||TAG3|V
16|1|CH001|1000||TAG1|V
16|2|CH002|1000||TAG2|V
16|3|CH003|1000||TAG3|V
16|4|CH004|1000||TAG4|V
16|5|CH005|1000||TAG5|V
16|6|CH006|1000||TAG6|V
16|7|CH007|1000||TAG7|V
16|8|CH008|1000||TAG8|V
16|9|CH009|1000||TAG9|V
16|10|CH010|1000||TAG10|V
16|11|CH011|1000||TAG11|V
16|12|CH012|1000||TAG12|V
16|13|CH013|1000||TAG13|V
16|14|CH014|1000||TAG14|V
16|15|CH015|1000||TAG15|V
16|16|CH016|1000||TAG16|V
16|17|CH017|1000||TAG17|V
16|18|CH018|1000||TAG18|V
16|19|CH019|1000||TAG19|V
16|20|CH020|1000||TAG20|V
16|21|CH021|1000||TAG21|V
-- trash
)";

// The rows of every table the import writes, in the order they were written (rowid order), the
// GUIDs the import made numbered in their order of appearance.
std::string ImportIndexRowsTest::DumpIndex(const std::string& results) {
  std::string dump = results;
  // Our table of verdicts holds the copies' stamps (inode, change time), which differ from run to run.
  const std::string tables = Query(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT IN ('database_info', 'vt_file_verdict') "
      "ORDER BY name;");
  for (std::size_t at = 0; at < tables.size();) {
    const std::size_t end = tables.find('\n', at);
    const std::string table = tables.substr(at, end - at);
    at = end + 1;
    dump += "-- " + table + "\n" + Query("SELECT * FROM \"" + table + "\" ORDER BY rowid;");
  }
  for (std::size_t at; (at = dump.find(folder_)) != std::string::npos;)
    dump.replace(at, folder_.size(), "<folder>");
  // The recordings' own GUIDs end in the generator's bytes; a batch's new GUID does not.
  const std::regex guid(
      "\\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}?");
  std::map<std::string, std::string> named;
  std::string out;
  auto last = dump.cbegin();
  for (std::sregex_iterator it(dump.begin(), dump.end(), guid), stop; it != stop; ++it) {
    const std::string found = it->str();
    out.append(last, dump.cbegin() + it->position());
    last = dump.cbegin() + it->position() + it->length();
    if (found.find("-DEF0-0102-030405060708") != std::string::npos ||
        found.find("-def0-0102-030405060708") != std::string::npos) {
      out += found;
      continue;
    }
    auto [entry, added] = named.emplace(found, "new-" + std::to_string(named.size() + 1));
    out += entry->second;
  }
  out.append(last, dump.cend());
  return out;
}

TEST_F(ImportIndexRowsTest, EveryTableHoldsTheRowsItHeldWhenTheFileRowWasLinkedAfterwards) {
  const Step steps[] = {
      // A: a new batch, rich; files after it, before it, with a power failure at its end and at
      // its start, with time changes; one inside it (a new batch, which a later file joins);
      // one stopped by hand, after which nothing joins the first batch.
      {.name = "A1.DAE", .recording = 1, .start = 101, .rich = true},
      {.name = "A2.DAE", .recording = 1, .start = 111},
      {.name = "A0.DAE", .recording = 1, .start = 91, .rich = true},
      {.name = "A3.DAE", .recording = 1, .start = 121, .stopFactor = 3},
      {.name = "A4.DAE", .recording = 1, .start = 131, .startFactor = 3, .timeChanges = 2},
      {.name = "A5.DAE", .recording = 1, .start = 105, .records = 3, .rich = true},
      {.name = "A6.DAE", .recording = 1, .start = 141, .stopFactor = 1, .timeChanges = 1},
      {.name = "A7.DAE", .recording = 1, .start = 151},
      {.name = "A8.DAE", .recording = 1, .start = 81, .stopFactor = 3, .timeChanges = 3},
      // The same data again, stored already.
      {.name = "A2again.DAE", .recording = 1, .start = 111},
      // B: another instrument and kind; a file started and stopped by hand is a batch alone.
      {.name = "B1.DAD", .recording = 2, .start = 1, .rich = true, .serial = "OTHER", .kind = 2},
      {.name = "B2.DAD", .recording = 2, .start = 11, .serial = "OTHER", .kind = 2},
      {.name = "B3.DAD",
       .recording = 2,
       .start = 21,
       .startFactor = 1,
       .stopFactor = 1,
       .serial = "OTHER",
       .kind = 2},
      {.name = "B4.DAD", .recording = 2, .start = 31, .startFactor = 3, .serial = "OTHER", .kind = 2},
      // C: a recording that starts with a power failure and time changes.
      {.name = "C1.DAE", .recording = 3, .start = 500, .startFactor = 3, .stopFactor = 3, .timeChanges = 1},
      {.name = "C2.DAE", .recording = 3, .start = 490, .rich = true},
      // D: many channels, in a group of sixteen.
      {.name = "D1.DAE", .recording = 4, .start = 1, .channels = 21},
  };
  std::string results;
  for (const Step& step : steps) {
    std::string copy;
    const int rc = Import(Source(step.name, Model(step)), &copy);
    results += std::string(step.name) + " " + std::to_string(rc) + " " + copy + "\n";
  }
  const std::string actual = DumpIndex(results);
  const char* print = std::getenv("VT_PRINT_TABLE");
  if (print && *print == '1') std::printf("%s", actual.c_str());
  EXPECT_EQ(actual, kExpected + 1);
}

}  // namespace
