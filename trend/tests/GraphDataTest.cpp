// Traces: polyline batching, dots, gaps and clamps in the every-sample mode, pair and column
// bars, the mode kept from the fill, and printing straight from the channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "gadget/CGGroup.h"
#include "gadget/testing/GadgetTestEnv.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/PixelRatio.h"
#include "platform/gui/RecordingDc.h"
#include "trend/CGGraphData.h"
#include "trend/CGXAxis.h"
#include "trend/CGYAxis.h"
#include "trend/TrendTime.h"
#include "trend/testing/FakeNgChannel.h"

using vt_test::FakeNgChannel;

namespace {

// A graph body at the origin holding a plot area at (10, 20), 300 x 101, a time axis under it
// with the plot's left and width, one trace and a Y axis 0 .. 100 over the plot's height.
class TraceTest : public gadget_test::GadgetEnv {
 protected:
  void SetUp() override {
    GadgetEnv::SetUp();
    body = new CGGroup(nullptr, 0, 0, 0, 3, 400, 200);
    plot = new CGGroup(body, 10, 20, 0, 3, 300, 101);
    axis = new CGNgTAxis(body);
    axis->SetBounds(10, 126, 300, 8);
    trace = new CGNgGraphData(plot);
    trace->SetStyle(3);
    trace->m_timeAxis = axis;
    yAxis = std::make_unique<CGNgYAxis>(nullptr, 0);
    yAxis->SetBounds(0, 20, 40, 101);
    SNgAxisSetting r;
    r.scaleMinimum = 0;
    r.scaleMaximum = 100;
    yAxis->SetSetting(&r);
    trace->m_yAxis = yAxis.get();
    trace->SetForeColor(0x000000FF);
    CGNgChannel* list[] = {&channel};
    manager.SetChannels(1, list);
    trace->m_buffer = manager.GetBuffer(0);
  }
  void TearDown() override {
    delete body;
    GadgetEnv::TearDown();
  }
  // Shows [start + a, start + b] seconds and fills the buffer at the plot width.
  void Show(double a, double b, int width = 300) {
    axis->m_shownRangeStart = PreciseTime::AddSeconds(channel.start, a);
    axis->m_shownRangeEnd = PreciseTime::AddSeconds(channel.start, b);
    trace->m_buffer->Refill(width, axis->m_shownRangeStart, axis->m_shownRangeEnd);
  }

  FakeNgChannel channel;
  CGNgDataManager manager;
  CGGroup* body = nullptr;
  CGGroup* plot = nullptr;
  CGNgTAxis* axis = nullptr;
  CGNgGraphData* trace = nullptr;
  std::unique_ptr<CGNgYAxis> yAxis;
  vt::RecordingDc dc{400, 200};
};

}  // namespace

TEST_F(TraceTest, PolylinesComeInBatchesThatShareTheirEnds) {
  channel.Fill(1000, [](int64_t i) { return double(i % 100); });
  Show(0, 599);  // two samples per pixel: every-sample mode
  ASSERT_EQ(trace->m_buffer->m_fillMode, NgFillMode::kSamples);
  trace->Draw(&dc);
  const auto lines = dc.RecordsOf(vt::DcOp::Polyline);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0].points.size(), 256u);
  EXPECT_EQ(lines[1].points.front(), lines[0].points.back());  // no gap at point 256
  EXPECT_EQ(lines[0].color, 0x000000FFu);
  for (const auto& l : lines)
    for (const vt::Point& p : l.points) EXPECT_TRUE(p.y >= 20 && p.y <= 120) << p.y;
  // repeated device points are dropped
  for (const auto& l : lines)
    for (size_t i = 1; i < l.points.size(); ++i) EXPECT_FALSE(l.points[i] == l.points[i - 1]);
}

