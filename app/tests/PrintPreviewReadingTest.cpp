// What a screen reader reads of File > Print Preview: the page is a picture, so the preview reads
// out the words and values printed on the shown page. For the graph view and the sheet view of
// one recording the page read holds the graph's name and its channels, the sheet's page its
// values, and every word read is one the printed page has (nothing clipped away or painted over
// is read).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QStringList>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "GraphFrameFixture.h"
#include "app/tests/ModalWatch.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/gui/testing/PdfPrintTarget.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"

namespace graph_frame_test {
namespace {

constexpr int kFilePrintPreview = 57609;
constexpr int kWindowSheet = 32946;

std::set<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::set<std::string> words;
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

class PrintPreviewReadingTest : public GraphFrameFixture<> {
 protected:
  // Opens the preview with open, reads its first page's name and text as a screen reader would,
  // then prints that page through the preview's Print button; the printed page's text in *printed.
  QString ReadFirstPage(const std::function<bool()>& open, QString* name, std::string* printed) {
    vt_test::TempFolder folder;
    vt::PdfPrintTarget target(folder.path());
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueuePrint(vt::PrintRange::All);
    QString text;
    {
      const vt_test::ModalWatch watch(
          "the print preview",
          [](QWidget* modal) { return modal->objectName() == QStringLiteral("dialog.preview"); },
          [&](QWidget* modal) {
            auto* picture = modal->findChild<QLabel*>(QStringLiteral("preview.picture"));
            QAccessibleInterface* page = picture ? QAccessible::queryAccessibleInterface(picture) : nullptr;
            if (page && page->textInterface()) {
              *name = page->text(QAccessible::Name);
              text = page->textInterface()->text(0, page->textInterface()->characterCount());
            }
            auto* print = modal->findChild<QAbstractButton*>(QStringLiteral("preview.print"));
            if (print)
              print->click();
            else
              modal->close();
          });
      EXPECT_TRUE(open());
    }
    EXPECT_EQ(target.Files().size(), 1u);
    if (target.Files().size() == 1u) *printed = vt::PdfText(target.Files()[0], 1, 1);
    return text;
  }

  void ExpectEveryWordPrinted(const QString& read, const std::string& printed) {
    const std::set<std::string> onPaper = Words(printed);
    for (const std::string& w : Words(read.toStdString()))
      EXPECT_TRUE(onPaper.count(w)) << "read but not printed: " << w << "\n" << printed;
  }
};

TEST_F(PrintPreviewReadingTest, TheGraphsAndTheSheetsPagesAreReadAsTheyPrint) {
  QAccessible::setActive(true);
  StoreRecording(TwoTraceRecording(), "A.DAE");
  Frame().Widget()->setGeometry(0, 30, 1000, 760);
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  doc->GetGadgetDocument()->m_graphName = "Graph 1";
  Settle();

  QString name;
  std::string printed;
  const QString graph =
      ReadFirstPage([&] { return Frame().Router().Execute(kFilePrintPreview); }, &name, &printed);
  EXPECT_TRUE(name.startsWith(QStringLiteral("Page 1 of "))) << name.toStdString();
  EXPECT_TRUE(graph.contains(QStringLiteral("\nGraph name : Graph 1\n"))) << graph.toStdString();
  ExpectEveryWordPrinted(graph, printed);

  ASSERT_TRUE(Frame().Router().Execute(kWindowSheet));
  Settle();
  const QString sheet =
      ReadFirstPage([&] { return Frame().Router().Execute(kFilePrintPreview); }, &name, &printed);
  // A row of the sheet reads as one line: its time and each channel's value (the recording's
  // second record: 1 and -101 x 10^5).
  EXPECT_TRUE(sheet.contains(QStringLiteral("\nGraph name : Graph 1\n"))) << sheet.toStdString();
  EXPECT_TRUE(sheet.contains(QStringLiteral("\n2023/11/14 22:13:21 1 -10100000\n"))) << sheet.toStdString();
  ExpectEveryWordPrinted(sheet, printed);
}

}  // namespace
}  // namespace graph_frame_test
