// The column a sample or a time between samples is drawn in, found mostly without building a
// time, is the column the time axis gives that time: on column edges (where rounding decides),
// just beside them, before the shown range and past it, at ranges that start on no whole second,
// for whole-second and sub-second intervals, far from the epoch, and columns finer than stamps
// compare.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "trend/CGXAxis.h"
#include "trend/SampleColumns.h"
#include "trend/TrendTime.h"

namespace {

TEST(SampleColumnsTest, EachColumnIsTheOneTheAxisGivesTheSameTime) {
  struct Case {
    const char* what;
    PreciseTime start;
    double span;
    int left, width;
    double interval;
  } cases[] = {
      {"whole seconds", {1000000000, 0.0}, 100, 10, 787, 1.0},
      {"hundredths, 200 columns a second", {1000000000, 0.05}, 727.0 / 200, 10, 727, 0.01},
      {"tenths, 20 columns a second", {1000000000, 0.65}, 727.0 / 20, 10, 727, 0.1},
      {"thirds of a tenth", {1000000000, 0.03}, 30, 0, 300, 0.03},
      {"a day across 1097 columns", {1700000000, 0.0}, 86400, 7, 1097, 0.0864},
      {"one column", {1000000000, 0.3}, 1196, 10, 1, 1.0},
      {"near the epoch", {0, 0.25}, 10, 0, 1000, 0.01},
      // Columns of a hundred-thousandth of a second: times within a ten-thousandth of the start
      // compare equal to it, and the axis puts them all in its first column.
      {"columns finer than the stamps compare", {1000000000, 0.25}, 0.01, 5, 1000, 0.00001},
  };
  for (const Case& c : cases) {
    const CGNgTAxis::Columns columns{c.start, c.span, c.left, c.width};
    const PreciseTime first = PreciseTime::AddSeconds(c.start, -3 * c.interval);
    const SampleColumns sample(columns, c.interval, first);
    const double s0 = PreciseTime::ToSeconds(c.start), f = PreciseTime::ToSeconds(first);
    const auto axis = [&](double s) { return columns.X(vt::TimeFromSeconds(s)); };
    const int64_t samples = int64_t(std::ceil(c.span / c.interval)) + 6;
    // The estimates of a run of samples, taken in two runs that meet at an odd sample: each is
    // the axis's column or left to it.
    std::vector<int> estimated(size_t(samples) + 1);
    const int split = int(samples / 3) | 1;
    sample.EstimateOf(0, split, estimated.data());
    sample.EstimateOf(split, int(samples) + 1 - split, estimated.data() + split);
    for (int64_t i = 0; i <= samples; ++i) {
      const double s = f + double(i) * c.interval;
      ASSERT_EQ(sample.Of(i), axis(s)) << c.what << ", sample " << i;
      if (estimated[size_t(i)] != SampleColumns::kNearEdge) {
        ASSERT_EQ(estimated[size_t(i)], axis(s)) << c.what << ", estimate of sample " << i;
      } else {
        ASSERT_EQ(sample.NearEdgeOf(i), axis(s)) << c.what << ", sample " << i << " near an edge";
      }
      // A run's ends lie half a sample and a whole sample before and after it.
      for (double at : {s - c.interval / 2, s + c.interval / 2})
        ASSERT_EQ(sample.OfSeconds(at), axis(at)) << c.what << ", between samples at " << i;
    }
    for (int k = -2; k <= c.width + 2; ++k) {
      const double edge = s0 + double(k) * c.span / c.width;
      for (double at :
           {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 1e300), edge - 1e-7, edge + 1e-7})
        ASSERT_EQ(sample.OfSeconds(at), axis(at)) << c.what << ", column edge " << k;
    }
  }
}

}  // namespace
