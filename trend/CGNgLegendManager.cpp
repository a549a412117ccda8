// The legend trees: node look and input, the screens and managers, building and reading the
// trees from the legend entries, the three check-box toggles and print shrinking.
#include "trend/CGNgLegendManager.h"

#include <algorithm>
#include <cstring>

#include "gadget/CGRootMaster.h"
#include "gadget/CGSkVScrollBar.h"
#include "gadget/GDraw.h"
#include "gadget/GText.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Font.h"
#include "platform/gui/TextMeasurer.h"
#include "trend/NgDrawing.h"
#include "trend/NgHooks.h"
#include "trend/SunkenBevel.h"

// The skin the legends start with: for the check box and then the expand button, {image id, mask
// id, cell width, cell height}.
const SGNgLegendSkin kNgLegendSkinShipped = {{12204, 12205, 16, 16}, {12206, 12207, 16, 16}};

namespace {

// The skin in use; SetNgLegendSkin replaces it, and every drawing and size call reads it at the
// time of use.
SGNgLegendSkin s_skin = kNgLegendSkinShipped;
// The channel node under the pointer (one pointer at a time).
CGNgChannelNode* s_hoverNode = nullptr;

// The band colour under a selected or marked label; white and black are the two text colours
// TextColourOn picks from.
constexpr vt::ColorRef kSelectedBand = 0x02993300;
constexpr vt::ColorRef kWhite = 0x02FFFFFF;
constexpr vt::ColorRef kBlack = 0x02000000;

// Cell sizes come from the skin, so the node sizes and hit areas follow a skin with larger cells.
int CheckW() { return s_skin.check[2]; }
int CheckH() { return s_skin.check[3]; }
int ExpandW() { return s_skin.expand[2]; }
int ExpandH() { return s_skin.expand[3]; }

// A missing bitmap gives null, which the drawing calls receive as it is.
const vt::Bitmap* Bits(const CGBitmap* b) { return b ? b->GetBitmap() : nullptr; }
// The skin's bitmaps come from the root master's pool at each use, so no pointer outlives it.
CGBitmap* SkinBitmap(int id) { return g_rootMaster ? g_rootMaster->GetBitmap(id) : nullptr; }
const vt::Font* FontOf(const CGFont* f) { return f ? f->GetFont() : nullptr; }

// Draws cell number index of a strip of w-by-h cells at (x, y), blended through the mask when the
// skin has one and plain when it does not.
void DrawCell(vt::DeviceContext* dc, const CGBitmap* image, const CGBitmap* mask, int index, int x, int y,
              int w, int h) {
  const vt::Rect r{x, y, x + w, y + h};
  if (Bits(mask))
    DrawBitmapCellBlended(dc, r, Bits(image), Bits(mask), index, w, h);
  else
    DrawBitmapCell(dc, r, Bits(image), index, w, h);
}

// Adds the three low colour bytes and picks white text on dark backgrounds and black on light
// ones; the managers' 0x025E5E5E gives 94 + 94 + 94 = 282, at most 384, so white.
vt::ColorRef TextColourOn(vt::ColorRef back) {
  const int sum = int(back & 0xFF) + int((back >> 8) & 0xFF) + int((back >> 16) & 0xFF);
  return sum <= 384 ? kWhite : kBlack;
}

// Only a tree inside a channel or axis legend manager yields a manager; any other tree gives null,
// so toggle handlers and banding ignore nodes outside the legends.
vt::CGNgLegendManager* ManagerOf(const CGTreeNode* node) {
  CGTreeScreen* s = node->Screen();
  CGTreeManager* m = s ? s->Manager() : nullptr;
  return IsKindOfClass(m, GCLASS(CGNgChLegend)) || IsKindOfClass(m, GCLASS(CGNgAxisLegend))
             ? static_cast<vt::CGNgLegendManager*>(m)
             : nullptr;
}

// A node from the pool (reset) or a new one, as the screen's last gadget child.
template <class T>
T* MakeNode(vt::CGNgLegendScreen* screen, const SGClassInfo* cls) {
  // A pooled node keeps the state of its last use, so its look, check, label, colours and print
  // factor are set back; a label width of -1 makes TextWidth measure the new label.
  if (auto* pooled = static_cast<T*>(TakeFromStocker(cls, screen))) {
    pooled->SetStyle(GSTYLE_ACTIVE);
    pooled->SetBounds(0, 0, 10, 10);
    pooled->SetExpanded(false);
    pooled->m_checked = 0;
    pooled->m_label.clear();
    pooled->m_labelWidth = -1;
    pooled->m_colour = pooled->m_textColour = kBlack;
    pooled->m_printFactor = 1.0;
    return pooled;
  }
  return new T(screen);
}

// The previous root is released and the selection cleared before the new root goes in, so the
// screen never points at a node of the old tree.
CGTreeNode* MakeTreeRoot(vt::CGNgLegendScreen* screen) {
  if (screen->m_root) screen->m_root->Release();
  CGTreeNode* root = static_cast<CGTreeNode*>(TakeFromStocker(GCLASS(CGTreeNode), screen));
  if (root) {
    root->SetStyle(GSTYLE_ACTIVE);
    root->SetBounds(0, 0, 10, 10);
  } else {
    root = new CGTreeNode(screen, 0, 0, 0, GSTYLE_ACTIVE, 10, 10);
  }
  screen->m_root = root;
  screen->m_selected = nullptr;
  return root;
}

// After a toggle: the edit hook, the selection hook when the selection moved, then the panel
// is laid out around the relayout hook and repainted.
void AfterToggle(NgLegendOwner* owner, NgHook editHook, bool selectionChanged) {
  // The edit hook and the relayout hook receive the panel the owner gives, which may be null; the
  // layout and repaint steps are skipped in that case.
  CGPrimitive* panel = owner->HookSource();
  if (editHook) editHook(panel, 0, 0);
  if (selectionChanged && NgSelectionHook) NgSelectionHook(panel, 0, 0);
  // Laid out before the relayout hook so the hook sees the new state, and again after it so
  // whatever the hook changed is placed before the repaint.
  if (panel) panel->LayoutTree();
  if (NgRelayoutHook) NgRelayoutHook(panel, 0, 0);
  if (panel) {
    panel->LayoutTree();
    panel->Update();
  }
}

// The event-1 handler of a check box: the toggle, then the hooks and the new layout.
template <class Node, bool (*Apply)(Node*, NgLegendOwner*), NgHook* EditHook>
void OnToggled(CGPrimitive* source, int, void*) {
  // The hook is read through its pointer at each event, so a hook set after the trees were built
  // is still called.
  auto* node = static_cast<Node*>(source);
  vt::CGNgLegendManager* m = ManagerOf(node);
  if (!m || !m->m_owner) return;
  const bool changed = Apply(node, m->m_owner);
  AfterToggle(m->m_owner, *EditHook, changed);
}

CGNgTreeNode* NgChild(const CGTreeNode* parent, int i) {
  return parent ? static_cast<CGNgTreeNode*>(parent->TreeChildAt(i)) : nullptr;
}

// The first checked channel of the checked axis nodes, in order: (position, axis) or (-1, -1).
void FirstCheckedInAxisTree(const CGTreeScreen* screen, const SNgLegendAxisEntry* axes, int* channel,
                            int* axis) {
  *channel = -1, *axis = -1;
  // Axis positions count every axis node, checked or not, so b stays the axis index; with no entry
  // data the channel's place under its axis is reported instead of its graph position.
  if (!screen->m_root) return;
  int b = 0;
  for (CGTreeNode* a = screen->m_root->FirstTreeChild(); a; a = a->NextTreeSibling(), ++b) {
    if (!static_cast<CGNgTreeNode*>(a)->m_checked) continue;
    int j = 0;
    for (CGTreeNode* c = a->FirstTreeChild(); c; c = c->NextTreeSibling(), ++j)
      if (static_cast<CGNgTreeNode*>(c)->m_checked) {
        *channel = axes ? axes[b].channels[j].position : j;
        *axis = b;
        return;
      }
  }
}

}  // namespace

