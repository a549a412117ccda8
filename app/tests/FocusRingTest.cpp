// The focus ring of the drawn windows tells where typing goes: it stands on the graph window's
// stop and on a tool window's table line only while that window holds the keyboard inside the
// active window. The keyboard moved to a pane or to another window takes the ring (and the
// focused state a screen reader reads) away; coming back brings it again on the same stop or
// line. So at most one ring shows at a time.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "GraphFrameFixture.h"
#include "document/ui/CDlgCursorControl.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "document/ui/GraphKeyboard.h"
#include "gadget/CGRoot.h"
#include "gadget/sheet/DialogKeyboard.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/FocusHandOver.h"
#include "platform/gui/qt/HostWidget.h"

namespace graph_frame_test {
namespace {

constexpr QRgb kRing = 0xFF0050A0;  // the focus ring's colour on the window

int RingPixels(const vt::HostWidget* host, const vt::Rect& r) {
  const QImage& image = host->FrontImage();
  int n = 0;
  for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x)
      n += image.pixel(x, y) == kRing;
  return n;
}

// Whether a screen reader is told something in the host has the focus.
bool ToldFocused(vt::HostWidget* host) {
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(host);
  QAccessibleInterface* told = view ? view->focusChild() : nullptr;
  return told && told != view && told->state().focused;
}

class FocusRingTest : public GraphFrameFixture<> {};

TEST_F(FocusRingTest, OnlyTheWindowWithTheKeyboardShowsItsRing) {
  StoreRecording(TwoTraceRecording(1), "A.DAE");
  ShowFrameOverTheScreen();
  CVantrelDoc* doc = OpenGraph(1);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(RunCommand(CDlgCursorControl::kCommandId));
  Settle();
  auto* view = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  ASSERT_NE(view, nullptr);
  CGRoot* graphRoot = view->GetGraphRoot();
  auto* graphKeys = dynamic_cast<vt::GraphKeyboard*>(graphRoot->GetKeyFocus());
  auto* graph = dynamic_cast<vt::HostWidget*>(graphRoot->GetHostWindow());
  vt::DialogWindow* tool = Frame().GetCursorControl();
  auto* control = dynamic_cast<vt::HostWidget*>(tool->Host());
  auto* toolRoot = dynamic_cast<CGRoot*>(control->Client());
  auto* toolKeys = dynamic_cast<vt::DialogKeyboard*>(toolRoot->GetKeyFocus());
  vt::ReportView* list = ReportList();
  ASSERT_TRUE(graphKeys && graph && control && toolKeys && list);

  // Each window once given the keyboard by a key: the graph window on its plot, the tool window
  // on its table's line.
  const auto give = [&](QWidget* widget) {
    vt::HandFocusTo(widget, Qt::TabFocusReason);
    vt::PumpUntil([&] { return QApplication::focusWidget() == widget; }, 30000);
    for (int i = 0; i < 3; ++i) Settle();
    return QApplication::focusWidget() == widget;
  };
  Frame().Widget()->activateWindow();
  QApplication::setActiveWindow(Frame().Widget());
  ASSERT_TRUE(give(control));
  ASSERT_TRUE(toolKeys->RingShown());
  ASSERT_TRUE(give(graph));
  QTest::keyClick(graph, Qt::Key_Tab);
  QTest::keyClick(graph, Qt::Key_Tab, Qt::ShiftModifier);
  Settle();
  ASSERT_TRUE(graphKeys->RingShown());
  const vt::AccessKey graphStop = graphKeys->Focused();
  CGPrimitive* toolStop = toolKeys->Focused();
  ASSERT_NE(toolStop, nullptr);

  const auto graphRing = [&] {
    for (const auto& stop : graphKeys->Stops())
      if (stop.key == graphKeys->Focused()) return RingPixels(graph, stop.ring);
    return 0;
  };
  const auto toolRing = [&] { return RingPixels(control, toolKeys->FocusRect()); };

  struct Step {
    const char* name;
    QWidget* to;  // where the keyboard goes
    bool graphRinged, toolRinged;
  };
  const std::vector<Step> steps = {
      {"the graph window", graph, true, false},
      {"the report list in the same window", list, false, false},
      {"the graph window again", graph, true, false},
      {"the tool window (the main window inactive)", control, false, true},
      {"the graph window, its window active again", graph, true, false},
      {"the report list, from the graph window", list, false, false},
      {"the tool window, from the report list", control, false, true},
      {"the report list, back from the tool window", list, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(give(s.to));
    EXPECT_EQ(graphRing() > 0, s.graphRinged);
    EXPECT_EQ(toolRing() > 0, s.toolRinged);
    EXPECT_EQ(ToldFocused(graph), s.graphRinged);
    EXPECT_EQ(ToldFocused(control), s.toolRinged);
    // The focus itself is kept for the keyboard's return.
    EXPECT_EQ(graphKeys->Focused(), graphStop);
    EXPECT_EQ(toolKeys->Focused(), toolStop);
  }
}

}  // namespace
}  // namespace graph_frame_test
