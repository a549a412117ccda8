// The multi-document main window (see MdiFrameWindow.h).
#include "platform/gui/qt/MdiFrameWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMenuBar>
#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/gui/Profile.h"
#include "platform/gui/qt/ChildFrame.h"
#include "platform/gui/qt/FocusHandOver.h"

namespace vt {

namespace {

constexpr const char* kWorkspace = "Workspace";
constexpr int kWorkspaceVersion = 1;

// Window arrangement and Exit, as every multi-document frame has them.
constexpr int kIdWindowArrange = 57649;
constexpr int kIdWindowCascade = 57650;
constexpr int kIdWindowTile = 57651;
constexpr int kIdAppExit = 57665;

// The first dropped item, when it is a local file.
std::string FirstLocalFile(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().isEmpty()) return {};
  const QUrl first = data->urls().front();
  if (!first.isLocalFile()) return {};
  return first.toLocalFile().toStdString();
}

// The local files among the dropped items after the first.
std::vector<std::string> OtherLocalFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  const QList<QUrl> urls = data->urls();
  for (qsizetype i = 1; i < urls.size(); ++i)
    if (urls[i].isLocalFile()) paths.push_back(urls[i].toLocalFile().toStdString());
  return paths;
}

// Tells the view of a child frame that its frame became the active child or stopped being it. A
// frame that is closing has let its view go already.
void TellView(QMdiSubWindow* window, bool activate) {
  auto* frame = qobject_cast<ChildFrame*>(window);
  if (View* view = frame ? frame->GetView() : nullptr) view->OnActivateView(activate);
}

}  // namespace

MdiFrameWindow::MdiFrameWindow(QWidget* parent) : QMainWindow(parent), area_(new QMdiArea(this)) {
  area_->setObjectName(QStringLiteral("mdiArea"));
  setCentralWidget(area_);
  // The child in front closes: the one directly beneath it, the one the user was in before, comes
  // up with the keyboard (the area would otherwise take the one made after it, or the first made).
  // The next-window keys keep their own order (MdiWindowMenu).
  area_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
  setAcceptDrops(true);
  connect(area_, &QMdiArea::subWindowActivated, this, &MdiFrameWindow::OnSubWindowActivated);

  router_.SetMainFrame(&frameCommands_);
  router_.SetChildRoute([this] {
    auto* child = dynamic_cast<MdiChildRoute*>(active_.data());
    return child ? child->CommandRoute() : ChildRoute{};
  });
  const auto anyChild = [this](CmdUI& ui) { ui.Enable(active_ != nullptr); };
  frameCommands_.On(
      kIdWindowCascade, [this] { CascadeChildren(); }, anyChild);
  frameCommands_.On(
      kIdWindowTile, [this] { area_->tileSubWindows(); }, anyChild);
  frameCommands_.On(
      kIdWindowArrange, [this] { ArrangeIcons(); }, anyChild);
  frameCommands_.On(kIdAppExit, [this] { close(); });
  bars_ = std::make_unique<CommandBars>(this, router_);
  windowMenu_ = new MdiWindowMenu(this, area_, [this] { return active_.data(); });

  handle_ = RegisterWindow([this](uint32_t m, WParam w, LParam l) { return OnMessage(m, w, l); }, this);
}

MdiFrameWindow::~MdiFrameWindow() {
  UnregisterWindow(handle_);  // what is still posted to the frame is dropped from now on
  closing_ = true;
  disconnect(area_, nullptr, this, nullptr);
  // The children go only after this destructor, with the QWidget base: the tracked child's
  // end must not reach a frame that is no longer one.
  if (active_) disconnect(active_, &QObject::destroyed, this, nullptr);
}

void MdiFrameWindow::SetMenus(int frameMenu, int childMenu) {
  frameMenu_ = frameMenu;
  childMenu_ = childMenu;
  shownMenu_ = active_ ? childMenu_ : frameMenu_;
  bars_->ShowMenus(menuBar(), shownMenu_);
  for (int id : {frameMenu, childMenu})
    for (QMenu* menu : bars_->Menus(id))
      if (menu->actions().contains(bars_->FindAction(kIdWindowCascade))) windowMenu_->Attach(menu);
}

