// MdiWindowMenu: the open child windows at the end of a multi-document frame's Window menu, and
// the keys that go from one child window to the next.
//
// Each time a Window menu opens, the children still open are listed below a separator in the
// order they were made, numbered from 1 ("&1 Graph 1"), the active one checked; choosing an entry
// brings that window up (restored when minimised). Ctrl+F6 and Ctrl+Tab activate the next child,
// Ctrl+Shift+F6 and Ctrl+Shift+Tab the previous one, counted from the child the frame tracks as
// active (the area itself forgets it while a pane has the focus).
#pragma once
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

namespace vt {

class MdiWindowMenu : public QObject {
 public:
  // The entries' object names are "window.<n>" (n from 1); the separator's "window.separator".
  // active answers the frame's active child (null for none). The keys work in frame.
  MdiWindowMenu(QWidget* frame, QMdiArea* area, std::function<QMdiSubWindow*()> active);

  // The list goes at the end of menu each time it opens; a menu attached twice lists once.
  void Attach(QMenu* menu);
  // The children as the menu lists them: open ones, in the order they were made.
  QList<QMdiSubWindow*> Windows() const;
  // Brings window up: restored when minimised, then made the area's active child.
  void Activate(QMdiSubWindow* window);
  // The next (step 1) or previous (step -1) child after the active one, made active.
  void ActivateNext(int step);

 private:
  void Refill(QMenu* menu);

  QMdiArea* area_;
  std::function<QMdiSubWindow*()> active_;
  std::vector<QPointer<QMenu>> menus_;
};

}  // namespace vt
