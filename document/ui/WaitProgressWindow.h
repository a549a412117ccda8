// vt_ui::WaitProgressWindow: the progress window a long wait of the graph windows shows (see
// document/LongWait.h): a plain percentage window (CDlgProgressbar, mode 0) over the main
// window, made when a wait first needs it and kept for the next. The user-interface thread is
// busy meanwhile, so the bar is moved at the wait's steps, as a sweep like the busy bar's; the
// parent stays disabled until the wait ends. The status bar says what the program does meanwhile
// ("Loading data…") and is handed back (an empty text) when the wait ends. A wait that may be
// cancelled (LongWait::Cancellable) shows a window of its own with a Cancel button under the
// bar, whose press cancels the wait.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "document/LongWait.h"
#include "platform/base/WindowHandles.h"

class CDlgProgressbar;

namespace vt_ui {

class WaitProgressWindow : public vt::WaitProgress {
 public:
  // parent answers the window the progress window stands over (the main window), asked when the
  // window is made; status, when given, takes the text the status bar shows while the window
  // does, and an empty text when it hides.
  explicit WaitProgressWindow(std::function<vt::WindowHandle()> parent,
                              std::function<void(const std::string&)> status = {});
  ~WaitProgressWindow() override;

  void Show() override;
  void Step() override;
  void Hide() override;

  // The window the last wait showed (the one with Cancel for a cancellable wait), else null.
  CDlgProgressbar* Window() const { return shown_; }

 private:
  std::function<vt::WindowHandle()> parent_;
  std::function<void(const std::string&)> status_;
  std::unique_ptr<CDlgProgressbar> window_, cancelWindow_;
  CDlgProgressbar* shown_ = nullptr;
  double value_ = 0;
};

}  // namespace vt_ui
