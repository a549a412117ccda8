// Where the tool windows open the first time: clear of the active graph window's plot, its tabs,
// an open sheet and the Search form's controls (one by one) wherever the screen has room, else
// over what matters least; the second may move the first beside it while the first stands where
// it was placed; later openings keep the place the window had, the one the user moved it to too.
//
// The screens are those the Search pane is laid out for (MainFrameTest). One process has one
// screen and one scale, so the table runs the probe below once per screen in a process of its
// own (this test program again, on the offscreen platform with a screen of the row's size and
// QT_SCALE_FACTOR), all at once; each row's verdict is the probe's exit status.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <cstdio>
#include <memory>
#include <vector>

#include "GraphFrameFixture.h"
#include "document/ui/CDlgCalculate.h"
#include "document/ui/CDlgCursorControl.h"
#include "document/ui/CVantrelViewBase.h"
#include "document/ui/ToolWindowPlacement.h"
#include "gadget/CGSkPageController.h"
#include "platform/gui/Geometry.h"
#include "platform/gui/HostWindow.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgWaveform.h"

namespace graph_frame_test {
namespace {

constexpr const char* kProbeVariable = "VT_TOOL_PLACE_PROBE";

vt::Rect ToRect(const QRect& r) {
  return vt::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

int64_t Covered(const vt::Rect& a, const vt::Rect& b) {
  const vt::Rect c = vt::IntersectRects(a, b);
  return int64_t(c.Width()) * c.Height();
}

std::string Text(const vt::Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// A rectangle of a view's window on the screen, as far as the windows area shows it.
vt::Rect Shown(vt::View* view, vt::Rect r, const QMdiArea* area) {
  const vt::Point at = view->GetHostWindow()->ClientToScreen({r.left, r.top});
  r = vt::OffsetRect(r, at.x - r.left, at.y - r.top);
  const QWidget* viewport = area->viewport();
  return vt::IntersectRects(r, ToRect(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size())));
}

// The plot of the graph window on the screen, as far as the windows area shows it.
vt::Rect PlotShown(CVantrelDoc* doc, const QMdiArea* area) {
  auto* view = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  CGNgWaveform* panel = view && view->GetGraphRoot() ? view->GetGraphRoot()->FindPanel() : nullptr;
  if (!panel) return {};
  vt::Rect plot;
  panel->m_graph->m_screen->GetAbsoluteRect(&plot);
  return Shown(view, plot, area);
}

// The legend of the graph window on the screen, as far as the windows area shows it.
vt::Rect LegendShown(CVantrelDoc* doc, const QMdiArea* area) {
  auto* view = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  CGNgWaveform* panel = view && view->GetGraphRoot() ? view->GetGraphRoot()->FindPanel() : nullptr;
  if (!panel || !panel->m_graph->m_legend) return {};
  vt::Rect legend;
  panel->m_graph->m_legend->GetAbsoluteRect(&legend);
  return Shown(view, legend, area);
}

// The current group's tab of a view, on the screen; empty without one.
vt::Rect TabShown(vt::View* view, const CGSkPageController* controller, const QMdiArea* area) {
  const CGTabPage* page = controller ? controller->PageAt(controller->m_current) : nullptr;
  return page ? Shown(view, page->TabRect(), area) : vt::Rect{};
}

TEST(ToolWindowPlaceTest, ThePlaceNearestTheFirstOneThatCoversLeast) {
  const vt::Rect area{0, 0, 1000, 700};
  const struct {
    const char* what;
    vt::Rect window;  // where it stands before it is placed (centred on the main window)
    vt::Rect plot, form, other;
    vt::Point expected;
  } kCases[] = {
      {"already clear: stays", {100, 400, 500, 550}, {520, 300, 900, 650}, {0, 0, 600, 100}, {}, {100, 400}},
      {"over the plot: beside it, the nearest side",
       {300, 300, 700, 450},
       {400, 200, 1000, 700},
       {0, 0, 600, 100},
       {},
       {0, 300}},
      {"over the form: below it, over the list",
       {300, 50, 700, 150},
       {0, 400, 1000, 700},
       {0, 0, 800, 120},
       {},
       {300, 120}},
      {"nowhere clear: least of the plot, then of the form",
       {300, 300, 700, 500},
       {0, 200, 1000, 700},
       {0, 0, 1000, 150},
       {},
       {300, 0}},
      {"the other tool window comes first, then the plot",
       {300, 300, 700, 500},
       {0, 300, 1000, 700},
       {},
       {0, 0, 1000, 200},
       {300, 204}},
      {"larger than the screen: its top left corner",
       {200, 200, 1400, 900},
       {0, 300, 1000, 700},
       {},
       {},
       {0, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const vt::Point at = vt::ClearToolWindowPlace(c.window, area, {c.plot, {}, {c.form}, {}, {}}, c.other);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
  }
}

// The legend beside the plot is read as the plot is: a window that would stand over both moves
// clear of both where the screen has room, not merely off the plot onto the legend.
TEST(ToolWindowPlaceTest, AWindowStandsClearOfTheLegendWhereTheScreenHasRoom) {
  const vt::Rect area{0, 0, 1000, 700};
  vt::ToolWindowClearance keep;
  keep.plot = {100, 100, 600, 500};
  keep.legend = {600, 100, 800, 500};
  const vt::Point at = vt::ClearToolWindowPlace({550, 200, 750, 350}, area, keep, {});
  const vt::Rect placed{at.x, at.y, at.x + 200, at.y + 150};
  EXPECT_FALSE(vt::RectsOverlap(placed, keep.plot)) << Text(placed);
  EXPECT_FALSE(vt::RectsOverlap(placed, keep.legend)) << Text(placed);
  EXPECT_EQ(at.x, 800);  // the nearest such place: right of the legend
  EXPECT_EQ(at.y, 200);
}

TEST(ToolWindowPlaceTest, WhatIsCoveredWhereNothingCanStayClear) {
  const vt::Rect area{0, 0, 400, 400};
  const struct {
    const char* what;
    vt::Rect window;
    vt::ToolWindowClearance keep;
    vt::Point expected;
  } kCases[] = {
      // The form's two rows leave room between them, which its whole rectangle would not.
      {"between the form's rows, clear of the plot below",
       {50, 100, 350, 200},
       {{0, 200, 400, 400},
        {},
        {{0, 0, 100, 30}, {110, 0, 400, 30}, {0, 160, 180, 190}, {190, 160, 400, 190}},
        {},
        {}},
       {50, 60}},
      {"an open sheet is kept like the plot: the form's controls are covered instead",
       {50, 220, 350, 370},
       {{}, {0, 200, 400, 400}, {{0, 0, 400, 100}}, {}, {}},
       {50, 50}},
      {"where the plot must be covered, a little more of it rather than the form",
       {50, 120, 350, 320},
       {{100, 150, 300, 400}, {}, {{0, 0, 400, 100}}, {}, {}},
       {50, 100}},
      {"the tab row is covered before the form's controls",
       {50, 60, 350, 210},
       {{0, 300, 400, 400}, {}, {{0, 0, 400, 100}}, {0, 200, 400, 220}, {}},
       {50, 100}},
      {"a tab is a control: the rest of its row is covered instead",
       {20, 60, 220, 210},
       {{0, 300, 400, 400}, {}, {{0, 0, 400, 100}, {0, 200, 60, 220}}, {0, 200, 400, 220}, {}},
       {60, 100}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const vt::Point at = vt::ClearToolWindowPlace(c.window, area, c.keep, {});
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
  }
}

TEST(ToolWindowPlaceTest, TheSecondWindowMovesTheFirstBesideItWhereThatLeavesMoreClear) {
  // A wide screen: the plot below, the form's controls at the left; Control (400 x 200) was
  // placed in the room right of the form, where Statistics (450 x 250) finds none beside it.
  const vt::Rect area{0, 0, 1300, 700};
  const vt::ToolWindowClearance keep{{300, 400, 1300, 700}, {}, {{0, 0, 280, 200}}, {}, {}};
  const vt::Rect control{560, 0, 960, 200}, statistics{425, 225, 875, 475};
  const struct {
    const char* what;
    bool controlMayMove;
    vt::Point control, statistics;
  } kCases[] = {
      // Together they fit right of the form: Control moves the least, Statistics to its right.
      {"Control still where it was placed: both clear", true, {446, 0}, {850, 150}},
      // Moved by the user, Control stays: Statistics covers a little of the form, not the plot.
      {"Control where the user put it: it stays", false, {560, 0}, {106, 150}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const vt::ToolWindowPair at =
        vt::PlaceToolWindowsTogether(control, c.controlMayMove, statistics, area, keep);
    EXPECT_EQ(at.first.x, c.control.x);
    EXPECT_EQ(at.first.y, c.control.y);
    EXPECT_EQ(at.second.x, c.statistics.x);
    EXPECT_EQ(at.second.y, c.statistics.y);
  }
}

// The main window as a first start shows it, a graph window opened in it, then Window > Cursor
// control and Window > Statistics; runs only inside a process the table started.
class ToolWindowPlaceProbe : public GraphFrameFixture<> {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty(kProbeVariable)) GTEST_SKIP() << "run by ToolWindowPlaceScreens";
    GraphFrameFixture::SetUp();
  }
};

TEST_F(ToolWindowPlaceProbe, Probe) {
  CVantrelDoc* doc = OpenGraphAtFirstStart();
  ASSERT_NE(doc, nullptr);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const vt::Rect plot = PlotShown(doc, Area());
  auto* graph = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  ASSERT_NE(graph, nullptr);
  const vt::Rect tab = TabShown(graph, graph->GetGraphRoot()->GetPageController(), Area());
  const auto* form = Frame().Widget()->findChild<QScrollArea*>(QStringLiteral("search.host"));
  ASSERT_TRUE(form && form->widget());
  QPushButton* save = nullptr;
  for (auto* b : form->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Save the cond.")) save = b;
  ASSERT_NE(save, nullptr);
  const vt::Rect button = ToRect(QRect(save->mapToGlobal(QPoint(0, 0)), save->size()));
  // The form's controls one by one: the room between them is free.
  std::vector<vt::Rect> controls;
  for (const QWidget* w : form->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisible()) controls.push_back(ToRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())));
  ASSERT_GE(controls.size(), 5u);
  const auto coveredControls = [&](const vt::Rect& r) {
    int64_t sum = 0;
    for (const vt::Rect& c : controls) sum += Covered(r, c);
    return sum;
  };
  ASSERT_FALSE(plot.IsEmpty());
  ASSERT_FALSE(tab.IsEmpty());
  const vt::Rect legend = LegendShown(doc, Area());
  ASSERT_FALSE(legend.IsEmpty());

  ASSERT_TRUE(RunCommand(CDlgCursorControl::kCommandId));
  ASSERT_TRUE(RunCommand(CDlgCalculate::kCommandId));
  for (int i = 0; i < 3; ++i) Settle();
  const vt::Rect control = Frame().GetCursorControl()->GetWindowRect();
  const vt::Rect statistics = Frame().GetStatistics()->GetWindowRect();
  SCOPED_TRACE(testing::Message() << "screen " << screen.width() << " x " << screen.height() << " at "
                                  << QGuiApplication::primaryScreen()->devicePixelRatio() << "; plot "
                                  << Text(plot) << ", tab " << Text(tab) << ", Control " << Text(control)
                                  << ", Statistics " << Text(statistics));

  const vt::Rect area = ToRect(screen);
  EXPECT_TRUE(vt::RectInside(control, area));
  EXPECT_TRUE(vt::RectInside(statistics, area));
  EXPECT_FALSE(vt::RectsOverlap(control, statistics));
  // Control, opened first, covers neither the plot nor the form's controls; nor does Statistics
  // beside it, but where the screen is too small for both (VT_TOOL_PLACE_TIGHT), it covers a
  // little of the form, never its "Save the cond." button.
  EXPECT_EQ(Covered(control, plot), 0);
  EXPECT_EQ(coveredControls(control), 0);
  EXPECT_EQ(Covered(statistics, plot), 0);
  EXPECT_FALSE(vt::RectsOverlap(statistics, button));
  EXPECT_FALSE(vt::RectsOverlap(control, button));
  // Where the screen has room beside the graph window, neither covers its legend.
  if (!qEnvironmentVariableIsEmpty("VT_TOOL_PLACE_LEGEND_ROOM")) {
    EXPECT_EQ(Covered(control, legend), 0) << "legend " << Text(legend);
    EXPECT_EQ(Covered(statistics, legend), 0) << "legend " << Text(legend);
  }
  if (qEnvironmentVariableIsEmpty("VT_TOOL_PLACE_TIGHT")) {
    EXPECT_EQ(coveredControls(statistics), 0);
    // Nor the group's tab above the plot, nor, once Window > Sheet has opened the sheet over
    // the graph window, the sheet's own tab.
    EXPECT_FALSE(vt::RectsOverlap(control, tab));
    EXPECT_FALSE(vt::RectsOverlap(statistics, tab));
    ASSERT_TRUE(RunCommand(ID_WINDOW_SHEET));
    for (int i = 0; i < 3; ++i) Settle();
    CVantrelSheetView* sheet = nullptr;
    for (vt::View* view : doc->GetViews())
      if (auto* s = dynamic_cast<CVantrelSheetView*>(view)) sheet = s;
    ASSERT_TRUE(sheet && sheet->GetSheetRoot());
    const vt::Rect sheetTab = TabShown(sheet, sheet->GetSheetRoot()->GetPageController(), Area());
    ASSERT_FALSE(sheetTab.IsEmpty());
    EXPECT_FALSE(vt::RectsOverlap(control, sheetTab)) << "sheet's tab " << Text(sheetTab);
    EXPECT_FALSE(vt::RectsOverlap(statistics, sheetTab)) << "sheet's tab " << Text(sheetTab);
  }
}

TEST(ToolWindowPlaceScreens, EachScreenOfTheSearchPaneLeavesThePlotAndTheFormClear) {
  const struct {
    int width, height;  // the screen's own pixels
    const char* scale;
    bool tight;       // too small for both windows beside the plot and the form
    bool legendRoom;  // room for both clear of the legend too
  } kScreens[] = {{1366, 768, "1.5", true, false}, {640, 480, "1", true, false},
                  {1920, 1080, "2", false, false}, {1024, 768, "1", false, false},
                  {1280, 800, "1", false, false},  {1920, 1080, "1", false, true}};
  vt_test::TempFolder folder;
  std::vector<std::unique_ptr<QProcess>> probes;
  for (const auto& s : kScreens) {
    const std::string screen =
        "{\"screens\": [{\"name\": \"s\", \"x\": 0, \"y\": 0, \"width\": " + std::to_string(s.width) +
        ", \"height\": " + std::to_string(s.height) + ", \"dpi\": 96, \"dpr\": 1}]}";
    const QString config = QString::fromStdString(
        folder.Write("screen_" + std::to_string(s.width) + "x" + std::to_string(s.height) + ".json", screen));
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(s.scale));
    env.insert(QString::fromLatin1(kProbeVariable), QStringLiteral("1"));
    if (s.tight) env.insert(QStringLiteral("VT_TOOL_PLACE_TIGHT"), QStringLiteral("1"));
    if (s.legendRoom) env.insert(QStringLiteral("VT_TOOL_PLACE_LEGEND_ROOM"), QStringLiteral("1"));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=ToolWindowPlaceProbe.*")});
    probes.push_back(std::move(p));
  }
  for (size_t i = 0; i < probes.size(); ++i) {
    QProcess& p = *probes[i];
    const bool ended = p.waitForFinished(120000);
    EXPECT_TRUE(ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << kScreens[i].width << "x" << kScreens[i].height << " at " << kScreens[i].scale << ":\n"
        << p.readAll().toStdString();
  }
}

class ToolWindowReopenTest : public GraphFrameFixture<> {};

TEST_F(ToolWindowReopenTest, AWindowTheUserMovedOpensAgainWhereItWasLeft) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  Frame().Widget()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  Settle();
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  for (int i = 0; i < 3; ++i) Settle();
  const vt::Rect area = ToRect(QGuiApplication::primaryScreen()->availableGeometry());
  vt::DialogWindow* control = Frame().GetCursorControl();
  vt::DialogWindow* statistics = Frame().GetStatistics();
  for (const auto& [id, window] :
       {std::pair<int, vt::DialogWindow*>{CDlgCursorControl::kCommandId, control},
        std::pair<int, vt::DialogWindow*>{CDlgCalculate::kCommandId, statistics}}) {
    SCOPED_TRACE(id);
    control->ShowWindow(false), statistics->ShowWindow(false);
    ASSERT_TRUE(RunCommand(id));
    const vt::Rect placed = window->GetWindowRect();
    const vt::Rect plot = PlotShown(doc, Area());
    ASSERT_FALSE(plot.IsEmpty());
    EXPECT_FALSE(vt::RectsOverlap(placed, plot));
    // The user puts it over the plot, closes it and opens it again: it stays there.
    window->MoveWindowTo(std::min(plot.left, area.right - placed.Width()),
                         std::min(plot.top, area.bottom - placed.Height()));
    Settle();
    const vt::Rect moved = window->GetWindowRect();
    ASSERT_TRUE(vt::RectsOverlap(moved, plot));
    window->ShowWindow(false);
    ASSERT_TRUE(RunCommand(id));
    EXPECT_EQ(window->GetWindowRect(), moved);
  }
}

}  // namespace
}  // namespace graph_frame_test
