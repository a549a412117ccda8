// The sheet container and its body (see CGSheet.h).
#include "gadget/sheet/CGSheet.h"

#include <algorithm>

#include "gadget/CGRoot.h"
#include "gadget/CGScrollBar.h"
#include "gadget/GDraw.h"
#include "gadget/sheet/CGSColumn.h"
#include "gadget/sheet/CGSheetArray.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/HostWindow.h"

namespace {
// Checks only the gadget's own visible bit, not its parents', and treats a null pointer as hidden.
bool IsShown(const CGPrimitive* p) { return p && (p->GetStyle() & GSTYLE_VISIBLE); }

// Keeps a scroll position within 0 .. content - view; when the content is shorter than the view
// the result is 0. Example: pos 500, content 800, view 400 gives 400.
int ClampScroll(int pos, int content, int view) { return std::max(0, std::min(pos, content - view)); }

// Visits only the children that are sheet arrays, skipping any other gadget in the child ring.
template <typename F>
void ForEachColumn(const CGCore* parent, F&& f) {
  for (CGCore* c = parent->GetFirstChild(); c; c = parent->NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGSheetArray))) f(static_cast<CGSheetArray*>(c));
}
}  // namespace

CGSheet* FindSheet(const CGCore* node) {
  return static_cast<CGSheet*>(node ? node->FindAncestorOfClass(GCLASS(CGSheet)) : nullptr);
}

// Converts the desktop cursor to the host window's client coordinates, then subtracts the gadget's
// origin.
bool CursorInRectCoords(const CGPrimitive* gadget, vt::Point* out) {
  vt::HostWindow* host = gadget->GetHostWindow();
  if (!host) return false;
  const vt::Point client = host->ScreenToClient(vt::CurrentDesktop().CursorPos());
  vt::Point origin;
  gadget->GetOrigin(&origin);
  *out = vt::Point{client.x - origin.x, client.y - origin.y};
  return true;
}

CGSheet* CGSheetGadget::GetSheet() const { return FindSheet(this); }

// ---- CGSheet ----

CGSheet::CGSheet(CGCore* parent, int left, int top, int width, int height, int id, int style, int frameWidth,
                 int barWidth, int lineCount, int lineHeight)
    : CGScrollManager(parent, left, top, id, style, width, height, frameWidth, barWidth),
      m_lineCount(lineCount),
      m_lineHeight(lineHeight) {}

// The halftone brush mixes the back colour, set as text colour, with its brightened form, set as
// background colour; both DC colours are restored before the bevel is drawn.
void CGSheet::Draw(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  const vt::ColorRef back = GetBackColor();
  const vt::ColorRef oldText = dc->SetTextColor(back);
  const vt::ColorRef oldBack = dc->SetBkColor(BrightenColor(back));
  dc->FillRect(r, vt::HalftoneBrush());
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
  const BevelColors bevel = GetBevelColors(back);
  DrawBevelLines(dc, 1, bevel.shadow, bevel.highlight, r.left, r.top, r.right, r.bottom);
  // The square at the bottom-right corner is boxed only when both bars are active, because only
  // then does a gap open where the two bars meet.
  if (m_verticalBar && m_horizontalBar && (m_verticalBar->GetStyle() & GSTYLE_ACTIVE) == GSTYLE_ACTIVE &&
      (m_horizontalBar->GetStyle() & GSTYLE_ACTIVE) == GSTYLE_ACTIVE) {
    vt::Rect v, h;
    m_verticalBar->GetAbsoluteRect(&v);
    m_horizontalBar->GetAbsoluteRect(&h);
    FillBevelRect(dc, vt::Rect{v.left, h.top, r.right, r.bottom}, 1, 0x02C0C0C0, 0x025E5E5E, 0x02FFFFFF);
  }
}

// Calls CGGroup directly and skips CGScrollManager's handler, so the press does not make the sheet
// the wheel target.
void CGSheet::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) { CGGroup::OnLButtonDown(flags, x, y); }

