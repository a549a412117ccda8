// The numeric columns of a sheet (see CGSDigitals.h).
#include "gadget/sheet/CGSDigitals.h"

#include <algorithm>

#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "gadget/sheet/SheetCellColors.h"
#include "platform/base/Numbers.h"
#include "platform/gui/DeviceContext.h"
#include "recorder/RecorderStatus.h"

using namespace vt::sheetcell;

namespace {
// Status 3 is the no-data status; SheetValueText formats the number only for status 0.
constexpr int kStatusNoData = 3;
// A value column with alarm boxes writes no text for no data and for statuses 4 and 5.
bool DrawsText(int status) { return status != kStatusNoData && status != 4 && status != 5; }
}  // namespace

// Uses SampleStatusText's text when it has one. Otherwise status 0 and no data give an empty text,
// and any other status gives "- OFF -".
const char* SheetStatusText(int status) {
  if (const char* text = SampleStatusText(status)) return text;
  return status == 0 || status == kStatusNoData ? "" : "- OFF -";
}

std::string SheetNumberText(double value, int decimals, int exponent) {
  // A negative decimals counts as 0. For example, 3.14159 with decimals 2 and no exponent gives
  // "3.14". With exponent set, the FormatExp3 text is trimmed by TrimExponentText.
  if (!exponent) return vt::FormatC("%.*f", decimals < 0 ? 0 : decimals, value);
  std::string text = vt::FormatExp3(value, decimals < 0 ? 0 : decimals);
  TrimExponentText(&text);
  return text;
}

std::string SheetValueText(double value, int status, int decimals, int exponent) {
  return status == 0 ? SheetNumberText(value, decimals, exponent) : std::string(SheetStatusText(status));
}

std::string SheetShownValueText(double value, int status, int decimals, int exponent) {
  // Gives empty text for the statuses that leave an alarm value cell blank (no data, 4 and 5).
  if (!DrawsText(status)) return std::string();
  return SheetValueText(value, status, decimals, exponent);
}

// ---- CGSDigitals ----

CGSDigitals::CGSDigitals(CGCore* parent, int id, int width, uint32_t titleId)
    : CGSheetArray(parent, id, 0, width, 1, 12, titleId) {
  // Four per-line arrays, all indexed by line, sized to the base's m_capacity and zero-filled.
  const auto n = static_cast<size_t>(m_capacity);
  m_values.assign(n, 0.0);
  m_statuses.assign(n, 0);
  m_decimals.assign(n, 0);
  m_exponents.assign(n, 0);
}

void CGSDigitals::GetLineValueText(int line, std::string* text) {
  // A line outside InLines leaves *text as it was.
  if (!InLines(line)) return;
  const auto i = static_cast<size_t>(line);
  *text = SheetValueText(m_values[i], m_statuses[i], m_decimals[i], m_exponents[i]);
}

void CGSDigitals::SetLineDecimals(int line, int n) {
  if (InLines(line)) m_decimals[static_cast<size_t>(line)] = n;
}

void CGSDigitals::SetLineExponent(int line, int flag) {
  if (InLines(line)) m_exponents[static_cast<size_t>(line)] = flag;
}

void CGSDigitals::SetLineValue(int line, double value) {
  if (InLines(line)) m_values[static_cast<size_t>(line)] = value;
}

void CGSDigitals::GetLineValue(int line, double* value) {
  if (InLines(line)) *value = m_values[static_cast<size_t>(line)];
}

void CGSDigitals::InsertLines(int at, int count) {
  if (count > 0 && at <= m_lineCount) {
    // New zero entries go in at 'at' using the current m_lineCount, before the base records the
    // new count. With count of 0 or less, or at past the line count, the arrays stay as they are,
    // but the base is still called.
    InsertLineEntries(&m_values, m_lineCount, at, count, 0.0);
    InsertLineEntries(&m_statuses, m_lineCount, at, count, 0);
    InsertLineEntries(&m_decimals, m_lineCount, at, count, 0);
    InsertLineEntries(&m_exponents, m_lineCount, at, count, 0);
  }
  CGSheetArray::InsertLines(at, count);
}

void CGSDigitals::DeleteLines(int at, int count) {
  // Entries are removed using the line count before the base changes it, so all four arrays stay
  // parallel.
  DeleteLineEntries(&m_values, m_lineCount, at, count);
  DeleteLineEntries(&m_statuses, m_lineCount, at, count);
  DeleteLineEntries(&m_decimals, m_lineCount, at, count);
  DeleteLineEntries(&m_exponents, m_lineCount, at, count);
  CGSheetArray::DeleteLines(at, count);
}

