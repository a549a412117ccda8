// Device-context state, fills, lines, shapes and pixels.
#include "platform/gui/DeviceContext.h"
#include "platform/gui/qt/Raster.h"

#include <QImage>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gui/qt/DcPainter.h"
#include "platform/gui/qt/PixelOps.h"

namespace vt {

namespace {

const Font& DefaultFont() {
  static const std::unique_ptr<Font> font = Font::Create(MakeLogFont("Arial", 16));
  assert(font);
  return *font;
}

QVector<qreal> DashPattern(PenStyle style) {
  switch (style) {
    case PenStyle::Dash:
      return {18, 6};
    case PenStyle::Dot:
      return {3, 3};
    case PenStyle::DashDot:
      return {9, 6, 3, 6};
    case PenStyle::DashDotDot:
      return {9, 3, 3, 3, 3, 3};
    default:
      return {};
  }
}

// A rectangle of device pixels that is at least one pixel wide and high: a thinner side
// becomes the one pixel that holds its middle.
QRectF AtLeastOnePixel(const QRectF& r) {
  QRectF out = r;
  if (r.width() < 1) {
    out.setLeft(std::floor(r.center().x()));
    out.setWidth(1);
  }
  if (r.height() < 1) {
    out.setTop(std::floor(r.center().y()));
    out.setHeight(1);
  }
  return out;
}

// The pen as the device draws it: a printer's pen that a picture of the page scales below a
// pixel is drawn one pixel wide, as paper shows it, instead of thinning into gaps.
//
// A thin styled pen's dashes are counted in the device's pixels. On a picture of a printer's
// page those would be the picture's pixels, many times coarser than the paper shows them (a
// dotted grid prints as a fine even line): the pattern shrinks with the page, and one that
// repeats within two pixels of the picture is drawn solid, as the printed page looks.
QPen PenOnDevice(QPen pen, const QTransform& transform) {
  if (transform.isIdentity()) return pen;
  const double scale = std::min(std::abs(transform.m11()), std::abs(transform.m22()));
  if (pen.isCosmetic()) {
    if (pen.style() != Qt::CustomDashLine || scale >= 1) return pen;
    QVector<qreal> pattern = pen.dashPattern();
    qreal period = 0;
    for (qreal& v : pattern) period += v, v *= scale;
    if (period * scale < 2)
      pen.setStyle(Qt::SolidLine);
    else
      pen.setDashPattern(pattern);
    return pen;
  }
  if (pen.widthF() * scale < 1) {
    pen.setCosmetic(true);
    pen.setWidth(1);
  }
  return pen;
}

}  // namespace

QPen ToQPen(const Pen& pen) {
  if (pen.style == PenStyle::Null) return QPen(Qt::NoPen);
  QPen q(QColor::fromRgb(ToPixel(pen.color)));
  if (pen.width <= 1) {
    q.setWidth(0);  // cosmetic: one device pixel whatever the transformation
    q.setCapStyle(Qt::FlatCap);
    q.setJoinStyle(Qt::MiterJoin);
    if (pen.style != PenStyle::Solid) q.setDashPattern(DashPattern(pen.style));
  } else {
    // Wide pens are solid with round ends and joins, whatever style was asked.
    q.setWidth(pen.width);
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
  }
  return q;
}

QBrush ToQBrush(const Brush& brush, ColorRef textColor, ColorRef bkColor) {
  switch (brush.kind) {
    case BrushKind::Null:
      return QBrush(Qt::NoBrush);
    case BrushKind::Halftone: {
      QImage tile(8, 8, QImage::Format_RGB32);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) tile.setPixel(x, y, ToPixel(HalftoneBitSet(x, y) ? textColor : bkColor));
      return QBrush(tile);  // texture brushes are anchored at the device origin
    }
    case BrushKind::Solid:
      break;
  }
  if (IsNoColor(brush.color)) return QBrush(Qt::NoBrush);
  return QBrush(QColor::fromRgb(ToPixel(brush.color)));
}