int MdiFrameWindow::CascadeStep(const QWidget* frame) {
  return std::max(frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame), 16);
}

QSize MdiFrameWindow::CascadeSize(const QSize& room, int step, int behind) {
  return QSize(std::max(room.width() - behind * step, room.width() * 2 / 3),
               std::max(room.height() - behind * step, room.height() * 2 / 3));
}

QRect MdiFrameWindow::CascadeSlot(const QSize& room, const QSize& size, int step, int index) {
  assert(step > 0 && index >= 0);
  const QSize placed = size.boundedTo(room);
  const int fit =
      std::max(1, std::min(room.width() - placed.width(), room.height() - placed.height()) / step + 1);
  const int k = index % fit;
  return QRect(QPoint(k * step, k * step), placed);
}

void MdiFrameWindow::CascadeChildren() {
  // The area's own cascade sizes each child to its size hint, which a view's host window does
  // not give: the children would shrink to bare title bars.
  QList<QMdiSubWindow*> order;
  for (QMdiSubWindow* w : area_->subWindowList(QMdiArea::StackingOrder))
    if (w && !w->isHidden() && !w->isMinimized()) order.append(w);
  if (order.isEmpty()) return;
  if (active_ && order.removeOne(active_.data())) order.append(active_.data());
  // All restored first: while one child is maximised, the area shows the next one active so too.
  for (QMdiSubWindow* w : order)
    if (w->isMaximized()) w->showNormal();
  // The minimised children's rows along the bottom are left free: cascaded over them, their
  // title bars would be hidden and the windows reachable only through the Window menu.
  const QSize room(area_->viewport()->width(), ArrangeIcons());
  if (room.isEmpty()) return;
  const int step = CascadeStep(order.front());
  const QSize size = CascadeSize(room, step, int(order.size()) - 1);
  for (int i = 0; i < int(order.size()); ++i) {
    QMdiSubWindow* w = order[i];
    w->setGeometry(CascadeSlot(room, size, step, i));
    w->raise();
  }
  area_->setActiveSubWindow(order.back());
}

int MdiFrameWindow::ArrangeIcons() {
  const QSize room = area_->viewport()->size();
  if (room.isEmpty()) return room.height();
  int x = 0, bottom = room.height(), rowHeight = 0;
  for (QMdiSubWindow* w : area_->subWindowList(QMdiArea::CreationOrder)) {
    if (!w || w->isHidden() || !w->isMinimized()) continue;
    const QSize icon = w->size();
    if (x > 0 && x + icon.width() > room.width()) {
      x = 0;
      bottom -= rowHeight;
      rowHeight = 0;
    }
    w->move(x, bottom - icon.height());
    w->raise();  // above a normal window that reaches down over the rows
    x += icon.width();
    rowHeight = std::max(rowHeight, icon.height());
  }
  return bottom - rowHeight;
}

LResult MdiFrameWindow::OnMessage(uint32_t, WParam, LParam) { return 0; }

void MdiFrameWindow::OnDropFile(const std::string&) {}

void MdiFrameWindow::OnDropRefused(const std::vector<std::string>&, DropRefusal) {}

void MdiFrameWindow::OnClose() { hide(); }

void MdiFrameWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (!isEnabled()) return;  // a modal operation runs: the frame stays
  // Restored as it was before it was minimised: the workspace saved on the way out keeps a
  // maximised window maximised.
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  OnClose();
}

void MdiFrameWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!FirstLocalFile(event->mimeData()).empty()) event->acceptProposedAction();
}

void MdiFrameWindow::dropEvent(QDropEvent* event) {
  const std::string path = FirstLocalFile(event->mimeData());
  if (path.empty()) return;
  event->acceptProposedAction();
  // Dropped from another program, which keeps the keyboard unless this window takes it: the
  // graph window the drop opens, or the message that refuses it, is where the user goes next.
  BringForwardForUser(this);
  const auto tell = [this](std::vector<std::string> paths, DropRefusal why) {
    if (paths.empty()) return;
    QMetaObject::invokeMethod(
        this, [this, paths = std::move(paths), why] { OnDropRefused(paths, why); }, Qt::QueuedConnection);
  };
  if (path.size() > std::size_t(kMaxDropPath)) {
    tell({path}, DropRefusal::kPathTooLong);  // not imported rather than under a cut-short name
  } else {
    OnDropFile(path);
  }
  tell(OtherLocalFiles(event->mimeData()), DropRefusal::kOneFileAtATime);
}

