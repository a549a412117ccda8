// The primitive gadget's base behaviour (see CGPrimitive.h).
#include "gadget/CGPrimitive.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gadget/CGRoot.h"
#include "gadget/GPools.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/StringTable.h"

// Nonzero only while the repeat timer runs, and then it holds the id passed to SetTimer
// (vt::GTIMER_REPEAT). StartRepeatTimer refuses to start a second timer while it is set, so at
// most one repeat timer runs across all gadgets.
uint32_t g_repeatTimer = 0;
int g_blink = 1;
int g_tickCount = 0;
// Read through GetPrintScale; ResetGadgetGlobals puts it back to 1.
int g_printScale = 1;
// The area that EraseDragFeedback restores from the back buffer, in the coordinates shared by the
// window and the back buffer; empty means there is nothing to erase.
vt::Rect g_dragFeedbackRect;

namespace {
// The repeat timer runs on one host for one gadget; both are kept so that it can be killed
// where it runs, also when the gadget or its host goes first.
vt::HostWindow* g_repeatHost = nullptr;
// The gadget that started the running timer. The destructor and Release compare against it, so
// only the owner's teardown kills the timer.
CGPrimitive* g_repeatOwner = nullptr;
}  // namespace

int GetPrintScale() { return g_printScale; }

// Kills the timer first, while its host is still recorded, so that KillTimer goes to the host it
// was set on. Then it restores the same starting values the definitions above give.
void ResetGadgetGlobals() {
  CGPrimitive::KillRepeatTimer();
  g_blink = 1;
  g_tickCount = 0;
  g_printScale = 1;
  g_dragFeedbackRect = vt::Rect{};
}

// Kills the timer only when it runs on the given host; a timer on another host keeps running.
void ForgetRepeatTimerHost(vt::HostWindow* host) {
  if (g_repeatTimer && g_repeatHost == host) CGPrimitive::KillRepeatTimer();
}

// The width and height are turned into a right and bottom edge. For example left 10, top 20, width
// 30 and height 40 give {10, 20, 40, 60}. Setting m_primitive lets IsPrimitive accept this node,
// which every walk over children relies on.
CGPrimitive::CGPrimitive(CGCore* parent, int left, int top, int id, int style, int width, int height)
    : CGCore(id, parent), m_style(style), m_rect{left, top, left + width, top + height} {
  m_primitive = true;
}

// The order matters: the timer goes first, then the parent's capture and hover pointers and the
// root's hold on this gadget, then the callbacks.
CGPrimitive::~CGPrimitive() {
  if (g_repeatOwner == this) KillRepeatTimer();
  ForgetInParent();
  RemoveEventCallbacks();
  // What is left of the node from here is a plain node, as its class records say from here on.
  m_primitive = false;
}

const SGClassInfo* CGPrimitive::GetClassInfo() const { return GCLASS(CGPrimitive); }

// Null when there is no parent or the parent is not a primitive, which is where every upward walk
// in this class stops.
CGPrimitive* CGPrimitive::ParentPrimitive() const {
  CGCore* p = GetParent();
  return IsPrimitive(p) ? static_cast<CGPrimitive*>(p) : nullptr;
}

// Clears all three of the parent's pointers to this gadget. The root is skipped when this gadget
// is the root itself.
void CGPrimitive::ForgetInParent() {
  if (CGPrimitive* p = ParentPrimitive()) {
    if (p->m_captured == this) p->m_captured = nullptr;
    if (p->m_captured2 == this) p->m_captured2 = nullptr;
    if (p->m_hover == this) p->m_hover = nullptr;
  }
  // An editor still open over this gadget, or its queued end, must not call it afterwards.
  if (CGRoot* root = GetRootGadget(); root && root != this) root->ForgetGadget(this);
}

// Clears the parent's left-button capture and hover before the base class unlinks the node.
void CGPrimitive::Detach() {
  if (CGPrimitive* p = ParentPrimitive()) {
    if (p->m_captured == this) p->m_captured = nullptr;
    if (p->m_hover == this) p->m_hover = nullptr;
  }
  CGCore::Detach();
}

// Kills the timer if this gadget owns it, tells the root, clears the parent's right-button capture
// and frees the callbacks before the base class releases the node.
void CGPrimitive::Release() {
  if (g_repeatOwner == this) KillRepeatTimer();
  if (CGRoot* root = GetRootGadget(); root && root != this) root->ForgetGadget(this);
  if (CGPrimitive* p = ParentPrimitive(); p && p->m_captured2 == this) p->m_captured2 = nullptr;
  RemoveEventCallbacks();
  CGCore::Release();
}

// An unchecked cast of whatever GetRoot returns; every caller here treats null as having no root.
CGRoot* CGPrimitive::GetRootGadget() const { return static_cast<CGRoot*>(GetRoot()); }

// Reaches direct primitive children only, from last to first; grandchildren keep their style
// unless SetStyle passes it on.
void CGPrimitive::SetChildrenStyle(int style) {
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->SetStyle(style);
}

vt::HostWindow* CGPrimitive::GetHostWindow() const {
  CGRoot* root = GetRootGadget();
  return root ? root->GetHost() : nullptr;
}

