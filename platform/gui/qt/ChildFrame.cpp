// ChildFrame: placement with our own normal rectangle, restore and activate, the z-order walk,
// and the closing order through the document.
#include "platform/gui/qt/ChildFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenu>
#include <QMetaObject>
#include <QWindowStateChangeEvent>

#include "platform/gui/qt/FocusHandOver.h"

namespace vt {

namespace {

// A new frame lies wholly inside the area, where Window > Cascade would put it behind the frames
// already open: one title bar down and right for each of them, back at the top left where the
// next step would reach past the area. The first one fills the area, so that a graph has the
// room of a small screen.
void CascadeNewFrame(QMdiArea* area, QMdiSubWindow* frame) {
  const QSize room = area->viewport()->size();
  if (room.isEmpty() || frame->isMaximized() || frame->isMinimized()) return;
  int others = 0;
  for (QMdiSubWindow* w : area->subWindowList())
    if (w != frame && !w->isHidden()) ++others;
  const int step = MdiFrameWindow::CascadeStep(frame);
  frame->setGeometry(
      MdiFrameWindow::CascadeSlot(room, MdiFrameWindow::CascadeSize(room, step, others), step, others));
}

}  // namespace

ViewWidget::~ViewWidget() {
  // The view's root draws on this widget: it goes first.
  view_.reset();
}

void ViewWidget::SetView(std::unique_ptr<View> view) {
  view_ = std::move(view);
  SetClient(view_.get());
}

ChildFrame::ChildFrame(QMdiArea* area) : QMdiSubWindow(nullptr), area_(area), viewWidget_(new ViewWidget) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWidget(viewWidget_);
  viewWidget_->SetFrame(this);
  KeepCloseKey();
  if (area_) area_->addSubWindow(this);
}

void ChildFrame::KeepCloseKey() {
  // Ctrl+F4 closes the window on every platform, by its own Close with the save question. The
  // system menu's Close takes the platform theme's close keys, which hold Ctrl+F4 in some key
  // schemes only (not under X, where the view kept the key unused): the frame has an action of
  // its own for it, and the system menu gives the key up so that one action alone claims it. A
  // window shortcut of a sub-window fires only while the keyboard is in that window; from
  // elsewhere in the main window the key goes to the main window, which closes the one in front.
  const QKeySequence key(QKeyCombination(Qt::ControlModifier, Qt::Key_F4));
  if (QMenu* menu = systemMenu()) {
    for (QAction* action : menu->actions()) {
      QList<QKeySequence> keys = action->shortcuts();
      if (keys.removeAll(key) > 0) action->setShortcuts(keys);
    }
  }
  auto* close = new QAction(this);
  close->setShortcut(key);
  close->setShortcutContext(Qt::WindowShortcut);
  connect(close, &QAction::triggered, this, [this] { Close(); });
  addAction(close);
}

ChildFrame::~ChildFrame() {
  // The view widget goes only after this destructor, with the QWidget base; its view asks its
  // frame for the host as it goes, so it goes now, while this is still its frame.
  if (viewWidget_) viewWidget_->ViewSlot().reset();
}

void ChildFrame::SetView(std::unique_ptr<View> view) { viewWidget_->SetView(std::move(view)); }

View* ChildFrame::GetView() const { return viewWidget_ ? viewWidget_->GetView() : nullptr; }

void ChildFrame::SetTitle(const std::string& utf8) { setWindowTitle(QString::fromStdString(utf8)); }

WindowPlacement ChildFrame::GetPlacement() const {
  WindowPlacement p;
  p.flags = flags_;
  p.showCmd = isMinimized() ? kShowMinimized : isMaximized() ? kShowMaximized : kShowNormal;
  p.minPosition = minPosition_;
  p.maxPosition = maxPosition_;
  p.normal = normal_;
  return p;
}

void ChildFrame::SetPlacement(const WindowPlacement& placement) {
  applying_ = true;
  flags_ = placement.flags;
  minPosition_ = placement.minPosition;
  maxPosition_ = placement.maxPosition;
  normal_ = placement.normal;
  const QRect normal(placement.normal.left, placement.normal.top,
                     placement.normal.right - placement.normal.left,
                     placement.normal.bottom - placement.normal.top);
  if (isMinimized() || isMaximized()) showNormal();
  setGeometry(normal);
  if (placement.showCmd == kShowMinimized)
    showMinimized();
  else if (placement.showCmd == kShowMaximized)
    showMaximized();
  else
    show();
  applying_ = false;
}

