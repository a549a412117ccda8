// Benchmark of a graph window's first paint against the length of its recording, in a fresh
// process each time, as after every start of the program: 4 channels of event data (16-bit
// values, 100 ms apart) of 1,000,000, 10,000,000 and 100,000,000 records, each made with the
// recorder-file generator and imported into a storage of its own (the import reads every byte of
// the copy it stores, and its index keeps that word). Each measurement is a child process of this
// program that opens the storage and a graph window on the 4 channels through the graph template
// into an MDI area (offscreen), timed until its first trend is painted; the verdicts of the parent
// are not in its memory. Each run starts one child per length, alternated so that a busy moment
// hits all lengths alike; per length, the best and the median of the children's figures:
//  - frame: the child's start of main() to its window site and storage ready, made as the
//    program's start makes its main window: the font list and image formats loaded on a second
//    thread meanwhile and waited for, and the site painted once (the process's own start-to-frame
//    cost, which no recording changes; the first window no longer pays for what every start loads),
//  - idle: from there until the first graph window's fonts and its pictures' memory are readied
//    while the loop is idle, as the program does once its main window shows (a user's first
//    request comes later),
//  - open: from the end of that to the first paint of the window (the index vouches for the copy:
//    only the header, the tables and the records shown are read), and the processor time the user
//    interface thread spent in it (what a loaded machine does not stretch by the waits for a core),
//  - without the index's word: the same with the stored verdicts removed first, so that the first
//    read checks every record, as every first paint after a start did before,
//  - the longest wait of an event posted to the event loop while the copy is checked whole in the
//    background after the first paint (target: at most 50 ms).
// The best open at 100,000,000 records against the best at 1,000,000 (target at most 1.2) is
// printed last, the same of the medians before it (one child's open moves by a third on a busy
// machine, so the best judges the line and the median tells how far the load moved it); the open
// at the largest length beyond the smallest (target: within 50 ms on a quiet machine), the ratio
// of the opens' processor times and the ratio of the opens without the index's word are printed
// as information.
//
// Usage: openlength_bench [folder] [largest record count] [runs]   (default: a new folder below
//        $TMPDIR or /tmp, removed after; 100000000; 7)
//        openlength_bench --open FOLDER AREA [--without-word] [--again]   (the child: prints its
//        figures; --again measures a second open of the same process)
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/FirstWindowWarmUp.h"
#include "bench/kit/BenchGraphWindows.h"
#include "bench/kit/BenchKit.h"
#include "bench/kit/BenchStorage.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gui/Application.h"
#include "platform/gui/GuiWarmUp.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/ChildFrame.h"
#include "store/CVTBatchCache.h"
#include "store/CVTDataStorage.h"
#include "store/StoredFileCheck.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChannels = 4;
Clock::time_point g_start;

double MsSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The longest time an event posted to the loop waits for it while the stored files are checked
// in the background, in ms.
double LongestEventWait() {
  std::atomic<bool> checked{false};
  std::thread waiter([&] {
    vt::StoredFileCheck::WaitUntilIdle();
    checked = true;
  });
  double longest = 0;
  while (!checked) {
    const Clock::time_point posted = Clock::now();
    bool ran = false;
    vt::Application::PostCall([&] {
      longest = std::max(longest, MsSince(posted));
      ran = true;
    });
    while (!ran) QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  waiter.join();
  return longest;
}

// The processor time this thread has used, in ms: the part of a step that a busy machine does not
// stretch by making the thread wait for a core.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One graph window opened on the 4 channels until its first trend is painted, then closed after
// `afterPaint` ran (the event wait is measured there). Kept out of line so that a profiler can
// collect this step alone (callgrind --toggle-collect=*OpenToFirstPaint*). Returns the open in
// ms, its processor time in *cpu, and the part of it the kernel ran and the page faults of the
// process meanwhile in *kernel (ms) and *faults, when given; a negative open when it failed.
[[gnu::noinline]] double OpenToFirstPaint(vt::bench::GraphWindowSite& site, const vt::Guid& guid, double* cpu,
                                          double* kernel = nullptr, long* faults = nullptr) {
  const Clock::time_point t = Clock::now();
  const double cpuBefore = ThreadCpuMs();
  const vt::bench::ThreadCounts countsBefore = vt::bench::CountThread();
  const long faultsBefore = vt::bench::MinorPageFaults();
  bool added = false;
  CVantrelDoc* doc = site.OpenGraph(guid, kChannels, &added);
  if (!doc) return -1;
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  auto* frameWindow = dynamic_cast<vt::ChildFrame*>(view->GetFrame());
  QApplication::processEvents();
  view->GetHostWindow()->UpdateWindow();
  const double open = MsSince(t);
  *cpu = ThreadCpuMs() - cpuBefore;
  if (kernel) *kernel = (vt::bench::CountThread() - countsBefore).kernelSeconds * 1e3;
  if (faults) *faults = vt::bench::MinorPageFaults() - faultsBefore;
  return added && frameWindow ? open : -1;
}

// The earlier open of --again, kept out of line apart from the measured one: a profiler collecting
// *OpenToFirstPaint* toggles this one off by also naming *EarlierOpen*.
[[gnu::noinline]] bool EarlierOpen(vt::bench::GraphWindowSite& site, const vt::Guid& guid) {
  double cpu = 0;
  return OpenToFirstPaint(site, guid, &cpu) >= 0;
}

// Closes every graph window of the site.
void CloseGraphs(vt::bench::GraphWindowSite& site) {
  for (vt::Document* doc : site.Graph().GetDocuments()) {
    if (!doc->GetViews().empty()) delete dynamic_cast<vt::ChildFrame*>(doc->GetViews()[0]->GetFrame());
    site.Graph().ReleaseDocument(doc);
  }
  CVTBatchCache::Instance().Clear();
}

// The child: one open in a fresh process. Prints "frame open wait processor idle-warm-up kernel" in
// ms and the open's page faults; 1 when it failed.
// With --again a window is opened and closed first, so that the measured open is a later one of
// the same process (to set a fresh process's first open against).
int RunOpen(int argc, char** argv) {
  const std::string folder = argv[2], area = argv[3];
  bool withoutWord = false, again = false;
  for (int i = 4; i < argc; ++i) {
    withoutWord = withoutWord || std::string(argv[i]) == "--without-word";
    again = again || std::string(argv[i]) == "--again";
  }
  vt::Application loop(argc, argv);
  // As the program starts: the fonts and image formats load beside the storage's open and the
  // making of the frame, which waits for them, and the frame is painted before any window opens.
  auto warmUp = std::make_unique<vt::GuiWarmUp>();
  vt::bench::GraphWindowSite site;
  CVTDataStorage storage;
  vt::Guid guid;
  if (!vt::bench::OpenStorage(storage, folder, area, &guid)) return 1;
  if (withoutWord && storage.GetConnection()->Execute("DELETE FROM vt_file_verdict;") != RDB_OK) return 1;
  CVTBatchCache::Instance().SetStorage(&storage);
  warmUp.reset();
  QApplication::processEvents();
  const double frame = MsSince(g_start);
  // As the program does once its main window shows: the first graph window's fonts and its
  // pictures' memory are readied while the loop is idle. A user's first request comes later than that takes;
  // the time is printed beside the others.
  const Clock::time_point idleFrom = Clock::now();
  // The site's windows area is larger than the offscreen platform's screen, which no desktop's
  // window passes: the pictures are the area's (at the screen's device pixel ratio).
  vt_app::FirstWindowWarmUp::Start(vt::bench::GraphWindowSite::kAreaWidth,
                                   vt::bench::GraphWindowSite::kAreaHeight);
  if (!vt::PumpUntil([] { return vt_app::FirstWindowWarmUp::Done(); }, 10000)) return 1;
  const double idle = MsSince(idleFrom);

  double openCpu = 0;
  if (again) {
    if (!EarlierOpen(site, guid)) return 1;
    vt::StoredFileCheck::WaitUntilIdle();
    CloseGraphs(site);
    CVTBatchCache::Instance().SetStorage(&storage);
  }
  double openKernel = 0;
  long openFaults = 0;
  const double open = OpenToFirstPaint(site, guid, &openCpu, &openKernel, &openFaults);
  if (open < 0) return 1;
  const double wait = LongestEventWait();
  CloseGraphs(site);
  CVTBatchCache::Instance().SetStorage(nullptr);
  printf("%.3f %.3f %.3f %.3f %.3f %.3f %ld\n", frame, open, wait, openCpu, idle, openKernel, openFaults);
  return 0;
}

// The figures of the children of one length.
struct Figures {
  std::vector<double> frame, open, openCpu, idle, openKernel, openFaults;
  double wait = 0;

  static double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
};

// One child run; false when it failed.
bool Measure(const std::string& self, const std::string& folder, const std::string& area, bool withoutWord,
             Figures* figures) {
  const std::string command = "QT_QPA_PLATFORM=offscreen '" + self + "' --open '" + folder + "' '" + area +
                              "'" + (withoutWord ? " --without-word" : "");
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return false;
  double frame = 0, open = 0, wait = 0, openCpu = 0, idle = 0, openKernel = 0, openFaults = 0;
  const bool read = fscanf(pipe, "%lf %lf %lf %lf %lf %lf %lf", &frame, &open, &wait, &openCpu, &idle,
                           &openKernel, &openFaults) == 7;
  if (::pclose(pipe) != 0 || !read) return false;
  figures->frame.push_back(frame);
  figures->open.push_back(open);
  figures->openCpu.push_back(openCpu);
  figures->idle.push_back(idle);
  figures->openKernel.push_back(openKernel);
  figures->openFaults.push_back(openFaults);
  figures->wait = std::max(figures->wait, wait);
  return true;
}

struct Length {
  int64_t records = 0;
  std::string area;
  Figures word, withoutWord;
};

}  // namespace

