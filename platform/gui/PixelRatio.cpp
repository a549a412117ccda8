// Surfaces at a device pixel ratio (see PixelRatio.h).
#include "platform/gui/PixelRatio.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <optional>

#include "platform/gui/Bitmap.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/qt/PixelOps.h"
#include "platform/gui/qt/Raster.h"

namespace vt {

double PixelRatioOf(const DeviceContext& dc) {
  const Raster* s = dc.Surface();
  return s && !s->isNull() ? RatioOf(*s) : 1.0;
}

double ScreenPixelRatio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double ratio = screen ? screen->devicePixelRatio() : 1.0;
  return ratio > 0.0 ? ratio : 1.0;
}

std::unique_ptr<Bitmap> CreateBitmapAtRatio(int32_t width, int32_t height, int bitsPerPixel, double ratio,
                                            bool unpainted) {
  auto create = unpainted ? &Bitmap::CreateUnpainted : &Bitmap::Create;
  if (!(ratio > 0.0) || ratio == 1.0) return create(width, height, bitsPerPixel);
  if (width <= 0 || height <= 0) return nullptr;
  std::unique_ptr<Bitmap> b = create(ToDevice(width, ratio), ToDevice(height, ratio), bitsPerPixel);
  if (b) b->Image().setDevicePixelRatio(ratio);
  return b;
}

bool BlendThroughMask(DeviceContext* dc, const Bitmap& image, const Bitmap& mask, int32_t srcX, int32_t srcY,
                      const Rect& dest, BlendFunction blend) {
  const double ratio = std::max(1.0, PixelRatioOf(*dc));
  if (dest.IsEmpty()) return false;
  // Nothing of it may be drawn (a skin beside the part of a window painted apart): not blended.
  if (const std::optional<Rect> clip = dc->EffectiveClip(); clip && IntersectRects(dest, *clip).IsEmpty())
    return true;
  std::unique_ptr<Bitmap> area = CreateBitmapAtRatio(dest.Width(), dest.Height(), 24, ratio);
  if (!area) return false;
  MemoryDc areaDc;
  areaDc.SelectBitmap(area.get());
  if (!areaDc.BitBlt(0, 0, dest.Width(), dest.Height(), *dc, dest.left, dest.top, RasterOp::SrcCopy))
    return false;
  areaDc.SelectBitmap(nullptr);
  QImage& pixels = area->Image();
  const int32_t w = std::min({dest.Width(), image.Width() - srcX, mask.Width() - srcX});
  const int32_t h = std::min({dest.Height(), image.Height() - srcY, mask.Height() - srcY});
  // Skins are blended on every paint: colour images of one pixel a pixel are read a row at a
  // time, not through a bounds and ratio check for every pixel.
  const bool byRows = !image.IsMonochrome() && !mask.IsMonochrome() && RatioOf(image.Image()) == 1.0 &&
                      RatioOf(mask.Image()) == 1.0;
  for (int32_t y = std::max(0, -srcY); y < h; ++y) {
    const int32_t rowEnd = std::min(ToDevice(y + 1, ratio), pixels.height());
    const auto* maskRow =
        byRows ? reinterpret_cast<const uint32_t*>(mask.Image().constScanLine(srcY + y)) : nullptr;
    const auto* imageRow =
        byRows ? reinterpret_cast<const uint32_t*>(image.Image().constScanLine(srcY + y)) : nullptr;
    for (int32_t x = std::max(0, -srcX); x < w; ++x) {
      const ColorRef mp = byRows ? FromPixel(maskRow[srcX + x]) : mask.GetPixel(srcX + x, srcY + y);
      const int m = (RedOf(mp) + GreenOf(mp) + BlueOf(mp)) / 3;
      if (m > 248) continue;  // clear: what lies there stays as sharp as it was drawn
      const ColorRef ip = byRows ? FromPixel(imageRow[srcX + x]) : image.GetPixel(srcX + x, srcY + y);
      const int32_t colEnd = std::min(ToDevice(x + 1, ratio), pixels.width());
      for (int32_t row = ToDevice(y, ratio); row < rowEnd; ++row) {
        auto* line = reinterpret_cast<uint32_t*>(pixels.scanLine(row));
        for (int32_t col = ToDevice(x, ratio); col < colEnd; ++col)
          line[col] = ToPixel(blend(FromPixel(line[col]), ip, m)) | 0xFF000000u;
      }
    }
  }
  return dc->BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), *area, 0, 0, RasterOp::SrcCopy);
}

}  // namespace vt
