// A form enabled or disabled as a whole, told once (see EnabledAsWhole.h).
#include "platform/gui/qt/EnabledAsWhole.h"

#include <QAccessible>
#include <QWidget>
#include <cassert>

namespace vt {

namespace {

// The widget whose change is being told as a whole, and the handler that took Qt's events before
// (none: Qt's own bridge to the platform).
QWidget* g_whole = nullptr;
QAccessible::UpdateHandler g_before = nullptr;

// A widget inside the whole, at any depth; a drop-down's list, a window of its own, counts too.
bool Inside(const QObject* object) {
  const auto* widget = qobject_cast<const QWidget*>(object);
  if (!widget || widget == g_whole) return false;
  for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
    if (up == g_whole) return true;
  return false;
}

void TellUnlessInside(QAccessibleEvent* event) {
  if (event->type() == QAccessible::StateChanged &&
      static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().disabled && Inside(event->object()))
    return;
  if (g_before) {
    g_before(event);
    return;
  }
  // Qt's bridge takes the events where no handler is installed: the event goes to it again.
  // Enabling changes no table, whose model change Qt would apply a second time.
  assert(event->type() != QAccessible::TableModelChanged);
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(&TellUnlessInside);
}

}  // namespace

void SetEnabledAsWhole(QWidget* widget, bool enabled) {
  assert(widget && !g_whole);  // one at a time, never from within another
  if (!QAccessible::isActive()) {
    widget->setEnabled(enabled);
    return;
  }
  g_whole = widget;
  g_before = QAccessible::installUpdateHandler(&TellUnlessInside);
  widget->setEnabled(enabled);
  QAccessible::installUpdateHandler(g_before);
  g_before = nullptr;
  g_whole = nullptr;
}

}  // namespace vt
