// Graph cursors: snapping, the press, drag and release, auto-scroll on the repeat timer, the
// lines and markers, the strip restore, the value-box placement and printing.
#include "trend/CGGraphCursor.h"

#include <algorithm>
#include <new>
#include <vector>

#include "gadget/CGRoot.h"
#include "gadget/GDraw.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Path.h"
#include "trend/CGNgCursorValue.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGXAxis.h"
#include "trend/CGYAxis.h"
#include "trend/ChildrenOfClass.h"
#include "trend/NgHooks.h"

// The time under the pointer, before any clamping or snapping; the press and each move set it, and
// the auto-scroll timer moves it on.
PreciseTime g_cursorMouseTime;
// 1 while the press moved cursor A (Control with both cursors in range), else 0; it picks which
// cursor the timer places boxes for and which time the release sets.
int g_cursorDragA = 0;

namespace {

constexpr vt::ColorRef kCursorColour = 0x02990000;
// The starting distance for the nearest-sample search, larger than any real span.
constexpr double kFarAway = 3.4028234663852886e38;

// Every bit of GSTYLE_ACTIVE must be set, not just one of them.
bool Active(const CGPrimitive* p) { return (p->GetStyle() & GSTYLE_ACTIVE) == GSTYLE_ACTIVE; }

// The trend panel above the cursor (it reports cursor changes to the window), or null.
CGPrimitive* PanelOf(const CGCore* node) {
  return static_cast<CGPrimitive*>(node->FindAncestorOfClass(GCLASS(CGNgWaveform)));
}

}  // namespace

// ---- base ----

CGGraphCursor::CGGraphCursor(CGCore* parent) : CGPrimitive(parent, 0, 0, 0, 3, 0, 0) {}

// An inactive cursor draws nothing, though its value boxes may still paint.
void CGGraphCursor::Draw(vt::DeviceContext* dc) {
  if (Active(this)) DrawCursors(dc);
}

bool CGGraphCursor::GetVisibleRect(vt::Rect* out) const {
  const CGPrimitive* p = ParentPrimitive();
  return p ? p->GetVisibleRect(out) : CGPrimitive::GetVisibleRect(out);
}

bool CGGraphCursor::GetVisiblePrintRect(vt::Rect* out) const {
  const CGPrimitive* p = ParentPrimitive();
  return p ? p->GetVisiblePrintRect(out) : CGPrimitive::GetVisiblePrintRect(out);
}

// Only style 3 prints, and nothing prints while the root holds a print selection.
void CGGraphCursor::PrintSelf(vt::DeviceContext* dc, int) {
  const CGRoot* root = GetRootGadget();
  if (m_style == 3 && !(root && root->GetPrintSelection())) PrintCursors(dc);
}

// ---- trend cursor ----

CGNgGraphCursor::CGNgGraphCursor(CGCore* plot) : CGGraphCursor(plot) {}

// The plot's back-pointer is cleared only if it still points at this cursor.
CGNgGraphCursor::~CGNgGraphCursor() {
  if (CGNgGraphScreen* plot = Plot(); plot && plot->m_cursor == this) plot->m_cursor = nullptr;
}

CGNgGraphScreen* CGNgGraphCursor::Plot() const {
  // Null unless the direct parent is a trend graph screen; every drawing and placing step returns
  // early in that case.
  return IsKindOfClass(GetParent(), GCLASS(CGNgGraphScreen)) ? static_cast<CGNgGraphScreen*>(GetParent())
                                                             : nullptr;
}

CGNgGraphData* CGNgGraphCursor::Trace(int index) const {
  const CGNgGraphScreen* plot = Plot();
  return plot ? plot->GetTrace(index) : nullptr;
}

CGNgHTScrollBar* CGNgGraphCursor::TimeBar() const {
  CGCore* manager = FindAncestorOfClass(GCLASS(CGScrollManager));
  // The bar is taken only when the nearest scroll-manager ancestor is a trend graph; any other
  // manager gives null, so there is no clamping to data limits.
  return IsKindOfClass(manager, GCLASS(CGNgGraph)) ? static_cast<CGNgGraph*>(manager)->m_scrollBar : nullptr;
}

// Used as the base for XToTime; 0 without a time axis.
int CGNgGraphCursor::AxisLeft() const { return m_timeAxis ? m_timeAxis->Rect().left : 0; }

void CGNgGraphCursor::GetShownRange(PreciseTime* start, PreciseTime* end) const {
  // Without a time axis start and end keep whatever the caller put in them.
  if (m_timeAxis) m_timeAxis->GetShownRange(start, end);
}

