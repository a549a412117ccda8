// PaneCycle: F6 and Shift+F6 take the keyboard from one part of a main window to the next (the
// child window in front, each docking pane, each tool window that is shown) and round again.
//
// Tab keeps its meaning inside a part: a graph window walks its own page tabs, plot and legend
// with it, and would never let the keyboard out. F6 is how the keyboard leaves a part for the
// next one, Shift+F6 for the one before; both work in the tool windows too, which are parts of
// the round, so that the keyboard comes back from them the same way. Nothing moves while a modal
// dialog holds the program or a menu is open.
//
// A part is given by its widget and the control that takes the keyboard the first time; coming
// back, the control that had it when F6 left the part takes it again. (A pane's own memory of its
// last focused control is no guide: the window's activation hands the focus to the first control
// of the window, a pane's button, that nobody chose.) A part that is hidden or holds no control
// that takes the focus is passed by. The control is given the keyboard (its window
// brought forward when it is another window, see FocusHandOver.h), which a screen reader hears.
#pragma once
#include <QObject>
#include <QPointer>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace vt {

class PaneCycle : public QObject {
 public:
  struct Part {
    QWidget* widget = nullptr;  // the part; a child window in an MDI area is made the active one
    QWidget* first = nullptr;   // the control for the first time (null: the first in Tab order)
  };
  // The parts in their order, asked at each key; the keys are shortcuts of frame.
  PaneCycle(QWidget* frame, std::function<std::vector<Part>()> parts);

  // The keyboard to the next (step 1) or previous (step -1) part after the one that has it, or
  // from the first (last) part when none has it; false when no part could take it.
  bool Step(int step);
  // The control of part that would take the keyboard, or null.
  QWidget* Target(const Part& part) const;

 private:
  std::function<std::vector<Part>()> parts_;
  // Each part left by F6, with the control that had the keyboard then.
  std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> left_;
};

}  // namespace vt