TEST_F(TraceTest, DotsGapsAndClamps) {
  channel.Fill(20, [](int64_t) { return 50.0; });
  channel.statuses[4] = 0x8000;   // gap
  channel.statuses[6] = 0xB000;   // gap: an isolated sample 5 between two
  channel.mins[10] = 1e9;         // far above: clamped
  channel.mins[11] = -1e9;        // far below
  channel.statuses[12] = 0x6000;  // +OVER: drawn where the axis puts it
  Show(1, 19);
  trace->Draw(&dc);
  std::vector<vt::DcRecord> polylines = dc.RecordsOf(vt::DcOp::Polyline);
  ASSERT_EQ(polylines.size(), 2u);
  // the lone sample 5 became a dot: a line one pixel down, with no polyline around it
  const int x5 = axis->TimeToX(PreciseTime::AddSeconds(channel.start, 5));
  bool dot = false;
  for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::LineTo))
    if (r.points[0].x == x5 && r.points[1] == (vt::Point{x5, r.points[0].y + 1})) dot = true;
  EXPECT_TRUE(dot);
  std::vector<int> ys;
  for (const vt::Point& p : polylines[1].points) ys.push_back(p.y);
  EXPECT_NE(std::find(ys.begin(), ys.end(), -32767 + 0), ys.end());
  EXPECT_NE(std::find(ys.begin(), ys.end(), 32766), ys.end());

  // samples that the axis declares not drawable break the line too (0 on a log scale)
  SNgAxisSetting log;
  log.scaleType = SCALE_LOG;
  log.scaleMinimum = 1;
  log.scaleMaximum = 100;
  yAxis->SetSetting(&log);
  channel.Fill(20, [](int64_t i) { return i == 8 ? 0.0 : 10.0; });
  trace->m_buffer->m_keyStart = PreciseTime{};
  Show(1, 19);
  dc.Clear();
  trace->Draw(&dc);
  EXPECT_EQ(dc.RecordsOf(vt::DcOp::Polyline).size(), 2u);
}

// Each sample is drawn where the axes put it on their own, on screen and on paper: ranges that cut
// the trace at either end, a gap, values held to the plot, and an interval of a fraction of a
// second.
TEST_F(TraceTest, EverySamplePointIsWhereTheAxesMapItsTimeAndValue) {
  struct Case {
    double interval;
    double from, to;  // the shown range, in seconds from the data start
    bool print;
  } cases[] = {
      {1.0, -3.5, 150.25, false},  // starts before the data
      {1.0, 40.3, 620.5, false},   // ends past the data
      {0.37, 7.11, 230.9, false},  // a fractional interval
      {1.0, -3.5, 150.25, true},  {0.37, 7.11, 230.9, true},
  };
  for (const Case& c : cases) {
    channel.interval = c.interval;
    channel.Fill(600, [](int64_t i) { return double((i * 37) % 101); });
    channel.statuses[30] = 0x8000;  // a gap
    channel.mins[41] = 1e9;         // held to the top edge
    channel.mins[42] = -1e9;        // and to the bottom
    trace->m_buffer->m_keyStart = PreciseTime{};
    Show(c.from, c.to);
    ASSERT_EQ(trace->m_buffer->m_fillMode, NgFillMode::kSamples) << c.from;
    // Paper at twice the screen's size, moved: every mapping tells screen from print.
    plot->SetPrintBounds(30, 40, 600, 202);
    axis->SetPrintBounds(30, 252, 600, 8);
    yAxis->SetPrintBounds(0, 40, 40, 202);
    dc.Clear();
    vt::Point o;
    if (c.print) {
      // A printout refills from the channel at its own width, every sample as on screen.
      trace->ScalePrintRects(1);
      trace->PrintSelf(&dc, 0);
      plot->GetPrintOrigin(&o);
    } else {
      trace->Draw(&dc);
      plot->GetOrigin(&o);
    }
    std::set<std::pair<int, int>> drawn, expected;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::Polyline))
      for (const vt::Point& p : r.points) drawn.insert({p.x, p.y});
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::LineTo)) drawn.insert({r.points[0].x, r.points[0].y});
    const CGNgDataBuff& b = *trace->m_buffer;
    const double first = PreciseTime::ToSeconds(b.m_firstSampleTime);
    for (int64_t i = 0; i < b.StoredCount(); ++i) {
      int state = NgFirstState(b.m_status[i]);
      if (state != 0 && state != 6 && state != 7) continue;
      const PreciseTime t = vt::TimeFromSeconds(first + double(i) * c.interval);
      const int y =
          c.print ? yAxis->ValueToPrintPixel(b.m_min[i], &state) : yAxis->ValueToPixel(b.m_min[i], &state);
      if (state != 0) continue;
      expected.insert(
          {(c.print ? axis->TimeToPrintX(t) : axis->TimeToX(t)) + o.x, std::clamp(y + o.y, -32767, 32766)});
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(drawn, expected) << c.interval << " " << c.from << " " << c.print;
  }
}

