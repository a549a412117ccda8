// The import worker (see CVTImportManager.h).
#include "store/CVTImportManager.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/RegularFile.h"
#include "platform/base/Text.h"
#include "platform/base/TimeEngine.h"
#include "store/CVTDataStorage.h"
#include "store/DataFileVfs.h"
#include "store/FolderHelpers.h"
#include "store/StoreResult.h"
#include "store/StoredFileMoves.h"

namespace {

bool EndsWith(const std::string& text, char c) { return !text.empty() && text.back() == c; }

std::string WithSeparator(const std::string& folder) { return EndsWith(folder, '/') ? folder : folder + "/"; }

// Failed imports with a log line of their own, and the status of those a run books for good:
// only a verdict on the file's contents is (CVTDataStorage::IsContentVerdict), or on the name
// (no file at all: a FIFO, a device). A copy or a read that failed, or a reader that gave up, is
// logged and tried again by the next run, as after a full disk.
//
// The log names a verdict in its own fixed words ("IMPORT ERROR [OPEN ERROR]"), which mean nothing
// to a user who chose the file; the words a user reads below a failure box say what is wrong with
// the file instead.
struct SFailureBooking {
  int result;
  int status;
  int code;
  const char* words;
};

constexpr SFailureBooking kFailureBookings[] = {
    {STORE_CRC_ERROR, IMPORT_STATUS_CRC_ERROR, vt::LOG_CRC_ERROR,
     "The recording is damaged: a check sum of its data does not match."},
    {STORE_COPY_ERROR, IMPORT_STATUS_COPY_ERROR, vt::LOG_COPY_ERROR,
     "The file could not be copied into the storage."},
    {STORE_UNSUPPORTED_FILE, IMPORT_STATUS_OPEN_ERROR, vt::LOG_OPEN_ERROR,
     "The file is not a recording this program can read, or it is damaged."},
    {STORE_EXCEPTION, IMPORT_STATUS_EXCEPTION, vt::LOG_EXCEPTION, "The recording could not be read."},
    {STORE_INVALID_FILE, IMPORT_STATUS_INVALID_FILE, vt::LOG_INVALID_FILE,
     "The recording is damaged: a part of it is missing or cannot be read."},
    {STORE_INVALID_CHANNEL, IMPORT_STATUS_INVALID_CHANNEL, vt::LOG_INVALID_CHANNEL,
     "The recording is damaged: a channel it names is missing."},
};

// A name that leads to no regular file (a pipe, a socket, a device), told as no copy error: the
// copy was never tried.
constexpr const char* kNoRegularFileWords = "This is not a regular file: a pipe, a socket or a device.";
// Another program holds the file locked while it writes it.
constexpr const char* kLockedFileWords = "Another program has the file locked.";
// After a refusal of the file's content: a writer that holds no lock may have been writing it.
const std::string kMayBeUnfinishedWords = "The file may not be whole yet: it is taken again when it changes.";

// How long the list's bookings may wait for their commit: a commit a second instead of one a
// group, and another process that writes the list waits far less than its busy time-out.
constexpr auto kBookingsWait = std::chrono::seconds(1);

// Statuses of the reader's refusals (a verdict on the content); 8 only in lists of older runs.
bool IsReaderRefusal(int listed) {
  switch (listed) {
    case IMPORT_STATUS_INVALID_FILE:
    case IMPORT_STATUS_CRC_ERROR:
    case IMPORT_STATUS_OPEN_ERROR:
    case IMPORT_STATUS_EXCEPTION:
    case IMPORT_STATUS_INVALID_CHANNEL:
      return true;
    default:
      return false;
  }
}

const SFailureBooking* FailureBookingOf(int result) {
  for (const SFailureBooking& b : kFailureBookings)
    if (b.result == result) return &b;
  return nullptr;
}

// The end of a run that RunToEnd waits for, told by the run's callback after the owner's own.
struct SRunEnd {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  ImportDoneCallback callback = nullptr;
  void* userData = nullptr;
};

void TellRunEnd(void* data) {
  auto* end = static_cast<SRunEnd*>(data);
  if (end->callback) end->callback(end->userData);
  // Told under the lock: the waiter cannot return (and end go away) before this has let go.
  std::lock_guard<std::mutex> lock(end->mutex);
  end->done = true;
  end->ended.notify_one();
}

// Why a settle of the owed bookings kept in owed failed, in words for the log and a message, with
// the system's error behind it where one is known (0: none); storageOpen: whether the session's
// storage opened, which a booking the storage could not be asked about needs.
std::string OwedSettleReason(CVTImportList::OwedSettle settle, const std::string& owed, int error,
                             bool storageOpen) {
  const std::string why = error != 0 ? std::string(": ") + std::strerror(error) : std::string();
  switch (settle) {
    case CVTImportList::OwedSettle::NotAFile:
      return vt::InTheWayText(owed, vt::FileKindAt(owed));
    case CVTImportList::OwedSettle::Unreadable:
      return "the file cannot be read" + why;
    case CVTImportList::OwedSettle::NotLocked:
      if (error == EWOULDBLOCK) return vt::OwedFileHeldText(owed) + "; they stay owed";
      return "the file cannot be locked" + why;
    case CVTImportList::OwedSettle::ListFailed:
      if (error == EBUSY) return "the import list did not take them: another process holds it busy";
      return "the import list did not take them" + why;
    case CVTImportList::OwedSettle::NotForgotten:
      return "they were made, but the file cannot be removed" + why;
    case CVTImportList::OwedSettle::Unanswered:
      return storageOpen ? "the storage cannot tell whether it holds a recording they book; they stay owed"
                         : "the storage did not open, and only it can tell whether it holds the recordings "
                           "they book; they stay owed";
    case CVTImportList::OwedSettle::Settled:
    case CVTImportList::OwedSettle::Stopped:
    case CVTImportList::OwedSettle::Overtaken:
      break;
  }
  return {};
}

}  // namespace

