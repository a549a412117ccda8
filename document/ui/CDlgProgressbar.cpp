// The progress window, its root and the busy bar (see CDlgProgressbar.h).
#include "document/ui/CDlgProgressbar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gadget/CGGroup.h"
#include "gadget/CGRowColumn.h"
#include "gadget/CGSkPushButton.h"
#include "gadget/GDraw.h"
#include "gadget/GSkin.h"
#include "gadget/sheet/DialogKeyboard.h"
#include "platform/base/Thread.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/StringTable.h"

GADGET_DEFINE_RECORD(CGVTSkProgressBar, CGSkProgressBar)
GADGET_DEFINE_RECORD(CGVTProgressbarRoot, CGVTDialogRoot)

namespace {

// Posted to the window by HideProgress from another thread.
constexpr uint32_t kWmHideProgress = vt::kWmUser + 200;
constexpr uint32_t kIdsCancel = 3017, kIdsProgress = 5046, kIdsCancelling = 5047;
// Mode 1 leaves room below the Cancel button, which ends 42 pixels down.
constexpr int kRootWidth = 302, kRootHeight = 41, kRootHeightWithButton = 45;

void OnCancelClicked(CGPrimitive*, int, void* data) {
  CDlgProgressbar* dialog = nullptr;
  std::memcpy(&dialog, data, sizeof dialog);
  if (dialog) dialog->PressCancel();
}

}  // namespace

const SGClassInfo* CGVTSkProgressBar::GetClassInfo() const { return GCLASS(CGVTSkProgressBar); }

void CGVTSkProgressBar::Draw(vt::DeviceContext* dc) {
  if (m_filled) {
    CGSkProgressBar::Draw(dc);
    return;
  }
  const vt::SGSkinBlock& skin = SkinBlock(SkinReceiver::ProgressBar);
  vt::Rect r;
  GetAbsoluteRect(&r);
  if (const vt::Bitmap* trough = skin.Image(0))
    DrawNineSliceCell(dc, trough, skin.Image(1), 0, skin.Int(8), skin.Int(12), skin.Int(16), skin.Int(20),
                      skin.Int(24), skin.Int(28), r);
  const int w = skin.Int(40);
  if (!(m_high > m_low) || w < 1) return;
  const int inner = r.Width() - 6;
  const int p = int(std::trunc((m_value - m_low) * inner / (m_high - m_low)));
  const int n = (p + w - 1) / w;
  const vt::Bitmap* segment = skin.Image(2);
  if (!segment) return;
  for (int index = n - 3; index < n; ++index) {
    if (index < 0) continue;  // still left of the inner area: not drawn
    vt::Rect cell{r.left + 3 + index * w, r.top + 3, r.left + 3 + (index + 1) * w, r.bottom - 3};
    if (index == n - 1) cell.right = std::min(cell.right, r.left + 3 + p);
    cell.right = std::min(cell.right, r.right);  // past the top it runs into the frame, never beyond
    if (cell.right > cell.left)
      StretchBlendBitmap(dc, segment, skin.Image(3), vt::Rect{0, 0, w, skin.Int(44)}, cell);
  }
}

CGVTProgressbarRoot::CGVTProgressbarRoot(int mode)
    : vt::CGVTDialogRoot(kRootWidth, mode == 1 ? kRootHeightWithButton : kRootHeight) {
  auto* layout = new CGRowColumn(this, 0, 0, 0, GSTYLE_ACTIVE, 300, 180, 1, 0);
  layout->mode = kRowColumnTopDown;
  layout->SetBackColor(kDialogBackColor);
  auto* barGroup = new CGGroup(layout, 0, 0, 0, GSTYLE_ACTIVE, 300, 20);
  if (mode == 1) {
    new CGVTSkProgressBar(barGroup, 0, 100, 0);
    // As wide as the bar's group, so that the button lies inside it and takes the mouse.
    auto* buttonGroup = new CGGroup(layout, 0, 0, 0, GSTYLE_ACTIVE, 300, 50);
    new CGSkPushButton(buttonGroup, 100, 2, 100, 20, 0, GSTYLE_ACTIVE, kIdsCancel);
  } else {
    new CGSkProgressBar(barGroup, 0, 100, 0);
  }
  layout->Layout();
}

