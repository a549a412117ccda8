// The column header of a sheet (see CGSColumn.h).
#include "gadget/sheet/CGSColumn.h"

#include <algorithm>

#include "gadget/CGButton.h"
#include "gadget/CGScrollBar.h"
#include "gadget/GDraw.h"
#include "gadget/GText.h"
#include "gadget/sheet/CGSheetArray.h"
#include "platform/gui/DeviceContext.h"

// Registers itself as the column header of its parent when that parent is a sheet, so the sheet
// can reach the header through m_columnHeader.
CGSColumn::CGSColumn(CGCore* sheet, int id, int style, int height)
    : CGSheetGadget(sheet, 0, 0, id, style, 0, height) {
  if (IsKindOfClass(sheet, GCLASS(CGSheet))) static_cast<CGSheet*>(sheet)->RegisterColumnHeader(this);
}

CGSColumn::~CGSColumn() {
  if (IsKindOfClass(GetParent(), GCLASS(CGSheet))) {
    auto* sheet = static_cast<CGSheet*>(GetParent());
    // Unregisters only while the sheet still points at this header, so destroying a header that
    // another one has already replaced leaves the newer registration in place.
    if (sheet->m_columnHeader == this) sheet->RegisterColumnHeader(nullptr);
  }
}

// Paints the title of every visible column in the body's horizontal view, then the line header's
// title last. All titles share the header's top and bottom in root coordinates. Without a sheet or
// a body, nothing is painted.
void CGSColumn::Draw(vt::DeviceContext* dc) {
  CGSheet* sheet = GetSheet();
  if (!sheet || !sheet->m_body) return;
  vt::Rect r;
  GetAbsoluteRect(&r);
  ForColumnsInView([&](CGSheetArray* column) { column->DrawTitle(dc, r.top, r.bottom); });
  if (sheet->m_lineHeader) sheet->m_lineHeader->DrawTitle(dc, r.top, r.bottom);
}

void CGSColumn::ForColumnsInView(const std::function<void(CGSheetArray*)>& f) const {
  const CGSheet* sheet = GetSheet();
  if (!sheet || !sheet->m_body) return;
  const CGScroll* body = sheet->m_body;
  for (CGCore* c = body->GetFirstChild(); c; c = body->NextChild(c)) {
    if (!IsKindOfClass(c, GCLASS(CGSheetArray))) continue;
    auto* column = static_cast<CGSheetArray*>(c);
    const vt::Rect& cr = column->Rect();
    // Column rectangles are in the body's content coordinates, so any overlap with the view
    // counts. For example, with m_scrollX 100 and view width 300, a column at 50..99 is skipped,
    // 50..100 is kept and 400..450 is skipped.
    if (cr.right < body->m_scrollX || cr.left >= body->m_scrollX + body->ViewWidth()) continue;
    if (column->GetStyle() & GSTYLE_VISIBLE) f(column);
  }
}

bool CGSColumn::GetVisibleRect(vt::Rect* out) const {
  CGSheetGadget::GetVisibleRect(out);
  if (const CGSheet* sheet = GetSheet()) {
    vt::Rect r;
    GetAbsoluteRect(&r);
    // The header may reach down no further than the sheet's height minus 2, less the horizontal
    // bar's height when that bar is visible, measured from the header's top. For example, height
    // 200 with a visible 16-pixel bar gives room 182.
    int room = sheet->Rect().Height() - 2;
    if (sheet->m_horizontalBar && (sheet->m_horizontalBar->GetStyle() & GSTYLE_VISIBLE))
      room -= sheet->m_horizontalBar->Rect().Height();
    out->bottom = std::min(out->bottom, r.top + std::max(0, room));
    // An emptied rectangle becomes the zero rectangle, and the method returns false for it.
    if (out->IsEmpty()) *out = vt::Rect{};
  }
  return !out->IsEmpty();
}

