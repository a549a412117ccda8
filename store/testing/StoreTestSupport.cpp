// Shared helpers of the store tests.
#include "StoreTestSupport.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/base/FileSystem.h"
#include "store/CRDBSQLiteConnection.h"
#include "store/CVTDataStorage.h"
#include "store/DataFileVfs.h"

namespace store_test {

// The copy lies beside the original as path plus ".standard"; only its first 16 bytes are replaced
// by the engine's header, and the rest stays byte for byte.
std::string StandardCopy(const std::string& path) {
  std::string copy = path + ".standard";
  vt::CopyFile(path, copy, false);
  PatchHead(copy, std::string(vtstore::kEngineFileHeader, 16));
  return copy;
}

std::string Shell(const std::string& database, const std::string& sql) {
  std::string sqlFile = database + ".sql";
  {
    // The SQL goes through a file on standard input rather than the command line, so its quotes
    // and newlines reach the shell untouched.
    std::ofstream out(sqlFile);
    out << sql << "\n";
  }
  std::string command = "/usr/bin/sqlite3 -batch '" + database + "' < '" + sqlFile + "' 2>/dev/null";
  std::string output;
  // When popen fails the result is simply empty, like a query without rows.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
  }
  std::remove(sqlFile.c_str());
  return output;
}

std::size_t IndexCacheBytes(CVTDataStorage& storage) {
  // Only a SQLite connection has a handle to ask, so any other connection, or none, reads as 0.
  auto* sqlite = dynamic_cast<CRDBSQLiteConnection*>(storage.GetConnection());
  int used = 0, highest = 0;
  if (!sqlite ||
      sqlite3_db_status(sqlite->Handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) != SQLITE_OK)
    return 0;
  return std::size_t(used);
}

bool LimitAddressSpaceBeyondNow(uint64_t extra) {
  std::ifstream statm("/proc/self/statm");
  uint64_t pages = 0;
  // The first field of statm is the whole program size in pages.
  if (!(statm >> pages)) return false;
  rlimit limit{};
  // Soft and hard limits are both set, so an unprivileged process cannot raise it again; for
  // example, 50000 pages of 4096 bytes plus 10000000 extra gives 214800000.
  limit.rlim_cur = limit.rlim_max = rlim_t(pages * uint64_t(::sysconf(_SC_PAGESIZE)) + extra);
  return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace store_test
