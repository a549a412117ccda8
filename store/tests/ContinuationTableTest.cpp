// The continuation cases of the import as one table: a sequence of imports (and moves to the
// deleted data) into one storage, and what the index holds afterwards: the result and copy path of
// every import, every file's id, path and batch, and every batch's GUID choice, span, latest file
// and users. The expected text is what the import answered before its queries used indexes (the
// table was run on that code first): how the questions are answered may change, the answers not.
// VT_PRINT_TABLE=1 prints what this build answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ImportTestSupport.h"

namespace {

using store_test::ImportFixture;

class ContinuationTableTest : public ImportFixture {
 protected:
  std::string RunSteps(bool grouped);
};

struct Step {
  const char* name;  // the source file's name; "-" moves the named earlier copy to the deleted data
  uint32_t recording = 0;
  int64_t start = 0;
  int records = 0;
  int startFactor = 2;
  int stopFactor = 2;
  int64_t memStart = 1;
  const char* serial = "S5T812345";
  int channels = 4;
  int kind = 1;
};

// The expected answers (the code before the indexed queries).
constexpr const char kExpected[] = R"(A1.DAE 0 FILES/S5T812345/2023/11/A1.DAE
A2.DAE 0 FILES/S5T812345/2023/11/A2.DAE
A3.DAE 0 FILES/S5T812345/2023/11/A3.DAE
A4.DAE 0 FILES/S5T812345/2023/11/A4.DAE
A2.DAE 28 FILES/S5T812345/2023/11/A2.DAE
A2b.DAE 28 FILES/S5T812345/2023/11/A2.DAE
B5.DAE 0 FILES/S5T812345/2023/11/B5.DAE
B4.DAE 0 FILES/S5T812345/2023/11/B4.DAE
B3.DAE 0 FILES/S5T812345/2023/11/B3.DAE
B1.DAE 0 FILES/S5T812345/2023/11/B1.DAE
B2.DAE 0 FILES/S5T812345/2023/11/B2.DAE
B2x.DAE 0 FILES/S5T812345/2023/11/B2x.DAE
C1.DAE 0 FILES/S5T812345/2023/11/C1.DAE
C2.DAE 0 FILES/S5T812345/2023/11/C2.DAE
C3.DAE 0 FILES/S5T812345/2023/11/C3.DAE
C4.DAE 0 FILES/S5T812345/2023/11/C4.DAE
C5.DAE 0 FILES/S5T812345/2023/11/C5.DAE
C6.DAE 0 FILES/S5T812345/2023/11/C6.DAE
D1.DAE 0 FILES/S5T812345/2023/11/D1.DAE
D2.DAE 0 FILES/S5T812345/2023/11/D2.DAE
D3.DAE 0 FILES/S5T812345/2023/11/D3.DAE
D4.DAE 0 FILES/S5T812345/2023/11/D4.DAE
E1.DAE 0 FILES/S5T812345/2023/11/E1.DAE
E2.DAE 0 FILES/S5T812345/2023/11/E2.DAE
E3.DAE 0 FILES/S5T812345/2023/11/E3.DAE
E4.DAE 0 FILES/S5T812345/2023/11/E4.DAE
F1.DAE 0 FILES/OTHER/2023/11/F1.DAE
F2.DAE 0 FILES/S5T812345/2023/11/F2.DAE
F3.DAE 0 FILES/S5T812345/2023/11/F3.DAE
F4.DAD 0 FILES/S5T812345/2023/11/F4.DAD
F5.DAE 0 FILES/S5T812345/2023/11/F5.DAE
F6.DAE 0 FILES/S5T812345/2023/11/F6.DAE
F7.DAE 0 FILES/S5T812345/2023/11/F7.DAE
F8.DAE 0 FILES/S5T812345/2023/11/F8.DAE
G1.DAE 0 FILES/S5T812345/2023/11/G1.DAE
G2.DAE 0 FILES/S5T812345/2023/11/G2.DAE
G3.DAE 0 FILES/S5T812345/2023/11/G3.DAE
G4.DAE 0 FILES/S5T812345/2023/11/G4.DAE
G5.DAE 0 FILES/S5T812345/2023/11/G5.DAE
G6.DAE 0 FILES/S5T812345/2023/11/G6.DAE
H1.DAE 0 FILES/S5T812345/2023/11/H1.DAE
H2.DAE 0 FILES/S5T812345/2023/11/H2.DAE
H3.DAE 0 FILES/S5T812345/2023/11/H3.DAE
H4.DAE 0 FILES/S5T812345/2023/11/H4.DAE
J1.DAE 0 FILES/S5T812345/2023/11/J1.DAE
J2.DAE 0 FILES/S5T812345/2023/11/J2.DAE
J3.DAE 0 FILES/S5T812345/2023/11/J3.DAE
J4.DAE 0 FILES/S5T812345/2023/11/J4.DAE
J5.DAE 0 FILES/S5T812345/2023/11/J5.DAE
K1.DAE 0 FILES/S5T812345/2023/11/K1.DAE
K2.DAE 0 FILES/S5T812345/2023/11/K2.DAE
- K2.DAE 0
K2.DAE 29 TRASH/S5T812345/2023/11/K2.DAE
K3.DAE 0 FILES/S5T812345/2023/11/K3.DAE
K2y.DAE 29 TRASH/S5T812345/2023/11/K2.DAE
A1.DAE 28 FILES/S5T812345/2023/11/A1.DAE
L1.DAE 0 FILES/S5T812345/2023/11/L1.DAE
L1.DAE 0 FILES/S5T812345/2023/11/L1-VT-1.DAE
-- files
1|A1.DAE|FILES/S5T812345/2023/11/A1.DAE|1|1
2|A2.DAE|FILES/S5T812345/2023/11/A2.DAE|1|1
3|A3.DAE|FILES/S5T812345/2023/11/A3.DAE|1|1
4|A4.DAE|FILES/S5T812345/2023/11/A4.DAE|1|1
5|B5.DAE|FILES/S5T812345/2023/11/B5.DAE|2|1
6|B4.DAE|FILES/S5T812345/2023/11/B4.DAE|2|1
7|B3.DAE|FILES/S5T812345/2023/11/B3.DAE|2|1
8|B1.DAE|FILES/S5T812345/2023/11/B1.DAE|2|1
9|B2.DAE|FILES/S5T812345/2023/11/B2.DAE|2|1
10|B2x.DAE|FILES/S5T812345/2023/11/B2x.DAE|3|0
11|C1.DAE|FILES/S5T812345/2023/11/C1.DAE|4|1
12|C2.DAE|FILES/S5T812345/2023/11/C2.DAE|4|1
13|C3.DAE|FILES/S5T812345/2023/11/C3.DAE|5|0
14|C4.DAE|FILES/S5T812345/2023/11/C4.DAE|5|0
15|C5.DAE|FILES/S5T812345/2023/11/C5.DAE|5|0
16|C6.DAE|FILES/S5T812345/2023/11/C6.DAE|4|1
17|D1.DAE|FILES/S5T812345/2023/11/D1.DAE|6|1
18|D2.DAE|FILES/S5T812345/2023/11/D2.DAE|6|1
19|D3.DAE|FILES/S5T812345/2023/11/D3.DAE|6|1
20|D4.DAE|FILES/S5T812345/2023/11/D4.DAE|7|0
21|E1.DAE|FILES/S5T812345/2023/11/E1.DAE|8|1
22|E2.DAE|FILES/S5T812345/2023/11/E2.DAE|8|1
23|E3.DAE|FILES/S5T812345/2023/11/E3.DAE|8|1
24|E4.DAE|FILES/S5T812345/2023/11/E4.DAE|9|0
25|F1.DAE|FILES/OTHER/2023/11/F1.DAE|10|1
26|F2.DAE|FILES/S5T812345/2023/11/F2.DAE|11|0
27|F3.DAE|FILES/S5T812345/2023/11/F3.DAE|11|0
28|F4.DAD|FILES/S5T812345/2023/11/F4.DAD|12|0
29|F5.DAE|FILES/S5T812345/2023/11/F5.DAE|13|0
30|F6.DAE|FILES/S5T812345/2023/11/F6.DAE|14|0
31|F7.DAE|FILES/S5T812345/2023/11/F7.DAE|14|0
32|F8.DAE|FILES/S5T812345/2023/11/F8.DAE|15|0
33|G1.DAE|FILES/S5T812345/2023/11/G1.DAE|16|1
34|G2.DAE|FILES/S5T812345/2023/11/G2.DAE|16|1
35|G3.DAE|FILES/S5T812345/2023/11/G3.DAE|17|0
36|G4.DAE|FILES/S5T812345/2023/11/G4.DAE|16|1
37|G5.DAE|FILES/S5T812345/2023/11/G5.DAE|17|0
38|G6.DAE|FILES/S5T812345/2023/11/G6.DAE|18|0
39|H1.DAE|FILES/S5T812345/2023/11/H1.DAE|19|1
40|H2.DAE|FILES/S5T812345/2023/11/H2.DAE|19|1
41|H3.DAE|FILES/S5T812345/2023/11/H3.DAE|19|1
42|H4.DAE|FILES/S5T812345/2023/11/H4.DAE|19|1
43|J1.DAE|FILES/S5T812345/2023/11/J1.DAE|20|1
44|J2.DAE|FILES/S5T812345/2023/11/J2.DAE|20|1
45|J3.DAE|FILES/S5T812345/2023/11/J3.DAE|20|1
46|J4.DAE|FILES/S5T812345/2023/11/J4.DAE|21|0
47|J5.DAE|FILES/S5T812345/2023/11/J5.DAE|21|0
48|K1.DAE|FILES/S5T812345/2023/11/K1.DAE|22|1
50|K3.DAE|FILES/S5T812345/2023/11/K3.DAE|22|1
51|L1.DAE|FILES/S5T812345/2023/11/L1.DAE|23|1
52|L1.DAE|FILES/S5T812345/2023/11/L1-VT-1.DAE|23|1
-- batches
1|133444737010000000|133444737400000000|4|||0|0|00005001
2|133444737010000000|133444737500000000|5|||0|0|00005002
3|133444737150000000|133444737170000000|10|||0|0|00005002
4|133444736500000000|133444737590000000|16|||0|0|00005003
5|133444737150000000|133444737590000000|15|||0|0|00005003
6|133444737010000000|133444737300000000|19|||0|0|00005004
7|133444736910000000|133444737000000000|20|||0|0|00005004
8|133444736910000000|133444737200000000|23|||0|0|00005005
9|133444737210000000|133444737300000000|24|||0|0|00005005
10|133444737010000000|133444737100000000|25|||0|0|00005006
11|133444737110000000|133444737300000000|27|||0|0|00005006
12|133444737310000000|133444737400000000|28|||0|0|00005006
13|133444737410000000|133444737500000000|29|||0|0|00005006
14|133444737510000000|133444737700000000|31|||0|0|00005006
15|133444737710000000|133444737800000000|32|||0|0|00005006
16|133444736910000000|133444737200000000|34|||0|0|00005007
17|133444737210000000|133444737400000000|37|||0|0|00005007
18|133444736810000000|133444736850000000|38|||0|0|00005007
19|133444736400000000|133444737590000000|41|||0|0|00005008
20|133444736500000000|133444737100000000|43|||0|0|00005009
21|133444736400000000|133444736470000000|47|||0|0|00005009
22|133444737010000000|133444737300000000|50|||0|0|0000500A
23|133444737010000000|133444741100000000|52|||0|0|0000500B
-- distinct guids
23
)";

}  // namespace

