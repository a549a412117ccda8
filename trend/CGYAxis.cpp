// Y-axis mappings, steps, label formats and drawing.
//
// Every computed pixel position passes through a finite check before it becomes an int: a
// zero-span linear scale puts every drawable value in the axis middle, a log scale whose
// bounds lie in the same decade is drawn without labels, and decade loops are capped, so a
// scale read from a saved graph can never hang or overflow the drawing.
#include "trend/CGYAxis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "platform/base/Numbers.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Font.h"
#include "platform/gui/TextMeasurer.h"
#include "trend/CGNgYAxisManager.h"
#include "trend/CGNgZoom.h"

namespace {

// Caps the decades a log scale may walk; a wider range counts as none.
constexpr int kMaxDecades = 400;
constexpr int kMaxLinearLabels = 100000;
constexpr uint32_t kAlignRightBottom = vt::kTaRight | vt::kTaBottom;
constexpr uint32_t kAlignCenterBottom = vt::kTaCenter | vt::kTaBottom;
constexpr int kTickWidth = 6;  // the screen scale's ticks, at the axis's right edge

// The decades [first, last] of a log scale, capped; false when there is none to walk.
bool DecadeRange(double lower, double upper, int* first, int* last) {
  // Example: lower -1.3, upper 2.2 gives decades -2 .. 3.
  if (!std::isfinite(lower) || !std::isfinite(upper)) return false;
  const double a = std::floor(std::min(lower, upper));
  const double b = std::ceil(std::max(lower, upper));
  if (b - a > kMaxDecades) return false;
  *first = int(a), *last = int(b);
  return true;
}

// A font is selected only for the measurement and then restored; null measures the current font.
int TextHeight(vt::DeviceContext* dc, const vt::Font* font) {
  const vt::Font* old = font ? dc->SelectFont(font) : nullptr;
  const int h = dc->GetTextMetrics().height;
  if (font) dc->SelectFont(old);
  return h;
}

vt::Size TextExtent(vt::DeviceContext* dc, const vt::Font* font, const std::string& text) {
  const vt::Font* old = font ? dc->SelectFont(font) : nullptr;
  const vt::Size s = dc->GetTextExtent(text);
  if (font) dc->SelectFont(old);
  return s;
}

}  // namespace

// ---- CGYAxis ----

CGYAxis::CGYAxis(CGCore* parent, int left) : CGAxis(parent, left, 60, 40, 120, 0, 0x020000FF) {
  m_titleFont = GetSharedFont(m_fontHeight, 0, 900);
}

// Bounds at or below kNgLogFloor are raised to it so log10 never sees zero or a negative. min and
// max make a reversed range give the same bound.
double CGYAxis::LogLower() const { return std::log10(std::max(std::min(m_minimum, m_maximum), kNgLogFloor)); }
double CGYAxis::LogUpper() const { return std::log10(std::max(std::max(m_minimum, m_maximum), kNgLogFloor)); }

// e is the power of ten at or below span / 4 + 0.125, and the ratio r picks the steps. Example:
// span 100 gives e = 10, r = 10, steps 20, 10, 5. Span 2000 gives e = 100, r = 20, steps 500, 250,
// 100. Span 0 gives e = 0.1, steps 0.1, 0.05, 0.02.
void CGYAxis::SetRange(double minimum, double maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
  const double span = std::fabs(maximum - minimum);
  // A non-finite span keeps the previous steps.
  if (!std::isfinite(span)) return;
  const double e = std::pow(10.0, std::floor(std::log10(span * 0.25 + 0.125)));
  const double r = span / e;
  if (r >= 15)
    m_labelSteps[0] = 5 * e, m_labelSteps[1] = 2.5 * e, m_labelSteps[2] = e;
  else if (r >= 5)
    m_labelSteps[0] = 2 * e, m_labelSteps[1] = e, m_labelSteps[2] = 0.5 * e;
  else
    m_labelSteps[0] = e, m_labelSteps[1] = 0.5 * e, m_labelSteps[2] = e / 5;
  // Reversed or equal bounds negate the steps, so the label walk from the minimum still heads
  // toward the maximum.
  if (maximum <= minimum)
    for (double& s : m_labelSteps) s = -s;
}

