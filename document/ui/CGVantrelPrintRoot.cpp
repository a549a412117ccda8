// The print roots of a graph window.
#include "document/ui/CGVantrelPrintRoot.h"

#include <algorithm>

#include "document/ui/CGVTListScreenAlarm.h"
#include "document/ui/CGVTListScreenMark.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "gadget/ClassRecords.h"
#include "gadget/GText.h"
#include "platform/gui/Application.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Font.h"
#include "platform/gui/LogFont.h"
#include "platform/gui/PrintPreview.h"
#include "platform/gui/StringTable.h"
#include "trend/CGAxis.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgSDigital.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGNgYAxisManager.h"
#include "trend/CGXAxis.h"

// One class record each for the three print roots, all derived from CGSkRoot.
GADGET_DEFINE_RECORD(CGVantrelGraphPrintRoot, CGSkRoot)
GADGET_DEFINE_RECORD(CGVantrelListPrintRoot, CGSkRoot)
GADGET_DEFINE_RECORD(CGVantrelSheetPrintRoot, CGSkRoot)

namespace {

constexpr int kShown = 3;
// The two dialog tools a graph print may add beside its graphs. SetGraphPrintTools sets them, a
// DialogPrintTool's destructor clears the one it is, and CGVantrelGraphPrintRoot::BeginPrinting
// reads them.
GraphPrintTool* g_cursorTool = nullptr;
GraphPrintTool* g_statisticsTool = nullptr;

// The current group's print range as text; empty without a document or a current group.
std::string CurrentRangeText(CGVantrelDoc* doc) {
  CGVantrelGroupData* g = doc ? doc->GetCurrentGroup() : nullptr;
  return g ? g->FormatPrintRange() : std::string();
}

// g's index among the document's GROUP_COUNT groups, matched by pointer; -1 when g is none of
// them.
int GroupIndexOf(CGVantrelDoc* doc, const CGVantrelGroupData* g) {
  for (int i = 0; i < GROUP_COUNT; ++i)
    if (doc->GetGroup(i) == g) return i;
  return -1;
}

}  // namespace

void SetGraphPrintTools(GraphPrintTool* cursorControl, GraphPrintTool* statistics) {
  g_cursorTool = cursorControl;
  g_statisticsTool = statistics;
}

// A destroyed tool leaves neither global pointing at it, so a later print does not take it.
DialogPrintTool::~DialogPrintTool() {
  if (g_cursorTool == this) g_cursorTool = nullptr;
  if (g_statisticsTool == this) g_statisticsTool = nullptr;
}

// Shown only with a window, a root and a visible window; a tool that is not shown adds no size and
// no pages.
bool DialogPrintTool::IsShown() const { return m_window && m_root && m_window->IsWindowVisible(); }

// The root's first primitive child is the content. It is sized at scale and clipped to rect: a
// 300x200 content at scale 4 in a 1000x1000 rect gives 1000x800. It is placed at 0,0, and the
// result is zero with no root or no primitive child.
vt::Size DialogPrintTool::MeasurePrint(vt::DeviceContext*, const vt::Rect& rect, int scale) {
  CGPrimitive* content = nullptr;
  for (CGCore* c = m_root ? m_root->GetFirstChild() : nullptr; c && !content; c = m_root->NextChild(c))
    if (IsPrimitive(c)) content = static_cast<CGPrimitive*>(c);
  if (!content) return vt::Size{};
  const int w = std::min(content->Rect().Width() * scale, rect.Width());
  const int h = std::min(content->Rect().Height() * scale, rect.Height());
  content->SetPrintBounds(0, 0, w, h);
  return vt::Size{w, h};
}

// ---- shared ----

vt::CGVantrelPrintRoot::CGVantrelPrintRoot(CGVantrelDoc* doc) : CGSkRoot(doc, nullptr, 0), m_doc(doc) {
  SetStyle(kShown);
  SetPrintHeader(1);
}

vt::CGVantrelPrintRoot::~CGVantrelPrintRoot() = default;

// Only HINT_STORED_DAMAGE is handled here; every other hint goes to the base root.
void vt::CGVantrelPrintRoot::OnUpdate(int hint, void* data) {
  if (hint != HINT_STORED_DAMAGE) return CGSkRoot::OnUpdate(hint, data);
  m_dataFailed = true;
  // Drawn after the broadcast: a page's drawing rebuilds what the document's roots hold.
  vt::Application::PostCall([] { vt::RedrawOpenPreviews(); });
}