void CGSColumn::DrawPlainTitle(vt::DeviceContext* dc, const vt::Rect& rect, int drawBackground,
                               int titleStyle, int state, const vt::Font* font, const std::string& title,
                               bool pressed) {
  if (drawBackground) {
    // A pressed face swaps the two edge colours of the unpressed face.
    if (pressed)
      FillBevelRect(dc, rect, 1, 0x02C0C0C0, 0x025E5E5E, 0x02FFFFFF);
    else
      FillBevelRect(dc, rect, 1, 0x02C0C0C0, 0x02FFFFFF, 0x025E5E5E);
  }
  // A title with a title style is embossed instead whenever the state is anything other than
  // exactly GSTYLE_ACTIVE.
  if (titleStyle && state != GSTYLE_ACTIVE) {
    DrawEmbossedText(dc, rect, kAlignCenter, 0x02C0C0C0, font, title);
    return;
  }
  const vt::Font* old = dc->SelectFont(font);
  // The font's height is measured with the font selected, and the DC's own font is then put back.
  // The text is drawn top-aligned at the middle minus half that height, so it sits centred. For
  // example, a rect with top 10 and bottom 30 and h 12 puts the text's top at 14.
  const int h = dc->GetTextMetrics().height;
  dc->SelectFont(old);
  DrawTextAt(font, dc, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2 - h / 2,
             vt::kTaCenter | vt::kTaTop, pressed ? 0x020000FF : 0x02000000, title);
}

void CGSColumn::DrawTitleNormal(vt::DeviceContext* dc, const vt::Rect& rect, int drawBackground,
                                int titleStyle, int state, const vt::Font* font, const std::string& title) {
  DrawPlainTitle(dc, rect, drawBackground, titleStyle, state, font, title, false);
}

void CGSColumn::DrawTitlePressed(vt::DeviceContext* dc, const vt::Rect& rect, int drawBackground,
                                 int titleStyle, int state, const vt::Font* font, const std::string& title) {
  DrawPlainTitle(dc, rect, drawBackground, titleStyle, state, font, title, true);
}

void CGSColumn::DrawTitleHot(vt::DeviceContext* dc, const vt::Rect& rect, int drawBackground, int titleStyle,
                             int state, const vt::Font* font, const std::string& title) {
  DrawPlainTitle(dc, rect, drawBackground, titleStyle, state, font, title, false);
}

void CGSColumn::RedrawWith(void (CGSColumn::*draw)(vt::DeviceContext*)) {
  vt::DeviceContext* back = GetBackDC();
  vt::Rect visible;
  if (!back || !GetVisibleRect(&visible)) return;
  back->SelectClipRect(&visible);
  (this->*draw)(back);
  // The clip is removed before flushing, so later drawing into the back buffer is not limited to
  // the header.
  back->SelectClipRect(nullptr);
  Flush();
}

// Repaints only the pressed title in its normal look, plus the line header's title. The line
// header is painted once only when it is itself the pressed column.
void CGSColumn::RedrawNormal(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  if (m_pressedColumn) m_pressedColumn->DrawTitle(dc, r.top, r.bottom);
  const CGSheet* sheet = GetSheet();
  if (sheet && sheet->m_lineHeader && sheet->m_lineHeader != m_pressedColumn)
    sheet->m_lineHeader->DrawTitle(dc, r.top, r.bottom);
}

void CGSColumn::RedrawPressed(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  if (m_pressedColumn) m_pressedColumn->DrawTitlePressed(dc, r.top, r.bottom);
  const CGSheet* sheet = GetSheet();
  if (sheet && sheet->m_lineHeader && sheet->m_lineHeader != m_pressedColumn)
    sheet->m_lineHeader->DrawTitle(dc, r.top, r.bottom);
}

// A body column's rectangle is in the body's scrolled coordinates, so x is moved by the body's
// child offset before comparing. Points left of the body's left edge never hit a body column. The
// line header is compared directly in sheet coordinates.
bool CGSColumn::TitleContains(const CGSheetArray* column, int x, int y) const {
  if (!CGSheetGadget::HitTest(x, y, GSTYLE_VISIBLE) || !column) return false;
  if ((column->GetStyle() & GSTYLE_ACTIVE) != GSTYLE_ACTIVE || !column->GetTitleStyle()) return false;
  const CGSheet* sheet = GetSheet();
  if (!sheet) return false;
  if (column == sheet->m_lineHeader) {
    const vt::Rect& lr = column->Rect();
    return x >= lr.left && x < lr.right && y >= m_rect.top && y < m_rect.bottom;
  }
  const CGScroll* body = sheet->m_body;
  if (!body || column->GetParent() != body) return false;
  vt::Point o;
  body->GetChildOffset(&o);
  const int cx = x + o.x;
  return column->Rect().left <= cx && cx < column->Rect().right && x >= body->Rect().left;
}

