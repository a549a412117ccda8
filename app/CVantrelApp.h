// CVantrelApp: the program's single application object. It makes and owns the long-lived
// services (storage and area managers, import worker, settings record, saved-graph manager and
// search-condition store), starts them in one fixed order, decides at the end of start-up whether
// the storage-management command must run or automatic import can begin, and takes everything
// down in a fixed order at exit. Other code reaches it through CVantrelApp::Current() and reads
// its members directly.
//
// main() makes the event loop first, then this object, then calls InitInstance; ExitInstance
// runs after the loop ends and also after a refused start (a second instance), so every step of
// it tolerates what was never made. The object goes before the event loop does.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppFactory.h"
#include "document/GraphWindowHost.h"
#include "platform/base/WindowHandles.h"
#include "platform/gui/CommandRouter.h"

class CDlgProgressbar;
class CConfigurationFile;
class CDataAreaManager;
class CGNgRootMaster;
class CMainFrame;
class CSearchConditionStore;
class CVantrelDoc;
class CVTDataStorage;
class CVTDataStorageManager;
class CVTGraphDataStorage;
class CVTGraphManager;
class CVTImportManager;

namespace vt {
class CatalogueActions;
class DocTemplate;
class Profile;
class SingleInstance;
class GuiWarmUp;
class Timer;
class WaitProgress;
}  // namespace vt
namespace vt_ui {
class WaitProgressWindow;
}  // namespace vt_ui

class CVantrelApp : public vt::GraphWindowHost {
 public:
  // Makes the root master, the import worker and the settings record.
  explicit CVantrelApp(vt::AppFactory factory = vt::AppFactory::Standard());
  // Deletes whatever is still there, the root master last.
  ~CVantrelApp() override;
  CVantrelApp(const CVantrelApp&) = delete;
  CVantrelApp& operator=(const CVantrelApp&) = delete;

  // The one application object, or null.
  static CVantrelApp* Current();

  // Called with a step's name as the start passes it (the start-up benchmark times the steps);
  // null, the default, calls nothing.
  using StartStepHook = void (*)(const char* step);
  static void SetStartStepHook(StartStepHook hook);

  // True when the program is to run its event loop; false when it is to end at once.
  virtual bool InitInstance();
  // The process exit code; saves the settings, stops the worker and deletes the services.
  virtual int ExitInstance();
  // The end of the user's session: no questions; the worker stops and the settings are saved.
  void OnSystemShutdown();
  // Hands the built-in skins to the gadget framework, the sheets and the trend display.
  void ApplySkins();
  // Writes the display time zone from the settings' daylight-saving rule.
  void ApplyTimeZone();

  // Runs command id on the event loop later, along the main frame's command route (or here alone
  // while there is no frame). A command without a handler, or disabled, is ignored.
  void PostCommand(int id);
  // The application's own commands; false when it has no handler for id.
  virtual bool OnCommand(int id);

  // Automatic import: starts a run of mode (0 automatic: only when configured), re-arming the
  // timer at the settings' interval first when asked. Without a storage to import into nothing
  // runs; a run the user asked for opens the storage dialog then.
  void StartAutoImport(int mode, bool rearm, bool userAsked);
  // Imports one file in a file-open run (File > Open, a file dropped on the main window): a
  // running import is stopped, to be restarted afterwards; the run's end shows the file. Once the
  // wait has lasted a second, the import progress window shows, with its Cancel, until the graph
  // window of the file has been made (ShowOpenedFile) or the run ended without one.
  virtual void OpenDocumentFile(const std::string& path);
  // What the main frame does on WM_VT_SHOWIMPORTED: runs show (the graph window's making and
  // load) as the continuation of the file-open's wait: the load shows its own progress once the
  // whole wait, from the import's start, has lasted a second (at once when the import progress
  // window was up, which it takes over); the wait ends with it.
  void ShowOpenedFile(const std::function<void()>& show);
  // The folder of the storage that imports go to when its index cannot be reached (its file system
  // is gone or fails): an import that failed then failed there, not on its file. Empty otherwise.
  // systemError, where given, takes the system's error of the look at the index (0 when reached).
  std::string UnreachableImportStorage(int* systemError = nullptr) const;
  void OnImportTimer();
  // The worker's completion callback (on the worker's thread): only reads results and posts.
  static void OnImportFinished(void* app);

