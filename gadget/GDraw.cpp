// The drawing functions (see GDraw.h).
#include "gadget/GDraw.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <mutex>

#include "platform/gui/Bitmap.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/PixelRatio.h"

namespace {

// Selects a pen (and optionally a brush) for the life of the object.
class PenScope {
 public:
  PenScope(vt::DeviceContext* dc, const vt::Pen& pen) : dc_(dc), old_(dc->SelectPen(pen)) {}
  ~PenScope() { dc_->SelectPen(old_); }
  PenScope(const PenScope&) = delete;
  PenScope& operator=(const PenScope&) = delete;

 private:
  vt::DeviceContext* dc_;
  vt::Pen old_;
};

void Line(vt::DeviceContext* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

uint8_t Clamp(int v) { return uint8_t(std::clamp(v, 0, 255)); }

template <class F>
vt::ColorRef PerChannel(vt::ColorRef c, F f) {
  return vt::Rgb(Clamp(f(vt::RedOf(c))), Clamp(f(vt::GreenOf(c))), Clamp(f(vt::BlueOf(c))));
}

bool IsColourBitmap(const vt::Bitmap* b) { return b && (b->BitsPerPixel() == 24 || b->BitsPerPixel() == 32); }

}  // namespace

void DrawBevelLines(vt::DeviceContext* dc, int n, vt::ColorRef c1, vt::ColorRef c2, int l, int t, int r,
                    int b) {
  for (int i = 0; i < n; ++i) {
    {
      PenScope pen(dc, vt::SolidPen(c1));
      Line(dc, l + i, b - i - 1, l + i, t + i);
      dc->LineTo(r - i - 1, t + i);
    }
    PenScope pen(dc, vt::SolidPen(c2));
    dc->LineTo(r - i - 1, b - i - 1);
    dc->LineTo(l + i, b - i - 1);
  }
}

void FillBevelRect(vt::DeviceContext* dc, const vt::Rect& rect, int n, vt::ColorRef fill, vt::ColorRef c1,
                   vt::ColorRef c2) {
  dc->FillSolidRect(rect, fill);
  DrawBevelLines(dc, n, c1, c2, rect.left, rect.top, rect.right, rect.bottom);
}

void DrawFrameSides(vt::DeviceContext* dc, int w, vt::ColorRef cl, vt::ColorRef ct, vt::ColorRef cr,
                    vt::ColorRef cb, int l, int t, int r, int b) {
  if (w <= 0) return;
  dc->FillSolidRect(vt::Rect{l, t, l + w, b - w}, cl);
  dc->FillSolidRect(vt::Rect{l + w, t, r - w, t + w}, ct);
  dc->FillSolidRect(vt::Rect{r - w, t, r, b - w}, cr);
  dc->FillSolidRect(vt::Rect{l, b - w, r, b}, cb);
}

void FillFramedRect(vt::DeviceContext* dc, const vt::Rect& rect, int w, vt::ColorRef fill, vt::ColorRef cl,
                    vt::ColorRef ct, vt::ColorRef cr, vt::ColorRef cb) {
  dc->FillSolidRect(rect, fill);
  DrawFrameSides(dc, w, cl, ct, cr, cb, rect.left, rect.top, rect.right, rect.bottom);
}

void DrawSolidFrame(vt::DeviceContext* dc, const vt::Rect& rect, int w, int fillInner,
                    vt::ColorRef frameColour, vt::ColorRef innerColour) {
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  if (2 * w < rect.Width() && 2 * w < rect.Height()) {
    if (fillInner) dc->FillSolidRect(vt::InflateRect(rect, -w, -w), innerColour);
    dc->FillSolidRect(vt::Rect{l, t, l + w, b}, frameColour);
    dc->FillSolidRect(vt::Rect{r - w, t, r, b}, frameColour);
    dc->FillSolidRect(vt::Rect{l + w, t, r - w, t + w}, frameColour);
    dc->FillSolidRect(vt::Rect{l + w, b - w, r - w, b}, frameColour);
  } else {
    dc->FillSolidRect(rect, frameColour);
  }
}

void DrawRectSides(vt::DeviceContext* dc, int sides, vt::ColorRef colour, int l, int t, int r, int b) {
  PenScope pen(dc, vt::SolidPen(colour));
  if (sides & 1) Line(dc, l, t, r, t);
  if (sides & 2) Line(dc, l, b, r, b);
  if (sides & 4) Line(dc, l, t, l, b);
  if (sides & 8) Line(dc, r, t, r, b);
}

void DrawRectEdges(vt::ColorRef colour, int sides, vt::DeviceContext* dc, int l, int t, int r, int b) {
  DrawRectSides(dc, sides, colour, l, t, r, b);
}

void DrawLine(vt::DeviceContext* dc, int width, vt::ColorRef colour, int x1, int y1, int x2, int y2) {
  PenScope pen(dc, vt::SolidPen(colour, width));
  Line(dc, x1, y1, x2, y2);
}

void DrawFilledPolygon(vt::DeviceContext* dc, const vt::Point* points, int count, vt::ColorRef fillColour,
                       vt::ColorRef penColour) {
  PenScope pen(dc, vt::SolidPen(penColour));
  const vt::Brush old = dc->SelectBrush(vt::SolidBrush(fillColour));
  dc->Polygon(points, count);
  dc->SelectBrush(old);
}

void DrawCellFrame(vt::DeviceContext* dc, const vt::Rect& rect, int kind, vt::ColorRef fill,
                   const vt::ColorRef lightPair[2], const vt::ColorRef darkPair[2]) {
  if (kind == 1) {
    FillBevelRect(dc, rect, 1, fill, lightPair[1], darkPair[1]);
  } else if (kind == 2) {
    FillBevelRect(dc, rect, 1, fill, lightPair[0], darkPair[0]);
    const vt::Rect in = vt::InflateRect(rect, -1, -1);
    DrawBevelLines(dc, 1, lightPair[1], darkPair[1], in.left, in.top, in.right, in.bottom);
  }
}

void DrawCheckLamp(vt::DeviceContext* dc, const vt::Rect& rect, vt::ColorRef baseColour, int on) {
  const BevelColors bevel = GetBevelColors(baseColour);
  FillBevelRect(dc, rect, 1, baseColour, bevel.shadow, bevel.highlight);
  if (!on) return;
  const int l = rect.left + 1, t = rect.top + 1, r = rect.right - 1, b = rect.bottom - 1;
  const int cx = (l + r) / 2, cx2 = (l + r - 1) / 2, cy = (t + b) / 2, cy2 = (t + b - 1) / 2;
  const vt::Point left[] = {{cx2, cy}, {cx2, cy2}, {l, t}, {l, b - 1}};
  const vt::Point bottom[] = {{cx, cy}, {cx2, cy}, {l, b - 1}, {r - 1, b - 1}};
  const vt::Point right[] = {{cx, cy2}, {cx, cy}, {r - 1, b - 1}, {r - 1, t}};
  const vt::Point top[] = {{cx2, cy2}, {cx, cy2}, {r - 1, t}, {l, t}};
  DrawFilledPolygon(dc, left, 4, 0xC8C880, 0xC8C880);
  DrawFilledPolygon(dc, bottom, 4, 0x787840, 0x787840);
  DrawFilledPolygon(dc, right, 4, 0x909040, 0x909040);
  DrawFilledPolygon(dc, top, 4, 0xFFFF80, 0xFFFF80);
}

void DrawSmallDots(vt::DeviceContext* dc, vt::ColorRef colour, int x, int y) {
  for (int i = 0; i < 3; ++i) dc->SetPixel(x + 2 * i, y, colour);
}

void DrawEllipsisDots(vt::DeviceContext* dc, int s, vt::ColorRef colour, int x, int y) {
  for (int i = 0; i < 3; ++i) dc->FillSolidRect(vt::Rect{x + 2 * s * i, y, x + 2 * s * i + s, y + s}, colour);
}

void DrawComboArrowButton(vt::DeviceContext* dc, int state, int l, int t, int r, int b) {
  FillBevelRect(dc, vt::Rect{l, t, r, b}, 1, 0x02C0C0C0, 0x02CACACA, 0x025E5E5E);
  const int x = (l + r) / 2, y = (t + b) / 2 + 1;
  const vt::Point triangle[] = {{x, y}, {x - 2, y - 2}, {x + 2, y - 2}};
  if (state & 2)
    DrawFilledPolygon(dc, triangle, 3, 0x02CA9696, 0x02000000);
  else
    DrawFilledPolygon(dc, triangle, 3, 0x025E5E5E, 0x025E5E5E);
}

void SetClipRect(vt::DeviceContext* dc, const vt::Rect& rect) { dc->SelectClipRect(&rect); }

// ---- grid lines ----

// Calls line(position) for each grid value from the multiple of step at or below min, one step
// past max; position is where the value falls between from (at value `at`) and to (at `other`).
template <class F>
static void ForEachGridLine(double min, double max, double step, double at, double other, int from, int to,
                            F line) {
  if (!(step > 0) || min == max) return;
  const double count = std::ceil((max - min) / step) + 1;
  if (!(count >= 0 && count < 1e6)) return;
  const double base = step * std::floor(min / step);
  for (int i = 0; i <= int(count); ++i) {
    const double v = base + i * step;
    line(from + int(std::floor((v - at) / (other - at) * (to - from) + 0.5)));
  }
}

void DrawHorizontalGridLines(int l, int t, int r, int b, vt::ColorRef colour, double min, double max,
                             double step, vt::PenStyle penStyle, vt::DeviceContext* dc) {
  PenScope pen(dc, vt::Pen{penStyle, 1, colour});
  ForEachGridLine(min, max, step, max, min, t, b, [&](int y) {
    if (y >= t && y <= b) Line(dc, l, y, r, y);
  });
}

void DrawVerticalGridLines(int l, int t, int r, int b, vt::ColorRef colour, double min, double max,
                           double step, vt::PenStyle penStyle, vt::DeviceContext* dc) {
  PenScope pen(dc, vt::Pen{penStyle, 1, colour});
  ForEachGridLine(min, max, step, min, max, l, r, [&](int x) {
    if (x >= l && x <= r) Line(dc, x, t, x, b);
  });
}

void DrawLogGridLines(int l, int t, int r, int b, vt::ColorRef colour, double expMin, double expMax,
                      vt::PenStyle penStyle, vt::DeviceContext* dc) {
  if (expMin == expMax || !std::isfinite(expMin) || !std::isfinite(expMax)) return;
  const int first = int(std::floor(expMin)), last = int(std::ceil(expMax));
  if (last - first > 1000) return;
  PenScope pen(dc, vt::Pen{penStyle, 1, colour});
  for (int e = first; e <= last; ++e) {
    for (int k = 1; k <= 10; ++k) {
      const double u = std::log10(k * std::pow(10.0, e));
      const int y = t + int(std::floor((u - expMax) / (expMin - expMax) * (b - t) + 0.5));
      if (y < t) break;
      if (y <= b) Line(dc, l, y, r, y);
    }
  }
}

// ---- bitmaps ----

void BlitBitmap(vt::DeviceContext* dc, const vt::Bitmap* bitmap, int srcX, int srcY, int l, int t, int r,
                int b) {
  if (!bitmap) return;
  dc->BitBlt(l, t, r - l, b - t, *bitmap, srcX, srcY, vt::RasterOp::SrcCopy);
}

void BlitBitmapMasked(vt::DeviceContext* dc, const vt::Bitmap* image, const vt::Bitmap* mask, int srcX,
                      int srcY, const vt::Rect& dest) {
  if (!image) return;
  if (!mask) {
    BlitBitmap(dc, image, srcX, srcY, dest.left, dest.top, dest.right, dest.bottom);
    return;
  }
  dc->SetTextColor(0x02FFFFFF);
  dc->SetBkColor(0x02000000);
  dc->BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), *mask, srcX, srcY, vt::RasterOp::SrcAnd);
  dc->BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), *image, srcX, srcY, vt::RasterOp::SrcInvert);
}