// Each of the skin's four bitmap ids is fetched once from the root master's pool as the skin is
// set.
void SetNgLegendSkin(const SGNgLegendSkin& skin) {
  s_skin = skin;
  for (int id : {skin.check[0], skin.check[1], skin.expand[0], skin.expand[1]}) SkinBitmap(id);
}

// ---- legend node ----

CGNgTreeNode::CGNgTreeNode(CGCore* screen)
    : CGTreeNode(screen, 0, 0, 0, GSTYLE_ACTIVE, 10, 10), m_font(GetSharedFont(14, 0, 0)) {}

// A new label drops the cached width so the next TextWidth measures again.
void CGNgTreeNode::SetText(const std::string& text) {
  m_label = text;
  m_labelWidth = -1;
}

int CGNgTreeNode::FontHeight() const { return m_font ? m_font->GetLogFont().height : 14; }

// The measured width is cached in m_labelWidth until SetText resets it to -1.
int CGNgTreeNode::TextWidth() {
  if (m_labelWidth >= 0) return m_labelWidth;
  // Measured by the font alone, not through the window's back context: a legend laid out before
  // the window has one (a new window's first layout) would size its list by a guess, and the
  // first paint would cut each label where a later layout, measured, no longer cuts it.
  const vt::Font* font = FontOf(m_font);
  // Without a font the width is estimated as half the font height per character plus 2: height 14
  // and a 5-character label give 7 × 5 + 2 = 37.
  if (!font) return FontHeight() / 2 * int(m_label.size()) + 2;
  m_labelWidth = vt::CurrentTextMeasurer().TextWidth(*font, m_label);
  return m_labelWidth;
}

// Print widths always use the estimate, with the print font's height or 14 scaled by the print
// factor; factor 0.5 gives 7, so 3 per character plus 2 after integer halving.
int CGNgTreeNode::PrintTextWidth() const {
  const int h = m_printFont ? m_printFont->GetLogFont().height : int(14 * m_printFactor);
  return h / 2 * int(m_label.size()) + 2;
}

vt::ColorRef CGNgTreeNode::ScreenBackColor() const {
  const CGTreeScreen* s = Screen();
  return s ? s->GetBackColor() : kWhite;
}

bool CGNgTreeNode::Selected() const {
  const CGTreeScreen* s = Screen();
  return s && s->m_selected == this;
}

// While the owner reports a marked entry, only that node is banded, even if another node is
// selected; without one, the selection decides.
bool CGNgTreeNode::Banded() const {
  const vt::CGNgLegendManager* m = ManagerOf(this);
  if (const CGTreeNode* marked = m && m->m_owner ? m->m_owner->MarkedEntry() : nullptr) return marked == this;
  return Selected();
}

// A region counts as clicked only when both the recorded press point and the release point lie
// inside it, so dragging across a check box does not toggle it.
bool CGNgTreeNode::PressAndRelease(const vt::Rect& r, int32_t x, int32_t y) {
  return r.Contains(g_treePressPoint) && r.Contains(vt::Point{x, y});
}

