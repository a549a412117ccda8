// Tab pages and the page controller (see CGSkPageController.h).
#include "gadget/CGSkPageController.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "gadget/CGRoot.h"
#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Font.h"
#include "platform/gui/TextMeasurer.h"

namespace {
// Shared by every tab page and tab button; the SetSk...Skin functions below replace them whole.
vt::SGTabPageSkin g_tabPageSkin;
vt::SGArrowSkin g_tabButtonLeftSkin;
vt::SGArrowSkin g_tabButtonRightSkin;

// Returns the node's parent as the controller when that parent is of kind CGPageController; a null
// node or any other parent gives null, and callers then use values of their own.
CGSkPageController* ControllerOf(const CGCore* node) {
  CGCore* p = node ? node->GetParent() : nullptr;
  return IsKindOfClass(p, GCLASS(CGPageController)) ? static_cast<CGSkPageController*>(p) : nullptr;
}

bool IsTabPage(const CGCore* c) { return IsKindOfClass(c, GCLASS(CGTabPage)); }

const vt::Font* FontOf(CGFont* f) { return f ? f->GetFont() : nullptr; }

// Measures the text in the given font, then puts the context's previous font back, so the caller's
// device context is left as it was.
int TextWidth(vt::DeviceContext* dc, CGFont* font, const std::string& text) {
  const vt::Font* old = dc->SelectFont(FontOf(font));
  const int w = dc->GetTextExtent(text).cx;
  dc->SelectFont(old);
  return w;
}

// The width a tab needs to draw its title whole: the title, the active tab's shadow offset,
// the 3 pixels the tab keeps clear at each side and one more. Without a font the estimate of
// half the font's height a character stands.
int TabWidthFor(const CGTabPage* page) {
  const vt::Font* font = FontOf(page->m_font);
  // Example of the estimate: a 14-pixel font and a five-character title give 7 * 5 + 7 = 42.
  if (!font) return (page->FontHeight() / 2) * static_cast<int>(page->m_title.size()) + 7;
  // A negative shadow offset counts as zero.
  const int shadow = std::max(0, g_tabPageSkin.shadowDx);
  return vt::CurrentTextMeasurer().TextWidth(*font, page->m_title) + shadow + 7;
}

// The scroll buttons' click handlers reach the controller through the button's parent; a button
// with any other parent does nothing.
void OnTabScrollLeft(CGPrimitive* source, int code, void* data) {
  (void)code, (void)data;
  if (CGSkPageController* c = ControllerOf(source)) c->ScrollTabsLeft();
}

void OnTabScrollRight(CGPrimitive* source, int code, void* data) {
  (void)code, (void)data;
  if (CGSkPageController* c = ControllerOf(source)) c->ScrollTabsRight();
}
}  // namespace

// Reads the skin at fixed byte offsets: the two cells at 0 and 32, then colours and shadow offsets
// as words from 64 to 100, inside the kTabPageSkinBytes (104) the block must hold. The record is
// built locally and copied into the shared skin only at the end, after its four bitmaps are
// preloaded.
void SetSkTabPageSkin(const unsigned char* block) {
  vt::SGTabPageSkin s;
  s.tab = ReadSkinCell(block, 0);
  s.body = ReadSkinCell(block, 32);
  s.textInactive = static_cast<vt::ColorRef>(ReadSkinWord(block, 64));
  s.textActive = static_cast<vt::ColorRef>(ReadSkinWord(block, 68));
  s.textDisabledInactive = static_cast<vt::ColorRef>(ReadSkinWord(block, 72));
  s.textDisabledActive = static_cast<vt::ColorRef>(ReadSkinWord(block, 76));
  s.backEnabled = static_cast<vt::ColorRef>(ReadSkinWord(block, 80));
  s.backDisabled = static_cast<vt::ColorRef>(ReadSkinWord(block, 84));
  s.shadowColour = static_cast<vt::ColorRef>(ReadSkinWord(block, 88));
  s.shadowDx = ReadSkinWord(block, 96);
  s.shadowDy = ReadSkinWord(block, 100);
  PreloadSkinBitmap(s.tab.imageId);
  PreloadSkinBitmap(s.tab.maskId);
  PreloadSkinBitmap(s.body.imageId);
  PreloadSkinBitmap(s.body.maskId);
  g_tabPageSkin = s;
}

