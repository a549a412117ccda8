// The file conversion around the job queue: stored files converted on the worker with the
// queue made beforehand on the user-interface thread; a failed run reported once with message
// 10218 on the user-interface thread and never as done; a cancel (also one before the first job
// runs) leaving no files and no message; exit joining a running conversion; and the command
// taking the dialog's folder and step for a plain list of stored files.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/FileConversion.h"
#include "app/dialogs/CDlgFileConvert.h"
#include "document/ui/CDlgProgressbar.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "export/ConversionTexts.h"
#include "export/VTSingleFileConverter.h"
#include "export/testing/ExportFixtures.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Thread.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "recorder/DataBlockVerdicts.h"
#include "testing/TempFolder.h"

namespace {

int CountBoxes(const vt::MessageBoxCapture& boxes, const std::string& text) {
  int n = 0;
  for (const auto& b : boxes.Boxes()) n += b.request.text.find(text) != std::string::npos;
  return n;
}

class FileConversionTest : public dialog_test::DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    progress_ = std::make_unique<CDlgProgressbar>(0, 1);
    conversion_ = std::make_unique<vt::FileConversion>(progress_.get(), 0);
    conversion_->SetFinished([this](int r) { finished_.push_back(r); });
    sources_ = {export_test::SampleFile(folder_, false, "a"),
                export_test::SizedFile(folder_, 2, 50, true, "b")};
  }
  void TearDown() override {
    conversion_.reset();
    progress_.reset();
    DialogsTest::TearDown();
  }
  // Waits until the run has been finished on this thread.
  void Settle() {
    ASSERT_TRUE(vt::PumpUntil([&] { return !conversion_->IsRunning(); }, 20000));
  }

  vt_test::TempFolder folder_;
  std::unique_ptr<CDlgProgressbar> progress_;
  std::unique_ptr<vt::FileConversion> conversion_;
  std::vector<std::string> sources_;
  std::vector<int> finished_;
  vt::MessageBoxCapture boxes_;
};

TEST_F(FileConversionTest, StoredFilesAreConvertedAndTheQueueGoesAfterTheJoin) {
  ASSERT_TRUE(vt::CreateFolder(folder_ / "out"));
  // What the progress window holds as each job starts: the files done of the queue.
  std::vector<double> reported;
  conversion_->SetConverterSetup(
      [&](VTSingleFileConverter&) { reported.push_back(progress_->m_root->ReportedFraction()); });
  ASSERT_TRUE(conversion_->Start(sources_, folder_ / "out", 0, 1));
  EXPECT_TRUE(progress_->m_shown.load());
  EXPECT_FALSE(conversion_->Start(sources_, folder_ / "out", 0, 1));  // one at a time
  Settle();
  EXPECT_EQ(finished_, std::vector<int>{0});
  EXPECT_EQ(conversion_->ConvertedFiles(),
            (std::vector<std::string>{folder_ / "out/a.xls", folder_ / "out/b.xls"}));
  for (const auto& f : conversion_->ConvertedFiles()) EXPECT_TRUE(vt::FileExists(f)) << f;
  EXPECT_TRUE(boxes_.Boxes().empty());
  vt::PumpUntil([&] { return !progress_->m_shown.load(); }, 30000);
  EXPECT_FALSE(progress_->m_shown.load());
  EXPECT_EQ(reported, (std::vector<double>{-1, 0.5}));  // the sweep before the first file ends
  EXPECT_EQ(progress_->m_root->ReportedFraction(), 1.0);
}

TEST_F(FileConversionTest, AFailedRunIsReportedOnceOnTheUserInterfaceThread) {
  // The destination lies under a regular file: nothing can be written there.
  const std::string blocked = folder_.Write("blocked", "x");
  ASSERT_TRUE(conversion_->Start(sources_, blocked + "/out", 1, 1));
  Settle();
  EXPECT_EQ(finished_, std::vector<int>{1});
  EXPECT_TRUE(conversion_->ConvertedFiles().empty());
  ASSERT_EQ(CountBoxes(boxes_, "An error has occurred during conversion processing."), 1);
  EXPECT_EQ(boxes_.Boxes()[0].threadId, vt::CurrentThreadId());
}