// The printable area becomes the print bounds, and lengths follow the vertical dpi: at 600 dpi the
// margin is 75, the header font 60 and a header row 100 device pixels. Every BeginPrinting calls
// this first, and it sets the global print scale.
void vt::CGVantrelPrintRoot::TakeMetrics(vt::DeviceContext* dc) {
  SetPrintBounds(0, 0, dc->GetDeviceCaps(vt::DeviceCap::HorzRes), dc->GetDeviceCaps(vt::DeviceCap::VertRes));
  const int dpi = dc->GetDeviceCaps(vt::DeviceCap::LogPixelsY);
  m_margin = dpi / 8;
  m_headerFontHeight = dpi / 10;
  m_headerRowHeight = dpi / 6;
  g_printScale = ComputePrintScale(dc);
}

// Zero until MakeHeader has made a header and again after EndPrinting drops it.
int vt::CGVantrelPrintRoot::HeaderHeight() const {
  return m_header ? CGVantrelPrintHeader::HeaderHeight(m_doc, m_headerRowHeight) : 0;
}

// Each call makes a new header. Its print width is set before Build, as Build requires.
void vt::CGVantrelPrintRoot::MakeHeader(vt::DeviceContext* dc, const std::string& rangeText) {
  if (!m_doc) return;
  m_header = std::make_unique<CGVantrelPrintHeader>();
  m_header->SetPrintBounds(0, 0, m_printRect.Width(), 0);
  m_header->Build(dc, m_doc, m_headerFontHeight, m_headerRowHeight, CGVantrelPrintHeader::IsDetailed(m_doc));
  m_header->SetRangeText(rangeText);
}

// The page number is set anew for each page, since one header serves every page.
void vt::CGVantrelPrintRoot::PrintHeader(vt::DeviceContext* dc, int page) {
  if (!m_header) return;
  m_header->SetPageNumber(page, m_pageCount);
  m_header->PrintSelf(dc, page);
}

// Dropping the header also makes HeaderHeight return 0 from here on.
void vt::CGVantrelPrintRoot::EndPrinting(vt::DeviceContext*, CPrintInfo*) { m_header.reset(); }

// ---- graph ----

CGVantrelGraphPrintRoot::CGVantrelGraphPrintRoot(CGVantrelDoc* doc) : vt::CGVantrelPrintRoot(doc) {}

// The tools get the area under a margin and the header, V - 4m - H high. A tool that is not shown
// keeps zero size and zero pages. The pages come from the tool's print root laid out at that area
// and scale.
void CGVantrelGraphPrintRoot::MeasureTools(vt::DeviceContext* dc) {
  const int W = m_printRect.Width(), V = m_printRect.Height(), H = HeaderHeight(), m = m_margin;
  const vt::Rect area{0, m + H, W, m + H + (V - 4 * m - H)};
  for (Tool* t : {&m_cursor, &m_statistics}) {
    t->size = vt::Size{};
    t->pages = 0;
    if (!t->shown) continue;
    t->size = t->tool->MeasurePrint(dc, area, GetPrintScale());
    if (CGRoot* root = t->tool->PrintRoot()) {
      root->SetPrintBounds(area.left, area.top, area.Width(), area.Height());
      root->ApplyPrintScale(GetPrintScale());
      t->pages = root->GetPrintPageCount(dc);
    }
  }
  // Both tools report their printed size already at the print scale; scaling the cursor
  // control's once more would keep it off the graph pages on any paper.
  m_combined = m_cursor.size.cy < (V - H) / 2 && m_statistics.size.cy < (V - H) / 2 &&
               m + m_statistics.size.cx + m_cursor.size.cx < W;
}

// The order matters. MakeHeader must come before MeasureTools, because HeaderHeight is 0 without a
// header, and the page count needs m_combined from MeasureTools.
void CGVantrelGraphPrintRoot::BeginPrinting(vt::DeviceContext* dc, CPrintInfo* info) {
  TakeMetrics(dc);
  const int W = m_printRect.Width();
  // Pixels per millimetre of the paper (HorzSize kept at least 1). Example: W 4800 over 200 mm is
  // 24/mm; a 0.5 mm trace is 12 pixels and the thin lines int(2.4) = 2.
  const int mm = std::max(1, dc->GetDeviceCaps(vt::DeviceCap::HorzSize));
  const double perMm = double(W) / mm;
  m_traceWidth = std::max(1, int(m_doc->GetPrintTraceThickness() * perMm));
  m_thinWidth = std::max(1, int(0.1 * perMm));
  g_printInColour = m_doc->GetPrintSettings().colour == 0 ? 1 : 0;
  // The tools print only if their dialogs are visible when printing begins.
  m_cursor = Tool{g_cursorTool, g_cursorTool && g_cursorTool->IsShown()};
  m_statistics = Tool{g_statisticsTool, g_statisticsTool && g_statisticsTool->IsShown()};
  MakeHeader(dc, CurrentRangeText(m_doc));
  MeasureTools(dc);
  m_pageCount = GetPrintPageCount(dc);
  if (info) info->maxPage = m_pageCount;
}

