// The accessible objects of a host window's drawn content: HostAccessible stands for the host
// widget and holds the latest snapshot of its client's accessible tree (AccessibleProvider.h);
// DrawnAccessible stands for one node of it, found again by its key in every later snapshot.
//
// The snapshot is made again when the client asked to show something new (HostWidget's change
// count), when an in-place editor was shown or hidden, or after a key or a click; a repaint of
// what was shown already (an expose) makes none. After input the old and the new tree are
// compared, and the focus moving to another node, a node's value, name or checked state changing
// are announced as Qt's accessibility events, so that a screen reader speaks as the user moves.
// Objects of nodes that vanished answer as invalid and are deleted after the current call.
//
// The in-place editors (real Qt controls) appear only while shown, named after the field they
// edit, in place of the field's node; an open drop-down reads its choice as its value.
//
// Each snapshot is indexed once as it is made (a node's place: its parent and index; a table's
// cells by row and column), so that a client reading many nodes costs no walk of the tree each.
// A drawn table answers as Qt's own item views do: the table with its whole row and column
// counts, its cells by row and column, each cell with its column's title and its row's header.
#pragma once
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPointer>
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "platform/gui/AccessibleProvider.h"

namespace vt {

class HostWidget;
class DrawnAccessible;

class HostAccessible : public QAccessibleWidget {
 public:
  explicit HostAccessible(HostWidget* host);
  ~HostAccessible() override;

  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;
  // The part of the host its view shows (all of it, unless a dialog's scrolled view shows less).
  QRect rect() const override;

  // The current snapshot (made again first when stale).
  const AccessNode& Tree() const;
  // The object of the node with the key (made on first use); null when no node has it.
  QAccessibleInterface* ItemFor(const AccessKey& key) const;
  // Where the node with the key sits in the current snapshot; null when no node has it.
  struct Place {
    const AccessNode* node = nullptr;
    const AccessNode* parent = nullptr;  // null for the root
    int index = 0;                       // among the parent's children
  };
  const Place* PlaceOf(const AccessKey& key) const;
  // The shown cell of the table at row and column (-1: the column's title); null when none.
  const AccessNode* CellAt(const AccessNode& table, int row, int column) const;
  // The parent's object of the node with the key: this for a top node.
  QAccessibleInterface* ParentOf(const AccessKey& key) const;
  HostWidget* Host() const;
  bool Act(const AccessKey& key, AccessAction action) const;
  // Compares a new snapshot with the old one and announces focus, value, name and state changes.
  // After input the snapshot is made again; otherwise (after a paint) only when the gadgets drew
  // something since the last one or an editor was shown or hidden. focusCame: the host took the
  // keyboard focus since the last call, so its focused node is announced even if it kept it.
  void Announce(bool afterInput, bool focusCame = false);
  // Names the editor, as it takes the keyboard, after the field it now stands in for.
  void NameEditor(QWidget* editor) const;

 private:
  void Rebuild() const;
  // The client asked to show something new, or an editor came or went, since the snapshot.
  bool Stale() const;
  // The shown child widgets (the open in-place editors).
  QList<QWidget*> ShownWidgets() const;
  // The node an open editor stands in for (focused), or null.
  const AccessNode* EditedNode() const;
  void DropVanished() const;
  static void NameAfter(QWidget* editor, const AccessNode& field);
  void Index(const AccessNode& node, const AccessNode* parent, int index) const;

