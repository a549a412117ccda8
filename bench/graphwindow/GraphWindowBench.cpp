// Benchmark of opening a graph window: one recording of 1,000,000 event records of 100 16-bit
// channels, made with the recorder-file generator and imported into a storage. A graph window is
// opened on all 100 channels through the graph template into an MDI area (offscreen), as a
// catalogue row does, and timed until its first trend is painted in the view's window. The
// reference is the least work that picture takes: 100 channels freshly bound to the batch, their
// display buffers refilled over the range the window shows at its plot width, and the 100 traces
// drawn from those buffers into an image of the plot's size in the plainest way (the image
// cleared, then each trace as vertical runs straight into its pixels: a polyline's joins column
// by column, or one min/max run a column; no pen, no clipping), shown in the least window: a bare
// sub-window of the graph window's size in the same area, whose one widget paints that image and
// fills the rest, made and painted to the screen once. The window cannot paint its traces
// without reading them, drawing them and putting a window on the screen, so the refill alone,
// and the refill with the drawing but no window, are less than the least it could do; the open
// against each of them is printed as information. Each is
// measured five times, alternately, with everything let go in between (the batch's summaries go
// with the last channel bound to it); the best of each counts. The window should cost little
// beside its data and its traces.
// Then the time-scale table is swept in a window opened afresh, once untimed (the process's first
// sweep, in memory taken afresh) and five times timed: every Zoom in and Zoom out step from the
// finest scale to the coarsest and back, and a scroll by a page at each scale on the way back,
// each until the window has painted. Beside each timed sweep, before or after it by turns (the
// window's first in the first run), fresh bindings refill their buffers over the same ranges in
// the same order, each refill timed; every sweep starts in memory handed back to the
// system and after a wait (kSettle), so that neither builds in pages the other touched. The
// bindings share their summaries as the window's channels do, so a step that shows blocks never
// shown before reads and summarises them in both. No step should cost much more than the bindings' refill of
// the first range, or of the same step where that reads more: the worst step's best time against
// the larger of the two is printed last (the slowest step against the first range's refill as
// information). A step also repaints the plot and shows it, which the refill alone leaves out:
// each step's reference adds the least drawing of the same traces (their refilled buffers filled
// column by column, min to max, by the window's scales, into an image of the plot's size) and the
// least showing of it (the least window, kept open over the sweep as the graph window is, painting
// its plot from that image to the screen), timed after the refill in the same process. The image
// is made once a sweep, as a window's picture is made once and drawn again at each step: a step
// finds it where the refill left it in the caches, as the window finds its own. The ratios against
// the refill alone, and against the refill and a drawing into an image made afresh just before it
// and not shown (the yardstick before the showing was counted), are printed as information.
// Beside each step's best time the window's and the reference's costs in the same runs are
// printed: instructions and cycles of the main thread (where the processor's counters are given),
// page faults, and the main thread's time in the kernel. A step whose instructions match its
// reference's but whose time does not spends the difference waiting on memory or in the kernel.
// After every step on either side a fixed loop that touches no memory is timed, and each run prints
// its median on both sides: where a side's steps are slower and the loop beside them is not, the
// processor was not slower; their work on memory was.
// Before anything is measured, the process readies its first graph window as the program does once
// its main window shows (its fonts, and the allocator keeping a picture's blocks in the heap).
// All of it is done for event data and again for min/max pairs (display data), which
// are drawn pair by pair when zoomed in; the open figure is the event data's, the zoom figure the
// worse of the two.
//
// Usage: graphwindow_bench [folder] [runs] [event|display]   (default: a new folder below $TMPDIR
//        or /tmp, removed after; 5 runs; both kinds of data). A named folder keeps the storages
//        made in it, and a later run with it reads them again. The open, the refill and each step
//        are functions of their own, so that a profiler can count one of them alone (callgrind's
//        --dump-before with OpenGraphWindow, BindAndRefill, BindRefillAndDraw, ZoomSweep, ZoomStep,
//        PageStep, RefillSweep, RefillStep). Under callgrind each open and each step is also written
//        to a profile part of its own, named after it ("open 2", "zoom out 3600 s -> 7200 s"), and
//        so is each reference ("reference 2" after the open's refill and plain drawing, "reference of
//        zoom out 3600 s -> 7200 s"), so that --collect-atstart=no --toggle-collect='*ZoomStep*'
//        counts every step alone (and '*RefillStep*' with '*LeastDrawStep*' each reference); and the
//        drawing's progress box is kept from showing, as a native run's refills end before its
//        wait would show it.
#include <stdio.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/FirstWindowWarmUp.h"
#include "bench/kit/BenchGraphWindows.h"
#include "bench/kit/BenchKit.h"
#include "bench/kit/BenchStorage.h"
#include "bench/kit/LeastTraceDraw.h"
#include "document/CGVantrelNgChannel.h"
#include "document/LongWait.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/base/FileSystem.h"
#include "platform/gui/Application.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/ChildFrame.h"
#include "store/CVTBatchCache.h"
#include "store/CVTDataStorage.h"
#include "store/StoredFileCheck.h"
#include "trend/CGNgDataBuff.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgHTScrollBar.h"
#include "trend/CGNgProgress.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGYAxis.h"