const vt::SGTabPageSkin& GetSkTabPageSkin() { return g_tabPageSkin; }
void SetSkTabButtonLeftSkin(const unsigned char* block) { g_tabButtonLeftSkin = ReadArrowSkin(block); }
void SetSkTabButtonRightSkin(const unsigned char* block) { g_tabButtonRightSkin = ReadArrowSkin(block); }

// ---- CGTabPage ----

CGTabPage::CGTabPage(CGCore* parent, int style, int tabWidth, const std::string& title)
    : CGGroup(parent, 0, 0, 0, style, 0, 0, 0, 1, 0x02C0C0C0),
      m_font(GetSharedFont(14, 0, 0)),
      m_title(title),
      m_tabWidth(tabWidth > 0 ? tabWidth : static_cast<int>(title.size()) * 14 / 2 + 6) {}

const SGClassInfo* CGTabPage::GetClassInfo() const { return GCLASS(CGTabPage); }

// The log font's height may be negative, so its absolute value is used; a page without a font
// gives 0.
int CGTabPage::FontHeight() const { return m_font ? std::abs(m_font->GetLogFont().height) : 0; }

int CGTabPage::HeaderHeight() const {
  if (CGSkPageController* c = ControllerOf(this)) return c->m_headerHeight;
  // For example, a 14-pixel font gives a 22-pixel strip.
  return FontHeight() + 8;
}

vt::Rect CGTabPage::TabRect() const {
  vt::Rect r;
  GetAbsoluteRect(&r);
  const CGSkPageController* c = ControllerOf(this);
  const int offset = c ? c->TabScrollOffset() : 0;
  // The tab's left is the page's left plus the tab's place in the strip, less the strip's scroll:
  // tabX 100 with an offset of 50 puts it 50 pixels right of the page's left.
  const int left = r.left - offset + m_tabX;
  return vt::Rect{left, r.top, left + m_tabWidth, r.top + HeaderHeight()};
}

bool CGTabPage::TabHit(int x, int y) const {
  // Only a page whose style is exactly GSTYLE_ACTIVE can be hit; x is moved into strip coordinates
  // by adding the scroll offset, and both tab edges count as inside.
  if (m_style != GSTYLE_ACTIVE) return false;
  const CGSkPageController* c = ControllerOf(this);
  const int xs = x + (c ? c->TabScrollOffset() : 0);
  return y <= HeaderHeight() && m_tabX <= xs && xs <= m_tabX + m_tabWidth;
}

void CGTabPage::Layout() {
  CGCore* first = GetFirstChild();
  if (!IsPrimitive(first)) return;
  const int hh = HeaderHeight();
  // The content is inset 3 pixels inside the body below the strip: a 200 by 150 page with a
  // 22-pixel header gives bounds (3, 25, 194, 119).
  static_cast<CGPrimitive*>(first)->SetBounds(3, hh + 3, m_rect.Width() - 6, m_rect.Height() - hh - 6);
}

void CGTabPage::LayoutTree() {
  Layout();
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->LayoutTree();
}

void CGTabPage::OnMouseEnter(int32_t x, int32_t y) {
  // The enter reaches the base class only when the point lies on this page's tab.
  if (TabHit(x, y)) CGGroup::OnMouseEnter(x, y);
}

void CGTabPage::ScalePrintRects(int scale) {
  (void)scale;
  CGCore* first = GetFirstChild();
  if (IsPrimitive(first))
    static_cast<CGPrimitive*>(first)->SetPrintBounds(0, 0, m_printRect.Width(), m_printRect.Height());
}

