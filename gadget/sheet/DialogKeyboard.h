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
//
// A window may have a sheet walked as a table instead (WalkCellsOf): the whole table is one
// stop, whose current cell takes the keys of the one table keyboard (TableKeyboard.h): Up and
// Down a row, Left and Right (Home and End) along its cells, Page Up / Page Down, Ctrl+Home /
// Ctrl+End. The cell reached is ringed and is what a screen reader is told has the focus (the
// sheet's focus line in the cell's column); Space works it as a click on it does (a switch
// toggles, a button is pressed, a drop-down opens its list, the line header selects its line).
#pragma once
#include <vector>

#include <set>

#include "gadget/KeyWalk.h"
#include "gadget/sheet/TableKeyboard.h"
#include "platform/gui/Geometry.h"

class CGRoot;
class CGPrimitive;
class CGSheetArray;
class CGSheet;

namespace vt {

class DialogKeyboard : public KeyWalk {
 public:
  enum class StopKind { Button, Field, Cell, CellField, Tab, Table };
  struct Stop {
    CGPrimitive* gadget;
    StopKind kind;
  };

  explicit DialogKeyboard(CGRoot* root) : KeyWalk(root), table_(root) {}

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
  // The stop the walk stands on; on a table walked by cells, the current cell's column.
  CGPrimitive* FocusedGadget() const override;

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
  // The sheet is walked as a table, one stop, by cells (a sheet with no lines is no stop).
  void WalkCellsOf(const CGSheet* sheet);
  // On a table walked by cells, its current cell.
  TableKeyboard::Cell CurrentCell() const;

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
  // On a table walked by cells: the key of a table key, moving the current cell; false for a key
  // the table keyboard does not take.
  bool TableKey(uint32_t vk);

 private:
  int IndexOf(const std::vector<Stop>& stops, CGPrimitive* gadget) const;
  // What the ring lies on, redrawn to show or take it away.
  CGPrimitive* RingGadget() const;
  bool MoveLine(int delta);
  bool StepPage(int delta);
  // The focused table's node in tree (the lines it pairs set on the table keyboard); null when
  // the focus is not on a table.
  const AccessNode* TableNode(const AccessNode& tree);
  // The column told focused and the sheet's focus line follow the current cell of table.
  void Follow(const AccessNode& table);
  // The current cell of the focused table scrolled into view and ringed; the sheet's focus line
  // and the column told focused follow it.
  void ShowCell();
  // Space on a table: the current cell worked as a click on it does.
  bool PressCell();

  CGPrimitive* focused_ = nullptr;
  CGSheetArray* cellColumn_ = nullptr;  // on a table: the current cell's column
  TableKeyboard table_;
  std::set<const CGPrimitive*> walkedByCells_;  // the sheets walked by cells
  StopKind kind_ = StopKind::Button;
  bool shown_ = false;
  bool landOnArrival_ = false;
};

}  // namespace vt
