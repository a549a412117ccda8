// Printing a graph window: the graph's pages with their header in a PDF (page count, "1/n", the
// graph name; the file and a picture of its first page are left in artefacts/app), the pen widths
// on a 600 dpi page, the print colour reaching the Y axes and the sheet's cells, the sheet's own
// page counting beyond 65,500 pages, the list's pages, direct printing without any printer, and
// the preview's page against the printed one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>

#include "document/LongWait.h"
#include "document/testing/DocumentFixture.h"
#include "document/testing/DocumentItems.h"
#undef slots
#include <QApplication>
#include <QMdiArea>

#include "document/ui/CDlgCalculate.h"
#include "document/ui/CDlgCursorControl.h"
#include "document/ui/CGVantrelPrintHeader.h"
#include "document/ui/CGVantrelPrintRoot.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/CVantrelViewBase.h"
#include "document/ui/testing/CancellingWaitWindow.h"
#include "document/ui/testing/SkinnedRootMaster.h"
#include "platform/gui/PrintPreview.h"
#include "platform/gui/RecordingDc.h"
#include "platform/gui/qt/ChildFrame.h"
#include "platform/gui/qt/Raster.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "platform/gui/testing/PdfPrintTarget.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"
#include "store/StoredFileCheck.h"
#include "testing/TempFolder.h"
#include "trend/CGAxis.h"
#include "trend/CGGraphData.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgLegendList.h"
#include "trend/CGNgLegendManager.h"
#include "trend/CGNgSData.h"
#include "trend/CGNgSDigital.h"
#include "trend/CGNgSTimeLine.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGNgYAxisManager.h"
#include "trend/CGXAxis.h"
#include "trend/CGYAxis.h"
#include "trend/testing/FakeNgRows.h"
#include "trend/testing/NgSheetArt.h"

namespace document_test {
namespace {

enum : int { kPrint = 57607, kPrintDirect = 57608 };
constexpr vt::ColorRef kRed = 0x000000FF, kGreen = 0x0000A000;

// The pixels of colour inside r, looking at every column from r.left to right.
int CountPixels(const vt::Bitmap& pixels, const vt::Rect& r, int right, vt::ColorRef colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < std::min(right, r.right); ++x)
      if ((pixels.GetPixel(x, y) & 0xFFFFFF) == colour) ++n;
  return n;
}

class PrintingTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    dialog_test::EnsureSkinnedRootMaster();
    area.resize(1000, 700);
    graph.SetFrameMaker(&maker);
    list.SetFrameMaker(&maker);
    sheet.SetFrameMaker(&maker);
  }
  void TearDown() override {
    CloseAllFrames();
    DocumentTest::TearDown();
  }

  // Every graph window closes without asking to save.
  void CloseAllFrames() {
    for (vt::ChildFrame* f : vt::ChildFrame::FramesFrontToBack(&area)) {
      if (auto* d = dynamic_cast<CVantrelDoc*>(f->GetView()->GetDocument())) d->SetModifiedFlag(false);
      f->close();
    }
    QApplication::processEvents();
  }

  // A graph window over one recording of `seconds` one-second samples in group 0.
  CVantrelGraphView* OpenGraph(int seconds) {
    // Two channels in colours of their own, each on a scale that holds its values.
    recgen::NewerFile model = RecordingFile(1, 1, seconds, kBaseMs, 1000);
    model.channels[0].colour = kRed;
    model.channels[1].colour = kGreen;
    model.channels[1].decimals = 5;
    model.channels[1].spanLow = -100000000;
    model.channels[1].spanHigh = 0;
    Store(model, "A.DAE");
    vt::SVantrelGroupEntry e;
    e.keys = {{RecordingGuid(1).ToText(), 1, -1}, {RecordingGuid(1).ToText(), 2, -1}};
    return OpenGroup(e, "Graph 1");
  }

  // A new graph window of 900 x 600 with e as group 0, named graphName when one is given,
  // unmodified.
  CVantrelGraphView* OpenGroup(const vt::SVantrelGroupEntry& e, const char* graphName = nullptr) {
    auto* doc = static_cast<CVantrelDoc*>(graph.OpenNewDocument());
    if (!doc) return nullptr;
    if (!doc->GetGadgetDocument()->AddGroups({e}, std::nullopt, std::nullopt)) return nullptr;
    if (graphName) doc->GetGadgetDocument()->m_graphName = graphName;
    doc->SetModifiedFlag(false);
    auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
    dynamic_cast<vt::ChildFrame*>(view->GetFrame())->resize(900, 600);
    QApplication::processEvents();
    return view;
  }

  // Ten red channels whose ramps run off their scales within minutes, over two hours and a minute,
  // in group 0 printed at an hour a page: three pages.
  CVantrelGraphView* OpenOffScaleGraph() {
    const int channels = 10, seconds = 2 * 3600 + 60;
    recgen::NewerFile model = RecordingFile(300, 1, seconds, kBaseMs, 1000);
    while (int(model.channels.size()) < channels) {
      recgen::NewerChannel c = model.channels[model.channels.size() % 2];
      c.number = uint16_t(model.channels.size() + 1);
      model.channels.push_back(c);
    }
    for (recgen::NewerChannel& c : model.channels) c.colour = kRed;
    recgen::FillNewerRecords(model, seconds);
    Store(model, "OVER.DAE");
    vt::SVantrelGroupEntry e;
    for (int i = 1; i <= channels; ++i) e.keys.push_back({RecordingGuid(300).ToText(), i, -1});
    return PrintedHourly(OpenGroup(e, "Graph 1"));
  }

  // OpenGraph over two hours and a minute, group 0 printed at one hour a page: three pages.
  CVantrelGraphView* OpenHourlyGraph() { return PrintedHourly(OpenGraph(2 * 3600 + 60)); }

  // The view (null passes) with group 0 printed at one hour a page.
  static CVantrelGraphView* PrintedHourly(CVantrelGraphView* view) {
    if (!view) return nullptr;
    vt::SPrintSettings settings = Gadgets(view)->GetPrintSettings();
    settings.pageSpan = 1;
    settings.printedGroups[0] = 1;
    Gadgets(view)->SetPrintSettings(settings);
    return view;
  }

  // A graph window over one recording of `channels` channels (ten minutes of one-second
  // samples), all of them in group 0.
  CVantrelGraphView* OpenGraphOf(int channels) {
    const uint32_t recording = uint32_t(100 + channels);
    recgen::NewerFile model = RecordingFile(recording, 1, 600, kBaseMs, 1000);
    while (int(model.channels.size()) < channels) {
      recgen::NewerChannel c = model.channels[model.channels.size() % 2];
      c.number = uint16_t(model.channels.size() + 1);
      model.channels.push_back(c);
    }
    model.channels.resize(size_t(channels));
    recgen::FillNewerRecords(model, 600);
    Store(model, "M" + std::to_string(channels) + ".DAE");
    vt::SVantrelGroupEntry e;
    for (int i = 1; i <= channels; ++i) e.keys.push_back({RecordingGuid(recording).ToText(), i, -1});
    return OpenGroup(e);
  }

  // The document prints its group 0 (the print groups brought up to date first).
  static void PrintFirstGroup(CGVantrelDoc* doc) {
    doc->UpdatePrintGroups();
    vt::SPrintSettings settings = doc->GetPrintSettings();
    settings.printedGroups[0] = 1;
    doc->SetPrintSettings(settings);
  }

  static CGVantrelDoc* Gadgets(vt::View* view) {
    return static_cast<CVantrelDoc*>(view->GetDocument())->GetGadgetDocument();
  }

  QMdiArea area;
  vt::MdiFrameMaker maker{&area};
  vt::DocTemplate graph{"Graph", [] { return std::make_unique<CVantrelDoc>(); },
                        [] { return std::make_unique<CVantrelGraphView>(); }};
  vt::DocTemplate list{"Graph", nullptr, [] { return std::make_unique<CVantrelListView>(); }};
  vt::DocTemplate sheet{"Graph", nullptr, [] { return std::make_unique<CVantrelSheetView>(); }};
};

