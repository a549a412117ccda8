// The trend sheet's data columns: per-row reads, value cells with padding, alarm icons, the
// channel title with its colour strip and corner marks, and printing.
#include "trend/CGNgSData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GText.h"
#include "platform/base/Numbers.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/TextMeasurer.h"

namespace {
constexpr vt::ColorRef kBlack = 0x02000000;
// Fill colours of the printed alarm marks: red where the level's status bit is set, green where it
// is clear.
constexpr vt::ColorRef kRed = 0x020000FF;
constexpr vt::ColorRef kGreen = 0x0200FF00;
// The narrowest parts of a row: a single value's cell or a pair's minimum, and a pair's maximum.
// A part grows beyond them to the widest value of its channel's number form (FitWidthToValues).
constexpr int kMinWidth = 100;
// The same 75 that CGNgSMinMaxData starts m_secondPartWidth with.
constexpr int kMaxWidth = 75;
constexpr int kIconsRight = 22;  // the four alarm icons end this far into a row
constexpr int kTextMargin = 4;   // between a value and its cell's frame
// On paper the alarm marks end 29 print scales into a row, and a value keeps 2 from the right edge.
constexpr int kPrintMarksRight = 29;
constexpr int kPrintMargin = 2;

// A null font object gives a null font.
const vt::Font* FontOf(CGFont* f) { return f ? f->GetFont() : nullptr; }
}  // namespace

// Selects the font only while measuring and restores the previous one, so the caller's DC is left
// as it was.
int CGNgSData::UnitExtent(vt::DeviceContext* dc, const vt::Font* font, std::string* unit) const {
  GetUnitText(unit);
  const vt::Font* old = dc->SelectFont(font);
  const int width = dc->GetTextExtent(*unit).cx;
  dc->SelectFont(old);
  return width;
}

// Re-reads the name, unit, decimals, colour and visibility from the channel. This has to run
// before FitWidthToValues, which depends on m_decimals and m_valueFormat. Without a channel the
// previous values stay.
void CGNgSData::Refresh() {
  if (!m_channel) return;
  m_name.clear();
  m_unit.clear();
  m_channel->GetName(&m_name, m_nameKind);
  m_channel->GetUnit(&m_unit);
  m_decimals = m_channel->GetDecimals();
  m_colour = m_channel->GetColour();
  // Builds a format for a format: with 3 decimals it gives "%.3lE" or "%.3lf". Later code looks
  // only at its last character to choose the exponent form.
  m_valueFormat = vt::FormatC(m_channel->IsExponent() == 1 ? "%%.%dlE" : "%%.%dlf", m_decimals);
  // Hides the column when the channel is not shown.
  SetStyle(m_channel->IsShown() ? GSTYLE_ACTIVE : 0);
  FitWidthToValues();
}

// With 2 decimals this gives -2147483648 × 0.01 = -21474836.48. With -1 decimals it gives
// -21474836480.
double CGNgSData::WidestValue(int decimals, bool exponent) {
  if (exponent) return -std::numeric_limits<double>::max();
  return double(std::numeric_limits<int32_t>::min()) * std::pow(10.0, -double(decimals));
}

// Empty text is returned as it is. Otherwise an overflowing text becomes at least one '#' even
// when that alone does not fit, so a cut value is never left blank.
std::string CGNgSData::FitCellText(const std::string& text, int available,
                                   const std::function<int(const std::string&)>& width) {
  if (text.empty() || width(text) <= available) return text;
  std::string cut = "#";
  while (width(cut + "#") <= available) cut += '#';
  return cut;
}