vt::DeviceContext* CGPrimitive::GetBackDC() const {
  CGRoot* root = GetRootGadget();
  return root ? root->GetBackDCPtr() : nullptr;
}

// Paints only into the root's back buffer; Flush or FlushRect must then copy the result to the
// window.
void CGPrimitive::Redraw() {
  if (vt::DeviceContext* back = GetBackDC()) Paint(back);
}

namespace {

// The largest rectangles that children cover, as many as a context leaves out of its fills.
class Covers {
 public:
  // Keeps at most kMaxCovered rectangles and skips empty ones. Once the list is full, a new
  // rectangle replaces the smallest one only if it is larger. For example, if the smallest held
  // area is 10x10 (100), a 20x6 rectangle (120) replaces it and a 5x5 one is dropped.
  void Add(const vt::Rect& r) {
    if (r.IsEmpty()) return;
    if (count_ < vt::DeviceContext::kMaxCovered) {
      rects_[count_++] = r;
      return;
    }
    vt::Rect* least = std::min_element(
        rects_, rects_ + count_, [](const vt::Rect& a, const vt::Rect& b) { return Area(a) < Area(b); });
    if (Area(r) > Area(*least)) *least = r;
  }
  const vt::Rect* Rects() const { return rects_; }
  int Count() const { return count_; }

 private:
  // The product is widened to 64 bits so that large rectangles cannot overflow int.
  static int64_t Area(const vt::Rect& r) { return int64_t(r.Width()) * r.Height(); }
  vt::Rect rects_[vt::DeviceContext::kMaxCovered];
  int count_ = 0;
};

}  // namespace

// The paint stops early for a hidden gadget, for one whose own style bit is clear, and for one cut
// away entirely by its ancestors. Its own Draw runs with its children's covered areas left out of
// fills, because the children paint over them next. Children are painted from last to first, so
// the first child ends up on top. That matches ChildFromPoint, which tests the first child first.
void CGPrimitive::Paint(vt::DeviceContext* dc) {
  vt::Rect visible;
  if (!(VisibleState(&visible) & GSTYLE_VISIBLE) || visible.IsEmpty()) return;
  dc->SelectClipRect(&visible);
  // Whatever was left out of fills around this paint is no concern of this gadget's tree (a
  // gadget painted from its parent's Draw would otherwise miss its own background).
  const vt::CoveredLater none(dc, nullptr, 0);
  Covers covers;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c)) covers.Add(static_cast<CGPrimitive*>(c)->CoveredArea());
  {
    const vt::CoveredLater beneath(dc, covers.Rects(), covers.Count());
    Draw(dc);
  }
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->Paint(dc);
}

// Runs this gadget's Draw with only the listed children's areas left out of fills; null entries
// are skipped. It sets no clip and paints no children.
void CGPrimitive::DrawBeneath(vt::DeviceContext* dc, std::initializer_list<const CGPrimitive*> children) {
  Covers covers;
  for (const CGPrimitive* c : children)
    if (c) covers.Add(c->CoveredArea());
  const vt::CoveredLater beneath(dc, covers.Rects(), covers.Count());
  Draw(dc);
}

// The whole absolute rectangle, whatever the clip, unless the colour is the no-colour value, which
// fills nothing.
vt::Rect CGPrimitive::FilledWith(vt::ColorRef colour) const {
  if (vt::IsNoColor(colour)) return {};
  vt::Rect r;
  GetAbsoluteRect(&r);
  return r;
}

// OpaqueRect cut to the visible rectangle; empty when the gadget is hidden, so hidden children
// never keep their parent's fills away.
vt::Rect CGPrimitive::CoveredArea() const {
  const vt::Rect opaque = OpaqueRect();
  if (opaque.IsEmpty()) return {};
  // What its paint shows: a gadget hidden, or outside its ancestors, paints nothing.
  vt::Rect visible;
  if (!(VisibleState(&visible) & GSTYLE_VISIBLE)) return {};
  return vt::IntersectRects(opaque, visible);
}

// The colour may come from an ancestor, since the base GetBackColor asks the parent.
void CGPrimitive::FillBackground(vt::DeviceContext* dc) {
  if (m_rect.IsEmpty()) return;
  vt::Rect r;
  GetAbsoluteRect(&r);
  dc->FillSolidRect(r, GetBackColor());
}

// Both contexts are clipped to the visible rectangle, so BlitRect's copy of the full absolute
// rectangle only reaches the part that is not cut away by ancestors.
void CGPrimitive::Flush() {
  CGRoot* root = GetRootGadget();
  if (!root) return;
  vt::DeviceContext* window = root->GetWindowDC();
  vt::DeviceContext* back = root->GetBackDCPtr();
  if (!window || !back) return;
  ClipToVisibleRect(window);
  ClipToVisibleRect(back);
  BlitRect(window, back);
}

// r is in absolute coordinates and is used at the same place in both contexts. Only the window
// context is clipped, and only to r.
void CGPrimitive::FlushRect(const vt::Rect& r) {
  CGRoot* root = GetRootGadget();
  if (!root) return;
  vt::DeviceContext* window = root->GetWindowDC();
  vt::DeviceContext* back = root->GetBackDCPtr();
  if (!window || !back || r.IsEmpty()) return;
  window->SelectClipRect(&r);
  window->BitBlt(r.left, r.top, r.Width(), r.Height(), *back, r.left, r.top, vt::RasterOp::SrcCopy);
}

