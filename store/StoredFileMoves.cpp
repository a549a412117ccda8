// The main window's moves of chosen stored files with their bookings (see StoredFileMoves.h).
#include "store/StoredFileMoves.h"

#include "store/COperationLog.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportList.h"

namespace vt {

std::string BookedPathOf(const std::string& path) {
  if (path.size() > 5 && path.compare(0, 5, "TRASH") == 0 && (path[5] == '/' || path[5] == '\\'))
    return "FILES" + path.substr(5);
  return path;
}

SStoredFileMovesOutcome RunStoredFileMoves(
    CVTDataStorage& storage, CVTImportList* list, COperationLog* log, StoredFileMove kind,
    const std::vector<std::string>& paths,
    const std::function<void(const std::string& path, bool done)>& told,
    const std::function<bool()>& stopWanted) {
  SStoredFileMovesOutcome outcome;
  if (list && !list->IsOpen()) list = nullptr;
  if (log && !log->IsOpen()) log = nullptr;
  // The bookings of a group begin with its first file told and commit at its end.
  bool bookings = false;
  auto tell = [&](const std::string& path, int rc) {
    const bool done = rc == STORE_OK;
    if (done) {
      ++outcome.moved;
      const std::string booked = BookedPathOf(path);
      if (list && !bookings) bookings = list->BeginBookings();
      int code = LOG_TRASH;
      switch (kind) {
        case StoredFileMove::Trash:
          if (list) list->SetTrashedStatus(booked);
          break;
        case StoredFileMove::Restore:
          if (list) list->SetRestoredStatus(booked);
          code = LOG_REVERSE;
          break;
        case StoredFileMove::Purge:
          if (list) list->SetDeletedStatus(booked);
          code = LOG_DELETE;
          break;
      }
      if (log) log->WriteWithText(code, booked);
    } else {
      ++outcome.failed;
    }
    if (told) told(path, done);
  };
  auto goOn = [&] {
    if (bookings && !list->EndBookings()) outcome.listFailed = true;
    bookings = false;
    return !(stopWanted && stopWanted());
  };
  int rc = STORE_OK;
  switch (kind) {
    case StoredFileMove::Trash:
      rc = storage.MoveFilesToTrash(paths, tell, goOn);
      break;
    case StoredFileMove::Restore:
      rc = storage.RestoreFiles(paths, tell, goOn);
      break;
    case StoredFileMove::Purge:
      rc = storage.PurgeFiles(paths, tell, goOn);
      break;
  }
  if (bookings && !list->EndBookings()) outcome.listFailed = true;
  if (rc == STORE_INTERRUPTED) {
    outcome.left = paths.size() - outcome.moved - outcome.failed;
    if (log) log->WriteWithText(LOG_OPERATION_STOPPED, std::to_string(outcome.left));
  }
  return outcome;
}

}  // namespace vt
