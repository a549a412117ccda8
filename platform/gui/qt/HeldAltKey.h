// HeldAltKey: an Alt key handed back late, after the menu it opened.
//
// With a screen reader listening to the keyboard, the accessibility bridge holds each key the
// program receives until the reader has seen it, and hands it on afterwards (at the latest once
// its wait of a tenth of a second runs out). The mnemonic of Alt+letter is matched at once, so the
// letter's menu opens first and the Alt that came before it arrives afterwards, in the open menu:
// an open menu takes Alt as "close the menus", and the focus falls back to the window. A user who
// opens a menu by Alt+letter, letter under a reader saw it close at once and the second letter
// typed into the window.
//
// The filter installed here drops an Alt press handed back late into a menu that opened after the
// key was pressed, and the release that goes with it. An Alt pressed while the menu was already
// open still closes it, as without a reader.
#pragma once

class QObject;

namespace vt {

// Installs the filter on the application once; later calls do nothing.
void InstallHeldAltKeyFilter();

// The filter's decision for one key event, kept apart from the Qt events it is made of:
// true when the event is to be dropped.
class HeldAltKey {
 public:
  // shortcutOverride: the spontaneous shortcut check Qt sends before each key press, which the
  // bridge does not hold back (the moment the key was really pressed). popup: the popup open
  // when the event arrives (null: none).
  bool Drop(bool shortcutOverride, bool press, bool release, bool spontaneous, bool alt, const void* popup);

 private:
  const void* popupAtPress_ = nullptr;
  bool pressDropped_ = false;
};

}  // namespace vt
