// The texts a gadget draws (see DrawnTexts.h): a context without pixels that keeps the texts.
#include "gadget/DrawnTexts.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "gadget/CGPrimitive.h"
#include "platform/gui/DeviceContext.h"

namespace vt {

namespace {

// Draws nothing: it only keeps where each text would show. Shapes, fills and pictures cost a
// reader's snapshot time and tell nothing, so they are dropped.
class TextKeepingDc : public DeviceContext {
 public:
  std::vector<DrawnText> texts;

  void TextOut(int32_t x, int32_t y, std::string_view utf8) override {
    const size_t first = utf8.find_first_not_of(" \t");
    if (first == std::string_view::npos) return;  // blanks are nothing to read
    const Rect shown = IntersectRects(TextBox(x, y, utf8), DrawableArea());
    if (shown.IsEmpty()) return;
    const std::string_view words = utf8.substr(first, utf8.find_last_not_of(" \t") + 1 - first);
    texts.push_back(DrawnText{shown, std::string(words), CurrentFont().Escapement() % 3600 != 0});
  }
  void FillRect(const Rect&, const Brush&) override {}
  void LineTo(int32_t x, int32_t y) override { MoveTo(x, y); }
  void Polyline(const Point*, int) override {}
  void Polygon(const Point*, int) override {}
  void Rectangle(const Rect&) override {}
  void Ellipse(const Rect&) override {}
  void SetPixel(int32_t, int32_t, ColorRef) override {}
  bool BitBlt(int32_t, int32_t, int32_t, int32_t, const DeviceContext&, int32_t, int32_t, RasterOp) override {
    return true;
  }
  bool BitBlt(int32_t, int32_t, int32_t, int32_t, const Bitmap&, int32_t, int32_t, RasterOp) override {
    return true;
  }
  bool StretchBlt(int32_t, int32_t, int32_t, int32_t, const DeviceContext&, int32_t, int32_t, int32_t,
                  int32_t, RasterOp) override {
    return true;
  }
  bool StretchBlt(int32_t, int32_t, int32_t, int32_t, const Bitmap&, int32_t, int32_t, int32_t, int32_t,
                  RasterOp) override {
    return true;
  }
  void DrawFocusRect(const Rect&) override {}
  void FillTranslucentRect(const Rect&, Argb) override {}
  void FillGradientRect(const Rect&, Argb, Argb, bool) override {}
  void FillPath(const Path&, Argb) override {}
  void FillPathGradient(const Path&, Point, Argb, Point, Argb) override {}
  void DrawPath(const Path&, Argb, float) override {}
  // A screen's resolution, and room for any root: only the clip limits where texts show.
  int32_t GetDeviceCaps(DeviceCap cap) const override {
    switch (cap) {
      case DeviceCap::LogPixelsX:
      case DeviceCap::LogPixelsY:
        return 96;
      case DeviceCap::BitsPixel:
        return 32;
      default:
        return 1 << 24;
    }
  }
  Raster* Surface() override { return nullptr; }
};

}  // namespace

std::vector<DrawnText> DrawnTextsOf(CGPrimitive* gadget) {
  Rect visible;
  if (!gadget || !gadget->HasEffectiveStyle(GSTYLE_VISIBLE) || !gadget->GetVisibleRect(&visible) ||
      visible.IsEmpty())
    return {};
  TextKeepingDc dc;
  dc.SelectClipRect(&visible);
  gadget->Draw(&dc);
  return std::move(dc.texts);
}

}  // namespace vt
