// The skinned sheet, body and column header (see CGSkSheet.h).
#include "gadget/sheet/CGSkSheet.h"

#include <algorithm>

#include "gadget/CGButton.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "gadget/sheet/CGSLine.h"
#include "gadget/sheet/CGSheetArray.h"
#include "gadget/sheet/GSheetSkin.h"
#include "platform/gui/DeviceContext.h"

// ---- CGSkSheet, CGSkSheetScreen ----

void CGSkSheet::Draw(vt::DeviceContext* dc) {
  // The frame width is the low 16 bits of m_frameStyle, and all four sides use the skin's frame
  // colour.
  vt::Rect r;
  GetAbsoluteRect(&r);
  const auto frame = static_cast<vt::ColorRef>(SheetSkin().frame);
  FillFramedRect(dc, r, m_frameStyle & 0xFFFF, GetBackColor(), frame, frame, frame, frame);
}

vt::ColorRef CGSkSheet::GetBackColor() const {
  // A body colour of "no colour" falls back to the skin's background.
  return vt::IsNoColor(m_bodyColor) ? static_cast<vt::ColorRef>(SheetSkin().background) : m_bodyColor;
}

void CGSkSheetScreen::Draw(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  dc->FillSolidRect(r, GetBackColor());
}

vt::ColorRef CGSkSheetScreen::GetBackColor() const {
  // The body takes its parent's back colour, or 0 without a parent.
  const CGPrimitive* parent = ParentPrimitive();
  return parent ? parent->GetBackColor() : 0;
}

// ---- CGSkSColumn ----

bool CGSkSColumn::IsSheetColumn(const CGSheetArray* column) const {
  // Every GSTYLE_ACTIVE bit must be set; a null column never counts.
  return column && (column->GetStyle() & GSTYLE_ACTIVE) == GSTYLE_ACTIVE;
}

CGFont* CGSkSColumn::FitTitleFont(vt::DeviceContext* dc, int width, const std::string& title) {
  const SGSColumnSkin& skin = SheetColumnSkin();
  return ShrinkSheetFont(dc, skin.fontSize, skin.fontStyle, width, title);
}

void CGSkSColumn::DrawSkinnedTitle(vt::DeviceContext* dc, const vt::Rect& rect, int drawBackground,
                                   int titleStyle, int state, const std::string& title, int look) {
  const SGSColumnSkin& skin = SheetColumnSkin();
  if (drawBackground) {
    dc->FillSolidRect(rect, GetBackColor());
    // Skin cell 2 is pressed and 3 is hot; the normal look uses 1 for a state other than exactly
    // active, and 0 otherwise.
    const int cell = look == 1 ? 2 : look == 2 ? 3 : (state != GSTYLE_ACTIVE ? 1 : 0);
    DrawNineSliceCell(dc, SheetColumnImage(), SheetColumnMask(), cell, skin.cellWidth, skin.cellHeight,
                      skin.marginLeft, skin.marginTop, skin.marginRight, skin.marginBottom, rect);
  }
  // The font is fitted to the width inside the margins. It is selected only long enough to measure
  // the text height, then the previous font is restored.
  CGFont* font = FitTitleFont(dc, rect.Width() - skin.marginLeft - skin.marginRight, title);
  const vt::Font* f = font ? font->GetFont() : nullptr;
  const vt::Font* old = dc->SelectFont(f);
  const int h = dc->GetTextMetrics().height;
  dc->SelectFont(old);
  // The text is centred horizontally and centred vertically by half its height; a pressed title is
  // shifted by the skin's pressed offsets.
  int x = (rect.left + rect.right) / 2, y = (rect.top + rect.bottom) / 2 - h / 2;
  if (look == 1) {
    x += skin.pressedDx;
    y += skin.pressedDy;
  }
  // The shadow is drawn first, at its offset, so the coloured text lies over it.
  DrawTextAt(f, dc, x + skin.shadowDx, y + skin.shadowDy, vt::kTaCenter | vt::kTaTop,
             static_cast<vt::ColorRef>(skin.colorShadow), title);
  // The inactive colour applies only in the normal look, when titleStyle is nonzero and the state
  // is not exactly active.
  int32_t colour = skin.colorNormal;
  if (look == 1)
    colour = skin.colorPressed;
  else if (look == 2)
    colour = skin.colorHot;
  else if (titleStyle && state != GSTYLE_ACTIVE)
    colour = skin.colorInactive;
  DrawTextAt(f, dc, x, y, vt::kTaCenter | vt::kTaTop, static_cast<vt::ColorRef>(colour), title);
}

void CGSkSColumn::DrawTitleNormal(vt::DeviceContext* dc, const vt::Rect& rect, int drawBackground,
                                  int titleStyle, int state, const vt::Font* font, const std::string& title) {
  (void)font;
  DrawSkinnedTitle(dc, rect, drawBackground, titleStyle, state, title, 0);
}

void CGSkSColumn::DrawTitlePressed(vt::DeviceContext* dc, const vt::Rect& rect, int drawBackground,
                                   int titleStyle, int state, const vt::Font* font,
                                   const std::string& title) {
  (void)font;
  DrawSkinnedTitle(dc, rect, drawBackground, titleStyle, state, title, 1);
}

