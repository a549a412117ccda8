// One instance per user, wherever the runtime folder lies: without a session runtime folder the
// folder in /tmp is the first name of the user's own, which may be another one at the next start
// (another user's folder of the first name is gone by then). The instance lock lies where that
// cannot happen, so a later start still finds the first instance and asks it to the front; and
// another user who took every name in /tmp keeps no start from claiming it.
#include "platform/gui/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/RuntimeFolderTestHook.h"
#include "platform/gui/PumpUntil.h"
#include "testing/ChildProcess.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace {

constexpr char kMutex[] = "Vantrel test instance_MUTEX";
constexpr char kWindowClass[] = "VantrelTestInstanceWindowClass";

// A later start of the program: its own process, with /tmp standing at args[0] and, where given,
// the password database's home at args[1] and /run/user at args[2].
VT_TEST_CHILD(LaterStart) {
  vt::SetRuntimeFolderFallbackBase(args.at(0));
  if (args.size() > 2) {
    vt::SetPasswordHomeForTest(args.at(1));
    vt::SetLoginRuntimeBase(args.at(2));
  }
  vt::SingleInstance later;
  switch (later.Claim(kMutex, kWindowClass, [] {})) {
    case vt::SingleInstance::Outcome::First:
      return 10;
    case vt::SingleInstance::Outcome::Another:
      return 0;
    case vt::SingleInstance::Outcome::Failed:
      return 11;
  }
  return 12;
}

class SingleInstanceTest : public testing::Test {
 protected:
  void TearDown() override {
    vt::SetRuntimeFolderFallbackBase("");
    vt::SetPasswordHomeForTest(std::nullopt);
    vt::SetLoginRuntimeBase("");
  }

  // Plants what another user would have made at a name in /tmp (a file stands for their folder:
  // either way the name is not this user's).
  static void Plant(const std::string& at) { ASSERT_TRUE(vt::WriteFileAtomic(at, "another user's")); }

  vt_test::TempFolder root_, tmp_;
  vt_test::ScopedEnv rootEnv_{"VANTREL_ROOT", root_.path()};
  vt_test::ScopedEnv noSession_{"XDG_RUNTIME_DIR", std::nullopt};
  const std::string first_ = tmp_ / ("vantrel-" + std::to_string(::geteuid()));
};

TEST_F(SingleInstanceTest, AFreedFirstNameInTmpLetsNoSecondInstanceRun) {
  vt::SetRuntimeFolderFallbackBase(tmp_.path());
  Plant(first_);
  std::string runtime;
  ASSERT_TRUE(vt::UserRuntimeFolder(&runtime));
  ASSERT_EQ(runtime, first_ + ".1");

  bool activated = false;
  vt::SingleInstance instance;
  ASSERT_EQ(instance.Claim(kMutex, kWindowClass, [&] { activated = true; }),
            vt::SingleInstance::Outcome::First);
  // The other user's name goes: the next start's runtime folder is the first name now.
  ASSERT_TRUE(vt::DeleteFile(first_));
  ASSERT_TRUE(vt::UserRuntimeFolder(&runtime));
  ASSERT_EQ(runtime, first_);

  const pid_t later = vt_test::SpawnChild("LaterStart", {tmp_.path()});
  ASSERT_GT(later, 0);
  EXPECT_EQ(vt_test::WaitChild(later), 0);
  EXPECT_TRUE(vt::PumpUntil([&] { return activated; }, 30000));
}

TEST_F(SingleInstanceTest, AnotherUserWithEveryNameInTmpKeepsNoStartFromClaiming) {
  vt::SetRuntimeFolderFallbackBase(tmp_.path());
  Plant(first_);
  for (int n = 1; n <= 16; ++n) Plant(first_ + "." + std::to_string(n));
  vt::SingleInstance instance;
  ASSERT_EQ(instance.Claim(kMutex, kWindowClass, [] {}), vt::SingleInstance::Outcome::First);
  // Named objects have a folder of the user's own too.
  std::string runtime;
  ASSERT_TRUE(vt::UserRuntimeFolder(&runtime));
  EXPECT_EQ(runtime, root_ / ("Morvane/Vantrel/.instance-" + std::to_string(::geteuid())));

  const pid_t later = vt_test::SpawnChild("LaterStart", {tmp_.path()});
  ASSERT_GT(later, 0);
  EXPECT_EQ(vt_test::WaitChild(later), 0);
}

