// The catalogue list queries (see CatalogueQueries.h).
#include "store/CatalogueQueries.h"

#include <cassert>

#include "store/CSearchConditionStore.h"
#include "store/CVTDataStorage.h"
#include "store/CVTGraphManager.h"
#include "store/SqlText.h"

namespace {

// Each list kind reads a whole table or view, and an unknown kind gives null, which makes
// BuildBaseListQuery fail. OpenListQuery reads graph_table and condition through their own
// databases and all the others through the storage's index.
const char* BaseStatement(int kind) {
  switch (kind) {
    case LIST_INSTRUMENTS:
      return "SELECT * FROM instrument";
    case LIST_TAGS:
      return "SELECT * FROM tag_list";
    case LIST_ALARMS:
      return "SELECT * FROM alarm_list";
    case LIST_DISPLAY_GROUPS:
      return "SELECT * FROM display_group_list";
    case LIST_MESSAGES:
      return "SELECT * FROM message_list";
    case LIST_FILES:
      return "SELECT * FROM file_list";
    case LIST_BATCHES:
      return "SELECT * FROM batch_list";
    case LIST_TRASH:
      return "SELECT * FROM trash";
    case LIST_GRAPHS:
      return "SELECT * FROM graph_table";
    case LIST_CONDITIONS:
      return "SELECT * FROM condition";
    default:
      return nullptr;
  }
}

// The column a keyword target matches; null for targets that are resolved first or unknown.
const char* TargetColumn(int target) {
  // The batch text, batch comment and graph tag, group and mark targets have no column here.
  // OpenListQuery turns them into SEARCH_BATCH_GUID or SEARCH_GRAPH_NAME before the statement is
  // built; any other target without a column makes BuildBaseListQuery fail.
  switch (target) {
    case SEARCH_TAG_NAME:
      return "tag_name";
    case SEARCH_TAG_NO:
      return "tag_no";
    case SEARCH_CHANNEL_NAME:
      return "channel_name";
    case SEARCH_BATCH_NAME:
      return "batch_name";
    case SEARCH_GROUP_NAME:
      return "group_name";
    case SEARCH_MESSAGE_TEXT:
      return "message_text";
    case SEARCH_USER_NAME:
      return "user_name";
    case SEARCH_FILE_NAME:
      return "file_name";
    case SEARCH_GRAPH_NAME:
      return "graph_name";
    case SEARCH_BATCH_GUID:
      return "cont_data_guid";
    default:
      return nullptr;
  }
}

const char* SortColumn(int code) {
  // Indexed by sort code: codes 4 and 6 both sort by start_time, and codes 0 and 25 to 28 have no
  // column. A null column makes BuildBaseListQuery fail.
  static constexpr const char* kColumns[] = {
      nullptr,
      "tag_name",
      "tag_no",
      "channel_no",
      "start_time",
      "stop_time",
      "start_time",
      "end_time",
      "channel_interval",
      "data_kind",
      "power_failure",
      "instrument_name",
      "recorder_type",
      "batch_name",
      "file_name",
      "alarm_action",
      "alarm_type",
      "alarm_level",
      "alarm_time",
      "message_text",
      "user_name",
      "message_time",
      "message_write_group_text",
      "group_name",
      "logging_no",
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      "del_time",
      "graph_name",
      "edit_time",
      "name",
      "save_time",
  };
  // For example, code 7 gives end_time, while code 26 and code 40 (past the end of the table) give
  // null.
  return code > 0 && code < int(std::size(kColumns)) ? kColumns[code] : nullptr;
}

const char* AlarmCondition(int filter) {
  // Filters 1 to 8 each pick one alarm_type value, but not in the same order (filter 3 gives type
  // 7). Each text starts with a blank so it can follow " WHERE" or " AND" directly.
  static constexpr const char* kConditions[] = {
      nullptr,           " alarm_type = 1", " alarm_type = 2", " alarm_type = 7", " alarm_type = 8",
      " alarm_type = 5", " alarm_type = 6", " alarm_type = 3", " alarm_type = 4",
  };
  return filter > 0 && filter < int(std::size(kConditions)) ? kConditions[filter] : nullptr;
}

// A keyword with a backslash contains an escape made by EscapeLikePattern, so it needs the ESCAPE
// clause.
bool HasBackslash(const std::string& s) { return s.find('\\') != std::string::npos; }

// The time condition of a list, filled with begin and end; empty for lists without times.
std::string TimeCondition(int kind, int64_t begin, int64_t end) {
  // The bounds are inclusive. The times arrive as numbers, so they go into the statement unquoted.
  const std::string b = std::to_string(begin), e = std::to_string(end);
  // Two intervals overlap when an end of either lies inside the other. With begin 10 and end 20, a
  // row from 5 to 12 matches through "10 BETWEEN start_time AND stop", a row from 12 to 15 through
  // "start_time BETWEEN 10 AND 20", and a row from 21 to 30 matches none.
  auto overlap = [&](const char* stop) {
    return " ( " + b + " BETWEEN start_time AND " + stop + " OR " + e + " BETWEEN start_time AND " + stop +
           " OR start_time BETWEEN " + b + " AND " + e + " OR " + stop + " BETWEEN " + b + " AND " + e + " )";
  };
  // Lists whose rows have a span test for overlap, and lists whose rows have a single time test
  // that time. Instruments, the trash and conditions have no time condition and give an empty
  // text, which fails the build.
  switch (kind) {
    case LIST_TAGS:
    case LIST_DISPLAY_GROUPS:
    case LIST_BATCHES:
      return overlap("stop_time");
    case LIST_FILES:
      return overlap("end_time");
    case LIST_ALARMS:
      return " ( alarm_time BETWEEN " + b + " AND " + e + " )";
    case LIST_MESSAGES:
      return " ( message_time BETWEEN " + b + " AND " + e + " )";
    case LIST_GRAPHS:
      return " ( edit_time BETWEEN " + b + " AND " + e + " )";
    default:
      return {};
  }
}

// A cursor on a connection; null without one.
CatalogueCursor CursorOn(CRDBConnection* connection) {
  // A null connection and a statement that could not be made both give a null cursor.
  auto statement = connection ? connection->CreateStatement() : nullptr;
  return statement ? std::make_unique<CVTTable>(std::move(statement)) : nullptr;
}

// "<column> LIKE '%kw%' " for every keyword joined by "AND ", each followed by the escape clause
// when its keyword needs it.
std::string ContainsAll(const char* column, const std::vector<std::string>& keywords) {
  // For example, column tag_name with keywords a and b\_c gives "tag_name LIKE '%a%' AND tag_name
  // LIKE '%b\_c%'  ESCAPE '\'", so each keyword may match anywhere in the column.
  std::string out;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (i > 0) out += "AND ";
    out += std::string(column) + " LIKE '%" + keywords[i] + "%' ";
    if (HasBackslash(keywords[i])) out += " ESCAPE '\\'";
  }
  return out;
}

