// The list document (see CListDoc.h).
#include "app/CListDoc.h"

#include <cassert>
#include <cstdio>

#include "app/CVantrelApp.h"
#include "document/CGVantrelDoc.h"
#include "document/FailureReasons.h"
#include "msgdesk/Msgdesk.h"
#include "platform/base/Guid.h"
#include "platform/base/TimeEngine.h"
#include "platform/gui/Application.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ScopedWaitCursor.h"
#include "platform/gui/StringTable.h"
#include "recorder/SharedTimeZone.h"
#include "store/CSearchConditionStore.h"
#include "store/CVTDataStorage.h"
#include "store/CVTGraphManager.h"
#include "store/CatalogueLookups.h"
#include "store/StoreClock.h"

namespace {

// Messages of the actions.
constexpr int kMsgDeleteTrash = 10002;
constexpr int kMsgDeleteGraph = 10003;
constexpr int kMsgMoveToTrash = 10018;
constexpr int kMsgDeleteConditions = 10019;
constexpr int kMsgUsedByGraph = 10110;
constexpr int kMsgInstrumentGone = 10111;
constexpr int kMsgDuplicateName = 10115;
constexpr int kMsgProcessingFailed = 10220;

// The text fields each list kind fills, in slot order (kinds 0-9).
constexpr int kNoField = -1;
// Row i holds list kind i, and row 0 fills nothing. Kinds 1 and 2 store the same fields. FetchRows
// copies each named catalogue field into its slot, and SlotOf reverses that lookup. Example: kind
// 3 keeps the group name in slot 0 and the serial number in slot 5.
constexpr int kKindFields[10][SListItem::kTextSlots] = {
    {kNoField, kNoField, kNoField, kNoField, kNoField, kNoField, kNoField, kNoField},
    {vt::TEXT_TAG_NAME, vt::TEXT_TAG_NO, vt::TEXT_CHANNEL_NAME, vt::TEXT_INSTRUMENT_NAME,
     vt::TEXT_RECORDER_TYPE, vt::TEXT_BATCH_NAME, vt::TEXT_BATCH_GUID, vt::TEXT_SERIAL_NO},
    {vt::TEXT_TAG_NAME, vt::TEXT_TAG_NO, vt::TEXT_CHANNEL_NAME, vt::TEXT_INSTRUMENT_NAME,
     vt::TEXT_RECORDER_TYPE, vt::TEXT_BATCH_NAME, vt::TEXT_BATCH_GUID, vt::TEXT_SERIAL_NO},
    {vt::TEXT_GROUP_NAME, vt::TEXT_INSTRUMENT_NAME, vt::TEXT_RECORDER_TYPE, vt::TEXT_BATCH_NAME,
     vt::TEXT_BATCH_GUID, vt::TEXT_SERIAL_NO, kNoField, kNoField},
    {vt::TEXT_MESSAGE_TEXT, vt::TEXT_USER_NAME, vt::TEXT_WRITE_GROUP_TEXT, vt::TEXT_INSTRUMENT_NAME,
     vt::TEXT_RECORDER_TYPE, vt::TEXT_BATCH_NAME, vt::TEXT_BATCH_GUID, vt::TEXT_SERIAL_NO},
    {vt::TEXT_FILE_NAME, vt::TEXT_INSTRUMENT_NAME, vt::TEXT_RECORDER_TYPE, vt::TEXT_BATCH_NAME,
     vt::TEXT_BATCH_GUID, vt::TEXT_SERIAL_NO, kNoField, kNoField},
    {vt::TEXT_INSTRUMENT_NAME, vt::TEXT_RECORDER_TYPE, vt::TEXT_BATCH_NAME, vt::TEXT_BATCH_GUID,
     vt::TEXT_SERIAL_NO, kNoField, kNoField, kNoField},
    {vt::TEXT_FILE_NAME, vt::TEXT_FILE_PATH, kNoField, kNoField, kNoField, kNoField, kNoField, kNoField},
    {vt::TEXT_CONDITION_NAME, kNoField, kNoField, kNoField, kNoField, kNoField, kNoField, kNoField},
    {vt::TEXT_GRAPH_NAME, kNoField, kNoField, kNoField, kNoField, kNoField, kNoField, kNoField},
};

// Searches the kind's row of kKindFields for field and returns -1 for a kind outside the table or
// a field the kind does not store. RowText and ReplaceRowText turn -1 into empty text or no
// change. Example: kind 7 with TEXT_FILE_PATH gives slot 1.
int SlotOf(int listKind, int field) {
  if (listKind < 0 || listKind > kListKindCount) return -1;
  for (int s = 0; s < SListItem::kTextSlots; ++s)
    if (kKindFields[listKind][s] == field) return s;
  return -1;
}

// Maps a text field id to the member of the catalogue row that holds it. Any id not listed is
// taken to be the condition name, and only the debug assert checks that.
const std::string& CatalogueText(const CatalogueRow& row, int field) {
  switch (field) {
    case vt::TEXT_TAG_NAME:
      return row.tagName;
    case vt::TEXT_TAG_NO:
      return row.tagNo;
    case vt::TEXT_CHANNEL_NAME:
      return row.channelName;
    case vt::TEXT_INSTRUMENT_NAME:
      return row.instrumentName;
    case vt::TEXT_RECORDER_TYPE:
      return row.recorderType;
    case vt::TEXT_BATCH_NAME:
      return row.batchName;
    case vt::TEXT_FILE_NAME:
      return row.fileName;
    case vt::TEXT_MESSAGE_TEXT:
      return row.messageText;
    case vt::TEXT_USER_NAME:
      return row.userName;
    case vt::TEXT_WRITE_GROUP_TEXT:
      return row.writeGroupText;
    case vt::TEXT_GROUP_NAME:
      return row.groupName;
    case vt::TEXT_BATCH_GUID:
      return row.batchGuid;
    case vt::TEXT_SERIAL_NO:
      return row.serialNo;
    case vt::TEXT_FILE_PATH:
      return row.filePath;
    case vt::TEXT_GRAPH_NAME:
      return row.graphName;
    default:
      assert(field == vt::TEXT_CONDITION_NAME);
      return row.conditionName;
  }
}

// Which kinds keep start and stop in time1 and time2.
bool HasStartStop(int listKind) {
  // Only these four kinds keep start and stop. FetchRows writes the start and stop times after its
  // per-kind switch, and the start, stop and power-failure accessors return nothing for any other
  // kind.
  return listKind == LIST_KIND_TAG || listKind == LIST_KIND_DISPLAY_GROUP || listKind == LIST_KIND_FILE ||
         listKind == LIST_KIND_BATCH;
}

// 100-ns steps of an hour, a day, a month of 31 days and a year of 365 days.
constexpr int64_t kUnitTicks[] = {36000000000LL, 864000000000LL, 26784000000000LL, 315360000000000LL};

// Removes leading and trailing whitespace; empty or all-blank text gives an empty string. Example:
// in "  abc\t" the first non-blank is at 2 and the last at 4, so substr(2, 3) gives "abc".
std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n\f\v";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Shows message key with the given buttons and returns the button chosen. The main window is the
// owner, or there is no owner when no application object exists.
int Ask(int key, uint32_t buttons) {
  vt::Application* loop = vt::Application::Current();
  return DisplayMessage(loop ? loop->MainWindow() : 0, key, buttons);
}

// A saved condition that could not be read or written, with why below the message: without a
// store (its file could not be opened with the storage) the storage's words, else the system's
// words of the failed call.
void TellConditionFailure(const CSearchConditionStore* store) {
  vt::Application* loop = vt::Application::Current();
  vt::DisplayMessageWithReason(loop ? loop->MainWindow() : 0, kMsgProcessingFailed, vt::kMbOk,
                               vt::FailureWords(store ? STORE_FAILED : STORE_STORAGE_NOT_OPEN,
                                                store ? store->GetLastSystemError() : 0));
}

// Runs step on every path, even after one fails, because step is evaluated before the && with ok;
// the result is true only if each step returned STORE_OK. Without a storage nothing runs, and only
// an empty path list counts as success.
bool RunOnStorage(CVTDataStorage* storage, const std::vector<std::string>& paths,
                  const std::function<int(CVTDataStorage&, const std::string&)>& step) {
  if (!storage) return paths.empty();
  bool ok = true;
  for (const std::string& path : paths) ok = step(*storage, path) == STORE_OK && ok;
  return ok;
}

}  // namespace

