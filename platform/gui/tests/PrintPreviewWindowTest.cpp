// The preview window as the user drives it: Page Down and Page Up turn one page, End and Home go
// to the last and the first; Zoom In and Zoom Out go from the whole page in the window to the
// page as wide as the window to the page at its real size on the screen and back; its buttons
// carry mnemonics of their own; and a screen reader reads the shown page's words.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/gui/DeviceContext.h"
#include "platform/gui/Font.h"
#include "platform/gui/PageImageDc.h"
#include "platform/gui/PrintJob.h"
#include "platform/gui/PrintPreview.h"
#include "platform/gui/PrinterSetup.h"
#include "platform/gui/testing/PdfPrintTarget.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"
#include "testing/TempFolder.h"

namespace {

class PagesClient : public vt::PrintClient {
 public:
  bool OnPreparePrinting(vt::PrintInfo& info) override { return vt::DoPreparePrinting(info, 0); }
  void OnBeginPrinting(vt::DeviceContext*, vt::PrintInfo& info) override { info.maxPage = 7; }
  void OnPrint(vt::DeviceContext* dc, vt::PrintInfo&) override {
    dc->FillSolidRect(vt::Rect{0, 0, 100, 100}, 0x000000);
  }
  void OnEndPrinting(vt::DeviceContext*, vt::PrintInfo&) override {}
};

// Three pages of words: a title, a line of a label and its value, the page's number; a word
// clipped away and one painted over, which the page does not show.
class WordsClient : public vt::PrintClient {
 public:
  bool OnPreparePrinting(vt::PrintInfo& info) override { return vt::DoPreparePrinting(info, 0); }
  void OnBeginPrinting(vt::DeviceContext*, vt::PrintInfo& info) override { info.maxPage = 3; }
  void OnPrint(vt::DeviceContext* dc, vt::PrintInfo& info) override {
    dc->TextOut(100, 100, "Trend report");
    dc->TextOut(900, 400, "-102000.00");
    dc->TextOut(100, 400, "CH001");
    dc->TextOut(100, 700, "page " + std::to_string(info.currentPage));
    const vt::Rect clip{0, 0, 600, 2000};
    dc->SelectClipRect(&clip);
    dc->TextOut(1200, 1000, "clipped away");
    dc->SelectClipRect(nullptr);
    dc->TextOut(100, 1300, "painted over");
    dc->FillSolidRect(vt::Rect{0, 1200, 2000, 1600}, 0xFFFFFF);
  }
  void OnEndPrinting(vt::DeviceContext*, vt::PrintInfo&) override {}
};

// Runs the preview window of client (pages of a black square when none) and calls drive from
// inside its loop.
void WithPreview(const std::function<void(QDialog&)>& drive, vt::PrintClient* client = nullptr) {
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  PagesClient pages;
  bool driven = false;
  QTimer::singleShot(0, [&] {
    auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(preview, nullptr);
    preview->resize(700, 600);
    QApplication::processEvents();
    drive(*preview);
    driven = true;
    preview->reject();
  });
  EXPECT_TRUE(vt::RunPrintPreview(client ? *client : pages, 0));
  EXPECT_TRUE(driven);
}

TEST(PrintPreviewWindowTest, PageKeysTurnThePages) {
  WithPreview([](QDialog& preview) {
    auto* page = preview.findChild<QSpinBox*>(QStringLiteral("preview.page"));
    auto* scroll = preview.findChild<QScrollArea*>(QStringLiteral("preview.scroll"));
    ASSERT_TRUE(page && scroll);
    scroll->setFocus();
    const struct {
      Qt::Key key;
      int shown;
    } kSteps[] = {{Qt::Key_PageDown, 2}, {Qt::Key_PageDown, 3}, {Qt::Key_PageUp, 2}, {Qt::Key_End, 7},
                  {Qt::Key_PageDown, 7}, {Qt::Key_Home, 1},     {Qt::Key_PageUp, 1}};
    for (const auto& s : kSteps) {
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &preview, s.key);
      EXPECT_EQ(page->value(), s.shown) << QTest::toString(s.key);
    }
  });
}