CVTImportManager::CVTImportManager() = default;

CVTImportManager::~CVTImportManager() {
  Stop();
  CloseSession();
}

void CVTImportManager::SetFileCount(int n) {
  folderPath_.clear();
  files_.clear();
  if (n > 0) files_.assign(std::size_t(n), std::string());
}

void CVTImportManager::SetFile(int i, const std::string& path) {
  if (i < 0 || std::size_t(i) >= files_.size()) return;
  files_[std::size_t(i)] = path;
}

bool CVTImportManager::IsDataFileName(const std::string& name) {
  std::string upper = name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  // The extension may stand anywhere in the name ("X.DAE.BAKE"); the name must end in its last
  // letter. The reader decides about the contents.
  static constexpr const char* kExtensions[] = {".DAE", ".DAD", ".DEV", ".DDS"};
  for (const char* ext : kExtensions) {
    if (upper.find(ext) != std::string::npos && upper.back() == ext[3]) return true;
  }
  return false;
}

void CVTImportManager::OpenSession(const std::function<bool()>& stopWanted) {
  assert(storage_ != nullptr);
  // An index this program cannot write into (another schema version, damaged) stays closed:
  // every file of the run then reports the storage not open and nothing is booked into it.
  int opened = storage_->Open();
  if (opened != STORE_OK && opened != STORE_STORAGE_OPEN) storage_->Close();
  std::string databaseName;
  if (storage_->IsOpen()) storage_->GetDatabaseName(databaseName);
  storageFolder_ = storage_->GetFolder();

  importListPath_ = vt::JoinPath(storageFolder_, kImportListFileName);
  logPrefix_ = COperationLog::ImportPrefixFor(basePath_, databaseName);

  // The list's failures of this opening and the intents the storage's opening set aside, told in
  // the log once it is open.
  std::vector<std::pair<int, std::string>> listLines;
  for (const std::string& aside : storage_->TakeIntentsSetAside())
    listLines.emplace_back(vt::LOG_MOVE_INTENT_SET_ASIDE, aside);
  if (!listManager_) {
    listProblem_.clear();
    settleStopped_ = false;
    listManager_ = std::make_unique<CVTImportListManager>();
    listFailed_ = listManager_->Open(importListPath_) != 0;
    list_ = listManager_->GetList();
    if (!list_ || !list_->IsOpen()) {
      // Nothing can be booked: the run fails, and says why where it knows.
      listFailed_ = true;
      listLines.emplace_back(vt::LOG_IMPORT_LIST_NOT_OPEN, importListPath_);
      listProblem_ = "the import list " + importListPath_ + " cannot be opened";
      for (const std::string& why : ListFilesInTheWay()) {
        listLines.emplace_back(vt::LOG_IMPORT_LIST_REASON, why);
        listProblem_ += ": " + why;
      }
    } else {
      // Bookings of moves that an earlier session could not make come before any of this one's;
      // one the storage's state contradicts now was overtaken by a later move, and goes unmade, and
      // one the storage cannot be asked about (it did not open, a read failed) stays owed.
      const auto holds = [this](const std::string& copyPath) -> std::optional<bool> {
        bool held = false;
        if (storage_->HoldsStoredFile(copyPath, &held) != STORE_OK) return std::nullopt;
        return held;
      };
      const CVTImportList::OwedSettle settle = list_->SettleOwedBookings(holds, stopWanted);
      settleStopped_ = settle == CVTImportList::OwedSettle::Stopped;
      // A settle that another session's settle overtook leaves the bookings to that one.
      if (settle != CVTImportList::OwedSettle::Settled && settle != CVTImportList::OwedSettle::Overtaken &&
          !settleStopped_) {
        listFailed_ = true;
        const std::string owed = CVTImportList::OwedPathOf(importListPath_);
        const std::string why =
            OwedSettleReason(settle, owed, list_->OwedSettleSystemError(), storage_->IsOpen());
        listLines.emplace_back(vt::LOG_OWED_BOOKINGS_NOT_MADE, owed);
        listLines.emplace_back(vt::LOG_IMPORT_LIST_REASON, why);
        listProblem_ = "the bookings owed in " + owed + " were not made: " + why;
      }
    }
  }
  if (!log_) {
    log_ = std::make_unique<COperationLog>();
    log_->SetPrefix(logPrefix_);
    CreateFolderTree(std::string(vt::ParentPath(logPrefix_)));
    logFailed_ = !log_->Open();
    logPath_ = logFailed_ ? log_->PathOfToday() : log_->GetPath();
    logStart_ = 0;
    vt::GetFileSize(logPath_, logStart_);
    if (!listManager_->GetSetAsidePath().empty()) {
      Log(vt::LOG_IMPORT_LIST_RECREATED, &listManager_->GetSetAsidePath());
    }
  }
  for (const auto& [code, argument] : listLines) Log(code, &argument);
  addedCount_ = 0;
  failedCount_ = 0;
  complete_ = false;
  bookedCount_ = 0;
  instrumentLimit_ = false;
  pending_.clear();
  groupFailed_ = false;
  // A run that meets no file must not report what an earlier run met: neither its result nor its
  // stored copy nor why it failed.
  lastResult_ = -1;
  copyPath_.clear();
  lastFailureReason_.clear();
}

