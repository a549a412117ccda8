// Benchmark of a graph window's open against the length of its recording: 4 channels of event
// data (16-bit values, 100 ms apart) of 1,000,000, 10,000,000 and 100,000,000 records, each made
// with the recorder-file generator and imported into a storage of its own. A graph window is
// opened on the 4 channels through the graph template into an MDI area (offscreen) and timed until
// its first trend is painted:
//  - first: the first open in this process after the import (the records' verdict not yet known
//    to the process unless the import's own check of the stored copy told it),
//  - again: best of five opens after it (the verdict known: nothing but the header, the tables
//    and the records shown is read),
//  - checking every open: best of five opens with the verdict forgotten before each, so that each
//    checks every record as a whole-file open of the reader did before (the reference of the most
//    work, which the length of the file drives).
// The window's open should not grow with the file: "again" at 100,000,000 records against
// "again" at 1,000,000 (target at most 1.5) is printed last; the first opens' ratio is printed as
// information.
//
// Usage: openlength_bench [folder] [largest record count]   (default: a new folder below $TMPDIR
// or /tmp, removed after; 100000000)
#include <stdio.h>
#include <stdlib.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/kit/BenchGraphWindows.h"
#include "bench/kit/BenchKit.h"
#include "bench/kit/BenchStorage.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/base/FileSystem.h"
#include "platform/gui/Application.h"
#include "platform/gui/qt/ChildFrame.h"
#include "recorder/DataBlockVerdicts.h"
#include "store/CVTBatchCache.h"
#include "store/CVTDataStorage.h"

namespace {

constexpr int kChannels = 4;
constexpr int kRuns = 5;

// Opens the window on the channels, paints it and closes it again: the seconds until the first
// paint, or < 0 when it did not open.
double OpenToFirstPaint(vt::bench::GraphWindowSite& site, const vt::Guid& guid) {
  const auto t = std::chrono::steady_clock::now();
  bool added = false;
  CVantrelDoc* doc = site.OpenGraph(guid, kChannels, &added);
  if (!doc) return -1;
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  auto* frame = dynamic_cast<vt::ChildFrame*>(view->GetFrame());
  QApplication::processEvents();
  view->GetHostWindow()->UpdateWindow();
  const double seconds = vt::bench::SecondsSince(t);
  delete frame;
  site.Graph().ReleaseDocument(doc);
  return added && frame != nullptr ? seconds : -1;
}

// Best of kRuns opens; forget: the records' verdict is forgotten before each.
double BestOpen(vt::bench::GraphWindowSite& site, const vt::Guid& guid, bool forget) {
  double best = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    if (forget) vt::DataBlockVerdicts::ForgetAllForTests();
    const double s = OpenToFirstPaint(site, guid);
    if (s < 0) return -1;
    best = std::min(best, s);
  }
  return best;
}

struct Figures {
  int64_t records = 0;
  double first = 0, again = 0, checking = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  vt::Application loop(argc, argv);
  vt::bench::Report report("openlength");
  vt::bench::WorkFolder work("openlength_bench_", argc > 1 && argv[1][0] != '\0' ? argv[1] : nullptr);
  const int64_t largest = argc > 2 ? std::max<int64_t>(1000000, atoll(argv[2])) : 100000000;
  if (!work.Ok()) {
    report.Failed("cannot create the work folder");
    return report.ExitCode();
  }
  vt::bench::GraphWindowSite site;
  std::vector<Figures> all;
  for (int64_t records = 1000000; records <= largest; records *= 10) {
    CVTDataStorage storage;
    vt::Guid guid;
    const std::string area = "L" + std::to_string(records);
    const vt::bench::BenchRecording recording{.dataKind = 1, .channels = kChannels, .samples = records};
    const auto made = std::chrono::steady_clock::now();
    if (!vt::bench::MakeStorage(storage, work.Path(), area, recording, &guid)) {
      report.Failed("cannot make the stored batch of " + std::to_string(records) + " records");
      return report.ExitCode();
    }
    printf("%lld records: generated and imported in %.1f s\n", (long long)records,
           vt::bench::SecondsSince(made));
    CVTBatchCache::Instance().SetStorage(&storage);
    Figures f;
    f.records = records;
    f.first = OpenToFirstPaint(site, guid);
    f.again = BestOpen(site, guid, false);
    f.checking = BestOpen(site, guid, true);
    if (f.first < 0 || f.again < 0 || f.checking < 0) {
      report.Failed("the graph window did not open");
      return report.ExitCode();
    }
    printf("%lld records, open to first paint: first %.1f ms, again %.1f ms, checking every open %.1f ms\n",
           (long long)records, f.first * 1e3, f.again * 1e3, f.checking * 1e3);
    all.push_back(f);
    CVTBatchCache::Instance().Clear();
    CVTBatchCache::Instance().SetStorage(nullptr);
    storage.Close();
    vt::RemoveTree(work.Path() + "/" + area);
  }
  const Figures& small = all.front();
  const Figures& large = all.back();
  const std::string sizes =
      std::to_string(large.records) + " / " + std::to_string(small.records) + " records";
  report.Info("checking every open, " + sizes, large.checking / small.checking);
  report.Info("first open in the process, " + sizes, large.first / small.first);
  report.AtMost("open to first paint, " + sizes, large.again / small.again, 1.5);
  return report.ExitCode();
}
