// A form enabled or disabled as a whole, told once (see EnabledAsWhole.h).
#include "platform/gui/qt/EnabledAsWhole.h"

#include <QAccessible>
#include <QWidget>
#include <cassert>

#include "platform/gui/qt/AccessibleEventFilter.h"

namespace vt {

namespace {

// A widget inside whole, at any depth; a drop-down's list, a window of its own, counts too.
bool Inside(const QObject* object, const QWidget* whole) {
  const auto* widget = qobject_cast<const QWidget*>(object);
  if (!widget || widget == whole) return false;
  for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
    if (up == whole) return true;
  return false;
}

}  // namespace

void SetEnabledAsWhole(QWidget* widget, bool enabled) {
  assert(widget);
  if (!QAccessible::isActive()) {
    widget->setEnabled(enabled);
    return;
  }
  AccessibleEventFilter onlyTheWhole([widget](QAccessibleEvent* event) {
    return !(event->type() == QAccessible::StateChanged &&
             static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().disabled &&
             Inside(event->object(), widget));
  });
  widget->setEnabled(enabled);
}

}  // namespace vt
