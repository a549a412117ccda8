// The graph window over stored data: a row of a recording opens "Graph 1" through the graph
// template into an MDI area and its trend is painted (not one colour); a drag in the plot moves
// the cursors and the document sees them; the save prompt's roads (save, a save that did not
// happen, discard, cancel); the list and sheet views join the same document.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "document/testing/DocumentFixture.h"
#undef slots
#include <QDir>
#include <QMdiArea>
#include <QTest>

#include "document/LongWait.h"
#include "document/testing/RecordingGraphWindowHost.h"
#include "document/ui/CDlgProgressbar.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/CVantrelFromToRange.h"
#include "document/ui/CVantrelViewBase.h"
#include "document/ui/GraphWindowWarmUp.h"
#include "document/ui/MarkEditor.h"
#include "document/ui/WaitProgressWindow.h"
#include "document/ui/WindowEntryPlacement.h"
#include "document/ui/testing/CancellingWaitWindow.h"
#include "document/ui/testing/SkinnedRootMaster.h"
#include "gadget/CGRootMaster.h"
#include "gadget/CGSkPageController.h"
#include "gadget/GPools.h"
#include "gadget/GSkin.h"
#include "gadget/skin/SkinArt.h"
#include "platform/gui/Application.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Geometry.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/RecordingDc.h"
#include "platform/gui/qt/ChildFrame.h"
#include "platform/gui/qt/HostWidget.h"
#include "platform/gui/qt/Raster.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "store/CVTGraphDataStorage.h"
#include "store/CVTGraphManager.h"
#include "trend/CGAlarmGroup.h"
#include "trend/CGGraphCursor.h"
#include "trend/CGNgHTScrollBar.h"
#include "trend/CGNgLegendList.h"
#include "trend/CGNgMark.h"
#include "trend/CGNgMarkNote.h"
#include "trend/CGNgProgress.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGTrip.h"
#include "trend/CGYAxis.h"
#include "trend/NgHooks.h"
#include "trend/testing/ScopedDisplayZone.h"

namespace document_test {
namespace {

// A recording whose two channels have their own trace colours (red and blue, 0x00bbggrr) and
// scales that hold their values, so both traces are on the plot and can be told apart.
recgen::NewerFile TwoTraceRecording() {
  recgen::NewerFile m = RecordingFile(1, 1, 600, kBaseMs, 1000);
  m.channels[0].colour = 0x000000FF;
  m.channels[1].colour = 0x00FF0000;
  // The second channel's values run from -100 x 10^5 down to -699 x 10^5.
  m.channels[1].rawLow = m.channels[1].rawHigh = 0;
  m.channels[1].spanLow = -80000000, m.channels[1].spanHigh = 0;
  return m;
}

class GraphWindowTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    dialog_test::EnsureSkinnedRootMaster();
    area.resize(1000, 700);
    area.show();
    graph.SetFrameMaker(&maker);
    list.SetFrameMaker(&maker);
    sheet.SetFrameMaker(&maker);
  }
  void TearDown() override {
    for (vt::ChildFrame* f : vt::ChildFrame::FramesFrontToBack(&area)) {
      if (auto* d = dynamic_cast<CVantrelDoc*>(f->GetView()->GetDocument())) d->SetModifiedFlag(false);
      f->close();
    }
    QApplication::processEvents();
    DocumentTest::TearDown();
  }

  // A row of stored data displayed: a document with the recording's two channels in group 0.
  CVantrelDoc* OpenRow() {
    Store(TwoTraceRecording(), "A.DAE");
    auto* doc = static_cast<CVantrelDoc*>(graph.OpenNewDocument());
    if (!doc) return nullptr;
    vt::SVantrelGroupEntry e;
    e.keys = {{RecordingGuid(1).ToText(), 1, -1}, {RecordingGuid(1).ToText(), 2, -1}};
    if (!doc->GetGadgetDocument()->AddGroups({e}, std::nullopt, std::nullopt)) return nullptr;
    doc->SetModifiedFlag(false);
    return doc;
  }

  // A row's graph window shown, with the parts most tests reach for.
  struct Shown {
    CVantrelDoc* doc = nullptr;
    CVantrelGraphView* view = nullptr;
    CGVantrelGraphRoot* root = nullptr;
    CGVantrelDoc* d = nullptr;
    CGNgWaveform* panel = nullptr;
  };
  Shown OpenAndShowRow() {
    Shown s;
    s.doc = OpenRow();
    if (!s.doc) return s;
    s.view = ShowGraphView(s.doc);
    s.root = s.view->GetGraphRoot();
    s.d = s.doc->GetGadgetDocument();
    s.panel = s.root->FindPanel();
    return s;
  }

  // The document's graph view in a 900 x 600 frame, painted.
  static CVantrelGraphView* ShowGraphView(CVantrelDoc* doc) {
    auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
    dynamic_cast<vt::ChildFrame*>(view->GetFrame())->resize(900, 600);
    QApplication::processEvents();
    return view;
  }

  QMdiArea area;
  vt::MdiFrameMaker maker{&area};
  vt::DocTemplate graph{"Graph", [] { return std::make_unique<CVantrelDoc>(); },
                        [] { return std::make_unique<CVantrelGraphView>(); }};
  vt::DocTemplate list{"Graph", nullptr, [] { return std::make_unique<CVantrelListView>(); }};
  vt::DocTemplate sheet{"Graph", nullptr, [] { return std::make_unique<CVantrelSheetView>(); }};
};

vt::ChildFrame* FrameOf(vt::View* v) { return dynamic_cast<vt::ChildFrame*>(v->GetFrame()); }

// The plot of the graph view's panel in the view window's coordinates: its rectangle moved by
// the child offsets of the gadgets above it up to the root.
vt::Rect PlotInWindow(CVantrelGraphView* view) {
  CGNgWaveform* panel = view->GetGraphRoot()->FindPanel();
  vt::Rect plot = panel->m_graph->m_screen->Rect();
  for (CGCore* c = panel->m_graph->m_screen->GetParent(); c && c != view->GetRoot(); c = c->GetParent())
    if (IsPrimitive(c)) {
      vt::Point o;
      static_cast<CGPrimitive*>(c)->GetChildOffset(&o);
      plot.left -= o.x, plot.right -= o.x, plot.top -= o.y, plot.bottom -= o.y;
    }
  return plot;
}

// The pixels of the plot (as far as it is in the image) in the first channel's colour (red) and in
// the second's (blue).
struct TracePixels {
  int red = 0, blue = 0;
};
TracePixels CountTracePixels(CVantrelGraphView* view, const QImage& image) {
  const vt::Rect plot = PlotInWindow(view);
  TracePixels n;
  for (int y = std::max(plot.top, 0); y < std::min(plot.bottom, image.height()); ++y)
    for (int x = std::max(plot.left, 0); x < std::min(plot.right, image.width()); ++x) {
      const QRgb p = image.pixel(x, y);
      n.red += p == qRgb(255, 0, 0), n.blue += p == qRgb(0, 0, 255);
    }
  return n;
}

// The fonts of a pool set aside for the holder's life, so that the pool is as a process's first
// window finds it: the graph windows of the tests run before in the same process made the fonts a
// window draws with. Nothing is deleted (whatever holds a font keeps it), and the fonts go back in
// front of any made meanwhile, so that the pool answers with the fonts it handed out before.
class FontsSetAside {
 public:
  explicit FontsSetAside(CGFontManager* pool) : pool_(pool) {
    while (CGCore* f = pool_->GetFirstChild()) {
      f->Detach();
      f->LinkAsLastChild(&held_);
    }
  }
  ~FontsSetAside() {
    while (CGCore* f = held_.GetLastChild()) {
      f->Detach();
      f->LinkAsFirstChild(pool_);
    }
  }
  FontsSetAside(const FontsSetAside&) = delete;
  FontsSetAside& operator=(const FontsSetAside&) = delete;

 private:
  CGFontManager* pool_;
  CGCore held_{0, nullptr};
};

// A process's first graph window finds every font it draws with readied by the idle warm-up the
// program starts once its main window shows: nothing is done on the starter's stack, the fonts
// are made while the loop is idle, and the window then makes no font of its own.
TEST_F(GraphWindowTest, AFirstWindowAfterTheIdleWarmUpMakesNoFontOfItsOwn) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  vt::Application loop(argc, argv);  // its idle moments; adopts the tests' Qt application
  CGFontManager* fonts = g_rootMaster ? g_rootMaster->GetFontManager() : nullptr;
  ASSERT_NE(fonts, nullptr);
  const FontsSetAside firstWindowsPool(fonts);
  const int before = fonts->CountChildren();
  vt_ui::GraphWindowWarmUp::Start();
  EXPECT_EQ(fonts->CountChildren(), before);
  EXPECT_FALSE(vt_ui::GraphWindowWarmUp::Done());
  ASSERT_TRUE(vt::PumpUntil([] { return vt_ui::GraphWindowWarmUp::Done(); }, 30000));
  const int readied = fonts->CountChildren();
  EXPECT_GT(readied, before);
  EXPECT_LE(readied, before + vt_ui::GraphWindowWarmUp::FontCount());

  const Shown s = OpenAndShowRow();
  ASSERT_NE(s.panel, nullptr);
  EXPECT_EQ(fonts->CountChildren(), readied);
  EXPECT_FALSE(vt_ui::GraphWindowWarmUp::Step());  // nothing left to ready
}

