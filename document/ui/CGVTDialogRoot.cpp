// The dialog frame's shared steps, text measuring and the framed label (see CGVTDialogRoot.h).
#include "document/ui/CGVTDialogRoot.h"

#include <algorithm>
#include <vector>

#include "gadget/CGRootMaster.h"
#include "gadget/CGStocker.h"
#include "gadget/GAccessible.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/sheet/CGSkSheet.h"
#include "gadget/sheet/DialogKeyboard.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/StringTable.h"

GADGET_DEFINE_RECORD(CGVTDialogRoot, CGSkRoot)
GADGET_DEFINE_RECORD(CGVTLabel, CGLabel)

vt::CGVTDialogRoot::CGVTDialogRoot(int width, int height, vt::ColorRef backColor)
    : CGSkRoot(g_rootMaster, nullptr, 1) {
  SetOpaque(1);
  SetBackColor(backColor);
  SetSize(width, height);
}

const SGClassInfo* vt::CGVTDialogRoot::GetClassInfo() const { return GCLASS(CGVTDialogRoot); }

void vt::CGVTDialogRoot::OnSetFocus(vt::FocusReason reason) {
  CGSkRoot::OnSetFocus(reason);
  // A click puts the focus where it hits; a menu closed gives it back where it was.
  if (!m_keyboardLandsOnTable || reason == vt::FocusReason::Mouse || reason == vt::FocusReason::Popup) return;
  auto* keys = dynamic_cast<vt::DialogKeyboard*>(GetKeyFocus());
  // A control the user moved the focus to keeps it. One it was put on here is chosen again: the
  // window takes the focus as it is shown, before its table is filled, and the button it landed
  // on then is not where the user would be brought once the table has lines.
  if (!keys || (keys->Focused() && keys->Focused() != m_landedOn)) return;
  using Kind = vt::DialogKeyboard::StopKind;
  const std::vector<vt::DialogKeyboard::Stop> stops = keys->Stops();
  for (Kind kind : {Kind::Table, Kind::Cell, Kind::Button}) {
    const auto stop =
        std::find_if(stops.begin(), stops.end(), [kind](const auto& s) { return s.kind == kind; });
    if (stop == stops.end()) continue;
    keys->Land(*stop);
    m_landedOn = stop->gadget;
    return;
  }
}

CGCore* TakePooledRoot(const SGClassInfo* cls) {
  if (!g_rootMaster || !g_rootMaster->GetStocker()) return nullptr;
  return g_rootMaster->GetStocker()->Take(cls, g_rootMaster);
}

namespace {

// A dialog's tables show white below their last line, as an empty list view of the desktop does;
// the skin's grey there reads as a disabled table.
void WhitenSheetBodies(CGCore* node) {
  for (CGCore* c = node->GetFirstChild(); c; c = node->NextChild(c)) {
    if (IsKindOfClass(c, GCLASS(CGSkSheet))) static_cast<CGSkSheet*>(c)->SetBodyColor(0x02FFFFFF);
    WhitenSheetBodies(c);
  }
}

}  // namespace

void AttachRootToDialog(vt::DialogWindow& dialog, CGRoot* root) {
  if (!root || !dialog.Host()) return;
  WhitenSheetBodies(root);
  root->Attach(dialog.Host());
  // Every control of a dialog can be reached and worked from the keyboard.
  if (!root->GetKeyFocus()) {
    auto keys = std::make_unique<vt::DialogKeyboard>(root);
    // A dialog box opens with the keyboard on its first control; a tool window chooses where the
    // keyboard lands itself (CGVTDialogRoot::OnSetFocus), and a progress window only waits.
    if (dialog.GetKind() == vt::DialogWindow::Kind::Modal) keys->LandOnArrival();
    root->SetKeyFocus(std::move(keys));
  }
  const vt::Rect r = root->Rect();
  dialog.SizeClientTo(r.Width(), r.Height());
  root->SetFullRedraw();
  dialog.CenterWindow();
  dialog.RedrawWindow();
}

