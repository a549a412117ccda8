// A picture of the program's three panes filled over a data root prepared with the vtstore tool
// (two generated recordings imported into the storage "Line 1"), with a graph window open: the
// navigation tree with its instrument, the file list of all data in the Search pane, "Graph 1"
// showing the selected file and, in the property pane, the graph window's selected channel; and the
// same panes under a dark desktop palette, their texts still dark on white. Runs only when
// VT_SCREENSHOT_DIR names the folder for the pictures (xvfb_dialogs.sh runs it under a virtual X server).
#include <QProcess>
#include <QTreeWidget>

#include "GraphFrameFixture.h"
#include "app/CListDoc.h"
#include "app/CNavigationDoc.h"
#include "app/qt/CNavigationWnd.h"
#include "app/tests/DarkPalette.h"
#include "app/tests/ScreenshotTest.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/qt/PropertyGrid.h"
#include "platform/gui/qt/ReportView.h"

namespace graph_frame_test {
namespace {

int RunVtstore(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(VT_VTSTORE_PROGRAM), args);
  if (!p.waitForFinished(60000)) return -1;
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class PanesScreenshotTest : public GraphFrameFixture<vt_test::ScreenshotTest> {
 protected:
  void PrepareRoot() override {
    QStringList files;
    for (uint32_t r : {1u, 2u}) {
      const std::vector<uint8_t> bytes = recgen::WriteNewerFile(TwoTraceRecording(r)).bytes;
      const std::string path = root_ + "/REC" + std::to_string(r) + ".DAE";
      ASSERT_TRUE(vt_test::WriteFileBytes(path, std::string(bytes.begin(), bytes.end())));
      files << QString::fromStdString(path);
    }
    ASSERT_EQ(RunVtstore({QStringLiteral("create"), QStringLiteral("Line 1")}), 0);
    ASSERT_EQ(RunVtstore(QStringList{QStringLiteral("import"), QStringLiteral("Line 1")} + files), 0);
  }
  // The main window over the screen showing all data's file list, the first file current and
  // selected; the navigation pane, or null (with a failure) when something is missing.
  CNavigationWnd* ShowAllDataFirstFileCurrent() {
    Frame().Widget()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    // (The pane's class has no meta-object of its own: found by name.)
    auto* navigation =
        static_cast<CNavigationWnd*>(Frame().Widget()->findChild<QWidget*>(QStringLiteral("navigationPane")));
    QTreeWidgetItem* files = navigation ? navigation->FindNode(CNavigationDoc::NODE_FILE, "") : nullptr;
    EXPECT_NE(files, nullptr);
    if (!files) return nullptr;
    navigation->DataTree()->expandAll();
    navigation->DataTree()->setCurrentItem(files);
    Show();
    CListDoc& list = Frame().ListDoc();
    EXPECT_EQ(list.m_listKind, LIST_KIND_FILE);
    EXPECT_EQ(list.GetItemCount(), 2);
    if (list.GetItemCount() != 2) return nullptr;
    list.m_currentItem = 0;
    list.m_selection = {0};
    list.m_selectedCount = 1;
    list.Notify(LIST_NOTIFY_CURRENT);
    return navigation;
  }
};

TEST_F(PanesScreenshotTest, PanesFilledWithAGraphWindowOpen) {
  ASSERT_NE(ShowAllDataFirstFileCurrent(), nullptr);
  ASSERT_TRUE(Frame().Router().Execute(32814));
  CVantrelDoc* doc = Frame().GetActiveGraphDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), "Graph 1");
  FrameOf(doc->GetViews()[0])->showMaximized();
  Show();
  EXPECT_TRUE(SaveScreen("panes_with_graph_window.png"));
}

TEST_F(PanesScreenshotTest, PanesStayReadableUnderADarkPalette) {
  vt_test::ScopedDarkPalette dark;
  CNavigationWnd* navigation = ShowAllDataFirstFileCurrent();
  ASSERT_NE(navigation, nullptr);
  Show();
  ASSERT_TRUE(SaveScreen("panes_dark_palette.png"));
  const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  // Texts on the screen: a tree row other than the current one, the report list's second row, a
  // property row.
  // (Neither class has a meta-object of its own: found by name.)
  auto* view =
      static_cast<vt::ReportView*>(Frame().Widget()->findChild<QWidget*>(QStringLiteral("reportList")));
  auto* grid =
      static_cast<vt::PropertyGrid*>(Frame().Widget()->findChild<QWidget*>(QStringLiteral("propertyGrid")));
  ASSERT_TRUE(view && grid && grid->topLevelItemCount() > 0);
  QTreeWidget* tree = navigation->DataTree();
  const struct {
    const char* what;
    QWidget* widget;
    QRect rect;
  } texts[] = {
      {"navigation row", tree->viewport(), tree->visualItemRect(tree->topLevelItem(0)).adjusted(22, 0, 0, 0)},
      {"report row", view->viewport(), view->visualRect(view->model()->index(1, 1))},
      {"property row", grid->viewport(),
       grid->visualItemRect(grid->topLevelItem(0)->child(0)).adjusted(grid->columnWidth(0), 0, 0, 0)},
  };
  for (const auto& t : texts) {
    const QRect global(t.widget->mapToGlobal(t.rect.topLeft()), t.rect.size());
    EXPECT_GE(vt_test::TextContrast(screen, global), 4.5) << t.what;
  }
}

}  // namespace
}  // namespace graph_frame_test
