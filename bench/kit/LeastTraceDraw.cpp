// The least drawing of a window's traces: a clear and one column run per entry (see the header).
#include "bench/kit/LeastTraceDraw.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>

#include "bench/kit/BenchKit.h"

namespace vt::bench {

LeastTraceImage::LeastTraceImage(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(size_t(width_) * size_t(height_)) {}

void LeastTraceImage::Clear(uint32_t colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

void LeastTraceImage::Draw(const LeastTrace& trace) {
  if (trace.count <= 0 || width_ <= 0 || height_ <= 0 || !trace.min || !trace.max) return;
  const double range = trace.high - trace.low;
  const double scale = range != 0 ? double(height_ - 1) / range : 0;
  auto row = [&](double v) {
    const double y = range != 0 ? (trace.high - v) * scale : 0.5 * (height_ - 1);
    return int(std::clamp(y, 0.0, double(height_ - 1)));
  };
  const bool single = trace.min == trace.max;
  int previous = -1;  // the row of the previous single value, none after a gap
  for (int64_t i = 0; i < trace.count; ++i) {
    const double lo = trace.min[i], hi = trace.max[i];
    if (std::isnan(lo) || std::isnan(hi)) {
      previous = -1;
      continue;
    }
    const int x = int(i * width_ / trace.count);
    assert(x >= 0 && x < width_);
    int top = row(hi), bottom = row(lo);
    if (single) {
      const int here = top;
      if (previous >= 0) top = std::min(previous, here), bottom = std::max(previous, here);
      previous = here;
    }
    if (top > bottom) std::swap(top, bottom);
    uint32_t* p = &pixels_[size_t(top) * size_t(width_) + size_t(x)];
    for (int y = top; y <= bottom; ++y, p += width_) *p = trace.colour;
  }
}

double LeastTraceDraw(LeastTraceImage& image, const std::vector<LeastTrace>& traces) {
  const auto t = std::chrono::steady_clock::now();
  image.Clear(0x00FFFFFF);
  for (const LeastTrace& trace : traces) image.Draw(trace);
  const double seconds = SecondsSince(t);
  // The image is read, so that the drawing is not left out as unused.
  volatile uint32_t corner = image.Width() > 0 && image.Height() > 0 ? image.Pixel(0, 0) : 0;
  (void)corner;
  return seconds;
}

double LeastTraceDraw(int width, int height, const std::vector<LeastTrace>& traces) {
  LeastTraceImage image(width, height);  // made before the clock starts, as a window's buffer is
  return LeastTraceDraw(image, traces);
}

}  // namespace vt::bench
