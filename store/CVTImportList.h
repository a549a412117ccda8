// CVTImportList: "importlist.db" in a storage folder, what happened to each source path the
// import met (table import_file: file_path, copy_path, status). It makes automatic import
// incremental: a listed path is never imported automatically again. CVTImportListManager owns
// the list of one run and makes it anew on every open; a list file that is not a database of
// ours, or lacks its table, is set aside under a unique name and made anew, so that a damaged
// list cannot make every later run import every file again.
//
// A file that an automatic import converts after its import is booked together with a mark in
// the table pending_conversion (file_path, folder, convert_mode), in one transaction; the mark
// goes when the conversion has run. A conversion killed midway is thus still marked, and is run at
// the next automatic import; import_file stays as it was, for every program that reads the list.
// A file the reader refused is booked together with its stamp (size, times of its last change of
// content and of status, device and inode, before the read) in the table vt_refused_file, in one
// transaction: a file met while a writer without a lock was still writing it is refused as cut
// short, and is taken again once it changes, also when it was copied again keeping its time.
//
// Every commit of the list is durable (DurableCommits.h). The worker books the files of its import
// groups, and the refusals of the reader, between BeginBookings and EndBookings (every write
// between them joins), in one commit of the list made after the index's commits of those files; a
// cut before that commit takes the bookings back, which the next run books again (CVTImportList.cpp).
//
// The main window's moves of stored files book by copy path, and nothing meets those files again
// to book them anew: bookings of theirs that do not commit are owed. They are kept, in order, in
// "importlist.db-owed" beside the list (one line a booking: status, tab, copy path), and the next
// session settles them before it books anything else; while any are owed, later bookings of moves
// join them, so that they are settled in the order they were made, also while another process
// settles them (CVTImportListOwed.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/FileSystem.h"
#include "store/CRDBConnection.h"

enum IMPORT_FILE_STATUS : int {
  IMPORT_STATUS_NONE = 0,
  IMPORT_STATUS_IMPORTED = 1,
  IMPORT_STATUS_DELETED = 2,
  IMPORT_STATUS_INVALID_FILE = 3,
  IMPORT_STATUS_IMPORTED_ALREADY = 4,
  IMPORT_STATUS_CRC_ERROR = 5,
  IMPORT_STATUS_COPY_ERROR = 6,
  IMPORT_STATUS_OPEN_ERROR = 7,
  IMPORT_STATUS_EXCEPTION = 8,
  IMPORT_STATUS_INVALID_CHANNEL = 9,
  IMPORT_STATUS_IN_TRASH = 10,
};

inline constexpr const char* kImportListFileName = "importlist.db";

namespace vt {

// A conversion that an import asked for and that has not run to its end.
struct SPendingConversion {
  std::string path;     // the imported source file
  std::string folder;   // where the converted files go (ending in '/')
  int convertMode = 0;  // AUTO_IMPORT_CONVERT_WORKBOOK or AUTO_IMPORT_CONVERT_TEXT
};

}  // namespace vt

class CVTImportList {
 public:
  CVTImportList();
  ~CVTImportList();
  CVTImportList(const CVTImportList&) = delete;
  CVTImportList& operator=(const CVTImportList&) = delete;

  // Creates the database file with its table; 0 also when the file exists already, 1 on failure
  // (which leaves no file behind).
  int Create(const std::string& path);
  // Opens the file; 1 when it cannot be opened or lacks the table (the connection stays open
  // when it was made). notOurs, when given, tells whether the file is beyond use as a list: not
  // a database of ours, or one without the table (as opposed to busy or unreadable now).
  int Open(const std::string& path, bool* notOurs = nullptr);
  void Close();
  bool IsOpen() const { return connection_ != nullptr; }

  // The status of a path; 0 when it has no row, the query fails or the list is not open.
  int GetStatus(const std::string& path);
  // The statuses of every path listed under folder (which ends in a separator), in one read, for a
  // scan of the folder; false when the list cannot tell (statuses then holds nothing).
  bool GetStatusesUnder(const std::string& folder, std::unordered_map<std::string, int>& statuses);
  // Whether a row books that stored copy as imported (true also when the list cannot tell).
  bool HasImportedRowFor(const std::string& copyPath);
  // A new row in auto-commit; true when it was written or the path has a row already.
  bool InsertFile(const std::string& path, const std::string& copyPath, int status);
  // The copy path of a path's row; false when it has none, the query fails or the list is not open.
  bool GetCopyPath(const std::string& path, std::string& copyPath);
  // Status and copy path of a path's row, in a transaction of its own; true when committed.
  bool UpdateFile(const std::string& path, const std::string& copyPath, int status);
  // Books a path as imported (a new row, or the row updated) and marks its conversion pending, in
  // one transaction: both or neither. True when committed.
  bool BookImportedPendingConversion(bool newRow, const std::string& path, const std::string& copyPath,
                                     const std::string& folder, int convertMode);
  // Books a path refused with status (a new row, or the row updated; no copy path) and keeps its
  // stamp as it was before the read that refused it (every field), in one transaction: both or
  // neither. True when committed.
  bool BookRefusal(bool newRow, const std::string& path, int status, const vt::FileStamp& stamp);
  // The stamp kept with a path's refusal (none when it has none, has only the fields an older list
  // kept, or the list cannot tell).
  std::optional<vt::FileStamp> GetRefusedStamp(const std::string& path);
  // The conversions marked pending, oldest first (none when the list cannot tell).
  std::vector<vt::SPendingConversion> GetPendingConversions();
  // Takes a path's mark away once its conversion has run; true when it is gone.
  bool EndPendingConversion(const std::string& path);
  // The writes between these two share one commit (each write still all or nothing); false when
  // the bookings could not begin, or did not commit (none of them then stands).
  bool BeginBookings();
  bool EndBookings();
  // The status of every row whose copy path is that stored file (2, 10 and 1).
  bool SetDeletedStatus(const std::string& copyPath);
  bool SetTrashedStatus(const std::string& copyPath);
  bool SetRestoredStatus(const std::string& copyPath);

