// The skinned cell columns (see GSkSheetColumns.h).
#include "gadget/sheet/GSkSheetColumns.h"

#include <algorithm>

#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "gadget/sheet/GSheetSkin.h"
#include "platform/gui/DeviceContext.h"

namespace {
// A skin block with the bitmaps of some of its fields.
template <int N>
struct Block {
  // The raw ints of the block, copied whole; fields that are not bitmaps hold cell sizes, margins,
  // offsets or colours read by the draw code.
  int32_t f[N] = {};
  // bitmaps[i] is the bitmap of the i-th field named in Set, in list order, not in field order.
  CGBitmap* bitmaps[4] = {};
  // The block must hold at least N ints. For the combo list {0, 1, 8, 9}, bitmaps[2] comes from
  // f[8].
  void Set(const int32_t* block, std::initializer_list<int> bitmapFields) {
    std::copy(block, block + N, f);
    int i = 0;
    for (int field : bitmapFields) bitmaps[i++] = LoadSkinBitmap(f[field]);
  }
  // Takes the list position from Set, so Bitmap(2) of the combo is the arrow from field 8.
  const vt::Bitmap* Bitmap(int i) const { return BitmapOf(bitmaps[i]); }
};
// Fields 2-3 are the button cell size and 4-7 its nine-slice margins; 10-11 are the arrow cell
// size.
Block<12> s_combo;     // 0 button, 1 button mask, 2 arrow, 3 arrow mask
// Fields 2-3 cell size, 4-7 margins, 8 the font argument, 9-10 the pressed text shift, 11-12 the
// shadow shift, 13-16 and 17-20 the unselected and selected text colours, 21 the shadow colour.
Block<22> s_push;      // 0 button, 1 mask
// Fields 2-3 are the lamp cell size.
Block<16> s_togLabel;  // 0 lamp, 1 lamp mask, 2-3 the unread button bitmaps
// Fields 2-3 are the icon cell size.
Block<4> s_cyclic;     // 0 icon, 1 mask
Block<4> s_togIcon;    // 0 icon, 1 mask

bool Even(int line) { return line % 2 == 0; }

// The zebra frame of a cell; the rectangle inside it.
vt::Rect Frame(const CGSheetArray* c, vt::DeviceContext* dc, int line, const vt::Rect& cell, int w) {
  DrawSheetCellFrame(dc, Even(line), c->IsLineSelected(line), w, cell);
  return InflateRect(cell, -w, -w);
}

void CellText(const CGSheetArray* c, vt::DeviceContext* dc, int line, int margin, int alignment,
              const std::string& text, const vt::Rect& r) {
  DrawSheetCellText(dc, c->GetEffectiveLineStyle(line), c->IsLineSelected(line), margin, alignment,
                    c->CellFont(), text, r);
}

// The result is used directly as the bitmap cell, so 0 is the active look and 1 the inactive one.
int Inactive(const CGSheetArray* c, int line) {
  return c->GetEffectiveLineStyle(line) == GSTYLE_ACTIVE ? 0 : 1;
}

// The group frame width when the column lies in a skinned check-icon/value group, else -1.
int GroupFrame(const CGSheetArray* c) {
  const CGCore* p = c->GetParent();
  return IsKindOfClass(p, GCLASS(CGSkSCheckIconValues))
             ? static_cast<const CGSheetArray*>(p)->CellFrameWidth()
             : -1;
}
}  // namespace

// The lists name which fields hold bitmap ids; the order of each list fixes the Bitmap(i) index
// used when drawing.
void SetSkSComboBoxsSkin(const int32_t block[12]) { s_combo.Set(block, {0, 1, 8, 9}); }
void SetSkSTogLabelButtonsSkin(const int32_t block[16]) { s_togLabel.Set(block, {0, 1, 4, 5}); }
void SetSkSCyclicLabelsSkin(const int32_t block[4]) { s_cyclic.Set(block, {0, 1}); }
void SetSkSTogIconButtonsSkin(const int32_t block[4]) { s_togIcon.Set(block, {0, 1}); }
void SetSkSPushButtonsSkin(const int32_t block[22]) { s_push.Set(block, {0, 1}); }