TEST_F(TraceTest, PairBarsAndColumnBars) {
  channel.kind = DATA_PAIRS;
  channel.Fill(400, [](int64_t) { return 0.0; });
  for (int i = 0; i < 400; ++i) channel.mins[i] = 20, channel.maxs[i] = 80;
  channel.statuses[50] = 0x0300;  // second half missing: skipped
  Show(0, 299);                   // one pair per pixel: pair mode
  ASSERT_EQ(trace->m_buffer->m_fillMode, NgFillMode::kPairs);
  trace->Draw(&dc);
  auto bars = dc.RecordsOf(vt::DcOp::FillRect);
  // the entry one interval before the data and the half-missing pair draw nothing
  EXPECT_EQ(bars.size(), size_t(trace->m_buffer->m_entryCount - 2));
  // pen 1: half 1: from x(previous) - 1 to x(t) + 1, y from 80 - 1 to 20 + 1 + 1
  const vt::Rect& b = bars[20].rect;
  EXPECT_EQ(b.Width(), 1 + 2);
  EXPECT_EQ(b.top, 20 + 20 - 1);
  EXPECT_EQ(b.bottom, 20 + 80 + 1 + 1);
  trace->SetPenWidth(3);
  dc.Clear();
  trace->Draw(&dc);
  EXPECT_EQ(dc.RecordsOf(vt::DcOp::FillRect)[20].rect.Width(), 1 + 4);

  // many pairs per pixel: one bar per column, entry i on pixel column L + i
  trace->SetPenWidth(1);
  Show(0, 399 * 5, 300);
  channel.mins[200] = 1e9;
  ASSERT_EQ(trace->m_buffer->m_fillMode, NgFillMode::kColumns);
  dc.Clear();
  trace->Draw(&dc);
  bars = dc.RecordsOf(vt::DcOp::FillRect);
  ASSERT_FALSE(bars.empty());
  EXPECT_EQ(bars[0].rect, (vt::Rect{10 - 1, 20 + 20 - 1, 10, 20 + 80 + 2}));
  EXPECT_EQ(bars[5].rect.right, 10 + 5);
}

// Columns off the scale lie outside the plot's clip: each run of them above or below is given
// to the context as one bar, the shown columns one bar each.
TEST_F(TraceTest, OffScaleColumnsComeAsOneBarARun) {
  channel.kind = DATA_PAIRS;
  channel.Fill(4000, [](int64_t i) { return double(i % 50); });
  for (int64_t i = 1000; i < 1500; ++i) channel.mins[i] = 150, channel.maxs[i] = 160;    // above
  for (int64_t i = 1500; i < 2000; ++i) channel.mins[i] = -1e9, channel.maxs[i] = -1e9;  // far below
  for (int64_t i = 2500; i < 3000; ++i) channel.mins[i] = 130, channel.maxs[i] = 1e9;    // above again
  Show(0, 3990);  // about 13 pairs a column
  ASSERT_EQ(trace->m_buffer->m_fillMode, NgFillMode::kColumns);
  const vt::Rect clip{10, 20, 310, 121};
  dc.SelectClipRect(&clip);
  trace->Draw(&dc);
  int shown = 0;
  std::vector<vt::Rect> outside;
  for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::FillRect)) {
    if (r.rect.bottom <= clip.top || r.rect.top >= clip.bottom)
      outside.push_back(r.rect);
    else
      ++shown;
  }
  // Three runs: above, below, above again; a column that also holds shown pairs, or both a pair
  // above and one below, is shown.
  ASSERT_EQ(outside.size(), 3u);
  EXPECT_LT(outside[0].bottom, clip.top);
  EXPECT_GE(outside[1].top, clip.bottom);
  EXPECT_LT(outside[2].bottom, clip.top);
  int offColumns = 0;
  for (const vt::Rect& r : outside) offColumns += r.Width();
  // Without a clip nothing lies outside it: a bar a column, the same columns.
  dc.Clear();
  dc.SelectClipRect(nullptr);
  trace->Draw(&dc);
  EXPECT_EQ(shown + offColumns, int(dc.RecordsOf(vt::DcOp::FillRect).size()));
  EXPECT_GT(offColumns, 100);
}