void CVTImportManager::CloseSession() {
  EndBookings();
  if (storage_) storage_->Close();
  if (log_) log_->Close();
  list_ = nullptr;
  listManager_.reset();
  log_.reset();
  files_.clear();
}

bool CVTImportManager::RunToEnd() {
  SRunEnd end;
  end.callback = callback_;
  end.userData = userData_;
  callback_ = &TellRunEnd;
  userData_ = &end;
  const bool started = Start();
  if (started) {
    std::unique_lock<std::mutex> lock(end.mutex);
    end.ended.wait(lock, [&end] { return end.done; });
  }
  // The callback is End's last act; the worker is idle right after it.
  while (!IsIdle()) std::this_thread::yield();
  callback_ = end.callback;
  userData_ = end.userData;
  return started;
}

bool CVTImportManager::Begin() {
  OpenSession([this] { return IsStopRequested(); });
  ranImport_ = false;
  if (lookIn_) lookIn_("opened");
  // The storage's opening may take long (a slow disk, an interrupted rebuild finished first): a
  // cancel asked meanwhile keeps the worker from its first step, and End says the run was stopped.
  return true;
}

bool CVTImportManager::Step() { return RunImport(); }

std::vector<std::string> CVTImportManager::ListFilesInTheWay() const {
  // The list's own files that the engine refused (a FIFO at its journal's name, say).
  std::vector<std::string> told;
  for (const vtstore::SRefusedDatabaseFile& refused : vtstore::RefusedDatabaseFiles()) {
    if (refused.path != importListPath_ && !refused.path.starts_with(importListPath_ + "-")) continue;
    if (vt::FileKindAt(refused.path) != refused.kind) continue;  // gone since
    told.push_back(vt::InTheWayText(refused.path, refused.kind));
  }
  return told;
}

void CVTImportManager::End() {
  if (!ranImport_ && IsStopRequested() && LogStart()) Log(vt::LOG_DISTURB_IMPORT);
  // Nothing is left to flush here: each import's copy, folder and commit, and each booking, are on
  // disk before the next step counts on them, and a failed flush fails its own file.
  EndBookings();
  // Bookings that failed in the run with the list open (something put where its journal goes
  // meanwhile) are told with what stands in the way, as a list that could not open is.
  if (listFailed_ && listProblem_.empty() && list_ && list_->IsOpen()) {
    for (const std::string& why : ListFilesInTheWay()) {
      if (listProblem_.empty())
        listProblem_ = "the import list " + importListPath_ + " could not book this run";
      Log(vt::LOG_IMPORT_LIST_REASON, &why);
      listProblem_ += ": " + why;
    }
  }
  CloseSession();
  if (callback_) callback_(userData_);
}

void CVTImportManager::Log(int code, const std::string* argument) {
  if (!log_) {
    logFailed_ = true;
    return;
  }
  bool written;
  if (!argument) {
    written = log_->Write(code);
  } else if (std::string mended;
             !vt::IsValidUtf8(*argument) && vt::CodePageToUtf8(*argument, 65001, mended)) {
    // The log is UTF-8 text: a path that is not shows its bytes replaced, as the index names it.
    written = log_->WriteWithText(code, mended);
  } else {
    written = log_->WriteWithText(code, *argument);
  }
  // A run whose log lacks a line is a failed run, whatever it imported.
  if (!written) logFailed_ = true;
}

void CVTImportManager::Cancel() {
  if (storage_ && !IsIdle()) storage_->SetCancelRequest(true);
  Stop();
  if (storage_) storage_->SetCancelRequest(false);
}

bool CVTImportManager::ShouldStop() const {
  // A file that alone cannot fit fails alone: the disk is not full for the files after it.
  return IsStopRequested() || groupFailed_ || lastResult_ == STORE_INDEX_FILE_LIMIT ||
         (lastResult_ == STORE_DISK_FULL && !lastDidNotFit_);
}

