// The print road: the page loop as views were written for it (the range kept within the pages
// the view counted, the current page read again after each page), the print dialog's range,
// direct printing without a printer, PDF pages, the preview drawing only the page it shows, and a
// print to a PDF file that replaces an older file of its name only when the job ended well.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Font.h"
#include "platform/gui/LogFont.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/PageImageDc.h"
#include "platform/gui/PrintJob.h"
#include "platform/gui/PrintPreview.h"
#include "platform/gui/qt/PrintingWindow.h"
#include "platform/gui/qt/Raster.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "platform/gui/testing/PdfPrintTarget.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"
#include "testing/FaultPlan.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"

namespace {

// A view that counts `pages` when it begins and records each page it is asked to print; steer
// may write the current page after a page, as a view counting its own pages does.
class RecordingClient : public vt::PrintClient {
 public:
  int pages = 3;
  bool direct = false;
  std::function<void(vt::PrintInfo&)> steer;
  std::vector<int> printed;
  int begun = 0, ended = 0;
  int width = 0;

  bool OnPreparePrinting(vt::PrintInfo& info) override {
    info.direct = direct;
    return vt::DoPreparePrinting(info, 0);
  }
  void OnBeginPrinting(vt::DeviceContext* dc, vt::PrintInfo& info) override {
    ++begun;
    info.maxPage = pages;
    width = dc->GetDeviceCaps(vt::DeviceCap::HorzRes);
  }
  void OnPrint(vt::DeviceContext* dc, vt::PrintInfo& info) override {
    printed.push_back(info.currentPage);
    dc->FillSolidRect(vt::Rect{0, 0, 100, 100}, 0x000000);
    if (steer) steer(info);
  }
  void OnEndPrinting(vt::DeviceContext*, vt::PrintInfo&) override { ++ended; }
};

std::vector<int> Range(int a, int b) {
  std::vector<int> v;
  for (int i = a; a <= b ? i <= b : i >= b; i += a <= b ? 1 : -1) v.push_back(i);
  return v;
}

TEST(PrintJobTest, PrintsTheChosenRangeWithinTheCountedPages) {
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  struct Case {
    vt::PrintRange range;
    int from, to;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {vt::PrintRange::All, 0, 0, Range(1, 5)},   {vt::PrintRange::Pages, 2, 4, Range(2, 4)},
      {vt::PrintRange::Pages, 4, 9, Range(4, 5)},  // beyond the count: up to the last page
      {vt::PrintRange::Pages, 4, 2, Range(4, 2)},  // backwards, as the loop allows
      {vt::PrintRange::Pages, 3, 3, Range(3, 3)},
  };
  for (const Case& c : cases) {
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueuePrint(c.range, c.from, c.to);
    RecordingClient client;
    client.pages = 5;
    vt::PrintInfo info;
    EXPECT_EQ(vt::RunPrintJob(client, info), vt::PrintOutcome::Printed);
    EXPECT_EQ(client.printed, c.expected) << c.from << "-" << c.to;
    EXPECT_EQ(client.begun, 1);
    EXPECT_EQ(client.ended, 1);
    ASSERT_EQ(dialogs.PrintRequests().size(), 1u);
  }
  // Every job was one PDF of as many pages as were printed.
  ASSERT_EQ(target.Files().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(vt::PdfPageCount(target.Files()[i]), int(cases[i].expected.size())) << target.Files()[i];
}

TEST(PrintJobTest, TheViewSteersTheLoopThroughTheCurrentPage) {
  // A view printing 70,000 to 70,010 while the job counts 1 to 65,500: it prints its own next
  // page each time and sets the current page to the first page (go on) or to the last (stop).
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  dialogs.QueuePrint(vt::PrintRange::All);
  RecordingClient client;
  client.pages = 65500;
  int next = 70000;
  std::vector<int> own;
  client.steer = [&](vt::PrintInfo& info) {
    own.push_back(next++);
    info.currentPage = next > 70010 ? info.maxPage : info.minPage;
  };
  vt::PrintInfo info;
  ASSERT_EQ(vt::RunPrintJob(client, info), vt::PrintOutcome::Printed);
  EXPECT_EQ(own, Range(70000, 70010));
  EXPECT_EQ(vt::PdfPageCount(target.Files().at(0)), 11);
}

TEST(PrintJobTest, NothingStartsWhenTheDialogIsCancelledOrNoPrinterIsThere) {
  vt_test::TempFolder dir;
  {
    vt::PdfPrintTarget target(dir.path());
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueuePrintCancel();
    RecordingClient client;
    vt::PrintInfo info;
    EXPECT_EQ(vt::RunPrintJob(client, info), vt::PrintOutcome::NotStarted);
    EXPECT_EQ(client.begun, 0);
    EXPECT_TRUE(target.Files().empty());
  }
  {
    // Direct printing asks nothing; without a printer it says so and begins nothing.
    vt::PdfPrintTarget target(dir.path(), false);
    vt::ScriptedCommonDialogs dialogs;
    vt::MessageBoxCapture boxes;
    RecordingClient client;
    client.direct = true;
    vt::PrintInfo info;
    EXPECT_EQ(vt::RunPrintJob(client, info), vt::PrintOutcome::NotStarted);
    EXPECT_EQ(client.begun, 0);
    EXPECT_TRUE(dialogs.PrintRequests().empty());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].request.text.find("No printer"), std::string::npos);
  }
  {
    // With a printer, direct printing prints every page without a dialog.
    vt::PdfPrintTarget target(dir.path());
    vt::ScriptedCommonDialogs dialogs;
    RecordingClient client;
    client.direct = true;
    vt::PrintInfo info;
    EXPECT_EQ(vt::RunPrintJob(client, info), vt::PrintOutcome::Printed);
    EXPECT_EQ(client.printed, Range(1, 3));
    EXPECT_TRUE(dialogs.PrintRequests().empty());
    // The page is 600 dots per inch: A4 less 5 mm each side is 200 mm, 4,724 pixels.
    EXPECT_NEAR(client.width, 4724, 2);
  }
}

