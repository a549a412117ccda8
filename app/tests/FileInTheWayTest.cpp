// A file that stands where a database of the current storage needs a regular file (a FIFO at a
// journal's name), through the real program in-process: the window names it and says what to do,
// in a box of "Access to the management area was not possible.", where the program tells the
// storage's trouble: at the start, before the storage-management dialog shows the storage in
// trouble (the index's journal), or at the end of the import that could book nothing (the import
// list's journal), or after data deleted in the window that the import list could not book.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/CVantrelApp.h"
#include "app/dialogs/CDlgDataAreaManager.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportManager.h"

namespace {

class FileInTheWayTest : public vt_test::RuntimeRootTest {
 protected:
  void TearDown() override {
    Stop();
    RuntimeRootTest::TearDown();
  }
  void Start() {
    app_ = std::make_unique<CVantrelApp>(vt::AppFactory::Standard());
    ASSERT_TRUE(app_->InitInstance());
  }
  void Stop() {
    if (!app_) return;
    app_->ExitInstance();
    app_.reset();
  }

  // Manual import of the chosen files, to its end.
  void Import(const std::vector<std::string>& files) {
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueueFiles(files);
    app_->OnManualImportFiles();
    EXPECT_TRUE(vt::PumpUntil([&] { return app_->m_importManager->IsIdle(); }, 30000));
  }

  std::unique_ptr<CVantrelApp> app_;
};

TEST_F(FileInTheWayTest, TheWindowNamesAFifoBesideADatabaseAndWhatToDo) {
  struct Case {
    const char* name;  // beside the storage's files
    // What the user does after the start: an import of chosen files, or nothing (the start then
    // opens the storage-management dialog, which the test closes).
    bool imports;
  };
  const Case cases[] = {{"fileidx.db-journal", false}, {"importlist.db-journal", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A first start makes the storage and imports a recording (so its import list holds a
    // booking: an empty database's journal would just be deleted); the FIFO is put beside its
    // files while the program is away.
    Start();
    ASSERT_NE(app_->m_currentStorage, nullptr);
    const std::string fifo = vt::JoinPath(app_->m_currentStorage->GetFolder(), c.name);
    const std::string in = root_ + "/in/" + c.name;
    ASSERT_TRUE(vt::CreateFolders(in));
    const std::vector<std::string> recordings = vt_test::WriteRecordings(in, 2);
    Import({recordings[0]});
    Stop();
    vt::DeleteFile(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    vt::MessageBoxCapture boxes;
    bool dialog = false;
    if (!c.imports) {
      vt::OnNextDialog(CDlgDataAreaManager::kTemplateId, [&](vt::DialogWindow& window) {
        dialog = true;
        window.EndDialog(1);
      });
    }
    Start();
    if (c.imports) {
      Import({recordings[1]});
    } else {
      EXPECT_TRUE(vt::PumpUntil([&] { return dialog; }, 30000)) << "no storage-management dialog";
    }
    EXPECT_TRUE(vt::PumpUntil([&] { return !boxes.Boxes().empty(); }, 30000)) << "nothing told";
    EXPECT_TRUE(vt::RunPostedCalls());
    const std::vector<vt::MessageBoxCapture::Shown> shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    const std::string& text = shown.front().request.text;
    EXPECT_NE(text.find("Access to the management area was not possible."), std::string::npos) << text;
    EXPECT_NE(text.find(fifo + " is a FIFO, not a regular file: remove it"), std::string::npos) << text;
    Stop();
    ASSERT_TRUE(vt::DeleteFile(fifo));
  }
}

// Deleting data from the window (to the deleted data, back, and for good) books each move in the
// import list, so that an automatic import does not take a deleted file in again: where the list
// cannot book it (a FIFO at its journal's name), the window says so in the same box and names
// what stands in the way, as the import does, once the files have moved.
TEST_F(FileInTheWayTest, DeletingDataInTheWindowNamesWhatKeepsTheImportListFromBookingIt) {
  Start();
  ASSERT_NE(app_->m_currentStorage, nullptr);
  const std::string storage = app_->m_currentStorage->GetFolder();
  const std::string in = root_ + "/in";
  ASSERT_TRUE(vt::CreateFolders(in));
  Import(vt_test::WriteRecordings(in, 1));
  std::vector<std::string> stored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(vt::JoinPath(storage, "FILES")))
    if (entry.is_regular_file()) stored.push_back(entry.path().string().substr(storage.size() + 1));
  ASSERT_EQ(stored.size(), 1u);
  Stop();
  const std::string fifo = vt::JoinPath(storage, "importlist.db-journal");
  vt::DeleteFile(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  Start();
  vt::MessageBoxCapture boxes;
  EXPECT_TRUE(app_->MoveFilesToTrash(stored));
  EXPECT_TRUE(vt::RunPostedCalls());
  const std::vector<vt::MessageBoxCapture::Shown> shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 1u) << "the unbooked move was not told";
  const std::string& text = shown.front().request.text;
  EXPECT_NE(text.find("Access to the management area was not possible."), std::string::npos) << text;
  EXPECT_NE(text.find(fifo + " is a FIFO, not a regular file: remove it"), std::string::npos) << text;
  EXPECT_NE(text.find("the import list lacks the bookings of 1 moved files"), std::string::npos) << text;
  Stop();
  ASSERT_TRUE(vt::DeleteFile(fifo));
}

}  // namespace
