// Opening and closing painters on device contexts.
#include "platform/gui/qt/DcPainter.h"
#include "platform/gui/qt/Raster.h"

#include "platform/gui/DeviceContext.h"

namespace vt {

DcPainter::DcPainter(DeviceContext& dc, bool inside) : dc_(dc) {
  if (QPainter* p = dc.PersistentPainter()) {
    persistent_ = true;
    painter_ = p;
    painter_->save();
  } else if (QImage* surface = dc.Surface(); surface && !surface->isNull()) {
    if (surface->format() == QImage::Format_Mono) {
      monoCopy_ = surface->convertToFormat(QImage::Format_RGB32);
      own_.emplace(&monoCopy_);
    } else {
      own_.emplace(surface);
    }
    painter_ = &*own_;
  } else {
    return;
  }
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, true);
  if (auto clip = dc.EffectiveClip(); clip && !(inside && persistent_)) {
    const QRect rect(clip->left, clip->top, clip->Width(), clip->Height());
    if (painter_->transform().isIdentity()) {
      // Given as a rectangle of real edges, the clip's edges are taken to device pixels one by one
      // as the context's own pixel loops take them (an integer rectangle at a ratio of 1.5 would
      // be placed by its left edge and its rounded width): a part of a window painted apart then
      // ends its text where the fills beside it end.
      painter_->setClipRect(QRectF(rect), Qt::ReplaceClip);
    } else {
      // A scaled page: the clip takes in every pixel it touches, so that a frame drawn along
      // its edge is not cut away by rounding.
      const QTransform scaled = painter_->transform();
      painter_->resetTransform();
      painter_->setClipRect(scaled.mapRect(QRectF(rect)).toAlignedRect(), Qt::ReplaceClip);
      painter_->setTransform(scaled);
    }
  } else {
    painter_->setClipping(false);
  }
}

DcPainter::~DcPainter() {
  if (!painter_) return;
  if (persistent_) {
    painter_->restore();
    return;
  }
  own_->end();
  if (!monoCopy_.isNull()) {
    QImage* surface = dc_.Surface();
    for (int y = 0; y < monoCopy_.height(); ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(monoCopy_.constScanLine(y));
      for (int x = 0; x < monoCopy_.width(); ++x) surface->setPixel(x, y, qGray(row[x]) >= 128 ? 1 : 0);
    }
  }
}

}  // namespace vt
