// Device-context blits (raster operations, monochrome colour mapping, stretching) and the
// focus ring, all by our own pixel loops on pixel surfaces.
#include <QImage>
#include <QPainter>
#include <cstring>

#include "platform/gui/DeviceContext.h"
#include "platform/gui/qt/DcPainter.h"
#include "platform/gui/qt/PixelOps.h"
#include "platform/gui/qt/Raster.h"

namespace vt {

namespace {

uint32_t ApplyRop(RasterOp rop, uint32_t dest, uint32_t src) {
  switch (rop) {
    case RasterOp::SrcCopy:
      return src;
    case RasterOp::SrcPaint:
      return dest | src;
    case RasterOp::SrcAnd:
      return dest & src;
    case RasterOp::SrcInvert:
      return dest ^ src;
  }
  return src;
}

// Printers cannot be read back, so a raster operation other than a copy draws the source's
// pixels that change something: black ones for AND, the non-black ones for XOR and OR. That
// is exact for masks and images that are black outside their mask.
QImage PrinterStandIn(const QImage& mapped, RasterOp rop) {
  if (rop == RasterOp::SrcCopy) return mapped;
  QImage out = mapped.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const uint32_t rgb = row[x] & 0xFFFFFFu;
      const bool keep = rop == RasterOp::SrcAnd ? rgb != 0xFFFFFFu : rgb != 0;
      if (!keep) row[x] = 0;
    }
  }
  return out;
}

// The pixels of from (device pixels of image) as a plain image of width x height, each pixel
// taken from the nearest source pixel, in the source's format (a mask stays a mask, so that
// its bits keep their meaning in the raster operations). Only the pixels of window (within the
// width x height) are made, as the image of the window's size: the mapping is the whole one's.
QImage ResampleNearest(const QImage& image, const Rect& from, int32_t width, int32_t height,
                       const Rect& window) {
  const Rect inside = IntersectRects(from, Rect{0, 0, image.width(), image.height()});
  const Rect out = IntersectRects(window, Rect{0, 0, width, height});
  if (inside.IsEmpty() || out.IsEmpty()) return QImage();
  if (inside.Width() == width && inside.Height() == height) {
    QImage part = image.copy(inside.left + out.left, inside.top + out.top, out.Width(), out.Height());
    part.setDevicePixelRatio(1.0);
    return part;
  }
  QImage made(out.Width(), out.Height(), image.format());
  if (made.isNull()) return made;
  const bool mono = IsMonoImage(image);
  if (mono) made.setColorTable(image.colorTable());
  for (int32_t y = out.top; y < out.bottom; ++y) {
    const int32_t py =
        inside.top + std::min(inside.Height() - 1, int32_t(int64_t(y) * inside.Height() / height));
    for (int32_t x = out.left; x < out.right; ++x) {
      const int32_t px =
          inside.left + std::min(inside.Width() - 1, int32_t(int64_t(x) * inside.Width() / width));
      if (mono)
        made.setPixel(x - out.left, y - out.top, image.pixelIndex(px, py));
      else
        reinterpret_cast<uint32_t*>(made.scanLine(y - out.top))[x - out.left] =
            reinterpret_cast<const uint32_t*>(image.constScanLine(py))[px];
    }
  }
  return made;
}

QImage ResampleNearest(const QImage& image, const Rect& from, int32_t width, int32_t height) {
  return ResampleNearest(image, from, width, height, Rect{0, 0, width, height});
}

}  // namespace

