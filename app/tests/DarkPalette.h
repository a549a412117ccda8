// A dark desktop palette for screenshot and pane tests, and the contrast of a text as a reader
// meets it.
#pragma once
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace vt_test {

// A colour's relative luminance (sRGB, as the contrast ratio of readable text counts it).
inline double Luminance(QRgb c) {
  const auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// How often each colour (RGB) occurs in rect.
inline std::map<QRgb, int> ColourCounts(const QImage& image, const QRect& rect) {
  std::map<QRgb, int> counts;
  const QRect r = rect & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y) & 0xFFFFFF];
  return counts;
}

// The commonest colour in rect (a text's background), black for an empty rect.
inline QRgb Background(const QImage& image, const QRect& rect) {
  const std::map<QRgb, int> counts = ColourCounts(image, rect);
  QRgb back = 0;
  int most = 0;
  for (const auto& [c, n] : counts)
    if (n > most) back = c, most = n;
  return back;
}

// The contrast ratio of the text in rect: its strongest ink against the rect's commonest colour
// (the background). 1 when the rect holds one colour only, 21 for black on white.
inline double TextContrast(const QImage& image, const QRect& rect) {
  const std::map<QRgb, int> counts = ColourCounts(image, rect);
  if (counts.empty()) return 0;
  const double b = Luminance(Background(image, rect));
  double best = 1;
  for (const auto& [c, n] : counts) {
    const double l = Luminance(c);
    best = std::max(best, (std::max(l, b) + 0.05) / (std::min(l, b) + 0.05));
  }
  return best;
}

// The Fusion style with a dark palette (light text on dark faces, as a dark desktop theme gives
// it) for the object's life.
class ScopedDarkPalette {
 public:
  ScopedDarkPalette() : style_(QApplication::style()->name()), palette_(QApplication::palette()) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QColor face(53, 53, 53), base(35, 35, 35), text(240, 240, 240);
    const std::pair<QPalette::ColorRole, QColor> roles[] = {{QPalette::Window, face},
                                                            {QPalette::WindowText, text},
                                                            {QPalette::Base, base},
                                                            {QPalette::AlternateBase, face},
                                                            {QPalette::Text, text},
                                                            {QPalette::Button, face},
                                                            {QPalette::ButtonText, text},
                                                            {QPalette::ToolTipBase, face},
                                                            {QPalette::ToolTipText, text},
                                                            {QPalette::Highlight, QColor(42, 130, 218)},
                                                            {QPalette::HighlightedText, QColor(Qt::black)}};
    QPalette dark;
    for (const auto& [role, colour] : roles) dark.setColor(role, colour);
    QApplication::setPalette(dark);
  }
  ~ScopedDarkPalette() {
    QApplication::setPalette(palette_);
    QApplication::setStyle(QStyleFactory::create(style_));
  }

 private:
  QString style_;
  QPalette palette_;
};

}  // namespace vt_test
