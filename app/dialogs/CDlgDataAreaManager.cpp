// The storage-management dialog and its list root (see CDlgDataAreaManager.h).
#include "app/dialogs/CDlgDataAreaManager.h"

#include <cstdio>
#include <cstring>

#include "app/dialogs/CDlgImportFolder.h"
#include "document/FailureReasons.h"
#include "document/ui/CDlgProgressbar.h"
#include "gadget/CGGroup.h"
#include "gadget/CGRowColumn.h"
#include "gadget/CGScrollBar.h"
#include "gadget/CGSkPushButton.h"
#include "gadget/sheet/CGSkSheet.h"
#include "gadget/sheet/GSkSheetColumns.h"
#include "msgdesk/Msgdesk.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/StringTable.h"
#include "recorder/StoreResult.h"
#include "store/CDataAreaManager.h"
#include "store/FolderHelpers.h"

// Runs the storage-management dialog: a list of areas with status, file count and index size, and
// buttons that each open a CDlgDAreaMessage for one operation. AttachRoot binds a
// CDataAreaManager, registers completion and progress callbacks with it, and copies its area
// pointer, count and current index into the root. RefreshAreaList fills the list and enables
// buttons from the selection and the area states. RunOperation collects inputs through the
// operation dialog. ExecuteOperation then runs create, rename, switch and delete at once and
// reloads, or hands check, rebuild, backup and restore to the manager behind a progress window.
// The manager's completion posts WM_VT_AREAREFRESH and WM_VT_AREAOPDONE, so reload and the result
// message happen on the window's thread.
GADGET_DEFINE_RECORD(CGVTDataAreaMgrRoot, CGVTDialogRoot)

namespace {

// The root and its top-down layout share this size.
constexpr int kWidth = 573, kHeight = 300;
constexpr const char* kCaption = "Management area";
constexpr uint32_t kIdsInUse = 3009, kIdsAreaName = 3006, kIdsStatus = 3205, kIdsFiles = 3007;
constexpr uint32_t kIdsIndexSize = 3008, kIdsNormal = 3206, kIdsTrouble = 3207, kIdsClose = 3005;
constexpr uint32_t kIdsRestoring = 3200, kIdsBackingUp = 3201, kIdsChecking = 3202, kIdsRebuilding = 3203;
constexpr int kMsgDone = 10005, kMsgAborted = 10017, kMsgBackupAborted = 10109, kMsgDestroyed = 10211;
constexpr int kMsgCheckFailed = 10209, kMsgBackupFailed = 10208, kMsgRestoreFailed = 10201;
constexpr int kMsgRebuildFailed = 10210, kMsgNoSpaceBackup = 10107, kMsgNoSpaceRebuild = 10108;
constexpr int kMsgProcessingFailed = 10220;

// The buttons: id, caption, operation (-1: Close), position.
struct Button {
  int id;
  uint32_t text;
  int mode;
  int x, y;
};
// Two rows of five buttons, 105 pixels apart, at y 5 and 30.
constexpr Button kButtons[] = {
    {CGVTDataAreaMgrRoot::kCreateId, 3002, vt::AREA_MODE_CREATE, 15, 5},
    {CGVTDataAreaMgrRoot::kRenameId, 3003, vt::AREA_MODE_RENAME, 120, 5},
    {CGVTDataAreaMgrRoot::kSwitchId, 3011, vt::AREA_MODE_SWITCH, 225, 5},
    {CGVTDataAreaMgrRoot::kDeleteId, 3004, vt::AREA_MODE_DELETE, 330, 5},
    {CGVTDataAreaMgrRoot::kCalculateId, 3015, vt::AREA_MODE_CALCULATE, 435, 5},
    {CGVTDataAreaMgrRoot::kBackupId, 3013, vt::AREA_MODE_BACKUP, 15, 30},
    {CGVTDataAreaMgrRoot::kRestoreId, 3014, vt::AREA_MODE_RESTORE, 120, 30},
    {CGVTDataAreaMgrRoot::kCheckId, 3012, vt::AREA_MODE_CHECK, 225, 30},
    {CGVTDataAreaMgrRoot::kRebuildId, 3199, vt::AREA_MODE_REBUILD, 330, 30},
    {CGVTDataAreaMgrRoot::kCloseId, kIdsClose, -1, 435, 30},
};

CDlgDataAreaManager* DialogFromGadget(CGPrimitive* g) {
  return dynamic_cast<CDlgDataAreaManager*>(DialogOf(g));
}

// Reads the int registered with the button. A negative value closes the dialog with 1; any other
// value runs that operation.
void OnButton(CGPrimitive* source, int, void* data) {
  int mode = 0;
  std::memcpy(&mode, data, sizeof mode);
  CDlgDataAreaManager* dialog = DialogFromGadget(source);
  if (!dialog) return;
  if (mode < 0)
    dialog->EndDialog(1);
  else
    dialog->RunOperation(mode);
}
// Any selection change or header click rebuilds the list and the button states.
void OnSelection(CGPrimitive* source, int, void*) {
  if (auto* root = dynamic_cast<CGVTDataAreaMgrRoot*>(source->GetRootGadget())) root->RefreshAreaList();
}

// Free bytes of the file system holding path; 0 when it cannot be read.
uint64_t FreeSpace(const std::string& path) {
  uint64_t bytes = 0;
  // A failed read gives 0. The backup and rebuild checks then refuse, since 0 is never above a
  // size.
  return vt::DiskFreeSpace(path, bytes) ? bytes : 0;
}

}  // namespace

