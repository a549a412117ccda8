// Trip levels: position on the Y axis, dotted lines, tags, the tag drag and printing.
#include "trend/CGTrip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "platform/base/Numbers.h"
#include "platform/gui/DeviceContext.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgYAxisManager.h"
#include "trend/CGYAxis.h"
#include "trend/NgDrawing.h"

namespace vt {

vt::ColorRef NgTripLevelColour(int level) {
  static const vt::ColorRef colours[4] = {0x020000FF, 0x02FF0000, 0x02FF00A0, 0x0200B4FF};
  // The four colours cycle, and the double modulo keeps negative levels in range: -1 gives
  // ((-1%4)+4)%4 = 3.
  return colours[((level % 4) + 4) % 4];
}

// The parity of the time axis's start, counted in pixels at the current scale. With it the
// halftone of the trip lines keeps its place against time as the graph scrolls. For example, a
// start of 10.5 s, a span of 10 s and a width of 100 give 105 pixels, which is odd, so the result
// is 1. The 1e-6 keeps floor from dropping a value that lies just under a whole number. Without an
// axis, with a span that is not positive, with no width, or with a result that is not finite, the
// answer is 0.
int NgDashPhase(const CGPrimitive* plot) {
  const auto* screen =
      IsKindOfClass(plot, GCLASS(CGNgGraphScreen)) ? static_cast<const CGNgGraphScreen*>(plot) : nullptr;
  const CGNgTAxis* axis = screen ? screen->m_timeAxis : nullptr;
  if (!axis) return 0;
  PreciseTime start, end;
  axis->GetShownRange(&start, &end);
  const double span = vt::SpanSeconds(start, end);
  const int width = axis->Rect().Width();
  if (!(span > 0) || width <= 0) return 0;
  const double pixels = std::floor(PreciseTime::ToSeconds(start) * width / span + 1e-6);
  if (!std::isfinite(pixels)) return 0;
  return std::fmod(std::fabs(pixels), 2.0) >= 1.0 ? 1 : 0;
}

}  // namespace vt

namespace {

// Builds a printf format: decimals 2 without exponent give "%.2lf", and with an exponent "%.2le".
// Negative decimals become 0.
std::string ValueFormat(int decimals, int exponent) {
  const char type = exponent ? 'e' : 'f';
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%%.%dl%c", std::max(decimals, 0), type);
  return buffer;
}

const vt::Font* FontOf(const CGFont* font) { return font ? font->GetFont() : nullptr; }

CGNgGraph* GraphOf(const CGCore* node) {
  return static_cast<CGNgGraph*>(node->FindAncestorOfClass(GCLASS(CGNgGraph)));
}

}  // namespace

// ---- trip ----

CGTrip::CGTrip(CGCore* manager, vt::ColorRef colour)
    : CGPrimitive(manager, 0, 0, 0, 3, 0, 0), m_colour(colour), m_format(ValueFormat(2, 0)) {
  m_font = GetSharedFont(m_fontSize, 0, 0);
}

// Delegates to the parent's visible rectangle when there is a parent primitive.
bool CGTrip::GetVisibleRect(vt::Rect* out) const {
  const CGPrimitive* p = ParentPrimitive();
  return p ? p->GetVisibleRect(out) : CGPrimitive::GetVisibleRect(out);
}

void CGTrip::Paint(vt::DeviceContext* dc) {
  // The tag takes its size when it draws, so the manager's visible rectangle decides.
  vt::Rect visible;
  // Nothing is drawn when the trip is not effectively visible or its visible rectangle is empty.
  if (!HasEffectiveStyle(GSTYLE_VISIBLE) || !GetVisibleRect(&visible)) return;
  dc->SelectClipRect(&visible);
  Draw(dc);
}

bool CGTrip::GetVisiblePrintRect(vt::Rect* out) const {
  const CGPrimitive* p = ParentPrimitive();
  return p ? p->GetVisiblePrintRect(out) : CGPrimitive::GetVisiblePrintRect(out);
}

int CGTrip::SetFontSize(int size) {
  m_fontSize = size;
  m_font = GetSharedFont(size, 0, 0);
  return 1;
}

// SetDecimals and SetExponent both rebuild m_format, so it always reflects both settings.
void CGTrip::SetDecimals(int decimals) {
  m_decimals = decimals;
  m_format = ValueFormat(m_decimals, m_exponent);
}

void CGTrip::SetExponent(int exponent) {
  m_exponent = exponent;
  m_format = ValueFormat(m_decimals, m_exponent);
}