// Where the printed pictures go for a look by eye.
std::filesystem::path PrintArtefacts() {
  const std::filesystem::path out = std::filesystem::path(VT_BINARY_ROOT) / "artefacts" / "print";
  std::filesystem::create_directories(out);
  return out;
}

// The dark pixels of a picture inside r.
int Ink(const QImage& image, const QRect& r, int below = 160) {
  int n = 0;
  const QRect in = r.intersected(image.rect());
  for (int y = in.top(); y <= in.bottom(); ++y)
    for (int x = in.left(); x <= in.right(); ++x) n += qGray(image.pixel(x, y)) < below;
  return n;
}

// A rectangle of the printer's device pixels (600 dpi, the printable part 5 mm in from the
// paper's edges) on a picture of the paper at dpi, or of the printable part alone (the preview).
QRect OnPaper(const vt::Rect& r, int dpi, bool paper = true) {
  const double f = dpi / 600.0, margin = paper ? 5.0 / 25.4 * dpi : 0.0;
  return QRect(QPoint(int(margin + r.left * f), int(margin + r.top * f)),
               QPoint(int(margin + r.right * f), int(margin + r.bottom * f)));
}

// The words of a printed page that lie whole inside box.
std::vector<std::string> WordsInside(const std::vector<vt::PdfWord>& words, const vt::Rect& box) {
  std::vector<std::string> out;
  for (const vt::PdfWord& w : words)
    if (w.box.left >= box.left && w.box.right <= box.right && w.box.top >= box.top &&
        w.box.bottom <= box.bottom)
      out.push_back(w.text);
  return out;
}

bool Has(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Every page of a printed file carries the header whole: its words inside the header's box
// (the page number "p/n", the labels of its rows) and ink there as much as on the first page.
void ExpectTheHeaderOnEveryPage(const std::string& pdf, int pages, const vt::Rect& header,
                                const std::filesystem::path& pictures) {
  ASSERT_EQ(vt::PdfPageCount(pdf), pages);
  int firstInk = 0;
  for (int p = 1; p <= pages; ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    const std::vector<std::string> words = WordsInside(vt::PdfWords(pdf, p), header);
    for (const std::string& w : {std::to_string(p) + "/" + std::to_string(pages), std::string("Graph"),
                                 std::string("name"), std::string("Range"), std::string("Comment")})
      EXPECT_TRUE(Has(words, w)) << w;
    const std::string png = pictures.string() + "-" + std::to_string(p) + ".png";
    ASSERT_TRUE(vt::PdfPageToPng(pdf, p, png, 100));
    const int ink = Ink(QImage(QString::fromStdString(png)), OnPaper(header, 100));
    if (p == 1) firstInk = ink;
    EXPECT_GT(ink, 100);
    EXPECT_GE(ink, firstInk * 8 / 10) << "first page " << firstInk;
  }
}

// The pages of the view's print (all pages) to a PDF in dir: the file, or empty.
std::string PrintAllPages(CVantrelGraphView* view, const vt_test::TempFolder& dir) {
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  dialogs.QueuePrint(vt::PrintRange::All);
  vt::MessageBoxCapture boxes(vt::kIdOk);
  if (!view->OnCommand(kPrint) || target.Files().size() != 1) return {};
  return target.Files()[0];
}

// Every path point of every page lies on the paper.
void ExpectNothingOffThePaper(const std::string& pdf, size_t pageCount) {
  const std::vector<vt::PdfPagePaths> pages = vt::PdfPathPoints(pdf);
  ASSERT_EQ(pages.size(), pageCount);
  for (size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    EXPECT_GT(pages[p].points.size(), 500u) << "the page's paths were not read";
    EXPECT_EQ(vt::PdfPointsOffPage(pages[p]), 0) << "of " << pages[p].points.size() << " path points";
  }
}

// A printed page holds what it shows and nothing else: traces whose values run off their scales
// (the recording's ramps leave them within minutes) are drawn at coordinates far below the plot,
// which a page used to record segment by segment, each under a clip of its own. Every path point
// of every page of a three-page print lies on the paper, and the traces still reach it.
TEST_F(PrintingTest, APrintedPageDrawsNothingOffThePaper) {
  CVantrelGraphView* view = OpenOffScaleGraph();
  ASSERT_NE(view, nullptr);
  vt_test::TempFolder dir;
  const std::string pdf = PrintAllPages(view, dir);
  ASSERT_FALSE(pdf.empty());
  ExpectNothingOffThePaper(pdf, 3);
  // The first page's traces (red ramps) are on the paper.
  const std::string png = (PrintArtefacts() / "off-scale-traces.png").string();
  ASSERT_TRUE(vt::PdfFirstPageToPng(pdf, png, 60));
  const QImage image(QString::fromStdString(png));
  int red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      red += qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
    }
  EXPECT_GT(red, 20);
}

// The cursors' markers are drawn where the cursor meets each trace: on a page whose values are off
// their scales, that is far above or below the plot. They are cut to the page as the traces are,
// so no page holds a marker's curve off the paper.
TEST_F(PrintingTest, CursorMarkersOfValuesOffTheirScalesStayOnThePaper) {
  CVantrelGraphView* view = OpenOffScaleGraph();
  ASSERT_NE(view, nullptr);
  CGVantrelDoc* doc = Gadgets(view);
  // Both cursors on the last page, where every ramp is off its scale.
  doc->SetCursors(MsTime(kBaseMs + (2 * 3600 + 10) * 1000LL), MsTime(kBaseMs + (2 * 3600 + 40) * 1000LL));
  ASSERT_TRUE(doc->HasCursor());
  vt_test::TempFolder dir;
  const std::string pdf = PrintAllPages(view, dir);
  ASSERT_FALSE(pdf.empty());
  ExpectNothingOffThePaper(pdf, 3);
}

