// The schema of a new index, read back through the system's sqlite3 shell on a copy with the
// standard header and compared table by table, index by index and view by view with the
// definition of the index database. Also: the database_info row, the rollback of a failed
// creation, and what the views rely on.
#include <gtest/gtest.h>

#include "StoreTestSupport.h"
#include "store/CRDBSQLiteConnection.h"
#include "store/CVTDataStorage.h"
#include "store/IndexSchema.h"

using store_test::Shell;

namespace {

// One line per column: name|type|notnull|pk (pk is the position in the primary key).
struct TableDefinition {
  const char* name;
  const char* columns;
};

// The order of entries is also the expected creation order: the first test compares it with
// sqlite_master sorted by rowid, so reordering entries fails that test even when every column
// matches. The rows with notnull 0 and pk 1 (message.message_id, file.file_id,
// continuous_data_info.cont_data_id) are the AUTOINCREMENT keys checked later; database_info has
// no key at all, so every pk there is 0.
const TableDefinition kTables[] = {
    {"message_write_group", "file_id|INTEGER|1|0\nmessage_id|INTEGER|1|1\ndisplay_group_no|INTEGER|1|2\n"},
    {"display_channel", "file_id|INTEGER|1|1\ngroup_no|INTEGER|1|2\nchannel_no|INTEGER|1|3\n"},
    {"tag",
     "file_id|INTEGER|1|1\nchannel_no|INTEGER|1|2\nchannel_name|TEXT|1|0\n"
     "channel_interval|INTEGER|1|0\ntag_no|TEXT|1|0\ntag_name|TEXT|1|0\nunit|TEXT|1|0\n"},
    {"message",
     "inst_serial_no|TEXT|1|0\ncont_data_id|INTEGER|1|0\nfile_id|INTEGER|1|0\n"
     "message_id|INTEGER|0|1\ninput_time|INTEGER|1|0\nscan_serial_no|INTEGER|1|0\n"
     "message_time|INTEGER|1|0\nmessage_no|INTEGER|1|0\nmessage_serial|INTEGER|1|0\n"
     "user_name|TEXT|1|0\nmessage_text|TEXT|1|0\nmessage_write_group_text|TEXT|1|0\n"},
    {"display_group", "file_id|INTEGER|1|1\ngroup_no|INTEGER|1|2\ngroup_name|TEXT|1|0\n"},
    {"batch_text",
     "cont_data_id|INTEGER|1|1\ntext_no|INTEGER|1|2\ntype|INTEGER|1|0\ntitle|TEXT|1|0\n"
     "text|TEXT|1|0\n"},
    {"batch_comment",
     "file_id|INTEGER|1|1\ncomment_no|INTEGER|1|2\nbatch_comment_time|INTEGER|1|0\n"
     "batch_comment_username|TEXT|1|0\nbatch_comment_text|TEXT|1|0\n"},
    {"alarm",
     "inst_serial_no|TEXT|1|0\ncont_data_id|INTEGER|1|0\nfile_id|INTEGER|1|0\n"
     "alarm_time|INTEGER|1|0\nchannel_no|INTEGER|1|0\nalarm_level|INTEGER|1|0\n"
     "alarm_action|INTEGER|1|0\nalarm_type|INTEGER|1|0\n"},
    {"file",
     "inst_serial_no|TEXT|1|0\ncont_data_id|INTEGER|1|0\nfile_id|INTEGER|0|1\n"
     "file_name|TEXT|1|0\nfile_path|TEXT|1|0\nfile_header|TEXT|1|0\npower_failure|INTEGER|1|0\n"
     "start_factor|INTEGER|1|0\nstop_factor|INTEGER|1|0\nstart_time|INTEGER|1|0\n"
     "end_time|INTEGER|1|0\ntrigger_time|INTEGER|1|0\nstart_data_no|INTEGER|1|0\n"
     "end_data_no|INTEGER|1|0\nmem_start_data_no|INTEGER|1|0\ntrigger_data_no|INTEGER|1|0\n"
     "chng_time_cnt|INTEGER|1|0\n"},
    {"continuous_data_info",
     "cont_data_id|INTEGER|0|1\ncont_data_guid|TEXT|1|0\ninst_serial_no|TEXT|1|0\n"
     "start_time|INTEGER|1|0\nstop_time|INTEGER|1|0\nstart_username|TEXT|1|0\n"
     "stop_username|TEXT|1|0\ndata_kind|INTEGER|1|0\npower_failure|INTEGER|1|0\n"
     "chng_time_cnt|INTEGER|1|0\nbatch_no|TEXT|1|0\nlot_no|TEXT|1|0\nlogging_no|INTEGER|1|0\n"
     "latest_file_id|INTEGER|1|0\norg_data_guid|TEXT|1|0\n"},
    {"instrument",
     "inst_serial_no|TEXT|1|1\nrecorder_type|TEXT|1|0\nhostname|TEXT|1|0\n"
     "instrument_name|TEXT|1|0\n"},
    {"database_info",
     "database_name|TEXT|0|0\narea_path|TEXT|0|0\nstatus|TEXT|0|0\nbackup_status|TEXT|0|0\n"
     "schema_version|TEXT|0|0\ndbms_version|TEXT|0|0\n"},
    {"trash",
     "inst_serial_no|TEXT|1|0\nfile_path|TEXT|0|1\nfile_name|TEXT|0|0\ndel_time|INTEGER|0|0\n"
     "org_data_guid|TEXT|0|0\nstart_data_no|INTEGER|0|0\nend_data_no|INTEGER|0|0\n"
     "mem_start_data_no|INTEGER|0|0\ntrigger_data_no|INTEGER|0|0\ntrigger_time|INTEGER|0|0\n"},
};

// name|table, then its columns with their sort order (1 = DESC).
const char kIndexes[] =
    "idx_file_data_id|file|cont_data_id:0\n"
    "idx_alarm_serial_no|alarm|inst_serial_no:0\n"
    "idx_message_serial_no|message|inst_serial_no:0\n"
    "idx_file_time|file|start_time:1,end_time:1\n"
    "idx_alarm_time|alarm|alarm_time:1\n"
    "idx_message_time|message|message_time:1\n"
    "idx_alarm_file|alarm|file_id:0\n"
    "idx_message_file|message|file_id:0\n"
    "idx_alarm_data_id|alarm|cont_data_id:0\n"
    "idx_message_data_id|message|cont_data_id:0\n"
    // Our own (IndexSchema.cpp): tables, columns and views stay as the format has them.
    "vt_idx_batch_recording|continuous_data_info|org_data_guid:0\n"
    "vt_idx_file_batch_start|file|cont_data_id:0,start_data_no:0\n"
    "vt_idx_file_batch_end|file|cont_data_id:0,end_data_no:0\n"
    "vt_idx_file_path|file|file_path:0\n"
    "vt_idx_trash_recording|trash|org_data_guid:0\n"
    "vt_idx_write_group_file|message_write_group|file_id:0\n"
    "vt_idx_file_batch_start_time|file|cont_data_id:0,start_time:0\n"
    "vt_idx_file_batch_end_time|file|cont_data_id:0,end_time:0\n"
    "vt_idx_file_batch_time_changes|file|cont_data_id:0,chng_time_cnt:0\n"
    "vt_idx_file_batch_power_failure|file|cont_data_id:0\n";

// Here columns is a comma-joined list with no trailing newline, because the test builds it with
// group_concat and appends the shell's single newline itself.
const TableDefinition kViews[] = {
    {"tag_list",
     "tag_name,tag_no,channel_name,start_time,stop_time,channel_interval,data_kind,power_failure,"
     "instrument_name,recorder_type,batch_name,cont_data_guid,inst_serial_no,channel_no"},
    {"alarm_list",
     "alarm_action,alarm_type,alarm_level,alarm_time,tag_name,tag_no,channel_name,data_kind,"
     "instrument_name,recorder_type,batch_name,cont_data_guid,inst_serial_no,channel_no,file_id"},
    {"message_list",
     "message_text,user_name,message_time,message_write_group_text,data_kind,instrument_name,"
     "recorder_type,batch_name,cont_data_guid,inst_serial_no,message_id"},
    {"display_group_list",
     "group_name,start_time,stop_time,data_kind,power_failure,instrument_name,recorder_type,"
     "batch_name,cont_data_guid,inst_serial_no,group_no"},
    {"batch_list",
     "start_time,stop_time,data_kind,power_failure,instrument_name,recorder_type,batch_name,"
     "logging_no,cont_data_guid,inst_serial_no"},
    {"file_list",
     "file_name,start_time,end_time,data_kind,power_failure,instrument_name,recorder_type,"
     "batch_name,cont_data_guid,inst_serial_no,file_id"},
};

// Path comes from TempRootTest, so every file a test makes stays under that test's temporary root.
class IndexSchemaTest : public store_test::TempRootTest {
 protected:
  // A new index made by CreateSchema on an empty file (status still "ABORTED").
  std::string NewIndex(CVTDataStorage& storage) {
    // The folder is made under the fixture's temporary root; the index file always lands at
    // fileidx.db inside it, which is what the caller gets back. EXPECT rather than ASSERT is used
    // because gtest's ASSERT macros only work in functions returning void.
    std::string folder = Path("S");
    EXPECT_EQ(storage.Create(folder, "Schema"), STORE_OK);
    EXPECT_EQ(storage.OpenAt(folder), STORE_OK);
    return folder + "/fileidx.db";
  }
};

TEST_F(IndexSchemaTest, TablesIndexesAndViewsAreExactlyTheDefinition) {
  CVTDataStorage storage;
  std::string copy = store_test::StandardCopy(NewIndex(storage));
  // The shell prints the single line "ok" only when SQLite finds nothing wrong in the copied file.
  ASSERT_EQ(Shell(copy, "PRAGMA integrity_check;"), "ok\n");

  // Expected table names in creation order: the format's tables from kTables, then vt_file_verdict
  // last.
  std::string order;
  for (const auto& table : kTables) order += std::string(table.name) + "\n";
  // Beside the format's tables, our own table of verdicts, made with our own indexes.
  order += "vt_file_verdict\n";
  // sqlite_sequence is left out because SQLite makes it itself when the first AUTOINCREMENT table
  // is created, not as one of the schema's statements.
  EXPECT_EQ(Shell(copy,
                  "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                  "name <> 'sqlite_sequence' ORDER BY rowid;"),
            order);
  for (const auto& table : kTables) {
    // notnull is quoted because it is an SQL keyword; the streamed table name tells which table
    // differs when a check fails.
    EXPECT_EQ(Shell(copy, std::string("SELECT name, type, \"notnull\", pk FROM pragma_table_info('") +
                              table.name + "');"),
              table.columns)
        << table.name;
  }
  // LIKE matches the word anywhere in the stored CREATE text, and sorting by name makes the
  // expected list independent of creation order: exactly these three tables, no more.
  EXPECT_EQ(Shell(copy,
                  "SELECT name FROM sqlite_master WHERE sql LIKE '%AUTOINCREMENT%' "
                  "ORDER BY name;"),
            "continuous_data_info\nfile\nmessage\n");
  // origin 'u' picks the index SQLite built for a UNIQUE constraint, as opposed to one from the
  // primary key or CREATE INDEX; its columns must be just cont_data_guid.
  EXPECT_EQ(Shell(copy,
                  "SELECT group_concat(name) FROM pragma_index_info(("
                  "SELECT name FROM pragma_index_list('continuous_data_info') "
                  "WHERE \"unique\" = 1 AND origin = 'u'));"),
            "cont_data_guid\n");

  EXPECT_EQ(Shell(copy,
                  "SELECT m.name || '|' || m.tbl_name || '|' || ("
                  "SELECT group_concat(x.name || ':' || x.desc, ',') FROM "
                  "pragma_index_xinfo(m.name) x WHERE x.key = 1) "
                  "FROM sqlite_master m WHERE m.type = 'index' AND m.sql IS NOT NULL "
                  "ORDER BY m.rowid;"),
            kIndexes);

  std::string viewOrder;
  for (const auto& view : kViews) viewOrder += std::string(view.name) + "\n";
  EXPECT_EQ(Shell(copy, "SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY rowid;"), viewOrder);
  // Views are checked by their column names in order only, not by their SELECT text.
  for (const auto& view : kViews) {
    EXPECT_EQ(Shell(copy, std::string("SELECT group_concat(name, ',') FROM pragma_table_info('") + view.name +
                              "');"),
              std::string(view.columns) + "\n")
        << view.name;
  }
}

TEST_F(IndexSchemaTest, ANewIndexSaysAbortedUntilItsCreatorFinishesAndFailsAsAWhole) {
  // A null connection is refused with STORE_STORAGE_NOT_OPEN before anything is attempted.
  EXPECT_EQ(CVTDataStorage::CreateSchemaOn(nullptr, "X", "/x"), STORE_STORAGE_NOT_OPEN);

  const std::string fresh = Path("fresh.db"), clash = Path("clash.db");
  {
    // The block ends the connection's lifetime before the file is copied and read through the
    // shell.
    CRDBSQLiteConnection db;
    ASSERT_EQ(db.Create(fresh), RDB_OK);
    EXPECT_EQ(CVTDataStorage::CreateSchemaOn(&db, "Name", "/area"), STORE_OK);
  }
  std::string copy = store_test::StandardCopy(fresh);
  // The test expects dbms_version to equal the SQLite version the shell itself reports.
  std::string version = Shell(copy, "SELECT sqlite_version();");
  // Columns in order: database_name, area_path, status, backup_status, schema_version,
  // dbms_version; CreateSchemaOn alone leaves status at ABORTED.
  EXPECT_EQ(Shell(copy, "SELECT * FROM database_info;"), "Name|/area|ABORTED|ACTIVE|1.01|" + version);

  // A statement that fails rolls the whole creation back: only what was there before stays.
  {
    CRDBSQLiteConnection db;
    ASSERT_EQ(db.Create(clash), RDB_OK);
    // A table already named trash makes the schema's own CREATE TABLE trash fail partway through
    // the creation.
    ASSERT_EQ(db.Execute("CREATE TABLE trash (x);"), RDB_OK);
    EXPECT_EQ(CVTDataStorage::CreateSchemaOn(&db, "Name", "/area"), STORE_FAILED);
  }
  // After the failure the pre-made trash is the only entry in sqlite_master: no table, index or
  // view of the schema survives.
  EXPECT_EQ(Shell(store_test::StandardCopy(clash), "SELECT name FROM sqlite_master;"), "trash\n");

  // A whole storage creation ends with "OK"; the info row is the only one.
  CVTDataStorage created;
  // Unlike CreateSchemaOn, a full Create records the storage folder as area_path and finishes with
  // status OK.
  ASSERT_EQ(created.Create(Path("T"), "Name"), STORE_OK);
  copy = store_test::StandardCopy(Path("T/fileidx.db"));
  EXPECT_EQ(Shell(copy, "SELECT * FROM database_info;"), "Name|" + Path("T") + "|OK|ACTIVE|1.01|" + version);
}

TEST_F(IndexSchemaTest, ViewsShowTheChannelsOfTheLatestFileOfABatch) {
  CVTDataStorage storage;
  NewIndex(storage);
  // The raw connection runs several statements in one Execute call to seed the tables directly.
  CRDBConnection* db = storage.GetConnection();
  // Tag values go in as file_id, channel_no, channel_name, channel_interval, tag_no, tag_name,
  // unit. File 1 has channel 1 "old"; file 2 has channels 1 and 2. The batch's latest_file_id is
  // 2, and no row is inserted into file.
  ASSERT_EQ(db->Execute("INSERT INTO instrument VALUES ('S1', 'QR', '', 'Line 1');"
                        "INSERT INTO continuous_data_info (cont_data_guid, inst_serial_no, start_time, "
                        "stop_time, start_username, stop_username, data_kind, power_failure, "
                        "chng_time_cnt, batch_no, lot_no, logging_no, latest_file_id, org_data_guid) "
                        "VALUES ('G', 'S1', 1, 2, '', '', 0, 0, 0, 'B7', '0042', 1, 2, 'G');"
                        "INSERT INTO tag VALUES (1, 1, 'CH1', 10, 'T1', 'old', 'V');"
                        "INSERT INTO tag VALUES (2, 1, 'CH1', 10, 'T1', 'new 1', 'V');"
                        "INSERT INTO tag VALUES (2, 2, 'CH2', 10, 'T2', 'new 2', 'V');"),
            RDB_OK);
  auto table = storage.NewTable();
  // Ordering by channel_no makes the expected text fixed; the indices passed to GetText below
  // follow this SELECT list.
  ASSERT_EQ(table->Prepare("SELECT tag_name, batch_name, instrument_name FROM tag_list "
                           "ORDER BY channel_no;"),
            STORE_OK);
  ASSERT_EQ(table->Execute(), STORE_OK);
  std::string rows;
  // Fetch returns STORE_ROW while rows remain, and anything else ends the loop.
  while (table->Fetch() == STORE_ROW) {
    std::string tag, batch, instrument;
    table->GetText(0, tag);
    table->GetText(1, batch);
    table->GetText(2, instrument);
    rows += tag + "|" + batch + "|" + instrument + "\n";
  }
  // Only file 2's tags appear, so "old" from file 1 is left out, and no file row is needed.
  // batch_name joins batch_no and lot_no with a space: "B7" and "0042" give "B7 0042";
  // instrument_name comes from the S1 row.
  EXPECT_EQ(rows, "new 1|B7 0042|Line 1\nnew 2|B7 0042|Line 1\n");
}

}  // namespace