// A fixed 100-pixel cell (175 for a pair: 100 and 75) cuts the widest values: "-21474836.48"
// lost its sign under the alarm icons and read as a positive number. Unlike those fixed widths,
// each part of a row is made wide enough for the widest value of the channel's number form,
// clear of the alarm icons on screen and of the alarm marks on paper; the fixed widths stay the
// narrowest.
void CGNgSData::FitWidthToValues() {
  std::string widest;
  const bool exponent = !m_valueFormat.empty() && m_valueFormat.back() == 'E';
  FormatCellText(NGS_VALUE, WidestValue(m_decimals, exponent), &widest);
  const vt::Font* font = CellFont();
  // Without a cell font the text counts as 0 pixels wide, and both parts keep their narrowest
  // widths.
  const int text = font ? vt::CurrentTextMeasurer().TextWidth(*font, widest) : 0;
  const int frame = m_cellFrameWidth;
  // The room left of a value is the larger of the screen's needs (icons, both text margins, the
  // frame) and the paper's needs (marks, one spare unit, the print margin). With a 1-pixel frame,
  // max(31, 32) gives 32.
  const int besideIcons =
      std::max(kIconsRight + 2 * kTextMargin + frame, kPrintMarksRight + 1 + kPrintMargin);
  // With a 90-pixel widest value, the first part is max(100, 32 + 90) = 122.
  m_firstPartWidth = std::max(kMinWidth, besideIcons + text);
  // A single-value column keeps its second part at 0, so its width is just the first part. For a
  // pair with a 1-pixel frame and a 90-pixel value, the second part is max(75, 10 + 90) = 100, and
  // the column is 222 wide.
  if (m_minMax) m_secondPartWidth = std::max(kMaxWidth, 2 * (frame + kTextMargin) + text);
  SetWidth(m_firstPartWidth + m_secondPartWidth);
}

// An empty unit gives no brackets at all.
void CGNgSData::GetUnitText(std::string* text) const { *text = m_unit.empty() ? "" : "[" + m_unit + "]"; }

void CGNgSData::GetTitleText(std::string* out) {
  // The title draws the name over the unit, or a min/max channel's name and unit over "Min" and
  // "Max"; a name too long for the column is cut short on the screen, never in what is read.
  if (m_minMax) {
    *out = m_unit.empty() ? m_name : m_name + " [" + m_unit + "]";
    *out += " Min Max";
    return;
  }
  std::string unit;
  GetUnitText(&unit);
  *out = unit.empty() ? m_name : m_name + " " + unit;
}

// States other than NGS_VALUE show the state's text and ignore value. In the fixed form, negative
// decimals print as 0 decimals.
void CGNgSData::FormatCellText(int state, double value, std::string* text) const {
  if (state != NGS_VALUE) {
    *text = vt::NgStateText(state);
    return;
  }
  // The exponent form keeps three exponent digits (1.250E+001), as the files' other readers show it.
  const bool exponent = !m_valueFormat.empty() && m_valueFormat.back() == 'E';
  *text = exponent ? vt::FormatExp3(value, m_decimals)
                   : vt::FormatC("%.*f", m_decimals < 0 ? 0 : m_decimals, value);
}

void CGNgSData::GetRowTexts(const NgRowRead& rd, std::string* first, std::string* second) const {
  // For a pair, the first state and value belong to the minimum and the second to the maximum. A
  // single-value column leaves second empty.
  FormatCellText(NgFirstState(rd.status), rd.value, first);
  second->clear();
  if (m_minMax) FormatCellText(NgSecondState(rd.status), rd.max, second);
}

void CGNgSData::GetLineText(int line, std::string* text) {
  text->clear();
  if (!InLines(line)) return;
  const NgRowRead rd = ReadRow(line);
  if (!Shows(rd)) return;
  std::string second;
  GetRowTexts(rd, text, &second);
  // A pair reads as both texts joined by a space, such as "12.50 13.75". The texts are uncut here,
  // unlike on screen.
  if (!second.empty()) *text += " " + second;
}

// Each call starts from a default read. read becomes true only after the channel was asked at the
// time source's time for that row.
NgRowRead CGNgSData::ReadRow(int row) const {
  NgRowRead rd;
  if (!m_channel || !m_timeSource) return rd;
  PreciseTime t;
  m_timeSource->GetRowTime(&t, row);
  if (m_minMax)
    m_channel->ReadRowMinMax(t, &rd.inData, &rd.exact, &rd.value, &rd.max, &rd.status);
  else
    m_channel->ReadRowValue(t, &rd.inData, &rd.exact, &rd.value, &rd.status);
  rd.read = true;
  return rd;
}