void CGYAxis::SetExponent(int flag) {
  m_exponent = flag;
  UpdateLabelFormat();
}

void CGYAxis::ScalePrintRects(int scale) {
  CGPrimitive::ScalePrintRects(scale);
  m_printFont = GetSharedFont(scale * (m_fontHeight - 2), 0, 0);
  m_printTitleFont = GetSharedFont(scale * m_fontHeight, 0, 900);
}

// The fixed format takes its width and decimals from UpdateLabelFormat. The exponent form is
// left-padded with blanks up to m_formatWidth.
std::string CGYAxis::FormatLabel(double value) const {
  if (!m_exponentFormat) return vt::FormatC("%*.*f", m_formatWidth, m_decimals, value);
  std::string text = vt::FormatExp3(value, m_decimals);
  if (int(text.size()) < m_formatWidth) text.insert(0, size_t(m_formatWidth) - text.size(), ' ');
  return text;
}

// Returns a character count, not pixels: the longest trimmed label among those that land on the
// axis rows.
int CGYAxis::MeasureLabelWidth() const {
  const int h = m_rect.Height();
  size_t longest = 0;
  auto take = [&](double v) {
    std::string text = FormatLabel(v);
    TrimNumberText(&text);
    longest = std::max(longest, text.size());
  };
  if (m_scaleType == SCALE_LOG) {
    const double lo = LogLower(), hi = LogUpper();
    int first = 0, last = 0;
    // Bounds within the same value give no labels and a width of 0.
    if (!DecadeRange(lo, hi, &first, &last) || lo == hi) return 0;
    for (int n = first; n <= last; ++n) {
      for (double k : {1.0, 2.0, 5.0}) {
        const double v = k * std::pow(10.0, n);
        const double y = std::floor((std::log10(v) - hi) / (lo - hi) * (h - 1) + 0.5);
        if (y >= 0 && y <= h - 1) take(v);
      }
    }
    return int(longest);
  }
  const double step = m_labelSteps[0];
  const double count = std::ceil((m_maximum - m_minimum) / step) + 1;
  // A zero span or too many steps gives 0; the count check runs in doubles before any int
  // conversion.
  if (!(count >= 0 && count < kMaxLinearLabels) || m_maximum == m_minimum) return 0;
  const double first = std::floor(m_minimum / step) * step;
  for (int i = 0; i <= int(count); ++i) {
    const double v = first + i * step;
    const double y = std::floor((v - m_maximum) / (m_minimum - m_maximum) * h + 0.5);
    if (y >= 0 && y <= h) take(v);
  }
  return int(longest);
}

// The fixed branch computes integer digits, decimals and sign. Example: -100 .. 100 with step 50
// gives n = 3, d = 0, sign 1, width 4. A step of 0.05 gives d = 2.
void CGYAxis::UpdateLabelFormat() {
  auto floorLog = [](double x) { return x > 0 && std::isfinite(x) ? std::floor(std::log10(x)) : 0.0; };
  if (!m_exponent) {
    const double m = std::max(std::fabs(m_minimum), std::fabs(m_maximum));
    // Magnitudes up to 1 count as one digit; the count is capped at 40.
    const int n = m > 0 && std::isfinite(m) && std::log10(m) > 0
                      ? int(std::min(std::floor(std::log10(m)) + 1, 40.0))
                      : 1;
    const double step = std::fabs(m_labelSteps[0]);
    const int d = step > 0 && std::isfinite(step) && std::log10(step) < 0
                      ? int(std::min(-std::floor(std::log10(step)), 15.0))
                      : 0;
    m_labelWidth = n + (d > 0 ? d + 1 : 0) + (m_minimum < 0 || m_maximum < 0 ? 1 : 0);
    m_decimals = d;
    m_exponentFormat = false;
    m_formatWidth = m_labelWidth;
    m_format = vt::FormatC("%%%d.%dlf", m_labelWidth, m_decimals);
  } else {
    // Linear exponent decimals are the decade distance between the larger bound and a quarter of
    // the span. Example: 1000 .. 1010: 3 - 0 gives 3 decimals, width 10.
    if (m_scaleType == SCALE_LOG) {
      m_labelWidth = 5, m_decimals = 0;
    } else {
      const double top = std::max(floorLog(std::fabs(m_minimum)), floorLog(std::fabs(m_maximum)));
      const double d = std::fabs(top - floorLog(std::fabs(m_maximum - m_minimum) * 0.25));
      m_decimals = int(std::min(d, 15.0));
      m_labelWidth = m_decimals + 7;
    }
    m_exponentFormat = true;
    m_formatWidth = m_labelWidth;
    m_format = vt::FormatC("%%%d.%dle", m_labelWidth, m_decimals);
    // m_formatWidth is set first because FormatLabel pads with it while measuring. The label width
    // then becomes the measured trimmed length.
    m_labelWidth = MeasureLabelWidth();
  }
}

