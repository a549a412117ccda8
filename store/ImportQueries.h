// The questions the import of one file asks of the index, by name, so that the
// tests can ask the engine how it answers each (EXPLAIN QUERY PLAN): every one must find its rows
// through an index, never by reading a whole table or sorting, so that the cost of a file does
// not grow with the storage or the recording. Some texts are the format's own; the others answer
// the batch continuation's questions through indexes.
#pragma once

namespace import_sql {

// Step 7 and 8: the same data stored already (kind 0), or among the deleted data (kind 1), asked
// in one statement (the file row's or the deleted file's stored path; either may hold it).
inline constexpr const char* kEarlierCopy =
    "SELECT 0, file_path FROM continuous_data_info, file WHERE continuous_data_info.org_data_guid = ?1 "
    "AND continuous_data_info.cont_data_id = file.cont_data_id AND file.start_data_no = ?2 AND "
    "file.end_data_no = ?3 AND file.mem_start_data_no = ?4 AND file.trigger_data_no = ?5 AND "
    "file.trigger_time = ?6 "
    "UNION ALL SELECT 1, file_path FROM trash WHERE org_data_guid = ?1 AND start_data_no = ?2 AND "
    "end_data_no = ?3 AND mem_start_data_no = ?4 AND trigger_data_no = ?5 AND trigger_time = ?6;";
// Step 13: the candidates, in batch-id order.
inline constexpr const char* kCandidates =
    "SELECT cont_data_guid, cont_data_id, inst_serial_no, data_kind FROM continuous_data_info "
    "WHERE org_data_guid = ? ORDER BY cont_data_id";
// Rule 3: the candidate's first file (lowest file id) and its tag count.
inline constexpr const char* kFirstFile =
    " SELECT mem_start_data_no , file_id FROM file WHERE cont_data_id = ? ORDER BY file_id LIMIT 1;";
inline constexpr const char* kTagCount = " SELECT COUNT(*) FROM tag WHERE file_id = ? ";
// Rule 4: the files starting at or before a data number, nearest first, and those ending at or
// after it, nearest first.
inline constexpr const char* kStartsUpTo =
    "SELECT end_data_no FROM file WHERE cont_data_id = ? AND start_data_no <= ? ORDER BY start_data_no DESC;";
inline constexpr const char* kEndsFrom =
    "SELECT start_data_no FROM file WHERE cont_data_id = ? AND end_data_no >= ? ORDER BY end_data_no;";
// Rules 5 and 6: the first and the last file in data-number order. Of files that start together
// (which no joined batch holds), the first stored is first and the last stored is last, as a sort
// of the rows in file-id order gives them.
inline constexpr const char* kFirstByStart =
    "SELECT start_data_no, start_factor FROM file WHERE cont_data_id = ? ORDER BY start_data_no, file_id "
    "LIMIT 1;";
inline constexpr const char* kLastByStart =
    "SELECT end_data_no, stop_factor, start_data_no FROM file WHERE cont_data_id = ? ORDER BY start_data_no DESC, "
    "file_id DESC LIMIT 1;";
// Step 15: the joined batch, and the highest end data number of its files.
inline constexpr const char* kJoinedBatch =
    "SELECT cont_data_id, start_time, stop_time, power_failure, chng_time_cnt FROM "
    "continuous_data_info WHERE cont_data_guid = ?;";
inline constexpr const char* kHighestEnd =
    "SELECT end_data_no FROM file WHERE cont_data_id = ? ORDER BY end_data_no DESC LIMIT 1;";
// What a joining file changes in its batch: it widens the batch's span (MIN and MAX of the stored and the
// file's times), marks a power failure, adds its time changes, and (?5) becomes the latest file
// with its users. The values are those of the row as it stands, so the statement says the same
// whichever of them changes.
inline constexpr const char* kWidenJoinedBatch =
    "UPDATE continuous_data_info SET start_time = MIN(start_time, ?1), stop_time = MAX(stop_time, ?2), "
    "power_failure = CASE WHEN power_failure = 0 AND ?3 <> 0 THEN 1 ELSE power_failure END, "
    "chng_time_cnt = chng_time_cnt + ?4, "
    "start_username = CASE WHEN ?5 THEN ?6 ELSE start_username END, "
    "stop_username = CASE WHEN ?5 THEN ?7 ELSE stop_username END, "
    "latest_file_id = CASE WHEN ?5 THEN ?8 ELSE latest_file_id END WHERE cont_data_id = ?9;";
// Stray copies and leftovers: whether a file row names a stored path.
inline constexpr const char* kFilesNamed = "SELECT COUNT(*) FROM file WHERE file_path = ?;";

}  // namespace import_sql
