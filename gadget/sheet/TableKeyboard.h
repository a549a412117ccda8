// The one keyboard of a drawn table, which every window with a table walks it by: the graph
// window's sheet and lists (GraphKeyboard), the Control window's table and the automatic-import
// folder table (DialogKeyboard). A current cell takes the keys as in an item view: the arrows
// move it by a row or a column, Page Up / Page Down by the rows shown, Home / End to the first or
// last column (of a list: row) and Ctrl+Home / Ctrl+End to the first or last row. The table
// scrolls to keep it shown and it is ringed (a list's whole row); a click on a cell makes it the
// current one.
//
// Everything is read from the table's accessible node, the same a screen reader reads: its row
// and column counts, and the shown cells' bounds, from which the place of a row not shown follows
// (the rows are of one height). A window whose table draws each row on a few lines (the Control
// window's channel of two) says so, and its rows are walked and ringed as the reader hears them:
// a row at a time, its lines together. The table gadget is a scroll manager; its body's scroll
// position is what moves. What a key does to the walk's focus, the ring's redraw and what Space
// does stay with the window's keyboard.
#pragma once
#include <cstdint>
#include <map>

#include "platform/gui/AccessibleProvider.h"
#include "platform/gui/Geometry.h"

class CGRoot;
class CGPrimitive;

namespace vt {

class TableKeyboard {
 public:
  struct Cell {
    int row = 0;
    int column = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  explicit TableKeyboard(CGRoot* root) : root_(root) {}

  // How many of the node's rows make one row as walked (2: a row drawn on a pair of lines); 1
  // unless set.
  void SetLinesPerRow(const AccessKey& table, int lines);
  int LinesPerRow(const AccessKey& table) const;
  // The rows as walked.
  int RowCount(const AccessNode& table) const;

  // The current cell of the table with the key (the first cell while none was set).
  Cell Current(const AccessKey& table) const;
  // The current cell of table, kept inside its rows and columns; until a key or a click chooses
  // one, on the first row the table shows whole.
  Cell CellIn(const AccessNode& table) const;
  void SetCurrent(const AccessKey& table, const Cell& cell) { cells_[table] = cell; }
  // The shown node of the cell (of its first line), or null.
  const AccessNode* CellNode(const AccessNode& table, const Cell& cell) const;
  // Where the cell is drawn: its lines together; empty when it is not shown.
  Rect CellBounds(const AccessNode& table, const Cell& cell) const;
  // The part of the root the table's rows show in (its body), in root coordinates.
  Rect ViewOf(const AccessNode& table) const;
  // The part of the cell the table shows now (the column that heads the rows lies beside the
  // body and scrolls only with the rows); empty when it is scrolled out of view.
  Rect ShownBounds(const AccessNode& table, const Cell& cell) const;

  // Moves the current cell of table for the key; false for a key that moves none (the current
  // cell then stays). control: Ctrl held.
  bool Key(const AccessNode& table, uint32_t vk, bool control);
  // Scrolls the table with the key to show its current cell, then rings it as the table shows it
  // now (described anew).
  void Show(const AccessKey& table);
  // Rings the current cell of table as the tree shows it.
  void Ring(const AccessNode& table);
  // The ring moved by the scrolling of the ringed table since it was placed, clipped to what the
  // table shows; empty when the cell is scrolled out of view.
  Rect RingNow() const;
  // The cell under the point (root coordinates) becomes the current one; false when no cell is
  // there. A list's cells share their row's bounds: the row is taken, the column kept.
  bool TakePoint(const AccessNode& table, const Point& at);
  void Forget(CGPrimitive* gadget);

 private:
  CGRoot* root_;
  std::map<AccessKey, Cell> cells_;  // each table's current cell
  std::map<AccessKey, int> lines_;   // each table's lines a row, where more than one
  // The ringed table, its ring, the table's scroll position when it was placed, and whether its
  // cell lies in the column that heads the rows (which does not scroll sideways).
  AccessKey ringed_{};
  Rect ring_{};
  Point ringScroll_{};
  bool ringFixedX_ = false;
};

}  // namespace vt
