// The storage a vtstore command names, found in the data root's list and set to its folder (not
// opened: a worker session opens it as the program does).
#pragma once
#include <string>

#include "store/CVTDataStorage.h"
#include "store/CVTDataStorageManager.h"

// False, having said why on the error output, when no storage has that name or its folder cannot
// be used.
bool SetStorageByName(CVTDataStorageManager& manager, const std::string& name, CVTDataStorage& storage);
