// A drawn table as a screen reader's table navigation reads it (see HostAccessible.h): the table
// tells its whole row and column counts and hands out the cells of its shown rows by row and
// column; a cell tells its place, its column's title and the cell that heads its row. A row that
// is not shown has no cells: the reader finds none there until the table is scrolled to it. The
// selection is told of the whole table, shown or not, as an item view tells it: the selected
// rows and their count, and the selected cells' count; the selected cells handed out are those
// of shown rows (a row not shown has none to hand out).
#include <algorithm>

#include "platform/gui/qt/HostAccessible.h"

namespace vt {

namespace {

bool IsCell(const AccessNode& node) { return node.row >= 0 && node.column >= 0; }

}  // namespace

QAccessibleInterface* DrawnAccessible::cellAt(int row, int column) const {
  const AccessNode* node = Node();
  if (!node || row < 0 || column < 0) return nullptr;
  const AccessNode* cell = host_->CellAt(*node, row, column);
  return cell ? host_->ItemFor(cell->key) : nullptr;
}

int DrawnAccessible::selectedCellCount() const {
  const AccessNode* node = Node();
  return node ? static_cast<int>(node->selectedRows.size()) * node->columnCount : 0;
}

QList<QAccessibleInterface*> DrawnAccessible::selectedCells() const {
  QList<QAccessibleInterface*> cells;
  if (const AccessNode* node = Node())
    for (const AccessNode& c : node->children)
      if (IsCell(c) && (c.state & kAccessSelected))
        if (QAccessibleInterface* item = host_->ItemFor(c.key)) cells.append(item);
  return cells;
}

QString DrawnAccessible::columnDescription(int column) const {
  const AccessNode* node = Node();
  const AccessNode* title = node ? host_->CellAt(*node, -1, column) : nullptr;
  return title ? QString::fromStdString(title->name) : QString();
}

QString DrawnAccessible::rowDescription(int row) const {
  const AccessNode* node = Node();
  if (!node || node->rowHeaderColumn < 0 || row < 0) return QString();
  const AccessNode* header = host_->CellAt(*node, row, node->rowHeaderColumn);
  return header ? QString::fromStdString(header->name) : QString();
}

int DrawnAccessible::columnCount() const {
  const AccessNode* node = Node();
  return node ? node->columnCount : 0;
}

int DrawnAccessible::rowCount() const {
  const AccessNode* node = Node();
  return node ? node->rowCount : 0;
}

QList<int> DrawnAccessible::selectedRows() const {
  const AccessNode* node = Node();
  return node ? QList<int>(node->selectedRows.begin(), node->selectedRows.end()) : QList<int>{};
}

int DrawnAccessible::selectedRowCount() const {
  const AccessNode* node = Node();
  return node ? static_cast<int>(node->selectedRows.size()) : 0;
}

bool DrawnAccessible::isRowSelected(int row) const {
  const AccessNode* node = Node();
  return node && std::binary_search(node->selectedRows.begin(), node->selectedRows.end(), row);
}

const AccessNode* DrawnAccessible::TableOfCell() const {
  const HostAccessible::Place* place = host_->PlaceOf(key_);
  if (!place || !place->parent || place->parent->role != AccessRole::Table) return nullptr;
  return place->parent;
}

bool DrawnAccessible::isSelected() const {
  const AccessNode* node = Node();
  return node && (node->state & kAccessSelected);
}

QList<QAccessibleInterface*> DrawnAccessible::columnHeaderCells() const {
  const AccessNode* node = Node();
  const AccessNode* tableNode = TableOfCell();
  if (!node || !tableNode) return {};
  const AccessNode* title = host_->CellAt(*tableNode, -1, node->column);
  QAccessibleInterface* item = title ? host_->ItemFor(title->key) : nullptr;
  return item ? QList<QAccessibleInterface*>{item} : QList<QAccessibleInterface*>{};
}

QList<QAccessibleInterface*> DrawnAccessible::rowHeaderCells() const {
  const AccessNode* node = Node();
  const AccessNode* tableNode = TableOfCell();
  if (!node || !tableNode || tableNode->rowHeaderColumn < 0 || node->column == tableNode->rowHeaderColumn)
    return {};
  const AccessNode* header = host_->CellAt(*tableNode, node->row, tableNode->rowHeaderColumn);
  QAccessibleInterface* item = header ? host_->ItemFor(header->key) : nullptr;
  return item ? QList<QAccessibleInterface*>{item} : QList<QAccessibleInterface*>{};
}

int DrawnAccessible::columnIndex() const {
  const AccessNode* node = Node();
  return node ? node->column : -1;
}

int DrawnAccessible::rowIndex() const {
  const AccessNode* node = Node();
  return node ? node->row : -1;
}

QAccessibleInterface* DrawnAccessible::table() const {
  const AccessNode* tableNode = TableOfCell();
  return tableNode ? host_->ItemFor(tableNode->key) : nullptr;
}

}  // namespace vt