// Every session of one user shares the instance lock, whatever its variables: a later start whose
// session names no runtime folder, another one, or one whose "vantrel" is a file, finds the first
// instance (started in a session of its own) and asks it to the front.
TEST_F(SingleInstanceTest, AStartInAnotherSessionFindsTheFirstInstance) {
  vt_test::TempFolder firstSession, otherSession, brokenSession;
  ASSERT_TRUE(vt::WriteFileAtomic(brokenSession / "vantrel", "a file"));
  int activations = 0;
  vt::SingleInstance instance;
  {
    vt_test::ScopedEnv session("XDG_RUNTIME_DIR", firstSession.path());
    ASSERT_EQ(instance.Claim(kMutex, kWindowClass, [&] { ++activations; }),
              vt::SingleInstance::Outcome::First);
  }
  const std::optional<std::string> sessions[] = {std::nullopt, otherSession.path(), brokenSession.path()};
  int asked = 0;
  for (const std::optional<std::string>& runtime : sessions) {
    SCOPED_TRACE(runtime.value_or("no session folder"));
    vt_test::ScopedEnv session("XDG_RUNTIME_DIR", runtime);
    const pid_t later = vt_test::SpawnChild("LaterStart", {tmp_.path()});
    ASSERT_GT(later, 0);
    EXPECT_EQ(vt_test::WaitChild(later), 0) << "a second instance ran";
    ++asked;
    EXPECT_TRUE(vt::PumpUntil([&] { return activations == asked; }, 30000));
  }
}

// A user whose home in the password database cannot hold the instance lock (none there, read-only)
// still starts, once, in every session that has a place of its own: the user's login runtime folder
// where it has one, else the user's own folder in /tmp; a later start in another session, whatever
// its variables, finds the first instance there and asks it to the front.
TEST_F(SingleInstanceTest, AUserWhoseHomeCannotHoldTheLockStartsOnce) {
  vt_test::ScopedEnv noRoot("VANTREL_ROOT", std::nullopt);
  vt_test::TempFolder home, withLogin, withoutLogin, otherSession;
  const std::string unusable = home / "file";
  ASSERT_TRUE(vt::WriteFileAtomic(unusable, "not a folder"));
  const std::string login = withLogin / std::to_string(::geteuid());
  ASSERT_TRUE(vt::CreateFolder(login));
  ASSERT_EQ(::chmod(login.c_str(), 0700), 0);
  const struct {
    const char* what;
    std::string runBase;
    std::string folder;
  } cases[] = {{"login runtime folder", withLogin.path(), login + "/vantrel"},
               {"no login runtime folder", withoutLogin.path(),
                tmp_ / ("vantrel-instance-" + std::to_string(::geteuid()))}};
  vt::SetRuntimeFolderFallbackBase(tmp_.path());
  vt::SetPasswordHomeForTest(unusable + "/home");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vt::SetLoginRuntimeBase(c.runBase);
    int activations = 0;
    {
      vt::SingleInstance instance;
      ASSERT_EQ(instance.Claim(kMutex, kWindowClass, [&] { ++activations; }),
                vt::SingleInstance::Outcome::First);
      EXPECT_EQ(vt::SingleInstance::LockPath(kMutex).rfind(c.folder + "/", 0), 0u)
          << vt::SingleInstance::LockPath(kMutex);
      vt_test::ScopedEnv session("XDG_RUNTIME_DIR", otherSession.path());
      const pid_t later = vt_test::SpawnChild("LaterStart", {tmp_.path(), unusable + "/home", c.runBase});
      ASSERT_GT(later, 0);
      EXPECT_EQ(vt_test::WaitChild(later), 0) << "a second instance ran";
      EXPECT_TRUE(vt::PumpUntil([&] { return activations == 1; }, 30000));
    }
  }
}

}  // namespace