// The C library's call that hands the allocator's free memory back to the system; null where it
// has none.
extern "C" int malloc_trim(size_t pad) noexcept __attribute__((weak));

namespace {

constexpr int kChannels = 100;
constexpr int64_t kSamples = 1000000;
// Five, not three: the zoom steps that read tens of megabytes (display data's first step to its
// points, 50 MB of samples) take from 31 to over 100 ms sweep by sweep on either side at the same
// instructions, as the machine's memory lets them, and the best of three sweeps left a side
// without one quick sweep often enough to put a step 1.4x from the other side's best.
int g_runs = 5;
// The wait before each sweep, the window's and the bindings'. On a virtual machine that hands free
// memory back to its host (free page reporting: free large blocks, about two seconds after they
// were freed), each page of memory given back costs a fault in the host at its next first touch.
// A sweep that followed the other's end at once built its summaries in the large pages the other
// had just freed and the host still held: the same page faults cost it a tenth of the kernel time
// (without the waits the bindings' sweep, which followed the window's close, looked twice as fast
// as the same refill in the window). After the wait every sweep builds in memory alike. On a
// machine that does not hand memory back, the waits change nothing.
constexpr std::chrono::seconds kSettle{4};

// What the first paint showed: the range, the plot's size, the value range of each channel's
// scale (bottom, top), and whether the trend is in it.
struct Shown {
  PreciseTime start, end;
  int width = 0;
  int height = 0;
  int frameWidth = 0;  // the window's frame
  int frameHeight = 0;
  int plotX = 0;  // the plot's top left in the frame
  int plotY = 0;
  std::vector<std::pair<double, double>> scales;
  bool painted = false;
  int progressPaints = 0;  // paints of the drawing's progress box during the open
  long faults = 0;         // minor page faults during the open
};

// An open graph window: its document, view and frame.
struct Window {
  CVantrelDoc* doc = nullptr;
  CVantrelGraphView* view = nullptr;
  vt::ChildFrame* frame = nullptr;
};

// Paints what is pending in the window, as the event loop does after a command.
void PaintNow(const Window& w) {
  QApplication::processEvents();
  w.view->GetHostWindow()->UpdateWindow();
}

// Opens the window on every channel and paints it. True when it shows the channels in a frame of
// its own; w->doc is set whenever the document opened, for Close.
bool Open(vt::bench::GraphWindowSite& site, const vt::Guid& guid, Window* w) {
  bool added = false;
  w->doc = site.OpenGraph(guid, kChannels, &added);
  if (!w->doc) return false;
  w->view = static_cast<CVantrelGraphView*>(w->doc->GetViews()[0]);
  w->frame = dynamic_cast<vt::ChildFrame*>(w->view->GetFrame());
  PaintNow(*w);
  return added && w->frame != nullptr;
}

// Gone in the closing order of a last view, without the save question: the view with its root
// and the frame, then the document with its channels.
void Close(vt::bench::GraphWindowSite& site, Window* w) {
  delete w->frame;
  site.Graph().ReleaseDocument(w->doc);
  *w = Window{};
}

// What the window shows now: its range and plot width.
Shown ShownBy(const Window& w) {
  Shown s;
  w.doc->GetGadgetDocument()->GetShownRange(&s.start, &s.end);
  if (CGNgWaveform* panel = w.view->GetGraphRoot()->FindPanel()) {
    const CGNgGraphScreen* screen = panel->m_graph->m_screen;
    s.width = screen->Rect().right - screen->Rect().left;
    s.height = screen->Rect().bottom - screen->Rect().top;
    if (w.frame) {
      const QPoint at =
          w.frame->GetViewWidget()->mapTo(w.frame, QPoint(screen->Rect().left, screen->Rect().top));
      s.frameWidth = w.frame->width();
      s.frameHeight = w.frame->height();
      s.plotX = at.x();
      s.plotY = at.y();
    }
    for (int c = 0; c < kChannels; ++c) {
      const CGNgGraphData* trace = screen->GetTrace(c);
      const CGNgYAxis* axis = trace ? trace->m_yAxis : nullptr;
      s.scales.emplace_back(axis ? axis->m_minimum : 0, axis ? axis->m_maximum : 1);
    }
  }
  return s;
}

// Opens the window, paints it, notes what it shows and closes it again; the seconds until the
// first paint.
[[gnu::noinline]] double OpenGraphWindow(vt::bench::GraphWindowSite& site, const vt::Guid& guid,
                                         Shown* shown) {
  const long faults = vt::bench::MinorPageFaults();
  const auto t = std::chrono::steady_clock::now();
  Window w;
  shown->painted = Open(site, guid, &w);
  if (!w.doc) return -1;
  const double seconds = vt::bench::SecondsSince(t);
  const long faulted = vt::bench::MinorPageFaults() - faults;

  CGNgWaveform* panel = w.view->GetGraphRoot()->FindPanel();
  if (shown->painted) {
    const QImage image = w.frame->GetViewWidget()->FrontImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
      for (int x = 0; x < image.width(); x += 5) colours.insert(image.pixel(x, y));
    shown->painted = panel && colours.size() > 8;
  }
  const bool painted = shown->painted;
  *shown = ShownBy(w);
  shown->painted = painted;
  shown->progressPaints = panel && panel->m_progress ? panel->m_progress->m_paints : 0;
  shown->faults = faulted;
  Close(site, &w);
  return seconds;
}

// The large pages (2 MiB) the process maps, from /proc/self/smaps_rollup; -1 where it cannot be
// read. A step's large pages are the summaries' room it took: each is zeroed whole at its fault.
long LargePages() {
  FILE* f = fopen("/proc/self/smaps_rollup", "r");
  if (!f) return -1;
  long kib = -1;
  char line[256];
  while (fgets(line, sizeof line, f))
    if (sscanf(line, "AnonHugePages: %ld kB", &kib) == 1) break;
  fclose(f);
  return kib < 0 ? -1 : kib / 2048;
}

// What a step cost beside its time: the minor page faults of the process, the large pages it
// mapped, and what the main thread ran (instructions, cycles, time in the kernel). Printed beside
// the times, they tell a step that does more from one that does the same more slowly.
struct Cost {
  long faults = 0;
  long largePages = 0;  // taken in the step (-1: not known)
  vt::bench::ThreadCounts counts;
};
struct CostMeter {
  // The large pages are read outside the thread's counts: reading them walks the page tables.
  long largePages = LargePages();
  long faults = vt::bench::MinorPageFaults();
  vt::bench::ThreadCounts counts = vt::bench::CountThread();
  Cost Done() const {
    const vt::bench::ThreadCounts now = vt::bench::CountThread();
    const long f = vt::bench::MinorPageFaults() - faults;
    const long large = LargePages();
    return {f, large < 0 || largePages < 0 ? -1 : large - largePages, now - counts};
  }
};

// One step of the zoom sweep: what it did, what it cost, what the window showed after it, and what
// the same step cost fresh bindings that refill their buffers over the same ranges (the reference).
struct Step {
  std::string what;
  double seconds = 0;
  Shown shown;
  double reference = 0;
  double drawing = 0;             // the least drawing of the traces the reference refilled
  double showing = 0;             // the least window's showing of that drawing
  double freshDrawing = 0;        // the least drawing into an image made afresh just before it
  Cost cost;                      // of the window's step, in the run with its best time
  Cost referenceCost;             // of the reference's refill of the step, likewise
  double slowest = 0;             // the window's step in its slowest run, and
  double slowestReference = 0;    // the reference's refill likewise: how far the runs spread
  double processor = 0;           // ProcessorProbe just after the window's step, and
  double referenceProcessor = 0;  // just after the reference's step
};

// The processor's own speed at a moment: a fixed chain of dependent register operations, timed
// (about 0.35 ms on the machine these figures come from). It touches no memory, so it is as fast
// whatever the caches hold: taken after each step on both sides, it tells a run whose processor
// ran slower (another machine's work on the same core, a lower clock) from one where only the
// steps' work on memory did.
[[gnu::noinline]] double ProcessorProbe() {
  const auto t = std::chrono::steady_clock::now();
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 200000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
  }
  volatile uint64_t sink = x;
  (void)sink;
  return vt::bench::SecondsSince(t);
}

