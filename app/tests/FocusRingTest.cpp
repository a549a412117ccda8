// The focus ring of the drawn windows tells where typing goes: it stands on the graph window's
// stop and on a tool window's table line only while that window holds the keyboard inside the
// active window. The keyboard moved to a pane or to another window takes the ring (and the
// focused state a screen reader reads) away; coming back brings it again on the same stop or
// line. So at most one ring shows at a time. The graph window's ring goes where its stop is
// drawn now (round the whole plot after the window is maximised), and while the arrows walk the
// traces the current trace's legend entry is the one the legend's band marks, no other.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdlib>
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
constexpr QRgb kBand = 0xFF003399;  // the legend's band under the entry it marks

int PixelsOf(QRgb colour, const vt::HostWidget* host, const vt::Rect& r) {
  const QImage& image = host->FrontImage();
  int n = 0;
  for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x)
      n += image.pixel(x, y) == colour;
  return n;
}

int RingPixels(const vt::HostWidget* host, const vt::Rect& r) { return PixelsOf(kRing, host, r); }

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

// Saves what the window shows as name, when VT_SCREENSHOT_DIR names a folder for pictures.
void KeepPicture(const vt::HostWidget* host, const char* name) {
  if (const char* dir = std::getenv("VT_SCREENSHOT_DIR"); dir && *dir)
    host->FrontImage().save(QString::fromLocal8Bit(dir) + "/" + name, "PNG");
}

TEST_F(FocusRingTest, TheGraphRingFollowsTheWindowsSizeAndShowsTheTraceTheArrowsReach) {
  StoreRecording(TwoTraceRecording(1), "A.DAE");
  ShowFrameOverTheScreen();
  CVantrelDoc* doc = OpenGraph(1);
  ASSERT_NE(doc, nullptr);
  auto* view = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  ASSERT_NE(view, nullptr);
  vt::ChildFrame* frame = FrameOf(view);
  frame->showNormal();
  frame->resize(520, 380);
  Settle();
  CGRoot* root = view->GetGraphRoot();
  auto* keys = dynamic_cast<vt::GraphKeyboard*>(root->GetKeyFocus());
  auto* graph = dynamic_cast<vt::HostWidget*>(root->GetHostWindow());
  ASSERT_TRUE(keys && graph);
  const auto key = [&](Qt::Key k) {
    QTest::keyClick(graph, k);
    Settle();
  };
  Frame().Widget()->activateWindow();
  vt::HandFocusTo(graph, Qt::TabFocusReason);
  vt::PumpUntil([&] { return graph->hasFocus(); }, 30000);
  ASSERT_TRUE(graph->hasFocus());
  key(Qt::Key_Tab);
  for (int i = 0; i < 12 && !keys->Stops().empty(); ++i) {
    const auto stops = keys->Stops();
    const auto at =
        std::find_if(stops.begin(), stops.end(), [&](const auto& s) { return s.key == keys->Focused(); });
    if (at != stops.end() && at->role == vt::AccessRole::Graphic) break;
    key(Qt::Key_Tab);
  }
  const auto stopRing = [&](const vt::AccessKey& k) {
    for (const auto& stop : keys->Stops())
      if (stop.key == k) return stop.ring;
    return vt::Rect{};
  };
  const vt::AccessKey plot = keys->Focused();
  const vt::Rect before = stopRing(plot);
  ASSERT_FALSE(before.IsEmpty());
  ASSERT_TRUE(keys->RingShown());
  // A strip along the inside of a rectangle's bottom edge, where its ring's lower side lies.
  const auto bottomOf = [](const vt::Rect& r) {
    return vt::Rect{r.left + 8, r.bottom - 4, r.right - 8, r.bottom};
  };
  EXPECT_GT(RingPixels(graph, bottomOf(before)), 0);

  frame->showMaximized();
  for (int i = 0; i < 3; ++i) Settle();
  const vt::Rect after = stopRing(plot);
  ASSERT_GT(after.bottom, before.bottom + 20);
  ASSERT_GT(after.right, before.right + 20);
  KeepPicture(graph, "ring-maximised.png");
  // Round the plot as it is drawn now; nothing left where its old bottom edge lay.
  EXPECT_GT(RingPixels(graph, bottomOf(after)), 0);
  EXPECT_GT(RingPixels(graph, vt::Rect{after.right - 4, after.top + 8, after.right, after.bottom - 8}), 0);
  EXPECT_EQ(RingPixels(graph, bottomOf(before)), 0);

  // Down and Up walk the traces: the entry of the one reached is the one entry the legend's band
  // marks, the selected channel's band gone meanwhile, and no ring stands beside the plot's,
  // which stays; back on the plot the band is the selection's again. Before, the entry reached
  // was ringed thinly while the band stayed on the selected channel, the stronger mark.
  std::vector<vt::Rect> entries;
  for (const auto& stop : keys->Stops())
    if (stop.role == vt::AccessRole::CheckBox) entries.push_back(stop.ring);
  ASSERT_EQ(entries.size(), 2u);
  const auto banded = [&](int e) { return PixelsOf(kBand, graph, entries[size_t(e)]) > 0; };
  const bool selected[2] = {banded(0), banded(1)};
  ASSERT_NE(selected[0], selected[1]) << "one channel is selected as the graph opens";
  struct Step {
    Qt::Key key;
    int entry;  // the entry of the trace reached, -1 none
  };
  for (const Step& s :
       {Step{Qt::Key_Down, 0}, Step{Qt::Key_Down, 1}, Step{Qt::Key_Up, 0}, Step{Qt::Key_Up, -1}}) {
    SCOPED_TRACE(testing::Message() << "to entry " << s.entry);
    key(s.key);
    EXPECT_EQ(keys->FocusedTrace().owner != 0, s.entry >= 0);
    for (int e = 0; e < 2; ++e) {
      EXPECT_EQ(banded(e), s.entry >= 0 ? e == s.entry : selected[e]) << e;
      EXPECT_EQ(RingPixels(graph, entries[size_t(e)]), 0) << e;
    }
    EXPECT_GT(RingPixels(graph, bottomOf(after)), 0);
    if (s.entry >= 0) KeepPicture(graph, s.entry == 0 ? "trace-first.png" : "trace-second.png");
  }
  // The mark goes with the ring: the keyboard in the report list, the band is the selection's;
  // back in the graph window, on the trace reached again.
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  ASSERT_TRUE(banded(1) && !banded(0));
  for (QWidget* to : {static_cast<QWidget*>(ReportList()), static_cast<QWidget*>(graph)}) {
    vt::HandFocusTo(to, Qt::TabFocusReason);
    vt::PumpUntil([&] { return QApplication::focusWidget() == to; }, 30000);
    for (int i = 0; i < 3; ++i) Settle();
    SCOPED_TRACE(to == graph ? "the keyboard back in the graph window" : "the keyboard in the report list");
    ASSERT_EQ(QApplication::focusWidget(), to);
    for (int e = 0; e < 2; ++e) EXPECT_EQ(banded(e), to == graph ? e == 1 : selected[e]) << e;
  }
}

}  // namespace
}  // namespace graph_frame_test