TEST_F(PrintingTest, AGraphPrintsItsPagesWithTheHeader) {
  CVantrelGraphView* view = OpenHourlyGraph();
  ASSERT_NE(view, nullptr);

  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  dialogs.QueuePrint(vt::PrintRange::All);
  // The print root's own count, taken when the job begins.
  int counted = -1;
  struct Spy : vt::PrintClient {
    CVantrelGraphView* view;
    int* counted;
    bool OnPreparePrinting(vt::PrintInfo& i) override { return view->OnPreparePrinting(i); }
    void OnBeginPrinting(vt::DeviceContext* dc, vt::PrintInfo& i) override {
      view->OnBeginPrinting(dc, i);
      *counted = view->GetPrintRoot()->GetPageCount();
    }
    void OnPrint(vt::DeviceContext* dc, vt::PrintInfo& i) override { view->OnPrint(dc, i); }
    void OnEndPrinting(vt::DeviceContext* dc, vt::PrintInfo& i) override { view->OnEndPrinting(dc, i); }
  } spy;
  spy.view = view;
  spy.counted = &counted;
  vt::PrintInfo info;
  ASSERT_EQ(vt::RunPrintJob(spy, info), vt::PrintOutcome::Printed);
  EXPECT_EQ(view->GetPrintRoot(), nullptr);  // the job's root went with the job
  ASSERT_EQ(target.Files().size(), 1u);
  const std::string pdf = target.Files()[0];
  EXPECT_EQ(counted, 3);
  EXPECT_EQ(vt::PdfPageCount(pdf), counted);
  const std::string first = vt::PdfText(pdf, 1, 1), last = vt::PdfText(pdf, 3, 3);
  EXPECT_NE(first.find("1/3"), std::string::npos) << first;
  EXPECT_NE(first.find("Graph 1"), std::string::npos) << first;
  EXPECT_NE(first.find("Graph name"), std::string::npos) << first;
  EXPECT_NE(last.find("3/3"), std::string::npos) << last;
  // The Y scales reach the paper with their numbers.
  for (const char* number : {"1000", "-1000", "800", "-200"})
    EXPECT_NE(first.find(number), std::string::npos) << number << "\n" << first;

  // The printed file and its first page are kept for a look by eye.
  const std::filesystem::path out = std::filesystem::path(VT_BINARY_ROOT) / "artefacts" / "app";
  std::filesystem::create_directories(out);
  std::filesystem::copy_file(pdf, out / "graph-print.pdf", std::filesystem::copy_options::overwrite_existing);
  EXPECT_TRUE(vt::PdfFirstPageToPng(pdf, (out / "graph-print.png").string(), 60));

  // The view's own command goes the same road.
  dialogs.QueuePrint(vt::PrintRange::Pages, 2, 2);
  ASSERT_TRUE(view->OnCommand(kPrint));
  ASSERT_EQ(target.Files().size(), 2u);
  EXPECT_EQ(vt::PdfPageCount(target.Files()[1]), 1);
  EXPECT_NE(vt::PdfText(target.Files()[1]).find("2/3"), std::string::npos);
}

// A graph job of three pages: every page starts from a clean state, so pages 2 and 3 show the
// header, the time labels, the date and division boxes and the whole frame as page 1 does; the
// preview's pages alike. The list's pages too.
TEST_F(PrintingTest, EveryPrintedPageIsWholeLikeTheFirst) {
  CVantrelGraphView* view = OpenHourlyGraph();
  ASSERT_NE(view, nullptr);
  CGVantrelDoc* doc = Gadgets(view);
  struct Page {
    vt::Rect plot, axis;
  };
  struct Spy : vt::PrintClient {
    vt::CVantrelViewBase* view;
    CGVantrelDoc* doc;
    vt::Rect header;
    std::vector<Page> pages;
    bool OnPreparePrinting(vt::PrintInfo& i) override { return view->OnPreparePrinting(i); }
    void OnBeginPrinting(vt::DeviceContext* dc, vt::PrintInfo& i) override {
      view->OnBeginPrinting(dc, i);
      vt::CGVantrelPrintRoot* root = view->GetPrintRoot();
      header = vt::Rect{0, 0, root->PrintRect().Width(),
                        CGVantrelPrintHeader::HeaderHeight(doc, root->m_headerRowHeight)};
    }
    void OnPrint(vt::DeviceContext* dc, vt::PrintInfo& i) override {
      view->OnPrint(dc, i);
      auto* root = dynamic_cast<CGVantrelGraphPrintRoot*>(view->GetPrintRoot());
      if (!root || !root->GetPanel()) return;
      Page page;
      root->GetPanel()->m_graph->m_screen->GetAbsolutePrintRect(&page.plot);
      root->GetPanel()->m_graph->m_timeAxis->GetAbsolutePrintRect(&page.axis);
      pages.push_back(page);
    }
    void OnEndPrinting(vt::DeviceContext* dc, vt::PrintInfo& i) override { view->OnEndPrinting(dc, i); }
  } spy;
  spy.view = view;
  spy.doc = doc;
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  dialogs.QueuePrint(vt::PrintRange::All);
  vt::PrintInfo info;
  ASSERT_EQ(vt::RunPrintJob(spy, info), vt::PrintOutcome::Printed);
  ASSERT_EQ(target.Files().size(), 1u);
  const std::string pdf = target.Files()[0];
  ASSERT_EQ(spy.pages.size(), 3u);
  ASSERT_GT(spy.header.Height(), 0);
  ExpectTheHeaderOnEveryPage(pdf, 3, spy.header, PrintArtefacts() / "graph-page");

  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE("page " + std::to_string(p));
    const Page& page = spy.pages[size_t(p - 1)];
    // Under the plot: at least two time labels, the date box, the division box and the title.
    const vt::Rect under{page.plot.left - 200, page.axis.top, page.plot.right + 400, page.axis.bottom + 400};
    const std::vector<std::string> words = WordsInside(vt::PdfWords(pdf, p), under);
    int labels = 0;
    bool date = false;
    for (const std::string& w : words) {
      if (w.size() == 8 && w[2] == ':' && w[5] == ':') ++labels;
      if (w.size() == 10 && w[4] == '/' && w[7] == '/') date = true;
    }
    EXPECT_GE(labels, 2);
    EXPECT_TRUE(date);
    EXPECT_TRUE(Has(words, "Time"));
    EXPECT_TRUE(Has(words, "[h:m:s]"));
    EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const std::string& w) {
      return w.size() > 7 && w.ends_with("min/div");
    })) << ::testing::PrintToString(words);
    // The frame's right side runs the plot's height.
    const QImage picture(
        QString::fromStdString((PrintArtefacts() / ("graph-page-" + std::to_string(p) + ".png")).string()));
    const QRect right =
        OnPaper(vt::Rect{page.plot.right - 20, page.plot.top, page.plot.right + 20, page.plot.bottom}, 100);
    EXPECT_GE(Ink(picture, right, 250), right.height() * 8 / 10);
  }

  // The preview draws page 2 after page 1 as the job does.
  {
    vt::PrintPreview preview(*view, 827);  // 100 dots per inch on A4's printable part
    ASSERT_TRUE(preview.Begin());
    const QRect header = OnPaper(spy.header, 100, false);
    preview.ShowPage(1);
    const int first = Ink(preview.Page().Picture(), header);
    preview.ShowPage(2);
    const QImage second = preview.Page().Picture();
    second.save(QString::fromStdString((PrintArtefacts() / "graph-preview-2.png").string()));
    EXPECT_GT(first, 100);
    EXPECT_GE(Ink(second, header), first * 8 / 10);
  }

  // The alarm list over more alarms than a page holds.
  for (int i = 0; i < 150; ++i)
    document_test::AddAlarm(doc, {kBaseMs / 1000 + i, 1, 1, 1, 1, "CH" + std::to_string(i), "", ""});
  auto* listView = static_cast<CVantrelListView*>(list.CreateFrame(view->GetDocument()));
  ASSERT_NE(listView, nullptr);
  spy.view = listView;
  spy.pages.clear();
  dialogs.QueuePrint(vt::PrintRange::All);
  ASSERT_EQ(vt::RunPrintJob(spy, info), vt::PrintOutcome::Printed);
  ASSERT_EQ(target.Files().size(), 2u);
  const int pages = vt::PdfPageCount(target.Files()[1]);
  ASSERT_GE(pages, 2);
  ExpectTheHeaderOnEveryPage(target.Files()[1], pages, spy.header, PrintArtefacts() / "list-page");
}

