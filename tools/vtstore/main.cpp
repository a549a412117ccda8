// vtstore: a command-line driver for data storages, for developers and benchmarks.
//
//   vtstore create NAME   creates the data root when missing and a storage named NAME, makes it
//                         the current (attached) one and prints its folder
//   vtstore list          prints one line per storage: name, folder, status, "current" mark
//   vtstore query ...     prints the rows of a catalogue list (see QueryCommand.h)
//   vtstore import|files ...   see ImportCommands.cpp
//   vtstore trash|restore|purge STORAGE [--group N] PATH...   the program's moves of stored files,
//                         with their bookings and log lines (MovesCommand.cpp)
//   vtstore import-folder STORAGE DIR [--subfolders] [--mode auto|manual|open]
//                         one run of the import worker; prints the operation-log lines it wrote
//   vtstore batch STORAGE GUID [--records CH FROM TO]
//                         prints a batch's files, time blocks and records (BatchCommand.h)
//   vtstore check|rebuild STORAGE, vtstore backup STORAGE DIR, vtstore restore NAME DIR
//                         maintenance of a whole storage (MaintenanceCommands.cpp)
//
// The data root is the program's: <VANTREL_ROOT>/Morvane/Vantrel/DATA. The exit status is 0 only
// when the command succeeded and all of its output was written. A command line that names no
// command is refused before the data root is opened: it neither makes the root nor waits for it.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Paths.h"
#include "platform/base/RegularFile.h"
#include "store/CVTDataStorageManager.h"
#include "store/DataFileVfs.h"
#include "tools/vtstore/BatchCommand.h"
#include "tools/vtstore/ImportCommands.h"
#include "tools/vtstore/ImportFolderCommand.h"
#include "tools/vtstore/MaintenanceCommands.h"
#include "tools/vtstore/MovesCommand.h"
#include "tools/vtstore/QueryCommand.h"
#include "tools/vtstore/ToldProblems.h"

namespace {

const char* StatusName(int status) {
  switch (status) {
    case AREA_STATUS_OK:
      return "OK";
    case AREA_STATUS_CORRUPTED:
      return "CORRUPTED";
    case AREA_STATUS_ABORTED:
      return "ABORTED";
    case AREA_STATUS_ABNORMAL_FILES:
      return "ABNORMALFILES";
    case AREA_STATUS_UNREADABLE:
      return "UNREADABLE";
    default:
      return "UNKNOWN";
  }
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: vtstore create NAME | vtstore list | vtstore import STORAGE FILE... |\n"
      "       vtstore trash|restore|purge STORAGE [--group N] PATH... | vtstore files STORAGE |\n"
      "       vtstore import-folder STORAGE DIR [--subfolders] [--mode auto|manual|open] |\n"
      "       vtstore query STORAGE KIND [options] |\n"
      "       vtstore batch STORAGE GUID [--records CH FROM TO] |\n"
      "       vtstore check|rebuild STORAGE | vtstore backup STORAGE DIR | vtstore restore NAME DIR\n");
  return 2;
}

int Create(CVTDataStorageManager& manager, const std::string& name) {
  if (int rc = manager.CreateStorage(name); rc != STORE_OK) {
    std::fprintf(stderr, "vtstore: cannot create storage '%s' (result %d)\n", name.c_str(), rc);
    return 1;
  }
  if (int rc = manager.Attach(name); rc != STORE_OK) {
    std::fprintf(stderr, "vtstore: cannot attach storage '%s' (result %d)\n", name.c_str(), rc);
    return 1;
  }
  std::string folder;
  manager.GetStorageFolder(name, folder);
  std::printf("%s\n", folder.c_str());
  return 0;
}

int List(CVTDataStorageManager& manager) {
  int capacity = manager.GetCount();
  std::vector<SDataAreaInfo> records(static_cast<std::size_t>(capacity > 0 ? capacity : 1));
  int count = 0;
  if (int rc = manager.ListWithStatus(records.data(), capacity, count); rc != STORE_OK) {
    std::fprintf(stderr, "vtstore: cannot list the storages (result %d)\n", rc);
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    const SDataAreaInfo& r = records[std::size_t(i)];
    std::printf("%s\t%s\t%s\t%s\n", r.name.c_str(), r.folder.c_str(), StatusName(r.status),
                r.attached ? "current" : "");
  }
  return 0;
}

// The command that args name, to run on the opened data root; empty when they name none.
std::function<int(CVTDataStorageManager&)> CommandOf(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  if (args[0] == "create" && args.size() == 2)
    return [&args](CVTDataStorageManager& manager) { return Create(manager, args[1]); };
  if (args[0] == "list" && args.size() == 1) return List;
  if (IsMaintenanceCommand(args))
    return [&args](CVTDataStorageManager& manager) { return RunMaintenanceCommand(manager, args); };
  if (IsImportCommand(args[0]))
    return [&args](CVTDataStorageManager& manager) { return RunImportCommand(manager, args); };
  if (IsMovesCommand(args[0]))
    return [&args](CVTDataStorageManager& manager) { return RunMovesCommand(manager, args); };
  if (args[0] == "import-folder")
    return [&args](CVTDataStorageManager& manager) { return RunImportFolderCommand(manager, args); };
  if (args[0] == "batch")
    return [&args](CVTDataStorageManager& manager) { return RunBatchCommand(manager, args); };
  if (args[0] == "query")
    return [&args](CVTDataStorageManager& manager) {
      return vtstore_cli::RunQueryCommand(manager, {args.begin() + 1, args.end()});
    };
  return {};
}

// Tells every file a database of the command was refused because it is not a regular file (a FIFO
// at a journal's name, say), so that the user can remove it; each once: one the command named
// already (the import list's, in the line on the list) is not named again.
void TellRefusedDatabaseFiles() {
  for (const vtstore::SRefusedDatabaseFile& file : vtstore::RefusedDatabaseFiles()) {
    const std::string text = vt::InTheWayText(file.path, file.kind);
    if (!vtstore_cli::ProblemTold(text)) vtstore_cli::TellProblem(text);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto command = CommandOf(args);
  if (!command) return Usage();
  // Without a program root nothing is made anywhere: the user is told to name one.
  if (vt::ProgramRoot().empty()) {
    std::fprintf(stderr, "vtstore: %s\n", vt::NoProgramRootText().c_str());
    return 1;
  }
  CVTDataStorageManager manager;
  std::string root = vt::JoinPath(vt::ProgramRoot(), "Morvane/Vantrel/DATA");
  if (int rc = manager.Open(root); rc != STORE_OK) {
    // What stands in the place of the root's lock file is named, as a database's file in the way is.
    const std::string& inTheWay = manager.GetFileInTheWayText();
    std::fprintf(stderr, "vtstore: cannot open the data root %s (result %d)%s%s\n", root.c_str(), rc,
                 inTheWay.empty() ? "" : ": ", inTheWay.c_str());
    TellRefusedDatabaseFiles();
    return 1;
  }
  const int rc = command(manager);
  TellRefusedDatabaseFiles();
  // Output that could not be written (a full disk, a closed pipe) is a failure of the command.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "vtstore: cannot write the output\n");
    return 1;
  }
  return rc;
}