  mutable AccessNode tree_;
  mutable std::map<AccessKey, Place> places_;
  mutable std::map<std::tuple<AccessKey, int, int>, const AccessNode*> cells_;  // table, row, column
  mutable int builtAtChange_ = -1;
  mutable Rect builtShownPart_;
  mutable QList<QWidget*> builtWidgets_;
  mutable std::map<AccessKey, DrawnAccessible*> items_;
  mutable std::vector<QAccessible::Id> vanished_;
  mutable bool dropQueued_ = false;
  QPointer<QObject> watcher_;  // goes with the widget when the widget goes first
};

// A text a screen reader reads whole and never changes through the interface (a field's or a
// drop-down's shown text): the owner gives the text and its place; offsets, selection and cursor
// are fixed here.
class ReadOnlyAccessibleText : public QAccessibleTextInterface {
 public:
  virtual QString WholeText() const = 0;
  virtual QRect TextRect() const = 0;

  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    (void)selectionIndex, *startOffset = *endOffset = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int startOffset, int endOffset) override { (void)startOffset, (void)endOffset; }
  void removeSelection(int selectionIndex) override { (void)selectionIndex; }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    (void)selectionIndex, (void)startOffset, (void)endOffset;
  }
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int position) override { (void)position; }
  QString text(int startOffset, int endOffset) const override {
    const QString whole = WholeText();
    if (endOffset < 0 || endOffset > whole.size()) endOffset = static_cast<int>(whole.size());
    startOffset = std::clamp(startOffset, 0, endOffset);
    return whole.mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(WholeText().size()); }
  QRect characterRect(int offset) const override { return (void)offset, TextRect(); }
  int offsetAtPoint(const QPoint& point) const override { return (void)point, 0; }
  void scrollToSubstring(int startIndex, int endIndex) override { (void)startIndex, (void)endIndex; }
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = 0, *endOffset = characterCount();
    return (void)offset, QString();
  }
};

class DrawnAccessible : public QAccessibleInterface,
                        public QAccessibleActionInterface,
                        public ReadOnlyAccessibleText,
                        public QAccessibleTableInterface,
                        public QAccessibleTableCellInterface,
                        public QAccessibleValueInterface {
 public:
  DrawnAccessible(const HostAccessible* host, QWidget* widget, const AccessKey& key);

  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text t, const QString& text) override { (void)t, (void)text; }
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString& actionName) const override {
    return (void)actionName, QStringList();
  }

  // The text of a field or a drop-down (its value), read only: a screen reader reads a field's
  // content through this.
  QString WholeText() const override { return ShownText(); }
  QRect TextRect() const override { return rect(); }

  // A table (HostAccessibleTable.cpp). Only the shown rows have cells; the counts are the whole
  // table's. Selection is read, not changed, through these.
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int column) const override;
  QString rowDescription(int row) const override;
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override;
  int columnCount() const override;
  int rowCount() const override;
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override;
  bool isColumnSelected(int column) const override { return (void)column, false; }
  bool isRowSelected(int row) const override;
  bool selectRow(int row) override { return (void)row, false; }
  bool selectColumn(int column) override { return (void)column, false; }
  bool unselectRow(int row) override { return (void)row, false; }
  bool unselectColumn(int column) override { return (void)column, false; }
  void modelChange(QAccessibleTableModelChangeEvent* event) override { (void)event; }

  // A cell of a table.
  bool isSelected() const override;
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override;
  int columnIndex() const override;
  int rowIndex() const override;
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

  // A progress bar's part done, in percent (none while it only sweeps): a reader hears it
  // change as the work goes on.
  QVariant currentValue() const override;
  void setCurrentValue(const QVariant& value) override { (void)value; }
  QVariant maximumValue() const override { return 100; }
  QVariant minimumValue() const override { return 0; }
  QVariant minimumStepSize() const override { return 1; }

  const AccessKey& Key() const { return key_; }
  // The node in the host's current snapshot, or null.
  const AccessNode* Node() const;

 private:
  // The table node this cell is in (its parent), or null.
  const AccessNode* TableOfCell() const;
  QString ShownText() const;

  QPointer<QWidget> widget_;  // the host widget; the host's interface lives as long as it
  const HostAccessible* host_;
  AccessKey key_;
};

// Installs the accessible object of the drop-downs (read by their names, not their choice) over
// the widgets' own; the application's maker calls it once the application exists.
void InstallInPlaceComboFactory();

// Qt's role and state of a node.
QAccessible::Role ToQtRole(AccessRole role);
QAccessible::State ToQtState(const AccessNode& node);

}  // namespace vt
