// CVTDataStorage: import of one recorder file (ImportFile, ImportDataFile).
//
// ImportFile checks the storage's limits and whether another program has the file locked, then
// copies the file, indexes the copy and places it read-only under FILES in one transaction, so
// that an index row never exists without its copy and what is stored is exactly what the reader
// checked. A source that changes while it is imported is being written: the import gives up
// with a sharing violation and is tried again later. The copy is written under a temporary name
// in the storage folder and renamed into place, so a process killed half-way never leaves a
// partial file under a stored name; what a killed import leaves (the temporary file, or a
// complete copy the rolled-back index does not know) is removed by the next import.
// ImportDataFile writes the rows alone, inside the caller's transaction, and decides whether
// the file continues a batch. Its steps, in order: open the reader, read the header values,
// refuse data stored or deleted before, choose the stored path, choose the batch, write the file
// row with its batch, start or widen the batch, and write the rows that hang on the file. A step
// that fails ends it with its result; the rows written so far go with the caller's rollback.
#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/base/CopyWriter.h"
#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "platform/base/FileTransfer.h"
#include "platform/base/Paths.h"
#include "platform/base/ReadOnlyFile.h"
#include "platform/base/Text.h"
#include "recorder/FileAccessFactory.h"
#include "store/CVTDataStorage.h"
#include "store/FolderHelpers.h"
#include "store/ImportBatchMemo.h"
#include "store/ImportQueries.h"
#include "store/ImportStatementPool.h"

