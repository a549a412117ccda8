// The skinned numeric columns (see CGSkSDigitals.h).
#include "gadget/sheet/CGSkSDigitals.h"

#include "gadget/GDraw.h"
#include "gadget/GText.h"
#include "gadget/sheet/GSheetSkin.h"
#include "platform/gui/DeviceContext.h"

namespace {
// The zebra frame of a cell; the rectangle inside the frame.
vt::Rect FrameCell(const CGSheetArray* column, vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  const int w = column->CellFrameWidth();
  DrawSheetCellFrame(dc, line % 2 == 0, column->IsLineSelected(line), w, cell);
  return InflateRect(cell, -w, -w);
}
}  // namespace

void CGSkSDigitals::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  const vt::Rect inner = FrameCell(this, dc, line, cell);
  std::string text;
  GetLineValueText(line, &text);
  DrawSheetCellText(dc, GetEffectiveLineStyle(line), IsLineSelected(line), 5, kAlignRight, CellFont(), text,
                    inner);
}

vt::ColorRef CGSkSAlarmDigitals::SkinBoxColor(int line, int i) const {
  // The skin's alarm colours form two groups of four. Offset 0 is used only when the effective
  // style equals GSTYLE_ACTIVE exactly, and offset 4 for any other state. Within a group, index 0
  // is alarm, 1 quiet, 2 not set up and 3 frame.
  const int32_t* c = SheetSkin().alarmColors + (GetEffectiveLineStyle(line) == GSTYLE_ACTIVE ? 0 : 4);
  const auto l = static_cast<size_t>(line);
  // A box whose bit is not in the line's mask gets the not-set-up colour; otherwise the alarm bit
  // picks alarm or quiet. The line indexes both arrays directly.
  if (!(m_alarmMask[l] & (1u << i))) return static_cast<vt::ColorRef>(c[2]);
  return static_cast<vt::ColorRef>((m_alarmBits[l] & (1u << i)) ? c[0] : c[1]);
}

void CGSkSAlarmDigitals::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  const vt::Rect inner = FrameCell(this, dc, line, cell);
  const int state = GetEffectiveLineStyle(line);
  // An invisible line keeps only the zebra frame drawn above.
  if (!(state & GSTYLE_VISIBLE)) return;
  if (ShowsBoxes(line)) {
    const auto frame = static_cast<vt::ColorRef>(SheetSkin().alarmColors[state == GSTYLE_ACTIVE ? 3 : 7]);
    // The boxes start 2 px inside the raw cell, not the frame's inner rectangle. Each is 4 px wide
    // and steps 5 px, so box i spans left+5i to left+5i+4; three boxes cover 14 px.
    const vt::Rect boxes = InflateRect(cell, -2, -2);
    vt::Rect box{boxes.left, boxes.top, boxes.left + 4, boxes.bottom};
    for (int i = 0; i < m_alarmBoxCount; ++i, box = OffsetRect(box, 5, 0))
      FillFramedRect(dc, box, 1, SkinBoxColor(line, i), frame, frame, frame, frame);
  }
  // The text is drawn right-aligned over the whole inner rectangle, after the boxes.
  if (!ShowsText(line)) return;
  std::string text;
  GetLineValueText(line, &text);
  DrawSheetCellText(dc, state, IsLineSelected(line), 5, kAlignRight, CellFont(), text, inner);
}