// The names in a folder.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<vt::FolderEntry> entries;
  EXPECT_TRUE(vt::ListFolder(folder, entries));
  std::vector<std::string> names;
  for (const vt::FolderEntry& e : entries) names.push_back(e.name);
  return names;
}

// A direct job of the real print road to a PDF file (no test target): the older file of that name
// stays byte for byte when the job cannot start or fails at its end (the finished file cannot
// take the name), nothing is left beside it, and a good job replaces it with the new PDF.
TEST(PrintJobTest, APrintToAPdfFileReplacesTheOlderFileOnlyWhenWhole) {
  VT_REQUIRE_FAULTS();
  const vt::PrinterSetup before = vt::CurrentPrinterSetup();
  vt_test::TempFolder dir;
  const std::string pdf = dir / "graph.pdf";
  const std::string older = "an older PDF of this name";
  vt::CurrentPrinterSetup().outputFile = pdf;
  vt::CurrentPrinterSetup().printerName.clear();
  auto print = [&](vt::PrintOutcome expected) {
    vt::MessageBoxCapture boxes;
    RecordingClient client;
    client.pages = 2;
    client.direct = true;
    vt::PrintInfo info;
    EXPECT_EQ(vt::RunPrintJob(client, info), expected);
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"graph.pdf"}) << "a file was left beside it";
  };

  // A good job, counting the calls of our own failure points: the older file is replaced.
  ASSERT_TRUE(vt::WriteFileAtomic(pdf, older));
  int64_t fchmods = 0;
  {
    vt_test::FaultArm counting;
    print(vt::PrintOutcome::Printed);
    const auto counts = counting.Counts();
    fchmods = counts.count("vt/base/fchmod") ? counts.at("vt/base/fchmod") : 0;
  }
  EXPECT_EQ(vt_test::ReadFileBytes(pdf).substr(0, 5), "%PDF-");
  EXPECT_EQ(vt::PdfPageCount(pdf), 2);
  // Its first page as a picture, to look at: the view's black square in the top left corner.
  const std::string pictures = std::string(VT_BINARY_ROOT) + "/artefacts/print";
  ASSERT_TRUE(vt::CreateFolders(pictures));
  EXPECT_TRUE(vt::PdfFirstPageToPng(pdf, pictures + "/pdf-file-print.png", 40));
  ASSERT_GE(fchmods, 1) << "the finished file never took the older file's mode";

  // The temporary beside it cannot be made: the job does not start.
  ASSERT_TRUE(vt::WriteFileAtomic(pdf, older));
  {
    vt_test::FaultArm full(vt_test::FaultPlan::Nth(vt::fault_point::kTemporaryCreate, 1, ENOSPC));
    print(vt::PrintOutcome::NotStarted);
  }
  EXPECT_EQ(vt_test::ReadFileBytes(pdf), older);

  // The finished file cannot take the name (its last mode change fails, as on a read-only remount).
  {
    vt_test::FaultArm failing(
        *vt_test::FaultPlan::Parse("vt/base/fchmod@" + std::to_string(fchmods) + ":EROFS"));
    print(vt::PrintOutcome::Failed);
    EXPECT_EQ(failing.Fired(), 1);
  }
  EXPECT_EQ(vt_test::ReadFileBytes(pdf), older);
  vt::CurrentPrinterSetup() = before;
}