// The graph window's first paint and its paint after a resize take the layout that showing the
// group and the resize made: the tree is not laid out again into the new buffer, and the traces
// are drawn all across the plot of each size.
TEST_F(GraphWindowTest, APaintIntoANewBufferTakesTheLayoutTheShowAndTheResizeMade) {
  CVantrelDoc* doc = OpenRow();
  ASSERT_NE(doc, nullptr);
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  CGVantrelGraphRoot* root = view->GetGraphRoot();
  struct Layouts {
    CGRoot* root;
    int all = 0;
    int intoABuffer = 0;  // while a back buffer is there: a paint's, or a repaint's
  } layouts{root};
  Layouts* counted = &layouts;
  // The root's own layout tells nobody; a gadget of nothing at its end is laid out with the tree.
  auto* probe = new CGPrimitive(root, 0, 0, 0, 3, 0, 0);
  probe->AddEventCallback(
      GEVENT_LAYOUT,
      [](CGPrimitive*, int, void* data) {
        Layouts* l = *static_cast<Layouts**>(data);
        ++l->all;
        l->intoABuffer += l->root->GetBackDCPtr() != nullptr;
      },
      &counted, sizeof counted);
  for (const vt::Size size : {vt::Size{900, 600}, vt::Size{700, 450}}) {
    SCOPED_TRACE(size.cx);
    const int before = layouts.all;
    FrameOf(view)->resize(size.cx, size.cy);
    QApplication::processEvents();
    ASSERT_NE(root->GetBackDCPtr(), nullptr);
    EXPECT_GT(layouts.all, before);
    EXPECT_EQ(layouts.intoABuffer, 0);
    const QImage image = FrameOf(view)->GetViewWidget()->FrontImage();
    const vt::Rect plot = PlotInWindow(view);
    ASSERT_LE(plot.right, image.width());
    const TracePixels traces = CountTracePixels(view, image);
    EXPECT_GT(traces.red, (plot.right - plot.left) / 2);
    EXPECT_GT(traces.blue, (plot.right - plot.left) / 2);
  }
}

TEST_F(GraphWindowTest, ARowOpensGraphOneWithAPaintedTrend) {
  CVantrelDoc* doc = OpenRow();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), "Graph 1");
  auto* view = static_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  vt::ChildFrame* frame = FrameOf(view);
  frame->resize(900, 600);
  QApplication::processEvents();
  ASSERT_NE(view->GetGraphRoot()->FindPanel(), nullptr);
  const QImage image = frame->GetViewWidget()->FrontImage();
  ASSERT_FALSE(image.isNull());
  QDir().mkpath("artefacts/graphwindow");
  image.save("artefacts/graphwindow/graph1.png");
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 3);
  // Each channel's trace is in the plot, in the channel's own colour.
  const vt::Rect plot = PlotInWindow(view);
  const TracePixels traces = CountTracePixels(view, image);
  const int width = plot.right - plot.left;
  EXPECT_GT(traces.red, width / 2);
  EXPECT_GT(traces.blue, width / 2);
  // The group's tab is wide enough for its name.
  CGTabPage* tab = view->GetGraphRoot()->GetPageController()->PageAt(0);
  vt::DeviceContext* dc = view->GetRoot()->GetBackDCPtr();
  ASSERT_NE(dc, nullptr);
  const vt::Font* old = dc->SelectFont(tab->m_font ? tab->m_font->GetFont() : nullptr);
  const int textWidth = dc->GetTextExtent(tab->m_title).cx;
  dc->SelectFont(old);
  EXPECT_EQ(tab->m_title, "Group 01");
  EXPECT_GE(tab->TabRect().right - tab->TabRect().left, textWidth);

  // The list and sheet views open on the same document.
  ASSERT_NE(list.CreateFrame(doc), nullptr);
  ASSERT_NE(sheet.CreateFrame(doc), nullptr);
  EXPECT_EQ(doc->GetViews().size(), 3u);
  EXPECT_EQ(vt::ChildFrame::FramesFrontToBack(&area).size(), 3u);
}

// The drawing's progress box waits as long as every other wait of the program before it shows:
// a window that opens within that time paints none.
TEST_F(GraphWindowTest, TheDrawingsProgressWaitsAsLongAsTheProgramsOtherWaits) {
  const Shown s = OpenAndShowRow();
  ASSERT_NE(s.panel, nullptr);
  ASSERT_NE(NgProgressDelayHook, nullptr);
  using std::chrono::milliseconds;
  const auto kept = vt::LongWaitThreshold();
  for (const int64_t ms : {int64_t(0), int64_t(250), int64_t(1000)}) {
    vt::SetLongWaitThreshold(milliseconds(ms));
    EXPECT_EQ(NgProgressDelayHook(), ms);
  }
  vt::SetLongWaitThreshold(kept);
  EXPECT_EQ(NgProgressDelayHook(), std::chrono::duration_cast<milliseconds>(kept).count());
  EXPECT_EQ(s.panel->m_progress->m_paints, 0);
}

TEST_F(GraphWindowTest, ADragInThePlotMovesTheCursorsIntoTheDocument) {
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.doc, nullptr);
  auto [doc, view, root, d, panel] = shown;
  ASSERT_NE(panel, nullptr);
  const vt::Rect plot = PlotInWindow(view);
  QWidget* w = FrameOf(view)->GetViewWidget();
  const int y = (plot.top + plot.bottom) / 2;
  const int x0 = plot.left + (plot.right - plot.left) / 3;
  const int x1 = plot.left + 2 * (plot.right - plot.left) / 3;
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(x0, y));
  QTest::mouseMove(w, QPoint((x0 + x1) / 2, y));
  QTest::mouseMove(w, QPoint(x1, y));
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(x1, y));
  QApplication::processEvents();
  EXPECT_TRUE(doc->GetGadgetDocument()->HasCursor());
  EXPECT_TRUE(doc->IsModified());
}

// Records the hints that reach the graph root's children.
class HintSpy : public CGPrimitive {
 public:
  explicit HintSpy(CGCore* parent) : CGPrimitive(parent, 0, 0, 0, 0, 0, 0) {}
  void OnUpdate(int hint, void* data) override {
    hints.push_back(hint);
    CGPrimitive::OnUpdate(hint, data);
  }
  std::vector<int> hints;
};

PreciseTime Precise(TickTime t) {
  PreciseTime p;
  t.ToTime64(&p.seconds, &p.fraction);
  return p;
}

double Seconds(PreciseTime a, PreciseTime b) { return PreciseTime::ToSeconds(b - a); }

TEST_F(GraphWindowTest, GraphRootHintTable) {
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.panel, nullptr);
  auto [doc, view, root, d, panel] = shown;
  CGNgGraph* graph = panel->m_graph;
  auto* spy = new HintSpy(root);

  // Hints the root does not handle go on to its children; those it handles stop at the root.
  for (int hint : {HINT_STATISTICS, HINT_REPEATERS, HINT_RANGE_SHOWN, HINT_DAYLIGHT_SAVING, HINT_TAG_MODE})
    root->OnUpdate(hint, d);
  EXPECT_EQ(spy->hints, (std::vector<int>{HINT_STATISTICS, HINT_REPEATERS, HINT_RANGE_SHOWN}));
  spy->hints.clear();

  // Display switches and colours reach the panel.
  d->m_alarmsShown = 0, d->m_legendShown = 0, d->m_backColour = 0x02123456;
  d->GetCurrentGroup()->SetSelectedChannelIndex(1);
  for (int hint : {HINT_ALARMS_SHOWN, HINT_LEGEND_SHOWN, HINT_COLOURS, HINT_CHANNEL_SELECTED})
    root->OnUpdate(hint, d);
  EXPECT_EQ(graph->m_screen->m_alarms->GetStyle() & 1, 0);
  EXPECT_EQ(graph->m_legend->GetStyle() & 1, 0);
  EXPECT_EQ(graph->GetOwnBackColor() & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(graph->m_legend->m_selectedChannel, 1);

  // Without the document as data a hint applies nothing.
  d->m_backColour = 0x02654321;
  root->OnUpdate(HINT_COLOURS, nullptr);
  EXPECT_EQ(graph->GetOwnBackColor() & 0xFFFFFF, 0x123456u);

  // Cursor A far from the shown range: the cursor is set and the range centred on it.
  const TickTime t = MsTime(kBaseMs + 300000);
  d->SetCursors(t, std::nullopt);
  root->OnUpdate(HINT_CURSOR_A, d);
  PreciseTime start, end;
  panel->GetVisibleRange(&start, &end);
  EXPECT_EQ(graph->m_screen->m_cursor->m_timeA.seconds, Precise(t).seconds);
  EXPECT_NEAR(Seconds(start, Precise(t)), Seconds(Precise(t), end), 1.0);
  // Erased cursors are cleared in the panel and leave the range where it was.
  d->EraseCursors();
  EXPECT_EQ(graph->m_screen->m_cursor->m_timeA.seconds, -1);
  PreciseTime start2, end2;
  panel->GetVisibleRange(&start2, &end2);
  EXPECT_EQ(start2.seconds, start.seconds);

  // A mark added, changed and deleted in the document follows in the panel.
  SNgMarkData r;
  r.markKind = 3, r.groupMask = 1, r.time = Precise(t), r.colour = 0x0200FF00, r.noteCount = 1;
  std::snprintf(r.label, sizeof r.label, "M1");
  std::snprintf(r.note.title, sizeof r.note.title, "Note");
  CGVantrelMarkData* item = d->AppendMark(r);
  ASSERT_NE(item, nullptr);
  const int id = item->GetId();
  CGNgMark* mark = graph->m_marks->FindMark(id);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->m_label, "M1");
  EXPECT_EQ(mark->m_noteCount, 1);
  r.id = id;
  std::snprintf(r.label, sizeof r.label, "M2");
  d->UpdateMark(r);
  EXPECT_EQ(mark->m_label, "M2");
  d->DeleteMark(id);
  EXPECT_EQ(graph->m_marks->FindMark(id), nullptr);

  // A current group without channels releases the panel; back on group 0 it is there again,
  // with the group's marks.
  d->AppendMark(r);
  d->SetCurrentGroup(1);
  root->OnUpdate(HINT_RELOADED, d);
  EXPECT_EQ(root->FindPanel(), nullptr);
  d->SetCurrentGroup(0);
  root->OnUpdate(HINT_RELOADED, d);
  ASSERT_NE(root->FindPanel(), nullptr);
  EXPECT_EQ(root->FindPanel()->m_graph->m_marks->m_markCount, 1);
  EXPECT_TRUE(spy->hints.empty());
}