// Time > Zoom in or Zoom out, as the menu sends it, until the window has painted.
[[gnu::noinline]] double ZoomStep(const Window& w, int command) {
  const auto t = std::chrono::steady_clock::now();
  w.view->OnCommand(command);
  PaintNow(w);
  return vt::bench::SecondsSince(t);
}

// A press in the time scroll bar's track after the thumb: the shown range moves on by a page.
// -1 when there is no bar or the range cannot move on.
[[gnu::noinline]] double PageStep(const Window& w) {
  CGNgWaveform* panel = w.view->GetGraphRoot()->FindPanel();
  CGNgHTScrollBar* bar = panel ? panel->m_graph->m_scrollBar : nullptr;
  if (!bar) return -1;
  const PreciseTime before = bar->m_position;
  const auto t = std::chrono::steady_clock::now();
  bar->SetPosition(PreciseTime::AddSeconds(bar->m_position, bar->m_span));
  if (bar->m_position == before) return -1;
  bar->PositionChanged();
  PaintNow(w);
  return vt::bench::SecondsSince(t);
}

// "instructions/cycles/page faults/large pages/kernel ms", the first two in millions or "-" where
// the processor's counters are not given (a virtual machine without them).
std::string CostText(const Cost& c) {
  auto millions = [](long long n) {
    return n < 0 ? std::string("-") : std::to_string((n + 500000) / 1000000);
  };
  char text[80];
  snprintf(text, sizeof text, "%s/%s/%ld/%s/%.1f", millions(c.counts.instructions).c_str(),
           millions(c.counts.cycles).c_str(), c.faults,
           c.largePages < 0 ? "-" : std::to_string(c.largePages).c_str(), c.counts.kernelSeconds * 1e3);
  return text;
}

std::string ScaleText(int64_t ms) {
  char text[32];
  snprintf(text, sizeof text, ms < 1000 ? "%.0f ms" : "%.0f s", ms < 1000 ? double(ms) : double(ms) / 1000);
  return text;
}