static vt::Rect CentredCell(const vt::Rect& rect, int cellWidth, int cellHeight) {
  const int x = rect.left + (rect.Width() - cellWidth) / 2;
  const int y = rect.top + (rect.Height() - cellHeight) / 2;
  return vt::Rect{x, y, x + cellWidth, y + cellHeight};
}

void DrawBitmapCell(vt::DeviceContext* dc, const vt::Rect& rect, const vt::Bitmap* bitmap, int index,
                    int cellWidth, int cellHeight) {
  const vt::Rect d = CentredCell(rect, cellWidth, cellHeight);
  BlitBitmap(dc, bitmap, index * cellWidth, 0, d.left, d.top, d.right, d.bottom);
}

void DrawBitmapCellTransparent(vt::DeviceContext* dc, const vt::Rect& rect, const vt::Bitmap* image,
                               const vt::Bitmap* mask, int index, int cellWidth, int cellHeight) {
  BlitBitmapMasked(dc, image, mask, index * cellWidth, 0, CentredCell(rect, cellWidth, cellHeight));
}

void DrawBitmapCentered(vt::DeviceContext* dc, const vt::Rect& rect, const vt::Bitmap* bitmap) {
  if (!bitmap) return;
  const vt::Rect d = CentredCell(rect, bitmap->Width(), bitmap->Height());
  BlitBitmap(dc, bitmap, 0, 0, d.left, d.top, d.right, d.bottom);
}