void CGTabPage::Draw(vt::DeviceContext* dc) {
  const vt::ColorRef c = GetBackColor();
  const BevelColors bevel = GetBevelColors(c);
  DrawTab(dc, c, bevel.highlight, bevel.shadow);
  vt::Rect r;
  GetAbsoluteRect(&r);
  const vt::Rect tab = TabRect();
  const int bodyTop = r.top + HeaderHeight();
  dc->FillSolidRect(vt::Rect{r.left, bodyTop, r.right - 1, r.bottom - 1}, c);
  // The top edge is drawn in two pieces, left of the tab and right of it, leaving the span under
  // the tab open so the tab runs into the body.
  DrawLine(dc, 1, bevel.highlight, tab.left, bodyTop, r.left, bodyTop);
  DrawLine(dc, 1, bevel.highlight, r.left, bodyTop, r.left, r.bottom - 1);
  DrawLine(dc, 1, bevel.shadow, r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
  DrawLine(dc, 1, bevel.shadow, r.right - 1, r.bottom - 1, r.right - 1, bodyTop);
  DrawLine(dc, 1, bevel.highlight, r.right - 1, bodyTop, tab.right - 1, bodyTop);
}

void CGTabPage::DrawTab(vt::DeviceContext* dc, vt::ColorRef fill, vt::ColorRef highlight,
                        vt::ColorRef shadow) {
  const vt::Rect t = TabRect();
  const int l = t.left, tp = t.top, r = t.right, b = t.bottom;
  // The tab's two top corners are cut 3 pixels diagonally; the points run from the bottom left, up
  // and across, to the bottom right.
  const vt::Point p[6] = {{l, b}, {l, tp + 3}, {l + 3, tp}, {r - 4, tp}, {r - 1, tp + 3}, {r - 1, b}};
  DrawFilledPolygon(dc, p, 6, fill, fill);  // no outline of its own
  // Highlight on the left edge, the left corner and the top; shadow on the right corner and the
  // right edge.
  for (int i = 0; i < 3; ++i) DrawLine(dc, 1, highlight, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
  for (int i = 3; i < 5; ++i) DrawLine(dc, 1, shadow, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
  // Each channel of fill and highlight is averaged, so 0xC0 and 0xFF give 0xDF; bits above the
  // third byte come out zero. The mid tone then draws a line one pixel inside the right corner and
  // edge.
  const vt::ColorRef mid = (((fill & 0xFF) + (highlight & 0xFF)) / 2) |
                           ((((fill >> 8) & 0xFF) + ((highlight >> 8) & 0xFF)) / 2) << 8 |
                           ((((fill >> 16) & 0xFF) + ((highlight >> 16) & 0xFF)) / 2) << 16;
  DrawLine(dc, 1, mid, r - 4, tp + 1, r - 2, tp + 3);
  DrawLine(dc, 1, mid, r - 2, tp + 3, r - 2, b);
  // The text area is inset 3 pixels on the left and 4 on the right.
  DrawTabText(dc, GetEffectiveStyle(), l + 3, tp, r - 4, b, fill, m_textColour, m_font, m_title);
}

void CGTabPage::DrawTabText(vt::DeviceContext* dc, int style, int l, int t, int r, int b, vt::ColorRef fill,
                            vt::ColorRef text, CGFont* font, const std::string& title) {
  if (title.empty()) return;
  const vt::Rect rect{l, t, r, b};
  const bool enabled = (style & GSTYLE_ENABLED) != 0;
  // A title that fits is centred; a longer one is cut to leave 6 pixels for the dots and is drawn
  // left-aligned.
  if (TextWidth(dc, font, title) <= rect.Width()) {
    if (enabled)
      DrawAlignedText(dc, rect, kAlignCenter, text, FontOf(font), title);
    else
      DrawEmbossedText(dc, rect, kAlignCenter, fill, FontOf(font), title);
    return;
  }
  std::string cut = title;
  const int cutWidth = FitTextToWidth(dc, FontOf(font), rect.Width() - 6, &cut).cx;
  const int fh = font ? std::abs(font->GetLogFont().height) : 0;
  // The dots sit at the baseline of a vertically centred line: t 0, b 22 and a 14-pixel font give
  // y = 0 + 4 + 14 = 18.
  const int y = t + (b - t - fh) / 2 + fh;
  if (enabled) {
    DrawAlignedText(dc, rect, kAlignLeft, text, FontOf(font), cut);
    DrawSmallDots(dc, text, l + cutWidth + 2, y);
  } else {
    const BevelColors bevel = GetBevelColors(fill);
    DrawEmbossedText(dc, rect, kAlignLeft, fill, FontOf(font), cut);
    // For a disabled tab a highlight copy of the dots goes one pixel right and down, under the
    // shadow copy, to match the embossed text.
    DrawSmallDots(dc, bevel.highlight, l + cutWidth + 3, y + 1);
    DrawSmallDots(dc, bevel.shadow, l + cutWidth + 2, y);
  }
}

// ---- CGSkTabPage ----

const SGClassInfo* CGSkTabPage::GetClassInfo() const { return GCLASS(CGSkTabPage); }

vt::ColorRef CGSkTabPage::GetBackColor() const {
  // A page that is not opaque, or has no colour of its own, takes its parent primitive's colour;
  // without a parent primitive it falls through to the skin's enabled or disabled colour.
  if (!m_opaque || m_backColor == vt::kNoColor) {
    if (CGPrimitive* p = ParentPrimitive()) return p->GetBackColor();
  }
  return HasEffectiveStyle(GSTYLE_ENABLED) ? g_tabPageSkin.backEnabled : g_tabPageSkin.backDisabled;
}

void CGSkTabPage::Draw(vt::DeviceContext* dc) {
  const int style = GetEffectiveStyle();
  // The body is drawn before the tab, so the active tab lies over the body's frame.
  DrawPageBody(dc, style);
  DrawSkinTab(dc, style, 1);
}

vt::Rect CGSkTabPage::OpaqueRect() const {
  // DrawPageBody fills the body; the tabs' row shows its parent between the tabs.
  vt::Rect r = FilledWith(GetBackColor());
  r.top += HeaderHeight();
  return r.IsEmpty() ? vt::Rect{} : r;
}

void CGSkTabPage::DrawPageBody(vt::DeviceContext* dc, int style) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  r.top += HeaderHeight();
  if (r.IsEmpty()) return;
  dc->FillSolidRect(r, GetBackColor());
  const SGSkinCell& cell = g_tabPageSkin.body;
  // Body cell state: 0 when enabled, 1 when disabled.
  const int state = (style & GSTYLE_ENABLED) ? 0 : 1;
  // The frame pieces only: the cell drawn through four clips along the edges.
  const std::optional<vt::Rect> clip = dc->ClipRect();
  const vt::Rect bands[4] = {{r.left, r.top, r.right, r.top + cell.topMargin},
                             {r.left, r.bottom - cell.bottomMargin, r.right, r.bottom},
                             {r.left, r.top, r.left + cell.leftMargin, r.bottom},
                             {r.right - cell.rightMargin, r.top, r.right, r.bottom}};
  for (const vt::Rect& band : bands) {
    // Each band is cut to the clip already in force, so the frame never draws outside it; a band
    // that ends up empty is skipped.
    const vt::Rect b = clip ? vt::IntersectRects(*clip, band) : band;
    if (b.IsEmpty()) continue;
    dc->SelectClipRect(&b);
    // The cell is drawn over the whole body each time, and the band's clip keeps only that edge.
    DrawSkinCell(dc, cell, state, r);
  }
  // Restores the clip that was in force on entry, or removes the clip when there was none.
  dc->SelectClipRect(clip ? &*clip : nullptr);
}

void CGSkTabPage::DrawSkinTab(vt::DeviceContext* dc, int style, int active) {
  vt::Rect t = TabRect();
  const CGSkPageController* c = ControllerOf(this);
  // The tab rectangle is first filled with the controller's colour, so any part the cell leaves
  // undrawn shows the strip's background.
  dc->FillSolidRect(t, c ? c->GetBackColor() : GetBackColor());
  // The active tab reaches one pixel lower, onto the top of the body.
  if (active) t.bottom += 1;
  // Tab cell state: 0 inactive, 1 active, plus 2 when disabled, so a disabled active tab is 3.
  const int state = (active ? 1 : 0) + ((style & GSTYLE_ENABLED) ? 0 : 2);
  DrawSkinCell(dc, g_tabPageSkin.tab, state, t);
  DrawSkinTabText(dc, style, active, t.left + 3, t.top, t.right - 3, t.bottom, m_font, m_title);
}

void CGSkTabPage::DrawSkinTabText(vt::DeviceContext* dc, int style, int active, int l, int t, int r, int b,
                                  CGFont* font, const std::string& title) {
  const vt::SGTabPageSkin& s = g_tabPageSkin;
  const bool enabled = (style & GSTYLE_ENABLED) != 0;
  const vt::ColorRef colour = enabled ? (active ? s.textActive : s.textInactive)
                                      : (active ? s.textDisabledActive : s.textDisabledInactive);
  if (title.empty()) return;
  const vt::Font* f = FontOf(font);
  const vt::Font* old = dc->SelectFont(f);
  // A transparent background keeps the cell visible behind the glyphs.
  const vt::BkMode oldMode = dc->SetBkMode(vt::BkMode::Transparent);
  const int tm = dc->CurrentFont().Metrics().height;
  const int width = r - l;
  // The text's top is centred with the current font's metrics: t 0, b 24 and a height of 14 give
  // ty = 12 - 7 = 5.
  const int ty = (t + b) / 2 - tm / 2;
  // The shadow offset counts toward the width the title needs, so a title whose shadow would
  // overflow is cut as well.
  if (width < s.shadowDx + TextWidth(dc, font, title)) {
    std::string cut = title;
    const int cutWidth = FitTextToWidth(dc, f, width - 6, &cut).cx;
    // The shadow is drawn first, under the text, and only on the active tab.
    if (active) DrawTextAt(f, dc, l + s.shadowDx, s.shadowDy + ty, vt::kTaLeft, s.shadowColour, cut);
    DrawTextAt(f, dc, l, ty, vt::kTaLeft, colour, cut);
    const int fh = font ? std::abs(font->GetLogFont().height) : 0;
    DrawSmallDots(dc, colour, l + cutWidth + 2, t + (b - t - fh) / 2 + fh);
  } else {
    const int cx = (l + r) / 2;
    if (active) DrawTextAt(f, dc, cx + s.shadowDx, s.shadowDy + ty, vt::kTaCenter, s.shadowColour, title);
    DrawTextAt(f, dc, cx, ty, vt::kTaCenter, colour, title);
  }
  // Background mode and font are restored in the reverse order of their selection.
  dc->SetBkMode(oldMode);
  dc->SelectFont(old);
}

// ---- tab buttons ----

void CGSkTabButton::DrawNormal(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  // Arrow skin state: 0 when enabled, 1 when disabled, 2 when pressed.
  DrawArrowSkin(dc, Skin(), HasEffectiveStyle(GSTYLE_ENABLED) ? 0 : 1, r);
}

void CGSkTabButton::DrawPressed(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  DrawArrowSkin(dc, Skin(), 2, r);
}

const SGClassInfo* CGSkTabButtonLeft::GetClassInfo() const { return GCLASS(CGSkTabButtonLeft); }
const vt::SGArrowSkin& CGSkTabButtonLeft::Skin() const { return g_tabButtonLeftSkin; }
const SGClassInfo* CGSkTabButtonRight::GetClassInfo() const { return GCLASS(CGSkTabButtonRight); }
const vt::SGArrowSkin& CGSkTabButtonRight::Skin() const { return g_tabButtonRightSkin; }

// ---- CGSkPageController ----

CGSkPageController::CGSkPageController(CGCore* parent, int left, int top, int id, int style, int width,
                                       int height, int maxTabWidth)
    : CGGroup(parent, left, top, id, style, width, height, 0, 0, 0x025E5E5E), m_maxTabWidth(maxTabWidth) {}

const SGClassInfo* CGSkPageController::GetClassInfo() const { return GCLASS(CGSkPageController); }

void CGSkPageController::CreateTabScrollButtons(int frameType) {
  // Allocated without throwing. CheckAllocation reports a failure, and a button that failed gets
  // no callback and is skipped wherever the controller uses it.
  m_leftButton = new (std::nothrow) CGSkTabButtonLeft(this, frameType, kTabButtonRepeatMilliseconds);
  CheckAllocation("tab button", m_leftButton);
  m_rightButton = new (std::nothrow) CGSkTabButtonRight(this, frameType, kTabButtonRepeatMilliseconds);
  CheckAllocation("tab button", m_rightButton);
  if (m_leftButton) m_leftButton->AddEventCallback(GEVENT_CLICKED, &OnTabScrollLeft, nullptr, 0);
  if (m_rightButton) m_rightButton->AddEventCallback(GEVENT_CLICKED, &OnTabScrollRight, nullptr, 0);
}

CGTabPage* CGSkPageController::PageAt(int index) const {
  // The index counts tab pages only, whether visible or not; a negative index gives null.
  return index < 0 ? nullptr : static_cast<CGTabPage*>(GetChildOfClassAt(GCLASS(CGTabPage), index));
}

int CGSkPageController::TabScrollOffset() const {
  const CGPrimitive* p = GetVisibleTabPageAt(this, m_firstTab);
  // m_firstTab counts visible pages only. TabRect and TabHit shift every tab left by this offset.
  return p && m_firstTab >= 0 ? static_cast<const CGTabPage*>(p)->m_tabX : 0;
}

void CGSkPageController::Layout() {
  if (!GetFirstChild()) return;
  const int W = m_rect.Width(), H = m_rect.Height();
  int maxFont = 0;
  // With m_maxTabWidth zero or less, each tab keeps the width it already has.
  if (m_maxTabWidth > 0) {
    // Every tab is as wide as the widest title needs, up to the cap. The titles are measured in
    // the font the tab draws them in, not estimated at half the font's height a character: that
    // estimate is too narrow for capitals and digits, so "G00" or "LAST GROUP" came out cut.
    int w = 16;
    // The widest need among the visible pages, and at least 16 pixels.
    for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
      if (!IsTabPage(c)) continue;
      auto* p = static_cast<CGTabPage*>(c);
      if (p->GetStyle() & GSTYLE_VISIBLE) w = std::max(w, TabWidthFor(p));
    }
    // Hidden pages get the same width as the visible pages that were measured.
    for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
      if (IsTabPage(c)) static_cast<CGTabPage*>(c)->m_tabWidth = std::min(m_maxTabWidth, w);
  }
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    if (!IsTabPage(c)) continue;
    auto* p = static_cast<CGTabPage*>(c);
    // Every page covers the controller's whole area; the strip's height comes from the largest
    // page font, so 14 gives 22.
    p->SetBounds(0, 0, W, H);
    maxFont = std::max(maxFont, p->FontHeight());
  }
  m_headerHeight = 8 + maxFont;
  int sum = 0;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    if (!IsTabPage(c)) continue;
    auto* p = static_cast<CGTabPage*>(c);
    if (!(p->GetStyle() & GSTYLE_VISIBLE)) continue;
    // Tabs are laid end to end from 0 in child order; hidden pages take no room and keep their old
    // tabX.
    p->m_tabX = sum;
    sum += p->m_tabWidth;
  }
  m_stripWidth = sum;
  // When the tabs overflow, two square buttons of font height + 3 go at the strip's right end,
  // centred in its height, and the strip loses room for both: a 14-pixel font gives 17-pixel
  // buttons at y 2, the right one at W - 17, the left one at W - 34 and a strip of W - 34.
  if (W < sum) {
    const int b = maxFont + 3;
    const int y = (m_headerHeight - b) / 2;
    if (m_rightButton) {
      m_rightButton->SetBounds(W - b, y, b, b);
      m_rightButton->SetStyle(GSTYLE_ACTIVE);
    }
    if (m_leftButton) {
      m_leftButton->SetBounds(W - 2 * b, y, b, b);
      m_leftButton->SetStyle(GSTYLE_ACTIVE);
    }
    m_stripWidth = W - 2 * b;
  } else {
    // When every tab fits, the strip scrolls back to its start and the buttons get style 0.
    m_firstTab = 0;
    if (m_rightButton) m_rightButton->SetStyle(0);
    if (m_leftButton) m_leftButton->SetStyle(0);
  }
  // This has to follow the tabX and m_stripWidth updates, since it reads both.
  EnsureCurrentTabVisible();
}

