// The time scroll bar, its arrows and its thumb (see CGNgHTScrollBar.h).
#include "trend/CGNgHTScrollBar.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "gadget/GSkinCell.h"
#include "platform/gui/DeviceContext.h"
#include "trend/CGNgGraph.h"

// The one track press of the process: OnLButtonDown fills it, OnTimer and OnMouseMove read its
// zone, and OnLButtonUp resets it to defaults, which also stops a paging repeat already queued.
vt::SGNgThumbPress g_ngThumbPress;

namespace {
// The repeat interval, in milliseconds, used both by held arrows and by a held press in the track.
constexpr uint32_t kRepeatMilliseconds = 50;

// The part's parent when it is a time bar, else null; the arrows and the thumb then do nothing to
// the position.
CGNgHTScrollBar* TimeBarOf(const CGCore* part) {
  CGCore* p = part->GetParent();
  return IsKindOfClass(p, GCLASS(CGNgHTScrollBar)) ? static_cast<CGNgHTScrollBar*>(p) : nullptr;
}

// t moved back by s seconds; the zero time when t is not later than s seconds.
PreciseTime Earlier(const PreciseTime& t, double s) {
  // Keeps a step back from going before the zero time: with t at 30 s and s = 50, the result is
  // the zero time rather than a negative time.
  return PreciseTime::ToSeconds(t) > s ? PreciseTime::AddSeconds(t, -s) : PreciseTime{};
}

// A part whose allocation fails is reported through CheckAllocation and left out; Layout and the
// handlers test each part for null.
template <class T>
void MakePart(CGCore* bar, int style) {
  CheckAllocation("scroll bar", new (std::nothrow) T(bar, style));
}
}  // namespace

// ---- the bar ----

CGNgHTScrollBar::CGNgHTScrollBar(CGCore* graph, double stepSeconds)
    : CGScrollBar(graph, 0, 0, 0, 3, 100, 16, 1), m_stepSeconds(stepSeconds) {}

// Square arrows of side H sit at both ends, and the track fills the rest. With W = 200, H = 16 and
// ButtonCount() of 2, the track starts at 16 and is 168 wide; a bar narrower than its arrows gets
// a track 0 wide.
void CGNgHTScrollBar::Layout() {
  const int W = m_rect.Width(), H = m_rect.Height();
  if (m_firstButton) m_firstButton->SetBounds(0, 0, H, H);
  if (m_secondButton) m_secondButton->SetBounds(W - H, 0, H, H);
  if (m_thumb) m_thumb->SetBounds(m_firstButton ? H : 0, 0, std::max(W - H * ButtonCount(), 0), H);
}

// The arrows register themselves with the bar in their constructors. Returns 1 even when a part
// could not be made.
int CGNgHTScrollBar::CreateParts(int arrowStyle) {
  MakePart<CGNgScrollRightButton>(this, arrowStyle);
  MakePart<CGNgScrollLeftButton>(this, arrowStyle);
  MakePart<CGNgHBar>(this, arrowStyle);
  return 1;
}

// The bar is active only when the data outlasts the span: 3600 s of data with a 600 s span is
// active, while 600 s of data or a zero span is not.
void CGNgHTScrollBar::UpdateStyle() {
  const double D = Duration();
  SetStyle(D > m_span && m_span > 0 ? GSTYLE_ACTIVE : 0);
}

// The position is clamped again, because the new range may no longer contain it.
void CGNgHTScrollBar::SetDataRange(PreciseTime start, PreciseTime end) {
  m_dataStart = start;
  m_dataEnd = end;
  UpdateStyle();
  SetPosition(m_position);
}

void CGNgHTScrollBar::SetVisibleSpan(double seconds) {
  m_span = seconds;
  UpdateStyle();
  SetPosition(m_position);
}

// The lower bound is applied again after the upper one, because data shorter than the span puts
// the latest start before the data start. With data from 0 to 100 s and a 300 s span, the latest
// start is -200 s, so t ends at the data start.
void CGNgHTScrollBar::SetPosition(PreciseTime t) {
  if (t < m_dataStart) t = m_dataStart;
  const PreciseTime latest = vt::TimeFromSeconds(PreciseTime::ToSeconds(m_dataEnd) - m_span);
  if (t > latest) t = latest;
  if (t < m_dataStart) t = m_dataStart;
  m_position = t;
}

