// The operation dialog of the storage-management dialog (see CDlgDAreaMessage.h).
#include "app/dialogs/CDlgDAreaMessage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/ui/CBrowseForFolder.h"
#include "gadget/CGSkPushButton.h"
#include "gadget/CGTextEdit.h"
#include "gadget/InPlaceEditors.h"
#include "msgdesk/Msgdesk.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/StringTable.h"
#include "store/FolderHelpers.h"

// Builds and runs the dialog that the storage-management dialog opens for one operation on a
// management area. OnInitDialog picks a row layout from kModes by mode, measures the two columns,
// and builds labels, name edits, a folder button and OK/Cancel on a new CGVTDAreaMessageRoot. The
// root keeps copies of mode, selected, count and areas, plus the chosen folder. Its UpdateOkButton
// cleans the name fields and enables OK once the inputs are complete; it runs after each edit,
// each keystroke and each folder choice. OK or Enter goes to Confirm, which ends the dialog with 1
// when ValidateInputs passes. In calculate mode OK runs Calculate instead, and the dialog stays
// open.
GADGET_DEFINE_RECORD(CGVTDAreaMessageRoot, CGVTDialogRoot)

namespace {

constexpr uint32_t kIdsAreaName = 3006, kIdsPresentName = 3019, kIdsNewName = 3020, kIdsInUse = 3021;
constexpr uint32_t kIdsSwitched = 3022, kIdsDestination = 3030, kIdsExecution = 3031, kIdsCapacity = 3032;
constexpr uint32_t kIdsSaveName = 3033, kIdsClose = 3005, kIdsCancel = 3017, kIdsOk = 3018;
constexpr int kMsgSwitch = 10006, kMsgDelete = 10007, kMsgCheck = 10008, kMsgRebuild = 10015;
constexpr int kMsgLong = 10016, kMsgDuplicate = 10115;
// Serves both as the character limit of every name edit and as the count of 'W's measured for the
// value column's width.
constexpr int kNameLength = 30;
// Around the widest name a value field leaves an edit field's frame and inset on both sides (4
// pixels each), which also keeps the name clear of a name label's margin and frame (3 each).
constexpr int kValueMargin = 8;
constexpr vt::ColorRef kValueFrame = 0x02C0C0C0;

// Title and heading strings by mode.
constexpr uint32_t kTitles[9] = {3002, 3003, 3011, 3004, 3012, 3013, 3014, 3015, 3199};
// Both tables hold one entry per AREA_DIALOG_MODE value in enum order, so OnInitDialog's range
// check on mode keeps every index in bounds.
constexpr uint32_t kHeadings[9] = {3016, 3023, 3024, 3025, 3026, 3027, 3028, 3029, 3204};

// One row of the operation dialog: caption, gadget id and what it shows.
enum class Show { Edit, SelectedName, CurrentName, Folder, Result };
// Edit and Folder rows use root ids that UpdateOkButton and ValidateInputs read back; the other
// rows' ids only name their labels.
struct Row {
  uint32_t caption;
  int id;
  Show show;
};
// Only the first count entries of rows are used. Height is the root's height, and the buttons sit
// 32 pixels above it.
struct ModeRows {
  Row rows[3];
  int count;
  int height;
};
// Indexed by mode. For example, backup (5) shows the selected name, the destination folder with
// its browse button, and a save-name edit, in a root 140 high.
const ModeRows kModes[9] = {
    {{{kIdsAreaName, CGVTDAreaMessageRoot::kNewNameId, Show::Edit}}, 1, 100},
    {{{kIdsPresentName, 1054, Show::SelectedName},
      {kIdsNewName, CGVTDAreaMessageRoot::kRenameId, Show::Edit}},
     2,
     120},
    {{{kIdsInUse, 1055, Show::CurrentName}, {kIdsSwitched, 1056, Show::SelectedName}}, 2, 120},
    {{{kIdsAreaName, 1057, Show::SelectedName}}, 1, 100},
    {{{kIdsAreaName, 1058, Show::SelectedName}}, 1, 100},
    {{{kIdsAreaName, 1059, Show::SelectedName},
      {kIdsDestination, CGVTDAreaMessageRoot::kBackupFolderId, Show::Folder},
      {kIdsSaveName, CGVTDAreaMessageRoot::kBackupNameId, Show::Edit}},
     3,
     140},
    {{{kIdsDestination, CGVTDAreaMessageRoot::kRestoreFolderId, Show::Folder},
      {kIdsAreaName, CGVTDAreaMessageRoot::kRestoreNameId, Show::Edit}},
     2,
     120},
    {{{kIdsAreaName, 1060, Show::SelectedName},
      {kIdsCapacity, CGVTDAreaMessageRoot::kCapacityId, Show::Result}},
     2,
     120},
    {{{kIdsAreaName, 1058, Show::SelectedName}}, 1, 100},
};

// Null when the gadget's dialog is not an operation dialog; every callback below then does
// nothing.
CDlgDAreaMessage* DialogFromGadget(CGPrimitive* g) { return dynamic_cast<CDlgDAreaMessage*>(DialogOf(g)); }

// In calculate mode OK runs the calculation and keeps the dialog open; in every other mode it
// validates and may close.
void OnOkClicked(CGPrimitive* source, int, void*) {
  if (CDlgDAreaMessage* d = DialogFromGadget(source))
    d->mode == vt::AREA_MODE_CALCULATE ? d->Calculate() : d->Confirm();
}
// Ends with 2; RunOperation executes only on a result of 1, so Cancel changes nothing.
void OnCancelClicked(CGPrimitive* source, int, void*) { EndDialogOf(source, 2); }
void OnBrowse(CGPrimitive* source, int, void*) {
  if (CDlgDAreaMessage* d = DialogFromGadget(source)) d->BrowseFolder();
}
// Registered for both change and edit-store events, so the OK state follows the text once it is
// stored as well as while it changes.
void OnEdited(CGPrimitive* source, int, void*) {
  if (auto* root = dynamic_cast<CGVTDAreaMessageRoot*>(source->GetRootGadget())) root->UpdateOkButton();
}

// True only when the user answers OK in the OK/Cancel box.
bool Confirmed(vt::WindowHandle owner, int message) {
  return DisplayMessage(owner, message, vt::kMbOkCancel) == vt::kIdOk;
}

}  // namespace