void CGNgTreeNode::Draw(vt::DeviceContext* dc) {
  // A node draws within its tree's screen (its lines reach past the node).
  if (vt::Rect shown; Screen() && Screen()->GetVisibleRect(&shown) && vt::NgBesidePaintArea(shown, *dc))
    return;
  vt::Rect a;
  GetAbsoluteRect(&a);
  // The label height sets the row height each node's DrawNode centres its check box and text in.
  DrawNode(dc, a.left, a.top, GetLabelSize().cy, Banded());
}

// The parent's visible rect inset by one pixel keeps nodes off the screen's one-pixel frame; with
// no parent the rect stays empty and false is returned.
bool CGNgTreeNode::GetVisibleRect(vt::Rect* out) const {
  *out = vt::Rect{};
  if (const CGPrimitive* p = ParentPrimitive()) {
    p->GetVisibleRect(out);
    *out = vt::Rect{out->left + 1, out->top + 1, out->right - 1, out->bottom - 1};
  }
  return !out->IsEmpty();
}

void CGNgTreeNode::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  CGPrimitive::OnLButtonUp(flags, x, y);
}

// A double click is handled as a fresh press, so the release that follows is judged like the
// release of a single click.
void CGNgTreeNode::OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) { OnLButtonDown(flags, x, y); }

void CGNgTreeNode::OnClick() {
  // The check flips between 0 and 1 before the change event fires, so the toggle handlers read the
  // new value from m_checked.
  m_checked = m_checked ? 0 : 1;
  FireEvent(GEVENT_CHANGED);
}

void CGNgTreeNode::CheckCell(vt::DeviceContext* dc, int x, int y) {
  // Cells 0 and 1 of the strip are unchecked and checked for an active node; 2 and 3 are the same
  // for an inactive one.
  const int index = IsActive() ? (m_checked ? 1 : 0) : (m_checked ? 3 : 2);
  DrawCell(dc, SkinBitmap(s_skin.check[0]), SkinBitmap(s_skin.check[1]), index, x, y, CheckW(), CheckH());
}

// Only checked children are scaled, so unchecked subtrees take no room on paper.
void CGNgTreeNode::ApplyPrintScale(int scale) {
  ScalePrintRects(scale);
  for (CGTreeNode* c = FirstTreeChild(); c; c = c->NextTreeSibling())
    if (static_cast<CGNgTreeNode*>(c)->m_checked) c->ApplyPrintScale(scale);
}

void CGNgTreeNode::ScalePrintRects(int s) {
  // The print font height is 14 times the print factor, truncated: factor 0.8 gives 11.
  m_printFont = GetSharedFont(int(m_printFactor * 14), 0, 0);
  // Placed like the screen layout, among the checked siblings only.
  CGTreeNode* prev = PrevTreeSibling();
  while (prev && !static_cast<CGNgTreeNode*>(prev)->m_checked) prev = prev->PrevTreeSibling();
  const vt::Size label = GetPrintLabelSize();
  int x, y;
  // A root prints at (8s, 3s); a node below a checked sibling lines up with it one sibling gap
  // lower; a first printed child sits 4s right of its parent and 3s below it.
  if (!TreeParent()) {
    x = 8 * s, y = 3 * s;
  } else if (prev) {
    x = prev->PrintRect().left;
    y = prev->PrintRect().bottom + SiblingGap() * s;
  } else {
    x = TreeParent()->PrintRect().left + 4 * s;
    y = TreeParent()->PrintRect().bottom + 3 * s;
  }
  SetPrintBounds(x, y, label.cx + 17 * s, label.cy);
}

// ---- axis node ----

vt::Size CGNgAxisNode::GetLabelSize() {
  // A 40-pixel label with 16-pixel check cells gives 40 + 16 + 6 = 62 wide and max(14, 16) = 16
  // high.
  return vt::Size{TextWidth() + CheckW() + 6, std::max(FontHeight(), CheckH())};
}

vt::Size CGNgAxisNode::GetPrintLabelSize() {
  const int fh = m_printFont ? m_printFont->GetLogFont().height : FontHeight();
  // The swatch and the gaps are screen lengths: on paper they grow with the node's scale.
  const double f = m_printFactor;
  // Everything but the text scales with the print factor, and 3f is added below for the gap
  // between rows.
  return vt::Size{PrintTextWidth() + int((CheckW() + 6) * f), std::max(fh, int(CheckH() * f)) + int(3 * f)};
}

void CGNgAxisNode::DrawNode(vt::DeviceContext* dc, int left, int top, int cy, bool selected) {
  // Laid out left to right: check box at left, expand button 19 pixels in, then the label;
  // 16-pixel expand cells put the label at left + 35.
  CheckCell(dc, left, top + cy / 2 - CheckH() / 2);
  DrawCell(dc, SkinBitmap(s_skin.expand[0]), SkinBitmap(s_skin.expand[1]), IsExpanded() ? 1 : 0, left + 19,
           top + cy / 2 - ExpandH() / 2, ExpandW(), ExpandH());
  const int x0 = left + 19 + ExpandW();
  const int w = GetLabelSize().cx;
  const vt::ColorRef band = selected ? kSelectedBand : ScreenBackColor();
  dc->FillSolidRect(vt::Rect{x0 + 2, top, x0 + w, top + cy}, band);
  const vt::Rect text{x0 + 4, top, x0 + w, top + cy};
  // A checked axis shows plain text, in the screen's back colour over the selected band; an
  // unchecked one shows embossed text on the band colour.
  if (m_checked)
    DrawAlignedText(dc, text, kAlignLeft, selected ? ScreenBackColor() : m_textColour, FontOf(m_font),
                    m_label);
  else
    DrawEmbossedText(dc, text, kAlignLeft, band, FontOf(m_font), m_label);
}

