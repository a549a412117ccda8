// Paths and the program's locations.
//
// Paths are POSIX paths with '/', held and compared as UTF-8 bytes. The program root (what the
// program calls "the drive of the program file") is $VANTREL_ROOT, else $XDG_DATA_HOME, else
// ~/.local/share; data, logs and conversions live below it. Stored records keep the old
// 260-character path limit, so callers check lengths against kMaxPath; paths that are only
// handed to the kernel (folders being scanned) go up to its limit, kMaxSystemPath.
#pragma once
#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vt {

// Longest path, in bytes, including the terminating NUL of the fixed fields that hold one.
constexpr std::size_t kMaxPath = 260;
// Longest path, in bytes with its terminating NUL, that the kernel takes.
constexpr std::size_t kMaxSystemPath = PATH_MAX;

// $VANTREL_ROOT, else $XDG_DATA_HOME, else .local/share in the home (no trailing '/'): $HOME, else
// (HOME unset or empty) the home the password database names. Only a home folder of this user's
// own that no other user may write in holds it, and XDG_DATA_HOME only when it is such a folder
// (or, not made yet, lies in one): "" when there is none (NoProgramRootText says why), and the
// program makes nothing, never a root in /tmp or in another user's folder.
std::string ProgramRoot();
// The user's home, where the program's own files go below: $HOME, else the password database's,
// and only a folder of this user's own that no other user may write in ("" when there is none).
std::string UserHome();
// The folder an XDG base-directory variable names (XDG_DATA_HOME, XDG_CONFIG_HOME), without a
// trailing '/', held to the home's rules: only a folder of this user's own that no other user may
// write in, or, not made yet, one to be made in such a folder; "" when it is refused (/tmp,
// another user's folder), nullopt when the variable is unset or not an absolute path.
std::optional<std::string> XdgFolder(const char* variable);
// Why ProgramRoot() is "", for the user: the home looked at and what is wrong with it, and that
// VANTREL_ROOT names a folder for the data instead.
std::string NoProgramRootText();
// The folder that holds the running executable (no trailing '/').
std::string ProgramFolder();
// The per-user folder for named objects (mutex lock files, local sockets): "vantrel" in
// $XDG_RUNTIME_DIR, else /tmp/vantrel-<uid> (or the first of /tmp/vantrel-<uid>.1 to .16 that is
// this user's own), else the instance folder below the program root; made with mode 0700 when
// missing. False when none can be made or none is this user's own.
bool UserRuntimeFolder(std::string* dir);
// The per-user folder that holds the one-instance lock: a place of the user's own that is the same
// at every start of every session of the user, whatever other users made in /tmp and whatever the
// session's variables say: "<root>/Morvane/Vantrel/.instance-<uid>", the root being $VANTREL_ROOT
// where set, else ".local/share" in the home the password database names; made with mode 0700
// when missing. Where that home cannot hold it (missing, read-only), "vantrel" in the user's login
// runtime folder /run/user/<uid> where that is the user's own with mode 0700, else
// InstanceFallbackFolder().
// False when none can be made or is this user's own: dir then names the folder in the home (or
// below the program root; empty when there is no program root, and so no folder was tried) and
// errno its failure, and triedInstead (when given) the last place tried instead of the home (empty
// when none was).
bool UserInstanceFolder(std::string* dir, std::string* triedInstead = nullptr);
// The last place UserInstanceFolder tries: /tmp/vantrel-instance-<uid>, a folder this user made
// with mode 0700, never a link and never another user's.
std::string InstanceFallbackFolder();
// A path the program can use as a drive or network path: an absolute path.
bool IsUsablePath(std::string_view path);

// a + '/' + b, with exactly one '/' between them; an empty side gives the other.
std::string JoinPath(std::string_view a, std::string_view b);
// The last component ("c.DAE" of "/a/b/c.DAE"); the whole text when it has no '/'.
std::string_view FileNamePart(std::string_view path);
// Everything before the last '/' ("/a/b" of "/a/b/c"); "/" for "/c"; "" when there is no '/'.
std::string_view ParentPath(std::string_view path);
// The extension of the last component with its dot (".DAE"), or "" when it has none.
std::string_view ExtensionPart(std::string_view path);
// Whether the last component ends in ext (".DAE"), ASCII letters compared without case.
bool HasExtension(std::string_view path, std::string_view ext);

}  // namespace vt