// The question before a long print (10016) is decided from the ranges that print: under "All"
// the whole data prints whatever the cursors, under the cursor range A..B when a cursor is set.
// 80,000 samples of 0.1 s (8,000 s, three pages of an hour) are long; 5,400 s are too.
TEST_F(PrintingTest, TheLongPrintQuestionMeasuresTheRangeThatPrints) {
  recgen::NewerFile model = RecordingFile(1, 1, 80000, kBaseMs, 100);
  Store(model, "L.DAE");
  vt::SVantrelGroupEntry e;
  e.keys = {{RecordingGuid(1).ToText(), 1, -1}};
  CVantrelGraphView* view = OpenGroup(e);
  ASSERT_NE(view, nullptr);
  CGVantrelDoc* doc = Gadgets(view);
  const struct {
    const char* what;
    int range;       // 0 all data, 1 cursor range
    int a, b;        // cursor seconds from the start, -1 for no cursor
    bool asked;      // 10016
    int pages;       // at one hour a page
    double printed;  // seconds of the printed range
  } cases[] = {
      {"no cursor, all", 0, -1, -1, true, 3, 7999.9},
      {"no cursor, cursor range", 1, -1, -1, true, 3, 7999.9},
      {"A = B, all", 0, 600, 600, true, 3, 7999.9},
      {"A = B, cursor range", 1, 600, 600, false, 1, 0.2},  // widened by a sample each side
      {"short A..B, all", 0, 600, 700, true, 3, 7999.9},
      {"short A..B, cursor range", 1, 600, 700, false, 1, 100},
      {"long A..B, all", 0, 100, 5500, true, 3, 7999.9},
      {"long A..B, cursor range", 1, 100, 5500, true, 2, 5400},
  };
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    doc->EraseCursors();
    if (c.a >= 0) doc->SetCursors(MsTime(kBaseMs + c.a * 1000LL), MsTime(kBaseMs + c.b * 1000LL));
    vt::SPrintSettings settings = doc->GetPrintSettings();
    settings.range = int16_t(c.range);
    settings.pageSpan = 1;
    doc->SetPrintSettings(settings);
    vt::MessageBoxCapture boxes(vt::kIdCancel);
    if (!c.asked) dialogs.QueuePrint(vt::PrintRange::All);
    vt::PrintInfo info;
    // Cancel to the question ends the job before it starts; without the question it goes on.
    EXPECT_EQ(view->OnPreparePrinting(info), !c.asked);
    const auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_NE(shown[0].request.text.find("may require some time"), std::string::npos);
    }
    // The pages are cut from the range that was measured.
    CGVantrelGroupData* g = doc->GetPrintedGroup(0);
    ASSERT_NE(g, nullptr);
    EXPECT_NEAR(double(g->GetPrintSpan()) * 0.001, c.printed, 0.0005);
    EXPECT_EQ(doc->CountPrintPages(), c.pages);
  }
}

TEST_F(PrintingTest, PenWidthsAndPrintColourFollowThePrinter) {
  CVantrelGraphView* view = OpenGraph(600);
  ASSERT_NE(view, nullptr);
  CGVantrelDoc* doc = Gadgets(view);
  doc->UpdatePrintGroups();
  // A4 at 600 dots per inch, 210 mm wide: 23.6 pixels a millimetre.
  vt::RecordingDc paper(4960, 7016, 600);
  ASSERT_EQ(paper.GetDeviceCaps(vt::DeviceCap::HorzSize), 210);
  struct Case {
    int16_t thickness, colour;
    int trace, inColour;
  };
  for (const Case c : {Case{0, 0, 2, 1}, Case{2, 1, 8, 0}, Case{4, 0, 24, 1}}) {
    vt::SPrintSettings s = doc->GetPrintSettings();
    s.thickness = c.thickness;
    s.colour = c.colour;
    s.printedGroups[0] = 1;
    doc->SetPrintSettings(s);
    CGVantrelGraphPrintRoot root(doc);
    vt::PrintInfo info;
    root.BeginPrinting(&paper, &info);
    EXPECT_EQ(GetPrintScale(), 5);
    EXPECT_EQ(root.m_traceWidth, c.trace) << c.thickness;
    EXPECT_EQ(root.m_thinWidth, 2);
    EXPECT_EQ(g_printInColour, c.inColour);
    EXPECT_EQ(info.maxPage, root.GetPageCount());
    paper.Clear();
    info.currentPage = 1;
    root.Print(&paper, &info);
    // Every trace of the printed panel carries the trace pen; nothing is drawn thinner than a
    // pixel.
    ASSERT_NE(root.GetPanel(), nullptr);
    CGNgGraphScreen* screen = root.GetPanel()->m_graph->m_screen;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(screen->GetTrace(i)->m_printPenWidth, c.trace) << c.thickness;
    for (const vt::DcRecord& r : paper.Records()) EXPECT_GE(r.penWidth, 1);
    // ... and the lines drawn in each trace's colour are that wide.
    for (const vt::ColorRef colour : {kRed, kGreen}) {
      int lines = 0;
      for (const vt::DcRecord& r : paper.RecordsOf(vt::DcOp::Polyline))
        if ((r.color & 0xFFFFFF) == colour) {
          ++lines;
          EXPECT_EQ(r.penWidth, c.trace) << c.thickness;
        }
      EXPECT_GT(lines, 0) << std::hex << colour;
    }
    root.EndPrinting(&paper, &info);
    EXPECT_EQ(root.GetHeader(), nullptr);
  }
}

TEST_F(PrintingTest, APrintedPageShowsTracesYScalesAndTimeLabelsApart) {
  CVantrelGraphView* view = OpenGraph(600);
  ASSERT_NE(view, nullptr);
  CGVantrelDoc* doc = Gadgets(view);
  PrintFirstGroup(doc);
  vt::RecordingDc paper(4960, 7016, 600);
  CGVantrelGraphPrintRoot root(doc);
  vt::PrintInfo info;
  root.BeginPrinting(&paper, &info);
  info.currentPage = 1;
  root.Print(&paper, &info);
  ASSERT_NE(root.GetPanel(), nullptr);
  CGNgGraph* graph = root.GetPanel()->m_graph;

  // Both traces reach the paper inside the plot area (ten minutes of an hour's page: its
  // first sixth).
  vt::Rect plot;
  graph->m_screen->GetAbsolutePrintRect(&plot);
  ASSERT_GT(plot.Width(), 1000);
  ASSERT_GT(plot.Height(), 1000);
  const int dataRight = plot.left + plot.Width() / 5;
  EXPECT_GT(CountPixels(paper.Pixels(), plot, dataRight, kRed), 500);
  EXPECT_GT(CountPixels(paper.Pixels(), plot, dataRight, kGreen), 500);

  // The Y scales: their numbers are drawn inside the strip, and ink reaches its pixels.
  vt::Rect strip;
  root.GetPanel()->GetYAxisManager()->GetAbsolutePrintRect(&strip);
  ASSERT_GT(strip.Width(), 100);
  std::vector<std::string> numbers;
  for (const vt::DcRecord& r : paper.RecordsOf(vt::DcOp::TextOut))
    if (strip.Contains(r.points[0]) && r.text.find("00") != std::string::npos) {
      numbers.push_back(r.text);
      EXPECT_TRUE(r.clip && r.clip->Contains(vt::Point{r.points[0].x - 1, r.points[0].y - 1})) << r.text;
    }
  EXPECT_GE(numbers.size(), 6u);
  // Printing in colour, each axis is in its channel's colour.
  EXPECT_GT(CountPixels(paper.Pixels(), strip, strip.right, kRed), 200);
  EXPECT_GT(CountPixels(paper.Pixels(), strip, strip.right, kGreen), 200);

  // The time labels stand apart: no two of their text boxes overlap.
  CGNgTAxis* axis = graph->m_timeAxis;
  vt::Rect axisRect;
  axis->GetAbsolutePrintRect(&axisRect);
  const vt::Font* previous = paper.SelectFont(axis->PrintLabelFont());
  std::vector<std::pair<int, int>> spans;
  for (const vt::DcRecord& r : paper.RecordsOf(vt::DcOp::TextOut))
    if (r.points[0].y == axisRect.bottom && r.textAlign == (vt::kTaCenter | vt::kTaTop)) {
      const int w = paper.GetTextExtent(r.text).cx;
      spans.emplace_back(r.points[0].x - w / 2, r.points[0].x + (w + 1) / 2);
    }
  paper.SelectFont(previous);
  ASSERT_GE(spans.size(), 3u);
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first) << i;
  root.EndPrinting(&paper, &info);
}

