// The manuals that Help opens: the newest PDF of a given name prefix in the program's manual
// folders. The program file's own MANUAL folder comes first, as an installation that keeps
// everything in one folder has it; an installation into a prefix (the program in bin/, shared
// data in share/) keeps its manuals in share/vantrel/MANUAL beside bin/.
#pragma once
#include <string>
#include <vector>

namespace vt {

// The folders looked at for manuals, for a program file in programFolder.
std::vector<std::string> ManualFolders(const std::string& programFolder);

// The newest file (by modification time) of the folders whose name starts with prefix and ends
// with ".pdf"; empty for none. Newest by modification time: Linux file systems keep no creation
// time we can rely on.
std::string NewestManual(const std::vector<std::string>& folders, const std::string& prefix);

}  // namespace vt
