// Going from one graph window to another in the real main frame. Whatever road brings another
// window to the front (Ctrl+F6, Ctrl+Tab, the Window menu's list, a click on its title bar, the
// close of the window in front), the cursor-control and statistics windows name the graph now in
// front and show its table on screen, and the property pane shows its selected channel. The
// windows of one graph are told apart by a number in their captions and in the Window menu's
// list, counted again as windows open and close and as the graph is renamed; the tool windows and
// the save question keep the graph's own name.
#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTest>
#include <functional>
#include <map>

#include "GraphFrameFixture.h"
#include "app/CListDoc.h"
#include "document/ui/CDlgCalculate.h"
#include "document/ui/CDlgCursorControl.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/qt/HostWidget.h"
#include "platform/gui/qt/MdiFrameWindow.h"
#include "platform/gui/testing/MessageBoxCapture.h"

namespace graph_frame_test {
namespace {

class GraphWindowSwitchTest : public GraphFrameFixture<> {
 protected:
  vt::MdiFrameWindow* Window() { return static_cast<vt::MdiFrameWindow*>(Frame().Widget()); }
  bool Run(int id) {
    const bool ran = Frame().Router().Execute(id);
    Settle();
    return ran;
  }
  // A graph window on its own recording, named as the display command names it.
  CVantrelDoc* OpenNamedGraph(uint32_t recording) {
    CVantrelDoc* doc = OpenGraph(recording);
    if (doc) doc->GetGadgetDocument()->m_graphName = doc->GetTitle();
    return doc;
  }
  // The two tool windows shown and bound to the active graph window, as Window > Cursor control
  // and Window > Statistics do.
  void OpenToolWindows() {
    ASSERT_TRUE(Run(CDlgCursorControl::kCommandId));
    ASSERT_TRUE(Run(CDlgCalculate::kCommandId));
  }
  std::string ToolCaption(const char* tool, CVantrelDoc* doc) {
    const CGVantrelGroupData* group = doc->GetGadgetDocument()->GetCurrentGroup();
    return std::string(tool) + "[" + doc->GetGadgetDocument()->m_graphName + ":" +
           (group ? group->GetName() : std::string()) + "]";
  }
  // A key pressed in the main window, which the user has gone back to.
  void PressInMainWindow(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QApplication::setActiveWindow(Window());
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != Window()) target = Window();
    QTest::keyClick(target, key, modifiers);
  }
  // The captions of the open graph windows, in the order they were made.
  std::vector<QString> Captions() {
    std::vector<QString> out;
    for (QMdiSubWindow* w : Area()->subWindowList(QMdiArea::CreationOrder))
      if (w && !w->isHidden()) out.push_back(w->windowTitle());
    return out;
  }
  // Whether the window of root shows what the root holds now: a repaint changes nothing in it.
  static bool ShowsItsRoot(CGRoot* root) {
    auto* widget = dynamic_cast<vt::HostWidget*>(root->GetHostWindow());
    if (!widget) return false;
    const QImage shown = widget->FrontImage().copy();
    widget->Invalidate(nullptr);
    Settle();
    return widget->FrontImage() == shown;
  }
  std::vector<QString> ListedTexts() {
    std::vector<QString> out;
    for (const auto& [text, checked] : ListedWindows()) out.push_back(text);
    return out;
  }
};

TEST_F(GraphWindowSwitchTest, ToolWindowsAndPropertiesFollowEveryRoadToAnotherGraphWindow) {
  std::map<CVantrelDoc*, uint32_t> recordingOf;
  std::vector<CVantrelDoc*> docs;
  for (uint32_t r = 1; r <= 3; ++r) {
    StoreRecording(TwoTraceRecording(r), "R" + std::to_string(r) + ".DAE");
    docs.push_back(OpenNamedGraph(r));
    ASSERT_NE(docs.back(), nullptr);
    recordingOf[docs.back()] = r;
    // Cursors of their own in each graph: the tables differ.
    const int64_t a = store_test::kBaseMs + r * 60000;
    docs.back()->GetGadgetDocument()->SetCursors(store_test::MsTime(a), store_test::MsTime(a + r * 30000));
  }
  Settle();
  OpenToolWindows();
  ASSERT_EQ(Frame().GetActiveGraphDocument(), docs[2]);
  ASSERT_EQ(Frame().GetCursorControl()->GetWindowText(), ToolCaption("Control", docs[2]));
  ASSERT_EQ(Frame().GetCursorControl()->GetWindowText(), "Control[Graph 3:Group 01]");

  auto frameOf = [&](int n) { return FrameOf(docs[size_t(n)]->GetViews()[0]); };
  const struct {
    const char* road;
    std::function<void()> act;
    int front;  // the window in front afterwards
  } kRoads[] = {
      {"Ctrl+F6", [&] { PressInMainWindow(Qt::Key_F6, Qt::ControlModifier); }, 0},
      {"Ctrl+Tab", [&] { PressInMainWindow(Qt::Key_Tab, Qt::ControlModifier); }, 1},
      {"Ctrl+Shift+F6", [&] { PressInMainWindow(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier); }, 0},
      {"Window list entry 2",
       [&] {
         ListedWindows();
         QAction* entry = WindowMenu()->findChild<QAction*>(QStringLiteral("window.2"));
         ASSERT_NE(entry, nullptr);
         entry->trigger();
       },
       1},
      {"click on a title bar",
       [&] {
         ASSERT_TRUE(Run(kIdWindowTile));
         vt::ChildFrame* f = frameOf(0);
         const int bar = f->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, f);
         QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(f->width() / 3, bar / 2));
       },
       0},
      {"the window in front closes",
       [&] {
         vt::MessageBoxCapture boxes(vt::kIdNo);
         frameOf(0)->close();
       },
       1},
  };
  for (const auto& r : kRoads) {
    r.act();
    Settle();
    CVantrelDoc* front = Frame().GetActiveGraphDocument();
    ASSERT_NE(front, nullptr) << r.road;
    EXPECT_EQ(front, docs[size_t(r.front)]) << r.road;
    EXPECT_EQ(Frame().GetCursorControl()->GetWindowText(), ToolCaption("Control", front)) << r.road;
    EXPECT_EQ(Frame().GetCursorControl()->GetRoot()->Control()->GetDocument(), front->GetGadgetDocument())
        << r.road;
    EXPECT_EQ(Frame().GetStatistics()->GetWindowText(), ToolCaption("Statistics", front)) << r.road;
    EXPECT_TRUE(ShowsItsRoot(Frame().GetCursorControl()->GetRoot())) << r.road;
    EXPECT_TRUE(ShowsItsRoot(Frame().GetStatistics()->GetRoot())) << r.road;
    EXPECT_EQ(Frame().ListDoc().m_channelProperties.back(),
              store_test::RecordingGuid(recordingOf[front]).ToText())
        << r.road;
  }
}

