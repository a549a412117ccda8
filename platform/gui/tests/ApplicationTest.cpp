// The event loop's services: calls posted from other threads, the idle hook, window-less
// timers, waits that process events, the end-of-session signals and the profile file, which a
// FIFO in its place or another host's lock on it does not hold up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/RuntimeFolderTestHook.h"
#include "platform/base/Text.h"
#include "platform/gui/Application.h"
#include "platform/gui/Profile.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/SessionEnd.h"
#include "platform/gui/Timer.h"
#include "platform/gui/qt/QtTranslation.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "testing/ChildProcess.h"
#include "testing/FaultPlan.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace {

class ApplicationTest : public testing::Test {
 protected:
  int argc_ = 1;
  char name_[8] = "test";
  char* argv_[2] = {name_, nullptr};
  vt::Application loop_{argc_, argv_};  // adopts the tests' Qt application
};

TEST_F(ApplicationTest, CallsPostedFromWorkersRunOnTheLoopInPostingOrder) {
  std::vector<int> order;
  std::atomic<bool> offThread{false};
  QThread* uiThread = QThread::currentThread();
  std::thread worker([&] {
    for (int i = 0; i < 5; ++i) {
      vt::Application::PostCall([&, i] {
        if (QThread::currentThread() != uiThread) offThread = true;
        order.push_back(i);
      });
    }
  });
  worker.join();
  ASSERT_TRUE(vt::PumpUntil([&] { return order.size() == 5; }, 30000));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(offThread);

  int idle = 0;
  vt::Application::SetIdleHook([&] { ++idle; });
  EXPECT_TRUE(vt::PumpUntil([&] { return idle > 0; }, 30000));
  vt::Application::SetIdleHook({});
  const int seen = idle;
  vt::PumpBriefly(20);
  EXPECT_EQ(idle, seen);  // removed hooks stay quiet
}

// Workers posting at once while the loop runs: each worker's calls run in its order, none is lost,
// and what a worker built before posting is whole when its call runs (under the thread checker
// this hand-over must be seen as ordered, not only happen to be).
TEST_F(ApplicationTest, CallsFromSeveralWorkersAtOnceKeepEachWorkersOrderAndTheirData) {
  constexpr int kWorkers = 3, kCalls = 300;
  std::vector<std::vector<std::string>> received(kWorkers);
  std::atomic<int> done{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < kCalls; ++i) {
        auto text = std::make_shared<std::string>(std::to_string(w) + ":" + std::to_string(i));
        vt::Application::PostCall([&, w, text] {
          received[std::size_t(w)].push_back(*text);
          ++done;
        });
      }
    });
  // The workers are joined before anything is asserted: a failed assertion returns, and a
  // thread still joinable then ends the whole run.
  const bool allRan = vt::PumpUntil([&] { return done == kWorkers * kCalls; }, 30000);
  for (std::thread& worker : workers) worker.join();
  ASSERT_TRUE(allRan);
  for (int w = 0; w < kWorkers; ++w) {
    ASSERT_EQ(received[std::size_t(w)].size(), std::size_t(kCalls));
    for (int i = 0; i < kCalls; ++i)
      EXPECT_EQ(received[std::size_t(w)][std::size_t(i)], std::to_string(w) + ":" + std::to_string(i));
  }
}

TEST_F(ApplicationTest, TimersRepeatUntilStoppedAndSingleShotsFireOnce) {
  int ticks = 0, once = 0;
  vt::Timer repeating([&] { ++ticks; });
  vt::Timer single([&] { ++once; });
  repeating.Start(5);
  single.StartOnce(1);
  EXPECT_EQ(repeating.Interval(), 5u);
  ASSERT_TRUE(vt::PumpUntil([&] { return ticks >= 3; }, 30000));
  repeating.Stop();
  EXPECT_FALSE(repeating.IsActive());
  const int stoppedAt = ticks;
  vt::PumpBriefly(30);
  EXPECT_EQ(ticks, stoppedAt);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(single.IsActive());
}

