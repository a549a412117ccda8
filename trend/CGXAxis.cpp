// Time-axis mappings, mark placement, label and division texts, and drawing.
//
// Spans of zero, negative or non-finite size never reach a division or an int: an empty shown
// range is mapped as the range widened by one division each side (as printing does), and the
// mark walks stop at a bounded count.
#include "trend/CGXAxis.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "platform/base/Numbers.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/StringTable.h"
#include "recorder/ZoneTime.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgLegendList.h"
#include "trend/NgDrawing.h"

// Index 1 holds id 0, so LoadTimeAxisText(1) gives an empty string. FormatDivisionText picks
// indices 2 to 6 as the unit that follows its number.
uint32_t g_timeAxisTextIds[7] = {5001, 0, 5020, 5021, 5022, 5023, 5024};

// Out-of-range indices and zero ids return an empty string without consulting the string table.
std::string LoadTimeAxisText(int index) {
  if (index < 0 || index > 6 || !g_timeAxisTextIds[index]) return std::string();
  return vt::LoadString(g_timeAxisTextIds[index]);
}

namespace {

// Caps the regular and midnight walks: when span divided by division reaches this count, Marks
// returns no marks, so a tiny division over a long span cannot loop for long.
constexpr int kMaxMarks = 100000;

// Truncates toward zero, so the fraction of a second is dropped. False when the local breakdown
// fails.
bool Breakdown(double t, std::tm* tm) { return ZoneTime(int64_t(std::trunc(t))).GetLocalTm(tm) != nullptr; }

// -1 signals a failed breakdown; the midnight walk then shifts by one hour.
int HourOf(double t) {
  std::tm tm{};
  return Breakdown(t, &tm) ? tm.tm_hour : -1;
}

std::string FormatDate(const char* format, double t) {
  return ZoneTime(int64_t(std::trunc(t))).Format(format);
}

// Linear map that puts s at left and s + S at left + width - 1, rounding half up. Example: s = 0,
// S = 240, width = 241, t = 30 gives 30 / 240 * 240 = 30, so left + 30.
int RegularX(double t, double s, double S, int left, int width) {
  return left + int(std::floor((t - s) / S * (width - 1) + 0.5));
}

}  // namespace

// ---- generic axes ----

CGXAxis::CGXAxis(CGCore* parent) : CGAxis(parent, 0, 0, 100, 8, 3, 0x02FFFFFF) {}

// The title, division and unit text are set here so the axis can draw before any setting arrives.
CGTrendAxis::CGTrendAxis(CGCore* parent) : CGXAxis(parent) {
  m_baseTime = int64_t(std::time(nullptr));
  UpdateTitle();
  RecalcDivision();
}

// The range is recalculated after the base resize, so the shown seconds follow the new size.
void CGTrendAxis::SetSize(int w, int h) {
  CGXAxis::SetSize(w, h);
  RecalcRange();
}

// raw = sample interval * 120 * zoom, or divided by -zoom when zoom is negative, with zoom 0 taken
// as 1. It is floored to tenths with a minimum of 0.1, then rounded down to a multiple of the
// largest step not above it. Example: interval 1, zoom 1 gives raw 120, b = 60 and division 120.
// Raw 130 gives 2 * 60 = 120.
void CGTrendAxis::RecalcDivision() {
  const int z = m_zoom == 0 ? 1 : m_zoom;
  double raw = z > 0 ? m_sampleInterval * 120 * z : m_sampleInterval * 120 / -z;
  raw = std::max(std::floor(raw * 10) / 10, 0.1);
  static const double kSteps[] = {0.1, 0.2, 0.5, 1,   5,    10,   15,    30,
                                  60,  300, 600, 900, 1800, 3600, 43200, 86400};
  double b = kSteps[0];
  for (double s : kSteps)
    if (s <= raw) b = s;
  m_division = std::floor(raw / b) * b;
  UpdateUnitText();
}

// The relative flag wins; otherwise the hint coarsens as the division passes one hour and then one
// day.
void CGTrendAxis::UpdateUnitText() {
  m_unit = m_relative           ? "[DAY h:m:s]"
           : m_division < 3600  ? "[h:m:s]"
           : m_division < 86400 ? "[M/D h:m]"
                                : "[Y/M/D]";
}