// The first 17 pixels toggle the check, the next 17 toggle expansion; the screen is told only when
// the expand state actually changed.
void CGNgAxisNode::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  const vt::Rect& r = m_rect;
  if (PressAndRelease(vt::Rect{r.left, r.top, r.left + 17, r.bottom}, x, y)) {
    if (HitTest(x, y, GSTYLE_VISIBLE)) OnClick();
  } else if (PressAndRelease(vt::Rect{r.left + 17, r.top, r.left + 34, r.bottom}, x, y)) {
    if (ToggleExpand())
      if (CGTreeScreen* s = Screen()) s->NotifyExpandChanged();
  }
  CGNgTreeNode::OnLButtonUp(flags, x, y);
}

// Print visibility is the parent's print rect; with no parent the rect is emptied and false
// returned.
bool CGNgAxisNode::GetVisiblePrintRect(vt::Rect* out) const {
  const CGPrimitive* p = ParentPrimitive();
  return p ? p->GetVisiblePrintRect(out) : (*out = vt::Rect{}, false);
}

// The base places the node under the previous checked axis itself; it is then moved below the
// lowest checked channel that axis shows when expanded, plus 3s, so rows do not overlap. Without a
// previous checked axis the base placement stands.
void CGNgAxisNode::ScalePrintRects(int s) {
  CGNgTreeNode::ScalePrintRects(s);
  // Below the previous checked axis node and the checked channels it shows.
  CGTreeNode* prev = PrevTreeSibling();
  while (prev && !static_cast<CGNgTreeNode*>(prev)->m_checked) prev = prev->PrevTreeSibling();
  if (!prev) return;
  int bottom = prev->PrintRect().bottom;
  if (prev->IsExpanded())
    for (CGTreeNode* c = prev->FirstTreeChild(); c; c = c->NextTreeSibling())
      if (static_cast<CGNgTreeNode*>(c)->m_checked) bottom = std::max(bottom, c->PrintRect().bottom);
  MovePrintRect(prev->PrintRect().left, bottom + 3 * s);
}

void CGNgAxisNode::PrintSelf(vt::DeviceContext* dc, int) {
  // Unchecked axes are left off the paper.
  if (!m_checked) return;
  vt::Rect a;
  GetAbsolutePrintRect(&a);
  const double f = m_printFactor;
  // The colour swatch is half a check cell per side, scaled: 16-pixel cells at factor 1 give an 8
  // by 8 swatch, vertically centred in the row.
  const int sw = int(CheckW() / 2 * f), sh = int(CheckH() / 2 * f);
  const int y = (a.top + a.bottom) / 2 - sh / 2;
  dc->FillSolidRect(vt::Rect{a.left, y, a.left + sw, y + sh}, m_colour);
  DrawAlignedText(dc, vt::Rect{a.left + sw + int(4 * f), a.top, a.right, a.bottom}, kAlignLeft, m_textColour,
                  FontOf(m_printFont), m_label);
}

// ---- channel node ----

bool CGNgChannelNode::InAxisLegend() const { return IsKindOfClass(TreeParent(), GCLASS(CGNgAxisNode)); }

vt::Size CGNgChannelNode::GetLabelSize() {
  // The 8 extra pixels in the axis legend match the shift OnLButtonUp gives its hit regions.
  return vt::Size{TextWidth() + CheckW() + 2 + (InAxisLegend() ? 8 : 0), std::max(FontHeight(), CheckH())};
}

vt::Size CGNgChannelNode::GetPrintLabelSize() {
  const int fh = m_printFont ? m_printFont->GetLogFont().height : FontHeight();
  const double f = m_printFactor;
  return vt::Size{PrintTextWidth() + int((CheckW() + 10) * f), std::max(fh, int(CheckH() * f)) + int(3 * f)};
}

// A 4-pixel stub leads right to the node; a line runs down only when the next shown sibling is a
// channel, and up when there is a shown sibling above, a grandparent or a shown root.
void CGNgChannelNode::DrawTreeLines(vt::DeviceContext* dc, int x, int y) {
  const int h = m_rect.Height();
  DrawLine(dc, 1, kBlack, x, y, x + 4, y);
  if (IsKindOfClass(NextShownSibling(), GCLASS(CGNgChannelNode))) DrawLine(dc, 1, kBlack, x, y, x, y + h + 1);
  const CGTreeScreen* s = Screen();
  if (PrevShownSibling() || (TreeParent() && TreeParent()->TreeParent()) || (s && s->m_showRoot))
    DrawLine(dc, 1, kBlack, x, y, x, y - h / 2 - 4);
  int ax = x;
  // Each channel ancestor steps 20 pixels left and carries its line through this row while it has
  // a shown sibling below.
  for (CGTreeNode* a = TreeParent(); IsKindOfClass(a, GCLASS(CGNgChannelNode)); a = a->TreeParent()) {
    ax -= 20;
    if (a->NextShownSibling()) DrawLine(dc, 1, kBlack, ax, y - h / 2 - 4, ax, y + h / 2 + 1);
  }
}

void CGNgChannelNode::PrintTreeLines(vt::DeviceContext* dc, int x, int y) {
  // The print scale is the factor truncated but at least 1, so lines keep their length on shrunk
  // pages.
  const int f = std::max(1, int(m_printFactor));
  const int h = m_printRect.Height();
  DrawLine(dc, 1, kBlack, x, y, x + 4 * f, y);
  if (PrevTreeSibling() || (TreeParent() && TreeParent()->TreeParent()))
    DrawLine(dc, 1, kBlack, x, y, x, y - h / 2 - 4 * f);
}