namespace {

// Where a statement goes when its use ends: back to the pool it was taken from, kept prepared for
// the next file, or (one made without a pool) finalized.
struct StatementHome {
  StatementHome() = default;
  StatementHome(const std::default_delete<CRDBStatement>&) {}  // NOLINT: a statement of no pool
  StatementHome(ImportStatementPool* pool, const char* sql) : pool(pool), sql(sql) {}
  void operator()(CRDBStatement* statement) const {
    if (pool)
      pool->Give(sql, std::unique_ptr<CRDBStatement>(statement));
    else
      delete statement;
  }
  ImportStatementPool* pool = nullptr;
  const char* sql = nullptr;
};
using Statement = std::unique_ptr<CRDBStatement, StatementHome>;

constexpr const char* kFilesFolder = "FILES";
// The most the leftover list is read of: far more lines than failed removals ever make.
constexpr std::size_t kLeftoverListLimit = 1 << 20;

// Gives the reader up on every way out of ImportDataFile: one the factory made is kept for the next
// file (RecycleFileAccess), one a seam made is deleted.
struct ReaderHolder {
  CVTDataFileAccess* reader = nullptr;
  bool recycle = false;
  ~ReaderHolder() {
    if (recycle)
      RecycleFileAccess(reader);
    else
      delete reader;
  }
};

bool Prepared(CRDBConnection* connection, Statement& statement, const char* sql) {
  statement = connection->CreateStatement();
  return statement && statement->Prepare(sql) == RDB_OK;
}

// The index as the import of one file writes it: its connection, and the pool its statements are
// taken from (sql texts that live as long as the program).
struct IndexDb {
  CRDBConnection* connection;
  ImportStatementPool* pool;
  // The storage's cancel request: the long row loops (a million alarms) end on it, and the
  // caller's rollback takes the file's rows back.
  const std::atomic<bool>* cancel = nullptr;
  // What the open group's earlier files learnt of the batches; null outside a group.
  ImportBatchMemo* memo = nullptr;
  bool Cancelled(int row) const { return (row & 1023) == 0 && cancel && cancel->load(); }
};

bool Prepared(const IndexDb& db, Statement& statement, const char* sql) {
  statement = Statement(db.pool->Take(sql).release(), StatementHome(db.pool, sql));
  return statement != nullptr;
}

// Runs a statement that changes data: the statement is reset first, then bound by the caller.
bool Done(const Statement& statement) { return statement->Execute() == RDB_OK; }

// The values of the file that the index and the two tests need.
struct SFileValues {
  std::string serialNo;
  std::string fileName;
  std::string guidText;
  std::string headerText;
  int startFactor = 0;
  int stopFactor = 0;
  int dataKind = 0;
  int timeChangeCount = 0;
  int powerFailure = 0;
  int dataInterval = 0;
  int channelCount = 0;
  int64_t startDataNo = 0;
  int64_t endDataNo = 0;
  int64_t memStartDataNo = 0;
  int64_t triggerDataNo = 0;
  TickTime startTime, endTime, triggerTime;
};

struct SBatchChoice {
  bool join = false;
  std::string contDataGuid;
  int64_t contDataId = 0;
};

// The continuation questions about one candidate batch, each answered through an index on the
// batch's files (vt_idx_file_batch_start, vt_idx_file_batch_end, IndexSchema.cpp) rather than by
// reading all of them: its cost does not grow with the recording's length.
struct BatchQuestions {
  Statement firstFile, tagCount, highestEnd, startsUpTo, endsFrom, firstByStart, lastByStart;
};

bool PrepareBatchQuestions(const IndexDb& db, BatchQuestions& q) {
  using namespace import_sql;
  return Prepared(db, q.firstFile, kFirstFile) && Prepared(db, q.tagCount, kTagCount) &&
         Prepared(db, q.highestEnd, kHighestEnd) && Prepared(db, q.startsUpTo, kStartsUpTo) &&
         Prepared(db, q.endsFrom, kEndsFrom) && Prepared(db, q.firstByStart, kFirstByStart) &&
         Prepared(db, q.lastByStart, kLastByStart);
}

// Whether the data number x lies within a stored file of the batch, bounds included: whether a
// file that starts at or before x ends at or after it. A batch's files do not overlap unless a
// file that enclosed stored ones joined it, so the nearest file before x does not settle it
// alone. Two index walks go side by side: the files starting at or before x, nearest first, and
// the files ending at or after x, nearest first; a file of either walk that is in the other's
// range too is the answer, and either walk run to its end without one proves that there is none.
// A file before or after every stored one ends one walk at once; the cost is at most twice the
// shorter walk. Result: 1 inside, 0 not, -1 a failed statement.
int InsideStoredFile(const BatchQuestions& q, int64_t batchId, int64_t x) {
  q.startsUpTo->Reset();
  q.endsFrom->Reset();
  if (q.startsUpTo->BindInt64(0, batchId) != RDB_OK || q.startsUpTo->BindInt64(1, x) != RDB_OK ||
      q.startsUpTo->Execute() != RDB_OK || q.endsFrom->BindInt64(0, batchId) != RDB_OK ||
      q.endsFrom->BindInt64(1, x) != RDB_OK || q.endsFrom->Execute() != RDB_OK)
    return -1;
  int result = -1;
  for (;;) {
    int rc = q.startsUpTo->Fetch();
    if (rc == RDB_OK) {
      result = 0;
      break;
    }
    int64_t end = 0;
    if (rc != RDB_ROW || q.startsUpTo->GetInt64(0, end) != RDB_OK) break;
    if (end >= x) {
      result = 1;
      break;
    }
    rc = q.endsFrom->Fetch();
    if (rc == RDB_OK) {
      result = 0;
      break;
    }
    int64_t start = 0;
    if (rc != RDB_ROW || q.endsFrom->GetInt64(0, start) != RDB_OK) break;
    if (start <= x) {
      result = 1;
      break;
    }
  }
  // Kept statements must not hold the index open between files.
  q.startsUpTo->Reset();
  q.endsFrom->Reset();
  return result;
}

// One row of a statement that yields one row (or none: false with found false).
bool OneRow(const Statement& s, bool& found) {
  const int rc = s->Fetch();
  found = rc == RDB_ROW;
  return rc == RDB_ROW || rc == RDB_OK;
}

// Whether a file continues the candidate batch (the continuation rules): it does when
//  - neither its start nor its end data number lies within a stored file's data numbers;
//  - when the batch's first file in data-number order was started by hand or by a trigger
//    (start factor 1 or 4), the file starts after that first file: nothing was recorded before
//    such a start;
//  - when the batch's last file in data-number order (the one that starts last) was stopped by
//    hand or at its data count (stop factor 1 or 4), the file ends before that last file:
//    nothing was recorded after such a stop.
// Result: 1 continues, 0 not, -1 a failed statement.
// known holds the batch's first and last file in data-number order once asked (kept by the
// group's memo, or asked afresh).
int ContinuesBatch(const BatchQuestions& q, const SFileValues& v, int64_t batchId,
                   ImportBatchMemo::Batch& known) {
  // A data number past the highest end of the batch's files, or before the lowest start, lies
  // within none of them: a file that follows (or precedes) every stored one is not looked for.
  // The highest end is asked first (one entry of an index, and the joined batch's update needs it
  // all the same): a file that follows every stored one then walks no list of files.
  if (!known.highestKnown) {
    bool found = false;
    q.highestEnd->Reset();
    if (q.highestEnd->BindInt64(0, batchId) != RDB_OK || q.highestEnd->Execute() != RDB_OK ||
        !OneRow(q.highestEnd, found) || (found && q.highestEnd->GetInt64(0, known.highestEnd) != RDB_OK))
      return -1;
    q.highestEnd->Reset();
    known.highestKnown = found;
  }
  const auto beyond = [&](int64_t x) {
    return (known.highestKnown && x > known.highestEnd) || (known.orderKnown && x < known.firstStart);
  };
  for (int64_t x : {v.startDataNo, v.endDataNo}) {
    if (beyond(x)) continue;
    const int inside = InsideStoredFile(q, batchId, x);
    if (inside != 0) return inside < 0 ? -1 : 0;
  }
  if (!known.orderKnown) {
    bool found = false;
    q.firstByStart->Reset();
    if (q.firstByStart->BindInt64(0, batchId) != RDB_OK || q.firstByStart->Execute() != RDB_OK ||
        !OneRow(q.firstByStart, found))
      return -1;
    if (!found) return 1;  // a batch without files is continued by any file (rule 3 refused it)
    q.firstByStart->GetInt64(0, known.firstStart);
    q.firstByStart->GetInt(1, known.startFactor);
    q.firstByStart->Reset();
    q.lastByStart->Reset();
    if (q.lastByStart->BindInt64(0, batchId) != RDB_OK || q.lastByStart->Execute() != RDB_OK ||
        !OneRow(q.lastByStart, found) || !found)
      return -1;
    q.lastByStart->GetInt64(0, known.lastEnd);
    q.lastByStart->GetInt(1, known.stopFactor);
    q.lastByStart->GetInt64(2, known.lastStart);
    q.lastByStart->Reset();
    known.orderKnown = true;
  }
  if ((known.startFactor == 1 || known.startFactor == 4) && !(v.startDataNo > known.firstStart)) return 0;
  if ((known.stopFactor == 1 || known.stopFactor == 4) && !(v.endDataNo < known.lastEnd)) return 0;
  return 1;
}

// Batch continuation: the first candidate batch of the same recording that the file continues.
int FindBatch(const IndexDb& db, const SFileValues& v, SBatchChoice& choice) {
  using Candidate = ImportBatchMemo::Candidate;
  std::vector<Candidate> asked;
  const std::vector<Candidate>* candidates = nullptr;
  if (db.memo)
    if (auto it = db.memo->recordings.find(v.guidText); it != db.memo->recordings.end())
      candidates = &it->second;
  if (!candidates) {
    Statement q;
    if (!Prepared(db, q, import_sql::kCandidates) || q->BindText(0, v.guidText) != RDB_OK ||
        q->Execute() != RDB_OK)
      return STORE_FAILED;
    for (int rc = q->Fetch(); rc != RDB_OK; rc = q->Fetch()) {
      if (rc != RDB_ROW) return STORE_FAILED;
      Candidate c;
      q->GetText(0, c.guid);
      q->GetInt64(1, c.id);
      q->GetText(2, c.serialNo);
      q->GetInt(3, c.dataKind);
      asked.push_back(std::move(c));
    }
    candidates = db.memo ? &(db.memo->recordings[v.guidText] = std::move(asked)) : &asked;
  }
  choice = SBatchChoice{};
  if (candidates->empty()) {
    choice.contDataGuid = v.guidText;
    return STORE_OK;
  }
  // A file started and stopped by hand is a whole recording of its own.
  if (!(v.startFactor == 1 && v.stopFactor == 1)) {
    BatchQuestions q;
    if (!PrepareBatchQuestions(db, q)) return STORE_FAILED;
    for (const Candidate& c : *candidates) {
      if (c.serialNo != v.serialNo || c.dataKind != v.dataKind) continue;
      // Outside a group every question is asked afresh.
      ImportBatchMemo::Batch asked;
      ImportBatchMemo::Batch& known = db.memo ? db.memo->batches[c.id] : asked;
      if (!known.firstFileKnown) {
        bool found = false;
        q.firstFile->Reset();
        if (q.firstFile->BindInt64(0, c.id) != RDB_OK || q.firstFile->Execute() != RDB_OK ||
            !OneRow(q.firstFile, found))
          return STORE_FAILED;
        if (!found) return STORE_FAILED;  // a batch without files
        q.firstFile->GetInt64(0, known.firstMemStart);
        q.firstFile->GetInt64(1, known.firstFileId);
        q.firstFile->Reset();
        known.firstFileKnown = true;
        known.firstTags = -1;
      }
      if (known.firstMemStart != v.memStartDataNo) continue;
      if (known.firstTags < 0) {
        q.tagCount->Reset();
        int tags = -1;
        if (q.tagCount->BindInt64(0, known.firstFileId) != RDB_OK || q.tagCount->Execute() != RDB_OK ||
            q.tagCount->Fetch() != RDB_ROW || q.tagCount->GetInt(0, tags) != RDB_OK || tags < 0)
          return STORE_FAILED;
        q.tagCount->Reset();
        known.firstTags = tags;
      }
      if (known.firstTags != v.channelCount) continue;
      const int continues = ContinuesBatch(q, v, c.id, known);
      if (continues < 0) return STORE_FAILED;
      if (continues == 0) continue;
      choice.join = true;
      choice.contDataGuid = c.guid;
      choice.contDataId = c.id;
      return STORE_OK;
    }
  }
  NewGuidString(choice.contDataGuid);
  return STORE_OK;
}

// The statements an import prepares before it reads the file: the test for data stored before
// and the file row.
struct FileStatements {
  Statement earlierCopy, insertFile;
};

bool PrepareFileStatements(const IndexDb& db, FileStatements& s) {
  return Prepared(db, s.earlierCopy, import_sql::kEarlierCopy) &&
         Prepared(db, s.insertFile, "INSERT INTO file VALUES(?,?,NULL,?,?,?,?,?,?,?,?,?,?,?,?,?,?);");
}

// The header values of the file (all but its stored name); a serial number that cannot name a
// folder makes the file invalid.
int ReadFileValues(CVTDataFileAccess& reader, SFileValues& v) {
  reader.GetSerialNo(&v.serialNo);
  if (v.serialNo.empty() || !CVTDataStorage::IsSafeFolderName(v.serialNo)) return STORE_INVALID_FILE;
  vt::Guid guid;
  reader.GetOriginalDataGuid(&guid);
  GuidToString(guid, v.guidText);
  v.startFactor = reader.GetStartFactor();
  v.stopFactor = reader.GetStopFactor();
  v.dataKind = reader.GetDataKind();
  reader.GetStartDataNo(&v.startDataNo);
  reader.GetEndDataNo(&v.endDataNo);
  reader.GetTriggerDataNo(&v.triggerDataNo);
  reader.GetMemStartDataNo(&v.memStartDataNo);
  reader.GetHeaderText(&v.headerText);
  reader.GetStartTime(&v.startTime);
  reader.GetEndTime(&v.endTime);
  reader.GetTriggerTime(&v.triggerTime);
  v.timeChangeCount = reader.GetTimeChangeCount();
  v.powerFailure = reader.GetPowerFailure();
  v.dataInterval = reader.GetDataInterval();
  v.channelCount = reader.GetChannelCount();
  return STORE_OK;
}

// The same data stored already (STORE_IMPORTED_ALREADY) or among the deleted data
// (STORE_IN_TRASH), with copyPath set to where it lies; STORE_OK when it is new. Data both stored
// and deleted is stored already, whichever row the engine gives first.
int FindEarlierCopy(const FileStatements& s, const SFileValues& v, std::string* copyPath) {
  const Statement& q = s.earlierCopy;
  if (q->BindTextUncopied(0, v.guidText) != RDB_OK || q->BindInt64(1, v.startDataNo) != RDB_OK ||
      q->BindInt64(2, v.endDataNo) != RDB_OK || q->BindInt64(3, v.memStartDataNo) != RDB_OK ||
      q->BindInt64(4, v.triggerDataNo) != RDB_OK || q->BindInt64(5, v.triggerTime.ticks) != RDB_OK ||
      q->Execute() != RDB_OK)
    return STORE_FAILED;
  int found = STORE_OK;
  int rc = RDB_OK;
  while ((rc = q->Fetch()) == RDB_ROW) {
    int kind = 0;
    if (q->GetInt(0, kind) != RDB_OK) return STORE_FAILED;
    if (kind != 0 && found != STORE_OK) continue;  // a second deleted copy: the first one is told
    std::string stored;
    q->GetText(1, stored);
    if (copyPath) *copyPath = stored;
    if (kind == 0) return STORE_IMPORTED_ALREADY;
    found = STORE_IN_TRASH;
  }
  return rc == RDB_OK ? found : STORE_FAILED;
}

// The file row, in its batch: written once, whole, as every index on the file's batch holds it.
bool InsertFileRow(const Statement& q, const SFileValues& v, const std::string& relative, int64_t batchId) {
  int i = 0;
  // file_id is the statement's NULL, left to the database: every parameter is bound on each run.
  bool ok = q->BindTextUncopied(i++, v.serialNo) == RDB_OK && q->BindInt64(i++, batchId) == RDB_OK;
  ok = ok && q->BindTextUncopied(i++, v.fileName) == RDB_OK && q->BindTextUncopied(i++, relative) == RDB_OK &&
       q->BindTextUncopied(i++, v.headerText) == RDB_OK && q->BindInt(i++, v.powerFailure) == RDB_OK &&
       q->BindInt(i++, v.startFactor) == RDB_OK && q->BindInt(i++, v.stopFactor) == RDB_OK &&
       q->BindInt64(i++, v.startTime.ticks) == RDB_OK && q->BindInt64(i++, v.endTime.ticks) == RDB_OK &&
       q->BindInt64(i++, v.triggerTime.ticks) == RDB_OK && q->BindInt64(i++, v.startDataNo) == RDB_OK &&
       q->BindInt64(i++, v.endDataNo) == RDB_OK && q->BindInt64(i++, v.memStartDataNo) == RDB_OK &&
       q->BindInt64(i++, v.triggerDataNo) == RDB_OK && q->BindInt(i++, v.timeChangeCount) == RDB_OK;
  return ok && Done(q);
}

// What the batch row takes from the file besides its values: who started and stopped the
// recording, the batch number and lot, and the logging number.
struct BatchFields {
  std::string startUser, stopUser, batchNo;
  std::string lotText;  // the lot number in its digits; empty when the file has none
  int loggingNo = 0;
};

BatchFields ReadBatchFields(CVTDataFileAccess& reader) {
  BatchFields f;
  reader.GetStartUserName(&f.startUser);
  reader.GetStopUserName(&f.stopUser);
  int lotNo = 0, lotDigits = 0;
  reader.GetBatchInfo(&f.batchNo, &lotNo, &lotDigits);
  if (reader.HasLotNo()) {
    char format[32];
    std::snprintf(format, sizeof format, "%%0%dd", lotDigits);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, lotNo);
    f.lotText = buffer;
  }
  f.loggingNo = reader.GetLoggingNo();
  return f;
}

