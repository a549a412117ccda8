// The application's own commands besides the import commands: the storage-management dialog,
// the daylight-saving rule, the display defaults, the two manuals, the About box, and the folder
// the trend conversion keeps in the settings.
//
// While the storage-management dialog is open nothing holds the current storage's files: the
// import worker is stopped (busy keeps the timer from starting another run), the storage, the
// saved graphs and the search conditions are closed, and all of them are opened again on
// whichever storage is current when the dialog closes.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "app/AppMessages.h"
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CVantrelApp.h"
#include "app/HelpManuals.h"
#include "app/ListKinds.h"
#include "app/SearchConditionStoreHolder.h"
#include "app/dialogs/CConfigurationFile.h"
#include "app/dialogs/CDlgDataAreaManager.h"
#include "app/dialogs/CDlgDefaultCnf.h"
#include "app/dialogs/CDlgDstConfig.h"
#include "document/ui/CVantrelDoc.h"
#include "msgdesk/Msgdesk.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/PrintJob.h"
#include "platform/gui/ShellOpener.h"
#include "store/CDataAreaManager.h"
#include "store/CVTBatchCache.h"
#include "store/CVTDataStorage.h"
#include "store/CVTGraphManager.h"
#include "store/CVTImportManager.h"

namespace {

constexpr int kMsgAutoImportCancelled = 10009;
constexpr int kMsgCloseGraphWindows = 10112;
constexpr int kMsgFileNotOpened = 10202;
constexpr int kMsgAreaAccessFailed = 10216;

}  // namespace

void CVantrelApp::RegisterAppCommands() {
  m_commands.On(ID_MANAGEMENT_AREA, [this] { OnManagementArea(); });
  m_commands.On(ID_DST_SETTING, [this] { OnDstSetting(); });
  m_commands.On(ID_DEFAULT_CONFIGURATION, [this] { OnDefaultConfiguration(); });
  m_commands.On(ID_HELP_USER_MANUAL, [this] { OnHelpUserManual(); });
  m_commands.On(ID_HELP_OPERATION_GUIDE, [this] { OnHelpOperationGuide(); });
  m_commands.On(ID_APP_ABOUT, [this] { OnAppAbout(); });
  // File > Print Setup: the printer and paper every later print job and preview uses.
  constexpr int kIdFilePrintSetup = 57606;
  m_commands.On(kIdFilePrintSetup, [this] { vt::RunPrintSetup(GetMainWindow()); });
}

void CVantrelApp::OnManagementArea() {
  if (!m_dataAreaManager || !m_storageManager) return;
  // Graph windows read the current storage's files: refused while one is open.
  if (m_mainFrame && m_mainFrame->GetActiveGraphDocument()) {
    DisplayMessage(GetMainWindow(), kMsgCloseGraphWindows, vt::kMbOk);
    return;
  }
  if (m_settings && m_settings->IsAutoImportConfigured() && !StorageNeedsAttention() &&
      DisplayMessage(GetMainWindow(), kMsgAutoImportCancelled, vt::kMbOkCancel) != vt::kIdOk)
    return;
  StopImportWorker(true);
  m_busy = true;

  m_dataAreaManager->SetLogFolder(m_programDrive + "/Morvane/Vantrel/LOG");
  m_dataAreaManager->RefreshAreaStatus();
  if (m_currentStorage) m_currentStorage->Close();
  m_currentStorage = nullptr;
  m_importManager->SetStorage(nullptr);
  m_workerStorage = nullptr;
  CVTBatchCache::Instance().Clear();
  CVTBatchCache::Instance().SetStorage(nullptr);
  if (m_graphManager) m_graphManager->Close();
  m_graphStore = nullptr;
  CloseSearchConditionStore(m_conditionStore);

  // The list could not be opened because something other than a lock file stands in the place
  // of the data root's lock: nothing there was touched, and the user is told which file it is and
  // what stands there.
  if (!m_storageManager->IsOpen() && !m_storageManager->GetFileInTheWayText().empty())
    DisplayMessage2(GetMainWindow(), kMsgAreaAccessFailed, vt::kMbOk,
                    m_storageManager->GetFileInTheWayText().c_str());

  {
    CDlgDataAreaManager dialog;
    dialog.AttachRoot(m_dataAreaManager.get());
    dialog.DoModal();
  }
  m_dataAreaManager->SetCompletion(nullptr, nullptr);

  // Whatever the user did, the storage now current is opened again (its result is not needed:
  // a storage that cannot open leaves the catalogue empty).
  m_currentStorage = m_dataAreaManager->GetUIStorage();
  if (m_currentStorage && !m_currentStorage->IsOpen()) m_currentStorage->Open();
  if (m_graphManager) {
    m_graphManager->SetDataStorage(m_currentStorage);
    if (m_currentStorage) m_graphManager->Open();
    m_graphStore = m_graphManager->GetGraphStorage();
  }
  // Opened afresh whether or not the storage before had one: a program started without a store
  // gets one as soon as the storage now current can hold its file.
  OpenSearchConditionStore(m_conditionStore, m_currentStorage, m_factory.conditionStore);
  CVTBatchCache::Instance().Clear();
  CVTBatchCache::Instance().SetStorage(m_currentStorage);
  m_workerStorage = m_dataAreaManager->GetWorkerStorage();
  m_importManager->SetStorage(m_workerStorage);

  vt::PostMessage(GetMainWindow(), WM_VT_AREACHANGED, 0, 0);
  m_busy = false;
  if (m_restartPending.exchange(false)) vt::PostMessage(GetMainWindow(), WM_VT_RESTARTIMPORT, 0, 0);
}

