// Tab walk, focus ring, Space and page keys of a graph window's views (see GraphKeyboard.h); the
// keys of a table are in GraphKeyboardTable.cpp.
#include "document/ui/GraphKeyboard.h"

#include <algorithm>

#include "gadget/CGPrimitive.h"
#include "gadget/CGRoot.h"
#include "gadget/GAccessible.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/FocusRing.h"
#include "platform/gui/VirtualKeys.h"

namespace vt {

namespace {

bool IsStopRole(AccessRole role) {
  return role == AccessRole::PageTab || role == AccessRole::Graphic || role == AccessRole::ListItem ||
         role == AccessRole::CheckBox || role == AccessRole::Table;
}

bool Holds(const Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The stop the focus lands on when the view takes it: what the window is for (the plot, or the
// table of a sheet or list), else (anyStop) the first; -1 when there is none.
int ContentStop(const std::vector<GraphKeyboard::Stop>& stops, bool anyStop) {
  for (size_t i = 0; i < stops.size(); ++i)
    if (stops[i].role == AccessRole::Graphic || stops[i].role == AccessRole::Table) return int(i);
  return stops.empty() || !anyStop ? -1 : 0;
}

// The list that holds the node with the key among its children; null when none does.
const AccessNode* ListHolding(const AccessNode& node, const AccessKey& key) {
  for (const AccessNode& child : node.children) {
    if (node.role == AccessRole::List && child.key == key) return &node;
    if (const AccessNode* list = ListHolding(child, key)) return list;
  }
  return nullptr;
}

void MarkKey(AccessNode* node, const AccessKey& key) {
  if (node->key == key) node->state |= kAccessFocused;
  for (AccessNode& child : node->children) MarkKey(&child, key);
}

}  // namespace

bool GraphKeyboard::StopsOf(const AccessNode& node, const AccessNode* parent, size_t index,
                            std::vector<Stop>* out) const {
  if (!IsStopRole(node.role) || (node.state & kAccessDisabled)) return true;
  Stop stop;
  stop.key = node.key;
  stop.role = node.role;
  stop.state = node.state;
  if (node.pressable) stop.hit = node.bounds;
  stop.ring = node.bounds;
  if (node.role == AccessRole::ListItem || node.role == AccessRole::CheckBox) {
    // A legend item's (or axis heading's) action clicks its shown box; one scrolled or folded
    // out of view has none and is passed by. Its ring spans the legend's width.
    if (!node.pressable) return true;
    const int right = parent && parent->role == AccessRole::List ? parent->bounds.right : 0;
    stop.ring =
        Rect{node.bounds.left, node.bounds.top, std::max(node.bounds.right, right), node.bounds.bottom};
    // An axis heading reads its expand box right after its check box: the check box's stop
    // folds and unfolds through it.
    if (node.role == AccessRole::CheckBox && (node.state & kAccessExpandable) && parent &&
        index + 1 < parent->children.size()) {
      const AccessNode& box = parent->children[index + 1];
      if ((box.state & kAccessExpandable) && box.pressable) stop.fold = box.bounds;
    }
  }
  out->push_back(stop);
  // A table is one stop: its cells are walked by the arrows, not by Tab.
  return node.role != AccessRole::Table;
}

void GraphKeyboard::MarkFocus(AccessNode* tree) {
  if (!tree) return;
  // Taken now, the click's stop is what this tree tells as focused; taken only with the next
  // key, a click on a tab after one on the plot left the plot marked, and Tab on to the plot
  // then changed nothing a screen reader hears.
  TakeClick(*tree);
  if (arriving_) {
    Arrive(WalkStopsIn(*tree), false, false);
  }
  // Told focused only while the keyboard is in the view, as the ring shows.
  if (focused_.owner == 0 || !root_ || !root_->HasKeyboard()) return;
  // A trace reached on the plot is told in its place; one gone since (hidden by its legend
  // item) leaves the plot told.
  if (trace_.owner != 0) {
    const AccessNode* trace = FindAccessNode(*tree, trace_);
    if (trace && (trace->state & kAccessFocusable)) {
      MarkKey(tree, trace_);
      return;
    }
    trace_ = AccessKey{};
  }
  AccessNode* table = onTable_ ? const_cast<AccessNode*>(FindAccessNode(*tree, focused_)) : nullptr;
  if (!table) {
    MarkKey(tree, focused_);
    return;
  }
  if (const AccessNode* cell = table_.CellNode(*table, table_.CellIn(*table))) {
    const_cast<AccessNode*>(cell)->state |= kAccessFocused;
    return;
  }
  table->state |= kAccessFocused;  // no cell shown there (an empty table)
}

void GraphKeyboard::RedrawRing() {
  if (!root_) return;
  // The old ring goes with a redraw of what lies under it; the root then draws the new one.
  root_->Repaint();
}

void GraphKeyboard::Land(const Stop& stop) {
  const bool moved = !(stop.key == focused_) || !shown_;
  if (!(stop.key == focused_)) trace_ = AccessKey{};
  focused_ = stop.key;
  ring_ = stop.ring;
  // A page tab scrolled out of its strip is brought into view, as a tab row does with the focus:
  // every page stays reachable, and Space then presses the tab where it is drawn.
  if (stop.role == AccessRole::PageTab && root_ && ShowAccessTab(root_, stop.key)) {
    const std::vector<Stop> after = Stops();
    if (const int again = IndexOf(after, focused_); again >= 0) ring_ = after[size_t(again)].ring;
    RedrawRing();
  }
  onTable_ = stop.role == AccessRole::Table;
  shown_ = true;
  if (onTable_) {
    // The ring goes round the table's current cell, shown.
    ShowCell();
    return;
  }
  if (moved) RedrawRing();
}

bool GraphKeyboard::Arrive(const std::vector<Stop>& stops, bool ring, bool anyStop) {
  if (focused_.owner != 0) {
    arriving_ = false;
    return true;
  }
  const int at = ContentStop(stops, anyStop);
  if (at < 0) return false;
  arriving_ = false;
  const Stop& stop = stops[size_t(at)];
  if (ring) {
    Land(stop);
    return true;
  }
  // Told, not yet ringed: the ring shows with the next key.
  focused_ = stop.key;
  trace_ = AccessKey{};
  ring_ = stop.ring;
  onTable_ = stop.role == AccessRole::Table;
  shown_ = false;
  return true;
}

void GraphKeyboard::OnFocusIn(bool keyboard) {
  if (!root_) return;
  const std::vector<Stop> stops = Stops();
  if (const int at = IndexOf(stops, focused_); at >= 0) {
    // Back on the stop it stood on, where it is drawn now (nothing scrolls for it: a table's ring
    // follows its cell as the table scrolls); ringed again when the keyboard brought it.
    if (!onTable_) ring_ = stops[size_t(at)].ring;
    if (keyboard && !shown_) {
      shown_ = true;
      RedrawRing();
    }
    return;
  }
  focused_ = trace_ = AccessKey{};
  onTable_ = false;
  shown_ = false;
  arriving_ = !Arrive(stops, keyboard, false);
}

void GraphKeyboard::OnFocusOut() { arriving_ = false; }

bool GraphKeyboard::Move(bool forward) {
  const std::vector<Stop> stops = Stops();
  if (stops.empty()) return false;
  Land(stops[Step(stops.size(), IndexOf(stops, focused_), forward)]);
  return true;
}

bool GraphKeyboard::Press() {
  const std::vector<Stop> stops = Stops();
  const int at = IndexOf(stops, focused_);
  if (at < 0 || !root_) return false;
  const Stop& stop = stops[size_t(at)];
  shown_ = true;
  if (stop.hit.IsEmpty()) return true;  // the plot: nothing to click
  ClickAt(stop.hit);
  return true;
}

bool GraphKeyboard::Fold(bool open) {
  const std::vector<Stop> stops = Stops();
  const int at = IndexOf(stops, focused_);
  if (at < 0 || !root_) return false;
  const Stop& stop = stops[size_t(at)];
  if (!(stop.role == AccessRole::CheckBox && !stop.fold.IsEmpty())) return false;
  shown_ = true;
  // Taken whether or not it changes anything: the key folds the heading, nothing else.
  if (((stop.state & kAccessExpanded) != 0) != open) ClickAt(stop.fold);
  return true;
}

void GraphKeyboard::ClickAt(const Rect& hit) {
  PressAt(hit);
  // What the click changed may have moved the stop (a legend that folds, a tab row that scrolls).
  const std::vector<Stop> after = Stops();
  if (const int again = IndexOf(after, focused_); again >= 0) ring_ = after[size_t(again)].ring;
  RedrawRing();
}

bool GraphKeyboard::StepPage(int delta) {
  std::vector<Stop> tabs;
  for (const Stop& s : Stops())
    if (s.role == AccessRole::PageTab) tabs.push_back(s);
  if (tabs.size() < 2) return !tabs.empty();
  const int n = int(tabs.size());
  int current = 0;
  for (int i = 0; i < n; ++i)
    if (tabs[size_t(i)].state & kAccessSelected) current = i;
  const Stop& next = tabs[size_t(((current + delta) % n + n) % n)];
  const bool onTabs = IndexOf(tabs, focused_) >= 0;
  const AccessKey keep = focused_;
  const bool wasShown = shown_, wasOnTable = onTable_;
  const AccessKey keepTrace = trace_;
  focused_ = next.key;
  onTable_ = false;
  if (!Press()) return false;
  // Elsewhere than on the tab row the focus stays where it was when it is still shown. Where it
  // went with the page (a list's table), it goes to the new page's content as when the view
  // takes the keyboard: left on nothing, a reader would hear only the bare view.
  if (!onTabs && IndexOf(Stops(), keep) < 0) {
    focused_ = trace_ = AccessKey{};
    onTable_ = false;
    shown_ = false;
    arriving_ = !Arrive(Stops(), wasShown, false);
    if (!wasShown) RedrawRing();
    return true;
  }
  if (!onTabs) {
    focused_ = keep;
    trace_ = keepTrace;
    onTable_ = wasOnTable && focused_.owner != 0;
    shown_ = wasShown && focused_.owner != 0;
    if (shown_ && onTable_) {
      ShowCell();
      return true;
    }
    if (shown_) {
      const std::vector<Stop> stops = Stops();
      ring_ = stops[size_t(IndexOf(stops, focused_))].ring;
    }
    RedrawRing();
  }
  return true;
}

bool GraphKeyboard::StepTrace(int delta) {
  if (!root_ || focused_.owner == 0 || onTable_) return false;
  AccessNode tree;
  DescribeAccessRoot(root_, &tree);
  const AccessNode* plot = FindAccessNode(tree, focused_);
  if (!plot || plot->role != AccessRole::Graphic) return false;
  // The traces are the plot's children that take the focus (its marks only show).
  std::vector<AccessKey> traces;
  for (const AccessNode& c : plot->children)
    if (c.state & kAccessFocusable) traces.push_back(c.key);
  if (traces.empty()) return false;
  int at = -1;
  for (size_t i = 0; i < traces.size(); ++i)
    if (traces[i] == trace_) at = int(i);
  // Held at the last trace; before the first, the plot itself.
  at = std::min(at + delta, int(traces.size()) - 1);
  const AccessKey was = trace_;
  trace_ = at < 0 ? AccessKey{} : traces[size_t(at)];
  // The legend's mark moves to the entry of the trace reached, drawn anew with the ring.
  if (!shown_ || !(was == trace_)) {
    shown_ = true;
    RedrawRing();
  }
  return true;
}

bool GraphKeyboard::StepEntry(int delta) {
  if (!root_ || focused_.owner == 0 || onTable_) return false;
  AccessNode tree;
  DescribeAccessRoot(root_, &tree);
  const AccessNode* list = ListHolding(tree, focused_);
  if (!list) return false;
  // The list's entries the walk stops at, in its order: an item folded or scrolled out of view
  // is passed by, as Tab passes it.
  std::vector<Stop> entries;
  for (const Stop& stop : WalkStopsIn(tree))
    if (ListHolding(tree, stop.key) == list) entries.push_back(stop);
  const int at = IndexOf(entries, focused_);
  if (at < 0) return false;
  const int to = at + delta;
  if (to >= 0 && to < static_cast<int>(entries.size()))
    Land(entries[size_t(to)]);
  else if (!shown_) {
    // Held at either end, the key taken; the ring shows again where a click had hidden it.
    shown_ = true;
    RedrawRing();
  }
  return true;
}

bool GraphKeyboard::OnKeyDown(uint32_t vk, bool shift) {
  const bool control = CurrentDesktop().IsKeyDown(kVkControl);
  TakeClick();
  if (arriving_) Arrive(Stops(), false, true);
  switch (vk) {
    case kVkTab:
      // Ctrl+Tab belongs to the frame (the next window).
      return !control && Move(!shift);
    case kVkPrior:
    case kVkNext:
      if (control) return StepPage(vk == kVkNext ? 1 : -1);
      break;
    default:
      break;
  }
  if (onTable_ && focused_.owner != 0 && TableKey(vk, shift, control)) return true;
  switch (vk) {
    case kVkSpace:
    case kVkReturn:
      return !control && Press();
    case kVkAdd:
    case kVkSubtract:
      return !control && Fold(vk == kVkAdd);
    case kVkUp:
    case kVkDown:
      return !control && (StepTrace(vk == kVkDown ? 1 : -1) || StepEntry(vk == kVkDown ? 1 : -1));
    case kVkLeft:
    case kVkRight: {
      if (control) return false;
      if (Fold(vk == kVkRight)) return true;
      const std::vector<Stop> stops = Stops();
      const int at = IndexOf(stops, focused_);
      if (at < 0 || stops[size_t(at)].role != AccessRole::PageTab) return false;
      return StepPage(vk == kVkRight ? 1 : -1);
    }
    default:
      return false;
  }
}

void GraphKeyboard::OnMousePress(int32_t x, int32_t y) {
  if (Pressing()) return;
  // The stop under the click is found with the next key: describing the view on every press
  // would read the traces' values at the cursors each time.
  click_ = Point{x, y};
  clicked_ = true;
  if (RingShown()) {
    shown_ = false;
    RedrawRing();
  }
}

void GraphKeyboard::TakeClick() {
  if (!clicked_ || !root_) return;
  AccessNode tree;
  DescribeAccessRoot(root_, &tree);
  TakeClick(tree);
}

void GraphKeyboard::TakeClick(const AccessNode& tree) {
  if (!clicked_) return;
  clicked_ = false;
  for (const Stop& stop : WalkStopsIn(tree))
    if (Holds(stop.ring, click_.x, click_.y)) {
      focused_ = stop.key;
      trace_ = AccessKey{};
      ring_ = stop.ring;
      onTable_ = stop.role == AccessRole::Table;
      if (!onTable_) return;
      // The cell clicked becomes the current one.
      const AccessNode* table = FindAccessNode(tree, stop.key);
      if (!table) return;
      table_.TakePoint(*table, click_);
      table_.Ring(*table);
      return;
    }
}

GraphKeyboard::RingStamp GraphKeyboard::StampNow() const {
  RingStamp now{focused_, trace_, {}, {}};
  if (root_) root_->GetAbsoluteRect(&now.root);
  if (auto* owner = reinterpret_cast<CGPrimitive*>(focused_.owner)) owner->GetAbsoluteRect(&now.owner);
  return now;
}

void GraphKeyboard::FollowLayout() {
  const RingStamp now = StampNow();
  if (now == stamp_ || !root_) return;
  stamp_ = now;
  AccessNode tree;
  DescribeAccessRoot(root_, &tree);
  if (onTable_) {
    if (const AccessNode* table = FindAccessNode(tree, focused_)) table_.Ring(*table);
    return;
  }
  const std::vector<Stop> stops = WalkStopsIn(tree);
  if (const int at = IndexOf(stops, focused_); at >= 0) ring_ = stops[size_t(at)].ring;
}

void GraphKeyboard::DrawFocus(DeviceContext* dc) {
  if (!dc || !RingShown() || !root_) return;
  FollowLayout();
  Rect bounds;
  root_->GetAbsoluteRect(&bounds);
  KeptClip keep(dc);
  dc->SelectClipRect(&bounds);
  const Rect r = IntersectRects(onTable_ ? table_.RingNow() : ring_, bounds);
  // Inside the stop, clear of the plot's frame and of a tab's bevel.
  if (!r.IsEmpty()) DrawFocusRing(dc, Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
}

void GraphKeyboard::Forget(CGPrimitive* gadget) {
  if (trace_.owner == reinterpret_cast<uintptr_t>(gadget)) trace_ = AccessKey{};
  if (focused_.owner == reinterpret_cast<uintptr_t>(gadget)) {
    focused_ = trace_ = AccessKey{};
    shown_ = false;
    onTable_ = false;
  }
  table_.Forget(gadget);
}

}  // namespace vt
