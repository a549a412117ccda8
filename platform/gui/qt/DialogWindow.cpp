// The dialog window over QDialog (see DialogWindow.h): a frame around one HostWidget, with
// QDialog's own Enter, Escape and close handling replaced by the owner's OnOK and OnCancel.
//
// A dialog laid out larger than the screen's work area (a large scale on a small screen) would
// put controls, OK and Cancel among them, where no mouse reaches them. Its frame is then only as
// large as the work area allows, and the host, still of its laid-out size, sits in a scrolled
// view inside it: the wheel the drawn controls leave unused scrolls it, and the keyboard's focus
// moved to a control out of view scrolls that control in. The layout the dialog code made stays
// as it was; a dialog that fits is framed exactly as before, with no view around its host.
#include "platform/gui/DialogWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cassert>

#include "platform/gui/AccessibleProvider.h"
#include "platform/gui/Application.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/Font.h"
#include "platform/gui/HostClient.h"
#include "platform/gui/MessageDelivery.h"
#include "platform/gui/qt/FocusHandOver.h"
#include "platform/gui/qt/HostWidget.h"

namespace vt {

namespace {

// The top-level window of the widget a handle was registered with; null for none.
QWidget* WindowOf(WindowHandle handle) {
  if (handle == 0) return nullptr;
  auto* widget = static_cast<QWidget*>(WindowNative(handle));
  return widget ? widget->window() : nullptr;
}

// The dialog font of every dialog: Arial, 12 pixels.
std::unique_ptr<Font> DialogFont() {
  LogFont log;
  log.height = -12;
  log.SetFaceName("Arial");
  return Font::Create(log);
}

// A window manager frames a window only some time after it is first shown. Until then the frame
// of window is taken to be like that of the window it was opened from (its parent; for a dialog
// without one the active window, or else the main window): the margins to add to what Qt tells
// of window; none once it is framed.
QMargins UnframedMargins(const QWidget* window, const QWidget* parent) {
  const QWindow* handle = window->windowHandle();
  if (handle && !handle->frameMargins().isNull()) return QMargins();
  const QWidget* like = parent ? parent : QApplication::activeWindow();
  if ((!like || like == window) && Application::Current())
    like = WindowOf(Application::Current()->MainWindow());
  const QWindow* likeHandle = like && like != window ? like->windowHandle() : nullptr;
  return likeHandle ? likeHandle->frameMargins() : QMargins();
}

// The window manager's frame around window: its own once framed, the one taken before.
QMargins FrameMargins(const QWidget* window, const QWidget* parent) {
  const QWindow* handle = window->windowHandle();
  if (handle && !handle->frameMargins().isNull()) return handle->frameMargins();
  return UnframedMargins(window, parent);
}

// The node holding the keyboard focus below node; null when none does.
const AccessNode* FocusedNode(const AccessNode& node) {
  if (node.state & kAccessFocused) return &node;
  for (const AccessNode& child : node.children)
    if (const AccessNode* found = FocusedNode(child)) return found;
  return nullptr;
}

// The scroll position that shows [from, to) in a view of length span, moving from at as little
// as it can; a part longer than the view shows from its start.
int ScrollToShow(int at, int span, int from, int to) {
  if (to - from > span || from < at) return from;
  if (to > at + span) return to - span;
  return at;
}

}  // namespace

// The frame: routes Escape and the close box (QDialog's reject) and Enter to the owner.
class DialogFrame final : public QDialog {
 public:
  DialogFrame(DialogWindow& owner, QWidget* parent, Qt::WindowFlags flags)
      : QDialog(parent, flags), owner_(owner) {}
  // The application's focus changes while the widgets go (the focused control among them): by
  // then this frame is no frame any more, and its connection to them must not reach it.
  ~DialogFrame() override { QObject::disconnect(revealOnFocus_); }
  void Forget() { alive_ = false; }
  DialogWindow* Owner() const { return &owner_; }

  void reject() override {
    if (alive_) owner_.OnCancel();
  }