// A file whose channels show more decimals than a workbook cell can: the message says so on a line
// of its own below 10218, which stands as it is.
TEST_F(FileConversionTest, AWorkbookLimitNamesItselfInTheMessage) {
  recgen::NewerFile model = recgen::SampleNewerFile(1, false);
  for (recgen::NewerChannel& channel : model.channels) channel.decimals = 11;
  const std::string source = folder_.Write("decimals.DAE", recgen::WriteNewerFile(model).bytes);
  ASSERT_TRUE(conversion_->Start({source}, folder_ / "out", 0, 1));
  Settle();
  EXPECT_EQ(finished_, std::vector<int>{1});
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].request.text,
            std::string("E10218\nAn error has occurred during conversion processing.\n") +
                vtexport::text::kDecimalsBeyondCell);
}

// A stored copy damaged on the disk after its import (a byte of a record flipped) fails its
// conversion as a read that failed, with the plain 10218 and never as a file with nothing to write,
// whatever this process knows of it: nothing, the import's word that it is sound, or the
// background check's that it is damaged. A sound copy converts, also one whose header counts more
// records than it holds: it converts the records it has.
TEST_F(FileConversionTest, ADamagedCopyIsToldAsAFailedReadAndNotAsAFileWithNothingToWrite) {
  enum class Known { Nothing, ImportsWord, CheckFoundDamage };
  auto newer = [](bool damaged, bool countsMore) {
    recgen::SizedOptions o;
    o.channels = 2;
    o.records = 30;
    recgen::NewerFile model = recgen::SizedNewerFile(o, 1);
    if (countsMore) model.endDataNoOverride = model.startDataNo + 1000;
    recgen::WrittenNewerFile file = recgen::WriteNewerFile(model);
    if (damaged) file.bytes[file.firstRecordAt + std::size_t(model.ValueOffset(0))] ^= 0x10;
    return file.bytes;
  };
  auto older = [](bool damaged) {
    recgen::OlderFile file = recgen::WriteOlder(recgen::SampleOlderModel(recgen::OlderLayout::Fixed, 0, 10));
    if (damaged) file.bytes[file.RecordAt(0)] ^= 0x10;
    return file.bytes;
  };
  struct Case {
    const char* what;
    const char* extension;
    std::vector<uint8_t> bytes;
    Known known;
    bool damaged;
  };
  const Case cases[] = {
      {"newer, nothing known", ".DAE", newer(true, false), Known::Nothing, true},
      {"newer, vouched", ".DAE", newer(true, false), Known::ImportsWord, true},
      {"newer, found damaged", ".DAE", newer(true, false), Known::CheckFoundDamage, true},
      {"older, nothing known", ".DEV", older(true), Known::Nothing, true},
      {"older, vouched", ".DEV", older(true), Known::ImportsWord, true},
      {"older, found damaged", ".DEV", older(true), Known::CheckFoundDamage, true},
      {"header counts more records, vouched", ".DAE", newer(false, true), Known::ImportsWord, false},
      {"older, sound, vouched", ".DEV", older(false), Known::ImportsWord, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vt::DataBlockVerdicts::ForgetAllForTests();
    const std::string source = folder_.Write("copy" + std::to_string(n) + c.extension, c.bytes);
    vt::FileStamp stamp;
    ASSERT_TRUE(vt::GetFileStamp(source, stamp));
    if (c.known == Known::ImportsWord) vt::DataBlockVerdicts::Vouch(stamp);
    if (c.known == Known::CheckFoundDamage) vt::DataBlockVerdicts::Keep(stamp, false);
    const std::string out = folder_ / ("out" + std::to_string(n));
    finished_.clear();
    boxes_.Clear();
    ASSERT_TRUE(conversion_->Start({source}, out, 0, 1));
    Settle();
    EXPECT_EQ(CountBoxes(boxes_, vtexport::text::kNoDataToConvert), 0);
    if (c.damaged) {
      EXPECT_EQ(finished_, std::vector<int>{1});
      EXPECT_TRUE(conversion_->ConvertedFiles().empty());
      ASSERT_EQ(boxes_.Boxes().size(), 1u);
      EXPECT_EQ(boxes_.Boxes()[0].request.text,
                "E10218\nAn error has occurred during conversion processing.");
    } else {
      EXPECT_EQ(finished_, std::vector<int>{0});
      EXPECT_TRUE(boxes_.Boxes().empty());
      EXPECT_EQ(conversion_->ConvertedFiles(),
                std::vector<std::string>{out + "/copy" + std::to_string(n) + ".xls"});
    }
    ++n;
  }
  vt::DataBlockVerdicts::ForgetAllForTests();
}

TEST_F(FileConversionTest, ACancelLeavesNoFilesAndNoMessage) {
  ASSERT_TRUE(vt::CreateFolder(folder_ / "out"));
  // The first job is held until the cancel has come; the cancel reaches it before it writes.
  std::atomic<bool> cancelled{false};
  conversion_->SetConverterSetup([&](VTSingleFileConverter&) {
    while (!cancelled) std::this_thread::yield();
  });
  ASSERT_TRUE(conversion_->Start(sources_, folder_ / "out", 0, 1));
  progress_->PressCancel();
  cancelled = true;
  Settle();
  EXPECT_EQ(finished_, std::vector<int>{42});
  EXPECT_TRUE(conversion_->ConvertedFiles().empty());
  std::vector<vt::FolderEntry> left;
  ASSERT_TRUE(vt::ListFolder(folder_ / "out", left));
  EXPECT_TRUE(left.empty());
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(FileConversionTest, ExitJoinsARunningConversion) {
  ASSERT_TRUE(vt::CreateFolder(folder_ / "out"));
  std::atomic<bool> started{false};
  conversion_->SetConverterSetup([&](VTSingleFileConverter&) { started = true; });
  ASSERT_TRUE(conversion_->Start(sources_, folder_ / "out", 0, 1));
  while (!started) std::this_thread::yield();
  conversion_->Stop();
  EXPECT_FALSE(conversion_->IsRunning());
  EXPECT_EQ(finished_.size(), 1u);
  // The end the worker posted finds nothing more to do, also once the object is gone.
  conversion_.reset();
  ASSERT_TRUE(vt::RunPostedCalls());
  EXPECT_EQ(finished_.size(), 1u);
}

// The command converts the stored files the rows name, and only those: a row whose path leaves
// the storage's FILES (here to a recorder file beside the storage) is left out, and a selection
// of such rows alone opens no dialog and starts nothing.
TEST_F(FileConversionTest, TheCommandTakesTheDialogsFolderAndStep) {
  vt::SetFileConversion(std::move(conversion_));
  const std::string storage = folder_ / "storage";
  ASSERT_TRUE(vt::CreateFolders(storage + "/FILES"));
  ASSERT_TRUE(vt::CopyFile(folder_ / "a.DAE", storage + "/FILES/a.DAE", true));
  std::string settingsFolder = folder_ / "conv";  // missing: made before the dialog opens
  vt::OnNextDialog(CDlgFileConvert::kTemplateId, [&](vt::DialogWindow& d) {
    EXPECT_EQ(d.GetWindowText(), "To Text[File]");
    EXPECT_TRUE(vt::FolderExists(settingsFolder));
    d.EndDialog(1);
  });
  const std::vector<std::string> rows = {"FILES/a.DAE", "FILES/../../b.DAD", "../b.DAD",
                                         "FILES/./../../b.DAD"};
  ASSERT_TRUE(vt::ConvertStoredFiles(1, rows, storage, &settingsFolder));
  EXPECT_EQ(settingsFolder, folder_ / "conv");
  ASSERT_TRUE(vt::PumpUntil([&] { return !vt::GetFileConversion()->IsRunning(); }, 20000));
  EXPECT_EQ(vt::GetFileConversion()->LastResult(), 0);
  EXPECT_TRUE(vt::FileExists(folder_ / "conv/a.txt"));
  std::vector<vt::FolderEntry> written;
  ASSERT_TRUE(vt::ListFolder(folder_ / "conv", written));
  for (const vt::FolderEntry& entry : written)
    EXPECT_EQ(entry.name.rfind("a", 0), 0u) << entry.name << ": a file outside the storage was converted";
  // Rows that all leave FILES: no dialog (the one cancelled here serves the next call).
  auto opened = std::make_shared<bool>(false);
  vt::OnNextDialog(CDlgFileConvert::kTemplateId, [opened](vt::DialogWindow& d) {
    *opened = true;
    d.EndDialog(2);
  });
  EXPECT_FALSE(vt::ConvertStoredFiles(1, {"FILES/../../b.DAD", "../b.DAD"}, storage, &settingsFolder));
  EXPECT_FALSE(*opened) << "a dialog opened for rows that name no stored file";
  // Cancel in the dialog starts nothing.
  if (*opened) vt::OnNextDialog(CDlgFileConvert::kTemplateId, [](vt::DialogWindow& d) { d.EndDialog(2); });
  EXPECT_FALSE(vt::ConvertStoredFiles(1, {"FILES/a.DAE"}, storage, &settingsFolder));
  EXPECT_TRUE(*opened);
  vt::ReleaseFileConversion();
}

}  // namespace
