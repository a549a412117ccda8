// The tree view: tree links, expand states, placement and the default node look and input.
#include "trend/CGTreeManager.h"

#include <algorithm>
#include <cassert>

#include "gadget/CGScrollBar.h"
#include "gadget/GDraw.h"
#include "platform/gui/DeviceContext.h"

// OnLButtonDown sets this on each press and OnLButtonUp reads it, so a click counts only when the
// press and the release fall in the same zone of the node.
vt::Point g_treePressPoint;

namespace {
// The colour of the connector lines that DrawTreeLines draws.
constexpr vt::ColorRef kTreeLineColour = 0x02BEBEBE;
}

// ---- node ----

CGTreeNode::CGTreeNode(CGCore* screen, int left, int top, int id, int style, int width, int height)
    : CGPrimitive(screen, left, top, id, style, width, height), m_prevSibling(this), m_nextSibling(this) {}

CGTreeNode::~CGTreeNode() {
  // Deleted with its screen in gadget order: no tree neighbour may keep pointing here.
  for (CGTreeNode* c = m_firstChild; c;) {
    // The next child is fetched before its parent is cleared, because NextTreeSibling returns null
    // for a node with no tree parent and the walk would stop after the first child.
    CGTreeNode* next = c->NextTreeSibling();
    c->m_treeParent = nullptr;
    c = next;
  }
  m_firstChild = nullptr;
  // Takes this node out of its own parent's sibling ring, so the parent's first-child link never
  // points at a deleted node.
  Unlink();
  if (CGTreeScreen* s = Screen()) {
    if (s->m_root == this) s->m_root = nullptr;
    if (s->m_selected == this) s->m_selected = nullptr;
  }
}

// Siblings form a circular doubly linked ring, and a lone node points to itself both ways. If this
// node is its parent's first child, that role passes to the next sibling, or to null when it was
// the only one. For example, in the ring A-B-C with first A, unlinking A leaves the ring B-C with
// first B.
void CGTreeNode::Unlink() {
  assert(m_prevSibling->m_nextSibling == this && m_nextSibling->m_prevSibling == this);
  if (m_treeParent && m_treeParent->m_firstChild == this)
    m_treeParent->m_firstChild = m_nextSibling != this ? m_nextSibling : nullptr;
  m_prevSibling->m_nextSibling = m_nextSibling;
  m_nextSibling->m_prevSibling = m_prevSibling;
  m_prevSibling = m_nextSibling = this;
  m_treeParent = nullptr;
}

// Each child's Release unlinks it, which moves m_firstChild on to the next child or to null, so
// the loop ends once the ring is empty.
void CGTreeNode::ReleaseChildren() {
  while (m_firstChild) m_firstChild->Release();
}

// The subtree is released depth first, and the screen's root and selection are cleared before the
// unlink, so neither is left pointing at a released node.
void CGTreeNode::Release() {
  ReleaseChildren();
  if (CGTreeScreen* s = Screen()) {
    if (s->m_root == this) s->m_root = nullptr;
    if (s->m_selected == this) s->m_selected = nullptr;
  }
  Unlink();
  m_expanded = 0;
  CGPrimitive::Release();
}

// The child must be detached, with no parent and a ring of one. It is appended at the end of the
// ring, between the last child (first->prev) and the first. For example, with the ring A,B and
// first A, adding C gives last=B, C.prev=B, C.next=A, B.next=C and A.prev=C, so the order is
// A,B,C.
void CGTreeNode::AddTreeChild(CGTreeNode* child) {
  assert(child->m_treeParent == nullptr && child->m_nextSibling == child);
  child->m_treeParent = this;
  if (!m_firstChild) {
    m_firstChild = child;
    return;
  }
  CGTreeNode* last = m_firstChild->m_prevSibling;
  child->m_prevSibling = last;
  child->m_nextSibling = m_firstChild;
  last->m_nextSibling = child;
  m_firstChild->m_prevSibling = child;
}

// The ring wraps around, so arriving back at the parent's first child means the end. A node
// without a parent yields null even when its ring still holds other nodes.
CGTreeNode* CGTreeNode::NextTreeSibling() const {
  if (m_nextSibling == this) return nullptr;
  if (m_treeParent && m_nextSibling == m_treeParent->m_firstChild) return nullptr;
  return m_treeParent ? m_nextSibling : nullptr;
}

// The first child has no previous sibling, even though its ring link points to the last child.
CGTreeNode* CGTreeNode::PrevTreeSibling() const {
  if (!m_treeParent || m_treeParent->m_firstChild == this) return nullptr;
  return m_prevSibling;
}

// Counts ancestors, so the root is at depth 0.
int CGTreeNode::TreeDepth() const {
  int d = 0;
  for (CGTreeNode* p = m_treeParent; p; p = p->m_treeParent) ++d;
  return d;
}