// Runs a statement that yields one text column and hands every row's text to the sink. False when
// the statement or a step fails or a text cannot be read.
template <typename Sink>
bool CollectTexts(CatalogueCursor cursor, const std::string& sql, Sink sink) {
  // The cursor is taken by value, so it is freed on return. Each text is handed to the sink as
  // soon as it is read, so the sink already holds earlier rows when a later step fails.
  if (!cursor || cursor->Prepare(sql) != STORE_OK || cursor->Execute() != STORE_OK) return false;
  std::string text;
  return ForEachCatalogueRow(*cursor, [&] {
    if (cursor->GetText(0, text) != STORE_OK) return false;
    sink(text);
    return true;
  });
}

std::vector<std::string> FindGraphs(const vt::CatalogueSources& sources, const std::string& sql) {
  std::vector<std::string> names;
  // A walk that fails partway clears the names, so a cut-short list is never used to narrow the
  // graph list.
  if (!CollectTexts(vt::NewGraphCursor(sources), sql, [&](const std::string& t) { names.push_back(t); }))
    names.clear();
  return names;
}

// The names as a search text of quoted keywords, one blank between them.
template <typename Names>
std::string QuotedList(const Names& names) {
  // For example, names A and B c give "A" "B c", which EscapeLikePattern splits back into the two
  // keywords A and B c.
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ' ';
    out += '"' + n + '"';
  }
  return out;
}