// Tool pages count only when they do not share the graph pages.
int CGVantrelGraphPrintRoot::GetPrintPageCount(vt::DeviceContext*) {
  const int graphPages = m_doc->CountPrintPages();
  return graphPages + (m_combined ? 0 : m_cursor.pages + m_statistics.pages);
}

// Pages run cursor tool first, then statistics, then graphs. With a 2-page cursor tool and a
// 1-page statistics tool, pages 1-2 are the cursor's, 3 is statistics' and 4 on are graphs. The
// page-tool slots start empty on every page.
void CGVantrelGraphPrintRoot::Print(vt::DeviceContext* dc, CPrintInfo* info) {
  const int p = info ? info->currentPage : 1;
  m_pageTools[0] = m_pageTools[1] = nullptr;
  m_firstPages[0] = m_firstPages[1] = 1;
  const int W = m_printRect.Width(), V = m_printRect.Height(), H = HeaderHeight(), m = m_margin;
  const int toolPages = m_combined ? 0 : m_cursor.pages + m_statistics.pages;
  const auto toolPage = [&](Tool& t, int slot, int first) {
    CGRoot* root = t.tool->PrintRoot();
    if (!root) return;
    root->SetPrintBounds(0, H + m, W, V - 4 * m - H);
    root->ApplyPrintScale(GetPrintScale());
    m_pageTools[slot] = root;
    m_firstPages[slot] = first;
    // On a tool page the graph panel takes style 0; PrintGraphPage gives it kShown again.
    if (m_panel) m_panel->SetStyle(0);
  };
  if (!m_combined && m_cursor.shown && p <= m_cursor.pages) {
    toolPage(m_cursor, 0, 1);
  } else if (!m_combined && m_statistics.shown && p <= m_cursor.pages + m_statistics.pages) {
    toolPage(m_statistics, 1, m_cursor.pages + 1);
  } else {
    PrintGraphPage(dc, p, toolPages);
  }
  // Prints the children; PrintSelf then adds the header and any page tools.
  PrintTree(dc, p);
}

