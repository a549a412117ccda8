// What the store's failure sweeps look at after each run of a road, besides the test kit's checks:
// the rows a query of one of our databases returns, and the files below a folder with their bytes;
// and the small stored recordings their fixtures start from.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class CVTDataStorage;
class CVTImportManager;

namespace store_test {

// The test kit's DamagedDatabases with the store's data-file VFS installed, so that our databases
// are checked too.
std::vector<std::string> DamagedStoreDatabases(const std::string& folder);
// The rows of a query on one of our databases, one line each with columns joined by '|'; "?" and
// the result code when it cannot be run.
std::string QueryStoreDatabase(const std::string& path, const std::string& sql);
// The files below folder, by path relative to it, with their bytes (folders left out).
std::map<std::string, std::string> FilesBelow(const std::string& folder);
// The files the index of a storage folder lists: each name once, each copy whole (the bytes of
// sourceOf(name); a name it does not know, "", fails); their names and their copies' paths
// (relative to the storage folder), and the rows as read, for messages. "?" rows when the index
// cannot be read.
struct StoredFiles {
  std::set<std::string> names, copies;
  std::string rows;
};
StoredFiles ExpectStoredWhole(const std::string& storage,
                              const std::function<std::string(const std::string& name)>& sourceOf);
// Every source the storage's import list books as imported is among names (a booked file is never
// imported again). A list whose first making failed, without its table, passes where unmadeAllowed.
void ExpectBookedStored(const std::string& storage, const std::set<std::string>& names, bool unmadeAllowed);
// The storage's own check of its index against its files passes.
void ExpectStorageChecks(const std::string& storage);

// Writes small recordings "S1.DAE", "S2.DAE", ... (one per number, each its own recording) into
// folder and imports them into the open storage; returns their stored copies' paths, in order.
std::vector<std::string> ImportSmallRecordings(CVTDataStorage& storage, const std::string& folder, int count);
// The bytes of a small recording of its own (number n in its GUID).
std::string SmallRecording(uint32_t n, int records = 10);
// Starts the set-up worker and waits for its end: 0 when it says it imported every file with its
// log and list whole, 1 when it says it failed, 2 when it cannot start.
int RunWorkerToEnd(CVTImportManager& worker);

}  // namespace store_test
