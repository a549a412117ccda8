// LeastTraceDraw: the least drawing a graph window's traces cost, as a yardstick for the
// benchmarks that time a window's paint. Each trace's entries (min/max pairs, or single values)
// are spread evenly over the columns of an image of the plot's size, and each entry fills one
// run of pixels in its column from its least to its greatest value, mapped by the trace's scale.
// No lines between columns, no clip, no pen, no text: a window that draws the same traces cannot
// do with less, so a paint step is compared with its data's refill plus this.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vt::bench {

// One trace: count entries of min and max (the same array for single values), and the values
// at the plot's bottom (low) and top (high).
struct LeastTrace {
  const double* min = nullptr;
  const double* max = nullptr;
  int64_t count = 0;
  double low = 0;
  double high = 1;
  uint32_t colour = 0;
};

// An image of 32-bit pixels, row by row, that the traces are drawn into.
class LeastTraceImage {
 public:
  LeastTraceImage(int width, int height);

  void Clear(uint32_t colour);
  // Entry i lands in column i * width / count; a value outside low .. high is held to the edge,
  // and an entry without a value (NaN) draws nothing. Single values (min and max the same array)
  // are a polyline's points: each column's run joins the previous value's row to its own, as the
  // window's line between two samples does; a missing value breaks the line.
  void Draw(const LeastTrace& trace);
  uint32_t Pixel(int x, int y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  const uint32_t* Pixels() const { return pixels_.data(); }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};

// Seconds to clear an image of width x height and draw every trace into it, once.
double LeastTraceDraw(int width, int height, const std::vector<LeastTrace>& traces);
// The same into an image made before (as a window's buffer is), which keeps the picture.
double LeastTraceDraw(LeastTraceImage& image, const std::vector<LeastTrace>& traces);

}  // namespace vt::bench