// Drops NUL and the listed characters anywhere, then trims spaces only (not tabs). For example, "
// a.b/c  " becomes "  abc  ", then "abc". An all-blank result returns empty. find_last_not_of
// cannot fail once first was found.
std::string CleanAreaName(const std::string& name) {
  std::string out;
  for (char c : name)
    if (c != '\0' && !std::strchr("/\\:*?\"<>|.", c)) out += c;
  const std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// The thresholds are strict and the division truncates. 1048576 gives "1024Kbyte", 1048577 gives
// "1Mbyte", and 1536 gives "1Kbyte".
std::string FormatAreaSize(int64_t bytes) {
  char text[32];
  if (bytes > 1048576)
    std::snprintf(text, sizeof text, "%dMbyte", int(bytes / 1048576));
  else if (bytes > 1024)
    std::snprintf(text, sizeof text, "%dKbyte", int(bytes / 1024));
  else
    std::snprintf(text, sizeof text, "%dbyte", int(bytes));
  return text;
}

CGVTDAreaMessageRoot::CGVTDAreaMessageRoot(int width, int height) : vt::CGVTDialogRoot(width, height) {}

const SGClassInfo* CGVTDAreaMessageRoot::GetClassInfo() const { return GCLASS(CGVTDAreaMessageRoot); }

// Empty when no gadget has the id.
std::string CGVTDAreaMessageRoot::EditText(int id) {
  std::string text;
  if (auto* g = static_cast<CGPrimitive*>(FindById(id))) g->GetEditText(&text);
  return text;
}

// Only an Enter close confirms; other close codes just end the typing, through the base handler.
void CGVTDAreaMessageRoot::OnEditEnd(int closeCode) {
  vt::CGVTDialogRoot::OnEditEnd(closeCode);
  if (closeCode != kEditEndEnter) return;
  if (auto* dialog = dynamic_cast<CDlgDAreaMessage*>(vt::DialogWindow::FromHost(GetHostWindow())))
    dialog->Confirm();
}

void CGVTDAreaMessageRoot::SetEditText(int id, const std::string& text) {
  if (auto* g = static_cast<CGPrimitive*>(FindById(id))) g->SetEditText(text);
}

// GSTYLE_ACTIVE is the enabled state; UpdateOkButton sets GSTYLE_VISIBLE to disable.
bool CGVTDAreaMessageRoot::IsOkEnabled() {
  auto* ok = static_cast<CGPrimitive*>(FindById(kOkId));
  return ok && ok->GetStyle() == GSTYLE_ACTIVE;
}

// No field has id 0, so every name field is cleaned from its stored text and written back.
void CGVTDAreaMessageRoot::UpdateOkButton() { UpdateOkButton(0, std::string()); }

void CGVTDAreaMessageRoot::UpdateOkButton(int typingId, const std::string& typed) {
  // The field being typed in is judged by its cleaned text but not rewritten, since its text is
  // not yet stored. Every other name field is rewritten cleaned, so a stored name loses bad
  // characters at once.
  auto cleaned = [&](int id) {
    if (id == typingId) return CleanAreaName(typed);
    const std::string text = CleanAreaName(EditText(id));
    SetEditText(id, text);
    return text;
  };
  // Modes without name inputs (switch, delete, check, calculate, rebuild) keep OK enabled.
  bool enable = true;
  switch (mode) {
    case vt::AREA_MODE_CREATE:
      enable = !cleaned(kNewNameId).empty();
      break;
    case vt::AREA_MODE_RENAME:
      enable = !cleaned(kRenameId).empty();
      break;
    case vt::AREA_MODE_BACKUP:
    case vt::AREA_MODE_RESTORE: {
      const int folderId = mode == vt::AREA_MODE_BACKUP ? kBackupFolderId : kRestoreFolderId;
      // Also copies the root's folder into the folder label, so a choice made in BrowseFolder
      // shows here.
      if (auto* label = static_cast<CGPrimitive*>(FindById(folderId))) label->SetText(folder);
      const bool named = !cleaned(mode == vt::AREA_MODE_BACKUP ? kBackupNameId : kRestoreNameId).empty();
      enable = named && !folder.empty();
      break;
    }
    default:
      break;
  }
  if (auto* ok = static_cast<CGPrimitive*>(FindById(kOkId)))
    ok->SetStyle(enable ? GSTYLE_ACTIVE : GSTYLE_VISIBLE);
  // Repaints only once the root has a host window.
  if (GetHostWindow()) Update();
}

CDlgDAreaMessage::CDlgDAreaMessage() : vt::DialogWindow(kTemplateId, 0) {}

CDlgDAreaMessage::~CDlgDAreaMessage() {
  // Built for every opening: given back here, not pooled.
  if (m_root) m_root->Release();
  m_root = nullptr;
}

// Null without areas or when selected is out of range, as in create mode with no line selected.
const SDataAreaInfo* CDlgDAreaMessage::Selected() const {
  return areas && selected >= 0 && selected < count ? &areas[selected] : nullptr;
}

bool CDlgDAreaMessage::OnInitDialog() {
  // Rejects modes outside the enum before kTitles, kHeadings and kModes are indexed.
  if (mode < 0 || mode > vt::AREA_MODE_REBUILD) return false;
  SetWindowText(vt::LoadString(kTitles[mode]));
  const ModeRows& layout = kModes[mode];
  // Every value field holds the widest name there can be; both columns are measured in the font
  // they are drawn with, on the dialog window's own context.
  uint32_t captions[3];
  for (int i = 0; i < layout.count; ++i) captions[i] = layout.rows[i].caption;
  int valueWidth = 0, e = 0;
  {
    vt::DialogTextContext dc(*this);
    // The value column fits kNameLength 'W's plus kValueMargin, so the widest allowed name is
    // never clipped.
    valueWidth = MeasureTextWidth(dc.get(), std::string(kNameLength, 'W'), kValueMargin);
    e = GetWidestTextWidth(dc.get(), captions, layout.count, 20);
  }
  // Captions start at x 10 and values at e + 15; the extra 30 leaves margins on both sides.
  const int width = valueWidth + e + 30;
  m_root = new CGVTDAreaMessageRoot(width, layout.height);
  CGVTDAreaMessageRoot* root = m_root;
  // The root keeps its own copies, so its callbacks and UpdateOkButton work without the dialog.
  root->mode = mode;
  root->selected = selected;
  root->count = count;
  root->areas = areas;
  new CGLabel(root, 10, 5, 350, 20, 0, 1, 0x02000000, kHeadings[mode]);
  for (int i = 0; i < layout.count; ++i) {
    const Row& row = layout.rows[i];
    // Rows start under the heading, 22 apart: y is 32, 54 and 76 for rows 0 to 2.
    const int y = 5 + 22 * (i + 1) + 5;
    new CGLabel(root, 10, y, e, 20, 0, 1, 0x02000000, row.caption);
    const SDataAreaInfo* area = Selected();
    switch (row.show) {
      case Show::Edit: {
        auto* edit =
            new CGSkText(root, e + 15, y, valueWidth, 20, row.id, 0x02000000, 0x02FFFFFF, kNameLength);
        edit->SetStyle(GSTYLE_ACTIVE);
        edit->AddEventCallback(GEVENT_CHANGED, &OnEdited, nullptr, 0);
        edit->AddEventCallback(GEVENT_EDIT_STORE, &OnEdited, nullptr, 0);
        break;
      }
      case Show::SelectedName:
        // An empty name is shown when nothing is selected.
        new CGVTLabel(area ? area->name : std::string(), 2, valueWidth, root, row.id, e + 15, y, kValueFrame);
        break;
      case Show::CurrentName: {
        // current is range-checked separately from selected.
        const bool valid = areas && current >= 0 && current < count;
        new CGVTLabel(valid ? areas[current].name : std::string(), 2, valueWidth, root, row.id, e + 15, y,
                      kValueFrame);
        break;
      }
      case Show::Folder: {
        // The label is 25 narrower than the other values to make room for the 22-wide browse
        // button, which starts at e + valueWidth - 5.
        auto* label = new CGVTLabel(root->folder, 1, valueWidth - 25, root, row.id, e + 15, y, kValueFrame);
        (void)label;
        auto* browse = new CGSkPushButton(root, valueWidth + e - 5, y, 22, 22,
                                          CGVTDAreaMessageRoot::kBrowseId, GSTYLE_ACTIVE, uint32_t(0));
        browse->SetText("...");
        browse->AddEventCallback(GEVENT_CLICKED, &OnBrowse, nullptr, 0);
        break;
      }
      case Show::Result:
        new CGVTLabel(std::string(), 2, valueWidth, root, row.id, e + 15, y, kValueFrame);
        break;
    }
  }
  // For example, a 120-high layout puts the buttons at y 88.
  const int buttonsY = layout.height - 32;
  const bool calculate = mode == vt::AREA_MODE_CALCULATE;
  auto* ok = new CGSkPushButton(root, width - 210, buttonsY, 100, 25, CGVTDAreaMessageRoot::kOkId,
                                GSTYLE_ACTIVE, calculate ? kIdsExecution : kIdsOk);
  ok->AddEventCallback(GEVENT_CLICKED, &OnOkClicked, nullptr, 0);
  auto* cancel = new CGSkPushButton(root, width - 105, buttonsY, 100, 25, CGVTDAreaMessageRoot::kCancelId,
                                    GSTYLE_ACTIVE, calculate ? kIdsClose : kIdsCancel);
  cancel->AddEventCallback(GEVENT_CLICKED, &OnCancelClicked, nullptr, 0);
  root->LayoutTree();
  AttachRootToDialog(*this, root);
  // Sets the first OK state once the root is attached, so the repaint reaches the window.
  root->UpdateOkButton();
  if (CTextEdit* editor = root->GetTextEditor())
    editor->onTyped = [root](CGPrimitive* field, const std::string& text) {
      root->UpdateOkButton(field->GetId(), text);
    };
  // A dialog that asks for a name opens with the typing in its first name field.
  for (int i = 0; i < layout.count; ++i)
    if (layout.rows[i].show == Show::Edit && BeginTypingIn(root, layout.rows[i].id)) break;
  return true;
}

// Create and rename read the cleaned name and then check it for duplicates. Switch, delete, check
// and rebuild only ask for confirmation. Backup and restore need a folder, a name and a
// long-operation confirmation. Calculate and any other mode pass.
bool CDlgDAreaMessage::ValidateInputs() {
  if (!m_root) return false;
  const vt::WindowHandle owner = GetSafeHwnd();
  switch (mode) {
    case vt::AREA_MODE_CREATE:
      m_name = CleanAreaName(m_root->EditText(CGVTDAreaMessageRoot::kNewNameId));
      break;
    case vt::AREA_MODE_RENAME:
      m_name = CleanAreaName(m_root->EditText(CGVTDAreaMessageRoot::kRenameId));
      break;
    case vt::AREA_MODE_SWITCH:
      return Confirmed(owner, kMsgSwitch);
    case vt::AREA_MODE_DELETE:
      return Confirmed(owner, kMsgDelete);
    case vt::AREA_MODE_CHECK:
      return Confirmed(owner, kMsgCheck);
    case vt::AREA_MODE_REBUILD:
      return Confirmed(owner, kMsgRebuild);
    case vt::AREA_MODE_BACKUP:
    case vt::AREA_MODE_RESTORE: {
      const bool backup = mode == vt::AREA_MODE_BACKUP;
      m_folder = m_root->folder;
      m_name = CleanAreaName(m_root->EditText(backup ? CGVTDAreaMessageRoot::kBackupNameId
                                                     : CGVTDAreaMessageRoot::kRestoreNameId));
      if (m_folder.empty() || m_name.empty() || !Confirmed(owner, kMsgLong)) return false;
      // A backup save name names a file set, not an area, so it skips the duplicate check; restore
      // goes on to it.
      if (backup) return true;
      break;
    }
    default:
      return true;
  }
  // A new name (create, rename, restore) must be new.
  if (m_name.empty()) return false;
  // Exact, case-sensitive comparison against every listed area name.
  for (int i = 0; areas && i < count; ++i) {
    if (areas[i].name == m_name) {
      DisplayMessage(owner, kMsgDuplicate, vt::kMbOk);
      return false;
    }
  }
  return true;
}

// The dialog stays open when validation fails, so the user can correct the input.
void CDlgDAreaMessage::Confirm() {
  if (ValidateInputs()) EndDialog(1);
}

void CDlgDAreaMessage::Calculate() {
  const SDataAreaInfo* area = Selected();
  if (!area || !m_root) return;
  // The folder size is cast to signed for FormatAreaSize.
  const uint64_t size = GetFolderSize(area->folder);
  if (auto* g = static_cast<CGPrimitive*>(m_root->FindById(CGVTDAreaMessageRoot::kCapacityId)))
    g->SetText(FormatAreaSize(int64_t(size)));
  if (m_root->GetHostWindow()) m_root->Update();
}

// The chooser starts at the current folder. Only a result of 1 is taken; the new folder then
// reaches the label and the OK state through UpdateOkButton.
void CDlgDAreaMessage::BrowseFolder() {
  if (!m_root) return;
  CBrowseForFolder picker(GetSafeHwnd(), vt::LoadString(kIdsDestination));
  picker.m_startFolder = m_root->folder;
  picker.m_showCheckBox = 0;
  if (picker.DoModal() != 1) return;
  m_root->folder = picker.m_result;
  m_root->UpdateOkButton();
}