TEST_F(ApplicationTest, WaitsEndOnTheirConditionOrTheirTimeOut) {
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(vt::PumpUntil([] { return false; }, 40));
  EXPECT_GE(clock.elapsed(), 40);
  bool done = false;
  vt::Application::PostCall([&] { done = true; });
  EXPECT_TRUE(vt::PumpUntil([&] { return done; }));  // the posted call runs inside the wait
}

TEST_F(ApplicationTest, TerminationSignalsReachTheLoopOnce) {
  int ended = 0;
  ASSERT_TRUE(vt::InstallSessionEnd([&] { ++ended; }));
  ASSERT_EQ(::raise(SIGTERM), 0);
  ASSERT_EQ(::raise(SIGHUP), 0);
  EXPECT_TRUE(vt::PumpUntil([&] { return ended > 0; }, 30000));
  vt::PumpBriefly(20);
  EXPECT_EQ(ended, 1);
  vt::RemoveSessionEnd();
}

// A quit that comes inside a modal box's own loop before the application's loop runs (the end
// of the session heard in a box shown during start-up) ends that box, closes every box shown after
// it at once, and ends the program's loop before it starts: nothing waiting for it runs.
TEST_F(ApplicationTest, AQuitInABoxsLoopBeforeTheLoopRunsEndsTheLoopBeforeItStarts) {
  const vt::QuitUndoneAtEnd quitUndone;
  QObject round;  // what the loop would run goes with the test
  QDialog box;
  vt::Application::PostCall([] { vt::Application::Quit(3); });
  box.exec();  // ends as the quit runs in its loop
  QDialog later;
  QTimer::singleShot(0, &round, [&] { later.done(7); });  // a limit: a box the quit left open
  EXPECT_EQ(later.exec(), 0) << "a box shown after the quit stood";
  bool ran = false;
  QTimer::singleShot(0, &round, [&] {
    ran = true;
    vt::Application::Quit(1);  // a loop that started and ran on ends here instead of hanging
  });
  EXPECT_EQ(loop_.Run(), 3);
  EXPECT_FALSE(ran) << "the loop ran after the quit";
}

// Once the end of the session was taken, a further SIGTERM or SIGHUP is never lost: it ends the
// process at once, while the handler saves and after it, wherever the program is on its way out
// (no loop may be left to read the signal then).
VT_TEST_CHILD(session_end_then_signal) {
  int argc = 1;
  char name[] = "child";
  char* argv[] = {name, nullptr};
  vt::Application loop(argc, argv);
  const int second = std::stoi(args.at(0));
  const bool inHandler = args.at(1) == "in-handler";
  int ended = 0;
  if (!vt::InstallSessionEnd([&] {
        ++ended;
        if (inHandler) ::raise(second);
      }))
    return 2;
  ::raise(SIGTERM);
  if (!vt::PumpUntil([&] { return ended > 0; }, 30000)) return 3;
  if (!inHandler) ::raise(second);
  return 0;  // the signal was lost
}

TEST(SessionEndTest, ASignalAfterTheEndWasTakenEndsTheProcess) {
  for (const int second : {SIGTERM, SIGHUP}) {
    for (const char* when : {"in-handler", "after-handler"}) {
      SCOPED_TRACE(std::to_string(second) + " " + when);
      const pid_t child = vt_test::SpawnChild("session_end_then_signal", {std::to_string(second), when});
      ASSERT_GT(child, 0);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == second)
          << (WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status)) : "killed otherwise");
    }
  }
}

