// Front image, nested window-context lending and paints.
#include "platform/gui/qt/FrontBuffer.h"
#include "platform/gui/qt/PixelOps.h"
#include "platform/gui/qt/Raster.h"

#include <QPainter>
#include <algorithm>
#include <cassert>

#include "platform/gui/HostClient.h"

namespace vt {

namespace {

QImage WhiteImage(int32_t width, int32_t height, double ratio) {
  QImage image(ToDevice(std::max(1, width), ratio), ToDevice(std::max(1, height), ratio),
               QImage::Format_RGB32);
  image.fill(0xFFFFFFFFu);
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace

FrontBuffer::FrontBuffer(int32_t width, int32_t height) : image_(WhiteImage(width, height, 1.0)) {}

Rect FrontBuffer::Bounds() const { return Rect{0, 0, LogicalWidth(image_), LogicalHeight(image_)}; }

void FrontBuffer::Resize(int32_t width, int32_t height, double ratio) {
  if (!(ratio > 0.0)) ratio = 1.0;
  const Rect now = Bounds();
  if (now.right == std::max(1, width) && now.bottom == std::max(1, height) && Ratio() == ratio) return;
  QImage resized = WhiteImage(width, height, ratio);
  {
    QPainter p(&resized);
    p.drawImage(0, 0, image_);
  }
  image_ = std::move(resized);  // the lent context points at image_, which stays the same object
}

DeviceContext* FrontBuffer::Borrow() {
  if (count_++ == 0) {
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
  const Rect clipped = IntersectRects(area, Bounds());
  if (clipped.IsEmpty() || !client) return clipped;
  WindowDc dc(image_);
  dc.SelectClipRect(&clipped);
  client->OnPaint(dc, clipped);
  return UnionRects(clipped, dc.Dirty());
}

}  // namespace vt