const SGClassInfo* CGVTProgressbarRoot::GetClassInfo() const { return GCLASS(CGVTProgressbarRoot); }

CGPrimitive* CGVTProgressbarRoot::Bar() const {
  return static_cast<CGPrimitive*>(FindById(CDlgProgressbar::kBarId));
}

void CGVTProgressbarRoot::SetValue(double v) {
  if (CGPrimitive* bar = Bar()) bar->SetValue(v);
}

void CGVTProgressbarRoot::OnTimer(uint32_t id) {
  if (id != CDlgProgressbar::kBusyTimerId) {
    vt::CGVTDialogRoot::OnTimer(id);
    return;
  }
  CGPrimitive* bar = Bar();
  if (!bar) return;
  double v = 0;
  bar->GetValue(&v);
  auto* busy = dynamic_cast<CGVTSkProgressBar*>(bar);
  const int32_t reported = m_reported.load(std::memory_order_relaxed);
  if (reported != kNoReport) {
    const double percent = reported / 100.0;
    // Nothing new since the last tick: nothing to paint.
    if (v == percent && (!busy || busy->IsFilled())) return;
    if (busy) busy->SetFilled(true);
    bar->SetValue(percent);
  } else {
    bar->SetValue(v > 100 ? 0.0 : v + 4);
  }
  Update();
}

void CGVTProgressbarRoot::FinishAccessTree(vt::AccessNode* tree) {
  auto* busy = dynamic_cast<CGVTSkProgressBar*>(Bar());
  if (!busy || busy->IsFilled()) return;
  if (vt::AccessNode* node = FindAccessNodeOf(tree, busy)) node->value.clear();
}

void CGVTProgressbarRoot::ReportFraction(double fraction) {
  // NaN fails both comparisons and reads as nothing done.
  const double f = fraction > 1 ? 1.0 : (fraction > 0 ? fraction : 0.0);
  m_reported.store(int32_t(std::lround(f * 10000)), std::memory_order_relaxed);
}

double CGVTProgressbarRoot::ReportedFraction() const {
  const int32_t reported = m_reported.load(std::memory_order_relaxed);
  return reported == kNoReport ? -1.0 : reported / 10000.0;
}

void CGVTProgressbarRoot::ClearReport() {
  m_reported.store(kNoReport, std::memory_order_relaxed);
  if (auto* busy = dynamic_cast<CGVTSkProgressBar*>(Bar())) busy->SetFilled(false);
  if (CGPrimitive* bar = Bar()) bar->SetValue(0.0);
}

CDlgProgressbar::CDlgProgressbar(vt::WindowHandle parent, int mode)
    : vt::DialogWindow(kTemplateId, parent, Kind::Progress), m_mode(mode), m_uiThread(vt::CurrentThreadId()) {
  Create();
  // Made long before it is shown, it is among the program's windows a screen reader lists: named
  // as what it is until a run gives it its title.
  SetWindowText(vt::LoadString(kIdsProgress));
}

CDlgProgressbar::~CDlgProgressbar() {
  if (m_root) {
    if (vt::HostWindow* host = Host()) host->KillTimer(kBusyTimerId);
    // Built for this window alone: it goes with it.
    delete m_root;
    m_root = nullptr;
  }
}

bool CDlgProgressbar::OnInitDialog() {
  if (!m_root) {
    m_root = new CGVTProgressbarRoot(m_mode);
    if (CGCore* button = m_root->FindByClass(GCLASS(CGSkPushButton))) {
      CDlgProgressbar* self = this;
      static_cast<CGPrimitive*>(button)->AddEventCallback(GEVENT_CLICKED, &OnCancelClicked, &self,
                                                          sizeof self);
    }
  }
  AttachRootToDialog(*this, m_root);
  OfferCancel();
  m_root->Update();
  return true;
}

