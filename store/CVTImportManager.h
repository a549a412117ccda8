// CVTImportManager: the import worker. One run (one thread start) imports, in one of three
// modes, the files of the configured folders (automatic), of one chosen folder or a list of
// chosen files (manual), or one opened file (file open). For every file it asks the import list
// what happened to that path before, decides whether to import it, imports it into the worker's
// own storage object, books the outcome in the list, writes it to the operation log and, for
// automatic imports of folders that ask for it, has the new file converted at once. Such a file is
// booked with its conversion marked pending, and the mark goes when the conversion has run: an
// automatic run first runs the conversions that a killed run left marked, each once.
//
// The worker depends on neither the conversion code nor the application: the owner gives it a
// converter, the folder table and a completion callback. The callback runs on the worker thread
// after the run's session has closed; it must only read the worker's results and post.
// The files of a run share commits (import groups, CVTDataStorage.h): a file is booked as imported
// and logged only once its group has committed, and the group ends before anything that must see
// its rows or that the list must tell in order: a file's other outcome, a restore, a conversion,
// the end of the run (a stop included). The bookings of successive groups share one commit of the
// list in turn, made once they have waited a second, before a conversion and at the end of the run:
// a booking lost with that commit (a kill, a power cut) leaves its file stored and unbooked, which
// the next run meets stored already and books then, as imported.
// A group that fails to commit (a flush, a folder's flush, the
// commit) fails the run: each of its files is told failed, nothing of it is booked, and the next
// run takes them again. A file that is still being written (changed in the
// last two seconds, or while it was imported) is not booked and is tried again at the next run.
// A file the reader refuses is booked with its stamp: a writer that holds no lock and pauses may
// leave it cut short for longer, and every automatic or manual run takes it again once any field
// of its stamp (size, times of change, device, inode) differs, and passes it over, untold, while
// none does; a file open reads it again and says why every time. Refusals share the bookings'
// commit.
// Each run tells its own outcome (added, failed, complete, whether its log holds every line), so
// nobody reads it back from the log. A folder that exists and cannot be listed ends the run as
// an error: a listing cut short never passes for a folder with fewer files. A full disk ends the
// run; a file that alone is larger than the free space fails alone (refused before any byte of it
// is copied), and the automatic runs pass it over, untold, while it stays as it was and still
// does not fit.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/FileSystem.h"
#include "store/AutoImportFolder.h"
#include "store/COperationLog.h"
#include "store/CVTImportList.h"
#include "store/CZThread.h"
#include "store/StoreClock.h"

class CVTDataStorage;

enum IMPORT_MODE : int {
  IMPORT_MODE_AUTOMATIC = 0,
  IMPORT_MODE_MANUAL = 1,
  IMPORT_MODE_FILE_OPEN = 2,
};

namespace vt {

// Output formats of a conversion after import.
enum IMPORT_CONVERT_FORMAT : int { IMPORT_CONVERT_WORKBOOK = 0, IMPORT_CONVERT_TEXT = 1 };

}  // namespace vt

// Converts one newly imported file: source path, destination folder (ending in '/'), format.
// Returns 0 on success with the paths of every file written in writtenPaths, in order; any other
// value is a failure, with in reason the line that names why when the reason is the file's own
// (nothing to write, a workbook limit), else empty.
using ImportConverter =
    std::function<int(const std::string& source, const std::string& destinationFolder, int format,
                      std::vector<std::string>& writtenPaths, std::string& reason)>;
// Called with the user data at the end of every run.
using ImportDoneCallback = void (*)(void* userData);
// How far a run is, told on the worker after each file it went through: the files done of all it
// has to go through.
using ImportProgress = std::function<void(int64_t done, int64_t total)>;

class CVTImportManager : public CZThread {
 public:
  CVTImportManager();
  // Stops a running run and waits for it, then closes the session.
  ~CVTImportManager() override;

  // Owner settings (made at start-up).
  void SetStorage(CVTDataStorage* storage) { storage_ = storage; }
  void SetBasePath(const std::string& basePath) { basePath_ = basePath; }
  void SetFolderTable(const vt::SAutoImportFolder* table) { folderTable_ = table; }
  void SetConverter(ImportConverter converter) { converter_ = std::move(converter); }
  // The clock of the test whether a file is still being written (the system clock if empty).
  void SetClock(StoreClock clock) { clock_ = std::move(clock); }
  void SetCallback(ImportDoneCallback callback, void* userData) {
    callback_ = callback;
    userData_ = userData;
  }
  // Told only where the count is known without a pass of its own: a list of files, and a folder
  // scanned without its sub-folders (its listing counts them). A scan that descends, or an
  // automatic run over several folders, would have to walk every folder first: it tells nothing.
  void SetProgress(ImportProgress progress) { progress_ = std::move(progress); }
  // A test's look-in on the worker at the run's points that may take long before any file: the
  // storage opened ("opened") and a folder's statuses read from the import list ("listed").
  void SetLookIn(std::function<void(const char* point)> lookIn) { lookIn_ = std::move(lookIn); }