TEST_F(GraphWindowSwitchTest, WindowsOfOneGraphAreNumberedInCaptionsAndTheWindowList) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  ASSERT_NE(OpenNamedGraph(1), nullptr);
  CVantrelDoc* doc = OpenNamedGraph(1);  // "Graph 2", in front
  ASSERT_NE(doc, nullptr);
  Settle();
  OpenToolWindows();
  auto framesOf = [&] {
    std::vector<vt::ChildFrame*> out;
    for (vt::View* v : doc->GetViews()) out.push_back(FrameOf(v));
    return out;
  };
  using Texts = std::vector<QString>;
  const struct {
    const char* step;
    std::function<void()> act;
    Texts captions;  // in the order the windows were made; the list shows the same
    const char* title;
  } kSteps[] = {
      {"one window each", [] {}, {"Graph 1", "Graph 2"}, "Graph 2"},
      {"Window > Sheet",
       [&] { ASSERT_TRUE(Run(ID_WINDOW_SHEET)); },
       {"Graph 1", "Graph 2:1", "Graph 2:2"},
       "Graph 2"},
      {"Window > Alarm/Mark",
       [&] { ASSERT_TRUE(Run(ID_WINDOW_ALARM_MARK)); },
       {"Graph 1", "Graph 2:1", "Graph 2:2", "Graph 2:3"},
       "Graph 2"},
      {"the sheet closes", [&] { framesOf()[1]->close(); }, {"Graph 1", "Graph 2:1", "Graph 2:2"}, "Graph 2"},
      {"saved under a name",
       [&] { doc->SetPathName("Boiler run", false); },
       {"Graph 1", "Boiler run:1", "Boiler run:2"},
       "Boiler run"},
      {"the graph closes", [&] { framesOf()[0]->close(); }, {"Graph 1", "Boiler run"}, "Boiler run"},
  };
  for (const auto& s : kSteps) {
    s.act();
    Settle();
    EXPECT_EQ(Captions(), s.captions) << s.step;
    Texts listed;
    for (size_t i = 0; i < s.captions.size(); ++i)
      listed.push_back(QStringLiteral("&%1 ").arg(i + 1) + s.captions[i]);
    EXPECT_EQ(ListedTexts(), listed) << s.step;
    // The tool window names the graph, never a window's number.
    EXPECT_EQ(Frame().GetCursorControl()->GetWindowText(), "Control[Graph 2:Group 01]") << s.step;
    EXPECT_EQ(doc->GetTitle(), s.title) << s.step;
  }

  // The save question names the document, not one of its windows.
  ASSERT_TRUE(Run(ID_WINDOW_SHEET));
  ASSERT_EQ(Captions(), (Texts{"Graph 1", "Boiler run:1", "Boiler run:2"}));
  doc->SetModifiedFlag(true);
  vt::MessageBoxCapture boxes(vt::kIdNo);
  for (vt::ChildFrame* f : framesOf()) f->close();
  Settle();
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].request.text, "Save changes to Boiler run?");
  EXPECT_EQ(Captions(), (Texts{"Graph 1"}));
}

}  // namespace
}  // namespace graph_frame_test
