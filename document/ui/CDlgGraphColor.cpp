// The graph colour dialog and its root (see CDlgGraphColor.h).
#include "document/ui/CDlgGraphColor.h"

#include <algorithm>

#include "gadget/CGColorButton.h"
#include "gadget/CGLabel.h"
#include "gadget/CGSkPushButton.h"
#include "gadget/GText.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/StringTable.h"

// Registers CGVTGraphColorRoot under CGVTDialogRoot, so GCLASS(CGVTGraphColorRoot) can find a root
// of this class in the pool that OnInitDialog draws from.
GADGET_DEFINE_RECORD(CGVTGraphColorRoot, CGVTDialogRoot)

namespace {

// String-table numbers: the title goes to vt::LoadString, and the two captions and the two button
// texts go to the gadgets.
constexpr uint32_t kIdsTitle = 3156, kIdsGrid = 3157, kIdsBack = 3158, kIdsOk = 3018, kIdsCancel = 3017;

// The end codes are what DoModal hands back to the caller: 1 means the colours should be read back
// from the root, and 2 means nothing changes.
void OnOkClicked(CGPrimitive* source, int, void*) { EndDialogOf(source, 1); }
void OnCancelClicked(CGPrimitive* source, int, void*) { EndDialogOf(source, 2); }

}  // namespace

CGVTGraphColorRoot::CGVTGraphColorRoot(int width, int height) : vt::CGVTDialogRoot(width, height) {}

const SGClassInfo* CGVTGraphColorRoot::GetClassInfo() const { return GCLASS(CGVTGraphColorRoot); }

CGVTGraphColorRoot* CreateGraphColorRoot(vt::DeviceContext* dc) {
  const uint32_t captions[] = {kIdsGrid, kIdsBack};
  // The widest of the two captions sets one width, a, for both columns. Labels sit at x 10 and
  // buttons at a + 15, so the buttons end at 2a + 15, and 30 leaves a 15-pixel right margin. For
  // example, a = 100 gives a width of 230, while a = 70 falls back to the 190 minimum.
  const int a = GetWidestTextWidth(dc, captions, 2, 20);
  const int width = std::max(2 * a + 30, 190);
  auto* root = new CGVTGraphColorRoot(width, 100);
  for (int i = 0; i < 2; ++i) {
    // The rows sit at y 7 and 32, each 20 high, so the second ends at 52, above the buttons at 68.
    const int y = 7 + 25 * i;
    new CGLabel(root, 10, y, a, 20, 0, kAlignLeft, 0x02000000, captions[i]);
    // The first row's button gets kGridId and the second kBackId, which are the ids
    // SetGraphColours and GetGraphColours look up.
    auto* button =
        new CGColorButton(root, a + 15, y, i == 0 ? CGVTGraphColorRoot::kGridId : CGVTGraphColorRoot::kBackId,
                          GSTYLE_ACTIVE, a, 20);
    // The click handler is the button's own OpenColorDialog, with no extra data, so each button
    // edits only its own fore colour.
    button->AddEventCallback(GEVENT_CLICKED, &CGColorButton::OpenColorDialog, nullptr, 0);
  }
  // The button row starts below the two colour rows.
  (new CGSkPushButton(root, width - 175, 68, 80, 20, CGVTGraphColorRoot::kOkId, GSTYLE_ACTIVE, kIdsOk))
      ->AddEventCallback(GEVENT_CLICKED, &OnOkClicked, nullptr, 0);
  (new CGSkPushButton(root, width - 90, 68, 80, 20, CGVTGraphColorRoot::kCancelId, GSTYLE_ACTIVE, kIdsCancel))
      ->AddEventCallback(GEVENT_CLICKED, &OnCancelClicked, nullptr, 0);
  // Layout runs once, after every child exists, so the pooled root keeps this arrangement for
  // later openings.
  root->LayoutTree();
  return root;
}

void CGVTGraphColorRoot::SetGraphColours(uint32_t grid, uint32_t back) {
  // Each colour lives as the fore colour of its button; a button that is not found is skipped
  // without error.
  if (auto* g = static_cast<CGPrimitive*>(FindById(kGridId))) g->SetForeColor(grid);
  if (auto* g = static_cast<CGPrimitive*>(FindById(kBackId))) g->SetForeColor(back);
}

void CGVTGraphColorRoot::GetGraphColours(uint32_t* grid, uint32_t* back) {
  // An output stays unchanged when its button is not found, so the caller should set both outputs
  // beforehand.
  if (auto* g = static_cast<CGPrimitive*>(FindById(kGridId))) *grid = g->GetForeColor();
  if (auto* g = static_cast<CGPrimitive*>(FindById(kBackId))) *back = g->GetForeColor();
}

CDlgGraphColor::CDlgGraphColor(vt::WindowHandle parent) : vt::DialogWindow(kTemplateId, parent) {}

CDlgGraphColor::~CDlgGraphColor() {
  if (m_root) m_root->Release();
  m_root = nullptr;
}

bool CDlgGraphColor::OnInitDialog() {
  SetWindowText(vt::LoadString(kIdsTitle));
  // A root of this class is taken from the pool first; a new one is built only when none is
  // pooled.
  if (!m_root) m_root = static_cast<CGVTGraphColorRoot*>(TakePooledRoot(GCLASS(CGVTGraphColorRoot)));
  if (!m_root) {
    // Without a host the device context is null and the root is measured with that null; the
    // context is released only when one was obtained.
    vt::DeviceContext* dc = Host() ? Host()->GetDC() : nullptr;
    m_root = CreateGraphColorRoot(dc);
    if (dc) Host()->ReleaseDC(dc);
  }
  // The colours are pushed at every opening, because a pooled root's buttons still hold whatever
  // colours were last chosen.
  m_root->SetGraphColours(m_gridColour, m_backColour);
  AttachRootToDialog(*this, m_root);
  return true;
}
