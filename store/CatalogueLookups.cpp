// The catalogue lookups (see CatalogueLookups.h).
#include "store/CatalogueLookups.h"

#include "store/CSearchConditionStore.h"
#include "store/SqlText.h"

namespace {

// A quoted text value for a statement.
std::string Q(const std::string& text) { return vt::DoubleApostrophes(text); }
// Numbers go into the statements as decimal digits (for example -12 becomes "-12"), so they need
// no quoting.
std::string N(int64_t value) { return std::to_string(value); }

// An executed cursor; null without the database or when the statement fails.
CatalogueCursor Run(CatalogueCursor cursor, const std::string& sql) {
  // Prepare and Execute must both report STORE_OK. If either fails, the cursor is dropped here and
  // callers see null, the same as when the database is missing.
  if (!cursor || cursor->Prepare(sql) != STORE_OK || cursor->Execute() != STORE_OK) return nullptr;
  return cursor;
}

CatalogueCursor RunOnIndex(const vt::CatalogueSources& s, const std::string& sql) {
  return Run(vt::NewIndexCursor(s), sql);
}

CatalogueCursor RunOnGraphs(const vt::CatalogueSources& s, const std::string& sql) {
  return Run(vt::NewGraphCursor(s), sql);
}

CatalogueCursor RunOnConditions(const vt::CatalogueSources& s, const std::string& sql) {
  return Run(vt::NewConditionCursor(s), sql);
}

// The count of a "SELECT count(*)" statement; -1 when it fails or gives no row.
int Count(CatalogueCursor cursor) {
  // Only the first row is read. A statement with no row gives -1, so callers that want 0 on
  // failure clamp it themselves.
  int count = 0;
  if (!cursor || cursor->Fetch() != STORE_ROW || cursor->GetInt(0, count) != STORE_OK) return -1;
  return count;
}

// Every row's first column as an int; strict: false at the first read or step that fails.
bool ReadInts(CatalogueCursor cursor, std::vector<int>& out) {
  // Cleared first, so a failed or database-less lookup leaves an empty list rather than the
  // previous one. After a failed read the rows before it stay in out, and only the false result
  // shows the list is cut short.
  out.clear();
  if (!cursor) return false;
  int value = 0;
  return ForEachCatalogueRow(*cursor, [&] {
    if (cursor->GetInt(0, value) != STORE_OK) return false;
    out.push_back(value);
    return true;
  });
}

// Every row's first column as a text; values that cannot be read are added as read. False when a
// step fails.
bool ReadTexts(CatalogueCursor cursor, std::vector<std::string>& out) {
  // Unlike ReadInts, a failed text read does not stop the walk: the cleared text is pushed anyway,
  // so the list keeps one entry per row.
  out.clear();
  if (!cursor) return false;
  std::string text;
  return ForEachCatalogueRow(*cursor, [&] {
    text.clear();
    cursor->GetText(0, text);
    out.push_back(text);
    return true;
  });
}

// The first row's first text; true when a row was found and read.
bool ReadFirstText(CatalogueCursor cursor, std::string& out) {
  // Short-circuits: if there is no row, no text is read and out is left as it was.
  return cursor && cursor->Fetch() == STORE_ROW && cursor->GetText(0, out) == STORE_OK;
}

}  // namespace

// Factor codes 1 to 6 each have a text. Any other value, including the -1 that GetFileProperties
// starts with, gives kTextUnknown.
const char* StartFactorText(int factor) {
  switch (factor) {
    case 1:
      return "Manual";
    case 2:
      return "Auto";
    case 3:
      return "Restart after Black Out";
    case 4:
      return "Trigger No.";
    case 5:
      return "Sampling";
    case 6:
      return "Save";
    default:
      return kTextUnknown;
  }
}

// Stop factors run from 1 to 5 only; 0, negatives and 6 or more give kTextUnknown.
const char* StopFactorText(int factor) {
  switch (factor) {
    case 1:
      return "Manual";
    case 2:
      return "Auto";
    case 3:
      return "Black Out";
    case 4:
      return "Data Count";
    case 5:
      return "Sampling";
    default:
      return kTextUnknown;
  }
}

