// What the store's failure sweeps look at after each run of a road: the databases of ours below a
// folder (by their own header) and whether each passes the engine's integrity check, the rows a
// query of one of them returns, and the files below a folder with their bytes.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace store_test {

// Every database of ours below folder (relative paths) that fails PRAGMA integrity_check or cannot
// be opened, each with the answer. Opening one rolls a hot journal back, as the next start does.
std::vector<std::string> DamagedStoreDatabases(const std::string& folder);
// The rows of a query on one of our databases, one line each with columns joined by '|'; "?" and
// the result code when it cannot be run.
std::string QueryStoreDatabase(const std::string& path, const std::string& sql);
// The files below folder, by path relative to it, with their bytes (folders left out).
std::map<std::string, std::string> FilesBelow(const std::string& folder);

}  // namespace store_test
