// app_bench: how long the program takes from the start of main() to its main window shown and
// painted once on an empty data root (the storage list, the default storage, its databases and the
// settings file are all made on the way), against a like frame: a plain Qt main window with the
// same menus, the same two toolbars, a status bar with panes, a multi-document area and three
// docking panes holding a tree, a table and a property list, shown and painted once. That frame is
// the least work a window of this kind costs: what it loads (the platform plugin, the fonts of its
// texts, the style's pictures) and paints, the program must too. A bare empty main window, which
// loads no font and paints next to nothing, is printed as information only.
//
// Each measurement is a fresh process of this program (so that fonts, the platform plugin and the
// data root start cold alike), offscreen; the best of several runs of each is kept. The program's
// runs also report where its start's time goes, step by step (the steps its application object
// announces, then the first paint); the steps of its best run are printed. Prints the ratio against
// the like frame last, through the benchmark kit's report. Target: at most 2.
//
// The empty data roots are made on a memory file system (/dev/shm) when there is one, so that the
// figure is the program's own work: making the storage list, the default storage and its
// databases flushes each to disk, and what that costs is the disk's latency (on a virtual
// machine's disk, several times the whole start-up). VT_BENCH_DIR names another parent folder,
// such as /tmp, to see the start with the disk's flushes.
//
// Usage: app_bench [RUNS]     (child modes: app_bench --bare | --like | --app)
#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/CVantrelApp.h"
#include "bench/kit/BenchKit.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gui/Application.h"
#include "platform/gui/MenuResources.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point g_start;

double MillisecondsSince(Clock::time_point start) { return vt::bench::SecondsSince(start) * 1e3; }

// A child's report: "step <ms> <name>" lines, then the total on a line of its own.
void PrintStep(const char* step) { std::printf("step %.3f %s\n", MillisecondsSince(g_start), step); }

int RunBare(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(1024, 700);
  window.show();
  QCoreApplication::processEvents();
  std::printf("%.3f\n", MillisecondsSince(g_start));
  return 0;
}

// The program's main menu, item for item, from the same table the program builds its menu from.
void AddMenus(QMainWindow& window) {
  std::vector<QMenu*> open;
  for (const vt::MenuItem& item : vt::LoadMenu(vt::kMenuMain)) {
    open.resize(std::size_t(item.level));
    const QString text = QString::fromUtf8(item.text);
    if (item.kind == vt::MenuItem::kPopup) {
      QMenu* menu = open.empty() ? window.menuBar()->addMenu(text) : open.back()->addMenu(text);
      open.push_back(menu);
    } else if (item.kind == vt::MenuItem::kSeparator) {
      open.back()->addSeparator();
    } else {
      open.back()->addAction(text);
    }
  }
}

void AddToolBar(QMainWindow& window, int id) {
  auto* bar = new QToolBar(&window);
  int picture = 0;
  for (const vt::ToolbarButton& button : vt::LoadToolbar(id)) {
    if (button.id == 0) {
      bar->addSeparator();
      continue;
    }
    const auto icon = QStyle::StandardPixmap(QStyle::SP_FileIcon + picture++ % 20);
    bar->addAction(window.style()->standardIcon(icon), QString::number(button.id));
  }
  window.addToolBar(Qt::TopToolBarArea, bar);
}

QDockWidget* AddPane(QMainWindow& window, const char* title, QWidget* content, Qt::DockWidgetArea area) {
  auto* pane = new QDockWidget(QString::fromUtf8(title), &window);
  pane->setWidget(content);
  window.addDockWidget(area, pane);
  return pane;
}

