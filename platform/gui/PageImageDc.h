// A device context that draws a printer's page into a small picture: it answers the device
// capabilities of the printer (its resolution, page size in pixels and millimetres), so that
// the page is laid out exactly as it prints, and scales everything drawn down to the picture.
// The print preview shows pages through it.
//
// It also keeps the texts drawn on the page where they can be seen (inside the clip, not painted
// over afterwards), so that a screen reader reads the previewed page's words and values as the
// picture shows them.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/DeviceContext.h"
#include "platform/gui/PrintJob.h"

namespace vt {

class PageImageDc : public DeviceContext {
 public:
  // A white picture pictureWidth pixels wide, as high as the page's proportions make it.
  PageImageDc(const PageMetrics& page, int pictureWidth);
  ~PageImageDc() override;

  // Starts a new page: the picture is white again and the context's state a new one's.
  void Clear();
  int PictureWidth() const;
  int PictureHeight() const;
  // The picture (a QImage, platform/gui/qt/Raster.h); drawing has ended when it is read.
  const Raster& Picture();

  // A text seen on the page: its cell's box in page pixels, the text without the blanks around
  // it, and whether it was drawn turned (an axis title along its axis).
  struct Text {
    Rect box;
    std::string text;
    bool turned = false;
  };
  const std::vector<Text>& Texts() const { return texts_; }
  // The page's texts as lines in reading order: top to bottom, and left to right within a line
  // (texts whose cells share a line's height), joined by a space. A turned text (an axis title)
  // is a line of its own.
  std::vector<std::string> TextLines() const;

  void TextOut(int32_t x, int32_t y, std::string_view utf8) override;
  void FillRect(const Rect& r, const Brush& brush) override;
  int32_t GetDeviceCaps(DeviceCap cap) const override;
  Raster* Surface() override { return nullptr; }

 protected:
  Painter* PersistentPainter() override;

 private:
  PageMetrics page_;
  std::unique_ptr<Raster> picture_;
  std::unique_ptr<Painter> painter_;
  std::vector<Text> texts_;
};

}  // namespace vt