// Drops both the ints and the bitmap pointers, so later draws get null bitmaps and zero sizes.
void ResetSheetColumnSkins() {
  s_combo = {};
  s_push = {};
  s_togLabel = {};
  s_cyclic = {};
  s_togIcon = {};
}

// ---- labels ----

void CGSkSLabels::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  CellText(this, dc, line, 4, m_alignment, Text(line), Frame(this, dc, line, cell, m_cellFrameWidth));
}

// ---- cyclic labels ----

void CGSkSCyclicLabels::DrawLineNormal(vt::DeviceContext* dc, int line) {
  // Lines out of range are ignored before any clipping or drawing.
  if (!InLines(line)) return;
  ClipToVisibleRect(dc);
  vt::Rect cell;
  GetLineRect(line, &cell);
  const vt::Rect framed = Frame(this, dc, line, cell, m_cellFrameWidth);
  const vt::Rect inner = InflateRect(framed, -2, -2);
  // The icon is a square at the right of the inner area, as wide as it is high: an inner area of
  // 2,3,98,17 gives 84,3,98,17.
  const vt::Rect icon{inner.right - inner.Height(), inner.top, inner.right, inner.bottom};
  DrawBitmapCellBlended(dc, icon, s_cyclic.Bitmap(0), s_cyclic.Bitmap(1), Inactive(this, line), s_cyclic.f[2],
                        s_cyclic.f[3]);
  // The label is given the whole framed width, icon area included.
  if (const std::string* label = LabelOf(Index(line)))
    CellText(this, dc, line, 5, kAlignLeft, *label, framed);
}

void CGSkSCyclicLabels::DrawLinePressed(vt::DeviceContext* dc, int line) {
  if (!InLines(line)) return;
  vt::Rect cell, flush;
  GetLineRect(line, &cell);
  GetFlushRect(line, &flush);
  // The clip keeps out the top and bottom frame rows and anything outside the flush area, so the
  // two labels shifted below cannot spill beyond the cell.
  const vt::Rect clip = vt::IntersectRects(
      vt::Rect{cell.left, cell.top + m_cellFrameWidth, cell.right, cell.bottom - m_cellFrameWidth}, flush);
  dc->SelectClipRect(&clip);
  vt::Rect framed = Frame(this, dc, line, cell, m_cellFrameWidth);
  const vt::Rect inner = InflateRect(framed, -2, -2);
  const vt::Rect icon{inner.right - inner.Height(), inner.top, inner.right, inner.bottom};
  // Cell 2 is the pressed look, whatever the line's style.
  DrawBitmapCellBlended(dc, icon, s_cyclic.Bitmap(0), s_cyclic.Bitmap(1), 2, s_cyclic.f[2], s_cyclic.f[3]);
  const int h = framed.Height();
  const int index = Index(line);
  if (const std::string* label = LabelOf(index))
    CellText(this, dc, line, 5, kAlignLeft, *label, OffsetRect(framed, 0, -h / 2));
  // The next label wraps to 0 after the last; a negative index is passed on unchanged, so LabelOf
  // decides what it shows.
  if (const std::string* next = LabelOf(index < 0 ? index : (index + 1) % m_labelCount))
    CellText(this, dc, line, 5, kAlignLeft, *next, OffsetRect(framed, 0, h - h / 2));
}

// ---- drop-down ----

