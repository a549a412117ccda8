// vt_ui::WaitProgressWindow: the progress window a long wait of the graph windows shows (see
// document/LongWait.h): a plain percentage window (CDlgProgressbar, mode 0) over the main
// window, made when a wait first needs it and kept for the next. The user-interface thread is
// busy meanwhile, so the bar is moved at the wait's steps, as a sweep like the busy bar's; the
// parent stays disabled until the wait ends.
#pragma once
#include <functional>
#include <memory>

#include "document/LongWait.h"
#include "platform/base/WindowHandles.h"

class CDlgProgressbar;

namespace vt_ui {

class WaitProgressWindow : public vt::WaitProgress {
 public:
  // parent answers the window the progress window stands over (the main window), asked when the
  // window is made.
  explicit WaitProgressWindow(std::function<vt::WindowHandle()> parent);
  ~WaitProgressWindow() override;

  void Show() override;
  void Step() override;
  void Hide() override;

  // The window once a wait has made it, else null.
  CDlgProgressbar* Window() const { return window_.get(); }

 private:
  std::function<vt::WindowHandle()> parent_;
  std::unique_ptr<CDlgProgressbar> window_;
  double value_ = 0;
};

}  // namespace vt_ui
