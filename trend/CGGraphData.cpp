// Drawing and printing of the trend traces.
//
// The screen drawing reads only the buffer and only the entries its last fill stored, in the
// mode and for the width that fill used, so a width change without a refill never draws column
// entries as samples, and no entry past the buffer is read. Points of a polyline are collected
// in a fixed array of 256 and flushed in batches that share their end points; bars go to the
// context in batches of 256 too. The mappings of times to columns and of values to rows are
// taken once per trace, not once per sample.
#include "trend/CGGraphData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "platform/gui/DeviceContext.h"
#include "trend/CGNgYAxisManager.h"
#include "trend/CGXAxis.h"
#include "trend/CGYAxis.h"
#include "trend/SampleColumns.h"

namespace {

constexpr int kBatch = 256;

// A trace's bars in one colour, given to the context a batch at a time rather than a fill each.
class Bars {
 public:
  Bars(vt::DeviceContext* dc, vt::ColorRef colour) : dc_(dc), colour_(colour) {}
  ~Bars() { Flush(); }
  Bars(const Bars&) = delete;
  Bars& operator=(const Bars&) = delete;
  void Add(const vt::Rect& bar) {
    bars_[count_++] = bar;
    if (count_ == kBatch) Flush();
  }
  void Flush() {
    if (count_ > 0) dc_->FillSolidRects(bars_, count_, colour_);
    count_ = 0;
  }

 private:
  vt::DeviceContext* dc_;
  vt::ColorRef colour_;
  vt::Rect bars_[kBatch];
  int count_ = 0;
};

}  // namespace

struct CGNgGraphData::Target {
  bool print = false;
  vt::Point origin;
  int penWidth = 1;
  int axisLeft = 0;   // absolute left of the time axis (columns)
  int axisWidth = 0;  // width of the time axis (columns)
};

CGGraphData::CGGraphData(CGCore* parent) : CGPrimitive(parent, 0, 0, 0, 0, 0, 0) {}

bool CGGraphData::GetVisibleRect(vt::Rect* out) const {
  const CGPrimitive* p = ParentPrimitive();
  return p ? p->GetVisibleRect(out) : CGPrimitive::GetVisibleRect(out);
}

bool CGGraphData::GetVisiblePrintRect(vt::Rect* out) const {
  const CGPrimitive* p = ParentPrimitive();
  return p ? p->GetVisiblePrintRect(out) : CGPrimitive::GetVisiblePrintRect(out);
}

void CGNgGraphData::Layout() {
  const CGPrimitive* p = ParentPrimitive();
  if (p) SetRect(0, 0, p->Rect().Width(), p->Rect().Height());
}

void CGNgGraphData::ScalePrintRects(int) {
  const CGPrimitive* p = ParentPrimitive();
  if (p) SetPrintBounds(0, 0, p->PrintRect().Width(), p->PrintRect().Height());
}

void CGNgGraphData::GetShownRange(PreciseTime* start, PreciseTime* end) const {
  if (m_timeAxis) m_timeAxis->GetShownRange(start, end);
}

void CGNgGraphData::GetPrintRange(PreciseTime* start, PreciseTime* end) const {
  if (m_timeAxis) m_timeAxis->GetPrintRange(start, end);
}

void CGNgGraphData::ApplyChannelSetting(const SNgChannelSetting& record) {
  SetForeColor(record.colour);
  SetStyle(record.shown ? 3 : 0);
  const CGNgYAxisManager* manager = FindNgYAxisManager(this);
  m_yAxis = manager ? manager->GetAxis(record.axisIndex) : nullptr;
}

int64_t CGNgGraphData::GetSampleCount(PreciseTime start, PreciseTime end) const {
  return m_buffer ? m_buffer->GetSampleCount(start, end) : 0;
}

void CGNgGraphData::ReadValueAt(PreciseTime t, double* value, uint16_t* status) const {
  if (CGNgChannel* ch = Channel()) ch->ReadValueAt(t, value, status);
}

void CGNgGraphData::ReadMinMaxAt(PreciseTime t, double* min, double* max, uint16_t* status) const {
  if (CGNgChannel* ch = Channel()) ch->ReadMinMaxAt(t, min, max, status);
}

void CGNgGraphData::Draw(vt::DeviceContext* dc) {
  PreciseTime start, end;
  GetShownRange(&start, &end);
  DrawRange(dc, start, end);
}

