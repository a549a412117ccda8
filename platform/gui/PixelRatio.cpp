// Surfaces at a device pixel ratio (see PixelRatio.h).
#include "platform/gui/PixelRatio.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/qt/PixelOps.h"
#include "platform/gui/qt/Raster.h"

namespace vt {

double PixelRatioOf(const DeviceContext& dc) {
  const Raster* s = dc.Surface();
  return s && !s->isNull() ? RatioOf(*s) : 1.0;
}

std::unique_ptr<Bitmap> CreateBitmapAtRatio(int32_t width, int32_t height, int bitsPerPixel, double ratio) {
  if (!(ratio > 0.0) || ratio == 1.0) return Bitmap::Create(width, height, bitsPerPixel);
  if (width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<Bitmap> b = Bitmap::Create(ToDevice(width, ratio), ToDevice(height, ratio), bitsPerPixel);
  if (b) b->Image().setDevicePixelRatio(ratio);
  return b;
}

}  // namespace vt
