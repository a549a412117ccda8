// HeldFolder: a folder held open, so that a name in it can be reached through a short path
// however long the folder's own path is.
//
// A writer that checks the length of the path it is given (the workbook writer takes at most 218
// bytes) would otherwise refuse a hidden temporary beside an output whose own path it takes: the
// temporary's name is longer than the output's. Through the held folder the path is
// "/proc/self/fd/<descriptor>/<name>", which leads to the same file as long as the folder is held
// (also when the folder is renamed meanwhile). Where the process's descriptors are not shown under
// /proc, Open fails and the caller keeps the folder's own path.
#pragma once
#include <string>
#include <string_view>

namespace vt {

class HeldFolder {
 public:
  HeldFolder() = default;
  ~HeldFolder();  // Close
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // Holds folder ("" or a relative path: from the current folder); false (errno set) when it is
  // not a folder that can be held, or when the short path would not lead to it. A folder held
  // before is let go first.
  bool Open(const std::string& folder);
  // The short path of name in the held folder; "" when none is held.
  std::string PathOf(std::string_view name) const;
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace vt