bool BeginTypingIn(CGRoot* root, int id) {
  auto* field = root ? dynamic_cast<CGPrimitive*>(root->FindById(id)) : nullptr;
  if (!field || !field->CanFocus()) return false;
  // Through the dialog's keyboard where it has one, so that the keyboard's focus is the field
  // and Tab goes on from it.
  if (auto* keys = dynamic_cast<vt::DialogKeyboard*>(root->GetKeyFocus())) {
    for (const vt::DialogKeyboard::Stop& stop : keys->Stops())
      if (stop.gadget == field) {
        keys->Land(stop);
        return true;
      }
  }
  field->Activate(1);
  field->BeginEdit();
  return true;
}

vt::DialogWindow* DialogOf(const CGPrimitive* gadget) {
  CGRoot* root = gadget ? gadget->GetRootGadget() : nullptr;
  return root ? vt::DialogWindow::FromHost(root->GetHostWindow()) : nullptr;
}

bool EndDialogOf(CGPrimitive* gadget, int code) {
  vt::DialogWindow* dialog = DialogOf(gadget);
  if (!dialog) return false;
  dialog->EndDialog(code);
  return true;
}

vt::DialogTextContext::DialogTextContext(const vt::DialogWindow& dialog)
    : host_(dialog.Host()), dc_(host_ ? host_->GetDC() : nullptr) {}

vt::DialogTextContext::~DialogTextContext() {
  if (dc_) host_->ReleaseDC(dc_);
}

int MeasureTextWidth(vt::DeviceContext* dc, const std::string& text, int margin) {
  CGFont* font = g_rootMaster ? g_rootMaster->GetFont(12, 0, 0) : nullptr;
  if (!dc || !font || !font->GetFont()) return int(text.size()) * 6 + margin;
  const vt::Font* old = dc->SelectFont(font->GetFont());
  const int width = dc->GetTextExtent(text).cx;
  dc->SelectFont(old);
  return width + margin;
}

int MeasureResourceTextWidth(uint32_t id, vt::DeviceContext* dc, int margin) {
  return MeasureTextWidth(dc, vt::LoadString(id), margin);
}

int GetWidestTextWidth(vt::DeviceContext* dc, const uint32_t* ids, int count, int margin) {
  int widest = 0;
  for (int i = 0; ids && i < count; ++i)
    widest = std::max(widest, MeasureResourceTextWidth(ids[i], dc, margin));
  return widest;
}

CGVTLabel::CGVTLabel(const std::string& text, int margin, int width, CGCore* parent, int id, int left,
                     int top, vt::ColorRef frameColor)
    : CGLabel(parent, left, top, width, 20, id, 1, 0x02FFFFFF, 1, 0x02000000, 12, text.c_str()),
      m_frameColor(frameColor) {
  m_margin = margin;
}

const SGClassInfo* CGVTLabel::GetClassInfo() const { return GCLASS(CGVTLabel); }

void CGVTLabel::Draw(vt::DeviceContext* dc) {
  if (!m_font) return;
  if (!HasEffectiveStyle(GSTYLE_ACTIVE)) {
    // The disabled look: the embossed text, no frame.
    CGLabel::Draw(dc);
    return;
  }
  vt::Rect r;
  GetAbsoluteRect(&r);
  r = vt::Rect{r.left + m_margin, r.top + m_margin, r.right - m_margin, r.bottom - m_margin};
  DrawSolidFrame(dc, r, m_frameWidth, 0, m_frameColor, m_frameColor);
  const int margin = m_margin;
  m_margin += m_frameWidth;
  CGLabel::Draw(dc);
  m_margin = margin;
}

vt::AccessNode* FindAccessNodeOf(vt::AccessNode* tree, const CGPrimitive* gadget) {
  if (!tree || !gadget) return nullptr;
  if (tree->key == AccessKeyOf(gadget)) return tree;
  for (vt::AccessNode& child : tree->children)
    if (vt::AccessNode* found = FindAccessNodeOf(&child, gadget)) return found;
  return nullptr;
}

std::string SpokenText(uint32_t id) {
  std::string text = vt::LoadString(id);
  const size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
  while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.pop_back();
  return text;
}
