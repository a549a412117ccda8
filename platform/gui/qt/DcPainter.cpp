// Opening and closing painters on device contexts.
#include "platform/gui/qt/DcPainter.h"
#include "platform/gui/qt/Raster.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/gui/DeviceContext.h"
#include "platform/gui/qt/PixelOps.h"

namespace vt {

namespace {

// Copies the pixels of `part` of from to *to, moved by (dx, dy); the images are of one depth.
void CopyPixels(const QImage& from, const Rect& part, QImage* to, int dx, int dy) {
  const int bytes = from.depth() / 8;
  const qsizetype in = from.bytesPerLine(), out = to->bytesPerLine();
  const uchar* source = from.constBits() + part.top * in + part.left * bytes;
  uchar* target = to->bits() + (part.top + dy) * out + (part.left + dx) * bytes;
  for (int y = part.top; y < part.bottom; ++y, source += in, target += out)
    std::memcpy(target, source, std::size_t(part.Width()) * bytes);
}

// The picture a text the clip cuts is drawn on whole, of which only what lies within the drawable
// area goes to the surface. One a thread, kept from text to text and from context to context: a
// window opened afresh draws its cut texts in memory the process holds (and on the paint engine
// the picture keeps), not in memory taken for it. A text's painter lives within one call, so two
// never share it.
thread_local std::unique_ptr<Raster> t_textScratch;
thread_local bool t_textScratchInUse = false;

}  // namespace

DcPainter::DcPainter(DeviceContext& dc, bool inside) : dc_(dc) { Open(inside); }

void DcPainter::Open(bool inside) {
  DeviceContext& dc = dc_;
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

DcPainter::DcPainter(DeviceContext& dc, AsWhole) : dc_(dc) {
  QImage* surface = dc.Surface();
  const std::optional<Rect> area = dc.PaintArea();
  if (!area || dc.PersistentPainter() || !surface || surface->isNull() ||
      surface->format() == QImage::Format_Mono) {
    Open(false);
    return;
  }
  const Rect drawable = dc.DrawableArea();
  if (drawable.IsEmpty()) return;
  const double ratio = RatioOf(*surface);
  const Rect back = ToDevice(drawable, ratio);
  giveBack_ = back;
  // The pixels around the paint area are taken in too: the painter's clip below reaches a row
  // past it either side, so that its own rounding of the edges at a ratio leaves no row undrawn.
  // What the drawing covers farther along the rows is drawn over memory never read back.
  const int margin = int(std::ceil(ratio)) + 1;
  const int top = std::max(0, back.top - margin), bottom = std::min(surface->height(), back.bottom + margin);
  const int left = std::max(0, back.left - margin), right = std::min(surface->width(), back.right + margin);
  // Left unfilled: the memory of rows never drawn or read is not touched.
  aside_ = QImage(surface->width(), surface->height(), surface->format());
  if (aside_.isNull()) return;
  aside_.setDevicePixelRatio(surface->devicePixelRatio());
  CopyPixels(*surface, Rect{left, top, right, bottom}, &aside_, 0, 0);
  own_.emplace(&aside_);
  painter_ = &*own_;
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, true);
  const Rect whole = dc.UnconfinedArea();
  const Rect rows{whole.left, std::max(whole.top, drawable.top - 1), whole.right,
                  std::min(whole.bottom, drawable.bottom + 1)};
  painter_->setClipRect(QRectF(rows.left, rows.top, rows.Width(), rows.Height()), Qt::ReplaceClip);
}

DcPainter::DcPainter(DeviceContext& dc, CutByBounds cut) : dc_(dc) {
  QImage* surface = dc.Surface();
  if (dc.PersistentPainter() || !surface || surface->isNull() || surface->depth() != 32 ||
      RatioOf(*surface) != 1.0 || !dc.EffectiveClip()) {
    Open(false);
    return;
  }
  const Rect box = IntersectRects(cut.reach, Rect{0, 0, surface->width(), surface->height()});
  const Rect shown = IntersectRects(box, dc.DrawableArea());
  if (shown.IsEmpty()) return;
  assert(!t_textScratchInUse && "one cut text at a time on a thread");
  std::unique_ptr<Raster>& kept = t_textScratch;
  if (!kept || kept->format() != surface->format() || kept->width() < box.Width() ||
      kept->height() < box.Height()) {
    // Grown in steps, so that texts of about one size make it once.
    const bool same = kept && kept->format() == surface->format();
    const int width = std::max(same ? kept->width() : 0, (box.Width() + 63) / 64 * 64);
    const int height = std::max(same ? kept->height() : 0, (box.Height() + 31) / 32 * 32);
    auto made = std::make_unique<Raster>(width, height, surface->format());
    if (made->isNull()) {
      Open(false);
      return;
    }
    kept = std::move(made);
  }
  scratch_ = kept.get();
  t_textScratchInUse = true;
  scratchBox_ = box;
  shown_ = shown;
  CopyPixels(*surface, box, scratch_, -box.left, -box.top);
  own_.emplace(scratch_);
  painter_ = &*own_;
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, true);
  // Whole pixels: what is drawn lands on the pixels it lands on in the surface.
  painter_->translate(-box.left, -box.top);
}

DcPainter::~DcPainter() {
  if (!painter_) return;
  if (persistent_) {
    painter_->restore();
    return;
  }
  own_->end();
  if (scratch_) {
    const Rect held = OffsetRect(shown_, -scratchBox_.left, -scratchBox_.top);  // in the kept picture
    CopyPixels(*scratch_, held, dc_.Surface(), scratchBox_.left, scratchBox_.top);
    t_textScratchInUse = false;
    return;
  }
  if (!aside_.isNull()) {
    CopyPixels(aside_, giveBack_, dc_.Surface(), 0, 0);
    return;
  }
  if (!monoCopy_.isNull()) {
    QImage* surface = dc_.Surface();
    for (int y = 0; y < monoCopy_.height(); ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(monoCopy_.constScanLine(y));
      for (int x = 0; x < monoCopy_.width(); ++x) surface->setPixel(x, y, qGray(row[x]) >= 128 ? 1 : 0);
    }
  }
}

}  // namespace vt
