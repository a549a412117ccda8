// The checks of the store's failure sweeps (see StoreSweepChecks.h).
#include "StoreSweepChecks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/base/FileSystem.h"
#include "store/CRDBSQLiteConnection.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportManager.h"
#include "store/DataFileVfs.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"
#include "tools/recgen/SizedFiles.h"

namespace store_test {

namespace {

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

}  // namespace

std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  Collect(folder, "", files);
  return files;
}

std::string QueryStoreDatabase(const std::string& path, const std::string& sql) {
  CRDBSQLiteConnection db;
  if (int rc = db.Open(path); rc != RDB_OK) return "? open " + std::to_string(rc);
  auto q = db.CreateStatement();
  if (int rc = q->Prepare(sql); rc != RDB_OK) return "? prepare " + std::to_string(rc);
  if (int rc = q->Execute(); rc != RDB_OK) return "? execute " + std::to_string(rc);
  std::string rows;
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
  vtstore::InstallDataFileVfs();
  return vt_test::DamagedDatabases(folder);
}

std::vector<std::string> ImportSmallRecordings(CVTDataStorage& storage, const std::string& folder,
                                               int count) {
  std::vector<std::string> copies;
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
  recgen::SizedOptions options;
  options.records = records;
  options.guid.data1 = n;
  const std::vector<uint8_t> bytes = recgen::WriteNewerFile(recgen::SizedNewerFile(options)).bytes;
  return std::string(bytes.begin(), bytes.end());
}

int RunWorkerToEnd(CVTImportManager& worker) {
  using namespace std::chrono_literals;
  if (!worker.Start()) return 2;
  while (!worker.IsIdle()) std::this_thread::sleep_for(1ms);
  return worker.IsComplete() && worker.GetFailedCount() == 0 && !worker.LogFailed() && !worker.ListFailed()
             ? 0
             : 1;
}

}  // namespace store_test