vt::ColorRef BlendPixel(vt::ColorRef background, vt::ColorRef image, int m) {
  if (m > 248) return background & 0xFFFFFF;
  if (m <= 8) return image & 0xFFFFFF;
  auto mix = [m](int bg, int im) { return uint8_t((bg * m + im * (255 - m)) >> 8); };
  return vt::Rgb(mix(vt::RedOf(background), vt::RedOf(image)),
                 mix(vt::GreenOf(background), vt::GreenOf(image)),
                 mix(vt::BlueOf(background), vt::BlueOf(image)));
}

void BlendBitmap(vt::DeviceContext* dc, const vt::Bitmap* image, const vt::Bitmap* mask, int srcX, int srcY,
                 const vt::Rect& dest) {
  if (!image) return;
  if (!mask) {
    BlitBitmap(dc, image, srcX, srcY, dest.left, dest.top, dest.right, dest.bottom);
    return;
  }
  if (!IsColourBitmap(image) || !IsColourBitmap(mask)) {
    if (mask->IsMonochrome()) BlitBitmapMasked(dc, image, mask, srcX, srcY, dest);
    return;
  }
  if (dest.IsEmpty()) return;
  // The destination area is read, blended and written back (on a scaled surface at its device
  // pixels, so that what lies under the clear parts keeps its resolution); no size limit applies.
  vt::BlendThroughMask(dc, *image, *mask, srcX, srcY, dest, &BlendPixel);
}