// Qt's own dialogs speak the desktop's language from the loop's start, read from the environment
// as it is then (LANGUAGE's list first, then LC_ALL, LC_MESSAGES or LANG), whatever language the
// program's own texts are in; the translation goes with the loop.
TEST(ApplicationLanguageTest, QtsOwnDialogsTakeTheDesktopsLanguage) {
  if (!vt::LoadQtTranslation(vt::kLangGerman)) GTEST_SKIP() << "Qt's translations are not installed";
  struct LanguageOverride {
    explicit LanguageOverride(uint16_t language) { vt::SetSystemLanguageOverride(language); }
    ~LanguageOverride() { vt::SetSystemLanguageOverride(0xFFFF); }
  };
  using Env = std::optional<std::string>;
  const std::string german = "Suchen in:", english = "Look in:";
  const struct {
    const char* what;
    Env lcAll, lcMessages, lang, language;
    uint16_t programLanguage;  // the program's own texts; 0xFFFF: as the environment says
    std::string lookIn;
    QString paper;
  } cases[] = {
      {"a German desktop", {}, {}, "de_DE.UTF-8", {}, 0xFFFF, german, "Papier"},
      {"a German desktop, the program's texts English",
       {},
       {},
       "de_DE.UTF-8",
       {},
       vt::kLangEnglish,
       german,
       "Papier"},
      {"German named in LANGUAGE alone", {}, {}, "en_US.UTF-8", "de:en_US", 0xFFFF, german, "Papier"},
      {"English first in LANGUAGE", {}, {}, "de_DE.UTF-8", "en_GB:de", 0xFFFF, english, "Paper"},
      {"LANGUAGE under the C locale", {}, {}, "C.UTF-8", "de", 0xFFFF, english, "Paper"},
      {"LC_MESSAGES before LANG", {}, "en_US.UTF-8", "de_DE.UTF-8", {}, 0xFFFF, english, "Paper"},
      {"LC_ALL before both",
       "de_AT.UTF-8",
       "en_US.UTF-8",
       "en_US.UTF-8",
       {},
       vt::kLangEnglish,
       german,
       "Papier"},
      {"an English desktop, the program's texts German",
       {},
       {},
       "en_US.UTF-8",
       {},
       vt::kLangGerman,
       english,
       "Paper"},
  };
  int argc = 1;
  char name[8] = "test";
  char* argv[2] = {name, nullptr};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vt_test::ScopedEnv lcAll("LC_ALL", c.lcAll), lcMessages("LC_MESSAGES", c.lcMessages),
        lang("LANG", c.lang), language("LANGUAGE", c.language);
    LanguageOverride program(c.programLanguage);
    vt::Application loop(argc, argv);
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    ASSERT_NE(files.findChild<QLabel*>("lookInLabel"), nullptr);
    EXPECT_EQ(files.findChild<QLabel*>("lookInLabel")->text().toStdString(), c.lookIn);
    QPrinter printer;
    QPageSetupDialog pageSetup(&printer);
    QStringList titles;
    for (const QGroupBox* box : pageSetup.findChildren<QGroupBox*>()) titles << box->title();
    EXPECT_TRUE(titles.contains(c.paper)) << titles.join(u'|').toStdString();
  }
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "Look in:");
}

TEST(ProfileTest, ValuesLiveUnderTheProgramsGroupInTheRootsConfigFolder) {
  vt_test::TempFolder root;
  {
    vt_test::ScopedEnv env("VANTREL_ROOT", root.path());
    EXPECT_EQ(vt::Profile::FilePath(), root.path() + "/config/Morvane/Vantrel.ini");
    {
      vt::Profile profile;
      profile.WriteInt("ReportColumn/5", "Width_00", 120);
      profile.WriteString("Workspace", "Look", "217 é");
      EXPECT_TRUE(profile.Sync());
    }
    const std::string text = vt_test::ReadFileBytes(vt::Profile::FilePath());
    EXPECT_NE(text.find("[R201]"), std::string::npos);
    EXPECT_NE(text.find("English\\ReportColumn\\5\\Width_00=120"), std::string::npos);
    vt::Profile again;
    EXPECT_EQ(again.GetInt("ReportColumn/5", "Width_00", 0), 120);
    EXPECT_EQ(again.GetInt("ReportColumn/5", "Width_01", -1), -1);
    EXPECT_EQ(again.GetString("Workspace", "Look", ""), "217 é");
  }
  vt_test::ScopedEnv noRoot("VANTREL_ROOT", std::nullopt);
  vt_test::ScopedEnv xdg("XDG_CONFIG_HOME", root.path() + "/xdg");
  EXPECT_EQ(vt::Profile::FilePath(), root.path() + "/xdg/Morvane/Vantrel.ini");
}

