// The making of a small database with its schema (see DatabaseCreation.h).
#include "store/DatabaseCreation.h"

#include "store/CRDBConnection.h"

int CreateDatabaseWithSchema(const std::string& path, const std::vector<const char*>& statements) {
  auto connection = NewRDBConnection(kDbmsSQLite);
  if (!connection) return RDB_ERROR;
  int rc = connection->Create(path);
  if (rc == RDB_FILE_EXISTS) {
    if (connection->Open(path) != RDB_OK) return RDB_FILE_EXISTS;
    // Tables there: the schema was made whole (it is made in one transaction).
    auto st = connection->CreateStatement();
    int tables = 0;
    if (!st || (rc = st->Prepare("SELECT count(*) FROM sqlite_master;")) != RDB_OK ||
        (rc = st->Execute()) != RDB_OK || st->Fetch() != RDB_ROW || (rc = st->GetInt(0, tables)) != RDB_OK)
      return rc == RDB_OK ? RDB_ERROR : rc;
    if (tables > 0) return RDB_OK;
  } else if (rc != RDB_OK) {
    return rc;
  }
  if ((rc = connection->BeginTransaction()) != RDB_OK) return rc;
  for (const char* sql : statements) {
    if ((rc = connection->Execute(sql)) != RDB_OK) {
      connection->Rollback();
      return rc;
    }
  }
  if ((rc = connection->Commit()) != RDB_OK) {
    connection->Rollback();
    return rc;
  }
  return RDB_OK;
}