void CGTrip::GetText(std::string* out) {
  // m_format records the form; the text is written with '.' whatever the process locale, as the
  // cursor values and axis labels beside the tag are.
  *out = m_exponent ? vt::FormatC("%.*e", std::max(m_decimals, 0), m_value)
                    : vt::FormatC("%.*f", std::max(m_decimals, 0), m_value);
  // Only exponent mode 1 trims the exponent text; other nonzero modes keep it as printed.
  if (m_exponent == 1) TrimExponentText(out);
}

// Converts the value to a pixel on the axis. A pixel outside [top, bottom) returns false, so an
// off-scale trip is neither drawn, hit nor lined. The axis origin moves y into screen space, and x
// is the trip's own origin.
bool CGTrip::GetPosition(vt::Point* out) const {
  if (!m_yAxis) return false;
  int state = 0;
  const int y = m_yAxis->ValueToPixel(m_value, &state);
  const vt::Rect& a = m_yAxis->Rect();
  if (y < a.top || y >= a.bottom) return false;
  vt::Point own, axis;
  GetOrigin(&own);
  m_yAxis->GetOrigin(&axis);
  *out = vt::Point{own.x, y + axis.y};
  return true;
}

// The print counterpart of GetPosition, using the print rectangles and origins.
bool CGTrip::GetPrintPosition(vt::Point* out) const {
  if (!m_yAxis) return false;
  int state = 0;
  const int y = m_yAxis->ValueToPrintPixel(m_value, &state);
  const vt::Rect& a = m_yAxis->PrintRect();
  if (y < a.top || y >= a.bottom) return false;
  vt::Point own, axis;
  GetPrintOrigin(&own);
  m_yAxis->GetPrintOrigin(&axis);
  *out = vt::Point{own.x, y + axis.y};
  return true;
}

// Repaints only the manager's strip into the back buffer, draws this trip highlighted over it and
// flushes. Without a manager or a back buffer it does nothing.
void CGTrip::RepaintHighlighted() {
  CGPrimitive* manager = ParentPrimitive();
  vt::DeviceContext* back = GetBackDC();
  if (!manager || !back) return;
  manager->ClipToVisibleRect(back);
  manager->FillBackground(back);
  manager->Paint(back);
  DrawHighlighted(back);
  manager->Flush();
}

void CGTrip::OnLButtonDown(uint32_t, int32_t, int32_t y) {
  // The press y that the drag measures its offset from.
  m_dragY = y;
  RepaintHighlighted();
}

void CGTrip::OnMouseMove(uint32_t, int32_t, int32_t y) {
  if (!m_yAxis) return;
  // The tag's centre moved by the drag, from this tag's space into the axis's (the axis lies in
  // the Y-axis strip, beside the graph body).
  vt::Point own, axis;
  GetOrigin(&own);
  m_yAxis->GetOrigin(&axis);
  double v = 0;
  // m_rect is moved only by HitTest, so it still holds the tag's place at the press. The whole
  // distance from the press is therefore added to that centre.
  m_yAxis->PixelToValue(own.y + m_rect.top + m_rect.Height() / 2 + y - m_dragY - axis.y, &v);
  // Ordering the bounds with min and max lets inverted axes clamp too: a minimum of 100 and a
  // maximum of 0 clamp to [0,100].
  v = std::clamp(v, std::min(m_yAxis->m_minimum, m_yAxis->m_maximum),
                 std::max(m_yAxis->m_minimum, m_yAxis->m_maximum));
  // A value pinned at a limit causes no repaint.
  if (v == m_value) return;
  m_value = v;
  RepaintHighlighted();
}

void CGTrip::OnLButtonUp(uint32_t, int32_t, int32_t) {
  // On release the whole graph is redrawn so the trip line follows, and then the change event
  // fires.
  if (CGNgGraph* graph = GraphOf(this)) {
    graph->Redraw();
    graph->Flush();
  }
  FireEvent(GEVENT_CHANGED);
}

// ---- trend trip ----

bool CGNgTrip::IsOfSelectedChannel() const {
  if (!(m_style & GSTYLE_VISIBLE)) return false;
  const CGCore* parent = GetParent();
  if (!IsKindOfClass(parent, GCLASS(CGNgTripManager))) return false;
  const int selected = static_cast<const CGNgTripManager*>(parent)->m_selected;
  // Trips come four to a channel in sibling order, so sibling 9 belongs to channel 2. A hidden
  // trip, or a negative selected channel, matches no channel.
  return selected >= 0 && GetSiblingIndex() / 4 == selected;
}

