// Layout, refill-on-paint, painting and printing of the trend graph body and plot area.
#include "trend/CGNgGraph.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "gadget/GDraw.h"
#include "platform/base/FaultPoint.h"
#include "platform/gui/DeviceContext.h"
#include "trend/CGAlarmGroup.h"
#include "trend/CGGraphCursor.h"
#include "trend/CGNgCursorValue.h"
#include "trend/CGNgMark.h"
#include "trend/CGNgProgress.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGNgYAxisManager.h"
#include "trend/CGTrip.h"
#include "trend/ChildrenOfClass.h"
#include "trend/NgDrawing.h"
#include "trend/SunkenBevel.h"

// ---- plot area ----

namespace {

// Builds one part of the graph. When memory runs out the graph goes on without the part:
// "Out of memory." is shown and the part's pointer stays null.
template <typename Make>
void BuildPart(Make make) {
  // When the fault point fires, the same std::bad_alloc a failing new would raise is thrown before
  // make runs, so the part is skipped by the very path a real shortage takes.
  try {
    if (vt::FaultFires(vt::fault_point::kGraphPart)) throw std::bad_alloc();
    make();
  } catch (const std::bad_alloc&) {
    ShowOutOfMemoryMessage("");
  }
}

// The graph body's trip and mark managers, when the plot area lies in a graph body that has them.
CGNgTripManager* TripsOf(const CGCore* plot) {
  // The plot's parent is taken as the graph body; when it is not a CGNgGraph the result is null,
  // and the callers then draw no trip or mark lines.
  const CGCore* graph = plot->GetParent();
  return IsKindOfClass(graph, GCLASS(CGNgGraph)) ? static_cast<const CGNgGraph*>(graph)->m_trips : nullptr;
}
CGNgMarkManager* MarksOf(const CGCore* plot) {
  const CGCore* graph = plot->GetParent();
  return IsKindOfClass(graph, GCLASS(CGNgGraph)) ? static_cast<const CGNgGraph*>(graph)->m_marks : nullptr;
}

}  // namespace

CGNgGraphScreen::CGNgGraphScreen(CGCore* graph) : CGGraphScreen(graph) {}

// The data manager is made with a null parent, so it is not among this plot's children and is not
// released with them; it is deleted here, and its destructor hands the buffers back to the object
// pool.
CGNgGraphScreen::~CGNgGraphScreen() { delete m_dataManager; }

// Each part is built on its own, so a shortage leaves only that part's pointer null; the methods
// below test m_dataManager, m_cursor and m_alarms before each use.
void CGNgGraphScreen::CreateParts() {
  BuildPart([&] { m_dataManager = new CGNgDataManager; });
  BuildPart([&] {
    m_cursor = new CGNgGraphCursor(this);
    m_cursor->CreateValueBoxes();
  });
  // The traces made before memory ran out stay; the channels past them are not drawn.
  BuildPart([&] {
    // Traces start with style 0, hidden, until SetTraces binds them to channels.
    for (int i = 0; i < kNgTraceCount; ++i) (new CGNgGraphData(this))->SetStyle(0);
  });
  BuildPart([&] {
    m_alarms = new CGNgAlarmGroupManager(this);
    m_alarms->CreateBands();
  });
}

int CGNgGraphScreen::GetAlarmPrintHeight() const {
  // Zero when there are no bands or they are hidden; otherwise their printed height plus a 4-unit
  // gap scaled to the page.
  if (!m_alarms || !(m_alarms->GetStyle() & GSTYLE_VISIBLE)) return 0;
  return m_alarms->PrintRect().Height() + 4 * GetPrintScale();
}

CGNgGraphData* CGNgGraphScreen::GetTrace(int index) const {
  // A negative index yields null without walking the children.
  if (index < 0) return nullptr;
  return static_cast<CGNgGraphData*>(GetChildOfClassAt(GCLASS(CGNgGraphData), index));
}

void CGNgGraphScreen::SetCursorTimes(PreciseTime a, PreciseTime b) {
  if (m_cursor) m_cursor->SetCursorTimes(a, b);
}

void CGNgGraphScreen::SetTraceStyle(int index, int style) {
  if (CGNgGraphData* trace = GetTrace(index)) trace->SetStyle(style);
  if (CGNgAlarms* band = m_alarms ? m_alarms->GetBand(index) : nullptr) band->SetStyle(style);
}

