// The application's side of the catalogue actions: the batch operations that move stored files
// to the deleted data, restore them and delete them for good, the export-folder picker, and the
// wiring of the main frame's delete, export and file-conversion commands, and the open graph
// windows named anew when their saved graph is renamed in the list.
//
// A batch operation stops the import worker and holds the program busy for its whole run, so no
// import touches the storage meanwhile; it shows its own progress window (the main window is
// disabled, events keep being handled between files) and books every file in the import list
// and the operation log only when the storage did what was asked: a file that could not be
// moved is neither logged as moved nor marked so in the import list. Any failure is reported
// once at the end.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "app/CListDoc.h"
#include "app/CMainFrame.h"
#include "app/CVantrelApp.h"
#include "app/CatalogueActions.h"
#include "app/FileConversion.h"
#include "app/dialogs/CConfigurationFile.h"
#include "document/FailureReasons.h"
#include "document/ui/CBrowseForFolder.h"
#include "document/ui/CDlgProgressbar.h"
#include "document/ui/CVantrelDoc.h"
#include "msgdesk/Msgdesk.h"
#include "platform/base/Numbers.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/StringTable.h"
#include "recorder/StoreResult.h"
#include "store/COperationLog.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportList.h"
#include "store/CVTImportManager.h"
#include "store/StoredFileMoves.h"

namespace {

constexpr int kMsgLongProcessing = 10016;
constexpr int kMsgProcessingFailed = 10220;
// Where the import list cannot book what was moved: the box an import shows for it too.
constexpr int kMsgAreaAccessFailed = 10216;
constexpr uint32_t kIdsExportFolderTitle = 201;
constexpr size_t kAskAbove = 500;

// The progress window of a wait over chosen files (a batch operation's, an export's): over the
// main window, which it disables while it stands, titled with the file told of how many, its bar
// the part done; events are let in each time it is told.
class ChosenFilesWait {
 public:
  ChosenFilesWait(vt::WindowHandle owner, size_t count) : window_(owner, 0), count_(count) {
    window_.m_total = int32_t(count);
    window_.ShowProgressPercent(0);
    window_.SetProgressPercent(0);
  }
  ~ChosenFilesWait() { Close(); }
  ChosenFilesWait(const ChosenFilesWait&) = delete;
  ChosenFilesWait& operator=(const ChosenFilesWait&) = delete;

  // Titles the window "<file> / <count>", fills its bar to percent and lets events in.
  void Tell(size_t file, double percent) {
    window_.SetWindowText(vt::FormatC("%zu / %zu", file, count_));
    window_.SetProgressPercent(percent);
    vt::PumpBriefly(1);
  }
  // Gives the main window back and takes the window down (once).
  void Close() {
    if (closed_) return;
    closed_ = true;
    window_.EnableParent(true);
    window_.EnableWindow(false);
    window_.ShowWindow(false);
  }

 private:
  CDlgProgressbar window_;
  size_t count_;
  bool closed_ = false;
};

}  // namespace

bool CVantrelApp::MoveFilesToTrash(const std::vector<std::string>& paths) {
  return RunBatchOperation(BatchKind::Trash, paths);
}

bool CVantrelApp::RestoreFiles(const std::vector<std::string>& paths) {
  return RunBatchOperation(BatchKind::Restore, paths);
}

bool CVantrelApp::PurgeFiles(const std::vector<std::string>& paths) {
  return RunBatchOperation(BatchKind::Purge, paths);
}