void DrawBitmapCellBlended(vt::DeviceContext* dc, const vt::Rect& rect, const vt::Bitmap* image,
                           const vt::Bitmap* mask, int index, int cellWidth, int cellHeight) {
  const vt::Rect d = CentredCell(rect, cellWidth, cellHeight);
  if (!mask)
    BlitBitmap(dc, image, index * cellWidth, 0, d.left, d.top, d.right, d.bottom);
  else
    BlendBitmap(dc, image, mask, index * cellWidth, 0, d);
}

static std::unique_ptr<vt::Bitmap> StretchedPart(const vt::Bitmap& src, const vt::Rect& source, int w,
                                                 int h) {
  std::unique_ptr<vt::Bitmap> out = vt::Bitmap::Create(w, h, 24);
  if (!out) return nullptr;
  vt::MemoryDc tmp;
  tmp.SelectBitmap(out.get());
  tmp.SetStretchBltMode(vt::StretchMode::Halftone);
  const bool ok = tmp.StretchBlt(0, 0, w, h, src, source.left, source.top, source.Width(), source.Height(),
                                 vt::RasterOp::SrcCopy);
  tmp.SelectBitmap(nullptr);
  return ok ? std::move(out) : nullptr;
}

// Skins are stretched to the same sizes on every paint (a tab body to the window, a bar to its
// length, a scroll bar's thumb at each step of a zoom): the stretched image and mask (where the
// skin has one) are kept by their source bitmaps, the state of those bitmaps' pixels, the part
// stretched and the size, and used again while neither source has been written since. The
// stretched part is made at the logical size whatever the device's scale (the blend or blit maps
// it onto the device pixels), so the scale does not enter the key. At most kStretchCacheBytes of
// stretched pixels are kept, the least recently used going first; a part larger than that is
// stretched afresh every time.
namespace {

constexpr int64_t kStretchCacheBytes = 16 << 20;
// The largest colour part without a mask that is kept (64K pixels): a scroll bar's thumb or track
// along a screen's length is well below it, a window's body far above.
constexpr int64_t kKeptStretchBytes = 256 << 10;

struct StretchKey {
  uint64_t image, imageWrites, mask, maskWrites;
  vt::Rect source;
  int w, h;
  bool operator==(const StretchKey&) const = default;
};

struct Stretched {
  std::unique_ptr<vt::Bitmap> image, mask;
};

struct StretchEntry {
  StretchKey key;
  std::shared_ptr<const Stretched> parts;
  int64_t bytes;
};

struct StretchCache {
  std::mutex mutex;
  std::list<StretchEntry> entries;  // most recently used first
  int64_t bytes = 0;
};

StretchCache& TheStretchCache() {
  static StretchCache* cache = new StretchCache;  // never destroyed: paints may run while the process ends
  return *cache;
}

// mask: none for a skin without one (its key names no mask: serials start at 1).
std::shared_ptr<const Stretched> StretchedParts(const vt::Bitmap& image, const vt::Bitmap* mask,
                                                const vt::Rect& source, int w, int h) {
  const uint64_t maskSerial = mask ? mask->Serial() : 0, maskWrites = mask ? mask->WriteCount() : 0;
  const StretchKey key{image.Serial(), image.WriteCount(), maskSerial, maskWrites, source, w, h};
  StretchCache& cache = TheStretchCache();
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it)
      if (it->key == key) {
        cache.entries.splice(cache.entries.begin(), cache.entries, it);
        return it->parts;
      }
  }
  auto parts = std::make_shared<Stretched>();
  parts->image = StretchedPart(image, source, w, h);
  if (mask) parts->mask = StretchedPart(*mask, source, w, h);
  if (!parts->image || (mask && !parts->mask)) return nullptr;
  const int64_t bytes = (mask ? 2 : 1) * int64_t(w) * h * 4;
  if (bytes > kStretchCacheBytes) return parts;
  std::lock_guard<std::mutex> lock(cache.mutex);
  while (!cache.entries.empty() && cache.bytes + bytes > kStretchCacheBytes) {
    cache.bytes -= cache.entries.back().bytes;
    cache.entries.pop_back();
  }
  cache.entries.push_front({key, parts, bytes});
  cache.bytes += bytes;
  return parts;
}

}  // namespace