void CGNgGraphScreen::SetTraces(int count, const SNgChannelSetting* records) {
  // Traces at or past count are unbound and hidden below.
  count = std::clamp(count, 0, kNgTraceCount);
  if (m_cursor) m_cursor->BindValueBoxes(records, count);
  // The buffers and bands are collected once, so matching them to trace i is an index, not a walk
  // of the children per trace.
  const std::vector<CGNgDataBuff*> buffers =
      ChildrenOfClass<CGNgDataBuff>(m_dataManager, GCLASS(CGNgDataBuff), kNgTraceCount);
  const std::vector<CGNgAlarms*> bands =
      ChildrenOfClass<CGNgAlarms>(m_alarms, GCLASS(CGNgAlarms), kNgTraceCount);
  ForEachChildOfClass<CGNgGraphData>(
      this, GCLASS(CGNgGraphData), kNgTraceCount, [&](CGNgGraphData* trace, int i) {
        if (i < count) {
          // A trace past the buffers the manager holds (some not made for want of memory) draws
          // with no buffer.
          trace->m_buffer = size_t(i) < buffers.size() ? buffers[size_t(i)] : nullptr;
          trace->ApplyChannelSetting(records[i]);
        } else {
          trace->m_buffer = nullptr;
          trace->SetStyle(0);
        }
        // A band takes its trace's buffer and colour only while the trace is bound; style 3 shows
        // it, 0 hides it.
        if (CGNgAlarms* band = size_t(i) < bands.size() ? bands[size_t(i)] : nullptr) {
          band->m_buffer = i < count ? trace->m_buffer : nullptr;
          if (i < count) band->m_colour = records[i].colour;
          band->SetStyle(i < count && records[i].shown ? 3 : 0);
        }
      });
}

void CGNgGraphScreen::BindTimeAxis(CGNgTAxis* axis) {
  // The same axis pointer goes to the alarms, the cursor and every trace; it may be null when the
  // axis could not be built.
  m_timeAxis = axis;
  if (m_alarms) m_alarms->BindTimeAxis(axis);
  if (m_cursor) m_cursor->m_timeAxis = axis;
  ForEachChildOfClass<CGNgGraphData>(this, GCLASS(CGNgGraphData), kNgTraceCount,
                                     [&](CGNgGraphData* trace, int) { trace->m_timeAxis = axis; });
}

void CGNgGraphScreen::SetVisibleSpan(PreciseTime start, PreciseTime end) {
  // A zero or reversed range stores one second, so the span kept is never zero or negative.
  const double span = vt::SpanSeconds(start, end);
  m_shownSpan = span > 0 ? span : 1.0;
}

void CGNgGraphScreen::SetPenWidth(int width) {
  // The cursor's line follows the traces' pen width.
  if (m_cursor) m_cursor->m_lineWidth = width;
  ForEachChildOfClass<CGNgGraphData>(this, GCLASS(CGNgGraphData), kNgTraceCount,
                                     [&](CGNgGraphData* trace, int) { trace->SetPenWidth(width); });
}

void CGNgGraphScreen::SetPrintPenWidth(int width) {
  ForEachChildOfClass<CGNgGraphData>(this, GCLASS(CGNgGraphData), kNgTraceCount,
                                     [&](CGNgGraphData* trace, int) { trace->m_printPenWidth = width; });
}

void CGNgGraphScreen::SetBackColor(vt::ColorRef c) {
  // Kept for Draw's fill and OpaqueRect as well as passed to the group.
  m_backColour = c;
  CGGroup::SetBackColor(c);
}

bool CGNgGraphScreen::RangeChanged(PreciseTime start, PreciseTime end) {
  // True once for each new range, or once after m_forceRefill was set (CGNgGraph::SetChannels sets
  // it), so new channels refill even when the range stays the same.
  if (start == m_keyStart && end == m_keyEnd && !m_forceRefill) return false;
  m_keyStart = start;
  m_keyEnd = end;
  m_forceRefill = 0;
  return true;
}

bool CGNgGraphScreen::NeedsProgress(PreciseTime start, PreciseTime end) const {
  // Sums the samples of the shown traces over the range; only above kNgProgressThreshold is the
  // progress display worth showing.
  int64_t sum = 0;
  ForEachChildOfClass<CGNgGraphData>(this, GCLASS(CGNgGraphData), kNgTraceCount,
                                     [&](CGNgGraphData* trace, int) {
                                       if (trace->GetStyle() & GSTYLE_VISIBLE)
                                         sum += trace->GetSampleCount(start, end);
                                     });
  return sum > kNgProgressThreshold;
}

