// The real program as a process: a second start hands over to the first and ends with 0, the end
// of the session (SIGTERM) writes the settings and ends with 0, two logins of one user starting
// the program together on one fresh data root leave one running, whatever runtime folder each
// login names, and one storage made, hostile settings files
// and profiles neither keep the program from starting nor from ending, and a settings file kept
// behind a symbolic link is written where the link leads, and a start removes the temporaries
// that killed conversions left, and nothing else.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "formshift/CFileConverter.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/gui/PumpUntil.h"
#include "testing/ChildProcess.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace {

// A text conversion under way until it is killed: args output path, "single" (a trend
// conversion's one file) or "sheets" (a file per sheet, as the import's own conversion writes),
// a file it writes once its temporary output is open.
VT_TEST_CHILD(text_conversion_under_way) {
  CFileConverter c;
  const bool single = args.at(1) == "single";
  if (c.Open(FILE_FORMAT_TEXT, args.at(0).c_str(), single) != FCONV_OK) return 1;
  if (!single && c.AddSheet("Data") != FCONV_OK) return 2;
  if (!vt_test::WriteFileBytes(args.at(2), "running")) return 3;
  for (;;) ::pause();
}

// The hidden temporaries in a folder (a user's file named like one included).
std::set<std::string> Temporaries(const std::string& folder) {
  std::vector<vt::FolderEntry> entries;
  std::set<std::string> found;
  if (vt::ListFolder(folder, entries))
    for (const vt::FolderEntry& entry : entries)
      if (vt::OwnedTemporaryFile::IsTemporaryName(entry.name)) found.insert(entry.name);
  return found;
}

class ProgramProcessTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(vt::CreateFolders(root_.path() + "/run")); }
  void TearDown() override {
    if (live_ > 0) {
      ::kill(live_, SIGKILL);
      vt_test::WaitChild(live_);
    }
    for (auto& p : processes_) {
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
  }

  // The program on its own data root and runtime folder, offscreen.
  QProcess& Start() { return Start(root_.path(), root_.path() + "/run"); }
  QProcess& Start(const std::string& root, const std::string& runtime) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_ROOT", QString::fromStdString(root));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    processes_.push_back(std::make_unique<QProcess>());
    QProcess& p = *processes_.back();
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(VT_VANTREL_PROGRAM, {});
    EXPECT_TRUE(p.waitForStarted(5000));
    return p;
  }
  // Where the program on a data root listens for a second start: the user's instance folder
  // below that root, which no session's runtime folder moves.
  static std::string Socket(const std::string& root) {
    return root + "/Morvane/Vantrel/.instance-" + std::to_string(::geteuid()) +
           "/VantrelMainFrameWindowClass.socket";
  }
  // Up: the program listens for a second start (its end-of-session watch is set before that).
  bool WaitUntilUp() { return WaitUntilUp(root_.path()); }
  static bool WaitUntilUp(const std::string& root) {
    const std::string socket = Socket(root);
    return vt::PumpUntil([&] { return vt::PathExists(socket); }, 30000);
  }
  // Ends the program as the end of the session does; true when it ended with 0.
  static bool EndsCleanly(QProcess& program) {
    if (program.state() != QProcess::NotRunning) ::kill(pid_t(program.processId()), SIGTERM);
    return program.waitForFinished(10000) && program.exitStatus() == QProcess::NormalExit &&
           program.exitCode() == 0;
  }
  std::string SettingsPath() const { return root_.path() + "/Morvane/Vantrel/DATA/VTConfiguration"; }

  vt_test::TempFolder root_;
  std::vector<std::unique_ptr<QProcess>> processes_;
  pid_t live_ = -1;  // a child process still at work
};

TEST_F(ProgramProcessTest, SecondStartHandsOverAndLeavesOneRunning) {
  QProcess& first = Start();
  ASSERT_TRUE(WaitUntilUp());
  QProcess& second = Start();
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);

  EXPECT_TRUE(EndsCleanly(first));
}

