// A tree's node unfolding or folding, told to a screen reader (see TreeExpansion.h).
#include "platform/gui/qt/TreeExpansion.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QLibraryInfo>
#include <QTreeView>
#include <QVersionNumber>

namespace vt {

namespace {

// The bus connection of Qt's bridge, under the name the bridge gives it; not connected where no
// accessibility bus was found (no client has asked, or no desktop session).
QDBusConnection BridgeConnection() { return QDBusConnection(QStringLiteral("a11y")); }

// Qt's bridge to the bus passes on a change of the checked, the disabled, the focused and the
// active states and drops every other: so the bridges of Qt 6 up to 6.8 (6.4 on the desktops this
// program ships for was heard so, the later ones read so). A bridge that passes the expanded
// state on sends it itself, which must not be heard twice; a later Qt is taken to do so, and the
// bus test, which wants each change heard exactly once, says when that does not hold.
bool BridgeDropsExpanded() {
  static const bool drops = QLibraryInfo::version() < QVersionNumber(6, 9);
  return drops;
}

// The bridge's object paths: an object by its accessibility id, the application as its root.
const QString kObjectPath = QStringLiteral("/org/a11y/atspi/accessible/");

// The node's cell in the tree's accessible table: the table counts the rows shown, the node's
// row is the number of rows shown above it.
QAccessibleInterface* CellOf(QTreeView* view, const QModelIndex& index) {
  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(view);
  if (!tree || !tree->tableInterface() || !index.isValid()) return nullptr;
  int row = 0;
  for (QModelIndex above = view->indexAbove(index); above.isValid(); above = view->indexAbove(above)) ++row;
  return tree->tableInterface()->cellAt(row, index.column());
}

void TellExpansion(QTreeView* view, const QModelIndex& index) {
  // '*' unfolds the nodes below too, the leaves among them, which have no state to tell.
  if (!QAccessible::isActive() || !view->model() || !view->model()->hasChildren(index)) return;
  QAccessibleInterface* cell = CellOf(view, index);
  if (!cell) return;
  QAccessible::State changed;
  changed.expanded = true;
  QAccessibleStateChangeEvent event(cell, changed);
  QAccessible::updateAccessibility(&event);
  TellExpandedOnTheBus(cell);
}

}  // namespace

void TellTreeExpansion(QTreeView* view) {
  if (!view) return;
  QObject::connect(view, &QTreeView::expanded, view,
                   [view](const QModelIndex& index) { TellExpansion(view, index); });
  QObject::connect(view, &QTreeView::collapsed, view,
                   [view](const QModelIndex& index) { TellExpansion(view, index); });
}

void TellExpandedOnTheBus(QAccessibleInterface* object) {
  if (!BridgeDropsExpanded() || !QAccessible::isActive() || !object || !object->isValid()) return;
  QDBusConnection bus = BridgeConnection();
  if (!bus.isConnected()) return;
  // The bridge's own form of a state change: the state's name, its value, a spare number, a
  // variant of detail, and the application the object belongs to.
  QDBusMessage signal = QDBusMessage::createSignal(
      kObjectPath + QString::number(QAccessible::uniqueId(object)),
      QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
  QDBusArgument application;
  application.beginStructure();
  application << bus.baseService() << QDBusObjectPath(kObjectPath + QStringLiteral("root"));
  application.endStructure();
  signal << QStringLiteral("expanded") << int(object->state().expanded ? 1 : 0) << 0
         << QVariant::fromValue(QDBusVariant(0)) << QVariant::fromValue(application);
  bus.send(signal);
}

}  // namespace vt