// The join keeps only rows of the batch's latest file, so groups from the batch's earlier files
// are not listed. Numbers and names are pushed together to keep the two lists parallel, and a
// failed read of either column ends the walk with false.
bool GetBatchDisplayGroups(const vt::CatalogueSources& s, const std::string& batchGuid,
                           std::vector<int>& numbers, std::vector<std::string>& names) {
  numbers.clear();
  names.clear();
  CatalogueCursor c = RunOnIndex(
      s,
      "SELECT display_group.group_no, display_group.group_name FROM continuous_data_info, display_group WHERE continuous_data_info.cont_data_guid = '" +
          Q(batchGuid) +
          "' AND continuous_data_info.latest_file_id = display_group.file_id ORDER BY display_group.group_no ASC ;");
  if (!c) return false;
  int number = 0;
  std::string name;
  return ForEachCatalogueRow(*c, [&] {
    if (c->GetInt(0, number) != STORE_OK || c->GetText(1, name) != STORE_OK) return false;
    numbers.push_back(number);
    names.push_back(name);
    return true;
  });
}

// Uses the same latest-file join as GetBatchDisplayGroups, narrowed to one group number; channels
// come back in ascending order.
bool GetDisplayGroupChannels(const vt::CatalogueSources& s, const std::string& batchGuid, int groupNo,
                             std::vector<int>& channels) {
  return ReadInts(
      RunOnIndex(
          s,
          "SELECT display_channel.channel_no FROM display_channel, continuous_data_info WHERE continuous_data_info.cont_data_guid = '" +
              Q(batchGuid) +
              "' AND continuous_data_info.latest_file_id = display_channel.file_id  AND display_channel.group_no = " +
              N(groupNo) + " ORDER BY display_channel.channel_no ASC ;"),
      channels);
}

// Reads the group numbers the message was written to and drops the non-positive ones; if none are
// left, every group of the batch is reported. For example, stored {0} gives all groups and {0, 2,
// 5} gives groups 2 and 5. Outputs are assigned only at the end, so a failure while naming a kept
// group leaves numbers and names untouched.
bool GetMessageWriteGroups(const vt::CatalogueSources& s, const std::string& batchGuid, int64_t messageId,
                           std::vector<int>& numbers, std::vector<std::string>& names) {
  std::vector<int> all;
  if (!ReadInts(RunOnIndex(s, "SELECT display_group_no FROM message_write_group WHERE message_id = " +
                                  N(messageId) + " ORDER BY display_group_no ASC ;"),
                all))
    return false;
  std::vector<int> kept;
  for (int n : all)
    if (n > 0) kept.push_back(n);
  if (kept.empty()) return GetBatchDisplayGroups(s, batchGuid, numbers, names);
  std::vector<std::string> keptNames;
  for (int n : kept) {
    std::string name;
    // Each kept number must have a name in the batch's latest file; one without a name fails the
    // whole lookup.
    if (!GetDisplayGroupName(s, batchGuid, n, name)) return false;
    keptNames.push_back(name);
  }
  numbers = std::move(kept);
  names = std::move(keptNames);
  return true;
}

bool GetDisplayGroupName(const vt::CatalogueSources& s, const std::string& batchGuid, int groupNo,
                         std::string& name) {
  // Only the first matching row is read. If nothing matches, the result is false and name is left
  // as it was.
  return ReadFirstText(
      RunOnIndex(
          s,
          "SELECT display_group.group_name FROM continuous_data_info, display_group WHERE continuous_data_info.cont_data_guid = '" +
              Q(batchGuid) +
              "' AND continuous_data_info.latest_file_id = display_group.file_id AND group_no = " +
              N(groupNo) + " ;"),
      name);
}

int CountDisplayGroupChannels(const vt::CatalogueSources& s, const std::string& batchGuid, int groupNo) {
  int count = Count(RunOnIndex(
      s,
      "SELECT COUNT(*) FROM continuous_data_info, display_channel WHERE continuous_data_info.cont_data_guid = '" +
          Q(batchGuid) +
          "' AND continuous_data_info.latest_file_id = display_channel.file_id AND display_channel.group_no = " +
          N(groupNo) + ";"));
  // A failed count (-1) is reported as 0 channels.
  return count < 0 ? 0 : count;
}