int CGNgSData::AlarmIconCell(uint16_t status, int bit, bool selected, bool exact, bool inside) {
  // The cell index sums four flags: a clear status bit adds 8, selected adds 4, a padded value
  // adds 2 and inside adds 1, giving 0 to 15. A set bit in a selected exact row that is not inside
  // gives 4. A clear bit in an unselected padded row that is inside gives 11.
  return ((status >> bit) & 1 ? 0 : 8) + (selected ? 4 : 0) + (exact ? 0 : 2) + (inside ? 1 : 0);
}

void CGNgSData::DrawDataCell(vt::DeviceContext* dc, const vt::Rect& rect, bool selected, bool inside,
                             const NgRowRead& rd, int lineState, bool even, const std::string& text,
                             bool iconsAtLeft) {
  const int w = m_cellFrameWidth;
  // The background is filled for every row, including rows whose cell stays empty.
  FillNgSheetCell(dc, rect, selected, inside, even, w);
  if (!Shows(rd)) return;
  const vt::Rect r{rect.left + w, rect.top + w, rect.right - w, rect.bottom - w};
  const vt::Font* font = CellFont();
  int left = r.left + kTextMargin;
  // Keeps the text clear of the alarm icons. With a 1-pixel frame, the text starts at 26 instead
  // of 5 from the cell's left.
  if (iconsAtLeft && m_showAlarms) left = std::max(left, rect.left + kIconsRight + kTextMargin);
  // Without a font every text measures 0 and is never cut.
  const std::string shown = FitCellText(text, r.right - kTextMargin - left, [&](const std::string& s) {
    return font ? vt::CurrentTextMeasurer().TextWidth(*font, s) : 0;
  });
  // A padded value is drawn in GSTYLE_VISIBLE instead of the line's state, so it looks different
  // from an exact one.
  DrawNgSheetCellText(dc, r, selected, inside, rd.exact ? lineState : GSTYLE_VISIBLE, kTextMargin,
                      kAlignRight, font, shown);
}

bool CGNgSData::GetLineAlarms(int line, unsigned* drawn, unsigned* on) {
  if (!m_showAlarms || !g_ngSheetLook.alarmIcons.image) return false;
  const NgRowRead rd = ReadRow(line);
  if (!Shows(rd)) return false;
  *drawn = 0xFu;
  *on = rd.status & 0xFu;
  return true;
}

void CGNgSData::DrawAlarmIcons(vt::DeviceContext* dc, const vt::Rect& rect, bool selected, bool inside,
                               const NgRowRead& rd) {
  const NgIconStrip& icons = g_ngSheetLook.alarmIcons;
  if (!m_showAlarms || !Shows(rd) || !icons.image) return;
  for (int bit = 0; bit < 4; ++bit) {
    // The icons are 6 pixels wide at 5-pixel steps, so neighbours share a column. They start at 1,
    // 6, 11 and 16, and the last ends at 22, which is kIconsRight.
    const int x = rect.left + 1 + 5 * bit;
    DrawBitmapCellBlended(dc, vt::Rect{x, rect.top, x + 6, rect.bottom}, icons.image->GetBitmap(),
                          icons.mask ? icons.mask->GetBitmap() : nullptr,
                          AlarmIconCell(rd.status, bit, selected, rd.exact != 0, inside),
                          icons.block.cellWidth, icons.block.cellHeight);
  }
}

void CGNgSData::DrawRow(vt::DeviceContext* dc, int line, const vt::Rect& r) {
  const NgRowRead rd = ReadRow(line);
  const bool selected = IsLineSelected(line);
  // A selected row counts as inside unless it is the selection's end.
  const bool inside = selected && !IsSelectionEnd(line);
  const bool even = line % 2 == 0;
  const int state = GetEffectiveLineStyle(line);
  std::string text, second;
  GetRowTexts(rd, &text, &second);
  if (!m_minMax) {
    DrawDataCell(dc, r, selected, inside, rd, state, even, text, true);
  } else {
    const int split = r.left + m_firstPartWidth;
    // Only the minimum's part, at the row's left, has the icons over it. The maximum's part starts
    // at the split.
    DrawDataCell(dc, vt::Rect{r.left, r.top, split, r.bottom}, selected, inside, rd, state, even, text, true);
    DrawDataCell(dc, vt::Rect{split, r.top, r.right, r.bottom}, selected, inside, rd, state, even, second,
                 false);
  }
  // Drawn last, over the cell backgrounds and text.
  DrawAlarmIcons(dc, r, selected, inside, rd);
}

