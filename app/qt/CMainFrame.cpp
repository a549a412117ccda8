// The main window over vtgui's multi-document frame (see CMainFrame.h).
#include "app/CMainFrame.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <cassert>
#include <cstring>
#include <map>
#include <utility>

#include "app/AppMessages.h"
#include "app/CListDoc.h"
#include "app/CNavigationDoc.h"
#include "app/CVantrelApp.h"
#include "app/ListKinds.h"
#include "app/dialogs/CConfigurationFile.h"
#include "app/qt/CAutoImportProgress.h"
#include "app/qt/CCopiablePropertyWnd.h"
#include "app/qt/CListReportWnd.h"
#include "app/qt/CListWnd.h"
#include "app/qt/CMainFrameGraphWindows.h"
#include "app/qt/CNavigationWnd.h"
#include "app/qt/MainFrameArt.h"
#include "document/FailureReasons.h"
#include "document/ui/CDlgCalculate.h"
#include "document/ui/CDlgCursorControl.h"
#include "document/ui/qt/CVantrelFromToDialog.h"
#include "msgdesk/Msgdesk.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/MenuResources.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Profile.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/Timer.h"
#include "platform/gui/qt/ChildFrame.h"
#include "platform/gui/qt/DockPane.h"
#include "platform/gui/qt/MdiFrameWindow.h"
#include "platform/gui/qt/PaneCycle.h"
#include "platform/gui/qt/ReportView.h"
#include "recorder/StoreResult.h"
#include "store/CVTImportManager.h"

namespace {

// Commands the frame itself decides on.
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_SEARCHBAR = 32925;
constexpr int ID_WINDOW_GRAPH = 32887;
constexpr int ID_WINDOW_SHEET = 32946;
constexpr int ID_WINDOW_ALARM_MARK = 32871;
constexpr int ID_WINDOW_CURSOR_CONTROL = 32914;
constexpr int ID_WINDOW_STATISTICS = 32915;
constexpr int ID_EDIT_CHANGE_NAME = 32825;
constexpr int ID_VIEW_DATA = 32828;
constexpr int ID_VIEW_GRAPH = 32829;

// Strings.
constexpr int IDS_READY = 57345;
constexpr int IDS_PANE_NAVIGATION = 140;
constexpr int IDS_PANE_SEARCH = 141;
constexpr int IDS_PANE_PROPERTIES = 144;
constexpr int IDS_TOOLBAR_MAIN = 129;
constexpr int IDS_TOOLBAR_SEARCH = 130;

// Result messages of an import run.
constexpr int kMsgDiskFull = 10215;
constexpr int kMsgIndexLimit = 10101;
constexpr int kMsgInstrumentLimit = 10102;
constexpr int kMsgFileNotOpened = 10202;
constexpr int kMsgTooManyFiles = 10203;
constexpr int kMsgAreaAccessFailed = 10216;

constexpr const char* kWorkspaceSection = "Workspace";

QString Text(int id) { return QString::fromStdString(vt::LoadString(uint32_t(id))); }

// Keeps the import indicator over status pane 104, one pixel inside it.
class IndicatorPlacement : public QObject {
 public:
  IndicatorPlacement(QLabel* pane, QWidget* indicator) : QObject(pane), pane_(pane), indicator_(indicator) {
    pane->installEventFilter(this);
  }
  void Place() { indicator_->setGeometry(pane_->geometry().adjusted(1, 1, -1, -1)); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == pane_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) Place();
    return false;
  }

 private:
  QLabel* pane_;
  QWidget* indicator_;
};

}  // namespace

class MainFrameWindow : public vt::MdiFrameWindow {
 public:
  MainFrameWindow(CMainFrame::Impl& owner) : owner_(owner) {}

 protected:
  vt::LResult OnMessage(uint32_t message, vt::WParam wParam, vt::LParam lParam) override;
  void OnDropFile(const std::string& path) override;
  void OnDropRefused(const std::vector<std::string>& paths, DropRefusal why) override;
  void OnClose() override;
  void OnActiveChildChanged() override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // The keyboard lost with a graph window that closed goes to the one now in front, else to the
  // first pane's tree.
  void KeepKeyboard();