void CGSkSComboBoxs::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  DrawSheetCellFrame(dc, Even(line), IsLineSelected(line), m_cellFrameWidth, cell);
  const vt::Rect inner = InflateRect(cell, -2, -2);
  // The button is a fixed 16 pixels wide at the right of the inner area, whatever cell size the
  // block gives.
  const vt::Rect button{inner.right - 16, inner.top, inner.right, inner.bottom};
  const int state = Inactive(this, line);
  // The nine-slice face and the arrow take the same cell, 0 active or 1 inactive, and are drawn
  // into the same rectangle.
  DrawNineSliceCell(dc, s_combo.Bitmap(0), s_combo.Bitmap(1), state, s_combo.f[2], s_combo.f[3], s_combo.f[4],
                    s_combo.f[5], s_combo.f[6], s_combo.f[7], button);
  DrawBitmapCellBlended(dc, button, s_combo.Bitmap(2), s_combo.Bitmap(3), state, s_combo.f[10],
                        s_combo.f[11]);
  std::string text;
  if (ItemText(line, &text))
    CellText(this, dc, line, 2, kAlignLeft, text, vt::Rect{inner.left, inner.top, button.left, inner.bottom});
}

// ---- numbers ----

void CGSkSValues::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  vt::Rect r;
  const int gw = GroupFrame(this);
  // Inside a group the group has already drawn the frame, so only the inner area is filled: top,
  // right and bottom are inset by the group width and the left edge is kept.
  if (gw >= 0) {
    r = vt::Rect{cell.left, cell.top + gw, cell.right - gw, cell.bottom - gw};
    dc->FillSolidRect(r, SheetCellFill(Even(line), IsLineSelected(line)));
  } else {
    r = Frame(this, dc, line, cell, m_cellFrameWidth);
  }
  std::string text;
  GetLineValueText(line, &text);
  CellText(this, dc, line, 4, kAlignRight, text, r);
}

void CGSkSIntValues::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  std::string text;
  GetLineValueText(line, &text);
  CellText(this, dc, line, 4, kAlignRight, text, Frame(this, dc, line, cell, m_cellFrameWidth));
}

// ---- check-icon/value group ----

CGSkSCheckIconValues::CGSkSCheckIconValues(CGCore* parent, int id, uint32_t titleId)
    : CGSCheckIconValues(parent, id, titleId, 90, 12, 0) {}

void CGSkSCheckIconValues::BuildColumns() {
  // The icon column is one line high and wide, a square, and the value column takes the rest of
  // the group's width.
  const int h = GetLineHeight();
  new CGSkSTogIconButtons(this, h, m_subFontSize, m_subStatesOn, m_iconCellCount, m_iconCellWidth,
                          m_iconCellHeight, m_iconImageId, m_iconMaskId);
  // The value range runs from -999999999 to 999999999.
  new CGSkSValues(this, m_rect.Width() - h, m_subStatesOn, m_subFontSize, -999999999, 999999999);
  // Without a sheet the line count stays as it was.
  if (const CGSheet* sheet = GetSheet()) SetLineCount(sheet->m_lineCount);
}

void CGSkSCheckIconValues::Draw(vt::DeviceContext* dc) {
  // Only the frames are drawn here; the child columns draw their own cells.
  ForVisibleLines([&](int line, const vt::Rect& r) { Frame(this, dc, line, r, m_cellFrameWidth); });
}

void CGSkSCheckIconValues::DrawLine(vt::DeviceContext* dc, int line) {
  if (!InLines(line) || !(m_style & GSTYLE_VISIBLE)) return;
  vt::Rect r;
  GetLineRect(line, &r);
  // The group frame goes down before the children, so the children's cells paint over its inside.
  Frame(this, dc, line, r, m_cellFrameWidth);
  ForEachShownChild(this, [&](CGPrimitive* p) {
    if (IsKindOfClass(p, GCLASS(CGSheetArray))) static_cast<CGSheetArray*>(p)->DrawLine(dc, line);
  });
}

// ---- push buttons ----

int CGSkSPushButtons::ButtonCell(int line, int look) const {
  // Look 1 gives cell 2 and look 2 gives cell 3, any other look 0 or 1 by style; then selection
  // adds 4 and odd lines add 8. An odd selected pressed line gives 8 + 4 + 2 = 14.
  const int lookCell = look == 1 ? 2 : look == 2 ? 3 : Inactive(this, line);
  return (IsLineSelected(line) ? 4 : 0) + (Even(line) ? 0 : 8) + lookCell;
}