void CGNgGraphScreen::RefillAll(PreciseTime start, PreciseTime end) {
  // k counts buffers actually refilled (RefillBuffer gives 0 for a missing one), so each buffer's
  // progress starts at k·100/n percent: with 4 buffers, the third to refill starts at 50. Buffers
  // go from the last index to the first, and the channel text is set before each refill.
  int k = 0;
  for (int i = kNgTraceCount - 1; i >= 0; --i) {
    m_dataManager->SetProgress(k, i);
    k += m_dataManager->RefillBuffer(m_rect.Width(), start, end, i);
  }
}

void CGNgGraphScreen::RefillBuffers() {
  // The shown range is read from the first trace; without it or a data manager nothing refills.
  CGNgGraphData* first = GetTrace(0);
  if (!first || !m_dataManager) return;
  PreciseTime start, end;
  first->GetShownRange(&start, &end);
  if (!RangeChanged(start, end)) return;
  NgProgressSink* progress = m_dataManager->m_progress;
  const bool shown = NeedsProgress(start, end);
  // The progress is shown and painted before the refill blocks the paint, then reset to zero and
  // hidden afterwards.
  if (shown && progress) {
    progress->SetVisible(true);
    m_dataManager->ShowProgressNow();
  }
  RefillAll(start, end);
  m_dataManager->SetProgress(0, 0);
  if (progress) progress->SetVisible(false);
  // The hook runs only for a load large enough to want progress, whether or not a progress sink
  // exists.
  if (shown && NgLoadFinishedHook) NgLoadFinishedHook(this, 0, 0);
}

// The Y axes whose grid lines the plot draws: the selected axis and the shown axes in its column,
// found in one walk of the axes (a look-up by index walks them from the first each time).
template <class Fn>
void CGNgGraphScreen::ForEachGridAxis(Fn&& fn) const {
  const CGNgYAxisManager* manager = FindNgYAxisManager(this);
  if (!manager) return;
  // When m_selectedAxis names no axis, selected is null and no axis matches by column.
  const CGNgYAxis* selected = manager->GetAxis(m_selectedAxis);
  ForEachChildOfClass<CGNgYAxis>(manager, GCLASS(CGNgYAxis), INT_MAX, [&](CGNgYAxis* axis, int index) {
    if (!(axis->GetStyle() & GSTYLE_VISIBLE)) return;
    if (index == m_selectedAxis || (selected && selected->m_column == axis->m_column)) fn(axis);
  });
}

void CGNgGraphScreen::Draw(vt::DeviceContext* dc) {
  vt::Rect a;
  GetAbsoluteRect(&a);
  // The grid, the trip lines and the mark lines are drawn over the fill in that order, each over
  // the ones before.
  dc->FillSolidRect(a, m_backColour);
  // The frame lines start one pixel outside the area's left and top; the two calls draw different
  // sides, one dark and one light.
  DrawRectSides(dc, 1 | 4, 0x02000000, a.left - 1, a.top - 1, a.right, a.bottom);
  DrawRectSides(dc, 2 | 8, 0x02CACACA, a.left - 1, a.top - 1, a.right, a.bottom);
  if (m_timeAxis) m_timeAxis->DrawGrid(dc, a.top, a.bottom, m_gridColour);
  ForEachGridAxis([&](CGNgYAxis* axis) { axis->DrawGrid(dc, a.left, a.right, m_gridColour); });
  if (CGNgTripManager* trips = TripsOf(this)) trips->DrawTripLines(dc, a.left, a.right);
  if (CGNgMarkManager* marks = MarksOf(this)) marks->DrawMarkLines(dc, a.top, a.bottom);
}

vt::Rect CGNgGraphScreen::OpaqueRect() const { return FilledWith(m_backColour); }

void CGNgGraphScreen::Paint(vt::DeviceContext* dc) {
  vt::Rect visible;
  // Nothing is painted when the plot is hidden, has no visible part, or its visible part lies
  // beside the area being painted.
  if (!HasEffectiveStyle(GSTYLE_VISIBLE) || !GetVisibleRect(&visible) || vt::NgBesidePaintArea(visible, *dc))
    return;
  // Everything below is clipped to the plot's visible part.
  dc->SelectClipRect(&visible);
  Draw(dc);
  if (m_alarms) {
    m_alarms->Paint(dc);
    dc->SelectClipRect(&visible);  // the bands clip to themselves
  }
  // Unselected traces go from the last index to the first, so lower indices land on top; the
  // selected trace is drawn after them and the cursor last, so both stay over the rest.
  for (int i = kNgTraceCount - 1; i >= 0; --i) {
    CGNgGraphData* trace = GetTrace(i);
    if (trace && i != m_selectedTrace && (trace->GetStyle() & GSTYLE_VISIBLE)) trace->Draw(dc);
  }
  CGNgGraphData* selected = GetTrace(m_selectedTrace);
  if (selected && (selected->GetStyle() & GSTYLE_VISIBLE)) selected->Draw(dc);
  if (m_cursor) m_cursor->Paint(dc);
}

