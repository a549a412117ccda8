// MenuFocusLoan: a focus borrowed by a popup or the menu bar, and its end (see MenuFocusLoan.h).
#include "platform/gui/qt/MenuFocusLoan.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace vt {

MenuFocusLoan::MenuFocusLoan(QWidget* owner, std::function<void()> lost)
    : QObject(owner), owner_(owner), lost_(std::move(lost)) {}

bool MenuFocusLoan::IsMenuReason(Qt::FocusReason reason) {
  return reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}

bool MenuFocusLoan::Lent(const QFocusEvent* event) {
  if (!event || !IsMenuReason(event->reason())) {
    Stop();
    return false;
  }
  if (event->lostFocus() && !watching_) {
    watching_ = true;
    watch_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusMoved(now); });
  }
  return true;
}

void MenuFocusLoan::FocusMoved(QWidget* now) {
  // Still with the menus (or nowhere, while another window is active): the loan goes on.
  if (!now || qobject_cast<QMenuBar*>(now) || qobject_cast<QMenu*>(now) ||
      now == QApplication::activePopupWidget())
    return;
  const bool back = now == owner_;
  Stop();
  if (!back && lost_) lost_();
}

void MenuFocusLoan::Stop() {
  if (!watching_) return;
  watching_ = false;
  disconnect(watch_);
}

}  // namespace vt
