// The accessibility events a test hears (see AccessibleEventLog.h). Qt hands its events to an
// update handler only while the platform's accessibility is active, which a client on the bus
// makes it; the test makes it so through the platform integration.
#include "AccessibleEventLog.h"

#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <string>

namespace vt_test {

namespace {

// The one log the static handler writes to: each constructor sets it and each destructor clears
// it, so only the newest log hears events.
AccessibleEventLog* g_log = nullptr;

// Null when there is no platform integration or it offers no accessibility; then the log cannot
// turn accessibility on.
QPlatformAccessibility* Platform() {
  QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
  return integration ? integration->accessibility() : nullptr;
}

}  // namespace

AccessibleEventLog::AccessibleEventLog() {
  g_log = this;
  QAccessible::installUpdateHandler(&AccessibleEventLog::OnUpdate);
  if (QPlatformAccessibility* platform = Platform()) platform->setActive(true);
}

AccessibleEventLog::~AccessibleEventLog() {
  // Undoes the constructor in reverse order: accessibility is turned off before the handler is
  // removed.
  if (QPlatformAccessibility* platform = Platform()) platform->setActive(false);
  QAccessible::installUpdateHandler(nullptr);
  g_log = nullptr;
}

void AccessibleEventLog::OnUpdate(QAccessibleEvent* event) {
  // Guards against an event arriving while no log exists.
  if (!g_log) return;
  // Starts from defaults (no role, empty texts, tableChange -1) that stand for any field the event
  // or its object does not supply.
  Heard heard{event->type(), event->accessibleInterface(), QAccessible::NoRole, {}, {}, {}, {}, -1};
  // The object is read at the moment of the event; a null or invalid object leaves the defaults.
  if (QAccessibleInterface* object = heard.object; object && object->isValid()) {
    heard.role = object->role();
    heard.rect = object->rect();
    heard.name = object->text(QAccessible::Name);
    heard.value = object->text(QAccessible::Value);
  }
  // A value change carries its own value, which replaces the one read from the object.
  if (event->type() == QAccessible::ValueChanged)
    heard.value = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
  if (event->type() == QAccessible::StateChanged)
    heard.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
  if (event->type() == QAccessible::TableModelChanged)
    heard.tableChange = int(static_cast<QAccessibleTableModelChangeEvent*>(event)->modelChangeType());
  // Events are kept in the order heard.
  g_log->events_.push_back(heard);
}

// Copies the matching events in the order heard; empty when none match.
std::vector<AccessibleEventLog::Heard> AccessibleEventLog::Of(QAccessible::Event type) const {
  std::vector<Heard> out;
  for (const Heard& h : events_)
    if (h.type == type) out.push_back(h);
  return out;
}

std::vector<std::string> AccessibleEventLog::Announced() const {
  std::vector<std::string> out;
  for (const Heard& h : events_)
    if (h.type == QAccessible::ObjectShow && h.role == QAccessible::Notification)
      out.push_back(h.name.toStdString());
  return out;
}

std::string AccessibleEventLog::Text() const {
  std::string text;
  for (const Heard& h : events_)
    text += "0x" + QString::number(int(h.type), 16).toStdString() + " role " + std::to_string(int(h.role)) +
            " '" + h.name.toStdString() + "' = '" + h.value.toStdString() + "'\n";
  return text;
}

}  // namespace vt_test
