// The catalogue list queries: statement texts, keyword escaping and splitting, every list kind
// with and without conditions and sort orders on a filled storage, the keyword searches resolved
// in the saved graphs and batch texts, and the row fetches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "CatalogueFixture.h"
#include "platform/base/FaultPoint.h"
#include "store/CatalogueQueries.h"
#include "testing/FaultPlan.h"
#include "testing/FaultSweep.h"

namespace {

using catalogue_test::PlantSeconds;
using catalogue_test::PlantTest;
using catalogue_test::Ticks;
using std::nullopt;
using Strings = std::vector<std::string>;

// Each case pins how one search text becomes LIKE keywords. Only the blank splits, so a tab stays
// inside a keyword. A double quote starts or ends a keyword even inside a word: "x\"y z\"w" gives
// x, "y z" and w. An unclosed quote runs to the end. Empty quotes and blank-only text give no
// keywords. Duplicates are kept. %, _ and backslash get a backslash in front, and an apostrophe is
// doubled for the SQL literal. Multi-byte UTF-8 text passes through unchanged.
TEST(EscapeLikePattern, SplitsAtBlanksAndQuotesAndEscapesForLike) {
  struct Case {
    std::string text;
    Strings keywords;
  } cases[] = {
      {"ab \"c d\"", {"ab", "c d"}},
      {"  a   b ", {"a", "b"}},
      {"x\"y z\"w", {"x", "y z", "w"}},
      {"\"open quote", {"open quote"}},
      {"a a", {"a", "a"}},
      {"a\tb", {"a\tb"}},  // only blanks separate
      {"", {}},
      {"   ", {}},
      {"\"\"", {}},
      {"50%_", {"50\\%\\_"}},
      {"it's", {"it''s"}},
      // A backslash is escaped too, so it matches itself and a trailing one cannot escape the
      // pattern's closing "%".
      {"C:\\DATA\\", {"C:\\\\DATA\\\\"}},
      {"\xC3\xA9t\xC3\xA9 50%", {"\xC3\xA9t\xC3\xA9", "50\\%"}},
  };
  // Streaming the input text names the failing case, since several cases expect the same empty
  // result.
  for (const Case& c : cases) EXPECT_EQ(EscapeLikePattern(c.text), c.keywords) << c.text;
}

// Each case gives the full argument list of BuildBaseListQuery and the exact statement text it
// must produce. A null sql means the call must refuse. The kinds map to the views in the expected
// texts, for example 2 to tag_list, 6 to file_list and 7 to batch_list. A time range on files and
// batches is an overlap test over both ends, while alarms, messages and graphs test one time
// column.
TEST(BuildBaseListQuery, StatementTexts) {
  struct Case {
    const char* what;
    int kind;
    std::optional<std::string> serial;
    int sort, direction;
    std::optional<int64_t> begin, end;
    int target;
    std::optional<std::string> text;
    int filter;
    bool matchAll;
    // The ESCAPE '\' clause appears in the expected texts only where the escaped keyword holds a
    // backslash, as in the "percent" and "backslash keyword" cases.
    const char* sql;  // null: refused
  } cases[] = {
      {"plain", 2, nullopt, 0, 0, nullopt, nullopt, 0, nullopt, 0, true, "SELECT * FROM tag_list ;"},
      {"file overlap", 6, nullopt, 0, 0, 100, 200, 0, nullopt, 0, true,
       "SELECT * FROM file_list WHERE ( 100 BETWEEN start_time AND end_time OR 200 BETWEEN start_time AND end_time OR start_time BETWEEN 100 AND 200 OR end_time BETWEEN 100 AND 200 ) ;"},
      {"batch overlap", 7, nullopt, 0, 0, -5, 7, 0, nullopt, 0, true,
       "SELECT * FROM batch_list WHERE ( -5 BETWEEN start_time AND stop_time OR 7 BETWEEN start_time AND stop_time OR start_time BETWEEN -5 AND 7 OR stop_time BETWEEN -5 AND 7 ) ;"},
      {"alarm example", 3, "12345", 18, 2, 100, 200, 0, nullopt, 3, true,
       "SELECT * FROM alarm_list WHERE inst_serial_no = '12345' AND ( alarm_time BETWEEN 100 AND 200 ) AND alarm_type = 7 ORDER BY alarm_time DESC ;"},
      {"messages in time", 5, nullopt, 0, 0, 1, 2, 0, nullopt, 0, true,
       "SELECT * FROM message_list WHERE ( message_time BETWEEN 1 AND 2 ) ;"},
      {"graphs in time", 9, "S", 0, 0, 1, 2, 0, nullopt, 0, true,
       "SELECT * FROM graph_table WHERE ( edit_time BETWEEN 1 AND 2 ) ;"},
      {"trash ignores the instrument", 8, "12345", 0, 0, nullopt, nullopt, 0, nullopt, 0, true,
       "SELECT * FROM trash ;"},
      {"conditions ignore the instrument", 10, "", 32, 1, nullopt, nullopt, 0, nullopt, 0, true,
       "SELECT * FROM condition ORDER BY name ASC ;"},
      {"empty serial still a condition", 1, "", 0, 0, nullopt, nullopt, 0, nullopt, 0, true,
       "SELECT * FROM instrument WHERE inst_serial_no = '' ;"},
      {"serial with an apostrophe", 2, "LT'7", 0, 0, nullopt, nullopt, 0, nullopt, 0, true,
       "SELECT * FROM tag_list WHERE inst_serial_no = 'LT''7' ;"},
      {"match all", 5, nullopt, 0, 0, nullopt, nullopt, 6, "ab \"c d\"", 0, true,
       "SELECT * FROM message_list WHERE message_text LIKE '%ab%' AND message_text LIKE '%c d%' ;"},
      {"match any", 5, nullopt, 0, 0, nullopt, nullopt, 6, "ab \"c d\"", 0, false,
       "SELECT * FROM message_list WHERE ( message_text LIKE 'ab' OR message_text LIKE 'c d' ) ;"},
      {"percent", 5, nullopt, 0, 0, nullopt, nullopt, 6, "50%", 0, true,
       "SELECT * FROM message_list WHERE message_text LIKE '%50\\%%' ESCAPE '\\' ;"},
      {"apostrophe keyword", 6, "S", 0, 0, nullopt, nullopt, 8, "O'Brien", 0, true,
       "SELECT * FROM file_list WHERE inst_serial_no = 'S' AND file_name LIKE '%O''Brien%' ;"},
      {"backslash keyword", 5, nullopt, 0, 0, nullopt, nullopt, 6, "C:\\DATA", 0, true,
       "SELECT * FROM message_list WHERE message_text LIKE '%C:\\\\DATA%' ESCAPE '\\' ;"},
      {"blanks only", 5, nullopt, 0, 0, nullopt, nullopt, 6, "   ", 0, true, "SELECT * FROM message_list ;"},
      {"no target", 5, nullopt, 0, 0, nullopt, nullopt, 0, "ab", 0, true, "SELECT * FROM message_list ;"},
      {"sort 6 by start", 7, nullopt, 6, 1, nullopt, nullopt, 0, nullopt, 0, true,
       "SELECT * FROM batch_list ORDER BY start_time ASC ;"},
      {"sort without direction", 7, nullopt, 27, 0, nullopt, nullopt, 0, nullopt, 0, true,
       "SELECT * FROM batch_list ;"},
      {"filter ignored off alarms", 2, nullopt, 0, 0, nullopt, nullopt, 0, nullopt, 9, true,
       "SELECT * FROM tag_list ;"},
      {"guid match", 7, nullopt, 0, 0, nullopt, nullopt, 14, "\"A-1\" \"B-2\"", 0, false,
       "SELECT * FROM batch_list WHERE ( cont_data_guid LIKE 'A-1' OR cont_data_guid LIKE 'B-2' ) ;"},
      {"unknown kind", 11, nullopt, 0, 0, nullopt, nullopt, 0, nullopt, 0, true, nullptr},
      {"kind 0", 0, nullopt, 0, 0, nullopt, nullopt, 0, nullopt, 0, true, nullptr},
      {"begin alone", 2, nullopt, 0, 0, 100, nullopt, 0, nullopt, 0, true, nullptr},
      {"end alone", 2, nullopt, 0, 0, nullopt, 100, 0, nullopt, 0, true, nullptr},
      {"range on trash", 8, nullopt, 0, 0, 1, 2, 0, nullopt, 0, true, nullptr},
      {"range on conditions", 10, nullopt, 0, 0, 1, 2, 0, nullopt, 0, true, nullptr},
      {"range on instruments", 1, nullopt, 0, 0, 1, 2, 0, nullopt, 0, true, nullptr},
      {"sort 27", 2, nullopt, 27, 1, nullopt, nullopt, 0, nullopt, 0, true, nullptr},
      {"sort 34", 2, nullopt, 34, 2, nullopt, nullopt, 0, nullopt, 0, true, nullptr},
      {"filter 9", 3, nullopt, 0, 0, nullopt, nullopt, 0, nullopt, 9, true, nullptr},
      {"target resolved elsewhere", 9, nullopt, 0, 0, nullopt, nullopt, 9, "x", 0, true, nullptr},
      {"target 13 on the builder", 7, nullopt, 0, 0, nullopt, nullopt, 13, "x", 0, true, nullptr},
      {"target 15", 2, nullopt, 0, 0, nullopt, nullopt, 15, "x", 0, true, nullptr},
  };
  // Refused cases cover unknown kinds, a range with one bound, a range on a kind without times,
  // and sorts, filters or targets the kind does not have.
  for (const Case& c : cases) {
    // The sentinel shows that a refusal leaves the caller's string as it was, rather than half
    // written or cleared.
    std::string sql = "untouched";
    bool ok = BuildBaseListQuery(&sql, c.kind, c.serial, c.sort, c.direction, c.begin, c.end, c.target,
                                 c.text, c.filter, c.matchAll);
    if (c.sql) {
      EXPECT_TRUE(ok) << c.what;
      EXPECT_EQ(sql, c.sql) << c.what;
    } else {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_EQ(sql, "untouched") << c.what;
    }
  }
  // A null output pointer is refused even with arguments that build the "plain" statement above.
  EXPECT_FALSE(BuildBaseListQuery(nullptr, 2, nullopt, 0, 0, nullopt, nullopt, 0, nullopt, 0, true));
}

// The fixture runs list queries on the filled storage that PlantTest provides, through sources_,
// and reduces each fetched row to one key column so that whole lists compare as string vectors.
class CatalogueQueriesTest : public PlantTest {
 protected:
  struct Query {
    // Each parameter defaults to the "no condition" value, so a case can name only a prefix such
    // as {2, "QR1001"}. The fields line up with OpenListQuery's parameters after the cursor.
    Query(int kind, std::optional<std::string> serial = nullopt, int sort = 0, int direction = 0,
          std::optional<int64_t> begin = nullopt, std::optional<int64_t> end = nullopt, int target = 0,
          std::optional<std::string> text = nullopt, int filter = 0)
        : kind(kind),
          serial(std::move(serial)),
          sort(sort),
          direction(direction),
          begin(begin),
          end(end),
          target(target),
          text(std::move(text)),
          filter(filter) {}
    int kind;
    std::optional<std::string> serial;
    int sort, direction;
    // Plant seconds. Rows converts them with Ticks before the query, so cases can use numbers like
    // 950 and 1000.
    std::optional<int64_t> begin, end;
    int target;
    std::optional<std::string> text;
    int filter;
  };