bool CVantrelApp::RunBatchOperation(BatchKind kind, const std::vector<std::string>& paths) {
  const vt::WindowHandle frame = GetMainWindow();
  const size_t n = paths.size();
  if (n == 0) return true;
  if (n > kAskAbove && DisplayMessage(frame, kMsgLongProcessing, vt::kMbOkCancel) != vt::kIdOk) return true;

  const bool wasBusy = m_busy.exchange(true);
  ChosenFilesWait progress(frame, n);

  const bool importRan = m_importManager && !m_importManager->IsIdle();
  StopImportWorker(false);
  const bool session = m_importManager && m_workerStorage != nullptr;
  // The end of the session reaches the loop as a posted call once its signal was read: the events
  // are taken between commits, and an end heard during this operation stops it there. One the
  // program heard before it began stops nothing: its program is on its way out, and a further
  // signal ends the process at once (SessionEnd.h).
  const bool endedBefore = m_sessionEnding;
  const auto endHeard = [this, endedBefore] {
    vt::PumpBriefly(1);
    return m_sessionEnding && !endedBefore;
  };
  // The bookings an earlier session owed are made first; the end of the session is heard between
  // their commits, and then nothing moves.
  if (session) m_importManager->OpenSession(endHeard);
  CVTImportList* list = session ? m_importManager->GetImportList() : nullptr;
  COperationLog* log = session ? m_importManager->GetOperationLog() : nullptr;

  size_t k = 0;
  // Each file is booked, logged and counted once its group has committed; the end of the session
  // ends the operation at the next group's end, and the program then ends as at any other time.
  auto told = [&](const std::string&, bool) {
    ++k;
    progress.Tell(k, 100.0 * double(k) / double(n));
  };
  vt::SStoredFileMovesOutcome outcome;
  if (m_currentStorage) {
    const vt::StoredFileMove move = kind == BatchKind::Trash     ? vt::StoredFileMove::Trash
                                    : kind == BatchKind::Restore ? vt::StoredFileMove::Restore
                                                                 : vt::StoredFileMove::Purge;
    // The events are taken once more at each group's end, so that a signal during a group ends the
    // operation at that group's end.
    outcome = vt::RunStoredFileMoves(*m_currentStorage, list, log, move, paths, told, endHeard);
  } else {
    outcome.failed = n;
    outcome.failure = STORE_STORAGE_NOT_OPEN;
  }
  if (outcome.left > 0)
    std::fprintf(stderr,
                 "vantrel: the end of the session stopped the operation on the chosen files: %zu of %zu "
                 "done, %zu failed, %zu left as they were\n",
                 outcome.moved, n, outcome.failed, outcome.left);
  // Moved files whose bookings or log lines are missing are told where a session log keeps it;
  // their bookings wait for the next run (StoredFileMoves.h).
  if (outcome.listFailed)
    std::fprintf(
        stderr,
        "vantrel: the import list lacks the bookings of %zu moved files (%zu kept for the next run)\n",
        outcome.owed + outcome.unbooked, outcome.owed);
  if (!outcome.unbookedReason.empty())
    std::fprintf(stderr, "vantrel: the bookings cannot be kept: %s\n", outcome.unbookedReason.c_str());
  if (outcome.logFailed) std::fprintf(stderr, "vantrel: the operation log lacks lines of the moved files\n");
  const size_t failed = outcome.failed;
  // A moved file the import list could not book may be taken in again by an automatic import (a
  // file moved to the deleted data, say): the window tells it as an import tells its list's
  // trouble, naming what stands in the way, so that the user can mend it.
  std::string listTrouble = session ? m_importManager->GetListProblem() : std::string();
  auto tell = [&listTrouble](const std::string& line) {
    if (listTrouble.find(line) == std::string::npos) listTrouble += (listTrouble.empty() ? "" : "\n") + line;
  };
  if (outcome.listFailed)
    tell(vt::FormatC("the import list lacks the bookings of %zu moved files (%zu kept for the next run)",
                     outcome.owed + outcome.unbooked, outcome.owed));
  if (!outcome.unbookedReason.empty()) tell("the bookings cannot be kept: " + outcome.unbookedReason);
  // Something put where the list's journal goes after the list opened fails its bookings alone.
  if (outcome.listFailed && session)
    for (const std::string& why : m_importManager->ListFilesInTheWay()) tell(why);

  if (session) m_importManager->CloseSession();
  // Told while the program is still busy, so that no automatic run starts meanwhile to tell it
  // again.
  if (!listTrouble.empty() && !m_sessionEnding && (outcome.moved > 0 || outcome.listFailed)) {
    progress.Close();
    DisplayMessage2(frame, kMsgAreaAccessFailed, vt::kMbOk, listTrouble.c_str());
  }
  m_busy = wasBusy;
  if (importRan && !m_sessionEnding && m_settings && m_settings->IsAutoImportConfigured())
    StartAutoImport(IMPORT_MODE_AUTOMATIC, false, false);
  progress.Close();
  // Why the first failed file failed goes below the message, where it is known (a full disk, a
  // file system that refused the move): the user can mend it and try again.
  if (failed > 0 && !m_sessionEnding)
    vt::DisplayMessageWithReason(frame, kMsgProcessingFailed, vt::kMbOk,
                                 vt::FailureWords(outcome.failure, outcome.systemError));
  return failed == 0 && outcome.left == 0;
}

