// MenuFocusLoan: the keyboard focus the menus only borrow.
//
// While a menu is open its popup holds the focus (Qt's popup reason), and once Escape has
// closed a menu of the menu bar, or Alt was pressed alone, the bar itself holds it in its
// keyboard mode (the menu-bar reason) until a second Escape or a click gives it back. Neither
// is the user leaving the widget: the command enablers ask the widget the user worked in, so a
// widget that reports such a focus change as lost greys its commands (Convert, Edit, the cursor
// buttons) for as long as the menus are used. A widget that holds a loan reports the borrowed
// focus as still its own, and hears that it lost the focus only when it goes on from the menus
// to another widget.
#pragma once
#include <QFocusEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace vt {

class MenuFocusLoan : public QObject {
 public:
  // lost runs when a borrowed focus goes on to another widget instead of back to owner.
  MenuFocusLoan(QWidget* owner, std::function<void()> lost);

  // Whether the focus reason is the menus' (a popup, or the menu bar's keyboard mode).
  static bool IsMenuReason(Qt::FocusReason reason);
  // Whether the focus event is part of a loan; a focus-out so starts watching where the focus
  // goes next. Any other focus event ends the watch.
  bool Lent(const QFocusEvent* event);
  // Whether the focus is out on loan now.
  bool Out() const { return watching_; }

 private:
  void FocusMoved(QWidget* now);
  void Stop();

  QPointer<QWidget> owner_;
  std::function<void()> lost_;
  QMetaObject::Connection watch_;
  bool watching_ = false;
};

}  // namespace vt
