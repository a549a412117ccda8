// The Y-axis titles of a graph window in the real program: a recording of four channels tagged
// CH101..CH104 in bar, each on a scale of its own, opened at the strip's first width. Every
// axis wholly in the strip's view shows its whole title, the first axis's too, and no title is
// drawn past the view, measured in the fonts the program draws them with. And the leftmost title
// of a strip whose first width ends inside that column, with another graph window of other
// titles behind it: the screen shows the title text there, cascaded and maximized. Runs only when
// VT_SCREENSHOT_DIR names the folder for the pictures (xvfb_dialogs.sh runs it under a virtual X
// server); skipped otherwise.
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GraphFrameFixture.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/RecordingDc.h"
#include "platform/gui/qt/HostWidget.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGNgYAxisManager.h"
#include "trend/testing/PaintedAxisTitles.h"

namespace graph_frame_test {
namespace {

class AxisTitleScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {};

TEST_F(AxisTitleScreenshotTest, TheFirstAxisShowsItsWholeTitle) {
  recgen::NewerFile m = FourAxisRecording();
  for (size_t i = 0; i < m.channels.size(); ++i) {
    m.channels[i].number = int16_t(101 + i);  // shown as CH101..CH104 by number or by tag
    m.channels[i].tag = "CH" + std::to_string(101 + i);
    m.channels[i].unit = "bar";
  }
  for (recgen::NewerGroup& g : m.groups)
    for (int16_t& place : g.places)
      if (place > 0) place = int16_t(place + 100);
  StoreRecording(m, "A.DAE");
  vt::MessageBoxCapture boxes(vt::kIdNo);  // nothing is saved at the close
  // Maximized, as the window opens, and as small as the window lets itself be made (about as
  // narrow as Window > Tile makes four): the strip narrows to the whole columns next to the plot.
  struct Case {
    const char* picture;
    bool maximized;
    int width, height;  // 0: as opened
  } cases[] = {
      {"axis_titles_maximized.png", true, 0, 0},
      {"axis_titles_restored.png", false, 0, 0},
      {"axis_titles_small_window.png", false, 420, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    CVantrelDoc* doc = OpenGraph(1, {101, 102, 103, 104});
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
    ASSERT_NE(view, nullptr);
    if (c.maximized) FrameOf(view)->showMaximized();
    if (c.width) FrameOf(view)->resize(c.width, c.height);
    Show();
    CGNgWaveform* panel = view->GetGraphRoot()->FindPanel();
    ASSERT_NE(panel, nullptr);
    CGNgYAxisManager* manager = panel->GetYAxisManager();
    ASSERT_NE(manager, nullptr);
    vt::Rect strip;
    ASSERT_TRUE(manager->GetVisibleRect(&strip));
    const std::vector<std::string> titles = vt_test::PaintedAxisTitles(manager, c.picture);
    int inView = 0;
    for (int i = 0; i < 4; ++i) {
      vt::Rect a;
      manager->GetAxis(i)->GetAbsoluteRect(&a);
      if (a.left < strip.left || a.right > strip.right) continue;  // not wholly in view
      ++inView;
      const std::string title = "CH" + std::to_string(101 + i) + "[bar]";
      EXPECT_NE(std::find(titles.begin(), titles.end(), title), titles.end()) << title << " is missing";
    }
    EXPECT_GE(inView, 1);
    EXPECT_TRUE(SaveScreen(c.picture));
    doc->SetModifiedFlag(false);
    FrameOf(view)->close();
    Show();
  }
}

// Four channels tagged <tag>1.. (101.. for A) in unit, drawn in these colours (0x00bbggrr).
recgen::NewerFile TitledRecording(uint32_t recording, const std::string& tag, int first, const char* unit,
                                  const uint32_t colours[4], const int spans[4]) {
  recgen::NewerFile m = FourAxisRecording(recording);
  for (size_t i = 0; i < m.channels.size(); ++i) {
    recgen::NewerChannel& c = m.channels[i];
    c.tag = tag + std::to_string(first + int(i));
    c.unit = unit;
    c.colour = colours[i];
    c.decimals = 0;
    c.spanLow = 0, c.spanHigh = spans[i];
  }
  recgen::FillNewerRecords(m, 600);
  return m;
}

QRgb Rgb(vt::ColorRef c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A's recording: LongTag-101[bar] on 0-250 (label width 3) and three more on 0-2500 (label
// width 4): 226 pixels of columns, so a strip at its first width of 200 ends 26 pixels inside
// the leftmost column. B's: T1[C]..T4[C] on 0-100, in colours A does not use.
constexpr uint32_t kColoursA[4] = {0x000000FF, 0x00FF0000, 0x0000A000, 0x00A000A0};
constexpr uint32_t kColoursB[4] = {0x000080FF, 0x00808000, 0x00004080, 0x00C08000};

class LeftmostTitleScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {
 protected:
  // The screen's pixels of a rectangle of the window of root, in root coordinates.
  static QImage Grab(CGRoot* root, const vt::Rect& r) {
    auto* host = dynamic_cast<vt::HostWidget*>(root->GetHostWindow());
    if (!host) return {};
    const QPoint at = host->mapToGlobal(QPoint(r.left, r.top));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), r.Width(), r.Height()).toImage();
  }

  // The axis named LongTag-101 shows its title inside the strip's view, and the screen there
  // shows the title text: the text drawn in the axis's title font on the strip's background.
  void ExpectTitleOnScreen(CVantrelGraphView* view, const char* what) {
    SCOPED_TRACE(what);
    CGVantrelGraphRoot* root = view->GetGraphRoot();
    CGNgYAxisManager* manager = root->FindPanel()->GetYAxisManager();
    CGNgYAxis* axis = nullptr;
    for (int i = 0; i < 4 && !axis; ++i) {
      std::string name;
      manager->GetAxis(i)->GetText(&name);
      if (name == "LongTag-101") axis = manager->GetAxis(i);
    }
    ASSERT_NE(axis, nullptr);
    vt::Rect strip, a;
    ASSERT_TRUE(manager->GetVisibleRect(&strip));
    axis->GetAbsoluteRect(&a);
    std::printf("%s: strip %d..%d, LongTag-101's axis %d..%d\n", what, strip.left, strip.right, a.left,
                a.right);
    const std::string text = "LongTag-101[bar]";
    vt::RecordingDc painted(strip.right + 10, strip.bottom + 10);
    manager->Paint(&painted);
    const vt::DcRecord* title = nullptr;
    for (const vt::DcRecord& r : painted.Records())
      if (r.op == vt::DcOp::TextOut && r.escapement != 0 && r.text == text) title = &r;
    ASSERT_NE(title, nullptr) << text << " is not painted";
    const vt::Font* font = axis->m_titleFont ? axis->m_titleFont->GetFont() : nullptr;
    ASSERT_NE(font, nullptr);
    // The title on a background of the strip's colour, drawn as the strip draws it.
    std::unique_ptr<vt::Bitmap> bitmap = vt::Bitmap::Create(strip.right + 10, strip.bottom + 10, 32);
    ASSERT_NE(bitmap, nullptr);
    vt::MemoryDc expected;
    expected.SelectBitmap(bitmap.get());
    expected.FillSolidRect(vt::Rect{0, 0, strip.right + 10, strip.bottom + 10}, manager->GetBackColor());
    const vt::Font* old = expected.SelectFont(font);
    const int length = expected.GetTextExtent(text).cx;
    expected.SelectFont(old);
    const int x = title->points[0].x, y = title->points[0].y, h = font->Metrics().height;
    DrawTextAt(font, &expected, x, y, vt::kTaCenter | vt::kTaBottom, axis->m_colour, text);
    // Turned upwards, the text stands left of x by its height, centred on y; the column at x - 1
    // may hold a scale label's first pixels.
    const vt::Rect area{x - h, y - length / 2, x - 1, y + length / 2};
    EXPECT_GE(area.left, strip.left + 1) << "the title is cut";
    EXPECT_LE(area.right, strip.right) << "the title is cut";
    const QImage shown = Grab(root, area);
    ASSERT_EQ(shown.width(), area.Width());
    const QRgb background = Rgb(expected.GetPixel(area.left, area.top));
    int ink = 0, inkShown = 0, differing = 0;
    for (int py = 0; py < area.Height(); ++py)
      for (int px = 0; px < area.Width(); ++px) {
        const QRgb want = Rgb(expected.GetPixel(area.left + px, area.top + py));
        const QRgb got = shown.pixel(px, py);
        const bool same = Near(want, got, 8);
        differing += !same;
        if (!Near(want, background, 40)) ++ink, inkShown += same;
      }
    std::printf("%s: title area %d x %d, %d ink pixels, %d of them shown, %d pixels differ\n", what,
                area.Width(), area.Height(), ink, inkShown, differing);
    EXPECT_GT(ink, 100) << "the title text draws nothing to compare";
    EXPECT_GE(inkShown * 100, ink * 98) << "the screen does not show the title's text";
    EXPECT_LE(differing * 100, area.Width() * area.Height()) << "other pixels in the title's place";
    // Nothing of the graph window behind shows in the strip: none of its channels' colours.
    const QImage whole = Grab(root, strip);
    int foreign = 0;
    for (int py = 0; py < whole.height(); ++py)
      for (int px = 0; px < whole.width(); ++px)
        for (uint32_t c : kColoursB) foreign += Near(whole.pixel(px, py), Rgb(c), 10);
    EXPECT_EQ(foreign, 0) << "the other window's colours show in the strip";
  }
};

TEST_F(LeftmostTitleScreenshotTest, TheLeftmostTitleIsPaintedBesideAnotherGraphWindow) {
  const int spansA[4] = {250, 2500, 2500, 2500}, spansB[4] = {100, 100, 100, 100};
  StoreRecording(TitledRecording(1, "LongTag-", 101, "bar", kColoursA, spansA), "A.DAE");
  StoreRecording(TitledRecording(2, "T", 1, "C", kColoursB, spansB), "B.DAE");
  vt::MessageBoxCapture boxes(vt::kIdNo);  // nothing is saved at the close
  QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());  // no axis hovered
  static_cast<QMainWindow*>(Frame().Widget())->showMaximized();
  Show();
  // n02 first, so that it lies behind; n01 shows LongTag-101 on its leftmost axis (the group's
  // last), by tag name as n02 does.
  CVantrelDoc* n02 = OpenGraph(2, {1, 2, 3, 4});
  CVantrelDoc* n01 = OpenGraph(1, {2, 3, 4, 1});
  ASSERT_NE(n02, nullptr);
  ASSERT_NE(n01, nullptr);
  for (CVantrelDoc* doc : {n02, n01}) {
    doc->GetGadgetDocument()->SetTagMode(1);
    doc->SetModifiedFlag(false);
  }
  auto* view = dynamic_cast<CVantrelGraphView*>(n01->GetViews()[0]);
  ASSERT_NE(view, nullptr);
  Show();
  ASSERT_TRUE(Frame().Router().Execute(kIdWindowCascade));
  Show();
  ASSERT_EQ(vt::ChildFrame::FramesFrontToBack(Area()).front(), FrameOf(view));
  EXPECT_TRUE(SaveScreen("axis_title_leftmost_cascaded.png"));
  ExpectTitleOnScreen(view, "cascaded");
  FrameOf(view)->showMaximized();
  Show();
  EXPECT_TRUE(SaveScreen("axis_title_leftmost_maximized.png"));
  ExpectTitleOnScreen(view, "maximized");
}

}  // namespace
}  // namespace graph_frame_test
