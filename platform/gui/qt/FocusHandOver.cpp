// The keyboard handed to a widget of another window of the program (see FocusHandOver.h).
#include "platform/gui/qt/FocusHandOver.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>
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

// The window the user worked in last: the last shown window the window system gave the keyboard
// to.
QPointer<QWidget>& LastUsedWindow() {
  static QPointer<QWidget> window;
  return window;
}

// The program's top-level widget of a window; null for none.
QWidget* WidgetOf(const QWindow* window) {
  if (!window) return nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->windowHandle() == window) return top;
  return nullptr;
}

// The window the keyboard goes back to from hidden, which holds it though hidden: the window used
// last while it is still shown, else the one hidden was opened from (a progress window's parent,
// a dialog's owner); the modal window that holds the program in place of any other.
QWidget* WindowToGoBackTo(const QWindow* hidden) {
  QWidget* back = LastUsedWindow();
  if (!back || !back->isVisible()) back = WidgetOf(hidden->transientParent());
  if ((!back || !back->isVisible()) && WidgetOf(hidden) && WidgetOf(hidden)->parentWidget())
    back = WidgetOf(hidden)->parentWidget()->window();
  if (back && HeldByModal(back)) back = QApplication::activeModalWidget();
  return back && back->isVisible() ? back : nullptr;
}

// A window the program has hidden holds the keyboard: the window system acted on a request to
// activate it made as it showed (the window manager maps a window some time after it is shown)
// only after it was hidden again, or activated it after the window it went back to. A hidden
// window takes no keyboard and keeps none, whatever order those events come in: the window the
// user worked in last takes it, in the program at once (the window system, which may count that
// window as focused already, would tell of no change) and from the window system too.
void TurnDownHiddenActivation() {
  QWindow* focused = QGuiApplication::focusWindow();
  // A popup's closing hands the keyboard back itself (HandTheKeyboardBack).
  if (!focused || focused->isVisible() || QApplication::activePopupWidget()) return;
  QWidget* back = WindowToGoBackTo(focused);
  if (!back) return;
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  QApplication::setActiveWindow(back);
  QT_WARNING_POP
  // Asked of its QWindow: a window that opened the hidden one counts as active while that one
  // has the focus, and would not ask.
  if (QWindow* handle = back->windowHandle()) handle->requestActivate();
}

// A key the window system sends to a hidden window (it gave that window the keyboard): no control
// of a window no one sees acts on it. It goes to the control with the keyboard in the window
// shown instead, once the program has taken the keyboard back there.
bool KeyForAHiddenWindow(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease &&
      e->type() != QEvent::ShortcutOverride)
    return false;
  if (!watched->isWidgetType()) return false;
  QWidget* window = static_cast<QWidget*>(watched)->window();
  if (window->isVisible() || !window->windowHandle() ||
      window->windowHandle() != QGuiApplication::focusWindow())
    return false;
  QWidget* to = QApplication::focusWidget();
  if (e->type() != QEvent::ShortcutOverride && to && to->window() != window && to->window()->isVisible()) {
    std::unique_ptr<QEvent> copy(e->clone());
    QCoreApplication::sendEvent(to, copy.get());
  }
  return true;
}

class ActivationAfterModals : public QObject {
 public:
  explicit ActivationAfterModals(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (KeyForAHiddenWindow(watched, e)) return true;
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
  QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, installed.data(), [](QWindow* focused) {
    if (focused && focused->isVisible()) LastUsedWindow() = WidgetOf(focused);
    QMetaObject::invokeMethod(
        qApp,
        [] {
          TurnDownHiddenActivation();
          HandTheKeyboardBack(false);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace vt