// Bars sit on the right and bottom edges and are shortened by the bar width to leave the corner
// free. The column header gets its width before the line header's width is taken off, so it spans
// over the line header as well. Example: W 300, F 2, B 16, vertical bar shown, line header 40
// wide: the column header is 282 wide, and the body starts at x 42 and is 242 wide.
void CGSheet::Layout() {
  const int W = m_rect.Width(), H = m_rect.Height();
  // The frame width is the low 16 bits of the frame style.
  const int F = m_frameStyle & 0xFFFF, B = m_barWidth;
  int bodyWidth = W - 2 * F, bodyHeight = H - 2 * F;
  int horizontalLength = W, verticalLength = H;
  if (IsShown(m_verticalBar)) {
    bodyWidth = W - F - B;
    horizontalLength = W - B;
  }
  if (IsShown(m_horizontalBar)) {
    bodyHeight = H - F - B;
    verticalLength = H - B;
  }
  auto* columnHeader = static_cast<CGPrimitive*>(m_columnHeader);
  auto* lineHeader = static_cast<CGPrimitive*>(m_lineHeader);
  if (columnHeader) columnHeader->SetBounds(F, F, bodyWidth, columnHeader->Rect().Height());
  if (m_verticalBar) m_verticalBar->SetBounds(W - B, 0, B, verticalLength);
  if (m_horizontalBar) m_horizontalBar->SetBounds(0, H - B, horizontalLength, B);
  int bodyLeft = F, bodyTop = F;
  // A hidden header still gets bounds, but it takes no room from the body.
  if (IsShown(lineHeader)) {
    bodyLeft += lineHeader->Rect().Width();
    bodyWidth -= lineHeader->Rect().Width();
  }
  if (IsShown(columnHeader)) {
    bodyTop += columnHeader->Rect().Height();
    bodyHeight -= columnHeader->Rect().Height();
  }
  if (lineHeader) lineHeader->SetBounds(F, bodyTop, lineHeader->Rect().Width(), bodyHeight);
  if (m_body) m_body->SetBounds(bodyLeft, bodyTop, bodyWidth, bodyHeight);
}

// Only the column header follows the horizontal scroll, so only it is redrawn before the flush.
void CGSheet::SetScrollX(int x) {
  if (m_body) m_body->SetScrollX(x);
  if (m_columnHeader) static_cast<CGPrimitive*>(m_columnHeader)->Redraw();
  Flush();
}

void CGSheet::SetScrollY(int y) {
  if (m_body) m_body->SetScrollY(y);
  if (m_lineHeader) static_cast<CGPrimitive*>(m_lineHeader)->Redraw();
  Flush();
}

void CGSheet::ScrollToLine(int line) {
  if (!m_verticalBar || !m_body) return;
  m_verticalBar->SetValue(line * m_lineHeight - (m_body->ViewHeight() - m_lineHeight) / 2);
  int value = 0;
  m_verticalBar->GetValue(&value);
  m_body->m_scrollY = value;
}

// Direct children include the headers, which are arrays, and the body, which passes the count on
// to its columns.
void CGSheet::SetLineCount(int count) {
  m_lineCount = count;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    if (IsKindOfClass(c, GCLASS(CGSheetArray)))
      static_cast<CGSheetArray*>(c)->SetLineCount(count);
    else if (IsKindOfClass(c, GCLASS(CGSheetScreen)))
      static_cast<CGSheetScreen*>(c)->SetLineCount(count);
  }
}

// The body is updated before the line header; a place equal to the count appends the lines.
void CGSheet::InsertLines(int at, int count) {
  // Lines go before an existing line or at the end; a place past the end inserts nothing.
  if (count <= 0 || at > m_lineCount) return;
  m_lineCount += count;
  if (IsKindOfClass(m_body, GCLASS(CGSheetScreen)))
    static_cast<CGSheetScreen*>(m_body)->InsertLines(at, count);
  if (m_lineHeader) m_lineHeader->InsertLines(at, count);
}