  // The next row of a list of that kind through its own fetch; key is one column that tells the
  // row (the first for instruments).
  bool FetchOne(int kind, CatalogueCursor& cursor, std::string& key) {
    // Every fetch fills the one shared record that GetCatalogueRow returns, so the key is read
    // from it right after the fetch and before the next fetch overwrites it.
    const CatalogueRow& r = GetCatalogueRow();
    // Holders for the out-parameters that the fetches require. Their values are not compared here.
    int a = 0, b = 0, c = 0, d = 0;
    bool got = false;
    switch (kind) {
      case LIST_INSTRUMENTS: {
        // Instruments have no fetch of their own, so this steps the cursor directly and reads
        // column 0. Resetting on the end or on a failure leaves the cursor null, which Rows checks
        // in the same way as for the fetches that free it themselves.
        got = cursor && cursor->Fetch() == STORE_ROW && cursor->GetText(0, key) == STORE_OK;
        if (!got) cursor.reset();
        break;
      }
      case LIST_TAGS:
        // The comma operator assigns the key even when the fetch fails. The caller stops on false
        // and never uses that key.
        got = FetchTagListRow(cursor, a, b), key = r.tagName;
        break;
      case LIST_ALARMS:
        // An alarm is told apart by its time: a row stored at Ticks(2200) gives the key "2200".
        got = FetchAlarmListRow(cursor, a, b, c, d), key = std::to_string(PlantSeconds(r.alarmTime));
        break;
      case LIST_DISPLAY_GROUPS:
        got = FetchDisplayGroupListRow(cursor, a, b, c), key = r.groupName;
        break;
      case LIST_MESSAGES:
        got = FetchMessageListRow(cursor, a), key = r.messageText;
        break;
      case LIST_FILES:
        got = FetchFileListRow(cursor, a, b), key = r.fileName;
        break;
      case LIST_BATCHES:
        // Only the first character of the GUID is kept. "B0000000-0000-..." gives "B", which is
        // how the batch cases name their rows.
        got = FetchBatchListRow(cursor, a, b, c), key = r.batchGuid.substr(0, 1);
        break;
      case LIST_TRASH:
        got = FetchTrashRow(cursor), key = r.fileName;
        break;
      case LIST_GRAPHS:
        got = FetchGraphRow(cursor), key = r.graphName;
        break;
      case LIST_CONDITIONS:
        got = FetchConditionRow(cursor), key = r.conditionName;
        break;
    }
    // Any kind outside the switch leaves got false, so the row loop ends at once.
    return got;
  }