void CGNgGraphCursor::CreateValueBoxes() {
  for (int k = 0; k < kNgValueBoxCount; ++k) {
    try {
      // The second argument differs for each box, from 70 upward in steps of 50.
      new CGNgCursorValue(this, 70 + 50 * k);
    } catch (const std::bad_alloc&) {
      // On running out of memory the boxes already made stay, and the rest are not made.
      ShowOutOfMemoryMessage("");
      return;
    }
  }
}

CGNgCursorValue* CGNgGraphCursor::GetValueBox(int index) const {
  if (index < 0) return nullptr;
  return static_cast<CGNgCursorValue*>(GetChildOfClassAt(GCLASS(CGNgCursorValue), index));
}

void CGNgGraphCursor::BindValueBoxes(const SNgChannelSetting* records, int count) {
  // Two boxes per channel, one for each cursor, so at most half the boxes are bound: count 3 binds
  // boxes 0 to 5, and boxes 2i and 2i+1 share record i.
  count = std::clamp(count, 0, kNgValueBoxCount / 2);
  ForEachChildOfClass<CGNgCursorValue>(
      this, GCLASS(CGNgCursorValue), kNgValueBoxCount, [&](CGNgCursorValue* box, int i) {
        if (i < 2 * count) {
          const int c = records[i / 2].channelIndex;
          // A channel index outside the cursor's channel table leaves the box without a channel
          // instead of reading past the table.
          box->m_channel = m_channels && c >= 0 && c < m_channelCount ? m_channels[c] : nullptr;
          box->m_colour = records[i / 2].colour;
        } else {
          box->m_channel = nullptr;
          // Boxes past the bound ones lose their channel and are hidden.
          box->SetStyle(0);
        }
      });
}

void CGNgGraphCursor::SetCursorTimes(PreciseTime a, PreciseTime b) {
  m_timeA = a, m_timeB = b;
  // The value boxes are hidden until the next layout places them for the new times.
  SetChildrenStyle(0);
}

// The nearest sample time among the active traces that have a channel. A trace with data always
// wins over one without: a no-data sample 0.5 s away gives way to a data sample 2 s away. With no
// usable trace the default time is returned.
PreciseTime CGNgGraphCursor::SnapToSample(PreciseTime t) const {
  PreciseTime answer;
  double bestData = kFarAway, bestNoData = kFarAway;
  bool anyData = false;
  for (int i = 0; i < kNgTraceCount; ++i) {
    const CGNgGraphData* trace = Trace(i);
    CGNgChannel* channel = trace ? trace->Channel() : nullptr;
    if (!trace || !Active(trace) || !channel) continue;
    PreciseTime c;
    double a = 0, b = 0;
    uint16_t status = 0;
    bool noData;
    if (channel->GetDataKind() == DATA_PAIRS) {
      channel->ReadMinMaxFrom(t, &c, &a, &b, &status);
      noData = NgFirstState(status) == NGS_NO_DATA && NgSecondState(status) == NGS_NO_DATA;
    } else {
      channel->ReadValueFrom(t, &c, &a, &status);
      noData = NgFirstState(status) == NGS_NO_DATA;
    }
    const double d = vt::SpanSeconds(t, c);
    if (!noData) {
      // A strict comparison, so on equal distances the earlier trace keeps its sample.
      if (d < bestData) answer = c, bestData = d;
      anyData = true;
    } else if (!anyData && d < bestNoData) {
      answer = c, bestNoData = d;
    }
  }
  return answer;
}

PreciseTime CGNgGraphCursor::TimeAtPointer(int x) const {
  // The pointer is measured from the axis's left edge, so x is relative to that edge.
  PreciseTime t = m_timeAxis ? m_timeAxis->XToTime(AxisLeft() + x) : PreciseTime{};
  if (const CGNgHTScrollBar* bar = TimeBar()) {
    // Kept within the data the bar knows of; a time past the data end becomes the data end before
    // snapping.
    if (!(t < bar->m_dataEnd)) t = bar->m_dataEnd;
    if (!(t > bar->m_dataStart)) t = bar->m_dataStart;
  }
  return SnapToSample(t);
}

// The hook tells the panel that the cursors changed. With relayout the whole graph is laid out
// again, which places both cursors' value boxes, then redrawn and flushed.
void CGNgGraphCursor::ReportAndRedraw(bool relayout) {
  if (CGPrimitive* panel = PanelOf(this); panel && NgCursorHook) NgCursorHook(panel, 0, 0);
  if (!relayout) return;
  if (auto* graph = static_cast<CGNgGraph*>(FindAncestorOfClass(GCLASS(CGNgGraph)))) {
    graph->LayoutTree();
    graph->Redraw();
    graph->Flush();
  }
}

