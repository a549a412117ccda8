// Paths: the program root's fallbacks, the instance folder's places, and the component helpers the
// readers and stores use.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/RuntimeFolderTestHook.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace {

struct EnvGuard {
  std::string name;
  std::string old;
  bool had;
  explicit EnvGuard(const char* n) : name(n), had(std::getenv(n) != nullptr) {
    if (had) old = std::getenv(n);
  }
  ~EnvGuard() { had ? setenv(name.c_str(), old.c_str(), 1) : unsetenv(name.c_str()); }
};

TEST(Paths, ProgramRootFallsBackFromVantrelRootToXdgToHome) {
  EnvGuard a("VANTREL_ROOT"), b("XDG_DATA_HOME"), c("HOME");
  vt_test::TempFolder home;
  setenv("VANTREL_ROOT", "/r/root/", 1);
  setenv("XDG_DATA_HOME", (home.path() + "/data/").c_str(), 1);
  setenv("HOME", (home.path() + "/").c_str(), 1);
  EXPECT_EQ(vt::ProgramRoot(), "/r/root");
  unsetenv("VANTREL_ROOT");
  EXPECT_EQ(vt::ProgramRoot(), home.path() + "/data");
  setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored, as XDG says
  EXPECT_EQ(vt::ProgramRoot(), home.path() + "/.local/share");
}