// A gadget of nothing at the end of root's tree, laid out with the tree: each layout of the whole
// tree counts one in *n (the root's own layout tells nobody).
void CountLayoutsInto(CGRoot* root, int* n) {
  auto* probe = new CGPrimitive(root, 0, 0, 0, 3, 0, 0);
  probe->AddEventCallback(
      GEVENT_LAYOUT, [](CGPrimitive*, int, void* data) { ++**static_cast<int**>(data); }, &n, sizeof n);
}

// The gadget of mark id as the layout left it (a look-up by id would make and place one).
CGNgMark* MarkGadgetOf(CGNgWaveform* panel, int id) {
  CGNgMarkManager* marks = panel->m_graph->m_marks;
  for (CGCore* c = marks->GetFirstChild(); c; c = marks->NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGNgMark)) && c->GetId() == id) return static_cast<CGNgMark*>(c);
  return nullptr;
}

// Sets a user mark at time labelled label; its id, or -1 when none was made.
int AppendUserMark(CGVantrelDoc* d, const PreciseTime& time, const char* label) {
  SNgMarkData r;
  r.markKind = 3, r.groupMask = 1, r.time = time, r.colour = 0x0200FF00;
  std::snprintf(r.label, sizeof r.label, "%s", label);
  CGVantrelMarkData* item = d->AppendMark(r);
  return item ? item->GetId() : -1;
}

// Mark id shows in panel where a layout of the whole tree puts it, and that layout is the
// second the counter saw (the first being the one under test).
void ExpectPlacedAsAWholeLayoutPutsIt(CGVantrelGraphRoot* root, CGNgWaveform* panel, int id,
                                      const int& layouts) {
  CGNgMark* mark = MarkGadgetOf(panel, id);
  ASSERT_NE(mark, nullptr);
  EXPECT_NE(mark->GetStyle() & GSTYLE_VISIBLE, 0);
  const vt::Rect placed = mark->Rect();
  root->LayoutTree();
  EXPECT_EQ(mark->Rect(), placed);
  EXPECT_EQ(layouts, 2);
}

// A reload shows the current group again: the whole tree is laid out once, for the plot's
// width the range is fitted to, and the parts the new range places (a mark it brings into view)
// are laid out after the range is set; the repaint takes that layout as it is.
TEST_F(GraphWindowTest, AReloadLaysTheTreeOutOnceAndPlacesWhatTheNewRangeShows) {
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.panel, nullptr);
  auto [doc, view, root, d, panel] = shown;
  PreciseTime start, end;
  panel->GetVisibleRange(&start, &end);
  const double span = Seconds(start, end);
  ASSERT_GT(span, 0);
  // The range half a span back, with a mark in it that the range shown now leaves out.
  const PreciseTime back = PreciseTime::AddSeconds(start, -span / 2);
  const int id = AppendUserMark(d, PreciseTime::AddSeconds(start, -span / 4), "M");
  ASSERT_NE(id, -1);
  const CGNgMark* before = MarkGadgetOf(panel, id);
  EXPECT_TRUE(!before || (before->GetStyle() & GSTYLE_VISIBLE) == 0);
  d->GetCurrentGroup()->m_shownStart = back;

  int layouts = 0;
  CountLayoutsInto(root, &layouts);
  root->OnUpdate(HINT_RELOADED, d);
  EXPECT_EQ(layouts, 1);
  CGNgWaveform* reloaded = root->FindPanel();
  ASSERT_NE(reloaded, nullptr);
  reloaded->GetVisibleRange(&start, &end);
  ASSERT_EQ(start, back);
  ExpectPlacedAsAWholeLayoutPutsIt(root, reloaded, id, layouts);
}

// A repaint asked of the whole window and painted as two exposes, of the left half and then of
// the right, puts in the buffer what one paint of the whole put on the window, pixel for pixel:
// the traces, axes, legend and texts cut at the halves' edge are drawn the same on both sides.
TEST_F(GraphWindowTest, AWindowPaintedInTwoPartsIsPixelForPixelItsPaintAsAWhole) {
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.panel, nullptr);
  vt::HostWindow* host = shown.view->GetHostWindow();
  const QImage whole = FrameOf(shown.view)->GetViewWidget()->FrontImage().copy();
  vt::DeviceContext* back = shown.root->GetBackDCPtr();
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Surface()->size(), whole.size());
  const vt::Rect client = host->ClientRect();
  shown.root->SetFullRedraw();
  back->SelectClipRect(nullptr);
  back->FillSolidRect(client, 0x00FF00FF);  // what a part left out would show
  const int middle = client.Width() / 2 + 3;
  for (const vt::Rect& half :
       {vt::Rect{0, 0, middle, client.bottom}, vt::Rect{middle, 0, client.right, client.bottom}}) {
    host->Invalidate(&half);
    host->UpdateWindow();
  }
  const QImage parts = back->Surface()->convertToFormat(whole.format());
  int differing = 0;
  vt::Rect where{whole.width(), whole.height(), 0, 0};
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x)
      if (parts.pixel(x, y) != whole.pixel(x, y)) {
        ++differing;
        where = vt::Rect{std::min(where.left, x), std::min(where.top, y), std::max(where.right, x + 1),
                         std::max(where.bottom, y + 1)};
      }
  if (differing > 0) {
    QDir().mkpath("artefacts/graphwindow");
    whole.save("artefacts/graphwindow/painted-whole.png");
    parts.save("artefacts/graphwindow/painted-in-parts.png");
  }
  EXPECT_EQ(differing, 0) << "within " << where.left << "," << where.top << " - " << where.right << ","
                          << where.bottom << " of " << whole.width() << " x " << whole.height()
                          << ", the halves meeting at x " << middle;
}

// Channels added with a time position show the range that ends there: the whole tree is laid
// out once (for the plot's width), and a mark the new range brings into view is placed where a
// layout of the whole tree would place it; the repaint takes that layout as it is.
TEST_F(GraphWindowTest, ChannelsAddedAtATimePositionLayTheTreeOutOnce) {
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.panel, nullptr);
  auto [doc, view, root, d, panel] = shown;
  PreciseTime start, end;
  panel->GetVisibleRange(&start, &end);
  const double span = Seconds(start, end);
  ASSERT_GT(span, 0);
  const CGVantrelGroupData* g = d->GetCurrentGroup();
  ASSERT_NE(g, nullptr);
  // Half a span back when the range has room behind it, else half a span on.
  const bool back = start > g->GetDataBeginTime();
  const PreciseTime to = PreciseTime::AddSeconds(end, back ? -span / 2 : span / 2);
  const int id = AppendUserMark(
      d, back ? PreciseTime::AddSeconds(start, -span / 4) : PreciseTime::AddSeconds(end, span / 4), "P");
  ASSERT_NE(id, -1);

  int layouts = 0;
  CountLayoutsInto(root, &layouts);
  ASSERT_TRUE(d->AddToCurrentGroup({{RecordingGuid(1).ToText(), 1, -1}}, TickTime::FromPreciseTime(to),
                                   std::nullopt, std::nullopt));
  EXPECT_EQ(layouts, 1);
  CGNgWaveform* now = root->FindPanel();
  ASSERT_NE(now, nullptr);
  now->GetVisibleRange(&start, &end);
  EXPECT_NEAR(Seconds(to, end), 0, 1e-3);
  ExpectPlacedAsAWholeLayoutPutsIt(root, now, id, layouts);
}

// A host whose saved-graph store is a database of the test's root.
class StoreHost : public RecordingGraphWindowHost {
 public:
  CVTGraphManager* GetGraphStore() override { return &graphs; }
  CVTGraphManager graphs;
};