// Boxes are hidden first, and the strips under the old lines are repainted into the back buffer
// and copied to the window, so the old lines vanish before the times change.
void CGNgGraphCursor::OnLButtonDown(uint32_t flags, int32_t x, int32_t) {
  SetChildrenStyle(0);
  PreciseTime s, e;
  GetShownRange(&s, &e);
  if (m_timeAxis) g_cursorMouseTime = m_timeAxis->XToTime(AxisLeft() + x);
  const PreciseTime t = TimeAtPointer(x);
  CGRoot* root = GetRootGadget();
  vt::DeviceContext* back = root ? root->GetBackDCPtr() : nullptr;
  vt::DeviceContext* window = root ? root->GetWindowDC() : nullptr;
  if (back) FillBackground(back);
  if (back && window) BlitRect(window, back);
  g_cursorDragA = 0;
  // A cursor that counts as not set lies before the shown start; Control or Shift moves only one
  // cursor when both are in range.
  const bool bothSet = !(m_timeA < s) && !(m_timeB < s);
  if ((flags & kNgMouseControl) && bothSet)
    m_timeA = t, g_cursorDragA = 1;
  else if ((flags & kNgMouseShift) && bothSet)
    m_timeB = t;
  else
    m_timeA = m_timeB = t;
  ReportAndRedraw(true);
}

// The old line is removed by copying the back buffer's strip over it, then the line is drawn at
// its new time. Both contexts are clipped first so neither copy spills out of the plot.
void CGNgGraphCursor::MoveDraggedLine(PreciseTime t, bool placeBoxes) {
  CGRoot* root = GetRootGadget();
  vt::DeviceContext* back = root ? root->GetBackDCPtr() : nullptr;
  vt::DeviceContext* window = root ? root->GetWindowDC() : nullptr;
  if (window) ClipToVisibleRect(window);
  if (back) ClipToVisibleRect(back);
  if (window && back) RestoreStrip(window, back, Dragged());
  Dragged() = t;
  // The boxes go with cursor A when A is dragged, else with B.
  if (placeBoxes) PlaceValueBoxes(g_cursorDragA ? 0 : 1, t);
  if (window) DrawDragged(window);
}

void CGNgGraphCursor::OnMouseMove(uint32_t, int32_t x, int32_t) {
  if (!m_timeAxis) return;
  g_cursorMouseTime = m_timeAxis->XToTime(AxisLeft() + x);
  const int W = m_rect.Width();
  // More than one pixel past either side of the plot starts auto-scrolling; coming back inside
  // stops it.
  if (x < -1 || x >= W + 1) {
    if (!g_repeatTimer) StartRepeatTimer(50);
  } else if (g_repeatTimer) {
    KillRepeatTimer();
  }
  // During a move the line follows the clamped pointer without snapping; snapping happens on
  // release.
  PreciseTime t = m_timeAxis->XToTimeClamped(AxisLeft() + x);
  if (const CGNgHTScrollBar* bar = TimeBar()) {
    if (t < bar->m_dataStart) t = bar->m_dataStart;
    if (t > bar->m_dataEnd) t = bar->m_dataEnd;
  }
  // An unchanged time skips the strip restore and redraw.
  if (Dragged() != t) MoveDraggedLine(t, false);
  ReportAndRedraw(false);
}

void CGNgGraphCursor::OnLButtonUp(uint32_t, int32_t x, int32_t) {
  // Releasing ends any auto-scroll.
  if (g_repeatTimer) KillRepeatTimer();
  const PreciseTime t = TimeAtPointer(x);
  if (g_cursorDragA) {
    m_timeA = t;
  } else {
    m_timeB = t;
    // Only B's boxes are placed here; the full layout that follows places both cursors' boxes
    // again.
    PlaceValueBoxes(1, m_timeB);
  }
  ReportAndRedraw(true);
}

