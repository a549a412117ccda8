// Printer pages drawn into a scaled picture.
#include "platform/gui/PageImageDc.h"
#include "platform/gui/qt/Raster.h"

#include <algorithm>
#include <tuple>

namespace vt {

PageImageDc::PageImageDc(const PageMetrics& page, int pictureWidth) : page_(page) {
  const int w = std::max(1, pictureWidth);
  // The height keeps the page's proportions, computed in 64 bits so large page sizes cannot
  // overflow. For example, a 4800 x 6600 page at a 400-pixel width gives 400 * 6600 / 4800 = 550
  // rows. A page width of 0 gives a square picture.
  const int h = std::max(1, page.width > 0 ? int(int64_t(w) * page.height / page.width) : w);
  picture_ = std::make_unique<Raster>(w, h, QImage::Format_RGB32);
  painter_ = std::make_unique<Painter>();
  // Clear also begins the painter, so the context can be drawn on as soon as it is made.
  Clear();
}

PageImageDc::~PageImageDc() {
  if (painter_->isActive()) painter_->end();
}

void PageImageDc::Clear() {
  // A page of the preview starts as a printed page does: from a clean state.
  ResetState();
  // Begin resets the painter's transform, so each page gets exactly one scale. For example, a
  // 400-pixel picture of a 4800-pixel page scales by 1/12.
  if (painter_->isActive()) painter_->end();
  texts_.clear();
  picture_->fill(Qt::white);
  painter_->begin(picture_.get());
  if (page_.width > 0) {
    const double s = double(picture_->width()) / page_.width;
    painter_->scale(s, s);
  }
}

int PageImageDc::PictureWidth() const { return picture_->width(); }
int PageImageDc::PictureHeight() const { return picture_->height(); }

const Raster& PageImageDc::Picture() {
  // After this, PersistentPainter returns null until Clear begins a new page.
  if (painter_->isActive()) painter_->end();
  return *picture_;
}

void PageImageDc::TextOut(int32_t x, int32_t y, std::string_view utf8) {
  // The base class draws first. Only then is the text recorded, trimmed of the spaces and tabs
  // around it.
  DeviceContext::TextOut(x, y, utf8);
  const size_t first = utf8.find_first_not_of(" \t");
  if (first == std::string_view::npos) return;  // blanks are nothing to read
  const Rect box = TextBox(x, y, utf8);
  // A text clipped away entirely is not on the page; one partly inside is read whole, as a
  // reader cannot tell which of its letters show.
  if (IntersectRects(box, DrawableArea()).IsEmpty()) return;
  const std::string_view words = utf8.substr(first, utf8.find_last_not_of(" \t") + 1 - first);
  // Escapement is counted in tenths of a degree. 900 counts as turned; 0 and 3600 do not.
  texts_.push_back(Text{box, std::string(words), CurrentFont().Escapement() % 3600 != 0});
}

void PageImageDc::FillRect(const Rect& r, const Brush& brush) {
  DeviceContext::FillRect(r, brush);
  // Only a solid brush is taken to cover what lies under it. Only texts lying wholly inside the
  // visible painted part are dropped.
  if (brush.kind != BrushKind::Solid) return;
  // A text painted over whole is gone from the page.
  const Rect painted = IntersectRects(r, DrawableArea());
  std::erase_if(texts_, [&](const Text& t) {
    return t.box.left >= painted.left && t.box.right <= painted.right && t.box.top >= painted.top &&
           t.box.bottom <= painted.bottom;
  });
}

std::vector<std::string> PageImageDc::TextLines() const {
  std::vector<const Text*> order;
  for (const Text& t : texts_) order.push_back(&t);
  std::stable_sort(order.begin(), order.end(), [](const Text* a, const Text* b) {
    return std::tie(a->box.top, a->box.left) < std::tie(b->box.top, b->box.left);
  });
  struct Line {
    int32_t top, bottom;
    std::vector<const Text*> texts;
    bool turned;
  };
  std::vector<Line> lines;
  // A line's band is fixed by its first text and does not grow. A text joins a line when its
  // middle falls inside that band. For example, a band of 100..120 takes a text spanning 105..125,
  // whose middle is 115. When several lines match, the last one wins.
  for (const Text* t : order) {
    const int32_t middle = (t->box.top + t->box.bottom) / 2;
    Line* into = nullptr;
    if (!t->turned)
      for (Line& line : lines)
        if (!line.turned && middle >= line.top && middle < line.bottom) into = &line;
    if (into)
      into->texts.push_back(t);
    else
      lines.push_back(Line{t->box.top, t->box.bottom, {t}, t->turned});
  }
  std::vector<std::string> result;
  for (Line& line : lines) {
    std::stable_sort(line.texts.begin(), line.texts.end(),
                     [](const Text* a, const Text* b) { return a->box.left < b->box.left; });
    std::string joined;
    for (const Text* t : line.texts) joined += (joined.empty() ? "" : " ") + t->text;
    result.push_back(std::move(joined));
  }
  return result;
}

Painter* PageImageDc::PersistentPainter() { return painter_->isActive() ? painter_.get() : nullptr; }

int32_t PageImageDc::GetDeviceCaps(DeviceCap cap) const {
  switch (cap) {
    case DeviceCap::LogPixelsX:
    case DeviceCap::LogPixelsY:
      return page_.dpi;
    case DeviceCap::HorzRes:
      return page_.width;
    case DeviceCap::VertRes:
      return page_.height;
    case DeviceCap::HorzSize:
      return page_.widthMm;
    case DeviceCap::VertSize:
      return page_.heightMm;
    case DeviceCap::BitsPixel:
      return 24;
  }
  // Any capability not listed answers 0.
  return 0;
}

}  // namespace vt