void CGSkPageController::EnsureCurrentTabVisible() {
  // With no tab page there is nothing to show; a current index with no page falls back to the
  // first page.
  if (!GetFirstChildOfClass(GCLASS(CGTabPage))) return;
  CGTabPage* p = PageAt(m_current);
  EnsureTabVisible(p ? p : PageAt(0));
}

bool CGSkPageController::ShowTab(CGTabPage* page) {
  // Pages of another controller, and hidden pages, are refused.
  if (!page || ControllerOf(page) != this || GetVisibleTabPageIndex(page) < 0) return false;
  const int offset = TabScrollOffset();
  // The tab already lies wholly in the strip at the present scroll.
  if (page->m_tabX >= offset && page->m_tabX + page->m_tabWidth - offset <= m_stripWidth) return false;
  const int before = m_firstTab;
  EnsureTabVisible(page);
  // A repaint happens only when the scroll moved.
  if (m_firstTab == before) return false;
  if (vt::DeviceContext* back = GetBackDC()) Paint(back);
  Flush();
  return true;
}

void CGSkPageController::EnsureTabVisible(CGTabPage* p) {
  const int v = GetVisibleTabPageIndex(p);
  // A tab left of the first one shown becomes the first. Otherwise, for five 50-pixel tabs (tabX 0
  // to 200), a 120-pixel strip and a page at visible index 3, the first tab goes 0, 1, 2, where
  // 200 - 100 = 100 fits; stepping back to 1 would need 250 - 50 = 200, so it stays at 2.
  if (v < m_firstTab) {
    m_firstTab = v;
    return;
  }
  const int n = CountVisibleTabPages(this);
  const int right = p->m_tabX + p->m_tabWidth;
  if (m_firstTab < 0) m_firstTab = 0;
  for (;;) {
    if (m_firstTab >= n || m_firstTab >= v) break;
    const CGPrimitive* f = GetVisibleTabPageAt(this, m_firstTab);
    if (f && right - static_cast<const CGTabPage*>(f)->m_tabX <= m_stripWidth) break;
    ++m_firstTab;
  }
  // Clamped to the last visible page; with no visible page this sets m_firstTab to -1, for which
  // TabScrollOffset gives 0.
  if (m_firstTab >= n) m_firstTab = n - 1;
  if (n <= 0) return;
  const auto* lastPage = static_cast<const CGTabPage*>(GetVisibleTabPageAt(this, n - 1));
  const int last = lastPage->m_tabX + lastPage->m_tabWidth;
  // Filled from the right: the first tab moves left while the last tab still fits.
  while (m_firstTab > 0) {
    --m_firstTab;
    const CGPrimitive* f = GetVisibleTabPageAt(this, m_firstTab);
    if (f && last - static_cast<const CGTabPage*>(f)->m_tabX > m_stripWidth) {
      ++m_firstTab;
      break;
    }
  }
}