// The id the engine gives the next batch row (AUTOINCREMENT: one above the highest it ever gave,
// kept in sqlite_sequence, or above the highest row), so that the file's row can be written in
// its batch before the batch's row, which names the file as its latest. False when the question
// fails, or when no id is left (the engine would refuse the row).
bool NextBatchId(const IndexDb& db, int64_t& batchId) {
  Statement q;
  int64_t highest = 0;
  if (!Prepared(
          db, q,
          "SELECT MAX(IFNULL((SELECT seq FROM sqlite_sequence WHERE name = 'continuous_data_info'), 0), "
          "IFNULL((SELECT MAX(cont_data_id) FROM continuous_data_info), 0));") ||
      q->Execute() != RDB_OK || q->Fetch() != RDB_ROW || q->GetColumnType(0) != RDB_COLUMN_INTEGER ||
      q->GetInt64(0, highest) != RDB_OK || highest == INT64_MAX)
    return false;
  batchId = highest + 1;
  return true;
}

// The row of a new batch, batchId (NextBatchId), whose first file is fileId.
bool InsertBatchRow(const IndexDb& db, const SFileValues& v, const BatchFields& f,
                    const std::string& contDataGuid, int64_t fileId, int64_t batchId) {
  Statement q;
  if (!Prepared(db, q, "INSERT INTO continuous_data_info VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);"))
    return false;
  bool ok = q->BindInt64(0, batchId) == RDB_OK && q->BindText(1, contDataGuid) == RDB_OK &&
            q->BindText(2, v.serialNo) == RDB_OK && q->BindInt64(3, v.startTime.ticks) == RDB_OK &&
            q->BindInt64(4, v.endTime.ticks) == RDB_OK && q->BindText(5, f.startUser) == RDB_OK &&
            q->BindText(6, f.stopUser) == RDB_OK && q->BindInt(7, v.dataKind) == RDB_OK &&
            q->BindInt(8, v.powerFailure) == RDB_OK && q->BindInt(9, v.timeChangeCount) == RDB_OK &&
            q->BindText(10, f.batchNo) == RDB_OK && q->BindText(11, f.lotText) == RDB_OK &&
            q->BindInt(12, f.loggingNo) == RDB_OK && q->BindInt64(13, fileId) == RDB_OK &&
            q->BindText(14, v.guidText) == RDB_OK;
  return ok && Done(q);
}

// The batch texts of a new batch.
int InsertBatchTexts(const IndexDb& db, CVTDataFileAccess& reader, int64_t batchId) {
  Statement text;
  if (!Prepared(db, text, "INSERT INTO batch_text VALUES(?,?,?,?,?);")) return STORE_FAILED;
  for (int j = 0, n = reader.GetBatchTextCount(); j < n; ++j) {
    std::string title, body;
    if (reader.GetBatchTextAt(j, &title, &body) != 0) return STORE_INVALID_FILE;
    text->Reset();
    if (text->BindInt64(0, batchId) != RDB_OK || text->BindInt(1, j + 1) != RDB_OK ||
        text->BindInt(2, 0) != RDB_OK || text->BindText(3, title) != RDB_OK ||
        text->BindText(4, body) != RDB_OK || !Done(text))
      return STORE_FAILED;
  }
  return STORE_OK;
}

// Books the file's instrument when the index does not know it yet, within the storage's limit
// of instruments.
int BookInstrument(const IndexDb& db, CVTDataFileAccess& reader, const std::string& serialNo) {
  Statement known;
  if (!Prepared(db, known, "SELECT * FROM instrument WHERE inst_serial_no = ?;") ||
      known->BindText(0, serialNo) != RDB_OK || known->Execute() != RDB_OK)
    return STORE_FAILED;
  int found = known->Fetch();
  if (found != RDB_ROW && found != RDB_OK) return STORE_FAILED;
  if (found == RDB_ROW) return STORE_OK;
  Statement count;
  int instruments = 0;
  if (!Prepared(db, count, "SELECT COUNT(*) FROM instrument;") || count->Execute() != RDB_OK ||
      count->Fetch() != RDB_ROW || count->GetInt(0, instruments) != RDB_OK)
    return STORE_FAILED;
  if (instruments > MAX_INSTRUMENTS - 1) return STORE_INSTRUMENT_LIMIT;
  std::string recorderType, hostName, instrumentName;
  reader.GetRecorderType(&recorderType);
  reader.GetHostName(&hostName);
  reader.GetInstrumentName(&instrumentName);
  Statement add;
  if (!Prepared(db, add, "INSERT INTO instrument VALUES(?,?,?,?);") || add->BindText(0, serialNo) != RDB_OK ||
      add->BindText(1, recorderType) != RDB_OK || add->BindText(2, hostName) != RDB_OK ||
      add->BindText(3, instrumentName) != RDB_OK)
    return STORE_FAILED;
  int added = add->Execute();
  if (added != RDB_OK && added != RDB_CONSTRAINT) return STORE_FAILED;
  return STORE_OK;
}

// A new batch, batchId, whose first file is fileId: its row, its texts and its instrument.
int StartBatch(const IndexDb& db, CVTDataFileAccess& reader, const SFileValues& v, const BatchFields& f,
               const std::string& contDataGuid, int64_t fileId, int64_t batchId) {
  if (!InsertBatchRow(db, v, f, contDataGuid, fileId, batchId)) return STORE_FAILED;
  if (int rc = InsertBatchTexts(db, reader, batchId); rc != STORE_OK) return rc;
  return BookInstrument(db, reader, v.serialNo);
}

// What a file that joins a stored batch changes depends on: the batch's values, and the highest
// end data number of its stored files. Asked before the file's row is written in the batch, so
// that the answers are of the stored files alone.
struct JoinedBatch {
  int64_t id = 0;
  int64_t start = 0, stop = 0;
  int power = 0;
  int64_t highestEnd = 0;
};