TEST_F(GraphWindowTest, SavingAndSwitchingTabsKeepWhatOnlyThePanelKnew) {
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.panel, nullptr);
  auto [doc, view, root, d, panel] = shown;
  StoreHost host;
  ASSERT_EQ(host.graphs.OpenDatabase(root_ + "/graph.db"), 0);

  SNgMarkData r;
  r.markKind = 3, r.groupMask = 1, r.time = Precise(MsTime(kBaseMs + 300000)), r.noteCount = 1;
  const int id = d->AppendMark(r)->GetId();
  auto* item = static_cast<CGVantrelMarkData*>(d->GetMarkDataManager()->GetFirstChild());

  // The time scroll bar moves the shown range in the panel only; a note is dragged aside (the
  // panel holds a mark's gadget while it is in the shown range).
  PreciseTime start, end;
  panel->GetVisibleRange(&start, &end);
  const PreciseTime scrolled = PreciseTime::AddSeconds(start, -120);
  ASSERT_NE(panel->m_graph->m_scrollBar, nullptr);
  panel->m_graph->ScrollTo(scrolled);
  panel->GetVisibleRange(&start, &end);
  ASSERT_EQ(start.seconds, scrolled.seconds);
  CGNgMark* mark = panel->m_graph->m_marks->FindMark(id);
  ASSERT_NE(mark, nullptr);
  auto* note = static_cast<CGNgMarkNote*>(mark->GetFirstChild());
  ASSERT_TRUE(note && IsKindOfClass(note, GCLASS(CGNgMarkNote)));
  const int moved = item->m_notePosition + 17;
  note->m_position = moved;

  // Save graph: the saved record holds the range scrolled to and the moved note.
  ASSERT_TRUE(doc->OnCommand(vt_ui::ID_SAVE_GRAPH));
  GraphConfigurationHolder saved;
  ASSERT_EQ(host.graphs.GetGraphStorage()->LoadGraph(d->GetGraphName(), saved), 0);
  ASSERT_EQ(saved->groups.size(), 1u);
  EXPECT_EQ(saved->groups[0].times[0].seconds, scrolled.seconds);
  EXPECT_EQ(saved->groups[0].times[1].seconds, end.seconds);
  EXPECT_EQ(item->m_notePosition, moved);
  FreeGraphConfiguration(saved);

  // A tab switch (here onto the page already shown) stores a note moved since.
  note->m_position = moved + 9;
  CGVantrelGraphRoot::OnTabChanged(root->GetPageController(), GEVENT_CHANGED, d);
  EXPECT_EQ(item->m_notePosition, moved + 9);
  host.graphs.Close();
}

TEST_F(GraphWindowTest, AStripNarrowedForANarrowWindowIsStoredAtItsOwnWidth) {
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.panel, nullptr);
  auto [doc, view, root, d, panel] = shown;
  const int whole = panel->m_strip->Rect().Width();  // as wide as its axes
  const int height = root->Rect().Height();
  // A window so narrow that the strip gives way to the plot; a tab switch stores the group,
  // which a saved graph and the next window of it take up.
  root->SetSize(300, height);
  root->LayoutTree();
  ASSERT_LT(panel->m_strip->Rect().Width(), whole);
  CGVantrelGraphRoot::OnTabChanged(root->GetPageController(), GEVENT_CHANGED, d);
  EXPECT_EQ(d->GetCurrentGroup()->m_axisStripWidth, whole);
  // Wide again, the group shown anew: its axes stand whole.
  root->SetSize(900, height);
  root->OnUpdate(HINT_RELOADED, d);
  EXPECT_EQ(panel->m_strip->Rect().Width(), whole);
}

TEST_F(GraphWindowTest, ADraggedTripOutlivesAGroupSwitchAndIsSaved) {
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.panel, nullptr);
  auto [doc, view, root, d, panel] = shown;
  CGNgTripManager* trips = panel->m_graph->m_trips;
  ASSERT_NE(trips, nullptr);
  CGVantrelGroupData* g = d->GetCurrentGroup();

  // The second trip of channel 1 is dragged: a drag changes only the trip's value.
  SNgChannelSetting before;
  g->GetChannel(1)->GetChannelSetting(&before);
  const double dragged = before.tripValue[1] + 12.5;
  trips->GetTrip(4 * 1 + 1)->SetValue(dragged);

  // An edit in the legend reads the panel back without losing the dragged value.
  NgChannelLegendHook(panel, 0, 0);
  SNgChannelSetting after;
  g->GetChannel(1)->GetChannelSetting(&after);
  EXPECT_EQ(after.tripValue[1], dragged);

  // A group switch away and back shows the dragged value again.
  CGVantrelGraphRoot::OnTabChanged(root->GetPageController(), GEVENT_CHANGED, d);
  d->SetCurrentGroup(1);
  root->OnUpdate(HINT_RELOADED, d);
  d->SetCurrentGroup(0);
  root->OnUpdate(HINT_RELOADED, d);
  panel = root->FindPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->m_graph->m_trips->GetTrip(5)->m_value, dragged);

  // And it is saved with the graph.
  panel->m_graph->m_trips->GetTrip(5)->SetValue(dragged + 1);
  SGraphConfiguration record;
  d->FillGraphConfiguration(record);
  g->GetChannel(1)->GetChannelSetting(&after);
  EXPECT_EQ(after.tripValue[1], dragged + 1);
}

TEST_F(GraphWindowTest, DraggingATripTagModifiesTheDocument) {
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.panel, nullptr);
  auto [doc, view, root, d, panel] = shown;
  // The second trip of channel 1, shown halfway up its axis, with channel 1 selected.
  CGNgTrip* trip = panel->m_graph->m_trips->GetTrip(4 * 1 + 1);
  ASSERT_NE(trip->m_yAxis, nullptr);
  CGVantrelGroupData* g = d->GetCurrentGroup();
  SNgChannelSetting record;
  g->GetChannel(1)->GetChannelSetting(&record);
  record.tripShown[1] = 1;
  record.tripValue[1] = (trip->m_yAxis->m_minimum + trip->m_yAxis->m_maximum) / 2;
  g->GetChannel(1)->SetChannelSetting(record);
  g->SetSelectedChannelIndex(1);
  root->OnUpdate(HINT_RELOADED, d);
  panel = root->FindPanel();
  ASSERT_NE(panel, nullptr);
  trip = panel->m_graph->m_trips->GetTrip(4 * 1 + 1);
  ASSERT_EQ(trip->m_value, record.tripValue[1]);
  panel->m_graph->Redraw();
  doc->SetModifiedFlag(false);

  // The user drags its tag 20 pixels up.
  vt::Point tag;
  ASSERT_TRUE(trip->GetPosition(&tag));
  QWidget* w = FrameOf(view)->GetViewWidget();
  const double before = trip->m_value;
  // A click on it alone changes nothing.
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(tag.x + 8, tag.y));
  QApplication::processEvents();
  EXPECT_EQ(trip->m_value, before);
  EXPECT_FALSE(doc->IsModified());
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(tag.x + 8, tag.y));
  QTest::mouseMove(w, QPoint(tag.x + 8, tag.y - 10));
  QTest::mouseMove(w, QPoint(tag.x + 8, tag.y - 20));
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(tag.x + 8, tag.y - 20));
  QApplication::processEvents();
  ASSERT_NE(trip->m_value, before);
  g->GetChannel(1)->GetChannelSetting(&record);
  EXPECT_EQ(record.tripValue[1], trip->m_value) << "the group holds the new level at once";
  EXPECT_TRUE(doc->IsModified());

  // So closing asks whether to keep it.
  vt::MessageBoxCapture capture(vt::kIdNo);
  EXPECT_TRUE(doc->SaveModified());
  EXPECT_EQ(capture.Boxes().size(), 1u);
  doc->SetModifiedFlag(false);
}

TEST_F(GraphWindowTest, ChoosingTheTagModeInForceChangesNothing) {
  CVantrelDoc doc;
  CGVantrelDoc* d = doc.GetGadgetDocument();
  auto* spy = new HintSpy(d);
  const struct {
    int command, mode;
  } commands[] = {{vt_ui::ID_TAG_CHANNEL, 0}, {vt_ui::ID_TAG_NAME, 1}, {vt_ui::ID_TAG_NUMBER, 2}};
  for (const auto& from : commands)
    for (const auto& to : commands) {
      SCOPED_TRACE(std::to_string(from.mode) + " to " + std::to_string(to.mode));
      d->m_tagMode = from.mode;
      doc.SetModifiedFlag(false);
      spy->hints.clear();
      ASSERT_TRUE(doc.OnCommand(to.command));
      const bool change = from.mode != to.mode;
      EXPECT_EQ(d->GetTagMode(), to.mode);
      EXPECT_EQ(doc.IsModified(), change);
      EXPECT_EQ(spy->hints, change ? std::vector<int>{HINT_TAG_MODE} : std::vector<int>{});
    }
}

// Stands in for the edit-mark dialog: records what it was given and answers as told, after
// renaming the mark.
class FakeMarkEditor : public vt_ui::MarkEditor {
 public:
  int Edit(vt::HostWindow* owner, SNgMarkData* record, int kind, int group) override {
    calls.push_back({owner, record->id, kind, group});
    std::snprintf(record->label, sizeof record->label, "Edited");
    return answer;
  }
  int Append(PreciseTime time, int group, SNgMarkData* record) override {
    appended.push_back({time.seconds, group});
    *record = SNgMarkData{};
    record->time = time, record->groupMask = uint64_t(1) << group, record->noteCount = 1;
    std::snprintf(record->label, sizeof record->label, "New");
    return answer;
  }
  std::vector<std::pair<int64_t, int>> appended;
  struct Call {
    vt::HostWindow* owner;
    int id, kind, group;
  };
  std::vector<Call> calls;
  int answer = vt_ui::kMarkEditOk;
};