void CGNgSData::Draw(vt::DeviceContext* dc) {
  ForVisibleLines([&](int line, const vt::Rect& r) { DrawRow(dc, line, r); });
}

void CGNgSData::DrawLine(vt::DeviceContext* dc, int line) {
  if (!InLines(line) || !(m_style & GSTYLE_VISIBLE)) return;
  // A single-line redraw clips to the column's visible rectangle itself, since it does not go
  // through ForVisibleLines.
  ClipToVisibleRect(dc);
  vt::Rect r;
  GetLineRect(line, &r);
  DrawRow(dc, line, r);
}

// ---- title ----

int CGNgSData::GetTitleLine(vt::DeviceContext* dc, int width, const vt::Font* font, vt::Size* extent,
                            std::string* text) const {
  // extent ends up holding the size of the last text measured. Callers use its height to leave
  // room on the right when the name is fitted.
  const vt::Font* old = dc->SelectFont(font);
  auto fits = [&](const std::string& s) {
    *extent = dc->GetTextExtent(s);
    return extent->cx <= width;
  };
  int result = 1;
  if (!m_minMax) {
    *text = m_name;
    result = fits(*text) ? 1 : 0;
  } else if (fits(*text = m_unit.empty() ? m_name : m_name + " [" + m_unit + "]")) {
    result = 1;
  } else if (m_unit.empty()) {
    *text = m_name;
    result = 0;
  } else {
    *text = " [" + m_unit + "]";
    if (!fits(*text)) text->clear();
    vt::Size u = dc->GetTextExtent(m_unit + " [ ]");
    // A bracketed unit narrower than the width less 10 returns 0, so the caller also fits the name
    // beside the unit. Otherwise the result stays 1 and only text is drawn.
    if (u.cx < width - 10) result = 0;
    *extent = dc->GetTextExtent(*text);
  }
  dc->SelectFont(old);
  return result;
}

void CGNgSData::DrawTitleCell(vt::DeviceContext* dc, int top, int bottom, int look) {
  CGSheet* sheet = GetSheet();
  if (!sheet || !IsKindOfClass(sheet->m_columnHeader, GCLASS(CGNgSColumn))) return;
  auto* header = static_cast<CGNgSColumn*>(sheet->m_columnHeader);
  vt::Rect r;
  GetAbsoluteRect(&r);
  r.top = top;
  r.bottom = bottom;
  // Each title line takes half of the height left above the 4-pixel colour strip.
  const int h = (bottom - top - 4) / 2;
  // The state combines the column's effective style with the header's.
  const int state = GetEffectiveStyle() & header->GetEffectiveStyle();
  auto drawLook = [&](const vt::Rect& rect, int bg, const std::string& text) {
    if (look == 1)
      header->DrawTitlePressed(dc, rect, bg, m_titleStyle, state, nullptr, text);
    else if (look == 2)
      header->DrawTitleHot(dc, rect, bg, m_titleStyle, state, nullptr, text);
    else
      header->DrawTitleNormal(dc, rect, bg, m_titleStyle, state, nullptr, text);
  };
  // Draws the look's background over the whole title first, without text. The lines are then drawn
  // over it with flag 0.
  drawLook(r, TitleBackgroundFlag(), "");
  const vt::Font* font = FontOf(header->GetFont(0));
  vt::Rect upper{r.left, r.top, r.right, r.top + h};
  vt::Size extent{};
  std::string text;
  const int fits = GetTitleLine(dc, upper.Width(), font, &extent, &text);
  if (fits) {
    drawLook(upper, 0, text);
  } else if (!m_minMax) {
    // Leaves room proportional to the font's height on the right: a height of 14 takes 10 pixels.
    upper.right -= extent.cy * 10 / 14;
    header->DrawTitleFitted(dc, upper, m_titleStyle, state, font, m_name);
  } else {
    std::string unit;
    const int uw = UnitExtent(dc, font, &unit);
    // The unit takes the last uw pixels of the upper line, plus 2 beyond its right edge. The name
    // is fitted into what is left.
    drawLook(vt::Rect{upper.right - uw, upper.top, upper.right + 2, upper.bottom}, 0, unit);
    upper.right -= extent.cy * 10 / 14 + uw + 2;
    header->DrawTitleFitted(dc, upper, m_titleStyle, state, font, m_name);
  }
  if (!m_minMax) {
    std::string unit;
    GetUnitText(&unit);
    drawLook(vt::Rect{r.left, r.top + h, r.right, r.bottom - 4}, 0, unit);
  } else {
    // "Min" spans from 25 pixels in to the maximum's part, and "Max" spans that part.
    drawLook(vt::Rect{r.left + 25, r.top + h, r.right - m_secondPartWidth, r.bottom - 4}, 0, "Min");
    drawLook(vt::Rect{r.right - m_secondPartWidth, r.top + h, r.right, r.bottom - 4}, 0, "Max");
  }
  // The strip in the channel's colour under the title starts one pixel left of the column.
  FillBevelRect(dc, vt::Rect{r.left - 1, r.bottom - 4, r.right, r.bottom}, 1, m_colour, kBlack, kBlack);
  if (m_selected) DrawCornerMarks(dc, r, GetEffectiveStyle());
}