bool GetBatchChannels(const vt::CatalogueSources& s, const std::string& batchGuid,
                      std::vector<int>& channels) {
  channels.clear();
  CatalogueCursor c = RunOnIndex(s, "SELECT channel_no FROM tag_list WHERE cont_data_guid = '" +
                                        Q(batchGuid) + "' ORDER BY channel_no ASC;");
  if (!c) return false;
  int value = 0;
  return ForEachCatalogueRow(*c, [&] {
    // Reset before each read, so a row whose number the read leaves untouched adds 0 rather than
    // the previous row's number. The list keeps one entry per row.
    value = 0;
    c->GetInt(0, value);
    channels.push_back(value);
    return true;
  });
}

bool GetChannelTagAndPeriod(const vt::CatalogueSources& s, const std::string& batchGuid, int channelNo,
                            std::string& tagName, int64_t& startTime, int64_t& stopTime) {
  CatalogueCursor c =
      RunOnIndex(s, "SELECT tag_name, start_time, stop_time FROM tag_list WHERE cont_data_guid = '" +
                        Q(batchGuid) + "' AND channel_no = " + N(channelNo) + ";");
  // False only when the database is missing or no row matches.
  if (!c || c->Fetch() != STORE_ROW) return false;
  // Columns are read in order, and reading stops at the first that fails. Once the row was found,
  // the result stays true whatever these reads report.
  if (c->GetText(0, tagName) == STORE_OK && c->GetInt64(1, startTime) == STORE_OK) c->GetInt64(2, stopTime);
  return true;
}

bool GetChannelTagRow(const vt::CatalogueSources& s, const std::string& batchGuid, int channelNo,
                      vt::SChannelTagRow& r) {
  // SELECT * relies on tag_list's column order: the reads below take columns 0 to 10 in that order
  // into the row's fields.
  CatalogueCursor c = RunOnIndex(s, "SELECT * FROM tag_list WHERE cont_data_guid = '" + Q(batchGuid) +
                                        "' AND channel_no = " + N(channelNo) + " ;");
  // The chain stops at the first read that fails, so later fields are not read. The result is true
  // only when all eleven columns were read.
  return c && c->Fetch() == STORE_ROW && c->GetText(0, r.tagName) == STORE_OK &&
         c->GetText(1, r.tagNo) == STORE_OK && c->GetText(2, r.channelName) == STORE_OK &&
         c->GetInt64(3, r.startTime) == STORE_OK && c->GetInt64(4, r.stopTime) == STORE_OK &&
         c->GetInt(5, r.channelInterval) == STORE_OK && c->GetInt(6, r.dataKind) == STORE_OK &&
         c->GetInt(7, r.powerFailure) == STORE_OK && c->GetText(8, r.instrumentName) == STORE_OK &&
         c->GetText(9, r.recorderType) == STORE_OK && c->GetText(10, r.batchName) == STORE_OK;
}

bool FindBatchOfFile(const vt::CatalogueSources& s, const std::string& filePath, std::string& batchGuid,
                     int64_t& startTime, int64_t& endTime) {
  // Matches the stored path exactly and finds the batch through the file's cont_data_id. All three
  // outputs must be read for a true result.
  CatalogueCursor c = RunOnIndex(
      s,
      "SELECT continuous_data_info.cont_data_guid, file.start_time, file.end_time FROM continuous_data_info, file WHERE continuous_data_info.cont_data_id = file.cont_data_id AND file.file_path = '" +
          Q(filePath) + "' ;");
  return c && c->Fetch() == STORE_ROW && c->GetText(0, batchGuid) == STORE_OK &&
         c->GetInt64(1, startTime) == STORE_OK && c->GetInt64(2, endTime) == STORE_OK;
}

bool GetBatchFileNames(const vt::CatalogueSources& s, const std::string& batchGuid,
                       std::vector<std::string>& names) {
  // Lists the names of all the batch's files, not only the latest, in order of each file's start
  // time.
  return ReadTexts(
      RunOnIndex(
          s,
          "SELECT file.file_name FROM continuous_data_info, file WHERE continuous_data_info.cont_data_guid = '" +
              Q(batchGuid) +
              "' AND continuous_data_info.cont_data_id = file.cont_data_id ORDER BY file.start_time ASC;"),
      names);
}

