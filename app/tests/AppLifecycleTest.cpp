// The application object in-process: what start-up makes and exit takes down, in which order,
// with a worker that runs until it is stopped; and the exit processing after a refused start.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QLabel>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/CVantrelApp.h"
#include "app/dialogs/CConfigurationFile.h"
#include "export/ConversionTexts.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/RuntimeFolderTestHook.h"
#include "platform/base/WorkFolder.h"
#include "platform/gui/Application.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/SingleInstance.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "store/CDataAreaManager.h"
#include "store/CSearchConditionStore.h"
#include "store/CVTDataStorageManager.h"
#include "store/CVTGraphManager.h"
#include "store/CVTImportManager.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "trend/CGAlarmGroup.h"

namespace {

// What was made, run and deleted, from any thread.
class Journal {
 public:
  void Add(const std::string& event) {
    std::lock_guard<std::mutex> guard(lock_);
    events_.push_back(event);
  }
  std::vector<std::string> Events() const {
    std::lock_guard<std::mutex> guard(lock_);
    return events_;
  }
  bool Has(const std::string& event) const {
    for (const std::string& e : Events())
      if (e == event) return true;
    return false;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> events_;
};

// A service that notes its making and its deletion.
template <typename Base>
class Recorded : public Base {
 public:
  template <typename... Args>
  Recorded(Journal& journal, std::string name, Args&&... args)
      : Base(std::forward<Args>(args)...), journal_(journal), name_(std::move(name)) {
    journal_.Add("made " + name_);
  }
  ~Recorded() override { journal_.Add("deleted " + name_); }

 private:
  Journal& journal_;
  std::string name_;
};

// A worker whose run lasts until it is told to stop; its end notes whether the settings file
// was already written by then.
class EndlessWorker : public Recorded<CVTImportManager> {
 public:
  EndlessWorker(Journal& journal, std::string settingsPath)
      : Recorded(journal, "import manager"), journal_(journal), settingsPath_(std::move(settingsPath)) {}
  ~EndlessWorker() override { Stop(); }

 protected:
  bool Begin() override {
    journal_.Add("worker runs");
    return true;
  }
  bool Step() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
  }
  void End() override {
    std::string text;
    vt::ReadWholeFile(settingsPath_, text);
    journal_.Add(text.find("\tInterval=1\r\n") != std::string::npos ? "worker stopped, settings saved"
                                                                    : "worker stopped, settings not saved");
  }

 private:
  Journal& journal_;
  std::string settingsPath_;
};

class AppLifecycleTest : public vt_test::TempRootTest {
 protected:
  void SetUp() override {
    TempRootTest::SetUp();
    ASSERT_TRUE(vt::CreateFolders(root_ + "/run"));
    runtime_ = std::make_unique<vt_test::ScopedEnv>("XDG_RUNTIME_DIR", root_ + "/run");
  }
  void TearDown() override {
    runtime_.reset();
    TempRootTest::TearDown();
  }
  std::string SettingsPath() const { return root_ + "/Morvane/Vantrel/DATA/VTConfiguration"; }

  vt::AppFactory RecordingFactory() {
    vt::AppFactory f = vt::AppFactory::Standard();
    Journal& j = journal_;
    const std::string settings = SettingsPath();
    f.importManager = [&j, settings] { return std::make_unique<EndlessWorker>(j, settings); };
    f.settings = [&j] { return std::make_unique<Recorded<CConfigurationFile>>(j, "settings"); };
    f.storageManager = [&j] {
      return std::make_unique<Recorded<CVTDataStorageManager>>(j, "storage manager");
    };
    f.dataAreaManager = [&j](CVTDataStorageManager* m) {
      return std::make_unique<Recorded<CDataAreaManager>>(j, "data-area manager", m);
    };
    f.graphManager = [&j] { return std::make_unique<Recorded<CVTGraphManager>>(j, "graph manager"); };
    f.conditionStore = [&j] {
      return std::make_unique<Recorded<CSearchConditionStore>>(j, "condition store");
    };
    return f;
  }