  // ---- Import control (CVantrelAppImport.cpp) ----
  // Command ids of the import commands.
  static constexpr int ID_FILE_MANUAL_IMPORT_FOLDER = 32799;
  static constexpr int ID_FILE_MANUAL_IMPORT_FILES = 32800;
  static constexpr int ID_FILE_OPEN = 57601;
  static constexpr int ID_FILE_AUTO_IMPORT_SETTINGS = 32820;
  static constexpr int ID_FILE_IMPORT_NOW = 32822;
  // Runs one of the commands above; false for any other id.
  bool OnImportCommand(int id);
  // Puts the commands above into the application's command map, so the route enables them.
  void RegisterImportCommands();
  void OnManualImportFolder();
  void OnManualImportFiles();
  void OnFileOpen();
  void OnAutoImportSettings();
  void OnImportNow();
  // The import progress window's Cancel (user-interface thread).
  static void OnImportCancel(void* app);
  // What the main frame does on WM_VT_RESTARTIMPORT: once the worker is idle (looked at again
  // every 50 ms, never waiting on the user-interface thread), an automatic run when automatic
  // import is configured. The timer is not touched; busy is not consulted.
  void RestartAutoImportWhenIdle();
  // Stops a running run; with restart, a run that was stopped leaves a restart pending. With
  // cancel (the user's Cancel), the file being imported is taken back at once.
  void StopImportWorker(bool restart, bool cancel = false);
  // Whether the import worker has a storage to import into. Without one (none could be made or
  // opened) nothing is imported: an import the user asked for (userAsked) leads to the storage
  // dialog instead, an automatic one is skipped.
  bool HasImportStorage(bool userAsked);
  // The file conversion over the conversion progress window, the graph windows' trend
  // conversions and the catalogue's commands (CVantrelAppConversionCommands.cpp).
  void RegisterConversionCommands();
  // Cancels and joins the running file and trend conversions (exit, end of session).
  void StopConversions();
  // The two progress windows (imports; other long work), made hidden at start-up.
  void CreateProgressWindows();
  CDlgProgressbar* GetImportProgress() const { return m_importProgress.get(); }
  CDlgProgressbar* GetConvertProgress() const { return m_convertProgress.get(); }

  // ---- Catalogue actions (CVantrelAppCatalogueCommands.cpp) ----
  // Batch operations on n files of the current storage (storage-relative paths, "FILES/..." to
  // move, "TRASH/..." to restore or delete for good): the question above 500 files, a progress
  // window, the import worker stopped around them, and for each file that succeeded the import
  // list's status and a line of the operation log. False when any file failed (message 10220).
  bool MoveFilesToTrash(const std::vector<std::string>& paths);
  bool RestoreFiles(const std::vector<std::string>& paths);
  bool PurgeFiles(const std::vector<std::string>& paths);
  // The export-folder picker from the settings' export folder, which keeps the choice.
  bool ChooseExportFolder(std::string* folder);
  // The main frame's delete, export and file-conversion commands; the list document's file
  // operations become the batch operations above.
  void RegisterCatalogueCommands();
  vt::CatalogueActions* GetCatalogueActions() const { return m_catalogueActions.get(); }

