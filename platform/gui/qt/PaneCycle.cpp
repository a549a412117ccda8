// F6 and Shift+F6 from part to part of a main window (see PaneCycle.h).
#include "platform/gui/qt/PaneCycle.h"

#include <QApplication>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QWidget>
#include <utility>

#include "platform/gui/qt/FocusHandOver.h"

namespace vt {

namespace {

bool Holds(const QWidget* part, const QWidget* w) { return w && (w == part || part->isAncestorOf(w)); }

// A control of part that can take the keyboard now.
bool Takes(const QWidget* part, const QWidget* w) {
  return Holds(part, w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

}  // namespace

PaneCycle::PaneCycle(QWidget* frame, std::function<std::vector<Part>()> parts)
    : QObject(frame), parts_(std::move(parts)) {
  const struct {
    QKeyCombination keys;
    int step;
  } kKeys[] = {{QKeyCombination(Qt::Key_F6), 1}, {QKeyCombination(Qt::ShiftModifier, Qt::Key_F6), -1}};
  for (const auto& k : kKeys) {
    auto* shortcut = new QShortcut(QKeySequence(k.keys), frame);
    // Heard in the frame's tool windows as well; a modal dialog keeps it out.
    shortcut->setContext(Qt::ApplicationShortcut);
    const int step = k.step;
    connect(shortcut, &QShortcut::activated, this, [this, step] { Step(step); });
  }
}

// The control comes from, in order: the one remembered in left_ for this part, the part's given
// first control, the part's own last focused control, the first taker in its focus chain, and last
// the part widget itself; a hidden part gives null.
QWidget* PaneCycle::Target(const Part& part) const {
  if (!part.widget || !part.widget->isVisible()) return nullptr;
  for (const auto& [widget, control] : left_)
    if (widget == part.widget && Takes(part.widget, control)) return control;
  if (Takes(part.widget, part.first)) return part.first;
  if (QWidget* last = part.widget->focusWidget(); Takes(part.widget, last)) return last;
  for (QWidget* w = part.widget->nextInFocusChain(); w && w != part.widget; w = w->nextInFocusChain())
    if (Takes(part.widget, w)) return w;
  return Takes(part.widget, part.widget) ? part.widget : nullptr;
}

bool PaneCycle::Step(int step) {
  // No move while a popup or a modal dialog is up; the key is simply dropped.
  if (QApplication::activePopupWidget() || QApplication::activeModalWidget()) return false;
  const std::vector<Part> parts = parts_ ? parts_() : std::vector<Part>{};
  const int n = int(parts.size());
  if (n == 0) return false;
  QWidget* focus = QApplication::focusWidget();
  int at = -1;
  // The first part in the list that holds the focus wins, so with nested parts the earlier one
  // counts.
  for (int i = 0; i < n && at < 0; ++i)
    if (parts[size_t(i)].widget && Holds(parts[size_t(i)].widget, focus)) at = i;
  if (at >= 0) {
    QWidget* part = parts[size_t(at)].widget;
    // Entries for this part and for destroyed parts go first, so left_ keeps at most one control
    // per part.
    std::erase_if(left_, [part](const auto& l) { return !l.first || l.first == part; });
    left_.emplace_back(part, focus);
  }
  for (int k = 1; k <= n; ++k) {
    // With no part focused, forward starts at 0 and backward at n-1; otherwise it wraps both ways,
    // e.g. n=3, at=0, step -1, k=1 gives ((0-1)%3+3)%3 = 2.
    const int i = at < 0 ? (step > 0 ? k - 1 : n - k) : ((at + step * k) % n + n) % n;
    // Coming round to the focused part again means no other part could take the keyboard.
    if (i == at) break;
    const Part& part = parts[size_t(i)];
    QWidget* target = Target(part);
    if (!target) continue;
    // A child window is made the active one before its control is given the focus.
    if (auto* child = qobject_cast<QMdiSubWindow*>(part.widget); child && child->mdiArea())
      child->mdiArea()->setActiveSubWindow(child);
    HandFocusTo(target, Qt::ShortcutFocusReason);
    return true;
  }
  return false;
}

}  // namespace vt