// Turns the ticks into a FILETIME, shifts it from UTC into the display time zone, then splits it
// into calendar fields. A time that cannot be split gives an empty string. The 48-byte buffer
// holds the 23-character text with room to spare.
std::string FormatListTime(int64_t ticks) {
  vt::FileTime display;
  const vt::FileTime utc = vt::TicksToFileTime(ticks);
  UtcToDisplayFileTime(&utc, &display);
  vt::SystemTime st;
  if (!vt::FileTimeToSystemTime(display, &st)) return {};
  char text[48];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%03d", st.wYear, st.wMonth, st.wDay,
                st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
  return text;
}

// Creates one column set per list kind from 1 to kListKindCount and stores it at index kind-1,
// which GetColumnSet and GetColumnLayout rely on. Each set is given the profile.
CListDoc::CListDoc(vt::Profile* profile, SourcesFn sources) : m_sources(std::move(sources)) {
  for (int kind = 1; kind <= kListKindCount; ++kind)
    m_columnSets.push_back(std::make_unique<CReportColumnSet>(kind, profile));
}

CListDoc::~CListDoc() = default;

// An injected source function takes precedence. Otherwise the application's current storage, graph
// manager and condition store are read afresh on each call, so a storage switched in the meantime
// is picked up. Without an application the sources stay default-constructed.
vt::CatalogueSources CListDoc::Sources() const {
  if (m_sources) return m_sources();
  vt::CatalogueSources sources;
  if (CVantrelApp* app = CVantrelApp::Current()) {
    sources.storage = app->m_currentStorage;
    sources.graphs = app->m_graphManager.get();
    sources.conditions = app->m_conditionStore.get();
  }
  return sources;
}