void FreeCursor(CatalogueCursor& cursor) {
  // The cursor is finalized before the reset. The reference is left null either way, so a second
  // call does nothing.
  if (cursor) cursor->Finalize();
  cursor.reset();
}

// What the last row fetch met (see GetLastFetchResult); user-interface thread only, as the row
// record is.
int lastFetchResult = STORE_OK;

// Reads the listed columns of the next row; frees the cursor at the end of the rows or on failure,
// and keeps which of the two it was.
class RowReader {
 public:
  // The row is fetched once, here. lastFetchResult becomes STORE_ROW when there is a row, whatever
  // Fetch reported at the end of the rows otherwise, and STORE_FAILED when there is no cursor.
  explicit RowReader(CatalogueCursor& cursor) : cursor_(cursor) {
    lastFetchResult = cursor_ ? cursor_->Fetch() : STORE_FAILED;
  }
  RowReader& Text(int column, std::string& out) {
    // Each read runs only while the row and every earlier read were good. The chain has a fixed
    // order, so a failure at column 3 leaves column 4 onward unread.
    if (Good()) Check(cursor_->GetText(column, out));
    return *this;
  }
  RowReader& Int64(int column, int64_t& out) {
    if (Good()) Check(cursor_->GetInt64(column, out));
    return *this;
  }
  RowReader& Int(int column, int& out) {
    if (Good()) Check(cursor_->GetInt(column, out));
    return *this;
  }
  // Frees the cursor once the rows are over or a read failed, so after the last false the caller's
  // cursor is null. True means the whole row was read.
  bool Done() {
    if (!Good()) FreeCursor(cursor_);
    return Good();
  }

 private:
  // Columns are read while the row and every column before read well; the first failing read
  // is what the fetch met.
  bool Good() const { return lastFetchResult == STORE_ROW; }
  void Check(int readResult) {
    // The first failed read's result replaces STORE_ROW, which also makes Good false and stops
    // every later read.
    if (readResult != STORE_OK) lastFetchResult = readResult;
  }

  CatalogueCursor& cursor_;
};

}  // namespace

CatalogueCursor vt::NewIndexCursor(const CatalogueSources& s) {
  // Needs an open storage; the storage's NewTable makes the cursor.
  return s.storage && s.storage->IsOpen() ? s.storage->NewTable() : nullptr;
}

CatalogueCursor vt::NewGraphCursor(const CatalogueSources& s) {
  // The graph database is reached through the graph manager's storage. A missing manager, storage
  // or connection gives null.
  CVTGraphDataStorage* graphs = s.graphs ? s.graphs->GetGraphStorage() : nullptr;
  return CursorOn(graphs ? graphs->GetConnection() : nullptr);
}

CatalogueCursor vt::NewConditionCursor(const CatalogueSources& s) {
  return CursorOn(s.conditions ? s.conditions->GetConnection() : nullptr);
}

CatalogueRow& GetCatalogueRow() {
  // One record is shared by every Fetch*Row and lives until the program ends. Each fetch
  // overwrites the fields it reads and leaves the others as earlier rows set them.
  static CatalogueRow row;
  return row;
}

std::vector<std::string> EscapeLikePattern(const std::string& text) {
  // Escape. "%", "_" and "\" are single bytes that never occur inside a UTF-8 sequence, so a byte
  // walk is character-aware.
  std::string escaped;
  // Reserves room for a few escapes, since each escaped character adds one byte.
  escaped.reserve(text.size() + 8);
  for (char c : text) {
    // Puts a backslash before the LIKE wildcards and before the backslash itself, and doubles
    // apostrophes for the statement's quoting. For example, 50%_it's becomes 50\%\_it''s.
    if (c == '%' || c == '_' || c == '\\')
      escaped += '\\';
    else if (c == '\'')
      escaped += '\'';
    escaped += c;
  }
  // Split.
  std::vector<std::string> keywords;
  std::string current;
  bool quoted = false;
  auto finish = [&] {
    if (!current.empty()) keywords.push_back(std::move(current));
    current.clear();
  };
  // Splitting runs on the escaped text, where quotes and blanks are unchanged. A blank outside
  // quotes ends a keyword, a quote ends one and toggles quoting, and empty keywords are dropped.
  // For example, a "b c"d gives a, b c and d.
  for (char c : escaped) {
    if (c == '"') {
      finish();
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      finish();
    } else {
      current += c;
    }
  }
  // An unclosed quote still yields its text as the last keyword.
  finish();
  return keywords;
}

