// ImportStatementPool: the statements that the import of a file prepares, kept prepared from file
// to file on one connection of a storage. Each use then costs a reset and the binds; taken from the
// connection's kept statements and given back (CRDBSQLiteConnection::KeptStatements), every use
// would make and free a statement object and a copy of its text, hash the text twice and take a
// lock four times, some twenty times a file. A pool belongs to one connection and goes before it.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "store/CRDBConnection.h"

class ImportStatementPool {
 public:
  explicit ImportStatementPool(CRDBConnection* connection) : connection_(connection) {}
  ImportStatementPool(const ImportStatementPool&) = delete;
  ImportStatementPool& operator=(const ImportStatementPool&) = delete;

  CRDBConnection* Connection() const { return connection_; }
  // A statement of sql, prepared and reset, given back with Give once used; null when it cannot be
  // prepared. The pool knows a text by its address: sql lives as long as the program.
  std::unique_ptr<CRDBStatement> Take(const char* sql);
  // Takes back a statement of sql: reset and kept for the next Take of sql. Its bindings stay
  // (a text bound uncopied may be gone by then): every run of a pool's statement binds all its
  // parameters again first (CRDBStatement::BindsAllOnEveryRun).
  void Give(const char* sql, std::unique_ptr<CRDBStatement> statement) noexcept;
  std::size_t Count() const { return kept_.size(); }

 private:
  CRDBConnection* connection_;
  std::vector<std::pair<const char*, std::unique_ptr<CRDBStatement>>> kept_;
};