// ---- CGNgYAxis ----

CGNgYAxis::CGNgYAxis(CGCore* parent, int left) : CGYAxis(parent, left) {}

// A hidden axis skips its own layout and its children's.
void CGNgYAxis::LayoutTree() {
  if (!(GetStyle() & GSTYLE_VISIBLE)) return;
  Layout();
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->LayoutTree();
}

// Log scales keep ordered log bounds, with non-positive values at the floor; label steps and the
// grid step are left untouched.
void CGNgYAxis::SetRange(double minimum, double maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
  if (m_scaleType == SCALE_LOG) {
    const double lo = std::min(minimum, maximum), hi = std::max(minimum, maximum);
    m_logLower = std::log10(lo <= 0 ? kNgLogFloor : lo);
    m_logUpper = std::log10(hi <= 0 ? kNgLogFloor : hi);
    return;
  }
  CGYAxis::SetRange(minimum, maximum);
  SetGridStep();
}

// The grid step divides the first label step by m_gridLevel. kind picks the fraction within the
// step's leading-digit row, and k takes k decades off. Example: step 20 at level 2 gives 10; at
// level 5, s = 2 and the grid step is 1.
void CGNgYAxis::SetGridStep() {
  const double x = m_labelSteps[0];
  m_gridStep = x;
  const double ax = std::fabs(x);
  if (!(ax > 0) || !std::isfinite(ax)) return;
  // d is the leading digit; the 1e-9 lifts products that fall just under an integer.
  const double d = std::floor(ax * std::pow(10.0, -std::floor(std::log10(ax))) + 1e-9);
  const int a = m_gridLevel - 1;
  const int kind = a % 3, k = a / 3;
  const double s = x * std::pow(10.0, -k);
  const double byKind[3][3] = {{s, s * 0.5, s / 5}, {s, s * 0.5, s * 0.25}, {s, s / 2.5, s / 5}};
  const int row = d == 1 ? 0 : d == 2 ? 1 : d == 5 ? 2 : -1;
  // Leading digits other than 1, 2 or 5, or a kind outside 0 .. 2, leave the grid step at the
  // label step.
  if (row >= 0 && kind >= 0 && kind <= 2) m_gridStep = byKind[row][kind];
  // Label steps are never finer than the grid step.
  if (std::fabs(m_labelSteps[0]) < std::fabs(m_gridStep)) m_labelSteps[0] = m_gridStep;
}

SNgPixelRows CGNgYAxis::PixelRows(bool print) const {
  const vt::Rect& r = print ? m_printRect : m_rect;
  return Rows(r.top, r.bottom);
}

// Copies the scale into a value so the pixel mapping runs without the axis.
SNgPixelRows CGNgYAxis::Rows(int top, int bottom) const {
  SNgPixelRows rows;
  rows.scaleType = m_scaleType;
  rows.clip = m_clip;
  rows.top = top, rows.bottom = bottom;
  rows.minimum = m_minimum, rows.maximum = m_maximum;
  rows.logLower = m_logLower, rows.logUpper = m_logUpper;
  return rows;
}