void CGNgGraphScreen::DrawRangeAll(vt::DeviceContext* dc, PreciseTime start, PreciseTime end) {
  // Same stacking as Paint, for a given time range: bands first, then traces, the selected one
  // last.
  if (m_alarms && (m_alarms->GetStyle() & GSTYLE_VISIBLE)) m_alarms->DrawBandsForRange(dc, start, end);
  for (int i = kNgTraceCount - 1; i >= 0; --i) {
    CGNgGraphData* trace = GetTrace(i);
    if (trace && i != m_selectedTrace && (trace->GetStyle() & GSTYLE_VISIBLE))
      trace->DrawRange(dc, start, end);
  }
  CGNgGraphData* selected = GetTrace(m_selectedTrace);
  if (selected && (selected->GetStyle() & GSTYLE_VISIBLE)) selected->DrawRange(dc, start, end);
}

void CGNgGraphScreen::DrawStrip(vt::DeviceContext* dc, int x, int width) {
  vt::Rect a;
  GetAbsoluteRect(&a);
  if (a.IsEmpty()) return;
  // Only the strip's columns are clipped, filled and given trip lines; the time grid and the
  // traces are then drawn for the whole shown range and the clip confines them to the strip.
  ClipToColumns(dc, x, width);
  dc->FillSolidRect(vt::Rect{a.left + x, a.top, a.left + x + width, a.bottom}, m_backColour);
  if (CGNgTripManager* trips = TripsOf(this)) trips->DrawTripLines(dc, a.left + x, a.left + x + width);
  if (m_timeAxis) {
    m_timeAxis->DrawGrid(dc, a.top, a.bottom, m_gridColour);
    PreciseTime start, end;
    m_timeAxis->GetShownRange(&start, &end);
    DrawRangeAll(dc, start, end);
  }
}

void CGNgGraphScreen::PrintSelf(vt::DeviceContext* dc, int) {
  vt::Rect a;
  // The print counterpart of Draw, with no background fill.
  GetAbsolutePrintRect(&a);
  if (m_timeAxis) m_timeAxis->PrintGrid(dc, a.top, a.bottom, m_gridColour);
  ForEachGridAxis([&](CGNgYAxis* axis) { axis->PrintGrid(dc, a.left, a.right, m_gridColour); });
  if (CGNgTripManager* trips = TripsOf(this)) trips->PrintTripLines(dc, a.left, a.right);
  if (CGNgMarkManager* marks = MarksOf(this)) marks->PrintMarkLines(dc, a.top, a.bottom);
}

void CGNgGraphScreen::PrintTree(vt::DeviceContext* dc, int page) {
  vt::Rect r;
  // A hidden plot or an empty print rectangle prints nothing; kept holds the clip for this scope
  // while the print clips to the plot.
  if (!(GetStyle() & GSTYLE_VISIBLE) || !GetVisiblePrintRect(&r) || r.IsEmpty()) return;
  const vt::KeptClip kept(dc);
  dc->SelectClipRect(&r);
  PrintSelf(dc, page);
  if (m_alarms) {
    m_alarms->PrintTree(dc, page);
    dc->SelectClipRect(&r);
  }
  for (int i = kNgTraceCount - 1; i >= 0; --i) {
    CGNgGraphData* trace = GetTrace(i);
    if (trace && i != m_selectedTrace && (trace->GetStyle() & GSTYLE_VISIBLE)) trace->PrintSelf(dc, page);
  }
  CGNgGraphData* selected = GetTrace(m_selectedTrace);
  if (selected && (selected->GetStyle() & GSTYLE_VISIBLE)) selected->PrintSelf(dc, page);
  if (m_cursor) m_cursor->PrintTree(dc, page);
}

// ---- graph body ----

CGNgGraph::CGNgGraph(CGCore* parent) : CGGraph(parent) {}

