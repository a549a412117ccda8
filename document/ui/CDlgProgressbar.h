// The progress window: a small modeless window shown while a long operation runs, with its
// parent disabled meanwhile. It shows either a busy sweep driven by its own 50 ms timer, with
// a Cancel button in mode 1, or a percentage the caller sets. The application keeps two (one
// for imports, whose Cancel stops the import worker, one for other long work); batch
// operations make local ones.
//
// A worker whose work has a known length reports how much of it is done (ReportDone); the busy
// window then shows that fraction as a plain filled bar from its next tick on, instead of the
// sweep, so that a long wait tells how far it is and a screen reader reads it as the bar's value.
// Work of unknown length never reports, and keeps the sweep.
//
// In the mode with Cancel the keyboard stands on Cancel from the moment the window shows, so that
// a screen reader names the button as the window opens and Space works it; Escape presses it
// too. A press is answered at once, before the work has reached a point where it can stop: the
// button reads "Cancelling…" and greys, and a reader hears the change of the button it is on.
// The next run shows Cancel again.
//
// Everything runs on the user-interface thread, except HideProgress, which a worker may call
// at the end of its run: from another thread it is posted to the window, so it keeps its
// order with the worker's other posted messages and is dropped when the window has gone; and
// ReportDone, which only stores the fraction (lock-free) for the window's timer to show.
#pragma once
#include <atomic>
#include <cstdint>

#include "document/ui/CGVTDialogRoot.h"
#include "gadget/CGSkProgressBar.h"

GADGET_DECLARE_RECORD(CGVTSkProgressBar)
GADGET_DECLARE_RECORD(CGVTProgressbarRoot)

// The busy bar: a moving segment of three skin blocks that ends at the value's position. A
// value above the top is kept (the sweep runs one step past the end before it starts again).
// Filled, it is a plain bar filled up to the value, as the work's reported fraction.
class CGVTSkProgressBar : public CGSkProgressBar {
 public:
  using CGSkProgressBar::CGSkProgressBar;
  const SGClassInfo* GetClassInfo() const override;
  using CGSkProgressBar::SetValue;
  void SetValue(double x) override { m_value = x < m_low ? m_low : x; }
  void Draw(vt::DeviceContext* dc) override;
  void SetFilled(bool filled) { m_filled = filled; }
  bool IsFilled() const { return m_filled; }

 private:
  bool m_filled = false;
};

class CGVTProgressbarRoot : public vt::CGVTDialogRoot {
 public:
  // mode 1: the busy bar with a Cancel button under it; other modes: the plain bar.
  explicit CGVTProgressbarRoot(int mode);
  const SGClassInfo* GetClassInfo() const override;
  using vt::CGVTDialogRoot::SetValue;
  // To the bar (id 1076).
  void SetValue(double v) override;
  // The busy tick: the reported fraction when there is one, else the sweep's next step.
  void OnTimer(uint32_t id) override;
  // The sweep's position is no amount of work done: a reader hears no value until a fraction is
  // shown.
  void FinishAccessTree(vt::AccessNode* tree) override;

  CGPrimitive* Bar() const;
  // Any thread, lock-free: the fraction of the work done (clamped to 0..1), for the next tick.
  void ReportFraction(double fraction);
  // Back to the sweep, from the start, until the next report (user-interface thread).
  void ClearReport();
  // The fraction last reported, or -1 when none came since the last ClearReport (any thread).
  double ReportedFraction() const;

 private:
  static constexpr int32_t kNoReport = -1;
  std::atomic<int32_t> m_reported{kNoReport};  // ten-thousandths of the work
};

class CDlgProgressbar : public vt::DialogWindow {
 public:
  static constexpr int kTemplateId = 335;
  static constexpr int kBarId = 1076;
  static constexpr uint32_t kBusyTimerId = 50;  // a host timer id apart from the gadgets' own
  using CancelFunction = void (*)(void* data);

  // Makes the window at once, hidden; mode 1: busy bar with a Cancel button.
  CDlgProgressbar(vt::WindowHandle parent, int mode);
  ~CDlgProgressbar() override;

  // Title from the string table, centred, shown, parent disabled, busy timer running.
  void ShowProgress(uint32_t titleId);
  // Ends ShowProgress (nothing otherwise); from another thread it is posted to the window.
  void HideProgress();
  // Any thread: done of total units of the work are finished (nothing for total <= 0). Only
  // stored; the busy timer shows it. ShowProgress forgets what an earlier run reported.
  void ReportDone(int64_t done, int64_t total);
  // Percentage mode: shown with the parent disabled; no timer, shown flag untouched.
  void ShowProgressPercent(uint32_t titleId);
  // Sets the bar and repaints the window at once.
  void SetProgressPercent(double percent);
  // The Cancel button's press (a click, Space on it, Escape): the button shows it is cancelling,
  // then the cancel function runs, once until the next ShowProgress.
  void PressCancel();
  // The Cancel button (null in the mode without one).
  CGPrimitive* CancelButton() const;
  // Whether a press is being carried out: the button reads "Cancelling…" and is greyed.
  bool IsCancelling() const { return m_cancelling; }

  CGVTProgressbarRoot* m_root = nullptr;
  std::atomic<bool> m_shown{false};
  int32_t m_total = 100;
  int32_t m_mode;
  double m_percent = 0;
  void* m_cancelData = nullptr;
  CancelFunction m_cancelFunction = nullptr;
  std::atomic<bool> m_cancelled{false};

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}  // Enter does nothing
  // Escape presses Cancel where the window has one and shows it; it has no close box.
  void OnCancel() override;
  vt::LResult WindowProc(uint32_t message, vt::WParam wParam, vt::LParam lParam) override;

 private:
  void HideNow();
  // Cancel offered afresh for a new run: "Cancel", enabled, with the keyboard on it.
  void OfferCancel();
  // The button shows the press at once, drawn before the cancel function runs.
  void ShowCancelling();
  uint64_t m_uiThread;
  bool m_cancelling = false;
};