TEST_F(PrintingTest, OpenToolWindowsPrintAboveTheGraphAndHiddenOnesNot) {
  CVantrelGraphView* view = OpenHourlyGraph();
  ASSERT_NE(view, nullptr);
  CGVantrelDoc* doc = Gadgets(view);
  CDlgCursorControl cursor(0);
  CDlgCalculate statistics(0);
  ASSERT_NE(cursor.GetRoot(), nullptr);
  ASSERT_NE(statistics.GetRoot(), nullptr);
  vt::RecordingDc paper(4960, 7016, 600);
  struct Case {
    bool cursorShown, statisticsShown;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
    auto cursorTool = std::make_unique<DialogPrintTool>(&cursor, cursor.GetRoot());
    auto statisticsTool = std::make_unique<DialogPrintTool>(&statistics, statistics.GetRoot());
    SetGraphPrintTools(cursorTool.get(), statisticsTool.get());
    cursor.ShowWindow(c.cursorShown);
    statistics.ShowWindow(c.statisticsShown);
    CGVantrelGraphPrintRoot root(doc);
    vt::PrintInfo info;
    root.BeginPrinting(&paper, &info);
    // Both fit on an A4 page above the graph: no pages of their own.
    EXPECT_EQ(root.GetPageCount(), 3) << c.cursorShown << c.statisticsShown;
    EXPECT_TRUE(root.m_combined);
    paper.Clear();
    info.currentPage = 2;
    root.Print(&paper, &info);
    std::string text;
    for (const vt::DcRecord& r : paper.RecordsOf(vt::DcOp::TextOut)) text += r.text + "\n";
    EXPECT_EQ(text.find("Cursor A") != std::string::npos, c.cursorShown) << text;
    EXPECT_EQ(text.find("AVE") != std::string::npos, c.statisticsShown) << text;
    EXPECT_NE(text.find("2/3"), std::string::npos);
    // The graph moves down below the tools.
    vt::Rect panel;
    root.GetPanel()->GetAbsolutePrintRect(&panel);
    const int top = panel.top;
    EXPECT_EQ(top > 2000, c.cursorShown || c.statisticsShown) << top;
    root.EndPrinting(&paper, &info);
    cursor.ShowWindow(false);
    statistics.ShowWindow(false);
  }
  // The tools went with their holders: printing now leaves them out.
  CGVantrelGraphPrintRoot root(doc);
  vt::PrintInfo info;
  cursor.ShowWindow(true);
  root.BeginPrinting(&paper, &info);
  EXPECT_EQ(root.GetPageCount(), 3);
  root.EndPrinting(&paper, &info);
}

// The page's darkness in blocks of `block` pixels: what a reader sees of a page at a glance,
// insensitive to how each side smooths its glyphs and lines.
std::vector<double> BlockDarkness(const QImage& image, int block) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  std::vector<double> out;
  for (int by = 0; by + block <= grey.height(); by += block)
    for (int bx = 0; bx + block <= grey.width(); bx += block) {
      double sum = 0;
      for (int y = by; y < by + block; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = bx; x < bx + block; ++x) sum += 255 - row[x];
      }
      out.push_back(sum / (block * block * 255.0));
    }
  return out;
}

TEST_F(PrintingTest, ThePreviewShowsThePageThatPrints) {
  CVantrelGraphView* view = OpenHourlyGraph();
  ASSERT_NE(view, nullptr);
  // At 127 dots per inch the printable part (the paper less 5 mm all round) is 1000 pixels
  // wide and begins 25 pixels in from the paper's edge.
  constexpr int kDpi = 127, kMargin = 25, kWidth = 1000;
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  QImage shown;
  {
    vt::PrintPreview preview(*view, kWidth);
    ASSERT_TRUE(preview.Begin());
    EXPECT_EQ(preview.LastPage(), 3);
    preview.ShowPage(1);
    shown = preview.Page().Picture();
  }
  // Then the same job printed.
  vt::ScriptedCommonDialogs dialogs;
  dialogs.QueuePrint(vt::PrintRange::All);
  vt::PrintInfo info;
  ASSERT_EQ(vt::RunPrintJob(*view, info), vt::PrintOutcome::Printed);
  ASSERT_EQ(target.Files().size(), 1u);
  const std::string png = dir.path() + "/printed.png";
  ASSERT_TRUE(vt::PdfFirstPageToPng(target.Files()[0], png, kDpi));
  const QImage printed =
      QImage(QString::fromStdString(png)).copy(kMargin, kMargin, shown.width(), shown.height());
  ASSERT_EQ(printed.size(), shown.size());
  const std::filesystem::path out = std::filesystem::path(VT_BINARY_ROOT) / "artefacts" / "app";
  std::filesystem::create_directories(out);
  shown.save(QString::fromStdString((out / "preview-page.png").string()));
  printed.save(QString::fromStdString((out / "preview-printed-page.png").string()));

  const std::vector<double> a = BlockDarkness(shown, 20), b = BlockDarkness(printed, 20);
  ASSERT_EQ(a.size(), b.size());
  int differing = 0;
  double worst = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    worst = std::max(worst, std::abs(a[i] - b[i]));
    if (std::abs(a[i] - b[i]) > 0.08) ++differing;
  }
  EXPECT_LE(differing, int(a.size() / 100)) << "of " << a.size() << " blocks; worst " << worst;
}