// The old rows and cursor are dropped first, so a failed preparation leaves an empty list with
// FETCH_END. Returns false for an unknown list kind or a relative unit out of range; otherwise it
// returns what OpenListQuery returns.
bool CListDoc::PrepareQuery() {
  m_items.Clear();
  m_cursor.reset();
  m_lastFetch = FETCH_END;
  const vt::SListKindInfo* info = GetListKindInfo(m_listKind);
  if (!info) return false;

  // A sort column outside the kind's columns, such as -1 before any header click, sorts by key 0.
  const int sortKey =
      m_sortColumn >= 0 && m_sortColumn < info->columnCount ? info->columns[m_sortColumn].sortKey : 0;
  // Any sort order other than 0 or 1 is passed on as 2.
  const int order = m_sortOrder == 0 ? 0 : m_sortOrder == 1 ? 1 : 2;
  std::optional<std::string> serial;
  // An empty serial number means the query has no instrument filter.
  if (!m_instSerialNo.empty()) serial = m_instSerialNo;

  std::optional<int64_t> begin, end;
  std::optional<std::string> text;
  int target = 0, alarmKind = 0;
  // With conditions off, the query gets no time range, no text and no alarm kind, whatever those
  // fields hold.
  if (m_conditionsOn) {
    switch (m_timeCondition) {
      case TIME_RANGE:
        begin = m_fromTime, end = m_toTime;
        break;
      case TIME_RELATIVE:
        if (m_relativeUnit < RELATIVE_HOUR || m_relativeUnit > RELATIVE_YEAR) return false;
        // m_relativeUnit indexes kUnitTicks directly, which is why it is range-checked above.
        // Example: unit 1 with value 3 gives begin = m_searchTime - 3 * 864000000000, and end is
        // m_searchTime.
        begin = m_searchTime - int64_t(m_relativeValue) * kUnitTicks[m_relativeUnit], end = m_searchTime;
        break;
      case TIME_LAST_HOUR:
      case TIME_LAST_DAY:
      case TIME_LAST_MONTH:
      case TIME_LAST_YEAR:
        // The four fixed spans index kUnitTicks by their distance from TIME_LAST_HOUR, so these
        // values must stay consecutive and in the table's order.
        begin = m_searchTime - kUnitTicks[m_timeCondition - TIME_LAST_HOUR], end = m_searchTime;
        break;
      default:
        break;
    }
    // Only targets 1-13 search for text. The trimmed text is written back into the field, so the
    // search pane and a later SaveCondition see it trimmed.
    if (m_stringTarget >= 1 && m_stringTarget <= 13) {
      target = m_stringTarget;
      m_targetString = Trim(m_targetString);
      text = m_targetString;
    }
    // Alarm kinds outside 1-8 are sent as 0, meaning no alarm filter.
    if (m_alarmKind >= 1 && m_alarmKind <= 8) alarmKind = m_alarmKind;
  }
  return OpenListQuery(Sources(), text, m_cursor, info->queryKind, serial, sortKey, order, begin, end, target,
                       alarmKind);
}

// Appends at most one row per call. Reaching kMaxItems closes the cursor and records FETCH_LIMIT,
// which LastFillCapped reads later. A missing cursor, an unknown kind or the end of the rows
// closes the cursor with FETCH_END.
int CListDoc::FetchRows() {
  if (m_items.Count() >= kMaxItems) {
    m_cursor.reset();
    return m_lastFetch = FETCH_LIMIT;
  }
  // Outputs of the per-kind fetch calls. What each one means depends on the list kind, and the
  // second switch below decides that.
  int a = 0, b = 0, c = 0, d = 0;
  bool got = false;
  if (m_cursor) {
    switch (m_listKind) {
      case LIST_KIND_TAG:
        got = FetchTagListRow(m_cursor, a, b);
        break;
      case LIST_KIND_ALARM:
        got = FetchAlarmListRow(m_cursor, a, b, c, d);
        break;
      case LIST_KIND_DISPLAY_GROUP:
        got = FetchDisplayGroupListRow(m_cursor, a, b, c);
        break;
      case LIST_KIND_MESSAGE:
        got = FetchMessageListRow(m_cursor, a);
        break;
      case LIST_KIND_FILE:
        got = FetchFileListRow(m_cursor, a, b);
        break;
      case LIST_KIND_BATCH:
        got = FetchBatchListRow(m_cursor, a, b, c);
        break;
      case LIST_KIND_TRASH:
        got = FetchTrashRow(m_cursor);
        break;
      case LIST_KIND_CONDITION:
        got = FetchConditionRow(m_cursor);
        break;
      case LIST_KIND_GRAPH:
        got = FetchGraphRow(m_cursor);
        break;
      default:
        break;
    }
  }
  if (!got) {
    m_cursor.reset();
    return m_lastFetch = FETCH_END;
  }

  const CatalogueRow& src = GetCatalogueRow();
  // Taken before Append, so it is the new row's index for SetText.
  const int index = m_items.Count();
  SListItem& row = m_items.Append();
  switch (m_listKind) {
    case LIST_KIND_TAG:
      row.dataKind = int16_t(a), row.powerFailure = int16_t(b);
      row.channelNo = src.channelNo, row.channelInterval = src.channelInterval;
      break;
    case LIST_KIND_ALARM:
      row.alarmAction = int16_t(a), row.alarmType = int16_t(b), row.alarmLevel = int16_t(c),
      row.dataKind = int16_t(d);
      row.channelNo = src.channelNo, row.time1 = src.alarmTime, row.id = src.fileId;
      break;
    case LIST_KIND_DISPLAY_GROUP:
      row.dataKind = int16_t(a), row.powerFailure = int16_t(b), row.groupNo = int16_t(c);
      break;
    case LIST_KIND_MESSAGE:
      row.dataKind = int16_t(a), row.time1 = src.messageTime, row.id = src.messageId;
      break;
    case LIST_KIND_FILE:
      row.dataKind = int16_t(a), row.powerFailure = int16_t(b), row.id = src.fileId;
      break;
    case LIST_KIND_BATCH:
      row.dataKind = int16_t(a), row.powerFailure = int16_t(b), row.loggingNo = int16_t(c);
      break;
    case LIST_KIND_TRASH:
      row.time1 = src.deletionTime;
      break;
    case LIST_KIND_CONDITION:
      row.time1 = src.saveTime;
      break;
    case LIST_KIND_GRAPH:
      row.time1 = src.editTime;
      break;
    default:
      break;
  }
  // This runs after the switch and fills time1 and time2 for the kinds that keep start and stop.
  // None of those kinds sets time1 in the switch.
  if (HasStartStop(m_listKind)) row.time1 = src.startTime, row.time2 = src.stopTime;
  // Copies each stored text into its slot, passing SetText the capacity of that field.
  for (int s = 0; s < SListItem::kTextSlots; ++s) {
    const int field = kKindFields[m_listKind][s];
    if (field != kNoField) m_items.SetText(index, s, CatalogueText(src, field), TextFieldCapacity(field));
  }
  return m_lastFetch = FETCH_ROW;
}