void CGNgGraph::Build(int legendWidth) {
  // Parts are built legend, trips, marks, plot, scroll bar, time axis; the axis is made after the
  // plot, so it is bound to the plot only at the end.
  m_legendWidth = legendWidth;
  BuildPart([&] {
    // A legend whose inner parts could not all be made is left out as a whole.
    std::unique_ptr<CGNgLegendList> legend(new CGNgLegendList(this, legendWidth));
    // If BuildLegends throws, the unique_ptr deletes the half-built legend and m_legend stays
    // null.
    legend->BuildLegends();
    m_legend = legend.release();
  });
  BuildPart([&] {
    m_trips = new CGNgTripManager(this);
    m_trips->CreateTrips();
    // m_tripManager and m_xAxis below point at the same objects as m_trips and m_timeAxis.
    m_tripManager = m_trips;
  });
  BuildPart([&] { m_marks = new CGNgMarkManager(this); });
  BuildPart([&] {
    m_screen = new CGNgGraphScreen(this);
    m_screen->CreateParts();
  });
  BuildPart([&] {
    m_scrollBar = new CGNgHTScrollBar(this, 10);
    m_scrollBar->CreateParts(1);
  });
  BuildPart([&] {
    m_timeAxis = new CGNgTAxis(this);
    m_xAxis = m_timeAxis;
    // Set before UpdateTitle and UpdateUnitText, which run after it.
    m_timeAxis->m_relative = 0;
    m_timeAxis->UpdateTitle();
    m_timeAxis->UpdateUnitText();
  });
  if (m_screen) m_screen->BindTimeAxis(m_timeAxis);
}

void CGNgGraph::SetChannels(int count, CGNgChannel** channels) {
  // The plot and its data manager must exist; m_forceRefill makes the next paint refill even for
  // an unchanged range, and the progress sink is looked up anew each call.
  if (!m_screen || !m_screen->m_dataManager) return;
  m_screen->m_forceRefill = 1;
  m_screen->m_dataManager->m_progress = FindNgProgress(this);
  count = std::clamp(count, 0, kNgTraceCount);
  m_screen->m_dataManager->SetChannels(count, channels);
  // The caller's array may not outlive the call: the cursor, the trips and the legend read a copy.
  m_channels.assign(channels, channels + count);
  // The cursor, trips and legend hold pointers into m_channels; the assign above may move its
  // storage, so they are set again after every assign.
  if (m_screen->m_cursor)
    m_screen->m_cursor->m_channels = m_channels.data(), m_screen->m_cursor->m_channelCount = count;
  if (m_trips) m_trips->m_channels = m_channels.data(), m_trips->m_channelCount = count;
  if (m_legend) m_legend->m_boundCount = count, m_legend->m_boundChannels = m_channels.data();
}

void CGNgGraph::SetDataRange(PreciseTime start, PreciseTime end) {
  if (m_scrollBar) m_scrollBar->SetDataRange(start, end);
}

// The scroll step is a tenth of the shown span: a 60-second view scrolls 6 seconds at a time.
void CGNgGraph::SetVisibleRange(PreciseTime start, PreciseTime end) {
  if (m_screen) m_screen->SetVisibleSpan(start, end);
  if (m_timeAxis) m_timeAxis->m_shownRangeStart = start, m_timeAxis->m_shownRangeEnd = end;
  if (m_scrollBar) {
    const double span = vt::SpanSeconds(start, end);
    m_scrollBar->SetVisibleSpan(span);
    m_scrollBar->m_stepSeconds = span / 10;
    m_scrollBar->SetPosition(start);
  }
}

void CGNgGraph::ScrollTo(PreciseTime start) {
  if (!m_timeAxis) return;
  // The shown span is kept: a 300-second view moved to start s shows s to s+300. Inside a waveform
  // panel the panel repaints the range; otherwise the graph lays itself out and updates.
  const double span = vt::SpanSeconds(m_timeAxis->m_shownRangeStart, m_timeAxis->m_shownRangeEnd);
  m_timeAxis->m_shownRangeStart = start;
  m_timeAxis->m_shownRangeEnd = PreciseTime::AddSeconds(start, span);
  if (CGCore* panel = FindAncestorOfClass(GCLASS(CGNgWaveform))) {
    static_cast<CGNgWaveform*>(panel)->RepaintRange();
    return;
  }
  LayoutTree();
  Update();
}

void CGNgGraph::GetVisibleRange(PreciseTime* start, PreciseTime* end) const {
  if (m_timeAxis) m_timeAxis->GetShownRange(start, end);
}