// The line header is tested first, so it wins over any body column at the same point. After it,
// the first matching body column in child order is returned.
CGSheetArray* CGSColumn::HitTest(int x, int y) const {
  const CGSheet* sheet = GetSheet();
  if (!sheet) return nullptr;
  if (CGSheetArray* lh = sheet->m_lineHeader) {
    const vt::Rect& lr = lh->Rect();
    if ((lh->GetStyle() & GSTYLE_ACTIVE) == GSTYLE_ACTIVE && lh->GetTitleStyle() && x >= lr.left &&
        x < lr.right && y >= m_rect.top && y < m_rect.bottom)
      return lh;
  }
  if (!sheet->m_body) return nullptr;
  const CGScroll* body = sheet->m_body;
  for (CGCore* c = body->GetFirstChild(); c; c = body->NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGSheetArray)) && TitleContains(static_cast<CGSheetArray*>(c), x, y))
      return static_cast<CGSheetArray*>(c);
  return nullptr;
}

void CGSColumn::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  // Acts only when the header's style is exactly GSTYLE_ACTIVE, not merely when it includes that
  // flag.
  if (m_style != GSTYLE_ACTIVE) return;
  m_pressedColumn = HitTest(x, y);
  if (!m_pressedColumn) return;
  // g_pressedInside remembers whether the pointer was last over the pressed title, so later moves
  // repaint only when that changes.
  g_pressedInside = 1;
  RedrawWith(&CGSColumn::RedrawPressed);
}

void CGSColumn::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  if (m_style != GSTYLE_ACTIVE) return;
  // Without a pressed column, inside is 0, so a move with no press redraws at most once and then
  // stops.
  const int inside = m_pressedColumn && TitleContains(m_pressedColumn, x, y) ? 1 : 0;
  if (inside == g_pressedInside) return;
  g_pressedInside = inside;
  RedrawWith(inside ? &CGSColumn::RedrawPressed : &CGSColumn::RedrawNormal);
}

void CGSColumn::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  if (m_style != GSTYLE_ACTIVE) return;
  // A release outside the pressed title yields no click.
  if (!m_pressedColumn || !TitleContains(m_pressedColumn, x, y)) return;
  RedrawWith(&CGSColumn::RedrawNormal);
  // OnClick reads m_pressedColumn, so the column is cleared only after it has run.
  OnClick();
  m_pressedColumn = nullptr;
}

void CGSColumn::OnClick() {
  CGSheet* sheet = GetSheet();
  CGSheetArray* column = m_pressedColumn;
  if (!column) return;
  if (sheet && column == sheet->m_lineHeader) {
    const int lo = std::min(sheet->m_selectionFirst, sheet->m_selectionLast);
    const int hi = std::max(sheet->m_selectionFirst, sheet->m_selectionLast);
    if (lo != 0 || hi + 1 != sheet->m_lineCount)
      sheet->SetSelection(0, sheet->m_lineCount - 1);
    else
      sheet->SetSelection(-1, -1);
    column->FireEvent(GEVENT_HEADER_CLICKED);
    // The whole sheet is redrawn because the selection of every line may have changed.
    sheet->Redraw();
    sheet->Flush();
    return;
  }
  column->FireEvent(GEVENT_HEADER_CLICKED);
}

void CGSColumn::PrintSelf(vt::DeviceContext* dc, int page) {
  (void)page;
  CGSheet* sheet = GetSheet();
  if (!sheet || !sheet->m_body) return;
  vt::Rect r;
  GetAbsolutePrintRect(&r);
  const CGScroll* body = sheet->m_body;
  for (CGCore* c = body->GetFirstChild(); c; c = body->NextChild(c)) {
    if (!IsKindOfClass(c, GCLASS(CGSheetArray))) continue;
    auto* column = static_cast<CGSheetArray*>(c);
    const vt::Rect& pr = column->PrintRect();
    // Unlike on screen, only columns lying wholly inside the body's printed view are printed. The
    // line header's title is printed after them, and page is not used.
    if (pr.left < body->m_printScrollX || pr.right > body->m_printScrollX + body->PrintRect().Width())
      continue;
    if (!(column->GetStyle() & GSTYLE_VISIBLE)) continue;
    column->PrintTitle(dc, r.top, r.bottom);
  }
  if (sheet->m_lineHeader) sheet->m_lineHeader->PrintTitle(dc, r.top, r.bottom);
}