// Off-scale values of different heights give each column a bar of its own height outside the
// clip: a run of them on one side is still one bar, which lies wholly on that side.
TEST_F(TraceTest, OffScaleColumnsOfDifferentHeightsComeAsOneBarASide) {
  channel.kind = DATA_PAIRS;
  channel.Fill(4000, [](int64_t i) { return double(i % 50); });
  // Heights that change every few columns (a column holds about 13 pairs).
  for (int64_t i = 1000; i < 2000; ++i)
    channel.mins[i] = 150 + double(i / 40 % 7), channel.maxs[i] = 170 + double(i / 30 % 5);
  for (int64_t i = 2000; i < 3000; ++i)
    channel.mins[i] = -200 - double(i / 50 % 11), channel.maxs[i] = -120 - double(i / 20 % 3);
  Show(0, 3990);
  ASSERT_EQ(trace->m_buffer->m_fillMode, NgFillMode::kColumns);
  const vt::Rect clip{10, 20, 310, 121};
  dc.SelectClipRect(&clip);
  trace->Draw(&dc);
  std::vector<vt::Rect> above, below;
  for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::FillRect)) {
    if (r.rect.bottom <= clip.top) above.push_back(r.rect);
    if (r.rect.top >= clip.bottom) below.push_back(r.rect);
  }
  ASSERT_EQ(above.size(), 1u);
  ASSERT_EQ(below.size(), 1u);
  EXPECT_GT(above[0].Width(), 50);
  EXPECT_GT(below[0].Width(), 50);
  EXPECT_LE(above[0].right, below[0].left + 1);
}

TEST_F(TraceTest, DrawsByTheStoredModeAndNothingWithoutAxis) {
  channel.Fill(100000, [](int64_t i) { return double(i % 100); });
  Show(0, 3000, 300);  // 10 samples per pixel: columns for width 300
  ASSERT_EQ(trace->m_buffer->m_fillMode, NgFillMode::kColumns);
  axis->SetBounds(10, 126, 3000, 8);  // the plot widened without a refill
  trace->Draw(&dc);
  EXPECT_TRUE(dc.RecordsOf(vt::DcOp::Polyline).empty());
  EXPECT_EQ(dc.RecordsOf(vt::DcOp::FillRect).size(), 301u);  // never past what was stored

  dc.Clear();
  trace->m_yAxis = nullptr;
  trace->Draw(&dc);
  trace->SetPrintBounds(0, 0, 300, 101);
  trace->PrintSelf(&dc, 0);
  EXPECT_TRUE(dc.Records().empty());
}

TEST_F(TraceTest, PrintingReadsTheChannelAtPrintWidth) {
  channel.Fill(100000, [](int64_t i) { return double(i % 100); });
  Show(0, 20000, 300);
  plot->SetPrintBounds(10, 20, 3000, 101);
  axis->SetPrintBounds(10, 126, 3000, 8);
  trace->ScalePrintRects(1);
  yAxis->SetPrintBounds(0, 20, 40, 101);
  const auto stored = trace->m_buffer->m_min;
  channel.ResetCounters();
  trace->PrintSelf(&dc, 0);
  EXPECT_EQ(channel.spanReads, 3001);  // one span read per print column
  EXPECT_EQ(dc.RecordsOf(vt::DcOp::FillRect).size(), 3001u);
  EXPECT_EQ(trace->m_buffer->m_min, stored);  // the display buffer is untouched
}

