// The graph window's views: roots made and deleted with the view, messages passed on, focus
// kept in the document, and the graph view's commands through its root.
#include "document/ui/CVantrelViewBase.h"

#include "document/LongWait.h"
#include "document/ui/CGVantrelPrintRoot.h"
#include "document/ui/GraphKeyboard.h"
#include "gadget/CGSkPageController.h"
#include "platform/gui/HostWindow.h"
#include "trend/CGNgWaveform.h"

using namespace vt_ui;

// The three view classes share CVantrelViewBase, which holds one gadget root, passes every window
// message to it, and drops messages while the root is missing. Each view makes its root in
// OnInitialUpdate and adopts it as the window's client, so focus changes reach the document's
// focus flag before they reach the root. The roots, including a print job's root, are deleted in
// OnDocumentGone and again in the destructor. The graph view also registers itself with the graph
// document as its graph link and clears that link when it goes. Graph and sheet views route their
// menu ids to root calls after the print commands have had their turn.
vt::CVantrelViewBase::~CVantrelViewBase() {
  // The roots go as when the document goes first: a job's root left by a job that never ended
  // with the view's own.
  vt::CVantrelViewBase::OnDocumentGone();
  vt::HostWindow* host = GetHostWindow();
  if (host && host->Client() == this) host->SetClient(nullptr);
}

// Null before OnInitialUpdate and after the roots are deleted.
CGRoot* vt::CVantrelViewBase::HeldRoot() const { return root_; }

void vt::CVantrelViewBase::DestroyRoot() {
  // Deleting the root unlinks it from the graph document; it is not pooled.
  delete root_;
  // Resetting to null makes a second call, and every later message, a no-op.
  root_ = nullptr;
}

void vt::CVantrelViewBase::OnDocumentGone() {
  // The print job's root goes before the view's own root.
  delete printRoot_;
  printRoot_ = nullptr;
  DestroyRoot();
}

void vt::CVantrelViewBase::AdoptRoot(CGSkRoot* root) {
  root_ = root;
  // Without a host window the root is kept, but the view does not become the client.
  if (vt::HostWindow* host = GetHostWindow()) host->SetClient(this);
}

void vt::CVantrelViewBase::OnActivateView(bool activate) {
  // A focus that came before the root existed is passed to the root's keyboard once, with the ring
  // shown, at the first activation that has a root.
  if (activate && focusBeforeRoot_ && root_) {
    focusBeforeRoot_ = false;
    if (auto* keys = dynamic_cast<vt::GraphKeyboard*>(root_->GetKeyFocus())) keys->OnFocusIn(true);
  }
  CVantrelDoc* doc = GetVantrelDoc();
  // The repeaters are attached and the selected channel shown only on activation, and only with a
  // root and a graph document.
  if (!activate || !root_ || !doc || !doc->GetGadgetDocument()) return;
  doc->GetGadgetDocument()->AttachRepeaters();
  doc->GetGadgetDocument()->ShowSelectedChannelProperties();
}

void vt::CVantrelViewBase::OnPaint(vt::DeviceContext& dc, const vt::Rect& area) {
  if (!root_) return;
  if (vt::LongWait::Running()) {
    // A wait lets the window system in to show its progress window; a document may be half
    // loaded then, so the view paints once the wait is over.
    if (vt::HostWindow* host = GetHostWindow()) host->Invalidate(&area);
    return;
  }
  root_->OnPaint(dc, area);
}
// These forwarding handlers drop the message while no root exists.
void vt::CVantrelViewBase::OnSize(int32_t cx, int32_t cy) {
  if (root_) root_->OnSize(cx, cy);
}
void vt::CVantrelViewBase::OnMouseMove(uint32_t f, int32_t x, int32_t y) {
  if (root_) root_->OnMouseMove(f, x, y);
}
void vt::CVantrelViewBase::OnLButtonDown(uint32_t f, int32_t x, int32_t y) {
  if (root_) root_->OnLButtonDown(f, x, y);
}
void vt::CVantrelViewBase::OnLButtonUp(uint32_t f, int32_t x, int32_t y) {
  if (root_) root_->OnLButtonUp(f, x, y);
}
void vt::CVantrelViewBase::OnLButtonDblClk(uint32_t f, int32_t x, int32_t y) {
  if (root_) root_->OnLButtonDblClk(f, x, y);
}
bool vt::CVantrelViewBase::OnMouseWheel(uint32_t f, int32_t d, int32_t x, int32_t y) {
  // Without a root the wheel reports false, so it counts as unhandled.
  return root_ && root_->OnMouseWheel(f, d, x, y);
}
void vt::CVantrelViewBase::OnRButtonDown(uint32_t f, int32_t x, int32_t y) {
  if (root_) root_->OnRButtonDown(f, x, y);
}
void vt::CVantrelViewBase::OnRButtonUp(uint32_t f, int32_t x, int32_t y) {
  if (root_) root_->OnRButtonUp(f, x, y);
}
void vt::CVantrelViewBase::OnRButtonDblClk(uint32_t f, int32_t x, int32_t y) {
  if (root_) root_->OnRButtonDblClk(f, x, y);
}
void vt::CVantrelViewBase::OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t f) {
  if (root_) root_->OnKeyDown(vk, repeat, f);
}
void vt::CVantrelViewBase::OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t f) {
  if (root_) root_->OnKeyUp(vk, repeat, f);
}
void vt::CVantrelViewBase::OnTimer(uint32_t id) {
  // Not in a wait (see OnPaint): the timer comes again.
  if (root_ && !vt::LongWait::Running()) root_->OnTimer(id);
}
vt::LResult vt::CVantrelViewBase::OnMessage(uint32_t message, vt::WParam wParam, vt::LParam lParam) {
  // Without a root a message returns 0.
  return root_ ? root_->OnMessage(message, wParam, lParam) : 0;
}