// Empty for a row outside the list or a field the current kind does not store, so the text
// accessors below need no kind checks of their own.
std::string CListDoc::RowText(int row, int field) const {
  const int slot = SlotOf(m_listKind, field);
  if (!ValidRow(row) || slot < 0) return {};
  return std::string(m_items.Text(m_items.Row(row), slot));
}

// Finds the column's cell kind in the kind's table, then either reads stored text or formats a
// number or time. A column outside the table, an invalid row or an unknown cell kind gives empty
// text.
std::string CListDoc::GetCellText(int row, int column) const {
  const vt::SListKindInfo* info = GetListKindInfo(m_listKind);
  if (!info || column < 0 || column >= info->columnCount || !ValidRow(row)) return {};
  switch (info->columns[column].cellKind) {
    case CELL_TAG_NAME:
      return RowText(row, vt::TEXT_TAG_NAME);
    case CELL_TAG_NO:
      return RowText(row, vt::TEXT_TAG_NO);
    case CELL_CHANNEL_NAME:
      return RowText(row, vt::TEXT_CHANNEL_NAME);
    case CELL_START_TIME:
      return GetItemStartTimeText(row);
    case CELL_STOP_TIME:
      return GetItemStopTimeText(row);
    case CELL_INTERVAL:
      return GetItemIntervalText(row);
    case CELL_DATA_KIND:
      return GetItemDataKindText(row);
    case CELL_POWER_FAILURE:
      return GetItemPowerFailureText(row);
    case CELL_INSTRUMENT_NAME:
      return RowText(row, vt::TEXT_INSTRUMENT_NAME);
    case CELL_INSTRUMENT_TYPE:
      return RowText(row, vt::TEXT_RECORDER_TYPE);
    case CELL_BATCH_NAME:
      return RowText(row, vt::TEXT_BATCH_NAME);
    case CELL_FILE_NAME:
      return RowText(row, vt::TEXT_FILE_NAME);
    case CELL_ALARM_STATUS:
      return GetItemAlarmStatusText(row);
    case CELL_ALARM_TYPE:
      return GetItemAlarmTypeText(row);
    case CELL_ALARM_LEVEL:
      return GetItemAlarmLevelText(row);
    case CELL_ALARM_TIME:
      return GetItemAlarmTimeText(row);
    case CELL_MESSAGE_TEXT:
      return RowText(row, vt::TEXT_MESSAGE_TEXT);
    case CELL_USER_NAME:
      return RowText(row, vt::TEXT_USER_NAME);
    case CELL_MESSAGE_TIME:
      return GetItemMessageTimeText(row);
    case CELL_WRITE_GROUP_TEXT:
      return RowText(row, vt::TEXT_WRITE_GROUP_TEXT);
    case CELL_GROUP_NAME:
      return RowText(row, vt::TEXT_GROUP_NAME);
    case CELL_LOGGING_NO:
      return std::to_string(m_items.Row(row).loggingNo);
    case CELL_GRAPH_NAME:
      return RowText(row, vt::TEXT_GRAPH_NAME);
    case CELL_CONDITION_NAME:
      return RowText(row, vt::TEXT_CONDITION_NAME);
    case CELL_DELETION_TIME:
    case CELL_EDIT_TIME:
    case CELL_SAVE_TIME:
      // All three cell kinds read time1. Trash, condition and graph rows each fill it with their
      // own time: deletion, save or edit.
      return FormatListTime(m_items.Row(row).time1);
    default:
      return {};
  }
}

int CListDoc::GetRowImage() const {
  const vt::SListKindInfo* info = GetListKindInfo(m_listKind);
  return info ? info->rowImage : -1;
}

// A click on the sorted column switches between 1 and 2 and turns 0 into 1; a click on another
// column starts ascending. Example: column 2 at 1 clicked again gives 2, then a click on column 4
// gives 1.
int CListDoc::ToggleSort(int column) {
  m_sortOrder = column == m_sortColumn ? (m_sortOrder == 1 ? 2 : 1) : 1;
  m_sortColumn = column;
  return m_sortOrder;
}

// Column sets are stored at index kind-1, and kinds outside 1 to kListKindCount have no set.
CReportColumnSet* CListDoc::GetColumnSet() {
  return m_listKind >= 1 && m_listKind <= kListKindCount ? m_columnSets[size_t(m_listKind - 1)].get()
                                                         : nullptr;
}

