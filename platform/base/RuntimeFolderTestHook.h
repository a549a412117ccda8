// A test control of the per-user runtime folder (Paths.h).
//
// Without $XDG_RUNTIME_DIR the folder is /tmp/vantrel-<uid>; a name there that holds another
// user's folder, a file or a link is passed over for /tmp/vantrel-<uid>.1 to .16 (the same at
// every start). A test puts another folder in the place of /tmp, so that it can plant what
// another user would without touching the machine's own.
#pragma once
#include <string>

namespace vt {

// The folder that stands for /tmp ("" restores /tmp).
void SetRuntimeFolderFallbackBase(const std::string& base);

}  // namespace vt