  // Stop for a user's cancel: the file being imported is taken back at once (its rows and copy;
  // not booked, and taken again by a later run) rather than finished; the files the run stored
  // before it stay stored (their group is committed), and the run ends as Stop ends it. A folder's
  // listing looks at it too, and so does the run right after the storage's opening and after each
  // folder's statuses are read from the import list. Waits as Stop does.
  void Cancel();

  // Run parameters (set while the worker is idle).
  void SetMode(int mode) { mode_ = mode; }
  // A manual folder import: the folder and whether to descend into its sub-folders.
  void SetFolder(const std::string& folder, bool withSubfolders) {
    folderPath_ = folder;
    withSubfolders_ = withSubfolders;
  }
  // Empties the folder path and makes a list of n empty paths (none for n <= 0).
  void SetFileCount(int n);
  // Sets path i; ignored outside the list.
  void SetFile(int i, const std::string& path);

  // The run's results, read by the owner (in the completion callback, or once idle).
  // Starts a run and waits, asleep, for its end: for an owner with nothing else to do meanwhile
  // (the command line, benchmarks), which would otherwise wake again and again to look. The
  // owner's callback runs as ever. False when the run could not start.
  bool RunToEnd();

  int GetMode() const { return mode_; }
  int GetAddedCount() const { return addedCount_; }
  // Files (and folders) the run wrote an error line for: not stored, refused, stored already,
  // not converted, or a folder it could not list.
  int GetFailedCount() const { return failedCount_; }
  // Whether the run went through every file it was to look at (no stop, full disk, index limit
  // or folder it could not list ended it early).
  bool IsComplete() const { return complete_; }
  // Whether the run's log could not be opened or lacks a line it should hold: a failed run.
  bool LogFailed() const { return logFailed_; }
  // Whether the import list could not be opened or lacks an outcome the run booked: a failed run.
  bool ListFailed() const { return listFailed_; }
  // Why the session's import list failed as it opened (it could not be opened, or the bookings
  // an earlier session owed were not made), in words that name the file in the way where one is,
  // or, once a run has ended, why its bookings failed where something stands in the way of the
  // list's files; empty when it did not. The log holds the same.
  const std::string& GetListProblem() const { return listProblem_; }
  // What stands where the import list's own files go (a FIFO at its journal's name, say) that the
  // database engine refused, each told with what to do; empty when nothing does.
  std::vector<std::string> ListFilesInTheWay() const;
  // Whether a stop asked for while the session opened ended the making of the owed bookings,
  // leaving the rest owed.
  bool SettleStopped() const { return settleStopped_; }
  int GetLastResult() const { return lastResult_; }
  const std::string& GetCopyPath() const { return copyPath_; }
  // Why the last file the run looked at failed, in words a user can read beside the failure
  // message: the system's text of the error a call met ("Permission denied"; the commit of the
  // file's group among them: "No space left on device"), else what the
  // verdict found in the file ("The file is not a recording this program can read, or it is
  // damaged.") where the log books it in its own fixed words. Empty when the file did not fail,
  // or no reason beyond its result is known.
  const std::string& GetLastFailureReason() const { return lastFailureReason_; }

  // The run's context; the main window's batch operations open it too, with the worker stopped,
  // to reach the import list and the operation log. Opening it makes the bookings an earlier
  // session owed; stopWanted is asked between their commits, and a stop leaves the rest owed
  // (SettleStopped).
  void OpenSession(const std::function<bool()>& stopWanted = {});
  void CloseSession();
  CVTImportList* GetImportList() { return list_; }
  COperationLog* GetOperationLog() { return log_.get(); }
  // "<base>/Morvane/Vantrel/LOG/<database name>/import" of the open session
  // (COperationLog::ImportPrefixFor).
  const std::string& GetLogPrefix() const { return logPrefix_; }
  // The log file of the last session (the one it opened, or the one it could not open) and its
  // size when the session opened it: the session's lines follow that size. Kept once it closes.
  const std::string& GetLogPath() const { return logPath_; }
  uint64_t GetLogStart() const { return logStart_; }
  const std::string& GetImportListPath() const { return importListPath_; }

  // Whether a file name (without folder) names a recorder data file by its extension.
  static bool IsDataFileName(const std::string& name);

 protected:
  bool Begin() override;
  bool Step() override;  // RunImport
  void End() override;