TEST(PrintPreviewWindowTest, ZoomGoesFromTheWholePageToItsWidthToItsRealSize) {
  WithPreview([](QDialog& preview) {
    auto* picture = preview.findChild<QLabel*>(QStringLiteral("preview.picture"));
    auto* scroll = preview.findChild<QScrollArea*>(QStringLiteral("preview.scroll"));
    auto* in = preview.findChild<QAbstractButton*>(QStringLiteral("preview.zoomin"));
    auto* out = preview.findChild<QAbstractButton*>(QStringLiteral("preview.zoomout"));
    ASSERT_TRUE(picture && scroll && in && out);
    const QSize room = scroll->viewport()->size();
    const auto shown = [&] { return picture->pixmap().size(); };
    // The whole page in the window: no wider and no higher than it.
    EXPECT_LE(shown().width(), room.width());
    EXPECT_LE(shown().height(), room.height());
    EXPECT_FALSE(out->isEnabled());
    const QSize whole = shown();
    in->click();
    QApplication::processEvents();
    EXPECT_GT(shown().width(), whole.width());
    EXPECT_LE(shown().width(), room.width()) << "as wide as the window";
    EXPECT_GT(shown().height(), room.height()) << "taller than the window: it scrolls";
    in->click();
    QApplication::processEvents();
    const vt::PageMetrics page = vt::CurrentPrintTarget().Metrics(vt::CurrentPrinterSetup());
    const double dpi = preview.screen()->logicalDotsPerInchX();
    EXPECT_NEAR(shown().width(), page.widthMm * dpi / 25.4, 1.0) << "the real size";
    EXPECT_FALSE(in->isEnabled());
    out->click();
    out->click();
    QApplication::processEvents();
    EXPECT_EQ(shown(), whole);
  });
}

TEST(PrintPreviewWindowTest, EveryButtonHasAMnemonicOfItsOwn) {
  WithPreview([](QDialog& preview) {
    QSet<QChar> seen;
    for (QAbstractButton* b : preview.findChildren<QAbstractButton*>()) {
      const QString text = b->text();
      const qsizetype at = text.indexOf(QLatin1Char('&'));
      if (at < 0 || at + 1 >= text.size()) continue;
      const QChar key = text.at(at + 1).toUpper();
      EXPECT_FALSE(seen.contains(key)) << text.toStdString();
      seen.insert(key);
    }
    EXPECT_GE(seen.size(), 6);
  });
}

// The page is a picture: Tab reaches it, and a screen reader reads it by the page it is and the
// words printed on it, line by line in reading order, and hears the next page when it turns.
TEST(PrintPreviewWindowTest, AScreenReaderReadsTheShownPagesWordsAndHearsThePageTurn) {
  QAccessible::setActive(true);
  WordsClient words;
  WithPreview(
      [](QDialog& preview) {
        auto* picture = preview.findChild<QLabel*>(QStringLiteral("preview.picture"));
        auto* close = preview.findChild<QAbstractButton*>(QStringLiteral("preview.close"));
        ASSERT_TRUE(picture && close);
        close->setFocus();
        for (int i = 0; i < 12 && QApplication::focusWidget() != picture; ++i)
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), picture) << "Tab reaches the page";
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(picture);
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->textInterface(), nullptr);
        const auto read = [&] {
          return page->textInterface()->text(0, page->textInterface()->characterCount()).toStdString();
        };
        EXPECT_EQ(page->text(QAccessible::Name).toStdString(), "Page 1 of 3");
        EXPECT_EQ(read(), "Trend report\nCH001 -102000.00\npage 1");
        QTest::keyClick(picture, Qt::Key_PageDown);
        EXPECT_EQ(page->text(QAccessible::Name).toStdString(), "Page 2 of 3");
        EXPECT_EQ(read(), "Trend report\nCH001 -102000.00\npage 2");
      },
      &words);
}