bool CVTImportManager::LogStart() {
  switch (mode_) {
    case IMPORT_MODE_AUTOMATIC:
      Log(vt::LOG_START_AUTOMATIC_IMPORT);
      return true;
    case IMPORT_MODE_MANUAL:
      Log(vt::LOG_START_MANUAL_IMPORT);
      return true;
    case IMPORT_MODE_FILE_OPEN:
      Log(vt::LOG_START_FILE_OPEN_IMPORT);
      return true;
    default:
      return false;
  }
}

bool CVTImportManager::RunImport() {
  ranImport_ = true;
  LogStart();
  bool complete = false;
  scannedFolders_.clear();
  folderFailed_ = false;
  scanCounted_ = mode_ == IMPORT_MODE_MANUAL && !folderPath_.empty() && !withSubfolders_;
  switch (mode_) {
    case IMPORT_MODE_AUTOMATIC:
      if (!RunPendingConversions()) break;
      if (folderTable_) {
        for (int i = 0; i < AUTO_IMPORT_FOLDER_COUNT; ++i) {
          const vt::SAutoImportFolder& entry = folderTable_[i];
          if (!entry.IsScanned()) continue;
          complete = ScanConfiguredFolder(entry);
          if (!complete) break;
        }
      }
      break;
    case IMPORT_MODE_MANUAL:
      complete = !folderPath_.empty() ? ScanFolder(folderPath_, withSubfolders_, vt::AUTO_IMPORT_CONVERT_NONE)
                                      : ImportFileList();
      break;
    case IMPORT_MODE_FILE_OPEN:
      complete = ImportFileList();
      break;
    default:
      break;
  }
  // The last group commits whatever ended the run (its end, a stop, a full disk): what it imported
  // stays imported, and the run's bookings commit before its last line.
  if (!EndImportGroup() || folderFailed_) complete = false;
  EndBookings();
  complete_ = complete;
  Log(complete ? vt::LOG_FINISH_IMPORT : vt::LOG_DISTURB_IMPORT);
  if (instrumentLimit_) lastResult_ = STORE_INSTRUMENT_LIMIT;
  // A folder that could not be read is the run's failure even when a later file went in.
  else if (folderFailed_ && (lastResult_ == STORE_OK || lastResult_ == -1))
    lastResult_ = STORE_FAILED;
  return false;
}

bool CVTImportManager::ScanConfiguredFolder(const vt::SAutoImportFolder& entry) {
  assert(entry.IsScanned());
  switch (vt::FolderExistence(entry.folderPath)) {
    case vt::Existence::Present:
      return ScanFolder(entry.folderPath, entry.withSubfolders, entry.convertMode);
    case vt::Existence::Absent:
      return true;  // not there now (a drive not mounted, a file of that name): nothing to import
    case vt::Existence::Error:
      break;
  }
  TellFolderFailed(entry.folderPath, errno);
  return !ShouldStop();
}

void CVTImportManager::TellFolderFailed(const std::string& folder, int error) {
  // A folder that cannot be examined or listed (whole) may hold files: said after the files before
  // it, and the run ends failed, so that no file of it is taken for imported. The run goes on with
  // the other folders: one folder a user cannot read keeps no good file elsewhere out.
  EndImportGroup();
  lastResult_ = STORE_FAILED;
  folderFailed_ = true;
  ++failedCount_;
  Log(vt::LOG_IMPORT_ERROR, &folder);
  LogReason(error);
}

void CVTImportManager::LogReason(int error) {
  // Right after its 10322 line, which stays as it always was, ending in the path.
  if (error == 0) return;
  lastFailureReason_ = storage_ ? storage_->SystemErrorWords(error) : std::string(std::strerror(error));
  Log(vt::LOG_IMPORT_ERROR_REASON, &lastFailureReason_);
}