void CGNgChannelNode::DrawNode(vt::DeviceContext* dc, int left, int top, int cy, bool selected) {
  const CGTreeScreen* s = Screen();
  const bool lines = s && s->m_drawLines;
  // Lines are clipped to the screen's visible rect inset by one pixel so they stay inside its
  // frame.
  if (lines) {
    vt::Rect v;
    s->GetVisibleRect(&v);
    v = vt::Rect{v.left + 1, v.top + 1, v.right - 1, v.bottom - 1};
    dc->SelectClipRect(&v);
    DrawTreeLines(dc, left + 4, top + m_rect.Height() / 2);
  }
  // With lines the check box moves 9 pixels right; the framed colour swatch fills the space from
  // the check box to two cell widths, and the label starts there.
  const int cw = CheckW(), ch = CheckH();
  const int x = lines ? left + 9 : left;
  const int y = top + cy / 2 - ch / 2;
  CheckCell(dc, x, y);
  DrawSolidFrame(dc, vt::Rect{x + cw + 4, y + 2, x + 2 * cw, y + ch - 2}, 1, 1, kBlack, m_colour);
  const int x1 = x + 2 * cw;
  const int tw = TextWidth();
  const vt::ColorRef band = selected ? kSelectedBand : ScreenBackColor();
  const vt::Rect bandRect{x1 + 2, top + 1, x1 + tw + 7, top + cy};
  dc->FillSolidRect(bandRect, band);
  const vt::Rect text{x1 + 4, top + 2, x1 + GetLabelSize().cx, top + cy};
  // Text is plain only when the channel is checked and its node active; otherwise it is embossed
  // on the band.
  if (m_checked && IsActive())
    DrawAlignedText(dc, text, kAlignLeft, selected ? kWhite : m_textColour, FontOf(m_font), m_label);
  else
    DrawEmbossedText(dc, text, kAlignLeft, band, FontOf(m_font), m_label);
  // The hover underline runs 2 pixels above the band's bottom, white on the selected band.
  if (m_hover)
    DrawLine(dc, 1, selected ? kWhite : 0x02FF0000, bandRect.left, bandRect.bottom - 2, bandRect.right,
             bandRect.bottom - 2);
}

// The check region is the first 17 pixels after the shift and the selection region starts 34
// pixels in; a release between them does nothing.
void CGNgChannelNode::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  const int shift = InAxisLegend() ? 8 : 0;
  const vt::Rect& r = m_rect;
  const int b = r.left + shift;
  if (PressAndRelease(vt::Rect{b, r.top, b + 17, r.bottom}, x, y)) {
    if (HitTest(x, y, GSTYLE_VISIBLE)) OnClick();
  } else if (PressAndRelease(vt::Rect{b + 34, r.top, r.right + shift, r.bottom}, x, y)) {
    CGTreeScreen* s = Screen();
    // Only a checked channel that is not already selected becomes the selection, and only then is
    // the screen told.
    if (m_checked && s && s->m_selected != this) {
      s->m_selected = this;
      s->NotifySelectionChanged();
    }
  }
  CGNgTreeNode::OnLButtonUp(flags, x, y);
}

// One hover node at a time: turning hover off clears the shared pointer only when it points at
// this node.
void CGNgChannelNode::SetHover(int on) {
  m_hover = on;
  if (on)
    s_hoverNode = this;
  else if (s_hoverNode == this)
    s_hoverNode = nullptr;
  // The node, then its screen, are flushed so the underline shows at once.
  Redraw();
  Flush();
  if (CGTreeScreen* s = Screen()) s->Flush();
}

void CGNgChannelNode::OnMouseEnter(int32_t x, int32_t y) {
  SetHover(1);
  CGNgTreeNode::OnMouseEnter(x, y);
}

void CGNgChannelNode::OnMouseLeave(int32_t x, int32_t y) {
  SetHover(0);
  CGNgTreeNode::OnMouseLeave(x, y);
}

void CGNgChannelNode::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  // Hover follows the pointer only on active nodes; an inactive node just drops the shared pointer
  // and keeps its flag.
  if (IsActive()) {
    const int on = HitTest(x, y, GSTYLE_VISIBLE) ? 1 : 0;
    if (on != m_hover) SetHover(on);
  } else if (s_hoverNode == this) {
    s_hoverNode = nullptr;
  }
  CGNgTreeNode::OnMouseMove(flags, x, y);
}

bool CGNgChannelNode::GetVisiblePrintRect(vt::Rect* out) const {
  const CGPrimitive* p = ParentPrimitive();
  return p ? p->GetVisiblePrintRect(out) : (*out = vt::Rect{}, false);
}

void CGNgChannelNode::PrintSelf(vt::DeviceContext* dc, int) {
  // Unchecked or inactive channels are left off the paper.
  if (!m_checked || !IsActive()) return;
  vt::Rect a;
  GetAbsolutePrintRect(&a);
  const double f = m_printFactor;
  const CGTreeScreen* s = Screen();
  if (s && s->m_drawLines) PrintTreeLines(dc, a.left + int(4 * f), (a.top + a.bottom) / 2);
  const int sw = int(CheckH() / 2 * f), sh = int(CheckW() / 2 * f);
  const int x = a.left + int(9 * f), y = (a.top + a.bottom) / 2 - sh / 2;
  dc->FillSolidRect(vt::Rect{x, y, x + sw, y + sh}, m_colour);
  DrawAlignedText(dc, vt::Rect{x + sw + int(4 * f), a.top, a.right, a.bottom}, kAlignLeft, m_textColour,
                  FontOf(m_printFont), m_label);
}