bool DeviceContext::BlitImpl(int32_t x, int32_t y, int32_t w, int32_t h, const Raster& srcImage,
                             ColorRef srcBk, int32_t sx, int32_t sy, RasterOp rop) {
  if (srcImage.isNull()) return false;
  QImage* dest = Surface();
  if ((!dest || dest->isNull()) && !PersistentPainter()) return false;
  if (w <= 0 || h <= 0) return true;

  // Destination pixels that have a source pixel and may be drawn; whole is the same without the
  // paint area.
  const Rect source = OffsetRect(Rect{0, 0, LogicalWidth(srcImage), LogicalHeight(srcImage)}, x - sx, y - sy);
  const Rect whole = IntersectRects(IntersectRects(Rect{x, y, x + w, y + h}, UnconfinedArea()), source);
  const Rect area = area_ ? IntersectRects(whole, *area_) : whole;
  if (area.IsEmpty()) return true;
  int32_t dx = sx - x, dy = sy - y;  // source = destination + (dx, dy), in the loops' pixels

  const bool srcMono = IsMonoImage(srcImage);
  const uint32_t text = ToPixel(textColor_), back = ToPixel(bkColor_), srcBack = ToPixel(srcBk) & 0xFFFFFFu;

  // At a pixel ratio the loops run over the destination's device pixels, from the source part
  // resampled to them (nothing to resample between two surfaces of one ratio). The mapping is
  // the one of the whole blit, paint area or not: a part resampled on its own would take its
  // source pixels from its own edges, and a part of a window painted apart would differ there
  // from the window painted whole.
  const double destRatio = dest && !dest->isNull() ? RatioOf(*dest) : 1.0;
  Rect pixels = area;
  QImage part;
  const QImage* src = &srcImage;
  if (destRatio != 1.0 || RatioOf(srcImage) != 1.0) {
    const Rect from = ToDevice(OffsetRect(whole, dx, dy), RatioOf(srcImage));
    const Rect wholePixels = ToDevice(whole, destRatio);
    pixels = ToDevice(area, destRatio);
    if (RatioOf(srcImage) == destRatio && from.Width() == wholePixels.Width() &&
        from.Height() == wholePixels.Height() && from.left >= 0 && from.top >= 0 &&
        from.right <= srcImage.width() && from.bottom <= srcImage.height()) {
      // The source's device pixels one for one, read where they lie: a window's back bitmap
      // copied out first would be a picture of the window's size made at each of its paints.
      dx = from.left - wholePixels.left;
      dy = from.top - wholePixels.top;
    } else {
      part = ResampleNearest(srcImage, from, wholePixels.Width(), wholePixels.Height(),
                             OffsetRect(pixels, -wholePixels.left, -wholePixels.top));
      if (part.isNull()) return false;
      src = &part;
      dx = -pixels.left;
      dy = -pixels.top;
    }
  }

  if (!dest || dest->isNull()) {
    QImage mapped(area.Width(), area.Height(), QImage::Format_RGB32);
    for (int32_t row = 0; row < area.Height(); ++row)
      for (int32_t col = 0; col < area.Width(); ++col) {
        const uint32_t s = GetImagePixel(*src, area.left + col + dx, area.top + row + dy);
        mapped.setPixel(col, row, srcMono ? ((s & 0xFFFFFFu) ? back : text) : s);
      }
    DcPainter p(*this);
    p->drawImage(QPoint(area.left, area.top), PrinterStandIn(mapped, rop));
    Touched(area);
    return true;
  }

  // A blit within one surface reads from a copy, so overlapping moves come out right.
  QImage copy;
  if (src->constBits() == dest->constBits()) {
    copy = src->copy();
    src = &copy;
  }

  const bool destMono = IsMonoImage(*dest);
  if (!srcMono && !destMono && rop == RasterOp::SrcCopy) {
    for (int32_t row = pixels.top; row < pixels.bottom; ++row) {
      const uint32_t* in = reinterpret_cast<const uint32_t*>(src->constScanLine(row + dy)) + pixels.left + dx;
      uint32_t* out = reinterpret_cast<uint32_t*>(dest->scanLine(row)) + pixels.left;
      std::memcpy(out, in, std::size_t(pixels.Width()) * 4);
    }
    Touched(area);
    Overwritten(area);
    return true;
  }

  for (int32_t row = pixels.top; row < pixels.bottom; ++row) {
    for (int32_t col = pixels.left; col < pixels.right; ++col) {
      const uint32_t s = GetImagePixel(*src, col + dx, row + dy) & 0xFFFFFFu;
      if (destMono) {
        // Colour to one bit: the source's background colour becomes white, all else black.
        const uint32_t bit = srcMono ? (s ? 1u : 0u) : (s == srcBack ? 1u : 0u);
        const uint32_t d = dest->pixelIndex(col, row) ? 1u : 0u;
        dest->setPixel(col, row, ApplyRop(rop, d, bit) & 1u);
      } else {
        // One bit to colour: 0 bits take the text colour, 1 bits the background colour.
        const uint32_t mapped = srcMono ? ((s ? back : text) & 0xFFFFFFu) : s;
        uint32_t* out = reinterpret_cast<uint32_t*>(dest->scanLine(row)) + col;
        *out = ApplyRop(rop, *out & 0xFFFFFFu, mapped) | 0xFF000000u;
      }
    }
  }
  Touched(area);
  return true;
}

bool DeviceContext::BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DeviceContext& src, int32_t sx,
                           int32_t sy, RasterOp rop) {
  const QImage* s = src.Surface();
  if (!s) return false;
  return BlitImpl(x, y, w, h, *s, src.BkColor(), sx, sy, rop);
}

bool DeviceContext::BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const Bitmap& src, int32_t sx,
                           int32_t sy, RasterOp rop) {
  return BlitImpl(x, y, w, h, src.Image(), Rgb(255, 255, 255), sx, sy, rop);
}

