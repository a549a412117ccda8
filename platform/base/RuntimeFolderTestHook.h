// A test control of the per-user runtime folder (Paths.h).
//
// Without $XDG_RUNTIME_DIR the folder is /tmp/vantrel-<uid>; a name there that holds another
// user's folder, a file or a link is passed over for /tmp/vantrel-<uid>.1 to .16 (the same at
// every start). A test puts another folder in the place of /tmp, so that it can plant what
// another user would without touching the machine's own; and, for the instance folder, another home
// in the place of the one the password database names, and another folder in the place of
// /run/user, so that a home that cannot hold the instance lock is tried without privileges.
#pragma once
#include <optional>
#include <string>

namespace vt {

// The folder that stands for /tmp ("" restores /tmp).
void SetRuntimeFolderFallbackBase(const std::string& base);
// The home taken for the password database's (nullopt restores the database's; "" is a user the
// database does not list).
void SetPasswordHomeForTest(const std::optional<std::string>& home);
// The folder that stands for /run/user ("" restores /run/user).
void SetLoginRuntimeBase(const std::string& base);

}  // namespace vt
