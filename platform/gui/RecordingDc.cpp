// Recording device context: note the call with the state in force, then draw it.
#include "platform/gui/RecordingDc.h"
#include "platform/gui/qt/Raster.h"

#include <cassert>

namespace vt {

// The dpi goes to MemoryDc; the bitmap is this context's own and lives as long as it does. The
// assert checks creation only in debug builds.
RecordingDc::RecordingDc(int32_t width, int32_t height, int32_t dpi)
    : MemoryDc(dpi), bitmap_(Bitmap::Create(width, height, 24)) {
  assert(bitmap_);
  bitmap_->Image().fill(0xFFFFFFFFu);
  // Selected so that every MemoryDc drawing call below lands in bitmap_, which Pixels() exposes.
  SelectBitmap(bitmap_.get());
}

// Returns copies in recording order; the result is empty when no call of that kind was made.
std::vector<DcRecord> RecordingDc::RecordsOf(DcOp op) const {
  std::vector<DcRecord> out;
  for (const auto& r : records_)
    if (r.op == op) out.push_back(r);
  return out;
}

// Snapshots the state in force before the draw. Color starts as the pen colour; callers that draw
// with something else (a brush, text, a pixel colour) overwrite it.
DcRecord RecordingDc::Base(DcOp op) const {
  DcRecord r;
  r.op = op;
  r.color = CurrentPen().color;
  r.penWidth = CurrentPen().width;
  r.bkColor = BkColor();
  r.bkMode = GetBkMode();
  r.textAlign = TextAlign();
  r.fontHeight = CurrentFont().Metrics().height;
  r.escapement = CurrentFont().Escapement();
  r.clip = ClipRect();
  return r;
}

// Each operation is recorded before it is drawn, so the record holds the state the draw was made
// with.
void RecordingDc::FillRect(const Rect& rect, const Brush& brush) {
  DcRecord r = Base(DcOp::FillRect);
  r.rect = rect;
  r.color = brush.color;
  records_.push_back(std::move(r));
  MemoryDc::FillRect(rect, brush);
}

// Each rectangle goes through the virtual FillSolidRect, so it is recorded however that call is
// recorded. A count of 0 or less records and draws nothing.
void RecordingDc::FillSolidRects(const Rect* rects, int count, ColorRef color) {
  for (int i = 0; i < count; ++i) FillSolidRect(rects[i], color);
}

// The current position must be read before MemoryDc::LineTo moves it. Example: after moving to
// (1,2), LineTo(5,6) records (1,2),(5,6).
void RecordingDc::LineTo(int32_t x, int32_t y) {
  DcRecord r = Base(DcOp::LineTo);
  r.points = {CurrentPosition(), Point{x, y}};
  records_.push_back(std::move(r));
  MemoryDc::LineTo(x, y);
}

// A null array or a non-positive count still leaves a record, with no points, and the call still
// goes through.
void RecordingDc::Polyline(const Point* points, int count) {
  DcRecord r = Base(DcOp::Polyline);
  if (points && count > 0) r.points.assign(points, points + count);
  records_.push_back(std::move(r));
  MemoryDc::Polyline(points, count);
}

void RecordingDc::Polygon(const Point* points, int count) {
  DcRecord r = Base(DcOp::Polygon);
  if (points && count > 0) r.points.assign(points, points + count);
  records_.push_back(std::move(r));
  MemoryDc::Polygon(points, count);
}

void RecordingDc::Rectangle(const Rect& rect) {
  DcRecord r = Base(DcOp::Rectangle);
  r.rect = rect;
  records_.push_back(std::move(r));
  MemoryDc::Rectangle(rect);
}

void RecordingDc::Ellipse(const Rect& rect) {
  DcRecord r = Base(DcOp::Ellipse);
  r.rect = rect;
  records_.push_back(std::move(r));
  MemoryDc::Ellipse(rect);
}

void RecordingDc::SetPixel(int32_t x, int32_t y, ColorRef color) {
  DcRecord r = Base(DcOp::SetPixel);
  r.points = {Point{x, y}};
  r.color = color;
  records_.push_back(std::move(r));
  MemoryDc::SetPixel(x, y, color);
}

// The text is copied, since the view may not outlive the call.
void RecordingDc::TextOut(int32_t x, int32_t y, std::string_view utf8) {
  DcRecord r = Base(DcOp::TextOut);
  r.points = {Point{x, y}};
  r.text = std::string(utf8);
  r.color = TextColor();
  records_.push_back(std::move(r));
  MemoryDc::TextOut(x, y, utf8);
}

// The destination is stored as a rectangle: x=10, w=5 gives left 10, right 15. Only the source
// origin is kept, and sourceBitsPerPixel stays 0 for a context source.
bool RecordingDc::BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DeviceContext& src, int32_t sx,
                         int32_t sy, RasterOp rop) {
  DcRecord r = Base(DcOp::BitBlt);
  r.rect = Rect{x, y, x + w, y + h};
  r.points = {Point{sx, sy}};
  r.rop = rop;
  records_.push_back(std::move(r));
  return MemoryDc::BitBlt(x, y, w, h, src, sx, sy, rop);
}

// The source is kept as two corners: sx=0, sw=8 gives x 0 and 8.
bool RecordingDc::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DeviceContext& src, int32_t sx,
                             int32_t sy, int32_t sw, int32_t sh, RasterOp rop) {
  DcRecord r = Base(DcOp::StretchBlt);
  r.rect = Rect{x, y, x + w, y + h};
  r.points = {Point{sx, sy}, Point{sx + sw, sy + sh}};
  r.rop = rop;
  records_.push_back(std::move(r));
  return MemoryDc::StretchBlt(x, y, w, h, src, sx, sy, sw, sh, rop);
}

// Unlike the context overload, this one records the bitmap's depth.
bool RecordingDc::BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const Bitmap& src, int32_t sx,
                         int32_t sy, RasterOp rop) {
  DcRecord r = Base(DcOp::BitBlt);
  r.rect = Rect{x, y, x + w, y + h};
  r.points = {Point{sx, sy}};
  r.rop = rop;
  r.sourceBitsPerPixel = src.BitsPerPixel();
  records_.push_back(std::move(r));
  return MemoryDc::BitBlt(x, y, w, h, src, sx, sy, rop);
}

bool RecordingDc::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const Bitmap& src, int32_t sx,
                             int32_t sy, int32_t sw, int32_t sh, RasterOp rop) {
  DcRecord r = Base(DcOp::StretchBlt);
  r.rect = Rect{x, y, x + w, y + h};
  r.points = {Point{sx, sy}, Point{sx + sw, sy + sh}};
  r.rop = rop;
  r.sourceBitsPerPixel = src.BitsPerPixel();
  records_.push_back(std::move(r));
  return MemoryDc::StretchBlt(x, y, w, h, src, sx, sy, sw, sh, rop);
}

void RecordingDc::DrawFocusRect(const Rect& rect) {
  DcRecord r = Base(DcOp::FocusRect);
  r.rect = rect;
  records_.push_back(std::move(r));
  MemoryDc::DrawFocusRect(rect);
}

}  // namespace vt