bool ReadJoinedBatch(const IndexDb& db, const SBatchChoice& batch, JoinedBatch& j) {
  j.id = batch.contDataId;
  ImportBatchMemo::Batch* known = db.memo ? &db.memo->batches[batch.contDataId] : nullptr;
  if (known && known->rowKnown && known->highestKnown) {
    j.start = known->start;
    j.stop = known->stop;
    j.power = known->power;
    j.highestEnd = known->highestEnd;
    return true;
  }
  Statement q;
  if (!Prepared(db, q, import_sql::kJoinedBatch) || q->BindText(0, batch.contDataGuid) != RDB_OK ||
      q->Execute() != RDB_OK || q->Fetch() != RDB_ROW)
    return false;
  q->GetInt64(0, j.id);
  q->GetInt64(1, j.start);
  q->GetInt64(2, j.stop);
  q->GetInt(3, j.power);
  // The memo is of the batch the candidates named: the row found by its GUID is that batch.
  const bool same = known && j.id == batch.contDataId;
  if (same && known->highestKnown) {
    j.highestEnd = known->highestEnd;
  } else {
    Statement highest;
    if (!Prepared(db, highest, import_sql::kHighestEnd) || highest->BindInt64(0, j.id) != RDB_OK ||
        highest->Execute() != RDB_OK || highest->Fetch() != RDB_ROW ||
        highest->GetInt64(0, j.highestEnd) != RDB_OK)
      return false;
  }
  if (same) {
    known->rowKnown = true;
    known->start = j.start;
    known->stop = j.stop;
    known->power = j.power;
    known->highestKnown = true;
    known->highestEnd = j.highestEnd;
  }
  return true;
}

// What a file that joined a batch changed in it, as the memo keeps it: the row's span and power
// failure as JoinBatch widened them, the highest end data number, and the first and last file in
// data-number order (the file's id is above every stored one: it is first only when it starts
// before the first, and last when it starts at or after the last).
void NoteJoin(ImportBatchMemo::Batch& b, const SFileValues& v) {
  if (b.rowKnown) {
    b.start = std::min(b.start, v.startTime.ticks);
    b.stop = std::max(b.stop, v.endTime.ticks);
    if (b.power == 0 && v.powerFailure != 0) b.power = 1;
  }
  if (b.highestKnown) b.highestEnd = std::max(b.highestEnd, v.endDataNo);
  if (b.orderKnown) {
    if (v.startDataNo < b.firstStart) {
      b.firstStart = v.startDataNo;
      b.startFactor = v.startFactor;
    }
    if (v.startDataNo >= b.lastStart) {
      b.lastStart = v.startDataNo;
      b.lastEnd = v.endDataNo;
      b.stopFactor = v.stopFactor;
    }
  }
}

// The file joins a stored batch: the batch's span, power failure and time-change count widen
// to take it in, and a file that ends after every stored one becomes the batch's latest, with
// its users. One statement writes whatever changes (the row is found by its id, and each value
// is widened by the engine from the row as it stands); none when nothing does.
bool JoinBatch(const IndexDb& db, const SFileValues& v, const BatchFields& f, const JoinedBatch& j,
               int64_t fileId) {
  const bool latest = v.endDataNo > j.highestEnd;
  if (!(v.startTime.ticks < j.start || v.endTime.ticks > j.stop || (j.power == 0 && v.powerFailure != 0) ||
        v.timeChangeCount > 0 || latest))
    return true;
  Statement u;
  return Prepared(db, u, import_sql::kWidenJoinedBatch) && u->BindInt64(0, v.startTime.ticks) == RDB_OK &&
         u->BindInt64(1, v.endTime.ticks) == RDB_OK && u->BindInt(2, v.powerFailure != 0 ? 1 : 0) == RDB_OK &&
         u->BindInt(3, v.timeChangeCount > 0 ? v.timeChangeCount : 0) == RDB_OK &&
         u->BindInt(4, latest ? 1 : 0) == RDB_OK && u->BindText(5, f.startUser) == RDB_OK &&
         u->BindText(6, f.stopUser) == RDB_OK && u->BindInt64(7, fileId) == RDB_OK &&
         u->BindInt64(8, j.id) == RDB_OK && Done(u);
}

int InsertBatchComments(const IndexDb& db, CVTDataFileAccess& reader, int64_t fileId) {
  Statement q;
  if (!Prepared(db, q, "INSERT INTO batch_comment VALUES(?,?,?,?,?);")) return STORE_FAILED;
  for (int i = 0, n = reader.GetBatchCommentCount(); i < n; ++i) {
    TickTime time;
    std::string user, text;
    if (reader.GetBatchCommentAt(i, &time, &user, &text) != 0) return STORE_INVALID_FILE;
    q->Reset();
    if (q->BindInt64(0, fileId) != RDB_OK || q->BindInt(1, i + 1) != RDB_OK ||
        q->BindInt64(2, time.ticks) != RDB_OK || q->BindText(3, user) != RDB_OK ||
        q->BindText(4, text) != RDB_OK || !Done(q))
      return STORE_FAILED;
  }
  return STORE_OK;
}

// Rows of one table written many to a statement, so that the engine's work for each run of a
// statement (its cursors, its end, the copies of the pages it changes that undo it alone) is paid
// once for many rows: a file's rows of a table go in one statement of their count, up to
// kLongestRun rows a statement (more go in runs of kLongestRun, then one of the rest).
constexpr int kLongestRun = 32;

// The statement texts of one table's runs, one for each count of rows, made once.
struct RunTexts {
  RunTexts(const char* table, int columns) : columns(columns) {
    std::string row = "(?";
    for (int c = 1; c < columns; ++c) row += ",?";
    row += ')';
    for (int rows = 1; rows <= kLongestRun; ++rows) {
      std::string& text = sql[std::size_t(rows - 1)];
      text = std::string("INSERT INTO ") + table + " VALUES" + row;
      for (int r = 1; r < rows; ++r) text += ',' + row;
      text += ';';
    }
  }
  int columns;
  std::array<std::string, kLongestRun> sql;  // sql[n - 1]: a run of n rows
};

// The runs of one table's rows, for one file: its statements are made when first used.
class RowRuns {
 public:
  RowRuns(const IndexDb& db, const RunTexts& texts) : db_(db), texts_(texts) {}
  // Writes count rows; bind(q, at, i) binds the values of row i from place at of q, false when
  // one cannot be bound. False when a run cannot be made, bound or written: the runs before it
  // are written, its own rows not, and those after it only when goOn. With goOn, a run that fails
  // is written again a row at a time, so that what fails is what one row alone does: a row the
  // index refuses is the one missing, and a disk that fails a row fails it as it always did (the
  // engine undoes a run alone, but a lone row's failure may end the transaction).
  template <class Bind>
  bool Insert(int count, Bind bind, bool goOn = false) {
    bool all = true;
    for (int done = 0; done < count;) {
      const int rows = RunRows(count - done);
      if (!Run(rows, done, bind)) {
        all = false;
        if (!goOn) break;
        for (int k = 0; rows > 1 && k < rows; ++k) Run(1, done + k, bind);
      }
      done += rows;
    }
    return all;
  }
  // Makes the statements that count rows take; false when one cannot be made.
  bool Made(int count) {
    for (int done = 0; done < count;) {
      const int rows = RunRows(count - done);
      if (!StatementOf(rows)) return false;
      done += rows;
    }
    return true;
  }

 private:
  // The rows of the next run of left rows: all of them, up to kLongestRun.
  static int RunRows(int left) {
    assert(left > 0);
    return std::min(left, kLongestRun);
  }
  // The statement of runs of rows, made when first asked for; null when it cannot be.
  CRDBStatement* StatementOf(int rows) {
    assert(rows >= 1 && rows <= kLongestRun);
    Statement& q = statements_[std::size_t(rows - 1)];
    if (!q && !Prepared(db_, q, texts_.sql[std::size_t(rows - 1)].c_str())) return nullptr;
    return q.get();
  }
  template <class Bind>
  bool Run(int rows, int first, Bind& bind) {
    CRDBStatement* q = StatementOf(rows);
    if (!q) return false;
    q->Reset();
    for (int k = 0; k < rows; ++k)
      if (!bind(q, texts_.columns * k, first + k)) return false;
    return q->Execute() == RDB_OK;
  }

  IndexDb db_;
  const RunTexts& texts_;
  std::array<Statement, kLongestRun> statements_;  // made when first used
};

