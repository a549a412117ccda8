// The storage a vtstore command names (see StorageByName.h).
#include "tools/vtstore/StorageByName.h"

#include <cstdio>

bool SetStorageByName(CVTDataStorageManager& manager, const std::string& name, CVTDataStorage& storage) {
  std::string folder;
  // An unknown name and one whose folder is recorded empty are both reported as no storage.
  if (manager.GetStorageFolder(name, folder) != STORE_OK || folder.empty()) {
    std::fprintf(stderr, "vtstore: no storage named '%s'\n", name.c_str());
    return false;
  }
  // SetPaths only points storage at the folder; it does not open it.
  if (int rc = storage.SetPaths(folder); rc != STORE_OK) {
    std::fprintf(stderr, "vtstore: cannot use storage folder %s (result %d)\n", folder.c_str(), rc);
    return false;
  }
  return true;
}