int CGNgYAxis::MapValue(double v, int* s, int top, int bottom) const { return Rows(top, bottom).Map(v, s); }

void CGNgYAxis::MapPair(double v1, int s1, double v2, int s2, int* y1, int* y2, int* skip, int top,
                        int bottom) const {
  Rows(top, bottom).MapPair(v1, s1, v2, s2, y1, y2, skip);
}

int CGNgYAxis::ValueToPixel(double value, int* state) {
  return MapValue(value, state, m_rect.top, m_rect.bottom);
}
int CGNgYAxis::ValueToPrintPixel(double value, int* state) {
  return MapValue(value, state, m_printRect.top, m_printRect.bottom);
}
void CGNgYAxis::ValuePairToPixels(double v1, int s1, double v2, int s2, int* y1, int* y2, int* skip) {
  MapPair(v1, s1, v2, s2, y1, y2, skip, m_rect.top, m_rect.bottom);
}
void CGNgYAxis::ValuePairToPrintPixels(double v1, int s1, double v2, int s2, int* y1, int* y2, int* skip) {
  MapPair(v1, s1, v2, s2, y1, y2, skip, m_printRect.top, m_printRect.bottom);
}

// Inverts the mapping over h - 1 rows; c is at least 1 so a one-row axis does not divide by zero.
// The result is always 0.
int CGNgYAxis::PixelToValue(int y, double* value) {
  const int h = m_rect.Height();
  const double c = h - 1 > 0 ? h - 1 : 1;
  if (m_scaleType == SCALE_LOG)
    *value = std::pow(10.0, m_logUpper + (m_logLower - m_logUpper) / c * (y - m_rect.top));
  else
    *value = m_maximum + (y - m_rect.top) * (m_minimum - m_maximum) / c;
  return 0;
}

void CGNgYAxis::UpdateLabelFormat() {
  // The decimal log label width counts digits of the top decade plus one, or the "0." and decimals
  // of the bottom one. Example: bottom -3 gives 5 ("0.001"), capped at 60.
  if (m_scaleType == SCALE_LOG && !m_exponent) {
    const double b = std::isfinite(m_logLower) ? std::floor(m_logLower) : 0;
    const double c = std::isfinite(m_logUpper) ? std::ceil(m_logUpper) : 0;
    const double w =
        std::max(std::fabs(c) + (m_logUpper >= 0 ? 1 : 0), std::fabs(b) + (m_logLower < 0 ? 2 : 0));
    m_labelWidth = int(std::min(w, 60.0));
    m_decimals = 0;
    m_formatWidth = 0;
    m_exponentFormat = false;
  } else {
    CGYAxis::UpdateLabelFormat();
  }
  // Labels off keep a width of 1; otherwise the width is at least 3.
  if (m_labelMode == LABELS_OFF)
    m_labelWidth = 1;
  else if (m_labelWidth < 3)
    m_labelWidth = 3;
}

// SetRange runs before UpdateLabelFormat, which reads the steps and log bounds it sets.
void CGNgYAxis::SetSetting(const SNgAxisSetting* r) {
  m_shown = r->shown;
  m_labelMode = r->labelMode;
  m_scaleType = r->scaleType == SCALE_LOG ? SCALE_LOG : SCALE_LINEAR;
  m_exponent = r->exponent;
  m_gridLevel = r->gridLevel;
  m_colour = r->colour;
  m_spanLower = r->spanLower;
  m_spanUpper = r->spanUpper;
  // Positions are stored as percent from the bottom; example: an upper position of 75 becomes 0.25
  // from the top.
  m_storedTop = 1 - r->upperPosition / 100;
  m_storedBottom = 1 - r->lowerPosition / 100;
  // On a log scale the reference span is measured in decades.
  m_referenceSpan = m_scaleType == SCALE_LOG
                        ? std::fabs(std::log10(r->scaleMaximum) - std::log10(r->scaleMinimum))
                        : std::fabs(r->scaleMaximum - r->scaleMinimum);
  m_zoom = r->zoom;
  if (CGNgZoom* zoom = Zoom()) {
    zoom->m_code = r->zoom;
    zoom->m_referenceCode = r->zoom;
    zoom->UpdateText(r->zoom);
    zoom->SetStyle(0);
  }
  // Records may come from saved files: their texts are read within their fields.
  m_unit.assign(r->unit, strnlen(r->unit, sizeof r->unit));
  SetText(std::string(r->name, strnlen(r->name, sizeof r->name)));
  SetRange(r->scaleMinimum, r->scaleMaximum);
  UpdateLabelFormat();
  if (m_labelButton) m_labelButton->SetValue(m_labelMode == LABELS_ON ? 1 : 0);
}