// ---- screens ----

vt::CGNgLegendScreen::CGNgLegendScreen(CGCore* manager, int drawLines)
    : CGTreeScreen(manager, 0, GSTYLE_ACTIVE) {
  // The flag chooses whether channel nodes draw and print tree lines and shift their check boxes
  // right.
  m_drawLines = uint8_t(drawLines);
}

void vt::CGNgLegendScreen::Draw(vt::DeviceContext* dc) {
  vt::Rect a;
  GetAbsoluteRect(&a);
  // The fill leaves a one-pixel frame, the same inset the nodes' visible rect keeps.
  dc->FillSolidRect(vt::Rect{a.left + 1, a.top + 1, a.right - 1, a.bottom - 1}, m_backColour);
}

void vt::CGNgLegendScreen::Layout() { CGTreeScreen::Layout(); }

void vt::CGNgLegendScreen::LayoutTree() { CGTreeScreen::LayoutTree(); }

void vt::CGNgLegendScreen::SetBackColor(vt::ColorRef c) {
  m_backColour = c;
  // Every node on the screen takes the text colour that contrasts with the new back colour.
  const vt::ColorRef text = TextColourOn(c);
  for (CGCore* n = GetFirstChild(); n; n = NextChild(n))
    if (IsKindOfClass(n, GCLASS(CGNgTreeNode))) static_cast<CGNgTreeNode*>(n)->m_textColour = text;
}

void vt::CGNgLegendScreen::ApplyPrintScale(int s) {
  if (GetStyle() & GSTYLE_VISIBLE) ScalePrintRects(s);
  if (!m_root) return;
  // With the root shown the whole tree prints from it; otherwise the root gets a zero-size print
  // rect at (-3s, -s), so its first child prints at (-3s + 4s, -s + 3s) = (s, 2s).
  if (m_showRoot) {
    m_root->ApplyPrintScale(s);
    return;
  }
  m_root->SetPrintBounds(-3 * s, -s, 0, 0);
  for (CGTreeNode* c = m_root->FirstTreeChild(); c; c = c->NextTreeSibling())
    if (c->IsShown() && static_cast<CGNgTreeNode*>(c)->m_checked) c->ApplyPrintScale(s);
}

void vt::CGNgLegendScreen::ScalePrintRects(int s) {
  const CGPrimitive* parent = ParentPrimitive();
  const int pw = parent ? parent->PrintRect().Width() : 0, ph = parent ? parent->PrintRect().Height() : 0;
  // The screen prints 10s in from the parent's left, as tall as the parent.
  SetPrintBounds(10 * s, 0, pw - 10 * s, ph);
  // The checked nodes' label heights, channel nodes 2 more each.
  int sum = 0;
  for (CGCore* n = GetFirstChild(); n; n = NextChild(n)) {
    if (!IsKindOfClass(n, GCLASS(CGNgTreeNode))) continue;
    auto* node = static_cast<CGNgTreeNode*>(n);
    if (!node->m_checked) continue;
    sum += node->GetLabelSize().cy + (IsKindOfClass(n, GCLASS(CGNgChannelNode)) ? 2 : 0);
  }
  // Without shrinking each node's print factor is the scale; when the checked rows need more
  // height than the screen has, the factor shrinks in proportion: height 300, scale 2 and rows
  // summing to 200 give 300 / 400 = 0.75, so factor 1.5. With no checked rows the factor stays s.
  double factor = s;
  if (sum > 0) {
    const double ratio = double(m_printRect.Height()) / (double(s) * sum);
    if (ratio < 1) factor = ratio * s;
  }
  for (CGCore* n = GetFirstChild(); n; n = NextChild(n))
    if (IsKindOfClass(n, GCLASS(CGNgTreeNode))) static_cast<CGNgTreeNode*>(n)->m_printFactor = factor;
}

// ---- managers ----

vt::CGNgLegendManager::CGNgLegendManager(CGCore* parent)
    : CGTreeManager(parent, 1, 1, 0, GSTYLE_ACTIVE, 100, 200, 0, 10) {
  // The manager paints its own background in a fixed grey until SetBackColor changes it.
  SetOpaque(1);
  CGGroup::SetBackColor(0x025E5E5E);
}

void vt::CGNgLegendManager::Draw(vt::DeviceContext* dc) {
  // Only a bevel around the body is drawn; without a body nothing is.
  if (!m_body) return;
  vt::Rect a;
  m_body->GetAbsoluteRect(&a);
  DrawSunkenBevelAround(dc, GetBackColor(), a);
}

// The colour goes on to the body, whose SetBackColor also picks the nodes' text colour.
void vt::CGNgLegendManager::SetBackColor(vt::ColorRef c) {
  CGGroup::SetBackColor(c);
  if (m_body) m_body->SetBackColor(c);
}

// Both scroll bars are thin skinned bars, m_barWidth wide.
CGScrollBar* vt::CGNgLegendManager::CreateVScrollBar() {
  auto* bar = new CGSkVThinScrollBar(this, 0, 0, 0, GSTYLE_ACTIVE, m_barWidth, m_barWidth, 16);
  bar->Build(1);
  bar->m_thinStyle = 1;
  return bar;
}

CGScrollBar* vt::CGNgLegendManager::CreateHScrollBar() {
  auto* bar = new CGSkHThinScrollBar(this, 0, 0, 0, GSTYLE_ACTIVE, m_barWidth, m_barWidth, 16);
  bar->Build(2);
  bar->m_thinStyle = 1;
  return bar;
}

