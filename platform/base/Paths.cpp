// Paths and the program's locations (see Paths.h).
#include "platform/base/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/PointedCalls.h"
#include "platform/base/RuntimeFolderTestHook.h"
#include "platform/base/Text.h"

namespace vt {

static std::string WithoutTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

static std::string PasswordHome();

// The home the data root goes below, and whether it may hold it.
struct HomeLook {
  std::string path;       // $HOME, else the password database's home ("" when it names none)
  bool fromHome = false;  // path is $HOME's
  int error = 0;          // 0: a folder of this user's own that no other user may write in
};

// 0 when the status is of a folder of this user's own that no other user may write in, else why
// not (ENOTDIR, EPERM).
static int OwnFolderError(const struct stat& st) {
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (st.st_uid != ::geteuid() || (st.st_mode & S_IWOTH) != 0) return EPERM;
  return 0;
}

// A session without a login's variables (a service manager's unit, env -i) has no $HOME: its home is
// the one the password database names, as the instance lock's is. Only a folder of this user's own
// that others cannot write in holds the data: never /tmp (which a boot empties, and every user
// may write in), nor another user's folder.
static HomeLook LookAtHome() {
  HomeLook look;
  if (const char* home = std::getenv("HOME"); home && *home) {
    look.path = WithoutTrailingSlash(home);
    look.fromHome = true;
  } else {
    look.path = PasswordHome();
  }
  struct stat st {};
  if (look.path.empty() || look.path.front() != '/')
    look.error = ENOENT;
  else if (pointed::Stat(look.path.c_str(), &st) != 0)
    look.error = errno;
  else
    look.error = OwnFolderError(st);
  return look;
}

// The folder an XDG variable names, and whether it may hold the program's files.
struct XdgLook {
  std::string path;    // the variable's absolute path without a trailing '/' ("": unset or relative)
  std::string looked;  // the folder judged: the one named, else the nearest one above it that is there
  int error = 0;       // 0: a folder of this user's own that no other user may write in
};

// An XDG variable names the folder itself, and a session may name it before anything made it: the
// home's rules hold for it, or, while it is not there, for the nearest folder above it that is,
// where the program would make it. So /tmp, a folder every user may write in, never holds the
// program's files, and a program run by one user with another user's variables (root with a
// user's session) makes nothing in that user's folders. A relative path is ignored, as XDG says.
static XdgLook LookAtXdgFolder(const char* variable) {
  XdgLook look;
  const char* value = std::getenv(variable);
  if (!value || *value != '/') return look;
  look.path = look.looked = WithoutTrailingSlash(value);
  struct stat st {};
  while (pointed::Stat(look.looked.c_str(), &st) != 0) {
    if (errno != ENOENT || look.looked == "/") {
      look.error = errno;
      return look;
    }
    look.looked = std::string(ParentPath(look.looked));
  }
  look.error = OwnFolderError(st);
  return look;
}

std::optional<std::string> XdgFolder(const char* variable) {
  const XdgLook look = LookAtXdgFolder(variable);
  if (look.path.empty()) return std::nullopt;
  return look.error == 0 ? look.path : std::string();
}

std::string UserHome() {
  const HomeLook home = LookAtHome();
  return home.error == 0 ? home.path : std::string();
}

std::string ProgramRoot() {
  if (const char* root = std::getenv("VANTREL_ROOT"); root && *root) return WithoutTrailingSlash(root);
  if (std::optional<std::string> xdg = XdgFolder("XDG_DATA_HOME")) return *xdg;
  const std::string home = UserHome();
  return home.empty() ? home : home + "/.local/share";
}

// What is wrong with a folder looked at, after its name, for NoProgramRootText.
static std::string WhatIsWrong(int error) {
  return error == EPERM    ? " is not a folder of this user's own that only this user may write in"
         : error == ENOENT ? " does not exist"
                           : std::string(" cannot be used (") + std::strerror(error) + ")";
}

std::string NoProgramRootText() {
  std::string why;
  if (const XdgLook data = LookAtXdgFolder("XDG_DATA_HOME"); !data.path.empty()) {
    why = "the folder XDG_DATA_HOME names, " + data.path +
          (data.looked == data.path ? "," : ", would be made in " + data.looked + ", which") +
          WhatIsWrong(data.error);
  } else {
    const HomeLook home = LookAtHome();
    why = home.fromHome ? "the home folder " + home.path + " (HOME)"
          : home.path.empty()
              ? std::string("HOME is not set, and the password database names no home for this user")
              : "HOME is not set, and the home the password database names, " + home.path + ",";
    if (!home.path.empty()) why += WhatIsWrong(home.error);
  }
  return "no folder can hold the data: " + why +
         ". Set VANTREL_ROOT to a folder of yours that can be written, and start again.";
}

// What a folder that another user may have reached first is granted when found open to others.
enum class OpenToOthers { kClosed, kRefused };

// A folder only this user may enter; false (errno set) when dir cannot be made or is not one. A
// folder of this user's found open to others is closed (kClosed), or refused where anything may
// have been put in it meanwhile (kRefused: a name in a place every user may write).
static bool UsableFolder(const std::string& dir, OpenToOthers open = OpenToOthers::kClosed) {
  if (pointed::Mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (pointed::Lstat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;  // a file, or a link planted there
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    errno = EPERM;  // another user's
    return false;
  }
  if ((st.st_mode & 077) == 0) return true;
  if (open == OpenToOthers::kRefused) {
    errno = EPERM;
    return false;
  }
  return pointed::Chmod(dir.c_str(), 0700) == 0;
}

static std::string g_runtimeFallbackBase = "/tmp";

// How many folders of the user's own are tried below the fallback base after the first: another
// user who made the first name (or the next ones) never keeps the program from its folder.
constexpr int kRuntimeAlternatives = 16;

// "vantrel" in $XDG_RUNTIME_DIR when that is set (an absolute path) and usable there.
static bool SessionFolder(std::string* dir) {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (!xdg || *xdg != '/') return false;
  *dir = std::string(xdg) + "/vantrel";
  return UsableFolder(*dir);
}

// The home the password database names for this user ("" when it names none, or not an absolute
// path); a test puts another in its place.
static std::optional<std::string> g_passwordHome;
static std::string PasswordHome() {
  if (g_passwordHome) return *g_passwordHome;
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// The folder that holds the login runtime folders of every user (<base>/<uid>).
static std::string g_userRunBase = "/run/user";

// The user's own folder below a program root, which no other user's folder in /tmp can take.
static bool FolderBelowProgramRoot(std::string* dir, const std::string& root = ProgramRoot()) {
  // No root (no home that can hold one): nothing is made anywhere else, and no folder was tried.
  if (root.empty()) {
    dir->clear();
    errno = ENOENT;
    return false;
  }
  const std::string parent = JoinPath(root, "Morvane/Vantrel");
  *dir = JoinPath(parent, ".instance-" + std::to_string(::geteuid()));
  if (!CreateFolders(parent)) {
    // A name on the way that is not a folder (a file made there) is told as such.
    const int reason = errno == EEXIST ? ENOTDIR : errno;
    if (!FolderExists(parent)) {
      errno = reason;
      return false;
    }
  }
  return UsableFolder(*dir);
}

// The user's own login runtime folder (/run/user/<uid>), the same for every session of the user
// while any is open: a folder, not a link, owned by the user and open to nobody else; "vantrel"
// in it.
static bool LoginRuntimeInstanceFolder(std::string* dir) {
  const std::string login = JoinPath(g_userRunBase, std::to_string(::geteuid()));
  struct stat st {};
  if (pointed::Lstat(login.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 0777) != 0700)
    return false;
  *dir = JoinPath(login, "vantrel");
  return UsableFolder(*dir, OpenToOthers::kRefused);
}

bool UserRuntimeFolder(std::string* dir) {
  if (SessionFolder(dir)) return true;
  // The same names in the same order at every start, so that every start of this user finds the
  // same folder; the first one's failure is the one told.
  const std::string first = g_runtimeFallbackBase + "/vantrel-" + std::to_string(::geteuid());
  *dir = first;
  if (UsableFolder(first)) return true;
  const int reason = errno;
  for (int n = 1; n <= kRuntimeAlternatives; ++n) {
    *dir = first + "." + std::to_string(n);
    if (UsableFolder(*dir)) return true;
  }
  // Another user who made every name in /tmp keeps nobody from named objects: the user's own
  // folder below the program root holds them.
  std::string own;
  if (FolderBelowProgramRoot(&own)) {
    *dir = own;
    return true;
  }
  *dir = first;
  errno = reason;
  return false;
}

bool UserInstanceFolder(std::string* dir, std::string* triedInstead) {
  if (triedInstead) triedInstead->clear();
  // One place for every start of this user, whatever its session's variables say: a session's
  // runtime folder is another one (or none) in another session, and a folder in /tmp with
  // alternative names may be another one at the next start, once another user's name there is
  // gone; two instances would then run side by side. $VANTREL_ROOT where the program is given one,
  // else below the home the password database names, which no session's variables move; a user
  // the system does not list has the session's root alone.
  if (const char* root = std::getenv("VANTREL_ROOT"); root && *root) return FolderBelowProgramRoot(dir);
  const std::string home = PasswordHome();
  if (home.empty()) return FolderBelowProgramRoot(dir);
  if (FolderBelowProgramRoot(dir, JoinPath(home, ".local/share"))) return true;
  // A home that cannot hold it (none there, read-only, another's): a place every session of this
  // user finds the same, tried in the same order at every start. The home's failure is the one told.
  const std::string first = *dir;
  const int reason = errno;
  std::string fallback;
  if (LoginRuntimeInstanceFolder(&fallback)) {
    *dir = fallback;
    return true;
  }
  fallback = InstanceFallbackFolder();
  if (UsableFolder(fallback, OpenToOthers::kRefused)) {
    *dir = fallback;
    return true;
  }
  if (triedInstead) *triedInstead = fallback;
  *dir = first;
  errno = reason;
  return false;
}

std::string InstanceFallbackFolder() {
  return g_runtimeFallbackBase + "/vantrel-instance-" + std::to_string(::geteuid());
}

void SetRuntimeFolderFallbackBase(const std::string& base) {
  g_runtimeFallbackBase = base.empty() ? "/tmp" : base;
}

void SetPasswordHomeForTest(const std::optional<std::string>& home) { g_passwordHome = home; }

void SetLoginRuntimeBase(const std::string& base) { g_userRunBase = base.empty() ? "/run/user" : base; }

std::string ProgramFolder() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  return std::string(ParentPath(std::string_view(buffer, std::size_t(n))));
}

bool IsUsablePath(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string JoinPath(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  std::string out(a);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  while (!b.empty() && b.front() == '/') b.remove_prefix(1);
  if (out != "/") out += '/';
  out += b;
  return out;
}

std::string_view FileNamePart(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ParentPath(std::string_view path) {
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

std::string_view ExtensionPart(std::string_view path) {
  std::string_view name = FileNamePart(path);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return name.substr(dot);
}

bool HasExtension(std::string_view path, std::string_view ext) {
  std::string_view name = FileNamePart(path);
  if (name.size() < ext.size()) return false;
  return EqualsNoCaseAscii(name.substr(name.size() - ext.size()), ext);
}

}  // namespace vt