TEST_F(ProgramProcessTest, EndOfSessionWritesTheSettingsAndExitsWithZero) {
  // A hand-edited file with LF line ends and a chosen interval: written again at the end, it has
  // CR LF line ends and keeps the interval.
  ASSERT_TRUE(vt::CreateFolders(root_.path() + "/Morvane/Vantrel/DATA"));
  ASSERT_TRUE(vt::WriteFileAtomic(SettingsPath(), "[S:Interval]\n\tInterval=0\n[E:Interval]\n"));
  QProcess& program = Start();
  ASSERT_TRUE(WaitUntilUp());
  ASSERT_EQ(program.state(), QProcess::Running);
  ASSERT_TRUE(EndsCleanly(program));
  const std::string written = vt_test::ReadFileBytes(SettingsPath());
  EXPECT_EQ(written.rfind("Revision=101\r\n", 0), 0u);
  EXPECT_NE(written.find("\tInterval=0\r\n"), std::string::npos);
  EXPECT_FALSE(vt::PathExists(Socket(root_.path())));
}

TEST_F(ProgramProcessTest, ASettingsFileKeptBehindALinkIsWrittenWhereTheLinkLeads) {
  // The settings kept on another disk, the usual file a link to them: the end of the session
  // writes the file the link names, whole, and the link stays as it was.
  const std::string elsewhere = root_.path() + "/other-disk/VTConfiguration";
  ASSERT_TRUE(vt::CreateFolders(root_.path() + "/other-disk"));
  ASSERT_TRUE(vt::WriteFileAtomic(elsewhere, "[S:Interval]\n\tInterval=0\n[E:Interval]\n"));
  ASSERT_TRUE(vt::CreateFolders(root_.path() + "/Morvane/Vantrel/DATA"));
  ASSERT_EQ(::symlink("../../../other-disk/VTConfiguration", SettingsPath().c_str()), 0);
  QProcess& program = Start();
  ASSERT_TRUE(WaitUntilUp());
  ASSERT_TRUE(EndsCleanly(program));
  struct stat link {};
  ASSERT_EQ(::lstat(SettingsPath().c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  char named[256] = {};
  EXPECT_GT(::readlink(SettingsPath().c_str(), named, sizeof named - 1), 0);
  EXPECT_STREQ(named, "../../../other-disk/VTConfiguration");
  const std::string written = vt_test::ReadFileBytes(elsewhere);
  EXPECT_EQ(written.rfind("Revision=101\r\n", 0), 0u);
  EXPECT_NE(written.find("\tInterval=0\r\n"), std::string::npos);
}

TEST_F(ProgramProcessTest, AStartRemovesTheTemporariesOfKilledConversionsAndNothingElse) {
  // Conversions killed midway left their hidden temporaries in the conversion folder and in an
  // import folder; another conversion is still under way in another process; a user keeps a file
  // named like a temporary in each folder. The start removes the killed conversions' only.
  const std::string convert = root_.path() + "/Morvane/Vantrel/CONVERT";
  const std::string in = root_.path() + "/in";
  ASSERT_TRUE(vt::CreateFolders(convert));
  ASSERT_TRUE(vt::CreateFolders(in));
  for (const std::string& folder : {convert, in})
    ASSERT_TRUE(vt::WriteFileAtomic(folder + "/.x.txt.tmpABCDEF", "mine"));
  const auto convertAtOnce = [&](const std::string& output, const char* mode) {
    const std::string signal = output + ".running";
    const pid_t pid = vt_test::SpawnChild("text_conversion_under_way", {output, mode, signal});
    EXPECT_TRUE(vt::PumpUntil([&] { return vt::FileExists(signal); }, 30000));
    vt::DeleteFile(signal);
    return pid;
  };
  std::set<std::string> users = {".x.txt.tmpABCDEF"};
  {
    vt_test::ScopedEnv programRoot("VANTREL_ROOT", root_.path());
    const pid_t killed[] = {convertAtOnce(convert + "/trend.txt", "single"),
                            convertAtOnce(in + "/A.txt", "sheets")};
    for (pid_t pid : killed) {
      ::kill(pid, SIGKILL);
      vt_test::WaitChild(pid);
    }
    ASSERT_EQ(Temporaries(convert).size(), 2u);
    ASSERT_EQ(Temporaries(in).size(), 2u);
    const std::set<std::string> beforeLive = Temporaries(convert);
    live_ = convertAtOnce(convert + "/now.txt", "single");
    std::set<std::string> now = Temporaries(convert);
    for (const std::string& name : beforeLive) now.erase(name);
    ASSERT_EQ(now.size(), 1u);
    users.insert(*now.begin());
  }

  QProcess& program = Start();
  ASSERT_TRUE(WaitUntilUp());
  // The sweep goes through its records in no set order: wait for both folders.
  const std::set<std::string> userOnly = {".x.txt.tmpABCDEF"};
  EXPECT_TRUE(
      vt::PumpUntil([&] { return Temporaries(convert) == users && Temporaries(in) == userOnly; }, 10000));
  EXPECT_EQ(Temporaries(convert), users);
  EXPECT_EQ(Temporaries(in), userOnly);
  EXPECT_TRUE(EndsCleanly(program));
  EXPECT_EQ(vt_test::ReadFileBytes(in + "/.x.txt.tmpABCDEF"), "mine");
}

TEST_F(ProgramProcessTest, TwoLoginsStartedTogetherOnAFreshRootLeaveOneRunning) {
  // Each try: a fresh data root with automatic import configured, and two programs of one user
  // with their own runtime folders (two logins) started at the same moment. Whichever claims the
  // instance first runs and makes the one storage; the other hands over and ends with 0, however
  // the two met on the way to the instance folder that neither found made.
  constexpr int kTries = 6;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    SCOPED_TRACE("try " + std::to_string(attempt));
    const std::string root = root_.path() + "/try" + std::to_string(attempt);
    const std::string data = root + "/Morvane/Vantrel/DATA";
    ASSERT_TRUE(vt::CreateFolders(data));
    ASSERT_TRUE(vt::CreateFolders(root + "/in"));
    const std::string settings =
        "Revision=101\r\n[S:Folder]\r\n\tUse=1\r\n\tSubFolder=0\r\n\tPath=\"" + root +
        "/in\"\r\n\tConvert=0\r\n[E:Folder]\r\n[S:Interval]\r\n\tInterval=1\r\n[E:Interval]\r\n";
    ASSERT_TRUE(vt::WriteFileAtomic(data + "/VTConfiguration", settings));
    const std::string run[2] = {root + "/run1", root + "/run2"};
    for (const std::string& folder : run) {
      ASSERT_TRUE(vt::CreateFolders(folder));
      ::chmod(folder.c_str(), 0700);  // as a login's runtime folder is
    }
    QProcess* programs[2] = {&Start(root, run[0]), &Start(root, run[1])};
    EXPECT_TRUE(WaitUntilUp(root));
    // One of the two hands over and ends; the other stays.
    const auto ended = [&] {
      return programs[0]->state() == QProcess::NotRunning || programs[1]->state() == QProcess::NotRunning;
    };
    ASSERT_TRUE(vt::PumpUntil(ended, 20000));
    QProcess& left = programs[0]->state() == QProcess::NotRunning ? *programs[1] : *programs[0];
    QProcess& handedOver = &left == programs[0] ? *programs[1] : *programs[0];
    EXPECT_EQ(handedOver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(handedOver.exitCode(), 0);
    EXPECT_EQ(left.state(), QProcess::Running);
    // The one left has made its storage once its automatic import has run.
    const auto storageMade = [&] {
      std::vector<vt::FolderEntry> now;
      if (!vt::ListFolder(data, now)) return false;
      for (const vt::FolderEntry& entry : now)
        if (entry.isFolder) return true;
      return false;
    };
    EXPECT_TRUE(vt::PumpUntil(storageMade, 20000));
    EXPECT_TRUE(EndsCleanly(left));
    // One storage was made: no second one, nothing half-made left.
    std::vector<vt::FolderEntry> entries;
    ASSERT_TRUE(vt::ListFolder(data, entries));
    std::vector<std::string> folders;
    for (const vt::FolderEntry& entry : entries)
      if (entry.isFolder) folders.push_back(entry.name);
    EXPECT_EQ(folders.size(), 1u) << testing::PrintToString(folders);
    if (HasFailure()) break;
  }
}

TEST_F(ProgramProcessTest, HostileSettingsAndProfilesNeitherHoldTheStartNorTheEnd) {
  // What may stand in place of the settings file or the profile. Each time the program comes up
  // (on its defaults), ends with 0 on the end of the session at once, and leaves what was
  // planted as it was.
  const auto fifo = [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
  const auto zero = [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); };
  const auto huge = [](const std::string& p) {
    ASSERT_TRUE(vt::WriteFileAtomic(p, ""));
    ASSERT_EQ(::truncate(p.c_str(), off_t(1536) << 20), 0);  // sparse: no disk taken
  };
  // A profile whose lock names a program on another host, taken a moment ago: its age cannot
  // say that it is stale.
  const auto lockedElsewhere = [](const std::string& p) {
    ASSERT_TRUE(vt::WriteFileAtomic(p, "[R201]\nEnglish\\Workspace\\Version=0\n"));
    ASSERT_TRUE(vt::WriteFileAtomic(p + ".lock", "4242\nvantrel\nanother-host.example\n"));
  };
  // Links that lead nowhere: to a file on a disk that is not there, and to themselves.
  const auto dangling = [](const std::string& p) {
    ASSERT_EQ(::symlink((p + ".elsewhere/VTConfiguration").c_str(), p.c_str()), 0);
  };
  const auto loop = [](const std::string& p) { ASSERT_EQ(::symlink(p.c_str(), p.c_str()), 0); };
  const struct {
    const char* name;
    bool profile;  // planted in place of the profile, else of the settings file
    std::function<void(const std::string&)> plant;
  } cases[] = {{"settings FIFO", false, fifo},
               {"settings link to /dev/zero", false, zero},
               {"1.5 GB settings file", false, huge},
               {"settings link leading nowhere", false, dangling},
               {"settings link to itself", false, loop},
               {"profile FIFO", true, fifo},
               {"profile locked on another host", true, lockedElsewhere}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = root_.path() + "/case" + std::to_string(n++);
    const std::string run = root + "/run";
    const std::string target =
        c.profile ? root + "/config/Morvane/Vantrel.ini" : root + "/Morvane/Vantrel/DATA/VTConfiguration";
    ASSERT_TRUE(vt::CreateFolders(run));
    ::chmod(run.c_str(), 0700);
    ASSERT_TRUE(vt::CreateFolders(target.substr(0, target.rfind('/'))));
    c.plant(target);
    struct stat planted {};
    ASSERT_EQ(::lstat(target.c_str(), &planted), 0);
    const std::string plantedBytes =
        S_ISREG(planted.st_mode) && planted.st_size < 4096 ? vt_test::ReadFileBytes(target) : "";

    QProcess& program = Start(root, run);
    EXPECT_TRUE(WaitUntilUp(root));
    EXPECT_TRUE(EndsCleanly(program));
    struct stat kept {};
    ASSERT_EQ(::lstat(target.c_str(), &kept), 0);
    EXPECT_EQ(kept.st_ino, planted.st_ino);
    EXPECT_EQ(kept.st_mode, planted.st_mode);
    EXPECT_EQ(kept.st_size, planted.st_size);
    if (!plantedBytes.empty()) {
      EXPECT_EQ(vt_test::ReadFileBytes(target), plantedBytes);
    }
  }
}

}  // namespace