void StretchBitmap(vt::DeviceContext* dc, const vt::Bitmap* bitmap, int sl, int st, int sr, int sb, int dl,
                   int dt, int dr, int db) {
  if (!bitmap) return;
  if (sr - sl == dr - dl && sb - st == db - dt) {
    dc->BitBlt(dl, dt, dr - dl, db - dt, *bitmap, sl, st, vt::RasterOp::SrcCopy);
    return;
  }
  dc->SetStretchBltMode(vt::StretchMode::Halftone);
  // A small colour part (a scroll bar's thumb, a button's face) is stretched once a size and kept,
  // as it paints the same stretched afresh: a stretch made each paint took new memory each time.
  // A larger one (a page's body) is stretched into the context under its clip, which stretches
  // nothing of it the clip hides and fills a plain face where it shows: kept, it was a picture of
  // the page made whole at every new size, to show a page's edges through thin clips. A one-bit
  // source takes the context's colours, which the kept part would not know.
  const int w = dr - dl, h = db - dt;
  if (!bitmap->IsMonochrome() && w > 0 && h > 0 && sr > sl && sb > st &&
      int64_t(w) * h * 4 <= kKeptStretchBytes)
    if (auto parts = StretchedParts(*bitmap, nullptr, vt::Rect{sl, st, sr, sb}, w, h)) {
      dc->BitBlt(dl, dt, w, h, *parts->image, 0, 0, vt::RasterOp::SrcCopy);
      return;
    }
  dc->StretchBlt(dl, dt, w, h, *bitmap, sl, st, sr - sl, sb - st, vt::RasterOp::SrcCopy);
}