int CGTreeNode::CountTreeChildren() const {
  int n = 0;
  for (CGTreeNode* c = m_firstChild; c; c = c->NextTreeSibling()) ++n;
  return n;
}

// An index past the end or a negative index leaves i nonzero and returns null.
CGTreeNode* CGTreeNode::TreeChildAt(int i) const {
  CGTreeNode* c = m_firstChild;
  for (; c && i > 0; --i) c = c->NextTreeSibling();
  return i == 0 ? c : nullptr;
}

// Counts the siblings before this one, which takes time linear in the index.
int CGTreeNode::TreeIndex() const {
  int i = 0;
  for (const CGTreeNode* p = PrevTreeSibling(); p; p = p->PrevTreeSibling()) ++i;
  return i;
}

CGTreeScreen* CGTreeNode::Screen() const {
  CGCore* p = GetParent();
  return IsKindOfClass(p, GCLASS(CGTreeScreen)) ? static_cast<CGTreeScreen*>(p) : nullptr;
}

CGTreeNode* CGTreeNode::PrevShownSibling() const {
  CGTreeNode* p = PrevTreeSibling();
  while (p && !p->IsShown()) p = p->PrevTreeSibling();
  return p;
}

CGTreeNode* CGTreeNode::NextShownSibling() const {
  CGTreeNode* n = NextTreeSibling();
  while (n && !n->IsShown()) n = n->NextTreeSibling();
  return n;
}

// An expanded node answers 2 even when it has no children. A collapsed node answers 1 only with
// children, inside a screen, and above the depth limit, where a negative limit means no limit.
// With m_maxDepth 2, nodes at depth 0 and 1 can answer 1, and a node at depth 2 answers 0.
int CGTreeNode::GetExpandState() const {
  if (m_expanded) return 2;
  if (!m_firstChild) return 0;
  const CGTreeScreen* s = Screen();
  if (!s) return 0;  // outside a screen there is no depth limit to ask, so nothing expands
  return s->m_maxDepth < 0 || TreeDepth() < s->m_maxDepth ? 1 : 0;
}

// State 0 is refused. An expanded node (state 2) can always collapse.
bool CGTreeNode::ToggleExpand() {
  if (GetExpandState() == 0) return false;
  m_expanded = m_expanded ? 0 : 1;
  return true;
}

// A node answers 0 when its parent is collapsed (state 1) or the parent itself answers 0. The
// recursion up the chain means one collapsed ancestor hides the whole branch beneath it.
int CGTreeNode::GetStyle() const {
  if (m_style == 0 || !m_treeParent) return m_style;
  if (m_treeParent->GetExpandState() == 1 || m_treeParent->GetStyle() == 0) return 0;
  return m_style;
}

void CGTreeNode::Paint(vt::DeviceContext* dc) {
  if (GetStyle() & GSTYLE_VISIBLE) CGPrimitive::Paint(dc);
}

// Every bit of the mask must be present in the effective style, so a hidden node fails any nonzero
// mask.
bool CGTreeNode::HitTest(int x, int y, int mask) const {
  return m_rect.Contains(vt::Point{x, y}) && (GetStyle() & mask) == mask;
}

// Recursively joins in the subtrees of the shown children, all in the shared screen coordinates,
// because every node is a gadget child of the same screen.
vt::Rect CGTreeNode::GetSubtreeRect() const {
  vt::Rect r = m_rect;
  if (!m_expanded) return r;
  for (CGTreeNode* c = m_firstChild; c; c = c->NextTreeSibling()) {
    if (!c->IsShown()) continue;
    const vt::Rect s = c->GetSubtreeRect();
    r = vt::Rect{std::min(r.left, s.left), std::min(r.top, s.top), std::max(r.right, s.right),
                 std::max(r.bottom, s.bottom)};
  }
  return r;
}

// The root sits at (8,3). A node with a shown previous sibling goes under that sibling's whole
// subtree, left-aligned, with SiblingGap between. A first shown child is indented 20 right and
// placed 3 below its parent: a parent at (8,3) of height 16 gives (28,22). The width adds 17 for
// the expand box, matching where Draw puts the label.
void CGTreeNode::Layout() {
  if (!m_treeParent) {
    MoveTo(8, 3);
  } else if (CGTreeNode* prev = PrevShownSibling()) {
    const vt::Rect r = prev->GetSubtreeRect();
    MoveTo(r.left, r.bottom + SiblingGap());
  } else {
    MoveTo(m_treeParent->Rect().left + 20, m_treeParent->Rect().bottom + 3);
  }
  const vt::Size label = GetLabelSize();
  SetSize(label.cx + 17, label.cy);
}

