// The keyboard side of a root that the user works without a mouse: which gadget holds the
// visible keyboard focus, how Tab, Shift+Tab, Space and the arrows move or press it, and the
// ring that shows it.
//
// The root owns at most one; a root without it routes every key to its gadgets as before. The
// root hands it the keys it gets while no in-place editor is open, the edits that end with Tab
// or Shift+Tab (so that Tab goes on from a field to the next control, buttons included), the
// presses of the mouse (the focus follows a click) and the gadgets that go; it asks it to draw
// the ring whenever drawn pixels reach the window. The ring shows only while the root's window
// holds the keyboard (HostWindow::HasKeyboard): with the keyboard elsewhere (another window, a
// pane, a dialog) a ring left standing would tell the user that typing goes here. The focused
// gadget is kept meanwhile, and its ring comes back on it with the keyboard.
#pragma once
#include <cstdint>

#include "platform/gui/AccessibleProvider.h"

class CGPrimitive;

namespace vt {

class DeviceContext;

class GadgetKeyFocus {
 public:
  virtual ~GadgetKeyFocus() = default;
  // A key that reached the root with no editor open; true when it was used. shift: Shift held.
  virtual bool OnKeyDown(uint32_t vk, bool shift) = 0;
  // A character typed with no editor open (a key that types, Space included; ch a Unicode code
  // point), before the key itself is offered to OnKeyDown. True when it opened an in-place text
  // editor, which is to take the key as typed there.
  virtual bool OnTypedChar(uint32_t ch) {
    (void)ch;
    return false;
  }
  // An edit of gadget ended with Tab (forward) or Shift+Tab; true when the focus moved on.
  virtual bool CarryOn(CGPrimitive* gadget, bool forward) = 0;
  // A mouse press at (x, y), root coordinates, before it is routed.
  virtual void OnMousePress(int32_t x, int32_t y) = 0;
  // Draws the ring, when one is shown, into dc (root coordinates); the clip is kept. The root
  // calls it only while its window holds the keyboard.
  virtual void DrawFocus(DeviceContext* dc) = 0;
  // Redraws what the ring, when one is shown, lies on: the root's keyboard came or went, and the
  // root draws the ring again or leaves it off.
  virtual void RedrawFocus() = 0;
  // The root's window took the keyboard (here) or lost it while no in-place editor was open,
  // after the root redrew the ring.
  virtual void OnKeyboardHere(bool here) { (void)here; }
  virtual void Forget(CGPrimitive* gadget) = 0;
  // The gadget that holds the keyboard focus (a sheet's column: on its focus line), or null; what
  // a screen reader is told has the focus.
  virtual CGPrimitive* FocusedGadget() const { return nullptr; }
  // The part of the focused stop the keys stand on inside it (a trace of the plot that the arrows
  // reached), as the node's key in the accessible tree, while the ring shows; owner 0 when none.
  // Where the window draws that part a second time (a trace's legend entry), it marks it there.
  virtual AccessKey MarkedPart() const { return {}; }
};

}  // namespace vt
