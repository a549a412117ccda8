// Record lists: the frame and the abstract body (see CGList.h).
#include "gadget/sheet/CGList.h"

#include <algorithm>

#include "gadget/CGRoot.h"
#include "gadget/CGRootMaster.h"
#include "gadget/CGScrollBar.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "platform/base/Text.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/VirtualKeys.h"

GADGET_DEFINE_RECORD(CGList, CGScrollManager)
GADGET_DEFINE_RECORD(CGListScreen, CGScroll)

const vt::ColorRef kStartUpListColors[kListColorCount] = {
    0x02FFFFFF, 0x02E6E6E6, 0x027F7F7F, 0x028F8F8F, 0x02333333, 0x02FFFFFF, 0x02999999, 0x02BEBEBE,
    0x02FDF3E7, 0x02FDF3E7, 0x02EEE5DA, 0x02FDF3E7, 0x02FFFFFF, 0x02FFFFFF, 0x02EEE5DA, 0x02FFFFFF,
    0x027F7F7F, 0x027F7F7F, 0x027F7F7F, 0x027F7F7F, 0x028F8F8F, 0x028F8F8F, 0x028F8F8F, 0x028F8F8F,
};

// Until the start-up set-up runs, the two row fills differ from the start-up values.
vt::ColorRef g_listColors[kListColorCount] = {
    0x02FDF3E7, 0x02FFFFFF, 0x027F7F7F, 0x028F8F8F, 0x02333333, 0x02FFFFFF, 0x02999999, 0x02BEBEBE,
    0x02FDF3E7, 0x02FDF3E7, 0x02EEE5DA, 0x02FDF3E7, 0x02FFFFFF, 0x02FFFFFF, 0x02EEE5DA, 0x02FFFFFF,
    0x027F7F7F, 0x027F7F7F, 0x027F7F7F, 0x027F7F7F, 0x028F8F8F, 0x028F8F8F, 0x028F8F8F, 0x028F8F8F,
};

namespace {
constexpr vt::ColorRef kBlack = 0x02000000;
// The list screens' own face, below the last row and right of the content: grey by design, unlike
// the white of the sheet and of the dialogs' tables, and fixed whatever the desktop's palette.
constexpr vt::ColorRef kListBackground = 0x02C0C0C0;
constexpr vt::ColorRef kMarkerBand = 0x02FFFF00;
constexpr vt::ColorRef kMarkerLine = 0x02FF0000;
// Period of the repeat timer that scrolls the list while a drag is outside the screen. Each tick
// scrolls by how far the point lies outside.
constexpr uint32_t kAutoScrollMilliseconds = 50;

// The last point of a drag, in the list screen's parent coordinates; one drag auto-scrolls at
// a time.
vt::Point g_listDragPoint;

// Fills a one-pixel-high line at y, from left up to but not including right.
void FillLine(vt::DeviceContext* dc, int left, int right, int y, vt::ColorRef colour) {
  dc->FillSolidRect(vt::Rect{left, y, right, y + 1}, colour);
}
}  // namespace

// Text wider than width is cut one UTF-8 character at a time to the longest prefix that still fits
// with "..." added. Text that fits is left as it is. If even the first character with "..." does
// not fit, the text becomes empty. A font is selected only when one is given, and the previous
// font is restored afterwards.
void FitTextWithEllipsis(std::string* text, vt::DeviceContext* dc, int width, const vt::Font* font) {
  const vt::Font* previous = font ? dc->SelectFont(font) : nullptr;
  if (dc->GetTextExtent(*text).cx > width) {
    std::string result;
    for (std::size_t pos = 0; pos < text->size();) {
      pos = vt::Utf8Next(*text, pos);
      std::string candidate = text->substr(0, pos) + "...";
      if (dc->GetTextExtent(candidate).cx > width) break;
      result = std::move(candidate);
    }
    *text = std::move(result);
  }
  if (font) dc->SelectFont(previous);
}

// Cells are laid out left to right across the row. Each call returns the next slice of the given
// width and moves x_ on. With x_ at 10, widths 30 and then 20 give 10 to 40 and 40 to 60.
vt::Rect ListRowCells::Next(int width) {
  const vt::Rect cell{x_, row_.top, x_ + width, row_.bottom};
  x_ += width;
  return cell;
}

