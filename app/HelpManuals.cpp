// The manuals that Help opens (see HelpManuals.h).
#include "app/HelpManuals.h"

#include <cstdint>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"

namespace vt {

// Looked at in this order: the program folder's own MANUAL, then share/vantrel/MANUAL under its
// parent; the order matters only for ties in NewestManual.
std::vector<std::string> ManualFolders(const std::string& programFolder) {
  return {JoinPath(programFolder, "MANUAL"),
          JoinPath(std::string(ParentPath(programFolder)), "share/vantrel/MANUAL")};
}

std::string NewestManual(const std::vector<std::string>& folders, const std::string& prefix) {
  std::string best;
  int64_t bestTime = 0;
  for (const std::string& folder : folders) {
    std::vector<FolderEntry> entries;
    // A folder that cannot be listed is skipped rather than ending the search.
    if (!ListFolder(folder, entries)) continue;
    for (const FolderEntry& e : entries) {
      const std::string& n = e.name;
      if (e.isFolder || n.size() < prefix.size() + 4 || n.compare(0, prefix.size(), prefix) != 0 ||
          n.compare(n.size() - 4, 4, ".pdf") != 0)
        continue;
      FileInfo info;
      const std::string path = JoinPath(folder, n);
      if (!GetFileInfo(path, info)) continue;
      // The first match is taken whatever its time; later ones replace it only when strictly
      // newer, so of equal times the first folder listed wins.
      if (best.empty() || info.modifiedUnix > bestTime) {
        best = path;
        bestTime = info.modifiedUnix;
      }
    }
  }
  return best;
}

}  // namespace vt
