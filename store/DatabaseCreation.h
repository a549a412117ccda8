// The making of a small database of ours with its schema: the saved graphs' and the search
// conditions' databases of a storage.
//
// The schema is made in one transaction, every statement's result looked at, so a failure part-way
// (a full disk, an I/O error) leaves no half-made schema. A database whose making failed after the
// engine had made the file (it holds no table at all) gets its schema at the next call: a failed
// first save must not leave a database that refuses every later one.
#pragma once
#include <string>
#include <vector>

// RDB_OK when the database at path has its schema (made now, completed now, or there already);
// RDB_FILE_EXISTS when a file is there that cannot be opened as a database (left as it is, for its
// owner's opening to report); else the code of the failure.
int CreateDatabaseWithSchema(const std::string& path, const std::vector<const char*>& statements);