// Captions are loaded from the string table in column-id order each time. Visibility, order and
// widths are copied from the kind's set.
bool CListDoc::GetColumnLayout(vt::SColumnLayout& layout) const {
  const vt::SListKindInfo* info = GetListKindInfo(m_listKind);
  if (!info) return false;
  const CReportColumnSet& set = *m_columnSets[size_t(m_listKind - 1)];
  layout = vt::SColumnLayout{};
  for (int i = 0; i < info->columnCount; ++i)
    layout.captions.push_back(vt::LoadString(info->columns[i].captionId));
  layout.visible = set.m_visible;
  layout.order = set.m_order;
  layout.widths = set.m_width;
  return true;
}

// A layout whose vectors differ in size from the set's is ignored entirely, so a layout shaped for
// another kind is never stored here.
void CListDoc::SetColumnLayout(const vt::SColumnLayout& layout) {
  CReportColumnSet* set = GetColumnSet();
  if (!set || layout.visible.size() != set->m_visible.size() || layout.order.size() != set->m_order.size() ||
      layout.widths.size() != set->m_width.size())
    return;
  set->m_visible = layout.visible;
  set->m_order = layout.order;
  // A width other than the one the set gave the view was measured there (by the user's drag).
  for (size_t i = 0; i < layout.widths.size(); ++i)
    if (layout.widths[i] != set->m_width[i]) set->m_fitWidth[i] = 0;
  set->m_width = layout.widths;
}

// Row accessors.

std::string CListDoc::GetItemBatchGuid(int row) const { return RowText(row, vt::TEXT_BATCH_GUID); }
std::string CListDoc::GetItemTagName(int row) const { return RowText(row, vt::TEXT_TAG_NAME); }
std::string CListDoc::GetItemTagNo(int row) const { return RowText(row, vt::TEXT_TAG_NO); }
std::string CListDoc::GetItemChannelName(int row) const { return RowText(row, vt::TEXT_CHANNEL_NAME); }
std::string CListDoc::GetItemInstrumentName(int row) const { return RowText(row, vt::TEXT_INSTRUMENT_NAME); }
std::string CListDoc::GetItemInstrumentType(int row) const { return RowText(row, vt::TEXT_RECORDER_TYPE); }
std::string CListDoc::GetItemBatchName(int row) const { return RowText(row, vt::TEXT_BATCH_NAME); }
std::string CListDoc::GetItemGroupName(int row) const { return RowText(row, vt::TEXT_GROUP_NAME); }
std::string CListDoc::GetItemMessageText(int row) const { return RowText(row, vt::TEXT_MESSAGE_TEXT); }
std::string CListDoc::GetItemUserName(int row) const { return RowText(row, vt::TEXT_USER_NAME); }
std::string CListDoc::GetItemWriteGroupText(int row) const { return RowText(row, vt::TEXT_WRITE_GROUP_TEXT); }
std::string CListDoc::GetItemFileName(int row) const { return RowText(row, vt::TEXT_FILE_NAME); }
std::string CListDoc::GetItemFilePath(int row) const { return RowText(row, vt::TEXT_FILE_PATH); }
std::string CListDoc::GetItemSerialNo(int row) const { return RowText(row, vt::TEXT_SERIAL_NO); }
std::string CListDoc::GetItemGraphName(int row) const { return RowText(row, vt::TEXT_GRAPH_NAME); }
std::string CListDoc::GetItemConditionName(int row) const { return RowText(row, vt::TEXT_CONDITION_NAME); }

// Returns 0 for kinds without start and stop, because those kinds keep other times in time1.
int64_t CListDoc::GetItemStartTime(int row) const {
  return ValidRow(row) && HasStartStop(m_listKind) ? m_items.Row(row).time1 : 0;
}
int64_t CListDoc::GetItemStopTime(int row) const {
  return ValidRow(row) && HasStartStop(m_listKind) ? m_items.Row(row).time2 : 0;
}
int64_t CListDoc::GetItemMessageTime(int row) const {
  return ValidRow(row) && m_listKind == LIST_KIND_MESSAGE ? m_items.Row(row).time1 : 0;
}
int64_t CListDoc::GetItemMessageId(int row) const {
  return ValidRow(row) && m_listKind == LIST_KIND_MESSAGE ? m_items.Row(row).id : -1;
}
// Returns -1 outside the rows but 0 for kinds that have no file id. The message id, by contrast,
// is -1 in both cases.
int64_t CListDoc::GetItemFileId(int row) const {
  if (!ValidRow(row)) return -1;
  return m_listKind == LIST_KIND_ALARM || m_listKind == LIST_KIND_FILE ? m_items.Row(row).id : 0;
}

std::string CListDoc::GetItemStartTimeText(int row) const {
  return ValidRow(row) && HasStartStop(m_listKind) ? FormatListTime(m_items.Row(row).time1) : std::string();
}
std::string CListDoc::GetItemStopTimeText(int row) const {
  return ValidRow(row) && HasStartStop(m_listKind) ? FormatListTime(m_items.Row(row).time2) : std::string();
}
std::string CListDoc::GetItemAlarmTimeText(int row) const {
  return ValidRow(row) && m_listKind == LIST_KIND_ALARM ? FormatListTime(m_items.Row(row).time1)
                                                        : std::string();
}
std::string CListDoc::GetItemMessageTimeText(int row) const {
  return ValidRow(row) && m_listKind == LIST_KIND_MESSAGE ? FormatListTime(m_items.Row(row).time1)
                                                          : std::string();
}
// Tag rows only: tag rows are the only kind whose channelInterval FetchRows sets.
std::string CListDoc::GetItemIntervalText(int row) const {
  return ValidRow(row) && m_listKind == LIST_KIND_TAG ? FormatInterval(m_items.Row(row).channelInterval)
                                                      : std::string();
}

