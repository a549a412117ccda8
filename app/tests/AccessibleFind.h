// Finding objects in an accessible tree as the accessibility tests walk it.
#pragma once
#include <QAccessible>

namespace vt_test {

// The first object below iface (iface itself included) with the role, in tree order; null when none.
inline QAccessibleInterface* FindRole(QAccessibleInterface* iface, QAccessible::Role role) {
  if (!iface || iface->role() == role) return iface;
  for (int i = 0; i < iface->childCount(); ++i)
    if (QAccessibleInterface* found = FindRole(iface->child(i), role)) return found;
  return nullptr;
}

}  // namespace vt_test