bool BuildBaseListQuery(std::string* sql, int kind, const std::optional<std::string>& serialNo,
                        int sortColumn, int sortDirection, std::optional<int64_t> begin,
                        std::optional<int64_t> end, int target, const std::optional<std::string>& searchText,
                        int alarmFilter, bool matchAll) {
  // The statement is built in a local and written to *sql only when every part succeeded, so a
  // failed build leaves it untouched.
  if (!sql) return false;
  const char* base = BaseStatement(kind);
  if (!base) return false;
  std::string out = base;
  bool haveCondition = false;
  // The first condition opens with " WHERE" and every later one with " AND".
  auto join = [&] {
    out += haveCondition ? " AND" : " WHERE";
    haveCondition = true;
  };

  // The serial-number filter is not applied to the trash, graph and condition lists.
  if (serialNo && kind != LIST_TRASH && kind != LIST_GRAPHS && kind != LIST_CONDITIONS) {
    join();
    out += " inst_serial_no = '" + vt::DoubleApostrophes(*serialNo) + "'";
  }

  // Begin and end must come as a pair; one without the other fails the build.
  if (begin.has_value() != end.has_value()) return false;
  if (begin) {
    std::string condition = TimeCondition(kind, *begin, *end);
    if (condition.empty()) return false;
    join();
    out += condition;
  }

  // Only the alarm list uses the filter. 0 means no filter, and any value outside 1 to 8 fails the
  // build.
  if (kind == LIST_ALARMS && alarmFilter != 0) {
    const char* condition = AlarmCondition(alarmFilter);
    if (!condition) return false;
    join();
    out += condition;
  }

  // An absent or empty text adds nothing, and so does a text that splits into no keywords, such as
  // one made only of blanks and quotes.
  if (target != SEARCH_NONE && searchText && !searchText->empty()) {
    std::vector<std::string> keywords = EscapeLikePattern(*searchText);
    if (!keywords.empty()) {
      join();
      const char* column = TargetColumn(target);
      // The target is checked only once there are keywords, so a target without a column still
      // builds when there are none.
      if (!column) return false;
      // In match-all mode every keyword must occur somewhere in the column. Otherwise each keyword
      // is a whole value, joined by OR in brackets (for example graph_name LIKE 'A' OR graph_name
      // LIKE 'B'); OpenListQuery uses this form for names and GUIDs it has resolved.
      if (!matchAll) out += " (";
      for (std::size_t i = 0; i < keywords.size(); ++i) {
        if (i > 0) out += matchAll ? " AND" : " OR";
        out += matchAll ? " " + std::string(column) + " LIKE '%" + keywords[i] + "%'"
                        : " " + std::string(column) + " LIKE '" + keywords[i] + "'";
        if (HasBackslash(keywords[i])) out += " ESCAPE '\\'";
      }
      if (!matchAll) out += " )";
    }
  }

  if (sortColumn != 0 && sortDirection != 0) {
    const char* column = SortColumn(sortColumn);
    if (!column) return false;
    // Sorting needs both a code and a direction. Direction 1 sorts ascending and any other
    // non-zero value sorts descending.
    out += std::string(" ORDER BY ") + column + (sortDirection == 1 ? " ASC" : " DESC");
  }

  out += " ;";
  *sql = std::move(out);
  return true;
}