 protected:
  void changeEvent(QEvent* e) override {
    QDialog::changeEvent(e);
    // A tool window is reached with the keyboard from the main window (F6): its drawn content,
    // told to a screen reader as it takes the focus, is named after the window, not told as
    // nothing.
    // So is a progress window's, which takes the focus itself where it has no Cancel button.
    if (e->type() == QEvent::WindowTitleChange && host_ &&
        (owner_.GetKind() == DialogWindow::Kind::Tool || owner_.GetKind() == DialogWindow::Kind::Progress))
      host_->setAccessibleName(windowTitle());
    // A window manager that draws the boxes anyway (or a key of its own) minimises or maximises
    // a progress window too: it comes back as it was, since the parent waits for it.
    if (e->type() == QEvent::WindowStateChange && owner_.GetKind() == DialogWindow::Kind::Progress &&
        (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
      QMetaObject::invokeMethod(
          this,
          [this] {
            setWindowState(windowState() &
                           ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
          },
          Qt::QueuedConnection);
  }

  void closeEvent(QCloseEvent* e) override {
    // The close box asks; only the owner's OnCancel decides whether the window goes.
    e->ignore();
    if (alive_) owner_.OnCancel();
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && alive_) {
      auto* key = static_cast<QKeyEvent*>(e);
      // Only keys that reach the host itself: an in-place editor with the focus keeps them.
      if (watched == host_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        owner_.OnOK();
        return true;
      }
      if (watched == host_ && key->key() == Qt::Key_Escape) {
        owner_.OnCancel();
        return true;
      }
      if (watched == host_ && OpenOwnersMenu(key)) return true;
      if (watched == host_ && view_) {
        // The key moves the focus among the drawn controls (Tab, an arrow in a table): the
        // control it reaches is brought into view before anyone reads or sees where it is.
        static_cast<QObject*>(host_)->event(e);
        RevealFocus();
        return true;
      }
    }
    return QDialog::eventFilter(watched, e);
  }

 public:
  // Scrolls the view so that what has the keyboard's focus shows: an open in-place editor, or
  // the drawn control the client tells as focused.
  void RevealFocus() {
    if (!view_ || !host_) return;
    Rect target;
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != host_ && host_->isAncestorOf(focus)) {
      const QRect g(focus->mapTo(host_, QPoint(0, 0)), focus->size());
      target = Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    } else if (AccessibleProvider* provider = GetAccessibleProvider(); provider && host_->Client()) {
      AccessNode tree;
      provider->Describe(host_->Client(), &tree);
      if (const AccessNode* node = FocusedNode(tree)) target = node->bounds;
    }
    RevealPart(target);
  }

  // Scrolls the view as little as it takes to show target, a part of the host's client area.
  void RevealPart(Rect target) {
    if (!view_ || !host_) return;
    target = IntersectRects(target, host_->ClientRect());
    if (target.IsEmpty()) return;
    const QSize span = view_->viewport()->size();
    QScrollBar* across = view_->horizontalScrollBar();
    QScrollBar* down = view_->verticalScrollBar();
    across->setValue(ScrollToShow(across->value(), span.width(), target.left, target.right));
    down->setValue(ScrollToShow(down->value(), span.height(), target.top, target.bottom));
  }

  HostWidget* host_ = nullptr;
  QScrollArea* view_ = nullptr;            // only while the dialog is larger than the work area
  QPointer<QWidget> menuOwner_;            // a tool window's owner, whose menus its mnemonics open
  QMetaObject::Connection revealOnFocus_;  // the focus come back: its control brought into view

 private:
  // A tool window has no menus of its own: Alt with a menu's mnemonic opens that menu of the
  // owner's menu bar, as it would with the owner active. (An in-place editor hands such a key
  // on to the host: it types nothing.)
  bool OpenOwnersMenu(const QKeyEvent* key) {
    if (owner_.GetKind() != DialogWindow::Kind::Tool || !menuOwner_ || !menuOwner_->isEnabled() ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
      return false;
    auto* bar = menuOwner_->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar || !bar->isVisible()) return false;
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key->key())));
    for (QAction* entry : bar->actions())
      if (entry->isVisible() && entry->isEnabled() && QKeySequence::mnemonic(entry->text()) == pressed) {
        bar->setActiveAction(entry);
        return true;
      }
    return false;
  }

 private:
  DialogWindow& owner_;
  bool alive_ = true;
};

struct DialogWindow::Impl {
  QPointer<DialogFrame> frame;
  HostWidget* host = nullptr;
  WindowHandle handle = 0;
  QPointer<QWidget> parentWindow;
  QPointer<QWidget> parentFocus;  // what had the focus in the parent when it was disabled
  QSize client;                   // the client size last given to SizeClientTo (none before)
};