bool CVTImportManager::ScanFolder(const std::string& folder, bool withSubfolders, int convertMode) {
  const std::string base = WithSeparator(folder);
  // A folder reached a second time (a link back up, two links to one folder) is not scanned
  // again: the scan ends, and no file is met twice in a run.
  vt::FileStamp identity;
  if (vt::GetFileStamp(base, identity) && !scannedFolders_.insert({identity.device, identity.inode}).second)
    return true;
  std::vector<vt::FolderEntry> entries;
  if (!vt::ListFolder(base, entries, [this] { return !IsStopRequested(); })) {
    // The listing's reason is kept before the look below may set another.
    const int error = errno;
    if (error == ECANCELED && IsStopRequested()) return false;  // stopped, not failed
    if (vt::PathExistence(base) == vt::Existence::Absent)
      return true;  // a missing folder has nothing to import
    TellFolderFailed(folder, error);
    return !ShouldStop();
  }
  std::string copyPath;  // a scan's own, the worker's copy path stays that of a file list
  // The folder's rows are read once instead of a read of the list for every file: each path is met
  // once a scan, and only its own file's outcome changes its row.
  std::unordered_map<std::string, int> listedHere;
  const bool listKnown = list_ && list_->GetStatusesUnder(base, listedHere);
  if (lookIn_) lookIn_("listed");
  // A long list takes a while to read: a cancel asked meanwhile stops the scan before its first
  // file, and what the run stored before stays stored.
  if (IsStopRequested()) return false;
  int64_t filesTotal = 0, filesDone = 0;
  if (scanCounted_ && progress_)
    filesTotal = std::count_if(entries.begin(), entries.end(), [](const vt::FolderEntry& e) {
      return !e.isFolder && IsDataFileName(e.name);
    });
  // After each file, whatever became of it.
  auto fileDone = [&] {
    if (filesTotal > 0) progress_(++filesDone, filesTotal);
  };
  for (const vt::FolderEntry& entry : entries) {
    const std::string path = base + entry.name;
    if (entry.isFolder && !withSubfolders) continue;
    if (!entry.isFolder && !IsDataFileName(entry.name)) continue;
    // Longer than the system takes (with the separator a folder's scan adds): said, not skipped
    // in silence.
    if (path.size() + (entry.isFolder ? 1 : 0) >= vt::kMaxSystemPath) {
      EndImportGroup();
      ++failedCount_;
      Log(vt::LOG_IMPORT_ERROR, &path);
      LogReason(ENAMETOOLONG);
      if (!entry.isFolder) fileDone();
      continue;
    }
    if (entry.isFolder) {
      if (!ScanFolder(path, withSubfolders, convertMode) || ShouldStop()) return false;
      continue;
    }
    // A new file to convert is booked with its conversion marked pending, so that a kill during the
    // conversion leaves it for the next run; the mark goes once the conversion has run.
    const bool converts = convertMode != vt::AUTO_IMPORT_CONVERT_NONE;
    vt::SPendingConversion conversion;
    if (converts) conversion = {path, base, convertMode};
    const bool isNew =
        ImportOneFile(path, copyPath, converts ? &conversion : nullptr, listKnown ? &listedHere : nullptr);
    fileDone();
    if (ShouldStop()) return false;  // a marked conversion is the next run's
    if (isNew && converts) {
      // The booking and its mark are on disk before the conversion, which may take long: the
      // list is not held meanwhile.
      EndBookings();
      ConvertImportedFile(base, path, convertMode);
      // A new path had no mark before its booking: when the booking made none, nothing goes.
      if (list_) list_->EndPendingConversion(path);
      if (ShouldStop()) return false;
    }
  }
  return true;
}

bool CVTImportManager::IsBeingWritten(const vt::FileStamp& stamp) const {
  // Another program may still be copying the file in, without a lock we could see: a file
  // changed within the last two seconds is left for the next run.
  constexpr int64_t kSettleTicks = 2 * vt::kTicksPerSecond;
  const int64_t modified = stamp.modifiedNs / 100 + vt::kEpochDifferenceTicks;
  const int64_t age = (clock_ ? clock_() : CurrentTickTime()).ticks - modified;
  return age >= 0 && age < kSettleTicks;
}

bool CVTImportManager::ImportFileList() {
  const int64_t total = int64_t(files_.size());
  int64_t done = 0;
  for (const std::string& path : files_) {
    ImportOneFile(path, copyPath_, nullptr);
    if (progress_) progress_(++done, total);
    if (ShouldStop()) return false;
  }
  return true;
}

bool CVTImportManager::RunPendingConversions() {
  if (!list_ || !converter_) return true;
  for (const vt::SPendingConversion& pending : list_->GetPendingConversions()) {
    if (ShouldStop()) return false;
    ConvertImportedFile(pending.folder, pending.path, pending.convertMode);
    list_->EndPendingConversion(pending.path);
  }
  return !ShouldStop();
}

void CVTImportManager::BookStatus(int listed, const std::string& path, const std::string& copyPath,
                                  int status, const vt::SPendingConversion* conversion) {
  if (!list_) {
    listFailed_ = true;
    return;
  }
  if (status == IMPORT_STATUS_IMPORTED && mode_ == IMPORT_MODE_AUTOMATIC && converter_ && conversion &&
      list_->BookImportedPendingConversion(listed == IMPORT_STATUS_NONE, path, copyPath, conversion->folder,
                                           conversion->convertMode)) {
    ++bookedCount_;
    return;
  }
  // Unmarked (a list without the table of marks): the conversion follows at once all the same.
  const bool booked = listed == IMPORT_STATUS_NONE ? list_->InsertFile(path, copyPath, status)
                                                   : list_->UpdateFile(path, copyPath, status);
  // A booking that failed leaves the path to be met again (an import stored already is then booked
  // as imported): the run says it failed.
  if (!booked) listFailed_ = true;
  ++bookedCount_;
}