int RunLike(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  AddMenus(window);
  AddToolBar(window, vt::kToolbarMain);
  AddToolBar(window, vt::kToolbarSearch);
  window.setCentralWidget(new QMdiArea(&window));
  for (const char* text : {"Ready", "", "", "", "Automatic import: Off"})
    window.statusBar()->addPermanentWidget(new QLabel(QString::fromUtf8(text)));

  auto* tree = new QTreeWidget;
  tree->setHeaderHidden(true);
  auto* all = new QTreeWidgetItem(tree, {QStringLiteral("All data")});
  new QTreeWidgetItem(all, {QStringLiteral("Instruments")});
  new QTreeWidgetItem(tree, {QStringLiteral("Deleted data")});
  new QTreeWidgetItem(tree, {QStringLiteral("search conditions")});
  AddPane(window, "Navigation", tree, Qt::LeftDockWidgetArea);

  auto* report = new QTableWidget(0, 8);
  report->setHorizontalHeaderLabels(
      {"Tag", "Comment", "Start time", "End time", "Serial", "Instrument", "File", "Size"});
  AddPane(window, "Search", report, Qt::TopDockWidgetArea);

  auto* properties = new QTableWidget(12, 2);
  properties->horizontalHeader()->setVisible(false);
  properties->verticalHeader()->setVisible(false);
  for (int row = 0; row < 12; ++row) {
    properties->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Property %1").arg(row + 1)));
    properties->setItem(row, 1, new QTableWidgetItem(QString()));
  }
  AddPane(window, "Properties", properties, Qt::RightDockWidgetArea);

  window.resize(1024, 700);
  window.show();
  QCoreApplication::processEvents();
  std::printf("%.3f\n", MillisecondsSince(g_start));
  return 0;
}

int RunProgram(int argc, char** argv) {
  vt::Application loop(argc, argv);
  PrintStep("event loop made");
  CVantrelApp::SetStartStepHook(&PrintStep);
  auto app = std::make_unique<CVantrelApp>();
  if (!app->InitInstance()) return 1;
  auto* window = static_cast<QWidget*>(vt::WindowNative(app->GetMainWindow()));
  if (!window || !window->isVisible()) return 1;
  QCoreApplication::processEvents();
  PrintStep("first paint");
  std::printf("%.3f\n", MillisecondsSince(g_start));
  CVantrelApp::SetStartStepHook(nullptr);
  app->ExitInstance();
  return 0;
}

struct Run {
  double ms = -1;
  std::vector<std::pair<std::string, double>> steps;  // name, milliseconds since main()
};

// One child run of this program in a mode, or a run whose time is negative.
Run Measure(const std::string& self, const std::string& mode, const std::string& parent) {
  Run run;
  const vt::bench::WorkFolder folder("vt-bench-", nullptr, parent.c_str());
  if (!folder.Ok()) return run;
  const std::string& root = folder.Path();
  vt::CreateFolders(root + "/run");
  const std::string command = "VANTREL_ROOT='" + root + "' XDG_RUNTIME_DIR='" + root +
                              "/run' QT_QPA_PLATFORM=offscreen '" + self + "' " + mode + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    double ms = 0;
    int used = 0;
    if (std::sscanf(line, "step %lf %n", &ms, &used) == 1 && used > 0) {
      std::string name(line + used);
      while (!name.empty() && name.back() == '\n') name.pop_back();
      run.steps.emplace_back(name, ms);
    } else if (std::sscanf(line, "%lf", &ms) == 1) {
      run.ms = ms;
    }
  }
  if (::pclose(pipe) != 0) run.ms = -1;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  g_start = Clock::now();
  if (argc >= 2 && std::string(argv[1]) == "--bare") return RunBare(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "--like") return RunLike(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "--app") return RunProgram(argc, argv);

  const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string self = vt::ProgramFolder() + "/app_bench";
  const char* chosen = std::getenv("VT_BENCH_DIR");
  const std::string parent = chosen && *chosen ? chosen : vt::FolderExists("/dev/shm") ? "/dev/shm" : "/tmp";
  vt::bench::Report report("app");
  double bare = 1e300, like = 1e300;
  Run program;
  program.ms = 1e300;
  for (int i = 0; i < runs; ++i) {  // alternated, so that a busy moment hits all three alike
    const Run b = Measure(self, "--bare", parent);
    const Run l = Measure(self, "--like", parent);
    const Run p = Measure(self, "--app", parent);
    if (b.ms < 0 || l.ms < 0 || p.ms < 0) {
      report.Failed("a run failed");
      return report.ExitCode();
    }
    bare = std::min(bare, b.ms);
    like = std::min(like, l.ms);
    if (p.ms < program.ms) program = p;
  }
  std::printf("data roots under %s, best of %d runs each; the program's best run by steps:\n", parent.c_str(),
              runs);
  double before = 0;
  for (const auto& [name, at] : program.steps) {
    std::printf("  %-40s %8.2f ms  (at %.2f ms)\n", name.c_str(), at - before, at);
    before = at;
  }
  report.Info("bare main window shown", bare, "ms");
  report.Info("like frame shown and painted", like, "ms");
  report.Info("program main window shown and painted (empty data root)", program.ms, "ms");
  report.AtMost("start-up / like frame", program.ms / like, 2);
  return report.ExitCode();
}
