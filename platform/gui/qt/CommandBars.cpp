// Actions, menus and toolbars over the command router (see CommandBars.h).
#include "platform/gui/qt/CommandBars.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusVirtualObject>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cassert>
#include <string>

#include "platform/gui/BitmapRegistry.h"
#include "platform/gui/MenuResources.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/Raster.h"

namespace vt {

namespace {

// The colour of a toolbar strip that shows the bar's own background.
constexpr QRgb kStripTransparent = 0xFFFF00FF;

// A command's texts in the string table: the status-bar prompt, "\n", the tooltip.
void ApplyPrompt(QAction* action, int id) {
  const std::string text = LoadString(uint32_t(id));
  if (text.empty()) return;
  const std::size_t newline = text.find('\n');
  action->setStatusTip(QString::fromStdString(text.substr(0, newline)));
  if (newline != std::string::npos) action->setToolTip(QString::fromStdString(text.substr(newline + 1)));
}

// Whether the event being handled is a request of an assistive client over the accessibility
// bus (an action of a menu item, a press of a tool button). Qt's bridge serves the bus's requests
// with one D-Bus virtual object, registered on the accessibility bus's connection: that
// connection reads the request on its own thread and posts it to the object, in the GUI thread,
// as a queued call, which the object answers when it returns. The client waits for that answer:
// a command run inside the call that opens a modal dialog would hold it until the dialog closed,
// and the client would give up on the program (and, waiting, stop answering the keys that the
// bridge hands it as well). So a queued call to a D-Bus virtual object is the mark, whatever its
// class is called (a spin box's queued calls are no request of anyone's); the program registers
// no virtual object of its own. The mark is cleared once the loop turns again, which is after
// the answer went out.
//
// The watch also follows the widget the user works in outside the menus: a menu item's action
// leaves its menu open (the keys close it before the command runs, and the menu bar then gives the
// focus back), so the command deferred after the answer closes the menus and gives that widget
// its focus back first; a dialog it opens would otherwise find the menu bar holding the focus and,
// closed, hand the focus to the first control of the window instead of the one the user left.
class AccessibleRequestWatch : public QObject {
 public:
  static AccessibleRequestWatch& Instance() {
    static auto* watch = new AccessibleRequestWatch(QCoreApplication::instance());
    return *watch;
  }
  bool Serving() const { return serving_; }
  // The widget that last had the focus outside the menus and popups, or null.
  QWidget* Worked() const { return worked_; }
  // Closes the open menus and gives the focus back to had, as the menus do when an item is
  // chosen with the keys; nothing of the focus when had is gone or hidden.
  static void CloseMenusFor(const QPointer<QWidget>& had) {
    while (QWidget* popup = QApplication::activePopupWidget())
      if (!popup->close()) break;
    if (had && had->isVisible() && had->isEnabled() && QApplication::focusWidget() != had)
      had->setFocus(Qt::MenuBarFocusReason);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MetaCall && !serving_ && qobject_cast<QDBusVirtualObject*>(watched)) {
      serving_ = true;
      QTimer::singleShot(0, this, [this] { serving_ = false; });
    }
    return false;
  }

 private:
  explicit AccessibleRequestWatch(QObject* app) : QObject(app) {
    app->installEventFilter(this);
    if (auto* gui = qobject_cast<QApplication*>(app))
      connect(gui, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Neither the bar nor a popup (a menu, a drop-down's list) is where the user works.
        if (now && !qobject_cast<QMenuBar*>(now) && now->window()->windowType() != Qt::Popup) worked_ = now;
      });
  }
  bool serving_ = false;
  QPointer<QWidget> worked_;
};

QIcon StripPicture(const QImage& strip, int index) {
  const int side = kToolbarImageSize;
  if (strip.isNull() || (index + 1) * side > strip.width()) return {};
  QImage picture = strip.copy(index * side, 0, side, side).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) == kStripTransparent) picture.setPixel(x, y, 0);
  return QIcon(QPixmap::fromImage(picture));
}

}  // namespace

