// The scrolling body and the scroll manager (see CGScroll.h).
#include "gadget/CGScroll.h"

#include <algorithm>
#include <cstdint>

#include "gadget/CGRoot.h"
#include "gadget/CGScrollBar.h"
#include "gadget/GDraw.h"
#include "platform/gui/DeviceContext.h"

namespace {
// Background colour passed to the group constructor for both the body and the manager.
constexpr vt::ColorRef kScrollBack = 0x025E5E5E;

// The position clamped so that the view stays inside the content (0 for small content).
int ClampScroll(int pos, int content, int view) {
  const int maxPos = content - view;
  if (pos > maxPos) pos = maxPos;
  if (pos < 0) pos = 0;
  return pos;
}
}  // namespace

CGScroll::CGScroll(CGCore* parent, int id, int style)
    : CGGroup(parent, 0, 0, id, style, 0, 0, 0, 1, kScrollBack) {
  // Only a body created directly under a manager registers with it; under any other parent it
  // stays unregistered.
  if (IsKindOfClass(parent, GCLASS(CGScrollManager)))
    static_cast<CGScrollManager*>(parent)->RegisterBody(this);
}

CGScroll::~CGScroll() {
  // Clears the manager's pointer so that it does not point to a destroyed body.
  if (IsKindOfClass(GetParent(), GCLASS(CGScrollManager)))
    static_cast<CGScrollManager*>(GetParent())->ForgetPart(this);
}

const SGClassInfo* CGScroll::GetClassInfo() const { return GCLASS(CGScroll); }

void CGScroll::Draw(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  // The text and back colours are set only for the halftone fill and are restored at once.
  const vt::ColorRef oldText = dc->SetTextColor(0x02FFFFFF);
  const vt::ColorRef oldBack = dc->SetBkColor(0x02000000);
  dc->FillRect(r, vt::HalftoneBrush());
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
  // Example: r.left 10, scroll x 30 and content width 200 give a content frame from -20 to 180, so
  // the part scrolled past is left of the view.
  if (m_contentWidth >= 1 && m_contentHeight >= 1) {
    const vt::Rect content{r.left - m_scrollX, r.top - m_scrollY, r.left - m_scrollX + m_contentWidth,
                           r.top - m_scrollY + m_contentHeight};
    FillBevelRect(dc, content, 1, kScrollBack, 0x02CACACA, 0x02000000);
  }
}

void CGScroll::OnUpdate(int hint, void* data) {
  // Hint 1 clears every scroll, content and print value before the group passes the update on.
  if (hint == 1) {
    m_scrollX = m_scrollY = m_contentWidth = m_contentHeight = 0;
    m_printScrollX = m_printScrollY = 0;
    m_printContentWidth = m_printContentHeight = 0;
  }
  CGGroup::OnUpdate(hint, data);
}

void CGScroll::SetScrollX(int x) {
  // The value is not clamped here; CGScrollManager::SetScroll and SyncScrollBars clamp it.
  m_scrollX = x;
  // Without a back buffer only the value changes; the manager's Flush shows the painted buffer.
  if (vt::DeviceContext* back = GetBackDC()) Paint(back);
}

void CGScroll::SetScrollY(int y) {
  m_scrollY = y;
  if (vt::DeviceContext* back = GetBackDC()) Paint(back);
}

void CGScroll::FitContentToView() {
  // With content equal to the view, ClampScroll gives 0, and SyncScrollBars makes both bars
  // inactive because the view is not smaller than the content.
  m_contentWidth = m_rect.Width();
  m_contentHeight = m_rect.Height();
}

CGScrollManager::CGScrollManager(CGCore* parent, int left, int top, int id, int style, int width, int height,
                                 int frameWidth, int barWidth)
    : CGGroup(parent, left, top, id, style, width, height, frameWidth, 1, kScrollBack),
      m_barWidth(barWidth) {}

const SGClassInfo* CGScrollManager::GetClassInfo() const { return GCLASS(CGScrollManager); }

void CGScrollManager::ForgetPart(const CGCore* part) {
  // Each slot is tested on its own, so the part is cleared from every slot that holds it.
  if (m_body == part) m_body = nullptr;
  if (m_verticalBar == part) m_verticalBar = nullptr;
  if (m_horizontalBar == part) m_horizontalBar = nullptr;
}