void CGSDigitals::SetLineCount(int count) {
  // The entries are brought to count before the base records the new line count.
  GrowLineEntries(&m_values, count, 0.0);
  GrowLineEntries(&m_statuses, count, 0);
  GrowLineEntries(&m_decimals, count, 0);
  GrowLineEntries(&m_exponents, count, 0);
  CGSheetArray::SetLineCount(count);
}

bool CGSDigitals::InHorizontalView() const {
  const CGScroll* body = GetScroll();
  // Without a body, the column counts as in view. Otherwise any horizontal overlap with the body's
  // view counts, as in the column header.
  if (!body) return true;
  return !(m_rect.right < body->m_scrollX || m_rect.left >= body->m_scrollX + body->ViewWidth());
}

void CGSDigitals::Draw(vt::DeviceContext* dc) {
  if (!InHorizontalView()) return;
  ForVisibleLines([&](int line, const vt::Rect& r) { DrawCell(dc, line, r); });
}

void CGSDigitals::DrawLine(vt::DeviceContext* dc, int line) {
  ForOneLine(dc, line, [&](int l, const vt::Rect& r) { DrawCell(dc, l, r); });
}

void CGSDigitals::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  // Selected lines get the selected fill, and lines without GSTYLE_ENABLED get the inactive text
  // colour. The frame is drawn only for a frame width above 0.
  const vt::ColorRef back = IsLineSelected(line) ? kCellSelected : kCell;
  const vt::ColorRef text = (GetLineStyle(line) & GSTYLE_ENABLED) ? kTextActive : kTextInactive;
  if (m_cellFrameWidth > 0) FillBevelRect(dc, cell, m_cellFrameWidth, back, kBlack, kBevelDark);
  std::string s;
  GetLineValueText(line, &s);
  // The text is right-aligned with an inset of 5.
  DrawTextInRect(cell, kAlignRight, 0, 0, text, CellFont(), s, 5, dc);
}

void CGSDigitals::PrintSelf(vt::DeviceContext* dc, int page) {
  (void)page;
  if (!IsInPrintPage()) return;
  ForPrintLines([&](int line, const vt::Rect& r) { PrintCell(dc, line, r); });
}

void CGSDigitals::PrintCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  DrawRectSides(dc, 2 | 8, kBlack, cell.left, cell.top, cell.right, cell.bottom);
  // A line with a non-zero status prints only its two frame sides and no text.
  if (Status(line) != 0) return;
  std::string s;
  GetLineValueText(line, &s);
  // The inset grows with the print scale; for example, scale 3 gives 15.
  DrawTextInRect(cell, kAlignRight, 0, 0, kBlack, m_printFont ? m_printFont->GetFont() : nullptr, s,
                 5 * GetPrintScale(), dc);
}

// ---- CGSAlarmDigitals ----

CGSAlarmDigitals::CGSAlarmDigitals(CGCore* parent, int id, uint32_t titleId)
    : CGSDigitals(parent, id, 100, titleId) {
  m_alarmBits.assign(static_cast<size_t>(m_capacity), 0);
  // The mask starts with its low four bits set, so boxes 0 to 3 are enabled for every line.
  m_alarmMask.assign(static_cast<size_t>(m_capacity), 0x0F);
}

void CGSAlarmDigitals::SetLineAlarms(int line, int bits) {
  if (InLines(line)) m_alarmBits[static_cast<size_t>(line)] = static_cast<uint8_t>(bits);
}

void CGSAlarmDigitals::SetLineAlarmMask(int line, int mask) {
  if (InLines(line)) m_alarmMask[static_cast<size_t>(line)] = static_cast<uint8_t>(mask);
}

void CGSAlarmDigitals::InsertLines(int at, int count) {
  if (count > 0 && at <= m_lineCount) {
    InsertLineEntries(&m_alarmBits, m_lineCount, at, count, uint8_t{0});
    InsertLineEntries(&m_alarmMask, m_lineCount, at, count, uint8_t{0x0F});
  }
  CGSDigitals::InsertLines(at, count);
}

void CGSAlarmDigitals::DeleteLines(int at, int count) {
  DeleteLineEntries(&m_alarmBits, m_lineCount, at, count);
  DeleteLineEntries(&m_alarmMask, m_lineCount, at, count);
  CGSDigitals::DeleteLines(at, count);
}

void CGSAlarmDigitals::SetLineCount(int count) {
  GrowLineEntries(&m_alarmBits, count, uint8_t{0});
  GrowLineEntries(&m_alarmMask, count, uint8_t{0x0F});
  CGSDigitals::SetLineCount(count);
}

