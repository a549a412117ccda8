// The zoom gadget (see CGNgZoom.h).
#include "trend/CGNgZoom.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "gadget/CGIconButton.h"
#include "gadget/CGLabel.h"
#include "gadget/CGRoot.h"
#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "platform/base/Numbers.h"
#include "platform/gui/DeviceContext.h"
#include "trend/CGNgWaveform.h"

// Ordered from the widest span to the narrowest. Scale turns 5 into 5 and -5 into 1/5. NextInCode
// and NextOutCode step along this order.
const int g_zoomCodes[9] = {20, 10, 5, 2, 1, -2, -5, -10, -20};
vt::SGZoomButtonSkin g_zoomButtonSkin[2] = {{12208, 0, 16, 8}, {12209, 0, 16, 8}};

namespace {
// New range ends must stay within ±1e16 on a linear axis and within ±16 decades on a log axis.
constexpr double kLinearLimit = 1e16;
constexpr double kLogLimit = 16;

// A code of 0 gives infinity, which SpanFactor guards against.
double Scale(int z) { return z > 0 ? double(z) : 1.0 / std::abs(z); }

CGNgZoom* ZoomOf(CGPrimitive* button) {
  return static_cast<CGNgZoom*>(button ? button->FindAncestorOfClass(GCLASS(CGNgZoom)) : nullptr);
}
}  // namespace

CGNgZoom::CGNgZoom(CGCore* axis) : CGPrimitive(axis, 0, 0, 0, 0, 24, 64), m_font(GetSharedFont(13, 0, 0)) {}

void CGNgZoom::CreateButtons() {
  const vt::SGZoomButtonSkin& in = g_zoomButtonSkin[0];
  const vt::SGZoomButtonSkin& out = g_zoomButtonSkin[1];
  // The zoom-out button's height here is provisional; Layout moves it to 13 pixels above the
  // gadget's bottom.
  m_zoomIn = new (std::nothrow) CGIconButton(this, 2, 3, in.width - 1, in.height, 3, in.imageId, 0);
  CheckAllocation("zoom", m_zoomIn);
  m_zoomOut = new (std::nothrow) CGIconButton(this, 2, 28, out.width - 1, out.height, 3, out.imageId, 0);
  CheckAllocation("zoom", m_zoomOut);
  m_label = new (std::nothrow) CGVLabel(this);
  CheckAllocation("zoom", m_label);
  if (m_zoomIn) m_zoomIn->AddEventCallback(GEVENT_CLICKED, OnNgZoomInClick, nullptr, 0);
  if (m_zoomOut) m_zoomOut->AddEventCallback(GEVENT_CLICKED, OnNgZoomOutClick, nullptr, 0);
}

void CGNgZoom::UpdateText(int code) {
  // Code 5 shows "x1/5", code -5 shows "x5", and codes 1 and below show "x" and the magnitude.
  m_text = code >= 2 ? vt::FormatC("x1/%d", code) : vt::FormatC("x%d", std::abs(code));
  if (CGCore* label = GetFirstChildOfClass(GCLASS(CGLabel)))
    static_cast<CGPrimitive*>(label)->SetText(m_text);
}

void CGNgZoom::SetValue(int code) {
  m_code = code;
  UpdateText(code);
}

void CGNgZoom::PlaceAt(int x, int, int y) {
  vt::Point o;
  GetOrigin(&o);
  // The right edge goes to x and the middle to y given in root coordinates, corrected by the
  // origin. The middle parameter is ignored.
  MoveTo(x - m_rect.Width(), y - m_rect.Height() / 2 - o.y + 1);
}

double CGNgZoom::SpanFactor(int n, double B) const {
  // A code of 0 names no span: no finite answer.
  if (n == 0 || m_referenceCode == 0) return std::nan("");
  // The span scales with the code relative to the reference code. With B = 100 and reference 1,
  // code 5 gives 500 and code -2 gives 50.
  return B * Scale(n) / Scale(m_referenceCode);
}

// The first code below the current one: 5 steps to 2, and 3 also steps to 2. At -20 the code stays
// put.
int CGNgZoom::NextInCode() const {
  for (int z : g_zoomCodes)
    if (z < m_code) return z;
  return m_code;
}

// The last code above the current one: 5 steps to 10, and 3 steps to 5. At 20 the code stays put.
int CGNgZoom::NextOutCode() const {
  for (int i = 8; i >= 0; --i)
    if (g_zoomCodes[i] > m_code) return g_zoomCodes[i];
  return m_code;
}