// Display groups: a group row follows its channel rows, and a group without a channel has none.
// The index keeps a group number once per file and a channel once per group: a file that
// lists either twice cannot be indexed as it reads, and is refused as invalid (booked once).
int InsertDisplayGroups(const IndexDb& db, CVTDataFileAccess& reader, int64_t fileId) {
  static const RunTexts channelTexts("display_channel", 3);
  Statement group;
  if (!Prepared(db, group, "INSERT INTO display_group VALUES(?,?,?);")) return STORE_FAILED;
  RowRuns channels(db, channelTexts);
  // A file lists a few groups of a few channels: a look along what is listed finds a number twice
  // for less than a tree of them costs to make.
  const auto listed = [](const std::vector<int>& numbers, int n) {
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
  };
  std::vector<int> groupNumbers;
  std::vector<int> channelNos;
  for (int g = 0, n = reader.GetGroupCount(); g < n; ++g) {
    std::string groupName;
    int places = 0, groupNo = 0, inUse = 0;
    if (reader.GetGroupInfo(g, &groupName, &places, &groupNo, &inUse) != 0) return STORE_INVALID_FILE;
    if (!inUse || places <= 0) continue;
    channelNos.clear();
    for (int j = 0; j < places; ++j) {
      vt::SGroupChannelInfo member;
      if (reader.GetGroupChannel(g, j, &member) != 0) return STORE_INVALID_FILE;
      if (member.channelIndex == -1) continue;
      const int channelNo = reader.GetChannelNo(member.channelIndex);
      if (listed(channelNos, channelNo)) return STORE_INVALID_FILE;
      channelNos.push_back(channelNo);
    }
    if (channelNos.empty()) continue;
    if (!channels.Made(int(channelNos.size()))) return STORE_FAILED;
    // A row that cannot be written is missing; the import goes on.
    channels.Insert(
        int(channelNos.size()),
        [&](CRDBStatement* q, int at, int k) {
          return q->BindInt64(at, fileId) == RDB_OK && q->BindInt(at + 1, groupNo) == RDB_OK &&
                 q->BindInt(at + 2, channelNos[std::size_t(k)]) == RDB_OK;
        },
        true);
    if (listed(groupNumbers, groupNo)) return STORE_INVALID_FILE;
    groupNumbers.push_back(groupNo);
    group->Reset();
    if (group->BindInt64(0, fileId) != RDB_OK || group->BindInt(1, groupNo) != RDB_OK ||
        group->BindText(2, groupName) != RDB_OK || !Done(group))
      return STORE_FAILED;
  }
  return STORE_OK;
}

// Messages with their write groups.
int InsertMessages(const IndexDb& db, CVTDataFileAccess& reader, const SFileValues& v, int64_t batchId,
                   int64_t fileId) {
  Statement message, writeGroup;
  if (!Prepared(db, message, "INSERT INTO message VALUES(?,?,?,NULL,?,?,?,?,?,?,?,?);") ||
      !Prepared(db, writeGroup, "INSERT INTO message_write_group VALUES(?,?,?);"))
    return STORE_FAILED;
  for (int i = 0, n = reader.GetMessageCount(); i < n; ++i) {
    if (db.Cancelled(i)) return STORE_INTERRUPTED;
    std::string user, text;
    int messageNo = 0, serial = 0, secondWord = 0, word36 = 0, groupCount = 0;
    int64_t relativeDataNo = 0;
    TickTime messageTime, inputTime;
    if (reader.GetMessage(i, &user, &messageNo, &serial, &relativeDataNo, &secondWord, &text, &word36,
                          &groupCount, &messageTime, &inputTime) != 0)
      return STORE_INVALID_FILE;
    std::vector<int> groups;
    std::string groupText;
    if (groupCount == -1) {
      groupText = "ALL";
    } else {
      for (int j = 0; j < groupCount; ++j) {
        int groupNo = 0;
        if (reader.GetMessageGroup(i, j, &groupNo) != 0) return STORE_INVALID_FILE;
        groups.push_back(groupNo);
        groupText += std::to_string(groupNo);
        if (j + 1 < groupCount) groupText += ':';
      }
    }
    message->Reset();
    message->BindTextUncopied(0, v.serialNo);
    message->BindInt64(1, batchId);
    message->BindInt64(2, fileId);
    // message_id is the statement's NULL, left to the database.
    message->BindInt64(3, inputTime.ticks);
    message->BindInt64(4, relativeDataNo + v.startDataNo);
    message->BindInt64(5, messageTime.ticks);
    message->BindInt(6, messageNo);
    message->BindInt(7, serial);
    message->BindTextUncopied(8, user);
    message->BindTextUncopied(9, text);
    message->BindTextUncopied(10, groupText);
    // A message row that cannot be written is missing, and so are its write groups.
    if (!Done(message)) continue;
    const int64_t messageId = db.connection->GetLastInsertRowId();
    if (groupCount == -1) groups = {-1};
    for (int groupNo : groups) {
      writeGroup->Reset();
      writeGroup->BindInt64(0, fileId);
      writeGroup->BindInt64(1, messageId);
      writeGroup->BindInt(2, groupNo);
      Done(writeGroup);
    }
  }
  return STORE_OK;
}

// A file's tags, read and written a run at a time. The rows of the channels read before one that
// cannot be read are written first, as a file that fails there always had them.
int InsertTags(const IndexDb& db, CVTDataFileAccess& reader, const SFileValues& v, int64_t fileId) {
  static const RunTexts texts("tag", 7);
  RowRuns runs(db, texts);
  std::array<vt::SChannelInfo, kLongestRun> infos;
  auto bind = [&](CRDBStatement* q, int at, int k) {
    const vt::SChannelInfo& info = infos[std::size_t(k)];
    return q->BindInt64(at, fileId) == RDB_OK && q->BindInt(at + 1, info.channelNo) == RDB_OK &&
           q->BindTextUncopied(at + 2, info.name) == RDB_OK && q->BindInt(at + 3, v.dataInterval) == RDB_OK &&
           q->BindTextUncopied(at + 4, info.tagNo) == RDB_OK &&
           q->BindTextUncopied(at + 5, info.tagName) == RDB_OK &&
           q->BindTextUncopied(at + 6, info.unit) == RDB_OK;
  };
  for (int j = 0; j < v.channelCount;) {
    const int wanted = std::min(kLongestRun, v.channelCount - j);
    int read = 0;
    while (read < wanted && reader.GetChannelInfo(j + read, &infos[std::size_t(read)]) == 0) ++read;
    if (!runs.Insert(read, bind)) return STORE_FAILED;
    if (read < wanted) return STORE_INVALID_FILE;
    j += read;
  }
  return STORE_OK;
}

int InsertAlarms(const IndexDb& db, CVTDataFileAccess& reader, const SFileValues& v, int64_t batchId,
                 int64_t fileId) {
  Statement q;
  if (!Prepared(db, q, "INSERT INTO alarm VALUES(?,?,?,?,?,?,?,?);")) return STORE_FAILED;
  for (int i = 0, n = reader.GetAlarmCount(); i < n; ++i) {
    if (db.Cancelled(i)) return STORE_INTERRUPTED;
    int channelIndex = -1, action = 0, level = 0, type = 0, lastWord = 0;
    int64_t relativeDataNo = 0;
    TickTime time;
    if (reader.GetAlarm(i, &channelIndex, &relativeDataNo, &time, &action, &level, &type, &lastWord) != 0)
      return STORE_INVALID_FILE;
    const int channelNo = channelIndex == -1 ? -1 : reader.GetChannelNo(channelIndex);
    q->Reset();
    if (q->BindTextUncopied(0, v.serialNo) != RDB_OK || q->BindInt64(1, batchId) != RDB_OK ||
        q->BindInt64(2, fileId) != RDB_OK || q->BindInt64(3, time.ticks) != RDB_OK ||
        q->BindInt(4, channelNo) != RDB_OK || q->BindInt(5, level) != RDB_OK ||
        q->BindInt(6, action) != RDB_OK || q->BindInt(7, type) != RDB_OK || !Done(q))
      return STORE_FAILED;
  }
  return STORE_OK;
}

// The rows that hang on the file row: batch comments, display groups, messages, tags, alarms.
int InsertFileDetails(const IndexDb& db, CVTDataFileAccess& reader, const SFileValues& v, int64_t batchId,
                      int64_t fileId) {
  if (int rc = InsertBatchComments(db, reader, fileId); rc != STORE_OK) return rc;
  if (int rc = InsertDisplayGroups(db, reader, fileId); rc != STORE_OK) return rc;
  if (int rc = InsertMessages(db, reader, v, batchId, fileId); rc != STORE_OK) return rc;
  if (int rc = InsertTags(db, reader, v, fileId); rc != STORE_OK) return rc;
  return InsertAlarms(db, reader, v, batchId, fileId);
}