DialogWindow::DialogWindow(int templateId, WindowHandle parent, Kind kind)
    : templateId_(templateId), parent_(parent), kind_(kind), impl_(std::make_unique<Impl>()) {}

DialogWindow::~DialogWindow() {
  if (impl_->handle) UnregisterWindow(impl_->handle);
  if (impl_->frame) {
    impl_->frame->Forget();
    delete impl_->frame.data();
  }
}

void DialogWindow::Make() {
  assert(!impl_->frame);
  InstallMessageDelivery();
  impl_->parentWindow = WindowOf(parent_);
  QWidget* qtParent = nullptr;
  Qt::WindowFlags flags = Qt::Dialog;
  switch (kind_) {
    case Kind::Modal:
    case Kind::Child:
      qtParent = impl_->parentWindow;
      flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
      break;
    case Kind::Tool:
      flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
      break;
    case Kind::Progress:
      // A tool window of its parent with a caption alone: no close, minimise or maximise box,
      // and no entry of its own in the task bar.
      flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
      break;
  }
  auto* frame = new DialogFrame(*this, qtParent, flags);
  impl_->frame = frame;
  frame->setObjectName(QStringLiteral("dialog.%1").arg(templateId_));
  frame->setProperty("vtTemplateId", templateId_);
  frame->setWindowTitle(QStringLiteral("Dialog"));
  frame->setSizeGripEnabled(false);
  if (kind_ == Kind::Modal) frame->setWindowModality(Qt::ApplicationModal);
  if ((kind_ == Kind::Tool || kind_ == Kind::Progress) && impl_->parentWindow) {
    // Stacking and centring follow the parent, but the window is no Qt child of it, so
    // disabling the parent leaves this window usable.
    frame->winId();
    if (QWindow* w = frame->windowHandle()) {
      impl_->parentWindow->winId();
      w->setTransientParent(impl_->parentWindow->windowHandle());
    }
  }
  impl_->host = new HostWidget(frame);
  impl_->host->setObjectName(QStringLiteral("dialog.host"));
  impl_->host->SetDefaultFont(DialogFont());
  impl_->host->SetFrame(frame);
  impl_->host->SetUnusedWheelToParent(true);
  impl_->host->move(0, 0);
  frame->host_ = impl_->host;
  // A screen reader told of a focused control out of view: it is brought in first.
  impl_->host->SetReveal([frame](const Rect& part) { frame->RevealPart(part); });
  if (kind_ == Kind::Tool) frame->menuOwner_ = impl_->parentWindow;
  impl_->host->installEventFilter(frame);
  impl_->host->setFocus(Qt::OtherFocusReason);
  frame->setFocusProxy(impl_->host);
  // The focus come back to the host or into one of its editors (Tab out of an editor): the
  // control that has it now is brought into view, once the client has moved its focus.
  frame->revealOnFocus_ =
      QObject::connect(qApp, &QApplication::focusChanged, frame, [frame](QWidget*, QWidget* now) {
        if (frame->view_ && now && (now == frame->host_ || frame->host_->isAncestorOf(now)))
          QTimer::singleShot(0, frame, [frame] { frame->RevealFocus(); });
      });
  impl_->handle = RegisterWindow(
      [this](uint32_t message, WParam wParam, LParam lParam) { return WindowProc(message, wParam, lParam); },
      static_cast<QWidget*>(frame));
}

int DialogWindow::DoModal() {
  assert(kind_ == Kind::Modal);
  if (!impl_->frame) Make();
  OnInitDialog();
  if (!impl_->frame) return 2;
  QPointer<DialogFrame> frame = impl_->frame;
  inModalLoop_ = true;
  const int code = frame->exec();
  inModalLoop_ = false;
  // exec gives 0 for a window taken down without EndDialog: that is a Cancel.
  return code == 0 ? 2 : code;
}

bool DialogWindow::Create() {
  if (impl_->frame) return false;
  Make();
  // A modeless window is made hidden and often shown much later, or never: its host paints
  // when it is first shown.
  impl_->host->SetHoldPaintsWhileHidden(true);
  impl_->frame->hide();
  OnInitDialog();
  return true;
}