// Preorder, so each previous sibling's subtree is already placed when GetSubtreeRect measures it.
// A hidden node is skipped together with its subtree.
void CGTreeNode::LayoutTree() {
  if (!IsShown()) return;
  Layout();
  for (CGTreeNode* c = m_firstChild; c; c = c->NextTreeSibling()) c->LayoutTree();
}

bool CGTreeNode::GetVisibleRect(vt::Rect* out) const {
  // The left edge reaches back to the screen's left so the connector lines stay visible.
  vt::Rect r = m_rect;
  // The left edge is pulled to 0 when it lies to the right of it.
  if (r.left > 0) r.left = 0;
  vt::Rect abs;
  GetAbsoluteRect(&abs);
  // The offset from parent-relative to absolute coordinates, applied to the widened rectangle.
  const int dx = abs.left - m_rect.left, dy = abs.top - m_rect.top;
  vt::Rect widened = vt::OffsetRect(r, dx, dy);
  // Clipped to the parent's visible area, so the widened rectangle never reaches past what the
  // screen shows.
  if (const CGPrimitive* p = ParentPrimitive()) {
    vt::Rect pv;
    p->GetVisibleRect(&pv);
    widened = vt::IntersectRects(widened, pv);
  }
  *out = widened;
  return !out->IsEmpty();
}

// The default look is an empty label 16 pixels high that draws nothing.
vt::Size CGTreeNode::GetLabelSize() { return vt::Size{0, 16}; }

void CGTreeNode::DrawLabel(vt::DeviceContext*, int, int, bool) {}

// A 9 by 9 bevelled box with a minus sign. State 1 adds the vertical stroke, which turns it into a
// plus.
void CGTreeNode::DrawExpandBox(vt::DeviceContext* dc, int x, int y) {
  const int state = GetExpandState();
  if (state == 0) return;
  DrawBevelLines(dc, 1, 0x02FFFFFF, 0x02FFFFFF, x, y, x + 9, y + 9);
  DrawLine(dc, 1, 0x02FFFFFF, x + 2, y + 4, x + 7, y + 4);
  if (state == 1) DrawLine(dc, 1, 0x02FFFFFF, x + 4, y + 2, x + 4, y + 7);
}

// (x,y) is the middle of the expand box. The stub to x+12 starts past the box when one is drawn. A
// line goes down when a shown sibling follows. A line goes up when something lies above: a
// previous sibling, a grandparent, or a parent shown as root. Each ancestor sits a further 20
// pixels left, matching the indent in Layout, and draws a full-height line when a shown sibling of
// its own follows.
void CGTreeNode::DrawTreeLines(vt::DeviceContext* dc, int x, int y) {
  const int h = m_rect.Height();
  const bool box = GetExpandState() != 0;
  DrawLine(dc, 1, kTreeLineColour, box ? x + 4 : x, y, x + 12, y);
  if (NextShownSibling()) DrawLine(dc, 1, kTreeLineColour, x, box ? y + 4 : y, x, y + h + 1);
  const CGTreeScreen* s = Screen();
  if (PrevShownSibling() || (m_treeParent && m_treeParent->m_treeParent) ||
      (m_treeParent && s && s->m_showRoot))
    DrawLine(dc, 1, kTreeLineColour, x, box ? y - 4 : y, x, y - h / 2 - 4);
  int ax = x;
  for (CGTreeNode* a = m_treeParent; a; a = a->m_treeParent) {
    ax -= 20;
    if (a->NextShownSibling()) DrawLine(dc, 1, kTreeLineColour, ax, y - h / 2 - 4, ax, y + h / 2 + 1);
  }
}

// The box and the lines are centred vertically, and the label starts 17 pixels in, as Layout sized
// it.
void CGTreeNode::Draw(vt::DeviceContext* dc) {
  vt::Rect a;
  GetAbsoluteRect(&a);
  const int h = a.Height();
  DrawExpandBox(dc, a.left, a.top + h / 2 - 4);
  const CGTreeScreen* s = Screen();
  DrawLabel(dc, a.left + 17, a.top, s && s->m_selected == this);
  if (s && s->m_drawLines) {
    vt::Rect v;
    GetVisibleRect(&v);
    // The clip comes from GetVisibleRect, which reaches back to the screen's left edge, so the
    // ancestor lines to the left of the node are not cut off.
    dc->SelectClipRect(&v);
    DrawTreeLines(dc, a.left + 4, a.top + h / 2);
  }
}

void CGTreeNode::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  g_treePressPoint = vt::Point{x, y};
  CGPrimitive::OnLButtonDown(flags, x, y);
}

