// The preview window as the user drives it: Page Down and Page Up turn one page, End and Home go
// to the last and the first; Zoom In and Zoom Out go from the whole page in the window to the
// page as wide as the window to the page at its real size on the screen and back; and its
// buttons carry mnemonics of their own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

#include "platform/gui/DeviceContext.h"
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

// Runs the preview window and calls drive from inside its loop.
void WithPreview(const std::function<void(QDialog&)>& drive) {
  vt_test::TempFolder dir;
  vt::PdfPrintTarget target(dir.path());
  vt::ScriptedCommonDialogs dialogs;
  PagesClient client;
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
  EXPECT_TRUE(vt::RunPrintPreview(client, 0));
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

}  // namespace
