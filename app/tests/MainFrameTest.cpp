// The main window with an application object that never started: the import result messages,
// the commands the frame decides on, dropped files, closing, the workspace kept over a restart,
// the restart of automatic import and the join of a finished conversion.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDropEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/AppMessages.h"
#include "app/CMainFrame.h"
#include "app/CNavigationDoc.h"
#include "app/CVantrelApp.h"
#include "app/dialogs/CConfigurationFile.h"
#include "platform/gui/Application.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/MessageBoxProvider.h"
#include "platform/gui/Profile.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/MdiFrameWindow.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "recorder/StoreResult.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportManager.h"
#include "store/testing/ScopedNoPermissionOverride.h"
#include "testing/TempFolder.h"

namespace {

// A worker whose run lasts until it is released.
class HeldWorker : public CVTImportManager {
 public:
  ~HeldWorker() override {
    release = true;
    Stop();
  }
  std::atomic<bool> release{false};
  std::atomic<int> runs{0};

 protected:
  bool Begin() override {
    ++runs;
    return true;
  }
  bool Step() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return !release;
  }
};

// The application as far as the frame needs it; a file-open import is only noted.
class FakeApp : public CVantrelApp {
 public:
  FakeApp() : CVantrelApp(Factory()) {
    m_profile = std::make_unique<vt::Profile>();
    m_workerStorage = &workerStorage_;  // imports start only with a storage; the held worker never opens it
  }
  void OpenDocumentFile(const std::string& path) override { opened.push_back(path); }
  HeldWorker& Worker() { return static_cast<HeldWorker&>(*m_importManager); }
  std::vector<std::string> opened;

 private:
  CVTDataStorage workerStorage_;
  static vt::AppFactory Factory() {
    vt::AppFactory f = vt::AppFactory::Standard();
    f.importManager = [] { return std::make_unique<HeldWorker>(); };
    return f;
  }
};

// Message boxes as the user meets them: the box's own loop keeps handling what arrives while it
// is up. Each box notes its message number and whether the program was busy meanwhile.
class ModalBoxes : public vt::MessageBoxProvider {
 public:
  struct Box {
    int number;
    bool busy;
    std::string text;
  };
  explicit ModalBoxes(const CVantrelApp& app) : app_(app) { previous_ = vt::SetMessageBoxProvider(this); }
  ~ModalBoxes() override { vt::SetMessageBoxProvider(previous_); }
  int Show(const vt::MessageBoxRequest& request) override {
    // "W10102\n...": a letter, the number, a line break.
    boxes.push_back(
        {std::stoi(request.text.substr(1, request.text.find('\n') - 1)), app_.m_busy.load(), request.text});
    EXPECT_TRUE(vt::RunPostedCalls());  // what was posted before the box, and what that posts
    return vt::kIdOk;
  }
  std::vector<int> Numbers() const {
    std::vector<int> numbers;
    for (const Box& b : boxes) numbers.push_back(b.number);
    return numbers;
  }
  std::vector<Box> boxes;

 private:
  const CVantrelApp& app_;
  vt::MessageBoxProvider* previous_;
};

// A graph window whose document handles the window commands.
class GraphChild : public QMdiSubWindow, public vt::MdiChildRoute {
 public:
  explicit GraphChild(std::vector<int>* ran) {
    for (int id : {32887, 32946, 32871, 32914, 32915}) document_.On(id, [ran, id] { ran->push_back(id); });
    setWidget(new QLabel("graph"));
  }
  vt::ChildRoute CommandRoute() const override { return {nullptr, &document_, nullptr}; }

 private:
  vt::CommandMap document_;
};

class MainFrameTest : public vt_test::TempRootTest {
 protected:
  void SetUp() override {
    TempRootTest::SetUp();
    Start();
  }
  void TearDown() override {
    Stop();
    TempRootTest::TearDown();
  }
  void Start() {
    app_ = std::make_unique<FakeApp>();
    frame_ = std::make_unique<CMainFrame>(*app_, [this] { ++closes_; });
    ASSERT_TRUE(frame_->Create("Vantrel"));
    // As start-up does: the application posts to the loop's main window.
    vt::Application::Current()->SetMainWindow(frame_->GetSafeHwnd());
    frame_->ShowWindow();
  }
  // Saves as the program's exit does: the frame, then the profile.
  void Stop() {
    if (vt::Application* loop = vt::Application::Current()) loop->SetMainWindow(0);
    frame_.reset();
    if (app_ && app_->m_profile) app_->m_profile->Sync();
    app_.reset();
  }
  QMainWindow& Window() { return *static_cast<QMainWindow*>(frame_->Widget()); }
  template <typename T>
  T* Find(const char* name) {
    return Window().findChild<T*>(QString::fromLatin1(name));
  }
  void Post(uint32_t message, vt::WParam w = 0, vt::LParam l = 0) {
    ASSERT_TRUE(vt::PostMessage(frame_->GetSafeHwnd(), message, w, l));
  }
  void Settle() { EXPECT_TRUE(vt::RunPostedCalls()); }
  vt::CmdUI State(int id) { return frame_->Router().Update(id); }

