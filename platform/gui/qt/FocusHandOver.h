// FocusHandOver: the keyboard handed to a widget of another window of the program.
//
// A widget given the focus while its window is not the active one only becomes that window's
// focus widget: the keyboard stays where it was. A command chosen in a tool window (its Alt and
// mnemonic open the main window's menus) that opens or brings up a graph window, or a key that
// goes on to the next pane, means the user goes there: the widget's window is brought forward
// and activated too, and the widget has the keyboard once the window system has activated it.
// With no window of the program active (the user works in another program) nothing is brought
// forward; nor while a modal dialog holds the program.
//
// A window that serves another (a tool window beside the graph window it works on) and is hidden
// while it holds the keyboard gives the keyboard to the widget it serves, not to wherever the
// window system puts it (the main window's last focused control, a pane perhaps): a user who
// closes the tool window with Escape goes back to what the window was working on.
#pragma once
#include <Qt>
#include <functional>

class QWidget;

namespace vt {

void HandFocusTo(QWidget* widget, Qt::FocusReason reason);

// The one way a window of the program comes forward for the user: a window the user has just
// worked on from another program (a file dropped on it), a window a command brings up, a dialog
// the keyboard goes back to. Its top-level window is raised and activated, and the keyboard goes
// with it to its focus widget (a graph window the drop opened), while the program from which the
// file was dragged keeps the window system's focus otherwise. A window a modal dialog holds (the
// dialog is open, and the window is neither the dialog nor opened from it) is raised only: it
// takes no keyboard.
void BringForwardForUser(QWidget* window);

// From now on, window hidden while it holds the keyboard hands it to the widget served() names
// then (null: the window system decides).
void HandFocusBackWhenHidden(QWidget* window, std::function<QWidget*()> served);

// Once a modal window of the program closes, the window the window system gives the keyboard
// back to takes it in the program too. The window system may hand it back while the modal window
// is still closing; the program then turns that activation down (a window a modal one blocks
// takes no keyboard) and hears of none later: the window has the window system's focus, yet no
// widget has the keyboard, and neither Tab nor a click in it (a window already focused is not
// focused again) gives it back. So it is, too, when a popup of the closing window (a completer's
// list under a typed file name) was still open as the activation came.
// A modal window opened from another modal one (a folder or file chooser, a colour picker, a
// message from a dialog) hands the keyboard back to the one it came from as it closes: the
// window system may give it to nothing, or to the main window the dialog still holds, where no
// key reaches anything. The same holds whenever the window system later puts the keyboard on a
// window a modal one holds. When the window system gives the keyboard back to that dialog itself
// while the program turns it down (a popup of the closing window was still open), the dialog
// takes it once the popup has closed, as the window above does.
// A window the program has hidden (a progress window that came and went) never takes or keeps the
// keyboard, whatever order the window system's events come in (its activation asked as it showed
// may be answered after it was hidden): the window the user worked in last takes it back, and a
// key the window system still sends to the hidden window goes to that window's control instead;
// no control of the hidden window acts on it. Installed once; later calls do nothing.
void InstallActivationAfterModals();

}  // namespace vt