void CGNgGraph::SetCursorTimes(PreciseTime a, PreciseTime b) {
  if (m_screen) m_screen->SetCursorTimes(a, b);
}

void CGNgGraph::SetNameKind(int kind) {
  // The legend takes the kind even without a plot; the value boxes and the buffers (whose kind
  // names the channel in the progress text) only when the plot and data manager exist.
  if (m_legend) m_legend->m_nameKind = kind;
  if (!m_screen || !m_screen->m_dataManager) return;
  ForEachChildOfClass<CGNgCursorValue>(m_screen->m_cursor, GCLASS(CGNgCursorValue), INT_MAX,
                                       [&](CGNgCursorValue* box, int) { box->m_nameKind = kind; });
  ForEachChildOfClass<CGNgDataBuff>(m_screen->m_dataManager, GCLASS(CGNgDataBuff),
                                    m_screen->m_dataManager->GetBufferCount(),
                                    [&](CGNgDataBuff* buffer, int) { buffer->m_nameKind = kind; });
}

void CGNgGraph::SelectChannel(int trace, int axis) {
  if (!m_screen) return;
  // The same trace index goes to the alarms, trips, cursor and legend so all of them mark the same
  // channel.
  m_screen->m_selectedTrace = trace, m_screen->m_selectedAxis = axis;
  if (m_screen->m_alarms) m_screen->m_alarms->m_selected = trace;
  if (m_trips) m_trips->m_selected = trace;
  if (m_screen->m_cursor) m_screen->m_cursor->m_selected = trace;
  if (m_legend) m_legend->SelectInLegend(axis, trace);
}

int CGNgGraph::SetLineWidths(int tracePrintWidth, int frameWidth, int timeAxisWidth) {
  // Returns 1 only when the frame width changed.
  const int changed = frameWidth != m_printFrameWidth ? 1 : 0;
  m_printFrameWidth = frameWidth;
  if (m_screen) m_screen->SetPrintPenWidth(tracePrintWidth);
  if (m_timeAxis) m_timeAxis->m_printLineWidth = timeAxisWidth;
  if (m_legend) m_legend->m_printFrameWidth = frameWidth;
  return changed;
}

int CGNgGraph::SetTraceThickness(int width) {
  m_traceThickness = width;
  if (m_screen) m_screen->SetPenWidth(width);
  return 1;
}

void CGNgGraph::SetForeColor(vt::ColorRef c) {
  if (m_screen) m_screen->SetForeColor(c);
}

void CGNgGraph::SetBackColor(vt::ColorRef c) {
  CGGroup::SetBackColor(c);
  if (m_screen) m_screen->SetBackColor(c);
  if (m_legend) m_legend->SetBackColor(c);
  if (m_trips) m_trips->SetBackColor(c);
  if (m_marks) m_marks->SetBackColor(c);
  // The channel bytes of c are summed (0..765) against 384, about half: background 0x404040 sums
  // 192 and gets white axis text, 0xC0C0C0 sums 576 and gets black.
  const int sum = int(c & 0xFF) + int((c >> 8) & 0xFF) + int((c >> 16) & 0xFF);
  if (m_timeAxis) m_timeAxis->SetForeColor(sum <= 384 ? 0x02FFFFFF : 0x02000000);
}

namespace {
// The plot stands 10 pixels in from the graph's left and 3 short of the trip column.
constexpr int kPlotMargins = 13;
}  // namespace

int CGNgGraph::OwnLegendWidth() const {
  // A positive m_legendWidth is used as set; otherwise the legend's current width; with no legend,
  // m_legendWidth as it stands.
  return m_legendWidth > 0 || !m_legend ? m_legendWidth : m_legend->Rect().Width();
}

int CGNgGraph::LegendWidthFor(int W) const {
  const int own = OwnLegendWidth();
  const int trips = m_trips ? m_trips->Rect().Width() : 0;
  // spare is what the legend may take and still leave the margins, the trip column and the minimum
  // plot width; it is called only where a legend exists.
  const int spare = W - trips - kPlotMargins - kNgMinimumPlotWidth;
  int L = own;
  // A legend wider than spare narrows to spare, but not below its minimum (or its own width when
  // that is smaller): own 200, minimum 120, spare 150 gives 150; spare 80 gives 120.
  if (L > spare) L = std::max(spare, std::min(own, m_legend->GetMinimumWidth()));
  return std::clamp(L, 0, std::max(W, 0));
}