void CGNgGraphData::DrawRange(vt::DeviceContext* dc, PreciseTime, PreciseTime) {
  if (!m_buffer || !m_yAxis || !m_timeAxis) return;
  Target target;
  const CGPrimitive* p = ParentPrimitive();
  if (p) p->GetOrigin(&target.origin);
  target.penWidth = m_penWidth;
  vt::Rect a;
  m_timeAxis->GetAbsoluteRect(&a);
  target.axisLeft = a.left;
  target.axisWidth = a.Width();
  DrawBuffer(dc, *m_buffer, target);
}

void CGNgGraphData::PrintSelf(vt::DeviceContext* dc, int) {
  PreciseTime start, end;
  GetPrintRange(&start, &end);
  PrintRange(dc, start, end);
}

void CGNgGraphData::PrintRange(vt::DeviceContext* dc, PreciseTime start, PreciseTime end) {
  CGNgChannel* channel = Channel();
  if (!channel || !m_yAxis || !m_timeAxis) return;
  // A printout reads the channel at the printer's width: a private buffer filled the same way
  // as the display buffers, without their capacity limit and without progress reports.
  const int width = std::max(PrintRect().Width(), 2);
  CGNgDataBuff printBuffer(nullptr);
  printBuffer.Bind(channel);
  printBuffer.Refill(width, start, end);
  Target target;
  target.print = true;
  const CGPrimitive* p = ParentPrimitive();
  if (p) p->GetPrintOrigin(&target.origin);
  target.penWidth = m_printPenWidth;
  vt::Rect a;
  m_timeAxis->GetAbsolutePrintRect(&a);
  target.axisLeft = a.left;
  target.axisWidth = a.Width();
  DrawBuffer(dc, printBuffer, target);
}

void CGNgGraphData::DrawBuffer(vt::DeviceContext* dc, const CGNgDataBuff& buffer, const Target& target) {
  switch (buffer.m_fillMode) {
    case NgFillMode::kSamples:
      DrawSamples(dc, buffer, target);
      break;
    case NgFillMode::kPairs:
      DrawPairs(dc, buffer, target);
      break;
    case NgFillMode::kColumns:
      DrawColumns(dc, buffer, target);
      break;
    case NgFillMode::kNone:
      break;
  }
}

void CGNgGraphData::DrawSamples(vt::DeviceContext* dc, const CGNgDataBuff& buffer, const Target& target) {
  const vt::ColorRef colour = m_colour;
  const vt::Pen oldPen = dc->SelectPen(vt::SolidPen(colour, target.penWidth));
  vt::Point points[kBatch];
  int k = 0;
  auto flush = [&] {
    if (k >= 2) {
      dc->Polyline(points, k);
      points[0] = points[k - 1];
    }
    if (k >= 1) {
      dc->MoveTo(points[0].x, points[0].y);
      dc->LineTo(points[0].x, points[0].y + 1);
    }
    k = k == kBatch ? 1 : 0;
  };
  auto put = [&](vt::Point p) {
    if (k == 0 || !(points[k - 1] == p)) points[k++] = p;
    if (k == kBatch) flush();
  };
  const SampleColumns columns(m_timeAxis->ColumnsOf(target.print), buffer);
  const SNgPixelRows rows = m_yAxis->PixelRows(target.print);
  const bool linear = rows.scaleType != SCALE_LOG;
  // The samples go a chunk at a time: the chunk's rows before rounding and its columns where the
  // estimate places them are worked out first, each in a loop of its own (the rows' division then
  // takes two values at a time), and the rest sample by sample. A trace at a few samples a
  // column walks thousands of samples at every zoom or scroll step.
  double rowsAt[kBatch];
  int columnsAt[kBatch];
  const int64_t count = buffer.StoredCount();
  for (int64_t from = 0; from < count; from += kBatch) {
    const int chunk = int(std::min<int64_t>(kBatch, count - from));
    const double* values = buffer.m_min.data() + from;
    if (linear)
      for (int j = 0; j < chunk; ++j) rowsAt[j] = rows.LinearRow(values[j]);
    columns.EstimateOf(from, chunk, columnsAt);
    for (int j = 0; j < chunk; ++j) {
      int state = NgFirstState(buffer.m_status[from + j]);
      if (state != 0 && state != 6 && state != 7) {
        flush();
        continue;
      }
      const int y = rows.MapAt(values[j], linear ? rowsAt[j] : 0.0, &state);
      if (state != 0) {
        flush();
        continue;
      }
      const int x = columnsAt[j] != SampleColumns::kNearEdge ? columnsAt[j] : columns.NearEdgeOf(from + j);
      put({x + target.origin.x, std::clamp(y + target.origin.y, -32767, 32766)});
    }
  }
  flush();
  dc->SelectPen(oldPen);
}