void CGTreeNode::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  const vt::Point p = g_treePressPoint, q{x, y};
  const vt::Rect box{m_rect.left, m_rect.top, m_rect.left + 9, m_rect.bottom};
  const vt::Rect label{m_rect.left + 17, m_rect.top, m_rect.right, m_rect.bottom};
  CGTreeScreen* s = Screen();
  // The box covers the first 9 pixels and the label starts at 17, so a click in the gap does
  // nothing. The expand toggle is tried first, and a selection event fires only when the selection
  // changes.
  if (box.Contains(p) && box.Contains(q) && ToggleExpand()) {
    if (s) s->NotifyExpandChanged();
  } else if (label.Contains(p) && label.Contains(q) && s && s->m_selected != this) {
    s->m_selected = this;
    s->NotifySelectionChanged();
  }
  CGPrimitive::OnLButtonUp(flags, x, y);
}

void CGTreeNode::OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) {
  const vt::Rect label{m_rect.left + 17, m_rect.top, m_rect.right, m_rect.bottom};
  // NotifyOpen sets the selection without NotifySelectionChanged, so no change event fires for a
  // double click.
  if (CGTreeScreen* s = Screen(); s && label.Contains(vt::Point{x, y})) s->NotifyOpen(this);
  CGPrimitive::OnLButtonDblClk(flags, x, y);
}

// ---- screen ----

CGTreeScreen::CGTreeScreen(CGCore* manager, int id, int style) : CGScroll(manager, id, style) {}

// Null when the parent is not a tree manager, and the notifications then fire only on the screen.
CGTreeManager* CGTreeScreen::Manager() const {
  CGCore* p = GetParent();
  return IsKindOfClass(p, GCLASS(CGTreeManager)) ? static_cast<CGTreeManager*>(p) : nullptr;
}

// The content size is the root's subtree plus a 2-pixel margin, so it is valid only after the
// nodes have been laid out.
void CGTreeScreen::Layout() {
  if (!m_root) {
    m_contentWidth = 0;
    m_contentHeight = 0;
    return;
  }
  const vt::Rect r = m_root->GetSubtreeRect();
  m_contentWidth = r.right + 2;
  m_contentHeight = r.bottom + 2;
}

void CGTreeScreen::LayoutTree() {
  if (!(GetStyle() & GSTYLE_VISIBLE)) return;
  if (m_root) {
    if (m_showRoot) {
      m_root->LayoutTree();
    } else {
      // A hidden root is given a fixed rectangle that first children measure their indent from.
      // The root itself is not laid out, and its shown children are laid out directly.
      m_root->SetBounds(-18, -1, 0, 0);
      for (CGTreeNode* c = m_root->FirstTreeChild(); c; c = c->NextTreeSibling())
        if (c->IsShown()) c->LayoutTree();
    }
  }
  Layout();
}

void CGTreeScreen::NotifySelectionChanged() {
  // The event fires on both the screen and the manager, so listeners on either hear it.
  Update();
  FireEvent(GEVENT_CHANGED);
  if (CGTreeManager* m = Manager()) m->FireEvent(GEVENT_CHANGED);
}

void CGTreeScreen::NotifyExpandChanged() {
  if (CGTreeManager* m = Manager()) {
    // Any expand change can move every node below it, so the whole tree is laid out again before
    // the redraw.
    m->LayoutTree();
    m->Update();
  }
}

void CGTreeScreen::NotifyOpen(CGTreeNode* node) {
  m_selected = node;
  FireEvent(GEVENT_ITEM_CHOSEN);
  if (CGTreeManager* m = Manager()) m->FireEvent(GEVENT_ITEM_CHOSEN);
}

// ---- manager ----

void CGTreeManager::CreateParts() {
  // Each part goes through CheckAllocation with its own label.
  CheckAllocation("tree screen", CreateScreen());
  CheckAllocation("tree scroll bar", CreateVScrollBar());
  CheckAllocation("tree scroll bar", CreateHScrollBar());
}

CGTreeScreen* CGTreeManager::CreateScreen() {
  auto* s = new CGTreeScreen(this, 0, 3);
  // The screen is registered as the manager's body; TreeScreen later finds it through m_body.
  RegisterBody(s);
  return s;
}

CGScrollBar* CGTreeManager::CreateVScrollBar() {
  auto* b = new CGVScrollBar(this, 0, 0, 0, 3, m_barWidth, m_barWidth, 16);
  b->Build(1);
  return b;
}

CGScrollBar* CGTreeManager::CreateHScrollBar() {
  auto* b = new CGHScrollBar(this, 0, 0, 0, 3, m_barWidth, m_barWidth, 16);
  b->Build(2);
  return b;
}

CGTreeScreen* CGTreeManager::TreeScreen() const {
  // Null when the body is not a tree screen.
  return IsKindOfClass(m_body, GCLASS(CGTreeScreen)) ? static_cast<CGTreeScreen*>(m_body) : nullptr;
}