// The thumb is drawn at its new place first, because OnClick moves the graph and the refill can
// take a while.
void CGNgHTScrollBar::PositionChanged() {
  if (m_thumb) {
    m_thumb->Redraw();
    m_thumb->Flush();
  }
  OnClick();
}

// The graph moves only when the bar's parent is a CGNgGraph; the framework's click handling runs
// in every case.
void CGNgHTScrollBar::OnClick() {
  if (IsKindOfClass(GetParent(), GCLASS(CGNgGraph)))
    static_cast<CGNgGraph*>(GetParent())->ScrollTo(m_position);
  CGScrollBar::OnClick();
}

// ---- arrows ----

namespace {
// The framework's press, except that the repeat starts only while the press still stands: a
// release may have been delivered while the graph refilled.
template <class Button>
void PressArrow(Button* b) {
  // An inactive arrow, shown when the data fits the span, ignores the press.
  if (!b->HasEffectiveStyle(GSTYLE_ACTIVE)) return;
  b->Redraw();
  b->Flush();
  b->OnClick();
  if (b->IsHeld() && !g_repeatTimer) b->StartRepeatTimer(uint32_t(b->m_repeatInterval));
}
}  // namespace

CGNgScrollLeftButton::CGNgScrollLeftButton(CGCore* bar, int arrowStyle)
    : CGSkScrollLeftButton(bar, arrowStyle, int(kRepeatMilliseconds)) {
  // Registered as the first button, so Layout puts this arrow at the left end and the track after
  // it.
  if (CGNgHTScrollBar* b = TimeBarOf(this)) b->RegisterFirstButton(this);
}

void CGNgScrollLeftButton::OnLButtonDown(uint32_t, int32_t, int32_t) { PressArrow(this); }

void CGNgScrollLeftButton::OnClick() {
  if (CGNgHTScrollBar* bar = TimeBarOf(this)) {
    // Steps back, never before the zero time; SetPosition then clamps to the data start.
    bar->SetPosition(Earlier(bar->m_position, bar->m_stepSeconds));
    bar->PositionChanged();
  }
  FireEvent(GEVENT_CLICKED);
}

CGNgScrollRightButton::CGNgScrollRightButton(CGCore* bar, int arrowStyle)
    : CGSkScrollRightButton(bar, arrowStyle, int(kRepeatMilliseconds)) {
  if (CGNgHTScrollBar* b = TimeBarOf(this)) b->RegisterSecondButton(this);
}

void CGNgScrollRightButton::OnLButtonDown(uint32_t, int32_t, int32_t) { PressArrow(this); }

void CGNgScrollRightButton::OnClick() {
  if (CGNgHTScrollBar* bar = TimeBarOf(this)) {
    // Steps forward; SetPosition stops it at the data end minus the span.
    bar->SetPosition(PreciseTime::AddSeconds(bar->m_position, bar->m_stepSeconds));
    bar->PositionChanged();
  }
  FireEvent(GEVENT_CLICKED);
}

// ---- the thumb ----

CGNgHTScrollBar* CGNgHBar::TimeBar() const { return TimeBarOf(this); }

// The length is the shown share of the track, and the offset is the share of the scrollable range
// already passed. Example: W = 200, D = 3600 s, V = 600 s gives a length of 33; 1500 s into the
// data gives an offset of int(0.5 × 167) = 83. A position before the data start sets the offset to
// 0 and keeps the last length.
void CGNgHBar::ComputeThumbGeometry(int W) {
  const CGNgHTScrollBar* bar = TimeBar();
  if (!bar) {
    m_thumbOffset = -1;
    return;
  }
  const double D = bar->Duration(), V = bar->m_span;
  if (bar->m_position < bar->m_dataStart) {
    m_thumbOffset = 0;
    return;
  }
  // Without data the thumb fills the track; without a scrollable range it stays at the start.
  const double ratio = D > 0 ? std::min(V / D, 1.0) : 1.0;
  // The thumb is never shorter than 8 pixels, so it stays easy to grab on long data.
  m_thumbLength = std::max(int(ratio * W), 8);
  const double range = D - V;
  const double at = vt::SpanSeconds(bar->m_dataStart, bar->m_position);
  m_thumbOffset = range > 0 ? int(std::min(at / range, 1.0) * (W - m_thumbLength)) : 0;
  // Keeps the thumb's end within the track after rounding.
  if (m_thumbOffset + m_thumbLength > W) m_thumbOffset = W - m_thumbLength;
}