bool DeviceContext::StretchImpl(int32_t x, int32_t y, int32_t w, int32_t h, const Raster& src, ColorRef srcBk,
                                int32_t sx, int32_t sy, int32_t sw, int32_t sh, RasterOp rop) {
  if (w == sw && h == sh) return BlitImpl(x, y, w, h, src, srcBk, sx, sy, rop);
  if (src.isNull()) return false;
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return true;
  // Nothing of it may be drawn (a skin beside the part of a window painted apart): not scaled.
  if (Surface() && IntersectRects(Rect{x, y, x + w, y + h}, DrawableArea()).IsEmpty()) return true;
  const QImage* dest = Surface();
  const bool destMono = dest && IsMonoImage(*dest);

  // Map the source part into the destination's colours first, then scale it.
  QImage part = RatioOf(src) == 1.0
                    ? src.copy(sx, sy, sw, sh)
                    : ResampleNearest(src, ToDevice(Rect{sx, sy, sx + sw, sy + sh}, RatioOf(src)), sw, sh);
  QImage mapped(sw, sh, QImage::Format_RGB32);
  if (part.isNull() || mapped.isNull()) return false;  // no memory for a source part that large
  const bool srcMono = IsMonoImage(part);
  const uint32_t text = ToPixel(textColor_), back = ToPixel(bkColor_);
  // Whether every pixel written is the first one, as stored (RGB32 keeps the alpha byte full).
  bool oneColour = true;
  uint32_t first = 0;
  for (int32_t row = 0; row < sh; ++row)
    for (int32_t col = 0; col < sw; ++col) {
      const uint32_t s = GetImagePixel(part, col, row);
      uint32_t m = s;
      if (srcMono && !destMono) m = (s & 0xFFFFFFu) ? back : text;
      mapped.setPixel(col, row, m);
      const uint32_t stored = m | 0xFF000000u;
      if (row == 0 && col == 0)
        first = stored;
      else if (stored != first)
        oneColour = false;
    }
  const ColorRef mappedBk = srcMono ? Rgb(255, 255, 255) : srcBk;
  const Qt::TransformationMode mode =
      stretchMode_ == StretchMode::Halftone ? Qt::SmoothTransformation : Qt::FastTransformation;
  // A part of one colour, enlarged, stays that one colour in either mode: a skin's plain face is
  // stretched over a whole page at every paint, which smooth scaling makes costly.
  if (w >= sw && h >= sh && oneColour) {
    if (rop == RasterOp::SrcCopy && dest && !dest->isNull() && !destMono) {
      // Copied as it is onto colour pixels: a fill of the destination, without a page-sized
      // image made, filled and copied first (a new window's first paint paid for its pages).
      const Rect area = IntersectRects(Rect{x, y, x + w, y + h}, DrawableArea());
      if (!area.IsEmpty()) {
        FillImageRect(*Surface(), ToDevice(area, RatioOf(*dest)), first);
        Touched(area);
      }
      return true;
    }
    QImage plain(w, h, QImage::Format_RGB32);
    if (plain.isNull()) return false;
    plain.fill(mapped.pixel(0, 0));
    return BlitImpl(x, y, w, h, plain, mappedBk, 0, 0, rop);
  }
  const QImage scaled = mapped.scaled(w, h, Qt::IgnoreAspectRatio, mode);
  if (scaled.isNull()) return false;
  return BlitImpl(x, y, w, h, scaled, mappedBk, 0, 0, rop);
}

bool DeviceContext::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DeviceContext& src,
                               int32_t sx, int32_t sy, int32_t sw, int32_t sh, RasterOp rop) {
  const QImage* s = src.Surface();
  if (!s) return false;
  return StretchImpl(x, y, w, h, *s, src.BkColor(), sx, sy, sw, sh, rop);
}

bool DeviceContext::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const Bitmap& src, int32_t sx,
                               int32_t sy, int32_t sw, int32_t sh, RasterOp rop) {
  return StretchImpl(x, y, w, h, src.Image(), Rgb(255, 255, 255), sx, sy, sw, sh, rop);
}

void DeviceContext::DrawFocusRect(const Rect& r) {
  if (r.IsEmpty()) return;
  const Rect area = DrawableArea();
  QImage* s = Surface();
  if (!s || s->isNull()) {
    DcPainter p(*this);
    if (!p) return;
    QPen pen(Qt::black);
    pen.setWidth(0);
    pen.setDashPattern({1, 1});
    p->setPen(pen);
    p->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    Touched(IntersectRects(r, area));
    return;
  }
  const double ratio = RatioOf(*s);
  auto invert = [&](int32_t x, int32_t y) {
    if (((x + y) & 1) != 0 || !area.Contains(Point{x, y})) return;
    const Rect d = ToDevice(Rect{x, y, x + 1, y + 1}, ratio);
    for (int32_t py = d.top; py < d.bottom; ++py)
      for (int32_t px = d.left; px < d.right; ++px)
        PutImagePixel(*s, px, py, GetImagePixel(*s, px, py) ^ 0x00FFFFFFu);
  };
  for (int32_t x = r.left; x < r.right; ++x) {
    invert(x, r.top);
    if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
  }
  for (int32_t y = r.top + 1; y < r.bottom - 1; ++y) {
    invert(r.left, y);
    if (r.right - 1 > r.left) invert(r.right - 1, y);
  }
  Touched(IntersectRects(r, area));
}

}  // namespace vt