// Copies between the same coordinates on both sides, which relies on the back buffer and the
// window sharing one coordinate space.
void CGPrimitive::BlitRect(vt::DeviceContext* dst, vt::DeviceContext* src) {
  if (m_rect.IsEmpty() || !dst || !src) return;
  vt::Rect r;
  GetAbsoluteRect(&r);
  dst->BitBlt(r.left, r.top, r.Width(), r.Height(), *src, r.left, r.top, vt::RasterOp::SrcCopy);
}

void CGPrimitive::ClipToVisibleRect(vt::DeviceContext* dc) {
  vt::Rect r;
  GetVisibleRect(&r);
  dc->SelectClipRect(&r);
}

// Ignores the style that VisibleState returns; true just when the cut rectangle is not empty.
bool CGPrimitive::GetVisibleRect(vt::Rect* out) const {
  VisibleState(out);
  return !out->IsEmpty();
}

// The result is the AND of the style of every primitive level, so a flag survives only if all of
// them have it. If the chain is deeper than 64 levels, it falls back to intersecting the absolute
// rectangle of every ancestor and uses GetEffectiveStyle. The starting rectangle uses half the int
// range so that its width and height still fit in an int.
int CGPrimitive::VisibleState(vt::Rect* visible) const {
  // One walk up collects the primitive ancestors; one walk down computes each one's origin
  // and cuts the rectangle (the same results as GetAbsoluteRect and GetEffectiveStyle level by
  // level, without walking the chain again for every ancestor).
  const CGPrimitive* chain[64];
  int depth = 0;
  for (const CGPrimitive* p = this; p; p = p->ParentPrimitive()) {
    if (depth == 64) {
      vt::Rect r;
      GetAbsoluteRect(&r);
      for (CGPrimitive* a = ParentPrimitive(); a; a = a->ParentPrimitive()) {
        vt::Rect ar;
        a->GetAbsoluteRect(&ar);
        r = vt::IntersectRects(r, ar);
      }
      *visible = r;
      return GetEffectiveStyle();
    }
    chain[depth++] = p;
  }
  int style = ~0;
  vt::Point origin;
  vt::Rect r{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
  // Walks from the top gadget down. Example: a parent {0,0,100,100} with a child offset of (0,30)
  // moves the origin to (0,-30), so a child m_rect of {10,40,50,80} lands at {10,10,50,50}, and
  // its intersection with the parent is that same rectangle.
  for (int i = depth - 1; i >= 0; --i) {
    const CGPrimitive* p = chain[i];
    style &= p->m_style;
    r = vt::IntersectRects(r, vt::OffsetRect(p->m_rect, origin.x, origin.y));
    if (i > 0) {
      vt::Point offset;
      p->GetChildOffset(&offset);
      origin = vt::Point{origin.x - offset.x, origin.y - offset.y};
    }
  }
  *visible = r;
  return style;
}

// Leaves the redraw, and any copy to the window, to the root; without a root nothing happens.
void CGPrimitive::Update() {
  CGRoot* root = GetRootGadget();
  if (!root) return;
  root->RedrawPrimitive(this);
}

void CGPrimitive::ClipToRootRect(vt::DeviceContext* dc) {
  if (CGRoot* root = GetRootGadget()) root->ClipToVisibleRect(dc);
}

// Nothing happens without a back buffer, without a target context, or while no feedback rectangle
// is recorded.
void CGPrimitive::EraseDragFeedback(vt::DeviceContext* dc) {
  vt::DeviceContext* back = GetBackDC();
  const vt::Rect& r = g_dragFeedbackRect;
  if (!back || !dc || r.IsEmpty()) return;
  dc->BitBlt(r.left, r.top, r.Width(), r.Height(), *back, r.left, r.top, vt::RasterOp::SrcCopy);
}

// The default passes the question to the parent, so a tree where no gadget overrides it answers 0.
int CGPrimitive::CanDrop(void* data) {
  CGPrimitive* p = ParentPrimitive();
  return p ? p->CanDrop(data) : 0;
}

void CGPrimitive::Drop(void* data) {
  if (CGPrimitive* p = ParentPrimitive()) p->Drop(data);
}

// Finds the deepest gadget that accepts the data. It descends into the first visible child under
// the point, with the point turned into child coordinates, and uses this gadget only if nothing
// deeper accepts. Because the default CanDrop asks the parent, a child that does not override it
// answers as its parent does and can be returned itself; its default Drop then passes the data up.
CGPrimitive* CGPrimitive::FindDropTarget(void* data, int x, int y) {
  CGPrimitive* candidate = CanDrop(data) ? this : nullptr;
  if (CGPrimitive* p = ChildFromPoint(x, y, GSTYLE_VISIBLE)) {
    const vt::Point c = ToChild(x, y);
    if (CGPrimitive* found = p->FindDropTarget(data, c.x, c.y)) return found;
  }
  return candidate;
}

// Keeps the left edge and always reports success; widths are not checked.
int CGPrimitive::SetWidth(int w) {
  m_rect.right = m_rect.left + w;
  return 1;
}

int CGPrimitive::SetHeight(int h) {
  m_rect.bottom = m_rect.top + h;
  return 1;
}

// Keeps the size.
void CGPrimitive::MoveTo(int x, int y) { m_rect = vt::OffsetRect(m_rect, x - m_rect.left, y - m_rect.top); }

void CGPrimitive::SetSize(int w, int h) {
  m_rect.right = m_rect.left + w;
  m_rect.bottom = m_rect.top + h;
}

// The move must come first, because SetSize measures from the new left and top.
void CGPrimitive::SetBounds(int x, int y, int w, int h) {
  MoveTo(x, y);
  SetSize(w, h);
}

// The origin of this gadget's m_rect is its parent's origin minus the parent's child offset; a
// gadget with no primitive parent has origin (0,0). The walk is recursive and takes time
// proportional to the depth.
void CGPrimitive::GetOrigin(vt::Point* out) const {
  CGPrimitive* p = ParentPrimitive();
  if (!p) {
    *out = vt::Point{};
    return;
  }
  vt::Point po, off;
  p->GetOrigin(&po);
  p->GetChildOffset(&off);
  *out = vt::Point{po.x - off.x, po.y - off.y};
}

void CGPrimitive::GetAbsoluteRect(vt::Rect* out) const {
  vt::Point o;
  GetOrigin(&o);
  *out = vt::OffsetRect(m_rect, o.x, o.y);
}

// LayoutTree skips a whole subtree when a gadget's own visible bit is clear, so hidden children
// are not laid out.
void CGPrimitive::Layout() { FireEvent(GEVENT_LAYOUT); }

void CGPrimitive::LayoutTree() {
  if (!(m_style & GSTYLE_VISIBLE)) return;
  Layout();
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->LayoutTree();
}

// r must be in the same coordinates as m_rect. Every bit of mask must be set in the style; a mask
// of 0 tests only the position.
bool CGPrimitive::IsInsideRect(const vt::Rect* r, int mask) const {
  return m_rect.left >= r->left && m_rect.top >= r->top && m_rect.right <= r->right &&
         m_rect.bottom <= r->bottom && (m_style & mask) == mask;
}

bool CGPrimitive::HitTest(int x, int y, int mask) const {
  return m_rect.Contains(vt::Point{x, y}) && (m_style & mask) == mask;
}

// The point is turned into child coordinates once. The first child in list order that is hit wins.
CGPrimitive* CGPrimitive::ChildFromPoint(int x, int y, int mask) const {
  const vt::Point c = ToChild(x, y);
  for (CGCore* n = GetFirstChild(); n; n = NextChild(n))
    if (IsPrimitive(n) && static_cast<CGPrimitive*>(n)->HitTest(c.x, c.y, mask))
      return static_cast<CGPrimitive*>(n);
  return nullptr;
}

// Asks each ancestor in turn; 0 at the top of the primitive chain.
vt::ColorRef CGPrimitive::GetBackColor() const {
  CGPrimitive* p = ParentPrimitive();
  return p ? p->GetBackColor() : 0;
}

void CGPrimitive::SetTextFromResource(uint32_t id) { SetText(vt::LoadString(id)); }

// The style is compared in full against GSTYLE_ACTIVE, so every one of its bits must be set.
// Without an override, a gadget can take focus only through a child, so a leaf answers 0.
int CGPrimitive::CanFocus() {
  if ((m_style & GSTYLE_ACTIVE) != GSTYLE_ACTIVE) return 0;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c) && static_cast<CGPrimitive*>(c)->CanFocus()) return 1;
  return 0;
}