DeviceContext::DeviceContext() = default;
DeviceContext::~DeviceContext() = default;

void DeviceContext::ResetState() {
  pen_ = Pen{};
  brush_ = Brush{};
  font_ = nullptr;
  textColor_ = Rgb(0, 0, 0);
  bkColor_ = Rgb(255, 255, 255);
  bkMode_ = BkMode::Opaque;
  textAlign_ = kTaLeft | kTaTop;
  stretchMode_ = StretchMode::BlackOnWhite;
  clip_.reset();
  area_.reset();
  position_ = Point{};
}

Pen DeviceContext::SelectPen(const Pen& pen) { return std::exchange(pen_, pen); }
Brush DeviceContext::SelectBrush(const Brush& brush) { return std::exchange(brush_, brush); }
const Font* DeviceContext::SelectFont(const Font* font) { return std::exchange(font_, font); }
const Font& DeviceContext::CurrentFont() const { return font_ ? *font_ : DefaultFont(); }
ColorRef DeviceContext::SetTextColor(ColorRef color) { return std::exchange(textColor_, color); }
ColorRef DeviceContext::SetBkColor(ColorRef color) { return std::exchange(bkColor_, color); }
BkMode DeviceContext::SetBkMode(BkMode mode) { return std::exchange(bkMode_, mode); }
uint32_t DeviceContext::SetTextAlign(uint32_t align) { return std::exchange(textAlign_, align); }
StretchMode DeviceContext::SetStretchBltMode(StretchMode mode) { return std::exchange(stretchMode_, mode); }
Point DeviceContext::MoveTo(int32_t x, int32_t y) { return std::exchange(position_, Point{x, y}); }

void DeviceContext::SelectClipRect(const Rect* clip) {
  if (clip) {
    clip_ = *clip;
  } else {
    clip_.reset();
  }
}

void DeviceContext::ConfinePaint(const Rect* area) {
  if (!area) {
    area_.reset();
  } else {
    area_ = area_ ? IntersectRects(*area_, *area) : *area;
  }
}

std::optional<Rect> DeviceContext::EffectiveClip() const {
  if (!area_) return clip_;
  return clip_ ? IntersectRects(*clip_, *area_) : *area_;
}

Rect DeviceContext::UnconfinedArea() const {
  Rect area;
  if (const QImage* s = Surface(); s && !s->isNull()) {
    area = Rect{0, 0, LogicalWidth(*s), LogicalHeight(*s)};
  } else {
    area = Rect{0, 0, GetDeviceCaps(DeviceCap::HorzRes), GetDeviceCaps(DeviceCap::VertRes)};
  }
  return clip_ ? IntersectRects(area, *clip_) : area;
}

Rect DeviceContext::DrawableArea() const {
  const Rect area = UnconfinedArea();
  return area_ ? IntersectRects(area, *area_) : area;
}

void DeviceContext::FillPixels(const Rect& r, const Brush& brush) {
  if (brush.kind == BrushKind::Null || (brush.kind == BrushKind::Solid && IsNoColor(brush.color))) return;
  // A trace's columns off its scale lie outside the plot's clip: they are turned away before the
  // surface is asked for its size, which costs more than the test.
  if (clip_ && IntersectRects(r, *clip_).IsEmpty()) return;
  if (area_ && IntersectRects(r, *area_).IsEmpty()) return;
  const Rect area = IntersectRects(r, DrawableArea());
  if (area.IsEmpty()) return;
  if (QImage* s = Surface(); s && !s->isNull()) {
    const double ratio = RatioOf(*s);
    if (brush.kind == BrushKind::Solid) {
      FillImageRect(*s, ToDevice(area, ratio), ToPixel(brush.color));
      Overwritten(area);
    } else {
      FillImageHalftone(*s, area, ratio, ToPixel(textColor_), ToPixel(bkColor_));
    }
  } else if (DcPainter p(*this, true); p) {
    // area lies inside the clip already: a page records the fill without a clip of its own.
    const QRectF shown = p->transform().mapRect(QRectF(area.left, area.top, area.Width(), area.Height()));
    if (shown.width() < 1 || shown.height() < 1) {
      // A picture of a page scales a printer's one-pixel lines below a pixel, where they would
      // miss every pixel centre and vanish: they keep one pixel, as on paper.
      p->resetTransform();
      p->fillRect(AtLeastOnePixel(shown), ToQBrush(brush, textColor_, bkColor_));
    } else {
      p->fillRect(QRect(area.left, area.top, area.Width(), area.Height()),
                  ToQBrush(brush, textColor_, bkColor_));
    }
  } else {
    return;
  }
  Touched(area);
}

