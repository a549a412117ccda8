// COperationLog: the daily operation log of one data storage.
//
// Every import run, the outcome of every imported file, every conversion after import and the
// main window's moves to the deleted data, restores and deletions are written one line each to
// "<log folder>/<database name>/import_YYYYMMDD.log" (local date when the log opens). A line is
// "YYYY/MM/DD hh:mm:ss  " then "L[code] : text" and the argument, ending in CR LF; the texts come
// from one fixed table keyed by the message code (some texts end in a blank, kept before the
// argument). A log that cannot be opened writes nothing, and a failed write is ignored: the log
// never stops an import. A line goes in whole or not at all (one append, a short one taken back,
// AppendFile.h), so a disk that fills mid-line never leaves a cut line for the next to continue;
// a log whose cut line cannot be taken back closes and writes nothing more, like one that
// could not be opened. The lines of one import group are held and appended together (BeginLines,
// EndLines): one write for the group instead of one a file, each line still whole and in order.
//
// Arguments are names from outside (file names, paths): their control characters are written
// escaped ("\x0D"), so one call is one line and no name can end a line or forge another. A
// storage's log folder is always one folder directly inside the log folder, whatever the
// storage is called.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/AppendFile.h"

namespace vt {

// Message levels and their letters: 0 "E", 1 "W", 2 "I".
enum LOG_LEVEL : int { LOG_LEVEL_ERROR = 0, LOG_LEVEL_WARNING = 1, LOG_LEVEL_INFO = 2 };

// The message codes of the table.
enum LOG_MESSAGE : int {
  LOG_IMPORT = 10301,
  LOG_IMPORTED_ALREADY = 10302,
  LOG_INVALID_FILE = 10303,
  LOG_CRC_ERROR = 10304,
  LOG_COPY_ERROR = 10305,
  LOG_OPEN_ERROR = 10306,
  LOG_EXCEPTION = 10307,
  LOG_INVALID_CHANNEL = 10308,
  LOG_UPDATE = 10309,
  LOG_DELETE = 10310,
  LOG_START_DELETE = 10311,
  LOG_FINISH_DELETE = 10312,
  LOG_START_MANUAL_IMPORT = 10313,
  LOG_START_AUTOMATIC_IMPORT = 10314,
  LOG_START_FILE_OPEN_IMPORT = 10315,
  LOG_FINISH_IMPORT = 10316,
  LOG_DISTURB_IMPORT = 10317,
  LOG_LIMIT_INDEX_FILE = 10318,
  LOG_LIMIT_INSTRUMENTS = 10319,
  LOG_DISK_FULL = 10320,
  LOG_SHARE_VIOLATION = 10321,
  LOG_IMPORT_ERROR = 10322,
  LOG_TRASH = 10323,
  LOG_REVERSE = 10324,
  LOG_CONVERT = 10326,
  LOG_CONVERT_ERROR = 10327,
  // A damaged import list was set aside and made anew (argument: where the old one went).
  LOG_IMPORT_LIST_RECREATED = 10328,
  // Why the conversion of the 10327 line right before failed, where the reason is the file's own
  // (argument: the reason's text).
  LOG_CONVERT_ERROR_REASON = 10329,
  // A move of chosen stored files ended early at the end of the session (argument: how many of
  // the chosen files it left as they were; each file it moved has its own line before).
  LOG_OPERATION_STOPPED = 10330,
  // A moved file's booking in the import list did not commit: it is kept and made by the next
  // session (argument: the stored file's path as the list books it). Never for a booking that could
  // not be kept (10336 tells that one lost).
  LOG_BOOKING_OWED = 10331,
  // A file deleted for good (its rows are gone) could not be deleted from the disk at once: it is
  // deleted at the storage's next opening or move (argument: the path it was stored under).
  LOG_DELETE_LEFT_ON_DISK = 10332,
  // Why the file or folder of the 10322 line right before could not be read, in the system's words
  // (argument: the text of the error the system gave).
  LOG_IMPORT_ERROR_REASON = 10333,
  // The session's import list could not be opened (argument: the list's path); the run books
  // nothing.
  LOG_IMPORT_LIST_NOT_OPEN = 10334,
  // Bookings an earlier session owed could not all be made (argument: the file that keeps them);
  // those not made stay owed.
  LOG_OWED_BOOKINGS_NOT_MADE = 10335,
  // Why the import list's failure of the 10334 or 10335 line right before happened, in words that
  // name the file in the way where one is (argument: the reason's text); also a moved file's
  // booking that could not even be kept for the next session, and is lost (argument: words that
  // name the stored file).
  LOG_IMPORT_LIST_REASON = 10336,
  // A move's intent in the storage folder named no move this program makes (a file written by
  // hand or by another program, a path through a link): it was set aside, not obeyed (argument:
  // where it went).
  LOG_MOVE_INTENT_SET_ASIDE = 10337,
};

}  // namespace vt