CGTabPage* CGSkPageController::TabFromPoint(int x, int y) const {
  // Points right of the strip (over the buttons) or below it hit no tab.
  if (x >= m_stripWidth || y >= m_headerHeight) return nullptr;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsTabPage(c) && static_cast<CGTabPage*>(c)->TabHit(x, y)) return static_cast<CGTabPage*>(c);
  return nullptr;
}

void CGSkPageController::SelectTab(CGTabPage* page) {
  int i = 0;
  // i counts the tab pages before page, the same numbering PageAt uses; a page that is not a child
  // gives the number of tab pages.
  for (CGCore* c = GetFirstChild(); c && c != page; c = NextChild(c))
    if (IsTabPage(c)) ++i;
  // Clicking the current tab fires nothing.
  if (i == m_current) return;
  // GEVENT_EDIT_STORE fires while the old page is still current.
  FireEvent(GEVENT_EDIT_STORE);
  SetValue(i);
  FireEvent(GEVENT_CHANGED);
  if (vt::DeviceContext* back = GetBackDC()) Paint(back);
  Flush();
}

void CGSkPageController::SetValue(int index) {
  // Shared content: the content gadget moves to the new page. Page styles are not touched and
  // nothing is laid out.
  if (m_sharedContent) {
    if (index == m_current) return;
    CGTabPage* from = PageAt(m_current);
    CGTabPage* to = PageAt(index);
    // A page that does not exist takes no content; the content stays where it is.
    if (from && to && from->GetFirstChild()) from->GetFirstChild()->Reattach(to);
    m_current = index;
    return;
  }
  m_current = index;
  // Every primitive child, the scroll buttons included, has its children set to style 0; then only
  // the new page's children become active and are laid out. An index with no page leaves them all
  // hidden.
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->SetChildrenStyle(0);
  if (CGTabPage* p = PageAt(index)) {
    p->SetChildrenStyle(GSTYLE_ACTIVE);
    p->LayoutTree();
  }
}

