// The main window's moves of chosen stored files with their bookings (see StoredFileMoves.h).
#include "store/StoredFileMoves.h"

#include <cerrno>
#include <cstring>

#include "platform/base/RegularFile.h"
#include "store/COperationLog.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportList.h"

namespace vt {

std::string BookedPathOf(const std::string& path) {
  if (path.size() > 5 && path.compare(0, 5, "TRASH") == 0 && (path[5] == '/' || path[5] == '\\'))
    return "FILES" + path.substr(5);
  return path;
}

std::string OwedFileHeldText(const std::string& owed) { return "another process holds " + owed + " locked"; }

std::string LostBookingText(const std::string& bookedPath) {
  return "the booking of " + bookedPath + " is lost: it cannot be kept for the next session";
}

SStoredFileMovesOutcome RunStoredFileMoves(
    CVTDataStorage& storage, CVTImportList* list, COperationLog* log, StoredFileMove kind,
    const std::vector<std::string>& paths,
    const std::function<void(const std::string& path, bool done)>& told,
    const std::function<bool()>& stopWanted) {
  SStoredFileMovesOutcome outcome;
  // A log given closed lacks every line: told as the import tells a log it could not open.
  if (log && !log->IsOpen()) {
    outcome.logFailed = true;
    log = nullptr;
  }
  auto write = [&](int code, const std::string& text) {
    if (log && !log->WriteWithText(code, text)) outcome.logFailed = true;
  };
  const int status = kind == StoredFileMove::Trash     ? IMPORT_STATUS_IN_TRASH
                     : kind == StoredFileMove::Restore ? IMPORT_STATUS_IMPORTED
                                                       : IMPORT_STATUS_DELETED;
  const int code = kind == StoredFileMove::Trash     ? LOG_TRASH
                   : kind == StoredFileMove::Restore ? LOG_REVERSE
                                                     : LOG_DELETE;
  // The bookings of the group that ended last: made in one commit of the list at its end.
  std::vector<CVTImportList::Booking> group;
  auto tell = [&](const std::string& path, int rc) {
    const bool done = rc == STORE_OK;
    if (done) {
      ++outcome.moved;
      const std::string booked = BookedPathOf(path);
      if (list) group.emplace_back(status, booked);
      write(code, booked);
    } else {
      if (outcome.failed++ == 0) {
        outcome.failure = rc;
        outcome.systemError = storage.ToldMoveSystemError();
      }
    }
    if (told) told(path, done);
  };
  auto book = [&] {
    for (const std::string& aside : storage.TakeIntentsSetAside()) write(LOG_MOVE_INTENT_SET_ASIDE, aside);
    for (const std::string& path : storage.TakePurgesLeftOnDisk()) {
      ++outcome.leftOnDisk;
      write(LOG_DELETE_LEFT_ON_DISK, path);
    }
    if (group.empty()) return;
    // Owed bookings come first: a later one joins them, so that they are made in order.
    bool booked = list->IsOpen() && !list->HasOwedBookings() && list->BeginBookings();
    if (booked) {
      for (const CVTImportList::Booking& b : group) {
        const bool set = b.first == IMPORT_STATUS_IN_TRASH   ? list->SetTrashedStatus(b.second)
                         : b.first == IMPORT_STATUS_IMPORTED ? list->SetRestoredStatus(b.second)
                                                             : list->SetDeletedStatus(b.second);
        booked = set && booked;
      }
      // A booking that failed alone is owed with the rest: each sets a status, so making one
      // again changes nothing.
      booked = list->EndBookings() && booked;
    }
    if (!booked) {
      outcome.listFailed = true;
      // While another process holds the owed file's lock the wait lets the caller's events in (a
      // window keeps drawing); it is bounded, and a stop does not end it.
      const bool kept = list->OweBookings(group, [&] {
        if (stopWanted) stopWanted();
      });
      (kept ? outcome.owed : outcome.unbooked) += group.size();
      if (const std::string owed = list->OwedPath();
          !kept && outcome.unbookedReason.empty() && !owed.empty()) {
        const FileKind inTheWay = FileKindAt(owed);
        if (inTheWay != FileKind::Regular && inTheWay != FileKind::Absent)
          outcome.unbookedReason = InTheWayText(owed, inTheWay);
        else if (list->OweSystemError() == EWOULDBLOCK)
          outcome.unbookedReason = OwedFileHeldText(owed);
        else if (list->OweSystemError() != 0)
          outcome.unbookedReason = owed + " cannot be written: " + std::strerror(list->OweSystemError());
        if (!outcome.unbookedReason.empty()) write(LOG_IMPORT_LIST_REASON, outcome.unbookedReason);
      }
      // A booking kept is deferred to the next session; one that could not even be kept is lost,
      // and its line says so (the moved file stays unbooked until a later move books it).
      for (const CVTImportList::Booking& b : group) {
        if (kept)
          write(LOG_BOOKING_OWED, b.second);
        else
          write(LOG_IMPORT_LIST_REASON, LostBookingText(b.second));
      }
    }
    group.clear();
  };
  auto goOn = [&] {
    book();
    return !(stopWanted && stopWanted());
  };
  // A session that ends before the first group (while its owed bookings were made, say) moves
  // nothing.
  if (stopWanted && stopWanted()) {
    outcome.left = paths.size();
    write(LOG_OPERATION_STOPPED, std::to_string(outcome.left));
    return outcome;
  }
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
  book();
  if (rc == STORE_INTERRUPTED) {
    outcome.left = paths.size() - outcome.moved - outcome.failed;
    write(LOG_OPERATION_STOPPED, std::to_string(outcome.left));
  }
  return outcome;
}

}  // namespace vt
