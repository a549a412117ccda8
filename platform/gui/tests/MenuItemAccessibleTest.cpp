// What a screen reader is told of the command bars: every item of the menu bars and the context
// menus is named by its words alone and gives the key its menu shows as its shortcut, while the
// menus still show that key and every key of the window is held by one action as before; and a
// tool bar too narrow for its buttons shows a named overflow button, read as a button that
// expands.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/CommandRouter.h"
#include "platform/gui/MenuResources.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/CommandBars.h"

namespace {

struct ReadItem {
  QString shown;  // the action's text, as the menu shows it
  QString name;
  QString key;
  QStringList bindings;
  QAccessible::Role role;
};

// Every command item of menu and its submenus, as the reader's object of its menu gives it.
void ReadMenu(QMenu* menu, std::vector<ReadItem>& out) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
  ASSERT_NE(iface, nullptr);
  ASSERT_EQ(iface->childCount(), menu->actions().size());
  for (int i = 0; i < iface->childCount(); ++i) {
    QAction* action = menu->actions()[i];
    if (action->isSeparator()) continue;
    if (action->menu()) {
      ReadMenu(action->menu(), out);
      continue;
    }
    QAccessibleInterface* item = iface->child(i);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->object(), action);
    EXPECT_EQ(item->parent()->object(), menu);
    EXPECT_EQ(iface->indexOfChild(item), i);
    QAccessibleActionInterface* acts = item->actionInterface();
    ASSERT_NE(acts, nullptr);
    out.push_back({action->text(), item->text(QAccessible::Name), item->text(QAccessible::Accelerator),
                   acts->keyBindingsForAction(QAccessibleActionInterface::pressAction()), item->role()});
  }
}

TEST(MenuItemAccessible, EveryMenuItemIsNamedByItsWordsAndGivesItsKeyApart) {
  QWidget window;
  vt::CommandRouter router;
  vt::CommandBars bars(&window, router);
  bars.InstallAccelerators(vt::kAcceleratorsMain);
  QMenuBar bar(&window);
  const struct {
    int menuId;
    bool popup;
  } kMenus[] = {{vt::kMenuMain, false},
                {vt::kMenuGraphWindow, false},
                {334, true},
                {335, true},
                {336, true},
                {337, true},
                {338, true},
                {349, true}};
  std::map<QString, std::pair<QString, QString>> heard;  // shown text: name, key
  for (const auto& m : kMenus) {
    SCOPED_TRACE(m.menuId);
    // A command of both menu bars has one action, read in the menu of the bar shown.
    std::vector<QMenu*> menus;
    if (m.popup) {
      menus.push_back(bars.BuildPopup(m.menuId, &window));
    } else {
      bars.ShowMenus(&bar, m.menuId);
      menus = bars.Menus(m.menuId);
    }
    std::vector<ReadItem> items;
    for (QMenu* menu : menus) ReadMenu(menu, items);
    ASSERT_FALSE(items.empty());
    for (const ReadItem& item : items) {
      SCOPED_TRACE(item.shown.toStdString());
      EXPECT_EQ(item.role, QAccessible::MenuItem);
      EXPECT_FALSE(item.name.isEmpty());
      EXPECT_FALSE(item.name.contains(QLatin1Char('\t')));
      EXPECT_FALSE(item.name.contains(QLatin1Char('&')));
      // The menu still shows the key in its column after the words.
      const qsizetype tab = item.shown.indexOf(QLatin1Char('\t'));
      const QString shownKey = tab < 0 ? QString() : item.shown.mid(tab + 1);
      EXPECT_EQ(item.key, shownKey);
      EXPECT_EQ(item.bindings, shownKey.isEmpty() ? QStringList{} : QStringList{shownKey});
      heard[item.shown] = {item.name, item.key};
    }
  }
  // A few as a reader hears them.
  const struct {
    const char* shown;
    const char* name;
    const char* key;
  } kHeard[] = {
      {"&Open...\tCtrl+O", "Open...", "Ctrl+O"},
      {"&User's Manual\tF1", "User's Manual", "F1"},
      {"&Print ...\tCtrl+P", "Print ...", "Ctrl+P"},
      {"&Tool Bar", "Tool Bar", ""},
  };
  for (const auto& h : kHeard) {
    SCOPED_TRACE(h.shown);
    ASSERT_TRUE(heard.count(QString::fromUtf8(h.shown)));
    EXPECT_EQ(heard[QString::fromUtf8(h.shown)].first, QString::fromUtf8(h.name));
    EXPECT_EQ(heard[QString::fromUtf8(h.shown)].second, QString::fromUtf8(h.key));
  }
  // The keys stay where they were: each accelerator held by its one action of the window, and no
  // context menu's item holding a key of its own.
  for (const vt::Accelerator& a : vt::LoadAccelerators(vt::kAcceleratorsMain)) {
    SCOPED_TRACE(a.keys);
    int holders = 0;
    for (QAction* action : window.findChildren<QAction*>())
      if (action->shortcut() == QKeySequence(QString::fromUtf8(a.keys))) ++holders;
    EXPECT_EQ(holders, 1);
    EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("cmd.%1").arg(a.id), Qt::FindDirectChildrenOnly)
                  ->shortcut(),
              QKeySequence(QString::fromUtf8(a.keys)));
  }
}

// A press through the reader's object runs the item's command, as choosing it does.
TEST(MenuItemAccessible, APressOfTheItemRunsItsCommand) {
  QWidget window;
  vt::CommandMap frame;
  vt::CommandRouter router;
  router.SetMainFrame(&frame);
  int opened = 0;
  frame.On(
      57601, [&] { ++opened; }, [](vt::CmdUI& ui) { ui.Enable(true); });
  vt::CommandBars bars(&window, router);
  QMenu* file = bars.Menus(vt::kMenuMain).front();
  emit file->aboutToShow();
  QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(file);
  QAccessibleInterface* open = nullptr;
  for (int i = 0; i < menu->childCount(); ++i)
    if (menu->child(i)->text(QAccessible::Name) == QLatin1String("Open...")) open = menu->child(i);
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->state().disabled);
  open->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(opened, 1);
}

// The overflow button of a bar cut short by its window is a named button that expands the bar.
TEST(MenuItemAccessible, AToolBarsOverflowButtonIsANamedButtonThatExpands) {
  QMainWindow window;
  vt::CommandRouter router;
  vt::CommandBars bars(&window, router);
  auto* bar = new QToolBar(&window);
  window.addToolBar(bar);
  bars.FillToolBar(bar, vt::kToolbarMain);
  window.setCentralWidget(new QWidget(&window));
  window.resize(80, 200);
  window.show();
  auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
  ASSERT_NE(more, nullptr);
  ASSERT_TRUE(vt::PumpUntil([&] { return more->isVisible(); }, 30000));
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(more);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->role(), QAccessible::Button);
  EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), vt::LoadString(5110));
  EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
  EXPECT_TRUE(iface->state().expandable);
  EXPECT_FALSE(iface->state().expanded);
  EXPECT_FALSE(iface->state().checkable);
  ASSERT_NE(iface->actionInterface(), nullptr);
  iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(more->isChecked());
  EXPECT_TRUE(iface->state().expanded);
  // The bar's buttons keep their names.
  for (QAction* action : bar->actions())
    if (QWidget* button = bar->widgetForAction(action); button && !action->isSeparator()) {
      EXPECT_FALSE(button->accessibleName().isEmpty());
    }
}

}  // namespace
