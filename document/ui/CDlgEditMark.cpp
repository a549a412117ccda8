// The mark dialog and its root (see CDlgEditMark.h).
#include "document/ui/CDlgEditMark.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "document/CGVantrelMarkData.h"
#include "document/GraphWindowHost.h"
#include "gadget/CGButton.h"
#include "gadget/CGGroup.h"
#include "gadget/CGLabel.h"
#include "gadget/CGRowColumn.h"
#include "gadget/CGSkPushButton.h"
#include "gadget/CGTextEdit.h"
#include "gadget/GText.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/StringTable.h"

GADGET_DEFINE_RECORD(CGVTEditMarkRoot, CGVTDialogRoot)

namespace {

constexpr uint32_t kIdsTitle = 3114, kIdsMark = 1019;
constexpr uint32_t kIdsDisplay = 3104, kIdsNoDisplay = 3105, kIdsPosition = 3111, kIdsRight = 3112,
                   kIdsLeft = 3113, kIdsGroup = 3108, kIdsAllGroups = 3106, kIdsDisplayGroup = 3107,
                   kIdsTitleCaption = 3109, kIdsComment = 3110;
constexpr uint32_t kIdsDelete = 3004, kIdsOk = 3018, kIdsCancel = 3017;
// Captions of the five rows, top to bottom; they are measured together to size the caption column.
constexpr uint32_t kCaptions[] = {kIdsDisplay, kIdsPosition, kIdsGroup, kIdsTitleCaption, kIdsComment};
// Every radio choice text, measured together so that each choice gets the same width b.
constexpr uint32_t kChoices[] = {kIdsDisplay, kIdsNoDisplay, kIdsRight,
                                 kIdsLeft,    kIdsAllGroups, kIdsDisplayGroup};
constexpr int kTitleChars = 60, kCommentChars = 250;
// A mask with all 64 bits set is the "All groups" choice; any other mask selects the display-group
// choice.
constexpr uint64_t kAllGroups = ~uint64_t(0);

// A field may fill its whole size without a terminator; strnlen stops at size, so a 4-byte field
// holding "ABCD" gives "ABCD".
std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// Copies text into a NUL-terminated field of size bytes, never cutting a character.
void PutField(char* field, std::size_t size, std::string text) {
  // Zeroing the whole field first leaves every byte after the text NUL. Copying at most size - 1
  // bytes keeps the last byte 0: with a size of 8, a 10-byte text is cut to at most 7 bytes.
  std::memset(field, 0, size);
  if (!text.empty()) TruncateTextBytes(&text, int(size - 1));
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// 0 when no gadget has the id.
int Value(CGVTEditMarkRoot* root, int id) {
  int v = 0;
  if (CGPrimitive* g = root->Gadget(id)) g->GetValue(&v);
  return v;
}

// Empty when no gadget has the id.
std::string Text(CGVTEditMarkRoot* root, int id) {
  std::string text;
  if (CGPrimitive* g = root->Gadget(id)) g->GetText(&text);
  return text;
}

void OnOkClicked(CGPrimitive* source, int, void*) {
  // The dynamic_cast makes the click do nothing unless the gadget's dialog is a CDlgEditMark.
  if (auto* dialog = dynamic_cast<CDlgEditMark*>(DialogOf(source))) dialog->StoreMarkValues();
}
void OnCancelClicked(CGPrimitive* source, int, void*) { EndDialogOf(source, 2); }
void OnDeleteClicked(CGPrimitive* source, int, void*) { EndDialogOf(source, vt::kIdDialogDelete); }

// A row of two radio choices, b wide each, in a box of id at (x, y).
CGPrimitive* RadioRow(CGCore* parent, int x, int y, int b, int id, uint32_t first, uint32_t second,
                      int value) {
  // A box 2b wide and 20 high holding two buttons b wide; value 0 selects the first choice, 1 the
  // second.
  auto* box = new CGSkRadioBox(parent, x, y, id, GSTYLE_ACTIVE, 2 * b, 20, kRowColumnRows);
  for (uint32_t text : {first, second})
    new CGSkRadioIconButton(box, 0, 0, b, 0x02000000, vt::LoadString(text).c_str(), 0, 0, 0, 0);
  box->SetValue(value);
  return box;
}

}  // namespace

CGVTEditMarkRoot::CGVTEditMarkRoot(int width, int height) : vt::CGVTDialogRoot(width, height) {}

const SGClassInfo* CGVTEditMarkRoot::GetClassInfo() const { return GCLASS(CGVTEditMarkRoot); }

CGVTEditMarkRoot* CreateEditMarkRoot(vt::DeviceContext* dc, const SNgMarkData& mark, int mode,
                                     int hideDelete) {
  // Captions get at least 50 pixels and each choice at least 100, so at the minimum the root is 50
  // + 200 + 10 = 260 wide.
  const int a = std::max(50, GetWidestTextWidth(dc, kCaptions, int(std::size(kCaptions)), 10));
  const int b = std::max(100, GetWidestTextWidth(dc, kChoices, int(std::size(kChoices)), 30));
  const int width = a + 2 * b + 10;
  auto* root = new CGVTEditMarkRoot(width, 140);
  root->m_mode = mode;
  auto* rows = new CGGroup(root, 0, 0, 0, GSTYLE_ACTIVE, width, 105);
  rows->SetBackColor(kDialogBackColor);
  for (int i = 0; i < 5; ++i)
    new CGLabel(rows, 5, 5 + 20 * i, a, 20, 0, kAlignLeft, 0x02000000, kCaptions[i]);
  // Note kind 1 selects "Display"; any other kind selects the second choice.
  RadioRow(rows, a + 5, 5, b, CGVTEditMarkRoot::kDisplayId, kIdsDisplay, kIdsNoDisplay,
           mark.note.kind == 1 ? 0 : 1);
  // The side is the sign of the note's position: 0 or more selects Right (the second choice),
  // below 0 Left, so 50 shows Right and -50 shows Left.
  RadioRow(rows, a + 5, 25, b, CGVTEditMarkRoot::kPositionId, kIdsLeft, kIdsRight,
           mark.note.position >= 0 ? 1 : 0);
  CGPrimitive* group = RadioRow(rows, a + 5, 45, b, CGVTEditMarkRoot::kGroupId, kIdsAllGroups,
                                kIdsDisplayGroup, mark.groupMask == kAllGroups ? 0 : 1);
  // A mark without a note title shows its label instead.
  std::string title = Field(mark.note.title, sizeof mark.note.title);
  if (title.empty()) title = Field(mark.label, sizeof mark.label);
  // Each box takes no more than its field of the record holds with its terminator, so that what
  // OK stores is what the box shows (the flag's short title is cut from the title by its nature).
  auto* titleEdit = new CGSkText(rows, a + 5, 65, 2 * b, 20, CGVTEditMarkRoot::kTitleId, 0x02000000,
                                 0x02FFFFFF, kTitleChars);
  titleEdit->SetByteLimit(int(sizeof mark.note.title) - 1);
  titleEdit->SetText(title);
  auto* comment = new CGSkText(rows, a + 5, 85, 2 * b, 20, CGVTEditMarkRoot::kCommentId, 0x02000000,
                               0x02FFFFFF, kCommentChars);
  comment->SetByteLimit(int(sizeof mark.note.comment) - 1);
  comment->SetText(Field(mark.note.comment, sizeof mark.note.comment));

  auto* buttons = new CGGroup(root, 0, 105, 0, GSTYLE_ACTIVE, width, 40);
  buttons->SetBackColor(kDialogBackColor);
  // Three buttons 80 wide, placed 85 apart from the right edge: Delete, OK, Cancel.
  auto* remove = new CGSkPushButton(buttons, width - 255, 5, 80, 25, CGVTEditMarkRoot::kDeleteId,
                                    GSTYLE_ACTIVE, kIdsDelete);
  remove->AddEventCallback(GEVENT_CLICKED, &OnDeleteClicked, nullptr, 0);
  (new CGSkPushButton(buttons, width - 170, 5, 80, 25, CGVTEditMarkRoot::kOkId, GSTYLE_ACTIVE, kIdsOk))
      ->AddEventCallback(GEVENT_CLICKED, &OnOkClicked, nullptr, 0);
  (new CGSkPushButton(buttons, width - 85, 5, 80, 25, CGVTEditMarkRoot::kCancelId, GSTYLE_ACTIVE, kIdsCancel))
      ->AddEventCallback(GEVENT_CLICKED, &OnCancelClicked, nullptr, 0);
  if (hideDelete == 1) remove->SetStyle(0);
  // In restricted mode the group choice, Delete, title and comment keep only GSTYLE_VISIBLE and
  // drop GSTYLE_ACTIVE, leaving display and side as the only active choices. A style already 0 (a
  // hidden Delete) stays 0.
  if (mode == CDlgEditMark::kModeRestricted)
    for (CGPrimitive* g : {group, static_cast<CGPrimitive*>(remove), static_cast<CGPrimitive*>(titleEdit),
                           static_cast<CGPrimitive*>(comment)})
      if (g->GetStyle() != 0) g->SetStyle(GSTYLE_VISIBLE);
  root->LayoutTree();
  return root;
}

CDlgEditMark::CDlgEditMark(const SNgMarkData* record, vt::WindowHandle parent)
    : vt::DialogWindow(kTemplateId, parent) {
  // Without a record the dialog starts from a new mark's defaults, whose positive position selects
  // Right and whose kind 1 selects Display.
  if (record)
    m_mark = *record;
  else
    SetDefaultMark(&m_mark);
}

CDlgEditMark::~CDlgEditMark() {
  delete m_root;
  m_root = nullptr;
}

void CDlgEditMark::SetDefaultMark(SNgMarkData* mark) {
  *mark = SNgMarkData{};
  const std::string title = vt::LoadString(kIdsMark);
  PutField(mark->note.title, sizeof mark->note.title, title);
  PutField(mark->label, sizeof mark->label, title);
  mark->id = 0;
  mark->markKind = 3;
  mark->colour = 0x0200FF00;
  mark->noteCount = 1;
  mark->note.kind = 1;
  mark->note.position = 50;
  mark->note.value = 0.5;
  mark->groupMask = 0;
  mark->time = PreciseTime{-1, 0.0};
}

bool CDlgEditMark::OnInitDialog() {
  SetWindowText(vt::LoadString(kIdsTitle));
  // Any root from an earlier opening is deleted before the new one is built. When there is no host
  // window the root is built with a null context.
  delete m_root;
  vt::DeviceContext* dc = Host() ? Host()->GetDC() : nullptr;
  m_root = CreateEditMarkRoot(dc, m_mark, m_mode, m_hideDelete);
  if (dc) Host()->ReleaseDC(dc);
  AttachRootToDialog(*this, m_root);
  return true;
}

void CDlgEditMark::StoreMarkValues() {
  // Without a root the copy is left as it was and the dialog still ends with 1.
  if (!m_root) {
    EndDialog(1);
    return;
  }
  m_root->CloseInPlaceEditors();
  // "Display" stores kind 1, the other choice 0, so a kind other than 0 or 1 read at opening is
  // not kept.
  m_mark.note.kind = Value(m_root, CGVTEditMarkRoot::kDisplayId) == 0 ? 1 : 0;
  // Only the sign changes and the magnitude is kept: position 50 with Left chosen becomes -50. A
  // position of 0 stays 0 and so reads as Right at the next opening.
  const int32_t magnitude = m_mark.note.position < 0 ? -m_mark.note.position : m_mark.note.position;
  m_mark.note.position = Value(m_root, CGVTEditMarkRoot::kPositionId) == 1 ? magnitude : -magnitude;
  // Only a new mark's groups are set here; in edit modes the record's mask is kept. "All groups",
  // or an index outside 0..63 (beyond a 64-bit mask), gives every bit; group 3 gives the mask 8.
  if (m_mode == kModeNew) {
    if (Value(m_root, CGVTEditMarkRoot::kGroupId) == 0 || m_groupIndex < 0 || m_groupIndex > 63)
      m_mark.groupMask = kAllGroups;
    else
      m_mark.groupMask = uint64_t(1) << m_groupIndex;
  }
  const std::string title = Text(m_root, CGVTEditMarkRoot::kTitleId);
  // The one title fills both the note title and the label, each cut separately to its own field
  // size.
  PutField(m_mark.note.title, sizeof m_mark.note.title, title);
  PutField(m_mark.label, sizeof m_mark.label, title);
  PutField(m_mark.note.comment, sizeof m_mark.note.comment, Text(m_root, CGVTEditMarkRoot::kCommentId));
  EndDialog(1);
}

namespace vt_ui {

int DialogMarkEditor::Edit(vt::HostWindow* owner, SNgMarkData* record, int kind, int group) {
  // With no owner the dialog gets the null window handle as its parent.
  CDlgEditMark dialog(record, owner ? owner->Handle() : 0);
  dialog.m_mode = kind == MARK_SOURCE_RECORDER ? CDlgEditMark::kModeRestricted : CDlgEditMark::kModeEdit;
  dialog.m_groupIndex = group;
  const int result = dialog.DoModal();
  // The record is written back only for kMarkEditOk; any other result, Delete included, leaves the
  // caller's record untouched.
  if (result == kMarkEditOk) *record = dialog.m_mark;
  return result;
}

int DialogMarkEditor::Append(PreciseTime time, int group, SNgMarkData* record) {
  vt::GraphWindowHost* host = vt::GetGraphWindowHost();
  CDlgEditMark dialog(nullptr, host ? host->GetMainWindow() : 0);
  // A new mark starts from the defaults with only its time and group set; Delete is hidden, so OK
  // and Cancel are its only results.
  dialog.m_mark.time = time;
  dialog.m_groupIndex = group;
  dialog.m_hideDelete = 1;
  dialog.m_mode = CDlgEditMark::kModeNew;
  const int result = dialog.DoModal();
  if (result == kMarkEditOk) *record = dialog.m_mark;
  return result;
}

DialogMarkEditor& DialogMarkEditor::Instance() {
  // One editor for the program, made on the first call.
  static DialogMarkEditor editor;
  return editor;
}

}  // namespace vt_ui