TEST_F(GraphWindowTest, ClickedMarksGoThroughTheMarkEditor) {
  FakeMarkEditor editor;
  vt_ui::SetMarkEditor(&editor);
  struct Case {
    int answer;
    bool viaNote;
    const char* label;  // the panel's label afterwards; null: the mark is gone
  } cases[] = {{vt_ui::kMarkEditOk, false, "Edited"},
               {vt_ui::kMarkEditOk, true, "Edited"},
               {vt_ui::kMarkEditDelete, false, nullptr},
               {2, true, "M1"}};
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.doc, nullptr);
  auto [doc, view, root, d, panel] = shown;
  CGNgMarkManager* marks = panel->m_graph->m_marks;
  for (const Case& c : cases) {
    SNgMarkData r;
    r.markKind = 3, r.groupMask = 1, r.time = Precise(MsTime(kBaseMs + 590000)), r.noteCount = 1;
    std::snprintf(r.label, sizeof r.label, "M1");
    const int id = d->AppendMark(r)->GetId();
    doc->SetModifiedFlag(false);
    editor.calls.clear();
    editor.answer = c.answer;
    CGNgMark* mark = marks->FindMark(id);
    ASSERT_NE(mark, nullptr);
    if (c.viaNote)
      NgMarkNoteEventHook(static_cast<CGPrimitive*>(mark->GetFirstChild()), 13, 0);
    else
      NgMarkEventHook(mark, 13, 0);
    ASSERT_EQ(editor.calls.size(), 1u) << c.answer;
    EXPECT_EQ(editor.calls[0].id, id);
    EXPECT_EQ(editor.calls[0].kind, MARK_SOURCE_USER);
    EXPECT_EQ(editor.calls[0].group, 0);
    EXPECT_EQ(editor.calls[0].owner, view->GetGraphRoot()->GetHostWindow());
    CGNgMark* after = marks->FindMark(id);
    if (!c.label) {
      EXPECT_EQ(after, nullptr);
    } else {
      ASSERT_NE(after, nullptr);
      EXPECT_EQ(after->m_label, c.label);
    }
    EXPECT_EQ(doc->IsModified(), c.answer == vt_ui::kMarkEditOk || c.answer == vt_ui::kMarkEditDelete);
  }
  vt_ui::SetMarkEditor(nullptr);
}

// In the window: a user's flag just behind a message flag is left out, so the message reads
// whole; a Shift-click where the user's flag would show clear of the message brings it whole to
// the front, and the message it now covers is left out.
TEST_F(GraphWindowTest, AShiftClickBringsAFlagLeftOutWholeToTheFront) {
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.doc, nullptr);
  auto [doc, view, root, d, panel] = shown;
  const vt::ColorRef message = 0x00800080, user = 0x0000A000;  // 0x00bbggrr: purple, green
  SNgMarkData r;
  r.markKind = MARK_FLAG_RIGHT, r.groupMask = 1, r.colour = message;
  r.time = Precise(MsTime(kBaseMs + 580000));  // the end of the data is shown
  std::strcpy(r.label, "Message");
  d->AppendMark(r);
  r.colour = user, r.time = Precise(MsTime(kBaseMs + 584000));
  std::strcpy(r.label, "check");
  d->AppendMark(r);
  QApplication::processEvents();
  panel = root->FindPanel();
  ASSERT_NE(panel, nullptr);
  CGNgMarkManager* marks = panel->m_graph->m_marks;
  ASSERT_EQ(marks->m_markCount, 2);
  CGNgMark* userMark = marks->FindMark(marks->NextChild(marks->GetFirstChild())->GetId());
  ASSERT_EQ(userMark->m_colour, user);
  vt::ViewWidget* host = FrameOf(view)->GetViewWidget();
  // The two flags' places in the window.
  vt::RecordingDc probe(10, 10);
  vt::Rect messageFlag, userFlag;
  ASSERT_TRUE(static_cast<CGNgMark*>(marks->GetFirstChild())->MeasureFlag(&probe, false, &messageFlag));
  ASSERT_TRUE(userMark->MeasureFlag(&probe, false, &userFlag));
  ASSERT_TRUE(vt::RectsOverlap(messageFlag, userFlag));
  ASSERT_GT(userFlag.right, messageFlag.right + 4);
  // The flags' row, less the tips' row: that is the plot's top row, where the mark lines start.
  const vt::Rect strip{0, messageFlag.top, host->width(), messageFlag.bottom - 1};
  auto count = [&](vt::ColorRef c) {
    const QImage image = host->FrontImage();
    const QRgb want = qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    int n = 0;
    for (int y = strip.top; y < strip.bottom; ++y)
      for (int x = strip.left; x < strip.right; ++x) n += image.pixel(x, y) == want;
    return n;
  };
  host->repaint();  // the window shows the marks added
  QApplication::processEvents();
  EXPECT_GT(count(message), 40);
  EXPECT_EQ(count(user), 0);

  const QPoint clear(userFlag.right - 3, (userFlag.top + userFlag.bottom) / 2);
  QTest::mouseClick(host, Qt::LeftButton, Qt::ShiftModifier, clear);
  QApplication::processEvents();
  EXPECT_EQ(marks->GetFirstChild(), userMark);
  EXPECT_GT(count(user), 30);
  EXPECT_EQ(count(message), 0);
}

TEST_F(GraphWindowTest, MarkFrontAndAxisResetHooks) {
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.doc, nullptr);
  auto [doc, view, root, d, panel] = shown;

  // Of two marks, the one that is not in front is taken to the head of the ring: a group
  // paints from its last child to its first, so the head is drawn above the others.
  SNgMarkData r;
  r.markKind = 3, r.groupMask = 1, r.time = Precise(MsTime(kBaseMs + 590000)), r.noteCount = 1;
  d->AppendMark(r);
  d->AppendMark(r);
  CGNgMarkManager* marks = panel->m_graph->m_marks;
  CGCore* front = marks->GetFirstChild();
  ASSERT_NE(front, nullptr);
  CGCore* behind = marks->NextChild(front);
  ASSERT_TRUE(behind && IsKindOfClass(behind, GCLASS(CGNgMark)));
  NgMarkFrontHook(static_cast<CGNgMark*>(behind), 2, 0);
  EXPECT_EQ(marks->GetFirstChild(), behind);
  EXPECT_EQ(marks->NextChild(behind), front);

  // A zoomed Y axis gets its channel's scale back from the reset button.
  CGNgYAxis* axis = panel->GetYAxis(0);
  ASSERT_NE(axis, nullptr);
  ASSERT_NE(axis->m_resetButton, nullptr);
  SNgAxisSetting before;
  axis->GetSetting(&before);
  axis->SetRange(before.scaleMinimum + 100, before.scaleMaximum - 100);
  SNgAxisSetting zoomed;
  axis->GetSetting(&zoomed);
  ASSERT_NE(zoomed.scaleMinimum, before.scaleMinimum);
  NgAxisZoomHook(axis->m_resetButton, 2, 0);
  SNgAxisSetting after;
  axis->GetSetting(&after);
  EXPECT_EQ(after.scaleMinimum, before.scaleMinimum);
  EXPECT_EQ(after.scaleMaximum, before.scaleMaximum);
}

TEST_F(GraphWindowTest, CursorSearchAndMarkCommands) {
  using namespace vt_ui;
  FakeMarkEditor editor;
  SetMarkEditor(&editor);
  CVantrelDoc* doc = OpenRow();
  ASSERT_NE(doc, nullptr);
  CGVantrelDoc* d = doc->GetGadgetDocument();
  const int searches[] = {ID_ALARM_RIGHT_A, ID_ALARM_LEFT_A, ID_ALARM_RIGHT_B, ID_ALARM_LEFT_B,
                          ID_MARK_RIGHT_A,  ID_MARK_LEFT_A,  ID_MARK_RIGHT_B,  ID_MARK_LEFT_B,
                          ID_DATA_RIGHT_A,  ID_DATA_LEFT_A,  ID_DATA_RIGHT_B,  ID_DATA_LEFT_B};
  // Enabled searches as a string, one letter per command: a alarm, m mark, d data, - disabled.
  auto enabled = [](CVantrelDoc& document, const int(&ids)[12]) {
    std::string out;
    for (int id : ids) {
      vt::CommandStatus status;
      EXPECT_TRUE(document.OnUpdateCommand(id, status)) << id;
      out += !status.enabled ? '-' : id >= ID_DATA_RIGHT_A ? 'd' : id >= ID_MARK_RIGHT_A ? 'm' : 'a';
    }
    return out;
  };
  auto appendEnabled = [&] {
    vt::CommandStatus status;
    doc->OnUpdateCommand(ID_APPEND_MARK, status);
    return status.enabled;
  };

  EXPECT_EQ(enabled(*doc, searches), "------------");
  EXPECT_FALSE(appendEnabled());
  const TickTime t = MsTime(kBaseMs + 300000);
  d->SetCursors(t, t);
  EXPECT_EQ(enabled(*doc, searches), "aaaa----dddd");
  EXPECT_TRUE(appendEnabled());
  d->SetAlarmsShown(false);
  EXPECT_EQ(enabled(*doc, searches), "--------dddd");

  // Append Mark: the editor's new mark at the cursor joins the document; a cancel adds nothing.
  editor.answer = 2;
  EXPECT_TRUE(doc->OnCommand(ID_APPEND_MARK));
  EXPECT_EQ(d->GetMarkDataManager()->CountChildren(), 0);
  editor.answer = kMarkEditOk;
  EXPECT_TRUE(doc->OnCommand(ID_APPEND_MARK));
  ASSERT_EQ(editor.appended.size(), 2u);
  EXPECT_EQ(editor.appended[1], std::make_pair(Precise(t).seconds, 0));
  ASSERT_EQ(d->GetMarkDataManager()->CountChildren(), 1);
  EXPECT_EQ(enabled(*doc, searches), "----mmmmdddd");

  // The searches move the cursor they name.
  d->SetCursors(MsTime(kBaseMs + 500000), MsTime(kBaseMs + 100000));
  EXPECT_TRUE(doc->OnCommand(ID_MARK_LEFT_A));
  EXPECT_EQ(d->GetCursorATime().ticks, t.ticks);
  EXPECT_TRUE(doc->OnCommand(ID_MARK_RIGHT_B));
  EXPECT_EQ(d->GetCursorBTime().ticks, t.ticks);
  d->GetCurrentGroup()->SetSelectedChannelIndex(0);
  EXPECT_TRUE(doc->OnCommand(ID_DATA_LEFT_B));
  EXPECT_EQ(d->GetCursorBTime().ticks, MsTime(kBaseMs).ticks);
  EXPECT_TRUE(doc->OnCommand(ID_DATA_RIGHT_A));
  EXPECT_EQ(d->GetCursorATime().ticks, MsTime(kBaseMs + 599000).ticks);

  // Without loaded data the start and stop searches stay off even with a cursor.
  CVantrelDoc empty;
  empty.GetGadgetDocument()->SetCursors(t, t);
  EXPECT_EQ(enabled(empty, searches).substr(8), "----");
  SetMarkEditor(nullptr);
}

