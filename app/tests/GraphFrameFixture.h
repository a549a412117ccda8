// The program started in-process on a temporary data root that holds one generated recording
// (two channels, red and blue, each on a scale that holds its values), imported by the current
// storage itself; graph windows open through the application's own templates into the main
// frame. Shared by the graph-window tests of the frame and their pictures.
#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppMessages.h"
#include "app/CMainFrame.h"
#include "app/CVantrelApp.h"
#include "document/CGVantrelDoc.h"
#include "document/ui/CVantrelDoc.h"
#include "platform/base/FileSystem.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/Document.h"
#include "platform/gui/MessageDelivery.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/ChildFrame.h"
#include "platform/gui/qt/MdiFrameWindow.h"
#include "platform/gui/qt/ReportView.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "recorder/StoreResult.h"
#include "store/CVTDataStorage.h"
#include "store/testing/StoredDataFixture.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace graph_frame_test {

// Two channels in their own colours (0x00bbggrr: red, blue); the second channel's values run
// from -100 x 10^5 down to -699 x 10^5, so its scale is set to hold them.
inline recgen::NewerFile TwoTraceRecording(uint32_t recording = 1, int records = 600) {
  recgen::NewerFile m = store_test::RecordingFile(recording, 1, records, store_test::kBaseMs, 1000);
  m.channels[0].colour = 0x000000FF;
  m.channels[1].colour = 0x00FF0000;
  m.channels[1].rawLow = m.channels[1].rawHigh = 0;
  m.channels[1].spanLow = -80000000, m.channels[1].spanHigh = 0;
  // Two display groups of one channel each.
  for (int g = 0; g < 2; ++g) {
    recgen::NewerGroup group;
    group.number = int16_t(g + 1);
    group.name = g == 0 ? "Boiler" : "Flow";
    group.places[0] = int16_t(g + 1);
    m.groups.push_back(group);
  }
  return m;
}

// An alarm of the recording made by TwoTraceRecording on channel, second seconds after its start
// (its record's number with it): what the graph window's alarm list shows a line of.
inline recgen::NewerAlarm AlarmAtSecond(int channel, int second) {
  recgen::NewerAlarm a;
  a.channel = int16_t(channel);
  const int64_t ms = store_test::kBaseMs + second * 1000LL;
  a.time = recgen::NewerTime::At(int32_t(ms / 1000), 0);
  a.dataNo = 1 + (ms - store_test::kBaseMs) / 1000;
  return a;
}

// Four channels on scales of their own, so that a group of them has four Y axes standing side by
// side: values with two decimals (channel n runs from about (n - 1) to (n - 1) + 6.5, negative
// for the even ones) on scales of 10 n, drawn red, blue, green and purple.
inline recgen::NewerFile FourAxisRecording(uint32_t recording = 1) {
  recgen::NewerFile m = TwoTraceRecording(recording);
  const uint32_t colours[4] = {0x000000FF, 0x00FF0000, 0x0000A000, 0x00A000A0};
  const recgen::NewerChannel first = m.channels[0];
  m.channels.clear();
  for (int i = 0; i < 4; ++i) {
    recgen::NewerChannel c = first;
    c.number = int16_t(i + 1);
    c.colour = colours[i];
    c.decimals = 2;
    c.rawLow = c.rawHigh = 0;
    c.spanLow = i % 2 ? -1000 * (i + 1) : 0, c.spanHigh = i % 2 ? 0 : 1000 * (i + 1);
    m.channels.push_back(c);
  }
  recgen::FillNewerRecords(m, 600);
  return m;
}

// Counts the distinct colours of every seventh pixel in both directions.
inline int CountColours(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
  return int(colours.size());
}

// Pixels of exactly this colour.
inline int CountPixels(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
  return n;
}

// The Window menu's commands the graph-window tests run.
constexpr int ID_WINDOW_GRAPH = 32887;
constexpr int ID_WINDOW_SHEET = 32946;
constexpr int ID_WINDOW_ALARM_MARK = 32871;
constexpr int kIdWindowCascade = 57650;
constexpr int kIdWindowTile = 57651;