// Opens a window and sweeps the time-scale table: zoom in to the finest scale, out to the coarsest
// and in again to the finest, with a scroll by a page at each scale on the way back. Each step's
// seconds are appended to steps in order (the same order every run). False when the window did
// not open or a step could not be taken.
[[gnu::noinline]] bool ZoomSweep(vt::bench::GraphWindowSite& site, const vt::Guid& guid,
                                 std::vector<Step>* steps) {
  Window w;
  if (!Open(site, guid, &w)) {
    if (w.doc) Close(site, &w);
    return false;
  }
  CGVantrelDoc* doc = w.doc->GetGadgetDocument();
  auto zoom = [&](int command) {
    const int64_t from = doc->GetTimeScale();
    const CostMeter meter;
    const double s = ZoomStep(w, command);
    const Cost cost = meter.Done();
    const std::string what = std::string(command == vt_ui::ID_ZOOM_IN ? "zoom in " : "zoom out ") +
                             ScaleText(from) + " -> " + ScaleText(doc->GetTimeScale());
    vt::bench::ProfileMark(what.c_str());
    steps->push_back({what, s, ShownBy(w), 0, 0, 0, 0, cost, Cost{}});
    steps->back().processor = ProcessorProbe();
  };
  while (doc->GetTimeScale() != TIME_SCALE_TABLE[0].ms) zoom(vt_ui::ID_ZOOM_IN);
  while (!doc->IsCoarsestScale()) zoom(vt_ui::ID_ZOOM_OUT);
  for (;;) {
    const CostMeter meter;
    const double page = PageStep(w);
    const Cost cost = meter.Done();
    vt::bench::ProfileMark(("page right at " + ScaleText(doc->GetTimeScale())).c_str());
    if (page >= 0) {
      steps->push_back(
          {"page right at " + ScaleText(doc->GetTimeScale()), page, ShownBy(w), 0, 0, 0, 0, cost, Cost{}});
      steps->back().processor = ProcessorProbe();
    }
    if (doc->GetTimeScale() == TIME_SCALE_TABLE[0].ms) break;
    zoom(vt_ui::ID_ZOOM_IN);
  }
  Close(site, &w);
  return true;
}

// Fresh bindings of the window's channels with a display buffer each.
struct Bindings {
  std::vector<std::unique_ptr<CGVantrelNgChannel>> channels;
  CGNgDataManager manager;
  // False when a channel cannot be bound.
  bool Bind(const vt::Guid& guid) {
    std::vector<CGNgChannel*> list;
    for (int c = 0; c < kChannels; ++c) {
      channels.push_back(std::make_unique<CGVantrelNgChannel>(nullptr));
      if (!channels.back()->Bind(guid, vt::bench::BenchChannelNo(c), -1)) return false;
      list.push_back(channels.back().get());
    }
    manager.SetChannels(kChannels, list.data());
    return true;
  }
};

// The refill alone (printed for information): fresh bindings of the same channels and their
// buffers refilled.
[[gnu::noinline]] double BindAndRefill(const vt::Guid& guid, const Shown& shown) {
  const auto t = std::chrono::steady_clock::now();
  Bindings b;
  if (!b.Bind(guid)) return -1;
  CGNgDataManager& manager = b.manager;
  for (int c = 0; c < kChannels; ++c) manager.RefillBuffer(shown.width, shown.start, shown.end, c);
  const double seconds = vt::bench::SecondsSince(t);
  manager.SetChannels(0, nullptr);
  return seconds;
}

// The least drawing of the buffers as the last refill left them, at the plot's size and the
// window's scales; the seconds it took. Single values are joined as the window's polyline joins them.
[[gnu::noinline]] double LeastDrawStep(const CGNgDataManager& manager, const Shown& shown,
                                       vt::bench::LeastTraceImage* image = nullptr) {
  std::vector<vt::bench::LeastTrace> traces;
  for (int c = 0; c < kChannels; ++c) {
    const CGNgDataBuff* buffer = manager.GetBuffer(c);
    if (!buffer || buffer->m_fillMode == NgFillMode::kNone) continue;
    const bool single = buffer->m_fillMode == NgFillMode::kSamples;
    const auto [low, high] = size_t(c) < shown.scales.size() ? shown.scales[size_t(c)] : std::pair{0.0, 1.0};
    traces.push_back({buffer->m_min.data(), single ? buffer->m_min.data() : buffer->m_max.data(),
                      buffer->StoredCount(), low, high, 0x000000FFu});
  }
  return image ? vt::bench::LeastTraceDraw(*image, traces)
               : vt::bench::LeastTraceDraw(shown.width, shown.height, traces);
}

// The reference: fresh bindings of the same channels, their buffers refilled and their traces
// drawn in the least way (bench/kit/LeastTraceDraw), then shown in the least window of the graph
// window's size (GraphWindowSite::ShowLeastWindow): a window that shows traces cannot do with
// less than making a window and painting its pixels to the screen once.
struct Reference {
  double drawn = -1;  // bound, refilled and drawn
  double shown = -1;  // the least window made and painted with the drawing
  long faults = 0;
};
[[gnu::noinline]] Reference BindRefillAndDraw(vt::bench::GraphWindowSite& site, const vt::Guid& guid,
                                              const Shown& shown) {
  Reference r;
  vt::bench::LeastTraceImage image(shown.width, shown.height);  // made before, as a window's buffer is
  r.faults = vt::bench::MinorPageFaults();
  const auto t = std::chrono::steady_clock::now();
  Bindings b;
  if (!b.Bind(guid)) return r;
  CGNgDataManager& manager = b.manager;
  for (int c = 0; c < kChannels; ++c) manager.RefillBuffer(shown.width, shown.start, shown.end, c);
  const double refilled = vt::bench::SecondsSince(t);
  r.drawn = refilled + LeastDrawStep(manager, shown, &image);
  const double window =
      site.ShowLeastWindow(shown.frameWidth, shown.frameHeight, image, shown.plotX, shown.plotY);
  r.shown = window < 0 ? -1 : r.drawn + window;
  r.faults = vt::bench::MinorPageFaults() - r.faults;
  manager.SetChannels(0, nullptr);
  return r;
}

