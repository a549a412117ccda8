// The read-only property grid (see PropertyGrid.h).
#include "platform/gui/qt/PropertyGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>

#include "platform/gui/qt/WhiteSurface.h"

namespace vt {

namespace {
constexpr int kCopyModeRole = Qt::UserRole + 1;
// The name and the value as given, which a copy takes.
constexpr int kNameRole = Qt::UserRole + 2;
constexpr int kValueRole = Qt::UserRole + 3;

// A text as a cell shows it: as given, but nothing for blanks alone (a name stored blank), which
// look the same and which a reader, who hears the shown text where the heard one is empty, would
// hear as a blank.
QString Shown(const QString& text) { return text.trimmed().isEmpty() ? QString() : text; }
}  // namespace

PropertyGrid::PropertyGrid(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(2);
  setHeaderHidden(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setRootIsDecorated(true);
  setAlternatingRowColors(false);
  header()->setStretchLastSection(true);
  header()->setSectionResizeMode(0, QHeaderView::Interactive);
  header()->resizeSection(0, 140);
  SetWhiteSurface(this, QPalette::Base);
}

QTreeWidgetItem* PropertyGrid::AddGroup(const QString& caption, QTreeWidgetItem* parent) {
  auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
  item->setText(0, caption);
  item->setFirstColumnSpanned(true);
  QFont font = item->font(0);
  font.setBold(true);
  item->setFont(0, font);
  item->setBackground(0, palette().color(QPalette::Button));
  item->setForeground(0, palette().color(QPalette::ButtonText));
  item->setExpanded(true);
  return item;
}

QTreeWidgetItem* PropertyGrid::AddProperty(QTreeWidgetItem* group, const QString& name, const QString& value,
                                           int copyMode) {
  auto* item = group ? new QTreeWidgetItem(group) : new QTreeWidgetItem(this);
  item->setText(0, Shown(name));
  item->setText(1, Shown(value));
  // Heard without the blanks around them.
  item->setData(0, Qt::AccessibleTextRole, name.trimmed());
  item->setData(1, Qt::AccessibleTextRole, value.trimmed());
  item->setToolTip(1, value);
  item->setData(0, kCopyModeRole, copyMode);
  item->setData(0, kNameRole, name);
  item->setData(0, kValueRole, value);
  return item;
}

int PropertyGrid::CopyModeOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, kCopyModeRole).toInt() : kCopyNone;
}

QString PropertyGrid::CopyText(const QTreeWidgetItem* item) {
  switch (CopyModeOf(item)) {
    case kCopyName:
      return item->data(0, kNameRole).toString();
    case kCopyValue:
      return item->data(0, kValueRole).toString();
    case kCopyNameAndValue:
      return item->data(0, kNameRole).toString() + QLatin1Char('\t') + item->data(0, kValueRole).toString();
    default:
      return {};
  }
}

bool PropertyGrid::CopySelected() const {
  const QTreeWidgetItem* item = currentItem();
  if (CopyModeOf(item) == kCopyNone) return false;
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard) return false;
  clipboard->setText(CopyText(item));
  return true;
}

void PropertyGrid::contextMenuEvent(QContextMenuEvent* event) {
  const QPoint at = viewport()->mapFrom(this, event->pos());
  QTreeWidgetItem* item = itemAt(at);
  if (!item || columnAt(at.x()) != 1 || CopyModeOf(item) == kCopyNone) return;
  setCurrentItem(item);
  if (copyMenu) copyMenu(event->globalPos());
}

}  // namespace vt