// The cell advances even for empty text, so later columns stay in place. The fit width is separate
// from the cell width, and kNoFit skips the ellipsis cut.
void ListRowCells::Text(int width, int inset, int fit, std::string text) {
  const vt::Rect cell = Next(width);
  if (fit != kNoFit) FitTextWithEllipsis(&text, dc_, fit, font_);
  if (!text.empty()) DrawTextInRect(cell, kAlignLeft, 0, 0, colour_, font_, text, inset, dc_);
}

// ---- CGList ----

CGList::CGList(CGCore* parent) : CGScrollManager(parent, 0, 0, 0, GSTYLE_ACTIVE, 0, 0, 0, 20) {}

const SGClassInfo* CGList::GetClassInfo() const { return GCLASS(CGList); }

// The strip is the header's parent, and only when that parent is a primitive.
CGPrimitive* CGList::HeaderStrip() const {
  if (!m_header) return nullptr;
  CGCore* strip = m_header->GetParent();
  return IsPrimitive(strip) ? static_cast<CGPrimitive*>(strip) : nullptr;
}

void CGList::Layout() {
  // The low 16 bits of m_frameStyle give the frame thickness. A bar takes space from the inner
  // area only while its style is GSTYLE_ACTIVE.
  const int f = m_frameStyle & 0xFFFF, t = m_barWidth;
  const int W = m_rect.Width(), H = m_rect.Height();
  const int h = m_header ? m_header->Rect().Height() : 0;
  int innerWidth = W - 2 * f, innerHeight = H - 2 * f;
  if (m_verticalBar && m_verticalBar->GetStyle() == GSTYLE_ACTIVE) innerWidth -= t;
  if (m_horizontalBar && m_horizontalBar->GetStyle() == GSTYLE_ACTIVE) innerHeight -= t;
  int headerWidth = innerWidth;
  if (m_body) {
    // A one-pixel margin around the body.
    m_body->SetBounds(f + 1, f + h + 1, innerWidth - 2, innerHeight - h - 2);
    // The header is as wide as the body's content, not the visible area, so its columns span the
    // whole scrolled width.
    headerWidth = IsKindOfClass(m_body, GCLASS(CGListScreen))
                      ? static_cast<CGListScreen*>(m_body)->GetContentWidth()
                      : m_body->m_contentWidth;
  }
  int p = 0;
  if (m_verticalBar) m_verticalBar->SetBounds(W - f - t, f, t, innerHeight);
  if (m_horizontalBar) {
    m_horizontalBar->SetBounds(f, H - f - t, innerWidth, t);
    // p is the horizontal bar's position, and the header is placed at f - p so that it scrolls
    // with the body. With f 2 and p 40 its left edge is at -38.
    m_horizontalBar->GetValue(&p);
  }
  if (m_header) {
    if (CGPrimitive* strip = HeaderStrip()) {
      // The strip stays fixed at 1,1 with the visible width. Only the header inside it moves.
      strip->SetWidth(innerWidth - 2);
      strip->MoveTo(1, 1);
    }
    m_header->SetBounds(f - p, f, headerWidth, h);
  }
}

void CGList::SetScrollX(int x) {
  if (m_header) {
    // Only x changes; the header keeps its top. It is redrawn now, the body scrolls itself, and
    // one Flush covers both.
    m_header->MoveTo(-x, m_header->Rect().top);
    m_header->Redraw();
  }
  if (m_body) m_body->SetScrollX(x);
  Flush();
}

void CGList::ApplyPrintScale(int scale) {
  CGScrollManager::ApplyPrintScale(scale);
  // Once more, now that the header row's print height is scaled.
  ScalePrintRects(scale);
}

void CGList::ScalePrintRects(int scale) {
  (void)scale;
  // For print, the header and its strip span the full print width with the header's scaled height,
  // and the body takes the rest below them. With w 600, h 800 and a header of 30, the body is at
  // 0,30 with size 600 by 770.
  const int w = m_printRect.Width(), h = m_printRect.Height();
  int headerHeight = 0;
  if (m_header) {
    headerHeight = m_header->PrintRect().Height();
    if (CGPrimitive* strip = HeaderStrip()) strip->SetPrintBounds(0, 0, w, headerHeight);
    m_header->SetPrintBounds(0, 0, w, headerHeight);
  }
  if (m_body) m_body->SetPrintBounds(0, headerHeight, w, h - headerHeight);
}