  CMainFrame::Impl& owner_;
};

struct CMainFrame::Impl {
  CVantrelApp& app;
  CMainFrame* self = nullptr;
  std::function<void()> onClose;
  // The panes' models outlive the window (whose panes observe them).
  CNavigationDoc navigationDoc;
  std::unique_ptr<CListDoc> listDoc;
  CCopiablePropertyWnd* propertyWnd = nullptr;
  std::unique_ptr<MainFrameWindow> window;
  QToolBar* mainToolbar = nullptr;
  QToolBar* searchToolbar = nullptr;
  QLabel* pane103 = nullptr;
  QLabel* pane104 = nullptr;
  CAutoImportProgress* indicator = nullptr;
  vt::DockPane* navigation = nullptr;
  vt::DockPane* search = nullptr;
  CListWnd* searchWnd = nullptr;  // the Search pane's content
  vt::DockPane* properties = nullptr;
  struct Conversion {
    std::function<void()> join, cancel;
  };
  std::map<const void*, Conversion> conversions;
  bool limitMessageShown = false;
  bool reportListFocused = false;
  // False on a first start (no workspace saved, or none usable): the window then opens
  // maximised with panes that leave the graph windows most of a small screen.
  bool workspaceRestored = false;
  // TimeAxis > Time axis From To asks its range in this dialog, unless another picker (a
  // test's) was installed first.
  std::unique_ptr<vt_ui::QtFromToPicker> fromToPicker;

  Impl(CVantrelApp& a, std::function<void()> close) : app(a), onClose(std::move(close)) {}

  vt::WindowHandle Handle() const { return window ? window->Handle() : 0; }
  bool HasActiveGraphDocument() const;
  void OnImportResult(int result, int mode);
  // Message key, with below on a line of its own when given.
  void ShowBusyMessage(int key, const std::string& below = {});
  void OnConvertDone(const void* document);
  bool CreateStatusBar();
  bool CreateDockingWindows();
  // The panes' sizes on a first start in a window of this size: at most their usual widths and
  // height, and never more than a share of the window, so that the windows area keeps most of it.
  void SizePanesFor(const QSize& window);
  void AddFrameCommands();
  // Edit > Change name: an instrument node of the data tree, or the one selected row of the
  // saved conditions or saved graphs.
  bool CanRenameInstrument() const;
  bool CanRenameRow() const;
};

vt::LResult MainFrameWindow::OnMessage(uint32_t message, vt::WParam wParam, vt::LParam lParam) {
  switch (message) {
    case WM_VT_RESTARTIMPORT:
      // Started once the worker is idle, looked at again every 50 ms: never waiting here.
      owner_.app.RestartAutoImportWhenIdle();
      break;
    case WM_VT_SHOWIMPORTBAR:
      owner_.indicator->ShowIndicator();
      break;
    case WM_VT_HIDEIMPORTBAR:
      owner_.indicator->HideIndicator();
      break;
    case WM_VT_IMPORTRESULT:
      owner_.OnImportResult(int(wParam), int(lParam));
      break;
    case WM_VT_CONVERTDONE:
      owner_.OnConvertDone(reinterpret_cast<const void*>(wParam));
      break;
    case WM_VT_AREACHANGED:
      // Another storage: back to its data, with the tree built anew.
      owner_.navigationDoc.SetMode(CNavigationDoc::MODE_DATA);
      owner_.navigationDoc.RebuildInstruments();
      break;
    case WM_VT_IMPORTED:
      owner_.navigationDoc.RefreshAndAnnounce();
      break;
    case WM_VT_LISTFILLED:
      // A saved condition was loaded: the tree selects the node it belongs to.
      if (owner_.listDoc) {
        owner_.navigationDoc.m_conditionName =
            owner_.listDoc->GetItemConditionName(owner_.listDoc->m_currentItem);
        owner_.navigationDoc.Notify(CNavigationDoc::NAV_NOTIFY_CONDITION);
        // The list it selected has taken the condition; every later list starts without it.
        owner_.listDoc->m_conditionLoaded = false;
      }
      break;
    case WM_VT_SHOWIMPORTED:
      owner_.app.ShowOpenedFile([this] {
        if (vt::CatalogDisplay* display = owner_.self->GetCatalogDisplay())
          display->ShowImportedFile(owner_.app.GetFileToShow());
      });
      break;
    default:
      break;
  }
  return 0;
}

