// Announcement: one hidden notification object of the application carries the latest text; each
// announcement tells the accessibility bus it showed, which a screen reader speaks as a
// notification (role and text), whatever window has the focus. Qt of this generation has no
// announcement event of its own.
#include "platform/gui/Announcement.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>
#include <QPointer>

namespace vt {

namespace {

// The notification's accessible side: no children, no place on the screen, read by its text.
class AnnouncementAccessible : public QAccessibleObject {
 public:
  explicit AnnouncementAccessible(QObject* object) : QAccessibleObject(object) {}
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? object()->property("text").toString() : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }
};

QObject* Notifier() {
  static QPointer<QObject> notifier;
  if (!notifier && QCoreApplication::instance()) {
    notifier = new QObject(QCoreApplication::instance());
    notifier->setObjectName(QStringLiteral("announcement"));
    QAccessible::registerAccessibleInterface(new AnnouncementAccessible(notifier));
  }
  return notifier;
}

}  // namespace

void Announce(const std::string& text) {
  if (text.empty() || !QAccessible::isActive()) return;
  QObject* notifier = Notifier();
  if (!notifier) return;
  notifier->setProperty("text", QString::fromStdString(text));
  QAccessibleEvent shown(notifier, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

}  // namespace vt
