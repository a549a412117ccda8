// The keyboard of a gadget dialog or tool window: Tab and Shift+Tab walk every control the user
// can act on (fields, drop-downs, push buttons, check boxes and radio buttons, and the columns of
// a sheet that toggle, press or edit), a ring shows which one holds the focus, and Space works
// it as a click does; Up and Down move the focus line of a sheet (by its rows, where a row spans
// more than one line). A set of pages is one stop, its
// current page's tab (then the page's own controls), and Left and Right there go to the page
// before or after, as a click on its tab does. A sheet's line header comes before its columns, as
// it lies left of them.
//
// A control is worked through the root's own mouse handling (a press and a release at the
// middle of the control or of its cell on the focus line), so a key does exactly what a click
// does and nothing else. A field opens its in-place editor as soon as the walk reaches it, as
// Tab already carries an open editor from field to field; Tab out of an editor goes on to the
// next control, buttons included. A field ringed with its editor closed (where a dialog opens)
// opens it to the first character typed there, which the editor takes as typed. The walk is the
// one of KeyWalk.h: it follows the window's accessible tree, first to last, as a screen reader
// reads it, and wraps; this class says which nodes are the dialog's stops.
#pragma once
#include <vector>

#include "gadget/KeyWalk.h"
#include "platform/gui/Geometry.h"

class CGRoot;
class CGPrimitive;
class CGSheetArray;

namespace vt {

class DialogKeyboard : public KeyWalk {
 public:
  enum class StopKind { Button, Field, Cell, CellField, Tab };
  struct Stop {
    CGPrimitive* gadget;
    StopKind kind;
  };

  explicit DialogKeyboard(CGRoot* root) : KeyWalk(root) {}

  bool OnKeyDown(uint32_t vk, bool shift) override;
  // A character typed on a ringed field whose editor is closed opens the editor, as Space does,
  // and the character goes into it: a dialog that opens ringing a field takes typing at once.
  // Space stays the key that only opens; a drop-down keeps its keys (a letter opening its list
  // would choose nothing).
  bool OnTypedChar(uint32_t ch) override;
  bool CarryOn(CGPrimitive* gadget, bool forward) override;
  void OnMousePress(int32_t x, int32_t y) override;
  void DrawFocus(DeviceContext* dc) override;
  void RedrawFocus() override;
  void Forget(CGPrimitive* gadget) override;
  void OnKeyboardHere(bool here) override;
  // The stop the walk stands on; a window that walks a table's cells by their columns tells the
  // cell's column instead (its row's header is the stop).
  CGPrimitive* FocusedGadget() const override { return focused_; }

  // The controls in walk order, as they stand now (hidden and disabled ones left out).
  std::vector<Stop> Stops() const;
  CGPrimitive* Focused() const { return focused_; }
  bool RingShown() const { return shown_ && focused_; }
  // The ring's rectangle in root coordinates (empty without a focused control); on a sheet, the
  // focus line's row in the column FocusedGadget tells.
  Rect FocusRect() const;
  // Moves the focus to the next (or previous) control; false when there is none.
  bool Move(bool forward);
  // Works the focused control as a click does (a field opens its editor).
  bool Press();
  // Puts the focus, ringed, on stop (one of Stops()), as the walk reaching it does.
  void Land(const Stop& stop);
  // The first time the keyboard comes to the window, the focus lands on the first control of the
  // walk unless a control has it already, as a dialog box opens with its first control focused;
  // otherwise the keyboard would stand on the bare window, which a screen reader tells by its
  // title alone, and only the first Tab would show where it is. A field is ringed without
  // opening its editor, so that Enter and Escape still end the dialog.
  void LandOnArrival() { landOnArrival_ = true; }

 protected:
  // Push buttons, check boxes and radio buttons (a radio box's choice by its title, then its
  // fields), fields that take the focus, the current page's tab, a sheet's columns that a click
  // works (the line header first), a number field's arrows.
  bool StopsOf(const AccessNode& node, const AccessNode* parent, size_t index,
               std::vector<KeyWalk::Stop>* out) const override;
  // How many lines of the column's sheet make one row, as a reader is told them and as Up and
  // Down walk them (the focus line is a row's first); 1 unless a window pairs its lines.
  virtual int LinesPerRow(const CGSheetArray* column) const {
    (void)column;
    return 1;
  }
  // The ring shows again where it stands (a key that moved within the focused stop).
  void ShowRingAgain();
  StopKind FocusedKind() const { return kind_; }

 private:
  int IndexOf(const std::vector<Stop>& stops, CGPrimitive* gadget) const;
  // What the ring lies on, redrawn to show or take it away.
  CGPrimitive* RingGadget() const;
  bool MoveLine(int delta);
  bool StepPage(int delta);

  CGPrimitive* focused_ = nullptr;
  StopKind kind_ = StopKind::Button;
  bool shown_ = false;
  bool landOnArrival_ = false;
};

}  // namespace vt