  std::unique_ptr<FakeApp> app_;
  std::unique_ptr<CMainFrame> frame_;
  int closes_ = 0;
};

TEST_F(MainFrameTest, ImportResultShowsItsMessageByResultAndMode) {
  ModalBoxes boxes(*app_);
  struct Case {
    int result;
    int mode;
    std::vector<int> shown;
    bool busyWhileShown;
  };
  const Case cases[] = {
      {0, 2, {}, false},       {28, 2, {}, false},     {29, 2, {}, false},      {4, 0, {10215}, true},
      {4, 2, {10215}, true},   {24, 1, {10101}, true}, {25, 0, {10102}, false}, {25, 2, {10102}, false},
      {33, 2, {10202}, false}, {33, 1, {}, false},     {33, 0, {}, false},      {1, 2, {10202}, false},
      {17, 2, {}, false},  // cancelled by the user
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.result << " mode " << c.mode);
    boxes.boxes.clear();
    Post(WM_VT_IMPORTRESULT, vt::WParam(c.result), vt::LParam(c.mode));
    Settle();
    EXPECT_EQ(boxes.Numbers(), c.shown);
    for (const ModalBoxes::Box& b : boxes.boxes) EXPECT_EQ(b.busy, c.busyWhileShown);
    EXPECT_FALSE(app_->m_busy);
  }
  // A busy operation that was already running keeps its flag after the box.
  app_->m_busy = true;
  Post(WM_VT_IMPORTRESULT, 4, 0);
  Settle();
  EXPECT_TRUE(app_->m_busy);
}

TEST_F(MainFrameTest, InstrumentLimitMessageIsNotStacked) {
  ModalBoxes boxes(*app_);
  // Three runs end at the limit while the first box is up: the automatic one shows nothing more,
  // the file-open one says its file could not be opened.
  Post(WM_VT_IMPORTRESULT, 25, 0);
  Post(WM_VT_IMPORTRESULT, 25, 0);
  Post(WM_VT_IMPORTRESULT, 25, 2);
  Settle();
  EXPECT_EQ(boxes.Numbers(), (std::vector<int>{10102, 10202}));
  EXPECT_FALSE(frame_->IsLimitMessageShown());
  // Once it is gone, the next run at the limit shows it again.
  Post(WM_VT_IMPORTRESULT, 25, 0);
  Settle();
  EXPECT_EQ(boxes.Numbers(), (std::vector<int>{10102, 10202, 10102}));
}

// A file-open run that failed for a reason of the store's own says it below the message, in the
// words the catalogue has for that case; one without a known reason keeps the message alone.
TEST_F(MainFrameTest, AFailedFileOpenSaysTheStoresReasonInTheCataloguesWords) {
  ModalBoxes boxes(*app_);
  const struct {
    int result;
    std::string text;
  } cases[] = {
      {STORE_STORAGE_NOT_OPEN,
       "E10202\nFile could not be opened.\nAccess to the management area was not possible."},
      {STORE_SCHEMA_MISMATCH,
       "E10202\nFile could not be opened.\nThe management area version is different. Use the newest version."},
      {STORE_FAILED, "E10202\nFile could not be opened."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    boxes.boxes.clear();
    Post(WM_VT_IMPORTRESULT, vt::WParam(c.result), IMPORT_MODE_FILE_OPEN);
    Settle();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, c.text);
  }
  // A file-open at the instrument limit while its box is up says that limit below its own message.
  boxes.boxes.clear();
  Post(WM_VT_IMPORTRESULT, STORE_INSTRUMENT_LIMIT, IMPORT_MODE_AUTOMATIC);
  Post(WM_VT_IMPORTRESULT, STORE_INSTRUMENT_LIMIT, IMPORT_MODE_FILE_OPEN);
  Settle();
  ASSERT_EQ(boxes.Numbers(), (std::vector<int>{10102, 10202}));
  EXPECT_EQ(boxes.boxes[1].text,
            "E10202\nFile could not be opened.\nThe corresponding instruments have reached the upper limit.");
}