bool OpenListQuery(const vt::CatalogueSources& sources, const std::optional<std::string>& searchText,
                   CatalogueCursor& cursor, int kind, const std::optional<std::string>& serialNo,
                   int sortColumn, int sortDirection, std::optional<int64_t> begin,
                   std::optional<int64_t> end, int target, int alarmFilter) {
  // Any earlier cursor is freed first, so on every false return the caller's cursor is null.
  FreeCursor(cursor);
  bool matchAll = true;
  std::optional<std::string> text = searchText;
  // Tested on the caller's text, before it is replaced by a list of names or GUIDs.
  const bool haveText = text && !text->empty();

  if (kind == LIST_GRAPHS) {
    // These targets are held in other tables of the graph database. The text is first turned into
    // matching graph names, and the list is then searched by exact graph_name.
    if (target == SEARCH_TAG_NAME || target == SEARCH_GRAPH_GROUP_NAME || target == SEARCH_GRAPH_MARK) {
      if (haveText) {
        std::vector<std::string> names = target == SEARCH_TAG_NAME ? FindGraphsByTagName(sources, *text)
                                         : target == SEARCH_GRAPH_GROUP_NAME
                                             ? FindGraphsByGroupName(sources, *text)
                                             : FindGraphsByMessage(sources, *text);
        // If no graph matches there are no rows to list, and the query fails with no cursor.
        if (names.empty()) return false;
        text = QuotedList(names);
        matchAll = false;
      }
      // The target is switched even without text; the empty text then adds no condition.
      target = SEARCH_GRAPH_NAME;
    }
    cursor = vt::NewGraphCursor(sources);
  } else if (kind == LIST_CONDITIONS) {
    cursor = vt::NewConditionCursor(sources);
  } else if (kind == LIST_BATCHES && (target == SEARCH_BATCH_TEXT || target == SEARCH_BATCH_COMMENT)) {
    const int resolving = target;
    // The text is replaced with an empty one first, so without search text the batch list is
    // unfiltered. The resolvers read the caller's original text.
    target = SEARCH_BATCH_GUID;
    text = std::string();
    if (haveText) {
      std::set<std::string> guids;
      bool ok = resolving == SEARCH_BATCH_TEXT ? FindBatchesByText(sources, *searchText, guids)
                                               : FindBatchesByComment(sources, *searchText, guids);
      // A failed search or no matching batch ends here with no cursor. A text made only of blanks
      // also resolves to no GUIDs and fails here.
      if (!ok || guids.empty()) return false;
      text = QuotedList(guids);
      matchAll = false;
    }
    cursor = vt::NewIndexCursor(sources);
  } else {
    cursor = vt::NewIndexCursor(sources);
  }
  if (!cursor) return false;

  std::string sql;
  if (!BuildBaseListQuery(&sql, kind, serialNo, sortColumn, sortDirection, begin, end, target, text,
                          alarmFilter, matchAll) ||
      cursor->Prepare(sql) != STORE_OK || cursor->Execute() != STORE_OK) {
    // The cursor is freed whether the build, Prepare or Execute failed.
    FreeCursor(cursor);
    return false;
  }
  return true;
}

std::vector<std::string> FindGraphsByTagName(const vt::CatalogueSources& sources, const std::string& text) {
  std::vector<std::string> keywords = EscapeLikePattern(text);
  if (keywords.empty()) return {};
  // DISTINCT lists each graph once however many of its tags match. Every keyword must occur in the
  // same tag name.
  return FindGraphs(sources, "SELECT DISTINCT graph_name FROM graph_table, tag_table WHERE " +
                                 ContainsAll("tag_name", keywords) +
                                 " AND graph_table.graph_id = tag_table.graph_id;");
}

std::vector<std::string> FindGraphsByGroupName(const vt::CatalogueSources& sources, const std::string& text) {
  std::vector<std::string> keywords = EscapeLikePattern(text);
  if (keywords.empty()) return {};
  return FindGraphs(sources, "SELECT DISTINCT graph_name FROM graph_table, group_table WHERE " +
                                 ContainsAll("group_name", keywords) +
                                 " AND graph_table.graph_id = group_table.graph_id;");
}