// Goes down into the first child that can take focus; 0 when none can. FocusLast does the same
// from the last child.
int CGPrimitive::FocusFirst() {
  if ((m_style & GSTYLE_ACTIVE) != GSTYLE_ACTIVE) return 0;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c) && static_cast<CGPrimitive*>(c)->CanFocus())
      return static_cast<CGPrimitive*>(c)->FocusFirst();
  return 0;
}

int CGPrimitive::FocusLast() {
  if ((m_style & GSTYLE_ACTIVE) != GSTYLE_ACTIVE) return 0;
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c))
    if (IsPrimitive(c) && static_cast<CGPrimitive*>(c)->CanFocus())
      return static_cast<CGPrimitive*>(c)->FocusLast();
  return 0;
}

// The loop ends only on a return, or on coming back round to this gadget. It therefore relies on
// GetNext wrapping from the last sibling to the first. Example with siblings A, B, C and focus on
// B: it tries C; on reaching A it first lets the parent move on; if the parent finds nothing it
// tries A, then stops at B with 0.
int CGPrimitive::FocusNext() {
  CGCore* parent = GetParent();
  if (!parent) return 0;
  CGPrimitive* pp = ParentPrimitive();
  for (CGCore* s = GetNext();; s = s->GetNext()) {
    // Past the last sibling the parent's next gadget comes first.
    if (s == parent->GetFirstChild() && pp)
      if (int r = pp->FocusNext()) return r;
    if (s == this) return 0;
    if (IsPrimitive(s) && static_cast<CGPrimitive*>(s)->CanFocus())
      return static_cast<CGPrimitive*>(s)->FocusFirst();
  }
  return 0;
}

