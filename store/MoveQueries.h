// The questions a move to or from the deleted data and a purge ask of the index, by name, so that
// the code and the tests that ask the engine how it answers each (EXPLAIN QUERY PLAN) read the same
// texts: every one must find its rows through an index, never by reading a whole table or sorting,
// so that moving a file costs the same whatever the storage or the recording holds. The texts with
// %s and %" PRId64 " take a table name and ids (BatchSql); the others bind their values.
#pragma once
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

namespace move_sql {

// Whether a path has its row: a file row under FILES, a trash row under TRASH.
inline constexpr const char* kFileRowCount = "SELECT COUNT(*) FROM file WHERE file_path = ?;";
inline constexpr const char* kTrashRowCount = "SELECT COUNT(*) FROM trash WHERE file_path = ?;";
// The stored file's row and what its removal needs.
// With it, what the import's duplicate test compares (the recording's GUID from its batch), for the
// file's trash row: the file itself may not be readable when it moves. A file whose batch row is
// gone (an index the storage check finds damaged) still has its row here, with no GUID: the move
// takes the GUID from the file, or is refused (AddTrashRow).
inline constexpr const char* kFileRow =
    "SELECT f.file_id, f.cont_data_id, f.file_name, f.stop_factor, f.inst_serial_no, f.start_data_no, "
    "f.end_data_no, f.mem_start_data_no, f.trigger_data_no, f.trigger_time, c.org_data_guid FROM file f "
    "LEFT JOIN continuous_data_info c ON c.cont_data_id = f.cont_data_id WHERE f.file_path = ?;";
// The rows of one file, deleted in this order when the file leaves FILES.
inline constexpr const char* kFileTables[] = {"message_write_group", "display_channel", "tag",   "message",
                                              "display_group",       "batch_comment",   "alarm", "file"};
inline constexpr const char* kDeleteFileRows = "DELETE FROM %s WHERE file_id = %" PRId64 ";";
// The files left in the batch, the latest first.
inline constexpr const char* kBatchFilesLatestFirst =
    "SELECT file_id FROM file WHERE cont_data_id = ? ORDER BY end_data_no DESC;";
// The batch summed up again from the files left (ids: the latest file or the batch, then the batch).
inline constexpr const char* kSetLatestFile =
    "UPDATE  continuous_data_info SET latest_file_id = %" PRId64 " WHERE cont_data_id  = %" PRId64 " ;";
inline constexpr const char* kSetStartTime =
    "UPDATE continuous_data_info SET start_time = (SELECT MIN(start_time) FROM file WHERE cont_data_id = "
    "%" PRId64 " ) WHERE cont_data_id = %" PRId64 ";";
inline constexpr const char* kSetStopTime =
    "UPDATE continuous_data_info SET stop_time = (SELECT MAX(end_time) FROM file WHERE cont_data_id = "
    "%" PRId64 " ) WHERE cont_data_id = %" PRId64 ";";
inline constexpr const char* kClearStopUser =
    "UPDATE continuous_data_info SET stop_username = ''WHERE cont_data_id = %" PRId64 ";";
// The files without a time change add nothing to the sum; leaving them out lets the partial index of
// the files with one answer (0 when none is left, as the sum of zeros).
inline constexpr const char* kSetTimeChanges =
    "UPDATE continuous_data_info SET chng_time_cnt = COALESCE((SELECT SUM(chng_time_cnt) FROM file "
    "WHERE cont_data_id = %" PRId64 " AND chng_time_cnt <> 0), 0) WHERE cont_data_id = %" PRId64 ";";
// Any file left that was stopped by a black-out (3) or restarted after one (3).
inline constexpr const char* kSetPowerFailure =
    "UPDATE continuous_data_info SET power_failure = (SELECT  0 < COUNT(*) FROM file WHERE cont_data_id = "
    "%" PRId64 " AND (stop_factor = 3 OR start_factor = 3) ) WHERE cont_data_id = %" PRId64 ";";
// The rows of a batch without files, deleted in this order.
inline constexpr const char* kBatchTables[] = {"batch_text", "continuous_data_info"};
inline constexpr const char* kDeleteBatchRows = "DELETE FROM %s WHERE cont_data_id = %" PRId64 ";";
// A trash row, by its path.
inline constexpr const char* kDeleteTrashRow = "DELETE FROM trash WHERE file_path = ?;";

// A text above with its ids (one or two) written in.
inline std::string BatchSql(const char* format, int64_t a, int64_t b = 0) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}
// A text above with a table name and an id written in.
inline std::string TableSql(const char* format, const char* table, int64_t id) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, table, id);
  return buffer;
}

}  // namespace move_sql