int CListDoc::GetItemGroupNo(int row) const {
  if (!ValidRow(row) || m_listKind != LIST_KIND_DISPLAY_GROUP) return -1;
  return m_items.Row(row).groupNo;
}

int CListDoc::GetItemChannelNo(int row) const {
  if (!ValidRow(row) || (m_listKind != LIST_KIND_TAG && m_listKind != LIST_KIND_ALARM)) return -1;
  return m_items.Row(row).channelNo;
}

int64_t CListDoc::GetItemAlarmTime(int row) const {
  return ValidRow(row) && m_listKind == LIST_KIND_ALARM ? m_items.Row(row).time1 : 0;
}

// Covers kinds LIST_KIND_TAG through LIST_KIND_BATCH. Data kinds other than 0 and 1 show empty
// text.
std::string CListDoc::GetItemDataKindText(int row) const {
  if (!ValidRow(row) || m_listKind < LIST_KIND_TAG || m_listKind > LIST_KIND_BATCH) return {};
  switch (m_items.Row(row).dataKind) {
    case 0:
      return vt::LoadString(700);
    case 1:
      return vt::LoadString(701);
    default:
      return {};
  }
}

std::string CListDoc::GetItemPowerFailureText(int row) const {
  if (!ValidRow(row) || !HasStartStop(m_listKind)) return {};
  // Any non-zero power-failure flag shows string 703, and zero shows string 702.
  return vt::LoadString(m_items.Row(row).powerFailure != 0 ? 703 : 702);
}

std::string CListDoc::GetItemAlarmStatusText(int row) const {
  if (!ValidRow(row) || m_listKind != LIST_KIND_ALARM) return {};
  // Actions 1-3 map to strings 710, 709 and 711 in that order; any other action shows empty text.
  switch (m_items.Row(row).alarmAction) {
    case 1:
      return vt::LoadString(710);
    case 2:
      return vt::LoadString(709);
    case 3:
      return vt::LoadString(711);
    default:
      return {};
  }
}

std::string CListDoc::GetItemAlarmTypeText(int row) const {
  if (!ValidRow(row) || m_listKind != LIST_KIND_ALARM) return {};
  // Stored types 1-8: High, Low, Delta High, Delta Low, Rate High, Rate Low, Delay High, Delay Low.
  static constexpr uint32_t kTypeText[] = {712, 713, 718, 719, 716, 717, 714, 715};
  // Example: a stored type of 5 reads kTypeText[4], which is string 716.
  const int type = m_items.Row(row).alarmType;
  return type >= 1 && type <= 8 ? vt::LoadString(kTypeText[type - 1]) : std::string();
}

std::string CListDoc::GetItemAlarmLevelText(int row) const {
  if (!ValidRow(row) || m_listKind != LIST_KIND_ALARM) return {};
  const int level = m_items.Row(row).alarmLevel;
  // A level of 0 or below shows string 3154; a level of 2 shows "L2".
  return level <= 0 ? vt::LoadString(3154) : "L" + std::to_string(level);
}

// Actions.

void CListDoc::CollectSelection() {
  // During Notify the observers write the selected rows into m_selection. It is therefore cleared
  // first, and callers read it only after this returns.
  m_selection.clear();
  Notify(LIST_NOTIFY_SELECTION);
}

// Skips selected rows that are no longer in the list. A row whose kind does not store the field
// adds an empty string.
std::vector<std::string> CListDoc::SelectedTexts(int field) const {
  std::vector<std::string> texts;
  for (int row : m_selection)
    if (ValidRow(row)) texts.push_back(RowText(row, field));
  return texts;
}

// Works on file lists only and returns false for other kinds. Cancelling the question counts as
// success. Rows whose batch a saved graph uses are held back and reported once at the end. A row
// whose path cannot be found makes the result false, but the other rows still move.
bool CListDoc::MoveSelectionToTrash() {
  if (m_listKind != LIST_KIND_FILE) return false;
  if (Ask(kMsgMoveToTrash, vt::kMbOkCancel) != vt::kIdOk) return true;
  CollectSelection();
  vt::ScopedWaitCursor wait;
  const vt::CatalogueSources sources = Sources();
  bool ok = true, usedByGraph = false;
  std::vector<std::string> paths;
  for (int row : m_selection) {
    if (!ValidRow(row)) continue;
    // The graph check comes before the path lookup, so a held-back row never counts as a failure.
    if (IsBatchInSavedGraph(sources, GetItemBatchGuid(row))) {
      usedByGraph = true;
      continue;
    }
    std::string path;
    if (GetFilePath(sources, GetItemFileId(row), path))
      paths.push_back(path);
    else
      ok = false;
  }
  if (!paths.empty()) {
    if (m_fileOperations.moveToTrash)
      m_fileOperations.moveToTrash(paths);
    else
      RunOnStorage(sources.storage, paths,
                   [](CVTDataStorage& s, const std::string& p) { return s.MoveFileToTrash(p); });
  }
  // Observers are told even when nothing moved.
  Notify(LIST_NOTIFY_CHANGED);
  if (usedByGraph) Ask(kMsgUsedByGraph, vt::kMbOk);
  return ok;
}