// Inverts SetSetting's position conversion; the scale written is the current range.
void CGNgYAxis::GetSetting(SNgAxisSetting* r) const {
  r->labelMode = int16_t(m_labelMode);
  r->scaleType = int16_t(m_scaleType);
  r->exponent = int16_t(m_exponent);
  r->gridLevel = int16_t(m_gridLevel);
  r->colour = m_colour;
  r->upperPosition = 100 - m_storedTop * 100;
  r->lowerPosition = 100 - m_storedBottom * 100;
  r->spanLower = m_spanLower;
  r->spanUpper = m_spanUpper;
  r->scaleMinimum = m_minimum;
  r->scaleMaximum = m_maximum;
  // Zeroed first and copied to at most size - 1 bytes, so the stored unit always ends in a
  // terminator.
  std::memset(r->unit, 0, sizeof r->unit);
  m_unit.copy(r->unit, std::min(m_unit.size(), sizeof r->unit - 1));
  const CGNgZoom* zoom = Zoom();
  r->zoom = int16_t(zoom ? zoom->m_code : m_zoom);
}

// ---- drawing ----

void CGNgYAxis::Draw(vt::DeviceContext* dc) {
  // The hover is drawn beneath; the scale is drawn in the tick-wide strip at the right edge.
  if (m_hovered) DrawHover(dc);
  vt::Rect a;
  CGPrimitive::GetAbsoluteRect(&a);
  DrawScale(dc, vt::Rect{a.right - kTickWidth, a.top, a.right, a.bottom}, m_colour);
}

int CGNgYAxis::TitleLeft() const {
  const vt::Font* font = m_titleFont ? m_titleFont->GetFont() : nullptr;
  return ScreenTitleX(m_rect.right - kTickWidth) - (font ? font->Metrics().height : m_fontHeight);
}

void CGNgYAxis::DrawScale(vt::DeviceContext* dc, const vt::Rect& r, vt::ColorRef colour) {
  DrawScaleIn(dc, r, colour, LabelFont(), m_titleFont ? m_titleFont->GetFont() : nullptr, false);
}

void CGNgYAxis::PrintSelf(vt::DeviceContext* dc, int) {
  vt::Rect r;
  GetAbsolutePrintRect(&r);
  DrawScaleIn(dc, r, GetPrintForeColor(), PrintLabelFont(),
              m_printTitleFont ? m_printTitleFont->GetFont() : nullptr, true);
}