void MdiFrameWindow::Track(QMdiSubWindow* window) {
  if (window == active_) return;
  if (active_) disconnect(active_, &QObject::destroyed, this, nullptr);
  QPointer<QMdiSubWindow> previous = active_;
  active_ = window;
  if (window) connect(window, &QObject::destroyed, this, &MdiFrameWindow::ChildGone);
  // Every road to another child ends here (the next-window keys, the Window list, a click, the
  // close of the child in front): the view that leaves hears it first, then the one that comes.
  if (previous) TellView(previous, false);
  if (window) TellView(window, true);
  const int wanted = active_ ? childMenu_ : frameMenu_;
  if (wanted != shownMenu_ && wanted != 0) {
    shownMenu_ = wanted;
    bars_->ShowMenus(menuBar(), shownMenu_);
  }
  OnActiveChildChanged();
  bars_->UpdateAll();
}

void MdiFrameWindow::OnSubWindowActivated(QMdiSubWindow* window) {
  // Null only means that something outside the area has the focus; the child stays active.
  if (window) Track(window);
}

void MdiFrameWindow::ChildGone(QObject*) {
  // The area forgets the child only after its destruction: look for the next one afterwards.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (closing_ || active_) return;  // meanwhile another child became active
        QMdiSubWindow* next = nullptr;
        const QList<QMdiSubWindow*> stack = area_->subWindowList(QMdiArea::StackingOrder);
        for (auto it = stack.rbegin(); it != stack.rend() && !next; ++it)
          if (*it && (*it)->isVisible()) next = *it;
        if (next) {
          Track(next);
          return;
        }
        if (shownMenu_ != frameMenu_ && frameMenu_ != 0) {
          shownMenu_ = frameMenu_;
          bars_->ShowMenus(menuBar(), shownMenu_);
        }
        OnActiveChildChanged();
        bars_->UpdateAll();
      },
      Qt::QueuedConnection);
}

namespace {

// How long a window manager is given to frame a new window, and how often it is asked.
constexpr int kFrameWaitMs = 3000, kFrameAskMs = 50;

QRect PlaceInWorkArea(const QWidget* window, const QScreen* screen) {
  const QWindow* handle = window->windowHandle();
  return MdiFrameWindow::InsideWorkArea(screen->availableGeometry(), screen->geometry().topLeft(),
                                        handle ? handle->frameMargins() : QMargins(),
                                        screen->devicePixelRatio());
}

// The screen lengths a length told in the program's pixels may stand for: the window system
// divides by the ratio and rounds half up, so told = round(screen / ratio).
int LeastScreenLength(int told, qreal ratio) { return int(std::ceil((told - 0.5) * ratio - 1e-9)); }
int MostScreenLength(int told, qreal ratio) { return int(std::ceil((told + 0.5) * ratio - 1e-9)) - 1; }

// Gives the focus back to a control of this window that had it before the window was placed
// again, at once and once more after the window system has answered the move.
void KeepFocusOn(const QPointer<QWidget>& had) {
  auto restore = [had] {
    if (had && had->isVisible() && QApplication::focusWidget() != had) had->setFocus(Qt::OtherFocusReason);
  };
  restore();
  if (had) QTimer::singleShot(kFrameAskMs, had.data(), restore);
}

}  // namespace

