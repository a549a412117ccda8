// vtstore's commands on the files of one storage, by the storage's name:
//
//   vtstore import STORAGE FILE...   imports the files in import groups (several files share one
//                                    commit, as the import worker makes them) and prints per file,
//                                    once its group has ended: result code, copy path, file
//   vtstore files STORAGE            prints the stored files: path and batch GUID
//
// Names are printed as the operation log writes them (control characters as "\xHH"): a name made
// on a card reaches the terminal of whoever lists the storage, and its terminal escapes or line
// ends would act there or forge lines of the output.
// (trash, restore and purge: MovesCommand.cpp.) import exits 1 when a file was neither stored nor
// found stored or deleted already; files exits 1 when the rows cannot be read. Bad arguments exit 2.
#include "tools/vtstore/ImportCommands.h"

#include <cstdio>
#include <memory>

#include "store/COperationLog.h"
#include "store/CVTDataStorage.h"

namespace {

int Refuse(const char* message) {
  std::fprintf(stderr, "vtstore: %s\n", message);
  return 2;
}

// Opens the storage listed under that name; prints why not.
bool OpenStorage(CVTDataStorageManager& manager, const std::string& name, CVTDataStorage& storage) {
  std::string folder;
  if (manager.GetStorageFolder(name, folder) != STORE_OK || folder.empty()) {
    std::fprintf(stderr, "vtstore: no storage named '%s'\n", name.c_str());
    return false;
  }
  if (int rc = storage.OpenAt(folder); rc != STORE_OK) {
    std::fprintf(stderr, "vtstore: cannot open storage '%s' in %s (result %d)\n", name.c_str(),
                 folder.c_str(), rc);
    return false;
  }
  return true;
}

// A file is told once its group has ended: a result of 0 printed before the commit would name a
// file that a failed commit (or a power cut) leaves unstored. A file of a group that failed to
// commit is printed with that failure; the next import takes it again.
int Import(CVTDataStorage& storage, const std::vector<std::string>& files) {
  bool allStored = true;
  storage.ImportFiles(files, [&](const std::string& file, int rc, const std::string& copy) {
    std::printf("%d\t%s\t%s\n", rc, COperationLog::EscapeForLine(copy).c_str(),
                COperationLog::EscapeForLine(file).c_str());
    std::fflush(stdout);
    if (rc != STORE_OK && rc != STORE_IMPORTED_ALREADY && rc != STORE_IN_TRASH) allStored = false;
  });
  return allStored ? 0 : 1;
}

int Files(CVTDataStorage& storage) {
  std::unique_ptr<CVTTable> table = storage.NewTable();
  if (!table ||
      table->Prepare("SELECT file.file_path, continuous_data_info.cont_data_guid FROM file JOIN "
                     "continuous_data_info ON file.cont_data_id = continuous_data_info.cont_data_id "
                     "ORDER BY continuous_data_info.cont_data_id, file.start_data_no, file.file_path;") !=
          STORE_OK ||
      table->Execute() != STORE_OK) {
    std::fprintf(stderr, "vtstore: cannot read the stored files\n");
    return 1;
  }
  for (int rc = table->Fetch(); rc == STORE_ROW; rc = table->Fetch()) {
    std::string path, batch;
    table->GetText(0, path);
    table->GetText(1, batch);
    std::printf("%s\t%s\n", COperationLog::EscapeForLine(path).c_str(), batch.c_str());
  }
  return 0;
}

}  // namespace

bool IsImportCommand(const std::string& command) { return command == "import" || command == "files"; }

int RunImportCommand(CVTDataStorageManager& manager, const std::vector<std::string>& args) {
  const std::string& command = args.at(0);
  if (args.size() < 2) return Refuse(("'" + command + "' needs a storage name").c_str());
  if (command == "import" && args.size() < 3) return Refuse("'import' needs at least one file");
  if (command == "files" && args.size() != 2) return Refuse("'files' takes only the storage name");
  CVTDataStorage storage;
  if (!OpenStorage(manager, args[1], storage)) return 1;
  if (command == "import") return Import(storage, std::vector<std::string>(args.begin() + 2, args.end()));
  return Files(storage);
}
