// The statements of the import kept prepared (see ImportStatementPool.h).
#include "store/ImportStatementPool.h"

#include <new>

std::unique_ptr<CRDBStatement> ImportStatementPool::Take(const char* sql) {
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if (it->first != sql) continue;
    std::unique_ptr<CRDBStatement> statement = std::move(it->second);
    kept_.erase(it);
    return statement;
  }
  std::unique_ptr<CRDBStatement> statement = connection_->CreateStatement();
  if (!statement || statement->Prepare(sql) != RDB_OK) return nullptr;
  return statement;
}

void ImportStatementPool::Give(const char* sql, std::unique_ptr<CRDBStatement> statement) noexcept {
  if (!statement) return;
  // Reset ends the statement's reading or writing: no kept statement holds the index open. The
  // bindings go too: a text bound without a copy (BindTextUncopied) lives only until its use.
  statement->Reset();
  statement->ClearBindings();
  try {
    kept_.emplace_back(sql, std::move(statement));
  } catch (const std::bad_alloc&) {
    // Not kept: the statement goes with its pointer.
  }
}
