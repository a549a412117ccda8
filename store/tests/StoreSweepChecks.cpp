// The checks of the store's failure sweeps (see StoreSweepChecks.h).
#include "StoreSweepChecks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "store/CRDBSQLiteConnection.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportManager.h"
#include "store/DataFileVfs.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"
#include "tools/recgen/SizedFiles.h"

namespace store_test {

namespace {

// Walks the folder tree recursively and keys each file's bytes by its path relative to root,
// joined with '/'. For example, file b inside folder a becomes "a/b". Folders get no entry of
// their own, so an empty folder leaves no trace in the map.
void Collect(const std::string& root, const std::string& relative, std::map<std::string, std::string>& out) {
  std::vector<vt::FolderEntry> entries;
  vt::ListFolder(relative.empty() ? root : root + "/" + relative, entries);
  for (const auto& entry : entries) {
    const std::string path = relative.empty() ? entry.name : relative + "/" + entry.name;
    if (entry.isFolder)
      Collect(root, path, out);
    else
      out[path] = vt_test::ReadFileBytes(root + "/" + path);
  }
}

// The lines of a query's rows.
std::vector<std::string> Lines(const std::string& rows) {
  std::vector<std::string> lines;
  // Splits the text on '\n'. A trailing newline adds no empty line, because at then equals
  // rows.size() and the loop ends. So "x|y\nz\n" gives {"x|y", "z"}, and "" gives no lines.
  for (std::size_t at = 0; at < rows.size();) {
    std::size_t end = rows.find('\n', at);
    if (end == std::string::npos) end = rows.size();
    lines.push_back(rows.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

}  // namespace

// Starts the walk with an empty relative path, so the keys never include the folder itself.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  Collect(folder, "", files);
  return files;
}

// Returns the rows as text, with columns joined by '|' and each row ending in '\n'. Any failure
// comes back inline as "? " plus the stage and its code. Callers therefore detect failure by
// searching for '?'. A fetch failure keeps the rows read before it ahead of the marker.
std::string QueryStoreDatabase(const std::string& path, const std::string& sql) {
  CRDBSQLiteConnection db;
  if (int rc = db.Open(path); rc != RDB_OK) return "? open " + std::to_string(rc);
  auto q = db.CreateStatement();
  if (int rc = q->Prepare(sql); rc != RDB_OK) return "? prepare " + std::to_string(rc);
  if (int rc = q->Execute(); rc != RDB_OK) return "? execute " + std::to_string(rc);
  std::string rows;
  // Fetch returns RDB_ROW while a row is ready and RDB_OK once the rows are exhausted. Any other
  // code ends the query as a failure.
  for (int rc = q->Fetch(); rc != RDB_OK; rc = q->Fetch()) {
    if (rc != RDB_ROW) return rows + "? fetch " + std::to_string(rc);
    for (int c = 0; c < q->GetColumnCount(); ++c) {
      std::string text;
      q->GetText(c, text);
      rows += (c ? "|" : "") + text;
    }
    rows += "\n";
  }
  return rows;
}

std::vector<std::string> DamagedStoreDatabases(const std::string& folder) {
  // The data-file VFS is installed before the scan, so the scan runs with it registered.
  vtstore::InstallDataFileVfs();
  return vt_test::DamagedDatabases(folder);
}

// Reads the file index ordered by name and checks each name once. It requires the stored copy, a
// path relative to the storage, to equal sourceOf(name) byte for byte. An empty source fails the
// check.
StoredFiles ExpectStoredWhole(const std::string& storage,
                              const std::function<std::string(const std::string& name)>& sourceOf) {
  StoredFiles stored;
  stored.rows = QueryStoreDatabase(storage + "/fileidx.db",
                                   "SELECT file_name, file_path FROM file ORDER BY file_name;");
  EXPECT_EQ(stored.rows.find('?'), std::string::npos) << stored.rows;
  for (const std::string& row : Lines(stored.rows)) {
    // Each row is "name|path", split at its first '|'.
    const std::string name = row.substr(0, row.find('|'));
    const std::string copy = row.substr(row.find('|') + 1);
    EXPECT_TRUE(stored.names.insert(name).second) << name << " stored twice";
    stored.copies.insert(copy);
    const std::string source = sourceOf(name);
    EXPECT_FALSE(source.empty()) << name << " is no source";
    const std::string bytes = vt_test::ReadFileBytes(storage + "/" + copy);
    EXPECT_TRUE(bytes == source) << copy << " is not whole: " << bytes.size() << " bytes of "
                                 << source.size();
  }
  return stored;
}

// Every import entry with status 1 must name a stored file, matched by the file-name part of its
// path. A storage without importlist.db passes.
void ExpectBookedStored(const std::string& storage, const std::set<std::string>& names, bool unmadeAllowed) {
  if (!vt::FileExists(storage + "/importlist.db")) return;
  const std::string booked =
      QueryStoreDatabase(storage + "/importlist.db", "SELECT file_path FROM import_file WHERE status = 1;");
  // rfind at position 0 tests for the prefix. With unmadeAllowed, a failed prepare is accepted.
  if (unmadeAllowed && booked.rfind("? prepare", 0) == 0) return;
  EXPECT_EQ(booked.find('?'), std::string::npos) << booked;
  for (const std::string& path : Lines(booked))
    EXPECT_TRUE(names.count(std::string(vt::FileNamePart(path)))) << path << " booked but not stored";
}

void ExpectStorageChecks(const std::string& storage) {
  // A fresh storage object opens the folder. The ASSERTs end this helper early if setting paths or
  // opening fails.
  CVTDataStorage checked;
  ASSERT_EQ(checked.SetPaths(storage), STORE_OK);
  ASSERT_EQ(checked.Open(), STORE_OK);
  EXPECT_EQ(checked.CheckStorage(), STORE_OK);
}

std::vector<std::string> ImportSmallRecordings(CVTDataStorage& storage, const std::string& folder,
                                               int count) {
  std::vector<std::string> copies;
  // Recording n is written as S<n>.DAE with GUID data1 = n, so every source differs. A failed
  // import still adds an entry to copies.
  for (uint32_t n = 1; n <= uint32_t(count); ++n) {
    const std::string source = folder + "/S" + std::to_string(n) + ".DAE";
    EXPECT_TRUE(vt_test::WriteFileBytes(source, SmallRecording(n)));
    std::string copy;
    EXPECT_EQ(storage.ImportFile(source, &copy), STORE_OK);
    copies.push_back(copy);
  }
  return copies;
}

std::string SmallRecording(uint32_t n, int records) {
  // Only the record count and the GUID's data1 are set. recgen supplies everything else.
  recgen::SizedOptions options;
  options.records = records;
  options.guid.data1 = n;
  const std::vector<uint8_t> bytes = recgen::WriteNewerFile(recgen::SizedNewerFile(options)).bytes;
  return std::string(bytes.begin(), bytes.end());
}

int RunWorkerToEnd(CVTImportManager& worker) {
  using namespace std::chrono_literals;
  // Returns 2 when Start fails. Otherwise it polls IsIdle every millisecond with no time limit. It
  // then returns 0 only when the worker is complete with no failed files and no log or list
  // failure, else 1.
  if (!worker.Start()) return 2;
  while (!worker.IsIdle()) std::this_thread::sleep_for(1ms);
  return worker.IsComplete() && worker.GetFailedCount() == 0 && !worker.LogFailed() && !worker.ListFailed()
             ? 0
             : 1;
}

}  // namespace store_test