// The bindings' buffers refilled over what a step shows; the seconds it took.
[[gnu::noinline]] double RefillStep(CGNgDataManager& manager, const Shown& shown) {
  const auto t = std::chrono::steady_clock::now();
  for (int c = 0; c < kChannels; ++c) manager.RefillBuffer(shown.width, shown.start, shown.end, c);
  return vt::bench::SecondsSince(t);
}

// The reference of each step: fresh bindings refill their buffers over the window's first range
// and then over the range after each step in turn, each refill timed, and the traces are drawn
// in the least way into an image of the plot's size made once for the sweep and shown in the
// least window, kept open over the sweep. The bindings share their summaries as the window's
// channels do, so each refill reads and summarises just what the step had to: a zoom out to a
// range of blocks never shown before builds their summaries in both. False when the channels
// cannot be bound or the least window does not paint.
[[gnu::noinline]] bool RefillSweep(vt::bench::GraphWindowSite& site, const vt::Guid& guid, const Shown& first,
                                   std::vector<Step>* steps) {
  Bindings b;
  if (!b.Bind(guid)) return false;
  CGNgDataManager& manager = b.manager;
  for (int c = 0; c < kChannels; ++c) manager.RefillBuffer(first.width, first.start, first.end, c);
  // The image and the least window, made again (untimed) where a step's plot takes another size,
  // as the window's plot does where its time axis needs another height for its labels.
  std::unique_ptr<vt::bench::LeastTraceImage> image;
  std::unique_ptr<vt::bench::LeastWindow> window;
  auto fit = [&](const Shown& shown) {
    if (image && window && image->Width() == shown.width && image->Height() == shown.height) return true;
    window.reset();
    image = std::make_unique<vt::bench::LeastTraceImage>(shown.width, shown.height);
    LeastDrawStep(manager, shown, image.get());
    window = site.OpenLeastWindow(shown.frameWidth, shown.frameHeight, *image, shown.plotX, shown.plotY);
    return window != nullptr;
  };
  if (!fit(first)) return false;
  for (Step& step : *steps) {
    const CostMeter meter;
    step.reference = RefillStep(manager, step.shown);
    step.referenceCost = meter.Done();
    if (!fit(step.shown)) return false;
    step.drawing = LeastDrawStep(manager, step.shown, image.get());
    step.showing = window->ShowPlot();
    step.freshDrawing = LeastDrawStep(manager, step.shown);
    step.referenceProcessor = ProcessorProbe();
    vt::bench::ProfileMark(("reference of " + step.what).c_str());
  }
  manager.SetChannels(0, nullptr);
  return true;
}

// Hands the memory the allocator holds free back to the system, then waits kSettle. Each sweep
// starts so: the window's and the bindings' sweeps read the same blocks, and the one that ran
// second read them into the pages the other had touched and freed, without a page fault, where the
// first took every page afresh. The summaries' arrays and edge stores are not the allocator's:
// the summaries' pool (document/SummaryPool.h) keeps them from group to group as the program does,
// so every sweep after the process's first, on either side, builds its summaries in memory the
// process holds (each run's page faults are printed). Where the C library has no such call only
// the wait is left.
void StartSweepInMemoryGivenBack() {
  if (malloc_trim) malloc_trim(0);
  std::this_thread::sleep_for(kSettle);
}

// Takes a run's steps into the best ones so far, step by step (the costs of the run with the best
// time).
void TakeBest(const std::vector<Step>& steps, std::vector<Step>* best) {
  if (best->empty()) {
    *best = steps;
    for (Step& s : *best) s.slowest = s.seconds, s.slowestReference = s.reference;
    return;
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    (*best)[i].slowest = std::max((*best)[i].slowest, steps[i].seconds);
    (*best)[i].slowestReference = std::max((*best)[i].slowestReference, steps[i].reference);
    (*best)[i].seconds = std::min((*best)[i].seconds, steps[i].seconds);
    (*best)[i].reference = std::min((*best)[i].reference, steps[i].reference);
    (*best)[i].drawing = std::min((*best)[i].drawing, steps[i].drawing);
    (*best)[i].showing = std::min((*best)[i].showing, steps[i].showing);
    (*best)[i].freshDrawing = std::min((*best)[i].freshDrawing, steps[i].freshDrawing);
    if (steps[i].seconds <= (*best)[i].seconds) (*best)[i].cost = steps[i].cost;
    if (steps[i].reference <= (*best)[i].reference) (*best)[i].referenceCost = steps[i].referenceCost;
  }
}

