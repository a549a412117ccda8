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
//  - the open's least reference: in a child of its own, started and readied the same way, the
//    same 4 channels bound and their buffers refilled over the range the open showed, their traces
//    drawn in the least way into a picture of the plot's size and shown in the least window of the
//    window's size (bench/kit), each open's child beside one of these, which goes first every
//    other run,
//  - without the index's word: the same with the stored verdicts removed first, so that the first
//    read checks every record, as every first paint after a start did before,
//  - the longest wait of an event posted to the event loop while the copy is checked whole in the
//    background after the first paint (target: at most 50 ms).
// The best open at 100,000,000 records against the best at 1,000,000 (target at most 1.2) is
// held, the same of the medians printed before it (one child's open moves by a third on a busy
// machine, so the best judges the line and the median tells how far the load moved it); the open
// at the largest length beyond the smallest (target: within 50 ms on a quiet machine), the ratio
// of the opens' processor times and the ratio of the opens without the index's word are printed
// as information. What every length pays alike passes the lengths' ratio, so two more lines,
// each the worst of the lengths' best: the open against its least reference (at most
// kOpenAgainstLeast), and the open's page faults (at most kOpenPageFaults).
//
// Usage: openlength_bench [folder] [largest record count] [runs]   (default: a new folder below
//        $TMPDIR or /tmp, removed after; 100000000; 7)
//        openlength_bench --open FOLDER AREA [--without-word] [--again] [--least SHOWN]   (the
//        child: prints its figures and what the open showed; --again measures a second open of the
//        same process; --least the open's least reference, SHOWN as an open printed it)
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
#include "bench/kit/LeastTraceDraw.h"
#include "document/CGVantrelNgChannel.h"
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
#include "trend/CGNgDataBuff.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGYAxis.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kChannels = 4;
// The lines of what every length pays alike (see README.md): the open at most this many times its
// least reference (a sound open took 2.1-3.0x at best on a machine loaded 5-7, one that made a
// page-sized picture in its first paint 5.4-8.8x), and at most this many page faults in the open
// (the first window's pictures and buffers land in memory readied at idle: 39-79 at best, about
// 1,500 with that picture).
constexpr double kOpenAgainstLeast = 4.0;
constexpr double kOpenPageFaults = 200;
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

// What the window's first paint showed: the range, the plot's size and its place in the window's
// frame, and each channel's scale, as the least reference draws and shows the same. Passed to
// the reference's child as one argument of numbers.
struct Shown {
  PreciseTime start, end;
  int width = 0, height = 0, frameWidth = 0, frameHeight = 0, plotX = 0, plotY = 0;
  double low[kChannels] = {}, high[kChannels] = {};

  std::string Text() const {
    std::string text;
    char number[64];
    auto add = [&](const char* format, auto value) {
      snprintf(number, sizeof number, format, value);
      text += (text.empty() ? "" : " ") + std::string(number);
    };
    add("%lld", (long long)start.seconds);
    add("%.17g", start.fraction);
    add("%lld", (long long)end.seconds);
    add("%.17g", end.fraction);
    for (const int v : {width, height, frameWidth, frameHeight, plotX, plotY}) add("%d", v);
    for (int c = 0; c < kChannels; ++c) {
      add("%.17g", low[c]);
      add("%.17g", high[c]);
    }
    return text;
  }
  // False when the text is not one Text made of a shown plot.
  bool Read(const std::string& text) {
    const char* at = text.c_str();
    char* next = nullptr;
    auto integer = [&] {
      const long long v = strtoll(at, &next, 10);
      at = next;
      return v;
    };
    auto real = [&] {
      const double v = strtod(at, &next);
      at = next;
      return v;
    };
    start.seconds = integer();
    start.fraction = real();
    end.seconds = integer();
    end.fraction = real();
    for (int* v : {&width, &height, &frameWidth, &frameHeight, &plotX, &plotY}) *v = int(integer());
    for (int c = 0; c < kChannels; ++c) {
      low[c] = real();
      high[c] = real();
    }
    return *at == '\0' && width > 0 && height > 0 && frameWidth >= width && frameHeight >= height;
  }
};