std::vector<std::string> FindGraphsByMessage(const vt::CatalogueSources& sources, const std::string& text) {
  std::vector<std::string> keywords = EscapeLikePattern(text);
  if (keywords.empty()) return {};
  // A graph matches when one of its messages has every keyword in its title, or every keyword in
  // its comment; keywords are not split between the two.
  return FindGraphs(sources, "SELECT DISTINCT graph_name FROM graph_table, message_table WHERE (( " +
                                 ContainsAll("message_title", keywords) + ") OR ( " +
                                 ContainsAll("message_comment", keywords) + ")) " +
                                 " AND graph_table.graph_id = message_table.graph_id;");
}

bool FindBatchesByText(const vt::CatalogueSources& sources, const std::string& text,
                       std::set<std::string>& guids) {
  CatalogueCursor cursor = vt::NewIndexCursor(sources);
  // Fails without the index database. With it, a text that splits into no keywords succeeds and
  // adds no GUIDs.
  if (!cursor) return false;
  std::vector<std::string> keywords = EscapeLikePattern(text);
  if (keywords.empty()) return true;
  // GUIDs go into a set, so a batch found through several texts appears once. The set is added to,
  // not cleared.
  return CollectTexts(
      std::move(cursor),
      "SELECT DISTINCT continuous_data_info.cont_data_guid FROM batch_text, continuous_data_info WHERE (( " +
          ContainsAll("batch_text.title", keywords) + ") OR ( " + ContainsAll("batch_text.text", keywords) +
          ")) " + " AND batch_text.cont_data_id = continuous_data_info.cont_data_id;",
      [&](const std::string& t) { guids.insert(t); });
}

bool FindBatchesByComment(const vt::CatalogueSources& sources, const std::string& text,
                          std::set<std::string>& guids) {
  CatalogueCursor cursor = vt::NewIndexCursor(sources);
  if (!cursor) return false;
  std::vector<std::string> keywords = EscapeLikePattern(text);
  if (keywords.empty()) return true;
  // Each comment reaches its batch through the file it belongs to.
  return CollectTexts(
      std::move(cursor),
      "SELECT DISTINCT continuous_data_info.cont_data_guid FROM batch_comment, file, continuous_data_info WHERE ( " +
          ContainsAll("batch_comment.batch_comment_text", keywords) + ")" +
          " AND batch_comment.file_id = file.file_id AND file.cont_data_id = continuous_data_info.cont_data_id;",
      [&](const std::string& t) { guids.insert(t); });
}

bool OpenInstrumentQuery(const vt::CatalogueSources& sources, CatalogueCursor& cursor) {
  FreeCursor(cursor);
  cursor = vt::NewIndexCursor(sources);
  if (!cursor) return false;
  // Instruments come in name order, with the name in column 0 and the serial number in column 1.
  if (cursor->Prepare(
          "SELECT instrument_name, inst_serial_no FROM instrument ORDER BY instrument_name ASC ;") !=
          STORE_OK ||
      cursor->Execute() != STORE_OK) {
    FreeCursor(cursor);
    return false;
  }
  return true;
}

bool FetchTagListRow(CatalogueCursor& cursor, int& dataKind, int& powerFailure) {
  CatalogueRow& r = GetCatalogueRow();
  // Fills the shared record from the tag list's fourteen columns in order. Data kind and power
  // failure come back through the parameters instead.
  return RowReader(cursor)
      .Text(0, r.tagName)
      .Text(1, r.tagNo)
      .Text(2, r.channelName)
      .Int64(3, r.startTime)
      .Int64(4, r.stopTime)
      .Int(5, r.channelInterval)
      .Int(6, dataKind)
      .Int(7, powerFailure)
      .Text(8, r.instrumentName)
      .Text(9, r.recorderType)
      .Text(10, r.batchName)
      .Text(11, r.batchGuid)
      .Text(12, r.serialNo)
      .Int(13, r.channelNo)
      .Done();
}