// Title id 1 only for relative mode 1; any other mode takes id 0.
void CGTrendAxis::UpdateTitle() { m_title = vt::LoadString(m_titleIds[m_relative == 1 ? 1 : 0]); }

// ---- the trend panel's time axis ----

CGNgTAxis::CGNgTAxis(CGCore* parent) : CGTrendAxis(parent) {
  // Virtual calls made inside the base constructor ran CGTrendAxis's versions, so this class's
  // title and unit text are set again here.
  m_relative = 0;
  UpdateTitle();
  UpdateUnitText();
}

// Caches the shown range as double seconds, which the mark walks use. The division is left
// unchanged.
void CGNgTAxis::RecalcRange() {
  m_shownStart = PreciseTime::ToSeconds(m_shownRangeStart);
  m_shownEnd = PreciseTime::ToSeconds(m_shownRangeEnd);
  UpdateUnitText();
}

// Example: 7200 s per division gives "[M/D h:m]"; 2592000 s or more gives "[Y/M]".
std::string CGNgTAxis::UnitTextFor(double d) {
  return d < 3600 ? "[h:m:s]" : d < 86400 ? "[M/D h:m]" : d < 2592000 ? "[Y/M/D]" : "[Y/M]";
}

void CGNgTAxis::UpdateUnitText() { m_unit = UnitTextFor(m_division); }
void CGNgTAxis::UpdateTitle() { m_title = LoadTimeAxisText(0); }
// Paper maps the same shown range as the screen; only the unit text has its own field.
void CGNgTAxis::RecalcPrintRange() {
  RecalcRange();
  UpdatePrintUnitText();
}
void CGNgTAxis::UpdatePrintUnitText() { m_printUnit = UnitTextFor(m_division); }

void CGNgTAxis::GetShownRange(PreciseTime* start, PreciseTime* end) const {
  *start = m_shownRangeStart;
  *end = m_shownRangeEnd;
}

// An empty range is widened by the division each side, or by 1 s when the division is not positive
// and finite. Start falls back to a default PreciseTime instead of going below it. Example: start
// = end = 1000 s, division 30 gives 970 .. 1030, span 60.
void CGNgTAxis::MappedRange(PreciseTime* start, double* span) const {
  PreciseTime s = m_shownRangeStart, e = m_shownRangeEnd;
  if (s == e) {
    const double d = m_division > 0 && std::isfinite(m_division) ? m_division : 1.0;
    s = PreciseTime::ToSeconds(s) > d ? PreciseTime::AddSeconds(s, -d) : PreciseTime{};
    e = PreciseTime::AddSeconds(e, d);
  }
  *start = s;
  *span = vt::SpanSeconds(s, e);
}

// A span that is not above 0 (NaN included) maps every time to left. Earlier times take the
// negated span from t to start, so SpanSeconds always gets its arguments in order. Example: span
// 240, width 480, 30 s after start gives left + 60.
int CGNgTAxis::Columns::X(PreciseTime t) const {
  if (!(span > 0)) return left;
  return t >= start ? XAfter(vt::SpanSeconds(start, t)) : XAfter(-vt::SpanSeconds(t, start));
}

// Columns use the full width, whereas RegularX in the mark walks maps over width - 1.
CGNgTAxis::Columns CGNgTAxis::ColumnsOf(bool print) const {
  Columns c;
  MappedRange(&c.start, &c.span);
  const vt::Rect& r = print ? m_printRect : m_rect;
  c.left = r.left;
  c.width = r.Width();
  return c;
}

int CGNgTAxis::TimeToX(PreciseTime t) const { return ColumnsOf(false).X(t); }

int CGNgTAxis::TimeToPrintX(PreciseTime t) const { return ColumnsOf(true).X(t); }

// Inverts over the raw shown range, not the widened one, with x = left + W landing on the end. A
// width of zero or less returns the start.
PreciseTime CGNgTAxis::XToTime(int x) const {
  const int W = m_rect.Width();
  const double S = vt::SpanSeconds(m_shownRangeStart, m_shownRangeEnd);
  if (W <= 0) return m_shownRangeStart;
  return PreciseTime::AddSeconds(m_shownRangeStart, S * (x - m_rect.left) / W);
}

