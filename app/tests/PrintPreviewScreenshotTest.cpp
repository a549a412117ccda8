// Pictures of File > Print Preview: the main window holding a graph window with the preview
// window open over it, and the page that the preview's Print button then writes (a PDF, its
// first page drawn with pdftoppm), so that the two can be set side by side; the same for the
// sheet view. Runs only when VT_SCREENSHOT_DIR names the folder for the pictures
// (xvfb_dialogs.sh runs it under a virtual X server); skipped otherwise.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <functional>
#include <string>

#include "GraphFrameFixture.h"
#include "app/tests/ModalWatch.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/base/FileSystem.h"
#include "platform/gui/testing/PdfPrintTarget.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"

namespace graph_frame_test {
namespace {

constexpr int kFilePrintPreview = 57609;
constexpr int kWindowSheet = 32946;

class PrintPreviewScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {
 protected:
  // Opens the preview with open (it is modal: it is pictured, and its Print button pressed, from
  // inside its loop) and returns a copy of the one PDF file the Print button wrote ("" when none).
  std::string PreviewAndPrint(const std::function<bool()>& open, const std::string& picture) {
    vt_test::TempFolder printed;
    vt::PdfPrintTarget target(printed.path());
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueuePrint(vt::PrintRange::All);
    // The preview is modal: it is looked for from inside its loop, and a preview that does not
    // show fails the test at once (ModalWatch).
    bool shown = false;
    {
      const vt_test::ModalWatch watch(
          "the print preview",
          [](QWidget* modal) { return modal->objectName() == QStringLiteral("dialog.preview"); },
          [&](QWidget* modal) {
            shown = true;
            vt::PumpBriefly(200);
            EXPECT_TRUE(SaveScreen(picture));
            auto* print = modal->findChild<QAbstractButton*>(QStringLiteral("preview.print"));
            EXPECT_NE(print, nullptr) << "the preview has no Print button";
            if (print)
              print->click();
            else
              modal->close();
          });
      EXPECT_TRUE(open());
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(target.Files().size(), 1u);
    if (target.Files().size() != 1u) return "";
    const std::string kept = Out(picture + ".pdf");
    EXPECT_TRUE(vt::CopyFile(target.Files()[0], kept, false));
    return kept;
  }
};

TEST_F(PrintPreviewScreenshotTest, ThePreviewBesideThePrintedPage) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  Frame().Widget()->setGeometry(0, 30, 1000, 760);
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  doc->GetGadgetDocument()->m_graphName = "Graph 1";
  FrameOf(doc->GetViews()[0])->showMaximized();
  Settle();
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);

  const std::string pdf =
      PreviewAndPrint([&] { return view->OnCommand(kFilePrintPreview); }, "print_preview.png");
  ASSERT_FALSE(pdf.empty());
  EXPECT_TRUE(vt::PdfFirstPageToPng(pdf, Out("print_preview_printed.png"), 80));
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
  Settle();

  const std::string pdf =
      PreviewAndPrint([&] { return Frame().Router().Execute(kFilePrintPreview); }, "sheet_print_preview.png");
  ASSERT_FALSE(pdf.empty());
  EXPECT_NE(vt::PdfText(pdf, 1, 1).find("Graph 1"), std::string::npos);
  EXPECT_TRUE(vt::PdfFirstPageToPng(pdf, Out("sheet_print_preview_printed.png"), 80));
}

}  // namespace
}  // namespace graph_frame_test
