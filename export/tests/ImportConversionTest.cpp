// A folder entry of the import worker that asks for conversion: the real worker imports the new
// files and the real job queue converts each one into the folder, as a workbook or a text file;
// entries that ask for none are left alone, and the operation log names every file written. A
// conversion refused for a reason of the file books that reason on the line after its error line.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "export/ConversionTexts.h"
#include "export/ImportConversion.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/TimeEngine.h"
#include "store/AutoImportFolder.h"
#include "store/StoreClock.h"
#include "store/testing/ImportTestSupport.h"
#include "testing/TempFolder.h"
#include "tools/recgen/NewerRecorderFile.h"

namespace {

using namespace std::chrono_literals;

class ImportConversionTest : public store_test::ImportFixture {
 protected:
  void SetUp() override {
    ImportFixture::SetUp();
    ASSERT_EQ(workerStorage_.SetPaths(folder_), STORE_OK);
    worker_.SetStorage(&workerStorage_);
    worker_.SetBasePath(root_);
    worker_.SetFolderTable(table_);
    worker_.SetConverter(MakeImportConverter());
    // The files the test writes count as settled.
    worker_.SetClock([] { return TickTime(CurrentTickTime().ticks + 60 * vt::kTicksPerSecond); });
  }
  void TearDown() override {
    worker_.Stop();
    ImportFixture::TearDown();
  }
  std::string File(const std::string& relative, uint32_t recording) {
    recgen::SizedOptions o;
    o.records = 12;
    o.channels = 3;
    o.guid.data1 = recording;
    const std::string path = vt::JoinPath(sources_, relative);
    vt::CreateFolders(std::string(vt::ParentPath(path)));
    std::vector<uint8_t> bytes = recgen::WriteNewerFile(recgen::SizedNewerFile(o)).bytes;
    EXPECT_TRUE(vt_test::WriteFileBytes(path, std::string(bytes.begin(), bytes.end())));
    return path;
  }
  void RunAutomatic() {
    worker_.SetMode(IMPORT_MODE_AUTOMATIC);
    ASSERT_TRUE(worker_.Start());
    for (int i = 0; i < 30000 && !worker_.IsIdle(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(worker_.IsIdle());
  }
  std::string Log() {
    std::vector<vt::FolderEntry> entries;
    const std::string folder = Path("Morvane/Vantrel/LOG/Main");
    vt::ListFolder(folder, entries);
    return entries.size() == 1 ? vt_test::ReadFileBytes(folder + "/" + entries[0].name) : "";
  }

  CVTDataStorage workerStorage_;
  CVTImportManager worker_;
  vt::SAutoImportFolder table_[AUTO_IMPORT_FOLDER_COUNT];
};

TEST_F(ImportConversionTest, EntriesThatAskForConversionConvertEachNewFile) {
  File("W/A.DAE", 1);
  File("T/B.DAE", 2);
  File("N/C.DAE", 3);
  table_[0] = {true, false, vt::JoinPath(sources_, "W"), vt::AUTO_IMPORT_CONVERT_WORKBOOK};
  table_[1] = {true, false, vt::JoinPath(sources_, "T"), vt::AUTO_IMPORT_CONVERT_TEXT};
  table_[2] = {true, false, vt::JoinPath(sources_, "N"), vt::AUTO_IMPORT_CONVERT_NONE};
  RunAutomatic();
  EXPECT_EQ(worker_.GetAddedCount(), 3);

  // Each converted folder gains the converted files beside its source; the plain one gains none.
  std::vector<std::string> w = vt_test::FolderNames(vt::JoinPath(sources_, "W"));
  std::vector<std::string> t = vt_test::FolderNames(vt::JoinPath(sources_, "T"));
  EXPECT_EQ(vt_test::FolderNames(vt::JoinPath(sources_, "N")), std::vector<std::string>{"C.DAE"});
  ASSERT_GT(w.size(), 1u);
  ASSERT_GT(t.size(), 1u);
  const std::string log = Log();
  for (const std::string& name : w) {
    if (name == "A.DAE") continue;
    EXPECT_TRUE(name.ends_with(".xls")) << name;
    EXPECT_NE(log.find("CONVERT FILE=" + vt::JoinPath(sources_, "W/" + name)), std::string::npos) << name;
  }
  for (const std::string& name : t) {
    if (name == "B.DAE") continue;
    EXPECT_FALSE(name.ends_with(".xls")) << name;
    EXPECT_GT(vt_test::ReadFileBytes(vt::JoinPath(sources_, "T/" + name)).size(), 0u) << name;
    EXPECT_NE(log.find("CONVERT FILE=" + vt::JoinPath(sources_, "T/" + name)), std::string::npos) << name;
  }
  EXPECT_EQ(log.find("CONVERT ERROR"), std::string::npos);
}

// A file whose channels ask for more decimals than a workbook cell shows: its text conversion is
// done, its workbook conversion fails, and the error line, kept as it is (the source path up to
// the line's end), is followed by the line that names the limit.
TEST_F(ImportConversionTest, AConversionRefusedByAWorkbookLimitLogsItsReasonOnTheNextLine) {
  for (const char* folder : {"W", "T"}) {
    recgen::NewerFile model = recgen::SampleNewerFile(1, false);
    model.guidData1 = folder[0];
    for (recgen::NewerChannel& channel : model.channels) channel.decimals = 11;
    ASSERT_TRUE(vt::CreateFolders(vt::JoinPath(sources_, folder)));
    const std::vector<uint8_t> bytes = recgen::WriteNewerFile(model).bytes;
    ASSERT_TRUE(vt_test::WriteFileBytes(vt::JoinPath(sources_, std::string(folder) + "/A.DAE"),
                                        std::string(bytes.begin(), bytes.end())));
  }
  const std::string refused = vt::JoinPath(sources_, "W/A.DAE");
  table_[0] = {true, false, vt::JoinPath(sources_, "W"), vt::AUTO_IMPORT_CONVERT_WORKBOOK};
  table_[1] = {true, false, vt::JoinPath(sources_, "T"), vt::AUTO_IMPORT_CONVERT_TEXT};
  RunAutomatic();
  EXPECT_EQ(worker_.GetAddedCount(), 2);
  EXPECT_EQ(vt_test::FolderNames(vt::JoinPath(sources_, "W")), std::vector<std::string>{"A.DAE"});

  const std::string log = Log();
  const std::string error = "E[10327] : CONVERT ERROR FILE=" + refused + "\r\n";
  const size_t at = log.find(error);
  ASSERT_NE(at, std::string::npos) << log;
  // The next line: its own date and time, then the reason.
  const size_t next = at + error.size();
  const size_t end = log.find("\r\n", next);
  ASSERT_NE(end, std::string::npos) << log;
  const std::string line = log.substr(next, end - next);
  EXPECT_EQ(line.substr(std::min<size_t>(line.size(), 21)),
            std::string("E[10329] : CONVERT ERROR REASON=") + vtexport::text::kDecimalsBeyondCell)
      << line;
  EXPECT_EQ(log.find("[10327]"), log.rfind("[10327]")) << log;  // the text conversion was done
  EXPECT_EQ(log.find("[10329]"), log.rfind("[10329]")) << log;
  EXPECT_NE(log.find("I[10326] : CONVERT FILE=" + vt::JoinPath(sources_, "T/")), std::string::npos) << log;
}

}  // namespace