CGVTDataAreaMgrRoot::CGVTDataAreaMgrRoot() : vt::CGVTDialogRoot(kWidth, kHeight) {}

const SGClassInfo* CGVTDataAreaMgrRoot::GetClassInfo() const { return GCLASS(CGVTDataAreaMgrRoot); }

// Stacks three parts top-down: a 30-high current-area row, the sheet, and a 60-high group of
// buttons.
CGVTDataAreaMgrRoot* CreateDataAreaMgrRoot() {
  auto* root = new CGVTDataAreaMgrRoot;
  auto* layout = new CGRowColumn(root, 0, 0, 0, GSTYLE_ACTIVE, kWidth, kHeight, 1, 0);
  layout->mode = kRowColumnTopDown;
  layout->SetBackColor(kDialogBackColor);

  auto* top = new CGGroup(layout, 0, 0, 0, GSTYLE_ACTIVE, kWidth, 30);
  new CGLabel(top, 10, 5, 180, 20, 0, 1, 0x02000000, kIdsInUse);
  new CGVTLabel(std::string(), 2, 200, top, CGVTDataAreaMgrRoot::kCurrentNameId, 200, 5, 0x02CACACA);

  // Ten lines of 18 pixels under a header of 20, and a horizontal bar's room.
  auto* sheet = new CGSkSheet(layout, 0, 0, kWidth, 20 + 18 * CGVTDataAreaMgrRoot::kMaxAreas,
                              CGVTDataAreaMgrRoot::kSheetId, GSTYLE_ACTIVE, 1, 16, 0, 18);
  auto* vbar = new CGVScrollBar(sheet, 0, 0, 0, GSTYLE_ACTIVE, 16, 16, 18);
  vbar->Build(1);
  auto* hbar = new CGHScrollBar(sheet, 0, 0, 0, GSTYLE_ACTIVE, 16, 16, 16);
  hbar->Build(1);
  auto* body = new CGSkSheetScreen(sheet, 0, GSTYLE_ACTIVE);
  new CGSkSColumn(sheet, 0, GSTYLE_ACTIVE, 20);
  auto* lines = new CGSingleSelectLine(sheet, 0, GSTYLE_ACTIVE, 1, 30, 1, 12, vt::LoadString(3000).c_str(), 2,
                                       1, vt::LoadString(3001).c_str());
  lines->AddEventCallback(GEVENT_CHANGED, &OnSelection, nullptr, 0);
  lines->AddEventCallback(GEVENT_HEADER_CLICKED, &OnSelection, nullptr, 0);
  new CGSkSLabels(body, CGVTDataAreaMgrRoot::kNameColumnId, kIdsAreaName, 210, 1);
  new CGSkSLabels(body, CGVTDataAreaMgrRoot::kStatusColumnId, kIdsStatus, 90, 1);
  new CGSkSLabels(body, CGVTDataAreaMgrRoot::kFilesColumnId, kIdsFiles, 90, 2);
  new CGSkSLabels(body, CGVTDataAreaMgrRoot::kSizeColumnId, kIdsIndexSize, 150, 2);

  auto* buttons = new CGGroup(layout, 0, 0, 0, GSTYLE_ACTIVE, kWidth, 60);
  for (const Button& b : kButtons) {
    auto* button = new CGSkPushButton(buttons, b.x, b.y, 100, 25, b.id,
                                      b.mode < 0 ? GSTYLE_ACTIVE : GSTYLE_VISIBLE, b.text);
    button->AddEventCallback(GEVENT_CLICKED, &OnButton, &b.mode, sizeof b.mode);
  }
  layout->LayoutTree();
  return root;
}

