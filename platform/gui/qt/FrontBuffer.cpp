// Front image made at its size when first used, nested window-context lending and paints.
#include "platform/gui/qt/FrontBuffer.h"
#include "platform/gui/qt/PixelOps.h"
#include "platform/gui/qt/Raster.h"

#include <QPainter>
#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/gui/Bitmap.h"
#include "platform/gui/HostClient.h"

namespace vt {

namespace {

QImage NewImage(int32_t width, int32_t height, double ratio, bool white) {
  QImage image(ToDevice(std::max(1, width), ratio), ToDevice(std::max(1, height), ratio),
               QImage::Format_RGB32);
  if (white) {
    image.fill(0xFFFFFFFFu);
  } else {
#ifndef NDEBUG
    // Builds with assertions mark the pixels not painted yet, so that any shown shows.
    image.fill(ToPixel(Bitmap::kUnpainted));
#endif
  }
  image.setDevicePixelRatio(ratio);
  return image;
}

QImage WhiteImage(int32_t width, int32_t height, double ratio) {
  return NewImage(width, height, ratio, true);
}

}  // namespace

FrontBuffer::FrontBuffer(int32_t width, int32_t height)
    : pending_(Pending{std::max(1, width), std::max(1, height), 1.0, 0, 0}) {}

Rect FrontBuffer::Bounds() const {
  if (pending_) return Rect{0, 0, pending_->width, pending_->height};
  return Rect{0, 0, LogicalWidth(image_), LogicalHeight(image_)};
}

const Raster& FrontBuffer::Image() const {
  MakeImage();
  return image_;
}

void FrontBuffer::Resize(int32_t width, int32_t height, double ratio) {
  if (!(ratio > 0.0)) ratio = 1.0;
  width = std::max(1, width);
  height = std::max(1, height);
  const Rect now = Bounds();
  if (now.right == width && now.bottom == height && Ratio() == ratio) return;
  if (count_ > 0 || (!image_.isNull() && Ratio() != ratio)) {
    // A lent context draws on the image now; and the old pixels taken to another ratio are
    // scaled, which a later resize must see as they were then.
    MakeImage();
    QImage resized = WhiteImage(width, height, ratio);
    {
      QPainter p(&resized);
      p.drawImage(0, 0, image_);
    }
    image_ = std::move(resized);  // the lent context points at image_, which stays the same object
    ++imagesMade_;
    return;
  }
  Pending next{width, height, ratio, 0, 0};
  if (!image_.isNull()) {
    // Each resize keeps the old pixels that fit its size: what survives them all is what fits
    // the smallest width and the smallest height among them.
    assert(RatioOf(image_) == ratio);
    next.keptWidth = std::min(pending_ ? pending_->keptWidth : image_.width(), ToDevice(width, ratio));
    next.keptHeight = std::min(pending_ ? pending_->keptHeight : image_.height(), ToDevice(height, ratio));
  }
  pending_ = next;
}

void FrontBuffer::MakeImage(bool unpainted) const {
  if (!pending_) return;
  const Pending p = *pending_;
  pending_.reset();
  QImage made = NewImage(p.width, p.height, p.ratio, !unpainted);
  if (unpainted) {
    image_ = std::move(made);
    ++imagesMade_;
    return;
  }
  // At one ratio a resize copies the old pixels one for one.
  assert(p.keptWidth <= std::min(made.width(), image_.width()) &&
         p.keptHeight <= std::min(made.height(), image_.height()));
  for (int32_t y = 0; y < p.keptHeight; ++y)
    std::memcpy(made.scanLine(y), image_.constScanLine(y), size_t(p.keptWidth) * sizeof(uint32_t));
  image_ = std::move(made);
  ++imagesMade_;
}

DeviceContext* FrontBuffer::Borrow() {
  if (count_++ == 0) {
    MakeImage();
    // A context lent in the middle of a new image's first paint (a graph window's load progress
    // shown while the window reads its data) draws on the window as the screen shows it, white
    // where nothing is painted yet, and presents what it drew at once: the wait must be seen.
    // The image is made white then, as every new image was; the paint carries on over it.
    if (firstPaint_ && !firstPaintWhite_) {
      image_.fill(0xFFFFFFFFu);
      firstPaintWhite_ = true;
    }
    lent_ = std::make_unique<WindowDc>(image_);
    if (defaultFont_) lent_->SelectFont(defaultFont_);
  }
  return lent_.get();
}

std::optional<Rect> FrontBuffer::Return(DeviceContext* dc) {
  assert(dc == lent_.get() && count_ > 0);
  (void)dc;
  if (count_ <= 0 || --count_ > 0) return std::nullopt;
  const Rect dirty = lent_->TakeDirty();
  lent_.reset();
  return dirty;
}

Rect FrontBuffer::Paint(HostClient* client, const Rect& area) {
  const bool keeps = pending_ && pending_->keptWidth > 0 && pending_->keptHeight > 0;
  if (pending_ && !keeps && client && count_ == 0 && IntersectRects(area, Bounds()) == Bounds()) {
    // A new image painted whole: white first would be a pass over megabytes that the paint
    // covers at once when it copies a picture of the window's size. What it does not cover
    // would show as no white window ever did, so then the paint runs again on white.
    MakeImage(true);
    const Rect whole = Bounds();
    firstPaint_ = true;
    firstPaintWhite_ = false;
    WindowDc dc(image_);
    dc.SelectClipRect(&whole);
    client->OnPaint(dc, whole);
    firstPaint_ = false;
    if (IntersectRects(dc.LargestOverwritten(), whole) == whole) return whole;
    image_.fill(0xFFFFFFFFu);
  }
  MakeImage();
  const Rect clipped = IntersectRects(area, Bounds());
  if (clipped.IsEmpty() || !client) return clipped;
  WindowDc dc(image_);
  dc.SelectClipRect(&clipped);
  client->OnPaint(dc, clipped);
  return UnionRects(clipped, dc.Dirty());
}

}  // namespace vt
