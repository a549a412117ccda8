// FocusHandOver: the keyboard handed to a widget of another window of the program.
//
// A widget given the focus while its window is not the active one only becomes that window's
// focus widget: the keyboard stays where it was. A command chosen in a tool window (its Alt and
// mnemonic open the main window's menus) that opens or brings up a graph window, or a key that
// goes on to the next pane, means the user goes there: the widget's window is brought forward
// and activated too, and the widget has the keyboard once the window system has activated it.
// With no window of the program active (the user works in another program) nothing is brought
// forward; nor while a modal dialog holds the program.
#pragma once
#include <Qt>

class QWidget;

namespace vt {

void HandFocusTo(QWidget* widget, Qt::FocusReason reason);

}  // namespace vt