vt::ColorRef CGSAlarmDigitals::AlarmBoxColor(int line, int i) const {
  const auto l = static_cast<size_t>(line);
  // A box whose mask bit is clear gets one fixed colour. An enabled box shows one colour when its
  // alarm bit is set and another when it is clear.
  if (!(m_alarmMask[l] & (1u << i))) return 0x02C0C0C0;
  return (m_alarmBits[l] & (1u << i)) ? 0x020000FF : 0x0200FF00;
}

bool CGSAlarmDigitals::GetLineAlarms(int line, unsigned* drawn, unsigned* on) {
  const auto l = static_cast<size_t>(line);
  if (line < 0 || !ShowsBoxes(line) || l >= m_alarmMask.size() || l >= m_alarmBits.size()) return false;
  // Only the low m_alarmBoxCount bits count, or all 8 from 8 boxes on. For example, 3 boxes, mask
  // 0x0F and bits 0x05 give drawn 0x07 and on 0x05. The method returns false for negative lines,
  // hidden boxes or lines past the arrays.
  const unsigned boxes = m_alarmBoxCount >= 8 ? 0xFFu : (1u << m_alarmBoxCount) - 1u;
  *drawn = m_alarmMask[l] & boxes;
  *on = m_alarmBits[l] & *drawn;
  return true;
}

bool CGSAlarmDigitals::ShowsText(int line) const { return DrawsText(Status(line)); }

bool CGSAlarmDigitals::ShowsBoxes(int line) const {
  const int status = Status(line);
  // Boxes stay shown for the no-data status even though its text is left blank.
  return m_showAlarms && status != 4 && status != 5;
}

void CGSAlarmDigitals::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  // The frame always uses the unselected fill, so selection does not show in an alarm cell. A line
  // without GSTYLE_VISIBLE stops after its frame.
  if (m_cellFrameWidth > 0) FillBevelRect(dc, cell, m_cellFrameWidth, kCell, kBlack, kBevelDark);
  const int style = GetLineStyle(line);
  if (!(style & GSTYLE_VISIBLE)) return;
  if (ShowsBoxes(line)) {
    const vt::Rect inner = InflateRect(cell, -2, -2);
    vt::Rect box{inner.left, inner.top, inner.left + 4, inner.bottom};
    // Boxes are 4 pixels wide, one every 5 pixels, starting 2 pixels in. For example, box 2 spans
    // cell.left + 12 to cell.left + 16.
    for (int i = 0; i < m_alarmBoxCount; ++i, box = OffsetRect(box, 5, 0)) {
      dc->FillSolidRect(box, AlarmBoxColor(line, i));
      DrawBevelLines(dc, 1, kBlack, kBlack, box.left, box.top, box.right, box.bottom);
    }
  }
  if (!ShowsText(line)) return;
  std::string s;
  GetLineValueText(line, &s);
  DrawAlignedTextInset(dc, cell, kAlignRight, (style & GSTYLE_ENABLED) ? kTextActive : kTextInactive,
                       CellFont(), s, 5);
}

void CGSAlarmDigitals::PrintCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  DrawRectSides(dc, 2 | 8, kBlack, cell.left, cell.top, cell.right, cell.bottom);
  if (!ShowsText(line)) return;
  const int w = std::max(1, m_rect.Width());
  const int pw = cell.Width();
  // Box sizes scale by the whole ratio of the printed cell width to the screen width. For example,
  // 100 on screen and 300 printed give a step k of 3, box width 12, inset 6, and boxes 15 apart.
  const int k = pw / w;
  const int boxWidth = 4 * pw / w;
  const int inset = 2 * pw / w;
  for (int i = 0; i < m_alarmBoxCount; ++i) {
    const int left = cell.left + inset + i * (boxWidth + k);
    const vt::Rect box{left, cell.top + inset, left + boxWidth, cell.bottom - inset};
    // Set alarm bits print as filled black boxes, and the others as outlines only.
    if (m_alarmBits[static_cast<size_t>(line)] & (1u << i))
      dc->FillSolidRect(box, kBlack);
    else
      DrawRectSides(dc, 1 | 2 | 4 | 8, kBlack, box.left, box.top, box.right, box.bottom);
  }
  std::string s;
  GetLineValueText(line, &s);
  DrawTextInRect(cell, kAlignRight, 0, 0, kBlack, m_printFont ? m_printFont->GetFont() : nullptr, s,
                 5 * GetPrintScale(), dc);
}