void CGSheet::DeleteLines(int at, int count) {
  if (count <= 0 || at < 0 || at + count > m_lineCount) return;
  m_lineCount -= count;
  if (IsKindOfClass(m_body, GCLASS(CGSheetScreen)))
    static_cast<CGSheetScreen*>(m_body)->DeleteLines(at, count);
  if (m_lineHeader) m_lineHeader->DeleteLines(at, count);
}

// Counts both ends inclusively in either order. Example: first 7, last 3 gives 5. The result is 0
// while either end is -1.
int CGSheet::GetSelectedCount() const {
  if (m_selectionFirst >= 0 && m_selectionLast >= 0) return std::abs(m_selectionLast - m_selectionFirst) + 1;
  return 0;
}

int CGSheet::LinesPerRow() const {
  return IsKindOfClass(m_body, GCLASS(CGSheetScreen)) ? static_cast<CGSheetScreen*>(m_body)->m_linesPerRow
                                                      : 1;
}

// With print selection on, the range is the selection in either order. The last line is cut back
// to the first line of the last printed row. Example: a 0, b 10, 4 lines per row gives last 8.
// With one line per row, last stays b. An empty selection (-1, -1) gives first 0 and last -1, an
// empty range.
void CGSheet::GetPrintLineRange(int* first, int* last) const {
  const int n = std::max(1, LinesPerRow());
  int a = 0, b = m_lineCount - 1;
  const CGRoot* root = GetRootGadget();
  if (root && root->GetPrintSelection()) {
    a = std::min(m_selectionFirst, m_selectionLast);
    b = std::max(m_selectionFirst, m_selectionLast);
  }
  *first = a < 0 ? 0 : a;
  *last = std::min(b, a + n * ((b - a) / n));
}

void CGSheet::ApplyPrintScale(int scale) {
  CGScrollManager::ApplyPrintScale(scale);
  m_printLineHeight = scale * m_lineHeight;
  if (!m_body) return;
  m_pageStepX = 0;
  m_pagesAcross = IsKindOfClass(m_body, GCLASS(CGSheetScreen))
                      ? static_cast<CGSheetScreen*>(m_body)->CountColumnBlocks()
                      : 1;
  m_printBaseX = 0;
  const int n = std::max(1, LinesPerRow());
  const int rows = m_printLineHeight > 0 ? m_body->PrintRect().Height() / m_printLineHeight : 0;
  int first = 0, last = -1;
  GetPrintLineRange(&first, &last);
  m_pageStepY = rows * m_printLineHeight;
  // A page shorter than one line, or an empty range, leaves no pages down.
  if (m_pageStepY <= 0 || last < first)
    m_pagesDown = 0;
  else
    m_pagesDown = ((last - first) / n + 1 + rows - 1) / rows;
  m_printBaseY = 0;
}

// The line header takes the left strip under the column header, the column header spans the full
// print width, and the body gets the rest.
void CGSheet::ScalePrintRects(int scale) {
  CGScrollManager::ScalePrintRects(scale);
  const int PW = m_printRect.Width(), PH = m_printRect.Height();
  auto* lineHeader = static_cast<CGPrimitive*>(m_lineHeader);
  auto* columnHeader = static_cast<CGPrimitive*>(m_columnHeader);
  const int LW = lineHeader ? scale * lineHeader->Rect().Width() : 0;
  const int CH = columnHeader ? scale * columnHeader->Rect().Height() : 0;
  if (m_body) m_body->SetPrintBounds(LW, CH, PW - LW, PH - CH);
  if (lineHeader) lineHeader->SetPrintBounds(0, CH, LW, PH - CH);
  if (columnHeader) columnHeader->SetPrintBounds(0, 0, PW, CH);
  m_printLineHeight = scale * m_lineHeight;
}