// Finds the group whose pages hold p after the tool pages; null groups count no pages. Example: 3
// tool pages and groups of 2 and 4 pages; p 4 is the first group's page 0, and p 6 gives sum 2,
// page 6-2-3-1 = 0 of the second.
void CGVantrelGraphPrintRoot::PrintGraphPage(vt::DeviceContext* dc, int p, int toolPages) {
  CGVantrelGroupData* group = nullptr;
  int sum = 0;
  for (int n = 0; n < m_doc->GetPrintedGroupCount(); ++n) {
    CGVantrelGroupData* g = m_doc->GetPrintedGroup(n);
    if (!g) continue;
    const int pages = g->GetPrintPageCount();
    if (p <= pages + sum + toolPages) {
      group = g;
      break;
    }
    sum += pages;
  }
  if (!group) return;
  const int page = p - sum - toolPages - 1;
  const int s = GetPrintScale();
  const int W = m_printRect.Width(), V = m_printRect.Height(), H = HeaderHeight(), m = m_margin;
  // The graph sits two margins under the header and is V - 5m - H high.
  vt::Rect rect{0, H + 2 * m, W, H + 2 * m + (V - 5 * m - H)};
  if (m_combined) {
    // Combined: the graph moves down by the taller tool. The statistics tool starts one margin
    // right of the cursor tool, or at 0 without it.
    const int K = std::max(m_cursor.size.cy, m_statistics.size.cy);
    if (m_cursor.shown) m_pageTools[0] = m_cursor.tool->PrintRoot();
    if (m_statistics.shown) m_pageTools[1] = m_statistics.tool->PrintRoot();
    rect = vt::Rect{0, H + K + 2 * m, W, H + K + 2 * m + (V - 5 * m - K - H)};
    if (m_statistics.shown && m_pageTools[1]) {
      const int x = m_cursor.size.cx > 0 ? m_cursor.size.cx + m : 0;
      m_pageTools[1]->SetPrintBounds(x, m + H, W - x, V - 4 * m - H);
      m_pageTools[1]->ApplyPrintScale(s);
    }
    if (m_cursor.shown && m_pageTools[0]) {
      m_pageTools[0]->SetPrintBounds(0, m + H, W, V - 4 * m - H);
      m_pageTools[0]->ApplyPrintScale(s);
    }
  }
  // One panel is made on the first graph page and reused for every later one.
  if (!m_panel) {
    m_panel = new CGNgWaveform(this);
    m_panel->Build(250);
  }
  m_panel->SetStyle(kShown);
  // Laid out at the page's size in screen pixels, then scaled to the printer's.
  m_panel->SetBounds(0, 0, rect.Width() / s, rect.Height() / s);
  // A page shows every mark of its range: the loads an open left for later end first.
  m_doc->GetMarkDataManager();
  // Each page binds the panel to its own group afresh, so a page's group may differ from the last.
  BindPanelToGroup(m_panel, m_doc, group, GroupIndexOf(m_doc, group));
  if (CGNgYAxisManager* manager = m_panel->GetYAxisManager()) {
    // The columns the page holds: every axis in the automatic arrangement, which stacks them
    // (-1, no limit), else at most ten, the further ones falling left of the page. A page too
    // narrow for them beside a readable plot prints fewer (the panel's paper rule).
    manager->m_printColumnLimit = m_doc->m_axisLayout == AXIS_AUTO ? -1 : 10;
  }
  // Every line but the trace takes the 0.1 mm thin width.
  m_panel->SetLineWidths(m_thinWidth, m_thinWidth, m_traceWidth, m_thinWidth);
  PreciseTime start, end;
  group->GetPrintPageRange(page, &start, &end);
  // The data range and the shown range are both the page's span, so the panel shows exactly that
  // page.
  m_panel->SetDataRange(start, end);
  m_panel->SetVisibleRange(start, end);
  // The layout in screen pixels comes before the print bounds and the scale are applied.
  m_panel->LayoutTree();
  m_panel->SetPrintBounds(rect.left, rect.top, rect.Width(), rect.Height());
  m_panel->ApplyPrintScale(s);
  if (CGNgTAxis* axis = m_panel->m_graph ? m_panel->m_graph->m_timeAxis : nullptr) {
    const vt::Font* previous = dc->SelectFont(axis->PrintLabelFont());
    // The width of a sample time label in the axis's print font. Example: an axis 4000 wide with
    // 250-wide labels passes 16 to GetPrintSecondsPerDivision.
    const int label = std::max(1, int(dc->GetTextExtent("00:00:00.000").cx));
    dc->SelectFont(previous);
    // The printed axis draws its ticks, grid and labels at the panel's division: the screen's
    // division would crowd a page span with labels.
    axis->m_printDivision = group->GetPrintSecondsPerDivision(axis->PrintRect().Width() / label);
    axis->m_division = axis->m_printDivision;
    // Scaled again after the division changed.
    m_panel->ApplyPrintScale(s);
  }
}

// Combined tools print their page 1 on every graph page. Otherwise a tool prints the page counted
// from its first: statistics starting at page 3 prints its page 1 on page 3.
void CGVantrelGraphPrintRoot::PrintSelf(vt::DeviceContext* dc, int page) {
  vt::CGVantrelPrintRoot::PrintSelf(dc, page);
  for (int i = 0; i < 2; ++i)
    if (m_pageTools[i]) m_pageTools[i]->PrintTree(dc, m_combined ? 1 : page - m_firstPages[i] + 1);
}

// ---- lists ----

vt::CGVantrelListPrintRoot::CGVantrelListPrintRoot(CGVantrelDoc* doc, int list, bool cursorRangeOnly)
    : vt::CGVantrelPrintRoot(doc), m_list(list) {
  // List 0 prints the alarms; any other value prints the marks.
  if (list == 0)
    m_screen = new CGVTListScreenAlarm(this);
  else
    m_screen = new CGVTListScreenMark(this);
  m_screen->SetStyle(kShown);
  m_screen->OnUpdate(4, doc);
  // Set when only the cursor range prints.
  m_screen->m_printSelection = cursorRangeOnly;
}