// The printing window of a job: it shows the page being printed, and its Cancel stops the job
// after that page; a cancelled job to a PDF file leaves no file under the name (nor beside it)
// and an older file of that name as it was.
TEST(PrintJobTest, ThePrintingWindowShowsThePageAndCancelStopsAfterIt) {
  const vt::PrinterSetup before = vt::CurrentPrinterSetup();
  vt_test::TempFolder dir;
  const std::string pdf = dir / "graph.pdf";
  vt::CurrentPrinterSetup().outputFile = pdf;
  vt::CurrentPrinterSetup().printerName.clear();
  const auto printingWindow = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("dialog.printing") && w->isVisible())
        return qobject_cast<vt::PrintingWindow*>(w);
    return static_cast<vt::PrintingWindow*>(nullptr);
  };
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "over an older file" : "no older file");
    if (older) {
      ASSERT_TRUE(vt::WriteFileAtomic(pdf, "an older PDF"));
    }
    vt::MessageBoxCapture boxes;
    RecordingClient client;
    client.pages = 5;
    client.direct = true;
    std::vector<std::string> shown;
    client.steer = [&](vt::PrintInfo& info) {
      vt::PrintingWindow* window = printingWindow();
      ASSERT_NE(window, nullptr) << "no printing window on page " << info.currentPage;
      shown.push_back(window->PageLabel()->text().toStdString());
      if (info.currentPage == 2) QTest::mouseClick(window->CancelButton(), Qt::LeftButton);
    };
    vt::PrintInfo info;
    EXPECT_EQ(vt::RunPrintJob(client, info), vt::PrintOutcome::Cancelled);
    EXPECT_EQ(client.printed, Range(1, 2));
    EXPECT_EQ(client.ended, 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Now printing page 1", "Now printing page 2"}));
    EXPECT_EQ(printingWindow(), nullptr) << "the window stays after the job";
    EXPECT_TRUE(boxes.Boxes().empty()) << "a cancel is no failure to tell";
    if (older) {
      EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"graph.pdf"});
      EXPECT_EQ(vt_test::ReadFileBytes(pdf), "an older PDF");
    } else {
      EXPECT_TRUE(NamesIn(dir.path()).empty());
    }
  }
  vt::CurrentPrinterSetup() = before;
}

// A print to a PDF file, in a child under the failure preload: a direct job of three pages to
// the file args[0]. Its result: the outcome, plus 10 when the user was told the system's reason
// for a full disk, plus 20 when told of a refused file.
VT_FAULT_ROAD(PdfFilePrint) {
  const std::string pdf = road.args()[0];
  ::setenv("VANTREL_ROOT", road.args()[1].c_str(), 1);
  vt::CurrentPrinterSetup().outputFile = pdf;
  vt::CurrentPrinterSetup().printerName.clear();
  vt::MessageBoxCapture boxes;
  RecordingClient client;
  client.direct = true;
  vt::PrintInfo info;
  const vt::PrintOutcome outcome = road.Run([&] { return vt::RunPrintJob(client, info); });
  int told = 0;
  for (const vt::MessageBoxCapture::Shown& box : boxes.Boxes()) {
    if (box.request.text.find(pdf) == std::string::npos) continue;
    if (box.request.text.find(std::strerror(ENOSPC)) != std::string::npos) told += 10;
    if (box.request.text.find(std::strerror(EACCES)) != std::string::npos) told += 20;
  }
  return int(outcome) + told;
}