CGTreeScreen* CGNgChLegend::CreateScreen() { return new CGNgChLegendScreen(this); }

CGTreeScreen* CGNgAxisLegend::CreateScreen() { return new CGNgAxisLegendScreen(this); }

// ---- building, filling and reading ----

void BuildChannelTree(vt::CGNgLegendScreen* screen, int n) {
  // One node per channel under a fresh root, each wired to the channel legend's toggle handler and
  // hook.
  CGTreeNode* root = MakeTreeRoot(screen);
  for (int i = 0; i < n; ++i) {
    auto* node = MakeNode<CGNgChannelNode>(screen, GCLASS(CGNgChannelNode));
    node->m_hover = 0;
    root->AddTreeChild(node);
    node->AddEventCallback(GEVENT_CHANGED,
                           OnToggled<CGNgChannelNode, ApplyChannelToggle, &NgChannelLegendHook>, nullptr, 0);
  }
  if (root->GetExpandState() == 1) root->ToggleExpand();
}

// One axis node per axis, each holding its channels' nodes; channel nodes get the axis-channel
// toggle, axis nodes the axis toggle.
void BuildAxisTree(vt::CGNgLegendScreen* screen, int n, const SNgLegendAxisEntry* axes) {
  CGTreeNode* root = MakeTreeRoot(screen);
  for (int b = 0; b < n; ++b) {
    auto* axis = MakeNode<CGNgAxisNode>(screen, GCLASS(CGNgAxisNode));
    root->AddTreeChild(axis);
    axis->AddEventCallback(GEVENT_CHANGED, OnToggled<CGNgAxisNode, ApplyAxisToggle, &NgAxisLegendHook>,
                           nullptr, 0);
    // The count is held to 0..kNgLegendEntries, so a negative count builds no channel nodes and a
    // larger one no more than an entry holds.
    const int count = std::clamp(axes[b].channelCount, 0, kNgLegendEntries);
    for (int j = 0; j < count; ++j) {
      auto* node = MakeNode<CGNgChannelNode>(screen, GCLASS(CGNgChannelNode));
      node->m_hover = 0;
      axis->AddTreeChild(node);
      node->AddEventCallback(GEVENT_CHANGED,
                             OnToggled<CGNgChannelNode, ApplyAxisChannelToggle, &NgChannelLegendHook>,
                             nullptr, 0);
    }
    // An axis recorded as expanded starts expanded; the rest keep the state MakeNode gave.
    if (axes[b].expanded) axis->ToggleExpand();
  }
  if (root->GetExpandState() == 1) root->ToggleExpand();
}

void SetChannelTreeData(SNgLegendChannelEntry* entries, vt::CGNgLegendScreen* screen, int n) {
  // The screen keeps the entries so the toggle handlers can update them and map nodes to graph
  // channels.
  screen->m_data = entries;
  for (int i = 0; i < n; ++i) {
    CGNgTreeNode* node = NgChild(screen->m_root, i);
    // Filling stops at the first missing node, so entries beyond the tree are ignored.
    if (!node) break;
    node->SetValue(entries[i].shown);
    // The name is cut at its first zero or at the array's size, so a full name without a
    // terminator still reads correctly.
    node->SetText(std::string(entries[i].name, strnlen(entries[i].name, sizeof entries[i].name)));
    node->m_colour = entries[i].colour;
  }
}

void SetAxisTreeData(SNgLegendAxisEntry* entries, vt::CGNgLegendScreen* screen, int n) {
  screen->m_data = entries;
  for (int b = 0; b < n; ++b) {
    CGNgTreeNode* axis = NgChild(screen->m_root, b);
    if (!axis) break;
    const SNgLegendAxisEntry& e = entries[b];
    const std::string unit(e.unit, strnlen(e.unit, sizeof e.unit));
    // The axis label is the unit in brackets, "V" giving "[V]"; an empty unit gives an empty
    // label.
    axis->SetText(unit.empty() ? std::string() : "[" + unit + "]");
    axis->SetValue(e.checked);
    axis->m_colour = e.colour;
    for (int j = 0; j < e.channelCount; ++j) {
      CGNgTreeNode* node = NgChild(axis, j);
      if (!node) break;
      const SNgLegendChannelEntry& c = e.channels[j];
      node->SetValue(c.shown);
      node->SetText(std::string(c.name, strnlen(c.name, sizeof c.name)));
      node->m_colour = c.colour;
    }
  }
}

// Nodes that are missing leave their entries unchanged.
void ReadChannelTree(vt::CGNgLegendScreen* screen, SNgLegendChannelEntry* entries, int n) {
  for (int i = 0; i < n; ++i)
    if (CGNgTreeNode* node = NgChild(screen->m_root, i)) entries[i].shown = node->m_checked;
}

void ReadAxisTree(SNgLegendAxisEntry* entries, vt::CGNgLegendScreen* screen, int n) {
  for (int b = 0; b < n; ++b) {
    CGNgTreeNode* axis = NgChild(screen->m_root, b);
    if (!axis) break;
    SNgLegendAxisEntry& e = entries[b];
    e.checked = axis->m_checked;
    e.expanded = axis->IsExpanded() ? 1 : 0;
    // The channel count is rewritten from the children actually present, so the loop below reads
    // only existing nodes.
    e.channelCount = axis->CountTreeChildren();
    for (int j = 0; j < e.channelCount; ++j) e.channels[j].shown = NgChild(axis, j)->m_checked;
  }
}

// ---- toggles ----

namespace {
// The entries a legend screen shows (null for a node outside a legend screen).
void* DataOf(CGTreeScreen* screen) {
  // The cast assumes the screen is a legend screen.
  return screen ? static_cast<vt::CGNgLegendScreen*>(screen)->m_data : nullptr;
}
}  // namespace