namespace {

// The plainest drawing of a trace that the window's drawing must match pixel for pixel: in the
// every-sample mode each drawable sample is a point where the axes put it on their own, joined
// to the next by a line (broken at gaps) and each line's last point drawn as its end pixel; in
// the column mode each entry is its own bar.
// o is the origin of the trace's plot.
void DrawPlainly(vt::DeviceContext* dc, const CGNgGraphData& trace, CGNgYAxis* yAxis, int penWidth,
                 vt::Point o) {
  const CGNgDataBuff& b = *trace.m_buffer;
  const vt::Pen old = dc->SelectPen(vt::SolidPen(trace.m_colour, penWidth));
  if (b.m_fillMode == NgFillMode::kSamples) {
    const double first = PreciseTime::ToSeconds(b.m_firstSampleTime);
    const double interval = b.m_channel->GetSampleInterval();
    bool open = false;
    vt::Point last;
    auto end = [&] {
      if (open) dc->MoveTo(last.x, last.y), dc->LineTo(last.x, last.y + 1);
      open = false;
    };
    for (int64_t i = 0; i < b.StoredCount(); ++i) {
      int state = NgFirstState(b.m_status[i]);
      const int y = state == 0 || state == 6 || state == 7 ? yAxis->ValueToPixel(b.m_min[i], &state) : 0;
      if (state != 0) {
        end();
        continue;
      }
      const PreciseTime t = vt::TimeFromSeconds(first + double(i) * interval);
      const vt::Point p{trace.m_timeAxis->TimeToX(t) + o.x, std::clamp(y + o.y, -32767, 32766)};
      if (open && p == last) continue;  // no line of no length
      if (open) dc->MoveTo(last.x, last.y), dc->LineTo(p.x, p.y);
      open = true, last = p;
    }
    end();
  } else if (b.m_fillMode == NgFillMode::kPairs) {
    // Each pair a bar from the column of the time before it to its own, both times built whole.
    const double first = PreciseTime::ToSeconds(b.m_firstSampleTime);
    const double interval = b.m_channel->GetSampleInterval();
    const int half = (penWidth + 1) / 2;
    for (int64_t i = 0; i < b.StoredCount(); ++i) {
      int y1 = 0, y2 = 0, skip = 0;
      yAxis->ValuePairToPixels(b.m_min[i], NgFirstState(b.m_status[i]), b.m_max[i],
                               NgSecondState(b.m_status[i]), &y1, &y2, &skip);
      if (skip) continue;
      const double ts = first + double(i) * interval;
      const PreciseTime before = ts > interval ? vt::TimeFromSeconds(ts - interval) : PreciseTime{};
      int left = trace.m_timeAxis->TimeToX(before) + o.x - half;
      const int right = trace.m_timeAxis->TimeToX(vt::TimeFromSeconds(ts)) + o.x + half;
      if (right == left) --left;
      y1 = std::clamp(y1 + o.y, -6553, 6553), y2 = std::clamp(y2 + o.y, -6553, 6553);
      dc->FillSolidRect(vt::Rect{left, std::min(y1, y2) - half, right, std::max(y1, y2) + half + 1},
                        trace.m_colour);
    }
  } else {
    ASSERT_EQ(b.m_fillMode, NgFillMode::kColumns);
    vt::Rect a;
    trace.m_timeAxis->GetAbsoluteRect(&a);
    const int half = (penWidth + 1) / 2;
    for (int64_t i = 0; i <= std::min<int64_t>(a.Width(), b.StoredCount() - 1); ++i) {
      int y1 = 0, y2 = 0, skip = 0;
      yAxis->ValuePairToPixels(b.m_min[i], NgFirstState(b.m_status[i]), b.m_max[i],
                               NgSecondState(b.m_status[i]), &y1, &y2, &skip);
      if (skip) continue;
      y1 = std::clamp(y1 + o.y, -6553, 6553), y2 = std::clamp(y2 + o.y, -6553, 6553);
      const int x = a.left + int(i);
      dc->FillSolidRect(vt::Rect{x - half, std::min(y1, y2) - half, x, std::max(y1, y2) + half + 1},
                        trace.m_colour);
    }
  }
  dc->SelectPen(old);
}

// A white surface of the test context's size at a device pixel ratio, clipped to the plot.
struct Surface {
  Surface(double ratio, const vt::Rect& clip) : bitmap(vt::CreateBitmapAtRatio(400, 200, 24, ratio)) {
    dc.SelectBitmap(bitmap.get());
    dc.FillSolidRect(vt::Rect{0, 0, 400, 200}, vt::Rgb(255, 255, 255));
    dc.SelectClipRect(&clip);
  }
  std::unique_ptr<vt::Bitmap> bitmap;
  vt::MemoryDc dc;
};

// The count of device pixels that differ between two surfaces of the same size, and the first.
int DifferentPixels(const vt::Bitmap& a, const vt::Bitmap& b, vt::Point* first) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y) && n++ == 0) *first = {x, y};
  return n;
}

}  // namespace