  // ---- Application commands (CVantrelAppCommands.cpp) ----
  static constexpr int ID_DST_SETTING = 32792;
  static constexpr int ID_DEFAULT_CONFIGURATION = 32967;
  static constexpr int ID_HELP_USER_MANUAL = 32943;
  static constexpr int ID_HELP_OPERATION_GUIDE = 32944;
  static constexpr int ID_APP_ABOUT = 57664;
  // Puts the storage, DST, default-configuration, help and About commands into the command map.
  void RegisterAppCommands();
  // Saved graphs (CVantrelAppSavedGraphs.cpp): the catalogue's Display command over the saved-graph list
  // opens the selected graphs.
  static constexpr int kCommandDisplay = 32814;
  void RegisterSavedGraphCommands();
  void OpenSavedGraphs();
  // The storage-management dialog, with every store of the current storage closed around it and
  // the import worker stopped before and restarted after it.
  void OnManagementArea();
  void OnDstSetting();
  void OnDefaultConfiguration();
  void OnHelpUserManual();
  void OnHelpOperationGuide();
  // The newest manual whose name starts with prefix, opened by the desktop; 10202 with why not.
  void OpenManual(const std::string& prefix);
  void OnAppAbout();
  // The folder the trend conversion starts in (the host's SetConversionFolder keeps the one it
  // last wrote into).
  std::string GetDataConvertFolder() const;

  // The main window's handle (0 while there is none).
  vt::WindowHandle GetMainWindow() const;
  CMainFrame* GetMainFrame() const { return m_mainFrame.get(); }
  bool IsImportTimerArmed() const;

  // Members read by the rest of the program.
  std::unique_ptr<CVTDataStorageManager> m_storageManager;
  CVTDataStorage* m_currentStorage = nullptr;  // borrowed from the data-area manager
  CVTDataStorage* m_workerStorage = nullptr;   // borrowed from the data-area manager
  CGNgRootMaster* m_rootMaster = nullptr;
  std::unique_ptr<CDataAreaManager> m_dataAreaManager;
  std::unique_ptr<CVTImportManager> m_importManager;
  std::unique_ptr<CConfigurationFile> m_settings;
  std::unique_ptr<vt::Timer> m_importTimer;
  std::atomic<bool> m_restartPending{false};
  // Set while the user's Cancel stops a run: the run's end (told on the worker's thread) shows no
  // file and is told as stopped, whatever the worker's last result says.
  std::atomic<bool> m_runCancelled{false};
  std::unique_ptr<CVTGraphManager> m_graphManager;
  CVTGraphDataStorage* m_graphStore = nullptr;  // borrowed from the graph manager
  std::unique_ptr<CSearchConditionStore> m_conditionStore;
  std::string m_programDrive;
  std::atomic<bool> m_busy{false};
  // Set once the end of the session was taken: a long operation on chosen files that was running
  // then ends at its next group's end (one begun after it stops nothing), and no import starts.
  bool m_sessionEnding = false;
  std::string m_lastImportFolder;
  std::unique_ptr<vt::Profile> m_profile;
  int m_appLook = 217;
  // The application's own commands: the last link of the main frame's command route.
  vt::CommandMap m_commands;  // the theme id of the profile's "ApplicationLook"

  // The file of the last file-open import, written by the completion callback.
  std::string GetFileToShow() const;
  // Why the last file-open import failed, in the words the import gave for its file
  // (CVTImportManager::GetLastFailureReason); empty when it gave none.
  std::string GetOpenFailureReason() const;
  // Why the last import run's import list failed as it opened, in words that name the file in the
  // way where one is (CVTImportManager::GetListProblem); empty when it did not.
  std::string GetImportListProblem() const;