// Runs the steps on the fixture's storage, alone or grouped, and tells what the index holds.
std::string ContinuationTableTest::RunSteps(bool grouped) {
  // One row a step: the fields not named keep the defaults of Step.
  const Step steps[] = {
      // A: files in recording order, then the same data again (also under another name).
      {"A1.DAE", 1, 101, 10},
      {"A2.DAE", 1, 111, 10},
      {"A3.DAE", 1, 121, 10},
      {"A4.DAE", 1, 131, 10},
      {"A2.DAE", 1, 111, 10},
      {"A2b.DAE", 1, 111, 10},
      // B: files in reverse order, then one out of order in the middle, then one overlapping.
      {"B5.DAE", 2, 141, 10},
      {"B4.DAE", 2, 131, 10},
      {"B3.DAE", 2, 121, 10},
      {"B1.DAE", 2, 101, 10},
      {"B2.DAE", 2, 111, 10},
      {"B2x.DAE", 2, 115, 3},
      // C: a file enclosing the batch's only file joins; then nested files: a file inside the
      // enclosing one only starts a new batch; one past both joins the first batch; one that
      // ends inside the enclosing file although past the inner one's end cannot join it.
      {"C1.DAE", 3, 101, 10},
      {"C2.DAE", 3, 50, 100},
      {"C3.DAE", 3, 115, 4},
      {"C4.DAE", 3, 120, 3},
      {"C5.DAE", 3, 140, 20},
      {"C6.DAE", 3, 150, 10},
      // D: first file started by hand (or trigger): nothing before it; then after it.
      {"D1.DAE", 4, 101, 10, 1, 2},
      {"D2.DAE", 4, 111, 10},
      {"D3.DAE", 4, 121, 10},
      {"D4.DAE", 4, 91, 10},
      // E: last file stopped by data count: nothing after it; before it joins.
      {"E1.DAE", 5, 101, 10},
      {"E2.DAE", 5, 91, 10},
      {"E3.DAE", 5, 111, 10, 2, 4},
      {"E4.DAE", 5, 121, 10},
      // F: candidates that differ: serial, kind, memory start, channels; manual/manual.
      {.name = "F1.DAE", .recording = 6, .start = 101, .records = 10, .serial = "OTHER"},
      {"F2.DAE", 6, 111, 10},
      {"F3.DAE", 6, 121, 10},
      {.name = "F4.DAD", .recording = 6, .start = 131, .records = 10, .kind = 2},
      {.name = "F5.DAE", .recording = 6, .start = 141, .records = 10, .memStart = 2},
      {.name = "F6.DAE", .recording = 6, .start = 151, .records = 10, .channels = 5},
      {.name = "F7.DAE", .recording = 6, .start = 161, .records = 10, .channels = 5},
      {"F8.DAE", 6, 171, 10, 1, 1},
      // G: the first candidate refuses, a later one takes the file; several batches of one GUID.
      {"G1.DAE", 7, 101, 10},
      {"G2.DAE", 7, 111, 10, 2, 1},
      {"G3.DAE", 7, 121, 10},
      {"G4.DAE", 7, 91, 10},
      {"G5.DAE", 7, 131, 10},
      {"G6.DAE", 7, 81, 5, 1, 1},
      // H: the last file by start number is not the one with the highest end: a later file is
      // tested against the former's stop factor (the enclosing file stopped by hand).
      {"H1.DAE", 8, 101, 10},
      {"H2.DAE", 8, 50, 100, 2, 1},
      {"H3.DAE", 8, 150, 10},
      {"H4.DAE", 8, 40, 5},
      // J: the first file by start number started by trigger after the batch's first file.
      {"J1.DAE", 9, 101, 10},
      {"J2.DAE", 9, 50, 40, 4, 2},
      {"J3.DAE", 9, 95, 3},
      {"J4.DAE", 9, 40, 5},
      {"J5.DAE", 9, 45, 3},
      // K: a stored file moved to the deleted data, then imported again, then its neighbours.
      {"K1.DAE", 10, 101, 10},
      {"K2.DAE", 10, 111, 10},
      {"-K2.DAE"},
      {"K2.DAE", 10, 111, 10},
      {"K3.DAE", 10, 121, 10},
      {"K2y.DAE", 10, 111, 10},
      // The stored test wins over the deleted data; a name taken gets a suffix.
      {"A1.DAE", 1, 101, 10},
      {"L1.DAE", 11, 101, 10},
      {"L1.DAE", 11, 501, 10},
  };
  std::string actual;
  // Grouped: the imports share groups, one before the move to the deleted data and one after.
  if (grouped) {
    EXPECT_EQ(storage_.BeginImportGroup(), STORE_OK);
  }
  for (const Step& step : steps) {
    std::string name = step.name;
    if (name[0] == '-') {
      // A move takes the storage's lock: the group before it ends (and commits, for the query).
      if (grouped) {
        EXPECT_EQ(storage_.EndImportGroup(), STORE_OK);
      }
      std::string relative;
      const std::string stored = Query("SELECT file_path FROM file WHERE file_name = '" + name.substr(1) +
                                       "' ORDER BY file_id LIMIT 1;");
      relative = stored.substr(0, stored.size() - 1);
      actual += "- " + name.substr(1) + " " + std::to_string(storage_.MoveFileToTrash(relative)) + "\n";
      if (grouped) {
        EXPECT_EQ(storage_.BeginImportGroup(), STORE_OK);
      }
      continue;
    }
    recgen::SizedOptions o;
    o.guid.data1 = 0x5000 + step.recording;
    o.startDataNo = step.start;
    o.records = step.records;
    o.startSeconds = 1700000000 + step.start;
    o.memStartDataNo = step.memStart;
    o.startFactor = step.startFactor;
    o.stopFactor = step.stopFactor;
    o.serial = step.serial;
    o.channels = step.channels;
    std::string copy;
    const int rc = Import(Newer(name, o, step.kind), &copy);
    actual += name + " " + std::to_string(rc) + " " + copy + "\n";
  }
  if (grouped) {
    EXPECT_EQ(storage_.EndImportGroup(), STORE_OK);
  }
  actual += "-- files\n";
  actual += Query(
      "SELECT f.file_id, f.file_name, f.file_path, f.cont_data_id, c.cont_data_guid = c.org_data_guid "
      "FROM file f JOIN continuous_data_info c ON c.cont_data_id = f.cont_data_id ORDER BY f.file_id;");
  actual += "-- batches\n";
  actual += Query(
      "SELECT cont_data_id, start_time, stop_time, latest_file_id, start_username, stop_username, "
      "power_failure, chng_time_cnt, substr(org_data_guid, 1, 8) FROM continuous_data_info ORDER BY "
      "cont_data_id;");
  actual += "-- distinct guids\n";
  actual += Query("SELECT COUNT(DISTINCT cont_data_guid) FROM continuous_data_info;");
  const char* print = std::getenv("VT_PRINT_TABLE");
  if (print && *print == '1') std::printf("%s", actual.c_str());
  return actual;
}

TEST_F(ContinuationTableTest, EveryCaseKeepsTheBatchGuidFileIdAndCopyPathItHadBefore) {
  EXPECT_EQ(RunSteps(false), kExpected);
}

// The same imports in groups: a file's questions see the rows of the group's earlier files as a
// file imported alone sees them committed (a later file joins a batch an earlier one made or
// widened), and a file refused in the middle of a group takes nothing of the others' with it.
TEST_F(ContinuationTableTest, TheSameImportsInGroupsGiveTheSameAnswers) {
  EXPECT_EQ(RunSteps(true), kExpected);
}