void CGList::PrintSelf(vt::DeviceContext* dc, int page) {
  (void)page;
  if (!m_header) return;
  vt::Rect r;
  m_header->GetAbsolutePrintRect(&r);
  // Black rules are drawn along the header's top edge and its last row of pixels. Nothing is
  // printed without a header.
  FillLine(dc, r.left, r.right, r.top, kBlack);
  FillLine(dc, r.left, r.right, r.bottom - 1, kBlack);
}

// ---- CGListScreen ----

CGListScreen::CGListScreen(CGCore* parent, int id) : CGScroll(parent, id, GSTYLE_ACTIVE) {
  // The screen font is size 14 from the root master. Without a root master it stays unset, and
  // ListFont gives null.
  if (g_rootMaster) m_listFont = g_rootMaster->GetFont(14, 0, 0);
}

const SGClassInfo* CGListScreen::GetClassInfo() const { return GCLASS(CGListScreen); }

const vt::Font* CGListScreen::ListFont() const { return m_listFont ? m_listFont->GetFont() : nullptr; }

// Until ScalePrintRects picks a print font, printing uses the screen font.
const vt::Font* CGListScreen::PrintFont() const { return m_printFont ? m_printFont->GetFont() : ListFont(); }

// A marker line may lie at n, below the last row, but never past it.
void CGListScreen::ClampLinesToRowCount() {
  const int n = GetRowCount();
  if (m_firstLine > n) m_firstLine = n;
  if (m_secondLine > n) m_secondLine = n;
}

void CGListScreen::SelectRange(int a, int b) {
  const int n = GetRowCount();
  a = std::min(a, n - 1);
  b = std::min(b, n - 1);
  if (a < 0 || b < 0) {
    m_firstLine = m_secondLine = -1;
  } else if (a <= b) {
    m_firstLine = a;
    m_secondLine = b + 1;
  } else {
    m_firstLine = a + 1;
    m_secondLine = b;
  }
  ClampLinesToRowCount();
}

// first is m_scrollY / h; last adds the rows that cover the height, plus one, and is capped to n -
// 1. With h 20, scroll 50 and height 100: first 2, last 2 + 119 / 20 + 1 = 8. A height that is not
// positive gives the empty range 0 to -1.
void CGListScreen::GetVisibleRows(int* first, int* last) {
  const int h = GetRowHeight();
  if (h <= 0) {
    *first = 0;
    *last = -1;
    return;
  }
  *first = m_scrollY / h;
  *last = *first + (h + m_rect.Height() - 1) / h + 1;
  const int n = GetRowCount();
  if (*last >= n) *last = n - 1;
}

// The rect is in absolute coordinates, shifted by both scroll offsets, and is as wide as the
// content rather than the screen.
void CGListScreen::GetRowRect(int row, vt::Rect* out) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  const int h = GetRowHeight();
  const int left = r.left - m_scrollX, top = r.top + row * h - m_scrollY;
  *out = vt::Rect{left, top, left + GetContentWidth(), top + h};
}

void CGListScreen::FillListBackground(vt::DeviceContext* dc, const vt::Rect& rect) {
  dc->FillSolidRect(rect, kListBackground);
}

void CGListScreen::DrawRow(vt::DeviceContext* dc, const vt::Rect& rect, int row, bool selected) {
  (void)dc, (void)rect, (void)row, (void)selected;
}

void CGListScreen::DrawRowAt(vt::DeviceContext* dc, const vt::Rect& rect, int row) {
  DrawRow(dc, rect, row, IsRowSelected(row));
}

void CGListScreen::Draw(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  // The background is filled over the whole screen first, so the space below the last row shows
  // it.
  FillListBackground(dc, r);
  int first = 0, last = -1;
  GetVisibleRows(&first, &last);
  const int h = GetRowHeight();
  if (first <= last) {
    vt::Rect row;
    GetRowRect(first, &row);
    for (int i = first; i <= last; ++i) {
      // Fill and frame colours: even rows 0 and 8-11, odd rows 1 and 12-15; selected rows 2 and
      // 16-19, 3 and 20-23.
      const int odd = i & 1;
      // fill picks the row colour from 0 to 3, and frame = 8 + 4 * fill picks the first of its
      // four frame colours. A selected odd row gives fill 3 and frame colours 20 to 23.
      const int fill = (IsRowSelected(i) ? 2 : 0) + odd;
      const int frame = 8 + 4 * fill;
      FillFramedRect(dc, row, 1, g_listColors[fill], g_listColors[frame], g_listColors[frame + 1],
                     g_listColors[frame + 2], g_listColors[frame + 3]);
      DrawRowAt(dc, row, i);
      // Each row is moved down by h from the first row's rect, which already carries the scroll
      // offset.
      row = vt::OffsetRect(row, 0, h);
    }
  }
  const int n = GetRowCount();
  for (int k : {m_firstLine, m_secondLine}) {
    if (k < 0 || k > n) continue;
    // For each line k from 0 to n, a 3-pixel band starts 1 pixel above the boundary, with a
    // 1-pixel line through its middle. With top 0, h 20, k 3 and no scroll, the band covers 59 to
    // 61 and the line lies at 60.
    const int y = r.top + k * h - m_scrollY - 1;
    dc->FillSolidRect(vt::Rect{r.left, y, r.right, y + 3}, kMarkerBand);
    FillLine(dc, r.left, r.right, y + 1, kMarkerLine);
  }
}