// Works on the trash list only, after the user confirms. With all false it purges the selected
// rows. With all true it purges every listed row, plus rows that appear on relisting when the list
// was cut at kMaxItems.
void CListDoc::PurgeTrash(bool all) {
  if (m_listKind != LIST_KIND_TRASH) return;
  if (Ask(kMsgDeleteTrash, vt::kMbOkCancel) != vt::kIdOk) return;
  if (!all) CollectSelection();
  vt::ScopedWaitCursor wait;
  // Uses the application's batch purge when one is set; otherwise it purges one path at a time on
  // the current storage.
  auto purge = [this](const std::vector<std::string>& paths) {
    if (m_fileOperations.purge) return m_fileOperations.purge(paths);
    return RunOnStorage(Sources().storage, paths,
                        [](CVTDataStorage& s, const std::string& p) { return s.PurgeFile(p); });
  };
  if (!all) {
    purge(SelectedTexts(vt::TEXT_FILE_PATH));
  } else {
    // The list holds at most kMaxItems rows, but the user asked for all of the deleted data:
    // while the list was cut at the limit, list again and go on, as long as a round changes
    // what the list starts with.
    for (;;) {
      std::vector<std::string> paths;
      for (int row = 0; row < m_items.Count(); ++row) paths.push_back(RowText(row, vt::TEXT_FILE_PATH));
      // Read before purging and relisting, because PrepareQuery resets m_lastFetch.
      const bool capped = LastFillCapped();
      purge(paths);
      // Stops when the list already held everything, when there was nothing to purge, or when the
      // query cannot be reopened. Otherwise the list is refilled up to its limit.
      if (!capped || paths.empty() || !PrepareQuery()) break;
      while (FetchRows() == FETCH_ROW) {
      }
      // An empty list means everything is gone. If the new first row is the path just purged, the
      // round removed nothing, and stopping here keeps the loop from running forever.
      if (m_items.Count() == 0 || RowText(0, vt::TEXT_FILE_PATH) == paths.front()) break;
    }
  }
  Notify(LIST_NOTIFY_CHANGED);
}

// Unlike purging, restoring asks no question first.
void CListDoc::RestoreTrashSelection() {
  if (m_listKind != LIST_KIND_TRASH) return;
  CollectSelection();
  vt::ScopedWaitCursor wait;
  const std::vector<std::string> paths = SelectedTexts(vt::TEXT_FILE_PATH);
  if (m_fileOperations.restore)
    m_fileOperations.restore(paths);
  else
    RunOnStorage(Sources().storage, paths,
                 [](CVTDataStorage& s, const std::string& p) { return s.RestoreFile(p, nullptr); });
  Notify(LIST_NOTIFY_CHANGED);
}

// Deletes each selected name in turn. Nothing is deleted when there is no condition store.
void CListDoc::DeleteSavedConditions() {
  if (m_listKind != LIST_KIND_CONDITION) return;
  if (Ask(kMsgDeleteConditions, vt::kMbOkCancel) != vt::kIdOk) return;
  CollectSelection();
  if (CSearchConditionStore* store = Sources().conditions)
    for (const std::string& name : SelectedTexts(vt::TEXT_CONDITION_NAME)) store->Delete(name);
  Notify(LIST_NOTIFY_CHANGED);
}

// Each graph's id is found from its name, and a name that yields no positive id is skipped.
// Nothing is deleted without a graph storage that has a connection.
void CListDoc::DeleteSavedGraphs() {
  if (m_listKind != LIST_KIND_GRAPH) return;
  if (Ask(kMsgDeleteGraph, vt::kMbOkCancel) != vt::kIdOk) return;
  CollectSelection();
  CVTGraphManager* graphs = Sources().graphs;
  CVTGraphDataStorage* store = graphs ? graphs->GetGraphStorage() : nullptr;
  if (store && store->GetConnection()) {
    for (const std::string& name : SelectedTexts(vt::TEXT_GRAPH_NAME)) {
      const int64_t id = store->FindGraphId(name);
      if (id > 0) store->DeleteGraph(id);
    }
  }
  Notify(LIST_NOTIFY_CHANGED);
}

void CListDoc::ReplaceRowText(int row, int field, const std::string& text) {
  const int slot = SlotOf(m_listKind, field);
  if (!ValidRow(row) || slot < 0) return;
  // Not shared with the row before: that one keeps its own text.
  m_items.Row(row).text[size_t(slot)] = 0;
  m_items.SetText(row, slot, text, TextFieldCapacity(field));
}

// Renames the graph of the first selected row. Keeping the name unchanged skips the duplicate
// check and the callback but still calls the store. The row text and the open graph windows change
// only after the store has renamed the record.
void CListDoc::RenameSavedGraph(const std::string& newName) {
  if (m_listKind != LIST_KIND_GRAPH) return;
  CollectSelection();
  if (m_selection.empty() || !ValidRow(m_selection.front())) return;
  const int row = m_selection.front();
  const std::string oldName = RowText(row, vt::TEXT_GRAPH_NAME);
  const vt::CatalogueSources sources = Sources();
  // Graphs are found, loaded and deleted by name: a second graph of one name could never be
  // reached again, so any other graph of the new name refuses the rename.
  if (newName != oldName && GraphNameExists(sources, newName) >= 1) {
    Ask(kMsgDuplicateName, vt::kMbOk);
    return;
  }
  CVTGraphDataStorage* store = sources.graphs ? sources.graphs->GetGraphStorage() : nullptr;
  if (!store) return;
  const int64_t id = store->FindGraphId(oldName);
  if (id <= 0 || !store->RenameGraph(id, newName)) return;
  ReplaceRowText(row, vt::TEXT_GRAPH_NAME, newName);
  if (newName != oldName && m_graphRenamed) m_graphRenamed(oldName, newName);
}

