// Bitmaps over QImage: Format_Mono for masks (colour table black, white), Format_RGB32 otherwise.
#include "platform/gui/Bitmap.h"

#include <atomic>
#include <cassert>

#include "platform/gui/qt/PixelOps.h"
#include "platform/gui/qt/Raster.h"

namespace vt {

namespace {

// Allocation failure gives back the null image untouched, so callers only test isNull. Index 0 is
// black and index 1 is white, and fill(0) clears every bit, so a new mask starts all black.
QImage NewMonoImage(int32_t width, int32_t height) {
  QImage image(width, height, QImage::Format_Mono);
  if (image.isNull()) return image;
  image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  image.fill(0);
  return image;
}

// The counter is pre-incremented from 0, so the first serial is 1. Being atomic, bitmaps made on
// different threads still get distinct serials.
uint64_t NextSerial() {
  static std::atomic<uint64_t> serial{0};
  return ++serial;
}

}  // namespace

Bitmap::Bitmap(std::unique_ptr<Raster> image, int bitsPerPixel)
    : image_(std::move(image)), bitsPerPixel_(bitsPerPixel), serial_(NextSerial()) {
  assert(image_);
}

// A copy gets a serial of its own and a write count of 0, so whatever was cached for the source is
// not taken for the copy.
Bitmap::Bitmap(const Bitmap& other)
    : image_(std::make_unique<Raster>(*other.image_)),
      bitsPerPixel_(other.bitsPerPixel_),
      serial_(NextSerial()) {}

// Assignment keeps this bitmap's serial but raises its write count, because the pixels changed
// while the serial stayed the same.
Bitmap& Bitmap::operator=(const Bitmap& other) {
  *image_ = *other.image_;
  bitsPerPixel_ = other.bitsPerPixel_;
  ++writes_;
  return *this;
}

Bitmap::~Bitmap() = default;

int32_t Bitmap::Width() const { return LogicalWidth(*image_); }
int32_t Bitmap::Height() const { return LogicalHeight(*image_); }

std::unique_ptr<Bitmap> Bitmap::Create(int32_t width, int32_t height, int bitsPerPixel) {
  std::unique_ptr<Bitmap> b = CreateUnpainted(width, height, bitsPerPixel);
  // Masks are already black from NewMonoImage. Colour bitmaps are filled with opaque black words.
  if (b && bitsPerPixel != 1) b->image_->fill(0xFF000000u);
  return b;
}

std::unique_ptr<Bitmap> Bitmap::CreateUnpainted(int32_t width, int32_t height, int bitsPerPixel) {
  if (width <= 0 || height <= 0) return nullptr;
  QImage image;
  if (bitsPerPixel == 1) {
    image = NewMonoImage(width, height);
  } else if (bitsPerPixel == 24 || bitsPerPixel == 32) {
    image = QImage(width, height, QImage::Format_RGB32);
#ifndef NDEBUG
    // Only assertion builds pay for this fill. Release builds leave the pixels as allocated.
    if (!image.isNull()) image.fill(ToPixel(kUnpainted));
#endif
  } else {
    return nullptr;
  }
  if (image.isNull()) return nullptr;
  return std::unique_ptr<Bitmap>(new Bitmap(std::make_unique<Raster>(std::move(image)), bitsPerPixel));
}

std::unique_ptr<Bitmap> Bitmap::FromImage(const Raster& source, int bitsPerPixel) {
  if (source.isNull()) return nullptr;
  if (bitsPerPixel == 1) {
    QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    QImage mono = NewMonoImage(rgb.width(), rgb.height());
    if (mono.isNull()) return nullptr;
    // A pixel becomes white only when all of its low 24 bits are set, whatever its alpha. For
    // example, 0xFFFFFFFE becomes black.
    for (int y = 0; y < rgb.height(); ++y) {
      const uint32_t* in = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
      for (int x = 0; x < rgb.width(); ++x)
        if ((in[x] & 0xFFFFFFu) == 0xFFFFFFu) mono.setPixel(x, y, 1);
    }
    return std::unique_ptr<Bitmap>(new Bitmap(std::make_unique<Raster>(std::move(mono)), 1));
  }
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
  QImage rgb = source.convertToFormat(QImage::Format_RGB32);
  if (rgb.isNull()) return nullptr;
  return std::unique_ptr<Bitmap>(new Bitmap(std::make_unique<Raster>(std::move(rgb)), bitsPerPixel));
}

ColorRef Bitmap::GetPixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return kNoColor;
  // Logical coordinates are scaled by the raster's ratio to device pixels. The clamp keeps
  // rounding at the right and bottom edges inside the image.
  x = std::min(ToDevice(x, RatioOf(*image_)), image_->width() - 1);
  y = std::min(ToDevice(y, RatioOf(*image_)), image_->height() - 1);
  if (IsMonochrome()) return image_->pixelIndex(x, y) ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
  return FromPixel(reinterpret_cast<const uint32_t*>(image_->constScanLine(y))[x]);
}

void Bitmap::SetPixel(int32_t x, int32_t y, ColorRef color) {
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  ++writes_;
  // At a ratio other than 1, one logical pixel covers a block of device pixels, and the whole
  // block is filled. A mask colour is first reduced to a white or opaque black word.
  if (RatioOf(*image_) != 1.0) {
    const Rect d = ToDevice(Rect{x, y, x + 1, y + 1}, RatioOf(*image_));
    FillImageRect(
        *image_, d,
        IsMonochrome() ? ((color & 0xFFFFFFu) == 0xFFFFFFu ? 0xFFFFFFFFu : 0xFF000000u) : ToPixel(color));
    return;
  }
  if (IsMonochrome()) {
    image_->setPixel(x, y, (color & 0xFFFFFFu) == 0xFFFFFFu ? 1 : 0);
    return;
  }
  // At ratio 1, an RGB32 scanline holds one 32-bit word per pixel, so x indexes it directly.
  reinterpret_cast<uint32_t*>(image_->scanLine(y))[x] = ToPixel(color);
}

std::unique_ptr<Bitmap> Bitmap::Clone() const {
  // The clone keeps the bit depth but gets a new serial and a write count of 0.
  QImage copy = image_->copy();
  if (copy.isNull()) return nullptr;
  assert(copy.format() == image_->format());
  return std::unique_ptr<Bitmap>(new Bitmap(std::make_unique<Raster>(std::move(copy)), bitsPerPixel_));
}

}  // namespace vt
