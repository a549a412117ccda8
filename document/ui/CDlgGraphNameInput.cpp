// The graph-name dialog and its root (see CDlgGraphNameInput.h).
#include "document/ui/CDlgGraphNameInput.h"

#include "gadget/CGLabel.h"
#include "gadget/CGRootMaster.h"
#include "gadget/CGSkPushButton.h"
#include "gadget/CGTextEdit.h"
#include "gadget/GText.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/StringTable.h"

GADGET_DEFINE_RECORD(CGVTGraphNameInputRoot, CGSkRoot)

namespace {

constexpr uint32_t kIdsTitle = 5006, kIdsName = 5007, kIdsOk = 3018, kIdsCancel = 3017;

// Strips spaces and tabs from both ends, so empty or all-blank text gives an empty string; for
// example "  ab \t" has first = 2 and last = 3, giving substr(2, 2) = "ab".
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The caption's width in the dialog window's own font (the context's current one).
int CaptionWidth(vt::DeviceContext* dc) {
  const std::string caption = vt::LoadString(kIdsName);
  // Without a device context the width is estimated at 6 pixels per byte of the caption, so a
  // 10-byte caption gives 60.
  return dc ? dc->GetTextExtent(caption).cx : int(caption.size()) * 6;
}

void OnOkClicked(CGPrimitive* source, int, void*) {
  // The name is taken only when the button's dialog is a CDlgGraphNameInput; otherwise the click
  // does nothing.
  if (auto* dialog = dynamic_cast<CDlgGraphNameInput*>(DialogOf(source))) dialog->AcceptName();
}
// Ends with 2, which AskGraphName, like any result other than 1, treats as not accepted.
void OnCancelClicked(CGPrimitive* source, int, void*) { EndDialogOf(source, 2); }

}  // namespace

CGVTGraphNameInputRoot::CGVTGraphNameInputRoot(int width, int height) : CGSkRoot(g_rootMaster, nullptr, 1) {
  SetOpaque(1);
  SetBackColor(kDialogBackColor);
  SetSize(width, height);
}

const SGClassInfo* CGVTGraphNameInputRoot::GetClassInfo() const { return GCLASS(CGVTGraphNameInputRoot); }

CGVTGraphNameInputRoot* CreateGraphNameInputRoot(vt::DeviceContext* dc) {
  // The caption's last letter would touch the box's frame at a + 5: the box starts kLabelGap
  // further right and the root is as much wider.
  constexpr int kLabelGap = 8;
  // The box (200 wide) ends at a + 213, and the buttons are placed around width / 2; with a = 60
  // the width is 288, the box spans 73..273, OK spans 49..129 and Cancel spans 159..239.
  const int a = CaptionWidth(dc), width = a + 220 + kLabelGap;
  auto* root = new CGVTGraphNameInputRoot(width, 80);
  new CGLabel(root, 5, 10, a, 20, 0, kAlignLeft, 0x02000000, kIdsName);
  new CGSkText(root, a + 5 + kLabelGap, 10, 200, 20, CGVTGraphNameInputRoot::kNameId, 0x02000000, 0x02FFFFFF,
               CDlgGraphNameInput::kNameChars);
  (new CGSkPushButton(root, width / 2 - 95, 40, 80, 25, CGVTGraphNameInputRoot::kOkId, GSTYLE_ACTIVE, kIdsOk))
      ->AddEventCallback(GEVENT_CLICKED, &OnOkClicked, nullptr, 0);
  (new CGSkPushButton(root, width / 2 + 15, 40, 80, 25, CGVTGraphNameInputRoot::kCancelId, GSTYLE_ACTIVE,
                      kIdsCancel))
      ->AddEventCallback(GEVENT_CLICKED, &OnCancelClicked, nullptr, 0);
  root->LayoutTree();
  return root;
}

CDlgGraphNameInput::CDlgGraphNameInput(vt::WindowHandle parent) : vt::DialogWindow(kTemplateId, parent) {}

CDlgGraphNameInput::~CDlgGraphNameInput() {
  m_name.clear();
  // The root is released rather than deleted, because roots come from and go back to a pool.
  if (m_root) m_root->Release();
  m_root = nullptr;
}

bool CDlgGraphNameInput::OnInitDialog() {
  // A pooled root is reused when one is available; only when none is does the code get a device
  // context to measure the caption.
  if (!m_root) m_root = static_cast<CGVTGraphNameInputRoot*>(TakePooledRoot(GCLASS(CGVTGraphNameInputRoot)));
  if (!m_root) {
    vt::DeviceContext* dc = Host() ? Host()->GetDC() : nullptr;
    m_root = CreateGraphNameInputRoot(dc);
    if (dc) Host()->ReleaseDC(dc);
  }
  // Both the root's field and the box are set from the preset name, so a reused root never shows a
  // name from an earlier opening.
  m_root->m_name = m_name;
  if (auto* box = static_cast<CGPrimitive*>(m_root->FindById(CGVTGraphNameInputRoot::kNameId)))
    box->SetText(m_name);
  AttachRootToDialog(*this, m_root);
  SetWindowText(vt::LoadString(kIdsTitle));
  BeginTypingIn(m_root, CGVTGraphNameInputRoot::kNameId);
  return true;
}

void CDlgGraphNameInput::AcceptName() {
  if (!m_root) return;
  // Closing in-place editors first commits text still being typed, so GetText reads what the user
  // sees.
  m_root->CloseInPlaceEditors();
  auto* box = static_cast<CGPrimitive*>(m_root->FindById(CGVTGraphNameInputRoot::kNameId));
  std::string text;
  if (box) box->GetText(&text);
  const std::string name = Trimmed(text);
  // A blank name returns without ending the dialog, leaving m_name unchanged; reaching this point
  // also means box was found, because a missing box yields empty text.
  if (name.empty()) return;
  m_root->m_name = name;
  box->SetText(name);
  m_name = name;
  EndDialog(1);
}

namespace vt_ui {

bool AskGraphName(vt::WindowHandle parent, std::string* name) {
  CDlgGraphNameInput dialog(parent);
  dialog.m_name = *name;
  // On any result but 1, *name keeps the value passed in.
  if (dialog.DoModal() != 1) return false;
  *name = dialog.m_name;
  return true;
}

}  // namespace vt_ui