void CGNgGraphData::DrawPairs(vt::DeviceContext* dc, const CGNgDataBuff& buffer, const Target& target) {
  const int half = (target.penWidth + 1) / 2;
  const double interval = buffer.m_channel ? buffer.m_channel->GetSampleInterval() : 1.0;
  const double first = PreciseTime::ToSeconds(buffer.m_firstSampleTime);
  const int64_t n = buffer.StoredCount() - 1;
  const CGNgTAxis::Columns axis = m_timeAxis->ColumnsOf(target.print);
  // Each pair's edges are mapped as the axis maps their times, most of them without building the
  // times (a hundred traces of a few hundred pairs each are drawn at every step).
  const SampleColumns columns(axis, buffer);
  const SNgPixelRows rows = m_yAxis->PixelRows(target.print);
  Bars bars(dc, m_colour);
  for (int64_t i = 0; i <= n; ++i) {
    const uint16_t status = buffer.m_status[i];
    int y1 = 0, y2 = 0, skip = 3;
    rows.MapPair(buffer.m_min[i], NgFirstState(status), buffer.m_max[i], NgSecondState(status), &y1, &y2,
                 &skip);
    if (skip) continue;
    const double ts = first + double(i) * interval;
    int left =
        (ts > interval ? columns.OfSeconds(ts - interval) : axis.X(PreciseTime{})) + target.origin.x - half;
    const int right = columns.OfSeconds(ts) + target.origin.x + half;
    if (right == left) --left;
    y1 = std::clamp(y1 + target.origin.y, -6553, 6553);
    y2 = std::clamp(y2 + target.origin.y, -6553, 6553);
    bars.Add(vt::Rect{left, std::min(y1, y2) - half, right, std::max(y1, y2) + half + 1});
  }
}

void CGNgGraphData::DrawColumns(vt::DeviceContext* dc, const CGNgDataBuff& buffer, const Target& target) {
  const int half = (target.penWidth + 1) / 2;
  const int L = target.axisLeft, N = target.axisWidth;
  if (N < 0) return;
  // Columns whose bars lie wholly above or below the clip (values off the scale) draw nothing
  // there; neighbours with the same bar are given to the context as one bar, not one a column.
  const std::optional<vt::Rect> clip = dc->ClipRect();
  const int clipTop = clip ? clip->top : INT_MIN, clipBottom = clip ? clip->bottom : INT_MAX;
  Bars bars(dc, m_colour);
  vt::Rect held{};  // a run of columns outside the clip, not yet given
  bool holding = false, heldAbove = false;
  auto give = [&] {
    if (holding) bars.Add(held);
    holding = false;
  };
  const SNgPixelRows rows = m_yAxis->PixelRows(target.print);
  const int64_t last = std::min<int64_t>(N, buffer.StoredCount() - 1);
  for (int64_t i = 0; i <= last; ++i) {
    const uint16_t status = buffer.m_status[i];
    int y1 = 0, y2 = 0, skip = 3;
    rows.MapPair(buffer.m_min[i], NgFirstState(status), buffer.m_max[i], NgSecondState(status), &y1, &y2,
                 &skip);
    if (skip) continue;
    y1 = std::clamp(y1 + target.origin.y, -6553, 6553);
    y2 = std::clamp(y2 + target.origin.y, -6553, 6553);
    if (y1 > y2) std::swap(y1, y2);
    const int x = L + int(i);
    const int right = target.print ? x + half : x;
    const vt::Rect bar{x - half, y1 - half, right, y2 + half + 1};
    if (bar.bottom <= clipTop || bar.top >= clipBottom) {
      // The next column's bar on the same side of the clip meets the held run's right edge:
      // together they are one bar, as wholly outside as each (off-scale values give every
      // column a bar of its own height there, and a call each drew nothing).
      const bool above = bar.bottom <= clipTop;
      if (holding && heldAbove == above && bar.left <= held.right) {
        held = vt::UnionRects(held, bar);
        continue;
      }
      give();
      held = bar, holding = true, heldAbove = above;
      continue;
    }
    if (holding) give();
    bars.Add(bar);
  }
  give();
}