void CGListScreen::Layout() {
  // The content size comes from the row count and the row height, and the scroll range follows it.
  m_contentWidth = GetContentWidth();
  m_contentHeight = GetRowCount() * GetRowHeight();
  // A drag that a layout interrupts is forgotten.
  m_anchorRow = m_currentRow = -1;
  ClampLinesToRowCount();
}

int CGListScreen::RowFromPoint(int x, int y) {
  (void)x;
  const int h = GetRowHeight();
  vt::Point offset;
  GetChildOffset(&offset);
  // x is not used. y plus the child offset is divided by the row height and kept within 0 to n -
  // 1. An empty list yields -1.
  int row = std::max(h > 0 ? (y + offset.y) / h : 0, 0);
  const int n = GetRowCount();
  if (row >= n) row = n - 1;
  return row;
}

// The selection is extended from the anchor, then redrawn and flushed before GEVENT_CHANGED fires.
void CGListScreen::DragTo(int row) {
  m_currentRow = row;
  SelectRange(m_anchorRow, row);
  Redraw();
  Flush();
  FireEvent(GEVENT_CHANGED);
}

void CGListScreen::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  // A Shift press with an anchor extends the block through OnMouseMove; any other press sets a new
  // anchor. The base handler runs in both cases.
  if ((flags & vt::kMkShift) && m_anchorRow != -1) {
    // The block grows from the anchor of the earlier press.
    OnMouseMove(flags, x, y);
  } else {
    const int row = RowFromPoint(x, y);
    m_anchorRow = m_currentRow = row;
    SelectRange(row, row);
    Redraw();
    Flush();
    FireEvent(GEVENT_CHANGED);
  }
  CGScroll::OnLButtonDown(flags, x, y);
}

void CGListScreen::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  g_listDragPoint = vt::Point{x, y};
  // A point inside the screen stops the timer. A point outside starts it only when no repeat
  // timer, which is a global, is running.
  if (HitTest(x, y, GSTYLE_VISIBLE))
    KillRepeatTimer();
  else if (!g_repeatTimer)
    StartRepeatTimer(kAutoScrollMilliseconds);
  const int row = RowFromPoint(x, y);
  // A redraw and an event happen only when the row under the point changes.
  if (row != m_currentRow) DragTo(row);
  CGScroll::OnMouseMove(flags, x, y);
}

void CGListScreen::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  // The timer is killed first, so no scroll tick follows the release.
  KillRepeatTimer();
  const int row = RowFromPoint(x, y);
  // The anchor stays, for a later Shift-press.
  if (row != m_currentRow) DragTo(row);
  CGScroll::OnLButtonUp(flags, x, y);
}

