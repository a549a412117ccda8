// CVTTable: the query cursor (see CVTTable.h).
#include "store/CVTTable.h"

// The statement may be null when its connection could make none. Every method checks for it, so
// such a cursor answers STORE_FAILED, a column count and size of 0, and RDB_COLUMN_UNKNOWN.
CVTTable::CVTTable(std::unique_ptr<CRDBStatement> statement) : statement_(std::move(statement)) {}

// Finalizes the statement when the cursor is destroyed, so a cursor dropped without a Finalize
// call still releases it.
CVTTable::~CVTTable() { Finalize(); }

// Maps the listed codes one for one. Every code not listed, the wrapper's errors among them,
// becomes STORE_FAILED, so callers only compare against STORE_OK, STORE_ROW and the few named
// results.
int CVTTable::ToStoreResult(int rdbResult) {
  switch (rdbResult) {
    case RDB_OK:
      return STORE_OK;
    case RDB_ROW:
      return STORE_ROW;
    case RDB_INTERRUPTED:
      return STORE_INTERRUPTED;
    case RDB_BUSY:
      return STORE_BUSY;
    case RDB_MISUSE:
      return STORE_MISUSE;
    case RDB_CONSTRAINT:
      return STORE_CONSTRAINT;
    default:
      return STORE_FAILED;
  }
}

int CVTTable::Prepare(const std::string& sql) {
  return statement_ ? ToStoreResult(statement_->Prepare(sql)) : STORE_FAILED;
}

void CVTTable::Finalize() {
  if (statement_) statement_->Finalize();
}

int CVTTable::Execute() { return statement_ ? ToStoreResult(statement_->Execute()) : STORE_FAILED; }

int CVTTable::Reset() { return statement_ ? ToStoreResult(statement_->Reset()) : STORE_FAILED; }

int CVTTable::BindBlob(int index, const void* data, int size) {
  return statement_ ? ToStoreResult(statement_->BindBlob(index, data, size)) : STORE_FAILED;
}

int CVTTable::BindDouble(int index, double value) {
  return statement_ ? ToStoreResult(statement_->BindDouble(index, value)) : STORE_FAILED;
}

int CVTTable::BindInt64(int index, int64_t value) {
  return statement_ ? ToStoreResult(statement_->BindInt64(index, value)) : STORE_FAILED;
}

int CVTTable::BindText(int index, const std::string& text) {
  return statement_ ? ToStoreResult(statement_->BindText(index, text)) : STORE_FAILED;
}

int CVTTable::BindInt(int index, int value) {
  return statement_ ? ToStoreResult(statement_->BindInt(index, value)) : STORE_FAILED;
}

int CVTTable::Fetch() { return statement_ ? ToStoreResult(statement_->Fetch()) : STORE_FAILED; }

int CVTTable::GetBlob(int index, void* buffer, int bufferSize, int& size) {
  return statement_ ? ToStoreResult(statement_->GetBlob(index, buffer, bufferSize, size)) : STORE_FAILED;
}

int CVTTable::GetText(int index, std::string& text) {
  return statement_ ? ToStoreResult(statement_->GetText(index, text)) : STORE_FAILED;
}

int CVTTable::GetDouble(int index, double& value) {
  return statement_ ? ToStoreResult(statement_->GetDouble(index, value)) : STORE_FAILED;
}

int CVTTable::GetInt64(int index, int64_t& value) {
  return statement_ ? ToStoreResult(statement_->GetInt64(index, value)) : STORE_FAILED;
}

int CVTTable::GetInt(int index, int& value) {
  return statement_ ? ToStoreResult(statement_->GetInt(index, value)) : STORE_FAILED;
}

int CVTTable::GetColumnName(int index, std::string& name) {
  return statement_ ? ToStoreResult(statement_->GetColumnName(index, name)) : STORE_FAILED;
}

// Returns the wrapper's RDB column codes, not a STORE_RESULT. Anything outside RDB_COLUMN_INTEGER
// through RDB_COLUMN_NULL is reported as RDB_COLUMN_UNKNOWN, so callers can switch over that
// closed range.
int CVTTable::GetColumnType(int index) {
  if (!statement_) return RDB_COLUMN_UNKNOWN;
  int type = statement_->GetColumnType(index);
  return type >= RDB_COLUMN_INTEGER && type <= RDB_COLUMN_NULL ? type : RDB_COLUMN_UNKNOWN;
}

// These are raw counts, not results. A cursor without a statement gives 0, the same as an empty
// column or a statement with no columns.
int CVTTable::GetColumnBytes(int index) { return statement_ ? statement_->GetColumnBytes(index) : 0; }

int CVTTable::GetColumnCount() { return statement_ ? statement_->GetColumnCount() : 0; }
