// The main window's moves of chosen stored files (to the deleted data, back from it, or away for
// good), with their bookings: each file that moved is booked in the import list and written to the
// operation log once the storage's group that moved it has committed, and the bookings of one
// group share one commit of the list, made after the index's. A stop asked for (the end of the
// session) ends the moves at the next group's end; what moved until then stays moved and booked.
//
// Bookings that do not commit (or a list that is not open) are told (outcome, a log line a file)
// and owed: kept beside the list for the next session to make (CVTImportList.h), and made in their
// order, since every later booking joins them while any are owed. A log line that cannot be
// written is told as the import tells it. A file deleted for good whose file stays on the disk
// until the storage's next opening (it could not be deleted at once) is told done, and logged so.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CVTDataStorage;
class CVTImportList;
class COperationLog;

namespace vt {

enum class StoredFileMove { Trash, Restore, Purge };

struct SStoredFileMovesOutcome {
  std::size_t moved = 0;     // files moved and booked (or moved while the list could not book)
  std::size_t failed = 0;    // files told a failure
  std::size_t left = 0;      // files not reached because a stop was asked for
  bool listFailed = false;   // a group's bookings did not commit (they are owed, or lost: unbooked)
  bool logFailed = false;    // the log lacks a line of the moves
  std::size_t owed = 0;      // moved files whose bookings wait for the next session
  std::size_t unbooked = 0;  // moved files whose bookings could not even be kept for it
  // Why they could not be kept: where something other than a regular file stands at the name that
  // keeps them, that file and what it is (so that it can be removed); where another process held
  // its lock for as long as a booking waits, that process's lock (OwedFileHeldText); else the file
  // and the system's error its writing met; empty when none is known.
  std::string unbookedReason;
  std::size_t leftOnDisk = 0;  // files deleted for good whose files go at the next opening
  // The first failed file's result and the system's error behind it (0: none known), so that
  // the failure can be told with its reason.
  int failure = 0;
  int systemError = 0;
};

// The stored file's path that the import list books for a path of the move: a path of the
// deleted data names its stored file ("TRASH/S1/2023/11/A.DAE" -> "FILES/S1/2023/11/A.DAE").
std::string BookedPathOf(const std::string& path);
// Why bookings owed in the file owed were not made or kept: another process held its lock for as
// long as a booking waits for it.
std::string OwedFileHeldText(const std::string& owed);
// The log's words (after 10336 "IMPORT LIST REASON=") for a booking of that stored file that could
// be neither made nor kept for the next session: it is lost, not deferred.
std::string LostBookingText(const std::string& bookedPath);

// Moves the files in the storage's groups; list and log may be null or closed. told is called for
// each file once its group has ended (done: moved); stopWanted is asked at each group's end.
SStoredFileMovesOutcome RunStoredFileMoves(
    CVTDataStorage& storage, CVTImportList* list, COperationLog* log, StoredFileMove kind,
    const std::vector<std::string>& paths,
    const std::function<void(const std::string& path, bool done)>& told,
    const std::function<bool()>& stopWanted);

}  // namespace vt