CommandBars::CommandBars(QWidget* window, const CommandRouter& router)
    : QObject(window), window_(window), router_(router) {
  tick_.setInterval(kToolbarTickMs);
  connect(&tick_, &QTimer::timeout, this,
          [this] { UpdateActions(QList<QAction*>(tickActions_.begin(), tickActions_.end())); });
  tick_.start();
  AccessibleRequestWatch::Instance();
}

CommandBars::~CommandBars() = default;

QAction* CommandBars::FindAction(int id) const {
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

QAction* CommandBars::Action(int id) {
  if (QAction* existing = FindAction(id)) return existing;
  auto* action = new QAction(window_);
  action->setObjectName(QStringLiteral("cmd.%1").arg(id));
  action->setEnabled(false);
  ApplyPrompt(action, id);
  connect(action, &QAction::triggered, this, [this, id] { OnTriggered(id); });
  window_->addAction(action);  // its shortcut works wherever the window has the focus
  actions_[id] = action;
  return action;
}

void CommandBars::OnTriggered(int id) {
  if (AccessibleRequestWatch::Instance().Serving()) {
    // After the client has its answer, with the menus closed as the keys close them (see
    // AccessibleRequestWatch).
    const QPointer<QWidget> had = AccessibleRequestWatch::Instance().Worked();
    QTimer::singleShot(0, this, [this, id, had] {
      AccessibleRequestWatch::CloseMenusFor(had);
      router_.Execute(id);
      UpdateAll();
    });
    return;
  }
  router_.Execute(id);
  UpdateAll();
}

void CommandBars::Fill(QMenu* menu, int menuId, std::size_t& index, int level, bool ownActions) {
  const auto items = LoadMenu(menuId);
  while (index < items.size() && items[index].level == level) {
    const MenuItem& item = items[index++];
    const QString text = QString::fromUtf8(item.text);
    switch (item.kind) {
      case MenuItem::kSeparator:
        menu->addSeparator();
        break;
      case MenuItem::kPopup: {
        QMenu* sub = menu->addMenu(text);
        connect(sub, &QMenu::aboutToShow, this, [this, sub] { UpdateActions(sub->actions()); });
        Fill(sub, menuId, index, level + 1, ownActions);
        break;
      }
      case MenuItem::kCommand: {
        if (ownActions) {
          auto* own = new QAction(text, menu);
          own->setObjectName(QStringLiteral("cmd.%1").arg(item.id));
          own->setEnabled(false);
          ApplyPrompt(own, item.id);
          const int id = item.id;
          connect(own, &QAction::triggered, this, [this, id] { OnTriggered(id); });
          menu->addAction(own);
          break;
        }
        QAction* action = Action(item.id);
        if (action->text().isEmpty()) {
          action->setText(text);
          if (action->toolTip().isEmpty() || action->toolTip() == text) {
            QString tip = text.section(QLatin1Char('\t'), 0, 0);
            action->setToolTip(tip.remove(QLatin1Char('&')));
          }
        }
        menu->addAction(action);
        break;
      }
    }
  }
  assert(index >= items.size() || items[index].level < level);  // a level is never skipped
}

const std::vector<QMenu*>& CommandBars::Menus(int menuId) {
  auto it = menus_.find(menuId);
  if (it != menus_.end()) return it->second;
  std::vector<QMenu*>& menus = menus_[menuId];
  const auto items = LoadMenu(menuId);
  std::size_t index = 0;
  while (index < items.size()) {
    const MenuItem& top = items[index++];
    assert(top.level == 0 && top.kind == MenuItem::kPopup);
    auto* menu = new QMenu(QString::fromUtf8(top.text), window_);
    menu->setObjectName(
        QStringLiteral("menu.%1.%2").arg(QString::number(menuId), QString::number(menus.size())));
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateActions(menu->actions()); });
    Fill(menu, menuId, index, 1);
    menus.push_back(menu);
  }
  return menus;
}