void DeviceContext::FillRect(const Rect& r, const Brush& brush) { FillPixels(r, brush); }

void DeviceContext::FillSolidRect(const Rect& r, ColorRef color) {
  // Only a surface of pixels is cut: a page scaled below a pixel widens thin fills, which the
  // bands around a hole would be.
  if (coveredCount_ == 0 || !Surface() || Surface()->isNull()) {
    FillRect(r, SolidBrush(color));
    return;
  }
  FillSolidAround(r, color, 0);
}

void DeviceContext::FillSolidRects(const Rect* rects, int count, ColorRef color) {
  if (!rects || count <= 0 || IsNoColor(color)) return;
  QImage* s = Surface();
  if (coveredCount_ != 0 || !s || s->isNull()) {
    for (int i = 0; i < count; ++i) FillSolidRect(rects[i], color);
    return;
  }
  // What FillPixels does for each rectangle, with what is the same for all of them taken once:
  // each rectangle is cut to the drawable area, the largest part is the one overwritten whole and
  // the touched box is the union of the parts (as the calls one by one would report them).
  const Rect area = DrawableArea();
  if (area.IsEmpty()) return;
  const double ratio = RatioOf(*s);
  const uint32_t pixel = ToPixel(color);
  const bool mono = IsMonoImage(*s);
  uchar* const bits = mono ? nullptr : s->bits();
  const qsizetype stride = s->bytesPerLine();
  Rect box{}, largest{};
  int64_t largestSize = 0;
  for (int i = 0; i < count; ++i) {
    const Rect part = IntersectRects(rects[i], area);
    if (part.IsEmpty()) continue;
    if (mono)
      FillImageRect(*s, ToDevice(part, ratio), pixel);
    else
      FillImageBitsRect(bits, stride, ToDevice(part, ratio), pixel);
    box = UnionRects(box, part);
    if (const int64_t size = int64_t(part.Width()) * part.Height(); size > largestSize)
      largest = part, largestSize = size;
  }
  if (box.IsEmpty()) return;
  Overwritten(largest);
  Touched(box);
}

void DeviceContext::SetCoveredLater(const Rect* rects, int count) {
  coveredCount_ = 0;
  for (int i = 0; i < count && coveredCount_ < kMaxCovered; ++i)
    if (!rects[i].IsEmpty()) covered_[coveredCount_++] = rects[i];
}

void DeviceContext::FillSolidAround(const Rect& r, ColorRef color, int from) {
  for (int i = from; i < coveredCount_; ++i) {
    const Rect hole = IntersectRects(r, covered_[i]);
    if (hole.IsEmpty()) continue;
    // The bands around the hole: above and below across the whole width, left and right of it
    // beside the hole. Device pixels of neighbouring rectangles meet without a gap or overlap at
    // any ratio, so the bands fill exactly the pixels the whole would have outside the hole.
    const Rect bands[4] = {{r.left, r.top, r.right, hole.top},
                           {r.left, hole.bottom, r.right, r.bottom},
                           {r.left, hole.top, hole.left, hole.bottom},
                           {hole.right, hole.top, r.right, hole.bottom}};
    for (const Rect& band : bands)
      if (!band.IsEmpty()) FillSolidAround(band, color, i + 1);
    return;
  }
  FillRect(r, SolidBrush(color));
}