void vt::CVantrelViewBase::OnSetFocus(vt::FocusReason reason) {
  // A popup menu taking the focus changes neither the document's flag nor the root.
  if (reason == vt::FocusReason::Popup) return;
  if (CVantrelDoc* doc = GetVantrelDoc()) doc->SetFocusFlag(true);
  // Example: a new frame takes the focus before OnInitialUpdate, so root_ is null and this becomes
  // true; OnActivateView then replays the focus once the root exists.
  focusBeforeRoot_ = !root_;
  if (root_) root_->OnSetFocus(reason);
  // The keyboard stands on a control of the view from the moment it comes, ringed unless a click
  // brought it (the click's own control takes it then).
  if (auto* keys = root_ ? dynamic_cast<vt::GraphKeyboard*>(root_->GetKeyFocus()) : nullptr)
    keys->OnFocusIn(reason != vt::FocusReason::Mouse);
}

void vt::CVantrelViewBase::OnKillFocus(vt::FocusReason reason) {
  if (reason == vt::FocusReason::Popup) return;
  if (CVantrelDoc* doc = GetVantrelDoc()) doc->SetFocusFlag(false);
  // Losing the focus cancels any replay still pending.
  focusBeforeRoot_ = false;
  if (root_) root_->OnKillFocus(reason);
  if (auto* keys = root_ ? dynamic_cast<vt::GraphKeyboard*>(root_->GetKeyFocus()) : nullptr)
    keys->OnFocusOut();
}

void vt::CVantrelViewBase::OnKeyboardHere(bool here) {
  if (root_) root_->OnKeyboardHere(here);
}

// ---- graph view ----

CVantrelGraphView::~CVantrelGraphView() {
  // The link is cleared only when the graph document still points at this view.
  CVantrelDoc* doc = GetVantrelDoc();
  if (doc && doc->GetGadgetDocument() && doc->GetGadgetDocument()->GetGraphView() == this)
    doc->GetGadgetDocument()->SetGraphView(nullptr);
}

void CVantrelGraphView::OnDocumentGone() {
  CVantrelDoc* doc = GetVantrelDoc();
  // The graph link goes before the base deletes the roots, so the graph document no longer refers
  // to this view.
  if (doc && doc->GetGadgetDocument() && doc->GetGadgetDocument()->GetGraphView() == this)
    doc->GetGadgetDocument()->SetGraphView(nullptr);
  vt::CVantrelViewBase::OnDocumentGone();
}

void CVantrelGraphView::OnInitialUpdate() {
  CVantrelDoc* doc = GetVantrelDoc();
  // An existing root returns early, so a second call never builds a second root.
  if (!doc || !doc->GetGadgetDocument() || root_) return;
  auto* root = new CGVantrelGraphRoot(doc->GetGadgetDocument(), vt::View::GetHostWindow());
  AdoptRoot(root);
  // The view adopts the root, then it is built, registered as the graph link, and last sent the
  // reload hint.
  root->Build();
  doc->GetGadgetDocument()->SetGraphView(this);
  root->OnUpdate(HINT_RELOADED, doc->GetGadgetDocument());
}

void CVantrelGraphView::StoreGraphState() {
  if (GetGraphRoot()) GetGraphRoot()->StoreGraphState();
}