// Tab goes round the window's controls and the page, each heard by a name, the page once; on
// the page a magnified page scrolls under the arrow keys; its scroll bars are named too.
TEST(PrintPreviewWindowTest, TabGoesRoundNamedStopsAndThePageScrollsUnderTheArrows) {
  QAccessible::setActive(true);
  WithPreview([](QDialog& preview) {
    auto* picture = preview.findChild<QLabel*>(QStringLiteral("preview.picture"));
    auto* scroll = preview.findChild<QScrollArea*>(QStringLiteral("preview.scroll"));
    auto* print = preview.findChild<QAbstractButton*>(QStringLiteral("preview.print"));
    auto* in = preview.findChild<QAbstractButton*>(QStringLiteral("preview.zoomin"));
    ASSERT_TRUE(picture && scroll && print && in);
    in->click();
    QApplication::processEvents();
    print->setFocus();
    std::vector<QWidget*> stops;
    for (int i = 0; i < 12; ++i) {
      QWidget* now = QApplication::focusWidget();
      ASSERT_NE(now, nullptr);
      if (!stops.empty() && now == stops.front()) break;
      stops.push_back(now);
      QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(now);
      ASSERT_NE(heard, nullptr);
      EXPECT_FALSE(heard->text(QAccessible::Name).trimmed().isEmpty())
          << "a Tab stop without a name: " << now->metaObject()->className() << " "
          << now->objectName().toStdString();
      QTest::keyClick(now, Qt::Key_Tab);
    }
    EXPECT_EQ(std::count(stops.begin(), stops.end(), picture), 1) << "the page is one stop";
    for (QScrollBar* bar : scroll->findChildren<QScrollBar*>())
      EXPECT_TRUE(!bar->isVisible() || !bar->accessibleName().isEmpty()) << "a scroll bar without a name";
    picture->setFocus();
    const int top = scroll->verticalScrollBar()->value();
    QTest::keyClick(picture, Qt::Key_Down);
    EXPECT_GT(scroll->verticalScrollBar()->value(), top) << "Down scrolls the page";
    QTest::keyClick(picture, Qt::Key_Up);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), top) << "Up scrolls it back";
  });
}

// The page keeps the texts it shows: in reading order, without what the clip kept off the page
// or a fill painted over, without blanks; a turned axis title is a line of its own; a new page
// starts empty.
TEST(PrintPreviewWindowTest, APageKeepsTheTextsItShowsInReadingOrder) {
  vt::PageMetrics metrics;
  metrics.width = 2000, metrics.height = 2800, metrics.widthMm = 200, metrics.heightMm = 280,
  metrics.dpi = 254;
  vt::PageImageDc page(metrics, 400);
  auto plain = vt::Font::Create(vt::MakeLogFont("Arial", 40));
  auto up = vt::Font::Create(vt::MakeLogFont("Arial", 40, 400, false, false, 900));
  ASSERT_TRUE(plain && up);
  page.SelectFont(plain.get());
  page.TextOut(500, 100, "right");
  page.TextOut(100, 104, "left");  // a few pixels lower: the same line
  page.SetTextAlign(vt::kTaRight | vt::kTaBaseline);
  page.TextOut(1900, 282, "-1.5");
  page.SetTextAlign(vt::kTaLeft | vt::kTaTop);
  const vt::Font* old = page.SelectFont(up.get());
  page.TextOut(20, 900, "Voltage [V]");
  page.SelectFont(old);
  page.TextOut(100, 250, "Value");
  page.TextOut(400, 250, " : ");  // narrower than it is high, and not turned
  page.TextOut(600, 250, "   ");
  const vt::Rect clip{0, 0, 1000, 2800};
  page.SelectClipRect(&clip);
  page.TextOut(1500, 600, "outside");
  page.TextOut(950, 600, "partly inside");
  page.SelectClipRect(nullptr);
  page.TextOut(100, 2000, "covered");
  page.FillSolidRect(vt::Rect{0, 1900, 2000, 2200}, 0xFFFFFF);
  page.TextOut(100, 2500, "on a hollow fill");
  page.FillRect(vt::Rect{0, 2400, 2000, 2700}, vt::NullBrush());
  EXPECT_EQ(page.TextLines(), (std::vector<std::string>{"left right", "Value : -1.5", "partly inside",
                                                        "Voltage [V]", "on a hollow fill"}));
  page.Clear();
  EXPECT_TRUE(page.TextLines().empty());
}

}  // namespace