void ChildFrame::ShowRestored() {
  if (!isMinimized()) return;
  if (flags_ & kRestoreToMaximized)
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
  else
    showNormal();
}

void ChildFrame::RestoreAndActivate() {
  ShowRestored();
  Activate();
}

void ChildFrame::Activate() {
  if (area_) area_->setActiveSubWindow(this);
  // Brought up by a command chosen in a tool window: the keyboard comes along.
  if (viewWidget_) HandFocusTo(viewWidget_, Qt::OtherFocusReason);
}

bool ChildFrame::IsActive() const {
  if (!area_) return false;
  if (auto* main = qobject_cast<MdiFrameWindow*>(area_->window())) return main->ActiveChild() == this;
  return area_->activeSubWindow() == this;
}

bool ChildFrame::Close() { return close(); }

ChildRoute ChildFrame::CommandRoute() const {
  View* view = GetView();
  viewCommands_.SetTarget(view);
  documentCommands_.SetTarget(view ? view->GetDocument() : nullptr);
  return {&viewCommands_, &documentCommands_, nullptr};
}

std::vector<ChildFrame*> ChildFrame::FramesFrontToBack(QMdiArea* area) {
  std::vector<ChildFrame*> out;
  if (!area) return out;
  const QList<QMdiSubWindow*> list = area->subWindowList(QMdiArea::StackingOrder);
  for (auto it = list.crbegin(); it != list.crend(); ++it)
    if (auto* f = qobject_cast<ChildFrame*>(*it)) out.push_back(f);
  return out;
}

void ChildFrame::closeEvent(QCloseEvent* e) {
  if (!viewWidget_ || !viewWidget_->GetView()) {
    QMdiSubWindow::closeEvent(e);
    return;
  }
  ViewWidget* widget = viewWidget_;
  const bool closed = Document::CloseView(widget->ViewSlot(), [this, widget] {
    widget->SetClient(nullptr);
    viewWidget_ = nullptr;
    setWidget(nullptr);
    delete widget;
    hide();
  });
  if (!closed) {
    e->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(e);
}

void ChildFrame::KeepNormalRect() {
  // Only a frame in its normal state tells its normal rectangle; minimised and maximised ones
  // keep the last one (or the one applied).
  if (applying_ || isMinimized() || isMaximized() || !isVisible()) return;
  const QRect g = geometry();
  normal_ = Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void ChildFrame::moveEvent(QMoveEvent* e) {
  QMdiSubWindow::moveEvent(e);
  KeepNormalRect();
}

void ChildFrame::resizeEvent(QResizeEvent* e) {
  QMdiSubWindow::resizeEvent(e);
  KeepNormalRect();
}

void ChildFrame::changeEvent(QEvent* e) {
  QMdiSubWindow::changeEvent(e);
  if (e->type() == QEvent::WindowTitleChange && viewWidget_) {
    // The view taking the focus is told to a screen reader before the control inside it that
    // has it: it is named after its window rather than told as nothing.
    viewWidget_->setAccessibleName(windowTitle());
    return;
  }
  if (e->type() != QEvent::WindowStateChange) return;
  KeepNormalRect();
  if (applying_) return;  // an applied placement brings its own flags
  const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(e)->oldState();
  if (isMinimized() && !(old & Qt::WindowMinimized)) {
    // Minimised now: remember whether it comes back maximised.
    if (old & Qt::WindowMaximized)
      flags_ |= kRestoreToMaximized;
    else
      flags_ &= ~kRestoreToMaximized;
  } else if ((old & Qt::WindowMinimized) && !isMinimized() && !isMaximized() &&
             (flags_ & kRestoreToMaximized)) {
    // The frame's own Restore button (and any other road through showNormal) brings a window
    // minimised from maximised back normal: it is maximised again once that change is done.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!isMinimized() && !isMaximized()) showMaximized();
        },
        Qt::QueuedConnection);
  }
}

ViewFrame* MdiFrameMaker::MakeFrame(std::unique_ptr<View> view, const std::string& title) {
  auto* frame = new ChildFrame(area_);
  frame->SetTitle(title);
  View* v = view.get();
  frame->SetView(std::move(view));
  v->Attach(v->GetDocument(), frame);
  frame->resize(640, 480);  // until the area, when there is one, gives it its place
  frame->show();
  if (area_) CascadeNewFrame(area_, frame);
  // The area makes a new frame its active child; the keyboard follows it there from a tool
  // window too.
  HandFocusTo(frame->GetViewWidget(), Qt::OtherFocusReason);
  return frame;
}

}  // namespace vt