// std::max with 0 keeps clamp's bounds ordered when the width is negative; x is held within [left,
// left + width].
PreciseTime CGNgTAxis::XToTimeClamped(int x) const {
  return XToTime(m_rect.left + std::clamp(x - m_rect.left, 0, std::max(m_rect.Width(), 0)));
}

// ---- placement and texts ----

TimePlacement CGNgTAxis::LabelPlacement(double d) {
  // Labels: regular below 2 h, hour scan below a day, local midnights below a week, Mondays below
  // 30 days, month starts below 90 days, quarter starts beyond.
  if (d < 7200) return TimePlacement::kRegular;
  if (d < 86400) return TimePlacement::kHourScan;
  if (d < 604800) return TimePlacement::kMidnight;
  if (d < 2592000) return TimePlacement::kMondays;
  if (d < 7776000) return TimePlacement::kMonths;
  return TimePlacement::kQuarters;
}

// Ticks differ from labels only between 1 h and 2 h. There the ticks scan hours while the labels
// stay regular.
TimePlacement CGNgTAxis::TickPlacement(double d) {
  if (d <= 3600) return TimePlacement::kRegular;
  return d < 86400 ? TimePlacement::kHourScan : LabelPlacement(d);
}

// The division is truncated into its largest unit below it. Example: 900 s gives "15" followed by
// text index 3. Months are capped at 2e9 so the int conversion stays in range.
std::string CGNgTAxis::FormatDivisionText(double d) {
  std::string number;
  int unit = 2;
  if (d < 0.1)
    number = vt::FormatC("%.2f", d);
  else if (d < 1)
    number = vt::FormatC("%.1f", d);
  else if (d < 60)
    number = vt::FormatC("%d", int(d));
  else if (d < 3600)
    number = vt::FormatC("%d", int(d / 60)), unit = 3;
  else if (d < 86400)
    number = vt::FormatC("%d", int(d / 3600)), unit = 4;
  else if (d < 2592000)
    number = vt::FormatC("%d", int(d / 86400)), unit = 5;
  else
    number = vt::FormatC("%d", int(std::min(d / 2592000, 2.0e9))), unit = 6;
  // Unit indices follow g_timeAxisTextIds: 2 for seconds through 6 for months.
  return number + LoadTimeAxisText(unit);
}

// A failed breakdown prints -1 for the time fields and 0 for the date fields instead of failing.
std::string CGNgTAxis::FormatLabel(double d, double t) {
  std::tm tm{};
  const bool ok = Breakdown(t, &tm);
  const int hour = ok ? tm.tm_hour : -1, minute = ok ? tm.tm_min : -1, second = ok ? tm.tm_sec : -1;
  const int month = ok ? tm.tm_mon + 1 : 0, day = ok ? tm.tm_mday : 0;
  // Sub-second divisions add this fraction to the seconds. Example: t = ...15.5 under a 0.5 s
  // division prints "hh:mm:15.5".
  const double part = t - std::floor(t);
  if (d < 0.1) return vt::FormatC("%02d:%02d:%05.2f", hour, minute, second + part);
  if (d < 1) return vt::FormatC("%02d:%02d:%04.1f", hour, minute, second + part);
  if (d < 3600) return vt::FormatC("%02d:%02d:%02d", hour, minute, second);
  if (d < 7200) return vt::FormatC("%d/%02d %02d:%02d", month, day, hour, minute);
  // Between 2 h and a day, the minute is printed as 00.
  if (d < 86400) return vt::FormatC("%d/%02d %02d:%02d", month, day, hour, 0);
  if (d < 2592000) return FormatDate("%Y/%m/%d", t);
  return FormatDate("%Y/%m", t);
}

