// The default measurer over QFontMetrics, and the process-wide slot that tests replace.
#include "platform/gui/TextMeasurer.h"
#include "platform/gui/qt/QtFont.h"

#include "platform/gui/Font.h"

namespace vt {

namespace {

class QtTextMeasurer final : public TextMeasurer {
 public:
  int32_t TextWidth(const Font& font, std::string_view utf8) const override {
    // Empty text is 0 wide and never reaches the font or Qt.
    if (utf8.empty()) return 0;
    // The QFontMetrics measurement goes to the font's widths.Of as a callable, so Qt measures only
    // when Of calls it.
    return font.NativeFont().widths.Of(utf8, [&] {
      return QtMetricsOf(font).horizontalAdvance(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    });
  }
};

// An empty slot means CurrentTextMeasurer falls back to the Qt measurer.
std::shared_ptr<const TextMeasurer>& Installed() {
  static std::shared_ptr<const TextMeasurer> installed;
  return installed;
}

}  // namespace

const TextMeasurer& CurrentTextMeasurer() {
  static const QtTextMeasurer qtMeasurer;
  const auto& installed = Installed();
  return installed ? *installed : static_cast<const TextMeasurer&>(qtMeasurer);
}

std::shared_ptr<const TextMeasurer> InstallTextMeasurer(std::shared_ptr<const TextMeasurer> measurer) {
  // Installing null brings back the Qt default; the returned previous measurer lets a caller put
  // it back afterwards.
  auto previous = std::move(Installed());
  Installed() = std::move(measurer);
  return previous;
}

}  // namespace vt
