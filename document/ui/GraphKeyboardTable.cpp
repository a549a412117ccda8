// The keys of a table in a graph window's sheet or list view (see GraphKeyboard.h): the current
// cell moved as in an item view, the table scrolled to keep it shown, its ring, and Space that
// selects its row through the table's own click.
//
// Everything is read from the table's accessible node, the same the screen reader reads: its
// row and column counts, and the shown cells' bounds, from which the place of a row not shown
// follows (the rows are of one height). The table gadget is a scroll manager; its body's scroll
// position is what moves.
#include <algorithm>

#include "document/ui/GraphKeyboard.h"
#include "gadget/CGPrimitive.h"
#include "gadget/CGRoot.h"
#include "gadget/CGScroll.h"
#include "gadget/GAccessible.h"
#include "gadget/sheet/CGList.h"
#include "platform/gui/VirtualKeys.h"

namespace vt {

namespace {

bool IsCell(const AccessNode& node) { return node.row >= 0 && node.column >= 0; }

// The table gadget behind a table's node, when it scrolls (a sheet, a list); null otherwise.
CGScrollManager* ScrollerOf(const AccessNode& table) {
  auto* gadget = reinterpret_cast<CGPrimitive*>(table.key.owner);
  return gadget && IsKindOfClass(gadget, GCLASS(CGScrollManager)) ? static_cast<CGScrollManager*>(gadget)
                                                                  : nullptr;
}

// A list walks by rows: Home and End go to its first and last row, and its row is ringed.
bool WalksRows(const AccessNode& table) {
  auto* gadget = reinterpret_cast<CGPrimitive*>(table.key.owner);
  return gadget && IsKindOfClass(gadget, GCLASS(CGList));
}

// The part of the root the table's rows show in (its body), in root coordinates.
Rect ViewOf(const AccessNode& table) {
  CGScrollManager* scroller = ScrollerOf(table);
  Rect view = table.bounds;
  if (scroller && scroller->m_body) scroller->m_body->GetAbsoluteRect(&view);
  return view;
}

// The first shown cell: the others' places follow from it.
const AccessNode* FirstCell(const AccessNode& table) {
  for (const AccessNode& c : table.children)
    if (IsCell(c)) return &c;
  return nullptr;
}

// The first cell of the first row the body shows whole (of the first row when none is).
GraphKeyboard::Cell FirstShownCell(const AccessNode& table) {
  const Rect view = ViewOf(table);
  for (const AccessNode& c : table.children)
    if (IsCell(c) && c.bounds.top >= view.top) return {c.row, 0};
  return {};
}

// The rows a page holds: those the body shows whole, at least one.
int PageRows(const AccessNode& table) {
  const AccessNode* first = FirstCell(table);
  const int h = first ? first->bounds.Height() : 0;
  return h > 0 ? std::max(1, ViewOf(table).Height() / h) : 1;
}

// How far to scroll so that [low, high) lies inside [from, to): the least move, the start first.
int ScrollToShow(int low, int high, int from, int to) {
  if (low < from) return low - from;
  if (high > to) return std::min(high - to, low - from);
  return 0;
}

// A list stretches a Shift+click's block from the row its last plain click selected, which a
// layout forgets (any repaint of the view): the selected block's first row stands in for it, so
// that Shift+Space after Space stretches the selection rather than starting it anew.
void KeepAnchor(CGPrimitive* list) {
  for (CGCore* c = list->GetFirstChild(); c; c = list->NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGListScreen))) {
      auto* screen = static_cast<CGListScreen*>(c);
      if (screen->m_anchorRow >= 0 || screen->m_firstLine < 0) return;
      screen->m_anchorRow =
          screen->m_firstLine <= screen->m_secondLine ? screen->m_firstLine : screen->m_firstLine - 1;
    }
}

}  // namespace

GraphKeyboard::Cell GraphKeyboard::CurrentCell(const AccessKey& table) const {
  auto it = cells_.find(table);
  return it == cells_.end() ? Cell{} : it->second;
}

GraphKeyboard::Cell GraphKeyboard::CellIn(const AccessNode& table) const {
  // Until a key or a click chooses one, the current cell is on the first row the table shows
  // whole: a sheet opens scrolled to its cursors, and a reader sent to its first row would hear
  // a row the screen does not show, and Down would jump away from what the user sees.
  const auto chosen = cells_.find(table.key);
  Cell cell = chosen != cells_.end() ? chosen->second : FirstShownCell(table);
  cell.row = std::clamp(cell.row, 0, std::max(0, table.rowCount - 1));
  cell.column = std::clamp(cell.column, 0, std::max(0, table.columnCount - 1));
  return cell;
}

