// A print target for tests: every job is written as a PDF file (A4, 600 dots per inch, the
// same printable part as the real printers), in the folder given, one file per job named
// job1.pdf, job2.pdf, ... Installed for its lifetime. HasPrinter is what the test says, so the
// road without any printer can be taken too.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/Geometry.h"
#include "platform/gui/PrintJob.h"

namespace vt {

class PdfPrintTarget : public PrintTarget {
 public:
  explicit PdfPrintTarget(std::string folder, bool hasPrinter = true);
  ~PdfPrintTarget() override;  // puts the previous target back
  PdfPrintTarget(const PdfPrintTarget&) = delete;
  PdfPrintTarget& operator=(const PdfPrintTarget&) = delete;

  // The files written so far, oldest first.
  const std::vector<std::string>& Files() const { return files_; }

  bool HasPrinter(const PrinterSetup& setup) const override;
  std::unique_ptr<PrintSurface> Open(const PrinterSetup& setup, const std::string& title) override;
  PageMetrics Metrics(const PrinterSetup& setup) const override;

 private:
  std::string folder_;
  bool hasPrinter_;
  std::vector<std::string> files_;
  PrintTarget* previous_;
};

// Reading a printed file back with the PDF tools: the page count (-1 when it cannot be read),
// the text of pages first to last (0: to the end), and the first (or any) page drawn as a PNG
// at dpi.
int PdfPageCount(const std::string& pdf);
std::string PdfText(const std::string& pdf, int first = 1, int last = 0);
bool PdfFirstPageToPng(const std::string& pdf, const std::string& png, int dpi = 60);
bool PdfPageToPng(const std::string& pdf, int page, const std::string& png, int dpi = 60);

// One word of a printed page as the PDF tools find it, its box in the printer's device pixels
// (the printable part's top left is 0, 0, as the print job's device context counts).
struct PdfWord {
  std::string text;
  Rect box;
};
std::vector<PdfWord> PdfWords(const std::string& pdf, int page);

// The path points of one printed page, read from its content streams (inflated when compressed):
// every point a path operator names (moves, lines, curves and their control points, rectangle
// corners), taken through the transformations in force, in points from the page's bottom left
// as the paper counts them.
struct PdfPagePaths {
  double width = 0;  // the page's media box
  double height = 0;
  std::vector<std::pair<double, double>> points;
};
// Every page in file order; empty when the file cannot be read.
std::vector<PdfPagePaths> PdfPathPoints(const std::string& pdf);
// The points of page that lie further than margin points outside its media box.
int PdfPointsOffPage(const PdfPagePaths& page, double margin = 1.0);

}  // namespace vt