// Regular and midnight marks are multiples of the division counted from time 0. Scan placements
// instead mark the pixel columns where the local hour, day or month changes.
std::vector<TimeMark> CGNgTAxis::Marks(TimePlacement placement, double s, double e, double d, int left,
                                       int width, bool labels) {
  std::vector<TimeMark> marks;
  const double S = e - s;
  // Empty, negative or non-finite spans, and widths under one column, give no marks.
  if (!(S > 0) || !std::isfinite(S) || width < 1) return marks;
  if (placement == TimePlacement::kRegular || placement == TimePlacement::kMidnight) {
    if (!(d > 0) || !std::isfinite(d)) return marks;
    // Counted in doubles before the loop, so an overflowing ratio is rejected by kMaxMarks instead
    // of reaching an int.
    const double count = std::ceil(S / d) + 1;
    if (!(count < kMaxMarks)) return marks;
    // k0 is the multiple at or before s. Example: s = 100, d = 30 starts at 90, which the column
    // check drops, then 120, 150 and so on.
    const double k0 = std::floor(s / d);
    for (int i = 0; i <= int(count); ++i) {
      double t = (k0 + i) * d;
      // The label breaks down the whole seconds; sub-second divisions add the fraction.
      double labelTime = t;
      // D is the whole-day multiple at or below t. Using the local hour h there, the mark shifts
      // to the nearest local hour zero: back h hours when h <= 11, forward 24 - h hours otherwise.
      // Example: h = 9 moves back 9 h, h = 20 moves forward 4 h.
      if (placement == TimePlacement::kMidnight) {
        const double D = std::floor(t / 86400) * 86400;
        if (D < 0) continue;
        const int h = HourOf(D);
        const double shift = h < 0 ? 3600 : h > 11 ? (24 - h) * 3600.0 : -h * 3600.0;
        t += shift;
        labelTime = D + shift;
      }
      // Labels before time 0 are skipped.
      if (std::trunc(labelTime) < 0) continue;
      const int x = RegularX(t, s, S, left, width);
      // Only columns inside [left, left + width - 1] keep their mark.
      if (x >= left && x <= left + width - 1) marks.push_back({x, labelTime});
    }
    return marks;
  }
  // Column walks: one breakdown per pixel column.
  const int columns = labels ? width : width - 1;
  const double step = labels ? S / width : (width > 1 ? S / (width - 1) : S);
  // Example: a 21600 s division gives n = 6, so hours 0, 6, 12 and 18 are marked.
  const int n = placement == TimePlacement::kHourScan ? std::max(int(d / 3600), 1) : 1;
  auto key = [&](const std::tm& tm) {
    switch (placement) {
      case TimePlacement::kHourScan:
        return tm.tm_hour;
      case TimePlacement::kMondays:
        return tm.tm_mday;
      default:
        return tm.tm_mon;
    }
  };
  std::tm tm{};
  // last starts at the key of s, so column 0 is never marked unless the breakdown of s failed.
  int last = Breakdown(s, &tm) ? key(tm) : -1;
  for (int i = 0; i <= columns; ++i) {
    // Whole seconds only, matching Breakdown.
    const double t = std::trunc(s + i * step);
    if (!Breakdown(t, &tm)) continue;
    const int k = key(tm);
    bool hit = false;
    switch (placement) {
      case TimePlacement::kHourScan:
        hit = k % n == 0;
        break;
      case TimePlacement::kMondays:
        hit = tm.tm_wday == 1;
        break;
      case TimePlacement::kMonths:
        hit = true;
        break;
      default:
        hit = k % 3 == 0;
        break;  // January, April, July, October
    }
    // A mark goes at the first column of each new matching key. last moves only on a mark, so
    // non-matching keys in between do not re-arm it.
    if (hit && k != last) {
      marks.push_back({left + i, t});
      last = k;
    }
  }
  return marks;
}

// ---- drawing ----

void CGNgTAxis::DrawTicks(vt::DeviceContext* dc, int left, int width, int top, int bottom,
                          vt::ColorRef colour) {
  // Ticks use the tick placement and the tick column walk, so they can differ from the label
  // marks.
  for (const TimeMark& m :
       Marks(TickPlacement(m_division), m_shownStart, m_shownEnd, m_division, left, width, false))
    DrawLine(dc, 1, colour, m.x, top, m.x, bottom);
}

