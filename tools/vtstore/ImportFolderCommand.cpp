// vtstore import-folder STORAGE DIR [--subfolders] [--mode auto|manual|open]
//
// Runs the import worker once on the storage of that name, on its own thread as the program
// does, and prints the operation-log lines the run wrote (date and time included, without the
// CR). auto makes DIR the only automatic-import folder, manual imports the folder, open imports
// the data files found directly in DIR as the list of a file-open import. The exit code is the
// worker's own outcome, never read back from the log: 0 when the run went through and wrote no
// error line (and, opening files, gave a stored file to show, as the program's File > Open does),
// 1 when it ended early, met a failure, opened nothing, could not write its log, or its lines could
// not be read back for printing; 2 on bad arguments.
#include "tools/vtstore/ImportFolderCommand.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/ReadOnlyFile.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportManager.h"
#include "tools/vtstore/StorageByName.h"
#include "tools/vtstore/ToldProblems.h"

namespace {

int Refuse(const char* message) {
  std::fprintf(stderr, "vtstore: %s\n", message);
  return 2;
}

}  // namespace

int RunImportFolderCommand(CVTDataStorageManager& manager, const std::vector<std::string>& args) {
  if (args.size() < 3)
    return Refuse("usage: vtstore import-folder STORAGE DIR [--subfolders] [--mode auto|manual|open]");
  bool subfolders = false;
  int mode = IMPORT_MODE_AUTOMATIC;
  for (std::size_t i = 3; i < args.size(); ++i) {
    if (args[i] == "--subfolders") {
      subfolders = true;
    } else if (args[i] == "--mode" && i + 1 < args.size()) {
      const std::string& m = args[++i];
      if (m == "auto")
        mode = IMPORT_MODE_AUTOMATIC;
      else if (m == "manual")
        mode = IMPORT_MODE_MANUAL;
      else if (m == "open")
        mode = IMPORT_MODE_FILE_OPEN;
      else
        return Refuse("--mode is auto, manual or open");
    } else {
      return Refuse("unknown option of import-folder");
    }
  }
  const std::string& name = args[1];
  const std::string& dir = args[2];
  CVTDataStorage storage;
  if (!SetStorageByName(manager, name, storage)) return 1;

  vt::SAutoImportFolder table[AUTO_IMPORT_FOLDER_COUNT];
  // An automatic run scans absolute folders only: DIR as given on the command line is made one.
  std::error_code noCurrentFolder;
  const std::filesystem::path absolute = std::filesystem::absolute(dir, noCurrentFolder);
  table[0] = {true, subfolders, noCurrentFolder ? dir : absolute.string(), vt::AUTO_IMPORT_CONVERT_NONE};
  CVTImportManager worker;
  worker.SetStorage(&storage);
  worker.SetBasePath(vt::ProgramRoot());
  worker.SetFolderTable(table);
  worker.SetMode(mode);
  if (mode == IMPORT_MODE_MANUAL) worker.SetFolder(dir, subfolders);
  if (mode == IMPORT_MODE_FILE_OPEN) {
    std::vector<vt::FolderEntry> entries;
    if (!vt::ListFolder(dir, entries)) {
      std::fprintf(stderr, "vtstore: cannot list the folder %s\n", dir.c_str());
      return 1;
    }
    std::vector<std::string> files;
    for (const auto& e : entries)
      if (!e.isFolder && CVTImportManager::IsDataFileName(e.name)) files.push_back(vt::JoinPath(dir, e.name));
    worker.SetFileCount(int(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) worker.SetFile(int(i), files[i]);
  }

  if (!worker.RunToEnd()) {
    std::fprintf(stderr, "vtstore: cannot start the import worker\n");
    return 1;
  }

  // The log of this run: whatever the file its session opened holds beyond its size then. The
  // worker opens the storage itself: no open of its own here to learn the storage's log name.
  const std::string& logPath = worker.GetLogPath();
  const uint64_t before = worker.GetLogStart();
  const bool succeeded =
      worker.IsComplete() && worker.GetFailedCount() == 0 && !worker.LogFailed() && !worker.ListFailed();
  if (worker.LogFailed())
    std::fprintf(stderr, "vtstore: the import log %s lacks lines of this run\n", logPath.c_str());
  // A file open that leaves no stored file to show has opened nothing, whatever its log says.
  const bool openedNothing = mode == IMPORT_MODE_FILE_OPEN && worker.GetCopyPath().empty();
  if (openedNothing) std::fprintf(stderr, "vtstore: the open imported nothing\n");
  if (!worker.GetListProblem().empty()) vtstore_cli::TellProblem(worker.GetListProblem());

  // Only the run's part of the file is read: a day's log may hold many runs before it.
  vt::ReadOnlyFile log;
  std::string text;
  if (!logPath.empty() && log.Open(logPath) && log.Size() > before) text.resize(log.Size() - before);
  if (!log.IsOpen() || (!text.empty() && !log.ReadAt(before, text.data(), text.size()))) {
    std::fprintf(stderr, "vtstore: cannot read the import log %s\n", logPath.c_str());
    return 1;
  }
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::printf("%s\n", line.c_str());
    at = end + 1;
  }
  return succeeded && !openedNothing ? 0 : 1;
}