TEST_F(PrintingTest, ThePrintedPageScalesTheScreensLengthsOnce) {
  // One group on an A4 page at 600 dots per inch (print scale 5), upright or across, with room
  // for every length: the legend is its 250 screen pixels, the strip one column per Y axis with
  // the screen's gaps, and the plot what is left (a page without that room is the next test's).
  struct Case {
    int channels, columns, width, height, plotLow, plotHigh;  // plot width in screen pixels
  };
  for (const Case c : {Case{2, 2, 4724, 6779, 480, 600}, Case{4, 4, 6779, 4724, 760, 880}}) {
    SCOPED_TRACE(c.channels);
    CVantrelGraphView* view = OpenGraphOf(c.channels);
    ASSERT_NE(view, nullptr);
    CGVantrelDoc* doc = Gadgets(view);
    PrintFirstGroup(doc);
    {
      vt::RecordingDc paper(c.width, c.height, 600);  // the printable part of A4
      CGVantrelGraphPrintRoot root(doc);
      vt::PrintInfo info;
      root.BeginPrinting(&paper, &info);
      info.currentPage = 1;
      root.Print(&paper, &info);
      const int s = GetPrintScale();
      ASSERT_EQ(s, 5);
      CGNgWaveform* panel = root.GetPanel();
      ASSERT_NE(panel, nullptr);
      CGNgGraph* body = panel->m_graph;
      vt::Rect page, plot, legend, graph;
      panel->GetAbsolutePrintRect(&page);
      body->GetAbsolutePrintRect(&graph);
      body->m_screen->GetAbsolutePrintRect(&plot);
      body->m_legend->GetAbsolutePrintRect(&legend);
      EXPECT_EQ(page.Width(), c.width);
      EXPECT_EQ(legend.Width(), 250 * s);
      EXPECT_EQ(legend.right, page.right);

      // The Y axes: one column each, column 0 next to the graph with the screen's 5 + 5 pixels
      // between them.
      std::set<int> columns;
      int column0Right = -1;
      for (int i = 0; i < panel->GetYAxisCount(); ++i) {
        CGNgYAxis* axis = panel->GetYAxis(i);
        if (!axis || axis->m_column < 0) continue;
        columns.insert(axis->m_column);
        vt::Rect a;
        axis->GetAbsolutePrintRect(&a);
        if (axis->m_column == 0) column0Right = a.right;
      }
      EXPECT_EQ(int(columns.size()), c.columns);
      EXPECT_EQ(graph.left - column0Right, 10 * s);

      // The legend's tree stands in from the box by its screen inset, scaled.
      auto* tree = static_cast<CGPrimitive*>(body->m_legend->FindByClass(GCLASS(CGNgChLegendScreen)));
      ASSERT_NE(tree, nullptr);
      vt::Rect treeRect;
      tree->GetAbsolutePrintRect(&treeRect);
      EXPECT_EQ(treeRect.left - legend.left, 2 * s + 10 * s);

      EXPECT_GE(plot.Width(), c.plotLow * s);
      EXPECT_LE(plot.Width(), c.plotHigh * s);
      root.EndPrinting(&paper, &info);
    }
    CloseAllFrames();
  }
}

// Groups of 1, 4 and 10 channels printed on A4 upright and across: the plot keeps at least half
// the page's width. The legend narrows first, then whole Y-axis columns stay off the page, those
// next to the plot printing, and the page says how many axes it left out; no two texts of the
// page overlap.
TEST_F(PrintingTest, APageOfManyChannelsKeepsAReadablePlot) {
  const vt::PrinterSetup before = vt::CurrentPrinterSetup();
  struct Case {
    int channels;
    bool landscape;
    bool legendWhole;
    int omittedLow, omittedHigh;
  };
  const Case cases[] = {
      {1, false, true, 0, 0}, {1, true, true, 0, 0},    {4, false, false, 0, 0},
      {4, true, true, 0, 0},  {10, false, false, 2, 8}, {10, true, false, 0, 4},
  };
  struct Axis {
    vt::Rect rect;
    int column;
  };
  struct Spy : vt::PrintClient {
    CVantrelGraphView* view;
    vt::Rect panel, graph, plot, legend;
    std::vector<Axis> axes;
    int omitted = -1, scale = 0;
    bool OnPreparePrinting(vt::PrintInfo& i) override { return view->OnPreparePrinting(i); }
    void OnBeginPrinting(vt::DeviceContext* dc, vt::PrintInfo& i) override { view->OnBeginPrinting(dc, i); }
    void OnPrint(vt::DeviceContext* dc, vt::PrintInfo& i) override {
      view->OnPrint(dc, i);
      auto* root = dynamic_cast<CGVantrelGraphPrintRoot*>(view->GetPrintRoot());
      if (i.currentPage != 1 || !root || !root->GetPanel()) return;
      CGNgWaveform* p = root->GetPanel();
      p->GetAbsolutePrintRect(&panel);
      p->m_graph->GetAbsolutePrintRect(&graph);
      p->m_graph->m_screen->GetAbsolutePrintRect(&plot);
      p->m_graph->m_legend->GetAbsolutePrintRect(&legend);
      omitted = p->GetYAxisManager()->m_printOmitted;
      scale = GetPrintScale();
      axes.clear();
      for (int k = 0; k < p->GetYAxisCount(); ++k)
        if (CGNgYAxis* axis = p->GetYAxis(k);
            axis && (axis->GetStyle() & GSTYLE_VISIBLE) && axis->m_column >= 0) {
          Axis a;
          axis->GetAbsolutePrintRect(&a.rect);
          a.column = axis->m_column;
          axes.push_back(a);
        }
    }
    void OnEndPrinting(vt::DeviceContext* dc, vt::PrintInfo& i) override { view->OnEndPrinting(dc, i); }
  };
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  int opened = 0;
  CVantrelGraphView* view = nullptr;
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.channels) + (c.landscape ? "-across" : "-upright");
    SCOPED_TRACE(name);
    if (opened != c.channels) {
      CloseAllFrames();
      view = OpenGraphOf(c.channels);
      opened = c.channels;
      ASSERT_NE(view, nullptr);
      PrintFirstGroup(Gadgets(view));
    }
    vt::CurrentPrinterSetup().landscape = c.landscape;
    Spy spy;
    spy.view = view;
    dialogs.QueuePrint(vt::PrintRange::Pages, 1, 1);
    vt::PrintInfo info;
    ASSERT_EQ(vt::RunPrintJob(spy, info), vt::PrintOutcome::Printed);
    const std::string pdf = target.Files().back();
    ASSERT_GT(spy.scale, 0);

    // The plot keeps half the page; the strip, the plot and the legend stand side by side.
    EXPECT_GE(spy.plot.Width(), spy.panel.Width() / 2);
    EXPECT_LE(spy.legend.right, spy.panel.right);
    EXPECT_GE(spy.legend.left, spy.plot.right);
    EXPECT_EQ(spy.legend.Width() == 250 * spy.scale, c.legendWhole) << spy.legend.Width();
    // Whole columns print, those next to the plot; the others lie left of the page, counted.
    int outside = 0, columnsOut = 1 << 20, columnsIn = -1;
    for (const Axis& a : spy.axes) {
      if (a.rect.right <= spy.panel.left) {
        ++outside;
        columnsOut = std::min(columnsOut, a.column);
      } else {
        EXPECT_GE(a.rect.left, spy.panel.left) << a.column;
        EXPECT_LE(a.rect.right, spy.graph.left) << a.column;
        columnsIn = std::max(columnsIn, a.column);
      }
    }
    EXPECT_EQ(int(spy.axes.size()), c.channels);
    EXPECT_EQ(spy.omitted, outside);
    EXPECT_GE(outside, c.omittedLow);
    EXPECT_LE(outside, c.omittedHigh);
    if (outside > 0) {
      EXPECT_EQ(columnsOut, columnsIn + 1);
    }
    // No two words of the page overlap, and a page that left axes out says how many.
    const std::vector<vt::PdfWord> words = vt::PdfWords(pdf, 1);
    ASSERT_GT(words.size(), 20u);
    for (size_t i = 0; i < words.size(); ++i)
      for (size_t j = i + 1; j < words.size(); ++j) {
        const vt::Rect a = words[i].box, b = words[j].box;
        const bool overlap =
            a.left + 2 < b.right && b.left + 2 < a.right && a.top + 2 < b.bottom && b.top + 2 < a.bottom;
        EXPECT_FALSE(overlap) << words[i].text << " / " << words[j].text;
      }
    std::vector<std::string> texts;
    for (const vt::PdfWord& w : words) texts.push_back(w.text);
    EXPECT_EQ(Has(texts, "+" + std::to_string(outside)), outside > 0);
    EXPECT_TRUE(vt::PdfFirstPageToPng(pdf, (PrintArtefacts() / ("group-" + name + ".png")).string(), 80));
  }
  vt::CurrentPrinterSetup() = before;
}

