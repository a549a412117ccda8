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

void HandFocusTo(QWidget* widget, Qt::FocusReason reason) {
  if (!widget) return;
  widget->setFocus(reason);
  QWidget* top = widget->window();
  QWidget* active = QApplication::activeWindow();
  if (!active || active == top || QApplication::activeModalWidget()) return;
  top->raise();
  top->activateWindow();
}

void BringForwardForUser(QWidget* window) {
  if (!window || QApplication::activeModalWidget()) return;
  QWidget* top = window->window();
  top->raise();
  top->activateWindow();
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
              to->window()->raise();
              to->window()->activateWindow();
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
// for none.
void TakeTheWindowSystemsActivation() {
  if (QApplication::activeWindow() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
    return;
  QWindow* focused = QGuiApplication::focusWindow();
  if (!focused) return;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->windowHandle() == focused) {
      QApplication::setActiveWindow(top);
      return;
    }
}

class ActivationAfterModals : public QObject {
 public:
  explicit ActivationAfterModals(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Hide && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow() && w->isModal())
        QMetaObject::invokeMethod(this, &TakeTheWindowSystemsActivation, Qt::QueuedConnection);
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
    QMetaObject::invokeMethod(qApp, &TakeTheWindowSystemsActivation, Qt::QueuedConnection);
  });
}

}  // namespace vt
