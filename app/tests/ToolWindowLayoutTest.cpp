// The two tool windows opened over a graph window through the Window commands: each is as tall
// as its table, the second opens beside the first, and both lie inside the screen's work area.
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "GraphFrameFixture.h"
#include "document/ui/CDlgCalculate.h"
#include "document/ui/CDlgCursorControl.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/Geometry.h"

namespace graph_frame_test {
namespace {

class ToolWindowLayoutTest : public GraphFrameFixture<> {};

TEST_F(ToolWindowLayoutTest, EachFitsItsTableAndTheSecondOpensBesideTheFirst) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  Frame().Widget()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  Settle();
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  Settle();
  const vt::Rect area = vt::CurrentDesktop().WorkArea();
  ASSERT_GT(area.Width(), 0);

  // Either order: the one opened second moves beside the one already open.
  for (bool cursorFirst : {true, false}) {
    SCOPED_TRACE(cursorFirst ? "cursor control first" : "statistics first");
    CDlgCursorControl* control = Frame().GetCursorControl();
    CDlgCalculate* statistics = Frame().GetStatistics();
    control->ShowWindow(false), statistics->ShowWindow(false);
    const int first = cursorFirst ? CDlgCursorControl::kCommandId : CDlgCalculate::kCommandId;
    const int second = cursorFirst ? CDlgCalculate::kCommandId : CDlgCursorControl::kCommandId;
    ASSERT_TRUE(Frame().Router().Execute(first));
    Settle();
    ASSERT_TRUE(Frame().Router().Execute(second));
    Settle();
    ASSERT_TRUE(control->IsWindowVisible() && statistics->IsWindowVisible());

    // Two channels: the cursor control's table has four lines of 16 pixels, the statistics two of 18.
    EXPECT_EQ(control->GetRoot()->Control()->m_sheet->m_lineCount, 4);
    EXPECT_EQ(control->GetClientRect().Height(), 56 + 20 + 4 * 16 + 2);
    EXPECT_EQ(control->GetClientRect().Width(), 453);
    const int figures = statistics->GetRoot()->Calculate()->m_lineCount;
    if (cursorFirst) {
      EXPECT_EQ(figures, 2);
    }
    EXPECT_EQ(statistics->GetClientRect().Height(), 47 + 20 + std::max(figures, 1) * 18 + 2);
    EXPECT_EQ(statistics->GetClientRect().Width(), 473);

    // The gadgets keep their full size: the printed tables do not change with the windows.
    EXPECT_EQ(control->GetRoot()->Control()->Rect().Height(), 462);
    EXPECT_EQ(statistics->GetRoot()->Calculate()->Rect().Height(), 389);

    const vt::Rect a = control->GetWindowRect(), b = statistics->GetWindowRect();
    EXPECT_FALSE(vt::RectsOverlap(a, b));
    EXPECT_TRUE(vt::RectInside(a, area));
    EXPECT_TRUE(vt::RectInside(b, area));
  }
}

}  // namespace
}  // namespace graph_frame_test