void CGSkSPushButtons::DrawSkinnedButton(vt::DeviceContext* dc, int line, int look) {
  if (!InLines(line) || !(m_style & GSTYLE_VISIBLE)) return;
  ClipToVisibleRect(dc);
  vt::Rect cell;
  GetLineRect(line, &cell);
  const int32_t* f = s_push.f;
  CGFont* font = GetSharedFont(m_fontSize, f[8], 0);
  // A missing font is passed on as null to the text drawing.
  const vt::Font* vf = font ? font->GetFont() : nullptr;
  // Text is laid out inside the nine-slice margins f[4..7], not inside the whole cell.
  const vt::Rect d = ShrinkByMargins(cell, f[4], f[5], f[6], f[7]);
  DrawSheetCellFrame(dc, Even(line), IsLineSelected(line), 0, cell);
  DrawNineSliceCell(dc, s_push.Bitmap(0), s_push.Bitmap(1), ButtonCell(line, look), f[2], f[3], f[4], f[5],
                    f[6], f[7], cell);
  // Only the pressed look shifts the text. The shadow is drawn first at that shift plus f[11],
  // f[12], in colour f[21].
  const int ox = look == 1 ? f[9] : 0, oy = look == 1 ? f[10] : 0;
  DrawTextInRect(d, m_alignment, ox + f[11], oy + f[12], static_cast<vt::ColorRef>(f[21]), vf, Text(line), 4,
                 dc);
  // Four colours per case: [0] active, [1] inactive, [2] pressed, [3] hot.
  const int32_t* colours = f + (IsLineSelected(line) ? 17 : 13);
  const int32_t colour = look == 1   ? colours[2]
                         : look == 2 ? colours[3]
                                     : (Inactive(this, line) ? colours[1] : colours[0]);
  DrawTextInRect(d, m_alignment, ox, oy, static_cast<vt::ColorRef>(colour), vf, Text(line), 4, dc);
}

// ---- toggles ----

int CGSkSTogLabelButtons::LampCell(int line) const {
  // An inactive line that is on gives 1 + 2 = 3, the last lamp cell.
  return (Value(line) ? 1 : 0) + (Inactive(this, line) ? 2 : 0);
}

void CGSkSTogLabelButtons::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  const vt::Rect framed = Frame(this, dc, line, cell, m_cellFrameWidth);
  // A square lamp at the left as high as the framed area; the label takes the rest with a margin
  // of 3.
  const vt::Rect square{framed.left, framed.top, framed.left + framed.Height(), framed.bottom};
  DrawBitmapCellBlended(dc, square, s_togLabel.Bitmap(0), s_togLabel.Bitmap(1), LampCell(line),
                        s_togLabel.f[2], s_togLabel.f[3]);
  CellText(this, dc, line, 3, kAlignLeft, Label(line),
           vt::Rect{square.right, framed.top, framed.right, framed.bottom});
}

int CGSkSTogIconButtons::IconCell(int line) const {
  return (Value(line) ? 1 : 0) + (Inactive(this, line) ? 2 : 0);
}

void CGSkSTogIconButtons::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  const int gw = GroupFrame(this);
  // In a group the left, top and bottom are inset by the group width and the right edge is kept,
  // the mirror of the value column's fill.
  if (gw >= 0)
    dc->FillSolidRect(vt::Rect{cell.left + gw, cell.top + gw, cell.right, cell.bottom - gw},
                      SheetCellFill(Even(line), IsLineSelected(line)));
  else
    Frame(this, dc, line, cell, m_cellFrameWidth);
  // A column with its own image uses it with its own cell size; otherwise the class-wide icon
  // block is used. Either way the icon is drawn over the whole cell, frame included.
  if (m_image)
    DrawBitmapCellBlended(dc, cell, m_image->GetBitmap(), m_mask ? m_mask->GetBitmap() : nullptr,
                          IconCell(line), m_cellWidth, m_cellHeight);
  else
    DrawBitmapCellBlended(dc, cell, s_togIcon.Bitmap(0), s_togIcon.Bitmap(1), IconCell(line), s_togIcon.f[2],
                          s_togIcon.f[3]);
}