  // Bookings by copy path (status, copy path) that could not be made, kept for the next session;
  // false when they could not be kept (the path of a list never opened is not known), with the
  // system's error behind it in OweSystemError (0: none known; EWOULDBLOCK: another process held
  // the owed file's lock for as long as the list's busy time-out). A settle running meanwhile in
  // another process makes them or keeps them owed. waiting, when given, is called between two
  // tries for the lock while another process holds it (a window lets its events in there).
  using Booking = std::pair<int, std::string>;
  bool OweBookings(const std::vector<Booking>& bookings, const std::function<void()>& waiting = {});
  int OweSystemError() const { return oweError_; }
  // Whether bookings are owed.
  bool HasOwedBookings() const;
  // How a settle of the owed bookings ended.
  enum class OwedSettle {
    Settled,       // none are owed any more
    Stopped,       // a stop asked for (between two commits, or while it waited for the file's
                   // lock) ended it; the rest stays owed
    NotAFile,      // something other than a regular file stands at the owed name
    Unreadable,    // the owed bookings could not be read; those not yet made stay owed
    ListFailed,    // the list is not open, or a booking or a commit failed; the rest stays owed
    NotForgotten,  // all made, but the file could not be removed (they are made again, harmlessly)
    Unanswered,    // the storage could not be asked about a booking: it and the rest stay owed
    NotLocked,     // the file could not be locked (EWOULDBLOCK: another process held the lock for
                   // as long as the list's busy time-out): those not yet made stay owed
    Overtaken,     // another session's settle removed or replaced the file meanwhile: it is theirs
  };
  // Makes the owed bookings in order, many to a commit, and forgets them. stopWanted is asked
  // after each commit (some four times a second), and every few milliseconds while another process
  // holds the file's lock: a stop leaves the bookings not yet made owed, alone in the file, as does
  // a failure after a commit. holdsFile tells whether the storage holds a stored file now: a
  // booking the storage's state contradicts (a file booked away that is stored again, or booked
  // back that is not) was overtaken by a later one, and goes unmade; one it cannot tell of
  // (nullopt: a storage not open, a failed read) ends the settle, and stays owed with every
  // booking after it. Without holdsFile every booking is made. Bookings appended by another process
  // while the settle runs are made before the file goes, or stay in the rest it keeps.
  OwedSettle SettleOwedBookings(
      const std::function<std::optional<bool>(const std::string& copyPath)>& holdsFile,
      const std::function<bool()>& stopWanted = {});
  // The system's error behind the last settle's failure (a file that could not be read, locked or
  // removed, the list's own); 0 when none is known.
  int OwedSettleSystemError() const { return settleError_; }
  // "importlist.db-owed" of the list at path; of this list (empty when it was never opened).
  static std::string OwedPathOf(const std::string& path);
  std::string OwedPath() const { return path_.empty() ? std::string() : OwedPathOf(path_); }

 private:
  bool SetStatusByCopyPath(const std::string& copyPath, int status);
  // Whether the open database holds no table at all.
  bool IsEmptyDatabase();
  // Runs one statement on a path's row, bound as (status, copy path, path); its RDB_RESULT.
  int WriteFileRow(const char* sql, const std::string& path, const std::string& copyPath, int status);
  // Opens a write's savepoint; ends it, kept when asked and able, else undone; true when kept.
  bool BeginWrite();
  bool EndTransaction(bool commit);

  std::unique_ptr<CRDBConnection> connection_;
  // WriteFileRow's two statements, made at their first use on the open connection.
  std::unique_ptr<CRDBStatement> insertRow_;
  std::unique_ptr<CRDBStatement> updateRow_;
  std::string dbmsName_;
  std::string path_;           // of the last Open, also when it failed
  bool bookings_ = false;      // between BeginBookings and EndBookings
  bool bookingsLost_ = false;  // the engine gave their transaction up
  int oweError_ = 0;           // OweSystemError
  int settleError_ = 0;        // OwedSettleSystemError
};

class CVTImportListManager {
 public:
  CVTImportListManager() = default;

  // Replaces the list with a new one on the path: creates the file when missing and opens it;
  // a file beyond use is set aside and made anew. 0, or Create's non-zero result.
  int Open(const std::string& path);
  CVTImportList* GetList() { return list_.get(); }
  // Where a damaged list was set aside by the last Open (empty when it was not).
  const std::string& GetSetAsidePath() const { return setAside_; }

 private:
  std::unique_ptr<CVTImportList> list_;
  std::string setAside_;
};