CGPrimitive* CDlgProgressbar::CancelButton() const {
  return m_root ? static_cast<CGPrimitive*>(m_root->FindByClass(GCLASS(CGSkPushButton))) : nullptr;
}

void CDlgProgressbar::OfferCancel() {
  CGPrimitive* button = CancelButton();
  if (!button) return;
  m_cancelling = false;
  button->SetText(vt::LoadString(kIdsCancel));
  button->SetStyle(GSTYLE_ACTIVE);
  // The window's only control has the keyboard before the window shows: taking the focus, the
  // window is heard as its title and then its Cancel button, never as a bare drawn area.
  if (auto* keys = dynamic_cast<vt::DialogKeyboard*>(m_root->GetKeyFocus()))
    keys->Land({button, vt::DialogKeyboard::StopKind::Button});
  m_root->RedrawPrimitive(button);
}

void CDlgProgressbar::ShowCancelling() {
  CGPrimitive* button = CancelButton();
  if (!button) return;
  m_cancelling = true;
  // The work may need a while to reach a point where it can stop; the press is answered now.
  // The keyboard stays on the greyed button, whose new name a screen reader then reads.
  button->SetText(vt::LoadString(kIdsCancelling));
  button->SetStyle(GSTYLE_VISIBLE);
  m_root->RedrawPrimitive(button);
  m_root->Update();
}

void CDlgProgressbar::ShowProgress(uint32_t titleId) {
  // A new run starts on the sweep, whatever the last one reported.
  if (m_root) m_root->ClearReport();
  OfferCancel();
  SetWindowText(vt::LoadString(titleId));
  CenterWindow();
  ShowWindow(true);
  BringToFront();
  EnableParent(false);
  EnableWindow(true);
  if (vt::HostWindow* host = Host()) host->SetTimer(kBusyTimerId, 50);
  m_shown = true;
  m_cancelled = false;
}

void CDlgProgressbar::HideProgress() {
  if (vt::CurrentThreadId() != m_uiThread) {
    vt::PostMessage(GetSafeHwnd(), kWmHideProgress, 0, 0);
    return;
  }
  HideNow();
}

void CDlgProgressbar::ReportDone(int64_t done, int64_t total) {
  if (total <= 0 || !m_root) return;
  m_root->ReportFraction(double(done) / double(total));
}

void CDlgProgressbar::HideNow() {
  if (!m_shown) return;
  // Hidden, not disabled: disabling the window while its drawn area still holds the keyboard (the
  // parent's activation may come an event later) would take the focus off that area, and a reader
  // would hear the unnamed area take it once more before the window beneath. A hidden window
  // takes no input, and the next show enables it anyway.
  EnableParent(true);
  BringParentToFront();
  ShowWindow(false);
  if (vt::HostWindow* host = Host()) host->KillTimer(kBusyTimerId);
  m_shown = false;
}

void CDlgProgressbar::ShowProgressPercent(uint32_t titleId) {
  OfferCancel();
  SetWindowText(vt::LoadString(titleId));
  EnableParent(false);
  CenterWindow();
  ShowWindow(true);
  BringToFront();
  EnableWindow(true);
  m_percent = 0;
}

void CDlgProgressbar::SetProgressPercent(double percent) {
  if (!m_root) return;
  m_root->SetValue(percent);
  m_percent = percent;
  // Drawn and shown now: the caller keeps the thread busy between two calls.
  m_root->Redraw();
  m_root->Update();
}

void CDlgProgressbar::PressCancel() {
  if (m_cancelled) return;
  // Set first: a cancel function that waits for the work lets events in meanwhile, and a second
  // press among them must not cancel again.
  m_cancelled = true;
  ShowCancelling();
  if (m_cancelFunction) m_cancelFunction(m_cancelData);
}

void CDlgProgressbar::OnCancel() {
  if (CancelButton() && IsWindowVisible()) PressCancel();
}

vt::LResult CDlgProgressbar::WindowProc(uint32_t message, vt::WParam wParam, vt::LParam lParam) {
  if (message == kWmHideProgress) {
    HideNow();
    return 0;
  }
  return vt::DialogWindow::WindowProc(message, wParam, lParam);
}