void MainFrameWindow::OnDropFile(const std::string& path) { owner_.app.OpenDocumentFile(path); }

void MainFrameWindow::OnDropRefused(const std::vector<std::string>& paths, DropRefusal why) {
  // One file is imported from a drop; the user is told which others were not, and why.
  std::string names;
  for (const std::string& path : paths) names += (names.empty() ? "" : "\n") + path;
  DisplayMessage2(Handle(), why == DropRefusal::kPathTooLong ? kMsgFileNotOpened : kMsgTooManyFiles,
                  vt::kMbOk, names.c_str());
}

void MainFrameWindow::OnClose() {
  // Every modified graph window is asked first; the loop ends and the application takes the
  // frame down with its windows.
  if (owner_.self && !owner_.self->SaveAllModified()) return;
  if (owner_.onClose) owner_.onClose();
}

void MainFrameWindow::OnActiveChildChanged() {
  // A graph window that comes to the front shows its own channel (its view's activation); once
  // the last one has gone, no graph is in focus and the property pane shows no channel of it.
  if (!ActiveChild() && owner_.listDoc) owner_.listDoc->ForgetSelectedChannel();
  // Once the window that went has taken its widgets along.
  QTimer::singleShot(0, this, [this] { KeepKeyboard(); });
}

void MainFrameWindow::KeepKeyboard() {
  if (!isActiveWindow() || QApplication::focusWidget() || QApplication::activeModalWidget()) return;
  if (auto* child = qobject_cast<vt::ChildFrame*>(ActiveChild()); child && child->GetViewWidget()) {
    child->GetViewWidget()->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (auto* pane = static_cast<CNavigationWnd*>(findChild<QWidget*>(QStringLiteral("navigationPane")));
      pane && pane->ShownTree())
    pane->ShownTree()->setFocus(Qt::OtherFocusReason);
}

void MainFrameWindow::keyPressEvent(QKeyEvent* e) {
  // Ctrl+F4 closes the graph window in front, as its own Close does, wherever the keyboard is in
  // the main window: a pane leaves the key unused and it comes on to here. (With the keyboard in
  // the graph window, the window takes the key itself.)
  if (e->key() == Qt::Key_F4 && (e->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
    if (auto* child = qobject_cast<vt::ChildFrame*>(ActiveChild())) {
      e->accept();
      // The keyboard stays in the pane: the graph window brought to the front in place of the
      // one closed would take it.
      const QPointer<QWidget> pane = QApplication::focusWidget();
      child->Close();
      if (pane && pane->isVisible() && QApplication::focusWidget() != pane)
        pane->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  vt::MdiFrameWindow::keyPressEvent(e);
}

bool CMainFrame::Impl::HasActiveGraphDocument() const { return ActiveGraphDocument(*window) != nullptr; }

void CMainFrame::Impl::ShowBusyMessage(int key, const std::string& below) {
  // Busy keeps automatic import from starting while the box is up; a busy operation that was
  // already running keeps its flag.
  const bool wasBusy = app.m_busy.exchange(true);
  if (below.empty())
    DisplayMessage(Handle(), key, vt::kMbOk);
  else
    DisplayMessage2(Handle(), key, vt::kMbOk, below.c_str());
  app.m_busy = wasBusy;
}

void CMainFrame::Impl::OnImportResult(int result, int mode) {
  // An import list that could not be opened, or whose owed bookings could not be made, leaves the
  // run's files unbooked in any mode, as a full disk stops any: the box names the file in the way
  // and what to do. Busy while it is up, so that no automatic run starts to tell it again.
  if (const std::string listProblem = app.GetImportListProblem(); !listProblem.empty())
    ShowBusyMessage(kMsgAreaAccessFailed, listProblem);
  switch (result) {
    case STORE_OK:
    case STORE_IMPORTED_ALREADY:
    case STORE_IN_TRASH:
    case STORE_INTERRUPTED:  // the user's own Cancel
      return;
    case STORE_DISK_FULL:
      ShowBusyMessage(kMsgDiskFull);
      return;
    case STORE_INDEX_FILE_LIMIT:
      ShowBusyMessage(kMsgIndexLimit);
      return;
    case STORE_INSTRUMENT_LIMIT:
      if (!limitMessageShown) {
        // Runs that end at the limit while the box is up (the box's loop handles their
        // results) do not stack further boxes.
        limitMessageShown = true;
        DisplayMessage(Handle(), kMsgInstrumentLimit, vt::kMbOk);
        limitMessageShown = false;
        return;
      }
      break;
    default:
      break;
  }
  if (mode != IMPORT_MODE_FILE_OPEN) return;
  // A storage whose file system has gone fails every import: the storage is named, not the file.
  int unreachable = 0;
  const std::string storage = app.UnreachableImportStorage(&unreachable);
  if (!storage.empty()) {
    // The storage's folder, and below it why its index cannot be reached.
    const std::string told = unreachable != 0 ? storage + "\n" + std::strerror(unreachable) : storage;
    DisplayMessage2(Handle(), kMsgAreaAccessFailed, vt::kMbOk, told.c_str());
    return;
  }
  // The message stays as it always was; the line below says why: the words the import gave for
  // the file (the system's, or its verdict's), else the catalogue's for the run's result.
  std::string reason = app.GetOpenFailureReason();
  if (reason.empty()) reason = vt::StoreResultWords(result);
  vt::DisplayMessageWithReason(Handle(), kMsgFileNotOpened, vt::kMbOk, reason);
}

void CMainFrame::Impl::OnConvertDone(const void* document) {
  const auto it = conversions.find(document);
  if (it == conversions.end()) return;  // the document closed meanwhile, and joined then
  const std::function<void()> join = it->second.join;
  join();
}

bool CMainFrame::Impl::CreateStatusBar() {
  QStatusBar* bar = window->statusBar();
  bar->setObjectName(QStringLiteral("statusbar"));
  const QString ready = Text(IDS_READY);
  QObject::connect(bar, &QStatusBar::messageChanged, bar, [bar, ready](const QString& text) {
    if (text.isEmpty()) bar->showMessage(ready);
  });
  bar->showMessage(ready);
  // The lock-key panes stay empty: the keyboard's lock state cannot be read portably.
  const int lockWidth = bar->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8;
  for (const char* name : {"pane.caps", "pane.num", "pane.scrl"}) {
    auto* pane = new QLabel(bar);
    pane->setObjectName(QString::fromLatin1(name));
    pane->setFixedWidth(lockWidth);
    bar->addPermanentWidget(pane);
  }
  // The two panes are shown blank until they get a text: nothing to show and, to a reader,
  // nothing to hear (the string table holds them as a blank).
  pane103 = new QLabel(Text(kStatusPane103).trimmed(), bar);
  pane103->setObjectName(QStringLiteral("pane.103"));
  pane103->setFixedWidth(kStatusPaneWidth);
  bar->addPermanentWidget(pane103);
  pane104 = new QLabel(Text(kStatusPane104).trimmed(), bar);
  pane104->setObjectName(QStringLiteral("pane.104"));
  pane104->setFixedWidth(kStatusPaneWidth);
  pane104->setEnabled(false);
  bar->addPermanentWidget(pane104);

  indicator = new CAutoImportProgress(bar);
  indicator->setFont(QApplication::font());
  (new IndicatorPlacement(pane104, indicator))->Place();
  return true;
}

bool CMainFrame::Impl::CreateDockingWindows() {
  navigation = new vt::DockPane;
  search = new vt::DockPane;
  properties = new vt::DockPane;
  bool made = navigation->Create(Text(IDS_PANE_NAVIGATION), window.get(), kPaneNavigation,
                                 vt::kIconNavigationPane, vt::DockPane::kSideLeft);
  made = made && search->Create(Text(IDS_PANE_SEARCH), window.get(), kPaneSearch, vt::kIconSearchPane,
                                vt::DockPane::kSideTop);
  made = made && properties->Create(Text(IDS_PANE_PROPERTIES), window.get(), kPaneProperties,
                                    vt::kIconPropertiesPane, vt::DockPane::kSideRight);
  if (!made) return false;
  // The top pane spans the width; the side panes take the height below it.
  window->setCorner(Qt::TopLeftCorner, Qt::TopDockWidgetArea);
  window->setCorner(Qt::TopRightCorner, Qt::TopDockWidgetArea);
  window->resizeDocks({navigation, properties}, {220, 240}, Qt::Horizontal);
  window->resizeDocks({search}, {260}, Qt::Vertical);
  return true;
}

void CMainFrame::Impl::SizePanesFor(const QSize& size) {
  // An eighth of the width for the tree, a sixth for the properties' names and values beside the
  // windows area (an eighth too on a work area narrower than 1200, where the graphs come first);
  // the Search pane keeps room for its form and a few rows of its list.
  window->resizeDocks(
      {navigation, properties},
      {std::min(220, size.width() / 8), std::min(240, size.width() / (size.width() >= 1200 ? 6 : 8))},
      Qt::Horizontal);
  int height = std::clamp(size.height() / 4, 160, 260);
  // A small or scaled-up screen: the form is shown whole and the list its titles and two rows at
  // least (a search whose results cannot be seen tells nothing), up to half the height. Where two
  // rows would leave the rest of the window less than kGraphRoom, the list shows one: a graph
  // window's tabs, axes and scroll bar take about 140 pixels before its plot gets any, and a
  // plot much lower than 150 hides the trend the user opened it for.
  if (searchWnd) {
    constexpr int kGraphRoom = 380;
    const int title = search->sizeHint().height() - searchWnd->sizeHint().height();
    int showing = title + searchWnd->ShowingHeight(size.width(), 2);
    if (size.height() - showing < kGraphRoom) showing = title + searchWnd->ShowingHeight(size.width(), 1);
    height = std::max(height, std::min(showing, size.height() / 2));
  }
  window->resizeDocks({search}, {height}, Qt::Vertical);
  if (searchWnd) searchWnd->FitForm(size.width());
}

bool CMainFrame::Impl::CanRenameInstrument() const {
  return navigationDoc.m_mode == CNavigationDoc::MODE_DATA &&
         navigationDoc.m_selectionKind == CNavigationDoc::NODE_INSTRUMENT;
}

bool CMainFrame::Impl::CanRenameRow() const {
  return listDoc && (listDoc->m_listKind == LIST_KIND_CONDITION || listDoc->m_listKind == LIST_KIND_GRAPH) &&
         listDoc->m_selectedCount == 1;
}

void CMainFrame::Impl::AddFrameCommands() {
  vt::CommandMap& commands = window->FrameCommands();
  const auto toggle = [](QToolBar* bar) { return [bar] { bar->setVisible(bar->isHidden()); }; };
  const auto checkShown = [](QToolBar* bar) {
    return [bar](vt::CmdUI& ui) {
      ui.Enable(true);
      ui.SetCheck(!bar->isHidden());
    };
  };
  commands.On(ID_VIEW_TOOLBAR, toggle(mainToolbar), checkShown(mainToolbar));
  commands.On(ID_VIEW_SEARCHBAR, toggle(searchToolbar), checkShown(searchToolbar));
  // The navigation's two modes are always offered; the one in force is checked.
  for (const auto& [id, mode] : {std::pair{ID_VIEW_DATA, int(CNavigationDoc::MODE_DATA)},
                                 std::pair{ID_VIEW_GRAPH, int(CNavigationDoc::MODE_GRAPH)}})
    commands.On(
        id, [this, mode] { navigationDoc.SetMode(mode); },
        [this, mode](vt::CmdUI& ui) {
          ui.Enable(true);
          ui.SetCheck(navigationDoc.m_mode == mode);
        });
  // The pane that shows the name starts its editor; the rename itself is the pane's.
  commands.On(
      ID_EDIT_CHANGE_NAME,
      [this] {
        if (CanRenameInstrument())
          navigationDoc.Notify(CNavigationDoc::NAV_NOTIFY_EDIT_LABEL);
        else if (CanRenameRow())
          listDoc->Notify(LIST_NOTIFY_EDIT_LABEL);
      },
      [this](vt::CmdUI& ui) { ui.Enable(CanRenameInstrument() || CanRenameRow()); });
  // The window commands need a graph window's document; the graph windows bring their actions,
  // so without one the commands stay disabled.
  for (int id : {ID_WINDOW_GRAPH, ID_WINDOW_SHEET, ID_WINDOW_ALARM_MARK, ID_WINDOW_CURSOR_CONTROL,
                 ID_WINDOW_STATISTICS})
    commands.OnUpdate(id, [this](vt::CmdUI& ui) { ui.Enable(HasActiveGraphDocument()); });
}

CMainFrame::CMainFrame(CVantrelApp& app, std::function<void()> onClose)
    : m_impl(std::make_unique<Impl>(app, std::move(onClose))) {
  m_impl->self = this;
  if (app.m_profile) app.m_appLook = app.m_profile->GetInt(kWorkspaceSection, kLookEntry, kDefaultLook);
}

CMainFrame::~CMainFrame() {
  m_toolWindowsClosed = true;  // the closing documents must not make them now
  ReleaseGraphWindows();
  if (m_impl->fromToPicker && vt_ui::GetFromToPicker() == m_impl->fromToPicker.get())
    vt_ui::SetFromToPicker(nullptr);
  if (m_impl->window) SaveWorkspace();
  m_impl->window.reset();
  m_impl->listDoc.reset();
}

CNavigationDoc& CMainFrame::NavigationDoc() { return m_impl->navigationDoc; }

CListDoc& CMainFrame::ListDoc() {
  if (!m_impl->listDoc) m_impl->listDoc = std::make_unique<CListDoc>(m_impl->app.m_profile.get());
  return *m_impl->listDoc;
}

void CMainFrame::CopyProperty() {
  if (m_impl->propertyWnd) m_impl->propertyWnd->CopyToClipboard();
}

void CMainFrame::CreatePanes() {
  Impl& impl = *m_impl;
  MainFrameWindow* window = impl.window.get();
  CListDoc& listDoc = ListDoc();
  const auto popup = [window](int menuId, QPoint global) {
    if (QMenu* menu = window->Bars().BuildPopup(menuId, window)) {
      window->Bars().UpdateActions(menu->actions());
      menu->exec(global);
      menu->deleteLater();
    }
  };
  auto* navigation = new CNavigationWnd(&impl.navigationDoc);
  navigation->showMenu = popup;
  auto* search = new CListWnd(&listDoc, &impl.navigationDoc);
  impl.searchWnd = search;
  search->bringForward = [&impl] {
    impl.search->show();
    impl.search->raise();
  };
  CListReportWnd::Hooks hooks;
  hooks.statusText = [&impl](const std::string& text) {
    impl.pane103->setText(QString::fromStdString(text));
  };
  hooks.focusChanged = [this](bool focused) {
    SetReportListFocused(focused, QApplication::activePopupWidget() != nullptr);
  };
  hooks.postCommand = [this](int id) {
    Router().Execute(id);
    UpdateCommands();
  };
  hooks.listFilled = [window] { vt::PostMessage(window->Handle(), WM_VT_LISTFILLED, 0, 0); };
  hooks.rowMenu = [popup](int listKind, QPoint global) {
    static constexpr int kMenus[10] = {0, 334, 334, 334, 334, 335, 334, 338, 336, 337};
    if (listKind > 0 && listKind < 10) popup(kMenus[listKind], global);
  };
  search->Report()->SetHooks(std::move(hooks));
  impl.propertyWnd = new CCopiablePropertyWnd(&listDoc);
  window->FrameCommands().On(
      CCopiablePropertyWnd::kCommandCopy, [this] { CopyProperty(); }, [](vt::CmdUI& ui) { ui.Enable(true); });
  SetNavigationContent(navigation);
  SetSearchContent(search);
  SetPropertiesContent(impl.propertyWnd);
}

void CMainFrame::AddPaneCycle() {
  MainFrameWindow* window = m_impl->window.get();
  new vt::PaneCycle(window, [this, window] {
    Impl& impl = *m_impl;
    std::vector<vt::PaneCycle::Part> parts;
    if (auto* child = qobject_cast<vt::ChildFrame*>(window->ActiveChild()))
      parts.push_back({child, child->GetViewWidget()});
    // Each pane's first control is the one it is for: the tree shown, the report list, the
    // property grid.
    auto* pane =
        static_cast<CNavigationWnd*>(impl.navigation->findChild<QWidget*>(QStringLiteral("navigationPane")));
    parts.push_back({impl.navigation, pane ? pane->ShownTree() : nullptr});
    parts.push_back({impl.search, impl.searchWnd ? impl.searchWnd->Report()->View() : nullptr});
    parts.push_back({impl.properties, impl.properties->findChild<QWidget*>(QStringLiteral("propertyGrid"))});
    // The tool windows that are shown (never made for this: most sessions never open them).
    for (vt::DialogWindow* tool : {static_cast<vt::DialogWindow*>(m_cursorControl.get()),
                                   static_cast<vt::DialogWindow*>(m_statistics.get())}) {
      if (!tool || !tool->IsWindowVisible()) continue;
      auto* widget = static_cast<QWidget*>(vt::WindowNative(tool->GetSafeHwnd()));
      if (widget) parts.push_back({widget, dynamic_cast<QWidget*>(tool->Host())});
    }
    return parts;
  });
}

bool CMainFrame::Create(const std::string& title) {
  assert(!m_impl->window);
  vt::RegisterMainFrameArt();
  vt::SetProgramIcon();
  m_impl->window = std::make_unique<MainFrameWindow>(*m_impl);
  MainFrameWindow& window = *m_impl->window;
  window.setObjectName(QString::fromUtf8(kMainFrameWindowClass));
  window.setWindowTitle(QString::fromStdString(title));
  OnApplicationLook(m_impl->app.m_appLook);

  window.SetMenus(vt::kMenuMain, vt::kMenuGraphWindow);
  window.Bars().InstallAccelerators(vt::kAcceleratorsMain);
  window.menuBar()->setObjectName(QStringLiteral("menubar"));

  for (int id : {vt::kToolbarMain, vt::kToolbarSearch}) {
    auto* bar = new QToolBar(Text(id == vt::kToolbarMain ? IDS_TOOLBAR_MAIN : IDS_TOOLBAR_SEARCH), &window);
    bar->setObjectName(QStringLiteral("toolbar.%1").arg(id));
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    window.Bars().FillToolBar(bar, id);
    window.addToolBar(Qt::TopToolBarArea, bar);
    (id == vt::kToolbarMain ? m_impl->mainToolbar : m_impl->searchToolbar) = bar;
  }
  if (!m_impl->CreateStatusBar()) return false;
  if (!m_impl->CreateDockingWindows()) return false;
  m_impl->AddFrameCommands();
  m_graphWindows = std::make_unique<GraphWindows>(window.MdiArea());
  AddGraphWindowCommands();
  if (!vt_ui::GetFromToPicker()) {
    m_impl->fromToPicker = std::make_unique<vt_ui::QtFromToPicker>(&window);
    vt_ui::SetFromToPicker(m_impl->fromToPicker.get());
  }
  CreateToolWindows();

  QSize size(1024, 700);
  if (QScreen* screen = QGuiApplication::primaryScreen()) size = size.boundedTo(screen->availableSize());
  window.resize(size);
  m_impl->workspaceRestored = m_impl->app.m_profile && window.RestoreWorkspace(*m_impl->app.m_profile);
  CreatePanes();
  AddPaneCycle();
  window.Bars().UpdateAll();
  m_impl->navigationDoc.RefreshAndAnnounce();
  return true;
}

void CMainFrame::PrepareArt() { vt::PrepareMainFrameArt(); }

vt::WindowHandle CMainFrame::GetSafeHwnd() const { return m_impl->Handle(); }

void CMainFrame::ShowWindow() {
  // The first start has no place of the user's: the whole work area serves the graph windows
  // best, with the panes' shares of it.
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!m_impl->workspaceRestored && screen) {
    // Frame and all inside the work area, placed again once the window manager has framed it.
    // The panes are sized for the whole work area first, when the frame is not known yet; its
    // title bar then comes off the window's height, and the main window would take it partly
    // from the Search pane: on a low screen (a scale of 1.5 or 2) the report list, sized for its
    // titles and one row, kept less than a row between them. Once the window stands in its place,
    // the panes are sized again for the room it really has.
    m_impl->SizePanesFor(screen->availableSize());
    Impl* impl = m_impl.get();
    m_impl->window->ShowInWorkArea([impl] { impl->SizePanesFor(impl->window->size()); });
    return;
  }
  m_impl->window->show();
}

void CMainFrame::SizePanesFor(int width, int height) { m_impl->SizePanesFor(QSize(width, height)); }

void CMainFrame::SetStatusMessage(const std::string& text) {
  if (!m_impl->window) return;
  QStatusBar* bar = m_impl->window->statusBar();
  // An empty text hands the pane back: the bar says "Ready" again (see CreateStatusBar).
  if (text.empty())
    bar->clearMessage();
  else
    bar->showMessage(QString::fromStdString(text));
  // The thread may be busy with the work the text tells of: the pane is drawn now.
  bar->repaint();
}

std::string CMainFrame::GetStatusMessage() const {
  return m_impl->window ? m_impl->window->statusBar()->currentMessage().toStdString() : std::string();
}

bool CMainFrame::IsWindowVisible() const { return m_impl->window && m_impl->window->isVisible(); }

QWidget* CMainFrame::Widget() const { return m_impl->window.get(); }

void CMainFrame::SetNavigationContent(QWidget* content) { m_impl->navigation->SetContent(content); }

void CMainFrame::SetSearchContent(QWidget* content) { m_impl->search->SetContent(content); }

void CMainFrame::SetPropertiesContent(QWidget* content) { m_impl->properties->SetContent(content); }

vt::CommandRouter& CMainFrame::Router() { return m_impl->window->Router(); }

vt::CommandMap& CMainFrame::Commands() { return m_impl->window->FrameCommands(); }

void CMainFrame::UpdateCommands() { m_impl->window->Bars().UpdateAll(); }

void CMainFrame::OnApplicationLook(int id) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  m_impl->app.m_appLook = id;
  if (m_impl->window) m_impl->window->update();
  if (m_impl->app.m_profile) m_impl->app.m_profile->WriteInt(kWorkspaceSection, kLookEntry, id);
  QApplication::restoreOverrideCursor();
}

void CMainFrame::SaveWorkspace() {
  if (m_impl->window && m_impl->app.m_profile) m_impl->window->SaveWorkspace(*m_impl->app.m_profile);
}

void CMainFrame::RegisterConversion(const void* document, std::function<void()> join,
                                    std::function<void()> cancel) {
  assert(document != nullptr && join);
  m_impl->conversions[document] = {std::move(join), std::move(cancel)};
}

void CMainFrame::StopConversions() {
  const auto conversions = std::move(m_impl->conversions);
  m_impl->conversions.clear();
  for (const auto& [document, c] : conversions)
    if (c.cancel) c.cancel();
  for (const auto& [document, c] : conversions) c.join();
}

bool CMainFrame::HasActiveGraphDocument() const { return m_impl->window && m_impl->HasActiveGraphDocument(); }

void CMainFrame::UnregisterConversion(const void* document) { m_impl->conversions.erase(document); }

bool CMainFrame::IsLimitMessageShown() const { return m_impl->limitMessageShown; }

void CMainFrame::SetReportListFocused(bool focused, bool byPopup) {
  if (!byPopup) m_impl->reportListFocused = focused;
}

bool CMainFrame::IsReportListFocused() const { return m_impl->reportListFocused; }