void CVantrelApp::OnDstSetting() {
  if (!m_settings) return;
  CDlgDstConfig dialog(GetMainWindow(), &m_settings->m_dstRule);
  if (dialog.DoModal() != 1) return;
  dialog.StoreValues();
  ApplyTimeZone();
  // Every time shown was converted through the old zone: the report list fetches its rows
  // again and the property pane shows the current row again, then every graph window
  // shows its times anew.
  NotifyListDocument(LIST_NOTIFY_CHANGED);
  NotifyListDocument(LIST_NOTIFY_CURRENT);
  for (CVantrelDoc* doc : GetGraphDocuments())
    if (CGVantrelDoc* d = doc->GetGadgetDocument()) d->UpdateAll(HINT_DAYLIGHT_SAVING, d);
}

void CVantrelApp::OnDefaultConfiguration() {
  if (!m_settings) return;
  CDlgDefaultCnf dialog(GetMainWindow(), &m_settings->m_displayDefaults);
  if (dialog.DoModal() == 1) dialog.StoreValues();
}

void CVantrelApp::OnHelpUserManual() { OpenManual("VTMANUAL-01"); }

void CVantrelApp::OnHelpOperationGuide() { OpenManual("VTMANUAL-02"); }

void CVantrelApp::OpenManual(const std::string& prefix) {
  const std::vector<std::string> folders = vt::ManualFolders(vt::ProgramFolder());
  const std::string manual = vt::NewestManual(folders, prefix);
  // A command that does nothing at all leaves the user wondering whether it was taken: a manual
  // that is not installed is told with where it was looked for, and one that no program of the
  // desktop opens with its path.
  std::string why;
  if (manual.empty()) {
    for (const std::string& folder : folders) why += folder + "/" + prefix + "*.pdf\n";
    why += std::strerror(ENOENT);
  } else if (!vt::CurrentShellOpener().Open(manual, GetMainWindow())) {
    why = manual;
  }
  if (!why.empty()) DisplayMessage2(GetMainWindow(), kMsgFileNotOpened, vt::kMbOk, why.c_str());
}

void CVantrelApp::OnAppAbout() {
  CAboutDlg box(GetMainWindow());
  box.DoModal();
}

std::string CVantrelApp::GetDataConvertFolder() const {
  if (m_settings && !m_settings->m_dataCnvFolder.empty()) return m_settings->m_dataCnvFolder;
  return m_programDrive + "/Morvane/Vantrel/CONVERT";
}
