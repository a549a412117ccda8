// Benchmark of a long print: one recording of 1,000,000 one-second event records of 100 16-bit
// channels, made with the recorder-file generator and imported into a storage, shown in a graph
// window on all 100 channels. Its group is printed at an hour a page through the real print road
// to a PDF file (the printing window included): every page (278) in one job, and the same pages
// again in ten jobs of a tenth of them each. A page of a long print should cost what the same
// page costs in a short one, in time and in bytes: the ratios of the long job's seconds and PDF
// bytes to the short jobs' together are printed last. The pages differ much from hour to hour
// (the first page alone is 400 KB, the twelfth 18 KB), so the reference prints the very pages the
// long job prints. The short jobs' nine further starts (each job's engine, fonts and trailer,
// and its first page's set-up) make the reference slower than the least work, so the time ratio
// flatters the long print somewhat; what it must catch is a page costing more the further it
// lies in its job, which the ten-fold longer job shows many times over.
//
// Usage: print_bench [folder]   (default: a new folder below $TMPDIR or /tmp, removed after)
#include <stdio.h>

#include <QApplication>
#include <chrono>
#include <memory>
#include <string>

#include "bench/kit/BenchGraphWindows.h"
#include "bench/kit/BenchKit.h"
#include "bench/kit/BenchStorage.h"
#include "document/CGVantrelDoc.h"
#include "document/ui/CGVantrelPrintRoot.h"
#include "document/ui/CVantrelDoc.h"
#include "platform/base/FileSystem.h"
#include "platform/gui/Application.h"
#include "platform/gui/PrintJob.h"
#include "store/CVTBatchCache.h"
#include "store/CVTDataStorage.h"

namespace {

constexpr int kChannels = 100;
constexpr int64_t kSamples = 1000000;
// The jobs the reference prints the same pages in.
constexpr int kShortJobs = 10;

// The graph's own print root, printed directly (no dialog, no question) from page from to page to.
class GraphJob : public vt::PrintClient {
 public:
  GraphJob(CGVantrelDoc* doc, int from, int to) : doc_(doc), from_(from), to_(to) {}
  int pages = 0;
  bool OnPreparePrinting(vt::PrintInfo& info) override {
    info.direct = true;
    return vt::DoPreparePrinting(info, 0);
  }
  void OnBeginPrinting(vt::DeviceContext* dc, vt::PrintInfo& info) override {
    root_ = std::make_unique<CGVantrelGraphPrintRoot>(doc_);
    root_->BeginPrinting(dc, &info);
    info.fromPage = from_;
    info.toPage = to_ > 0 ? to_ : info.maxPage;
    pages = info.toPage - info.fromPage + 1;
  }
  void OnPrint(vt::DeviceContext* dc, vt::PrintInfo& info) override { root_->Print(dc, &info); }
  void OnEndPrinting(vt::DeviceContext* dc, vt::PrintInfo& info) override {
    root_->EndPrinting(dc, &info);
    root_.reset();
  }

 private:
  CGVantrelDoc* doc_;
  int from_, to_;
  std::unique_ptr<CGVantrelGraphPrintRoot> root_;
};

struct Printed {
  double seconds = -1;
  uint64_t bytes = 0;
  int pages = 0;
};

// Prints pages from..to (0: to the end) to pdf; seconds < 0 when the job did not print.
Printed Print(CGVantrelDoc* doc, const std::string& pdf, int from, int to) {
  vt::DeleteFile(pdf);
  vt::CurrentPrinterSetup().outputFile = pdf;
  vt::CurrentPrinterSetup().printerName.clear();
  GraphJob job(doc, from, to);
  vt::PrintInfo info;
  const auto t = std::chrono::steady_clock::now();
  const vt::PrintOutcome outcome = vt::RunPrintJob(job, info);
  Printed p;
  if (outcome != vt::PrintOutcome::Printed) return p;
  p.seconds = vt::bench::SecondsSince(t);
  p.pages = job.pages;
  if (!vt::GetFileSize(pdf, p.bytes)) p.seconds = -1;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  vt::Application loop(argc, argv);
  vt::bench::Report report("print");
  vt::bench::WorkFolder work("print_bench_", argc > 1 ? argv[1] : nullptr);
  if (!work.Ok()) {
    report.Failed("cannot create the work folder");
    return report.ExitCode();
  }
  vt::bench::GraphWindowSite site;

  CVTDataStorage storage;
  vt::Guid guid;
  const vt::bench::BenchRecording recording{
      .dataKind = 1, .channels = kChannels, .samples = kSamples, .intervalValue = 1, .intervalUnit = 1};
  if (!vt::bench::MakeStorage(storage, work.Path(), "PRINT", recording, &guid)) {
    report.Failed("cannot make the stored batch");
    return report.ExitCode();
  }
  CVTBatchCache::Instance().SetStorage(&storage);
  bool added = false;
  CVantrelDoc* doc = site.OpenGraph(guid, kChannels, &added);
  if (!doc || !added) {
    report.Failed("the graph window did not open");
    return report.ExitCode();
  }
  QApplication::processEvents();
  CGVantrelDoc* g = doc->GetGadgetDocument();
  vt::SPrintSettings settings = g->GetPrintSettings();
  settings.range = 0;
  settings.pageSpan = 1;  // an hour a page
  settings.printedGroups.fill(0);
  settings.printedGroups[0] = 1;
  g->SetPrintSettings(settings);
  g->PreparePrint();
  g->UpdatePrintGroups();

  const std::string pdf = work.Path() + "/graph.pdf";
  Print(g, pdf, 1, 1);  // warm-up: the readers open and the file comes into the page cache
  const Printed one = Print(g, pdf, 1, 1);
  const Printed all = Print(g, pdf, 1, 0);
  if (one.seconds < 0 || all.seconds < 0 || one.pages != 1 || all.pages < kShortJobs) {
    report.Failed("a print did not finish");
    return report.ExitCode();
  }
  Printed parts;
  parts.seconds = 0;
  for (int k = 0; k < kShortJobs; ++k) {
    const int from = 1 + k * all.pages / kShortJobs, to = (k + 1) * all.pages / kShortJobs;
    const Printed part = Print(g, pdf, from, to);
    if (part.seconds < 0 || part.pages != to - from + 1) {
      report.Failed("a short print did not finish");
      return report.ExitCode();
    }
    parts.seconds += part.seconds;
    parts.bytes += part.bytes;
    parts.pages += part.pages;
  }
  printf("page 1 alone: %.3f s, %.0f bytes\n", one.seconds, double(one.bytes));
  printf("%d pages in one job: %.2f s (%.3f s a page), %.0f bytes (%.0f a page)\n", all.pages, all.seconds,
         all.seconds / all.pages, double(all.bytes), double(all.bytes) / all.pages);
  printf("the same pages in %d jobs: %.2f s (%.3f s a page), %.0f bytes (%.0f a page)\n", kShortJobs,
         parts.seconds, parts.seconds / parts.pages, double(parts.bytes), double(parts.bytes) / parts.pages);
  doc->SetModifiedFlag(false);
  report.Info("seconds a page of the long print / page 1 printed alone",
              all.seconds / all.pages / one.seconds);
  report.AtMost("seconds of the long print / the same pages in short prints", all.seconds / parts.seconds,
                1.5);
  report.AtMost("PDF bytes of the long print / the same pages in short prints",
                double(all.bytes) / parts.bytes, 1.5);
  return report.ExitCode();
}
