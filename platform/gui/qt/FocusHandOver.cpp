// The keyboard handed to a widget of another window of the program (see FocusHandOver.h).
#include "platform/gui/qt/FocusHandOver.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace vt {

namespace {

// Whether a modal window holds the program away from top: one is open, and top is neither that
// window nor one opened from it.
bool HeldByModal(const QWidget* top) {
  const QWidget* modal = QApplication::activeModalWidget();
  for (const QWidget* w = top; w && modal; w = w->parentWidget())
    if (w == modal) return false;
  return modal != nullptr;
}

}  // namespace

void HandFocusTo(QWidget* widget, Qt::FocusReason reason) {
  if (!widget) return;
  widget->setFocus(reason);
  QWidget* top = widget->window();
  QWidget* active = QApplication::activeWindow();
  if (!active || active == top || QApplication::activeModalWidget()) return;
  BringForwardForUser(top);
}

void BringForwardForUser(QWidget* window) {
  if (!window) return;
  QWidget* top = window->window();
  top->raise();
  // A window a modal one holds takes no keyboard: asked for it, the window system would only
  // hand it on to the modal window.
  if (!HeldByModal(top)) top->activateWindow();
}

namespace {

class HandBackWhenHidden : public QObject {
 public:
  HandBackWhenHidden(QWidget* window, std::function<QWidget*()> served)
      : QObject(window), window_(window), served_(std::move(served)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // The window deactivated as it is hidden was the active one: the program had the keyboard,
    // and the window system would give it to whatever it picks. Handed on once the hiding is over.
    if (watched == window_ && e->type() == QEvent::WindowDeactivate && window_->isHidden() && served_) {
      QPointer<QWidget> to = served_();
      if (to && to->window() != window_)
        QMetaObject::invokeMethod(
            this,
            [to] {
              if (!to || QApplication::activeModalWidget() || QApplication::activePopupWidget()) return;
              to->setFocus(Qt::ActiveWindowFocusReason);
              BringForwardForUser(to);
            },
            Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QWidget* window_;
  std::function<QWidget*()> served_;
};

}  // namespace

void HandFocusBackWhenHidden(QWidget* window, std::function<QWidget*()> served) {
  if (window) new HandBackWhenHidden(window, std::move(served));
}

namespace {

// The widget window the window system has given the keyboard to, when the program has taken it
// for none: whether there is one the program may give it to (not a window a modal one holds).
bool TakeTheWindowSystemsActivation() {
  QWindow* focused = QGuiApplication::focusWindow();
  if (!focused) return false;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->windowHandle() == focused) {
      if (HeldByModal(top)) return false;
      // The window system has activated the window already and tells no more: asked again
      // (activateWindow), it answers nothing, and the window stays without the keyboard. The
      // program takes the activation the window system made, as Qt does with the ones it hears
      // of; newer Qt keeps this call for that and only advises it against other uses.
      QT_WARNING_PUSH
      QT_WARNING_DISABLE_DEPRECATED
      QApplication::setActiveWindow(top);
      QT_WARNING_POP
      return true;
    }
  return false;
}

// Where the keyboard goes once a modal window has closed (modalClosed) or the window system has
// moved it. While a modal window still holds the program (the one a chooser, a picker or a
// message opened from it came from), the keyboard is that window's: wherever the window system
// put it as the other one closed (on a window the modal one holds, which takes no keys, or
// nowhere), the modal window takes it back. Otherwise the window the window system has given it
// to takes it in the program too.
void HandTheKeyboardBack(bool modalClosed) {
  // A modal window that closed while a popup of it was still open (a chooser's completion list,
  // say, when the keys reach the program late) is handed back from once that popup closes too.
  static bool modalClosedUnderPopup = false;
  if (QApplication::activePopupWidget()) {
    modalClosedUnderPopup = modalClosedUnderPopup || modalClosed;
    return;
  }
  modalClosed = std::exchange(modalClosedUnderPopup, false) || modalClosed;
  QWidget* active = QApplication::activeWindow();
  // The window system gave the keyboard back while the program turned it down (the closing
  // window or its popup still held it): to the modal window the closed one came from, say, which
  // it already counts as focused, so asking for it again would change nothing.
  if (!active && TakeTheWindowSystemsActivation()) return;
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // The window system's focus on another program's window (none of ours) stays there.
    const bool lost = active ? HeldByModal(active) : modalClosed || QGuiApplication::focusWindow();
    if (lost && modal->isVisible()) BringForwardForUser(modal);
  }
}

class ActivationAfterModals : public QObject {
 public:
  explicit ActivationAfterModals(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Hide && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      // A popup closing too: the window system's activation that came while it was open was not
      // taken then.
      if (w->isWindow() && (w->isModal() || w->windowType() == Qt::Popup)) {
        const bool modal = w->isModal();
        QMetaObject::invokeMethod(
            this, [modal] { HandTheKeyboardBack(modal); }, Qt::QueuedConnection);
      }
    }
    return false;
  }
};

}  // namespace

void InstallActivationAfterModals() {
  static QPointer<QObject> installed;
  if (installed || !qApp) return;
  installed = new ActivationAfterModals(qApp);
  qApp->installEventFilter(installed);
  // The window system's activation that came while the modal window still held the program.
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, installed.data(), [] {
    QMetaObject::invokeMethod(
        qApp, [] { HandTheKeyboardBack(false); }, Qt::QueuedConnection);
  });
}

}  // namespace vt
