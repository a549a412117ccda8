// The event loop over QApplication (see Application.h).
#include "platform/gui/Application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>
#include <cassert>
#include <optional>
#include <utility>

#include "platform/base/Text.h"
#include "platform/gui/MessageDelivery.h"
#include "platform/gui/qt/FocusHandOver.h"
#include "platform/gui/qt/HeldAltKey.h"
#include "platform/gui/qt/HostAccessible.h"
#include "platform/gui/qt/QtTranslation.h"

namespace vt {

namespace {
Application* g_current = nullptr;
}

struct Application::Impl {
  std::unique_ptr<QApplication> owned;
  std::unique_ptr<QTranslator> qtTranslation;  // installed while the loop lives
  std::function<void()> idleHook;
  QMetaObject::Connection idleConnection;
  bool inIdleHook = false;
  bool running = false;              // Run's loop is under way
  std::optional<int> quitBeforeRun;  // a Quit that came while Run's loop was not
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
  assert(g_current == nullptr);
  if (!QCoreApplication::instance()) {
    impl_->owned = std::make_unique<QApplication>(argc, argv);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    InstallInPlaceComboFactory();
  }
  QApplication::setQuitOnLastWindowClosed(false);  // the program ends through its own exit road
  // Qt's own dialogs (files, printing, page setup) and standard texts are the desktop's: they
  // speak the language the desktop's environment names, whatever language the program's own
  // texts are in, and it is read here, not taken from the program's choice.
  impl_->qtTranslation = LoadDesktopQtTranslation();
  if (impl_->qtTranslation) QCoreApplication::installTranslator(impl_->qtTranslation.get());
  InstallMessageDelivery();
  // Alt+letter opens its menu under a screen reader too (see HeldAltKey.h).
  InstallHeldAltKeyFilter();
  InstallActivationAfterModals();
  g_current = this;
}

Application::~Application() {
  SetIdleHook({});
  if (g_current == this) g_current = nullptr;
  if (impl_->qtTranslation) QCoreApplication::removeTranslator(impl_->qtTranslation.get());
  impl_->qtTranslation.reset();
  impl_->owned.reset();
}

Application* Application::Current() { return g_current; }

int Application::Run() {
  // Qt forgets a quit that came before its loop: the loop would start and run on.
  if (impl_->quitBeforeRun) {
    const int code = *impl_->quitBeforeRun;
    impl_->quitBeforeRun.reset();
    return code;
  }
  impl_->running = true;
  const int code = QCoreApplication::exec();
  impl_->running = false;
  return code;
}

void Application::Quit(int code) {
  if (g_current && !g_current->impl_->running) g_current->impl_->quitBeforeRun = code;
  QCoreApplication::exit(code);
}

void Application::PostCall(std::function<void()> fn) { PostToUserInterface(std::move(fn)); }

void Application::SetIdleHook(std::function<void()> fn) {
  Application* self = g_current;
  if (!self) return;
  Impl& impl = *self->impl_;
  QObject::disconnect(impl.idleConnection);
  impl.idleHook = std::move(fn);
  if (!impl.idleHook) return;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher) return;
  impl.idleConnection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&impl] {
    if (impl.inIdleHook || !impl.idleHook) return;  // an idle hook that pumps does not nest
    impl.inIdleHook = true;
    std::function<void()> hook = impl.idleHook;
    hook();
    impl.inIdleHook = false;
  });
}

void Application::BringMainWindowToFront() {
  auto* widget = static_cast<QWidget*>(WindowNative(mainWindow_));
  if (!widget) return;
  QWidget* window = widget->window();
  // Back in the state it had before it was minimised: a maximised window comes back maximised.
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  // While a modal dialog holds the program, the dialog is what the user comes back to.
  QWidget* modal = QApplication::activeModalWidget();
  BringForwardForUser(modal ? modal : window);
}

}  // namespace vt