bool GraphKeyboard::TableKey(uint32_t vk, bool shift, bool control) {
  if (!root_) return false;
  AccessNode tree;
  DescribeAccessRoot(root_, &tree);
  const AccessNode* table = FindAccessNode(tree, focused_);
  if (!table || table->role != AccessRole::Table) return false;
  Cell cell = CellIn(*table);
  const int lastRow = std::max(0, table->rowCount - 1), lastColumn = std::max(0, table->columnCount - 1);
  const bool rows = WalksRows(*table);
  switch (vk) {
    case kVkUp:
      --cell.row;
      break;
    case kVkDown:
      ++cell.row;
      break;
    case kVkLeft:
      --cell.column;
      break;
    case kVkRight:
      ++cell.column;
      break;
    case kVkPrior:
      cell.row -= PageRows(*table);
      break;
    case kVkNext:
      cell.row += PageRows(*table);
      break;
    case kVkHome:
    case kVkEnd: {
      const bool home = vk == kVkHome;
      if (control || rows) cell.row = home ? 0 : lastRow;
      if (!rows) cell.column = home ? 0 : lastColumn;
      break;
    }
    case kVkSpace:
    case kVkReturn:
      return !control && SelectRow(shift);
    default:
      return false;
  }
  cell.row = std::clamp(cell.row, 0, lastRow);
  cell.column = std::clamp(cell.column, 0, lastColumn);
  cells_[focused_] = cell;
  shown_ = true;
  ShowCell(*table, cell);
  return true;
}

void GraphKeyboard::ShowCell(const AccessNode& table, const Cell& cell) {
  CGScrollManager* scroller = ScrollerOf(table);
  const AccessNode* first = FirstCell(table);
  if (scroller && scroller->m_body && first) {
    const Rect view = ViewOf(table);
    const int h = first->bounds.Height();
    const int top = first->bounds.top + (cell.row - first->row) * h;
    const int dy = ScrollToShow(top, top + h, view.top, view.bottom);
    // Sideways only for a cell of its own column: a list's cells span the row, and the column
    // that heads the rows stays in place.
    int dx = 0;
    if (!WalksRows(table) && cell.column != table.rowHeaderColumn)
      for (const AccessNode& c : table.children)
        if (IsCell(c) && c.column == cell.column) {
          dx = ScrollToShow(c.bounds.left, c.bounds.right, view.left, view.right);
          break;
        }
    if (dx != 0 || dy != 0) {
      CGScroll* body = scroller->m_body;
      scroller->SetScroll(body->m_scrollX + dx, body->m_scrollY + dy);
      // The manager's own steps keep its headers in line and paint what is shown now.
      scroller->SetScrollX(body->m_scrollX);
      scroller->SetScrollY(body->m_scrollY);
    }
  }
  // The cell as the table shows it now (a row scrolled into view has cells only now).
  AccessNode tree;
  DescribeAccessRoot(root_, &tree);
  if (const AccessNode* shown = FindAccessNode(tree, table.key)) RingCell(*shown);
  RedrawRing();
}

void GraphKeyboard::RingCell(const AccessNode& table) {
  const Cell cell = CellIn(table);
  ring_ = table.bounds;
  ringFixedX_ = false;
  for (const AccessNode& c : table.children)
    if (c.row == cell.row && c.column == cell.column) {
      ring_ = c.bounds;
      ringFixedX_ = c.column == table.rowHeaderColumn;
      break;
    }
  ringScroll_ = Point{};
  if (CGScrollManager* scroller = ScrollerOf(table); scroller && scroller->m_body)
    ringScroll_ = Point{scroller->m_body->m_scrollX, scroller->m_body->m_scrollY};
}

Rect GraphKeyboard::TableRing() const {
  auto* gadget = reinterpret_cast<CGPrimitive*>(focused_.owner);
  if (!gadget || !IsKindOfClass(gadget, GCLASS(CGScrollManager))) return ring_;
  const CGScroll* body = static_cast<CGScrollManager*>(gadget)->m_body;
  if (!body) return ring_;
  // The table scrolled by its bar or the wheel since: the ring goes with its cell.
  Rect r = ring_;
  const int dx = ringFixedX_ ? 0 : ringScroll_.x - body->m_scrollX, dy = ringScroll_.y - body->m_scrollY;
  r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
  Rect view, whole;
  body->GetAbsoluteRect(&view);
  gadget->GetAbsoluteRect(&whole);
  if (ringFixedX_) view.left = whole.left, view.right = whole.right;
  return IntersectRects(r, view);
}

bool GraphKeyboard::SelectRow(bool extend) {
  AccessNode tree;
  DescribeAccessRoot(root_, &tree);
  const AccessNode* table = FindAccessNode(tree, focused_);
  if (!table) return false;
  shown_ = true;
  const Cell cell = CellIn(*table);
  // The click goes where a click selects the row: the cell that heads it, else the current one.
  const int column = table->rowHeaderColumn >= 0 ? table->rowHeaderColumn : cell.column;
  const AccessNode* target = nullptr;
  for (const AccessNode& c : table->children)
    if (c.row == cell.row && c.column == column) target = &c;
  if (!target) return true;  // an empty table
  const Rect shown = IntersectRects(target->bounds, ViewOf(*table));
  const Rect& at = shown.IsEmpty() ? target->bounds : shown;
  if (extend && WalksRows(*table)) KeepAnchor(reinterpret_cast<CGPrimitive*>(table->key.owner));
  PressAt(at, extend ? uint32_t(kMkShift) : 0u);
  ShowCell(*table, cell);
  return true;
}

}  // namespace vt