// The check for the first child comes before the step back. So from the first child, or on
// wrapping to it, the parent's previous gadget is tried before GetPrev wraps to the last sibling.
int CGPrimitive::FocusPrevious() {
  CGCore* parent = GetParent();
  if (!parent) return 0;
  CGPrimitive* pp = ParentPrimitive();
  for (CGCore* s = this;;) {
    if (s == parent->GetFirstChild() && pp)
      if (int r = pp->FocusPrevious()) return r;
    s = s->GetPrev();
    if (s == this) return 0;
    if (IsPrimitive(s) && static_cast<CGPrimitive*>(s)->CanFocus())
      return static_cast<CGPrimitive*>(s)->FocusLast();
  }
}

namespace {
// The gadget that the running Tab walk landed on.
CGPrimitive* s_focusFound = nullptr;
}  // namespace

// Records the gadget as the walk's target and returns 1. The nonzero result then passes back up
// through FocusFirst and FocusNext.
int FocusField(CGPrimitive* gadget) {
  if (!gadget->CanFocus()) return 0;
  s_focusFound = gadget;
  return 1;
}

// Acts only on Tab and Shift-Tab closes. s_focusFound is cleared before the walk so that a gadget
// from an earlier walk cannot be picked up, and cleared again afterwards.
void CarryEditOn(CGPrimitive* gadget, int closeCode) {
  if (closeCode != kEditEndTab && closeCode != kEditEndShiftTab) return;
  // A root worked by keyboard walks every control, buttons included.
  if (CGRoot* root = gadget->GetRootGadget();
      root && root->GetKeyFocus() && root->GetKeyFocus()->CarryOn(gadget, closeCode == kEditEndTab))
    return;
  s_focusFound = nullptr;
  const int found = closeCode == kEditEndTab ? gadget->FocusNext() : gadget->FocusPrevious();
  CGPrimitive* next = found ? s_focusFound : nullptr;
  s_focusFound = nullptr;
  if (next) {
    next->Activate(1);
    next->BeginEdit();
  }
}

// The close code is not used. The edited look is put into the back buffer and copied to the window
// before the end event runs; the result tells whether any callback ran.
int CGPrimitive::EndEdit(int closeCode) {
  (void)closeCode;
  if (!GetRootGadget()) return 0;
  Redraw();
  Flush();
  return FireEvent(GEVENT_EDIT_END);
}

// The begin event fires before the editor opens. The editor covers the absolute rectangle, uses
// the font from GetFont(0) (or none), and uses the password editor when the style is masked; the
// margin is 0.
void CGPrimitive::BeginEdit() {
  FireEvent(GEVENT_EDIT_BEGIN);
  vt::Rect r;
  GetAbsoluteRect(&r);
  CGFont* font = GetFont(0);
  const vt::Font* f = font ? font->GetFont() : nullptr;
  std::string text;
  GetEditText(&text);
  if (m_style & GSTYLE_MASKED)
    EditWithPasswordEdit(r.left, r.top, r.right, r.bottom, f, text, 0);
  else
    EditWithTextEdit(r.left, r.top, r.right, r.bottom, f, text, 0);
}

// The first argument to OpenEditor tells a plain editor (false) from a password editor (true).
void CGPrimitive::EditWithTextEdit(int l, int t, int r, int b, const vt::Font* font, const std::string& text,
                                   int margin) {
  if (CGRoot* root = GetRootGadget()) root->OpenEditor(false, this, font, vt::Rect{l, t, r, b}, text, margin);
}

void CGPrimitive::EditWithPasswordEdit(int l, int t, int r, int b, const vt::Font* font,
                                       const std::string& text, int margin) {
  if (CGRoot* root = GetRootGadget()) root->OpenEditor(true, this, font, vt::Rect{l, t, r, b}, text, margin);
}

void CGPrimitive::EditWithCombo(int l, int t, int r, int b, int listHeight, const vt::Font* font,
                                int itemCount, const std::string* itemTexts, const int* keyTable,
                                int currentKey, int showList) {
  if (CGRoot* root = GetRootGadget())
    root->OpenCombo(this, vt::Rect{l, t, r, b}, listHeight, font, itemCount, itemTexts, keyTable, currentKey,
                    showList);
}

// Does nothing when this gadget is the root itself or has no root.
void CGPrimitive::CloseTextEditor(int closeCode) {
  if (CGRoot* root = GetRootGadget(); root && root != this) root->CloseTextEditor(closeCode);
}

// The help text is split at its first newline. "Save\nSaves the file" gives the status "Save", and
// the whole text when there is no newline.
void CGPrimitive::GetStatusText(std::string* out) const {
  out->clear();
  if (!m_helpText) return;
  *out = m_helpText->substr(0, m_helpText->find('\n'));
}

