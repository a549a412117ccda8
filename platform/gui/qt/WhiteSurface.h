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

// background is QPalette::Base (views, fields: text in QPalette::Text), QPalette::Window
// (windows, labels: text in QPalette::WindowText) or QPalette::Button (buttons, a drop-down's
// face: text in QPalette::ButtonText). Disabled text is grey (RGB 128, 128, 128).
void SetWhiteSurface(QWidget* widget, QPalette::ColorRole background);

// A control of the toolkit laid over a face the program draws itself (an editor over a field or a
// table's cell, a drop-down list): every surface of it white with dark text, as the faces around
// it are drawn whatever the palette; a dark palette would otherwise show a dark hole in a light
// dialog, with its light text next to the dark texts drawn beside it.
void SetWhiteControl(QWidget* widget);

}  // namespace vt