// Only the screen has a text room; on paper every label and the title draw where the layout puts
// them.
void CGNgYAxis::DrawScaleIn(vt::DeviceContext* dc, const vt::Rect& r, vt::ColorRef colour,
                            const vt::Font* labelFont, const vt::Font* titleFont, bool print) {
  const int tmHeight = TextHeight(dc, labelFont);
  vt::Rect view;
  const vt::Rect* room = !print && ParentPrimitive() && GetVisibleRect(&view) ? &view : nullptr;
  if (m_labelMode == LABELS_ON) {
    // Labels draw with a null font, so the label font is selected around them and then restored.
    const vt::Font* old = labelFont ? dc->SelectFont(labelFont) : nullptr;
    if (m_scaleType == SCALE_LOG)
      DrawLogLabels(dc, r, colour, tmHeight, room);
    else
      DrawLinearLabels(dc, r, colour, tmHeight, room);
    if (labelFont) dc->SelectFont(old);
  }
  if (m_scaleType == SCALE_LOG)
    DrawLogTicks(dc, r, colour, tmHeight);
  else
    DrawHorizontalGridLines(r.left, r.top, r.right, r.bottom - 1, colour, m_minimum, m_maximum,
                            m_labelSteps[0], vt::PenStyle::Solid, dc);
  if (print)
    DrawLine(dc, m_printLineWidth, colour, r.right - 1, r.top, r.right - 1, r.bottom);
  else
    DrawLine(dc, 2, colour, r.right - 1, r.top, r.right - 1, r.bottom - 1);
  const int scale = print ? GetPrintScale() : 1;
  // The printed title length adds one label height.
  const int length = print ? std::abs(m_printRect.Height()) + tmHeight : std::abs(m_rect.Height());
  const int x = print ? r.left - 2 * scale - (tmHeight * m_labelWidth) / 2 : ScreenTitleX(r.left);
  DrawTitle(dc, r, colour, titleFont, length, x, 6 * scale, room);
}

namespace {

// The part of a label that shows: the blanks that pad it to its width show nothing.
std::string_view ShownText(const std::string& text) {
  // An all-blank label shows nothing, so it takes a width of 0.
  const size_t shown = text.find_first_not_of(' ');
  return shown == std::string::npos ? std::string_view() : std::string_view(text).substr(shown);
}

// Labels differ from one format to the next by their values only: a handful per axis.
constexpr size_t kMaxRememberedWidths = 64;

}  // namespace

// Widths are cached per measurer, font and scale; any change, or 64 remembered texts, clears the
// list, which is searched linearly.
int CGNgYAxis::LabelWidth(vt::DeviceContext* dc, std::string_view text) const {
  if (text.empty()) return 0;
  const vt::LogFont& font = dc->CurrentFont().Log();
  const void* measurer = &vt::CurrentTextMeasurer();
  // The layout works the label format out again at every pass: the scale itself tells when
  // the labels change.
  const std::array<double, 4> scale{m_minimum, m_maximum, m_labelSteps[0], double(m_scaleType)};
  LabelWidths& cache = m_labelWidths;
  if (cache.measurer != measurer || std::memcmp(&cache.font, &font, sizeof font) != 0 ||
      cache.scale != scale || cache.widths.size() >= kMaxRememberedWidths) {
    cache.widths.clear();
    cache.font = font;
    cache.measurer = measurer;
    cache.scale = scale;
  }
  for (const auto& [known, width] : cache.widths)
    if (known == text) return width;
  const int width = dc->GetTextExtent(text).cx;
  cache.widths.emplace_back(std::string(text), width);
  return width;
}

// A text that ends at x (right-aligned there) shows whole in the room.
bool CGNgYAxis::EndsInRoom(vt::DeviceContext* dc, const vt::Rect* room, int x,
                           const std::string& text) const {
  // Without a room every text fits.
  if (!room) return true;
  return x <= room->right && x - LabelWidth(dc, ShownText(text)) >= room->left;
}

// Steps from the multiple at or below the minimum, with count + 2 values checked in doubles. A
// zero span puts every label in the middle.
void CGNgYAxis::DrawLinearLabels(vt::DeviceContext* dc, const vt::Rect& r, vt::ColorRef colour, int tmHeight,
                                 const vt::Rect* room) {
  const int h = r.bottom - r.top;
  const double step = m_labelSteps[0];
  const double count = std::ceil((m_maximum - m_minimum) / step);
  if (!(count + 2 > 0 && count + 2 < kMaxLinearLabels)) return;
  const double first = std::floor(m_minimum / step) * step;
  int last = -100;
  for (int i = 0; i <= int(count) + 1; ++i) {
    const double v = first + i * step;
    const double f = m_maximum == m_minimum ? 0.5 : (v - m_maximum) / (m_minimum - m_maximum);
    const int y = SNgPixelRows::ClampToInt(r.top + std::floor(f * (h - 1) + 0.5), -32768, 32767);
    // Labels closer than a text height to the previous one are skipped.
    if (y < r.top || y > r.top + h - 1 || std::abs(y - last) < tmHeight) continue;
    std::string text = FormatLabel(v);
    if (m_exponent) TrimNumberText(&text);
    if (EndsInRoom(dc, room, r.left, text))
      DrawTextAt(nullptr, dc, r.left, y + tmHeight / 2, kAlignRightBottom, colour, text);
    // last moves even when the room refused the text. Example: height 14 at y = 100 gives 107, so
    // a label at 115 is skipped.
    last = y + tmHeight / 2;
  }
}