namespace {

// The box of a boxed text: from x rightwards, or ending at x.
vt::Rect BoxOf(vt::DeviceContext* dc, const vt::Font* font, const std::string& text, int x, int y,
               bool rightEdge) {
  // The box is 4 px wider and 2 px taller than the text, and ends at x when rightEdge is set.
  const vt::Size size = vt::NgTextExtent(dc, font, text);
  return rightEdge ? vt::Rect{x - size.cx - 4, y, x, y + size.cy + 2}
                   : vt::Rect{x, y, x + size.cx + 4, y + size.cy + 2};
}

// The box is filled with the box colour and bevelled in the text colour; the text sits 2 px in
// from the anchored edge and 1 px down.
void DrawBoxedText(vt::DeviceContext* dc, const vt::Font* font, const std::string& text, const vt::Rect& box,
                   bool rightEdge, vt::ColorRef textColour, vt::ColorRef boxColour) {
  FillBevelRect(dc, box, 1, boxColour, textColour, textColour);
  if (rightEdge)
    DrawTextAt(font, dc, box.right - 2, box.top + 1, vt::kTaRight | vt::kTaTop, textColour, text);
  else
    DrawTextAt(font, dc, box.left + 2, box.top + 1, vt::kTaLeft | vt::kTaTop, textColour, text);
}

// Texts of one row, kept apart: a text is taken when it lies whole inside the room and keeps
// the gap to every text taken before it; without a room every text is taken.
class TextRow {
 public:
  TextRow(const vt::Rect* room, int gap) : room_(room), gap_(gap) {}
  // Texts clash when they come closer than gap_. Example: gap 4, taken [10, 50], new [52, 90]: 52
  // < 54 and 10 < 94, so it is refused.
  bool Take(int left, int right) {
    if (room_) {
      if (left < room_->left || right > room_->right) return false;
      for (const auto& [l, r] : taken_)
        if (left < r + gap_ && l < right + gap_) return false;
    }
    taken_.emplace_back(left, right);
    return true;
  }

 private:
  const vt::Rect* room_;
  int gap_;
  std::vector<std::pair<int, int>> taken_;
};

}  // namespace

// A false result makes Draw pass null, and then every text is drawn.
bool CGNgTAxis::TextRoom(vt::Rect* out) const {
  if (!ParentPrimitive() || !GetVisibleRect(out)) return false;
  const CGCore* parent = GetParent();
  if (IsKindOfClass(parent, GCLASS(CGNgGraph))) {
    const CGPrimitive* legend = static_cast<const CGNgGraph*>(parent)->m_legend;
    if (legend && legend->HasEffectiveStyle(GSTYLE_VISIBLE)) {
      vt::Rect l;
      legend->GetAbsoluteRect(&l);
      out->right = std::min(out->right, l.left);
    }
  }
  return !out->IsEmpty();
}

// Uses the graph's printed rectangle rather than the axis's own. The legend counts when its own
// visible style bit is set.
bool CGNgTAxis::PrintTextRoom(vt::Rect* out) const {
  const CGCore* parent = GetParent();
  if (!IsKindOfClass(parent, GCLASS(CGNgGraph))) return false;
  const auto* graph = static_cast<const CGNgGraph*>(parent);
  if (!graph->GetVisiblePrintRect(out)) return false;
  const CGPrimitive* legend = graph->m_legend;
  if (legend && (legend->GetStyle() & GSTYLE_VISIBLE)) {
    vt::Rect l;
    legend->GetAbsolutePrintRect(&l);
    out->right = std::min(out->right, l.left);
  }
  return !out->IsEmpty();
}