// Whether the stray file holds the bytes of the copy being imported. A copy written from a source
// read whole may still be being written: its bytes are those the import read (the FileImage of this
// thread), as the readers read them.
bool HoldsCopysBytes(const std::string& stray, const std::string& copy) {
  vt::ReadOnlyFile image;
  if (image.Open(copy))
    if (const uint8_t* bytes = image.ImageBytes(0, std::size_t(image.Size())))
      return vt::FileHoldsBytes(stray, bytes, std::size_t(image.Size()));
  return vt::SameFileContents(stray, copy);
}

}  // namespace

bool CVTDataStorage::IsContentVerdict(int result) {
  switch (result) {
    case STORE_UNSUPPORTED_FILE:
    case STORE_CRC_ERROR:
    case STORE_INVALID_FILE:
    case STORE_INVALID_CHANNEL:
      return true;
    default:
      return false;
  }
}

bool CVTDataStorage::IsSafeFolderName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return false;
    // Also the characters the other platform refuses in a folder name: stored paths travel.
    for (char bad : {'/', '\\', ':', '*', '?', '"', '<', '>', '|'})
      if (c == static_cast<unsigned char>(bad)) return false;
  }
  return true;
}

std::string CVTDataStorage::StoredFileName(const std::string& sourcePath) const {
  // A backslash is an ordinary character of a file name here.
  std::string name(vt::FileNamePart(sourcePath));
  // Only a file of this storage carries a suffix of ours; a name from outside is the user's.
  if (std::string relative; !folder_.empty() && PathInStorage(sourcePath, relative)) {
    std::string plain;
    StripUniqueSuffix(name, plain);
    name = plain;
  }
  // Index text is UTF-8: bytes that are none become U+FFFD, in the index and the stored name.
  if (!vt::IsValidUtf8(name)) {
    std::string mended;
    if (vt::CodePageToUtf8(name, 65001, mended)) name = mended;
  }
  return name;
}

void CVTDataStorage::ImportStepReached(ImportStep step) {
  if (seams_.onImportStep) seams_.onImportStep(step);
}

// A complete copy under a stored name that no file row names is what an import killed between
// placing its copy and committing leaves behind. When it holds this import's bytes it is that
// import's copy, and it goes, so that this import takes the name instead of a suffixed one.
int CVTDataStorage::RemoveStrayCopies(const std::string& serialNo, const std::string& fileName, TickTime time,
                                      const std::string& copiedPath, std::string& freePath) {
  std::string first;
  int rc = NewFilePath(kFilesFolder, serialNo, fileName, first, time);
  if (rc != STORE_OK) return rc;
  freePath = first;
  // NewFilePath skipped every taken name before the free one; look at those.
  std::string folder(vt::ParentPath(first));
  Statement named;
  std::string name = fileName;
  bool removed = false;
  for (int n = 1;; ++n) {
    std::string relative = folder + '/' + name;
    if (relative == first) break;
    if (!named && !Prepared(connection_.get(), named, import_sql::kFilesNamed)) return STORE_FAILED;
    std::string absolute = vt::JoinPath(folder_, relative);
    named->Reset();
    int count = 1;
    if (named->BindText(0, relative) != RDB_OK || named->Execute() != RDB_OK || named->Fetch() != RDB_ROW ||
        named->GetInt(0, count) != RDB_OK)
      return STORE_FAILED;
    if (count == 0 && HoldsCopysBytes(absolute, copiedPath)) {
      vt::DeleteFile(absolute);
      removed = true;
    }
    UniqueFileName(fileName, n, name);
  }
  // A name freed here may come before the one found first.
  return removed ? NewFilePath(kFilesFolder, serialNo, fileName, freePath, time) : STORE_OK;
}

bool CVTDataStorage::RowNamesPath(const std::string& relative) {
  Statement named;
  int count = 1;  // a question the index cannot answer keeps the copy
  if (Prepared(connection_.get(), named, "SELECT COUNT(*) FROM file WHERE file_path = ?;") &&
      named->BindText(0, relative) == RDB_OK && named->Execute() == RDB_OK && named->Fetch() == RDB_ROW)
    named->GetInt(0, count);
  return count > 0;
}

bool CVTDataStorage::NoteLeftovers(const std::vector<std::string>& relatives, bool flush) {
  const std::string list = vt::JoinPath(folder_, kLeftoverListFileName);
  std::string text;
  vt::ReadSmallFile(list, kLeftoverListLimit, text);
  // A name no line can hold stays unlisted: after a cut only its own source's next import (the
  // stray copy of the same bytes) removes it.
  for (const std::string& relative : relatives)
    if (relative.find('\n') == std::string::npos) text += relative + "\n";
  return flush ? vt::WriteFileAtomic(list, text) : vt::WriteFileAtomicUnflushed(list, text);
}

void CVTDataStorage::DropGroupLeftovers() {
  // Unsynced: an entry that comes back names a copy that a row names or that is gone, and the next
  // import drops it.
  std::string ours;
  for (const GroupCopy& copy : groupCopies_)
    if (copy.relative.find('\n') == std::string::npos) ours += copy.relative + '\n';
  const std::string list = vt::JoinPath(folder_, kLeftoverListFileName);
  if (std::string listed;
      vt::ReadSmallFile(list, kLeftoverListLimit, listed) == vt::SmallFileRead::Read && listed == ours)
    vt::DeleteFile(list);
}

void CVTDataStorage::RemoveLeftovers() {
  const std::string list = vt::JoinPath(folder_, kLeftoverListFileName);
  std::string text;
  if (vt::ReadSmallFile(list, kLeftoverListLimit, text) != vt::SmallFileRead::Read) return;
  Statement named;
  if (!Prepared(connection_.get(), named, import_sql::kFilesNamed)) return;
  std::string kept;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string relative = text.substr(at, end - at);
    at = end + 1;
    // Only a copy under FILES, never a path that leads elsewhere.
    if (relative.rfind(std::string(kFilesFolder) + '/', 0) != 0 || relative.find("..") != std::string::npos)
      continue;
    named->Reset();
    int count = 1;
    if (named->BindText(0, relative) != RDB_OK || named->Execute() != RDB_OK || named->Fetch() != RDB_ROW ||
        named->GetInt(0, count) != RDB_OK) {
      kept += relative + '\n';
      continue;
    }
    // A row names it: a later import stored the same name, and it is that import's copy.
    if (count > 0) continue;
    const std::string absolute = vt::JoinPath(folder_, relative);
    if (!vt::DeleteFile(absolute) && vt::NameTaken(absolute)) kept += relative + '\n';
  }
  if (kept == text) return;
  if (kept.empty())
    vt::DeleteFile(list);
  else
    vt::WriteFileAtomic(list, kept);
}

void CVTDataStorage::RemoveWorkFiles() {
  if (workFilesRemoved_) return;
  workFilesRemoved_ = true;
  std::vector<vt::FolderEntry> entries;
  if (!vt::ListFolder(folder_, entries)) return;
  // Temporary names have the form ".<name>.tmp" and six letters (vt::WriteFileAtomic).
  const auto temporary = [](const std::string& name) {
    return name.size() > 11 && name[0] == '.' && name.compare(name.size() - 10, 4, ".tmp") == 0;
  };
  for (const vt::FolderEntry& entry : entries)
    if (!entry.isFolder && (entry.name.rfind(kImportCopyPrefix, 0) == 0 || temporary(entry.name)))
      vt::DeleteFile(vt::JoinPath(folder_, entry.name));
}

std::string CVTDataStorage::ImportCopyPath(const std::string& sourcePath, std::size_t k) const {
  // One name for each file of a group: the storage's lock lets one group run at a time, and the
  // next import replaces (or removes) what a killed one left. The extension tells the reader the
  // file's kind.
  std::string_view extension = vt::ExtensionPart(vt::FileNamePart(sourcePath));
  if (extension.size() > 16) extension = {};
  const std::string number = k == 0 ? std::string() : "-" + std::to_string(k);
  return vt::JoinPath(folder_, kImportCopyPrefix + number + std::string(extension));
}

