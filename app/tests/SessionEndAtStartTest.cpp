// The end of the session (a real SIGTERM) heard while a box of the start-up stands, before the
// main loop exists, through the real program in-process on its own road (as app/main.cpp takes
// it): the box closes, the start shows nothing more and starts no import, the main loop never runs
// (no storage-management dialog opens after it), and the exit processing saves the settings and
// ends with 0.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <optional>
#include <string>

#include "AppTestSupport.h"
#include "ModalWatch.h"
#include "app/CVantrelApp.h"
#include "app/dialogs/CConfigurationFile.h"
#include "app/dialogs/CDlgDataAreaManager.h"
#include "platform/base/FileSystem.h"
#include "platform/base/RegularFile.h"
#include "platform/gui/Application.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportManager.h"

namespace {

// The box a start step shows in the second case: any box of the start-up, before the main window.
constexpr const char* kStepBoxText = "A box of the start-up";
void ShowBoxAtStorageOpened(const char* step) {
  if (std::string(step) == "storage opened") vt::MessageBox(0, kStepBoxText, "Vantrel", vt::kMbOk);
}

// A box (the real one, offscreen) holding the text, wherever the box broke its lines.
bool IsBoxSaying(QWidget* window, const std::string& text) {
  if (!qobject_cast<QDialog*>(window)) return false;
  for (QLabel* label : window->findChildren<QLabel*>())
    if (label->text().remove(QLatin1Char('\n')).toStdString().find(text) != std::string::npos) return true;
  return false;
}

// What the program's road came to.
struct Road {
  bool started = false;
  bool importStarted = false;  // once the start had gone through
  bool loopRan = false;        // the main loop ran what waited for it
  std::optional<int> loopCode;
  int exitCode = -1;
};

class SessionEndAtStartTest : public vt_test::RuntimeRootTest {
 protected:
  void TearDown() override {
    CVantrelApp::SetStartStepHook(nullptr);
    RuntimeRootTest::TearDown();
  }

  // The road of main(): the loop only after a start that went through, the exit processing
  // always. A call queued for the loop marks it and ends it: a loop that should not have run fails
  // the test instead of hanging it.
  static Road TakeTheRoad(CVantrelApp& app) {
    Road road;
    QObject round;
    road.started = app.InitInstance();
    road.importStarted = app.IsImportTimerArmed() || !app.m_importManager->IsIdle();
    if (road.started) {
      QTimer::singleShot(0, &round, [&] {
        road.loopRan = true;
        vt::Application::Quit(1);
      });
      road.loopCode = vt::Application::Current()->Run();
    }
    road.exitCode = app.ExitInstance();
    return road;
  }

  std::string SettingsPath() const { return root_ + "/Morvane/Vantrel/DATA/VTConfiguration"; }
};

TEST_F(SessionEndAtStartTest, TheEndOfTheSessionInABoxOfTheStartEndsTheProgram) {
  constexpr const char* kFifoText = "is a FIFO, not a regular file: remove it";
  constexpr const char* kLinkText = "is a symbolic link, not a regular file: remove it";
  struct Case {
    const char* what;
    const char* fifo;     // beside the storage's files, or none
    const char* boxText;  // what the box that stands says
    bool autoImport;      // an automatic import is configured
    bool zero = false;    // a link to /dev/zero stands there instead of a FIFO
  };
  const Case cases[] = {
      {"a FIFO at the index's journal", "fileidx.db-journal", kFifoText, false},
      {"a FIFO at the index's write-ahead log", "fileidx.db-wal", kFifoText, false},
      {"a FIFO at the move's intent", kMoveIntentFileName, kFifoText, false},
      {"a link to /dev/zero at the move's intent", kMoveIntentFileName, kLinkText, false, true},
      {"a box before the main window, automatic import configured", nullptr, kStepBoxText, true},
  };
  bool managementShown = false;
  vt::OnNextDialog(CDlgDataAreaManager::kTemplateId, [&](vt::DialogWindow& dialog) {
    managementShown = true;
    dialog.EndDialog(2);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A first start makes the storage; what stands in the way is put there while the program is
    // away.
    std::string fifo;
    {
      CVantrelApp first(vt::AppFactory::Standard());
      ASSERT_TRUE(first.InitInstance());
      ASSERT_NE(first.m_currentStorage, nullptr);
      if (c.fifo) fifo = vt::JoinPath(first.m_currentStorage->GetFolder(), c.fifo);
      first.ExitInstance();
    }
    if (!fifo.empty()) {
      vt::DeleteFile(fifo);
      ASSERT_EQ(c.zero ? ::symlink("/dev/zero", fifo.c_str()) : ::mkfifo(fifo.c_str(), 0600), 0) << fifo;
    }
    CConfigurationFile prepared;
    prepared.SetDefaults(root_);
    if (c.autoImport) {
      ASSERT_TRUE(vt::CreateFolders(root_ + "/in"));
      vt_test::WriteRecordings(root_ + "/in", 1);
      prepared.m_folderTable[0] = {true, false, root_ + "/in", 0};
      CVantrelApp::SetStartStepHook(&ShowBoxAtStorageOpened);
    }
    ASSERT_TRUE(prepared.SaveConfiguration());
    // Hand-edited line ends, which the program writes anew as it saves.
    std::string settings = vt_test::ReadFileBytes(SettingsPath());
    for (size_t at; (at = settings.find("\r\n")) != std::string::npos;) settings.erase(at, 1);
    ASSERT_TRUE(vt::WriteFileAtomic(SettingsPath(), settings));

    {
      const vt::QuitUndoneAtEnd quitUndone;  // the end of the session quits the loop
      // The signal comes while the box stands, from inside its own loop.
      vt_test::ModalWatch box(
          "the box of the start", [&](QWidget* w) { return IsBoxSaying(w, c.boxText); },
          [](QWidget*) { std::raise(SIGTERM); });
      CVantrelApp app(vt::AppFactory::Standard());
      const Road road = TakeTheRoad(app);
      EXPECT_TRUE(box.Seen());
      EXPECT_TRUE(app.m_sessionEnding);
      EXPECT_FALSE(road.loopRan) << "the main loop ran on after the end of the session";
      if (road.started) {
        EXPECT_EQ(road.loopCode, 0);
      }
      EXPECT_FALSE(road.importStarted) << "an import started after the end of the session";
      EXPECT_EQ(road.exitCode, 0);
    }
    EXPECT_EQ(vt_test::ReadFileBytes(SettingsPath()).rfind("Revision=101\r\n", 0), 0u)
        << "the settings were not saved";
    EXPECT_EQ(vt_test::ReadLogs(root_ + "/Morvane/Vantrel/LOG").find("START AUTOMATIC IMPORT"),
              std::string::npos);
    EXPECT_TRUE(vt::RunPostedCalls());
    EXPECT_FALSE(managementShown) << "the storage-management dialog opened after the end of the session";
    CVantrelApp::SetStartStepHook(nullptr);
    if (!fifo.empty()) {
      EXPECT_EQ(vt::FileKindAt(fifo), c.zero ? vt::FileKind::SymbolicLink : vt::FileKind::Fifo)
          << "what stood in the way was taken away";
      ASSERT_TRUE(vt::DeleteFile(fifo));
    }
  }
}

}  // namespace