void CGSkPageController::Route(MouseHandler handler, uint32_t flags, int32_t x, int32_t y) {
  const vt::Point c = ToChild(x, y);
  // Buttons are tried first, then tabs, then the current page; the gadget a press is forwarded to
  // is recorded in m_captured.
  for (CGPrimitive* b : {static_cast<CGPrimitive*>(m_leftButton), static_cast<CGPrimitive*>(m_rightButton)}) {
    // Only a button whose style holds every bit of GSTYLE_ACTIVE takes the press.
    if (b && b->HitTest(c.x, c.y, GSTYLE_VISIBLE) && (b->GetStyle() & GSTYLE_ACTIVE) == GSTYLE_ACTIVE) {
      m_captured = b;
      Forward(b, handler, flags, x, y);
      return;
    }
  }
  if (CGTabPage* tab = TabFromPoint(c.x, c.y)) {
    // A press on a tab selects it and goes no further.
    SelectTab(tab);
    return;
  }
  CGTabPage* page = PageAt(m_current);
  if (page && (page->GetStyle() & GSTYLE_ACTIVE) == GSTYLE_ACTIVE) {
    m_captured = page;
    Forward(page, handler, flags, x, y);
  }
}

void CGSkPageController::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  Route(&CGPrimitive::OnLButtonDown, flags, x, y);
}