  Journal journal_;
  std::unique_ptr<vt_test::ScopedEnv> runtime_;
};

TEST_F(AppLifecycleTest, StartAndExitMakeAndTakeDownTheServicesInTheirOrder) {
  // Automatic import configured: one folder in use, every ten minutes.
  CConfigurationFile prepared;
  prepared.SetDefaults(root_);
  prepared.m_folderTable[0] = {true, false, root_ + "/in", 0};
  ASSERT_TRUE(prepared.SaveConfiguration());

  auto app = std::make_unique<CVantrelApp>(RecordingFactory());
  ASSERT_TRUE(app->InitInstance());
  ASSERT_TRUE(vt::PumpUntil([&] { return journal_.Has("worker runs"); }, 30000));

  // Start-up's visible results: the main window with the title, the import timer at the
  // interval, the storage and its stores open, the skins handed over.
  const vt::WindowHandle frame = app->GetMainWindow();
  auto* window = static_cast<QWidget*>(vt::WindowNative(frame));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle().toStdString(), "Vantrel");
  EXPECT_TRUE(app->IsImportTimerArmed());
  ASSERT_NE(app->m_currentStorage, nullptr);
  EXPECT_NE(app->m_graphStore, nullptr);
  EXPECT_NE(app->m_conditionStore->GetConnection(), nullptr);
  EXPECT_EQ(app->m_programDrive, root_);
  EXPECT_NE(AlarmGroupSkin().image, nullptr);
  // The export takes its numbered texts from the string table (an id it has no text of its own for
  // shows that the table answers).
  EXPECT_EQ(vtexport::text::Load({3205, "not from the table"}), vt::LoadString(3205));

  // A command whose handler is not there is dropped without harm.
  app->PostCommand(65000);
  app->PostCommand(1);
  ASSERT_TRUE(vt::RunPostedCalls());

  EXPECT_EQ(app->ExitInstance(), 0);
  EXPECT_FALSE(vt::IsWindow(frame));
  app.reset();

  const std::vector<std::string> expected = {
      // construction
      "made import manager",
      "made settings",
      // start-up
      "made storage manager",
      "made data-area manager",
      "made graph manager",
      "made condition store",
      "worker runs",
      // exit: the settings are written before the worker is stopped, then the deletions
      "worker stopped, settings saved",
      "deleted import manager",
      "deleted data-area manager",
      "deleted settings",
      "deleted graph manager",
      "deleted condition store",
      "deleted storage manager",
  };
  EXPECT_EQ(journal_.Events(), expected);
}

// Work files a killed conversion left in the temp folder go at start-up, but only once the main
// window has shown: a large leftover does not hold up the first window.
TEST_F(AppLifecycleTest, AbandonedWorkFoldersGoAfterTheMainWindowShows) {
  const std::string temp = root_ + "/tmp";
  ASSERT_TRUE(vt::CreateFolders(temp));
  const vt_test::ScopedEnv tmpdir("TMPDIR", temp);
  std::string left;
  {
    vt::WorkFolder abandoned;  // released without removal: no live process owns it any more
    ASSERT_TRUE(abandoned.Create(temp, "left"));
    left = abandoned.Path();
    ASSERT_TRUE(vt::WriteFileAtomic(vt::JoinPath(left, "part.tmp"), "x"));
    abandoned.Release();
  }
  ASSERT_TRUE(vt::FolderExists(left));

  auto app = std::make_unique<CVantrelApp>();
  ASSERT_TRUE(app->InitInstance());
  auto* window = static_cast<QWidget*>(vt::WindowNative(app->GetMainWindow()));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(vt::FolderExists(left));  // not yet: the window came first
  EXPECT_TRUE(vt::PumpUntil([&] { return !vt::PathExists(left); }, 30000));
  EXPECT_EQ(app->ExitInstance(), 0);
}

// Converted files keep their bytes when the program hands the export its string table: the table
// holds the export's built-in text under each of its ids.
TEST(ExportTexts, TheStringTableHoldsTheBuiltInTexts) {
  for (const vtexport::text::NumberedText& t : vtexport::text::kNumberedTexts)
    EXPECT_EQ(vt::LoadString(t.id), t.builtIn) << t.id;
}

