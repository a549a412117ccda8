// The keyboard of a graph window's views: Tab and Shift+Tab walk the page tabs, the trend view's
// plot and legend items, and the table of the sheet or list view; a ring shows which one holds
// the focus, Space (or Enter) works it as a click does (a tab shows its group, a legend item
// shows or hides its trace), the arrows on the tab row and Ctrl+Page Up / Ctrl+Page Down show the
// previous or the next group or list. On an axis heading of the legend, Right or '+' unfolds the
// channels under it and Left or '-' folds them, as a click on its expand box does. What is read
// as a list (the legend) is walked as one: Down and Up go to its next and previous entry the walk
// stops at, and hold at either end. On the plot, Down and Up walk its traces, each told focused
// with its values at the cursors ("CH001, A 1.9 °C, B 1.9 °C"); Up from the first goes back to
// the plot itself. The plot keeps its ring and the trace reached is marked at its entry in the
// legend, where it is named and drawn in its colour, by the legend's own band (MarkedPart): one
// mark, the strongest the legend has, in place of the selected channel's while the ring shows, so
// that no other entry looks the current one.
//
// A ring goes where its stop is drawn now: a view resized or laid out anew (maximised, a legend
// shown or hidden) takes it along.
//
// In a table a current cell takes the keys of the one table keyboard (TableKeyboard.h): as in an
// item view, scrolled to keep it shown and ringed (a list's whole row). Moving it leaves the
// selection alone (the selection is the document's cursors): Space selects its row as a click
// there does, and Shift+Space stretches the selection to it as a Shift+click does.
//
// The stops are the nodes a screen reader finds in the view (KeyWalk.h): what the keyboard
// reaches is what is read, and a key works a stop through the root's own mouse handling at the
// point the node's action clicks, so that it does exactly what the click does. The walk wraps.
// The focus follows a click on a stop (in a table, the current cell to the cell clicked); the
// ring shows again with the next key.
//
// The view taking the keyboard focus puts it on a stop at once, so that a screen reader hears a
// named control rather than the bare view: the one it stood on before, else the view's content
// (the plot, or the table of a sheet or list). A view whose content is not there yet (its data
// still loading) puts it there when its tree is next described with it; the first key finds it
// there, or on the first stop when the view has no content.
#pragma once
#include <cstdint>
#include <vector>

#include "gadget/KeyWalk.h"
#include "gadget/sheet/TableKeyboard.h"
#include "platform/gui/AccessibleProvider.h"
#include "platform/gui/Geometry.h"

class CGRoot;
class CGPrimitive;

namespace vt {

class GraphKeyboard : public KeyWalk {
 public:
  // A stop's selected state is a page tab's whose group is shown; an axis heading's check box
  // has its expand box as fold, and its expanded state says whether that is unfolded.
  using Stop = KeyWalk::Stop;
  // A table's current cell.
  using Cell = TableKeyboard::Cell;

  explicit GraphKeyboard(CGRoot* root) : KeyWalk(root), table_(root) {}

  bool OnKeyDown(uint32_t vk, bool shift) override;
  bool CarryOn(CGPrimitive*, bool) override { return false; }
  void OnMousePress(int32_t x, int32_t y) override;
  void DrawFocus(DeviceContext* dc) override;
  void RedrawFocus() override {
    if (RingShown()) RedrawRing();
  }
  void Forget(CGPrimitive* gadget) override;

  // The stops in walk order, as the view shows them now.
  std::vector<Stop> Stops() const { return WalkStops(); }
  // The focused stop's key (owner 0 while none is).
  const AccessKey& Focused() const { return focused_; }
  // On the plot, the key of the trace the arrows reached (owner 0: the plot itself).
  const AccessKey& FocusedTrace() const { return trace_; }
  AccessKey MarkedPart() const override { return RingShown() ? trace_ : AccessKey{}; }
  bool RingShown() const { return shown_ && focused_.owner != 0; }
  // Marks the focused stop's node focused in a tree described of the root (on a table, the
  // current cell's); a click since the last key is taken first, so that the tree tells where
  // the focus went with it.
  void MarkFocus(AccessNode* tree);
  // The current cell of the table with the key (the first cell while none was set).
  Cell CurrentCell(const AccessKey& table) const { return table_.Current(table); }

  // The view took the keyboard focus (keyboard: by a key or a command, when the ring shows), or
  // lost it.
  void OnFocusIn(bool keyboard);
  void OnFocusOut();

  bool Move(bool forward);
  bool Press();
  // On a heading, unfolds (or folds) what it heads; true when the key was a heading's.
  bool Fold(bool open);
  // Shows the group delta pages on from the shown one (wrapping); the focus goes to its tab when
  // it stood on the tab row.
  bool StepPage(int delta);
  // On the plot, the trace delta traces on (the plot itself before the first); false where the
  // focus is not on a plot that has traces.
  bool StepTrace(int delta);
  // In a list (the legend), the entry delta entries on among those the walk stops at, held at
  // either end as a list box holds; false where the focus is not on an entry of a list.
  bool StepEntry(int delta);

 protected:
  // Page tabs, the plot, legend items and axis headings (where their box is shown), and tables.
  bool StopsOf(const AccessNode& node, const AccessNode* parent, size_t index,
               std::vector<Stop>* out) const override;

 private:
  void Land(const Stop& stop);
  // On arrival with no stop focused: the content stop among stops (or with anyStop, when there is
  // none, the first) becomes the focused one, ringed when ring; false while there is none.
  bool Arrive(const std::vector<Stop>& stops, bool ring, bool anyStop);
  // A click in the middle of hit, then the focused stop's ring where the click left it.
  void ClickAt(const Rect& hit);
  void RedrawRing();
  // The stop under the last click becomes the focused one (in a table, its cell the current
  // one); tree: the root's tree as described now.
  void TakeClick(const AccessNode& tree);
  void TakeClick();

  // GraphKeyboardTable.cpp: the keys of a focused table (the table keyboard's, and Space); false
  // for a key it does not take.
  bool TableKey(uint32_t vk, bool shift, bool control);
  // Scrolls the focused table to show its current cell, then rings it.
  void ShowCell();
  // Space on a table: a click on the current row, with Shift held when extend.
  bool SelectRow(bool extend);

  AccessKey focused_{};
  AccessKey trace_{};  // on the plot: the trace reached (owner 0: none)
  Rect ring_{};
  bool shown_ = false;
  bool clicked_ = false;  // a click since the last key, at click_
  Point click_{};
  TableKeyboard table_;  // each table's current cell, and the focused table's ring
  // Places the rings where the view draws their stops now, when the view was laid out anew, the
  // focus or the trace moved since they were placed (what the stamp holds).
  void FollowLayout();
  struct RingStamp {
    AccessKey focused, trace;
    Rect owner, root;
    friend bool operator==(const RingStamp&, const RingStamp&) = default;
  };
  RingStamp StampNow() const;

  RingStamp stamp_{};
  bool onTable_ = false;
  bool arriving_ = false;  // the view has the focus and no stop was there to take it
};

}  // namespace vt
