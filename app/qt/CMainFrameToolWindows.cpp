// The main frame's tool windows: the cursor-control and statistics windows, made hidden when
// first asked for (a graph document reaching them, or the Window commands) and kept until the
// frame goes, and the two Window commands that show them for the active graph
// window; printing a graph prints them too while they are open. The statistics window's "Re-Calc." comes back
// here as Window > Statistics, so a recalculation binds it to the graph window that is active then.
//
// Opened the first time, a window is placed clear of the active graph window's plot and tab
// row, of its sheet and of the Search form's controls (ToolWindowPlacement.h),
// inside the room the work area leaves its frame; once when it is shown, and once more when its
// table has set its height, which may make room. The second to open may move the first beside
// it while the first stands where it was placed.
#include <QFrame>
#include <QMdiArea>
#include <QScrollArea>
#include <QWindow>

#include "app/CMainFrame.h"
#include "app/CVantrelApp.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/ToolWindowPlacement.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/qt/ChildFrame.h"
#include "platform/gui/qt/FocusHandOver.h"
#include "platform/gui/qt/MdiFrameWindow.h"

namespace {

vt::Rect ToRect(const QRect& r) {
  return vt::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect OnScreen(const QWidget* widget, const QRect& r) {
  return QRect(widget->mapToGlobal(r.topLeft()), r.size());
}

// The room for the window's frame: the frame the window manager gave it, or before it has framed
// the window, one like the main window's (as DialogWindow takes it).
vt::Rect ToolWindowArea(const vt::MdiFrameWindow& main, const vt::DialogWindow& window) {
  const auto* widget = static_cast<const QWidget*>(vt::WindowNative(window.GetSafeHwnd()));
  const QWindow* handle = widget ? widget->windowHandle() : nullptr;
  QMargins frame = handle ? handle->frameMargins() : QMargins();
  if (frame.isNull() && main.windowHandle()) frame = main.windowHandle()->frameMargins();
  return ToRect(main.FrameRoomInWorkArea(frame));
}

// The shown controls under parent, each on its own: a plain container stands for the controls
// it holds, so the room between them stays free.
void CollectControls(const QWidget* parent, const QRect& shown, std::vector<vt::Rect>& out) {
  for (const QWidget* child : parent->findChildren<const QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isVisible() || child->isWindow()) continue;
    const QMetaObject* kind = child->metaObject();
    if (kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject) {
      CollectControls(child, shown, out);
      continue;
    }
    const QRect r = OnScreen(child, child->rect()).intersected(shown);
    if (!r.isEmpty()) out.push_back(ToRect(r));
  }
}

// What the user works with: the shown part of the active graph window's plot, legend and tab row,
// its sheet, and the controls of the Search form.
vt::ToolWindowClearance WorkedWith(const vt::MdiFrameWindow& main, const CVantrelDoc* doc) {
  vt::ToolWindowClearance keep;
  if (doc) {
    const QWidget* viewport = main.MdiArea()->viewport();
    const vt::Rect shown = ToRect(OnScreen(viewport, viewport->rect()));
    const vt::GraphOnScreen graph = vt::GraphPlotOnScreen(*doc);
    keep.plot = vt::IntersectRects(graph.plot, shown);
    keep.tabRow = vt::IntersectRects(graph.tabRow, shown);
    keep.legend = vt::IntersectRects(graph.legend, shown);
    for (const vt::Rect& tab : graph.tabs) keep.controls.push_back(vt::IntersectRects(tab, shown));
    keep.sheet = vt::IntersectRects(vt::SheetOnScreen(*doc), shown);
  }
  const auto* form = main.findChild<const QScrollArea*>(QStringLiteral("search.host"));
  if (form && form->isVisible() && form->widget())
    CollectControls(form->widget(), OnScreen(form->viewport(), form->viewport()->rect()), keep.controls);
  return keep;
}

}  // namespace