void CGNgTrip::BindAxis(int axisIndex) {
  // Cleared first, so without a Y-axis manager the trip stays unbound.
  m_yAxis = nullptr;
  if (const CGNgYAxisManager* manager = FindNgYAxisManager(this)) m_yAxis = manager->GetAxis(axisIndex);
}

bool CGNgTrip::HitTest(int x, int y, int mask) const {
  vt::Point p;
  if (!IsOfSelectedChannel() || !GetPosition(&p)) return false;
  vt::Point o;
  GetOrigin(&o);
  auto* self = const_cast<CGNgTrip*>(this);
  // Before the hit test, the tag is moved so it is centred on the value's current pixel, because
  // the scale may have changed. The const_cast allows this move from a const method.
  self->MoveTo(p.x - o.x, p.y - o.y - m_rect.Height() / 2);
  return CGPrimitive::HitTest(x, y, mask);
}

void CGNgTrip::DrawHighlighted(vt::DeviceContext* dc) {
  DrawMarker(dc, vt::NgColourSum(GetBackColor()) < 385 ? 0x02FFFFFF : 0x02000000);
}

void CGNgTrip::DrawMarker(vt::DeviceContext* dc, vt::ColorRef c) {
  vt::Point p;
  if (!IsOfSelectedChannel() || !GetPosition(&p)) return;
  std::string text;
  GetText(&text);
  const vt::Font* font = FontOf(m_font);
  const vt::Size extent = vt::NgTextExtent(dc, font, text);
  const CGPrimitive* manager = ParentPrimitive();
  // The tag is as wide as the manager and as tall as the text.
  SetSize(manager ? manager->Rect().Width() : m_rect.Width(), extent.cy);
  const int w = m_rect.Width(), h = m_rect.Height();
  const int b = w - 4;
  // When the text is wider than the box, the font shrinks to (width-4)/length*2: a 40-pixel box
  // and 10 characters give size 8.
  if (b < extent.cx && !text.empty()) {
    const CGFont* small = GetSharedFont(b / int(text.size()) * 2, 0, 0);
    if (small) font = small->GetFont();
  }
  const int x = p.x, y = p.y, R = x + w - 1;
  // An arrow whose point is at (x,y), with a 3-pixel neck, opening into a box that runs to the
  // right edge R.
  const vt::Point shape[7] = {{x + 3, y - h / 2}, {x + 3, y - 2}, {x, y},        {x + 3, y + 2},
                              {x + 3, y + h / 2}, {R, y + h / 2}, {R, y - h / 2}};
  DrawFilledPolygon(dc, shape, 7, GetBackColor(), c);
  const int th = vt::NgTextExtent(dc, font, text).cy;
  DrawTextAt(font, dc, R - 1, y + h / 2 - (h - th) / 2 + 1, vt::kTaRight | vt::kTaBottom, c, text);
}

void CGNgTrip::PrintSelf(vt::DeviceContext* dc, int) {
  vt::Rect visible;
  if (!IsOfSelectedChannel() || !GetVisiblePrintRect(&visible) || visible.IsEmpty()) return;
  dc->SelectClipRect(&visible);
  vt::Point p;
  if (!GetPrintPosition(&p)) return;
  // The print scale multiplies both the font size (two under the screen size) and the neck: scale
  // 4 with size 10 gives 32 and a neck of 8.
  const int s = GetPrintScale();
  const CGFont* printFont = GetSharedFont(s * (m_fontSize - 2), 0, 0);
  const vt::Font* font = FontOf(printFont);
  std::string text;
  GetText(&text);
  const vt::Size extent = vt::NgTextExtent(dc, font, text);
  const CGPrimitive* manager = ParentPrimitive();
  SetPrintSize(manager ? manager->PrintRect().Width() : m_printRect.Width(), extent.cy);
  const int d = 2 * s, ph = m_printRect.Height();
  const int x = p.x, y = p.y, R = x + m_printRect.Width() - 1;
  const vt::Point shape[7] = {{x + d, y - ph / 2}, {x + d, y - d},  {x, y},         {x + d, y + d},
                              {x + d, y + ph / 2}, {R, y + ph / 2}, {R, y - ph / 2}};
  // On paper the tag is filled white and outlined, with its text in the trip colour.
  DrawFilledPolygon(dc, shape, 7, 0x02FFFFFF, m_colour);
  DrawTextAt(font, dc, R - 1, y + ph / 2 + 1, vt::kTaRight | vt::kTaBottom, m_colour, text);
}

// ---- managers ----

CGTripManager::CGTripManager(CGCore* parent) : CGGroup(parent, 0, 0, 0, 3, 60, 20, 0, 0, 0x025E5E5E) {}