int CVTDataStorage::ImportFile(const std::string& sourcePath, std::string* copyPath, bool seenRegular) {
  // What the last import tells beside its result is this one's, also when it fails before it
  // reaches the file.
  lastDidNotFit_ = false;
  lastWasNoFile_ = false;
  lastSystemError_ = 0;
  // A storage that could not be opened takes no file: each is told why it could not (the disk
  // failed the index's read, say), not only that the storage is closed.
  if (!connection_) {
    lastSystemError_ = openSystemError_;
    return STORE_STORAGE_NOT_OPEN;
  }
  // A failure of the index's own calls (a journal that cannot be opened, say) is told with their
  // system's error where no other call's is known.
  connection_->ClearSystemError();
  const auto withIndexError = [this](int rc) {
    if (rc == STORE_FAILED && lastSystemError_ == 0 && connection_)
      lastSystemError_ = connection_->GetSystemError();
    return rc;
  };
  if (IsImportGroupOpen()) return withIndexError(ImportIntoGroup(sourcePath, copyPath, seenRegular));
  // A file alone is a group of one: the same road, with its own commit.
  if (int rc = BeginImportGroup(); rc != STORE_OK) return rc;
  std::string relative;
  const int rc =
      withIndexError(copyPath ? ImportIntoGroup(sourcePath, &relative, seenRegular) : STORE_FAILED);
  const int ended = EndImportGroup();
  if (rc == STORE_OK && ended != STORE_OK) return ended;
  if (rc == STORE_OK || rc == STORE_IMPORTED_ALREADY || rc == STORE_IN_TRASH) *copyPath = relative;
  return rc;
}

int CVTDataStorage::ReadWholeSource(const vt::ReadOnlyFile& source, std::size_t size) {
  try {
    sourceBytes_.resize(size);
  } catch (const std::bad_alloc&) {
    return STORE_FAILED;
  }
  // A read that fails is made once more at once (a flaky disk or share); failing again it is no
  // verdict on the file, which the next run takes again. A source that ends early is being written.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (source.ReadAt(0, sourceBytes_.data(), size)) return STORE_OK;
    if (errno == ENODATA) return STORE_SHARE_VIOLATION;
  }
  lastSystemError_ = source.IoError();
  return STORE_IO_ERROR;
}

int CVTDataStorage::LookAtLargeSource(const std::string& sourcePath) {
  // A refusal is made twice, as every refusal of the import is, so that bytes a disk gave wrong
  // once cannot refuse a good file; a reader that cannot tell (a failed read, no memory) leaves
  // the verdict to the check of the copy.
  int verdicts[2] = {STORE_OK, STORE_OK};
  for (int& verdict : verdicts) {
    CVTDataFileAccess* reader = nullptr;
    const int opened = CreateFileAccessChecking(sourcePath, RecordCheck::AtFirstRead, &reader);
    delete reader;
    if (!IsContentVerdict(opened)) return STORE_OK;
    verdict = opened;
  }
  return verdicts[0] == verdicts[1] ? verdicts[0] : STORE_OK;
}

int CVTDataStorage::ImportIntoGroup(const std::string& sourcePath, std::string* copyPath, bool seenRegular) {
  assert(groupLock_);
  if (!connection_) return STORE_STORAGE_NOT_OPEN;
  if (!copyPath) return STORE_FAILED;
  // A group whose transaction the engine gave up takes no more files: they would commit alone.
  if (groupLost_) return STORE_FAILED;
  // The leftovers' list and the index file change only at a group's end, under the storage's lock:
  // what the group's first file finds holds for the others.
  if (groupCopies_.empty()) {
    RemoveWorkFiles();
    RemoveLeftovers();
    if (GetIndexFileSize() >= INDEX_FILE_LIMIT) return STORE_INDEX_FILE_LIMIT;
  }
  // A disk whose free space cannot be read is treated as full: nothing should be written there.
  uint64_t freeBytes = 0;
  if (!ReadFreeSpace(freeBytes) || freeBytes <= MIN_FREE_DISK_BYTES) return STORE_DISK_FULL;
  // One open of the source serves the lock test, the stamp and the read. POSIX has no exclusive
  // open: the best test is whether another program holds an advisory lock on the file. A program
  // that has it open without a lock is not seen; what it changes while we import is (below).
  vt::ReadOnlyFile source;
  if (!source.Open(sourcePath, seenRegular)) {
    // Not a regular file: no copy of it could ever be made. A failed call says nothing about
    // the file, and the next run tries it again.
    if (source.IoError() != 0) {
      lastSystemError_ = source.IoError();
      return STORE_IO_ERROR;
    }
    const int error = errno;
    lastWasNoFile_ = error == EINVAL || error == ELOOP;
    if (lastWasNoFile_) {
      // A folder under a data file's name, or a link that loops, is told as the system tells
      // one: the user who chose it (a drop, a typed name) hears why, not just that it failed.
      if (error == ELOOP)
        lastSystemError_ = ELOOP;
      else if (vt::FolderExists(sourcePath))
        lastSystemError_ = EISDIR;
      return STORE_COPY_ERROR;
    }
    lastSystemError_ = error;
    return STORE_FAILED;
  }
  switch (vt::TestDescriptorLocks(source.Descriptor())) {
    case vt::LockTest::Locked:
      return STORE_SHARE_VIOLATION;
    case vt::LockTest::Failed:
      return STORE_FAILED;
    case vt::LockTest::Free:
      break;
  }
  vt::FileStamp opened = source.Stamp();
  // A source that changed under the import is being written by someone: tried again later, and
  // never booked as damaged for being incomplete.
  auto changed = [&] {
    vt::FileStamp now;
    return !vt::GetFileStamp(sourcePath, now) || !(now == opened);
  };
  // What is checked is what is stored: the source may change at any time, what was checked may
  // not. A file of up to kWholeReadLimit bytes is read once, whole; the readers check those bytes
  // and the copy is written from them. A larger one is copied first (in the kernel where it can
  // be) and the readers check the copy, so that no import holds a whole large file in memory.
  // Before its copy, the reader looks at its header and tables: a file that is no recorder file
  // (a misnamed one, of any size) is refused from its first bytes, and nothing of it reaches the
  // storage's disk.
  const bool whole = source.Size() <= kWholeReadLimit;
  if (!whole) {
    if (const int verdict = LookAtLargeSource(sourcePath); verdict != STORE_OK)
      return changed() ? STORE_SHARE_VIOLATION : verdict;
  }
  // A cancel is looked at between the steps that read or copy a whole large file, each of which
  // may take seconds on a slow disk, as the indexing's row loops look at it.
  if (cancelRequest_) return STORE_INTERRUPTED;
  // A file larger than the free space would fill the disk and fail all the same: it is refused
  // before any byte of it is copied, as its own failure, and the files that fit still go in.
  if (source.Size() >= freeBytes) {
    lastDidNotFit_ = true;
    return STORE_DISK_FULL;
  }
  // A savepoint that cannot be opened (a transaction left open, a busy index) must not let this
  // file's rows join someone else's transaction.
  if (!OpenFileSavepoint()) return STORE_FAILED;
  ImportStepReached(ImportStep::Begun);

  const std::string copied = ImportCopyPath(sourcePath, groupCopies_.size());
  // What a copy that could not be written makes of the file.
  const auto copyResult = [](vt::CopyOutcome copy) {
    switch (copy) {
      case vt::CopyOutcome::Ok:
        return STORE_OK;
      case vt::CopyOutcome::SourceChanged:
        return STORE_SHARE_VIOLATION;
      case vt::CopyOutcome::DiskFull:
        // A disk that filled during the copy is not a fault of the file: it is tried again later.
        return STORE_DISK_FULL;
      default:
        return STORE_COPY_ERROR;
    }
  };
  // The copy of a source read whole is written while its bytes are checked and indexed; it is
  // waited for before the file is kept or its copy removed. A copy that failed fails the file as
  // it did before anything was indexed, whatever the index made of the bytes.
  auto copyWritten = [&] {
    return copyWriter_ && copyWriter_->Pending() ? copyResult(copyWriter_->Finish()) : STORE_OK;
  };
  auto fail = [&](int rc) {
    if (const int written = copyWritten(); written != STORE_OK) rc = written;
    UndoFileSavepoint();
    vt::DeleteFile(copied);
    return rc;
  };
  if (whole) {
    const std::size_t size = std::size_t(source.Size());
    if (int rc = ReadWholeSource(source, size); rc != STORE_OK) {
      UndoFileSavepoint();
      return changed() ? STORE_SHARE_VIOLATION : rc;
    }
    if (!copyWriter_) copyWriter_ = std::make_unique<vt::CopyWriter>();
    copyWriter_->Start(copied, sourceBytes_.data(), size, source.PermissionBits(), true);
  } else {
    source.Close();
    if (const int rc = copyResult(vt::CopyToTemporary(sourcePath, copied, opened)); rc != STORE_OK)
      return fail(rc);
  }
  source.Close();
  if (cancelRequest_) return fail(STORE_INTERRUPTED);
  // The readers open the copy by its name and read the bytes read already.
  std::optional<vt::FileImage> image;
  if (whole) image.emplace(copied, sourceBytes_.data(), std::size_t(opened.size));

  std::string relative;
  int rc = ImportDataFileFrom(&relative, sourcePath, copied, false);
  if ((IsContentVerdict(rc) || rc == STORE_IO_ERROR) && !changed()) {
    // A read that failed (STORE_IO_ERROR, never booked: the next run takes the file again) is
    // tried once more at once, and a refusal is made twice, over a copy that equals its source,
    // so that bytes a disk gave wrong once cannot book a good file for good. A copy that cannot
    // be read whole (or no longer equals its source) is no verdict at all.
    if (!UndoFileSavepoint()) return fail(STORE_FAILED);
    const bool same = whole ? vt::FileHoldsBytes(sourcePath, sourceBytes_.data(), std::size_t(opened.size))
                            : vt::SameFileContents(copied, sourcePath);
    if (!same) return fail(changed() ? STORE_SHARE_VIOLATION : STORE_FAILED);
    if (!OpenFileSavepoint()) {
      const int written = copyWritten();
      vt::DeleteFile(copied);
      return written != STORE_OK ? written : STORE_FAILED;
    }
    relative.clear();
    rc = ImportDataFileFrom(&relative, sourcePath, copied, false);
  }
  if (const int written = copyWritten(); written != STORE_OK) return fail(written);
  ImportStepReached(ImportStep::CopyWritten);
  if (rc != STORE_OK) {
    if (changed()) return fail(STORE_SHARE_VIOLATION);
    if (rc == STORE_IMPORTED_ALREADY || rc == STORE_IN_TRASH) *copyPath = relative;
    return fail(rc);
  }
  ImportStepReached(ImportStep::Indexed);

  const std::string destination = vt::JoinPath(folder_, relative);
  const std::string destinationFolder(vt::ParentPath(destination));
  // A folder this group found or made stays (the storage's lock keeps others out of it).
  if (std::find(groupFolders_.begin(), groupFolders_.end(), destinationFolder) == groupFolders_.end()) {
    if (!vt::FolderExists(destinationFolder) && !CreateFolderTreeDurably(destinationFolder))
      return fail(STORE_COPY_ERROR);
    groupFolders_.push_back(destinationFolder);
  }
  ImportStepReached(ImportStep::FolderMade);

  if (changed()) return fail(STORE_SHARE_VIOLATION);
  // Read-only now (a copy written from the bytes read is so already); flushed and placed with its
  // group (CVTDataStorageImportGroup.cpp).
  if (const int sealed = whole ? STORE_OK : copyResult(vt::SealCopy(copied, true, false)); sealed != STORE_OK)
    return fail(sealed);
  if (!KeepFileSavepoint()) return fail(STORE_FAILED);
  groupCopies_.push_back({copied, relative, opened.size});
  groupCopyPaths_.insert(relative);
  groupBytes_ += opened.size;
  *copyPath = relative;
  return STORE_OK;
}