bool FetchAlarmListRow(CatalogueCursor& cursor, int& action, int& type, int& level, int& dataKind) {
  CatalogueRow& r = GetCatalogueRow();
  // Alarm action, type, level and data kind come back through the parameters; everything else goes
  // into the shared record.
  return RowReader(cursor)
      .Int(0, action)
      .Int(1, type)
      .Int(2, level)
      .Int64(3, r.alarmTime)
      .Text(4, r.tagName)
      .Text(5, r.tagNo)
      .Text(6, r.channelName)
      .Int(7, dataKind)
      .Text(8, r.instrumentName)
      .Text(9, r.recorderType)
      .Text(10, r.batchName)
      .Text(11, r.batchGuid)
      .Text(12, r.serialNo)
      .Int(13, r.channelNo)
      .Int64(14, r.fileId)
      .Done();
}

bool FetchDisplayGroupListRow(CatalogueCursor& cursor, int& dataKind, int& powerFailure, int& groupNo) {
  CatalogueRow& r = GetCatalogueRow();
  // The group number comes back through a parameter rather than the record.
  return RowReader(cursor)
      .Text(0, r.groupName)
      .Int64(1, r.startTime)
      .Int64(2, r.stopTime)
      .Int(3, dataKind)
      .Int(4, powerFailure)
      .Text(5, r.instrumentName)
      .Text(6, r.recorderType)
      .Text(7, r.batchName)
      .Text(8, r.batchGuid)
      .Text(9, r.serialNo)
      .Int(10, groupNo)
      .Done();
}

bool FetchMessageListRow(CatalogueCursor& cursor, int& dataKind) {
  CatalogueRow& r = GetCatalogueRow();
  return RowReader(cursor)
      .Text(0, r.messageText)
      .Text(1, r.userName)
      .Int64(2, r.messageTime)
      .Text(3, r.writeGroupText)
      .Int(4, dataKind)
      .Text(5, r.instrumentName)
      .Text(6, r.recorderType)
      .Text(7, r.batchName)
      .Text(8, r.batchGuid)
      .Text(9, r.serialNo)
      .Int64(10, r.messageId)
      .Done();
}

// The file list's end time goes into stopTime, the same field the tag and batch lists fill.
bool FetchFileListRow(CatalogueCursor& cursor, int& dataKind, int& powerFailure) {
  CatalogueRow& r = GetCatalogueRow();
  return RowReader(cursor)
      .Text(0, r.fileName)
      .Int64(1, r.startTime)
      .Int64(2, r.stopTime)
      .Int(3, dataKind)
      .Int(4, powerFailure)
      .Text(5, r.instrumentName)
      .Text(6, r.recorderType)
      .Text(7, r.batchName)
      .Text(8, r.batchGuid)
      .Text(9, r.serialNo)
      .Int64(10, r.fileId)
      .Done();
}

bool FetchBatchListRow(CatalogueCursor& cursor, int& dataKind, int& powerFailure, int& loggingNo) {
  CatalogueRow& r = GetCatalogueRow();
  return RowReader(cursor)
      .Int64(0, r.startTime)
      .Int64(1, r.stopTime)
      .Int(2, dataKind)
      .Int(3, powerFailure)
      .Text(4, r.instrumentName)
      .Text(5, r.recorderType)
      .Text(6, r.batchName)
      .Int(7, loggingNo)
      .Text(8, r.batchGuid)
      .Text(9, r.serialNo)
      .Done();
}

bool FetchTrashRow(CatalogueCursor& cursor) {
  CatalogueRow& r = GetCatalogueRow();
  // Column 0 is not read; a trash row fills only the path, name and deletion time.
  return RowReader(cursor).Text(1, r.filePath).Text(2, r.fileName).Int64(3, r.deletionTime).Done();
}

bool FetchGraphRow(CatalogueCursor& cursor) {
  CatalogueRow& r = GetCatalogueRow();
  return RowReader(cursor).Text(0, r.graphName).Int64(1, r.editTime).Done();
}

bool FetchConditionRow(CatalogueCursor& cursor) {
  CatalogueRow& r = GetCatalogueRow();
  return RowReader(cursor).Text(0, r.conditionName).Int64(1, r.saveTime).Done();
}

// After a Fetch*Row returns false, this holds what ended the walk: whatever Fetch reported at the
// end of the rows, a failed fetch, or the result of the first failed column read.
int GetLastFetchResult() { return lastFetchResult; }
