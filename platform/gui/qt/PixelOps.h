// Pixel access shared by the device contexts' own loops, for 32-bit and 1-bit surfaces.
//
// A 1-bit surface stores white as 1 and black as 0; a colour written to it becomes white when
// it is light (grey level 128 or above) and black otherwise.
#pragma once
#include <QBrush>
#include <QImage>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gui/Brush.h"
#include "platform/gui/Geometry.h"
#include "platform/gui/Pen.h"

namespace vt {

inline bool IsMonoImage(const QImage& image) { return image.format() == QImage::Format_Mono; }

// A surface drawn at a device pixel ratio (a window on a scaled screen) holds ratio x ratio
// device pixels for every pixel its drawing code names; 1 for every other surface.
inline double RatioOf(const QImage& image) { return image.devicePixelRatio(); }
inline int32_t ToDevice(int32_t v, double ratio) {
  return ratio == 1.0 ? v : int32_t(std::lround(v * ratio));
}
// The device pixels of a rectangle of named pixels; neighbouring rectangles share their edges.
inline Rect ToDevice(const Rect& r, double ratio) {
  return Rect{ToDevice(r.left, ratio), ToDevice(r.top, ratio), ToDevice(r.right, ratio),
              ToDevice(r.bottom, ratio)};
}
// The size in named pixels.
inline int32_t LogicalWidth(const QImage& image) {
  return RatioOf(image) == 1.0 ? image.width() : int32_t(std::lround(image.width() / RatioOf(image)));
}
inline int32_t LogicalHeight(const QImage& image) {
  return RatioOf(image) == 1.0 ? image.height() : int32_t(std::lround(image.height() / RatioOf(image)));
}

inline uint32_t GetImagePixel(const QImage& image, int32_t x, int32_t y) {
  if (IsMonoImage(image)) return image.pixelIndex(x, y) ? 0xFFFFFFFFu : 0xFF000000u;
  return reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x] | 0xFF000000u;
}

inline void PutImagePixel(QImage& image, int32_t x, int32_t y, uint32_t pixel) {
  if (IsMonoImage(image)) {
    image.setPixel(x, y, qGray(pixel) >= 128 ? 1 : 0);
  } else {
    reinterpret_cast<uint32_t*>(image.scanLine(y))[x] = pixel | 0xFF000000u;
  }
}

// The pixels r of a 32-bit image whose bytes start at bits, stride bytes a row; r must lie inside
// the image. A trend's columns are one pixel wide, so those go down the column with no fill call
// per row.
inline void FillImageBitsRect(uchar* bits, qsizetype stride, const Rect& r, uint32_t pixel) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  uchar* line = bits + r.top * stride;
  const uint32_t value = pixel | 0xFF000000u;
  if (r.right - r.left == 1) {
    for (int32_t y = r.top; y < r.bottom; ++y, line += stride)
      reinterpret_cast<uint32_t*>(line)[r.left] = value;
    return;
  }
  for (int32_t y = r.top; y < r.bottom; ++y, line += stride)
    std::fill_n(reinterpret_cast<uint32_t*>(line) + r.left, r.right - r.left, value);
}

// r must lie inside the image.
inline void FillImageRect(QImage& image, const Rect& r, uint32_t pixel) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  if (IsMonoImage(image)) {
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) PutImagePixel(image, x, y, pixel);
    return;
  }
  // The pixels are reached from one look at the image's bytes: each row's own look would ask
  // again whether the image is shared, row by row of every bar of a trend.
  FillImageBitsRect(image.bits(), image.bytesPerLine(), r, pixel);
}

// The halftone of set and clear (HalftoneBitSet's pattern) over the named pixels r, each named
// pixel filling its device pixels; r must lie inside the image. The two rows of the pattern are
// made once and copied into every device row: a band of halftone lines is many thousand pixels.
inline void FillImageHalftone(QImage& image, const Rect& r, double ratio, uint32_t set, uint32_t clear) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  if (IsMonoImage(image)) {
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x)
        FillImageRect(image, ToDevice(Rect{x, y, x + 1, y + 1}, ratio), HalftoneBitSet(x, y) ? set : clear);
    return;
  }
  const int32_t left = ToDevice(r.left, ratio), width = ToDevice(r.right, ratio) - left;
  if (width <= 0) return;
  // pattern[p] is a device row of a named row y with (y & 1) == p. The rows' memory is kept for
  // the next fill: a window's alarm strips are filled so at every paint, and a fresh pair each
  // time took fresh memory each time.
  thread_local std::vector<uint32_t> pattern[2];
  for (int32_t p = 0; p < 2; ++p) {
    pattern[p].clear();
    pattern[p].reserve(size_t(width));
    for (int32_t x = r.left; x < r.right; ++x)
      pattern[p].insert(pattern[p].end(), size_t(ToDevice(x + 1, ratio) - ToDevice(x, ratio)),
                        (HalftoneBitSet(x, p) ? set : clear) | 0xFF000000u);
  }
  const qsizetype stride = image.bytesPerLine();
  uchar* bits = image.bits();
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const std::vector<uint32_t>& row = pattern[y & 1];
    for (int32_t d = ToDevice(y, ratio), bottom = ToDevice(y + 1, ratio); d < bottom; ++d)
      std::memcpy(reinterpret_cast<uint32_t*>(bits + d * stride) + left, row.data(), row.size() * 4);
  }
}

QPen ToQPen(const Pen& pen);
QBrush ToQBrush(const Brush& brush, ColorRef textColor, ColorRef bkColor);

}  // namespace vt
