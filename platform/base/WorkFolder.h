// WorkFolder: a folder of work files below the temp folder that this process owns while it lives.
//
// A conversion killed midway cannot remove its work files, so the next start removes them: every
// work folder carries a recognisable name ("<prefix>.vtwork.XXXXXX") and its owner holds an
// exclusive lock on the folder for as long as it uses it. The lock goes with the process, whatever
// ends it, so RemoveAbandoned takes only folders that no live process (of any program that may run
// beside this one) still owns, and only the user's own.
#pragma once
#include <string>
#include <string_view>

namespace vt {

class WorkFolder {
 public:
  WorkFolder() = default;
  ~WorkFolder();  // releases the lock; the folder stays (Remove deletes it)
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // Creates a new folder "<parent>/<prefix>.vtwork.XXXXXX" and takes its lock. False (errno set)
  // when it cannot be made or locked (nothing is left behind then); an open work folder is
  // released first.
  bool Create(const std::string& parent, std::string_view prefix);
  bool IsOpen() const { return lock_ >= 0; }
  const std::string& Path() const { return path_; }
  // Deletes the folder with everything in it, then releases the lock.
  void Remove();
  // Releases the lock without deleting anything.
  void Release();

  // The folder that holds work files: $TMPDIR when set, else /tmp.
  static std::string SystemTempFolder();
  // Removes the work folders below parent that belong to this user and that no live process owns;
  // returns how many were removed. Anything else below parent is left alone.
  static int RemoveAbandoned(const std::string& parent);
  // Whether a folder name has the shape Create gives.
  static bool IsWorkFolderName(std::string_view name);

 private:
  std::string path_;
  int lock_ = -1;  // descriptor of the folder itself, holding the lock
};

}  // namespace vt