void CVantrelGraphView::StoreViewState() {
  if (GetGraphRoot()) GetGraphRoot()->StoreViewState();
}

bool CVantrelGraphView::GetVisibleRange(PreciseTime* start, PreciseTime* end) {
  CGNgWaveform* panel = GetGraphRoot() ? GetGraphRoot()->FindPanel() : nullptr;
  // Without a root or panel it returns false and leaves start and end untouched.
  if (!panel) return false;
  panel->GetVisibleRange(start, end);
  return true;
}

void CVantrelGraphView::ShowTimeRange(PreciseTime start, PreciseTime end) {
  if (GetGraphRoot()) GetGraphRoot()->ShowTimeRange(start, end);
}

bool CVantrelGraphView::OnCommand(int id) {
  // Print commands come first; without a root every other id is unhandled.
  if (HandlePrintCommand(id)) return true;
  CGVantrelGraphRoot* r = GetGraphRoot();
  if (!r) return false;
  switch (id) {
    case ID_AXIS_FULL:
      // Each case runs the root call and returns true. Layout numbers 1 to 4 (full, sliding,
      // automatic, free) match the ones checked in OnUpdateCommand.
      return r->SetAxisLayout(1), true;
    case ID_AXIS_SLIDING:
      return r->SetAxisLayout(2), true;
    case ID_AXIS_AUTOMATIC:
      return r->SetAxisLayout(3), true;
    case ID_AXIS_FREE:
      return r->SetAxisLayout(4), true;
    case ID_AXIS_CLIP:
      return r->ToggleClip(), true;
    case ID_GROUP_UNIT:
      return r->SetAxisGrouping(1), true;
    case ID_GROUP_UNIT_SCALE:
      return r->SetAxisGrouping(2), true;
    case ID_GROUP_NONE:
      return r->SetAxisGrouping(0), true;
    case ID_APPEND_GROUP:
      return r->AppendGroup(), true;
    case ID_ZOOM_IN:
      // -1 zooms in and +1 zooms out.
      return r->Zoom(-1), true;
    case ID_ZOOM_OUT:
      return r->Zoom(+1), true;
    case ID_LEGEND_BY_CHANNEL:
      return r->SetLegendByChannel(), true;
    case ID_LEGEND_BY_AXIS:
      return r->SetLegendByAxis(), true;
    case ID_CURSOR_VALUE:
      return r->ToggleCursorValue(), true;
    case ID_TRANSLUCENT:
      // Translucent is 70 and opaque is 0; OnUpdateCommand checks the same values.
      return r->SetCursorValueTransparency(70), true;
    case ID_OPAQUE:
      return r->SetCursorValueTransparency(0), true;
    case ID_LINE_NORMAL:
      // Widths 1, 3 and 5 are compared with m_traceThickness in OnUpdateCommand.
      return r->SetLineWidth(1), true;
    case ID_LINE_MIDDLE:
      return r->SetLineWidth(3), true;
    case ID_LINE_THICK:
      return r->SetLineWidth(5), true;
    case ID_COPY_CLIPBOARD:
      return r->Copy(), true;
    default:
      return false;
  }
}