 private:
  bool RunImport();
  // The run's first log line for its mode; false (nothing written) for an unknown mode.
  bool LogStart();
  // An automatic run's folder (an entry that IsScanned): scanned when it is a folder there, passed
  // over when nothing is there; true: complete; false: stopped early.
  bool ScanConfiguredFolder(const vt::SAutoImportFolder& entry);
  // True: complete; false: stopped early.
  bool ScanFolder(const std::string& folder, bool withSubfolders, int convertMode);
  // A folder that cannot be examined or listed, with the system's error (errno) of the failure.
  void TellFolderFailed(const std::string& folder, int error);
  // The reason line after a failure's 10322 line (nothing when error is 0); the error is the
  // file's failure reason too.
  void LogReason(int error);
  bool ImportFileList();
  // Runs the conversions that earlier runs marked and did not finish (killed midway); false when a
  // stop request came first.
  bool RunPendingConversions();
  // True only for a new file of an automatic run (asks for its conversion). conversion: the one the
  // file's folder asks for, marked pending with its booking as imported (nullptr: none).
  // listedHere: the list's statuses of the folder being scanned, read at once (nullptr: the path's
  // status is read now).
  bool ImportOneFile(const std::string& path, std::string& copyPath, const vt::SPendingConversion* conversion,
                     const std::unordered_map<std::string, int>* listedHere = nullptr);
  // Ends the open import group: its files booked and logged once it has committed, each told failed
  // when it has not (which stops the run). True when it committed (or none was open).
  bool EndImportGroup();
  // Commits the run's open bookings in the import list (none open: nothing to do); a commit that
  // fails fails the run's list. EndBookingsWhenDue: only once they have waited long enough.
  void EndBookings();
  void EndBookingsWhenDue();
  // Whether the storage holds the copy that the list books for path (true when it cannot tell).
  bool HoldsListedCopy(const std::string& path);
  void BookStatus(int listed, const std::string& path, const std::string& copyPath, int status,
                  const vt::SPendingConversion* conversion);
  // Books a refusal of the reader with the file's stamp from before the read.
  void BookRefusal(int listed, const std::string& path, int status, const vt::FileStamp& before);
  // Whether a file passed over before is passed over again, untold: one the reader refused (the
  // list keeps its stamp) or, in the automatic runs, one larger than the free space (this worker
  // keeps its stamp), while every field of its stamp is as it was then (and, larger than the free
  // space, it still does not fit). A refusal whose whole stamp is not known is taken again.
  bool PassOverAgain(int listed, const std::string& path);
  void ConvertImportedFile(const std::string& folder, const std::string& path, int convertMode);
  bool ShouldStop() const;
  // Whether a file of that stamp changed so recently that it may still be being written.
  bool IsBeingWritten(const vt::FileStamp& stamp) const;
  void Log(int code, const std::string* argument = nullptr);

  // Owner settings.
  CVTDataStorage* storage_ = nullptr;
  std::string basePath_;
  const vt::SAutoImportFolder* folderTable_ = nullptr;
  ImportConverter converter_;
  StoreClock clock_;
  ImportDoneCallback callback_ = nullptr;
  void* userData_ = nullptr;
  ImportProgress progress_;
  std::function<void(const char* point)> lookIn_;
  bool ranImport_ = false;  // the run reached its first step (a stop may come before it)

  // Run parameters.
  int mode_ = IMPORT_MODE_AUTOMATIC;
  std::string folderPath_;
  bool withSubfolders_ = false;
  std::vector<std::string> files_;

  // Session and results.
  std::unique_ptr<CVTImportListManager> listManager_;
  CVTImportList* list_ = nullptr;
  std::unique_ptr<COperationLog> log_;
  std::string importListPath_;
  std::string logPrefix_;
  std::string logPath_;
  uint64_t logStart_ = 0;
  std::string storageFolder_;
  int addedCount_ = 0;
  int failedCount_ = 0;
  bool complete_ = false;
  bool logFailed_ = false;
  bool listFailed_ = false;
  std::string listProblem_;  // GetListProblem
  bool settleStopped_ = false;
  int bookedCount_ = 0;
  int lastResult_ = -1;
  std::string lastFailureReason_;  // GetLastFailureReason
  // Whether the last file's STORE_DISK_FULL was its own (larger than the free space), which does
  // not end the run; and the files that did so in the automatic runs, as they were then.
  bool lastDidNotFit_ = false;
  std::unordered_map<std::string, vt::FileStamp> didNotFit_;
  bool instrumentLimit_ = false;
  std::string copyPath_;
  // The files the open import group holds, booked once it commits; whether a group failed.
  struct PendingImport {
    int listed = IMPORT_STATUS_NONE;
    std::string path;
    std::string copyPath;
    bool converts = false;
    vt::SPendingConversion conversion;
  };
  std::vector<PendingImport> pending_;
  bool groupFailed_ = false;
  // Whether the list's bookings are open (CVTImportList::BeginBookings), and since when.
  bool bookingsOpen_ = false;
  std::chrono::steady_clock::time_point bookingsBegun_;
  // Device and inode of every folder the run scanned.
  std::set<std::pair<uint64_t, uint64_t>> scannedFolders_;
  // A folder of the run could not be examined or listed: the run went on with the others and
  // ends failed.
  bool folderFailed_ = false;
  // Whether the run's scan is of one folder alone, whose files are counted by its listing.
  bool scanCounted_ = false;
};
