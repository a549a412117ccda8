// The skinned line headers (see CGSkSLine.h).
#include "gadget/sheet/CGSkSLine.h"

#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/sheet/GSheetSkin.h"
#include "platform/gui/DeviceContext.h"

namespace {
// A null CGFont gives a null vt::Font, so the results of GetSharedFont and GetLabelFont can be
// passed straight through.
const vt::Font* FontOf(const CGFont* f) { return f ? f->GetFont() : nullptr; }

// The skinned cell of a numbered line; the rectangle inside the skin's margins.
vt::Rect DrawNumberedCell(CGSLine* header, const SheetLineSkinCopy& copy, vt::DeviceContext* dc, int line,
                          const vt::Rect& cell) {
  // This is shared by the numbered and check-icon headers. The skin cell varies with parity,
  // selection and effective state, and the rectangle returned is the room left for content inside
  // the skin's margins.
  const SGSLineSkin& skin = copy.skin;
  DrawSkinnedLineCell(dc, line % 2 == 0, header->IsLineSelected(line), header->GetEffectiveLineStyle(line),
                      skin, BitmapOf(copy.image), BitmapOf(copy.mask), cell);
  return ShrinkByMargins(cell, skin.marginLeft, skin.marginTop, skin.marginRight, skin.marginBottom);
}

// The line number in the header's font size and the skin's style.
void DrawNumber(CGSLine* header, const SGSLineSkin& skin, vt::DeviceContext* dc, int line,
                const vt::Rect& r) {
  // The number uses the shared font at the header's own font size but in the skin's font style, so
  // the skin cannot change the size.
  DrawLineHeaderText(dc, header->NumberText(line), skin, header->IsLineSelected(line),
                     header->GetEffectiveLineStyle(line),
                     FontOf(GetSharedFont(header->FontSize(), skin.fontStyle, 0)), header->Alignment(), r);
}
}  // namespace

void CGSkSLine::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  // The number is drawn into the inner rectangle returned by the cell drawing, so the cell must be
  // drawn first.
  DrawNumber(this, vt::SkSLineSkin().skin, dc, line,
             DrawNumberedCell(this, vt::SkSLineSkin(), dc, line, cell));
}

CGFont* CGSkSChannelLine::GetLabelFont(vt::DeviceContext* dc, const std::string& label) {
  const SGSLineSkin& skin = vt::SkSChannelLineSkin().skin;
  // The label width is the cell width minus the side margins, less the mark. Style 1 subtracts the
  // line height minus the top and bottom margins, plus 3; other styles subtract 5. For example,
  // width 100, margins 4+4, line height 20 and margins 2+2 give 92 - 19 = 73.
  int width = m_rect.Width() - skin.marginLeft - skin.marginRight;
  if (m_labelStyle == 1)
    width -= GetLineHeight() - skin.marginTop - skin.marginBottom + 3;
  else
    width -= 5;
  return ShrinkSheetFont(dc, m_fontSize, skin.fontStyle, width, label);
}

void CGSkSChannelLine::MarkAndLabelRects(const vt::Rect& cell, vt::Rect* mark, vt::Rect* label) const {
  const SGSLineSkin& skin = vt::SkSChannelLineSkin().skin;
  const vt::Rect shrunk =
      ShrinkByMargins(cell, skin.marginLeft, skin.marginTop, skin.marginRight, skin.marginBottom);
  const vt::Rect inner = InflateRect(shrunk, -1, -1);
  // Style 1 puts a square mark, as wide as the inner height, at the left, with the label to its
  // right at full shrunk height. Other styles put a 3 px bar along the inner bottom, with the
  // label above it.
  if (m_labelStyle == 1) {
    *mark = vt::Rect{inner.left, inner.top, inner.left + inner.Height(), inner.bottom};
    *label = vt::Rect{mark->right, shrunk.top, shrunk.right, shrunk.bottom};
  } else {
    *mark = vt::Rect{inner.left, inner.bottom - 3, inner.right, inner.bottom};
    *label = vt::Rect{inner.left, inner.top, inner.right, inner.bottom - 3};
  }
}

void CGSkSChannelLine::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  const SheetLineSkinCopy& copy = vt::SkSChannelLineSkin();
  const int state = GetEffectiveLineStyle(line);
  // The channel header always passes not-selected, so selection never tints its cells or labels.
  DrawSkinnedLineCell(dc, line % 2 == 0, false, state, copy.skin, BitmapOf(copy.image), BitmapOf(copy.mask),
                      cell);
  vt::Rect mark, label;
  MarkAndLabelRects(cell, &mark, &label);
  const auto frame = static_cast<vt::ColorRef>(SheetSkin().channelMarkFrame);
  FillFramedRect(dc, mark, 1, LineColor(line), frame, frame, frame, frame);
  // The label font is fitted to the label's own text, so long labels are drawn in a smaller font.
  DrawLineHeaderText(dc, Label(line), copy.skin, false, state, FontOf(GetLabelFont(dc, Label(line))),
                     m_alignment, label);
}

int CGSkSCheckIconLine::IconCell(int line) const {
  // For example, a checked inactive line gives cell 3 and an unchecked active line gives cell 0.
  return (Check(line) ? 1 : 0) + (GetEffectiveLineStyle(line) != GSTYLE_ACTIVE ? 2 : 0);
}

void CGSkSCheckIconLine::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  const vt::Rect inner = DrawNumberedCell(this, vt::SkSCheckIconLineSkin(), dc, line, cell);
  // The icon takes a square at the left of the inner rectangle, sized by its height; the number
  // fills the rest.
  const vt::Rect square{inner.left, inner.top, inner.left + inner.Height(), inner.bottom};
  // The column's own icon strip is used when one is set; otherwise the icons shared by the skin
  // are used.
  if (m_iconImage) {
    DrawBitmapCellBlended(dc, square, BitmapOf(m_iconImage), BitmapOf(m_iconMask), IconCell(line),
                          m_iconCellWidth, m_iconCellHeight);
  } else {
    const SheetIconSet& icons = vt::SkSCheckIconLineIcons();
    DrawBitmapCellBlended(dc, square, BitmapOf(icons.image), BitmapOf(icons.mask), IconCell(line),
                          icons.cellWidth, icons.cellHeight);
  }
  DrawNumber(this, vt::SkSCheckIconLineSkin().skin, dc, line,
             vt::Rect{square.right, inner.top, inner.right, inner.bottom});
}