template <class F>
void CGNgYAxis::ForEachLogMark(const vt::Rect& r, int tmHeight, F mark) const {
  const int H = r.bottom - r.top - 1;
  int first = 0, last = 0;
  if (!DecadeRange(m_logLower, m_logUpper, &first, &last) || m_logLower == m_logUpper) return;
  const int decades = std::max(last - first, 1);
  // 2 and 5 marks appear only when a decade is taller than three text heights.
  const bool three = H / decades > 3 * tmHeight;
  for (int n = first; n <= last; ++n) {
    for (double k : {1.0, 2.0, 5.0}) {
      if (!three && k != 1.0) break;
      const double v = k * std::pow(10.0, n);
      const int y = SNgPixelRows::ClampToInt(
          r.top + std::floor((std::log10(v) - m_logUpper) / (m_logLower - m_logUpper) * H + 0.5), -32768,
          32767);
      // Values rise up the axis, so y shrinks within a decade.
      if (y < r.top) break;  // above the top ends the decade
      if (y <= r.top + H) mark(v, n, y);
    }
  }
}

void CGNgYAxis::DrawLogLabels(vt::DeviceContext* dc, const vt::Rect& r, vt::ColorRef colour, int tmHeight,
                              const vt::Rect* room) {
  ForEachLogMark(r, tmHeight, [&](double v, int n, int y) {
    std::string text;
    if (m_exponent) {
      text = FormatLabel(v);
      if (m_exponent == 1) TrimNumberText(&text);
    } else {
      // Decades below 1 get -n decimals, so 0.01 prints whole; n = 0 prints with no decimals.
      text = n > 0 ? vt::FormatC("%.0f", v) : vt::FormatC("%.*f", -n, v);
    }
    if (EndsInRoom(dc, room, r.left, text))
      DrawTextAt(nullptr, dc, r.left, y + tmHeight / 2, kAlignRightBottom, colour, text);
  });
}

void CGNgYAxis::DrawLogTicks(vt::DeviceContext* dc, const vt::Rect& r, vt::ColorRef colour, int tmHeight) {
  ForEachLogMark(r, tmHeight, [&](double, int, int y) { DrawLine(dc, 1, colour, r.left, y, r.right, y); });
}

// Two pieces with empty text means a title without a unit did not fit. An empty result that is not
// two-piece draws nothing.
CGNgYAxis::Title CGNgYAxis::ComposeAxisTitle(vt::DeviceContext* dc, const vt::Font* font, int length) const {
  Title t;
  const std::string full = m_unit.empty() ? m_title : m_title + "[" + m_unit + "]";
  if (TextExtent(dc, font, full).cx <= length) {
    t.text = full;
    return t;
  }
  if (m_unit.empty()) {
    t.twoPiece = true;
    return t;
  }
  const std::string unit = "[" + m_unit + "]";
  if (TextExtent(dc, font, unit).cx > length) return t;  // nothing fits: no title
  t.text = unit;
  // Two pieces when the unit plus brackets leaves 6 px spare.
  t.twoPiece = TextExtent(dc, font, m_unit + "[ ]").cx < length - 6;
  return t;
}