void CGSkPageController::OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) {
  Route(&CGPrimitive::OnLButtonDblClk, flags, x, y);
}

CGPrimitive* CGSkPageController::ChildFromPoint(int x, int y, int mask) const {
  const vt::Point c = ToChild(x, y);
  for (CGPrimitive* b : {static_cast<CGPrimitive*>(m_leftButton), static_cast<CGPrimitive*>(m_rightButton)})
    if (b && (b->GetStyle() & mask) == mask && b->HitTest(c.x, c.y, mask)) return b;
  // Same order as Route, but when no button or tab is hit the current page is returned (null if
  // there is none) without testing the point against it.
  if (CGTabPage* tab = TabFromPoint(c.x, c.y)) return tab;
  return PageAt(m_current);
}

void CGSkPageController::OnUpdate(int hint, void* data) {
  CGGroup::OnUpdate(hint, data);
  // Hint 4 also lays out the whole tree once the base class has handled it.
  if (hint == 4) LayoutTree();
}

void CGSkPageController::ScalePrintRects(int scale) {
  (void)scale;
  // The scale is not used; each tab page's print bounds take the controller's whole print
  // rectangle.
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsTabPage(c))
      static_cast<CGTabPage*>(c)->SetPrintBounds(0, 0, m_printRect.Width(), m_printRect.Height());
}