void CommandBars::ShowMenus(QMenuBar* bar, int menuId) {
  const std::vector<QMenu*>& menus = Menus(menuId);
  bar->clear();
  for (QMenu* menu : menus) bar->addMenu(menu);
  bar->setProperty("menuResource", menuId);
}

QMenu* CommandBars::BuildPopup(int menuId, QWidget* parent) {
  if (LoadMenu(menuId).empty()) return nullptr;
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("popup.%1").arg(menuId));
  std::size_t index = 0;
  Fill(menu, menuId, index, 0, true);
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateActions(menu->actions()); });
  return menu;
}

void CommandBars::FillToolBar(QToolBar* bar, int toolbarId) {
  QImage strip;
  if (std::unique_ptr<Bitmap> bitmap = LoadBitmap(toolbarId)) strip = bitmap->Image();
  bar->setIconSize(QSize(kToolbarImageSize, kToolbarImageSize));
  for (const ToolbarButton& button : LoadToolbar(toolbarId)) {
    if (button.id == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* action = Action(button.id);
    if (action->icon().isNull()) action->setIcon(StripPicture(strip, button.image));
    bar->addAction(action);
    tickActions_.push_back(action);
  }
  NameToolButtons(bar);
}

void CommandBars::NameToolButtons(QToolBar* bar) {
  // A screen reader reads a tool button by its action's text, which carries the menu's
  // shortcut and mnemonic; the button is named by its tip instead, and where two buttons would
  // share a name each takes its longer prompt, so that every name is read once.
  std::map<QString, int> uses;
  auto shortName = [](const QAction* action) {
    QString name = action->toolTip().isEmpty() ? action->text() : action->toolTip();
    name = name.section(QLatin1Char('\t'), 0, 0);
    name.remove(QLatin1Char('&'));
    return name.trimmed();
  };
  for (QAction* action : bar->actions())
    if (!action->isSeparator()) ++uses[shortName(action)];
  for (QAction* action : bar->actions()) {
    QWidget* button = bar->widgetForAction(action);
    if (!button || action->isSeparator()) continue;
    const QString name = shortName(action);
    const bool shared = uses[name] > 1 && !action->statusTip().isEmpty();
    const QString spoken = shared ? action->statusTip() : name;
    button->setAccessibleName(spoken);
    // Described by the prompt, which says what the button does, where it says more than the name:
    // the tip a reader is given otherwise only repeats it.
    const QString prompt = action->statusTip().trimmed();
    if (!prompt.isEmpty() && prompt != spoken) button->setAccessibleDescription(prompt);
  }
}

void CommandBars::InstallAccelerators(int acceleratorsId) {
  for (const Accelerator& accelerator : LoadAccelerators(acceleratorsId)) {
    QAction* action = Action(accelerator.id);
    action->setShortcut(QKeySequence(QString::fromUtf8(accelerator.keys)));
    action->setShortcutContext(Qt::WindowShortcut);
    tickActions_.push_back(action);  // a key must find its command's state current too
  }
}

void CommandBars::UpdateActions(const QList<QAction*>& actions) {
  for (QAction* action : actions) {
    if (action->menu() || action->isSeparator()) continue;
    const QString name = action->objectName();
    if (!name.startsWith(QLatin1String("cmd."))) continue;
    const CmdUI ui = router_.Update(name.mid(4).toInt());
    action->setCheckable(ui.Checked() || action->isCheckable());
    action->setChecked(ui.Checked());
    action->setEnabled(ui.Enabled());
  }
}

void CommandBars::UpdateAll() {
  QList<QAction*> all;
  for (const auto& [id, action] : actions_) all.append(action);
  UpdateActions(all);
}

}  // namespace vt