bool CVantrelApp::ChooseExportFolder(std::string* folder) {
  CBrowseForExportFolder picker(GetMainWindow(), vt::LoadString(kIdsExportFolderTitle));
  if (m_settings) {
    picker.m_startFolder = m_settings->m_fileExpFolder;
    picker.m_folderTable = m_settings->m_folderTable;
  }
  if (picker.DoModal() != 1) return false;
  *folder = picker.m_result;
  if (m_settings) m_settings->m_fileExpFolder = picker.m_result;
  return !folder->empty();
}

void CVantrelApp::RegisterCatalogueCommands() {
  if (!m_mainFrame) return;
  CMainFrame* frame = m_mainFrame.get();
  vt::CatalogueActions::Hooks hooks;
  hooks.graphWindowActive = [frame] { return frame->HasActiveGraphDocument(); };
  hooks.reportListFocused = [frame] { return frame->IsReportListFocused(); };
  hooks.chooseExportFolder = [this](std::string* folder) { return ChooseExportFolder(folder); };
  // The export's wait: the progress window of the batch operations, its title the file being
  // copied of how many, its bar the part done; events are let in as the files are copied and
  // made durable, a twentieth of a second apart at most, so that the window paints and a
  // session's end is heard while many small files cost no wait of their own.
  struct ExportWait {
    std::unique_ptr<ChosenFilesWait> window;
    size_t count = 0;
    bool wasBusy = false;
    bool endedBefore = false;  // an end heard before the export began stops nothing (as a move's)
    std::chrono::steady_clock::time_point told;
  };
  auto wait = std::make_shared<ExportWait>();
  hooks.beginExportWait = [this, wait](size_t count) {
    wait->count = count;
    wait->wasBusy = m_busy.exchange(true);  // no automatic import starts meanwhile
    wait->endedBefore = m_sessionEnding;
    wait->window = std::make_unique<ChosenFilesWait>(GetMainWindow(), count);
    wait->told = {};
  };
  hooks.exportWaitAt = [this, wait](size_t done, double current) {
    const bool goOn = !m_sessionEnding || wait->endedBefore;
    if (!wait->window || wait->count == 0) return goOn;
    const auto now = std::chrono::steady_clock::now();
    if (wait->told != std::chrono::steady_clock::time_point{} &&
        now - wait->told < std::chrono::milliseconds(50))
      return goOn;
    wait->told = now;
    wait->window->Tell(std::min(done + 1, wait->count),
                       100.0 * (double(done) + current) / double(wait->count));
    return !m_sessionEnding || wait->endedBefore;
  };
  hooks.endExportWait = [this, wait] {
    if (!wait->window) return;
    m_busy = wait->wasBusy;
    wait->window.reset();
  };
  hooks.convertFiles = [this](int format, const std::vector<std::string>& paths) {
    if (!m_currentStorage) return;
    vt::ConvertStoredFiles(format, paths, m_currentStorage->GetFolder(),
                           m_settings ? &m_settings->m_fileCnvFolder : nullptr);
  };
  hooks.owner = GetMainWindow();
  m_catalogueActions =
      std::make_unique<vt::CatalogueActions>(frame->ListDoc(), frame->NavigationDoc(), hooks);
  m_catalogueActions->Register(frame->Commands());
  CListDoc::FileOperations operations;
  operations.moveToTrash = [this](const std::vector<std::string>& p) { return MoveFilesToTrash(p); };
  operations.restore = [this](const std::vector<std::string>& p) { return RestoreFiles(p); };
  operations.purge = [this](const std::vector<std::string>& p) { return PurgeFiles(p); };
  frame->ListDoc().SetFileOperations(std::move(operations));
  // A saved graph renamed in the list: its open windows are named anew, so that their plain
  // save writes into the renamed record (a window saves under its graph name, else its title).
  frame->ListDoc().SetGraphRenamed([this](const std::string& oldName, const std::string& newName) {
    for (CVantrelDoc* doc : GetGraphDocuments())
      if (CGVantrelDoc* graph = doc->GetGadgetDocument(); graph && graph->GetGraphName() == oldName)
        graph->Rename(newName);
  });
}