// What the window shows after its first paint; width 0 when it shows no plot.
Shown ShownBy(CVantrelDoc* doc) {
  Shown s;
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  auto* frame = dynamic_cast<vt::ChildFrame*>(view->GetFrame());
  CGNgWaveform* panel = view->GetGraphRoot()->FindPanel();
  if (!panel || !frame) return s;
  doc->GetGadgetDocument()->GetShownRange(&s.start, &s.end);
  const CGNgGraphScreen* screen = panel->m_graph->m_screen;
  const vt::Rect plot = screen->Rect();
  s.width = plot.Width();
  s.height = plot.Height();
  const QPoint at = frame->GetViewWidget()->mapTo(frame, QPoint(plot.left, plot.top));
  s.frameWidth = frame->width();
  s.frameHeight = frame->height();
  s.plotX = at.x();
  s.plotY = at.y();
  for (int c = 0; c < kChannels; ++c) {
    const CGNgGraphData* trace = screen->GetTrace(c);
    const CGNgYAxis* axis = trace ? trace->m_yAxis : nullptr;
    s.low[c] = axis ? axis->m_minimum : 0;
    s.high[c] = axis ? axis->m_maximum : 1;
  }
  return s;
}

// The figures of one measured step in a child: its time, processor time on the user interface
// thread, the kernel's part of that and the process's page faults meanwhile.
struct StepFigures {
  double ms = -1, cpu = 0, kernel = 0;
  long faults = 0;
};

class StepMeter {
 public:
  StepMeter()
      : t_(Clock::now()),
        cpu_(ThreadCpuMs()),
        counts_(vt::bench::CountThread()),
        faults_(vt::bench::MinorPageFaults()) {}
  StepFigures Done() const {
    StepFigures f;
    f.ms = MsSince(t_);
    f.cpu = ThreadCpuMs() - cpu_;
    f.kernel = (vt::bench::CountThread() - counts_).kernelSeconds * 1e3;
    f.faults = vt::bench::MinorPageFaults() - faults_;
    return f;
  }

 private:
  Clock::time_point t_;
  double cpu_;
  vt::bench::ThreadCounts counts_;
  long faults_;
};

// The least an open of the window must do in a fresh process, as its reference: the same 4
// channels bound, their buffers refilled over the range the window showed at its plot's width
// (the first read of the recording, as the window's), their traces drawn in the least way into a
// picture of the plot's size (bench/kit/LeastTraceDraw) and shown in the least window of the
// window's size (a bare sub-window whose widget sets each pixel once). No document, no gadgets,
// no skins, axes, texts or scroll bars: what a window adds to these is the graph window's own
// work. Kept out of line for a profiler (*LeastToFirstPaint*). The window is closed after the
// figures are taken; ms negative when a channel could not be bound or the window did not paint.
[[gnu::noinline]] StepFigures LeastToFirstPaint(vt::bench::GraphWindowSite& site, const vt::Guid& guid,
                                                const Shown& shown) {
  const StepMeter meter;
  std::vector<std::unique_ptr<CGVantrelNgChannel>> channels;
  std::vector<CGNgChannel*> list;
  for (int c = 0; c < kChannels; ++c) {
    channels.push_back(std::make_unique<CGVantrelNgChannel>(nullptr));
    if (!channels.back()->Bind(guid, vt::bench::BenchChannelNo(c), -1)) return StepFigures{};
    list.push_back(channels.back().get());
  }
  CGNgDataManager manager;
  manager.SetChannels(kChannels, list.data());
  for (int c = 0; c < kChannels; ++c) manager.RefillBuffer(shown.width, shown.start, shown.end, c);
  vt::bench::LeastTraceImage image(shown.width, shown.height);
  std::vector<vt::bench::LeastTrace> traces;
  for (int c = 0; c < kChannels; ++c) {
    const CGNgDataBuff* buffer = manager.GetBuffer(c);
    if (!buffer || buffer->m_fillMode == NgFillMode::kNone) continue;
    const bool single = buffer->m_fillMode == NgFillMode::kSamples;
    traces.push_back({buffer->m_min.data(), single ? buffer->m_min.data() : buffer->m_max.data(),
                      buffer->StoredCount(), shown.low[c], shown.high[c], 0x000000FFu});
  }
  vt::bench::LeastTraceDraw(image, traces);
  const std::unique_ptr<vt::bench::LeastWindow> window =
      site.OpenLeastWindow(shown.frameWidth, shown.frameHeight, image, shown.plotX, shown.plotY);
  StepFigures f = meter.Done();
  if (!window) f.ms = -1;
  manager.SetChannels(0, nullptr);
  return f;
}