// Enters a range into the from-to dialog, To first when told.
class FakeFromToPicker : public vt_ui::FromToPicker {
 public:
  // The display zone is UTC here, so the fields are the UTC breakdown.
  bool Run(vt_ui::CVantrelFromToRange& range) override {
    ++runs;
    for (bool to : {false, true}) {
      const std::time_t t = std::time_t(to != swapped ? second : first);
      std::tm tm{};
      gmtime_r(&t, &tm);
      range.SetDate(to, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
      range.SetTime(to, tm.tm_hour, tm.tm_min, tm.tm_sec);
    }
    return ok;
  }
  int64_t first = 0, second = 0;
  bool swapped = false, ok = true;
  int runs = 0;
};

TEST_F(GraphWindowTest, TimeAxisFromToShowsThePickedRangeInEitherOrder) {
  const vt_test::ScopedDisplayZone zone("UTC");
  FakeFromToPicker picker;
  vt_ui::SetFromToPicker(&picker);
  CVantrelDoc* doc = OpenRow();
  ASSERT_NE(doc, nullptr);
  CVantrelGraphView* view = ShowGraphView(doc);
  picker.first = kBaseMs / 1000 + 100, picker.second = kBaseMs / 1000 + 130;
  // The shown range (fitted to the plot width) holds the picked one, whichever end came first.
  std::vector<std::pair<int64_t, int64_t>> shown;
  for (bool swapped : {false, true}) {
    picker.swapped = swapped;
    EXPECT_TRUE(doc->OnCommand(vt_ui::ID_TIME_FROM_TO));
    PreciseTime start, end;
    view->GetVisibleRange(&start, &end);
    shown.emplace_back(start.seconds, end.seconds);
  }
  EXPECT_EQ(picker.runs, 2);
  EXPECT_EQ(shown[0], shown[1]);
  EXPECT_LE(shown[0].first, picker.first);
  EXPECT_GE(shown[0].second, picker.second);
  EXPECT_LT(shown[0].second - shown[0].first, 200);
  // Cancel leaves the range.
  picker.ok = false, picker.first += 200, picker.second += 200;
  doc->OnCommand(vt_ui::ID_TIME_FROM_TO);
  PreciseTime start, end;
  view->GetVisibleRange(&start, &end);
  EXPECT_EQ(start.seconds, shown[0].first);
  vt_ui::SetFromToPicker(nullptr);
}

// A graph window placed as its saved records say reads back the same records, so closing it
// asks nothing; a view moved afterwards is a change.
TEST_F(GraphWindowTest, AppliedPlacementsReadBackUnchanged) {
  using namespace vt_ui;
  RecordingGraphWindowHost host;
  CVantrelDoc* doc = OpenRow();
  ASSERT_NE(doc, nullptr);
  CGVantrelDoc* d = doc->GetGadgetDocument();
  auto* graphFrame = FrameOf(doc->GetViews()[0]);
  ASSERT_NE(list.CreateFrame(doc), nullptr);
  auto* listFrame = FrameOf(doc->GetViews()[1]);
  // What the frame side reports: the open views, front to back.
  auto readBack = [&] {
    host.placements = {MakeWindowEntry(kGraphViewKind, graphFrame->GetPlacement()),
                       MakeWindowEntry(kListViewKind, listFrame->GetPlacement())};
  };
  for (uint32_t show : {vt::kShowNormal, vt::kShowMinimized}) {
    vt::WindowPlacement graph;
    graph.showCmd = show, graph.normal = {10, 20, 610, 420};
    vt::WindowPlacement other;
    other.normal = {40, 30, 500, 330};
    d->m_windowCount = 2;
    d->m_windows[0] = MakeWindowEntry(kGraphViewKind, graph);
    d->m_windows[1] = MakeWindowEntry(kListViewKind, other);
    graphFrame->SetPlacement(PlacementOf(d->m_windows[0]));
    listFrame->SetPlacement(PlacementOf(d->m_windows[1]));
    QApplication::processEvents();
    readBack();
    for (int i = 0; i < 2; ++i) {
      const vt::WindowPlacement saved = PlacementOf(d->m_windows[std::size_t(i)]);
      EXPECT_EQ(PlacementOf(host.placements[std::size_t(i)]), saved) << "show " << show << " view " << i;
    }
    doc->SetModifiedFlag(false);
    vt::MessageBoxCapture capture(vt::kIdCancel);
    EXPECT_TRUE(doc->SaveModified()) << show;
    EXPECT_TRUE(capture.Boxes().empty()) << show;
  }

  // Moved: the save question comes.
  vt::WindowPlacement moved = graphFrame->GetPlacement();
  moved.showCmd = vt::kShowNormal;
  moved.normal.left += 5, moved.normal.right += 5;
  graphFrame->SetPlacement(moved);
  readBack();
  vt::MessageBoxCapture capture(vt::kIdNo);
  EXPECT_TRUE(doc->SaveModified());
  EXPECT_EQ(capture.Boxes().size(), 1u);
  doc->SetModifiedFlag(false);
}

TEST(WindowLayout, WhatCountsAsAChange) {
  SGraphWindowEntry base;
  base.viewKind = 1, base.showCmd = 1, base.normalRight = 100, base.normalBottom = 80;
  struct Case {
    const char* what;
    void (*change)(SGraphWindowEntry&);
    uint32_t flags;
    bool differs;
  } cases[] = {
      {"nothing", [](SGraphWindowEntry&) {}, 0, false},
      {"kind", [](SGraphWindowEntry& e) { e.viewKind = 2; }, 0, true},
      {"normal rectangle", [](SGraphWindowEntry& e) { e.normalLeft = 1; }, 0, true},
      {"show state", [](SGraphWindowEntry& e) { e.showCmd = 2; }, 0, true},
      {"flags", [](SGraphWindowEntry& e) { e.flags = 1; }, 0, true},
      {"minimised position, not counted", [](SGraphWindowEntry& e) { e.minX = 7; }, 0, false},
      {"minimised position, counted", [](SGraphWindowEntry& e) { e.minX = 7; }, 1, true},
      {"normal rectangle with bit 0", [](SGraphWindowEntry& e) { e.normalLeft = 1; }, 1, false},
      {"maximised position, counted", [](SGraphWindowEntry& e) { e.maxY = 7; }, 2, true},
      {"maximised position with both bits", [](SGraphWindowEntry& e) { e.maxY = 7; }, 3, true},
  };
  for (const Case& c : cases) {
    SGraphWindowEntry record = base;
    record.flags = c.flags;
    SGraphWindowEntry open = record;
    c.change(open);
    EXPECT_EQ(CGVantrelDoc::WindowLayoutDiffers({open}, 1, &record), c.differs) << c.what;
  }
  EXPECT_TRUE(CGVantrelDoc::WindowLayoutDiffers({}, 1, &base)) << "a view closed";
  EXPECT_TRUE(CGVantrelDoc::WindowLayoutDiffers({base, base}, 1, &base)) << "a view opened";
}

TEST_F(GraphWindowTest, SavePromptRoads) {
  struct Case {
    int answer;
    bool saves;
    bool closes;
    int notified;
  } cases[] = {{vt::kIdYes, true, true, 1},
               {vt::kIdYes, false, false, 0},
               {vt::kIdNo, false, true, 0},
               {vt::kIdCancel, false, false, 0}};
  for (const Case& c : cases) {
    CVantrelDoc doc;
    doc.SetTitle("Graph 1");
    doc.SetModifiedFlag(true);
    int saved = 0;
    doc.saveAs = [&] { return ++saved, c.saves; };
    vt::MessageBoxCapture capture(c.answer);
    EXPECT_EQ(doc.SaveModified(), c.closes) << c.answer;
    ASSERT_EQ(capture.Boxes().size(), 1u);
    EXPECT_EQ(capture.Boxes()[0].request.text, "Save changes to Graph 1?");
    EXPECT_EQ(saved, c.answer == vt::kIdYes ? 1 : 0);
  }
  // Unmodified: no question.
  CVantrelDoc doc;
  vt::MessageBoxCapture capture(vt::kIdCancel);
  EXPECT_TRUE(doc.SaveModified());
  EXPECT_TRUE(capture.Boxes().empty());
}

// What the graph window shows, read from its panel and its front image: the width of one time
// division in pixels, the range stored in the group, and the pixels of each trace in the plot.
struct Look {
  int plotWidth = 0;
  double divisionPixels = 0;
  bool storedInOrder = false;
  int red = 0, blue = 0;
};

Look LookAt(CVantrelGraphView* view) {
  Look look;
  CGNgWaveform* panel = view->GetGraphRoot()->FindPanel();
  const CGNgTAxis* axis = panel->m_graph->m_timeAxis;
  look.plotWidth = axis->Rect().right - axis->Rect().left;
  PreciseTime start, end;
  panel->GetVisibleRange(&start, &end);
  const double span = Seconds(start, end);
  if (span > 0) look.divisionPixels = look.plotWidth * axis->m_division / span;
  const CGVantrelGroupData* g = view->GetVantrelDoc()->GetGadgetDocument()->GetCurrentGroup();
  look.storedInOrder = !(g->m_shownEnd < g->m_shownStart);
  const TracePixels traces = CountTracePixels(view, FrameOf(view)->GetViewWidget()->FrontImage());
  look.red = traces.red, look.blue = traces.blue;
  return look;
}

// Every way a graph window comes back into view (maximized, restored, hidden and shown, grown
// back from a size too small for a plot, the maximized window in front of it closed) leaves it
// drawn whole, with its traces, at the division width of its time scale; no size stores a range
// that runs backwards.
TEST_F(GraphWindowTest, AWindowComingBackIsDrawnWholeAtItsDivisionWidth) {
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.panel, nullptr);
  auto [doc, view, root, d, panel] = shown;
  vt::ChildFrame* frame = FrameOf(view);
  const double division = CGVantrelDoc::GetScaleWidth(d->GetTimeScale());
  ASSERT_NEAR(LookAt(view).divisionPixels, division, 0.5);