namespace {

// The exact strip of a one-pixel solid line along an axis, its end pixel left out; false for a
// line that is a point or not along an axis.
bool AxisStrip(Point from, Point to, Rect* strip) {
  if (from.y == to.y) {
    if (from.x == to.x) return false;
    *strip = from.x < to.x ? Rect{from.x, from.y, to.x, from.y + 1}
                           : Rect{to.x + 1, from.y, from.x + 1, from.y + 1};
    return true;
  }
  if (from.x != to.x) return false;
  *strip =
      from.y < to.y ? Rect{from.x, from.y, from.x + 1, to.y} : Rect{from.x, to.y + 1, from.x + 1, from.y + 1};
  return true;
}

// A one-pixel line (dashes: none for a solid one) from..to on the surface s within area, its
// end pixel left out; the pixels set are added to *box.
void ThinLine(QImage& s, const Rect& area, double ratio, uint32_t pixel, const QVector<qreal>& dashes,
              Point from, Point to, Rect* box) {
  const int32_t dx = to.x - from.x, dy = to.y - from.y;
  const int32_t steps = std::max(std::abs(dx), std::abs(dy));
  if (steps == 0) return;
  int32_t period = 0;
  for (qreal d : dashes) period += int32_t(d);
  auto on = [&](int32_t i) {
    if (period == 0) return true;
    int32_t at = i % period;
    for (int k = 0; k < dashes.size(); ++k) {
      if (at < int32_t(dashes[k])) return k % 2 == 0;
      at -= int32_t(dashes[k]);
    }
    return false;
  };
  // Walks from the first point along the longer axis and stops before the last one, whatever
  // the direction, so that joined segments meet without a gap or a doubled pixel. Pixel i lies
  // i steps along the major axis and m(i) = ceil((i * span - major / 2) / major) (at least 0)
  // along the minor one. Only the steps that can reach the drawable area are walked: callers
  // pass far off-screen points for off-scale values.
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const int64_t major = steps, span = std::abs(xMajor ? dy : dx), half = major / 2;
  const int32_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1, minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t majorFrom = xMajor ? from.x : from.y, minorFrom = xMajor ? from.y : from.x;
  const int64_t majorLo = xMajor ? area.left : area.top, majorHi = xMajor ? area.right : area.bottom;
  const int64_t minorLo = xMajor ? area.top : area.left, minorHi = xMajor ? area.bottom : area.right;
  int64_t first = 0, last = major;  // steps [first, last)
  if (majorSign > 0) {
    first = std::max(first, majorLo - majorFrom);
    last = std::min(last, majorHi - majorFrom);
  } else {
    first = std::max(first, majorFrom - majorHi + 1);
    last = std::min(last, majorFrom - majorLo + 1);
  }
  // The minor offsets that land inside, and the steps that can give them (one step of slack).
  const int64_t offLo = minorSign > 0 ? minorLo - minorFrom : minorFrom - minorHi + 1;
  const int64_t offHi = minorSign > 0 ? minorHi - 1 - minorFrom : minorFrom - minorLo;
  if (offHi < 0 || offLo > offHi) return;
  if (span > 0) {
    first = std::max(first, (std::max<int64_t>(offLo, 1) - 1) * major / span);
    last = std::min(last, (offHi + 2) * major / span + 1);
  } else if (offLo > 0) {
    return;
  }
  if (period == 0) {
    // A solid line is drawn in runs of the steps that share their minor offset: a steep trace
    // segment is a few column fills rather than a pixel each. Run m holds the steps from the
    // first with m(i) = m up to the first with i * span > m * major + half.
    for (int64_t i = first; i < last;) {
      const int64_t m = i * span <= half ? 0 : (i * span - half + major - 1) / major;
      const int64_t end = span > 0 ? std::min(last, (m * major + half) / span + 1) : last;
      const int32_t a = int32_t(majorFrom + majorSign * i), z = int32_t(majorFrom + majorSign * (end - 1));
      const int32_t b = int32_t(minorFrom + minorSign * m);
      const int32_t lo = std::min(a, z), hi = std::max(a, z) + 1;
      const Rect run = IntersectRects(xMajor ? Rect{lo, b, hi, b + 1} : Rect{b, lo, b + 1, hi}, area);
      if (!run.IsEmpty()) {
        FillImageRect(s, ToDevice(run, ratio), pixel);
        *box = UnionRects(*box, run);
      }
      i = end;
    }
    return;
  }
  for (int64_t i = first; i < last; ++i) {
    const int64_t m = i * span <= half ? 0 : (i * span - half + major - 1) / major;
    const int32_t a = int32_t(majorFrom + majorSign * i), b = int32_t(minorFrom + minorSign * m);
    const Point p = xMajor ? Point{a, b} : Point{b, a};
    if (on(int32_t(i)) && area.Contains(p)) {
      if (ratio == 1.0)
        PutImagePixel(s, p.x, p.y, pixel);
      else
        FillImageRect(s, ToDevice(Rect{p.x, p.y, p.x + 1, p.y + 1}, ratio), pixel);
      *box = UnionRects(*box, Rect{p.x, p.y, p.x + 1, p.y + 1});
    }
  }
}

}  // namespace