bool GetFileName(const vt::CatalogueSources& s, int64_t fileId, std::string& name) {
  return ReadFirstText(RunOnIndex(s, "SELECT file_name FROM file WHERE file_id = " + N(fileId) + ";"), name);
}

bool GetMessageFileName(const vt::CatalogueSources& s, int64_t messageId, std::string& name) {
  // The message's file_id leads to the name of its file.
  return ReadFirstText(RunOnIndex(s, "SELECT file.file_name FROM file, message WHERE message.message_id = " +
                                         N(messageId) + " AND file.file_id = message.file_id;"),
                       name);
}

bool GetFileProperties(const vt::CatalogueSources& s, int64_t fileId, std::string& header,
                       std::string& startFactorText, std::string& stopFactorText, std::string& dataCountText,
                       std::string& timeChangeText) {
  CatalogueCursor c = RunOnIndex(
      s,
      "SELECT file_header, start_factor, stop_factor, start_data_no, end_data_no, chng_time_cnt FROM file WHERE file_id = " +
          N(fileId) + ";");
  // Once the row is found the result is true, whatever the column reads below report.
  if (!c || c->Fetch() != STORE_ROW) return false;
  // These defaults stand when a column is not read: -1 gives "UnKnown" for both factors, 0 time
  // changes gives "No", and start and end numbers of 0 give a data count of 1.
  int startFactor = -1, stopFactor = -1, timeChanges = 0;
  int64_t startNo = 0, endNo = 0;
  std::string text;
  // The header is copied only when it was read. The numeric columns are read only after the
  // header, and they stop at the first that fails, so later ones are not read.
  if (c->GetText(0, text) == STORE_OK) {
    header = text;
    (void)(c->GetInt(1, startFactor) == STORE_OK && c->GetInt(2, stopFactor) == STORE_OK &&
           c->GetInt64(3, startNo) == STORE_OK && c->GetInt64(4, endNo) == STORE_OK &&
           c->GetInt(5, timeChanges) == STORE_OK);
  }
  startFactorText = StartFactorText(startFactor);
  stopFactorText = StopFactorText(stopFactor);
  // Data numbers are the recorder's wrapping 64-bit counters.
  dataCountText = std::to_string(int64_t(uint64_t(endNo) - uint64_t(startNo) + 1));
  timeChangeText = timeChanges != 0 ? kTextYes : kTextNo;
  return true;
}

bool GetFileBatchComments(const vt::CatalogueSources& s, int64_t fileId, std::vector<std::string>& texts) {
  // Returns one file's comments in comment-number order, while GetBatchComments takes those of the
  // batch's latest file.
  return ReadTexts(RunOnIndex(s, "SELECT batch_comment_text FROM batch_comment WHERE file_id = " + N(fileId) +
                                     " ORDER BY comment_no ASC;"),
                   texts);
}

bool GetBatchComments(const vt::CatalogueSources& s, const std::string& batchGuid,
                      std::vector<std::string>& texts) {
  return ReadTexts(
      RunOnIndex(
          s,
          "SELECT batch_comment.batch_comment_text FROM continuous_data_info, batch_comment WHERE continuous_data_info.cont_data_guid = '" +
              Q(batchGuid) +
              "' AND continuous_data_info.latest_file_id = batch_comment.file_id ORDER BY batch_comment.comment_no ASC;"),
      texts);
}

bool GetBatchTexts(const vt::CatalogueSources& s, const std::string& batchGuid,
                   std::vector<std::string>& titles, std::vector<std::string>& texts) {
  titles.clear();
  texts.clear();
  // The texts are joined through cont_data_id, so every text entry of the batch is listed in
  // text_no order, not only those of its latest file.
  CatalogueCursor c = RunOnIndex(
      s,
      "SELECT batch_text.title, batch_text.text FROM continuous_data_info, batch_text WHERE continuous_data_info.cont_data_guid = '" +
          Q(batchGuid) +
          "' AND continuous_data_info.cont_data_id = batch_text.cont_data_id ORDER BY batch_text.text_no ASC;");
  if (!c) return false;
  std::string title, text;
  return ForEachCatalogueRow(*c, [&] {
    title.clear();
    text.clear();
    // Both strings are cleared first and pushed for every row, and the text is read only after its
    // title. This keeps the two lists the same length.
    if (c->GetText(0, title) == STORE_OK) c->GetText(1, text);
    titles.push_back(title);
    texts.push_back(text);
    return true;
  });
}