void CGSkSColumn::DrawTitleHot(vt::DeviceContext* dc, const vt::Rect& rect, int drawBackground,
                               int titleStyle, int state, const vt::Font* font, const std::string& title) {
  (void)font;
  DrawSkinnedTitle(dc, rect, drawBackground, titleStyle, state, title, 2);
}

void CGSkSColumn::Draw(vt::DeviceContext* dc) {
  CGSheet* sheet = GetSheet();
  if (!sheet || !sheet->m_body) return;
  vt::Rect r;
  GetAbsoluteRect(&r);
  // The starting point lies far outside every title.
  vt::Point p{-1000000, -1000000};
  CursorInRectCoords(this, &p);
  const bool active = IsActiveHeader();
  auto drawOne = [&](CGSheetArray* column, bool pressedNeedsActive) {
    // The pressed look needs the cursor over that title. For columns in view it also needs an
    // active header, but the line header does not. The hot look needs an active header and a fully
    // active column.
    if (column == m_pressedColumn && (active || !pressedNeedsActive) && TitleContains(column, p.x, p.y))
      column->DrawTitlePressed(dc, r.top, r.bottom);
    else if (column == m_hotColumn && active && IsSheetColumn(column))
      column->DrawTitleHot(dc, r.top, r.bottom);
    else
      column->DrawTitle(dc, r.top, r.bottom);
  };
  ForColumnsInView([&](CGSheetArray* column) { drawOne(column, true); });
  // The line header's title is drawn after the columns in view.
  if (sheet->m_lineHeader) drawOne(sheet->m_lineHeader, false);
}

void CGSkSColumn::RedrawNormal(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  const CGSheet* sheet = GetSheet();
  // The hot, pressed and line-header titles are each drawn once in the normal look, skipping
  // repeats when they are the same column.
  if (IsSheetColumn(m_hotColumn)) m_hotColumn->DrawTitle(dc, r.top, r.bottom);
  if (m_pressedColumn && m_pressedColumn != m_hotColumn) m_pressedColumn->DrawTitle(dc, r.top, r.bottom);
  if (sheet && sheet->m_lineHeader && sheet->m_lineHeader != m_hotColumn &&
      sheet->m_lineHeader != m_pressedColumn)
    sheet->m_lineHeader->DrawTitle(dc, r.top, r.bottom);
}

void CGSkSColumn::RedrawHot(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  const CGSheet* sheet = GetSheet();
  // Only a fully active hot column is drawn hot; the line header, unless it is the hot column, is
  // repainted normal.
  if (IsSheetColumn(m_hotColumn)) m_hotColumn->DrawTitleHot(dc, r.top, r.bottom);
  if (sheet && sheet->m_lineHeader && sheet->m_lineHeader != m_hotColumn)
    sheet->m_lineHeader->DrawTitle(dc, r.top, r.bottom);
}

void CGSkSColumn::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  if (!IsActiveHeader()) return;
  // The column under the press becomes pressed and is redrawn so. The hot column is cleared so
  // that hover does not repaint it hot while the button is held.
  m_pressedColumn = HitTest(x, y);
  if (!m_pressedColumn) return;
  RedrawWith(&CGSColumn::RedrawPressed);
  g_pressedInside = 1;
  m_hotColumn = nullptr;
}

void CGSkSColumn::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  if (!IsActiveHeader()) return;
  // The column under the release becomes hot. A click fires only when it is the column that was
  // pressed, and the pressed column is cleared either way.
  m_hotColumn = HitTest(x, y);
  RedrawWith(static_cast<void (CGSColumn::*)(vt::DeviceContext*)>(&CGSkSColumn::RedrawHot));
  if (m_hotColumn && m_hotColumn == m_pressedColumn) OnClick();
  m_pressedColumn = nullptr;
}

void CGSkSColumn::OnMouseHover(int32_t x, int32_t y) {
  if (!IsActiveHeader()) return;
  CGSheetArray* under = HitTest(x, y);
  // Hovering over the same column repaints nothing. Otherwise the old hot title is drawn normal
  // before the new one is drawn hot.
  if (under == m_hotColumn) return;
  RedrawWith(&CGSColumn::RedrawNormal);
  m_hotColumn = under;
  RedrawWith(static_cast<void (CGSColumn::*)(vt::DeviceContext*)>(&CGSkSColumn::RedrawHot));
}

void CGSkSColumn::OnMouseEnter(int32_t x, int32_t y) {
  if (!IsActiveHeader()) return;
  CGSColumn::OnMouseEnter(x, y);
  m_hotColumn = HitTest(x, y);
  if (m_hotColumn) RedrawWith(static_cast<void (CGSColumn::*)(vt::DeviceContext*)>(&CGSkSColumn::RedrawHot));
}

void CGSkSColumn::OnMouseLeave(int32_t x, int32_t y) {
  if (!IsActiveHeader()) return;
  // Only a fully active hot column is repainted normal and forgotten before the base handles the
  // leave.
  if (IsSheetColumn(m_hotColumn)) {
    RedrawWith(&CGSColumn::RedrawNormal);
    m_hotColumn = nullptr;
  }
  CGSColumn::OnMouseLeave(x, y);
}

void CGSkSColumn::OnClick() {
  // The pressed column is cleared only after the base's click, so the base still sees it.
  CGSColumn::OnClick();
  m_pressedColumn = nullptr;
}