// Each tick scrolls by as far as the pointer lies past the shown range: with the range ending at
// 100 s and the pointer at 103 s, the bar moves 3 s on and the pointer time becomes 106 s.
void CGNgGraphCursor::OnTimer(uint32_t id) {
  if (id != vt::GTIMER_REPEAT) return;
  if (CGNgHTScrollBar* bar = TimeBar()) {
    PreciseTime s, e;
    GetShownRange(&s, &e);
    const PreciseTime ds = bar->m_dataStart, de = bar->m_dataEnd;
    const PreciseTime m = g_cursorMouseTime;
    double shift = 0;
    bool stop = false;
    if (m > e)
      stop = !(m < de), shift = vt::SpanSeconds(e, m);
    else if (m < s)
      stop = !(m > ds), shift = -vt::SpanSeconds(m, s);
    else
      stop = true;
    if (!stop && shift != 0) {
      PreciseTime& dragged = Dragged();
      const PreciseTime kept = dragged;
      dragged.seconds = -1;  // not drawn at its old place by the redraw the scroll makes
      bar->SetPosition(PreciseTime::AddSeconds(bar->GetPosition(), shift));
      bar->OnClick();
      // Restored after the scroll's redraw, so the following move draws it again.
      Dragged() = kept;
      g_cursorMouseTime = PreciseTime::AddSeconds(m, shift);
    } else {
      // At or past a data limit, or back inside the shown range, the timer stops and the bar is
      // set to that limit.
      KillRepeatTimer();
      bool tookStart = false;
      if (!(m > ds)) bar->SetPosition(ds), tookStart = true;
      if (!(m < de)) {
        bar->SetPosition(de);
        // OnClick follows each position change, as in the scrolling branch above.
        bar->OnClick();
      } else if (tookStart) {
        bar->OnClick();
      }
    }
  }
  // The dragged line goes to the sample nearest the pointer time, with its boxes.
  MoveDraggedLine(SnapToSample(g_cursorMouseTime), true);
  ReportAndRedraw(false);
}

// ---- drawing ----

void CGNgGraphCursor::DrawMarkers(vt::DeviceContext* dc, PreciseTime t, int x, bool print) {
  const CGNgGraphScreen* plot = Plot();
  if (!plot) return;
  vt::Point origin;
  // Print and screen use separate origins, scales and pen widths: 2 for printing, 1 on screen.
  print ? plot->GetPrintOrigin(&origin) : plot->GetOrigin(&origin);
  const int s = print ? GetPrintScale() : 1;
  const int penWidth = print ? 2 : 1;
  const vt::Pen oldPen = dc->SelectPen(vt::SolidPen(0x02000000, penWidth));
  const vt::Brush oldBrush = dc->SelectBrush(vt::NullBrush());
  for (int i = 0; i < kNgTraceCount; ++i) {
    const CGNgGraphData* trace = Trace(i);
    CGNgChannel* channel = trace ? trace->Channel() : nullptr;
    if (!trace || !Active(trace) || !channel || !trace->m_yAxis) continue;
    CGNgYAxis* axis = trace->m_yAxis;
    if (channel->GetDataKind() == DATA_PAIRS) {
      double mn = 0, mx = 0;
      uint16_t status = 0;
      trace->ReadMinMaxAt(t, &mn, &mx, &status);
      int y1 = 0, y2 = 0, skip = 0;
      if (print)
        axis->ValuePairToPrintPixels(mn, NgFirstState(status), mx, NgSecondState(status), &y1, &y2, &skip);
      else
        axis->ValuePairToPixels(mn, NgFirstState(status), mx, NgSecondState(status), &y1, &y2, &skip);
      if (skip) continue;
      // A min-max pair gets a capsule marker: two upright lines at x - r and x + r from the lower
      // to the upper value, reaching e rows past each end for the trace's width, capped by arcs.
      const int r = print ? 3 * s : 2, e = (m_lineWidth + 1) / 2;
      const int top = std::min(y1, y2) + origin.y - e, bottom = std::max(y1, y2) + origin.y + e;
      dc->MoveTo(x - r, top), dc->LineTo(x - r, bottom);
      dc->MoveTo(x + r, top), dc->LineTo(x + r, bottom);
      vt::Path caps;
      // The caps are half-circles of radius r centred on the top and bottom ends.
      caps.AddArc(float(x - r), float(top - r), float(2 * r), float(2 * r), 180, 180);
      caps.StartFigure();
      caps.AddArc(float(x - r), float(bottom - r), float(2 * r), float(2 * r), 0, 180);
      dc->DrawPath(caps, 0xFF000000, float(penWidth));
    } else {
      double value = 0;
      uint16_t status = 0;
      trace->ReadValueAt(t, &value, &status);
      int state = NgFirstState(status);
      int y = print ? axis->ValueToPrintPixel(value, &state) : axis->ValueToPixel(value, &state);
      y += origin.y;
      // A value with a nonzero state, or a row outside the 16-bit range the drawing takes, gets no
      // marker.
      if (state != 0 || y < -32767 || y > 32766) continue;
      // On screen the circle grows with the trace: line width 3 gives r = 3, which is the
      // rectangle {x-3,y-3,x+4,y+4}.
      const int r = print ? 3 * s : (m_lineWidth + 1) / 2 + 1;
      dc->Ellipse(vt::Rect{x - r, y - r, x + r + 1, y + r + 1});
    }
  }
  // The pen and brush are put back in reverse order of selection.
  dc->SelectBrush(oldBrush);
  dc->SelectPen(oldPen);
}