void CGListScreen::OnTimer(uint32_t id) {
  if (id != vt::GTIMER_REPEAT) return;
  auto* manager = static_cast<CGScrollManager*>(FindAncestorOfClass(GCLASS(CGScrollManager)));
  // d is the point's y relative to the screen's top. Below the bottom, the list scrolls down by d
  // - H unless it is already at the end; above the top it scrolls by d while m_scrollY is at least
  // 1. With H 200 and d 230, delta is 30.
  const int d = g_listDragPoint.y - m_rect.top, H = m_rect.Height();
  int delta = 0;
  if (manager && manager->m_verticalBar) {
    if (d > H) {
      if (m_scrollY < m_contentHeight - H) delta = d - H;
    } else if (d < 0 && m_scrollY >= 1) {
      delta = d;
    }
  }
  if (delta != 0) {
    // The bar keeps the position in range; the body follows it.
    CGScrollBar* bar = manager->m_verticalBar;
    int value = 0;
    bar->GetValue(&value);
    // The bar is moved, and m_scrollY is read back from it, so the body takes the bar's clamped
    // position.
    bar->SetValue(value + delta);
    bar->GetValue(&m_scrollY);
  } else {
    // Once no scrolling is needed the timer stops. A later move outside the screen starts it
    // again.
    KillRepeatTimer();
  }
  const int row = RowFromPoint(g_listDragPoint.x, g_listDragPoint.y);
  // Nothing happens unless the row or the scroll position changed.
  if (row == m_currentRow && delta == 0) return;
  m_currentRow = row;
  SelectRange(m_anchorRow, row);
  // The whole manager is redrawn when one is found, so its bars follow as well.
  CGPrimitive* redrawn = manager ? static_cast<CGPrimitive*>(manager) : this;
  redrawn->Redraw();
  redrawn->Flush();
  // GEVENT_CHANGED fires here only on ticks that scrolled.
  if (delta != 0) FireEvent(GEVENT_CHANGED);
}

void CGListScreen::RelayoutList() {
  CGCore* parent = GetParent();
  // The parent must be a primitive. It is laid out again, and is redrawn only when it has a root
  // and its effective style is visible.
  if (!IsPrimitive(parent)) return;
  auto* list = static_cast<CGPrimitive*>(parent);
  list->LayoutTree();
  if (CGRoot* root = list->GetRootGadget(); root && (list->GetEffectiveStyle() & GSTYLE_VISIBLE))
    root->RedrawPrimitive(list);
}

// ---- printing ----

void CGListScreen::ScalePrintRects(int scale) {
  if (g_rootMaster) m_printFont = g_rootMaster->GetFont(14 * scale, 0, 0);
  vt::Rect r;
  GetAbsolutePrintRect(&r);
  // Rows per page is the print height divided by the scaled row height, less one. A height of 1000
  // with rows of 40 gives 24.
  const int rowHeight = scale * GetRowHeight();
  // A print rectangle shorter than two rows leaves no row for a page (0 or less).
  m_rowsPerPrintPage = rowHeight > 0 ? r.Height() / rowHeight - 1 : 0;
}

int CGListScreen::GetPrintPageCount(vt::DeviceContext* dc) {
  (void)dc;
  if (m_rowsPerPrintPage <= 0) return 0;
  // The division rounds up, so 50 rows at 24 per page take 3 pages. Zero or fewer rows per page
  // give no pages.
  return (GetPrintRowCount() + m_rowsPerPrintPage - 1) / m_rowsPerPrintPage;
}

// first and last are left untouched, so the print loop keeps the empty range 0 to -1 that
// PrintSelf set.
void CGListScreen::GetPageRows(int page, int* first, int* last) { (void)page, (void)first, (void)last; }

// page counts from 0. With 24 rows per page and 50 rows, page 2 covers rows 48 and 49.
void CGListScreen::SplitPrintPage(int page, int* first, int* last) {
  *first = page * m_rowsPerPrintPage;
  *last = std::min((page + 1) * m_rowsPerPrintPage - 1, GetPrintRowCount() - 1);
}

void CGListScreen::PrintRow(vt::DeviceContext* dc, const vt::Rect& rect, int printRow, int flags) {
  (void)dc, (void)rect, (void)printRow, (void)flags;
}

void CGListScreen::PrintRowAt(vt::DeviceContext* dc, const vt::Rect& rect, int printRow) {
  PrintRow(dc, rect, printRow, 0);
}

void CGListScreen::PrintSelf(vt::DeviceContext* dc, int page) {
  vt::Rect r;
  GetAbsolutePrintRect(&r);
  // A rule is drawn at top + 1, and rows start at top + 2. The closing rule lies at the top of the
  // slot that follows the last printed row.
  FillLine(dc, r.left, r.right, r.top + 1, kBlack);
  const int h = GetRowHeight() * GetPrintScale();
  vt::Rect row{r.left, r.top + 2, r.right, r.top + 2 + h};
  int first = 0, last = -1;
  // PrintSelf's page counts from 1, and GetPageRows is given the page counting from 0.
  GetPageRows(page - 1, &first, &last);
  for (int i = first; i <= last; ++i) {
    PrintRowAt(dc, row, i);
    row = vt::OffsetRect(row, 0, h);
  }
  FillLine(dc, r.left, r.right, row.top, kBlack);
}