void CGNgSData::DrawCornerMarks(vt::DeviceContext* dc, const vt::Rect& r, int state) {
  const NgIconStrip& c = g_ngSheetLook.cornerMarks;
  if (!c.image) return;
  // Each mark's image cell is 2 × i, or the next cell when the state is 0.
  const int add = state == 0 ? 1 : 0;
  // Four 14-pixel squares: top left, bottom left, top right and bottom right. The bottom ones end
  // above the 4-pixel colour strip.
  const vt::Rect cells[4] = {{r.left + 1, r.top + 1, r.left + 15, r.top + 15},
                             {r.left + 1, r.bottom - 4 - 14, r.left + 15, r.bottom - 4},
                             {r.right - 1 - 14, r.top + 1, r.right - 1, r.top + 15},
                             {r.right - 15, r.bottom - 18, r.right - 1, r.bottom - 4}};
  for (int i = 0; i < 4; ++i)
    DrawBitmapCellBlended(dc, cells[i], c.image->GetBitmap(), c.mask ? c.mask->GetBitmap() : nullptr,
                          2 * i + add, c.block.cellWidth, c.block.cellHeight);
}

// ---- printing ----

void CGNgSData::PrintValueCell(vt::DeviceContext* dc, const vt::Rect& rect, const NgRowRead& rd,
                               const std::string& text, bool marksAtLeft) {
  // The cell's frame is drawn even for a row that shows nothing. Print widths are the screen's
  // units times the print scale s.
  const int s = GetPrintScale();
  DrawRectEdges(kBlack, 2 | 8, dc, rect.left, rect.top, rect.right, rect.bottom);
  if (!Shows(rd)) return;
  const vt::Font* font = FontOf(PrintFont());
  // Leaves room for the printed alarm marks, (29 + 1) × s from the cell's left.
  const int left = rect.left + (marksAtLeft && m_showAlarms ? (kPrintMarksRight + 1) * s : 0);
  const std::string shown =
      FitCellText(text, rect.right - kPrintMargin * s - left, [&](const std::string& t) {
        // Measures with the print font selected, then restores the DC's previous font.
        const vt::Font* old = dc->SelectFont(font);
        const int width = dc->GetTextExtent(t).cx;
        dc->SelectFont(old);
        return width;
      });
  // Printed in the channel's colour when m_printColour is set, otherwise in black.
  DrawAlignedText(dc, vt::Rect{rect.left, rect.top, rect.right - kPrintMargin * s, rect.bottom}, kAlignRight,
                  m_printColour ? m_colour : kBlack, font, shown);
}