void CGVTDataAreaMgrRoot::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  // The cells do not select; a press on one makes its line the sheet's focus line.
  CGSheet* sheet = Sheet();
  // The focus line is cleared before the base handler runs, so a non-negative value after it means
  // the press landed on a line. Otherwise the earlier focus line is restored. For example, a press
  // below the last line leaves -1, the old focus returns, and the selection is unchanged.
  const int before = sheet ? sheet->m_focusLine : -1;
  if (sheet) sheet->m_focusLine = -1;
  vt::CGVTDialogRoot::OnLButtonDown(flags, x, y);
  const int line = sheet ? sheet->m_focusLine : -1;
  if (sheet && line < 0) sheet->m_focusLine = before;
  // Selects only lines that hold an area and differ from the current selection, avoiding a
  // needless refresh.
  if (line >= 0 && line < count && line < kMaxAreas && line != SelectedLine()) SelectLine(line);
}

CGSheet* CGVTDataAreaMgrRoot::Sheet() const { return static_cast<CGSheet*>(FindById(kSheetId)); }

CGSheetArray* CGVTDataAreaMgrRoot::Column(int id) const { return static_cast<CGSheetArray*>(FindById(id)); }

int CGVTDataAreaMgrRoot::SelectedLine() const {
  const CGSheet* sheet = Sheet();
  // The first line of the selection; -1 when there is no sheet.
  return sheet ? sheet->m_selectionFirst : -1;
}

// Every call refreshes the list. SelectLine(-1) clears the selection, which disables the
// selection-bound buttons.
void CGVTDataAreaMgrRoot::SelectLine(int line) {
  if (CGSheet* sheet = Sheet()) sheet->SetSelection(line, line);
  RefreshAreaList();
}

bool CGVTDataAreaMgrRoot::IsEnabled(int id) const {
  auto* g = static_cast<CGPrimitive*>(FindById(id));
  return g && g->GetStyle() == GSTYLE_ACTIVE;
}

// areas points into the manager's own array. Reload calls this again after LoadAreas so that
// areas, count and current follow the reloaded list.
void CGVTDataAreaMgrRoot::CopyAreas() {
  if (!manager) return;
  areas = manager->GetAreas().data();
  count = manager->GetCount();
  current = manager->GetCurrentIndex();
}

void CGVTDataAreaMgrRoot::RefreshAreaList() {
  CVTDataStorageManager* storages = manager ? manager->GetStorageManager() : nullptr;
  // The line count is set first, so the lines written below exist.
  if (CGSheet* sheet = Sheet()) sheet->SetLineCount(count);
  const bool currentValid = areas && current >= 0 && current < count;
  if (auto* label = static_cast<CGPrimitive*>(FindById(kCurrentNameId)))
    label->SetText(currentValid ? areas[current].name : std::string());
  for (int i = 0; areas && i < count; ++i) {
    const SDataAreaInfo& area = areas[i];
    Column(kNameColumnId)->SetLineText(i, area.name);
    Column(kFilesColumnId)->SetLineText(i, std::to_string(storages ? storages->GetFileCount(area.name) : 0));
    const bool sound = area.status == AREA_STATUS_OK;
    Column(kStatusColumnId)->SetLineText(i, vt::LoadString(sound ? kIdsNormal : kIdsTrouble));
    // Only sound areas show an index size; others show an empty cell.
    Column(kSizeColumnId)
        ->SetLineText(i, sound && storages ? FormatAreaSize(int64_t(storages->GetIndexFileSize(area.name)))
                                           : std::string());
  }

  auto enable = [&](int id, bool on) {
    if (auto* b = static_cast<CGPrimitive*>(FindById(id))) b->SetStyle(on ? GSTYLE_ACTIVE : GSTYLE_VISIBLE);
  };
  // The selection-bound buttons start from whether a line holding an area is selected. The rules
  // below only switch buttons off.
  const int s = SelectedLine();
  const bool lineSelected = s >= 0 && s < kMaxAreas && s < count;
  for (int id : {kRenameId, kSwitchId, kDeleteId, kCalculateId, kBackupId, kCheckId, kRebuildId})
    enable(id, lineSelected);
  if (lineSelected) {
    // selected is updated only for a valid line.
    selected = s;
    const bool sound = areas[s].status == AREA_STATUS_OK;
    // An index that could not be read may be whole: a rebuild is offered only for one that was
    // read and found in trouble.
    if (sound || areas[s].status == AREA_STATUS_UNREADABLE) enable(kRebuildId, false);
    // The user cannot switch to an area in trouble.
    if (!sound) enable(kSwitchId, false);
    // The area in use can be neither deleted nor switched to.
    if (s == current) {
      enable(kDeleteId, false);
      enable(kSwitchId, false);
    }
  }
  // Create and restore both add an area, so both stop at kMaxAreas.
  enable(kCreateId, count < kMaxAreas);
  enable(kRestoreId, count < kMaxAreas);
  // While the current area is in trouble the user must repair, restore or switch first.
  enable(kCloseId, !(currentValid && areas[current].status != AREA_STATUS_OK));
  LayoutTree();
  if (GetHostWindow()) Update();
}