void CMainFrame::CreateToolWindows() {
  const auto enabled = [this](vt::CmdUI& ui) { ui.Enable(GetActiveGraphDocument() != nullptr); };
  Commands().On(
      CDlgCursorControl::kCommandId,
      [this] {
        CVantrelDoc* doc = GetActiveGraphDocument();
        CDlgCursorControl* window = GetCursorControl();
        if (!window) return;
        const bool first = !m_cursorControlPlaced;
        OpenToolWindow(*window, GetStatistics(), first);
        window->BringToFront();
        // Attaching rebuilds the table, now that the window is shown.
        if (doc) doc->GetGadgetDocument()->AttachRepeaters();
        if (first) PlaceToolWindow(*window, GetStatistics());
        m_cursorControlPlaced = true;
      },
      enabled);
  Commands().On(
      CDlgCalculate::kCommandId,
      [this] {
        CVantrelDoc* doc = GetActiveGraphDocument();
        CDlgCalculate* window = GetStatistics();
        if (!window) return;
        const bool first = !m_statisticsPlaced;
        OpenToolWindow(*window, GetCursorControl(), first);
        window->BringToFront();
        window->SetDocument(doc ? doc->GetGadgetDocument() : nullptr);
        if (first) PlaceToolWindow(*window, GetCursorControl());
        m_statisticsPlaced = true;
      },
      enabled);
}

void CMainFrame::OpenToolWindow(vt::DialogWindow& window, vt::DialogWindow* other, bool first) {
  // Later, a window that opens over the other one moves beside it; both stay inside the work area.
  if (!window.IsWindowVisible()) {
    const vt::Rect area = ToolWindowArea(*static_cast<vt::MdiFrameWindow*>(Widget()), window);
    if (first)
      PlaceToolWindow(window, other);
    else if (other && other->IsWindowVisible())
      vt::PlaceToolWindowBeside(window, *other, area);
    else
      vt::KeepToolWindowInside(window, area);
  }
  window.ShowWindow(true);
}

void CMainFrame::PlaceToolWindow(vt::DialogWindow& window, vt::DialogWindow* other) {
  const auto& main = *static_cast<vt::MdiFrameWindow*>(Widget());
  vt::Rect& placed = &window == m_cursorControl.get() ? m_cursorControlPlacedAt : m_statisticsPlacedAt;
  vt::Rect& otherPlaced = &window == m_cursorControl.get() ? m_statisticsPlacedAt : m_cursorControlPlacedAt;
  const vt::Rect otherWas = other && other->IsWindowVisible() ? other->GetWindowRect() : vt::Rect{};
  vt::PlaceToolWindowClear(window, other, otherPlaced, ToolWindowArea(main, window),
                           WorkedWith(main, GetActiveGraphDocument()));
  // Where each stands now is where it was placed; one the user moves from there stays.
  placed = window.GetWindowRect();
  if (!otherWas.IsEmpty() && other->GetWindowRect() != otherWas) otherPlaced = other->GetWindowRect();
}

void CMainFrame::MakeToolWindows() {
  // Not before the frame's window is there (their transient parent), nor once it is going.
  if (m_cursorControl || m_toolWindowsClosed || !GetSafeHwnd()) return;
  m_cursorControl = std::make_unique<CDlgCursorControl>(GetSafeHwnd());
  m_statistics = std::make_unique<CDlgCalculate>(GetSafeHwnd());
  m_statistics->commandSink = [this](int id) {
    Router().Execute(id);
    UpdateCommands();
  };
  // Printing a graph prints what these windows show while they are open.
  m_cursorControlPrint = std::make_unique<DialogPrintTool>(m_cursorControl.get(), m_cursorControl->GetRoot());
  m_statisticsPrint = std::make_unique<DialogPrintTool>(m_statistics.get(), m_statistics->GetRoot());
  SetGraphPrintTools(m_cursorControlPrint.get(), m_statisticsPrint.get());
  // Closed (Escape, its close box) with the keyboard in it, a tool window gives the keyboard to the
  // graph window it serves, the one in front, whichever part of the main window it came from.
  for (vt::DialogWindow* tool : {static_cast<vt::DialogWindow*>(m_cursorControl.get()),
                                 static_cast<vt::DialogWindow*>(m_statistics.get())})
    vt::HandFocusBackWhenHidden(
        static_cast<QWidget*>(vt::WindowNative(tool->GetSafeHwnd())), [this]() -> QWidget* {
          // Nothing while the frame goes (its windows hidden as it takes them down).
          auto* frame = static_cast<vt::MdiFrameWindow*>(Widget());
          auto* child =
              frame && !m_toolWindowsClosed ? qobject_cast<vt::ChildFrame*>(frame->ActiveChild()) : nullptr;
          return child ? child->GetViewWidget() : nullptr;
        });
}

CDlgCursorControl* CMainFrame::GetCursorControl() {
  MakeToolWindows();
  return m_cursorControl.get();
}

CDlgCalculate* CMainFrame::GetStatistics() {
  MakeToolWindows();
  return m_statistics.get();
}
