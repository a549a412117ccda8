// SampleColumns: the plot column of a buffer's samples and of times between them, as the time axis
// maps them, most of them without building a time. A hundred traces and their alarm bands are
// drawn at every zoom and scroll step, each a few hundred samples or run edges, and the axis's own
// mapping (whole seconds, fraction, a division by the span) costs several times the estimate.
//
// The axis maps a time through its whole seconds and fraction and a division by the span; the
// same column comes from the sample's offset in plain seconds times columns per second, but for
// rounding: that estimate is within a small error of the axis's value, so a sample whose estimate
// lies clear of a column edge by more than the error is in the estimate's column, and only one
// close to an edge (or to the range's start, where times compare to a ten-thousandth of a
// second) is mapped by the axis.
#pragma once
#include <climits>
#include <cmath>
#include <cstdint>

#include "trend/CGNgDataBuff.h"
#include "trend/CGXAxis.h"
#include "trend/TrendTime.h"

class SampleColumns {
 public:
  // The samples of a buffer's last fill.
  SampleColumns(const CGNgTAxis::Columns& columns, const CGNgDataBuff& buffer)
      : SampleColumns(columns, buffer.m_channel ? buffer.m_channel->GetSampleInterval() : 1.0,
                      buffer.m_firstSampleTime) {}
  // Samples every interval seconds from first.
  SampleColumns(const CGNgTAxis::Columns& columns, double interval, const PreciseTime& first)
      : columns_(columns),
        interval_(interval),
        first_(PreciseTime::ToSeconds(first)),
        start_(PreciseTime::ToSeconds(columns.start)) {
    if (columns.span > 0 && columns.width > 0 && std::isfinite(columns.span)) {
      perSecond_ = double(columns.width) / columns.span;
      // The two mappings differ by the rounding of the start's seconds and fraction into one
      // double and of each step (a few units in the last place each): eight times that.
      slack_ = (std::fabs(start_) + 1.0) * 0x1p-50 * perSecond_ + 1e-9;
    }
  }

  // The column of sample i of the buffer.
  int Of(int64_t i) const { return OfSeconds(first_ + double(i) * interval_); }

  // The column of the time s seconds (as vt::TimeFromSeconds takes it): columns.X of that time.
  int OfSeconds(double s) const {
    const int x = EstimateOfSeconds(s);
    return x != kNearEdge ? x : AxisColumnOf(s);
  }

  // What EstimateOf gives for a sample too near a column edge to be placed without the axis.
  static constexpr int kNearEdge = INT_MIN;
  // The columns of samples from .. from + count - 1 into out where the estimate places them, and
  // kNearEdge for those Of must map: a plain loop over a run of samples, without the axis.
  void EstimateOf(int64_t from, int count, int* out) const {
    for (int j = 0; j < count; ++j) out[j] = EstimateOfSeconds(first_ + double(from + j) * interval_);
  }
  // The column of sample i where EstimateOf left kNearEdge: Of without estimating it again.
  int NearEdgeOf(int64_t i) const { return AxisColumnOf(first_ + double(i) * interval_); }

 private:
  int EstimateOfSeconds(double s) const {
    const double span = s - start_;
    if (perSecond_ > 0 && span > 2e-4 && s < 9.0e18) {
      const double x = span * perSecond_;
      const double e = slack_ + x * 0x1p-47;
      if (x + e < 1.0e9) {
        const int64_t below = int64_t(x - e), above = int64_t(x + e);
        if (below == above) return columns_.left + int(below);
      }
    }
    return kNearEdge;
  }
  // columns_.X(vt::TimeFromSeconds(s)), without X's comparisons of stamps where the time's whole
  // seconds lie after the start's: they decide those comparisons alone. Where samples fall on
  // column edges (a tenth of them at some scales) each comes here, and the comparisons' calls cost
  // more than the rest of the sample's drawing.
  int AxisColumnOf(double s) const {
    const PreciseTime t = vt::TimeFromSeconds(s);
    if (t.seconds > columns_.start.seconds && columns_.span > 0)
      return columns_.XAfter(vt::SecondsAfter(columns_.start, t));
    return columns_.X(t);
  }

  CGNgTAxis::Columns columns_;
  double interval_, first_, start_;
  double perSecond_ = 0;  // columns a second; 0 when every sample is mapped by the axis
  double slack_ = 0;
};