// A missing bar counts as style 0, so LayoutTree treats it as unchanged.
int CGScrollManager::BarStyle(const CGScrollBar* bar) const { return bar ? bar->GetStyle() : 0; }

void CGScrollManager::Draw(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  const vt::ColorRef c = GetBackColor();
  const BevelColors bevel = GetBevelColors(c);
  FillBevelRect(dc, r, 1, c, bevel.shadow, bevel.highlight);
  // The corner square where the bars meet is drawn only when both bars are active; its size comes
  // from the bars' own rectangles.
  if (m_verticalBar && m_horizontalBar && (m_verticalBar->GetStyle() & GSTYLE_ACTIVE) == GSTYLE_ACTIVE &&
      (m_horizontalBar->GetStyle() & GSTYLE_ACTIVE) == GSTYLE_ACTIVE) {
    const vt::Rect corner{r.right - m_verticalBar->Rect().Width(),
                          r.bottom - m_horizontalBar->Rect().Height(), r.right - 1, r.bottom - 1};
    const vt::ColorRef light = LightenColor(c);
    const BevelColors lb = GetBevelColors(light);
    FillBevelRect(dc, corner, 1, light, lb.shadow, lb.highlight);
  }
}

void CGScrollManager::Layout() {
  const int W = m_rect.Width(), H = m_rect.Height();
  const int f = m_frameStyle, b = m_barWidth;
  // Example: W 200, H 100, f 2, b 16, both bars visible: body 182 by 82, vertical bar at x 184
  // with length 84, horizontal bar at y 84 with length 184. Without the vertical bar the body is
  // 200-2-2 = 196 wide, inset by f on both sides.
  int bodyWidth = W - f, bodyHeight = H - f;
  int horizontalLength = W, verticalLength = H;
  if (m_verticalBar && (m_verticalBar->GetStyle() & GSTYLE_VISIBLE)) {
    bodyWidth -= b;
    horizontalLength = W - b;
  } else {
    bodyWidth -= f;
  }
  if (m_horizontalBar && (m_horizontalBar->GetStyle() & GSTYLE_VISIBLE)) {
    bodyHeight -= b;
    verticalLength = H - b;
  } else {
    bodyHeight -= f;
  }
  // A manager smaller than its bars gets an empty body and bars, never reversed ones.
  if (m_body) m_body->SetBounds(f, f, std::max(bodyWidth, 0), std::max(bodyHeight, 0));
  if (m_verticalBar) m_verticalBar->SetBounds(W - b, 0, b, std::max(verticalLength, 0));
  if (m_horizontalBar) m_horizontalBar->SetBounds(0, H - b, std::max(horizontalLength, 0), b);
}

void CGScrollManager::SyncScrollBars() {
  if (!m_body) return;
  const int viewW = m_body->ViewWidth(), viewH = m_body->ViewHeight();
  // Positions are clamped first so that the bars receive a position inside their range.
  m_body->m_scrollX = ClampScroll(m_body->m_scrollX, m_body->m_contentWidth, viewW);
  m_body->m_scrollY = ClampScroll(m_body->m_scrollY, m_body->m_contentHeight, viewH);
  auto sync = [](CGScrollBar* bar, int content, int view, int pos) {
    if (!bar) return;
    bar->m_minimum = 0;
    bar->m_maximum = content;
    bar->m_page = view;
    // Example: content 500 and view 200 make the bar active; content 150 and view 200, or a view
    // of 0, set its style to 0.
    bar->SetStyle(view > 0 && view < content ? GSTYLE_ACTIVE : 0);
    bar->SetValue(bar->m_position);
    bar->SetValue(pos);
  };
  // The vertical bar follows the height and the horizontal bar the width.
  sync(m_verticalBar, m_body->m_contentHeight, viewH, m_body->m_scrollY);
  sync(m_horizontalBar, m_body->m_contentWidth, viewW, m_body->m_scrollX);
}