bool CGNgZoom::ApplyZoom(int n) {
  auto* axis = static_cast<CGNgYAxis*>(FindAncestorOfClass(GCLASS(CGNgYAxis)));
  if (!axis) return false;
  const bool log = axis->m_scaleType == SCALE_LOG;
  auto f = [&](double v) { return log ? std::log10(v) : v; };
  const double lo = f(axis->m_minimum), hi = f(axis->m_maximum), c = f(m_centre);
  const double h = SpanFactor(n, axis->m_referenceSpan);
  const double g = std::fabs(hi - lo);
  // The centre stays fixed and both ends scale by h / g. With 0..100, centre 50 and h = 50, the
  // new range is 25..75. A log axis does the same in decades.
  const double newLo = c - h * (c - lo) / g, newHi = c + h * (hi - c) / g;
  // Comparisons with NaN are false: a zero span, a bad centre or a bad code are refused here.
  const double limit = log ? kLogLimit : kLinearLimit;
  if (!(newLo >= -limit && newLo <= limit && newHi >= -limit && newHi <= limit)) return false;
  if (log)
    axis->SetRange(std::pow(10.0, newLo), std::pow(10.0, newHi));
  else
    axis->SetRange(newLo, newHi);
  return true;
}

void CGNgZoom::Step(bool in) {
  const int next = in ? NextInCode() : NextOutCode();
  // The code and its label change only when the range did. The panel is then laid out and updated.
  if (!ApplyZoom(next)) return;
  SetValue(next);
  if (CGCore* panel = FindAncestorOfClass(GCLASS(CGNgWaveform))) {
    static_cast<CGPrimitive*>(panel)->LayoutTree();
    static_cast<CGPrimitive*>(panel)->Update();
  }
}

void OnNgZoomInClick(CGPrimitive* button, int, void*) {
  if (CGNgZoom* zoom = ZoomOf(button)) zoom->Step(true);
}

void OnNgZoomOutClick(CGPrimitive* button, int, void*) {
  if (CGNgZoom* zoom = ZoomOf(button)) zoom->Step(false);
}

int CGNgZoom::MeasureText() const {
  const vt::Font* font = m_font ? m_font->GetFont() : nullptr;
  CGRoot* root = GetRootGadget();
  vt::DeviceContext* dc = root ? root->GetWindowDC() : nullptr;
  if (dc && font) {
    const vt::Font* old = dc->SelectFont(font);
    const int w = dc->GetTextExtent(m_text).cx;
    dc->SelectFont(old);
    return w;
  }
  const int fontHeight = m_font ? std::abs(m_font->GetLogFont().height) : 13;
  // Without a window device context, the width is estimated as the character count times half the
  // font height, plus 2: "x1/10" at 13 pixels gives 5 * 6 + 2 = 32.
  return int(m_text.size()) * (fontHeight / 2) + 2;
}

void CGNgZoom::Layout() {
  const CGPrimitive* axis = ParentPrimitive();
  const int wA = axis ? axis->Rect().Width() : 0;
  const int w = m_rect.Width(), h = m_rect.Height();
  // The height takes the text width, since the label runs vertically between the buttons: for
  // example 32 + 8 + 8 + 12 = 60. The gadget keeps its vertical middle and its right edge stays on
  // the axis's right edge.
  const int H = MeasureText() + g_zoomButtonSkin[0].height + g_zoomButtonSkin[1].height + 12;
  MoveTo(wA - w, m_rect.top + h / 2 - H / 2);
  SetHeight(H);
  if (m_zoomOut) m_zoomOut->MoveTo(m_zoomOut->Rect().left, H - 13);
}

void CGNgZoom::Draw(vt::DeviceContext* dc) {
  vt::Rect a;
  GetAbsoluteRect(&a);
  // The polygon outlines a box with cut corners and a point at the middle of the right side. Bp
  // equals the bottom for an even height and lies one pixel above it for an odd height.
  const int L = a.left, T = a.top, R = a.right, B = a.bottom, h = a.Height(), M = T + h / 2;
  dc->FillSolidRect(vt::Rect{L + 10, T, R - 5, B - 2}, 0x02E1E1E1);
  const int Bp = M + h / 2;
  const vt::Point points[11] = {{L, T + 3},      {L, Bp - 6},    {L + 3, Bp - 3}, {R - 9, Bp - 3},
                                {R - 6, Bp - 6}, {R - 6, M + 3}, {R, M},          {R - 6, M - 3},
                                {R - 6, T + 3},  {R - 9, T},     {L + 3, T}};
  DrawFilledPolygon(dc, points, 11, 0x02FFFFFF, m_textColour);
}

void CGNgZoom::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  // A press makes this gadget the root's wheel target, so wheel turns step the zoom.
  if (CGRoot* root = GetRootGadget()) root->SetWheelTarget(this);
  CGPrimitive::OnLButtonDown(flags, x, y);
}

void CGNgZoom::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  CGPrimitive::OnLButtonUp(flags, x, y);
  FireEvent(GEVENT_CLICKED);
}

bool CGNgZoom::OnMouseWheel(uint32_t, int32_t delta, int32_t, int32_t) {
  // An inactive zoom takes the wheel without zooming. The sign of the low 16 bits of delta picks
  // in or out.
  if (!HasEffectiveStyle(GSTYLE_ACTIVE)) return true;
  Step(int16_t(delta) > 0);
  return true;
}