void CGNgGraphCursor::DrawLineAt(vt::DeviceContext* dc, PreciseTime t, bool print) {
  const CGNgGraphScreen* plot = Plot();
  if (!m_timeAxis || !plot) return;
  vt::Point origin;
  vt::Rect a;
  if (print)
    plot->GetPrintOrigin(&origin), plot->GetAbsolutePrintRect(&a);
  else
    plot->GetOrigin(&origin), plot->GetAbsoluteRect(&a);
  // The axis gives the column in plot coordinates; the plot's origin makes it absolute. The line
  // spans the plot's full height.
  const int x = (print ? m_timeAxis->TimeToPrintX(t) : m_timeAxis->TimeToX(t)) + origin.x;
  DrawLine(dc, print ? 2 : 1, kCursorColour, x, a.top, x, a.bottom);
  DrawMarkers(dc, t, x, print);
}

void CGNgGraphCursor::DrawCursorAtTime(vt::DeviceContext* dc, PreciseTime t) {
  PreciseTime s, e;
  GetShownRange(&s, &e);
  // A time outside the shown range, such as a cursor before the start, is not drawn.
  if (!m_timeAxis || !Plot() || t < s || t > e) return;
  ClipToVisibleRect(dc);
  DrawLineAt(dc, t, false);
}

void CGNgGraphCursor::DrawCursors(vt::DeviceContext* dc) {
  // B is drawn before A, so A lies on top where the two meet.
  DrawCursorB(dc);
  DrawCursorA(dc);
}

void CGNgGraphCursor::DrawCursorB(vt::DeviceContext* dc) {
  // When B equals A only A is drawn.
  if (m_timeB != m_timeA) DrawCursorAtTime(dc, m_timeB);
}

void CGNgGraphCursor::DrawCursorA(vt::DeviceContext* dc) { DrawCursorAtTime(dc, m_timeA); }

void CGNgGraphCursor::RestoreStrip(vt::DeviceContext* window, vt::DeviceContext* back, PreciseTime t) {
  const CGNgGraphScreen* plot = Plot();
  if (!m_timeAxis || !plot) return;
  const int h = (m_lineWidth + 1) / 2;
  vt::Point origin;
  plot->GetOrigin(&origin);
  vt::Rect a;
  plot->GetAbsoluteRect(&a);
  // The strip is the line's width plus one column on each side: line width 3 gives h = 2 and a
  // strip 7 wide starting 3 left of the line.
  const int x = m_timeAxis->TimeToX(t) + origin.x - h - 1;
  window->BitBlt(x, a.top, 2 * h + 3, a.Height(), *back, x, a.top, vt::RasterOp::SrcCopy);
}

void CGNgGraphCursor::FillBackground(vt::DeviceContext* dc) {
  PreciseTime s, e;
  GetShownRange(&s, &e);
  CGNgGraphScreen* plot = Plot();
  // Nothing is repainted when both cursors lie before the shown start.
  if (!m_timeAxis || !plot || (m_timeA < s && m_timeB < s)) return;
  ClipToVisibleRect(dc);
  const int left = m_timeAxis->Rect().left;
  // Each strip is 5 columns wide, starting 2 left of the line, in columns from the axis's left
  // edge.
  if (!(m_timeA < s)) plot->DrawStrip(dc, m_timeAxis->TimeToX(m_timeA) - left - 2, 5);
  if (m_timeB != m_timeA && !(m_timeB < s)) plot->DrawStrip(dc, m_timeAxis->TimeToX(m_timeB) - left - 2, 5);
}

void CGNgGraphCursor::BlitRect(vt::DeviceContext* window, vt::DeviceContext* back) {
  if (!window || !back) return;
  ClipToVisibleRect(window);
  ClipToVisibleRect(back);
  // A is restored only when it differs from B, so a shared line is copied once.
  if (m_timeA != m_timeB) RestoreStrip(window, back, m_timeA);
  RestoreStrip(window, back, m_timeB);
}

void CGNgGraphCursor::PaintBoxes(vt::DeviceContext* dc, bool print, int page) {
  // The selected channel's two boxes are painted last, so they stay on top of any boxes they
  // overlap.
  const int a = 2 * m_selected, b = 2 * m_selected + 1;
  auto paint = [&](CGNgCursorValue* box) {
    // Printing checks only the visible style bit, while the screen asks IsDrawn.
    if (!box || !(print ? (box->GetStyle() & GSTYLE_VISIBLE) != 0 : box->IsDrawn())) return;
    print ? box->PrintTree(dc, page) : box->Paint(dc);
  };
  // The other boxes are painted from the last child back to the first.
  int index = CountChildren() - 1;
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c), --index)
    if (index != a && index != b && IsKindOfClass(c, GCLASS(CGNgCursorValue)))
      paint(static_cast<CGNgCursorValue*>(c));
  paint(GetValueBox(a));
  paint(GetValueBox(b));
}