void CGScrollManager::LayoutTree() {
  // Styles from before the first layout, so the loop can see whether syncing changed them.
  int h = BarStyle(m_horizontalBar), v = BarStyle(m_verticalBar);
  CGGroup::LayoutTree();
  SyncScrollBars();
  // Showing one bar narrows the view and may make the other one necessary; a few more passes
  // settle that, and a layout that still flips ends with both bars hidden.
  for (int pass = 0; pass < kScrollSettlePasses; ++pass) {
    if (BarStyle(m_horizontalBar) == h && BarStyle(m_verticalBar) == v) return;
    h = BarStyle(m_horizontalBar);
    v = BarStyle(m_verticalBar);
    // Layout is redone only while the manager is visible; the bars are synced again in either
    // case.
    if (m_style & GSTYLE_VISIBLE) {
      Layout();
      for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
        if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->LayoutTree();
    }
    SyncScrollBars();
  }
  if (BarStyle(m_horizontalBar) == h && BarStyle(m_verticalBar) == v) return;
  // Reached only when the styles still change after all passes; both bars are cleared and the
  // group lays out once more.
  if (m_horizontalBar) m_horizontalBar->SetStyle(0);
  if (m_verticalBar) m_verticalBar->SetStyle(0);
  CGGroup::LayoutTree();
}

void CGScrollManager::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  // Later wheel input is aimed at the manager that was last clicked.
  if (CGRoot* root = GetRootGadget()) root->SetWheelTarget(this);
  CGGroup::OnLButtonDown(flags, x, y);
}

int CGScrollManager::CanScrollWheel(uint32_t flags, int32_t delta, int32_t x, int32_t y) {
  (void)flags, (void)x, (void)y;
  if (!HasEffectiveStyle(GSTYLE_ACTIVE) || !m_verticalBar || !m_body) return 0;
  if ((m_verticalBar->GetStyle() & GSTYLE_ACTIVE) != GSTYLE_ACTIVE) return 0;
  // A positive delta scrolls up, which needs a position above 0. Otherwise the bottom must still
  // be below the content: scroll 300, view 200 and content 500 give 500, which is not below 500,
  // so the result is 0.
  if (delta > 0) return m_body->m_scrollY > 0 ? 1 : 0;
  return m_body->m_scrollY + m_body->ViewHeight() < m_body->m_contentHeight ? 1 : 0;
}

bool CGScrollManager::OnMouseWheel(uint32_t flags, int32_t delta, int32_t x, int32_t y) {
  (void)flags, (void)x, (void)y;
  if (!m_verticalBar || !m_verticalBar->HasEffectiveStyle(GSTYLE_ACTIVE)) return false;
  // Example: delta 240 gives 2 lines and moves up by twice the bar's step; delta -120 gives -1 and
  // moves down one step.
  const int lines = static_cast<int16_t>(delta) / 120;
  const int sx = m_body ? m_body->m_scrollX : 0;
  const int sy = m_body ? m_body->m_scrollY : 0;
  SetScroll(sx, sy - lines * m_verticalBar->m_step);
  Redraw();
  Flush();
  return true;
}

void CGScrollManager::SetScroll(int x, int y) {
  if (m_body) {
    m_body->m_scrollX = ClampScroll(x, m_body->m_contentWidth, m_body->ViewWidth());
    m_body->m_scrollY = ClampScroll(y, m_body->m_contentHeight, m_body->ViewHeight());
  }
  // The bars receive the unclamped values; their SetValue clamps to their own range.
  if (m_horizontalBar) m_horizontalBar->SetValue(x);
  if (m_verticalBar) m_verticalBar->SetValue(y);
}

void CGScrollManager::SetScrollX(int x) {
  // The body paints into the back buffer, and Flush then shows it.
  if (m_body) m_body->SetScrollX(x);
  Flush();
}

void CGScrollManager::SetScrollY(int y) {
  if (m_body) m_body->SetScrollY(y);
  Flush();
}

int CGScrollManager::GetPrintPageCount(vt::DeviceContext* dc) {
  (void)dc;
  // 0 while either count is unset.
  return m_pagesAcross * m_pagesDown;
}

void CGScrollManager::SetPrintPage(int page) {
  // Without pages across there is no page to move to.
  if (!m_body || m_pagesAcross < 1) return;
  // Pages run row by row: page 5 with 3 across is column 2, row 1, so x = 2 * step x + base x.
  m_body->m_printScrollX = (page % m_pagesAcross) * m_pageStepX + m_printBaseX;
  m_body->m_printScrollY = (page / m_pagesAcross) * m_pageStepY + m_printBaseY;
}
