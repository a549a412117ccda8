// Menu items named without their key, and the tool bar's overflow button named (see
// MenuItemAccessible.h).
#include "platform/gui/qt/MenuItemAccessible.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <QWidgetAction>
#include <QWindow>

#include "platform/gui/StringTable.h"

namespace vt {

namespace {

// A string-table id, loaded only when the overflow button has no accessible name of its own.
constexpr uint32_t kIdsMoreButtons = 5110;  // "More buttons"

// The menus that hold the action.
QList<QMenu*> MenusOf(const QAction* action) {
  // Only the menus are kept: an action that also sits on a tool bar has that bar among its
  // associated objects, and the bar is skipped.
  QList<QMenu*> menus;
  for (QObject* object : action->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(object)) menus.append(menu);
  return menus;
}

// Qt asks each installed factory with the object's class name. A null answer leaves the toolkit's
// own interface in place, so only the two cases below are changed.
QAccessibleInterface* MakeCommandBarAccessible(const QString& className, QObject* object) {
  // The overflow button is recognised by its class name, then checked to be a tool button before
  // it is wrapped.
  if (className == QLatin1String("QToolBarExtension")) {
    if (auto* button = qobject_cast<QToolButton*>(object)) return new ToolBarExtensionAccessible(button);
    return nullptr;
  }
  // An action held by no menu, for example one only on a tool bar, is also left to the toolkit.
  auto* action = qobject_cast<QAction*>(object);
  // A submenu's entry, a separator and a widget shown in a menu stay as the toolkit reads them.
  if (!action || qobject_cast<QWidgetAction*>(action) || action->isSeparator() || action->menu() ||
      MenusOf(action).isEmpty())
    return nullptr;
  return new MenuItemAccessible(action);
}

void InstallCommandBarFactory() { QAccessible::installFactory(MakeCommandBarAccessible); }

}  // namespace

// Runs as the core application is built, so the factory is in place before any widget is first
// read.
Q_COREAPP_STARTUP_FUNCTION(InstallCommandBarFactory)

MenuItemAccessible::MenuItemAccessible(QAction* action) : action_(action) {}

// Example: "&Open...\tCtrl+O" keeps "&Open..." before the tab and drops the '&' to give "Open...".
// "Save && Exit" gives "Save & Exit". A lone '&' at the very end is dropped.
QString MenuItemAccessible::Words(const QString& text) {
  const QString words = text.section(QLatin1Char('\t'), 0, 0);
  QString out;
  out.reserve(words.size());
  for (qsizetype i = 0; i < words.size(); ++i) {
    // "&&" shows one ampersand; a single one marks the mnemonic.
    if (words[i] == QLatin1Char('&') && ++i == words.size()) break;
    out += words[i];
  }
  return out.trimmed();
}

QString MenuItemAccessible::ShownKey(const QAction& action) {
  // Text after the tab takes precedence over the shortcut, so a key a view handles is still
  // reported. Without a tab, the shortcut is given in its native form, which is empty when there
  // is none.
  const qsizetype tab = action.text().indexOf(QLatin1Char('\t'));
  if (tab >= 0) return action.text().mid(tab + 1).trimmed();
  return action.shortcut().toString(QKeySequence::NativeText);
}

namespace {

// Whether the menu is open, or is one of the menus a menu bar holds now (a window's two menu bars
// share their commands' actions, and only one of them is in the bar at a time).
bool InReach(const QMenu* menu, int depth = 0) {
  if (menu->isVisible()) return true;
  // The depth cap stops the climb even if menus hold each other in a loop.
  if (depth > 8) return false;
  for (QObject* holder : menu->menuAction()->associatedObjects()) {
    // A menu placed in a menu bar counts as in reach even while it is closed.
    if (qobject_cast<QMenuBar*>(holder)) return true;
    if (auto* parent = qobject_cast<QMenu*>(holder); parent && InReach(parent, depth + 1)) return true;
  }
  return false;
}

}  // namespace

// Checked in order: an open menu, then one a bar reaches, then the first holder. The result is
// null only when the action is gone or sits in no menu.
QMenu* MenuItemAccessible::Owner() const {
  if (!action_) return nullptr;
  const QList<QMenu*> menus = MenusOf(action_);
  for (QMenu* menu : menus)
    if (menu->isVisible()) return menu;
  for (QMenu* menu : menus)
    if (InReach(menu)) return menu;
  return menus.isEmpty() ? nullptr : menus.front();
}

// False once the action is deleted or removed from every menu. In that case state() also reports
// the item as invalid.
bool MenuItemAccessible::isValid() const { return Owner() != nullptr; }

QObject* MenuItemAccessible::object() const { return action_; }

QWindow* MenuItemAccessible::window() const {
  QMenu* menu = Owner();
  // The native window of the menu's top-level widget.
  return menu ? menu->window()->windowHandle() : nullptr;
}

QAccessibleInterface* MenuItemAccessible::parent() const {
  QMenu* menu = Owner();
  return menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
}

// A menu item has no children, so these four methods always answer empty.
QAccessibleInterface* MenuItemAccessible::child(int index) const {
  (void)index;
  return nullptr;
}

int MenuItemAccessible::childCount() const { return 0; }

int MenuItemAccessible::indexOfChild(const QAccessibleInterface* child) const {
  (void)child;
  return -1;
}

QAccessibleInterface* MenuItemAccessible::childAt(int x, int y) const {
  (void)x;
  (void)y;
  return nullptr;
}

QString MenuItemAccessible::text(QAccessible::Text t) const {
  if (!action_) return {};
  switch (t) {
    case QAccessible::Name:
      return Words(action_->text());
    case QAccessible::Accelerator:
      return ShownKey(*action_);
    case QAccessible::Description:
      return action_->statusTip();
    default:
      return {};
  }
}

// Names come from the action and cannot be set from here.
void MenuItemAccessible::setText(QAccessible::Text t, const QString& text) {
  (void)t;
  (void)text;
}

QRect MenuItemAccessible::rect() const {
  QMenu* menu = Owner();
  if (!menu || !action_) return {};
  // actionGeometry is relative to the menu, so it is shifted by the menu's screen origin. An item
  // at (0,40) in a menu at (300,200) gives (300,240).
  return menu->actionGeometry(action_).translated(menu->mapToGlobal(QPoint(0, 0)));
}

QAccessible::Role MenuItemAccessible::role() const { return QAccessible::MenuItem; }

QAccessible::State MenuItemAccessible::state() const {
  QAccessible::State s;
  QMenu* menu = Owner();
  if (!menu || !action_) {
    s.invalid = true;
    return s;
  }
  // The item is hidden when the menu is not shown, or when the action itself is hidden.
  s.invisible = !menu->testAttribute(Qt::WA_WState_Visible) || !action_->isVisible();
  s.focused = menu->activeAction() == action_;
  s.hotTracked = menu->style()->styleHint(QStyle::SH_Menu_MouseTracking) != 0;
  s.disabled = !action_->isEnabled();
  s.focusable = action_->isEnabled();
  s.checkable = action_->isCheckable();
  s.checked = action_->isChecked();
  return s;
}

// Only the action interface is offered on top of the base interface.
void* MenuItemAccessible::interface_cast(QAccessible::InterfaceType t) {
  return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList MenuItemAccessible::actionNames() const {
  return action_ ? QStringList{pressAction()} : QStringList{};
}

void MenuItemAccessible::doAction(const QString& actionName) {
  // A press on a disabled item does nothing.
  if (action_ && action_->isEnabled() && actionName == pressAction()) action_->trigger();
}

QStringList MenuItemAccessible::keyBindingsForAction(const QString& actionName) const {
  if (!action_ || actionName != pressAction()) return {};
  const QString key = ShownKey(*action_);
  // An item with no key reports no binding rather than one empty string.
  return key.isEmpty() ? QStringList{} : QStringList{key};
}

ToolBarExtensionAccessible::ToolBarExtensionAccessible(QToolButton* button)
    : QAccessibleWidget(button, QAccessible::Button) {}

QToolButton* ToolBarExtensionAccessible::Button() const { return static_cast<QToolButton*>(widget()); }

QString ToolBarExtensionAccessible::text(QAccessible::Text t) const {
  // A name the button was given explicitly is kept.
  if (t == QAccessible::Name && Button()->accessibleName().isEmpty())
    return QString::fromStdString(LoadString(kIdsMoreButtons));
  return QAccessibleWidget::text(t);
}

QAccessible::State ToolBarExtensionAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  // Checked while the bar shows the buttons it has no room for.
  s.expandable = true;
  s.expanded = Button()->isChecked();
  s.collapsed = !Button()->isChecked();
  return s;
}

QStringList ToolBarExtensionAccessible::actionNames() const {
  // Press comes first, ahead of the widget's own actions.
  return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void ToolBarExtensionAccessible::doAction(const QString& actionName) {
  if (actionName == pressAction()) {
    // Going through click() makes the button toggle and emit its signals just as a mouse click
    // would.
    if (Button()->isEnabled()) Button()->click();
    return;
  }
  QAccessibleWidget::doAction(actionName);
}

}  // namespace vt