// Without HOME (a service manager's unit, env -i) the profile goes below the home the password
// database names, as the data root does; where no home of the user's own can hold it, or
// XDG_CONFIG_HOME names no folder of the user's own, the values live for the run only and nothing is
// written, never into /tmp.
TEST(ProfileTest, WithoutHomeTheProfileFollowsTheDataRootsHomeAndNeverGoesToTmp) {
  vt_test::TempFolder own;
  vt_test::ScopedEnv noRoot("VANTREL_ROOT", std::nullopt), noXdg("XDG_CONFIG_HOME", std::nullopt),
      noHome("HOME", std::nullopt);
  const std::string listed = own / "listed";
  ASSERT_TRUE(vt::CreateFolder(listed));
  vt::SetPasswordHomeForTest(listed);
  EXPECT_EQ(vt::Profile::FilePath(), listed + "/.config/Morvane/Vantrel.ini");

  // A listed home every user may write in (as /tmp is) holds nothing.
  ASSERT_EQ(::chmod(listed.c_str(), 01777), 0);
  EXPECT_EQ(vt::Profile::FilePath(), "");
  {
    vt::Profile profile;
    profile.WriteInt("Workspace", "Look", 217);
    EXPECT_EQ(profile.GetInt("Workspace", "Look", 0), 217);
    EXPECT_FALSE(profile.Sync());
  }
  EXPECT_FALSE(vt::PathExists(listed + "/.config"));
  vt::SetPasswordHomeForTest(std::nullopt);

  // XDG_CONFIG_HOME by the same rules: one every user may write in, made yet or not, holds nothing,
  // and one of the user's own holds the profile.
  for (const std::string& config : {listed, listed + "/config"}) {
    vt_test::ScopedEnv xdg("XDG_CONFIG_HOME", config);
    EXPECT_EQ(vt::Profile::FilePath(), "") << config;
  }
  vt_test::ScopedEnv xdg("XDG_CONFIG_HOME", own / "config");
  EXPECT_EQ(vt::Profile::FilePath(), own / "config/Morvane/Vantrel.ini");
}

TEST(ProfileTest, AProfileThatCannotBeReadOrLockedHoldsNothingUp) {
  vt_test::TempFolder root;
  vt_test::ScopedEnv env("VANTREL_ROOT", root.path());
  const std::string path = vt::Profile::FilePath();
  ASSERT_TRUE(vt::CreateFolders(root.path() + "/config/Morvane"));

  // A FIFO in its place: not read (no writer would ever come), never replaced.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  {
    vt::Profile profile;
    EXPECT_EQ(profile.GetInt("Workspace", "Version", -1), -1);
    profile.WriteInt("Workspace", "Version", 1);
    EXPECT_FALSE(profile.Sync());
  }
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_TRUE(vt::DeleteFile(path));

  // A lock that another host's program took a moment ago: Sync does not wait for it and keeps
  // the change, which the next Sync writes once the lock is gone.
  ASSERT_TRUE(vt::WriteFileAtomic(path, "[R201]\nEnglish\\Workspace\\Version=0\n"));
  ASSERT_TRUE(vt::WriteFileAtomic(path + ".lock", "4242\nvantrel\nanother-host.example\n"));
  vt::Profile profile;
  EXPECT_EQ(profile.GetInt("Workspace", "Version", -1), 0);
  profile.WriteInt("Workspace", "Version", 1);
  EXPECT_FALSE(profile.Sync());
  EXPECT_EQ(vt_test::ReadFileBytes(path).find("Version=1"), std::string::npos);
  ASSERT_TRUE(vt::DeleteFile(path + ".lock"));
  // A lock the system refuses to make is the same: the change is kept for the next Sync.
  if (vt_test::FaultsBuiltIn()) {
    vt_test::FaultArm arm(vt_test::FaultPlan::Nth(vt::fault_point::kProfileLock, 1, EIO));
    EXPECT_FALSE(profile.Sync());
    EXPECT_EQ(arm.Fired(), 1);
    EXPECT_EQ(vt_test::ReadFileBytes(path).find("Version=1"), std::string::npos);
  }
  EXPECT_TRUE(profile.Sync());
  EXPECT_NE(vt_test::ReadFileBytes(path).find("Version=1"), std::string::npos);
}

}  // namespace