CDlgDataAreaManager::CDlgDataAreaManager() : vt::DialogWindow(kTemplateId, 0) {}

CDlgDataAreaManager::~CDlgDataAreaManager() {
  if (m_root) {
    // A run still going reports to a dialog that is gone: its completion must not reach it.
    if (m_root->manager) m_root->manager->SetCompletion(nullptr, nullptr);
    m_root->Release();
  }
  m_root = nullptr;
  // The progress window goes after the root and its callbacks are gone.
  m_progress.reset();
}

void CDlgDataAreaManager::AttachRoot(CDataAreaManager* manager) {
  // A pooled root is reused when there is one; otherwise a new one is built. OnInitDialog then
  // finds m_root set and keeps it.
  if (!m_root) m_root = static_cast<CGVTDataAreaMgrRoot*>(TakePooledRoot(GCLASS(CGVTDataAreaMgrRoot)));
  if (!m_root) m_root = CreateDataAreaMgrRoot();
  if (!m_root || !manager) return;
  m_root->manager = manager;
  // The dialog itself is the callback data for both completion and progress, which is why the
  // destructor clears the completion.
  manager->SetCompletion(&CDlgDataAreaManager::OnAreaOperationDone, this,
                         &CDlgDataAreaManager::OnAreaOperationProgress);
  m_root->CopyAreas();
  m_root->logRoot = manager->GetLogFolder();
  // Opens with no selection and fills the list and the buttons.
  m_root->SelectLine(-1);
}

bool CDlgDataAreaManager::OnInitDialog() {
  // The caption of the dialog's template (the other templates' "Dialog" is replaced by titles).
  SetWindowText(kCaption);
  if (!m_root) m_root = static_cast<CGVTDataAreaMgrRoot*>(TakePooledRoot(GCLASS(CGVTDataAreaMgrRoot)));
  if (!m_root) m_root = CreateDataAreaMgrRoot();
  RefreshAreaList();
  AttachRootToDialog(*this, m_root);
  // Made hidden; StartWorker shows it. Cancel reaches the storage manager of the manager bound at
  // that time.
  m_progress = std::make_unique<CDlgProgressbar>(GetSafeHwnd(), 1);
  m_progress->ShowWindow(false);
  m_progress->m_cancelFunction = [](void* data) {
    auto* dialog = static_cast<CDlgDataAreaManager*>(data);
    if (dialog->m_root && dialog->m_root->manager) dialog->m_root->manager->GetStorageManager()->Cancel();
  };
  m_progress->m_cancelData = this;
  return true;
}

void CDlgDataAreaManager::RefreshAreaList() {
  if (m_root) m_root->RefreshAreaList();
}

// Forwards progress to the progress window only while it exists.
void CDlgDataAreaManager::OnAreaOperationProgress(void* data, int64_t done, int64_t total) {
  auto* dialog = static_cast<CDlgDataAreaManager*>(data);
  if (dialog && dialog->m_progress) dialog->m_progress->ReportDone(done, total);
}