void DeviceContext::DrawThinLine(Point from, Point to) {
  QImage* s = Surface();
  assert(s && !s->isNull());
  if (from == to) return;
  const Rect area = DrawableArea();
  if (area.IsEmpty()) return;
  Rect box{};
  ThinLine(*s, area, RatioOf(*s), ToPixel(pen_.color), DashPattern(pen_.style), from, to, &box);
  if (!box.IsEmpty()) Touched(box);
}

void DeviceContext::DrawStraightLine(Point from, Point to) {
  if (pen_.style == PenStyle::Null) return;
  if (pen_.style == PenStyle::Solid && pen_.width <= 1 && (from.x == to.x || from.y == to.y)) {
    // Exact strips; the end pixel is left out.
    Rect strip;
    if (AxisStrip(from, to, &strip)) FillPixels(strip, SolidBrush(pen_.color));
    return;
  }
  if (pen_.width <= 1 && Surface() && !Surface()->isNull()) {
    // Our own walk: Qt's cosmetic lines leave out the end pixel only when drawn rightwards
    // or downwards, and start their dashes at either end.
    DrawThinLine(from, to);
    return;
  }
  ShownLine shown;
  if (!ShownPart(from, to, &shown)) return;
  DcPainter p(*this);
  if (!p) return;
  p->setPen(PenOnDevice(ToQPen(pen_), p->transform()));
  p->drawLine(QLineF(shown.x0, shown.y0, shown.x1, shown.y1));
  const int32_t w = std::max(pen_.width, 1);
  Rect box{std::min(from.x, to.x) - w, std::min(from.y, to.y) - w, std::max(from.x, to.x) + w + 1,
           std::max(from.y, to.y) + w + 1};
  Touched(IntersectRects(box, DrawableArea()));
}