void CVTImportManager::BookRefusal(int listed, const std::string& path, int status,
                                   const vt::FileStamp& before) {
  // Refusals join the run's open bookings, as the groups' files do, and share their commit: a
  // folder of many refused files pays one durable commit a second, not one a file. A refusal lost
  // with that commit leaves its file to be read and refused again.
  if (list_ && !bookingsOpen_ && list_->BeginBookings()) {
    bookingsOpen_ = true;
    bookingsBegun_ = std::chrono::steady_clock::now();
  }
  if (!list_ || !list_->BookRefusal(listed == IMPORT_STATUS_NONE, path, status, before)) listFailed_ = true;
  ++bookedCount_;
}

bool CVTImportManager::PassOverAgain(int listed, const std::string& path) {
  // The latest of the two verdicts counts: a refused file that changed and then did not fit is kept
  // as it did not fit.
  std::optional<vt::FileStamp> kept;
  bool didNotFit = false;
  if (mode_ == IMPORT_MODE_AUTOMATIC) {
    if (auto known = didNotFit_.find(path); known != didNotFit_.end()) {
      kept = known->second;
      didNotFit = true;
    }
  }
  if (!didNotFit) {
    if (!IsReaderRefusal(listed) || !list_) return false;
    // A refusal booked without its whole stamp (by a list of an older run) is taken again once:
    // the refusal that follows books one.
    kept = list_->GetRefusedStamp(path);
    if (!kept) return false;
  }
  vt::FileStamp now;
  if (!vt::GetFileStamp(path, now)) return true;  // nothing there to look at again
  // Any field that differs: a copy made again whole that kept the file's time has a new change
  // time (and maybe a new inode) alone.
  if (now != *kept) {
    if (didNotFit) didNotFit_.erase(path);
    return false;
  }
  // A file that did not fit is looked at again once the disk has room for it.
  return !didNotFit || !storage_->FitsOnDisk(now.size);
}

bool CVTImportManager::EndImportGroup() {
  if (!storage_->IsImportGroupOpen()) return true;
  const bool committed = storage_->EndImportGroup() == STORE_OK;
  std::vector<PendingImport> pending = std::move(pending_);
  pending_.clear();
  // The group's bookings join the run's open ones, committed after the index's commit of their
  // files: a booking never outlives the row that lists its file. Bookings that did not commit
  // leave their files to be met again (stored already, and then booked): the run says its list
  // failed. Without open bookings (they could not begin) each booking is a commit of its own.
  if (committed && !pending.empty() && list_ && !bookingsOpen_ && list_->BeginBookings()) {
    bookingsOpen_ = true;
    bookingsBegun_ = std::chrono::steady_clock::now();
  }
  // The group's lines go to the log in one write, before its bookings commit: a kill between the
  // two leaves the files logged and unbooked, which the next run books (and logs) again, never
  // booked and not logged.
  if (log_) log_->BeginLines();
  for (const PendingImport& file : pending) {
    if (committed) {
      BookStatus(file.listed, file.path, file.copyPath, IMPORT_STATUS_IMPORTED,
                 file.converts ? &file.conversion : nullptr);
      Log(vt::LOG_IMPORT, &file.path);
      ++addedCount_;
      continue;
    }
    // Told as a failed commit is: the file is not stored, and the next run takes it again; why,
    // where the failed step's error is known.
    ++failedCount_;
    Log(vt::LOG_IMPORT_ERROR, &file.path);
    LogReason(storage_->LastGroupSystemError());
    if (copyPath_ == file.copyPath) copyPath_.clear();
  }
  if (log_ && !log_->EndLines()) logFailed_ = true;
  EndBookingsWhenDue();
  if (!committed) {
    // A disk that cannot flush or commit now will not for the next file: the run ends, failed,
    // and says why where the failed step's error is known.
    lastResult_ = STORE_FAILED;
    groupFailed_ = true;
    if (const int error = storage_->LastGroupSystemError(); error != 0)
      lastFailureReason_ = storage_->SystemErrorWords(error);
  }
  return committed;
}

void CVTImportManager::EndBookings() {
  if (!bookingsOpen_) return;
  bookingsOpen_ = false;
  if (!list_ || !list_->EndBookings()) listFailed_ = true;
}

void CVTImportManager::EndBookingsWhenDue() {
  if (bookingsOpen_ && std::chrono::steady_clock::now() - bookingsBegun_ >= kBookingsWait) EndBookings();
}