TEST_F(MainFrameTest, WindowCommandsNeedAnActiveGraphDocument) {
  const std::vector<int> windowCommands = {32887, 32946, 32871, 32914, 32915};
  for (int id : windowCommands) EXPECT_FALSE(State(id).Enabled()) << id;
  // The catalogue's commands wait for their owners: disabled, and choosing them does nothing.
  for (int id : {32814, 32827, 32818, 32789, 32825, 32809, 32811, 32804, 32965, 32966}) {
    EXPECT_FALSE(State(id).Enabled()) << id;
    EXPECT_FALSE(frame_->Router().Execute(id)) << id;
  }
  // The navigation's two modes are the frame's own: always offered.
  for (int id : {32828, 32829}) EXPECT_TRUE(State(id).Enabled()) << id;
  // Copying a property is the property pane's, which is always there.
  EXPECT_TRUE(State(32983).Enabled());

  std::vector<int> ran;
  auto* child = new GraphChild(&ran);
  Find<QMdiArea>("mdiArea")->addSubWindow(child)->show();
  Find<QMdiArea>("mdiArea")->setActiveSubWindow(child);
  for (int id : windowCommands) {
    EXPECT_TRUE(State(id).Enabled()) << id;
    EXPECT_TRUE(frame_->Router().Execute(id)) << id;
  }
  EXPECT_EQ(ran, windowCommands);
  EXPECT_EQ(Find<QAction>("cmd.32887")->isEnabled(), true);  // the menu follows the activation
}

TEST_F(MainFrameTest, ToolbarCommandsShowHideAndCheck) {
  for (auto [id, name] : {std::pair{59392, "toolbar.129"}, std::pair{32925, "toolbar.130"}}) {
    QToolBar* bar = Find<QToolBar>(name);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(State(id).Enabled());
    EXPECT_TRUE(State(id).Checked());
    Find<QAction>(("cmd." + std::to_string(id)).c_str())->trigger();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(State(id).Checked());
    EXPECT_FALSE(Find<QAction>(("cmd." + std::to_string(id)).c_str())->isChecked());
  }
}

// A small or scaled-up screen (1366x768 at 1.5 is 911x512) on the first start: the Search pane
// shows its form whole, without a scroll bar, and below it the report list's titles and two rows;
// the graph windows' area keeps room of its own.
TEST_F(MainFrameTest, FirstStartShowsTheSearchFormWholeAndRowsOfTheList) {
  QMainWindow& window = Window();
  auto* view = window.findChild<QTreeView*>(QStringLiteral("reportList"));
  auto* form = window.findChild<QScrollArea*>(QStringLiteral("search.host"));
  auto* area = Find<QMdiArea>("mdiArea");
  auto* time = window.findChild<QComboBox*>(QStringLiteral("search.10"));
  ASSERT_TRUE(view && form && area && time);
  // The File node's list: its titles and more columns than the pane is wide, so a scroll bar too.
  frame_->NavigationDoc().SetSelection(CNavigationDoc::NODE_FILE, "AX1");
  const int row = std::max(view->fontMetrics().height(), view->iconSize().height()) + 4;
  // Screens too low for two rows and a usable graph (1366x768 at 1.5, 1920x1080 at 2) keep one.
  const struct {
    QSize size;
    int rows;
  } kScreens[] = {{QSize(911, 512), 1},  {QSize(640, 480), 1},  {QSize(960, 540), 1},
                  {QSize(1024, 768), 2}, {QSize(1280, 800), 2}, {QSize(1920, 1080), 2}};
  for (const auto& [size, rows] : kScreens) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    window.resize(size);
    frame_->SizePanesFor(size.width(), size.height());
    Settle();
    EXPECT_GE(view->viewport()->height(), rows * row) << "the list's rows below its titles";
    // Whatever time condition is chosen: the date and time boxes do not make the form scroll.
    for (int i = 0; i < time->count(); ++i) {
      time->setCurrentIndex(i);
      Settle();
      EXPECT_EQ(form->verticalScrollBar()->maximum(), 0)
          << time->currentText().toStdString() << ": the form scrolls, " << form->height() << " of "
          << form->widget()->sizeHint().height();
    }
    time->setCurrentIndex(0);
    EXPECT_GE(area->height(), size.height() / 4) << "the graph windows' area";
  }
}

