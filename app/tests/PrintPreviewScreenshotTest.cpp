// Pictures of File > Print Preview: the main window holding a graph window with the preview
// window open over it, and the same page printed into a PDF and drawn with pdftoppm, so the two
// can be set side by side. Runs only when VT_SCREENSHOT_DIR names the folder for the pictures
// (xvfb_dialogs.sh runs it under a virtual X server); skipped otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>

#include "app/CMainFrame.h"
#include "app/CVantrelApp.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/CVantrelViews.h"
#include "platform/base/FileSystem.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/ChildFrame.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "platform/gui/testing/PdfPrintTarget.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"
#include "store/VTDataStorage.h"
#include "store/testing/StoredDataFixture.h"
#include "testing/TempFolder.h"
#include "tools/recgen/NewerRecorderFile.h"

namespace {

constexpr int kFilePrint = 57607, kFilePrintPreview = 57609;

class PrintPreviewScreenshotTest : public vt_test::ScreenshotTest {};

TEST_F(PrintPreviewScreenshotTest, ThePreviewBesideThePrintedPage) {
  auto app = std::make_unique<CVantrelApp>();
  ASSERT_TRUE(app->InitInstance());
  CMainFrame* frame = app->GetMainFrame();
  ASSERT_NE(frame, nullptr);

  // Ten minutes of two channels at one second, imported into the current storage.
  recgen::NewerFile model = store_test::RecordingFile(8, 1, 600, store_test::kBaseMs, 1000);
  model.channels[0].colour = 0x000000FF;
  model.channels[1].colour = 0x00C08000;
  model.channels[1].spanLow = -80000000, model.channels[1].spanHigh = 0;
  const std::vector<uint8_t> bytes = recgen::WriteNewerFile(model).bytes;
  const std::string staged = Path("P.DAE");
  ASSERT_TRUE(vt_test::WriteFileBytes(staged, std::string(bytes.begin(), bytes.end())));
  std::string relative;
  ASSERT_EQ(app->m_currentStorage->ImportFile(staged, &relative), STORE_OK);

  QWidget* window = frame->Widget();
  window->setGeometry(0, 30, 1000, 760);
  auto* area = window->findChild<QMdiArea*>("mdiArea");
  ASSERT_NE(area, nullptr);
  vt::MdiFrameMaker maker(area);
  vt::DocTemplate graph(
      "Graph", [] { return std::make_unique<CVantrelDoc>(); },
      [] { return std::make_unique<CVantrelGraphView>(); });
  graph.SetFrameMaker(&maker);
  auto* doc = static_cast<CVantrelDoc*>(graph.OpenNewDocument());
  ASSERT_NE(doc, nullptr);
  CGVantrelDoc* d = doc->GetGadgetDocument();
  vt::SVantrelGroupEntry e;
  const std::string guid = store_test::RecordingGuid(8).ToText();
  e.keys = {{guid, 1, -1}, {guid, 2, -1}};
  ASSERT_TRUE(d->AddGroups({e}, std::nullopt, std::nullopt));
  d->m_graphName = "Graph 1";
  if (auto* child = dynamic_cast<QMdiSubWindow*>(doc->GetViews()[0]->GetFrame())) child->showMaximized();
  vt::PumpBriefly(200);
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);

  // The page as it prints: a PDF, its first page drawn by pdftoppm.
  vt_test::TempFolder printed;
  vt::PdfPrintTarget target(printed.path());
  {
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueuePrint(vt::PrintRange::All);
    ASSERT_TRUE(view->OnCommand(kFilePrint));
  }
  ASSERT_EQ(target.Files().size(), 1u);
  EXPECT_TRUE(vt::PdfFirstPageToPng(target.Files()[0], Out("print_preview_printed.png"), 80));

  // The preview is modal: its picture is taken, and it is closed, from inside its own loop.
  bool shown = false;
  QTimer::singleShot(600, [&] {
    auto* preview = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!preview || preview->objectName() != QStringLiteral("dialog.preview")) return;
    shown = true;
    vt::PumpBriefly(200);
    EXPECT_TRUE(SaveScreen("print_preview.png"));
    preview->reject();
  });
  ASSERT_TRUE(view->OnCommand(kFilePrintPreview));
  EXPECT_TRUE(shown);

  // The window layout counts as a change: the save question is answered No.
  vt::MessageBoxCapture boxes(vt::kIdNo);
  doc->SetModifiedFlag(false);
  for (vt::ChildFrame* f : vt::ChildFrame::FramesFrontToBack(area)) f->close();
  QApplication::processEvents();
  app->ExitInstance();
}

}  // namespace