template <typename Base = vt_test::TempRootTest>
class GraphFrameFixture : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (this->IsSkipped()) return;
    ASSERT_TRUE(vt::CreateFolders(this->root_ + "/run"));
    runtime_ = std::make_unique<vt_test::ScopedEnv>("XDG_RUNTIME_DIR", this->root_ + "/run");
    PrepareRoot();
    if (this->HasFatalFailure()) return;
    app_ = std::make_unique<CVantrelApp>();
    ASSERT_TRUE(app_->InitInstance());
    ASSERT_NE(app_->m_currentStorage, nullptr);
  }
  void TearDown() override {
    if (app_) {
      // Nothing asks to save at the end of a test.
      for (CVantrelDoc* doc : app_->GetGraphDocuments()) doc->SetModifiedFlag(false);
      app_->ExitInstance();
      app_.reset();
    }
    runtime_.reset();
    Base::TearDown();
  }

  // Runs before the program starts on the data root.
  virtual void PrepareRoot() {}

  // Imports a recording into the current storage, as the import worker would; the stored
  // file's path.
  std::string StoreRecording(const recgen::NewerFile& model, const std::string& name) {
    const std::vector<uint8_t> bytes = recgen::WriteNewerFile(model).bytes;
    EXPECT_TRUE(vt::CreateFolders(this->root_ + "/staging"));
    const std::string staged = this->root_ + "/staging/" + name;
    EXPECT_TRUE(vt_test::WriteFileBytes(staged, std::string(bytes.begin(), bytes.end())));
    std::string copy;
    EXPECT_EQ(app_->m_currentStorage->ImportFile(staged, &copy), STORE_OK);
    return copy;
  }

  // The catalogue told of what was stored, as the import worker tells it, and the main window
  // over the whole screen (without a window manager nothing maximises it), shown and painted.
  void ShowFrameOverTheScreen() {
    vt::PostMessage(Frame().GetSafeHwnd(), WM_VT_IMPORTED, 0, 0);
    Frame().Widget()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    Settle();
  }
  // A new graph window through the application's graph template, showing these channels of
  // the recording in its first group; null when it could not be made.
  CVantrelDoc* OpenGraph(uint32_t recording = 1, std::vector<int> channels = {1, 2}) {
    auto* doc = static_cast<CVantrelDoc*>(app_->GetGraphTemplate()->OpenNewDocument());
    if (!doc) return nullptr;
    vt::SVantrelGroupEntry e;
    for (int c : channels) e.keys.push_back({store_test::RecordingGuid(recording).ToText(), c, -1});
    if (!doc->GetGadgetDocument()->AddGroups({e}, std::nullopt, std::nullopt)) return nullptr;
    doc->SetModifiedFlag(false);
    return doc;
  }

  // The two-trace recording stored, the main window over the screen and a graph window of both
  // traces opened in it (not yet settled); null when it could not be made.
  CVantrelDoc* OpenTwoTraceGraph() {
    StoreRecording(TwoTraceRecording(), "A.DAE");
    ShowFrameOverTheScreen();
    return OpenGraph();
  }

  // The two-trace recording stored, the main window as the program shows it on its first start,
  // and a graph window opened in it and settled; null when it could not be made.
  CVantrelDoc* OpenGraphAtFirstStart() {
    StoreRecording(TwoTraceRecording(), "A.DAE");
    Frame().ShowWindow();
    vt::PostMessage(Frame().GetSafeHwnd(), WM_VT_IMPORTED, 0, 0);
    Settle();
    CVantrelDoc* doc = OpenGraph();
    for (int i = 0; doc && i < 5; ++i) Settle();
    return doc;
  }

  CMainFrame& Frame() { return *app_->GetMainFrame(); }
  // Runs a command along the frame's route as its menu item does, then lets what it posted
  // run; whether it ran (a disabled command does not).
  bool RunCommand(int id) {
    const bool ran = Frame().Router().Execute(id);
    Settle();
    return ran;
  }
  // The Search pane's report list.
  vt::ReportView* ReportList() {
    return Frame().Widget()->template findChild<vt::ReportView*>(QStringLiteral("reportList"));
  }
  QMdiArea* Area() { return Frame().Widget()->template findChild<QMdiArea*>(QStringLiteral("mdiArea")); }
  static vt::ChildFrame* FrameOf(vt::View* view) { return dynamic_cast<vt::ChildFrame*>(view->GetFrame()); }
  // The menu bar's entry of the Window menu: the one whose menu holds Window > Cascade.
  QAction* WindowMenuEntry() {
    auto* window = static_cast<vt::MdiFrameWindow*>(Frame().Widget());
    for (QAction* top : window->menuBar()->actions())
      if (top->menu() && top->menu()->actions().contains(window->Bars().FindAction(kIdWindowCascade)))
        return top;
    return nullptr;
  }
  // The Window menu of the graph windows' menu bar.
  QMenu* WindowMenu() {
    QAction* entry = WindowMenuEntry();
    return entry ? entry->menu() : nullptr;
  }
  // The entries the Window menu lists as it opens: text and check.
  std::vector<std::pair<QString, bool>> ListedWindows() {
    QMenu* menu = WindowMenu();
    std::vector<std::pair<QString, bool>> out;
    if (!menu) return out;
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
      if (a->objectName().startsWith(QLatin1String("window.")) && !a->isSeparator())
        out.emplace_back(a->text(), a->isChecked());
    return out;
  }
  // Lets posted work and paints run: every call posted so far and what those post in turn, however
  // long a loaded machine takes over them (never a fixed time).
  static void Settle() {
    QApplication::processEvents();
    EXPECT_TRUE(vt::RunPostedCalls());
  }

  std::unique_ptr<vt_test::ScopedEnv> runtime_;
  std::unique_ptr<CVantrelApp> app_;
};

}  // namespace graph_frame_test