// A process started without a login's variables (a service manager's unit, env -i) has no HOME: the
// data root goes below the home the password database names, never into /tmp. Only a home folder of
// the user's own that nobody else may write in holds it, and XDG_DATA_HOME only under the same rules
// (for the nearest folder that is there while it is not made yet); else there is no root, nothing
// is made, and the words for the user name VANTREL_ROOT and the folder looked at. Without a root
// the instance folder below it is neither made nor named.
TEST(Paths, WithoutAHomeOfItsOwnTheProgramHasNoRoot) {
  vt_test::ScopedEnv noRoot("VANTREL_ROOT", std::nullopt);
  vt_test::TempFolder own;
  const std::string others = own / "others";
  ASSERT_TRUE(vt::CreateFolder(others));
  // Only a privileged test can give a folder to another user.
  const bool given = ::geteuid() == 0 && ::chown(others.c_str(), 65534, 65534) == 0;
  const std::string shared = own / "shared";  // as /tmp is: every user may write in it
  ASSERT_TRUE(vt::CreateFolder(shared));
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  struct Case {
    const char* what;
    std::optional<std::string> home;          // HOME (nullopt: unset)
    std::optional<std::string> passwordHome;  // the password database's ("": none)
    std::optional<std::string> dataHome;      // XDG_DATA_HOME (nullopt: unset)
    std::string root;                         // "" for none
  };
  const std::vector<Case> cases = {
      {"HOME unset", std::nullopt, own.path(), std::nullopt, own.path() + "/.local/share"},
      {"HOME empty", "", own.path(), std::nullopt, own.path() + "/.local/share"},
      {"HOME set", own.path(), "", std::nullopt, own.path() + "/.local/share"},
      {"HOME unset and no home listed", std::nullopt, "", std::nullopt, ""},
      {"HOME unset and the listed home missing", std::nullopt, own / "gone", std::nullopt, ""},
      {"HOME unset and the listed home a file", std::nullopt, own / "file", std::nullopt, ""},
      {"HOME in /tmp", "/tmp", own.path(), std::nullopt, ""},
      {"HOME unset and /tmp listed", std::nullopt, "/tmp", std::nullopt, ""},
      {"HOME another user's", given ? others : "/tmp", own.path(), std::nullopt, ""},
      {"XDG_DATA_HOME the user's own", "/tmp", "", own.path(), own.path()},
      {"XDG_DATA_HOME not made yet in the user's own", std::nullopt, "", own / "data/share",
       own / "data/share"},
      {"XDG_DATA_HOME /tmp", std::nullopt, "", "/tmp", ""},
      {"XDG_DATA_HOME /tmp with a home of the user's own", own.path(), own.path(), "/tmp", ""},
      {"XDG_DATA_HOME one every user may write in", own.path(), "", shared, ""},
      {"XDG_DATA_HOME not made yet where every user may write", std::nullopt, "", shared + "/a/b", ""},
      {"XDG_DATA_HOME below a file", own.path(), "", own / "file/share", ""},
      {"XDG_DATA_HOME another user's", own.path(), "", given ? others : "/tmp", ""},
      {"XDG_DATA_HOME not made yet in another user's", own.path(), "",
       (given ? others : shared) + "/.local/share", ""},
      {"XDG_DATA_HOME relative", std::nullopt, own.path(), "share", own.path() + "/.local/share"},
  };
  ASSERT_TRUE(vt::WriteFileAtomic(own / "file", "not a folder"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vt_test::ScopedEnv home("HOME", c.home), dataHome("XDG_DATA_HOME", c.dataHome);
    vt::SetPasswordHomeForTest(c.passwordHome);
    EXPECT_EQ(vt::ProgramRoot(), c.root);
    if (c.root.empty()) {
      const std::string text = vt::NoProgramRootText();
      EXPECT_NE(text.find("VANTREL_ROOT"), std::string::npos) << text;
      if (c.dataHome) {
        EXPECT_NE(text.find("XDG_DATA_HOME names, " + *c.dataHome), std::string::npos) << text;
      }
      // A user the password database does not list keeps the instance folder below the root.
      if (c.passwordHome && c.passwordHome->empty()) {
        std::string dir = "unchanged";
        EXPECT_FALSE(vt::UserInstanceFolder(&dir));
        EXPECT_EQ(dir, "");
      }
    }
  }
  vt::SetPasswordHomeForTest(std::nullopt);
  // Looking made nothing.
  EXPECT_FALSE(vt::PathExists(own / "data"));
  EXPECT_FALSE(vt::PathExists(shared + "/a"));
  EXPECT_FALSE(vt::PathExists(others + "/.local"));
}

TEST(Paths, ComponentHelpers) {
  struct Case {
    const char* path;
    const char* name;
    const char* parent;
    const char* ext;
  } cases[] = {
      {"/a/b/c.DAE", "c.DAE", "/a/b", ".DAE"},
      {"/c", "c", "/", ""},
      {"c.x.y", "c.x.y", "", ".y"},
      {"/a/x.DAD/file", "file", "/a/x.DAD", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(vt::FileNamePart(c.path), c.name);
    EXPECT_EQ(vt::ParentPath(c.path), c.parent);
    EXPECT_EQ(vt::ExtensionPart(c.path), c.ext);
  }
  EXPECT_EQ(vt::JoinPath("/a/", "/b"), "/a/b");
  EXPECT_EQ(vt::JoinPath("/", "b"), "/b");
  EXPECT_EQ(vt::JoinPath("", "b"), "b");
  EXPECT_TRUE(vt::IsUsablePath("/data"));
  EXPECT_FALSE(vt::IsUsablePath("data"));
  EXPECT_FALSE(vt::IsUsablePath(""));
}

TEST(Paths, ExtensionTestLooksAtTheLastComponentWithoutCase) {
  struct Case {
    const char* path;
    bool dae;
  } cases[] = {
      {"/d/file.DAE", true},  {"/d/file.dae", true},      {"/d/FILE.DaE", true}, {"/d/file.DAE.bak", false},
      {"/x.DAE/file", false}, {"/x.DAE/file.DAD", false}, {"DAE", false},
  };
  for (const auto& c : cases) EXPECT_EQ(vt::HasExtension(c.path, ".DAE"), c.dae) << c.path;
}

// Where the home the password database names cannot hold the instance folder, the user's own
// login runtime folder holds it, else a folder of the user's own in /tmp; each only when it passes
// the checks a place other users can write needs. Every case is asked twice: each start finds the
// same folder. A home that can hold it is taken whatever the other places hold.
TEST(Paths, TheInstanceFolderFallsBackWhereTheHomeCannotHoldIt) {
  const std::string uid = std::to_string(::geteuid());
  const auto folder = [](const std::string& path, mode_t mode) {
    return vt::CreateFolders(path) && ::chmod(path.c_str(), mode) == 0;
  };
  struct Case {
    const char* what;
    bool homeUsable;
    std::function<bool(const std::string& run, const std::string& tmp)> plant;
    const char* expected;  // "home", "run", "tmp", or "" for none
    int error;             // errno when none
  };
  const std::string login = "/" + uid, shared = "/vantrel-instance-" + uid;
  const Case cases[] = {
      {"a home that can hold it", true, [&](auto& r, auto&) { return folder(r + login, 0700); }, "home", 0},
      {"the login runtime folder", false, [&](auto& r, auto&) { return folder(r + login, 0700); }, "run", 0},
      {"no login runtime folder", false, [](auto&, auto&) { return true; }, "tmp", 0},
      {"a login runtime folder open to others", false,
       [&](auto& r, auto&) { return folder(r + login, 0755); }, "tmp", 0},
      {"a link for the login runtime folder", false,
       [&](auto& r, auto& t) {
         return folder(t + "/elsewhere", 0700) &&
                ::symlink((t + "/elsewhere").c_str(), (r + login).c_str()) == 0;
       },
       "tmp", 0},
      {"a file at the name in /tmp", false,
       [](auto&, auto& t) {
         return vt::WriteFileAtomic(t + "/vantrel-instance-" + std::to_string(::geteuid()), "x");
       },
       "", ENOTDIR},
      {"a link at the name in /tmp", false,
       [&](auto&, auto& t) {
         return folder(t + "/mine", 0700) && ::symlink((t + "/mine").c_str(), (t + shared).c_str()) == 0;
       },
       "", ENOTDIR},
      {"a folder at the name in /tmp open to others", false,
       [&](auto&, auto& t) { return folder(t + shared, 0777); }, "", ENOTDIR},
      // Only a privileged test can give a folder to another user.
      {"another user's folder at the name in /tmp", false,
       [&](auto&, auto& t) {
         return ::geteuid() != 0 ||
                (folder(t + shared, 0700) && ::chown((t + shared).c_str(), 65534, 65534) == 0);
       },
       ::geteuid() == 0 ? "" : "tmp", ENOTDIR},
  };
  vt_test::ScopedEnv noRoot("VANTREL_ROOT", std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vt_test::TempFolder home, run, tmp;
    ASSERT_TRUE(c.plant(run.path(), tmp.path()));
    // A home below a file cannot hold a folder, whoever asks.
    const std::string unusable = home / "file";
    ASSERT_TRUE(vt::WriteFileAtomic(unusable, "not a folder"));
    vt::SetPasswordHomeForTest(c.homeUsable ? home.path() : unusable + "/home");
    vt::SetLoginRuntimeBase(run.path());
    vt::SetRuntimeFolderFallbackBase(tmp.path());
    const std::string inHome =
        (c.homeUsable ? home.path() : unusable + "/home") + "/.local/share/Morvane/Vantrel/.instance-" + uid;
    const std::string expected = std::string(c.expected) == "home"  ? inHome
                                 : std::string(c.expected) == "run" ? run / (uid + "/vantrel")
                                 : std::string(c.expected) == "tmp" ? tmp.path() + shared
                                                                    : inHome;
    for (int start = 0; start < 2; ++start) {
      std::string dir;
      errno = 0;
      const bool found = vt::UserInstanceFolder(&dir);
      EXPECT_EQ(found, *c.expected != '\0');
      EXPECT_EQ(dir, expected);
      if (!found) {
        EXPECT_EQ(errno, c.error);
        continue;
      }
      struct stat st {};
      ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
  }
  vt::SetPasswordHomeForTest(std::nullopt);
  vt::SetLoginRuntimeBase("");
  vt::SetRuntimeFolderFallbackBase("");
}

}  // namespace