bool CVTImportManager::ImportOneFile(const std::string& path, std::string& copyPath,
                                     const vt::SPendingConversion* conversion,
                                     const std::unordered_map<std::string, int>* listedHere) {
  // A group that has waited long enough (or holds enough) commits before the next file, also when
  // the run only passes listed files.
  if (storage_->IsImportGroupDue()) EndImportGroup();
  // Bookings that have waited long enough commit also while no group is open (a scan of files
  // listed already): the list is never held for long.
  EndBookingsWhenDue();
  lastResult_ = -1;
  lastFailureReason_.clear();
  lastDidNotFit_ = false;
  const int addedBefore = addedCount_;
  int listed = IMPORT_STATUS_NONE;
  if (listedHere) {
    if (auto row = listedHere->find(path); row != listedHere->end()) listed = row->second;
  } else if (list_) {
    listed = list_->GetStatus(path);
  }
  // A file the reader refused may have been made whole since (a writer went on, or it was copied
  // again): it counts as new to the storage (its folder's conversion follows its import). The
  // automatic and manual runs pass it over, untold, while it stands as it was refused; a file
  // open, which a user asked for, reads it again and says why it is refused every time.
  const bool retaken = IsReaderRefusal(listed);
  bool attempt = false;
  switch (mode_) {
    case IMPORT_MODE_AUTOMATIC:
      attempt = listed == IMPORT_STATUS_NONE || retaken;
      break;
    case IMPORT_MODE_MANUAL:
      attempt = listed == IMPORT_STATUS_NONE || listed == IMPORT_STATUS_DELETED ||
                listed == IMPORT_STATUS_IN_TRASH ||
                (listed == IMPORT_STATUS_IMPORTED && !HoldsListedCopy(path)) || retaken;
      break;
    case IMPORT_MODE_FILE_OPEN:
      attempt = listed == IMPORT_STATUS_NONE || listed == IMPORT_STATUS_IMPORTED ||
                listed == IMPORT_STATUS_DELETED || listed == IMPORT_STATUS_IMPORTED_ALREADY ||
                listed == IMPORT_STATUS_IN_TRASH || retaken;
      break;
    default:
      break;
  }
  if (!attempt) return false;
  if (mode_ != IMPORT_MODE_FILE_OPEN && PassOverAgain(listed, path)) return false;
  const bool fresh = listed == IMPORT_STATUS_NONE || retaken;

  // A failed file leaves no copy path behind: failures are booked without one, so that a later
  // status change of some stored file never reaches their rows.
  copyPath.clear();
  int result = STORE_SHARE_VIOLATION;
  // The stamp a refusal is booked with: taken before the read, so that any change after it (a
  // writer that goes on) differs from it.
  // The same look tells an automatic run whether the file is still being written, and the import
  // that a regular file stands there (it need not look again before its open).
  vt::FileStamp before;
  bool regular = false;
  const bool looked = vt::GetFileStamp(path, before, regular);
  if (!looked) before = {};
  if (!(mode_ == IMPORT_MODE_AUTOMATIC && looked && IsBeingWritten(before))) {
    // A storage that cannot open a group reports why through ImportFile.
    if (!storage_->IsImportGroupOpen()) storage_->BeginImportGroup();
    result = storage_->ImportFile(path, &copyPath, looked && regular);
  }
  if (result == STORE_OK && storage_->IsImportGroupOpen()) {
    PendingImport file{listed, path, copyPath, conversion != nullptr,
                       conversion ? *conversion : vt::SPendingConversion{}};
    pending_.push_back(std::move(file));
    lastResult_ = STORE_OK;
    // A file to convert at once must be stored before its conversion: its group ends now.
    if (!conversion && !storage_->IsImportGroupDue()) return false;
    const bool committed = EndImportGroup();
    return committed && mode_ == IMPORT_MODE_AUTOMATIC && fresh && conversion;
  }
  // Any other outcome is told after the group's files: the group ends first, so that the list and
  // the log hold the files in order, and a restore or a look at the list sees what it stored.
  // When the group failed, this file's outcome may rest on its rows (stored already, in the deleted
  // data): it is told failed with them and taken again by the next run.
  if (!EndImportGroup()) {
    ++failedCount_;
    Log(vt::LOG_IMPORT_ERROR, &path);
    LogReason(storage_->LastGroupSystemError());
    copyPath.clear();
    return false;
  }
  lastResult_ = result;
  const std::string none;
  switch (lastResult_) {
    case STORE_OK:
      BookStatus(listed, path, copyPath, IMPORT_STATUS_IMPORTED, conversion);
      Log(vt::LOG_IMPORT, &path);
      ++addedCount_;
      break;
    case STORE_IMPORTED_ALREADY:
      // A stored copy that no row books as imported is this path's own: an import that was
      // stopped after its commit and before its booking. It is booked now, as imported.
      // Its conversion, when the folder asks for one, never ran either: it counts as new.
      if (listed != IMPORT_STATUS_IMPORTED && list_ && !list_->HasImportedRowFor(copyPath)) {
        BookStatus(listed, path, copyPath, IMPORT_STATUS_IMPORTED, conversion);
        Log(vt::LOG_IMPORT, &path);
        ++addedCount_;
        break;
      }
      if (mode_ == IMPORT_MODE_FILE_OPEN) break;
      ++failedCount_;
      BookStatus(listed, path, copyPath, IMPORT_STATUS_IMPORTED_ALREADY, nullptr);
      Log(vt::LOG_IMPORTED_ALREADY, &path);
      break;
    case STORE_IN_TRASH: {
      if (mode_ == IMPORT_MODE_AUTOMATIC) {
        ++failedCount_;
        Log(vt::LOG_IMPORTED_ALREADY, &path);
        break;
      }
      std::string restored;
      int rc = storage_->RestoreFile(copyPath, &restored);
      if (rc != STORE_OK) {
        // Reported as the restore's failure, with no copy path to show, and why where a call's
        // failure is known (the disk refused the index or the file's move back).
        ++failedCount_;
        lastResult_ = rc;
        if (const int error = storage_->LastImportSystemError(); error != 0)
          lastFailureReason_ = storage_->SystemErrorWords(error);
        copyPath.clear();
        break;
      }
      copyPath = restored;
      BookStatus(listed, path, copyPath, IMPORT_STATUS_IMPORTED, nullptr);
      Log(vt::LOG_REVERSE, &path);
      ++addedCount_;
      break;
    }
    case STORE_INDEX_FILE_LIMIT:
      ++failedCount_;
      Log(vt::LOG_LIMIT_INDEX_FILE);
      break;
    case STORE_INSTRUMENT_LIMIT:
      ++failedCount_;
      instrumentLimit_ = true;
      Log(vt::LOG_LIMIT_INSTRUMENTS, &path);
      break;
    case STORE_DISK_FULL:
      ++failedCount_;
      lastDidNotFit_ = storage_->LastImportDidNotFit();
      if (lastDidNotFit_) {
        // The file's own failure: which file, then why. The run goes on with the files that fit.
        Log(vt::LOG_IMPORT_ERROR, &path);
        if (vt::FileStamp stamp; mode_ == IMPORT_MODE_AUTOMATIC && vt::GetFileStamp(path, stamp))
          didNotFit_[path] = stamp;
      }
      Log(vt::LOG_DISK_FULL);
      break;
    case STORE_SHARE_VIOLATION:
      ++failedCount_;
      lastFailureReason_ = kLockedFileWords;
      Log(vt::LOG_SHARE_VIOLATION, &path);
      break;
    case STORE_INTERRUPTED:
      // Cancelled by the user while it was imported: nothing of it stays, and the run's end
      // says it was stopped.
      break;
    default:
      ++failedCount_;
      if (const SFailureBooking* failure = FailureBookingOf(lastResult_)) {
        const bool noFile = lastResult_ == STORE_COPY_ERROR && storage_->LastImportWasNoFile();
        const bool refused = CVTDataStorage::IsContentVerdict(lastResult_);
        if (refused)
          BookRefusal(listed, path, failure->status, before);
        else if (noFile)
          BookStatus(listed, path, none, failure->status, nullptr);
        // The user hears the system's words where a call's failure is known (a folder under the
        // file's name), else what the verdict found. The log's verdict line stays as it always
        // was; where it is no finding on the content (a copy that failed or was never tried: a
        // pipe, a link to itself, a read error) its reason follows on a line of its own, as after
        // any other failed call: "COPY ERROR" alone does not say why.
        const int error = storage_->LastImportSystemError();
        lastFailureReason_ = error != 0 ? storage_->SystemErrorWords(error)
                             : noFile   ? kNoRegularFileWords
                                        : failure->words;
        Log(failure->code, &path);
        if (error != 0 || noFile) Log(vt::LOG_IMPORT_ERROR_REASON, &lastFailureReason_);
        // A file cut short by a writer that holds no lock reads as damaged: the user learns that
        // it waits rather than that it is lost.
        if (refused) Log(vt::LOG_IMPORT_ERROR_REASON, &kMayBeUnfinishedWords);
      } else {
        Log(vt::LOG_IMPORT_ERROR, &path);
        LogReason(storage_->LastImportSystemError());
      }
      break;
  }
  // An automatic run adds a file only as imported now or as recovered (a trashed one stays there).
  return mode_ == IMPORT_MODE_AUTOMATIC && fresh && addedCount_ != addedBefore;
}