  // The rows of a list by one key column each (the name that tells the rows apart; an alarm's
  // plant time), in the order fetched; nullopt when the query fails. The query's begin and end
  // are plant times.
  std::optional<Strings> Rows(const Query& q) {
    CatalogueCursor cursor;
    // Converts a present plant time to ticks and keeps nullopt as "no bound". A lone bound is
    // refused by the query, as the builder cases show.
    auto ticks = [](std::optional<int64_t> t) { return t ? std::optional<int64_t>(Ticks(*t)) : nullopt; };
    if (!OpenListQuery(sources_, q.text, cursor, q.kind, q.serial, q.sort, q.direction, ticks(q.begin),
                       ticks(q.end), q.target, q.filter)) {
      // A query that cannot be opened must leave no cursor behind.
      EXPECT_EQ(cursor, nullptr);
      return nullopt;
    }
    Strings rows;
    // The loop ends on the first false fetch, which is either the end of the rows or a failure.
    // This helper does not tell the two apart.
    for (std::string key; FetchOne(q.kind, cursor, key);) rows.push_back(key);
    EXPECT_EQ(cursor, nullptr);  // the end of the rows frees the cursor
    return rows;
  }
};

// Each case runs one list query on the storage the fixture fills and compares the keys of the
// rows. A nullopt expectation means the query must fail to open: a refused sort, filter, kind or
// range, a target column the view lacks, or a batch text search that finds nothing.
TEST_F(CatalogueQueriesTest, EveryListKindWithAndWithoutConditions) {
  struct Case {
    const char* what;
    Query query;
    std::optional<Strings> rows;  // in this order when the query sorts, else in any order
  } cases[] = {
      {"instruments", {1}, Strings{"LT'7", "NB-9", "PW-3", "QR1001"}},
      {"instrument with an apostrophe", {1, "LT'7"}, Strings{"LT'7"}},
      {"tags", {2}, Strings{"Inlet", "Outlet", "Pressure", "Flow_1", "C:DATA", "Speed"}},
      {"tags of the latest file only once", {2, "QR1001"}, Strings{"Inlet", "Outlet", "Pressure"}},
      {"tags of a serial with an apostrophe", {2, "LT'7"}, Strings{"Flow_1", "C:DATA"}},
      {"tags of an unknown serial", {2, "nobody"}, Strings{}},
      {"tags overlapping at a bound", {2, nullopt, 0, 0, 950, 1000}, Strings{"Inlet", "Outlet", "Pressure"}},
      {"tags in a gap", {2, nullopt, 0, 0, 901, 999}, Strings{}},
      {"tags enclosed by the range",
       {2, nullopt, 0, 0, 0, 99999},
       Strings{"Inlet", "Outlet", "Pressure", "Flow_1", "C:DATA", "Speed"}},
      {"tags by name",
       {2, nullopt, 1, 1},
       Strings{"C:DATA", "Flow_1", "Inlet", "Outlet", "Pressure", "Speed"}},
      {"tags by name descending",
       {2, nullopt, 1, 2},
       Strings{"Speed", "Pressure", "Outlet", "Inlet", "Flow_1", "C:DATA"}},
      {"tag number with an underscore", {2, nullopt, 0, 0, nullopt, nullopt, 2, "F_"}, Strings{"Flow_1"}},
      {"tag number with a percent", {2, nullopt, 0, 0, nullopt, nullopt, 2, "F%"}, Strings{"C:DATA"}},
      {"channel names, all keywords",
       {2, nullopt, 0, 0, nullopt, nullopt, 3, "CH 1"},
       Strings{"Inlet", "Flow_1", "Speed"}},
      {"tags, filter ignored",
       {2, nullopt, 0, 0, nullopt, nullopt, 0, nullopt, 9},
       Strings{"Inlet", "Outlet", "Pressure", "Flow_1", "C:DATA", "Speed"}},
      {"alarms", {3}, Strings{"1200", "2200", "2300", "5100", "500"}},
      {"alarms of type 7", {3, nullopt, 0, 0, nullopt, nullopt, 0, nullopt, 3}, Strings{"2200"}},
      {"alarms of type 4", {3, nullopt, 0, 0, nullopt, nullopt, 0, nullopt, 8}, Strings{}},
      {"alarms of type 8", {3, nullopt, 0, 0, nullopt, nullopt, 0, nullopt, 4}, Strings{"5100"}},
      {"alarms in time, newest first", {3, nullopt, 18, 2, 1000, 2250}, Strings{"2200", "1200"}},
      {"alarms of one instrument", {3, "QR1001", 18, 1}, Strings{"1200", "2200", "2300"}},
      {"alarms by tag name", {3, nullopt, 0, 0, nullopt, nullopt, 1, "Inlet"}, Strings{"1200"}},
      {"display groups", {4}, Strings{"Temps", "Press", "Flow", "Main"}},
      {"display groups of one instrument", {4, "PW-3"}, Strings{"Main"}},
      {"display groups by name", {4, nullopt, 23, 1}, Strings{"Flow", "Main", "Press", "Temps"}},
      {"messages", {5}, Strings{"valve 50% open", "valve 500 open", "saved to C:\\DATA\\run1", "C:DATA"}},
      {"messages by time",
       {5, nullopt, 21, 1},
       Strings{"valve 50% open", "valve 500 open", "saved to C:\\DATA\\run1", "C:DATA"}},
      {"messages in time",
       {5, nullopt, 0, 0, 2400, 2600},
       Strings{"valve 500 open", "saved to C:\\DATA\\run1"}},
      {"messages with a percent", {5, nullopt, 0, 0, nullopt, nullopt, 6, "50%"}, Strings{"valve 50% open"}},
      {"messages with every keyword",
       {5, nullopt, 0, 0, nullopt, nullopt, 6, "open valve"},
       Strings{"valve 50% open", "valve 500 open"}},
      {"messages with a backslash",
       {5, nullopt, 0, 0, nullopt, nullopt, 6, "C:\\DATA"},
       Strings{"saved to C:\\DATA\\run1"}},
      {"messages with a trailing backslash",
       {5, nullopt, 0, 0, nullopt, nullopt, 6, "to C:\\"},
       Strings{"saved to C:\\DATA\\run1"}},
      {"messages without the backslash",
       {5, nullopt, 0, 0, nullopt, nullopt, 6, "C:DATA"},
       Strings{"C:DATA"}},
      {"messages by user",
       {5, "QR1001", 0, 0, nullopt, nullopt, 7, "dan"},
       Strings{"valve 500 open", "saved to C:\\DATA\\run1"}},
      {"files", {6}, Strings{"A1.DAE", "A2.DAE", "O'Brien.DAE", "P1.DAD"}},
      {"files named with an apostrophe",
       {6, nullopt, 0, 0, nullopt, nullopt, 8, "O'Brien"},
       Strings{"O'Brien.DAE"}},
      {"files ending at the range's start", {6, nullopt, 0, 0, 2000, 2050}, Strings{"A1.DAE"}},
      {"files between two files", {6, nullopt, 0, 0, 2001, 2099}, Strings{}},
      {"files by name descending", {6, nullopt, 14, 2}, Strings{"P1.DAD", "O'Brien.DAE", "A2.DAE", "A1.DAE"}},
      {"files by end time", {6, "QR1001", 7, 2}, Strings{"A2.DAE", "A1.DAE"}},
      {"files, a column the view lacks", {6, nullopt, 0, 0, nullopt, nullopt, 6, "x"}, nullopt},
      {"batches", {7}, Strings{"A", "B", "C"}},
      {"batches by start", {7, nullopt, 4, 1}, Strings{"C", "A", "B"}},
      {"batches by logging number", {7, nullopt, 24, 2}, Strings{"C", "B", "A"}},
      {"batches by name", {7, nullopt, 0, 0, nullopt, nullopt, 4, "BATCH 007"}, Strings{"A"}},
      {"batch texts", {7, nullopt, 0, 0, nullopt, nullopt, 12, "50%"}, Strings{"A"}},
      {"batch texts with a backslash", {7, nullopt, 0, 0, nullopt, nullopt, 12, "C:\\DATA"}, Strings{"A"}},
      {"batch titles", {7, nullopt, 0, 0, nullopt, nullopt, 12, "Recipe"}, Strings{"A"}},
      {"batch comments with an apostrophe", {7, nullopt, 0, 0, nullopt, nullopt, 13, "O'Hara"}, Strings{"A"}},
      {"batch comments, empty text", {7, nullopt, 0, 0, nullopt, nullopt, 13, ""}, Strings{"A", "B", "C"}},
      {"batch comments found, other serial", {7, "PW-3", 0, 0, nullopt, nullopt, 13, "comment"}, Strings{}},
      {"batch texts that nothing holds", {7, nullopt, 0, 0, nullopt, nullopt, 12, "nothing"}, nullopt},
      {"deleted data", {8}, Strings{"N1.DEV", "P0.DAD", "Old.DAE"}},
      {"deleted data ignores the instrument", {8, "PW-3"}, Strings{"N1.DEV", "P0.DAD", "Old.DAE"}},
      {"deleted data newest first", {8, nullopt, 29, 2}, Strings{"Old.DAE", "P0.DAD", "N1.DEV"}},
      {"deleted data with a time condition", {8, nullopt, 0, 0, 0, 99999}, nullopt},
      {"saved conditions with a time condition", {10, nullopt, 0, 0, 0, 99999}, nullopt},
      {"saved graphs, none yet", {9}, Strings{}},
      {"sort 27", {2, nullopt, 27, 1}, nullopt},
      {"filter 9", {3, nullopt, 0, 0, nullopt, nullopt, 0, nullopt, 9}, nullopt},
      {"kind 11", {11}, nullopt},
  };
  for (const Case& c : cases) {
    std::optional<Strings> rows = Rows(c.query);
    // A failing case passes only when the query itself fails. An empty list is a success with no
    // rows.
    if (!c.rows) {
      EXPECT_FALSE(rows) << c.what;
      continue;
    }
    // ASSERT stops the test here, because dereferencing an absent result below is not allowed.
    ASSERT_TRUE(rows) << c.what;
    Strings expected = *c.rows;
    // Without both a sort column and a direction, the statement gets no ORDER BY and the row order
    // is unspecified, so both sides are sorted first. "batches by start" (sort 4, direction 1) is
    // still compared in fetched order: C, A, B.
    if (c.query.sort == 0 || c.query.direction == 0) {
      std::sort(rows->begin(), rows->end());
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(*rows, expected) << c.what;
  }
}

// Opens one query of each kind on the same cursor variable and checks, field by field, what the
// typed fetches write into the shared record and into their out-parameters.
TEST_F(CatalogueQueriesTest, FetchesFillTheRowRecordColumnByColumn) {
  CatalogueCursor cursor;
  // Tags of serial "LT'7", sort 3 descending. The first row fetched is the one checked below.
  ASSERT_TRUE(OpenListQuery(sources_, nullopt, cursor, LIST_TAGS, "LT'7", 3, 2, nullopt, nullopt, 0, 0));
  int dataKind = -1, powerFailure = -1;
  ASSERT_TRUE(FetchTagListRow(cursor, dataKind, powerFailure));
  // A reference to the shared record. Every later fetch rewrites it, so each block reads it right
  // after its own fetch.
  const CatalogueRow& r = GetCatalogueRow();
  EXPECT_EQ(r.tagName, "C:DATA");
  EXPECT_EQ(r.tagNo, "F%2");
  EXPECT_EQ(r.channelName, "CH002");
  EXPECT_EQ(r.startTime, Ticks(5000));
  EXPECT_EQ(r.stopTime, Ticks(6000));
  EXPECT_EQ(r.channelInterval, catalogue_test::kPlantIntervalMs);
  EXPECT_EQ(dataKind, 1);
  EXPECT_EQ(powerFailure, 1);
  EXPECT_EQ(r.instrumentName, "LT'7_LT4100");
  EXPECT_EQ(r.recorderType, "LT4100");
  EXPECT_EQ(r.batchName, "B ");
  EXPECT_EQ(r.batchGuid, "B0000000-0000-0000-0000-00000000000B");
  EXPECT_EQ(r.serialNo, "LT'7");
  EXPECT_EQ(r.channelNo, 2);

  int action = 0, type = 0, level = 0;
  // Reopening on a variable that still holds the tag cursor replaces it. The range 2200 to 2300
  // with alarm_time ascending yields exactly two alarms, in that order.
  ASSERT_TRUE(
      OpenListQuery(sources_, nullopt, cursor, LIST_ALARMS, "QR1001", 18, 1, Ticks(2200), Ticks(2300), 0, 0));
  ASSERT_TRUE(FetchAlarmListRow(cursor, action, type, level, dataKind));
  EXPECT_EQ(r.alarmTime, Ticks(2200));
  // The fetch returns action, type and level through its out-parameters, not through the record.
  EXPECT_EQ(std::tie(action, type, level), std::make_tuple(2, 7, 2));
  EXPECT_EQ(r.tagName, "Pressure");
  EXPECT_EQ(r.channelNo, 3);
  EXPECT_EQ(r.batchName, "BATCH-A 007");
  ASSERT_TRUE(FetchAlarmListRow(cursor, action, type, level, dataKind));
  EXPECT_EQ(r.alarmTime, Ticks(2300));
  EXPECT_EQ(r.tagName, "");  // an alarm without a channel has no tag
  EXPECT_EQ(type, 2);
  // Copied because the next fetch, which ends the rows, may rewrite the record.
  int64_t fileId = r.fileId;
  EXPECT_GT(fileId, 0);
  // Past the last row the fetch returns false and frees the cursor.
  EXPECT_FALSE(FetchAlarmListRow(cursor, action, type, level, dataKind));
  EXPECT_EQ(cursor, nullptr);
  EXPECT_FALSE(FetchAlarmListRow(cursor, action, type, level, dataKind));  // a freed cursor

  int groupNo = 0;
  ASSERT_TRUE(
      OpenListQuery(sources_, nullopt, cursor, LIST_DISPLAY_GROUPS, "QR1001", 23, 2, nullopt, nullopt, 0, 0));
  ASSERT_TRUE(FetchDisplayGroupListRow(cursor, dataKind, powerFailure, groupNo));
  EXPECT_EQ(r.groupName, "Temps");
  EXPECT_EQ(groupNo, 1);
  EXPECT_EQ(std::tie(r.startTime, r.stopTime), std::make_tuple(Ticks(1000), Ticks(3000)));

  // Target 6 searches the message text. "500" matches "valve 500 open" but not "valve 50% open",
  // so a single row is expected.
  ASSERT_TRUE(OpenListQuery(sources_, "500", cursor, LIST_MESSAGES, nullopt, 0, 0, nullopt, nullopt, 6, 0));
  ASSERT_TRUE(FetchMessageListRow(cursor, dataKind));
  EXPECT_EQ(r.messageText, "valve 500 open");
  EXPECT_EQ(r.userName, "dan");
  EXPECT_EQ(r.messageTime, Ticks(2500));
  EXPECT_EQ(r.writeGroupText, "1:2");
  EXPECT_GT(r.messageId, 0);
  EXPECT_FALSE(FetchMessageListRow(cursor, dataKind));

  // Target 8 searches file names. The apostrophe reaches the statement doubled, as in the builder
  // case.
  ASSERT_TRUE(OpenListQuery(sources_, "O'Brien", cursor, LIST_FILES, nullopt, 0, 0, nullopt, nullopt, 8, 0));
  ASSERT_TRUE(FetchFileListRow(cursor, dataKind, powerFailure));
  EXPECT_EQ(r.fileName, "O'Brien.DAE");
  EXPECT_EQ(std::tie(r.startTime, r.stopTime), std::make_tuple(Ticks(5000), Ticks(6000)));

  int loggingNo = 0;
  // The batches of QR1001 without conditions. Only the first row is checked, and its logging
  // number comes back as an out-parameter.
  ASSERT_TRUE(OpenListQuery(sources_, nullopt, cursor, LIST_BATCHES, "QR1001", 0, 0, nullopt, nullopt, 0, 0));
  ASSERT_TRUE(FetchBatchListRow(cursor, dataKind, powerFailure, loggingNo));
  EXPECT_EQ(loggingNo, 1);
  EXPECT_EQ(r.batchName, "BATCH-A 007");
  EXPECT_EQ(std::tie(r.startTime, r.stopTime), std::make_tuple(Ticks(1000), Ticks(3000)));

  // Trash sorted by column 29 ascending puts N1.DEV first, the reverse of the newest-first list
  // case.
  ASSERT_TRUE(OpenListQuery(sources_, nullopt, cursor, LIST_TRASH, nullopt, 29, 1, nullopt, nullopt, 0, 0));
  ASSERT_TRUE(FetchTrashRow(cursor));
  EXPECT_EQ(r.filePath, "TRASH/NB-9/2024/1/N1.DEV");
  // The deletion time is taken when the fixture moves the file, so it can only be bounded by times
  // the fixture records around that move, not compared to one value.
  EXPECT_GE(r.deletionTime, deletedAfter_);
  EXPECT_LE(r.deletionTime, deletedBefore_);

  // A new query on the variable frees the cursor it held.
  ASSERT_TRUE(OpenInstrumentQuery(sources_, cursor));
  // Column 0 holds the instrument name and column 1 its serial. Here both are read straight from
  // the cursor, without a typed fetch.
  std::string name, serial;
  ASSERT_EQ(cursor->Fetch(), STORE_ROW);
  cursor->GetText(0, name);
  cursor->GetText(1, serial);
  EXPECT_EQ(std::tie(name, serial), std::make_tuple(std::string("LT'7_LT4100"), std::string("LT'7")));
}

// Each list reads from its own database among the sources. Closing one fails only the queries that
// need it and leaves the cursor null each time.
TEST_F(CatalogueQueriesTest, QueriesFailWithoutTheirDatabase) {
  CatalogueCursor cursor;
  // Tags, instruments and batches, including the batch text search, read from the main storage.
  storage_.Close();
  EXPECT_FALSE(OpenListQuery(sources_, nullopt, cursor, LIST_TAGS, nullopt, 0, 0, nullopt, nullopt, 0, 0));
  EXPECT_FALSE(OpenInstrumentQuery(sources_, cursor));
  std::set<std::string> guids;
  EXPECT_FALSE(FindBatchesByText(sources_, "x", guids));
  // A batch query with target 13 fails as a whole when its text search cannot run.
  EXPECT_FALSE(OpenListQuery(sources_, "x", cursor, LIST_BATCHES, nullopt, 0, 0, nullopt, nullopt, 13, 0));
  EXPECT_EQ(cursor, nullptr);
  // The saved graphs and conditions are still there.
  EXPECT_TRUE(OpenListQuery(sources_, nullopt, cursor, LIST_GRAPHS, nullopt, 0, 0, nullopt, nullopt, 0, 0));
  EXPECT_TRUE(
      OpenListQuery(sources_, nullopt, cursor, LIST_CONDITIONS, nullopt, 0, 0, nullopt, nullopt, 0, 0));
  // Graphs and conditions depend on these two databases, so they fail only after both are closed.
  graphs_.Close();
  conditions_.Close();
  EXPECT_FALSE(OpenListQuery(sources_, nullopt, cursor, LIST_GRAPHS, nullopt, 0, 0, nullopt, nullopt, 0, 0));
  EXPECT_FALSE(
      OpenListQuery(sources_, nullopt, cursor, LIST_CONDITIONS, nullopt, 0, 0, nullopt, nullopt, 0, 0));
  EXPECT_EQ(cursor, nullptr);
  // The graph search reports a failure only as an empty result, the same as finding nothing.
  EXPECT_TRUE(FindGraphsByTagName(sources_, "x").empty());
  // Default-constructed sources have no database at all, and a file list on them must fail.
  vt::CatalogueSources none;
  EXPECT_FALSE(OpenListQuery(none, nullopt, cursor, LIST_FILES, nullopt, 0, 0, nullopt, nullopt, 0, 0));
}

// A failed step in the middle of the rows must not look like the end of the rows.
// GetLastFetchResult tells the two apart after the fetch has returned false.
TEST_F(CatalogueQueriesTest, AFetchTellsTheEndOfTheRowsFromAStepThatFails) {
  // The test depends on the statement-step fault point that is armed below.
  VT_REQUIRE_FAULTS();
  // Every kind whose rows come through a typed fetch. Graphs and conditions read from other
  // databases and are left out here.
  for (int kind :
       {LIST_TAGS, LIST_ALARMS, LIST_DISPLAY_GROUPS, LIST_MESSAGES, LIST_FILES, LIST_BATCHES, LIST_TRASH}) {
    SCOPED_TRACE(kind);
    CatalogueCursor cursor;
    std::string key;
    ASSERT_TRUE(OpenListQuery(sources_, nullopt, cursor, kind, nullopt, 0, 0, nullopt, nullopt, 0, 0));
    // A normal first fetch, so the injected failure lands on a later step of an open cursor.
    ASSERT_TRUE(FetchOne(kind, cursor, key));
    EXPECT_EQ(GetLastFetchResult(), STORE_ROW);
    {
      // Fails the next statement step with EIO while the arm is in scope. The block ends the arm
      // before the cursor is reopened.
      vt_test::FaultArm arm(vt_test::FaultPlan::Nth(vt::fault_point::kStatementStep, 1, EIO));
      EXPECT_FALSE(FetchOne(kind, cursor, key));
    }
    // A failing fetch frees the cursor just as the end of the rows does, and only the last result
    // below differs.
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(GetLastFetchResult(), STORE_FAILED);

    // Read to their end, the same rows report a whole list.
    ASSERT_TRUE(OpenListQuery(sources_, nullopt, cursor, kind, nullopt, 0, 0, nullopt, nullopt, 0, 0));
    // Reads every row. The body is empty because only the final result is checked.
    while (FetchOne(kind, cursor, key)) {
    }
    // After a complete read the last result is STORE_OK, not STORE_ROW or STORE_FAILED. A caller
    // checks it after a false fetch to know whether the list is whole.
    EXPECT_EQ(GetLastFetchResult(), STORE_OK);
  }
}

}  // namespace