void CGNgSData::PrintAlarmMarks(vt::DeviceContext* dc, const vt::Rect& rect, const NgRowRead& rd) {
  if (!m_showAlarms || !Shows(rd)) return;
  const int s = GetPrintScale();
  for (int bit = 0; bit < 4; ++bit) {
    // The marks are 6 × s wide at 7 × s steps, starting 2 × s in. The fourth one ends at 29 × s,
    // which is kPrintMarksRight.
    const int x = rect.left + 2 * s + 7 * s * bit;
    DrawSolidFrame(dc, vt::Rect{x, rect.top + 2 * s, x + 6 * s, rect.bottom - 2 * s}, s, 1, kBlack,
                   (rd.status >> bit) & 1 ? kRed : kGreen);
  }
}

void CGNgSData::PrintSelf(vt::DeviceContext* dc, int page) {
  (void)page;
  const int s = GetPrintScale();
  ForPrintLines([&](int line, const vt::Rect& r) {
    const NgRowRead rd = ReadRow(line);
    std::string text, second;
    GetRowTexts(rd, &text, &second);
    if (!m_minMax) {
      PrintValueCell(dc, r, rd, text, true);
    } else {
      // m_firstPartWidth is in screen units, so it is scaled to the print scale here.
      const int split = r.left + m_firstPartWidth * s;
      PrintValueCell(dc, vt::Rect{r.left, r.top, split, r.bottom}, rd, text, true);
      PrintValueCell(dc, vt::Rect{split, r.top, r.right, r.bottom}, rd, second, false);
    }
    PrintAlarmMarks(dc, r, rd);
  });
}

void CGNgSData::PrintTitle(vt::DeviceContext* dc, int top, int bottom) {
  const int s = GetPrintScale();
  vt::Rect r;
  // The first line's print rectangle gives the title's left and right edges. top and bottom are
  // then replaced by the title's own.
  GetLinePrintRect(0, &r);
  r.top = top;
  r.bottom = bottom;
  const int h = (bottom - top - 4 * s) / 2;
  DrawRectEdges(kBlack, 1 | 2 | 8, dc, r.left, r.top, r.right, r.bottom);
  DrawSolidFrame(dc, vt::Rect{r.left, r.bottom - 4 * s, r.right, r.bottom}, 1, 1, kBlack, m_colour);
  const vt::Font* font = FontOf(PrintFont());
  vt::Rect upper{r.left, r.top, r.right, r.top + h};
  vt::Size extent{};
  std::string text;
  if (GetTitleLine(dc, upper.Width(), font, &extent, &text)) {
    DrawAlignedText(dc, upper, kAlignCenter, kBlack, font, text);
  } else if (!m_minMax) {
    upper.right -= extent.cy * 10 / 14;
    DrawTextWithEllipsis(dc, upper, font, kBlack, m_name);
  } else {
    std::string unit;
    const int uw = UnitExtent(dc, font, &unit);
    DrawAlignedText(dc, vt::Rect{upper.right - uw, upper.top, upper.right + 2 * s, upper.bottom},
                    kAlignCenter, kBlack, font, unit);
    // Leaves room for the unit drawn at the upper line's right end, scaled to the print scale. The
    // rest of the line holds the name, ended with an ellipsis.
    upper.right -= (extent.cy * 10 / 14 + uw + 2) * s;
    DrawTextWithEllipsis(dc, upper, font, kBlack, m_name);
  }
  if (!m_minMax) {
    std::string unit;
    GetUnitText(&unit);
    DrawAlignedText(dc, vt::Rect{r.left, r.top + h, r.right, r.bottom - 4 * s}, kAlignCenter, kBlack, font,
                    unit);
  } else {
    // "Min" spans from 25 × s to the maximum's part, and "Max" spans that part, as on the screen.
    DrawAlignedText(dc,
                    vt::Rect{r.left + 25 * s, r.top + h, r.right - m_secondPartWidth * s, r.bottom - 4 * s},
                    kAlignCenter, kBlack, font, "Min");
    DrawAlignedText(dc, vt::Rect{r.right - m_secondPartWidth * s, r.top + h, r.right, r.bottom - 4 * s},
                    kAlignCenter, kBlack, font, "Max");
  }
}