bool CVTImportManager::HoldsListedCopy(const std::string& path) {
  // A booking of a move that was lost leaves a file booked imported that the storage no longer
  // holds: a manual import takes it again (restores or stores it) rather than skip it. What cannot
  // be told keeps the file booked as it is.
  std::string copyPath;
  bool held = true;
  if (!list_ || !list_->GetCopyPath(path, copyPath) || storage_->HoldsStoredFile(copyPath, &held) != STORE_OK)
    return true;
  return held;
}

void CVTImportManager::ConvertImportedFile(const std::string& folder, const std::string& path,
                                           int convertMode) {
  if (!converter_) return;
  const int format =
      convertMode == vt::AUTO_IMPORT_CONVERT_WORKBOOK ? vt::IMPORT_CONVERT_WORKBOOK : vt::IMPORT_CONVERT_TEXT;
  std::vector<std::string> written;
  std::string reason;
  if (converter_(path, WithSeparator(folder), format, written, reason) != 0) {
    ++failedCount_;
    Log(vt::LOG_CONVERT_ERROR, &path);
    // The reason goes on a line of its own right after: the error line stays as it always was,
    // ending in the source path, for whoever reads the path up to the line's end.
    if (!reason.empty()) Log(vt::LOG_CONVERT_ERROR_REASON, &reason);
    return;
  }
  for (const std::string& output : written) Log(vt::LOG_CONVERT, &output);
}
