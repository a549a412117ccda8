// The current cell of a drawn table, moved by keys and clicks, scrolled into view and ringed
// (see TableKeyboard.h).
#include "gadget/sheet/TableKeyboard.h"

#include <algorithm>

#include "gadget/CGPrimitive.h"
#include "gadget/CGRoot.h"
#include "gadget/CGScroll.h"
#include "gadget/GAccessible.h"
#include "gadget/sheet/CGList.h"
#include "platform/gui/VirtualKeys.h"

namespace vt {

namespace {

bool IsCell(const AccessNode& node) { return node.row >= 0 && node.column >= 0; }

bool Holds(const Rect& r, const Point& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The table gadget behind a table's node, when it scrolls (a sheet, a list); null otherwise.
CGScrollManager* ScrollerOf(const AccessKey& table) {
  auto* gadget = reinterpret_cast<CGPrimitive*>(table.owner);
  return gadget && IsKindOfClass(gadget, GCLASS(CGScrollManager)) ? static_cast<CGScrollManager*>(gadget)
                                                                  : nullptr;
}

// A list walks by rows: Home and End go to its first and last row, and its row is ringed.
bool WalksRows(const AccessNode& table) {
  auto* gadget = reinterpret_cast<CGPrimitive*>(table.key.owner);
  return gadget && IsKindOfClass(gadget, GCLASS(CGList));
}

// The first shown cell: the others' places follow from it.
const AccessNode* FirstCell(const AccessNode& table) {
  for (const AccessNode& c : table.children)
    if (IsCell(c)) return &c;
  return nullptr;
}

// How far to scroll so that [low, high) lies inside [from, to): the least move, the start first.
int ScrollToShow(int low, int high, int from, int to) {
  if (low < from) return low - from;
  if (high > to) return std::min(high - to, low - from);
  return 0;
}

}  // namespace

void TableKeyboard::SetLinesPerRow(const AccessKey& table, int lines) {
  if (lines > 1)
    lines_[table] = lines;
  else
    lines_.erase(table);
}

int TableKeyboard::LinesPerRow(const AccessKey& table) const {
  const auto it = lines_.find(table);
  return it == lines_.end() ? 1 : it->second;
}

int TableKeyboard::RowCount(const AccessNode& table) const {
  const int per = LinesPerRow(table.key);
  return (std::max(table.rowCount, 0) + per - 1) / per;
}

Rect TableKeyboard::ViewOf(const AccessNode& table) const {
  CGScrollManager* scroller = ScrollerOf(table.key);
  Rect view = table.bounds;
  if (scroller && scroller->m_body) scroller->m_body->GetAbsoluteRect(&view);
  return view;
}

Rect TableKeyboard::ShownBounds(const AccessNode& table, const Cell& cell) const {
  Rect view = ViewOf(table);
  if (cell.column == table.rowHeaderColumn) view.left = table.bounds.left, view.right = table.bounds.right;
  return IntersectRects(CellBounds(table, cell), view);
}

TableKeyboard::Cell TableKeyboard::Current(const AccessKey& table) const {
  const auto it = cells_.find(table);
  return it == cells_.end() ? Cell{} : it->second;
}

TableKeyboard::Cell TableKeyboard::CellIn(const AccessNode& table) const {
  // Until a key or a click chooses one, the current cell is on the first row the table shows
  // whole: a sheet opens scrolled to its cursors, and a reader sent to its first row would hear
  // a row the screen does not show, and Down would jump away from what the user sees.
  const int per = LinesPerRow(table.key);
  Cell cell;
  if (const auto chosen = cells_.find(table.key); chosen != cells_.end()) {
    cell = chosen->second;
  } else {
    const Rect view = ViewOf(table);
    for (const AccessNode& c : table.children)
      if (IsCell(c) && c.bounds.top >= view.top) {
        cell.row = (c.row + per - 1) / per;
        break;
      }
  }
  cell.row = std::clamp(cell.row, 0, std::max(0, RowCount(table) - 1));
  cell.column = std::clamp(cell.column, 0, std::max(0, table.columnCount - 1));
  return cell;
}

const AccessNode* TableKeyboard::CellNode(const AccessNode& table, const Cell& cell) const {
  const int line = cell.row * LinesPerRow(table.key);
  for (const AccessNode& c : table.children)
    if (c.row == line && c.column == cell.column) return &c;
  return nullptr;
}

Rect TableKeyboard::CellBounds(const AccessNode& table, const Cell& cell) const {
  const int per = LinesPerRow(table.key);
  Rect r{};
  for (const AccessNode& c : table.children)
    if (c.column == cell.column && c.row >= cell.row * per && c.row < (cell.row + 1) * per)
      r = r.IsEmpty() ? c.bounds : UnionRects(r, c.bounds);
  return r;
}

bool TableKeyboard::Key(const AccessNode& table, uint32_t vk, bool control) {
  Cell cell = CellIn(table);
  const int lastRow = std::max(0, RowCount(table) - 1), lastColumn = std::max(0, table.columnCount - 1);
  const bool rows = WalksRows(table);
  // The rows a page holds: those the body shows whole, at least one.
  const auto pageRows = [&] {
    const AccessNode* first = FirstCell(table);
    const int h = first ? first->bounds.Height() * LinesPerRow(table.key) : 0;
    return h > 0 ? std::max(1, ViewOf(table).Height() / h) : 1;
  };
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
      cell.row -= pageRows();
      break;
    case kVkNext:
      cell.row += pageRows();
      break;
    case kVkHome:
    case kVkEnd: {
      const bool home = vk == kVkHome;
      if (control || rows) cell.row = home ? 0 : lastRow;
      if (!rows) cell.column = home ? 0 : lastColumn;
      break;
    }
    default:
      return false;
  }
  cell.row = std::clamp(cell.row, 0, lastRow);
  cell.column = std::clamp(cell.column, 0, lastColumn);
  cells_[table.key] = cell;
  return true;
}

void TableKeyboard::Show(const AccessKey& key) {
  if (!root_) return;
  AccessNode tree;
  DescribeAccessRoot(root_, &tree);
  const AccessNode* table = FindAccessNode(tree, key);
  if (!table) return;
  const Cell cell = CellIn(*table);
  const int per = LinesPerRow(key);
  CGScrollManager* scroller = ScrollerOf(key);
  const AccessNode* first = FirstCell(*table);
  if (scroller && scroller->m_body && first) {
    const Rect view = ViewOf(*table);
    const int h = first->bounds.Height();
    const int top = first->bounds.top + (cell.row * per - first->row) * h;
    const int dy = ScrollToShow(top, top + h * per, view.top, view.bottom);
    // Sideways only for a cell of its own column: a list's cells span the row, and the column
    // that heads the rows stays in place.
    int dx = 0;
    if (!WalksRows(*table) && cell.column != table->rowHeaderColumn)
      for (const AccessNode& c : table->children)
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
      // The cell as the table shows it now (a row scrolled into view has cells only now).
      tree = AccessNode{};
      DescribeAccessRoot(root_, &tree);
      table = FindAccessNode(tree, key);
    }
  }
  if (table) Ring(*table);
}

