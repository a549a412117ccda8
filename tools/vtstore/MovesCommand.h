// vtstore's moves of stored files (trash, restore, purge), run as the program's main window runs
// them (see MovesCommand.cpp).
#pragma once
#include <string>
#include <vector>

#include "store/CVTDataStorageManager.h"

bool IsMovesCommand(const std::string& command);
// args[0] is the command; returns the process's exit code.
int RunMovesCommand(CVTDataStorageManager& manager, const std::vector<std::string>& args);