// The trace, its samples' columns found without the axis where they lie clear of a column edge
// and its off-scale columns given as runs, puts the same pixels as the plainest drawing: samples
// on column edges, gaps, a lone sample, every sample in one column, values past either edge of
// the scale and far beyond it, the plot's clip cutting lines and bars, thin and wide pens, and
// scaled surfaces; min/max pairs as columns, and as bars between their times (their edges found
// the same way).
TEST_F(TraceTest, TracesDrawTheSamePixelsAsThePlainestDrawing) {
  struct Case {
    const char* what;
    int kind;
    double from, to;  // the shown range, seconds from the data start (plot width 300)
    int axisWidth;    // the time axis's width when drawn (300 unless the plot changed since)
    double interval = 1.0;
    NgFillMode mode = NgFillMode::kSamples;  // what the buffer's fill comes to
  } cases[] = {
      {"four samples a column", DATA_SINGLE, 0, 1196, 300},
      {"two samples a column, fractional start", DATA_SINGLE, 3.3, 601.7, 300},
      {"fewer samples than columns", DATA_SINGLE, 17, 137, 300},
      {"every sample in one column", DATA_SINGLE, 0, 1196, 1},
      {"samples over two columns", DATA_SINGLE, 0, 1196, 2},
      // Column edges that fall on samples, where rounding decides the column.
      {"on the edges, two a column", DATA_SINGLE, 0.3, 60.3, 300, 0.1},
      {"on the edges, three a column", DATA_SINGLE, 0.3, 90.3, 300, 0.1},
      {"on the edges, four a column", DATA_SINGLE, 0.03, 30.03, 300, 0.03},
      {"on the edges, hundredths", DATA_SINGLE, 0.01, 9.01, 300, 0.01},
      {"columns", DATA_PAIRS, 0, 5000, 300, 1.0, NgFillMode::kColumns},
      // Pairs drawn as bars from the time before each to its own, their edges on columns.
      {"pairs, fewer than columns", DATA_PAIRS, 17, 137, 300, 1.0, NgFillMode::kPairs},
      {"pairs, fractional start", DATA_PAIRS, 3.3, 203.7, 300, 1.0, NgFillMode::kPairs},
      {"pairs on the edges, hundredths", DATA_PAIRS, 0.01, 2.01, 300, 0.01, NgFillMode::kPairs},
      {"pairs on the edges, tenths", DATA_PAIRS, 0.3, 20.3, 300, 0.1, NgFillMode::kPairs},
  };
  const vt::Rect plotRect{10, 20, 310, 121};
  const vt::Rect clips[] = {plotRect, vt::Rect{60, 45, 250, 90}};
  for (const Case& c : cases)
    for (int penWidth : {1, 3})
      for (double ratio : {1.0, 1.5, 2.0})
        for (const vt::Rect& clip : clips) {
          channel.kind = c.kind;
          channel.interval = c.interval;
          // A steep sawtooth with runs held flat, so that a column's first, last, least and
          // greatest samples all differ and whole runs share a value.
          channel.Fill(6000, [](int64_t i) { return i % 700 < 500 ? double((i * 37) % 97) : 40.0; });
          if (c.kind == DATA_PAIRS)
            for (int64_t i = 0; i < channel.Size(); ++i) channel.maxs[i] = channel.mins[i] + double(i % 7);
          channel.statuses[40] = channel.statuses[41] = 0x8000;       // a gap
          channel.statuses[43] = 0x8000;                              // sample 42 alone between gaps
          for (int64_t i = 100; i < 160; ++i) channel.mins[i] = 1e9;  // far above: held
          for (int64_t i = 200; i < 260; ++i) channel.mins[i] = -1e9;
          for (int64_t i = 300; i < 360; ++i) channel.mins[i] = 130 + double(i % 3);  // just above
          for (int64_t i = 400; i < 460; ++i) channel.mins[i] = -30 - double(i % 3);  // just below
          if (c.kind == DATA_PAIRS)
            for (int64_t i = 100; i < 460; ++i) channel.maxs[i] = channel.mins[i];
          trace->m_buffer->m_keyStart = PreciseTime{};
          axis->SetBounds(10, 126, 300, 8);
          Show(c.from, c.to);
          ASSERT_EQ(trace->m_buffer->m_fillMode, c.mode) << c.what;
          axis->SetBounds(10, 126, c.axisWidth, 8);
          trace->SetPenWidth(penWidth);
          Surface drawn(ratio, clip), plain(ratio, clip);
          trace->Draw(&drawn.dc);
          vt::Point origin;
          plot->GetOrigin(&origin);
          DrawPlainly(&plain.dc, *trace, yAxis.get(), penWidth, origin);
          vt::Point at;
          EXPECT_EQ(DifferentPixels(*drawn.bitmap, *plain.bitmap, &at), 0)
              << c.what << ", pen " << penWidth << ", ratio " << ratio << ", clip left " << clip.left
              << ": first at " << at.x << "," << at.y;
        }
}
