// The program's drawn windows read over the desktop's accessibility bus by a screen reader's
// client (atspi_tree.py, on pyatspi): a graph window shows its tabs, its plot named with the group
// and the shown time, the traces and the legend's channels; the automatic import folder dialog
// its buttons, its named drop-down and its table of folders with check boxes; neither shows a
// password field or an unnamed hidden editor. Runs under xvfb_accessibility.sh, which starts the
// buses; skipped elsewhere. The screens and the trees read go to the artefacts folder.
#include <QCoreApplication>
#include <QProcess>
#include <cstdlib>
#include <fstream>
#include <string>

#include "GraphFrameFixture.h"
#include "ScreenshotTest.h"
#include "app/dialogs/CDlgImportFolder.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PumpUntil.h"

namespace graph_frame_test {
namespace {

class AtspiTreeTest : public GraphFrameFixture<vt_test::ScreenshotTest> {
 protected:
  void SetUp() override {
    const char* bus = std::getenv("VT_ATSPI_BUS");
    const char* script = std::getenv("VT_ATSPI_TREE");
    if (!bus || std::string(bus) != "1" || !script)
      GTEST_SKIP() << "no accessibility bus (run by xvfb_accessibility.sh)";
    script_ = script;
    GraphFrameFixture::SetUp();
  }

  // The tree of this process as the bus gives it; empty (and the reason) when it is not there.
  std::string ReadTree(const std::string& artefact, std::string* reason) {
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QString::fromStdString(script_), QString::number(QCoreApplication::applicationPid())});
    // The program answers the reader's questions from its event loop meanwhile.
    vt::PumpUntil([&] { return reader.state() == QProcess::NotRunning; }, 90000);
    if (reader.state() != QProcess::NotRunning) {
      reader.kill();
      reader.waitForFinished();
      *reason = "the reader did not finish";
      return {};
    }
    const std::string tree = reader.readAllStandardOutput().toStdString();
    std::ofstream(Out(artefact)) << tree;
    if (reader.exitCode() != 0) *reason = reader.readAllStandardError().toStdString();
    return tree;
  }

  std::string script_;
};

bool Has(const std::string& tree, const std::string& line) { return tree.find(line) != std::string::npos; }

TEST_F(AtspiTreeTest, AGraphWindowAndTheImportFolderDialogReadAsAScreenReaderHearsThem) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  ShowFrameOverTheScreen();
  ASSERT_NE(OpenGraph(), nullptr);
  Show();
  ASSERT_TRUE(SaveScreen("accessible-graph-window.png"));
  std::string reason;
  const std::string graph = ReadTree("accessible-graph-window.txt", &reason);
  if (graph.empty() && !reason.empty()) GTEST_SKIP() << "the accessibility bus did not answer: " << reason;
  EXPECT_TRUE(Has(graph, "page tab | ")) << graph;
  EXPECT_TRUE(Has(graph, "image | ")) << graph;      // the plot
  EXPECT_TRUE(Has(graph, "check box | ")) << graph;  // the legend's channels
  EXPECT_FALSE(Has(graph, "password text")) << graph;
  // The windows made ahead and not shown yet are listed under names of their own.
  EXPECT_FALSE(Has(graph, "dialog | Dialog |")) << graph;
  EXPECT_FALSE(Has(graph, "dialog |  |")) << graph;
  // The menus and tool buttons keep their names, without the shortcut.
  EXPECT_FALSE(Has(graph, "\\t")) << graph;

  std::string dialogTree;
  vt::OnNextDialog(CDlgImportFolder::kTemplateId, [&](vt::DialogWindow& d) {
    Show();
    EXPECT_TRUE(SaveScreen("accessible-import-folder-dialog.png"));
    dialogTree = ReadTree("accessible-import-folder-dialog.txt", &reason);
    d.EndDialog(2);
  });
  app_->OnAutoImportSettings();
  EXPECT_TRUE(Has(dialogTree, "dialog | Automatic import folder setting")) << dialogTree;
  for (const char* button : {"Create", "Delete", "OK", "Cancel"})
    EXPECT_TRUE(Has(dialogTree, std::string("push button | ") + button + " |")) << button << "\n"
                                                                                << dialogTree;
  EXPECT_TRUE(Has(dialogTree, "combo box | Monitoring")) << dialogTree;
  EXPECT_TRUE(Has(dialogTree, "table | ")) << dialogTree;
  EXPECT_TRUE(Has(dialogTree, "table column header | Folder")) << dialogTree;
  EXPECT_FALSE(Has(dialogTree, "password text")) << dialogTree;
}

}  // namespace
}  // namespace graph_frame_test