// A disk that fills while a PDF is written: a write the preload fails with ENOSPC fails the job,
// the user is told why, nothing cut is published, and an older file of the name stays byte for
// byte; a read-only older file is refused, said so, and kept. Without a failure the PDF is whole.
TEST(PrintJobTest, AFailedWriteFailsThePrintAndKeepsTheOlderFile) {
  VT_REQUIRE_FAULTS();
  vt_test::TempFolder dir;
  const std::string older = "an older PDF of this name";
  const int printed = int(vt::PrintOutcome::Printed), failed = int(vt::PrintOutcome::Failed);
  struct Case {
    const char* name;
    bool olderFile, readOnly;
    const char* file = "graph.pdf";
  } cases[] = {{"over an older file", true, false},
               {"no older file", false, false},
               {"read-only older file", true, true},
               // The message names the file as it is named, placeholders and all.
               {"a name like a message's placeholder", false, false, "out%2.pdf"}};
  int64_t writes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir / c.name;
    const std::string root = dir / (std::string(c.name) + " root");
    ASSERT_TRUE(vt::CreateFolders(folder));
    ASSERT_TRUE(vt::CreateFolders(root));
    const std::string pdf = folder + "/" + c.file;
    const auto prepare = [&] {
      vt::DeleteFile(pdf);
      if (!c.olderFile) return;
      ASSERT_TRUE(vt::WriteFileAtomic(pdf, older));
      if (c.readOnly) {
        ASSERT_TRUE(vt::SetReadOnly(pdf, true));
      }
    };
    const auto expectOlderKept = [&] {
      if (c.olderFile) {
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{c.file}) << "a file was left beside it";
        EXPECT_EQ(vt_test::ReadFileBytes(pdf), older);
      } else {
        EXPECT_TRUE(NamesIn(folder).empty()) << "a cut PDF was left";
      }
    };
    // Clean: the PDF is written whole, counting the writes; the read-only file is refused.
    prepare();
    const vt_test::FaultRun clean = vt_test::RunFaultRoad("PdfFilePrint", {pdf, root}, std::nullopt);
    if (c.readOnly) {
      EXPECT_EQ(clean.exitCode, failed + 20);
      expectOlderKept();
    } else {
      EXPECT_EQ(clean.exitCode, printed);
      EXPECT_EQ(vt::PdfPageCount(pdf), 3);
      writes = clean.counts.count("posix/io/rw/write") ? clean.counts.at("posix/io/rw/write") : 0;
    }
    ASSERT_GE(writes, 2) << "the PDF's writes were not counted";
    // The disk fills at the PDF's first write, in the middle, and at the last. The first write of
    // the road is the temporary's owner record (machine and boot), made before the PDF's
    // temporary: a disk full then is a print that does not start.
    for (const int64_t nth : {int64_t(2), writes / 2, writes}) {
      SCOPED_TRACE("write " + std::to_string(nth) + " of " + std::to_string(writes));
      prepare();
      const vt_test::FaultRun run = vt_test::RunFaultRoad(
          "PdfFilePrint", {pdf, root},
          vt_test::FaultPlan::Parse("posix/io/rw/write@" + std::to_string(nth) + ":ENOSPC"));
      EXPECT_EQ(run.fired, 1);
      EXPECT_EQ(run.exitCode, failed + 10);
      expectOlderKept();
    }
    if (c.readOnly) vt::SetReadOnly(pdf, false);
  }
}

TEST(PrintJobTest, PrintSetupKeepsThePaperForLaterJobs) {
  const vt::PrinterSetup before = vt::CurrentPrinterSetup();
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  vt::PrinterSetup landscape = before;
  landscape.landscape = true;
  dialogs.QueuePageSetupCancel();
  dialogs.QueuePageSetup(landscape);
  EXPECT_FALSE(vt::RunPrintSetup(0));
  EXPECT_FALSE(vt::CurrentPrinterSetup().landscape);
  EXPECT_TRUE(vt::RunPrintSetup(0));
  RecordingClient client;
  client.direct = true;
  vt::PrintInfo info;
  EXPECT_EQ(vt::RunPrintJob(client, info), vt::PrintOutcome::Printed);
  EXPECT_NEAR(client.width, 6780, 5);  // 297 mm less the margins, across
  vt::CurrentPrinterSetup() = before;
}

TEST(PrintJobTest, ThePreviewDrawsOnlyThePageItShows) {
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  RecordingClient client;
  client.pages = 5000000;
  {
    vt::PrintPreview preview(client, 300);
    ASSERT_TRUE(preview.Begin());
    EXPECT_TRUE(dialogs.PrintRequests().empty());
    EXPECT_EQ(preview.FirstPage(), 1);
    EXPECT_EQ(preview.LastPage(), 5000000);
    EXPECT_TRUE(client.printed.empty());
    preview.ShowPage(70000);
    preview.ShowPage(9000000);  // kept within the pages
    EXPECT_EQ(client.printed, (std::vector<int>{70000, 5000000}));
    EXPECT_EQ(preview.Page().PictureWidth(), 300);
    EXPECT_EQ(client.ended, 0);
  }
  EXPECT_EQ(client.ended, 1);
  EXPECT_TRUE(target.Files().empty());
}

