// vt_ui::WaitProgressWindow: see WaitProgressWindow.h.
#include "document/ui/WaitProgressWindow.h"

#include "document/ui/CDlgProgressbar.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/StringTable.h"

namespace vt_ui {

namespace {

// The sweep of the busy bar: 4 per step, past the end once, then from the start again.
constexpr double kSweepStep = 4, kSweepEnd = 100;
// "Loading data…": the caption, so that the window never stands there with the program's bare
// name while a graph window takes its data.
constexpr uint32_t kIdsLoading = 61720;

// The thread is busy with the wait: the window system is let in briefly so that the window is
// mapped, exposed and painted (what would paint a document mid-load waits, see LongWait).
void LetTheWindowShow() { vt::PumpBriefly(1); }

}  // namespace

WaitProgressWindow::WaitProgressWindow(std::function<vt::WindowHandle()> parent,
                                       std::function<void(const std::string&)> status)
    : parent_(std::move(parent)), status_(std::move(status)) {}

WaitProgressWindow::~WaitProgressWindow() = default;

void WaitProgressWindow::Show() {
  const bool cancellable = vt::LongWait::Cancellable();
  std::unique_ptr<CDlgProgressbar>& window = cancellable ? cancelWindow_ : window_;
  if (!window) {
    window = std::make_unique<CDlgProgressbar>(parent_ ? parent_() : 0, cancellable ? 1 : 0);
    window->m_cancelFunction = [](void*) { vt::LongWait::Cancel(); };
  }
  shown_ = window.get();
  shown_->m_cancelled = false;  // one press a wait
  value_ = 0;
  shown_->ShowProgressPercent(kIdsLoading);
  shown_->SetProgressPercent(value_);
  if (status_) status_(vt::LoadString(kIdsLoading));
  LetTheWindowShow();
}

void WaitProgressWindow::Step() {
  if (!shown_) return;
  value_ = value_ > kSweepEnd ? 0 : value_ + kSweepStep;
  shown_->SetProgressPercent(value_);
  LetTheWindowShow();
}

void WaitProgressWindow::Hide() {
  if (!shown_) return;
  if (status_) status_(std::string());
  // The percentage mode is not ended by HideProgress: the parent comes back here.
  shown_->EnableParent(true);
  shown_->ShowWindow(false);
}

}  // namespace vt_ui