void CGNgGraphCursor::Paint(vt::DeviceContext* dc) {
  vt::Rect visible;
  // An invisible cursor, or one with an empty visible rectangle, paints nothing, its boxes
  // included.
  if (!HasEffectiveStyle(GSTYLE_VISIBLE) || !GetVisibleRect(&visible) || visible.IsEmpty()) return;
  dc->SelectClipRect(&visible);
  Draw(dc);
  PaintBoxes(dc, false, 0);
}

// ---- value boxes ----

void CGNgGraphCursor::Layout() {
  // The cursor covers the plot from its own origin, so its coordinates are the plot's.
  if (const CGNgGraphScreen* plot = Plot()) SetBounds(0, 0, plot->Rect().Width(), plot->Rect().Height());
  // Both cursors' boxes are placed anew: none keeps clear of where the other's stood before.
  HideValueBoxes();
  PlaceValueBoxes(0, m_timeA);
  if (m_timeB != m_timeA) PlaceValueBoxes(1, m_timeB);
}

void CGNgGraphCursor::PlaceValueBoxes(int which, PreciseTime t) { PlaceBoxes(which, t, false); }

void CGNgGraphCursor::PlaceValueBoxesForPrint(int which, PreciseTime t) { PlaceBoxes(which, t, true); }

void CGNgGraphCursor::PlaceBoxes(int which, PreciseTime t, bool print) {
  const CGNgGraphScreen* plot = Plot();
  // With value mode 0, or without an axis or plot, no box is touched.
  if (m_valueMode == 0 || !m_timeAxis || !plot) return;
  const int s = print ? m_printScale : 1;
  // Each box keeps clear of the other cursor's boxes as they stand and of those placed before it.
  std::vector<vt::Rect>& taken = m_placeLists.taken;
  taken.clear();
  int index = 0;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    if (!IsKindOfClass(c, GCLASS(CGNgCursorValue))) continue;
    const auto* other = static_cast<const CGNgCursorValue*>(c);
    // Boxes alternate between cursors: even positions belong to A (which 0), odd ones to B.
    if (index++ % 2 != which && (other->GetStyle() & GSTYLE_VISIBLE))
      taken.push_back(print ? other->PrintRect() : other->Rect());
  }
  // The placing room is the cursor's own rectangle moved to 0,0.
  const vt::Rect room{0, 0, (print ? m_printRect : m_rect).Width(), (print ? m_printRect : m_rect).Height()};
  std::vector<std::pair<CGNgCursorValue*, vt::Rect>>& mine = m_placeLists.mine;
  mine.clear();
  vt::Point graphOrigin, own;
  vt::Rect p;
  if (print) {
    plot->GetPrintOrigin(&graphOrigin), GetPrintOrigin(&own), plot->GetAbsolutePrintRect(&p);
  } else {
    plot->GetOrigin(&graphOrigin), GetOrigin(&own), plot->GetAbsoluteRect(&p);
  }
  // The cursor's own coordinates: its rectangle's top-left in root coordinates.
  own.x += print ? m_printRect.left : m_rect.left;
  own.y += print ? m_printRect.top : m_rect.top;
  const int x = (print ? m_timeAxis->TimeToPrintX(t) : m_timeAxis->TimeToX(t)) + graphOrigin.x;
  const int margin = 110 * s;
  // Side 1 unless the line is within 110 * s of the plot's right edge: with a plot from 0 to 800
  // on screen, x = 750 gives side 0.
  const int side = x <= p.left + margin || x <= p.right - margin ? 1 : 0;
  PreciseTime start, end;
  print ? m_timeAxis->GetPrintRange(&start, &end) : GetShownRange(&start, &end);
  std::vector<CGNgCursorValue*>& boxes = m_placeLists.boxes;
  // Box 2i + which belongs to trace i and this cursor.
  ChildrenOfClass<CGNgCursorValue>(this, GCLASS(CGNgCursorValue), 2 * kNgTraceCount, &boxes);
  std::vector<CGNgGraphData*>& traces = m_placeLists.traces;
  ChildrenOfClass<CGNgGraphData>(plot, GCLASS(CGNgGraphData), kNgTraceCount, &traces);
  for (int i = 0; i < kNgTraceCount; ++i) {
    CGNgCursorValue* box = size_t(2 * i + which) < boxes.size() ? boxes[size_t(2 * i + which)] : nullptr;
    if (!box) continue;
    // Each of this cursor's boxes starts hidden, so a trace skipped below leaves its box hidden.
    box->SetStyle(0);
    const CGNgGraphData* trace = size_t(i) < traces.size() ? traces[size_t(i)] : nullptr;
    // B's boxes stay hidden when B coincides with A, as do the boxes of a time outside the range.
    if ((which == 1 && m_timeB == m_timeA) || t < start || t > end || !trace || !Active(trace)) continue;
    CGNgChannel* channel = trace->Channel();
    CGNgYAxis* axis = trace->m_yAxis;
    if (!channel || !axis) continue;
    // The rows the trace's point at the cursor takes, in the cursor's coordinates.
    int reachTop = 0, reachBottom = 0;
    // This converts plot rows to the cursor's rows.
    const int dy = graphOrigin.y - own.y;
    if (channel->GetDataKind() == DATA_PAIRS) {
      double mn = 0, mx = 0;
      uint16_t status = 0;
      trace->ReadMinMaxAt(t, &mn, &mx, &status);
      const int s1 = NgFirstState(status), s2 = NgSecondState(status);
      int y1 = 0, y2 = 0, skip = 0;
      if (print)
        axis->ValuePairToPrintPixels(mn, s1, mx, s2, &y1, &y2, &skip);
      else
        axis->ValuePairToPixels(mn, s1, mx, s2, &y1, &y2, &skip);
      if (skip) continue;
      reachTop = std::min(y1, y2) + dy, reachBottom = std::max(y1, y2) + dy;
      // A pair's box is anchored halfway between its two rows.
      box->SetPair(s1, s2, mn, mx, x - own.x, (y1 + y2) / 2 + dy, side);
    } else {
      double value = 0;
      uint16_t status = 0;
      trace->ReadValueAt(t, &value, &status);
      const int read = NgFirstState(status);
      int state = read;
      const int y = print ? axis->ValueToPrintPixel(value, &state) : axis->ValueToPixel(value, &state);
      // A value the axis cannot place gets no box; the box keeps the state as read, not the
      // axis's.
      if (state != 0) continue;
      reachTop = reachBottom = y + dy;
      box->SetValue(read, value, x - own.x, y + dy, side);
    }
    // A box tells the value of the point where the line crosses its trace, so it shows where
    // that point does: on the plot, or on the row just past its edge where the clip setting holds
    // a value off the scale (the box then tells that value at the edge). A value off the plot
    // without it leaves the plot with its trace and gets no box: centred on its value, the box
    // would stand out of the plot, or show a sliver of itself without the value, which a reader
    // would be told and the screen not show.
    if (reachBottom < room.top - 1 || reachTop > room.bottom) continue;
    // Shown, then laid out so that its rectangle is known.
    box->SetStyle(3);
    print ? box->ScalePrintRects(s) : box->Layout();
    vt::Rect r = print ? box->PrintRect() : box->Rect();
    // Whole inside the plot: centred on a value at the plot's edge, half of the box, its value
    // row among it, would be cut off.
    if (const int in = std::clamp(r.top, room.top, std::max(room.top, room.bottom - r.Height())) - r.top) {
      // Clamped into the room: with the room 300 high, a box 40 high at top -10 is lifted by 10,
      // and one at top 280 by -20.
      box->m_lift = in;
      print ? box->ScalePrintRects(s) : box->Layout();
      r = print ? box->PrintRect() : box->Rect();
    }
    // The same box on the line's other side, where that lies inside the plot.
    const int anchor = box->m_anchorX;
    const auto across = [&](const vt::Rect& b) { return b.left >= room.left && b.right <= room.right; };
    // The rectangle mirrored about the anchor: with the anchor at 500, a box from 510 to 590
    // mirrors to 410 to 490.
    vt::Rect mirror{2 * anchor - r.right, r.top, 2 * anchor - r.left, r.bottom};
    if (!across(mirror)) mirror = vt::Rect{};
    // Whole inside the plot across too: a box cut at the plot's side shows part of its value
    // ("-14" for -149). It goes to the line's other side where that has the room; where neither
    // side has, it stands over the line as near its own side as the plot allows.
    if (!across(r) && (!mirror.IsEmpty() || r.Width() <= room.Width())) {
      // The box flips sides, or is shifted just far enough to fit in the room.
      if (!mirror.IsEmpty())
        box->m_side = 1 - box->m_side;
      else
        box->m_shift = std::clamp(r.left, room.left, room.right - r.Width()) - r.left;
      print ? box->ScalePrintRects(s) : box->Layout();
      r = print ? box->PrintRect() : box->Rect();
      // Once moved the box has no other side to try.
      mirror = vt::Rect{};
    }
    // The nearest rectangle that avoids every taken one by 2 * s within the room; it may be the
    // mirrored rectangle.
    const vt::Rect clear = ClearValueBoxPlace(r, mirror, taken, room, 2 * s);
    if (clear != r) {
      // A different left edge means the mirrored side was chosen.
      if (clear.left != r.left) box->m_side = 1 - box->m_side;
      box->m_lift += clear.top - r.top;
      print ? box->ScalePrintRects(s) : box->Layout();
    }
    // Later boxes of either cursor must keep clear of this one.
    taken.push_back(clear);
    mine.emplace_back(box, clear);
  }
  // Placed one at a time, a box may find no clear place though its column holds them all (the
  // first stood where its value put it, leaving gaps too small for the rest): a column where two
  // cover each other is stacked again as a whole, in the order of the values.
  for (size_t i = 0; i < mine.size(); ++i) {
    // A column is every placed box with exactly the same left and right edges as box i.
    std::vector<size_t> column;
    for (size_t j = 0; j < mine.size(); ++j)
      if (mine[j].second.left == mine[i].second.left && mine[j].second.right == mine[i].second.right)
        column.push_back(j);
    // Each column is handled once, at its first member.
    if (column.front() != i) continue;
    bool covered = false;
    for (size_t a = 0; a < column.size() && !covered; ++a)
      for (size_t b = a + 1; b < column.size() && !covered; ++b)
        covered = vt::RectsOverlap(mine[column[a]].second, mine[column[b]].second);
    if (!covered) continue;
    std::vector<std::pair<int, int>> wanted;
    for (size_t j : column) {
      const auto& [box, r] = mine[j];
      // A box's wanted top is the one its value gives, without its lift.
      wanted.emplace_back(r.top - box->m_lift, r.Height());
    }
    // The tops come back in the same order as the wanted entries, kept 2 * s apart within the
    // room.
    const std::vector<int> tops = StackValueBoxTops(wanted, room.top, room.bottom, 2 * s);
    for (size_t k = 0; k < tops.size(); ++k) {
      auto& [box, r] = mine[column[k]];
      // The lift is what moves the box from its wanted top to its stacked one.
      box->m_lift = tops[k] - wanted[k].first;
      print ? box->ScalePrintRects(s) : box->Layout();
      r = print ? box->PrintRect() : box->Rect();
    }
  }
}

