// vt_ui::WaitProgressWindow: see WaitProgressWindow.h.
#include "document/ui/WaitProgressWindow.h"

#include "document/ui/CDlgProgressbar.h"

namespace vt_ui {

namespace {

// The sweep of the busy bar: 4 per step, past the end once, then from the start again.
constexpr double kSweepStep = 4, kSweepEnd = 100;

}  // namespace

WaitProgressWindow::WaitProgressWindow(std::function<vt::WindowHandle()> parent)
    : parent_(std::move(parent)) {}

WaitProgressWindow::~WaitProgressWindow() = default;

void WaitProgressWindow::Show() {
  if (!window_) window_ = std::make_unique<CDlgProgressbar>(parent_ ? parent_() : 0, 0);
  value_ = 0;
  window_->ShowProgressPercent(0);
  window_->SetProgressPercent(value_);
}

void WaitProgressWindow::Step() {
  if (!window_) return;
  value_ = value_ > kSweepEnd ? 0 : value_ + kSweepStep;
  window_->SetProgressPercent(value_);
}

void WaitProgressWindow::Hide() {
  if (!window_) return;
  // The percentage mode is not ended by HideProgress: the parent comes back here.
  window_->EnableParent(true);
  window_->ShowWindow(false);
}

}  // namespace vt_ui