void CGSkPageController::Paint(vt::DeviceContext* dc) {
  vt::Rect visible;
  // Nothing is painted without children, when not visible, or when the visible part is empty;
  // painting is clipped to the visible part.
  if (!GetFirstChild() || !(VisibleState(&visible) & GSTYLE_VISIBLE) || visible.IsEmpty()) return;
  dc->SelectClipRect(&visible);
  const vt::CoveredLater none(dc, nullptr, 0);
  CGTabPage* page = PageAt(m_current);
  DrawBeneath(dc, {page, m_leftButton, m_rightButton});
  // Of the pages, only the current one is painted; the others show only as the tabs Draw draws.
  if (page) page->Paint(dc);
  if (m_leftButton) m_leftButton->Paint(dc);
  if (m_rightButton) m_rightButton->Paint(dc);
}

vt::Rect CGSkPageController::OpaqueRect() const {
  // Paint draws nothing without a page; Draw fills the whole rectangle under its bevel.
  return GetFirstChild() ? FilledWith(GetBackColor()) : vt::Rect{};
}

void CGSkPageController::Draw(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  const BevelColors bevel = GetBevelColors(m_backColor);
  const vt::ColorRef c = GetBackColor();
  // Without kGroupDoubleFrame the bevel width is the frame style's low 16 bits; with it the width
  // is bits 1 to 15 and a second bevel is drawn inside the first.
  if (!(m_frameStyle & kGroupDoubleFrame)) {
    FillBevelRect(dc, r, m_frameStyle & 0xFFFF, c, bevel.shadow, bevel.highlight);
  } else {
    const int w = (m_frameStyle >> 1) & 0x7FFF;
    FillBevelRect(dc, r, w, c, bevel.shadow, bevel.highlight);
    DrawBevelLines(dc, w, bevel.highlight, bevel.shadow, r.left + w, r.top + w, r.right - w, r.bottom - w);
  }
  // The inactive tabs; the current page draws its own tab over them.
  CGCore* start = PageAt(m_firstTab < 0 ? m_current : m_firstTab);
  for (CGCore* ch = start; ch; ch = NextChild(ch)) {
    if (!IsKindOfClass(ch, GCLASS(CGSkTabPage))) continue;
    auto* p = static_cast<CGSkTabPage*>(ch);
    // Each tab is drawn with its own style and as inactive.
    if (p->GetStyle() & GSTYLE_VISIBLE) p->DrawSkinTab(dc, p->GetStyle(), 0);
  }
}

void CGSkPageController::ScrollTabsLeft() {
  // Scrolling stops at the first tab; the strip is repainted either way.
  if (m_firstTab > 0) --m_firstTab;
  if (vt::DeviceContext* back = GetBackDC()) Paint(back);
  Flush();
}

void CGSkPageController::ScrollTabsRight() {
  const int n = CountVisibleTabPages(this);
  if (n > 0) {
    const auto* last = static_cast<const CGTabPage*>(GetVisibleTabPageAt(this, n - 1));
    // Scrolls only while the last tab's right end lies past the strip, and never beyond the last
    // visible page; the strip is repainted either way.
    if (last->m_tabX + last->m_tabWidth - TabScrollOffset() > m_stripWidth && m_firstTab < n - 1)
      ++m_firstTab;
  }
  if (vt::DeviceContext* back = GetBackDC()) Paint(back);
  Flush();
}
