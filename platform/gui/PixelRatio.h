// Drawing at a screen's device pixel ratio: on a scaled screen (1.25, 1.5, 2) a window's pixels
// are drawn with ratio x ratio device pixels each, so that text and lines come out at the
// screen's real resolution instead of being drawn small and enlarged. Drawing code keeps naming
// the window's pixels; only the surfaces know the ratio.
#pragma once
#include <cstdint>
#include <memory>

namespace vt {

class Bitmap;
class DeviceContext;

// Device pixels per pixel of the context's surface; 1 for a surface without a ratio or none.
double PixelRatioOf(const DeviceContext& dc);
// A bitmap of width x height pixels, each ratio x ratio device pixels (a window's back buffer);
// a ratio of 1 (or none) gives the plain bitmap of Bitmap::Create. Null as Bitmap::Create.
std::unique_ptr<Bitmap> CreateBitmapAtRatio(int32_t width, int32_t height, int bitsPerPixel, double ratio);

}  // namespace vt
