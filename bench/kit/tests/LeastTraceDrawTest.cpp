// The least trace drawing of the benchmarks: one run per entry in its column, from the least to
// the greatest value by the trace's scale, held to the image, and nothing for an entry without a
// value.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bench/kit/LeastTraceDraw.h"

TEST(LeastTraceDraw, EachEntryFillsItsColumnFromItsLeastToItsGreatestValue) {
  // An image 4 x 11 over 0 .. 10: value v lands on row 10 - v.
  const std::vector<double> mins = {2, -5, 7, NAN}, maxs = {4, 20, 7, 1};
  struct Case {
    int column;
    int top, bottom;  // the filled rows, inclusive; top > bottom: none
  } cases[] = {
      {0, 6, 8},   // 2 .. 4
      {1, 0, 10},  // held to the image at both ends
      {2, 3, 3},   // a single value: one pixel
      {3, 1, 0},   // no value: nothing
  };
  vt::bench::LeastTraceImage image(4, 11);
  image.Clear(0);
  image.Draw({mins.data(), maxs.data(), 4, 0, 10, 0xFF});
  for (const Case& c : cases)
    for (int y = 0; y < 11; ++y)
      EXPECT_EQ(image.Pixel(c.column, y), y >= c.top && y <= c.bottom ? 0xFFu : 0u) << c.column << " " << y;

  // More columns than entries: entry i lands in column i * width / count.
  vt::bench::LeastTraceImage wide(8, 11);
  wide.Clear(0);
  wide.Draw({mins.data(), maxs.data(), 2, 0, 10, 0xFF});
  for (int x = 0; x < 8; ++x) EXPECT_EQ(wide.Pixel(x, 7) != 0, x == 0 || x == 4) << x;
  EXPECT_EQ(wide.Pixel(4, 0), 0xFFu);  // entry 1: -5 .. 20, held to both edges
  EXPECT_GE(vt::bench::LeastTraceDraw(8, 11, {{mins.data(), maxs.data(), 2, 0, 10, 0xFF}}), 0);
}

TEST(LeastTraceDraw, SingleValuesAreJoinedColumnByColumnAndAGapBreaksTheLine) {
  // Single values (min and max the same array) over 0 .. 10 in an image 5 x 11: each column runs
  // from the previous value's row to its own; after a missing value the line starts again.
  const std::vector<double> values = {2, 6, 5, NAN, 8};
  struct Case {
    int column;
    int top, bottom;  // the filled rows, inclusive; top > bottom: none
  } cases[] = {
      {0, 8, 8},  // the first point alone
      {1, 4, 8},  // joined up from 2 to 6
      {2, 4, 5},  // joined down from 6 to 5
      {3, 1, 0},  // no value: nothing
      {4, 2, 2},  // after the gap: its point alone
  };
  vt::bench::LeastTraceImage image(5, 11);
  image.Clear(0);
  image.Draw({values.data(), values.data(), 5, 0, 10, 0xFF});
  for (const Case& c : cases)
    for (int y = 0; y < 11; ++y)
      EXPECT_EQ(image.Pixel(c.column, y), y >= c.top && y <= c.bottom ? 0xFFu : 0u) << c.column << " " << y;
}