// One graph window opened on the 4 channels until its first trend is painted (the window is left
// open: the event wait is measured after it and CloseGraphs closes it). Kept out of line so that a
// profiler can collect this step alone (callgrind --toggle-collect=*OpenToFirstPaint*). What the
// paint showed goes to *shown, when given, untimed. ms negative when it failed.
[[gnu::noinline]] StepFigures OpenToFirstPaint(vt::bench::GraphWindowSite& site, const vt::Guid& guid,
                                               Shown* shown = nullptr) {
  const StepMeter meter;
  bool added = false;
  CVantrelDoc* doc = site.OpenGraph(guid, kChannels, &added);
  if (!doc) return StepFigures{};
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  auto* frameWindow = dynamic_cast<vt::ChildFrame*>(view->GetFrame());
  QApplication::processEvents();
  view->GetHostWindow()->UpdateWindow();
  StepFigures f = meter.Done();
  if (!added || !frameWindow) f.ms = -1;
  if (shown) *shown = ShownBy(doc);
  return f;
}

// The earlier open of --again, kept out of line apart from the measured one: a profiler collecting
// *OpenToFirstPaint* toggles this one off by also naming *EarlierOpen*.
[[gnu::noinline]] bool EarlierOpen(vt::bench::GraphWindowSite& site, const vt::Guid& guid) {
  return OpenToFirstPaint(site, guid).ms >= 0;
}

// Closes every graph window of the site.
void CloseGraphs(vt::bench::GraphWindowSite& site) {
  for (vt::Document* doc : site.Graph().GetDocuments()) {
    if (!doc->GetViews().empty()) delete dynamic_cast<vt::ChildFrame*>(doc->GetViews()[0]->GetFrame());
    site.Graph().ReleaseDocument(doc);
  }
  CVTBatchCache::Instance().Clear();
}