// Unlike the graph rename, an unchanged name returns at once. The row text changes only when the
// store's rename succeeds.
void CListDoc::RenameSavedCondition(const std::string& newName) {
  if (m_listKind != LIST_KIND_CONDITION) return;
  CollectSelection();
  if (m_selection.empty() || !ValidRow(m_selection.front())) return;
  const int row = m_selection.front();
  const std::string oldName = RowText(row, vt::TEXT_CONDITION_NAME);
  if (newName == oldName) return;
  const vt::CatalogueSources sources = Sources();
  if (ConditionNameExists(sources, newName) >= 1) {
    Ask(kMsgDuplicateName, vt::kMbOk);
    return;
  }
  if (sources.conditions && sources.conditions->Rename(oldName, newName))
    ReplaceRowText(row, vt::TEXT_CONDITION_NAME, newName);
}

// Saves the search fields as they stand. The text is trimmed only if an earlier PrepareQuery
// trimmed it.
bool CListDoc::SaveCondition(const std::string& name) {
  const vt::CatalogueSources sources = Sources();
  if (SaveSearchCondition(sources, m_targetString, name, m_listKind, m_instSerialNo, m_timeCondition,
                          m_fromTime, m_toTime, m_relativeValue, m_relativeUnit, m_stringTarget, m_alarmKind))
    return true;
  TellConditionFailure(sources.conditions);
  return false;
}

bool CListDoc::LoadSavedCondition() {
  // Needs exactly one selected row. m_selectedCount is checked first, so no selection is collected
  // when nothing is selected.
  if (m_listKind != LIST_KIND_CONDITION || m_selectedCount == 0) return false;
  CollectSelection();
  if (m_selection.size() != 1 || !ValidRow(m_selection.front())) return false;
  const vt::CatalogueSources sources = Sources();
  vt::SSearchCondition saved;
  if (!sources.conditions ||
      !sources.conditions->Get(RowText(m_selection.front(), vt::TEXT_CONDITION_NAME), saved)) {
    TellConditionFailure(sources.conditions);
    return false;
  }
  // A condition tied to an instrument that is no longer in the catalogue is refused with 10111,
  // and no search field changes.
  if (!saved.serialNo.empty() && !InstrumentExists(sources, saved.serialNo)) {
    Ask(kMsgInstrumentGone, vt::kMbOk);
    return false;
  }
  // The range and relative fields are overwritten only for the matching time condition, so the
  // other fields keep their last values. The alarm kind changes only for alarm-list conditions.
  // m_listKind and m_instSerialNo are left as they are.
  m_timeCondition = saved.timeCondition;
  if (saved.timeCondition == TIME_RANGE) m_fromTime = saved.fromTime, m_toTime = saved.toTime;
  if (saved.timeCondition == TIME_RELATIVE)
    m_relativeValue = saved.relativeValue, m_relativeUnit = saved.relativeUnit;
  m_stringTarget = saved.stringTarget;
  m_targetString = saved.targetString;
  if (saved.listKind == LIST_KIND_ALARM) m_alarmKind = saved.alarmKind;
  // The relative and fixed time spans are measured back from this moment at the next PrepareQuery.
  m_searchTime = CurrentTickTime().ticks;
  m_conditionLoaded = true;
  return true;
}

// Looks the channel up by the batch GUID in text form. When it is not found, the properties are
// cleared and observers are sent LIST_NOTIFY_CHANGED.
void CListDoc::SetSelectedChannel(const std::array<uint8_t, 16>& batchGuid, int channelNo) {
  const std::string guid = vt::Guid::FromBytes(batchGuid.data()).ToText();
  vt::SChannelTagRow tag;
  if (!GetChannelTagRow(Sources(), guid, channelNo, tag)) {
    // Not the properties of another channel any longer.
    m_channelProperties = {};
    m_channelNo = 0;
    Notify(LIST_NOTIFY_CHANGED);
    return;
  }
  const std::string dataKind = tag.dataKind == 0   ? vt::LoadString(700)
                               : tag.dataKind == 1 ? vt::LoadString(701)
                                                   : std::string();
  // The order must match the order documented for m_channelProperties. The last entry is the GUID
  // text built above.
  m_channelProperties = {tag.tagName,
                         tag.tagNo,
                         tag.channelName,
                         FormatListTime(tag.startTime),
                         FormatListTime(tag.stopTime),
                         FormatInterval(tag.channelInterval),
                         tag.instrumentName,
                         tag.recorderType,
                         dataKind,
                         vt::LoadString(tag.powerFailure > 0 ? 703 : 702),
                         tag.batchName,
                         guid};
  m_channelNo = channelNo;
  Notify(LIST_NOTIFY_CHANNEL);
}

// Clears the properties the same way a failed lookup in SetSelectedChannel does, but sends
// LIST_NOTIFY_CHANNEL.
void CListDoc::ForgetSelectedChannel() {
  m_channelProperties = {};
  m_channelNo = 0;
  Notify(LIST_NOTIFY_CHANNEL);
}