void CGNgYAxis::DrawTitle(vt::DeviceContext* dc, const vt::Rect& r, vt::ColorRef colour,
                          const vt::Font* titleFont, int length, int x, int gap, const vt::Rect* room) {
  // Turned upwards, the title stands left of x by the height of its text.
  if (room && (x > room->right || x - TextHeight(dc, titleFont) < room->left)) return;
  const Title t = ComposeAxisTitle(dc, titleFont, length);
  if (!t.twoPiece) {
    if (!t.text.empty())
      DrawTextAt(titleFont, dc, x, (r.top + r.bottom) / 2, kAlignCenterBottom, colour, t.text);
    return;
  }
  // The unit stands at the top and the name is fitted into the rest less 6. Three c-sized squares
  // follow at y, y - 2c and y - 4c, where c is a fourteenth of the text height and at least 1.
  int l = 0;
  if (!m_unit.empty()) {
    const std::string unit = "[" + m_unit + "]";
    DrawTextAt(titleFont, dc, x, r.top, kAlignRightBottom, colour, unit);
    l = TextExtent(dc, titleFont, unit).cx;
  }
  std::string name = m_title;
  FitTextToWidth(dc, titleFont, r.bottom - r.top - l - 6, &name);
  const int y = r.top + l + gap;
  DrawTextAt(titleFont, dc, x, y, kAlignRightBottom, colour, name);
  if (!name.empty()) {
    const int c = std::max(TextHeight(dc, titleFont) / 14, 1);
    for (int i = 0; i < 3; ++i)
      dc->FillSolidRect(vt::Rect{x, y - 2 * i * c, x + c, y - 2 * i * c + c}, colour);
  }
}

// Log grids need a bounded decade range with distinct bounds. Linear grids use the grid step, not
// the label step.
int CGNgYAxis::DrawGrid(vt::DeviceContext* dc, int x0, int x1, vt::ColorRef colour) {
  if (m_rect.Height() == 0) return 0;
  vt::Rect a;
  GetAbsoluteRect(&a);
  if (m_scaleType == SCALE_LOG) {
    int first = 0, last = 0;
    if (DecadeRange(m_logLower, m_logUpper, &first, &last) && m_logLower != m_logUpper)
      DrawLogGridLines(x0, a.top, x1, a.bottom - 1, colour, m_logLower, m_logUpper, vt::PenStyle::Solid, dc);
  } else {
    DrawHorizontalGridLines(x0, a.top, x1, a.bottom - 1, colour, m_minimum, m_maximum, m_gridStep,
                            vt::PenStyle::Solid, dc);
  }
  return 1;
}

// Paper draws the same lines dotted.
int CGNgYAxis::PrintGrid(vt::DeviceContext* dc, int x0, int x1, vt::ColorRef colour) {
  if (m_printRect.Height() == 0) return 0;
  vt::Rect a;
  GetAbsolutePrintRect(&a);
  if (m_scaleType == SCALE_LOG) {
    int first = 0, last = 0;
    if (DecadeRange(m_logLower, m_logUpper, &first, &last) && m_logLower != m_logUpper)
      DrawLogGridLines(x0, a.top, x1, a.bottom - 1, colour, m_logLower, m_logUpper, vt::PenStyle::Dot, dc);
  } else {
    DrawHorizontalGridLines(x0, a.top, x1, a.bottom - 1, colour, m_minimum, m_maximum, m_gridStep,
                            vt::PenStyle::Dot, dc);
  }
  return 1;
}

// The print band comes from the axis manager when that is the parent, else the parent's print
// rectangle.
void CGNgYAxis::ScalePrintRects(int scale) {
  CGYAxis::ScalePrintRects(scale);
  // The print band: the manager's, else the parent's print rectangle.
  const CGPrimitive* parent = ParentPrimitive();
  if (!parent) return;
  int T = parent->PrintRect().top, H = parent->PrintRect().Height();
  if (IsKindOfClass(parent, GCLASS(CGNgYAxisManager))) {
    const auto* manager = static_cast<const CGNgYAxisManager*>(parent);
    T = manager->m_printBandTop, H = manager->m_printBandHeight;
  }
  // Example: band height 1000 and current top 0.25 put the top 250 below the band top.
  const int top = int(std::floor(H * m_currentTop + 0.5));
  const int bottom = int(std::floor(m_currentBottom * H + 0.5));
  m_printRect.top = T + top;
  m_printRect.bottom = T + bottom;
}