QRect MdiFrameWindow::InsideWorkArea(const QRect& workArea, const QPoint& origin, const QMargins& frame,
                                     qreal ratio) {
  assert(ratio > 0);
  // In screen pixels from the screen's top left: the work area's left and top edges at their
  // furthest in, its right and bottom edges at their furthest back, the frame at its widest.
  const QPoint at = workArea.topLeft() - origin;
  const int left = MostScreenLength(at.x(), ratio) + MostScreenLength(frame.left(), ratio);
  const int top = MostScreenLength(at.y(), ratio) + MostScreenLength(frame.top(), ratio);
  const int right = LeastScreenLength(at.x(), ratio) + LeastScreenLength(workArea.width(), ratio) -
                    MostScreenLength(frame.right(), ratio);
  const int bottom = LeastScreenLength(at.y(), ratio) + LeastScreenLength(workArea.height(), ratio) -
                     MostScreenLength(frame.bottom(), ratio);
  // The window system places the window at round(x * ratio) and sizes it round(width * ratio): the
  // place is rounded in, the size down from what is left after the placed edge.
  const int x = int(std::ceil(left / ratio - 1e-9)), y = int(std::ceil(top / ratio - 1e-9));
  const int placedX = qRound(x * ratio), placedY = qRound(y * ratio);
  const int width = int(std::floor((right - placedX) / ratio + 1e-9));
  const int height = int(std::floor((bottom - placedY) / ratio + 1e-9));
  return QRect(origin + QPoint(x, y), QSize(std::max(width, 0), std::max(height, 0)));
}

QRect MdiFrameWindow::FrameRoomInWorkArea(const QMargins& frame) const {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return {};
  return InsideWorkArea(screen->availableGeometry(), screen->geometry().topLeft(), frame,
                        screen->devicePixelRatio())
      .marginsAdded(frame);
}

void MdiFrameWindow::ShowInWorkArea(std::function<void()> placed) {
  QScreen* screen = this->screen();
  if (!screen) {
    show();
    return;
  }
  winId();
  setGeometry(PlaceInWorkArea(this, screen));
  show();
  // Where the frame was already known, the window stands where it belongs: placing it again
  // later would only undo a size or place given to it meanwhile (by the user, or the program).
  const QWindow* handle = windowHandle();
  if (!handle || !handle->frameMargins().isNull()) {
    if (placed) placed();
    return;
  }
  // Placed again as soon as the frame is known (a window manager may tell it at once, or only
  // when it has framed the window).
  // The clock is the connection's own: a window closed before its frame is known (the program
  // ended meanwhile) takes the timer and its connection, and nothing of the wait stays behind.
  auto* timer = new QTimer(this);
  QElapsedTimer waited;
  waited.start();
  connect(timer, &QTimer::timeout, this, [this, timer, waited, screen, placed = std::move(placed)] {
    const QWindow* w = windowHandle();
    const bool framed = w && !w->frameMargins().isNull();
    // Maximised or minimised meanwhile: the window manager places it.
    const bool placedElsewhere = (windowState() & ~Qt::WindowActive) != Qt::WindowNoState;
    if (framed && !placedElsewhere && geometry() != PlaceInWorkArea(this, screen)) {
      // The move is the window's own: the control the user (or a test) put the focus on keeps it,
      // whatever the window system makes of the new place.
      const QPointer<QWidget> had = QApplication::focusWidget();
      setGeometry(PlaceInWorkArea(this, screen));
      KeepFocusOn(had);
    }
    if (framed && !placedElsewhere && placed) placed();
    if (framed || placedElsewhere || waited.elapsed() > kFrameWaitMs) {
      timer->stop();
      timer->deleteLater();
    }
  });
  timer->start(kFrameAskMs);
}

void MdiFrameWindow::SaveWorkspace(Profile& profile) const {
  profile.WriteInt(kWorkspace, "Version", kWorkspaceVersion);
  profile.WriteString(kWorkspace, "State", saveState(kWorkspaceVersion).toBase64().toStdString());
  profile.WriteString(kWorkspace, "Geometry", saveGeometry().toBase64().toStdString());
}

bool MdiFrameWindow::RestoreWorkspace(const Profile& profile) {
  if (profile.GetInt(kWorkspace, "Version", 0) != kWorkspaceVersion) return false;
  const QByteArray geometry =
      QByteArray::fromBase64(QByteArray::fromStdString(profile.GetString(kWorkspace, "Geometry", "")));
  const QByteArray state =
      QByteArray::fromBase64(QByteArray::fromStdString(profile.GetString(kWorkspace, "State", "")));
  const bool placed = geometry.isEmpty() || restoreGeometry(geometry);
  return restoreState(state, kWorkspaceVersion) && placed;
}

}  // namespace vt
