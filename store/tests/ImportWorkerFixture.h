// The import worker's test fixture: a worker over its own session of the fixture's storage, whose
// clock runs a minute ahead (the files a test writes count as settled), a fake converter, and the
// run's outcomes and log lines as the worker reported them. The worker's tests and the probe of
// hostile source folders share it.
#pragma once
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/TimeEngine.h"
#include "store/CVTImportManager.h"
#include "store/StoreClock.h"
#include "tools/recgen/NewerRecorderFile.h"

namespace store_test {

struct SDone {
  int mode;
  int added;
  int lastResult;
  std::string copyPath;
  std::string reason;  // GetLastFailureReason
};

struct SConvertCall {
  std::string source;
  std::string destination;
  int format;
};

class ImportWorkerFixture : public ImportFixture {
 protected:
  void SetUp() override {
    ImportFixture::SetUp();
    ASSERT_EQ(workerStorage_.SetPaths(folder_), STORE_OK);
    worker_.SetStorage(&workerStorage_);
    worker_.SetBasePath(root_);
    worker_.SetFolderTable(table_);
    worker_.SetCallback(&ImportWorkerFixture::OnDone, this);
    // The files a test writes count as settled: the worker's clock runs a minute ahead.
    worker_.SetClock([this] { return TickTime(CurrentTickTime().ticks + clockAhead_); });
    worker_.SetConverter([this](const std::string& source, const std::string& destination, int format,
                                std::vector<std::string>& written, std::string&) {
      converts_.push_back({source, destination, format});
      if (vt::FileNamePart(source).find("NOCONV") != std::string_view::npos) return 5;
      written.push_back(source + (format == vt::IMPORT_CONVERT_WORKBOOK ? ".xls" : ".txt"));
      written.push_back(source + ".2");
      return 0;
    });
  }
  void TearDown() override {
    worker_.Stop();
    ImportFixture::TearDown();
  }

  static void OnDone(void* self) {
    auto* test = static_cast<ImportWorkerFixture*>(self);
    test->done_.push_back({test->worker_.GetMode(), test->worker_.GetAddedCount(),
                           test->worker_.GetLastResult(), test->worker_.GetCopyPath(),
                           test->worker_.GetLastFailureReason()});
  }

  // A good file of its own recording n below the source folder.
  std::string Good(const std::string& relative, uint32_t n) {
    recgen::SizedOptions o;
    o.records = 10;
    o.guid.data1 = n;
    const std::string path = vt::JoinPath(sources_, relative);
    vt::CreateFolders(std::string(vt::ParentPath(path)));
    std::vector<uint8_t> bytes = recgen::WriteNewerFile(recgen::SizedNewerFile(o)).bytes;
    EXPECT_TRUE(vt_test::WriteFileBytes(path, std::string(bytes.begin(), bytes.end())));
    return path;
  }

  void Run(int mode) {
    worker_.SetMode(mode);
    ASSERT_TRUE(worker_.Start());
    for (int i = 0; i < 20000 && !worker_.IsIdle(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(worker_.IsIdle());
  }
  void RunFiles(int mode, const std::vector<std::string>& files) {
    worker_.SetFileCount(int(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) worker_.SetFile(int(i), files[i]);
    Run(mode);
  }

  // The log lines written since the last call, without their date and time and CR LF.
  // The log of the storage's database name (a storage whose name cannot be read logs into the
  // log folder itself).
  std::vector<std::string> NewLogLines(const std::string& folder = "Morvane/Vantrel/LOG/Main") {
    std::vector<vt::FolderEntry> entries;
    vt::ListFolder(Path(folder), entries);
    std::erase_if(entries, [](const vt::FolderEntry& e) { return e.isFolder; });
    EXPECT_EQ(entries.size(), 1u);
    if (entries.size() != 1) return {};
    const std::string text = vt_test::ReadFileBytes(Path(folder + "/" + entries[0].name));
    std::vector<std::string> lines;
    for (std::size_t at = logRead_; at < text.size();) {
      std::size_t end = text.find("\r\n", at);
      EXPECT_NE(end, std::string::npos);
      if (end == std::string::npos) break;
      EXPECT_EQ(text.substr(at + 19, 2), "  ");
      lines.push_back(text.substr(at + 21, end - at - 21));
      at = end + 2;
    }
    logRead_ = text.size();
    return lines;
  }

  std::string ListRows() {
    return Shell(StandardCopy(vt::JoinPath(folder_, "importlist.db")),
                 "SELECT file_path, copy_path, status FROM import_file ORDER BY file_path;");
  }
  std::string Src(const std::string& relative) { return vt::JoinPath(sources_, relative); }

  CVTDataStorage workerStorage_;
  CVTImportManager worker_;
  vt::SAutoImportFolder table_[AUTO_IMPORT_FOLDER_COUNT];
  std::vector<SDone> done_;
  std::vector<SConvertCall> converts_;
  std::size_t logRead_ = 0;
  int64_t clockAhead_ = 60 * vt::kTicksPerSecond;
};

}  // namespace store_test