// Everything after the first newline, so "Save\nSaves the file" gives "Saves the file"; empty when
// there is no newline.
void CGPrimitive::GetTooltipText(std::string* out) const {
  out->clear();
  if (!m_helpText) return;
  const auto nl = m_helpText->find('\n');
  if (nl != std::string::npos) *out = m_helpText->substr(nl + 1);
}

// Keys are dropped by an inactive or childless gadget. A child holding the left-button capture
// gets them alone; otherwise every active child gets them, in list order.
void CGPrimitive::RouteKey(KeyHandler handler, uint32_t vk, uint32_t repeat, uint32_t flags) {
  if ((m_style & GSTYLE_ACTIVE) != GSTYLE_ACTIVE || !GetFirstChild()) return;
  if (m_captured) {
    (m_captured->*handler)(vk, repeat, flags);
    return;
  }
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c) && (static_cast<CGPrimitive*>(c)->m_style & GSTYLE_ACTIVE) == GSTYLE_ACTIVE)
      (static_cast<CGPrimitive*>(c)->*handler)(vk, repeat, flags);
}

void CGPrimitive::OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
  RouteKey(&CGPrimitive::OnKeyDown, vk, repeat, flags);
}

void CGPrimitive::OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags) {
  RouteKey(&CGPrimitive::OnKeyUp, vk, repeat, flags);
}

// The only place where mouse coordinates are turned into the child's coordinates.
void CGPrimitive::Forward(CGPrimitive* child, MouseHandler handler, uint32_t flags, int32_t x, int32_t y) {
  if (!child) return;
  const vt::Point c = ToChild(x, y);
  (child->*handler)(flags, c.x, c.y);
}

// The capture may be null. Moves and the button-up then go to the captured child until the up
// clears it.
void CGPrimitive::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  m_captured = ActiveChildFromPoint(x, y);
  Forward(m_captured, &CGPrimitive::OnLButtonDown, flags, x, y);
}

void CGPrimitive::OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) {
  m_captured = ActiveChildFromPoint(x, y);
  Forward(m_captured, &CGPrimitive::OnLButtonDblClk, flags, x, y);
}

void CGPrimitive::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  CGPrimitive* child = m_captured;
  m_captured = nullptr;  // before the child runs, so that a handler may capture anew
  Forward(child, &CGPrimitive::OnLButtonUp, flags, x, y);
}

// Moves reach only a child holding the left-button capture; hover tracking is done by
// OnMouseHover.
void CGPrimitive::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  Forward(m_captured, &CGPrimitive::OnMouseMove, flags, x, y);
}

// The right button keeps its own capture, so it does not disturb a left-button drag.
void CGPrimitive::OnRButtonDown(uint32_t flags, int32_t x, int32_t y) {
  m_captured2 = ActiveChildFromPoint(x, y);
  Forward(m_captured2, &CGPrimitive::OnRButtonDown, flags, x, y);
}

void CGPrimitive::OnRButtonDblClk(uint32_t flags, int32_t x, int32_t y) {
  m_captured2 = ActiveChildFromPoint(x, y);
  Forward(m_captured2, &CGPrimitive::OnRButtonDblClk, flags, x, y);
}

void CGPrimitive::OnRButtonUp(uint32_t flags, int32_t x, int32_t y) {
  // Cleared after the child ran (the left capture is cleared before).
  Forward(m_captured2, &CGPrimitive::OnRButtonUp, flags, x, y);
  m_captured2 = nullptr;
}

// Hit tests need only the visible bit. The old child gets its leave before the new child gets its
// enter, and all three calls use child coordinates.
void CGPrimitive::OnMouseHover(int32_t x, int32_t y) {
  if ((m_style & GSTYLE_ACTIVE) != GSTYLE_ACTIVE) return;
  CGPrimitive* p = ChildFromPoint(x, y, GSTYLE_VISIBLE);
  const vt::Point c = ToChild(x, y);
  if (p != m_hover) {
    if (m_hover) m_hover->OnMouseLeave(c.x, c.y);
    if (p) p->OnMouseEnter(c.x, c.y);
    m_hover = p;
  }
  if (p) p->OnMouseHover(c.x, c.y);
}

// Only the direct children are called, from last to first; the default OnUpdate passes the call on
// down.
void CGPrimitive::UpdateChildrenExcept(CGPrimitive* except, int hint, void* data) {
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c))
    if (c != except && IsPrimitive(c)) static_cast<CGPrimitive*>(c)->OnUpdate(hint, data);
}

void CGPrimitive::OnUpdate(int hint, void* data) {
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->OnUpdate(hint, data);
}

// The repeat timer follows only the left-button capture chain. Other timers go to every child
// whose own visible bit is set, and on through their subtrees.
void CGPrimitive::OnTimer(uint32_t id) {
  if (id == vt::GTIMER_REPEAT) {
    if (m_captured) m_captured->OnTimer(id);
    return;
  }
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c))
    if (IsPrimitive(c) && (static_cast<CGPrimitive*>(c)->m_style & GSTYLE_VISIBLE))
      static_cast<CGPrimitive*>(c)->OnTimer(id);
}

