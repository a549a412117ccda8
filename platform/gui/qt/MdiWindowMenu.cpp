// The Window menu's list of child windows and the next-window keys (see MdiWindowMenu.h).
#include "platform/gui/qt/MdiWindowMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QShortcut>
#include <algorithm>
#include <utility>

#include "platform/gui/qt/ChildFrame.h"
#include "platform/gui/qt/FocusHandOver.h"

namespace vt {

namespace {

// What the list adds to a menu: removed before the menu is filled again.
constexpr const char* kListProperty = "mdiWindowList";

}  // namespace

MdiWindowMenu::MdiWindowMenu(QWidget* frame, QMdiArea* area, std::function<QMdiSubWindow*()> active)
    : QObject(frame), area_(area), active_(std::move(active)) {
  const struct {
    const char* keys;
    int step;
  } kKeys[] = {{"Ctrl+F6", 1}, {"Ctrl+Tab", 1}, {"Ctrl+Shift+F6", -1}, {"Ctrl+Shift+Tab", -1}};
  for (const auto& k : kKeys) {
    auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(k.keys)), frame);
    shortcut->setContext(Qt::WindowShortcut);
    const int step = k.step;
    connect(shortcut, &QShortcut::activated, this, [this, step] { ActivateNext(step); });
  }
}

void MdiWindowMenu::Attach(QMenu* menu) {
  if (!menu) return;
  for (const QPointer<QMenu>& m : menus_)
    if (m == menu) return;
  menus_.emplace_back(menu);
  // Connected after the frame's own update of the menu's commands, so the list comes last.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { Refill(menu); });
}

QList<QMdiSubWindow*> MdiWindowMenu::Windows() const {
  QList<QMdiSubWindow*> open;
  if (!area_) return open;
  for (QMdiSubWindow* w : area_->subWindowList(QMdiArea::CreationOrder))
    if (w && !w->isHidden()) open.append(w);
  return open;
}

void MdiWindowMenu::Activate(QMdiSubWindow* window) {
  if (!window || !area_) return;
  if (auto* frame = qobject_cast<ChildFrame*>(window))
    frame->ShowRestored();  // maximised again when it was minimised so
  else if (window->isMinimized())
    window->showNormal();
  area_->setActiveSubWindow(window);
  // An entry chosen from a tool window (its Alt opens these menus): the keyboard comes along.
  if (QWidget* content = window->widget()) HandFocusTo(content, Qt::OtherFocusReason);
}

void MdiWindowMenu::ActivateNext(int step) {
  const QList<QMdiSubWindow*> open = Windows();
  if (open.isEmpty()) return;
  QMdiSubWindow* current = active_ ? active_() : nullptr;
  const qsizetype at = current ? open.indexOf(current) : -1;
  const qsizetype n = open.size();
  const qsizetype next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
  QMdiSubWindow* target = open[next];
  if (target->isMinimized()) {
    // A minimised child stays minimised, as the next-window key leaves it; it still gets the keys.
    area_->setActiveSubWindow(target);
    return;
  }
  Activate(target);
}

void MdiWindowMenu::Refill(QMenu* menu) {
  for (QAction* a : menu->actions())
    if (a->property(kListProperty).toBool()) {
      menu->removeAction(a);
      a->deleteLater();
    }
  const QList<QMdiSubWindow*> open = Windows();
  if (open.isEmpty()) return;
  QAction* separator = menu->addSeparator();
  separator->setObjectName(QStringLiteral("window.separator"));
  separator->setProperty(kListProperty, true);
  QMdiSubWindow* current = active_ ? active_() : nullptr;
  for (qsizetype i = 0; i < open.size(); ++i) {
    QMdiSubWindow* w = open[i];
    // Only the first nine take their digit as the mnemonic.
    const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QString::number(i + 1);
    QString title = w->windowTitle();
    title.replace(QLatin1Char('&'), QLatin1String("&&"));
    auto* entry = new QAction(number + QLatin1Char(' ') + title, menu);
    entry->setObjectName(QStringLiteral("window.%1").arg(i + 1));
    entry->setProperty(kListProperty, true);
    // Only the active one carries a mark; the others show none, not an empty box.
    entry->setCheckable(w == current);
    entry->setChecked(w == current);
    QPointer<QMdiSubWindow> target(w);
    connect(entry, &QAction::triggered, this, [this, target] { Activate(target.data()); });
    menu->addAction(entry);
  }
}

}  // namespace vt