int CGNgGraph::GetMinimumWidth() const {
  // Margins, the minimum plot and the trip column, plus the narrowest the shown legend may become.
  int w = kPlotMargins + kNgMinimumPlotWidth + (m_trips ? m_trips->Rect().Width() : 0);
  if (m_legend && (m_legend->GetStyle() & GSTYLE_VISIBLE)) {
    w += std::min(OwnLegendWidth(), m_legend->GetMinimumWidth());
  }
  return w;
}

void CGNgGraph::Layout() {
  int W = m_rect.Width();
  int H = m_rect.Height();
  // The scroll bar takes the full width at the bottom, then the legend the right end of what is
  // left, then the trip column the right end of the rest.
  if (m_scrollBar && (m_scrollBar->GetStyle() & GSTYLE_VISIBLE)) {
    const int barHeight = m_scrollBar->Rect().Height();
    m_scrollBar->SetBounds(0, H - barHeight, W, barHeight);
    H = std::max(H - barHeight, 0);
  }
  if (m_legend && (m_legend->GetStyle() & GSTYLE_VISIBLE)) {
    const int L = LegendWidthFor(W);
    W -= L;
    m_legend->SetBounds(W, 0, L, H);
  }
  const int A = m_timeAxis ? m_timeAxis->Rect().Height() : 0;
  // The marks are placed before the trip column is taken off, so they span it too.
  if (m_marks) m_marks->SetBounds(0, 10, W, H);
  if (m_trips) {
    W -= m_trips->Rect().Width();
    m_trips->SetBounds(W - 2, 27, m_trips->Rect().Width(), std::max(H - A - 58, 0));
  }
  // A window too small for any plot gets an empty one, never one whose edges are reversed.
  const int plotWidth = std::max(W - kPlotMargins, 0);
  // With H 400 and A 20, the axis stands at 350 and the plot from 28 with height 309.
  if (m_timeAxis) m_timeAxis->SetBounds(10, H - A - 30, plotWidth, A);
  if (m_screen) m_screen->SetBounds(10, 28, plotWidth, std::max(H - A - 63, 0));
  // Reads the axis and plot rectangles just set, so it must follow them.
  PlaceTimeAxisBoxes(0);
  UpdateAxisGeometry(H, A);
}

void CGNgGraph::PlaceTimeAxisBoxes(int printScale) {
  if (!m_timeAxis) return;
  // The date box starts at the graph's left edge, the division box ends past the trip column.
  const bool print = printScale > 0;
  const vt::Rect& axis = print ? m_timeAxis->PrintRect() : m_timeAxis->Rect();
  const int scale = print ? printScale : 1;
  int plotRight = axis.right;
  if (m_screen) plotRight = print ? m_screen->PrintRect().right : m_screen->Rect().right;
  const int trips = m_trips ? scale * m_trips->Rect().Width() : 0;
  if (print) {
    m_timeAxis->m_printDateBoxShift = -axis.left;
    m_timeAxis->m_printDivisionBoxShift = plotRight + trips - axis.right;
  } else {
    m_timeAxis->m_dateBoxShift = -axis.left;
    m_timeAxis->m_divisionBoxShift = plotRight + trips + 1 - axis.right;
  }
}

void CGNgGraph::UpdateAxisGeometry(int H, int A) {
  // The alarm strip is laid out before its height is read. With H 400, A 20 and a 30-high strip,
  // the band is 280 high from 33.
  if (m_screen) m_screen->MoveTo(10, 28);
  // The strip's axes span from 5 pixels below the plot's top to 2 above its bottom, or above
  // the alarm strip when it shows.
  int B = 0;
  if (m_screen && m_screen->m_alarms) {
    m_screen->m_alarms->LayoutTree();
    if (m_screen->m_alarms->GetStyle() & GSTYLE_VISIBLE) B = m_screen->m_alarms->Rect().Height();
  }
  if (CGNgYAxisManager* manager = FindNgYAxisManager(this)) {
    manager->m_bandTop = 28 + 5;
    manager->m_bandHeight = std::max(H - A - B - 70, 0);
  }
}

void CGNgGraph::LayoutTree() {
  // Own layout first, so each primitive child lays out its subtree inside the bounds just set.
  Layout();
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->LayoutTree();
}

void CGNgGraph::Draw(vt::DeviceContext* dc) {
  CGScrollManager::Draw(dc);
  if (!m_screen) return;
  vt::Rect a;
  m_screen->GetAbsoluteRect(&a);
  // The bevel is drawn after the base drawing so nothing covers it.
  DrawSunkenBevelAround(dc, GetBackColor(), a);
}