bool GetBatchUserNames(const vt::CatalogueSources& s, const std::string& batchGuid, std::string& startUser,
                       std::string& stopUser, std::string& timeChangeText) {
  CatalogueCursor c = RunOnIndex(
      s,
      "SELECT start_username, stop_username, chng_time_cnt FROM continuous_data_info WHERE continuous_data_info.cont_data_guid = '" +
          Q(batchGuid) + "';");
  if (!c || c->Fetch() != STORE_ROW) return false;
  int timeChanges = 0;
  // The user names and then the count are read in order, stopping at the first failure. If the
  // count is not read it stays 0 and shows as "No".
  if (c->GetText(0, startUser) == STORE_OK && c->GetText(1, stopUser) == STORE_OK) c->GetInt(2, timeChanges);
  timeChangeText = timeChanges != 0 ? kTextYes : kTextNo;
  return true;
}

bool GetFilePath(const vt::CatalogueSources& s, int64_t fileId, std::string& path) {
  return ReadFirstText(RunOnIndex(s, "SELECT file_path FROM file WHERE file_id = " + N(fileId) + ";"), path);
}

bool InstrumentExists(const vt::CatalogueSources& s, const std::string& serialNo) {
  // A failed count (-1) gives false, the same as when no instrument matches.
  return Count(RunOnIndex(
             s, "SELECT count(*) FROM instrument WHERE inst_serial_no = '" + Q(serialNo) + "';")) > 0;
}

bool InstrumentHasFiles(const vt::CatalogueSources& s, const std::string& serialNo) {
  // The trash is checked only when the file table has no match. A failed count in either table
  // counts as no files.
  if (Count(RunOnIndex(s, "SELECT count(*) FROM file WHERE inst_serial_no = '" + Q(serialNo) + "' ;")) > 0)
    return true;
  return Count(RunOnIndex(s, "SELECT count(*) FROM trash WHERE inst_serial_no = '" + Q(serialNo) + "' ;")) >
         0;
}

bool IsBatchInSavedGraph(const vt::CatalogueSources& s, const std::string& batchGuid) {
  // Checks the saved-graph database's tag_table; the result is false when that database is
  // missing.
  return Count(RunOnGraphs(s, "SELECT count(*) FROM tag_table WHERE guid = '" + Q(batchGuid) + "' ;")) > 0;
}

int GraphNameExists(const vt::CatalogueSources& s, const std::string& name) {
  // Returns the number of graphs with exactly that name, or 0 on failure, so callers can use it as
  // a flag.
  int count =
      Count(RunOnGraphs(s, "SELECT count(*) FROM graph_table WHERE graph_name = '" + Q(name) + "' ;"));
  return count < 0 ? 0 : count;
}

int ConditionNameExists(const vt::CatalogueSources& s, const std::string& name) {
  // Works like GraphNameExists, but on the search-condition database.
  int count = Count(RunOnConditions(s, "SELECT count(*) FROM condition WHERE name = '" + Q(name) + "' ;"));
  return count < 0 ? 0 : count;
}

bool SaveSearchCondition(const vt::CatalogueSources& s, const std::string& targetString,
                         const std::string& name, int listKind, const std::string& serialNo,
                         int timeCondition, int64_t fromTime, int64_t toTime, int relativeValue,
                         int relativeUnit, int stringTarget, int alarmKind) {
  // Nothing is saved when the store is missing. The name decides between updating the existing
  // condition and inserting a new one; both calls take fromTime first.
  if (!s.conditions) return false;
  if (s.conditions->Exists(name))
    return s.conditions->Update(fromTime, name, listKind, serialNo, timeCondition, toTime, relativeValue,
                                relativeUnit, stringTarget, targetString, alarmKind);
  return s.conditions->Insert(fromTime, name, listKind, serialNo, timeCondition, toTime, relativeValue,
                              relativeUnit, stringTarget, targetString, alarmKind);
}