// The best of g_runs zoom sweeps, step by step, each on a window opened afresh beside the bindings'
// sweep over the same ranges, each sweep in memory given back. A first sweep of the window, not
// timed, finds the ranges: it is the process's first, which builds the window's summaries in
// memory taken afresh and leaves it to the summaries' pool for every later sweep of either side.
// Timed, it would leave the window one sweep fewer than the bindings in memory the process holds
// (the bindings' first sweep comes after it); its page faults are printed. Which of the two goes
// first alternates run by run (the window's in the first): best holds the best of every run,
// byOrder[0] of the runs where the window's sweep went first, byOrder[1] of those where the
// bindings' did (empty when there were none). False when a sweep could not be taken.
bool BestSweep(vt::bench::GraphWindowSite& site, const vt::Guid& guid, const Shown& first, const char* what,
               std::vector<Step>* best, std::vector<Step> byOrder[2]) {
  std::vector<Step> ranges;
  StartSweepInMemoryGivenBack();
  if (!ZoomSweep(site, guid, &ranges) || ranges.empty()) return false;
  long firstFaults = 0;
  const Step* firstMost = &ranges.front();
  for (const Step& s : ranges) {
    firstFaults += s.cost.faults;
    if (s.cost.faults > firstMost->cost.faults) firstMost = &s;
  }
  printf("zoom, %s, the window's first sweep (not timed): page faults of the steps %ld (most %ld, %s)\n",
         what, firstFaults, firstMost->cost.faults, firstMost->what.c_str());
  for (int run = 0; run < g_runs; ++run) {
    const bool windowFirst = run % 2 == 0;
    std::vector<Step> steps, references = ranges;
    if (windowFirst) {
      StartSweepInMemoryGivenBack();
      if (!ZoomSweep(site, guid, &steps) || steps.size() != ranges.size()) return false;
      for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].what != ranges[i].what) return false;
      StartSweepInMemoryGivenBack();
      if (!RefillSweep(site, guid, first, &steps)) return false;
    } else {
      // The ranges of the first sweep's steps: a sweep shows the same ones every run.
      StartSweepInMemoryGivenBack();
      if (!RefillSweep(site, guid, first, &references)) return false;
      StartSweepInMemoryGivenBack();
      if (!ZoomSweep(site, guid, &steps) || steps.size() != references.size()) return false;
      for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].what != references[i].what) return false;
        steps[i].reference = references[i].reference;
        steps[i].drawing = references[i].drawing;
        steps[i].showing = references[i].showing;
        steps[i].freshDrawing = references[i].freshDrawing;
        steps[i].referenceCost = references[i].referenceCost;
        steps[i].referenceProcessor = references[i].referenceProcessor;
      }
    }
    // Every step's page faults on each side, not only those of the best times: the pages a step
    // took afresh, which the summaries' pool leaves to the sweeps that reach memory no sweep of
    // the process reached before.
    long most[2] = {0, 0}, all[2] = {0, 0};
    const Step* at[2] = {&steps.front(), &steps.front()};
    for (const Step& s : steps)
      for (int side = 0; side < 2; ++side) {
        const long f = side == 0 ? s.cost.faults : s.referenceCost.faults;
        all[side] += f;
        if (f > most[side]) most[side] = f, at[side] = &s;
      }
    printf(
        "zoom, %s, run %d (%s sweep first): page faults of the steps, window %ld (most %ld, %s), bindings' "
        "refill %ld (most %ld, %s)\n",
        what, run + 1, windowFirst ? "the window's" : "the bindings'", all[0], most[0], at[0]->what.c_str(),
        all[1], most[1], at[1]->what.c_str());
    // The processor's speed through the two sweeps: a step slower on one side than its fellows
    // while the probe beside it is not was slower in its work on memory.
    auto median = [&](double Step::*probe) {
      std::vector<double> v;
      for (const Step& s : steps) v.push_back(s.*probe);
      std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
      return v[v.size() / 2] * 1e6;
    };
    printf(
        "zoom, %s, run %d: the processor's own speed, a fixed loop after each step: median %.0f us in the "
        "window's sweep, %.0f us in the bindings'\n",
        what, run + 1, median(&Step::processor), median(&Step::referenceProcessor));
    TakeBest(steps, best);
    TakeBest(steps, &byOrder[windowFirst ? 0 : 1]);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  vt::Application loop(argc, argv);
  vt::bench::Report report("graphwindow");
  const bool named = argc > 1 && argv[1][0] != '\0';
  vt::bench::WorkFolder work("graphwindow_bench_", named ? argv[1] : nullptr);
  if (argc > 2) g_runs = std::max(1, atoi(argv[2]));
  const std::string only = argc > 3 ? argv[3] : "";
  if (!work.Ok()) {
    report.Failed("cannot create the work folder");
    return report.ExitCode();
  }
  // The program's skins and root master; the window's area as the main frame holds it.
  vt::bench::GraphWindowSite site;
  if (vt::bench::UnderProfiler()) vt::SetLongWaitThreshold(std::chrono::hours(1));
  // As the program readies its first graph window once its main window shows: the window's fonts,
  // and the allocator told to serve a picture's blocks from the heap and keep what a closed
  // window freed. Without it every open here took its pictures from the system anew, a page fault
  // a page, which the program's windows do not pay (a later open of display data: 3,982 faults
  // without it, 454 with it).
  vt_app::FirstWindowWarmUp::Start(vt::bench::GraphWindowSite::kAreaWidth,
                                   vt::bench::GraphWindowSite::kAreaHeight);
  if (!vt::PumpUntil([] { return vt_app::FirstWindowWarmUp::Done(); }, 10000)) {
    report.Failed("the first window's readying did not end");
    return report.ExitCode();
  }

  // Event data, then min/max pairs (display data), each in a storage of its own.
  double worstRatio = 0, worstOldRatio = 0, worstUnshownRatio = 0, slowestRatio = 0;
  std::string worstUnshownText;
  double worstByOrder[2] = {0, 0};  // the worst step in the runs with the window's, the bindings' sweep first
  std::string worstText;
  for (int kind : {1, 2}) {
    if ((kind == 1 && only == "display") || (kind == 2 && only == "event")) continue;
    const char* what = kind == 1 ? "event data" : "display data";
    CVTDataStorage storage;
    vt::Guid guid;
    const vt::bench::BenchRecording recording{.dataKind = kind, .channels = kChannels, .samples = kSamples};
    const char* area = kind == 1 ? "EVENT" : "DISPLAY";
    // A named folder keeps its storages: a later run reads them again instead of making them anew,
    // which spares a profiled run the import.
    const bool kept = named && vt::FolderExists(work.Join(area));
    if (kept ? !vt::bench::OpenStorage(storage, work.Path(), area, &guid)
             : !vt::bench::MakeStorage(storage, work.Path(), area, recording, &guid)) {
      report.Failed("cannot make the stored batch");
      return report.ExitCode();
    }
    CVTBatchCache::Instance().SetStorage(&storage);
    // Warm-up: the readers open and the file comes into the page cache.
    Shown shown;
    const double firstOpen = OpenGraphWindow(site, guid, &shown);
    vt::bench::ProfileMark("open 1");
    if (firstOpen < 0 || !shown.painted || shown.width <= 0) {
      report.Failed("the graph window did not paint its trend");
      return report.ExitCode();
    }
    BindAndRefill(guid, shown);
    // A storage read again is checked whole after the first paint, as after every start of the
    // program: that check ends before anything is measured, as the import's does.
    vt::StoredFileCheck::WaitUntilIdle();
    double window = 1e30, reference = 1e30, drawn = 1e30, inWindow = 1e30;
    long windowFaults = -1, drawnFaults = -1;
    int progressPaints = 0;
    for (int run = 0; run < g_runs; ++run) {
      Shown again;
      const double w = OpenGraphWindow(site, guid, &again);
      vt::bench::ProfileMark(("open " + std::to_string(run + 2)).c_str());
      const double r = BindAndRefill(guid, shown);
      const Reference d = BindRefillAndDraw(site, guid, shown);
      vt::bench::ProfileMark(("reference " + std::to_string(run + 2)).c_str());
      if (w < 0 || r < 0 || d.drawn < 0 || d.shown < 0 || !again.painted) {
        report.Failed("a run could not open the window, bind the channels or show the least window");
        return report.ExitCode();
      }
      if (w < window) windowFaults = again.faults, progressPaints = again.progressPaints;
      if (d.shown < inWindow) drawnFaults = d.faults;
      window = std::min(window, w);
      reference = std::min(reference, r);
      drawn = std::min(drawn, d.drawn);
      inWindow = std::min(inWindow, d.shown);
    }
    printf(
        "graph window, %s: %d channels x %lld samples, plot %d x %d in a window of %d x %d, range %.0f s shown\n",
        what, kChannels, (long long)kSamples, shown.width, shown.height, shown.frameWidth, shown.frameHeight,
        double(shown.end.seconds - shown.start.seconds));
    printf(
        "graph window, %s: open to first paint %.1f ms; bindings' refill alone %.1f ms; refill and the "
        "traces drawn plainly into an image of the plot's size %.1f ms; the same shown in the least "
        "window %.1f ms\n",
        what, window * 1e3, reference * 1e3, drawn * 1e3, inWindow * 1e3);
    printf(
        "graph window, %s: in the best runs, %ld minor page faults in the open, %ld in the refill, plain "
        "drawing and least window; %d paints of the drawing's progress box in the open\n",
        what, windowFaults, drawnFaults, progressPaints);
    if (kind == 1) {
      report.Info("graph window open to first painted trend / bindings' refill alone", window / reference);
      report.Info("graph window open to first painted trend / bindings' refill and plain trace drawing",
                  window / drawn);
      report.AtMost(
          "graph window open to first painted trend / bindings' refill and plain trace drawing shown in the "
          "least window",
          window / inWindow, 1.5);
    }

    std::vector<Step> best, byOrder[2];
    if (!BestSweep(site, guid, shown, what, &best, byOrder)) {
      report.Failed("the zoom sweep could not be taken");
      return report.ExitCode();
    }
    // Each step against the bindings' refill of the window's first range or, when the step reads
    // more than that (a zoom out over blocks not shown before), against the bindings' refill of
    // the same step, plus the least drawing of the step's traces and its showing in the least
    // window: the window should add little to the data it has to read, the traces it has to draw
    // and the picture it has to show. The refill alone, and the refill with a drawing into an
    // image made afresh and not shown, are the old yardsticks, kept as information.
    auto refill = [&](const Step& s) { return std::max(reference, s.reference); };
    auto least = [&](const Step& s) { return refill(s) + s.drawing + s.showing; };
    auto unshown = [&](const Step& s) { return refill(s) + s.freshDrawing; };
    const Step* worst = &best.front();
    const Step* worstOld = &best.front();
    const Step* worstUnshown = &best.front();
    const Step* slowest = &best.front();
    for (const Step& s : best) {
      printf(
          "zoom, %s: %-28s %8.1f ms   bindings' refill of the same step %8.1f ms, least drawing %6.2f ms, "
          "shown %5.2f ms (drawn afresh %5.2f ms)   [M instructions/M cycles/page faults/large pages/kernel "
          "ms: window %s, refill %s]\n",
          what, s.what.c_str(), s.seconds * 1e3, s.reference * 1e3, s.drawing * 1e3, s.showing * 1e3,
          s.freshDrawing * 1e3, CostText(s.cost).c_str(), CostText(s.referenceCost).c_str());
      if (s.seconds / least(s) > worst->seconds / least(*worst)) worst = &s;
      if (s.seconds / refill(s) > worstOld->seconds / refill(*worstOld)) worstOld = &s;
      if (s.seconds / unshown(s) > worstUnshown->seconds / unshown(*worstUnshown)) worstUnshown = &s;
      if (s.seconds > slowest->seconds) slowest = &s;
    }
    char text[300];
    snprintf(text, sizeof text,
             "%s, %s: %.1f ms, bindings' refill of the first range %.1f ms, of the step %.1f ms, least "
             "drawing %.2f ms, shown %.2f ms",
             what, worst->what.c_str(), worst->seconds * 1e3, reference * 1e3, worst->reference * 1e3,
             worst->drawing * 1e3, worst->showing * 1e3);
    printf("zoom: worst step of %s\n", text);
    printf("zoom: the same step in the slowest of the %d runs: window %.1f ms, bindings' refill %.1f ms\n",
           g_runs, worst->slowest * 1e3, worst->slowestReference * 1e3);
    // The same in the runs of each order: with every sweep in memory given back, which went first
    // should not matter, and the most page faults of a step on each side say whether one of them
    // still found its pages touched.
    for (int order = 0; order < 2; ++order) {
      if (byOrder[order].empty()) continue;
      const Step* w = &byOrder[order].front();
      const Step *faultsW = w, *faultsR = w;
      for (const Step& s : byOrder[order]) {
        if (s.seconds / least(s) > w->seconds / least(*w)) w = &s;
        if (s.cost.faults > faultsW->cost.faults) faultsW = &s;
        if (s.referenceCost.faults > faultsR->referenceCost.faults) faultsR = &s;
      }
      printf(
          "zoom, %s, runs with %s sweep first: worst step %s, %.2f x its refill, least drawing and showing (page "
          "faults: window %ld, refill %ld); most page faults of a step: window %ld (%s), refill %ld (%s)\n",
          what, order == 0 ? "the window's" : "the bindings'", w->what.c_str(), w->seconds / least(*w),
          w->cost.faults, w->referenceCost.faults, faultsW->cost.faults, faultsW->what.c_str(),
          faultsR->referenceCost.faults, faultsR->what.c_str());
      worstByOrder[order] = std::max(worstByOrder[order], w->seconds / least(*w));
    }
    if (worst->seconds / least(*worst) > worstRatio)
      worstRatio = worst->seconds / least(*worst), worstText = text;
    worstOldRatio = std::max(worstOldRatio, worstOld->seconds / refill(*worstOld));
    if (worstUnshown->seconds / unshown(*worstUnshown) > worstUnshownRatio) {
      worstUnshownRatio = worstUnshown->seconds / unshown(*worstUnshown);
      worstUnshownText = std::string(what) + ", " + worstUnshown->what;
    }
    slowestRatio = std::max(slowestRatio, slowest->seconds / reference);
    CVTBatchCache::Instance().Clear();
    CVTBatchCache::Instance().SetStorage(nullptr);
    storage.Close();
  }
  printf("zoom: worst step of all: %s\n", worstText.c_str());
  report.Info("slowest zoom step / bindings' refill of the first range", slowestRatio);
  report.Info("zoom step / bindings' refill of the first range or of the same step (worst step)",
              worstOldRatio);
  printf("zoom: worst step against its refill and a drawing afresh, not shown: %s\n",
         worstUnshownText.c_str());
  report.Info(
      "zoom step / bindings' refill of the first range or of the same step and least drawing of its traces "
      "into an image made afresh, not shown (worst step)",
      worstUnshownRatio);
  if (worstByOrder[0] > 0)
    report.Info(
        "worst zoom step / its refill, least drawing and showing, in the runs with the window's sweep first",
        worstByOrder[0]);
  if (worstByOrder[1] > 0)
    report.Info(
        "worst zoom step / its refill, least drawing and showing, in the runs with the bindings' sweep first",
        worstByOrder[1]);
  report.AtMost(
      "zoom step / bindings' refill of the first range or of the same step, least drawing of its traces and "
      "its showing in the least window (worst step)",
      worstRatio, 1.5);
  return report.ExitCode();
}
