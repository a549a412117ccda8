// Folder and GUID helpers (see FolderHelpers.h).
#include "store/FolderHelpers.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/ReadOnlyFile.h"

bool CreateFolderTree(const std::string& path) {
  if (!vt::IsUsablePath(path)) return false;
  std::string withSeparator = path;
  if (withSeparator.back() != '/') withSeparator += '/';
  if (withSeparator.size() >= vt::kMaxPath) return false;
  return vt::CreateFolders(withSeparator);
}

bool CreateFolderTreeDurably(const std::string& path) {
  std::vector<std::string> missing;
  std::string at = path;
  while (!at.empty() && at.back() == '/') at.pop_back();
  // Up to the first level that is there. A level that cannot be looked at stops the making: it
  // is no missing folder (taken for one, a look failing at every level climbed past "/", whose
  // parent is itself, for ever), and which levels this call made, to be flushed, is not known.
  while (!at.empty()) {
    const vt::Existence level = vt::FolderExistence(at);
    if (level == vt::Existence::Present) break;
    if (level == vt::Existence::Error) return false;
    missing.push_back(at);
    const std::string parent(vt::ParentPath(at));
    if (parent == at) break;
    at = parent;
  }
  if (!CreateFolderTree(path)) return false;
  // Outermost first: a folder's name is flushed into its parent, which is there to stay.
  for (auto made = missing.rbegin(); made != missing.rend(); ++made)
    if (!vt::FlushFolderOf(*made)) return false;
  return true;
}

bool DeleteFolderTree(const std::string& path) {
  if (path.empty() || !vt::IsUsablePath(path)) return false;
  std::vector<vt::FolderEntry> entries;
  if (!vt::ListFolder(path, entries)) return false;
  return vt::RemoveTree(path);
}

bool ListSubfolders(const std::string& folder, std::string* array, int capacity, int& count) {
  count = 0;
  std::vector<vt::FolderEntry> entries;
  // A missing folder has no sub-folders; one whose listing failed has an unknown number of them.
  if (!vt::ListFolder(folder, entries)) return errno == ENOENT || errno == ENOTDIR;
  std::string base = folder;
  TrimTrailingBackslashes(base);
  for (const auto& entry : entries) {
    if (!entry.isFolder) continue;
    if (array && count < capacity) array[count] = base + '/' + entry.name;
    ++count;
  }
  return true;
}

int CountFilesInTree(const std::string& folder) {
  std::vector<vt::FolderEntry> entries;
  if (!vt::ListFolder(folder, entries)) return vt::PathExistence(folder) == vt::Existence::Absent ? 0 : -1;
  int count = 0;
  for (const auto& entry : entries) {
    if (!entry.isFolder) {
      ++count;
      continue;
    }
    const int below = CountFilesInTree(vt::JoinPath(folder, entry.name));
    if (below < 0) return -1;
    count += below;
  }
  return count;
}

bool ReadsWhole(const std::string& path) {
  vt::ReadOnlyFile file;
  if (!file.Open(path)) return false;
  std::vector<char> piece(1 << 16);
  for (uint64_t at = 0; at < file.Size();) {
    const std::size_t n = std::size_t(std::min<uint64_t>(piece.size(), file.Size() - at));
    if (!file.ReadAt(at, piece.data(), n)) return false;
    at += n;
  }
  return true;
}

uint64_t GetFolderSize(const std::string& folder) {
  std::vector<vt::FolderEntry> entries;
  if (!vt::ListFolder(folder, entries)) return 0;
  uint64_t total = 0;
  for (const auto& entry : entries) {
    std::string path = vt::JoinPath(folder, entry.name);
    if (entry.isFolder) {
      total += GetFolderSize(path);
    } else if (uint64_t size = 0; vt::GetFileSize(path, size)) {
      total += size;
    }
  }
  return total;
}

bool GetLastPathComponent(const std::string& path, std::string* out) {
  if (!out) return false;
  std::string copy = path;
  TrimTrailingBackslashes(copy);
  *out = std::string(vt::FileNamePart(copy));
  return true;
}

void TrimTrailingBackslashes(std::string& path) {
  // '/' never occurs inside a multibyte UTF-8 sequence, so a byte scan is a character scan.
  while (!path.empty() && path.back() == '/') path.pop_back();
}

void GuidToString(const vt::Guid& guid, std::string& out) { out = guid.ToText(); }

void NewGuidString(std::string& out) { GuidToString(vt::Guid::Create(), out); }

bool IsPathUnder(const std::string& path, const char* top) {
  const std::string prefix = std::string(top) + '/';
  if (path.compare(0, prefix.size(), prefix) != 0 || path.find('\0') != std::string::npos) return false;
  std::size_t start = prefix.size();
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string_view part(path.data() + start,
                                (slash == std::string::npos ? path.size() : slash) - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

namespace {

// Each part from the top folder down looked at itself, never through a link; mayBeMissing: a part
// that is not there ends the look with true.
bool LookAtWay(const std::string& storageFolder, const std::string& relativePath, const char* top,
               bool mayBeMissing) {
  if (!IsPathUnder(relativePath, top)) {
    errno = EINVAL;
    return false;
  }
  for (std::size_t end = relativePath.find('/');; end = relativePath.find('/', end + 1)) {
    const bool last = end == std::string::npos;
    const std::string path = vt::JoinPath(storageFolder, relativePath.substr(0, end));
    std::string target;
    // A link is told as one whatever following it left in errno.
    if (!last && vt::FollowLinks(path, target) != vt::LinkEnd::NotALink) {
      errno = ELOOP;
      return false;
    }
    errno = 0;
    const bool kept = last ? vt::IsRegularFile(path) : vt::FolderExists(path);
    if (!kept) {
      if (mayBeMissing && errno == ENOENT) return true;
      // A part that is there but of another kind: a link, or anything a stored file's road is not.
      if (errno == 0) errno = ELOOP;
      return false;
    }
    if (last) return true;
  }
}

}  // namespace

bool IsStoredFileWithoutLink(const std::string& storageFolder, const std::string& relativePath,
                             const char* top) {
  return LookAtWay(storageFolder, relativePath, top, false);
}

bool IsWayWithoutLink(const std::string& storageFolder, const std::string& relativePath, const char* top) {
  return LookAtWay(storageFolder, relativePath, top, true);
}

vt::Existence DropSecondName(const std::string& kept, const std::string& second) {
  vt::FileIdentity keptFile, secondFile;
  if (!vt::GetFileIdentity(kept, keptFile) || !vt::GetFileIdentity(second, secondFile))
    return vt::Existence::Error;
  if (!(keptFile == secondFile)) return vt::Existence::Present;
  return vt::DeleteFile(second) ? vt::Existence::Absent : vt::Existence::Error;
}