bool DeviceContext::ShownPart(Point from, Point to, ShownLine* shown) const {
  // A painter (a printer's page above all) records every line it is given, wherever it lies:
  // a trace whose values run off its scale is drawn at coordinates far below the page, and each
  // such segment would cost the printed file its bytes and the job its time while showing
  // nothing. So the line is cut to the area it can touch, widened by the pen so that its ends
  // and joins there look as before; a line wholly outside draws nothing. The paint area is left
  // to the painter's clip: a line cut at its edge would be drawn from another starting point,
  // and its pixels there could differ from those of a paint of the whole.
  if (area_ && !Shows(Rect{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                           std::max(from.y, to.y) + 1},
                      pen_.width))
    return false;
  const Rect area = UnconfinedArea();
  if (area.IsEmpty()) return false;
  const double w = std::max(pen_.width, 1) + 1;
  const double left = area.left - w, top = area.top - w, right = area.right + w, bottom = area.bottom + w;
  // Liang-Barsky: the part of the segment, t in [t0, t1], that lies inside the widened area.
  const double x0 = from.x, y0 = from.y, dx = double(to.x) - from.x, dy = double(to.y) - from.y;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;  // parallel to this edge and outside it
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  *shown = ShownLine{t0 == 0 ? x0 : x0 + t0 * dx, t0 == 0 ? y0 : y0 + t0 * dy, t1 == 1 ? to.x : x0 + t1 * dx,
                     t1 == 1 ? to.y : y0 + t1 * dy};
  return true;
}

bool DeviceContext::Shows(const Rect& box, int32_t w) const {
  const int32_t m = std::max(w, 1) + 1;
  return !IntersectRects(InflateRect(box, m, m), DrawableArea()).IsEmpty();
}

void DeviceContext::LineTo(int32_t x, int32_t y) {
  DrawStraightLine(position_, Point{x, y});
  position_ = Point{x, y};
}

void DeviceContext::Polyline(const Point* points, int count) {
  if (!points) return;
  const bool page = !Surface() || Surface()->isNull();
  if (!page && pen_.style == PenStyle::Solid && pen_.width <= 1 && !IsNoColor(pen_.color)) {
    // A trace's polyline: the surface, its drawable area and the pen's pixel are looked up once
    // for the line, not once a segment, and each segment is walked as LineTo walks it.
    QImage* s = Surface();
    const Rect area = DrawableArea();
    if (area.IsEmpty()) return;
    const double ratio = RatioOf(*s);
    const uint32_t pixel = ToPixel(pen_.color);
    const QVector<qreal> solid;
    Rect box{};
    for (int i = 1; i < count; ++i) {
      Rect strip;
      if (points[i - 1] == points[i]) continue;
      if (!AxisStrip(points[i - 1], points[i], &strip)) {
        ThinLine(*s, area, ratio, pixel, solid, points[i - 1], points[i], &box);
        continue;
      }
      if (const Rect part = IntersectRects(strip, area); !part.IsEmpty()) {
        FillImageRect(*s, ToDevice(part, ratio), pixel);
        box = UnionRects(box, part);
      }
    }
    if (!box.IsEmpty()) Touched(box);
    return;
  }
  if (!page || pen_.style != PenStyle::Solid) {
    // Pixel surfaces draw as they always did; dashed lines keep each segment's own dashes.
    for (int i = 1; i < count; ++i) DrawStraightLine(points[i - 1], points[i]);
    return;
  }
  // A solid line on a page: the shown parts of the segments, joined where they meet, go out
  // as polylines under one painter rather than one painter state (and its clip) a segment.
  if (count < 2) return;
  DcPainter p(*this);
  if (!p) return;
  p->setPen(PenOnDevice(ToQPen(pen_), p->transform()));
  QPolygonF run;
  const auto flush = [&] {
    if (run.size() >= 2) p->drawPolyline(run);
    run.clear();
  };
  Rect touched{0, 0, 0, 0};
  bool any = false;
  for (int i = 1; i < count; ++i) {
    ShownLine shown;
    if (!ShownPart(points[i - 1], points[i], &shown)) {
      flush();
      continue;
    }
    const QPointF a(shown.x0, shown.y0), b(shown.x1, shown.y1);
    if (run.isEmpty() || run.back() != a) {
      flush();
      run.append(a);
    }
    run.append(b);
    const Rect box{int32_t(std::floor(std::min(shown.x0, shown.x1))),
                   int32_t(std::floor(std::min(shown.y0, shown.y1))),
                   int32_t(std::ceil(std::max(shown.x0, shown.x1))) + 1,
                   int32_t(std::ceil(std::max(shown.y0, shown.y1))) + 1};
    touched = any ? UnionRects(touched, box) : box;
    any = true;
  }
  flush();
  if (any) {
    const int32_t w = std::max(pen_.width, 1);
    Touched(IntersectRects(InflateRect(touched, w, w), DrawableArea()));
  }
}