void TableKeyboard::Ring(const AccessNode& table) {
  const Cell cell = CellIn(table);
  ringed_ = table.key;
  const Rect bounds = CellBounds(table, cell);
  ring_ = bounds.IsEmpty() ? table.bounds : bounds;
  ringFixedX_ = !bounds.IsEmpty() && cell.column == table.rowHeaderColumn;
  ringScroll_ = Point{};
  if (CGScrollManager* scroller = ScrollerOf(table.key); scroller && scroller->m_body)
    ringScroll_ = Point{scroller->m_body->m_scrollX, scroller->m_body->m_scrollY};
}

Rect TableKeyboard::RingNow() const {
  CGScrollManager* scroller = ScrollerOf(ringed_);
  if (!scroller || !scroller->m_body) return ring_;
  const CGScroll* body = scroller->m_body;
  // The table scrolled by its bar or the wheel since: the ring goes with its cell.
  Rect r = ring_;
  const int dx = ringFixedX_ ? 0 : ringScroll_.x - body->m_scrollX, dy = ringScroll_.y - body->m_scrollY;
  r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
  Rect view, whole;
  body->GetAbsoluteRect(&view);
  scroller->GetAbsoluteRect(&whole);
  if (ringFixedX_) view.left = whole.left, view.right = whole.right;
  return IntersectRects(r, view);
}

bool TableKeyboard::TakePoint(const AccessNode& table, const Point& at) {
  const AccessNode* hit = nullptr;
  int hits = 0;
  for (const AccessNode& c : table.children)
    if (IsCell(c) && Holds(c.bounds, at) && hits++ == 0) hit = &c;
  if (!hit) return false;
  cells_[table.key] =
      Cell{hit->row / LinesPerRow(table.key), hits > 1 ? Current(table.key).column : hit->column};
  return true;
}

void TableKeyboard::Forget(CGPrimitive* gadget) {
  const auto owned = [gadget](const auto& c) { return c.first.owner == reinterpret_cast<uintptr_t>(gadget); };
  std::erase_if(cells_, owned);
  std::erase_if(lines_, owned);
  if (ringed_.owner == reinterpret_cast<uintptr_t>(gadget)) ringed_ = AccessKey{};
}

}  // namespace vt