// Hides every value box of both cursors.
void CGNgGraphCursor::HideValueBoxes() {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGNgCursorValue))) static_cast<CGNgCursorValue*>(c)->SetStyle(0);
}

// ---- printing ----

void CGNgGraphCursor::ScalePrintRects(int scale) {
  // Kept for PlaceBoxes, which scales margins and gaps by it when printing.
  m_printScale = scale;
  if (const CGNgGraphScreen* plot = Plot())
    SetPrintBounds(0, 0, plot->PrintRect().Width(), plot->PrintRect().Height());
  // Both cursors' boxes are placed again against the print rectangles, hiding first as Layout
  // does.
  HideValueBoxes();
  PlaceValueBoxesForPrint(0, m_timeA);
  if (m_timeB != m_timeA) PlaceValueBoxesForPrint(1, m_timeB);
}

void CGNgGraphCursor::PrintTree(vt::DeviceContext* dc, int page) {
  vt::Rect r;
  if (!(GetStyle() & GSTYLE_VISIBLE) || !GetVisiblePrintRect(&r) || r.IsEmpty()) return;
  // kept holds the clip that was in force before PrintSelf and the boxes.
  const vt::KeptClip kept(dc);
  PrintSelf(dc, page);
  PaintBoxes(dc, true, page);
}

void CGNgGraphCursor::PrintCursorAtTime(vt::DeviceContext* dc, PreciseTime t) { DrawLineAt(dc, t, true); }

void CGNgGraphCursor::PrintCursors(vt::DeviceContext* dc) {
  PreciseTime ps, pe;
  // Without a time axis ps and pe stay default.
  if (m_timeAxis) m_timeAxis->GetPrintRange(&ps, &pe);
  // Unlike the screen, B prints even when it equals A; both ends of the print range count as
  // inside.
  if (!(m_timeB < ps) && !(m_timeB > pe)) PrintCursorAtTime(dc, m_timeB);
  if (!(m_timeA < ps) && !(m_timeA > pe)) PrintCursorAtTime(dc, m_timeA);
}