// A job over a print root alone (no view): the sheet of computed rows.
struct RootJob : vt::PrintClient {
  CGRoot* root;
  bool OnPreparePrinting(vt::PrintInfo& i) override { return vt::DoPreparePrinting(i, 0); }
  void OnBeginPrinting(vt::DeviceContext* dc, vt::PrintInfo& i) override { root->BeginPrinting(dc, &i); }
  void OnPrint(vt::DeviceContext* dc, vt::PrintInfo& i) override { root->Print(dc, &i); }
  void OnEndPrinting(vt::DeviceContext* dc, vt::PrintInfo& i) override { root->EndPrinting(dc, &i); }
};

TEST_F(PrintingTest, TheSheetCountsItsOwnPagesBeyondTheDialogsRange) {
  vt_test::RegisterNgSheetArt();
  SetNgSheetSkin(DefaultNgSheetSkin());
  SetNgSheetBitmaps(DefaultNgSheetBitmaps());
  const PreciseTime start{1273478400, 0.0};
  vt_test::FakeNgRows rows(start, 1.0, 5242880);
  vt_test::FakeRowChannel channel;
  channel.samples = 5242880;
  channel.value = [](int64_t i) { return double(i % 1000); };
  CGNgChannel* channels[] = {&channel};
  vt::CGVantrelSheetPrintRoot root(nullptr, 1, channels, &rows);
  RootJob job;
  job.root = &root;

  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  struct Case {
    int from, to, pages, own;
  };
  // Far beyond 65,500 the root counts; a to page of 0 prints the from page only; a from page
  // beyond the pages prints nothing (one empty page of the job).
  for (const Case c :
       {Case{70000, 70010, 11, 1}, Case{70000, 0, 1, 1}, Case{12, 0, 1, 0}, Case{3, 5, 3, 0}}) {
    dialogs.QueuePrint(vt::PrintRange::Pages, c.from, c.to);
    vt::PrintInfo info;
    ASSERT_EQ(vt::RunPrintJob(job, info), vt::PrintOutcome::Printed);
    EXPECT_EQ(root.m_ownCounting, c.own == 1) << c.from;
    EXPECT_GT(root.GetPageCount(), 70010);
    EXPECT_EQ(vt::PdfPageCount(target.Files().back()), c.pages) << c.from << "-" << c.to;
  }
  // The rows of page 70,000: the first printed row lies (70,000 - 1) pages of rows down.
  dialogs.QueuePrint(vt::PrintRange::Pages, 70000, 70000);
  vt::PrintInfo info;
  ASSERT_EQ(vt::RunPrintJob(job, info), vt::PrintOutcome::Printed);
  int first = 0, last = 0;
  root.GetSheet()->GetPrintLineRange(&first, &last);
  const int perPage = root.GetSheet()->m_pageStepY / root.GetSheet()->m_printLineHeight;
  ASSERT_GT(perPage, 0);
  const int row = (70000 - 1) * perPage;
  const std::string text = vt::PdfText(target.Files().back());
  EXPECT_NE(text.find(std::to_string(row % 1000) + ".00"), std::string::npos) << text.substr(0, 400);
}

// The sheet view prints its current group through a root made for the job: what the root shows
// lives as long as the root, so the pages print (and preview) whole, each with the header and
// the times and values of the rows it covers.
TEST_F(PrintingTest, TheSheetViewPrintsEachPagesRowsUnderTheHeader) {
  CVantrelGraphView* graphView = OpenGraph(600);
  ASSERT_NE(graphView, nullptr);
  auto* view = static_cast<CVantrelSheetView*>(sheet.CreateFrame(graphView->GetDocument()));
  ASSERT_NE(view, nullptr);
  QApplication::processEvents();

  // The texts of the rows page 2 covers, read from the job's own sheet while it prints.
  struct Spy : vt::PrintClient {
    CVantrelSheetView* view;
    int pages = 0, first = -1, last = -1;
    std::vector<std::string> texts;
    bool OnPreparePrinting(vt::PrintInfo& i) override { return view->OnPreparePrinting(i); }
    void OnBeginPrinting(vt::DeviceContext* dc, vt::PrintInfo& i) override { view->OnBeginPrinting(dc, i); }
    void OnPrint(vt::DeviceContext* dc, vt::PrintInfo& i) override {
      view->OnPrint(dc, i);
      auto* root = static_cast<vt::CGVantrelSheetPrintRoot*>(view->GetPrintRoot());
      if (i.currentPage != 2 || !root) return;
      pages = root->GetPageCount();
      CGNgSDigital* grid = root->GetSheet();
      ASSERT_EQ(grid->m_pagesAcross, 1);
      const int perPage = grid->m_pageStepY / grid->m_printLineHeight;
      first = perPage;
      last = 2 * perPage - 1;
      auto* column = static_cast<CGNgSData*>(grid->FindByClass(GCLASS(CGNgSNormalData)));
      ASSERT_NE(column, nullptr);
      for (const int row : {first, last}) {
        std::string text;
        grid->TimeLine()->GetRowTimeText(row, &text);
        texts.push_back(text);
        const NgRowRead rd = column->ReadRow(row);
        column->FormatCellText(NgFirstState(rd.status), rd.value, &text);
        texts.push_back(text);
      }
      grid->TimeLine()->GetRowTimeText(first - 1, &before);
    }
    void OnEndPrinting(vt::DeviceContext* dc, vt::PrintInfo& i) override { view->OnEndPrinting(dc, i); }
    std::string before;  // the time of the last row of page 1
  } spy;
  spy.view = view;

  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  dialogs.QueuePrint(vt::PrintRange::Pages, 1, 2);
  vt::PrintInfo info;
  ASSERT_EQ(vt::RunPrintJob(spy, info), vt::PrintOutcome::Printed);
  EXPECT_EQ(view->GetPrintRoot(), nullptr);
  ASSERT_EQ(target.Files().size(), 1u);
  const std::string pdf = target.Files()[0];
  ASSERT_EQ(vt::PdfPageCount(pdf), 2);
  ASSERT_GT(spy.pages, 2);
  ASSERT_EQ(spy.texts.size(), 4u);
  const std::string page2 = vt::PdfText(pdf, 2, 2);
  EXPECT_NE(page2.find("2/" + std::to_string(spy.pages)), std::string::npos) << page2;
  EXPECT_NE(page2.find("Graph 1"), std::string::npos) << page2;
  for (const std::string& text : spy.texts)
    EXPECT_NE(page2.find(text), std::string::npos) << text << "\n" << page2;
  EXPECT_EQ(page2.find(spy.before), std::string::npos) << spy.before;
  EXPECT_TRUE(vt::PdfPageToPng(pdf, 2, (PrintArtefacts() / "sheet-page-2.png").string(), 60));

  // The view's own command and its preview take the same road.
  dialogs.QueuePrint(vt::PrintRange::Pages, 2, 2);
  ASSERT_TRUE(view->OnCommand(kPrint));
  ASSERT_EQ(target.Files().size(), 2u);
  EXPECT_NE(vt::PdfText(target.Files()[1]).find(spy.texts[0]), std::string::npos);
  vt::PrintPreview preview(*view, 600);
  ASSERT_TRUE(preview.Begin());
  EXPECT_EQ(preview.LastPage(), spy.pages);
  preview.ShowPage(2);
  const QImage shown = preview.Page().Picture();
  shown.save(QString::fromStdString((PrintArtefacts() / "sheet-preview-2.png").string()));
  EXPECT_GT(Ink(shown, QRect(0, 0, shown.width(), shown.height() / 10), 200), 50);
}