// Without help text or a root nothing is shown. The tooltip request names this gadget.
void CGPrimitive::ShowHelpText() {
  if (!m_helpText) return;
  CGRoot* root = GetRootGadget();
  if (!root) return;
  std::string status;
  GetStatusText(&status);
  root->ShowStatusText(status);
  root->RequestToolTip(this);
}

// The cursor is set only when it is not already the arrow.
void CGPrimitive::OnMouseEnter(int32_t x, int32_t y) {
  (void)x, (void)y;
  if (vt::HostWindow* host = GetHostWindow(); host && host->Cursor() != vt::kCursorArrow)
    host->SetCursor(vt::kCursorArrow);
  ShowHelpText();
}

// With help text, it puts back the status text loaded from string 57345 and withdraws the tooltip.
// m_hover is cleared before the child's leave runs, so the child can hover again later.
void CGPrimitive::OnMouseLeave(int32_t x, int32_t y) {
  if (m_helpText) {
    if (CGRoot* root = GetRootGadget()) {
      root->ShowStatusText(vt::LoadString(57345));
      root->RequestToolTip(nullptr);
    }
  }
  if (m_hover) {
    const vt::Point c = ToChild(x, y);
    CGPrimitive* h = m_hover;
    m_hover = nullptr;
    h->OnMouseLeave(c.x, c.y);
  }
}

// Passes the wheel to the nearest CGScrollManager ancestor, but not to this gadget itself, which
// would recurse. The cast treats the manager as a primitive. The result is always false.
bool CGPrimitive::OnMouseWheel(uint32_t flags, int32_t delta, int32_t x, int32_t y) {
  CGCore* manager = FindAncestorOfClass(GCLASS(CGScrollManager));
  if (manager && manager != this) static_cast<CGPrimitive*>(manager)->OnMouseWheel(flags, delta, x, y);
  return false;
}

// Cut to every ancestor's absolute print rectangle; the walk stops once the rectangle is empty.
bool CGPrimitive::GetVisiblePrintRect(vt::Rect* out) const {
  vt::Rect r;
  GetAbsolutePrintRect(&r);
  for (CGPrimitive* p = ParentPrimitive(); p; p = p->ParentPrimitive()) {
    vt::Rect pr;
    p->GetAbsolutePrintRect(&pr);
    r = vt::IntersectRects(r, pr);
    if (r.IsEmpty()) break;
  }
  *out = r;
  return !r.IsEmpty();
}

void CGPrimitive::GetAbsolutePrintRect(vt::Rect* out) const {
  vt::Point o;
  GetPrintOrigin(&o);
  *out = vt::OffsetRect(m_printRect, o.x, o.y);
}

// Built like GetOrigin, but from print rectangles and print child offsets.
void CGPrimitive::GetPrintOrigin(vt::Point* out) const {
  CGPrimitive* p = ParentPrimitive();
  if (!p) {
    *out = vt::Point{};
    return;
  }
  vt::Point po, off;
  p->GetPrintOrigin(&po);
  p->GetPrintChildOffset(&off);
  *out = vt::Point{po.x - off.x, po.y - off.y};
}

// ScalePrintRects on this gadget sets its children's print rectangles before the recursion reaches
// them, so this gadget's own print rectangle is left as it is. Hidden subtrees are skipped.
void CGPrimitive::ApplyPrintScale(int scale) {
  if (!(m_style & GSTYLE_VISIBLE)) return;
  ScalePrintRects(scale);
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->ApplyPrintScale(scale);
}

// The layout event fires first, so layout callbacks run before the rectangles are copied. Each
// visible child's m_rect is multiplied by scale: with scale 3, {10,20,40,60} becomes
// {30,60,120,180}.
void CGPrimitive::ScalePrintRects(int scale) {
  FireEvent(GEVENT_LAYOUT);
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    if (!IsPrimitive(c)) continue;
    auto* p = static_cast<CGPrimitive*>(c);
    if (!(p->m_style & GSTYLE_VISIBLE)) continue;
    const vt::Rect& r = p->m_rect;
    p->m_printRect = vt::Rect{r.left * scale, r.top * scale, r.right * scale, r.bottom * scale};
  }
}

void CGPrimitive::ClipToPrintRect(vt::DeviceContext* dc) {
  vt::Rect r;
  GetVisiblePrintRect(&r);
  dc->SelectClipRect(&r);
}

// Uses the effective style, so a hidden ancestor also stops printing. The kept clip is restored
// only after the children have printed, and children print from last to first, as in Paint.
void CGPrimitive::PrintTree(vt::DeviceContext* dc, int page) {
  if (!(GetEffectiveStyle() & GSTYLE_VISIBLE)) return;
  vt::Rect r;
  if (!GetVisiblePrintRect(&r)) return;
  // A gadget may clip itself and its children; what prints after them gets the clip back.
  const vt::KeptClip kept(dc);
  PrintSelf(dc, page);
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->PrintTree(dc, page);
}

void CGPrimitive::SetPrintSize(int w, int h) {
  m_printRect.right = m_printRect.left + w;
  m_printRect.bottom = m_printRect.top + h;
}

void CGPrimitive::MovePrintRect(int x, int y) {
  m_printRect = vt::OffsetRect(m_printRect, x - m_printRect.left, y - m_printRect.top);
}

