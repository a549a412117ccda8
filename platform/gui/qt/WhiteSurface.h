// A white surface with dark text on it, whatever the desktop's palette.
//
// The panes' windows are white by design. Setting only the background colour keeps the palette's
// own text colour, which a dark palette makes light: white text on white. The text colour is
// therefore set with the background, for every colour group, and the palette's children inherit
// both.
#pragma once
#include <QPalette>

class QWidget;

namespace vt {

// background is QPalette::Base (views, fields: text in QPalette::Text) or QPalette::Window
// (windows, labels: text in QPalette::WindowText). Disabled text is grey (RGB 128, 128, 128).
void SetWhiteSurface(QWidget* widget, QPalette::ColorRole background);

}  // namespace vt