// A second start while the main window is minimised brings it back in the state it had before,
// maximised when it was, and in front.
TEST_F(AppLifecycleTest, SecondStartBringsTheMinimisedWindowBackAsItWas) {
  auto app = std::make_unique<CVantrelApp>();
  ASSERT_TRUE(app->InitInstance());
  auto* window = static_cast<QWidget*>(vt::WindowNative(app->GetMainWindow()));
  ASSERT_NE(window, nullptr);
  for (const bool maximised : {true, false, true}) {
    if (maximised)
      window->showMaximized();
    else
      window->showNormal();
    vt::PumpUntil([&] { return window->isMaximized() == maximised; }, 30000);
    ASSERT_EQ(window->isMaximized(), maximised);
    window->showMinimized();
    ASSERT_TRUE(vt::PumpUntil([&] { return window->isMinimized(); }, 30000));

    vt::SingleInstance second;
    EXPECT_EQ(second.Claim("Vantrel_MUTEX", "VantrelMainFrameWindowClass", [] {}),
              vt::SingleInstance::Outcome::Another);
    EXPECT_TRUE(vt::PumpUntil([&] { return !window->isMinimized(); }, 30000)) << maximised;
    EXPECT_EQ(window->isMaximized(), maximised);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(vt::PumpUntil([&] { return window->isActiveWindow(); }, 30000)) << maximised;
  }
  EXPECT_EQ(app->ExitInstance(), 0);
}

TEST_F(AppLifecycleTest, RefusedStartAsksTheFirstInstanceAndExitsCleanly) {
  // Another instance of the program holds the name.
  bool activated = false;
  vt::SingleInstance first;
  ASSERT_EQ(first.Claim("Vantrel_MUTEX", "VantrelMainFrameWindowClass", [&] { activated = true; }),
            vt::SingleInstance::Outcome::First);

  auto app = std::make_unique<CVantrelApp>(RecordingFactory());
  EXPECT_FALSE(app->InitInstance());
  EXPECT_EQ(app->ExitInstance(), 0);
  app.reset();
  EXPECT_TRUE(vt::PumpUntil([&] { return activated; }, 30000));

  const std::vector<std::string> expected = {"made import manager", "made settings", "deleted import manager",
                                             "deleted settings"};
  EXPECT_EQ(journal_.Events(), expected);
  // Nothing made on disk but the user's instance folder the claim took place in: no settings
  // written, no data folder.
  std::vector<vt::FolderEntry> made;
  ASSERT_TRUE(vt::ListFolder(root_ + "/Morvane/Vantrel", made));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].name, ".instance-" + std::to_string(::geteuid()));
}

// A start that cannot make the folder of its instance lock says why, in a box and on the error
// output, and ends with a failure, having made nothing else. Another user's names in /tmp alone
// never keep it from starting (platform/gui's SingleInstanceTest).
TEST_F(AppLifecycleTest, AStartWithoutItsInstanceFolderSaysWhyAndFails) {
  const std::string plain = root_ + "/plain";
  ASSERT_TRUE(vt::WriteFileAtomic(plain, "a file, not a folder"));
  ASSERT_TRUE(vt::WriteFileAtomic(root_ + "/Morvane", "a file, not a folder"));
  vt_test::ScopedEnv noSession("XDG_RUNTIME_DIR", std::nullopt);
  vt::SetRuntimeFolderFallbackBase(plain);
  vt::MessageBoxCapture boxes;
  auto app = std::make_unique<CVantrelApp>(RecordingFactory());
  EXPECT_FALSE(app->InitInstance());
  EXPECT_EQ(app->ExitInstance(), 1);
  app.reset();
  vt::SetRuntimeFolderFallbackBase("");
  const std::vector<vt::MessageBoxCapture::Shown> shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].request.text, "Vantrel cannot start: its runtime folder " + root_ +
                                       "/Morvane/Vantrel/.instance-" + std::to_string(::geteuid()) +
                                       " cannot be used (" + std::strerror(ENOTDIR) +
                                       "). Make that folder one you can write to, or start Vantrel with "
                                       "VANTREL_ROOT set to a folder of yours that can be written.");
  EXPECT_TRUE(vt::IsRegularFile(root_ + "/Morvane"));
}