void CGNgTAxis::DrawAll(vt::DeviceContext* dc, const vt::Rect& a, const vt::Font* font, int H,
                        vt::ColorRef colour, vt::ColorRef boxColour, int lineWidth, int divisionRight,
                        int dateLeft, const std::string& unit, const vt::Rect* fit) {
  const int W = a.Width();
  // Example: a font height of 14 gives a gap of 4 px.
  const int gap = std::max(H / 3, 2);
  // The labels under the ticks, left to right: in a narrow window the later of two that would
  // run into each other is left out.
  TextRow labels(fit, gap);
  for (const TimeMark& m :
       Marks(LabelPlacement(m_division), m_shownStart, m_shownEnd, m_division, a.left, W, true)) {
    const std::string text = FormatLabel(m_division, m.time);
    // Widths are measured only when there is a room; without one, Take accepts every zero-width
    // span.
    const int cx = fit ? vt::NgTextExtent(dc, font, text).cx : 0;
    if (labels.Take(m.x - cx / 2, m.x - cx / 2 + cx))
      DrawTextAt(font, dc, m.x, a.bottom, vt::kTaCenter | vt::kTaTop, colour, text);
  }
  // The row below: the start date, the division, then the title, each only where it fits.
  TextRow row(fit, gap);
  // No date box for a shown start before time 0.
  if (m_shownRangeStart.seconds >= 0) {
    const std::string date = FormatDate("%Y/%m/%d", double(m_shownRangeStart.seconds));
    // The second text row starts H - 1 below the axis bottom; the date box starts one pixel right
    // of dateLeft.
    const vt::Rect box = BoxOf(dc, font, date, dateLeft + 1, a.bottom + H - 1, false);
    if (row.Take(box.left, box.right)) DrawBoxedText(dc, font, date, box, false, colour, boxColour);
  }
  // Ticks and the baseline come after the labels; the baseline runs one pixel past each end of the
  // axis.
  DrawTicks(dc, a.left, W, a.top, a.bottom, colour);
  DrawLine(dc, lineWidth, colour, a.left - 1, a.top, a.right + 1, a.top);
  const std::string division = FormatDivisionText(m_division);
  const vt::Rect box = BoxOf(dc, font, division, divisionRight, a.bottom + H - 1, true);
  // The date is taken first, then the division box, then the title, so the title is dropped when
  // either box is in its way.
  if (row.Take(box.left, box.right)) DrawBoxedText(dc, font, division, box, true, colour, boxColour);
  const std::string title = m_title + " " + unit;
  const int middle = (a.left + a.right) / 2, cx = fit ? vt::NgTextExtent(dc, font, title).cx : 0;
  if (row.Take(middle - cx / 2, middle - cx / 2 + cx))
    DrawTextAt(font, dc, middle, a.bottom + H, vt::kTaCenter | vt::kTaTop, colour, title);
}

// The range is recalculated on every draw so the mark walks see the current shown seconds.
void CGNgTAxis::Draw(vt::DeviceContext* dc) {
  RecalcRange();
  vt::Rect a;
  GetAbsoluteRect(&a);
  vt::Rect room;
  const bool fits = TextRoom(&room);
  DrawAll(dc, a, LabelFont(), m_fontHeight, m_colour, GetBackColor(), 1, a.right + m_divisionBoxShift,
          a.left + m_dateBoxShift, m_unit, fits ? &room : nullptr);
}

// Paper draws with fixed colours instead of the axis colour and background.
void CGNgTAxis::PrintSelf(vt::DeviceContext* dc, int) {
  RecalcPrintRange();
  vt::Rect a;
  GetAbsolutePrintRect(&a);
  if (a.IsEmpty()) return;
  // The row height scales the font height less 2 by the print scale.
  const int H = GetPrintScale() * (m_fontHeight - 2);
  // Paper keeps its texts apart as the screen does: a label that would touch the one before it,
  // and a title that the date or division box would cover, are left out.
  vt::Rect room;
  const bool fits = PrintTextRoom(&room);
  DrawAll(dc, a, PrintLabelFont(), H, 0x02000000, 0x02FFFFFF, m_printLineWidth,
          a.right + m_printDivisionBoxShift, a.left + m_printDateBoxShift,
          m_printUnit.empty() ? m_unit : m_printUnit, fits ? &room : nullptr);
}

// A zero-height axis draws no grid and returns 0. Otherwise the ticks are extended from `from` to
// `to`.
int CGNgTAxis::DrawGrid(vt::DeviceContext* dc, int from, int to, vt::ColorRef colour) {
  if (m_rect.Height() == 0) return 0;
  RecalcRange();
  vt::Rect a;
  GetAbsoluteRect(&a);
  DrawTicks(dc, a.left, a.Width(), from, to, colour);
  return 1;
}

// The print counterpart reads the printed rectangle and print range.
int CGNgTAxis::PrintGrid(vt::DeviceContext* dc, int from, int to, vt::ColorRef colour) {
  if (m_printRect.Height() == 0) return 0;
  RecalcPrintRange();
  vt::Rect a;
  GetAbsolutePrintRect(&a);
  DrawTicks(dc, a.left, a.Width(), from, to, colour);
  return 1;
}