  vt::ChildFrame* front = nullptr;
  const struct Road {
    const char* what;
    std::function<void()> go;
    bool hasPlot;
  } roads[] = {
      {"maximized", [&] { frame->showMaximized(); }, true},
      {"restored", [&] { frame->showNormal(); }, true},
      {"hidden", [&] { frame->hide(); }, false},
      {"shown again", [&] { frame->show(); }, true},
      {"made too small for a plot", [&] { frame->resize(150, 110); }, false},
      {"grown back", [&] { frame->resize(900, 600); }, true},
      {"a maximized window opened in front",
       [&] {
         front = FrameOf(list.CreateFrame(doc));
         front->showMaximized();
       },
       false},
      {"the window in front closed", [&] { front->close(); }, true},
  };
  for (const Road& road : roads) {
    road.go();
    QApplication::processEvents();
    const Look look = LookAt(view);
    EXPECT_TRUE(look.storedInOrder) << road.what;
    if (!road.hasPlot) continue;
    ASSERT_GT(look.plotWidth, 0) << road.what;
    EXPECT_NEAR(look.divisionPixels, division, 0.5) << road.what;
    EXPECT_GT(look.red, look.plotWidth / 2) << road.what;
    EXPECT_GT(look.blue, look.plotWidth / 2) << road.what;
  }
  EXPECT_TRUE(frame->isMaximized());
}

// A command that changes what the graph shows puts the new picture on the window at once: the
// window's pixels change before any other event is handled.
TEST_F(GraphWindowTest, ARangeCommandRedrawsTheWindowAtOnce) {
  const vt_test::ScopedDisplayZone zone("UTC");
  FakeFromToPicker picker;
  vt_ui::SetFromToPicker(&picker);
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.panel, nullptr);
  auto [doc, view, root, d, panel] = shown;
  QApplication::processEvents();
  const struct Command {
    const char* what;
    std::function<bool()> run;
  } commands[] = {
      {"from-to",
       [&] {
         picker.first = kBaseMs / 1000 + 100, picker.second = kBaseMs / 1000 + 130;
         return doc->OnCommand(vt_ui::ID_TIME_FROM_TO);
       }},
      {"from-to again",
       [&] {
         picker.first = kBaseMs / 1000 + 400, picker.second = kBaseMs / 1000 + 430;
         return doc->OnCommand(vt_ui::ID_TIME_FROM_TO);
       }},
      {"zoom out", [&] { return view->OnCommand(vt_ui::ID_ZOOM_OUT); }},
      {"zoom in", [&] { return view->OnCommand(vt_ui::ID_ZOOM_IN); }},
  };
  for (const Command& c : commands) {
    const QImage before = FrameOf(view)->GetViewWidget()->FrontImage().copy();
    ASSERT_TRUE(c.run()) << c.what;
    EXPECT_NE(FrameOf(view)->GetViewWidget()->FrontImage(), before) << c.what;
    QApplication::processEvents();
  }
  vt_ui::SetFromToPicker(nullptr);
}

// A zoom step or a scroll paints only what a new range changes (the graph beside its legend, the
// time bar): the window's picture after each step is the one a repaint of the whole window gives.
// The steps keep what the open painted beside those parts, so the open's own picture is the one
// a repaint gives too (its legend laid out before the window had a back picture among the rest).
TEST_F(GraphWindowTest, AZoomStepLeavesTheWindowAsAWholeRepaintWouldPaintIt) {
  const vt_test::ScopedDisplayZone zone("UTC");
  const Shown shown = OpenAndShowRow();
  ASSERT_NE(shown.panel, nullptr);
  QApplication::processEvents();
  const QImage opened = FrameOf(shown.view)->GetViewWidget()->FrontImage().copy();
  shown.root->Repaint();
  EXPECT_EQ(FrameOf(shown.view)->GetViewWidget()->FrontImage(), opened) << "the open's paint";
  CGNgWaveform* panel = shown.panel;
  auto scroll = [panel](double pages) {
    PreciseTime start, end;
    panel->GetVisibleRange(&start, &end);
    panel->m_graph->ScrollTo(PreciseTime::AddSeconds(start, Seconds(start, end) * pages));
    return true;
  };
  const std::pair<const char*, std::function<bool()>> steps[] = {
      {"zoom out", [&] { return shown.view->OnCommand(vt_ui::ID_ZOOM_OUT); }},
      {"zoom out again", [&] { return shown.view->OnCommand(vt_ui::ID_ZOOM_OUT); }},
      {"zoom in", [&] { return shown.view->OnCommand(vt_ui::ID_ZOOM_IN); }},
      {"scroll back by half a page", [&] { return scroll(-0.5); }},
      {"zoom in again", [&] { return shown.view->OnCommand(vt_ui::ID_ZOOM_IN); }},
      {"scroll on by a page", [&] { return scroll(1); }},
      {"zoom in a third time", [&] { return shown.view->OnCommand(vt_ui::ID_ZOOM_IN); }},
  };
  for (const auto& [what, step] : steps) {
    const QImage before = FrameOf(shown.view)->GetViewWidget()->FrontImage().copy();
    ASSERT_TRUE(step()) << what;
    const QImage stepped = FrameOf(shown.view)->GetViewWidget()->FrontImage().copy();
    EXPECT_NE(stepped, before) << what;
    shown.root->Repaint();
    EXPECT_EQ(FrameOf(shown.view)->GetViewWidget()->FrontImage(), stepped) << what;
    QApplication::processEvents();
  }
}

// The program's progress window for long waits, noting whether it stood on screen when shown.
class ProbedWaitWindow : public vt_ui::WaitProgressWindow {
 public:
  using vt_ui::WaitProgressWindow::WaitProgressWindow;
  void Show() override {
    vt_ui::WaitProgressWindow::Show();
    shownOnScreen = Window() && Window()->IsWindowVisible() && !Window()->IsParentEnabled();
    title = Window() ? Window()->GetWindowText() : std::string();
    // What the user sees meanwhile, left for a look.
    QApplication::processEvents();
    const vt::Rect client = Window()->GetClientRect();
    for (QWidget* w : QApplication::allWidgets())
      if (auto* host = dynamic_cast<vt::HostWidget*>(w);
          host && host->isVisible() && host->width() == client.Width() && host->height() == client.Height()) {
        QDir().mkpath("artefacts/graphwindow");
        host->FrontImage().save("artefacts/graphwindow/wait-progress.png");
      }
  }
  bool shownOnScreen = false;
  std::string title;
};

