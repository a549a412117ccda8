// What a screen reader is told of the command bars' own parts: a menu's command items and a tool
// bar's overflow button.
//
// A menu item's text carries the key that works it after a tab ("&Open...\tCtrl+O"), so that the
// menu shows the key in its column whether a key of the window's own or one a view handles works
// it. Read as it stands, the item would be named with the key ("Open...<tab>Ctrl+O"); it is named
// by its words alone and gives the key as its shortcut. The action keeps its text, so the menu
// looks as before and no key is given to an action that did not hold it (a key a view handles
// would otherwise be taken from the view, and a key two actions of a window held would work
// neither).
//
// A tool bar too narrow for its buttons shows a button that brings out the others; it is a
// checkable tool button without a text, read as an unnamed check box. It is read as a button
// with its name, expanded while the hidden buttons are shown.
//
// Both are given by a factory the application installs as it starts.
#pragma once
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QPointer>

class QAction;
class QMenu;
class QToolButton;

namespace vt {

class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit MenuItemAccessible(QAction* action);

  bool isValid() const override;
  QObject* object() const override;
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text t, const QString& text) override;
  QRect rect() const override;
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType t) override;

  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;
  QStringList keyBindingsForAction(const QString& actionName) const override;

  // The item's words: its text before the tab, without the mnemonic's marks.
  static QString Words(const QString& text);
  // The key the menu shows for the item: its text after the tab, else its shortcut.
  static QString ShownKey(const QAction& action);

 private:
  // The menu the item is read in: the open one of those that hold the action, else the first.
  QMenu* Owner() const;

  QPointer<QAction> action_;
};

class ToolBarExtensionAccessible : public QAccessibleWidget {
 public:
  explicit ToolBarExtensionAccessible(QToolButton* button);

  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;
  QStringList actionNames() const override;
  void doAction(const QString& actionName) override;

 private:
  QToolButton* Button() const;
};

}  // namespace vt