bool CVantrelGraphView::OnUpdateCommand(int id, vt::CommandStatus& s) {
  if (UpdatePrintCommand(id, s)) return true;
  CGVantrelGraphRoot* r = GetGraphRoot();
  // The graph document is reached through the root, so without a root every item here is disabled
  // and unchecked.
  const CGVantrelDoc* d = r ? r->GetVantrelDoc() : nullptr;
  switch (id) {
    case ID_AXIS_FULL:
    case ID_AXIS_SLIDING:
    case ID_AXIS_AUTOMATIC:
    case ID_AXIS_FREE: {
      const int mode = id == ID_AXIS_FULL ? 1 : id == ID_AXIS_SLIDING ? 2 : id == ID_AXIS_AUTOMATIC ? 3 : 4;
      s.enabled = d != nullptr, s.checked = d && d->m_axisLayout == mode;
      return true;
    }
    case ID_GROUP_UNIT:
    case ID_GROUP_UNIT_SCALE:
    case ID_GROUP_NONE: {
      const int mode = id == ID_GROUP_UNIT ? 1 : id == ID_GROUP_UNIT_SCALE ? 2 : 0;
      s.enabled = d != nullptr, s.checked = d && d->m_axisGrouping == mode;
      return true;
    }
    case ID_AXIS_CLIP:
      s.enabled = d != nullptr, s.checked = d && d->m_axisClip;
      return true;
    case ID_APPEND_GROUP:
      // Example: with 49 groups holding data the item is enabled; with 50 it is not.
      s.enabled = d && d->CountGroupsWithData() < 50;
      return true;
    case ID_ZOOM_IN:
      // Zoom in is disabled when GetTimeScale returns 50.
      s.enabled = d && d->GetTimeScale() != 50;
      return true;
    case ID_ZOOM_OUT:
      s.enabled = d && !d->IsCoarsestScale();
      return true;
    case ID_LEGEND_BY_CHANNEL:
      s.enabled = d != nullptr, s.checked = r && r->IsLegendByChannel();
      return true;
    case ID_LEGEND_BY_AXIS:
      s.enabled = d != nullptr, s.checked = r && r->IsLegendByAxis();
      return true;
    case ID_CURSOR_VALUE:
      s.enabled = d != nullptr, s.checked = d && d->m_cursorValuesShown;
      return true;
    case ID_TRANSLUCENT:
      s.enabled = d != nullptr, s.checked = d && d->m_cursorTransparency == 70;
      return true;
    case ID_OPAQUE:
      s.enabled = d != nullptr, s.checked = d && d->m_cursorTransparency == 0;
      return true;
    case ID_LINE_NORMAL:
    case ID_LINE_MIDDLE:
    case ID_LINE_THICK: {
      const int w = id == ID_LINE_NORMAL ? 1 : id == ID_LINE_MIDDLE ? 3 : 5;
      s.enabled = d != nullptr, s.checked = d && d->m_traceThickness == w;
      return true;
    }
    case ID_COPY_CLIPBOARD:
      s.enabled = r != nullptr;
      return true;
    default:
      return false;
  }
}

// ---- list and sheet views ----

void CVantrelListView::OnInitialUpdate() {
  CVantrelDoc* doc = GetVantrelDoc();
  if (!doc || !doc->GetGadgetDocument() || root_) return;
  // The list root comes from a factory, with no Build call and no reload hint here, unlike the
  // graph and sheet roots.
  AdoptRoot(CGVantrelListRoot::Create(GetHostWindow(), doc->GetGadgetDocument()));
}

void CVantrelSheetView::OnInitialUpdate() {
  CVantrelDoc* doc = GetVantrelDoc();
  if (!doc || !doc->GetGadgetDocument() || root_) return;
  // Same order as the graph view (adopt, build, reload hint), but the sheet does not register as
  // the graph link.
  auto* root = new CGVantrelSheetRoot(doc->GetGadgetDocument(), GetHostWindow());
  AdoptRoot(root);
  root->Build();
  root->OnUpdate(HINT_RELOADED, doc->GetGadgetDocument());
}

int CVantrelListView::CurrentList() const {
  CGVantrelListRoot* r = GetListRoot();
  CGSkPageController* pages = r ? r->GetPageController() : nullptr;
  // 1 only when the page controller shows the mark page; 0 without a root or page controller.
  return pages && pages->m_current == CGVantrelListRoot::kMarkPage ? 1 : 0;
}

bool CVantrelSheetView::OnCommand(int id) {
  // Print commands first; without a root the sheet commands stay unhandled.
  if (HandlePrintCommand(id)) return true;
  CGVantrelSheetRoot* r = GetSheetRoot();
  if (!r) return false;
  switch (id) {
    case ID_PADDING:
      return r->SetPadding(1), true;
    case ID_NOT_PADDING:
      return r->SetPadding(0), true;
    case ID_APPEND_GROUP:
      return r->AppendGroup(), true;
    case ID_COPY_CLIPBOARD:
      return r->Copy(), true;
    default:
      return false;
  }
}

bool CVantrelSheetView::OnUpdateCommand(int id, vt::CommandStatus& s) {
  if (UpdatePrintCommand(id, s)) return true;
  CGVantrelSheetRoot* r = GetSheetRoot();
  CGVantrelDoc* d = r ? r->GetVantrelDoc() : nullptr;
  switch (id) {
    case ID_PADDING:
    case ID_NOT_PADDING:
      // Padding items stay enabled even without a root; they are checked only when the document's
      // m_sheetPadding matches.
      s.enabled = true;
      s.checked = d && d->m_sheetPadding == (id == ID_PADDING ? 1 : 0);
      return true;
    case ID_APPEND_GROUP:
      s.enabled = d && d->CountGroupsWithData() < 50;
      return true;
    case ID_COPY_CLIPBOARD:
      // Copy needs a graph document that reports rows it can copy.
      s.enabled = d && d->CanCopySheetRows();
      return true;
    default:
      return false;
  }
}