// Changes only the sizes of visible children; their print positions stay.
void CGPrimitive::ScaleChildrenPrintSize(int scale) {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    if (!IsPrimitive(c)) continue;
    auto* p = static_cast<CGPrimitive*>(c);
    if (p->m_style & GSTYLE_VISIBLE) p->SetPrintSize(scale * p->m_rect.Width(), scale * p->m_rect.Height());
  }
}

// The data bytes are copied into the entry, so the caller's buffer need not outlive the call.
// Entries are added at the tail, so callbacks run in the order they were added; adding the same
// one twice makes it run twice. The list owns its entries, and RemoveEventCallbacks frees them.
void CGPrimitive::AddEventCallback(int code, GEventHandler handler, const void* data, int dataSize) {
  auto* entry = new SGEventCallback;
  entry->source = this;
  entry->code = code;
  entry->handler = handler;
  if (data && dataSize > 0) {
    entry->data.resize(std::size_t(dataSize));
    std::memcpy(entry->data.data(), data, std::size_t(dataSize));
  }
  SGEventCallback** tail = &m_callbacks;
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
}

// Calls every handler registered for the code. Each gets the stored copy of its data, or null when
// none was given. The result is 1 if any ran.
int CGPrimitive::FireEvent(int code) {
  int called = 0;
  for (SGEventCallback* e = m_callbacks; e; e = e->next) {
    if (e->code != code || !e->handler) continue;
    e->handler(e->source, code, e->data.empty() ? nullptr : e->data.data());
    called = 1;
  }
  return called;
}

void CGPrimitive::RemoveEventCallbacks() {
  while (SGEventCallback* e = m_callbacks) {
    m_callbacks = e->next;
    delete e;
  }
}

// Takes the same AND over the chain as VisibleState, walking up without depth limit.
int CGPrimitive::GetEffectiveStyle() const {
  int style = m_style;
  for (CGPrimitive* p = ParentPrimitive(); p; p = p->ParentPrimitive()) style &= p->m_style;
  return style;
}

// Counts only direct primitive children that have every bit of mask.
int CGPrimitive::CountChildrenWithStyle(int mask) const {
  int n = 0;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c) && (static_cast<CGPrimitive*>(c)->m_style & mask) == mask) ++n;
  return n;
}

// The string is created on first use and kept. A null text stores an empty string, so ShowHelpText
// still acts on it.
void CGPrimitive::SetHelpText(const char* text) {
  if (!m_helpText) m_helpText = std::make_unique<std::string>();
  *m_helpText = text ? text : "";
}

void CGPrimitive::SetWindowCursor(uint32_t resourceId) {
  if (CGRoot* root = GetRootGadget()) root->SetWindowCursor(resourceId);
}

// Fails while any gadget's timer runs, when there is no host, or when SetTimer fails. Only on
// success are the host and owner recorded for KillRepeatTimer.
bool CGPrimitive::StartRepeatTimer(uint32_t milliseconds) {
  if (g_repeatTimer) return false;
  vt::HostWindow* host = GetHostWindow();
  if (!host || !host->SetTimer(vt::GTIMER_REPEAT, milliseconds)) return false;
  g_repeatTimer = vt::GTIMER_REPEAT;
  g_repeatHost = host;
  g_repeatOwner = this;
  return true;
}

// Static: kills the timer on the recorded host, whichever gadget calls it.
void CGPrimitive::KillRepeatTimer() {
  if (!g_repeatTimer) return;
  if (g_repeatHost) g_repeatHost->KillTimer(g_repeatTimer);
  g_repeatTimer = 0;
  g_repeatHost = nullptr;
  g_repeatOwner = nullptr;
}

// Counts direct CGTabPage children whose own visible bit is set; the effective style is not
// checked.
int CountVisibleTabPages(const CGCore* group) {
  int n = 0;
  for (CGCore* c = group->GetFirstChild(); c; c = group->NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGTabPage)) && (static_cast<CGPrimitive*>(c)->GetStyle() & GSTYLE_VISIBLE))
      ++n;
  return n;
}

// n counts from 0 among visible pages; an n at or past their count gives null.
CGPrimitive* GetVisibleTabPageAt(const CGCore* group, int n) {
  for (CGCore* c = group->GetFirstChild(); c; c = group->NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGTabPage)) && (static_cast<CGPrimitive*>(c)->GetStyle() & GSTYLE_VISIBLE) &&
        n-- == 0)
      return static_cast<CGPrimitive*>(c);
  return nullptr;
}

// Counts visible pages up to and including page, minus one; -1 when page has no parent. If page
// itself is hidden, the result is the index of the last visible page before it, or -1 when there
// is none.
int GetVisibleTabPageIndex(const CGCore* page) {
  const CGCore* parent = page->GetParent();
  if (!parent) return -1;
  int count = 0;
  for (CGCore* c = parent->GetFirstChild(); c; c = parent->NextChild(c)) {
    if (IsKindOfClass(c, GCLASS(CGTabPage)) && (static_cast<CGPrimitive*>(c)->GetStyle() & GSTYLE_VISIBLE))
      ++count;
    if (c == page) break;
  }
  return count - 1;
}