// The first start sizes the panes before the window shows, for the whole work area, frame and
// all; once the window stands in its place they are sized for the room it really has: sizing them
// again for the window as it stands changes none of them.
TEST_F(MainFrameTest, TheFirstStartsPanesAreSizedForTheWindowAsItWasPlaced) {
  QMainWindow& window = Window();
  Settle();
  ASSERT_FALSE(window.windowHandle()->frameMargins().isNull()) << "this window system frames at once";
  const auto panes = [&window] {
    std::vector<QRect> out;
    for (QDockWidget* dock : window.findChildren<QDockWidget*>()) out.push_back(dock->geometry());
    return out;
  };
  const std::vector<QRect> placed = panes();
  ASSERT_FALSE(placed.empty());
  frame_->SizePanesFor(window.width(), window.height());
  Settle();
  EXPECT_EQ(panes(), placed);
}

TEST_F(MainFrameTest, MenuOpeningLeavesTheReportListFocusAlone) {
  struct Step {
    bool focused;
    bool byPopup;
    bool after;
  };
  // Gained; a context menu opens (and closes, giving the focus back); lost to another window.
  const Step steps[] = {{true, false, true},
                        {false, true, true},
                        {true, true, true},
                        {false, false, false},
                        {true, true, false}};
  for (const Step& s : steps) {
    frame_->SetReportListFocused(s.focused, s.byPopup);
    EXPECT_EQ(frame_->IsReportListFocused(), s.after);
  }
}

// The others are named after the drop, with the reason they were not taken.
TEST_F(MainFrameTest, DroppedFilesImportOnlyTheFirst) {
  ModalBoxes boxes(*app_);
  QMimeData data;
  data.setUrls(
      {QUrl::fromLocalFile("/in/a.dae"), QUrl::fromLocalFile("/in/b.dae"), QUrl::fromLocalFile("/in/c.dds")});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Window(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Window(), &drop);
  EXPECT_EQ(app_->opened, std::vector<std::string>{"/in/a.dae"});
  EXPECT_TRUE(boxes.boxes.empty()) << "no box inside the drop";
  Settle();
  ASSERT_EQ(boxes.Numbers(), std::vector<int>{10203});
  EXPECT_NE(boxes.boxes[0].text.find("\n/in/b.dae\n/in/c.dds"), std::string::npos) << boxes.boxes[0].text;
}

