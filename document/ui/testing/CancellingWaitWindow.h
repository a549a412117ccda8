// The program's progress window for long waits, pressing Cancel where it offers it (a press per
// wait while presses are wanted) and noting which waits offered it: what tests of a request that
// waits for the rest of a load's marks put in place of the user.
#pragma once
#include <vector>

#include "document/ui/CDlgProgressbar.h"
#include "document/ui/WaitProgressWindow.h"

namespace dialog_test {

class CancellingWaitWindow : public vt_ui::WaitProgressWindow {
 public:
  using vt_ui::WaitProgressWindow::WaitProgressWindow;
  void Show() override {
    vt_ui::WaitProgressWindow::Show();
    const bool offered = Window() && Window()->m_mode == 1 && Window()->IsWindowVisible();
    offers.push_back(offered);
    if (offered && press) Window()->PressCancel();
  }
  bool press = true;
  std::vector<bool> offers;
};

}  // namespace dialog_test