// page is zero-based here. page % across picks the column block and page / across picks the band
// of rows. Example: 3 across, page 4 gives block 1 and a scroll of one page step down.
void CGSheet::SetPrintPage(int page) {
  if (!m_body || m_pagesAcross < 1) return;
  const int across = m_pagesAcross;
  const int blockX = IsKindOfClass(m_body, GCLASS(CGSheetScreen))
                         ? static_cast<CGSheetScreen*>(m_body)->GetBlockX(page % across)
                         : 0;
  m_body->m_printScrollX = blockX + m_printBaseX;
  m_body->m_printScrollY = (page / across) * m_pageStepY + m_printBaseY;
}

// Print pages are numbered from 1, so the page is shifted to zero-based. The sheet draws nothing
// itself.
void CGSheet::PrintSelf(vt::DeviceContext* dc, int page) {
  (void)dc;
  SetPrintPage(page - 1);
}

int CGSheet::GetPrintContentWidth() const {
  const int lineWidth = m_lineHeader ? static_cast<const CGPrimitive*>(m_lineHeader)->PrintRect().Width() : 0;
  return lineWidth + (m_body ? m_body->m_printContentWidth : 0);
}

// ---- CGSheetScreen ----

CGSheetScreen::CGSheetScreen(CGCore* parent, int id, int style) : CGScroll(parent, id, style) {}

// Only a direct CGSheet parent counts, not a further ancestor.
CGSheet* CGSheetScreen::Sheet() const {
  return IsKindOfClass(GetParent(), GCLASS(CGSheet)) ? static_cast<CGSheet*>(GetParent()) : nullptr;
}

// Shown columns are placed left to right in child order at their own widths, and all of them get
// the full height of line count times line height. Example: widths 80 and 120 with 10 lines of 20
// give content 200 × 200. The scroll is then clamped to the new content.
void CGSheetScreen::Layout() {
  const CGSheet* sheet = Sheet();
  if (!sheet) return;
  const int H = sheet->m_lineHeight * sheet->m_lineCount;
  int x = 0;
  ForEachShownChild(this, [&](CGPrimitive* p) {
    p->MoveTo(x, 0);
    x = p->Rect().right;
    p->SetHeight(H);
  });
  m_contentWidth = x;
  m_contentHeight = H;
  m_scrollX = ClampScroll(m_scrollX, x, ViewWidth());
  m_scrollY = ClampScroll(m_scrollY, H, ViewHeight());
}

// Children are laid out first because Layout reads the children's resulting rectangles.
void CGSheetScreen::LayoutTree() {
  ForEachShownChild(this, [&](CGPrimitive* p) { p->LayoutTree(); });
  Layout();
}

// Children are scaled before this body because ScalePrintRects reads their print rectangles.
void CGSheetScreen::ApplyPrintScale(int scale) {
  ForEachShownChild(this, [&](CGPrimitive* p) { p->ApplyPrintScale(scale); });
  ScalePrintRects(scale);
}

// The print counterpart of Layout, with the height multiplied by the scale.
void CGSheetScreen::ScalePrintRects(int scale) {
  const CGSheet* sheet = Sheet();
  if (!sheet) return;
  const int H = scale * sheet->m_lineHeight * sheet->m_lineCount;
  int x = 0;
  ForEachShownChild(this, [&](CGPrimitive* p) {
    p->SetPrintPos(x, 0);
    x = p->PrintRect().right;
    p->SetPrintHeight(H);
  });
  m_printContentWidth = x;
  m_printContentHeight = H;
  m_printScrollX = ClampScroll(m_printScrollX, x, m_printRect.Width());
  m_printScrollY = ClampScroll(m_printScrollY, H, m_printRect.Height());
}

void CGSheetScreen::SetLineCount(int count) {
  ForEachColumn(this, [count](CGSheetArray* c) { c->SetLineCount(count); });
}

void CGSheetScreen::InsertLines(int at, int count) {
  ForEachColumn(this, [at, count](CGSheetArray* c) { c->InsertLines(at, count); });
}

void CGSheetScreen::DeleteLines(int at, int count) {
  ForEachColumn(this, [at, count](CGSheetArray* c) { c->DeleteLines(at, count); });
}