// With the storage's file system gone a file-open import fails on the storage, not on its file:
// the storage is named (its index unreachable) instead of "File could not be opened.".
TEST_F(MainFrameTest, FailedFileOpenOnAnUnreachableStorageNamesTheStorage) {
  ModalBoxes boxes(*app_);
  CVTDataStorage storage;
  const std::string folder = root_ + "/gone";
  ASSERT_EQ(storage.Create(folder, "Gone"), STORE_OK);
  app_->m_workerStorage = &storage;
  Post(WM_VT_IMPORTRESULT, 1, 2);
  Settle();
  EXPECT_EQ(boxes.Numbers(), std::vector<int>{10202});  // reachable: the file is blamed
  boxes.boxes.clear();
  // A folder the user may no longer search: the index is there but cannot be looked at.
  ASSERT_EQ(::chmod(folder.c_str(), 0), 0);
  {
    store_test::ScopedNoPermissionOverride reduced;
    Post(WM_VT_IMPORTRESULT, 1, 2);
    Settle();
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  ASSERT_EQ(boxes.Numbers(), std::vector<int>{10216});
  EXPECT_NE(boxes.boxes[0].text.find(folder + "\n" + std::strerror(EACCES)), std::string::npos)
      << boxes.boxes[0].text;
  boxes.boxes.clear();
  ASSERT_TRUE(vt::RemoveTree(folder));
  for (int result : {1, 26, 42}) {
    Post(WM_VT_IMPORTRESULT, vt::WParam(result), 2);
    Settle();
  }
  ASSERT_EQ(boxes.Numbers(), (std::vector<int>{10216, 10216, 10216}));
  // The folder, and below it why its index cannot be reached.
  EXPECT_NE(boxes.boxes[0].text.find(folder + "\n" + std::strerror(ENOENT)), std::string::npos)
      << boxes.boxes[0].text;
  Post(WM_VT_IMPORTRESULT, 1, 0);  // an automatic run still says nothing
  Settle();
  EXPECT_EQ(boxes.boxes.size(), 3u);
  app_->m_workerStorage = nullptr;
  storage.Close();
}

TEST_F(MainFrameTest, EveryWindowShowsTheProgramsIcon) {
  // Child windows and dialogs take the application's icon; without one Qt shows its own logo.
  const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(16, 16)));
  EXPECT_TRUE(sizes.contains(QSize(32, 32)));
  EXPECT_EQ(Window().windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

TEST_F(MainFrameTest, DisabledFrameRefusesToClose) {
  Window().setEnabled(false);
  Window().close();
  EXPECT_EQ(closes_, 0);
  EXPECT_TRUE(frame_->IsWindowVisible());
  Window().setEnabled(true);
  Window().close();
  EXPECT_EQ(closes_, 1);
}

TEST_F(MainFrameTest, WorkspaceReportColumnsAndThemeSurviveARestart) {
  EXPECT_EQ(app_->m_appLook, 217);
  // The report list keeps its columns in the same profile.
  app_->m_profile->WriteInt("ReportColumn/5", "Show_03", 0);
  app_->m_profile->WriteInt("ReportColumn/5", "Order_03", 7);
  app_->m_profile->WriteInt("ReportColumn/5", "Width_03", 55);
  frame_->OnApplicationLook(215);
  // The user hides the search bar and docks the Properties pane at the bottom.
  Find<QAction>("cmd.32925")->trigger();
  Window().addDockWidget(Qt::BottomDockWidgetArea, Find<QDockWidget>("pane.136"));
  Stop();

  Start();
  EXPECT_TRUE(Find<QToolBar>("toolbar.130")->isHidden());
  EXPECT_FALSE(Find<QToolBar>("toolbar.129")->isHidden());
  EXPECT_EQ(Window().dockWidgetArea(Find<QDockWidget>("pane.136")), Qt::BottomDockWidgetArea);
  EXPECT_EQ(Window().dockWidgetArea(Find<QDockWidget>("pane.134")), Qt::LeftDockWidgetArea);
  EXPECT_EQ(Window().dockWidgetArea(Find<QDockWidget>("pane.135")), Qt::TopDockWidgetArea);
  EXPECT_EQ(app_->m_profile->GetInt("ReportColumn/5", "Show_03", 1), 0);
  EXPECT_EQ(app_->m_profile->GetInt("ReportColumn/5", "Order_03", 3), 7);
  EXPECT_EQ(app_->m_profile->GetInt("ReportColumn/5", "Width_03", 100), 55);
  EXPECT_EQ(app_->m_appLook, 215);
}

TEST_F(MainFrameTest, RestartWaitsForTheRunningImportThenRunsAnAutomaticOne) {
  app_->m_settings->SetDefaults(root_);
  app_->m_settings->m_folderTable[0] = {true, false, root_ + "/in", 0};
  ASSERT_TRUE(app_->m_settings->IsAutoImportConfigured());
  HeldWorker& worker = app_->Worker();
  worker.SetMode(IMPORT_MODE_MANUAL);
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(vt::PumpUntil([&] { return worker.runs == 1; }, 30000));

  Post(WM_VT_RESTARTIMPORT);
  ASSERT_TRUE(vt::RunPostedCalls());  // the manual run goes on; nothing else starts meanwhile
  EXPECT_EQ(worker.runs, 1);
  EXPECT_EQ(worker.GetMode(), IMPORT_MODE_MANUAL);
  QWidget* indicator = Find<QWidget>("importIndicator");
  ASSERT_NE(indicator, nullptr);
  EXPECT_FALSE(indicator->isVisible());

  worker.release = true;
  ASSERT_TRUE(vt::PumpUntil([&] { return worker.runs == 2; }, 30000));
  EXPECT_EQ(worker.GetMode(), IMPORT_MODE_AUTOMATIC);
  ASSERT_TRUE(vt::PumpUntil([&] { return indicator->isVisible(); }, 30000));

  // Shown twice: one animation; hidden: stopped.
  Post(WM_VT_SHOWIMPORTBAR);
  Settle();
  EXPECT_TRUE(indicator->isVisible());
  Post(WM_VT_HIDEIMPORTBAR);
  Settle();
  EXPECT_FALSE(indicator->isVisible());
}

TEST_F(MainFrameTest, ConversionDoneJoinsTheDocumentItNames) {
  int first = 0, second = 0;
  std::string joined;
  frame_->RegisterConversion(&first, [&] { joined += "1"; });
  frame_->RegisterConversion(&second, [&] { joined += "2"; });
  Post(WM_VT_CONVERTDONE, reinterpret_cast<vt::WParam>(&second));
  Settle();
  EXPECT_EQ(joined, "2");
  // A document that closed before its message arrived is not touched.
  frame_->UnregisterConversion(&first);
  Post(WM_VT_CONVERTDONE, reinterpret_cast<vt::WParam>(&first));
  Settle();
  EXPECT_EQ(joined, "2");
}

}  // namespace