// The table row of a code: true with its level and text when the code is known.
bool LookUpLogMessage(int code, int* level, std::string* text);

class COperationLog {
 public:
  // Seconds since 1970 (UTC); the log's clock, replaceable by tests.
  using Clock = std::function<int64_t()>;

  COperationLog();
  ~COperationLog();
  COperationLog(const COperationLog&) = delete;
  COperationLog& operator=(const COperationLog&) = delete;

  // "<log folder>/<database name>/import": the file name is the prefix, "_", the date, ".log".
  void SetPrefix(const std::string& prefix) { prefix_ = prefix; }
  const std::string& GetPrefix() const { return prefix_; }
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // Opens or creates the file of today (local date) for appending; true on success.
  bool Open();
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  // The path of the file open now (empty while closed).
  const std::string& GetPath() const { return path_; }
  // The file Open would open now: the prefix's file of today by the log's clock.
  std::string PathOfToday() const { return FileNameFor(prefix_, clock_()); }
  // One line with an argument; false when nothing was written (closed, unknown code, failure:
  // then the file ends where it ended before, or the log is closed).
  bool WriteWithText(int code, const std::string& text);
  // One line without argument.
  bool Write(int code);
  // Holds the lines written from now on (the writes then say only whether the line was made: a
  // known code on an open log) until EndLines appends them in one write. When that write fails
  // (a disk that fills), each line is tried on its own, in order, so that the lines that fit are
  // in the file as they would have been one at a time. EndLines: false when a held line is not in
  // the file. Close ends the holding first.
  void BeginLines();
  bool EndLines();

  // The file name for a prefix and a moment: prefix + "_YYYYMMDD.log" of the local date.
  static std::string FileNameFor(const std::string& prefix, int64_t unixSeconds);
  // The folder of a storage's logs: the log folder itself for an empty name, else one folder
  // inside it named after the storage; "/", control characters and the names "." and ".." are
  // written as "%XX" so that the name never leads anywhere else.
  static std::string StorageFolderFor(const std::string& logFolder, const std::string& databaseName);
  // The prefix of a storage's log under the program's root: "<root>/Morvane/Vantrel/LOG/<database
  // name>/import", the storage's folder as StorageFolderFor makes it. That folder is its parent.
  static std::string ImportPrefixFor(const std::string& programRoot, const std::string& databaseName);
  // The text as written into a line: control characters as "\xHH" (C1 controls and the two
  // Unicode line separators as "\uHHHH"); everything else as it is.
  static std::string EscapeForLine(const std::string& text);

 private:
  bool WriteLine(int code, const std::string* argument);

  std::string prefix_;
  bool holding_ = false;
  std::string held_;                   // the held lines, one after the other
  std::vector<std::size_t> heldEnds_;  // where each held line ends in held_
  std::string path_;
  Clock clock_;
  vt::AppendFile file_;
};