  // ---- The graph windows' host (CVantrelAppGraphWindows.cpp) ----
  // Makes the document templates of the graph, list and sheet views; false when one cannot be
  // made (the start is refused).
  bool RegisterDocTemplates();
  // Hands the templates to the main frame and installs the application as the graph windows'
  // host; the release uninstalls it (before the frame goes) and lets the frame's hold go.
  void InstallGraphWindowHost();
  void ReleaseGraphWindowHost();
  // Every graph window document open now (of the graph template, which makes them all).
  std::vector<CVantrelDoc*> GetGraphDocuments() const;
  // vt::GraphWindowHost
  vt::DocTemplate* GetGraphTemplate() override { return m_graphTemplate.get(); }
  vt::DocTemplate* GetListTemplate() override { return m_listTemplate.get(); }
  vt::DocTemplate* GetSheetTemplate() override { return m_sheetTemplate.get(); }
  void ShowDocumentWindow(CGVantrelDoc* doc, const SGraphWindowEntry& entry) override;
  std::vector<SGraphWindowEntry> GetDocumentWindowPlacements(const CGVantrelDoc* doc) override;
  void SetSelectedChannel(const vt::Guid& batch, int channelNo) override;
  void NotifyListDocument(int code) override;
  std::optional<vt::GraphDisplayDefaults> GetDisplayDefaults() override;
  CVTGraphManager* GetGraphStore() override { return m_graphManager.get(); }
  vt::WindowHandle GetMainWindow() override { return std::as_const(*this).GetMainWindow(); }
  vt::WindowHandle GetCursorControlWindow() override;
  vt::WindowHandle GetStatisticsWindow() override;
  vt::WindowHandle GetConvertProgressWindow() override;
  std::string GetConversionFolder() override { return GetDataConvertFolder(); }
  void SetConversionFolder(const std::string& folder) override;

 private:
  // A start that cannot claim its runtime folder: tells the user why (error: the system's error
  // of the claim) and makes the exit code 1.
  void TellStartFailure(int error);
  // A start without a program root (no folder of the user's own for the data): tells the user
  // why and what to set, and makes the exit code 1.
  void TellNoProgramRoot();

  bool StorageNeedsAttention() const;
  // Tells in one box every file that stands, not a regular file, where a database of the storages
  // needs one (a FIFO at a journal's name), so that the user can remove it; nothing when none does.
  void TellFilesInTheWay();
  enum class BatchKind { Trash, Restore, Purge };
  bool RunBatchOperation(BatchKind kind, const std::vector<std::string>& paths);

  vt::AppFactory m_factory;
  std::unique_ptr<vt::SingleInstance> m_singleInstance;
  int m_exitCode = 0;  // what ExitInstance returns: 1 after a start that could not go on
  // Fonts and image plugins loaded beside the storage's opening; done once the main window is made.
  std::unique_ptr<vt::GuiWarmUp> m_guiWarmUp;
  std::unique_ptr<CMainFrame> m_mainFrame;
  std::unique_ptr<CDlgProgressbar> m_importProgress;
  std::unique_ptr<CDlgProgressbar> m_convertProgress;
  std::unique_ptr<vt::CatalogueActions> m_catalogueActions;
  std::unique_ptr<vt::Timer> m_restartTimer;
  // The wait of a file-open: since when, whether it lasts (set on the user-interface thread,
  // ended there or by the completion callback of a run that shows no file), and the timer that
  // shows the import progress window once it has lasted a second.
  std::chrono::steady_clock::time_point m_openWaitStart;
  std::atomic<bool> m_openWaiting{false};
  std::unique_ptr<vt::Timer> m_openWaitTimer;
  mutable std::mutex m_fileToShowLock;
  std::string m_fileToShow;
  std::string m_openFailureReason;  // under m_fileToShowLock
  std::string m_importListProblem;  // under m_fileToShowLock
  std::unique_ptr<vt::DocTemplate> m_graphTemplate;
  std::unique_ptr<vt::DocTemplate> m_listTemplate;
  std::unique_ptr<vt::DocTemplate> m_sheetTemplate;
  bool m_hostInstalled = false;
  vt::GraphWindowHost* m_previousHost = nullptr;
  // Shown by a graph window's wait longer than a second (document/LongWait.h); installed with
  // the host.
  std::unique_ptr<vt_ui::WaitProgressWindow> m_waitProgress;
  vt::WaitProgress* m_previousWaitProgress = nullptr;
};