// The child: one open in a fresh process, or with --least SHOWN its least reference in one (SHOWN
// as an open's child printed it). Prints "frame open wait processor idle-warm-up kernel faults"
// in ms and page faults (the reference's figures in the open's places, its wait 0), then the
// open's Shown on a line of its own; 1 when it failed. With --again a window is opened and closed
// first, so that the measured open is a later one of the same process (to set a fresh process's
// first open against).
int RunOpen(int argc, char** argv) {
  const std::string folder = argv[2], area = argv[3];
  bool withoutWord = false, again = false;
  std::string least;
  for (int i = 4; i < argc; ++i) {
    withoutWord = withoutWord || std::string(argv[i]) == "--without-word";
    again = again || std::string(argv[i]) == "--again";
    if (std::string(argv[i]) == "--least" && i + 1 < argc) least = argv[++i];
  }
  Shown shown;
  if (!least.empty() && !shown.Read(least)) return 1;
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

  if (!least.empty()) {
    const StepFigures f = LeastToFirstPaint(site, guid, shown);
    if (f.ms < 0) return 1;
    CVTBatchCache::Instance().Clear();
    CVTBatchCache::Instance().SetStorage(nullptr);
    printf("%.3f %.3f %.3f %.3f %.3f %.3f %ld\n%s\n", frame, f.ms, 0.0, f.cpu, idle, f.kernel, f.faults,
           shown.Text().c_str());
    return 0;
  }
  if (again) {
    if (!EarlierOpen(site, guid)) return 1;
    vt::StoredFileCheck::WaitUntilIdle();
    CloseGraphs(site);
    CVTBatchCache::Instance().SetStorage(&storage);
  }
  const StepFigures f = OpenToFirstPaint(site, guid, &shown);
  if (f.ms < 0 || shown.width <= 0) return 1;
  const double wait = LongestEventWait();
  CloseGraphs(site);
  CVTBatchCache::Instance().SetStorage(nullptr);
  printf("%.3f %.3f %.3f %.3f %.3f %.3f %ld\n%s\n", frame, f.ms, wait, f.cpu, idle, f.kernel, f.faults,
         shown.Text().c_str());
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

// What a child measures: the open with the index's word, the open without it, or the least
// reference of the open.
enum class Child { Open, OpenWithoutWord, Least };

// One child run; false when it failed. *shown: what the open showed (an open's child sets it, the
// reference's child takes it).
bool Measure(const std::string& self, const std::string& folder, const std::string& area, Child child,
             std::string* shown, Figures* figures) {
  const std::string command = "QT_QPA_PLATFORM=offscreen '" + self + "' --open '" + folder + "' '" + area +
                              "'" +
                              (child == Child::OpenWithoutWord ? " --without-word"
                               : child == Child::Least         ? " --least '" + *shown + "'"
                                                               : "");
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return false;
  double frame = 0, open = 0, wait = 0, openCpu = 0, idle = 0, openKernel = 0, openFaults = 0;
  bool read = fscanf(pipe, "%lf %lf %lf %lf %lf %lf %lf ", &frame, &open, &wait, &openCpu, &idle, &openKernel,
                     &openFaults) == 7;
  char line[4096] = {};
  read = read && fgets(line, sizeof line, pipe) != nullptr;
  if (::pclose(pipe) != 0 || !read) return false;
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (child != Child::Least) *shown = text;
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
  std::string shown;  // what the last open showed, for its least reference
  Figures word, withoutWord, least;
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
  // With the index's word first, in every run, each open beside its least reference, which goes
  // first every other run (the first needs what an open showed); the runs without the word remove
  // it for good.
  for (int run = 0; run < runs; ++run)
    for (Length& l : lengths)
      for (const Child child :
           run % 2 == 0 ? std::vector{Child::Open, Child::Least} : std::vector{Child::Least, Child::Open})
        if (!Measure(self, work.Path(), l.area, child, &l.shown,
                     child == Child::Least ? &l.least : &l.word)) {
          report.Failed(child == Child::Least ? "the least reference did not show in a child process"
                                              : "the graph window did not open in a child process");
          return report.ExitCode();
        }
  for (int run = 0; run < runs; ++run)
    for (Length& l : lengths)
      if (!Measure(self, work.Path(), l.area, Child::OpenWithoutWord, &l.shown, &l.withoutWord)) {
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
  // "best (median)" of a figure, with `decimals` places.
  auto bestAndMedian = [](const std::vector<double>& v, int decimals) {
    char text[64];
    snprintf(text, sizeof text, "%.*f (%.*f)", decimals, F::Best(v), decimals, F::Median(v));
    return std::string(text);
  };
  for (const Length& l : lengths) {
    const Figures& f = l.least;
    printf(
        "%lld records, its least reference in a fresh process, best (median) of %d: frame %s ms, bound, "
        "refilled, drawn and shown %s ms (processor time %s ms, of it in the kernel %s ms, page faults %s); the "
        "open / it %.2f (%.2f)\n",
        (long long)l.records, runs, bestAndMedian(f.frame, 1).c_str(), bestAndMedian(f.open, 1).c_str(),
        bestAndMedian(f.openCpu, 1).c_str(), bestAndMedian(f.openKernel, 1).c_str(),
        bestAndMedian(f.openFaults, 0).c_str(), F::Best(l.word.open) / F::Best(f.open),
        F::Median(l.word.open) / F::Median(f.open));
  }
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
  // What every length pays alike, which the lengths' ratio cannot show: the open against its least
  // reference in the same run, and the open's page faults, the lengths' worst of their best.
  double againstLeast = 0, faults = 0;
  std::string worstLength, mostFaults;
  for (const Length& l : lengths) {
    if (const double r = F::Best(l.word.open) / F::Best(l.least.open); r > againstLeast)
      againstLeast = r, worstLength = std::to_string(l.records);
    if (const double n = F::Best(l.word.openFaults); n > faults)
      faults = n, mostFaults = std::to_string(l.records);
  }
  report.AtMost(
      "open to first paint in a fresh process / its least reference in one (bound, refilled, drawn "
      "and shown in the least window), worst of the lengths (" +
          worstLength + " records)",
      againstLeast, kOpenAgainstLeast);
  report.AtMost("page faults of the open to first paint in a fresh process, most of the lengths (" +
                    mostFaults + " records)",
                faults, kOpenPageFaults, "page faults");
  return report.ExitCode();
}