// The inverse of the offset mapping in ComputeThumbGeometry, using the thumb length it last
// computed: with free = 167, p = 83 gives about 1491 s past the data start. The result is not
// clamped; SetPosition does that.
PreciseTime CGNgHBar::TimeAtOffset(int p) const {
  const CGNgHTScrollBar* bar = TimeBar();
  if (!bar) return PreciseTime{};
  const int free = m_rect.Width() - m_thumbLength;
  if (free <= 0) return bar->m_dataStart;
  return PreciseTime::AddSeconds(bar->m_dataStart, double(p) / free * (bar->Duration() - bar->m_span));
}

// Pages by one span towards the pointer, stopping at the target. With the position at 1000 s, a
// 600 s span and a target of 1300 s, the page ends at 1300 s, and repeats after that leave the
// position where it is.
void CGNgHBar::PageStep() {
  CGNgHTScrollBar* bar = TimeBar();
  if (!bar) return;
  const PreciseTime T = bar->m_position, G = g_ngThumbPress.target;
  if (g_ngThumbPress.zone == 2)
    bar->SetPosition(std::min(PreciseTime::AddSeconds(T, bar->m_span), G));
  else
    bar->SetPosition(std::max(Earlier(T, bar->m_span), G));
  bar->PositionChanged();
}

// Zone 1 is a hit on the thumb, 2 is right of it, 3 is left of it, and 0 means there is no bar.
// The target is the start that would centre the thumb on the pointer.
void CGNgHBar::OnLButtonDown(uint32_t, int32_t x, int32_t y) {
  const int px = ToChild(x, y).x;
  ComputeThumbGeometry(m_rect.Width());
  vt::SGNgThumbPress& press = g_ngThumbPress;
  press.zone = m_thumbOffset < 0 ? 0 : px < m_thumbOffset ? 3 : px > m_thumbOffset + m_thumbLength ? 2 : 1;
  press.target = TimeAtOffset(px - m_thumbLength / 2);
  if (press.zone == 1) {
    m_pressed = 1;
    press.grab = px - m_thumbOffset;
    Redraw();
    Flush();
  } else if (press.zone >= 2) {
    const int zone = press.zone;
    PageStep();
    // The repeat starts only if the zone survived the page: a release delivered during the refill
    // resets it to 0.
    if (press.zone == zone && !g_repeatTimer) StartRepeatTimer(kRepeatMilliseconds);
  }
}

// Only a press in the track repeats here; the thumb drag is driven by OnMouseMove.
void CGNgHBar::OnTimer(uint32_t id) {
  if (id == vt::GTIMER_REPEAT && (g_ngThumbPress.zone == 2 || g_ngThumbPress.zone == 3)) PageStep();
}

// The pointer minus the grab offset is the new thumb offset. A move that maps to the same time is
// dropped, so the graph does not refill.
void CGNgHBar::OnMouseMove(uint32_t, int32_t x, int32_t y) {
  CGNgHTScrollBar* bar = TimeBar();
  if (!bar || g_ngThumbPress.zone != 1) return;
  const PreciseTime t = TimeAtOffset(ToChild(x, y).x - g_ngThumbPress.grab);
  if (t == bar->m_position) return;
  bar->SetPosition(t);
  bar->PositionChanged();
}

// Ends any repeat and clears the press, whatever zone it was in.
void CGNgHBar::OnLButtonUp(uint32_t, int32_t, int32_t) {
  if (g_repeatTimer) KillRepeatTimer();
  g_ngThumbPress = vt::SGNgThumbPress{};
  m_pressed = 0;
  Redraw();
  Flush();
}

// The state is 1 when disabled, 2 when pressed, else 0. The geometry is recomputed from the drawn
// width, so the hit tests in OnLButtonDown work on the same numbers.
void CGNgHBar::DrawState(vt::DeviceContext* dc, int style, int pressed) {
  if (!TimeBar()) return;
  const vt::SGThumbSkin& skin = GetSkHBarSkin();
  const int state = !(style & GSTYLE_ENABLED) ? 1 : pressed ? 2 : 0;
  vt::Rect r;
  GetAbsoluteRect(&r);
  dc->FillSolidRect(r, GetBackColor());
  DrawSkinCell(dc, skin.track, state, r);
  ComputeThumbGeometry(r.Width());
  if (m_thumbOffset < 0) return;
  DrawSkinCell(dc, skin.thumb, state,
               vt::Rect{r.left + m_thumbOffset, r.top, r.left + m_thumbOffset + m_thumbLength, r.bottom});
}
