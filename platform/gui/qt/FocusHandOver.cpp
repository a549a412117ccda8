// The keyboard handed to a widget of another window of the program (see FocusHandOver.h).
#include "platform/gui/qt/FocusHandOver.h"

#include <QApplication>
#include <QWidget>

namespace vt {

void HandFocusTo(QWidget* widget, Qt::FocusReason reason) {
  if (!widget) return;
  widget->setFocus(reason);
  QWidget* top = widget->window();
  QWidget* active = QApplication::activeWindow();
  if (!active || active == top || QApplication::activeModalWidget()) return;
  top->raise();
  top->activateWindow();
}

}  // namespace vt