void vt::CGVantrelListPrintRoot::BeginPrinting(vt::DeviceContext* dc, CPrintInfo* info) {
  TakeMetrics(dc);
  const int s = GetPrintScale();
  const int W = m_printRect.Width(), V = m_printRect.Height(), m = m_margin;
  // Computed from the document, not HeaderHeight(), because the header is made only later, below.
  const int H = m_doc ? CGVantrelPrintHeader::HeaderHeight(m_doc, m_headerRowHeight) : 0;
  m_captionTop = m + H;
  m_captionHeight = 18 * s;
  m_captions.clear();
  if (m_list == 0) {
    auto* alarm = static_cast<CGVTListScreenAlarm*>(m_screen);
    // The stretching column is W less the fixed columns, kept between its least and greatest
    // width. Example: scale 4, W 4000 gives 4000 - 1856 = 2144, capped at 1624. The captions and
    // widths are the list view's header columns, scaled.
    const int stretch = std::min(406 * s, std::max(203 * s, W - 464 * s));
    alarm->m_printChannelWidth = stretch;
    m_captions = {{vt::LoadString(3205), 84 * s},
                  {vt::LoadString(1012), stretch},
                  {vt::LoadString(3218), 70 * s},
                  {vt::LoadString(3217), 128 * s},
                  {vt::LoadString(618), 182 * s}};
  } else {
    auto* mark = static_cast<CGVTListScreenMark*>(m_screen);
    const int stretch = std::min(1554 * s, std::max(259 * s, W - 714 * s));
    mark->m_printCommentWidth = stretch;
    m_captions = {{vt::LoadString(618), 182 * s},  {vt::LoadString(3109), 154 * s},
                  {vt::LoadString(3110), stretch}, {vt::LoadString(617), 98 * s},
                  {vt::LoadString(3108), 98 * s},  {vt::LoadString(3219), 182 * s}};
  }
  // Rows start under the caption strip and end one margin above the page's foot.
  const int top = m_captionTop + m_captionHeight;
  m_screen->SetPrintBounds(0, top, W, V - top - m);
  m_screen->BuildPrintRows();
  m_screen->ScalePrintRects(s);
  MakeHeader(dc, CurrentRangeText(m_doc));
  m_pageCount = GetPrintPageCount(dc);
  // With a header, an empty list still prints one page.
  if (m_header) m_pageCount = std::max(1, m_pageCount);
  if (info) info->maxPage = m_pageCount;
}

int vt::CGVantrelListPrintRoot::GetPrintPageCount(vt::DeviceContext* dc) {
  return m_screen->GetPrintPageCount(dc);
}

void vt::CGVantrelListPrintRoot::Print(vt::DeviceContext* dc, CPrintInfo* info) {
  // Nothing prints for page 0 or without print info.
  if (!info || info->currentPage == 0) return;
  PrintTree(dc, info->currentPage);
}

void vt::CGVantrelListPrintRoot::PrintSelf(vt::DeviceContext* dc, int page) {
  vt::CGVantrelPrintRoot::PrintSelf(dc, page);
  vt::LogFont lf;
  // 14-pixel Arial at the print scale. Each caption is drawn 2 scaled pixels in from its cell, and
  // the cells run left to right by width.
  lf.height = 14 * GetPrintScale();
  lf.SetFaceName("Arial");
  const std::unique_ptr<vt::Font> font = vt::Font::Create(lf);
  int x = 0;
  for (const auto& [caption, width] : m_captions) {
    vt::Rect cell{x, m_captionTop, x + width, m_captionTop + m_captionHeight};
    cell.left += 2 * GetPrintScale();
    DrawTextWithEllipsis(dc, cell, font.get(), 0x02000000, caption);
    x += width;
  }
}

// ---- sheet ----

vt::CGVantrelSheetPrintRoot::CGVantrelSheetPrintRoot(CGVantrelDoc* doc, int count,
                                                     CGNgChannel* const* channels, CGNgTime* rows)
    : vt::CGVantrelPrintRoot(doc) {
  m_sheet = new CGNgSDigital(this, 0, 0, 800, 600, 0, kShown, 1, 16, 0, 18);
  m_sheet->Build();
  m_sheet->SetChannels(count, channels);
  m_sheet->SetTimeSource(rows);
  // No row source gives no lines.
  m_sheet->SetLineCount(rows ? rows->GetRowCount() : 0);
  m_sheet->ResetSelection(0);
  if (doc) {
    CGVantrelGroupData* g = doc->GetCurrentGroup();
    if (g) m_sheet->SelectColumn(g->GetSelectedChannelIndex());
    m_sheet->ShowAlarms(doc->m_alarmsShown == 1);
    m_sheet->SetPadding(doc->m_sheetPadding);
    m_sheet->SetNameKind(doc->m_tagMode);
    PreciseTime a, b;
    // Without cursors (-1) both selection times are {-1, 0}.
    if (doc->GetCursorTimes(&a, &b) != -1)
      m_sheet->SetSelectionTimes(a, b);
    else
      m_sheet->SetSelectionTimes(PreciseTime{-1, 0.0}, PreciseTime{-1, 0.0});
  }
}