// A display group opened with its messages, as a catalogue row opens it, with the wait
// threshold set to none: the window loads its marks after its first paint a part at a time from
// the event loop, with no progress window; what needs every mark before the load has ended waits
// for the rest with the progress window standing over its parent, gone after, the parent enabled
// again. Every message reaches the panel as the mark that the document's record of it gives,
// field for field and in the document's order.
TEST_F(GraphWindowTest, AGroupsMessagesReachThePanelAsTheDocumentsRecordsBehindTheProgressWindow) {
  recgen::NewerFile a = TwoTraceRecording();
  recgen::NewerGroup g1;
  g1.number = 1, g1.places[0] = 1, g1.places[1] = 2;
  a.groups = {g1};
  for (int i = 0; i < 150; ++i) {
    recgen::NewerMessage m;
    m.dataNo = 1 + (i * 7) % 600, m.groupMask = 0x1, m.user = "op" + std::to_string(i % 3);
    m.text = "Message text number " + std::to_string(i);
    a.messages.push_back(m);
  }
  Store(a, "A.DAE");
  auto parent = vt::CreateShownHostWindow(300, 200);
  ProbedWaitWindow wait([&parent] { return parent->Handle(); });
  vt::WaitProgress* previous = vt::SetWaitProgress(&wait);
  const auto threshold = vt::SetLongWaitThreshold(std::chrono::steady_clock::duration::zero());
  const auto turn = CGVantrelDoc::SetMarksTurn({std::chrono::steady_clock::duration::zero(), 10});

  auto* doc = static_cast<CVantrelDoc*>(graph.OpenNewDocument());
  ASSERT_NE(doc, nullptr);
  vt::SVantrelGroupEntry e;
  e.keys = {{RecordingGuid(1).ToText(), 1, 1}, {RecordingGuid(1).ToText(), 2, 1}};
  e.messageGroups = {{RecordingGuid(1).ToText(), 1}};
  // The group's own load (its channels) stands behind the progress window, before any paint.
  ASSERT_TRUE(doc->GetGadgetDocument()->AddGroups({e}, std::nullopt, std::nullopt));
  wait.shownOnScreen = false;
  doc->SetModifiedFlag(false);
  CVantrelGraphView* view = ShowGraphView(doc);
  // The paint posts the marks' load, and each part of it the views' update.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  const bool loading = doc->GetGadgetDocument()->GetLoadedMarks()->HasPendingLoads();
  const bool shownWhileLoading = wait.shownOnScreen;
  // Every mark wanted: the rest of the load runs behind the progress window.
  doc->GetGadgetDocument()->GetMarkDataManager();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  CGVantrelDoc::SetMarksTurn(turn);
  vt::SetLongWaitThreshold(threshold);
  vt::SetWaitProgress(previous);
  EXPECT_TRUE(loading);
  EXPECT_FALSE(shownWhileLoading) << "a part of the load keeps the window for a moment only";
  EXPECT_TRUE(wait.shownOnScreen);
  EXPECT_EQ(wait.title, "Loading data…") << "a caption of its own, not the program's bare name";
  ASSERT_NE(wait.Window(), nullptr);
  EXPECT_FALSE(wait.Window()->IsWindowVisible());
  EXPECT_TRUE(wait.Window()->IsParentEnabled());

  CGNgWaveform* panel = view->GetGraphRoot()->FindPanel();
  ASSERT_NE(panel, nullptr);
  int count = 0;
  const SNgMarkData* expected = nullptr;
  doc->GetGadgetDocument()->GetMarkDataManager()->GetNgMarks(0, &count, &expected);
  ASSERT_EQ(count, 150);
  std::vector<SNgMarkData> shown(static_cast<size_t>(count));
  int held = 0;
  ASSERT_EQ(panel->m_graph->m_marks->GetMarks(&held, shown.data(), count), count);
  EXPECT_EQ(held, count);
  for (int i = 0; i < count; ++i) {
    const SNgMarkData &x = expected[i], &y = shown[size_t(i)];
    EXPECT_EQ(
        std::make_tuple(x.id, x.markKind, x.groupMask, x.time, std::string(x.label), x.colour, x.noteCount),
        std::make_tuple(y.id, y.markKind, y.groupMask, y.time, std::string(y.label), y.colour, y.noteCount))
        << i;
    EXPECT_EQ(std::make_tuple(x.note.kind, x.note.position, x.note.value, std::string(x.note.title),
                              std::string(x.note.comment)),
              std::make_tuple(y.note.kind, y.note.position, y.note.value, std::string(y.note.title),
                              std::string(y.note.comment)))
        << i;
  }
  doc->GetGadgetDocument()->GetMarkDataManager()->ReleaseNgMarks();
}

using dialog_test::CancellingWaitWindow;

// A request that needs every mark while a group's messages load (a print, a sheet) waits for the
// rest of them behind a progress window with Cancel. Cancelled, it gets none (no message) and the
// load goes on in turns of the event loop. A mark search waits for nothing: it finds the mark a
// search after the whole load finds, the load still under way. What cannot be given up waits
// with no Cancel.
TEST_F(GraphWindowTest, AWaitForTheRestOfTheMarksCanBeCancelledAndAMarkSearchNeedsNone) {
  recgen::NewerFile a = TwoTraceRecording();
  recgen::NewerGroup g1;
  g1.number = 1, g1.places[0] = 1, g1.places[1] = 2;
  a.groups = {g1};
  for (int i = 0; i < 300; ++i) {
    recgen::NewerMessage m;
    m.dataNo = 1 + (i * 7) % 600, m.groupMask = 0x1, m.user = "op";
    m.text = "Message " + std::to_string(i);
    a.messages.push_back(m);
  }
  Store(a, "A.DAE");
  auto parent = vt::CreateShownHostWindow(300, 200);
  CancellingWaitWindow wait([&parent] { return parent->Handle(); });
  vt::WaitProgress* previous = vt::SetWaitProgress(&wait);
  const auto threshold = vt::SetLongWaitThreshold(std::chrono::steady_clock::duration::zero());
  const auto turn = CGVantrelDoc::SetMarksTurn({std::chrono::steady_clock::duration::zero(), 10});
  vt::MessageBoxCapture boxes(vt::kIdOk);

  auto open = [&] {
    auto* doc = static_cast<CVantrelDoc*>(graph.OpenNewDocument());
    EXPECT_NE(doc, nullptr);
    vt::SVantrelGroupEntry e;
    e.keys = {{RecordingGuid(1).ToText(), 1, 1}, {RecordingGuid(1).ToText(), 2, 1}};
    e.messageGroups = {{RecordingGuid(1).ToText(), 1}};
    EXPECT_TRUE(doc->GetGadgetDocument()->AddGroups({e}, std::nullopt, std::nullopt));
    doc->SetModifiedFlag(false);
    ShowGraphView(doc);
    QApplication::processEvents();  // the first paint posts the load
    return doc;
  };
  // Where a search finds the next mark once every mark has loaded.
  CVantrelDoc* whole = open();
  CGVantrelDoc* w = whole->GetGadgetDocument();
  w->GetMarkDataManager();
  w->SearchMarkForward(false);
  const TickTime found = w->GetCursorATime();
  ASSERT_NE(found, TickTime());

  CVantrelDoc* doc = open();
  CGVantrelDoc* d = doc->GetGadgetDocument();
  ASSERT_TRUE(d->GetLoadedMarks()->HasPendingLoads());
  wait.offers.clear();
  EXPECT_EQ(d->WaitForAllMarks(), nullptr) << "a cancelled wait gives no marks";
  EXPECT_EQ(wait.offers, std::vector<bool>{true});
  EXPECT_TRUE(d->GetLoadedMarks()->HasPendingLoads()) << "the wait ended at Cancel";
  ASSERT_NE(wait.Window(), nullptr);
  EXPECT_FALSE(wait.Window()->IsWindowVisible());
  EXPECT_TRUE(wait.Window()->IsParentEnabled());
  // The load goes on in turns, with no wait.
  wait.offers.clear();
  vt::PumpUntil([&] { return !d->GetLoadedMarks()->HasPendingLoads(); }, 30000);
  EXPECT_FALSE(d->GetLoadedMarks()->HasPendingLoads());
  EXPECT_TRUE(wait.offers.empty());

  // The search finds what it finds after the whole load, with no wait and the load held where
  // it stood.
  CVantrelDoc* again = open();
  CGVantrelDoc* g = again->GetGadgetDocument();
  ASSERT_TRUE(g->GetLoadedMarks()->HasPendingLoads());
  const int heldBefore = g->GetLoadedMarks()->GetLastId();
  wait.offers.clear();
  g->SearchMarkForward(false);
  EXPECT_TRUE(wait.offers.empty());
  EXPECT_TRUE(g->GetLoadedMarks()->HasPendingLoads());
  EXPECT_EQ(g->GetLoadedMarks()->GetLastId(), heldBefore);
  EXPECT_EQ(g->GetCursorATime(), found);

  // What needs every mark and cannot be given up waits with no Cancel.
  wait.press = true;
  wait.offers.clear();
  CVantrelDoc* listed = open();
  ASSERT_TRUE(listed->GetGadgetDocument()->GetLoadedMarks()->HasPendingLoads());
  listed->GetGadgetDocument()->GetMarkDataManager();
  EXPECT_EQ(wait.offers, std::vector<bool>{false});
  EXPECT_FALSE(listed->GetGadgetDocument()->GetLoadedMarks()->HasPendingLoads());
  EXPECT_TRUE(boxes.Boxes().empty()) << "a cancelled request says nothing";

  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  CGVantrelDoc::SetMarksTurn(turn);
  vt::SetLongWaitThreshold(threshold);
  vt::SetWaitProgress(previous);
  for (CVantrelDoc* x : {whole, doc, again, listed}) x->SetModifiedFlag(false);
}

}  // namespace
}  // namespace document_test