void StretchBlendBitmap(vt::DeviceContext* dc, const vt::Bitmap* image, const vt::Bitmap* mask,
                        const vt::Rect& source, const vt::Rect& dest) {
  if (!image) return;
  if (!mask) {
    StretchBitmap(dc, image, source.left, source.top, source.right, source.bottom, dest.left, dest.top,
                  dest.right, dest.bottom);
    return;
  }
  if (source.Width() == dest.Width() && source.Height() == dest.Height()) {
    BlendBitmap(dc, image, mask, source.left, source.top, dest);
    return;
  }
  if (dest.IsEmpty() || source.IsEmpty()) return;
  if (auto parts = StretchedParts(*image, mask, source, dest.Width(), dest.Height()))
    BlendBitmap(dc, parts->image.get(), parts->mask.get(), 0, 0, dest);
}

int64_t StretchedSkinBytes() {
  StretchCache& cache = TheStretchCache();
  std::lock_guard<std::mutex> lock(cache.mutex);
  return cache.bytes;
}

void DropStretchedSkins() {
  StretchCache& cache = TheStretchCache();
  std::list<StretchEntry> dropped;
  std::lock_guard<std::mutex> lock(cache.mutex);
  dropped.swap(cache.entries);
  cache.bytes = 0;
}

void DrawNineSliceBorder(vt::DeviceContext* dc, const vt::Bitmap* image, const vt::Bitmap* mask, int index,
                         int cellWidth, int cellHeight, int L, int T, int R, int B, const vt::Rect& d) {
  const int x0 = index * cellWidth, w = cellWidth, h = cellHeight;
  const int l = d.left, t = d.top, r = d.right, b = d.bottom;
  StretchBlendBitmap(dc, image, mask, vt::Rect{x0, T, x0 + L, h - B}, vt::Rect{l, t + T, l + L, b - B});
  StretchBlendBitmap(dc, image, mask, vt::Rect{x0 + L, 0, x0 + w - R, T}, vt::Rect{l + L, t, r - R, t + T});
  StretchBlendBitmap(dc, image, mask, vt::Rect{x0 + w - R, T, x0 + w, h - B},
                     vt::Rect{r - R, t + T, r, b - B});
  StretchBlendBitmap(dc, image, mask, vt::Rect{x0 + L, h - B, x0 + w - R, h},
                     vt::Rect{l + L, b - B, r - R, b});
  BlendBitmap(dc, image, mask, x0, 0, vt::Rect{l, t, l + L, t + T});
  BlendBitmap(dc, image, mask, x0 + w - R, 0, vt::Rect{r - R, t, r, t + T});
  BlendBitmap(dc, image, mask, x0 + w - R, h - B, vt::Rect{r - R, b - B, r, b});
  BlendBitmap(dc, image, mask, x0, h - B, vt::Rect{l, b - B, l + L, b});
}

void DrawNineSliceCell(vt::DeviceContext* dc, const vt::Bitmap* image, const vt::Bitmap* mask, int index,
                       int cellWidth, int cellHeight, int L, int T, int R, int B, const vt::Rect& d) {
  DrawNineSliceBorder(dc, image, mask, index, cellWidth, cellHeight, L, T, R, B, d);
  const int x0 = index * cellWidth;
  StretchBitmap(dc, image, x0 + L, T, x0 + cellWidth - R, cellHeight - B, d.left + L, d.top + T, d.right - R,
                d.bottom - B);
}

// ---- colours ----

BevelColors GetBevelColors(vt::ColorRef c) {
  const vt::ColorRef h = PerChannel(c, [](int v) { return v <= 192 ? v + 63 : 255; });
  const vt::ColorRef s = PerChannel(h, [](int v) { return v - 127; });
  return BevelColors{h, s};
}

vt::ColorRef LightenColor(vt::ColorRef c) {
  return PerChannel(c, [](int v) { return v < 158 ? v + 98 : 255; });
}

vt::ColorRef AddToColor(vt::ColorRef c, int d) {
  return PerChannel(c, [d](int v) { return v + d; });
}

vt::ColorRef BrightenColor(vt::ColorRef c) {
  return PerChannel(c, [](int v) { return v < 205 ? v * 5 / 4 : 255; });
}

vt::ColorRef DarkenColor(vt::ColorRef c) {
  return PerChannel(c, [](int v) { return v * 4 / 5; });
}