void CGTripManager::Paint(vt::DeviceContext* dc) {
  // Nothing is painted while the manager lies at negative coordinates.
  if (m_rect.left >= 0 && m_rect.top >= 0) CGGroup::Paint(dc);
}

void CGTripManager::FillBackground(vt::DeviceContext* dc) {
  if (m_rect.IsEmpty()) return;
  ClipToVisibleRect(dc);
  vt::Rect r;
  GetAbsoluteRect(&r);
  dc->FillSolidRect(r, GetBackColor());
}

void CGNgTripManager::CreateTrips() {
  for (int i = 0; i < kNgTripCount; ++i) {
    try {
      // Colour i%4 repeats the four level colours for each channel. On allocation failure the
      // message is shown, creation stops, and the trips already made remain.
      new CGNgTrip(this, vt::NgTripLevelColour(i % 4));
    } catch (const std::bad_alloc&) {
      ShowOutOfMemoryMessage("");
      return;
    }
  }
}

CGNgTrip* CGNgTripManager::GetTrip(int index) const {
  if (index < 0) return nullptr;
  return static_cast<CGNgTrip*>(GetChildOfClassAt(GCLASS(CGNgTrip), index));
}

void CGNgTripManager::SetTrips(const SNgChannelSetting* records, int count) {
  // The count is clamped to whole channels of four trips. Trip k maps to record k/4 and level k%4,
  // so k=6 is channel 1, level 2.
  count = std::clamp(count, 0, kNgTripCount / 4);
  ForEachTrip(4 * count, [&](CGNgTrip* trip, int k) {
    const int i = k / 4, j = k % 4;
    trip->BindAxis(records[i].axisIndex);
    trip->SetValue(records[i].tripValue[j]);
    trip->SetStyle(records[i].tripShown[j] ? 3 : 0);
    // Decimals and exponent are copied only when a channel object exists for that record.
    if (m_channels && i < m_channelCount && m_channels[i]) {
      trip->SetDecimals(m_channels[i]->GetDecimals());
      trip->SetExponent(m_channels[i]->IsExponent());
    }
  });
}

void CGNgTripManager::GetTrips(int count, SNgChannelSetting* records) const {
  count = std::clamp(count, 0, kNgTripCount / 4);
  ForEachTrip(4 * count, [&](const CGNgTrip* trip, int k) {
    records[k / 4].tripValue[k % 4] = trip->m_value;
    // A level counts as shown only when all GSTYLE_ACTIVE bits are set.
    records[k / 4].tripShown[k % 4] = int16_t((trip->GetStyle() & GSTYLE_ACTIVE) == GSTYLE_ACTIVE ? 1 : 0);
  });
}

void CGNgTripManager::DrawTripLines(vt::DeviceContext* dc, int left, int right) {
  const int t = m_lineThickness;
  const CGNgGraph* graph = GraphOf(this);
  const CGNgGraphScreen* plot = graph ? graph->m_screen : nullptr;
  const vt::ColorRef back = plot ? plot->m_backColour : 0x00606060;
  const int phase = vt::NgDashPhase(plot);
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    if (!IsKindOfClass(c, GCLASS(CGNgTrip))) continue;
    const auto* trip = static_cast<const CGNgTrip*>(c);
    vt::Point p;
    if ((trip->GetStyle() & GSTYLE_ACTIVE) != GSTYLE_ACTIVE || !trip->IsOfSelectedChannel() ||
        !trip->GetPosition(&p))
      continue;
    // A band t thick, centred on the value: t=3 gives rows p.y-1 up to p.y+2. The phase swaps the
    // halftone colours so the dots stay put against time.
    const vt::Rect r{left, p.y - t / 2, right, p.y + t / 2 + 1};
    if (phase == 0)
      vt::NgFillHalftone(dc, r, trip->m_colour, back);
    else
      vt::NgFillHalftone(dc, r, back, trip->m_colour);
  }
}

void CGNgTripManager::PrintTripLines(vt::DeviceContext* dc, int left, int right) {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    if (!IsKindOfClass(c, GCLASS(CGNgTrip))) continue;
    const auto* trip = static_cast<const CGNgTrip*>(c);
    vt::Point p;
    if ((trip->GetStyle() & GSTYLE_ACTIVE) != GSTYLE_ACTIVE || !trip->IsOfSelectedChannel() ||
        !trip->GetPrintPosition(&p))
      continue;
    // On paper each line is a solid row one pixel high in the print foreground colour.
    dc->FillSolidRect(vt::Rect{left, p.y, right, p.y + 1}, trip->GetPrintForeColor());
  }
}
