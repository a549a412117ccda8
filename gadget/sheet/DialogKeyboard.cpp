// Tab walk, focus ring and Space of the gadget dialogs (see DialogKeyboard.h).
#include "gadget/sheet/DialogKeyboard.h"

#include "gadget/CGDigitalVolume64.h"
#include "gadget/CGGroupBox.h"
#include "gadget/CGRoot.h"
#include "gadget/CGSkPageController.h"
#include "gadget/ClassRecords.h"
#include "gadget/GAccessible.h"
#include "gadget/sheet/CGSKeyGadget.h"
#include "gadget/sheet/CGSheet.h"
#include "gadget/sheet/CGSheetArray.h"
#include "gadget/sheet/GSheetRecords.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/FocusRing.h"
#include "platform/gui/VirtualKeys.h"

namespace vt {

namespace {

bool Shown(const CGPrimitive* p) { return p->HasEffectiveStyle(GSTYLE_ACTIVE); }

// The column's first line from start on (cyclic) that takes the mouse; -1 when none does.
int ActiveLineFrom(const CGSheetArray* column, int start) {
  const int n = column->LineCount();
  if (n <= 0) return -1;
  if (start < 0 || start >= n) start = 0;
  for (int i = 0; i < n; ++i) {
    const int line = (start + i) % n;
    if (column->HasLineState(line, GSTYLE_ACTIVE)) return line;
  }
  return -1;
}

// A column of a sheet that a click works: toggles, push buttons, cyclic and colour cells, the
// line header (which selects lines). Text and value columns only show.
bool IsClickedColumn(const CGCore* c) {
  return IsKindOfClass(c, GCLASS(CGSToggleButtons)) || IsKindOfClass(c, GCLASS(CGSPushButtons)) ||
         IsKindOfClass(c, GCLASS(CGSCyclicLabels)) || IsKindOfClass(c, GCLASS(CGSColors)) ||
         IsKindOfClass(c, GCLASS(CGSLine));
}

// A column of a sheet as a stop, when one of its lines takes the mouse.
void AddColumn(CGPrimitive* p, std::vector<KeyWalk::Stop>* out) {
  using Kind = DialogKeyboard::StopKind;
  auto* column = static_cast<CGSheetArray*>(p);
  if (!Shown(p) || IsKindOfClass(p, GCLASS(CGSGroup)) || ActiveLineFrom(column, 0) < 0) return;
  KeyWalk::Stop stop;
  stop.key = AccessKeyOf(p);
  stop.role = AccessRole::Table;
  if (IsKindOfClass(p, GCLASS(CGSKeyGadget)))
    stop.kind = int(Kind::CellField);
  else if (IsClickedColumn(p))
    stop.kind = int(Kind::Cell);
  else
    return;
  out->push_back(stop);
}

void Add(const AccessNode& node, CGPrimitive* gadget, DialogKeyboard::StopKind kind,
         std::vector<KeyWalk::Stop>* out) {
  KeyWalk::Stop stop;
  stop.key = node.key;
  stop.role = node.role;
  stop.kind = int(kind);
  stop.state = node.state;
  stop.ring = stop.hit = node.bounds;
  stop.key.owner = reinterpret_cast<uintptr_t>(gadget);
  out->push_back(stop);
}

bool IsColumn(DialogKeyboard::StopKind kind) {
  return kind == DialogKeyboard::StopKind::Cell || kind == DialogKeyboard::StopKind::CellField;
}

// Makes an active line of the column the sheet's focus line, the current one when it is active;
// where a row spans per lines, the first line of its row.
int SettleFocusLine(CGSheetArray* column, int per = 1) {
  CGSheet* sheet = column->GetSheet();
  int line = ActiveLineFrom(column, column->FocusLine());
  if (line >= 0 && per > 1) line -= line % per;
  if (sheet && line >= 0) sheet->m_focusLine = line;
  return line;
}

// Scrolls the column to show the row of per lines from line, its first line last.
void ScrollToRow(CGSheetArray* column, int line, int per) {
  if (per > 1 && column->InLines(line + per - 1)) column->ScrollToLine(line + per - 1);
  column->ScrollToLine(line);
}

// The column the ring of a table stop stands in: the one the keyboard tells, else the stop's.
CGSheetArray* RingColumn(CGPrimitive* told, CGPrimitive* stop) {
  return static_cast<CGSheetArray*>(told && IsKindOfClass(told, GCLASS(CGSheetArray)) ? told : stop);
}

}  // namespace

bool DialogKeyboard::StopsOf(const AccessNode& node, const AccessNode* parent, size_t index,
                             std::vector<KeyWalk::Stop>* out) const {
  (void)index;
  using Kind = StopKind;
  // Every node of a gadget root's tree is keyed by the gadget that shows it.
  auto* gadget = reinterpret_cast<CGPrimitive*>(node.key.owner);
  if (!parent || !gadget) return true;
  if (node.role == AccessRole::PageTab) {
    // A set of pages is one stop, its current page's tab.
    if ((node.state & kAccessSelected) && IsKindOfClass(gadget, GCLASS(CGTabPage)) && Shown(gadget))
      Add(node, gadget, Kind::Tab, out);
    return false;
  }
  if (node.role == AccessRole::Table && IsKindOfClass(gadget, GCLASS(CGSheet))) {
    // A table walked by cells is one stop, while it has lines.
    if (walkedByCells_.count(gadget)) {
      if (node.rowCount > 0 && node.columnCount > 0 && Shown(gadget)) Add(node, gadget, Kind::Table, out);
      return false;
    }
    // A column is a stop, on its focus line: its title stands for it in the walk's order (the
    // line header's first, as it lies left of the columns).
    for (const AccessNode& title : node.children)
      if (title.role == AccessRole::ColumnHeader)
        AddColumn(reinterpret_cast<CGPrimitive*>(title.key.owner), out);
    return false;
  }
  if (node.key.part != 0 || !Shown(gadget)) return true;
  if (IsKindOfClass(gadget, GCLASS(CGButton))) {
    Add(node, gadget, Kind::Button, out);
    return false;
  }
  if (IsKindOfClass(gadget, GCLASS(CGSkRadioGroupBox))) {
    // A choice framed with its own fields: chosen by its title, then its fields.
    Add(node, gadget, Kind::Button, out);
    return true;
  }
  if (IsKindOfClass(gadget, GCLASS(CGTextEdit)) || IsKindOfClass(gadget, GCLASS(CGComboBox))) {
    if (gadget->CanFocus()) Add(node, gadget, Kind::Field, out);
    return false;
  }
  if (IsKindOfClass(gadget, GCLASS(CGInt64Digital))) {
    // A number field is read as one field and worked by its arrows, which step it as a click does.
    for (CGCore* c = gadget->GetFirstChild(); c; c = gadget->NextChild(c))
      if (IsKindOfClass(c, GCLASS(CGButton)) && Shown(static_cast<CGPrimitive*>(c)))
        Add(node, static_cast<CGPrimitive*>(c), Kind::Button, out);
    return false;
  }
  return true;
}

std::vector<DialogKeyboard::Stop> DialogKeyboard::Stops() const {
  std::vector<Stop> stops;
  for (const KeyWalk::Stop& s : WalkStops())
    stops.push_back({reinterpret_cast<CGPrimitive*>(s.key.owner), StopKind(s.kind)});
  return stops;
}

int DialogKeyboard::IndexOf(const std::vector<Stop>& stops, CGPrimitive* gadget) const {
  for (size_t i = 0; i < stops.size(); ++i)
    if (stops[i].gadget == gadget) return int(i);
  return -1;
}

CGPrimitive* DialogKeyboard::FocusedGadget() const {
  return kind_ == StopKind::Table && focused_ ? cellColumn_ : focused_;
}

TableKeyboard::Cell DialogKeyboard::CurrentCell() const {
  return kind_ == StopKind::Table && focused_ ? table_.Current(AccessKeyOf(focused_)) : TableKeyboard::Cell{};
}

Rect DialogKeyboard::FocusRect() const {
  Rect r{};
  if (!focused_) return r;
  if (kind_ == StopKind::Table) return table_.RingNow();
  if (IsColumn(kind_)) {
    CGSheetArray* column = RingColumn(FocusedGadget(), focused_);
    const int line = column->FocusLine();
    if (!column->InLines(line)) return Rect{};
    column->GetLineRect(line, &r);
    // A row of more lines is ringed whole.
    const int per = LinesPerRow(column);
    for (int more = line - line % per; more < line - line % per + per; ++more)
      if (more != line && column->InLines(more)) {
        Rect other;
        column->GetLineRect(more, &other);
        r = UnionRects(r, other);
      }
  } else if (kind_ == StopKind::Tab) {
    r = static_cast<CGTabPage*>(focused_)->TabRect();
  } else {
    focused_->GetAbsoluteRect(&r);
    if (IsKindOfClass(focused_, GCLASS(CGSkRadioGroupBox)))  // its title line
      r.bottom = std::min(r.bottom, r.top + static_cast<CGGroupBox*>(focused_)->TitleHeight());
  }
  return r;
}

void DialogKeyboard::DrawFocus(DeviceContext* dc) {
  if (!dc || !RingShown() || !Shown(focused_)) return;
  const Rect r = FocusRect();
  // Inside the control, clear of its bevel where there is room.
  const bool cell = IsColumn(kind_) || kind_ == StopKind::Table;
  const int inset = (r.Width() > 12 && r.Height() > 12 && !cell) ? 2 : 1;
  Rect ring{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
  // A radio group box's title stands on its frame's top line, its mark as tall as the title:
  // the ring goes round the title's words (as a radio button's does), where a ring inside the
  // title's strip would strike through them.
  if (IsKindOfClass(focused_, GCLASS(CGSkRadioGroupBox))) {
    const Rect words = static_cast<CGSkRadioGroupBox*>(focused_)->TitleTextRect(dc);
    ring = Rect{words.left - kFocusRingWidth - 1, words.top, words.right + kFocusRingWidth + 1,
                words.bottom + kFocusRingWidth + 1};
  }
  KeptClip keep(dc);
  (IsColumn(kind_) ? RingColumn(FocusedGadget(), focused_) : focused_)->ClipToVisibleRect(dc);
  DrawFocusRing(dc, ring);
}

void DialogKeyboard::RedrawFocus() {
  if (!root_ || !RingShown() || !Shown(focused_)) return;
  root_->RedrawPrimitive(RingGadget());
}

CGPrimitive* DialogKeyboard::RingGadget() const {
  if (!focused_) return nullptr;
  // A tab's ring lies on the strip its set of pages draws; a table's on the column it is told in
  // (a table walked by cells: on the table).
  if (kind_ == StopKind::Tab) return static_cast<CGPrimitive*>(focused_->GetParent());
  if (kind_ == StopKind::Table) return focused_;
  return IsColumn(kind_) ? RingColumn(FocusedGadget(), focused_) : focused_;
}

void DialogKeyboard::ShowRingAgain() {
  if (!focused_) return;
  shown_ = true;
  RedrawFocus();
}

void DialogKeyboard::Land(const Stop& stop) {
  CGPrimitive* old = focused_;
  CGPrimitive* oldRing = RingGadget();
  focused_ = stop.gadget;
  kind_ = stop.kind;
  shown_ = true;
  // The old ring goes with a redraw of its control (the root then draws the new one).
  if (old && old != focused_ && root_) root_->RedrawPrimitive(oldRing);
  switch (kind_) {
    case StopKind::Field:
      focused_->Activate(1);
      focused_->BeginEdit();
      break;
    case StopKind::CellField: {
      auto* column = static_cast<CGSheetArray*>(focused_);
      if (SettleFocusLine(column, LinesPerRow(column)) < 0) break;
      column->Activate(1);
      column->BeginEdit();
      break;
    }
    case StopKind::Cell: {
      auto* column = static_cast<CGSheetArray*>(focused_);
      const int per = LinesPerRow(column);
      if (SettleFocusLine(column, per) >= 0) ScrollToRow(column, column->FocusLine(), per);
      RedrawFocus();
      break;
    }
    case StopKind::Button:
      if (root_) root_->RedrawPrimitive(focused_);
      break;
    case StopKind::Table:
      ShowCell();
      break;
    case StopKind::Tab: {
      // A tab scrolled out of the strip comes into it, where a press meets it.
      auto* controller = static_cast<CGSkPageController*>(focused_->GetParent());
      controller->ShowTab(static_cast<CGTabPage*>(focused_));
      if (root_) root_->RedrawPrimitive(controller);
      break;
    }
  }
}

bool DialogKeyboard::StepPage(int delta) {
  if (!focused_ || kind_ != StopKind::Tab || !root_) return false;
  CGCore* controller = focused_->GetParent();
  const int n = CountVisibleTabPages(controller);
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (GetVisibleTabPageAt(controller, i) == focused_) at = i;
  const int to = at + delta;
  shown_ = true;
  if (at < 0 || to < 0 || to >= n) return true;  // at the first or last page: stay
  auto* page = static_cast<CGTabPage*>(GetVisibleTabPageAt(controller, to));
  Land(Stop{page, StopKind::Tab});
  // Then as a click on its tab: the controller stores the page left and shows the new one.
  Press();
  return true;
}

bool DialogKeyboard::Move(bool forward) {
  const std::vector<Stop> stops = Stops();
  if (stops.empty()) return false;
  Land(stops[Step(stops.size(), IndexOf(stops, focused_), forward)]);
  return true;
}

bool DialogKeyboard::Press() {
  if (!focused_ || !root_ || !Shown(focused_)) return false;
  shown_ = true;
  if (kind_ == StopKind::Field || kind_ == StopKind::CellField) {
    Land(Stop{focused_, kind_});
    return true;
  }
  if (kind_ == StopKind::Table) return PressCell();
  if (kind_ == StopKind::Cell) {
    auto* column = static_cast<CGSheetArray*>(focused_);
    const int per = LinesPerRow(column);
    if (SettleFocusLine(column, per) < 0) return false;
    ScrollToRow(column, column->FocusLine(), per);
  }
  const Rect r = FocusRect();
  if (r.IsEmpty()) return false;
  PressAt(r);
  return true;
}

bool DialogKeyboard::MoveLine(int delta) {
  if (!focused_ || !IsColumn(kind_)) return false;
  auto* column = static_cast<CGSheetArray*>(focused_);
  CGSheet* sheet = column->GetSheet();
  if (!sheet) return false;
  // From the first line of the focus line's row, a row at a time.
  const int per = LinesPerRow(column);
  int line = column->FocusLine();
  line -= line % per;
  for (int i = 0; i < column->LineCount(); ++i) {
    line += delta * per;
    if (!column->InLines(line)) return true;  // at the first or last row: stay
    if (column->HasLineState(line, GSTYLE_ACTIVE)) break;
  }
  if (!column->InLines(line)) return true;
  sheet->m_focusLine = line;
  ScrollToRow(column, line, per);
  shown_ = true;
  RedrawFocus();
  return true;
}

bool DialogKeyboard::OnKeyDown(uint32_t vk, bool shift) {
  if (vk != kVkTab && vk != kVkSpace && TableKey(vk)) return true;
  switch (vk) {
    case kVkTab:
      return Move(!shift);
    case kVkSpace:
      return Press();
    case kVkUp:
      return MoveLine(-1);
    case kVkDown:
      return MoveLine(1);
    case kVkLeft:
      return StepPage(-1);
    case kVkRight:
      return StepPage(1);
    default:
      return false;
  }
}

bool DialogKeyboard::OnTypedChar(uint32_t ch) {
  if (ch == ' ' || !RingShown() || !Shown(focused_) ||
      (kind_ != StopKind::Field && kind_ != StopKind::CellField))
    return false;
  if (IsKindOfClass(focused_, GCLASS(CGComboBox)) || IsKindOfClass(focused_, GCLASS(CGSComboBoxs)))
    return false;
  Land(Stop{focused_, kind_});
  return true;
}

bool DialogKeyboard::CarryOn(CGPrimitive* gadget, bool forward) {
  if (!gadget) return false;
  // The walk goes on from the control whose edit ended, wherever the focus was before: a cell's
  // editor of a table walked by cells, from the table.
  if (IsKindOfClass(gadget, GCLASS(CGSheetArray)))
    if (CGSheet* sheet = static_cast<CGSheetArray*>(gadget)->GetSheet(); sheet && walkedByCells_.count(sheet))
      gadget = sheet;
  const std::vector<Stop> stops = Stops();
  const int at = IndexOf(stops, gadget);
  if (at < 0) return false;
  focused_ = gadget;
  kind_ = stops[size_t(at)].kind;
  return Move(forward);
}

void DialogKeyboard::OnMousePress(int32_t x, int32_t y) {
  if (Pressing()) return;
  // The focus follows the click; the ring shows again with the next key.
  CGPrimitive* old = RingGadget();
  const bool wasShown = RingShown();
  shown_ = false;
  for (const Stop& stop : Stops()) {
    Rect r;
    if (stop.kind == StopKind::Tab)
      r = static_cast<CGTabPage*>(stop.gadget)->TabRect();
    else
      stop.gadget->GetAbsoluteRect(&r);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      focused_ = stop.gadget;
      kind_ = stop.kind;
      if (kind_ == StopKind::Table && root_) {
        // The cell clicked becomes the current one.
        AccessNode tree;
        DescribeAccessRoot(root_, &tree);
        if (const AccessNode* table = TableNode(tree)) {
          table_.TakePoint(*table, Point{x, y});
          table_.Ring(*table);
          Follow(*table);
        }
      }
      break;
    }
  }
  if (wasShown && old && root_) root_->RedrawPrimitive(old);
}

void DialogKeyboard::OnKeyboardHere(bool here) {
  if (!here || !landOnArrival_) return;
  landOnArrival_ = false;
  if (focused_) return;
  const std::vector<Stop> stops = Stops();
  if (stops.empty()) return;
  const Stop& first = stops.front();
  if (first.kind != StopKind::Field && first.kind != StopKind::CellField) {
    Land(first);
    return;
  }
  // A field is ringed with its editor left closed until the user works it (Space or a click
  // opens it, as Tab does): an open editor takes Enter and Escape, so a dialog that opened with
  // one would end with neither.
  if (first.kind == StopKind::CellField && SettleFocusLine(static_cast<CGSheetArray*>(first.gadget)) < 0)
    return;
  focused_ = first.gadget;
  kind_ = first.kind;
  shown_ = true;
  if (root_) root_->RedrawPrimitive(focused_);
}

void DialogKeyboard::Forget(CGPrimitive* gadget) {
  if (focused_ == gadget) {
    focused_ = nullptr;
    shown_ = false;
  }
  if (cellColumn_ == gadget) cellColumn_ = nullptr;
  table_.Forget(gadget);
  walkedByCells_.erase(gadget);
}

void DialogKeyboard::WalkCellsOf(const CGSheet* sheet) {
  if (sheet) walkedByCells_.insert(sheet);
}

const AccessNode* DialogKeyboard::TableNode(const AccessNode& tree) {
  if (kind_ != StopKind::Table || !focused_) return nullptr;
  const AccessNode* table = FindAccessNode(tree, AccessKeyOf(focused_));
  if (!table || table->role != AccessRole::Table) return nullptr;
  // The lines a row as the window pairs them, told by any of its columns.
  for (const AccessNode& title : table->children)
    if (title.role == AccessRole::ColumnHeader) {
      auto* column = reinterpret_cast<CGPrimitive*>(title.key.owner);
      if (column && IsKindOfClass(column, GCLASS(CGSheetArray)))
        table_.SetLinesPerRow(table->key, LinesPerRow(static_cast<CGSheetArray*>(column)));
      break;
    }
  return table;
}

void DialogKeyboard::Follow(const AccessNode& table) {
  const TableKeyboard::Cell cell = table_.CellIn(table);
  cellColumn_ = nullptr;
  for (const AccessNode& title : table.children)
    if (title.role == AccessRole::ColumnHeader && title.column == cell.column) {
      auto* column = reinterpret_cast<CGPrimitive*>(title.key.owner);
      if (column && IsKindOfClass(column, GCLASS(CGSheetArray)))
        cellColumn_ = static_cast<CGSheetArray*>(column);
    }
  // The sheet's focus line is the row's first: what the sheet tells focused, and where an
  // editor of the cell opens.
  if (CGSheet* sheet = cellColumn_ ? cellColumn_->GetSheet() : nullptr)
    sheet->m_focusLine = cell.row * table_.LinesPerRow(table.key);
}

void DialogKeyboard::ShowCell() {
  if (!root_) return;
  AccessNode tree;
  DescribeAccessRoot(root_, &tree);
  const AccessNode* table = TableNode(tree);
  if (!table) return;
  shown_ = true;
  Follow(*table);
  table_.Show(table->key);
  RedrawFocus();
}

bool DialogKeyboard::TableKey(uint32_t vk) {
  if (!root_ || kind_ != StopKind::Table || !focused_) return false;
  AccessNode tree;
  DescribeAccessRoot(root_, &tree);
  const AccessNode* table = TableNode(tree);
  if (!table || !table_.Key(*table, vk, CurrentDesktop().IsKeyDown(kVkControl))) return false;
  ShowCell();
  return true;
}

bool DialogKeyboard::PressCell() {
  ShowCell();
  AccessNode tree;
  DescribeAccessRoot(root_, &tree);
  const AccessNode* table = TableNode(tree);
  if (!table) return false;
  const AccessNode* cell = table_.CellNode(*table, table_.CellIn(*table));
  if (!cell || !cellColumn_ || (cell->state & kAccessDisabled)) return true;
  // A cell that edits opens its editor on the focus line, as the walk's field does.
  if (IsKindOfClass(cellColumn_, GCLASS(CGSKeyGadget))) {
    cellColumn_->Activate(1);
    cellColumn_->BeginEdit();
    return true;
  }
  if (!cell->pressable) return true;
  const Rect shown = table_.ShownBounds(*table, table_.CellIn(*table));
  if (shown.IsEmpty()) return true;
  PressAt(shown);
  // What the click changed stays under the ring (a line selected, a switch flipped).
  ShowCell();
  return true;
}

}  // namespace vt