// Does nothing once the dialog has no window. The refresh is posted before the result, so the list
// is reloaded before the result message box appears.
void CDlgDataAreaManager::OnAreaOperationDone(void* data) {
  auto* dialog = static_cast<CDlgDataAreaManager*>(data);
  const vt::WindowHandle window = dialog ? dialog->GetSafeHwnd() : 0;
  if (!window) return;
  if (dialog->m_progress) dialog->m_progress->HideProgress();
  // The list belongs to the user-interface thread: it reloads it when the refresh arrives.
  CDataAreaManager* manager = dialog->m_root ? dialog->m_root->manager : nullptr;
  vt::PostMessage(window, WM_VT_AREAREFRESH, 0, 0);
  if (manager)
    vt::PostMessage(window, WM_VT_AREAOPDONE, vt::WParam(manager->GetOperation()),
                    vt::LParam(manager->GetResult()));
}

// Handles the two posted messages on the window's thread; all others go to the base.
vt::LResult CDlgDataAreaManager::WindowProc(uint32_t message, vt::WParam wParam, vt::LParam lParam) {
  if (message == WM_VT_AREAREFRESH) {
    Reload();
    RefreshAreaList();
    return 0;
  }
  if (message == WM_VT_AREAOPDONE) {
    ShowResult(int(wParam), int(lParam));
    return 0;
  }
  return vt::DialogWindow::WindowProc(message, wParam, lParam);
}

// Needs a bound manager; the root's copied areas are retaken after loading.
void CDlgDataAreaManager::Reload() {
  if (!m_root || !m_root->manager) return;
  m_root->manager->LoadAreas();
  m_root->CopyAreas();
}

// Chooses a message from result and operation. For example, an interrupted backup gives
// kMsgBackupAborted. A failure of switch or delete here maps to no message, so nothing is shown.
void CDlgDataAreaManager::ShowResult(int operation, int result) {
  int message = 0;
  if (result == STORE_OK)
    message = kMsgDone;
  else if (result == STORE_INTERRUPTED)
    message = operation == DATA_AREA_BACKUP ? kMsgBackupAborted : kMsgAborted;
  else if (result == STORE_CORRUPTED || result == STORE_SCHEMA_MISMATCH)
    message = kMsgDestroyed;
  else if (operation == DATA_AREA_CHECK)
    message = kMsgCheckFailed;
  else if (operation == DATA_AREA_BACKUP)
    message = kMsgBackupFailed;
  else if (operation == DATA_AREA_RESTORE)
    message = kMsgRestoreFailed;
  else if (operation == DATA_AREA_REBUILD)
    message = kMsgRebuildFailed;
  if (!message) return;
  // A failed operation says below its message why: the system's words where its storage could not
  // be opened for a known reason (a disk that fails to read, an index the user may not read), else
  // the case its result names (a full disk, a storage that cannot be reached); its own message
  // names a damaged index already.
  const bool failed = message != kMsgDone && message != kMsgDestroyed && result != STORE_INTERRUPTED;
  const CVTDataStorageManager* storages =
      m_root && m_root->manager ? m_root->manager->GetStorageManager() : nullptr;
  const int systemError = storages ? storages->LastOpenSystemError() : 0;
  vt::DisplayMessageWithReason(GetSafeHwnd(), message, vt::kMbOk,
                               failed ? vt::FailureWords(result, systemError) : "");
}

// The operation dialog gets copies of the root's state. Only a result of 1 executes, with the name
// and folder it collected.
void CDlgDataAreaManager::RunOperation(int mode) {
  if (!m_root) return;
  CDlgDAreaMessage operation;
  operation.mode = mode;
  operation.current = m_root->current;
  operation.selected = m_root->selected;
  operation.count = m_root->count;
  operation.areas = m_root->areas;
  if (operation.DoModal() != 1) return;
  ExecuteOperation(mode, operation.m_name, operation.m_folder);
}

// The progress window is shown first and hidden again when the start fails, since no completion is
// then expected. The caller must have checked m_root->manager.
void CDlgDataAreaManager::StartWorker(int operation, uint32_t titleId, const std::string& name,
                                      const std::string& path) {
  if (m_progress) m_progress->ShowProgress(titleId);
  if (!m_root->manager->StartOperation(operation, name, path) && m_progress) m_progress->HideProgress();
}