vt::CGVantrelSheetPrintRoot* vt::CGVantrelSheetPrintRoot::ForCurrentGroup(CGVantrelDoc* doc) {
  CGVantrelGroupData* g = doc ? doc->GetCurrentGroup() : nullptr;
  // Null without a current group or when it has no channels.
  if (!g || g->GetChannelCount() == 0) return nullptr;
  std::vector<CGNgChannel*> channels;
  for (int i = 0; i < g->GetChannelCount(); ++i) channels.push_back(g->GetChannel(i));
  return new vt::CGVantrelSheetPrintRoot(doc, int(channels.size()), channels.data(), &g->EnsureRowTime());
}

void vt::CGVantrelSheetPrintRoot::BeginPrinting(vt::DeviceContext* dc, CPrintInfo* info) {
  TakeMetrics(dc);
  m_sheet->SetPrintColour(m_doc && m_doc->GetPrintSettings().colour == 0 ? 1 : 0);
  SetPrintSelection(m_doc && m_doc->GetPrintSettings().range == 1 ? 1 : 0);
  MakeHeader(dc, CurrentRangeText(m_doc));
  m_pageCount = GetPrintPageCount(dc);
  if (!info) return;
  // The range: what the user typed, kept to the pages there are.
  const bool chosen = info->range == vt::PrintRange::Pages || info->range == vt::PrintRange::Selection;
  if (!info->preview && chosen) {
    m_fromPage = info->fromPage;
    m_toPage = info->toPage;
    if (m_fromPage < 0 || m_fromPage > m_pageCount) {
      m_fromPage = m_toPage = 0;
    } else {
      if (m_toPage <= 0) m_toPage = m_fromPage;
      if (m_toPage > m_pageCount) m_toPage = m_pageCount;
    }
  } else {
    m_fromPage = 1;
    m_toPage = m_pageCount;
  }
  m_nextPage = m_fromPage;
  if ((m_fromPage > kSheetPrintPageLimit || m_toPage > kSheetPrintPageLimit) && !info->preview) {
    // The job's loop counts 1 to 65,500 and the root prints its own next page each time.
    m_ownCounting = true;
    info->fromPage = info->minPage = 1;
    info->toPage = info->maxPage = kSheetPrintPageLimit;
  } else {
    m_ownCounting = false;
    info->fromPage = info->minPage = m_fromPage;
    info->toPage = info->maxPage = m_toPage;
  }
}

// The sheet is laid out at the page's size in screen pixels, less the header, then scaled. Its
// pages are across × down: 3 across and 4 down is 12. No printable area gives 0.
int vt::CGVantrelSheetPrintRoot::GetPrintPageCount(vt::DeviceContext*) {
  const int s = GetPrintScale();
  const int H = m_header ? CGVantrelPrintHeader::HeaderHeight(m_doc, m_headerRowHeight) : 0;
  const int W = m_printRect.Width(), h = m_printRect.Height() - H;
  if (W <= 0 || h <= 0) return 0;
  m_sheet->SetBounds(0, 0, W / s, h / s);
  m_sheet->LayoutTree();
  m_sheet->SetPrintBounds(0, H, W, h);
  m_sheet->ApplyPrintScale(s);
  return m_sheet->m_pagesAcross * m_sheet->m_pagesDown;
}

void vt::CGVantrelSheetPrintRoot::Print(vt::DeviceContext* dc, CPrintInfo* info) {
  if (!info || info->currentPage == 0) return;
  // With own counting, the job's page number is replaced by the root's next page.
  if (m_ownCounting) info->currentPage = m_nextPage;
  PrintTree(dc, info->currentPage);
  if (!m_ownCounting) return;
  ++m_nextPage;
  // Past m_toPage the job's page becomes maxPage; otherwise it goes back to minPage, so it stays
  // inside the range the job was given.
  info->currentPage = m_nextPage > m_toPage ? info->maxPage : info->minPage;
}