TEST_F(PrintingTest, TheSheetCellsPrintInTheChannelColourOnlyWhenAskedTo) {
  vt_test::RegisterNgSheetArt();
  SetNgSheetSkin(DefaultNgSheetSkin());
  const PreciseTime start{1273478400, 0.0};
  vt_test::FakeNgRows rows(start, 1.0, 20);
  vt_test::FakeRowChannel channel;
  channel.samples = 20;
  channel.colour = 0x000000FF;
  CGNgChannel* channels[] = {&channel};
  for (const int colour : {0, 1}) {
    vt::CGVantrelSheetPrintRoot root(nullptr, 1, channels, &rows);
    vt::RecordingDc paper(1181, 1600, 600);
    vt::PrintInfo info;
    info.preview = true;
    root.BeginPrinting(&paper, &info);
    root.GetSheet()->SetPrintColour(colour == 0 ? 1 : 0);
    info.currentPage = 1;
    root.Print(&paper, &info);
    int red = 0;
    for (const vt::DcRecord& r : paper.RecordsOf(vt::DcOp::TextOut))
      if ((r.color & 0xFFFFFF) == 0x0000FF) ++red;
    if (colour == 0)
      EXPECT_GE(red, 10);
    else
      EXPECT_EQ(red, 0);
  }
}

TEST_F(PrintingTest, DirectPrintWithoutAPrinterSaysSoAndChangesNothing) {
  CVantrelGraphView* view = OpenGraph(600);
  ASSERT_NE(view, nullptr);
  CGVantrelDoc* doc = Gadgets(view);
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path(), false);
  vt::MessageBoxCapture boxes;
  vt::ScriptedCommonDialogs dialogs;
  const int pages = doc->CountPrintPages();
  ASSERT_TRUE(view->OnCommand(kPrintDirect));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].request.text.find("No printer"), std::string::npos);
  EXPECT_TRUE(dialogs.PrintRequests().empty());
  EXPECT_TRUE(target.Files().empty());
  EXPECT_EQ(view->GetPrintRoot(), nullptr);
  EXPECT_EQ(doc->CountPrintPages(), pages);
  EXPECT_EQ(doc->CountGroupsWithData(), 1);
}

TEST_F(PrintingTest, TheAlarmListPrintsAtLeastOnePageWithItsCaptions) {
  CVantrelGraphView* view = OpenGraph(600);
  ASSERT_NE(view, nullptr);
  auto* listView = static_cast<CVantrelListView*>(list.CreateFrame(view->GetDocument()));
  ASSERT_NE(listView, nullptr);
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  dialogs.QueuePrint(vt::PrintRange::All);
  ASSERT_TRUE(listView->OnCommand(kPrint));
  ASSERT_EQ(target.Files().size(), 1u);
  EXPECT_EQ(vt::PdfPageCount(target.Files()[0]), 1);
  const std::string text = vt::PdfText(target.Files()[0]);
  EXPECT_NE(text.find("1/1"), std::string::npos) << text;
  EXPECT_NE(text.find("Channel number"), std::string::npos) << text;
}

// A page shows every mark of its range: a print asked for while the graph's messages still load
// waits for the rest before the job starts, behind a progress window with Cancel. Cancelled,
// nothing is asked, printed or said and the load goes on in turns; not cancelled, the pages print
// with every mark loaded.
TEST_F(PrintingTest, APrintAskedForDuringAMarksLoadWaitsWithCancelBeforeTheJob) {
  recgen::NewerFile model = RecordingFile(1, 1, 600, kBaseMs, 1000);
  recgen::NewerGroup g1;
  g1.number = 1, g1.places[0] = 1, g1.places[1] = 2;
  model.groups = {g1};
  for (int i = 0; i < 300; ++i) {
    recgen::NewerMessage m;
    m.dataNo = 1 + (i * 7) % 600, m.groupMask = 0x1, m.user = "op";
    m.text = "Message " + std::to_string(i);
    model.messages.push_back(m);
  }
  Store(model, "A.DAE");
  auto parent = vt::CreateShownHostWindow(300, 200);
  dialog_test::CancellingWaitWindow wait([&parent] { return parent->Handle(); });
  vt::WaitProgress* previous = vt::SetWaitProgress(&wait);
  const auto threshold = vt::SetLongWaitThreshold(std::chrono::steady_clock::duration::zero());
  const auto turn = CGVantrelDoc::SetMarksTurn({std::chrono::steady_clock::duration::zero(), 10});
  vt::SVantrelGroupEntry e;
  e.keys = {{RecordingGuid(1).ToText(), 1, 1}, {RecordingGuid(1).ToText(), 2, 1}};
  e.messageGroups = {{RecordingGuid(1).ToText(), 1}};
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "waited for");
    CVantrelGraphView* view = OpenGroup(e, "Graph 1");
    ASSERT_NE(view, nullptr);
    CGVantrelDoc* doc = Gadgets(view);
    // The copy's whole check, which the open started, is over before the print is asked: the
    // command would wait for a check still running with the event loop let in, and the marks'
    // turns with it, which could end the load before the print waits for it.
    vt::StoredFileCheck::WaitUntilIdle();
    ASSERT_TRUE(doc->GetLoadedMarks()->HasPendingLoads());
    vt_test::TempFolder dir;
    vt::PdfPrintTarget target(dir.path());
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueuePrint(vt::PrintRange::All);
    vt::MessageBoxCapture boxes(vt::kIdOk);
    wait.press = cancel;
    wait.offers.clear();
    ASSERT_TRUE(view->OnCommand(kPrint));
    EXPECT_EQ(wait.offers, std::vector<bool>{true});
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(view->GetPrintRoot(), nullptr);
    if (cancel) {
      EXPECT_TRUE(dialogs.PrintRequests().empty()) << "nothing is asked";
      EXPECT_TRUE(target.Files().empty()) << "nothing is printed";
      EXPECT_TRUE(doc->GetLoadedMarks()->HasPendingLoads());
      for (int i = 0; i < 1000 && doc->GetLoadedMarks()->HasPendingLoads(); ++i)
        QApplication::processEvents();
      EXPECT_FALSE(doc->GetLoadedMarks()->HasPendingLoads()) << "the load goes on in turns";
    } else {
      EXPECT_EQ(dialogs.PrintRequests().size(), 1u);
      ASSERT_EQ(target.Files().size(), 1u);
      EXPECT_GE(vt::PdfPageCount(target.Files()[0]), 1);
      EXPECT_FALSE(doc->GetLoadedMarks()->HasPendingLoads());
    }
  }
  CGVantrelDoc::SetMarksTurn(turn);
  vt::SetLongWaitThreshold(threshold);
  vt::SetWaitProgress(previous);
}

}  // namespace
}  // namespace document_test
