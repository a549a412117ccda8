// The multi-document main window: a QMainWindow around a QMdiArea, with the command route, the
// menus of the frame and of its child windows, a window handle for posted messages, file drops
// and a workspace kept in the profile.
//
// The active child is tracked here rather than asked of the MDI area: Qt reports no active
// sub-window while a dock, a floating pane or a tool window has the focus, but the commands of
// the graph window the user last worked in must stay available then. The tracked child is the
// last one activated that is still open; when it closes, the area's top child takes its place.
// Whatever changes the tracked child, the view of a child frame (ChildFrame) that stops being it
// and then the view of the one that becomes it hear so (View::OnActivateView).
//
// A child window takes part in the command route when it implements MdiChildRoute.
#pragma once
#include <QByteArray>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/WindowHandles.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/qt/CommandBars.h"
#include "platform/gui/qt/MdiWindowMenu.h"

namespace vt {

class Profile;

class MdiChildRoute {
 public:
  virtual ~MdiChildRoute() = default;
  virtual ChildRoute CommandRoute() const = 0;
};

class MdiFrameWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The longest dropped path taken; a longer one is not imported rather than cut short.
  static constexpr int kMaxDropPath = 260;

  explicit MdiFrameWindow(QWidget* parent = nullptr);
  ~MdiFrameWindow() override;

  WindowHandle Handle() const { return handle_; }
  QMdiArea* MdiArea() const { return area_; }
  CommandRouter& Router() { return router_; }
  CommandBars& Bars() { return *bars_; }
  // The frame's own commands (the main-frame link of the route); the window arrangement and
  // Exit are already in it.
  CommandMap& FrameCommands() { return frameCommands_; }

  // The menu the frame shows alone, and the one it shows while a child window is active; a menu
  // holding Window > Cascade lists the open child windows at its end.
  void SetMenus(int frameMenu, int childMenu);
  int ShownMenu() const { return shownMenu_; }

  // The child the commands go to; null when none is open.
  QMdiSubWindow* ActiveChild() const { return active_; }

  // Window > Cascade: every open child that is not minimised is restored and placed one title
  // bar below and right of the one behind it, the active child in front, all of them as large
  // as the area leaves them and wholly inside it. The minimised children are arranged first and
  // their rows along the bottom stay free, so that their title bars stay in sight.
  void CascadeChildren();
  // Window > Arrange Icons: only the minimised children move, side by side along the bottom of
  // the area in the order they were made, a new row above where a row is full; the others keep
  // their places. The top of the highest row (the area's height when none is minimised).
  int ArrangeIcons();
  // The offset from one cascaded child to the next: one title bar of frame.
  static int CascadeStep(const QWidget* frame);
  // The size of each of behind + 1 cascaded children: room for the steps of those in front of
  // it, down to two thirds of the room; more children than that start again at the top left.
  static QSize CascadeSize(const QSize& room, int step, int behind);
  // The place of the index-th cascaded child of size within room, back at the top left where
  // the next step would reach past the room.
  static QRect CascadeSlot(const QSize& room, const QSize& size, int step, int index);

  // Shows the window filling the work area of its screen, frame and all. A window manager frames
  // a window only after it is shown, and until then the frame is not known: the window is placed
  // again once it is, so that the title bar does not push the status bar off the screen's bottom
  // (nor the frame past its edges); unless it was maximised or minimised meanwhile. placed runs
  // once the window stands in its last place (at once where the frame was known as it showed); not
  // where it was maximised or minimised first, nor where no frame was told in time.
  void ShowInWorkArea(std::function<void()> placed = {});
  // The place (in the program's pixels) of a window whose frame, of margins frame, stays wholly
  // inside workArea on a screen whose top left is origin and which shows ratio screen pixels per
  // pixel of the program. The window system counts the screen's own pixels and rounds each
  // of place and size on its own: at a ratio that is not whole, the work area's right edge is
  // rounded up (1366 screen pixels at 1.5 are told as 911) and the frame would reach a screen
  // pixel past it. Every screen length the rounded lengths allow is taken at its worst, so the
  // frame ends on the edge or a few screen pixels short of it; at a ratio of 1 it fills the area.
  static QRect InsideWorkArea(const QRect& workArea, const QPoint& origin, const QMargins& frame,
                              qreal ratio);
  // The room a window of frame margins frame (a tool window, a dialog) has on this window's
  // screen: the work area, less what InsideWorkArea keeps from its edges at a ratio that is not
  // whole, so that a frame placed inside it ends on the screen.
  QRect FrameRoomInWorkArea(const QMargins& frame) const;

  // The layout of bars and panes and the window's own place, in the profile's "Workspace" section.
  void SaveWorkspace(Profile& profile) const;
  // False when the profile holds no (usable) workspace; the layout then stays as built.
  bool RestoreWorkspace(const Profile& profile);

 protected:
  // A posted or sent private message; the default answers 0.
  virtual LResult OnMessage(uint32_t message, WParam wParam, LParam lParam);
  // The one file taken from a drop.
  virtual void OnDropFile(const std::string& path);
  // Why dropped files were not taken: the frame takes one file at a time, or the path is longer
  // than kMaxDropPath.
  enum class DropRefusal { kOneFileAtATime, kPathTooLong };
  // The local files of a drop that were not taken, told after the drop has ended (a message box
  // shown inside the drop would hold the dragging program). The default does nothing.
  virtual void OnDropRefused(const std::vector<std::string>& paths, DropRefusal why);
  // The close box, Alt+F4 or Exit of an enabled frame (restored first when minimised). The
  // default closes the window.
  virtual void OnClose();
  virtual void OnActiveChildChanged() {}

  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void OnSubWindowActivated(QMdiSubWindow* window);
  void ChildGone(QObject* child);
  void Track(QMdiSubWindow* window);

  QMdiArea* area_;
  CommandRouter router_;
  CommandMap frameCommands_;
  std::unique_ptr<CommandBars> bars_;
  MdiWindowMenu* windowMenu_ = nullptr;  // owned by the window
  QPointer<QMdiSubWindow> active_;
  int frameMenu_ = 0;
  int childMenu_ = 0;
  int shownMenu_ = 0;
  bool closing_ = false;
  WindowHandle handle_ = 0;
};

}  // namespace vt