int main(int argc, char** argv) {
  g_start = Clock::now();
  if (argc >= 4 && std::string(argv[1]) == "--open") return RunOpen(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  vt::bench::Report report("openlength");
  vt::bench::WorkFolder work("openlength_bench_", argc > 1 && argv[1][0] != '\0' ? argv[1] : nullptr);
  const int64_t largest = argc > 2 ? std::max<int64_t>(1000000, atoll(argv[2])) : 100000000;
  const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 7;
  if (!work.Ok()) {
    report.Failed("cannot create the work folder");
    return report.ExitCode();
  }
  std::vector<Length> lengths;
  for (int64_t records = 1000000; records <= largest; records *= 10) {
    Length l;
    l.records = records;
    l.area = "L" + std::to_string(records);
    CVTDataStorage storage;
    vt::Guid guid;
    const vt::bench::BenchRecording recording{.dataKind = 1, .channels = kChannels, .samples = records};
    const Clock::time_point made = Clock::now();
    if (!vt::bench::MakeStorage(storage, work.Path(), l.area, recording, &guid)) {
      report.Failed("cannot make the stored batch of " + std::to_string(records) + " records");
      return report.ExitCode();
    }
    printf("%lld records: generated and imported in %.1f s\n", (long long)records, MsSince(made) / 1e3);
    storage.Close();
    lengths.push_back(l);
  }
  const std::string self = vt::ProgramFolder() + "/openlength_bench";
  // With the index's word first, in every run; the runs without it remove the word for good.
  for (const bool withoutWord : {false, true})
    for (int run = 0; run < runs; ++run)
      for (Length& l : lengths)
        if (!Measure(self, work.Path(), l.area, withoutWord, withoutWord ? &l.withoutWord : &l.word)) {
          report.Failed("the graph window did not open in a child process");
          return report.ExitCode();
        }
  using F = Figures;
  for (const Length& l : lengths)
    printf(
        "%lld records, fresh process, best (median) of %d: frame %.1f (%.1f) ms, open to first paint %.1f "
        "(%.1f) ms (processor time of the user interface thread %.1f (%.1f) ms, of it in the kernel %.1f (%.1f) "
        "ms, page faults %.0f (%.0f)), without the index's word %.1f (%.1f) ms; longest event wait during the "
        "background check %.1f ms\n",
        (long long)l.records, runs, F::Best(l.word.frame), F::Median(l.word.frame), F::Best(l.word.open),
        F::Median(l.word.open), F::Best(l.word.openCpu), F::Median(l.word.openCpu),
        F::Best(l.word.openKernel), F::Median(l.word.openKernel), F::Best(l.word.openFaults),
        F::Median(l.word.openFaults), F::Best(l.withoutWord.open), F::Median(l.withoutWord.open),
        l.word.wait);
  const Length& small = lengths.front();
  const Length& large = lengths.back();
  const std::string sizes =
      std::to_string(large.records) + " / " + std::to_string(small.records) + " records";
  double wait = 0;
  for (const Length& l : lengths) wait = std::max(wait, l.word.wait);
  report.Info("process start to frame, " + std::to_string(large.records) + " records",
              F::Best(large.word.frame), "ms");
  report.Info("first graph window readied at idle after the frame, " + std::to_string(large.records) +
                  " records, median",
              F::Median(large.word.idle), "ms");
  report.Info("open to first paint in a fresh process, " + std::to_string(small.records) + " records",
              F::Best(small.word.open), "ms");
  report.Info("open to first paint in a fresh process, " + std::to_string(large.records) + " records",
              F::Best(large.word.open), "ms");
  report.Info("open to first paint beyond the smallest's, " + sizes,
              F::Best(large.word.open) - F::Best(small.word.open), "ms");
  report.Info("open to first paint without the index's word, " + sizes,
              F::Best(large.withoutWord.open) / F::Best(small.withoutWord.open));
  report.Info("longest event wait during the background check", wait, "ms");
  report.Info("processor time of the open on the user interface thread, " + sizes,
              F::Best(large.word.openCpu) / F::Best(small.word.openCpu));
  report.Info("open to first paint in a fresh process, median, " + sizes,
              F::Median(large.word.open) / F::Median(small.word.open));
  report.AtMost("open to first paint in a fresh process, " + sizes,
                F::Best(large.word.open) / F::Best(small.word.open), 1.2);
  return report.ExitCode();
}
