// The statements of the import kept prepared (see ImportStatementPool.h).
#include "store/ImportStatementPool.h"

#include <new>

std::unique_ptr<CRDBStatement> ImportStatementPool::Take(const char* sql) {
  // From the last given back: a file takes its statements in the order the previous file gave
  // them back. The last kept takes the place of the one taken (the order of the kept is no one's).
  for (std::size_t i = kept_.size(); i-- > 0;) {
    if (kept_[i].first != sql) continue;
    std::unique_ptr<CRDBStatement> statement = std::move(kept_[i].second);
    if (i + 1 != kept_.size()) kept_[i] = std::move(kept_.back());
    kept_.pop_back();
    return statement;
  }
  std::unique_ptr<CRDBStatement> statement = connection_->CreateStatement();
  if (!statement || statement->Prepare(sql) != RDB_OK) return nullptr;
  // Every statement of the import binds all its parameters before each run (asserted in the test
  // builds): a kept one's bindings from the previous file are never read, and need no clearing.
  statement->BindsAllOnEveryRun();
  return statement;
}

void ImportStatementPool::Give(const char* sql, std::unique_ptr<CRDBStatement> statement) noexcept {
  if (!statement) return;
  // Reset ends the statement's reading or writing: no kept statement holds the index open. The
  // bindings stay: a text bound without a copy (BindTextUncopied) may be gone, but no run reads
  // it, as each run binds every parameter again first (BindsAllOnEveryRun); at the statement's
  // end the connection's kept statements clear them (KeptStatements::Keep).
  statement->Reset();
  try {
    kept_.emplace_back(sql, std::move(statement));
  } catch (const std::bad_alloc&) {
    // Not kept: the statement goes with its pointer.
  }
}