// A start without VANTREL_ROOT whose home is no folder of the user's own (here one every user may
// write in, as /tmp is), or whose XDG_DATA_HOME is none, or a user without a home at all, makes no
// data root anywhere, nor the folder of its instance lock (which such a home may send to /tmp): it
// is refused with a box that names what was looked at and says to set VANTREL_ROOT, and every
// place stays empty.
TEST_F(AppLifecycleTest, AStartWhoseHomeCannotHoldTheDataIsRefusedAndMakesNothing) {
  vt_test::ScopedEnv noRoot("VANTREL_ROOT", std::nullopt);
  const std::string shared = root_ + "/shared", home = root_ + "/home", tmp = root_ + "/tmp";
  const std::string file = root_ + "/file";
  ASSERT_TRUE(vt::WriteFileAtomic(file, "not a folder"));
  struct Case {
    const char* what;
    std::optional<std::string> home, dataHome;  // HOME, XDG_DATA_HOME (nullopt: unset)
    std::string passwordHome;                   // "": the password database does not list the user
  };
  const Case cases[] = {
      {"HOME every user's, the listed home usable", shared, std::nullopt, home},
      {"HOME unset, the listed home unusable", std::nullopt, std::nullopt, file + "/home"},
      {"HOME every user's, the listed home unusable", shared, std::nullopt, file + "/home"},
      {"HOME unset, the user not listed", std::nullopt, std::nullopt, ""},
      {"XDG_DATA_HOME every user's", home, shared, home},
      {"XDG_DATA_HOME every user's, the user not listed", home, shared + "/share", ""},
  };
  vt_test::ScopedEnv noSession("XDG_RUNTIME_DIR", std::nullopt);
  vt::SetLoginRuntimeBase(root_ + "/no-logins");
  vt::SetRuntimeFolderFallbackBase(tmp);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& place : {shared, home, tmp}) {
      ASSERT_TRUE(vt::RemoveTree(place) || !vt::PathExists(place));
      ASSERT_TRUE(vt::CreateFolders(place));
    }
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    vt_test::ScopedEnv homeVariable("HOME", c.home), dataHome("XDG_DATA_HOME", c.dataHome);
    vt::SetPasswordHomeForTest(c.passwordHome);
    vt::MessageBoxCapture boxes;
    auto app = std::make_unique<CVantrelApp>(RecordingFactory());
    EXPECT_FALSE(app->InitInstance());
    EXPECT_EQ(app->ExitInstance(), 1);
    app.reset();
    const std::vector<vt::MessageBoxCapture::Shown> shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, "Vantrel cannot start: " + vt::NoProgramRootText());
    EXPECT_NE(shown[0].request.text.find("VANTREL_ROOT to a folder"), std::string::npos);
    for (const std::string& place : {shared, home, tmp}) {
      std::vector<vt::FolderEntry> made;
      ASSERT_TRUE(vt::ListFolder(place, made));
      EXPECT_TRUE(made.empty()) << place << " holds " << made.front().name;
    }
  }
  vt::SetPasswordHomeForTest(std::nullopt);
  vt::SetLoginRuntimeBase("");
  vt::SetRuntimeFolderFallbackBase("");
}

// A user whose home cannot hold the instance folder, and who has no place of its own instead (no
// login runtime folder, and another user's name in /tmp), is told both places and what to do.
TEST_F(AppLifecycleTest, AStartWithoutAHomeOrAPlaceInsteadNamesBothAndFails) {
  vt_test::ScopedEnv noRoot("VANTREL_ROOT", std::nullopt);
  vt_test::ScopedEnv noSession("XDG_RUNTIME_DIR", std::nullopt);
  const std::string plain = root_ + "/plain";
  ASSERT_TRUE(vt::WriteFileAtomic(plain, "a file, not a folder"));
  ASSERT_TRUE(vt::CreateFolders(root_ + "/tmp"));
  const std::string taken = root_ + "/tmp/vantrel-instance-" + std::to_string(::geteuid());
  ASSERT_TRUE(vt::WriteFileAtomic(taken, "another user's"));
  vt::SetPasswordHomeForTest(plain + "/home");
  vt::SetLoginRuntimeBase(root_ + "/no-logins");
  vt::SetRuntimeFolderFallbackBase(root_ + "/tmp");
  vt::MessageBoxCapture boxes;
  auto app = std::make_unique<CVantrelApp>(RecordingFactory());
  EXPECT_FALSE(app->InitInstance());
  EXPECT_EQ(app->ExitInstance(), 1);
  app.reset();
  vt::SetPasswordHomeForTest(std::nullopt);
  vt::SetLoginRuntimeBase("");
  vt::SetRuntimeFolderFallbackBase("");
  const std::vector<vt::MessageBoxCapture::Shown> shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].request.text, "Vantrel cannot start: its runtime folder " + plain +
                                       "/home/.local/share/Morvane/Vantrel/.instance-" +
                                       std::to_string(::geteuid()) + " cannot be used (" +
                                       std::strerror(ENOTDIR) + "), nor can " + taken +
                                       ". Make that folder one you can write to, or start Vantrel with "
                                       "VANTREL_ROOT set to a folder of yours that can be written.");
}

}  // namespace