// A dotted line of the printed page is a fine even line on paper: the preview's picture of the
// page draws it unbroken too, where the picture's own pixels would show coarse dots.
TEST(PrintJobTest, ThePreviewDrawsADottedGridLineAsThePageShowsIt) {
  const vt::PageMetrics a4{4960, 7016, 210, 297, 600};
  vt::PageImageDc dc(a4, 720);
  const struct {
    vt::PenStyle style;
    int y;
  } kLines[] = {{vt::PenStyle::Dot, 1000}, {vt::PenStyle::Solid, 2000}};
  for (const auto& line : kLines) {
    dc.SelectPen(vt::Pen{line.style, 1, 0x000000});
    dc.MoveTo(100, line.y);
    dc.LineTo(4800, line.y);
  }
  const QImage& picture = dc.Picture();
  const auto inked = [&](int pageY) {
    const int row = int(pageY * 720.0 / 4960);
    int n = 0;
    for (int x = 30; x < 680; ++x) {
      bool ink = false;
      for (int y = row - 1; y <= row + 1; ++y) ink = ink || picture.pixel(x, y) != qRgb(255, 255, 255);
      n += ink;
    }
    return n;
  };
  EXPECT_EQ(inked(2000), 650);
  EXPECT_EQ(inked(1000), inked(2000)) << "the dotted line is as whole as the solid one";
}

// A view that leaves a page with a clip, colours, font and position of its own selected: the
// next page of the job, printed or previewed, finds what a new context has.
TEST(PrintJobTest, EveryPageStartsFromACleanState) {
  struct State {
    std::optional<vt::Rect> clip;
    vt::ColorRef text;
    vt::BkMode mode;
    uint32_t align;
    vt::Point position;
    const vt::Font* font;
    bool operator==(const State&) const = default;
  };
  const auto stateOf = [](const vt::DeviceContext& dc) {
    return State{dc.ClipRect(),  dc.TextColor(),       dc.GetBkMode(),
                 dc.TextAlign(), dc.CurrentPosition(), &dc.CurrentFont()};
  };
  struct MessyClient : RecordingClient {
    std::function<State(const vt::DeviceContext&)> read;
    std::vector<State> found;
    std::unique_ptr<vt::Font> font = vt::Font::Create(vt::MakeLogFont("Arial", 40));
    void OnPrint(vt::DeviceContext* dc, vt::PrintInfo& info) override {
      found.push_back(read(*dc));
      const vt::Rect corner{0, 0, 10, 10};
      dc->SelectClipRect(&corner);
      dc->SetTextColor(0x0000FF);
      dc->SetBkMode(vt::BkMode::Transparent);
      dc->SetTextAlign(vt::kTaRight);
      dc->MoveTo(50, 50);
      dc->SelectFont(font.get());
      RecordingClient::OnPrint(dc, info);
    }
  };
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  for (const bool preview : {false, true}) {
    SCOPED_TRACE(preview ? "preview" : "printed");
    MessyClient client;
    client.read = stateOf;
    if (preview) {
      vt::PrintPreview job(client, 300);
      ASSERT_TRUE(job.Begin());
      for (int page : {1, 2, 3}) job.ShowPage(page);
    } else {
      client.direct = true;
      vt::PrintInfo info;
      ASSERT_EQ(vt::RunPrintJob(client, info), vt::PrintOutcome::Printed);
    }
    ASSERT_EQ(client.found.size(), 3u);
    for (size_t i = 1; i < 3; ++i) EXPECT_TRUE(client.found[i] == client.found[0]) << "page " << i + 1;
    EXPECT_FALSE(client.found[0].clip.has_value());
  }
}

}  // namespace

// What a screen reader hears as a print ends: the pages counted, a file by its name alone, a
// printer by its name, nothing of a place the job did not tell.
TEST(PrintJobTest, PrintedTextCountsThePagesAndNamesWhereTheyWent) {
  const struct {
    int pages;
    const char* target;
    const char* text;
  } cases[] = {
      {1, "/home/user/Graph 1.pdf", "Printing finished: 1 page printed on Graph 1.pdf"},
      {3, "Office laser", "Printing finished: 3 pages printed on Office laser"},
      {2, "", "Printing finished: 2 pages printed"},
  };
  for (const auto& c : cases) EXPECT_EQ(vt::PrintedText(c.pages, c.target), c.text);
}