void DialogWindow::EndDialog(int code) {
  if (!impl_->frame) return;
  if (kind_ == Kind::Modal && impl_->frame->isVisible()) {
    impl_->frame->done(code);
  } else {
    impl_->frame->setResult(code);
    impl_->frame->hide();
  }
}

WindowHandle DialogWindow::GetSafeHwnd() const { return impl_->handle; }

HostWindow* DialogWindow::Host() const { return impl_->host; }

DialogWindow* DialogWindow::FromHost(const HostWindow* host) {
  const auto* widget = dynamic_cast<const HostWidget*>(host);
  // The frame is the host's window, whether the host sits in it or in its scrolled view.
  auto* frame = widget ? dynamic_cast<DialogFrame*>(widget->window()) : nullptr;
  return frame && frame->host_ == widget ? frame->Owner() : nullptr;
}

LResult DialogWindow::WindowProc(uint32_t message, WParam wParam, LParam lParam) {
  HostClient* client = impl_->host ? impl_->host->Client() : nullptr;
  return client ? client->OnMessage(message, wParam, lParam) : 0;
}

void DialogWindow::SetWindowText(std::string_view utf8) {
  if (impl_->frame) impl_->frame->setWindowTitle(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

std::string DialogWindow::GetWindowText() const {
  return impl_->frame ? impl_->frame->windowTitle().toUtf8().toStdString() : std::string();
}

void DialogWindow::SizeClientTo(int32_t width, int32_t height) {
  if (!impl_->frame) return;
  DialogFrame* frame = impl_->frame;
  HostWidget* host = impl_->host;
  width = std::max(1, width);
  height = std::max(1, height);
  impl_->client = QSize(width, height);
  // The room the work area leaves the client inside the window manager's frame.
  const Rect area = CurrentDesktop().WorkArea();
  const QMargins m = FrameMargins(impl_->frame, impl_->parentWindow);
  const int roomWidth = std::max(area.Width() - m.left() - m.right(), 1);
  const int roomHeight = std::max(area.Height() - m.top() - m.bottom(), 1);
  if (width <= roomWidth && height <= roomHeight) {
    if (frame->view_) {
      // Fits again: the host leaves the view, which goes, and sits in the frame as before.
      frame->view_->takeWidget();
      host->setParent(frame);
      host->show();
      host->setFocus(Qt::OtherFocusReason);
      delete frame->view_;
      frame->view_ = nullptr;
    }
    host->setGeometry(0, 0, width, height);
    frame->setFixedSize(width, height);
    return;
  }
  // One bar takes room from the other direction and may make that one needed too.
  const int bar = frame->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, frame);
  bool across = width > roomWidth, down = height > roomHeight;
  down = down || (across && height + bar > roomHeight);
  across = across || (down && width + bar > roomWidth);
  if (!frame->view_) {
    auto* view = new QScrollArea(frame);
    view->setObjectName(QStringLiteral("dialog.view"));
    view->setFrameShape(QFrame::NoFrame);
    view->setWidgetResizable(false);
    // The host keeps the keyboard: Tab and the arrows belong to its drawn controls.
    view->setFocusPolicy(Qt::NoFocus);
    view->viewport()->setFocusPolicy(Qt::NoFocus);
    // Named for a screen reader, which reads the role after the name ("Vertical scroll bar").
    view->verticalScrollBar()->setAccessibleName(QStringLiteral("Vertical"));
    view->horizontalScrollBar()->setAccessibleName(QStringLiteral("Horizontal"));
    view->setWidget(host);
    host->setAutoFillBackground(false);  // the host paints every pixel itself
    host->show();
    host->setFocus(Qt::OtherFocusReason);
    view->show();
    frame->view_ = view;
  }
  QScrollArea* view = frame->view_;
  view->setHorizontalScrollBarPolicy(across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  host->resize(width, height);
  const int shownWidth = std::min(width + (down ? bar : 0), roomWidth);
  const int shownHeight = std::min(height + (across ? bar : 0), roomHeight);
  view->setGeometry(0, 0, shownWidth, shownHeight);
  frame->setFixedSize(shownWidth, shownHeight);
}

Rect DialogWindow::GetClientRect() const {
  if (!impl_->frame) return {};
  // The client the dialog laid out, also while the frame shows only a part of it.
  const QSize size = impl_->client.isValid() ? impl_->client : impl_->frame->size();
  return Rect{0, 0, size.width(), size.height()};
}

Rect DialogWindow::GetWindowRect() const {
  if (!impl_->frame) return {};
  QRect g = impl_->frame->frameGeometry();
  // The window manager keeps the frame's top-left where the window was put: until it has framed
  // the window, the frame is taken to be like its opener's (UnframedMargins), so that a window
  // placed beside this one does not cover its last rows.
  g.setSize(g.size().grownBy(UnframedMargins(impl_->frame, impl_->parentWindow)));
  return Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void DialogWindow::MoveWindowTo(int32_t x, int32_t y) {
  if (!impl_->frame) return;
  // (x, y) is where the frame's corner goes. Before the window manager has framed the window it
  // takes the point for the client area's, and the frame it adds then reaches a title bar above
  // it (over a tool window placed just there): the frame is taken to be like its opener's, as
  // GetWindowRect takes it.
  const QMargins m = UnframedMargins(impl_->frame, impl_->parentWindow);
  impl_->frame->move(x + m.left(), y + m.top());
}

void DialogWindow::CenterWindow() {
  if (!impl_->frame) return;
  QRect area;
  if (impl_->parentWindow) {
    area = impl_->parentWindow->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  } else {
    return;
  }
  const QSize size = impl_->frame->frameGeometry().size();
  impl_->frame->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
  // Centred on a parent near the screen's edge, or about as large as the work area: the whole
  // window, frame and all, is kept on the work area.
  const Rect work = CurrentDesktop().WorkArea();
  const Rect r = GetWindowRect();
  if (work.IsEmpty()) return;
  const int x = std::max(std::min(r.left, work.right - r.Width()), work.left);
  const int y = std::max(std::min(r.top, work.bottom - r.Height()), work.top);
  if (x != r.left || y != r.top) MoveWindowTo(x, y);
}

void DialogWindow::RedrawWindow() {
  if (impl_->host) impl_->host->Invalidate(nullptr);
}

void DialogWindow::ShowWindow(bool show) {
  if (impl_->frame) impl_->frame->setVisible(show);
}

bool DialogWindow::IsWindowVisible() const { return impl_->frame && impl_->frame->isVisible(); }

void DialogWindow::EnableWindow(bool enable) {
  if (impl_->frame) impl_->frame->setEnabled(enable);
}

bool DialogWindow::IsWindowEnabled() const { return impl_->frame && impl_->frame->isEnabled(); }

void DialogWindow::EnableParent(bool enable) {
  QWidget* parent = impl_->parentWindow;
  if (!parent) return;
  // Disabling a window takes the keyboard focus out of it, and enabling it again does not give
  // it back: the widget that had it (a graph window, whose commands follow the focus) gets it
  // again, or the next widget in the chain would hold it.
  if (!enable) {
    QWidget* focus = parent->focusWidget();
    if (parent->isEnabled() && focus) impl_->parentFocus = focus;
    parent->setEnabled(false);
    return;
  }
  parent->setEnabled(true);
  if (QWidget* focus = impl_->parentFocus; focus && focus->isEnabled() && focus->isVisible())
    focus->setFocus(Qt::OtherFocusReason);
  impl_->parentFocus = nullptr;
}

bool DialogWindow::IsParentEnabled() const { return impl_->parentWindow && impl_->parentWindow->isEnabled(); }

void DialogWindow::BringToFront() { BringForwardForUser(impl_->frame); }

void DialogWindow::BringParentToFront() { BringForwardForUser(impl_->parentWindow); }

void DialogWindow::SetWheelToHost(bool on) {
  if (impl_->host) impl_->host->SetEditorWheelToHost(on);
}

void OnNextDialog(int templateId, std::function<void(DialogWindow& dialog)> act) {
  assert(QCoreApplication::instance());
  auto* timer = new QTimer(QCoreApplication::instance());
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, templateId, act = std::move(act)] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* frame = dynamic_cast<DialogFrame*>(w);
      if (!frame || !frame->isVisible() || frame->property("vtTemplateId").toInt() != templateId) continue;
      DialogWindow* owner = frame->Owner();
      timer->stop();
      timer->deleteLater();
      act(*owner);
      return;
    }
  });
  timer->start();
}

}  // namespace vt