namespace {

Rect BoundsOf(const Point* points, int count, int32_t margin) {
  Rect box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) {
    box.left = std::min(box.left, points[i].x);
    box.top = std::min(box.top, points[i].y);
    box.right = std::max(box.right, points[i].x);
    box.bottom = std::max(box.bottom, points[i].y);
  }
  return Rect{box.left - margin, box.top - margin, box.right + margin + 1, box.bottom + margin + 1};
}

}  // namespace

void DeviceContext::Polygon(const Point* points, int count) {
  if (!points || count < 2 || !Shows(BoundsOf(points, count, 0), pen_.width)) return;
  DcPainter p(*this);
  if (!p) return;
  std::vector<QPoint> q;
  q.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) q.emplace_back(points[i].x, points[i].y);
  p->setPen(PenOnDevice(ToQPen(pen_), p->transform()));
  p->setBrush(ToQBrush(brush_, textColor_, bkColor_));
  p->drawPolygon(q.data(), count, Qt::OddEvenFill);
  Touched(IntersectRects(BoundsOf(points, count, std::max(pen_.width, 1)), DrawableArea()));
}

void DeviceContext::Rectangle(const Rect& r) {
  if (r.IsEmpty()) return;
  if (pen_.style == PenStyle::Null) {
    FillPixels(Rect{r.left, r.top, r.right - 1, r.bottom - 1}, brush_);
    return;
  }
  if (pen_.style == PenStyle::Solid && pen_.width <= 1) {
    FillPixels(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, brush_);
    const Brush edge = SolidBrush(pen_.color);
    FillPixels(Rect{r.left, r.top, r.right, r.top + 1}, edge);
    FillPixels(Rect{r.left, r.bottom - 1, r.right, r.bottom}, edge);
    FillPixels(Rect{r.left, r.top, r.left + 1, r.bottom}, edge);
    FillPixels(Rect{r.right - 1, r.top, r.right, r.bottom}, edge);
    return;
  }
  DcPainter p(*this);
  if (!p) return;
  p->setPen(PenOnDevice(ToQPen(pen_), p->transform()));
  p->setBrush(ToQBrush(brush_, textColor_, bkColor_));
  p->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
  Touched(IntersectRects(InflateRect(r, pen_.width, pen_.width), DrawableArea()));
}

void DeviceContext::Ellipse(const Rect& r) {
  if (r.IsEmpty() || !Shows(r, pen_.width)) return;
  DcPainter p(*this);
  if (!p) return;
  p->setPen(PenOnDevice(ToQPen(pen_), p->transform()));
  p->setBrush(ToQBrush(brush_, textColor_, bkColor_));
  p->drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
  Touched(IntersectRects(InflateRect(r, pen_.width, pen_.width), DrawableArea()));
}

void DeviceContext::SetPixel(int32_t x, int32_t y, ColorRef color) {
  FillPixels(Rect{x, y, x + 1, y + 1}, SolidBrush(color & 0x00FFFFFFu));
}

ColorRef DeviceContext::GetPixel(int32_t x, int32_t y) const {
  const QImage* s = Surface();
  if (!s || s->isNull() || x < 0 || y < 0 || x >= LogicalWidth(*s) || y >= LogicalHeight(*s)) return kNoColor;
  const double ratio = RatioOf(*s);
  return FromPixel(GetImagePixel(*s, std::min(ToDevice(x, ratio), s->width() - 1),
                                 std::min(ToDevice(y, ratio), s->height() - 1)));
}

}  // namespace vt