// Packs the visible columns greedily into page-wide blocks. Example: page width 500 and columns of
// 200, 200 and 200: the third column starts block 1, and the result is 2. A callback that returns
// true stops the walk at that block. When the visible columns are all zero wide, the result is 0
// blocks.
template <typename F>
int CGSheetScreen::WalkBlocks(F&& onNewBlock) const {
  const int P = m_printRect.Width();
  int blocks = 0, sum = 0;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    if (!IsPrimitive(c)) continue;
    auto* p = static_cast<CGPrimitive*>(c);
    if (!(p->GetStyle() & GSTYLE_VISIBLE)) continue;
    const int w = p->PrintRect().Width();
    // A column wider than the page makes a block of its own, never an empty one before it.
    if (P < sum + w && sum > 0) {
      ++blocks;
      sum = 0;
      if (onNewBlock(p, blocks)) return blocks;
    }
    sum += w;
  }
  return sum > 0 ? blocks + 1 : blocks;
}

int CGSheetScreen::CountColumnBlocks() const {
  return WalkBlocks([](CGPrimitive*, int) { return false; });
}

// Block 0, and any block number past the last one, give x 0.
int CGSheetScreen::GetBlockX(int block) const {
  if (block <= 0) return 0;
  int x = 0;
  WalkBlocks([&](CGPrimitive* p, int n) {
    if (n != block) return false;
    x = p->PrintRect().left;
    return true;
  });
  return x;
}

// Children are printed from last to first. A column is printed only if the current page's view
// holds its whole width; other primitives are always printed.
void CGSheetScreen::PrintTree(vt::DeviceContext* dc, int page) {
  if (!(GetEffectiveStyle() & GSTYLE_VISIBLE)) return;
  vt::Rect visible;
  if (!GetVisiblePrintRect(&visible) || visible.IsEmpty()) return;
  const vt::KeptClip kept(dc);
  PrintSelf(dc, page);
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c)) {
    if (IsKindOfClass(c, GCLASS(CGSheetArray))) {
      auto* column = static_cast<CGSheetArray*>(c);
      if (column->IsInPrintPage()) column->PrintTree(dc, page);
    } else if (IsPrimitive(c)) {
      static_cast<CGPrimitive*>(c)->PrintTree(dc, page);
    }
  }
}

void CGSheetScreen::GetVisibleLineRange(int* first, int* last) const {
  const CGSheet* sheet = Sheet();
  if (!sheet || sheet->m_printLineHeight <= 0) {
    *first = 0;
    *last = -1;
    return;
  }
  int a = 0, b = -1;
  sheet->GetPrintLineRange(&a, &b);
  const int y = std::max(0, m_printScrollY);
  const int n = std::max(1, m_linesPerRow);
  const int h = sheet->m_printLineHeight;
  *first = a + n * (y / h);
  *last = std::min(b, *first + n * (m_printRect.Height() / h - 1));
}

void CGSheetScreen::GetLineRangeRect(int first, int last, vt::Rect* out) const {
  const CGSheet* sheet = Sheet();
  if (!sheet) {
    *out = vt::Rect{};
    return;
  }
  vt::Rect r;
  GetAbsoluteRect(&r);
  const int y0 = r.top - m_scrollY;
  *out = vt::Rect{r.left, y0 + first * sheet->m_lineHeight, r.right, y0 + (last + 1) * sheet->m_lineHeight};
}

// Flushes nothing when the body has no visible rectangle or when the lines lie outside it.
void CGSheetScreen::FlushLines(int first, int last) {
  vt::Rect lines, visible;
  GetLineRangeRect(first, last, &lines);
  if (!GetVisibleRect(&visible)) return;
  const vt::Rect r = vt::IntersectRects(lines, visible);
  if (!r.IsEmpty()) FlushRect(r);
}

int CGSheetScreen::GetPrintLineHeight() const {
  const CGSheet* sheet = Sheet();
  return sheet ? sheet->m_printLineHeight : 0;
}