void CDlgDataAreaManager::ExecuteOperation(int mode, const std::string& name, const std::string& folder) {
  if (!m_root || !m_root->manager) return;
  CDataAreaManager* manager = m_root->manager;
  CVTDataStorageManager* storages = manager->GetStorageManager();
  // Create and restore need no selected area; every other operation returns without one.
  const bool haveSelected = m_root->areas && m_root->selected >= 0 && m_root->selected < m_root->count;
  // A copy of the selected area is taken, so its name and folder stay usable through the
  // operation.
  const SDataAreaInfo selectedArea = haveSelected ? m_root->areas[m_root->selected] : SDataAreaInfo{};
  if (mode != vt::AREA_MODE_CREATE && mode != vt::AREA_MODE_RESTORE && !haveSelected) return;
  // An empty log root leaves the log folders untouched by rename and delete.
  const std::string logFolder = m_root->logRoot.empty() ? std::string() : m_root->logRoot + "/";
  // A storage that could not be made, renamed, switched to or deleted is told, with why below where a call's
  // failure is known (a read-only or full data root): passed over in silence, the user would look
  // for a storage that is not there.
  auto tellFailure = [this](int result, int systemError) {
    if (result != STORE_OK)
      vt::DisplayMessageWithReason(GetSafeHwnd(), kMsgProcessingFailed, vt::kMbOk,
                                   vt::FailureWords(result, systemError));
  };
  switch (mode) {
    case vt::AREA_MODE_CREATE: {
      const int rc = storages->CreateStorage(name);
      // The system error is read only after a failed create.
      tellFailure(rc, rc == STORE_OK ? 0 : storages->LastCreateSystemError());
      break;
    }
    case vt::AREA_MODE_RENAME: {
      const std::string oldLog = logFolder + selectedArea.name;
      // The log folder moves first and is moved back when the storage rename fails.
      const bool logMoved = !logFolder.empty() && !selectedArea.name.empty() && vt::FolderExists(oldLog) &&
                            vt::MoveFile(oldLog, logFolder + name);
      const int rc = storages->RenameStorage(selectedArea.name, name);
      // The log stays with the storage's name as it still is.
      if (rc != STORE_OK && logMoved) vt::MoveFile(logFolder + name, oldLog);
      tellFailure(rc, 0);
      break;
    }
    case vt::AREA_MODE_SWITCH:
      // The previous area stays current where the new one cannot be opened; told, so that the
      // user does not go on to import into an area other than the one chosen.
      if (!manager->SwitchArea(m_root->selected))
        tellFailure(STORE_STORAGE_UNAVAILABLE, storages->LastOpenSystemError());
      break;
    case vt::AREA_MODE_DELETE: {
      const int rc = storages->DeleteStorage(selectedArea.name);
      // A storage that is still there keeps its log. A name that is no folder's own would take
      // the whole log root (or more) with it.
      if (rc == STORE_OK && !logFolder.empty() && selectedArea.name != "." && selectedArea.name != ".." &&
          !selectedArea.name.empty())
        DeleteFolderTree(logFolder + selectedArea.name);
      // No line stays selected after a delete.
      if (CGSheet* sheet = m_root->Sheet()) sheet->SetSelection(-1, -1);
      tellFailure(rc, 0);
      break;
    }
    case vt::AREA_MODE_CHECK:
      // Worker operations return without reloading; their completion posts the refresh.
      StartWorker(DATA_AREA_CHECK, kIdsChecking, selectedArea.name, {});
      return;
    case vt::AREA_MODE_REBUILD:
      // The rebuild needs strictly more free space on the program root than the index size; equal
      // space is refused.
      if (FreeSpace(vt::ProgramRoot()) <= storages->GetIndexFileSize(selectedArea.name)) {
        DisplayMessage(GetSafeHwnd(), kMsgNoSpaceRebuild, vt::kMbOk);
        break;
      }
      StartWorker(DATA_AREA_REBUILD, kIdsRebuilding, selectedArea.name, {});
      return;
    case vt::AREA_MODE_BACKUP: {
      // The backup goes into a folder named after the save name, inside the chosen destination;
      // its free space is compared with the area folder's size.
      const std::string destination = folder + "/" + name;
      if (FreeSpace(folder) <= GetFolderSize(selectedArea.folder)) {
        DisplayMessage(GetSafeHwnd(), kMsgNoSpaceBackup, vt::kMbOk);
        break;
      }
      StartWorker(DATA_AREA_BACKUP, kIdsBackingUp, selectedArea.name, destination);
      return;
    }
    case vt::AREA_MODE_RESTORE:
      // Restore creates the area under the new name from the chosen source folder.
      StartWorker(DATA_AREA_RESTORE, kIdsRestoring, name, folder);
      return;
    default:
      return;
  }
  // Reached after the immediate operations and after a space refusal; both reload the list.
  Reload();
  RefreshAreaList();
}
