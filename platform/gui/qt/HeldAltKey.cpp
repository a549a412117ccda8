// HeldAltKey: an Alt key handed back late, after the menu it opened (see HeldAltKey.h).
#include "platform/gui/qt/HeldAltKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace vt {

bool HeldAltKey::Drop(bool shortcutOverride, bool press, bool release, bool spontaneous, bool alt,
                      const void* popup) {
  if (!alt) return false;
  if (shortcutOverride) {
    // The Alt key went down now: what was open then is what it may close.
    if (spontaneous) popupAtPress_ = popup;
    return false;
  }
  // A key the program got straight from the window system is never held back.
  if (spontaneous) return false;
  if (press) {
    // A popup that opened after the key went down: the key's own menu (or one it opened with a
    // letter), which it was never meant to close.
    pressDropped_ = popup != nullptr && popup != popupAtPress_;
    return pressDropped_;
  }
  if (release && pressDropped_) {
    pressDropped_ = false;
    return true;
  }
  return false;
}

namespace {

class HeldAltKeyFilter : public QObject {
 public:
  explicit HeldAltKeyFilter(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type type = e->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
      return false;
    // A key event passes the filter once for the window and once for each widget it reaches:
    // the window's turn decides.
    if (watched->isWidgetType() && type != QEvent::ShortcutOverride) {
      return dropped_ == e;
    }
    const int key = static_cast<QKeyEvent*>(e)->key();
    const bool alt = key == Qt::Key_Alt || key == Qt::Key_Meta;
    const bool drop =
        decide_.Drop(type == QEvent::ShortcutOverride, type == QEvent::KeyPress, type == QEvent::KeyRelease,
                     e->spontaneous(), alt, QApplication::activePopupWidget());
    dropped_ = drop ? e : nullptr;
    return drop;
  }

 private:
  HeldAltKey decide_;
  const QEvent* dropped_ = nullptr;
};

}  // namespace

void InstallHeldAltKeyFilter() {
  static QPointer<QObject> installed;
  if (installed || !qApp) return;
  installed = new HeldAltKeyFilter(qApp);
  qApp->installEventFilter(installed);
}

}  // namespace vt