int CVTDataStorage::ImportDataFile(std::string* copyPath, const std::string& sourcePath, bool inPlace) {
  return ImportDataFileFrom(copyPath, sourcePath, sourcePath, inPlace);
}

int CVTDataStorage::OpenImportReader(const std::string& readPath, CVTDataFileAccess** reader,
                                     int* ioError) const {
  *ioError = 0;
  const int opened = seams_.openReader ? seams_.openReader(readPath, reader)
                                       : OpenStoredFile(readPath, reader, RecordCheck::AtOpen, ioError);
  if (opened != 0) return opened;
  return *reader ? STORE_OK : STORE_FAILED;
}

int CVTDataStorage::NewStoredPath(const std::string& serialNo, const std::string& fileName, TickTime time,
                                  const std::string& readPath, std::string& relative) {
  return RemoveStrayCopies(serialNo, fileName, time, readPath, relative);
}

bool CVTDataStorage::PathInStorage(const std::string& sourcePath, std::string& relative) const {
  const std::string prefix = folder_ + '/';
  if (sourcePath.compare(0, prefix.size(), prefix) != 0) return false;
  relative = sourcePath.substr(prefix.size());
  return true;
}

int CVTDataStorage::ImportDataFileFrom(std::string* copyPath, const std::string& sourcePath,
                                       const std::string& readPath, bool inPlace) {
  if (!connection_) return STORE_STORAGE_NOT_OPEN;
  ReaderHolder holder;
  holder.recycle = !seams_.openReader;
  int ioError = 0;
  if (int rc = OpenImportReader(readPath, &holder.reader, &ioError); rc != STORE_OK) {
    // A file whose read failed at its open (a restored file on a failing disk) is told why.
    if (ioError != 0) lastSystemError_ = ioError;
    return rc;
  }
  const int rc = IndexOpenedFile(*holder.reader, copyPath, sourcePath, readPath, inPlace);
  // A refusal that a failed read of the file made (a message or group the reader could not
  // read) is no verdict on it: the file is taken again, never refused for good.
  if (!IsContentVerdict(rc) || holder.reader->GetIoError() == 0) return rc;
  lastSystemError_ = holder.reader->GetIoError();
  return STORE_IO_ERROR;
}

int CVTDataStorage::IndexOpenedFile(CVTDataFileAccess& reader, std::string* copyPath,
                                    const std::string& sourcePath, const std::string& readPath,
                                    bool inPlace) {
  if (!importStatements_ || importStatements_->Connection() != connection_.get())
    importStatements_ = std::make_unique<ImportStatementPool>(connection_.get());
  // Within a group, the batch questions' answers are kept from file to file while only the group's
  // own files write (ImportBatchMemo.h).
  ImportBatchMemo* memo = IsImportGroupOpen() ? &batchMemo_ : nullptr;
  if (memo) memo->KeepIfUnchanged(connection_->GetTotalChanges());
  const IndexDb db{connection_.get(), importStatements_.get(), &cancelRequest_, memo};

  FileStatements statements;
  if (!PrepareFileStatements(db, statements)) return STORE_FAILED;

  SFileValues v;
  if (int rc = ReadFileValues(reader, v); rc != STORE_OK) return rc;
  v.fileName = StoredFileName(sourcePath);
  if (int rc = FindEarlierCopy(statements, v, copyPath); rc != STORE_OK) return rc;

  std::string relative;
  if (!inPlace) {
    if (int rc = NewStoredPath(v.serialNo, v.fileName, v.endTime, readPath, relative); rc != STORE_OK)
      return rc;
  } else if (!copyPath || !PathInStorage(sourcePath, relative)) {
    return STORE_FAILED;
  }
  if (copyPath) *copyPath = relative;

  if (v.timeChangeCount > 0) {
    reader.GetCorrectedStartTime(&v.startTime);
    reader.GetCorrectedEndTime(&v.endTime);
  }
  const BatchFields fields = ReadBatchFields(reader);

  // The batch is chosen, and a joined one read, before the file's row exists: the questions are
  // of the stored files alone, and the row is written once, in its batch (a row written first and
  // linked after would have every index on the file's batch written twice).
  SBatchChoice batch;
  if (int rc = FindBatch(db, v, batch); rc != STORE_OK) return rc;
  JoinedBatch joined;
  int64_t batchId = 0;
  if (batch.join ? !ReadJoinedBatch(db, batch, joined) : !NextBatchId(db, batchId)) return STORE_FAILED;
  if (batch.join) batchId = joined.id;
  if (!InsertFileRow(statements.insertFile, v, relative, batchId)) return STORE_FAILED;
  const int64_t fileId = db.connection->GetLastInsertRowId();
  if (!batch.join) {
    // The recording has one batch more: its list is asked again.
    if (memo) {
      memo->recordings.erase(v.guidText);
      memo->batches.erase(batchId);
    }
    if (int rc = StartBatch(db, reader, v, fields, batch.contDataGuid, fileId, batchId); rc != STORE_OK)
      return rc;
  } else if (!JoinBatch(db, v, fields, joined, fileId)) {
    return STORE_FAILED;
  } else if (memo) {
    NoteJoin(memo->batches[batchId], v);
  }

  const int rc = InsertFileDetails(db, reader, v, batchId, fileId);
  // The rows written so far are the memo's: what the next file finds changed beyond them drops it.
  if (memo && rc == STORE_OK) memo->changesSeen = connection_->GetTotalChanges();
  return rc;
}
