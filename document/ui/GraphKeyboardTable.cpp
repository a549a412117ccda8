// The keys of a table in a graph window's sheet or list view (see GraphKeyboard.h): the table
// keyboard's current cell (TableKeyboard.h), and Space that selects its row through the table's
// own click.
#include "document/ui/GraphKeyboard.h"
#include "gadget/CGPrimitive.h"
#include "gadget/CGRoot.h"
#include "gadget/GAccessible.h"
#include "gadget/sheet/CGList.h"
#include "platform/gui/VirtualKeys.h"

namespace vt {

namespace {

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

bool GraphKeyboard::TableKey(uint32_t vk, bool shift, bool control) {
  if (!root_) return false;
  if (vk == kVkSpace || vk == kVkReturn) return !control && SelectRow(shift);
  AccessNode tree;
  DescribeAccessRoot(root_, &tree);
  const AccessNode* table = FindAccessNode(tree, focused_);
  if (!table || table->role != AccessRole::Table || !table_.Key(*table, vk, control)) return false;
  shown_ = true;
  ShowCell();
  return true;
}

void GraphKeyboard::ShowCell() {
  table_.Show(focused_);
  RedrawRing();
}

bool GraphKeyboard::SelectRow(bool extend) {
  AccessNode tree;
  DescribeAccessRoot(root_, &tree);
  const AccessNode* table = FindAccessNode(tree, focused_);
  if (!table) return false;
  shown_ = true;
  const Cell cell = table_.CellIn(*table);
  // The click goes where a click selects the row: the cell that heads it, else the current one.
  const int column = table->rowHeaderColumn >= 0 ? table->rowHeaderColumn : cell.column;
  const AccessNode* target = table_.CellNode(*table, Cell{cell.row, column});
  if (!target) return true;  // an empty table
  const Rect shown = IntersectRects(target->bounds, table_.ViewOf(*table));
  const Rect& at = shown.IsEmpty() ? target->bounds : shown;
  if (extend && IsKindOfClass(reinterpret_cast<CGPrimitive*>(table->key.owner), GCLASS(CGList)))
    KeepAnchor(reinterpret_cast<CGPrimitive*>(table->key.owner));
  PressAt(at, extend ? uint32_t(kMkShift) : 0u);
  ShowCell();
  return true;
}

}  // namespace vt
