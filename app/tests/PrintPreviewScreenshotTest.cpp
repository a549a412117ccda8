// Pictures of File > Print Preview: the main window holding a graph window with the preview
// window open over it, and the page that the preview's Print button then writes (a PDF, its
// first page drawn with pdftoppm), so that the two can be set side by side; the same for the
// sheet view. Runs only when VT_SCREENSHOT_DIR names the folder for the pictures
// (xvfb_dialogs.sh runs it under a virtual X server); skipped otherwise.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "GraphFrameFixture.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/gui/testing/PdfPrintTarget.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"

namespace graph_frame_test {
namespace {

constexpr int kFilePrintPreview = 57609;
constexpr int kWindowSheet = 32946;

class PrintPreviewScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {};

TEST_F(PrintPreviewScreenshotTest, ThePreviewBesideThePrintedPage) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  Frame().Widget()->setGeometry(0, 30, 1000, 760);
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  doc->GetGadgetDocument()->m_graphName = "Graph 1";
  FrameOf(doc->GetViews()[0])->showMaximized();
  for (int i = 0; i < 4; ++i) vt::PumpBriefly(50);
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);

  // The preview is modal: it is pictured, and its Print button pressed, from inside its loop.
  vt_test::TempFolder printed;
  vt::PdfPrintTarget target(printed.path());
  vt::ScriptedCommonDialogs dialogs;
  dialogs.QueuePrint(vt::PrintRange::All);
  bool shown = false;
  QTimer::singleShot(600, [&] {
    auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!preview || preview->objectName() != QStringLiteral("dialog.preview")) return;
    shown = true;
    vt::PumpBriefly(200);
    EXPECT_TRUE(SaveScreen("print_preview.png"));
    if (auto* print = preview->findChild<QAbstractButton*>(QStringLiteral("preview.print"))) print->click();
  });
  ASSERT_TRUE(view->OnCommand(kFilePrintPreview));
  ASSERT_TRUE(shown);
  ASSERT_EQ(target.Files().size(), 1u);
  EXPECT_TRUE(vt::PdfFirstPageToPng(target.Files()[0], Out("print_preview_printed.png"), 80));
}

// The same with the sheet view in front, through the frame's own commands: Window > Sheet, then
// File > Print Preview; the preview shows the sheet's page and its Print button prints it.
TEST_F(PrintPreviewScreenshotTest, TheSheetViewsPreviewBesideItsPrintedPage) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  Frame().Widget()->setGeometry(0, 30, 1000, 760);
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  doc->GetGadgetDocument()->m_graphName = "Graph 1";
  ASSERT_TRUE(Frame().Router().Execute(kWindowSheet));
  for (int i = 0; i < 4; ++i) vt::PumpBriefly(50);

  vt_test::TempFolder printed;
  vt::PdfPrintTarget target(printed.path());
  vt::ScriptedCommonDialogs dialogs;
  dialogs.QueuePrint(vt::PrintRange::All);
  bool shown = false;
  QTimer::singleShot(600, [&] {
    auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!preview || preview->objectName() != QStringLiteral("dialog.preview")) return;
    shown = true;
    vt::PumpBriefly(200);
    EXPECT_TRUE(SaveScreen("sheet_print_preview.png"));
    if (auto* print = preview->findChild<QAbstractButton*>(QStringLiteral("preview.print"))) print->click();
  });
  ASSERT_TRUE(Frame().Router().Execute(kFilePrintPreview));
  ASSERT_TRUE(shown);
  ASSERT_EQ(target.Files().size(), 1u);
  EXPECT_NE(vt::PdfText(target.Files()[0], 1, 1).find("Graph 1"), std::string::npos);
  EXPECT_TRUE(vt::PdfFirstPageToPng(target.Files()[0], Out("sheet_print_preview_printed.png"), 80));
}

}  // namespace
}  // namespace graph_frame_test