// The node's check has already flipped, so v is the new state and the loop sees the tree after the
// toggle.
bool ApplyChannelToggle(CGNgChannelNode* node, NgLegendOwner* owner) {
  CGTreeScreen* screen = node->Screen();
  const auto* entries = static_cast<const SNgLegendChannelEntry*>(DataOf(screen));
  const CGTreeNode* root = node->TreeParent();
  const int i = node->TreeIndex();
  const int a = entries ? entries[i].axisIndex : -1;
  const int v = node->m_checked;
  bool other = false;
  int firstChecked = -1, k = 0;
  for (CGTreeNode* c = root ? root->FirstTreeChild() : nullptr; c; c = c->NextTreeSibling(), ++k) {
    const bool checked = static_cast<CGNgTreeNode*>(c)->m_checked != 0;
    if (checked && firstChecked < 0) firstChecked = k;
    if (c != node && checked && entries && entries[k].axisIndex == a) other = true;
  }
  // The axis stays active while this channel or another checked channel on the same axis is shown;
  // channels without an axis skip this.
  if (a >= 0) owner->SetAxisStyle(a, v || other ? GSTYLE_ACTIVE : 0);
  owner->SetTraceStyle(i, v ? GSTYLE_ACTIVE : 0);
  bool changed = false;
  // Checking with nothing selected selects this channel; unchecking the selected one moves the
  // selection to the first checked channel, or to -1 when none is left.
  if (v && screen && !screen->m_selected) {
    owner->SelectChannel(i, -1);
    changed = true;
  } else if (!v && screen && screen->m_selected == node) {
    owner->SelectChannel(firstChecked, -1);
    changed = true;
  }
  owner->ReapplyAxisLayout();
  return changed;
}

// Checking or unchecking an axis sets all its channel nodes and their entries to the same state,
// without firing their change events.
bool ApplyAxisToggle(CGNgAxisNode* node, NgLegendOwner* owner) {
  CGTreeScreen* screen = node->Screen();
  auto* axes = static_cast<SNgLegendAxisEntry*>(DataOf(screen));
  const int b = node->TreeIndex();
  const int v = node->m_checked;
  int j = 0;
  for (CGTreeNode* c = node->FirstTreeChild(); c; c = c->NextTreeSibling(), ++j) {
    c->SetValue(v);
    if (axes) axes[b].channels[j].shown = v;
  }
  owner->SetAxisStyle(b, v ? GSTYLE_ACTIVE : 0);
  j = 0;
  // Traces are addressed by graph position from the entries, or by place under the axis without
  // data.
  for (CGTreeNode* c = node->FirstTreeChild(); c; c = c->NextTreeSibling(), ++j)
    owner->SetTraceStyle(axes ? axes[b].channels[j].position : j, v ? GSTYLE_ACTIVE : 0);
  bool changed = false;
  // Checking an axis with nothing selected selects the axis alone; unchecking the axis of the
  // selected channel moves the selection to the first checked channel of the remaining checked
  // axes, or to (-1, -1).
  if (screen && v && !screen->m_selected) {
    owner->SelectChannel(-1, b);
    changed = true;
  } else if (screen && !v && screen->m_selected && screen->m_selected->TreeParent() == node) {
    int channel, axis;
    FirstCheckedInAxisTree(screen, axes, &channel, &axis);
    owner->SelectChannel(channel, axis);
    changed = true;
  }
  owner->ReapplyAxisLayout();
  return changed;
}

bool ApplyAxisChannelToggle(CGNgChannelNode* node, NgLegendOwner* owner) {
  CGTreeScreen* screen = node->Screen();
  auto* axes = static_cast<SNgLegendAxisEntry*>(DataOf(screen));
  auto* axisNode = static_cast<CGNgTreeNode*>(node->TreeParent());
  if (!axisNode) return false;
  const int b = axisNode->TreeIndex(), j = node->TreeIndex();
  const int v = node->m_checked;
  if (axes) axes[b].channels[j].shown = v;
  int firstOther = -1, k = 0;
  for (CGTreeNode* c = axisNode->FirstTreeChild(); c; c = c->NextTreeSibling(), ++k)
    if (c != node && static_cast<CGNgTreeNode*>(c)->m_checked && firstOther < 0) firstOther = k;
  const bool other = firstOther >= 0;
  // Checking a channel checks its axis; unchecking the last checked one clears it. m_checked is
  // set directly, so no axis toggle event follows.
  if (v)
    axisNode->m_checked = 1;
  else if (!other)
    axisNode->m_checked = 0;
  owner->SetAxisStyle(b, v || other ? GSTYLE_ACTIVE : 0);
  // Maps a place under the axis to the channel's graph position, or the place itself without data.
  auto position = [&](int n) { return axes ? int(axes[b].channels[n].position) : n; };
  owner->SetTraceStyle(position(j), v ? GSTYLE_ACTIVE : 0);
  bool changed = false;
  if (screen && v && !screen->m_selected) {
    owner->SelectChannel(position(j), b);
    changed = true;
  } else if (screen && !v && screen->m_selected == node) {
    // When the selected channel is unchecked, the selection prefers another checked channel of the
    // same axis, then the first checked channel of any checked axis.
    if (other) {
      owner->SelectChannel(position(firstOther), b);
    } else {
      int channel, axis;
      FirstCheckedInAxisTree(screen, axes, &channel, &axis);
      owner->SelectChannel(channel, axis);
    }
    changed = true;
  }
  owner->ReapplyAxisLayout();
  return changed;
}