vt::Rect CGNgGraph::OpaqueRect() const { return FilledWith(GetBackColor()); }

int CGNgGraph::PrintLegendWidth() const {
  // A negative print legend width means the legend's own width.
  return m_printLegendWidth >= 0 ? m_printLegendWidth : OwnLegendWidth();
}

int CGNgGraph::PrintWidthBesidePlot(int s) const {
  const bool legend = m_legend && (m_legend->GetStyle() & GSTYLE_VISIBLE);
  const int T = m_trips ? m_trips->Rect().Width() : 0;
  // 10 units of margin each side of the plot, plus the trip column and the shown legend, all times
  // the scale.
  return 20 * s + s * T + (legend ? s * PrintLegendWidth() : 0);
}

int CGNgGraph::PrintLegendSlack() const {
  if (!m_legend || !(m_legend->GetStyle() & GSTYLE_VISIBLE)) return 0;
  const int own = PrintLegendWidth();
  // How much the printed legend can give up: own 200 with minimum 120 gives 80; own 100 gives 0.
  return std::max(own - std::min(own, m_legend->GetMinimumWidth()), 0);
}

void CGNgGraph::ScalePrintRects(int s) {
  const int PW0 = m_printRect.Width();
  const bool legend = m_legend && (m_legend->GetStyle() & GSTYLE_VISIBLE);
  // The legend's printed width: its own, unless the panel narrowed it for the plot's sake (the
  // page is not narrowed with a narrow window).
  const int L = legend ? PrintLegendWidth() : 0;
  // With s 2, a 1000-wide page and a legend 150: PW is 700; with T 40 the axis and plot are
  // 700−20−80−20 = 580 wide from 20, the trips at 602, the legend at 700 and 300 wide.
  const int PW = std::max(PW0 - s * L, 0);
  int PH = m_printRect.Height();
  const int A = m_timeAxis ? m_timeAxis->Rect().Height() : 0;
  if (m_marks) m_marks->SetPrintBounds(0, 10 * s, PW, PH);
  // With PH 800 and A 20 at s 2, the axis top is 800−60−40 = 700; the plot below gets 700−56−10 =
  // 634 from 56.
  PH -= 30 * s + s * A;
  const int T = m_trips ? m_trips->Rect().Width() : 0;
  // The trips get zero height here and their real height from SetPrintHeight once PH is known.
  if (m_trips) m_trips->SetPrintBounds(std::max(PW - 9 * s - s * T, 0), 28 * s - 1, s * T, 0);
  const int axisWidth = std::max(PW - 10 * s - s * T - 10 * s, 0);
  if (m_timeAxis) {
    m_timeAxis->SetPrintBounds(10 * s, PH, axisWidth, s * A);
    m_timeAxis->ScalePrintRects(s);
  }
  PH -= 28 * s;
  if (m_trips) m_trips->SetPrintHeight(PH);
  if (m_screen) {
    m_screen->SetPrintBounds(10 * s, 28 * s, axisWidth, PH - 5 * s);
    // Every primitive in the plot scales to the plot's new print rectangle, so that rectangle is
    // set first.
    for (CGCore* c = m_screen->GetFirstChild(); c; c = m_screen->NextChild(c))
      if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->ScalePrintRects(s);
  }
  if (legend) {
    m_legend->SetPrintBounds(std::max(PW0 - s * L, 0), 28 * s, s * L, PH);
    m_legend->ScalePrintRects(s);
  }
  if (CGNgYAxisManager* manager = FindNgYAxisManager(this)) {
    manager->m_printBandTop = 28 * s + 5 * s;
    // The band leaves room for the printed alarm strip and 12 units more.
    manager->m_printBandHeight = PH - (m_screen ? m_screen->GetAlarmPrintHeight() : 0) - 12 * s;
  }
  PlaceTimeAxisBoxes(s);
  // Marks are placed on the time axis, so they scale once it has its print rectangle.
  if (m_marks) m_marks->ScalePrintRects(s);
}

void CGNgGraph::PrintSelf(vt::DeviceContext* dc, int) {
  if (!m_screen) return;
  vt::Rect a;
  m_screen->GetAbsolutePrintRect(&a);
  // A plot with no printed width gets no frame; otherwise the frame lies w units outside it on
  // every side.
  if (a.Width() == 0) return;
  const int w = m_printFrameWidth;
  DrawSolidFrame(dc, vt::Rect{a.left - w, a.top - w, a.right + w, a.bottom + w}, w, 0, 0x02000000, 0);
}
