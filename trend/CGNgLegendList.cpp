// The legend list: its children, the entries built from the records, the two directions of
// syncing between the trees, the read-back into the records, selection and print.
#include "trend/CGNgLegendList.h"

#include <algorithm>
#include <cstring>

#include "gadget/CGButton.h"
#include "gadget/CGLabel.h"
#include "gadget/CGRoot.h"
#include "gadget/CGRootMaster.h"
#include "gadget/GAccessible.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "gadget/GadgetKeyFocus.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Font.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/StringTable.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGNgYAxisManager.h"
#include "trend/NgDrawing.h"

// String-table id of the legend's title, used on screen and in print.
uint32_t g_ngLegendTitleId = 5002;
// Draw uses element 0 as the bitmap id of the title bar and elements 2 and 3 as the width and
// height of its source rectangle.
int32_t g_ngLegendBarSkin[4] = {12197, 0, 1, 20};
// Icon bitmap id given to the mode toggle button.
int32_t g_ngLegendToggleIcons = 12203;

namespace {

// Callbacks receive a child gadget, so the list is found as its nearest CGNgLegendList ancestor.
CGNgLegendList* ListOf(CGPrimitive* source) {
  return static_cast<CGNgLegendList*>(source->FindAncestorOfClass(GCLASS(CGNgLegendList)));
}

// The hook receives the panel, or the graph, or the list itself (see HookSource); the panel
// repaints only when there is a panel.
void AfterSelection(CGNgLegendList* list) {
  CGPrimitive* panel = list->HookSource();
  if (NgSelectionHook) NgSelectionHook(panel, 0, 0);
  if (panel) panel->Update();
}

// In the axis tree a channel node's parent is its axis node. The parent's index gives the axis,
// and the node's index within that axis maps to a channel position through the axis entry's list.
// A node without a parent selects channel -1 and axis -1.
void OnAxisSelection(CGPrimitive* source, int, void*) {
  CGNgLegendList* list = ListOf(source);
  if (!list) return;
  int channel = -1, axis = -1;
  const CGTreeScreen* s = list->m_axisLegend ? list->m_axisLegend->TreeScreen() : nullptr;
  if (s && s->m_selected && s->m_selected->TreeParent()) {
    axis = s->m_selected->TreeParent()->TreeIndex();
    const int j = s->m_selected->TreeIndex();
    if (axis < kNgLegendEntries) channel = list->m_axes[axis].channels[j].position;
  }
  list->SelectChannel(channel, axis);
  AfterSelection(list);
}

// The channel tree is flat, so the selected node's index is the channel.
void OnChannelSelection(CGPrimitive* source, int, void*) {
  CGNgLegendList* list = ListOf(source);
  if (!list) return;
  const CGTreeScreen* s = list->m_channelLegend ? list->m_channelLegend->TreeScreen() : nullptr;
  const int channel = s && s->m_selected ? s->m_selected->TreeIndex() : -1;
  list->SelectChannel(channel, -1);
  AfterSelection(list);
}

// Runs after SetMode. The SyncEntries argument makes the tree that was just left win: after
// switching to channel mode the axis entries overwrite the channel entries, and after switching to
// axis mode the channel entries overwrite the axis entries and recompute each axis check.
void OnModeToggle(CGPrimitive* source, int, void*) {
  CGNgLegendList* list = ListOf(source);
  if (!list) return;
  list->SetMode(list->m_mode == LEGEND_CHANNEL ? LEGEND_AXIS : LEGEND_CHANNEL);
  list->ReadBack();
  list->SyncEntries(LEGEND_CHANNEL);
  list->PushData();
  list->LayoutTree();
  list->Update();
}

// A text field copied up to its size, then cut to fit the destination with its terminator.
void CopyBounded(char* dst, size_t dstSize, const char* src, size_t srcSize) {
  const size_t n = std::min(strnlen(src, srcSize), dstSize - 1);
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

}  // namespace

// The list draws no frame and is not opaque, so it only paints its title bar.
CGNgLegendList::CGNgLegendList(CGCore* graph, int width)
    : CGSelector(graph, 0, 0, 0, GSTYLE_ACTIVE, width, 0, 1) {
  m_frameStyle = 0;
  m_opaque = 0;
  m_backColor = 0x02000000;
}

// Both legends are made and given the list as owner, each with a change callback that maps its
// selection to a channel. The title takes the list's width at build time, and Layout keeps that
// width up to date.
void CGNgLegendList::BuildLegends() {
  m_toggle = new CGTogIconButton(this, 3, 12, 16, 16, 0, GSTYLE_ACTIVE, 0x02FFFFFF, "", 16, 16,
                                 g_ngLegendToggleIcons, 0);
  m_toggle->AddEventCallback(GEVENT_CHANGED, OnModeToggle, nullptr, 0);
  m_title = new CGLabel(this, 0, 10, m_rect.Width(), 20, 0, 0, vt::kNoColor, kAlignCenter, 0x02FFFFFF, 12,
                        vt::LoadString(g_ngLegendTitleId).c_str());
  m_axisLegend = new CGNgAxisLegend(this);
  m_axisLegend->CreateParts();
  m_axisLegend->m_owner = this;
  m_axisLegend->AddEventCallback(GEVENT_CHANGED, OnAxisSelection, nullptr, 0);
  m_channelLegend = new CGNgChLegend(this);
  m_channelLegend->CreateParts();
  m_channelLegend->m_owner = this;
  m_channelLegend->AddEventCallback(GEVENT_CHANGED, OnChannelSelection, nullptr, 0);
}

// Null when the legend could not be made; callers skip that tree.
vt::CGNgLegendScreen* CGNgLegendList::ChannelScreen() const {
  return m_channelLegend ? m_channelLegend->LegendScreen() : nullptr;
}

vt::CGNgLegendScreen* CGNgLegendList::AxisScreen() const {
  return m_axisLegend ? m_axisLegend->LegendScreen() : nullptr;
}

// Any mode other than LEGEND_AXIS gives the channel legend.
vt::CGNgLegendManager* CGNgLegendList::Current() const {
  if (m_mode == LEGEND_AXIS) return m_axisLegend;
  return m_channelLegend;
}

// The toggle shows 1 in channel mode, and only the legend of the current mode stays active.
void CGNgLegendList::SetMode(int mode) {
  m_mode = mode;
  const bool channel = mode == LEGEND_CHANNEL;
  if (m_toggle) m_toggle->SetValue(channel ? 1 : 0);
  if (m_channelLegend) m_channelLegend->SetStyle(channel ? GSTYLE_ACTIVE : 0);
  if (m_axisLegend) m_axisLegend->SetStyle(channel ? 0 : GSTYLE_ACTIVE);
}

// Order: entries, then both trees, then the entries' states into the trees, then the stored
// background colour, which goes onto the trees just built.
void CGNgLegendList::SetData(const SNgChannelSetting* channels, const SNgAxisSetting* axes, int channelCount,
                             int axisCount) {
  // The entry arrays hold 100 of each; more are not shown.
  m_channelCount = std::clamp(channelCount, 0, kNgLegendEntries);
  m_axisCount = std::clamp(axisCount, 0, kNgLegendEntries);
  BuildEntries(channels, m_channelCount, axes, m_axisCount);
  if (vt::CGNgLegendScreen* s = ChannelScreen()) BuildChannelTree(s, m_channelCount);
  if (vt::CGNgLegendScreen* s = AxisScreen()) BuildAxisTree(s, m_axisCount, m_axes);
  PushData();
  SetBackColor(m_backColour);
}

// All 100 entries of each kind are cleared first, so entries left from a longer earlier list do
// not stay. Each axis entry copies, in channel order, the channel entries that name it: channels
// on axes 1, 0, 1 give axis 1 the positions 0 and 2.
void CGNgLegendList::BuildEntries(const SNgChannelSetting* channels, int channelCount,
                                  const SNgAxisSetting* axes, int axisCount) {
  for (SNgLegendChannelEntry& e : m_channels) e = SNgLegendChannelEntry{};
  for (int i = 0; i < channelCount; ++i) {
    const SNgChannelSetting& r = channels[i];
    SNgLegendChannelEntry& e = m_channels[i];
    e.position = int16_t(i);
    e.axisIndex = r.axisIndex;
    e.shown = r.shown;
    e.colour = r.colour;
    // A channel index outside the bound channels names nothing.
    std::string name;
    if (r.channelIndex >= 0 && r.channelIndex < m_boundCount && m_boundChannels &&
        m_boundChannels[r.channelIndex])
      m_boundChannels[r.channelIndex]->GetName(&name, m_nameKind);
    TruncateTextBytes(&name, int(sizeof e.name) - 1);  // never half a character
    CopyBounded(e.name, sizeof e.name, name.c_str(), name.size());
  }
  for (SNgLegendAxisEntry& a : m_axes) a = SNgLegendAxisEntry{};
  for (int j = 0; j < axisCount; ++j) {
    SNgLegendAxisEntry& a = m_axes[j];
    a.checked = axes[j].shown;
    a.expanded = axes[j].legendFlag;
    CopyBounded(a.unit, sizeof a.unit, axes[j].unit, sizeof axes[j].unit);
    a.colour = axes[j].colour;
    for (int i = 0; i < channelCount; ++i)
      if (m_channels[i].axisIndex == j) a.channels[a.channelCount++] = m_channels[i];
  }
}

// Reads the check states of both trees into their entries; SyncEntries then decides which set
// wins.
void CGNgLegendList::ReadBack() {
  if (vt::CGNgLegendScreen* s = ChannelScreen()) ReadChannelTree(s, m_channels, m_channelCount);
  if (vt::CGNgLegendScreen* s = AxisScreen()) ReadAxisTree(m_axes, s, m_axisCount);
}

// When mode is the current mode, each axis's channel states are copied into the channel entries.
// Otherwise the channel entries are copied into the axes, and each axis is checked only if any of
// its channels is shown. Positions outside the entry arrays are skipped.
void CGNgLegendList::SyncEntries(int mode) {
  for (int j = 0; j < m_axisCount; ++j) {
    SNgLegendAxisEntry& a = m_axes[j];
    bool any = false;
    for (int k = 0; k < a.channelCount; ++k) {
      SNgLegendChannelEntry& sub = a.channels[k];
      if (sub.position < 0 || sub.position >= kNgLegendEntries) continue;
      if (m_mode == mode)
        m_channels[sub.position].shown = sub.shown;
      else
        sub.shown = m_channels[sub.position].shown;
      any = any || sub.shown;
    }
    if (m_mode != mode) a.checked = any ? 1 : 0;
  }
}

// Writes the entries into both trees, so the hidden tree matches when the mode switches.
void CGNgLegendList::PushData() {
  if (vt::CGNgLegendScreen* s = ChannelScreen()) SetChannelTreeData(m_channels, s, m_channelCount);
  if (vt::CGNgLegendScreen* s = AxisScreen()) SetAxisTreeData(m_axes, s, m_axisCount);
}

// With LEGEND_AXIS, the shown tree's states win (see SyncEntries) before they are copied. Only the
// low bit of shown is copied; index is the entry's position, which BuildEntries set to its own
// index.
void CGNgLegendList::GetChannelStates(int n, SNgChannelSetting* out) {
  ReadBack();
  SyncEntries(LEGEND_AXIS);
  n = std::min(n, kNgLegendEntries);
  for (int i = 0; i < n; ++i) {
    out[i].shown = uint8_t(m_channels[i].shown & 1);
    out[i].index = m_channels[i].position;
  }
}

// Reconciles the trees the same way as GetChannelStates before copying, and copies only the low
// bits.
void CGNgLegendList::GetAxisStates(int n, SNgAxisSetting* out) {
  ReadBack();
  SyncEntries(LEGEND_AXIS);
  n = std::min(n, kNgLegendEntries);
  for (int i = 0; i < n; ++i) {
    out[i].shown = uint8_t(m_axes[i].checked & 1);
    out[i].legendFlag = uint8_t(m_axes[i].expanded & 1);
  }
}

// The channel tree highlights node number channel. The axis tree highlights the channel's node
// under that axis, or nothing when either index is negative or the axis is past the count.
void CGNgLegendList::SelectInLegend(int axis, int channel) {
  m_selectedAxis = axis;
  m_selectedChannel = channel;
  if (vt::CGNgLegendScreen* s = ChannelScreen())
    s->m_selected = s->m_root && channel >= 0 ? s->m_root->TreeChildAt(channel) : nullptr;
  vt::CGNgLegendScreen* s = AxisScreen();
  if (!s) return;
  if (axis < 0 || channel < 0 || axis >= m_axisCount) {
    s->m_selected = nullptr;
    return;
  }
  const SNgLegendAxisEntry& a = m_axes[axis];
  for (int j = 0; j < a.channelCount; ++j)
    if (a.channels[j].position == channel) {
      CGTreeNode* axisNode = s->m_root ? s->m_root->TreeChildAt(axis) : nullptr;
      s->m_selected = axisNode ? axisNode->TreeChildAt(j) : nullptr;
      return;
    }
  // Not on that axis: the axis legend keeps its highlight.
}

// Scans all 100 axis entries, and returns the first axis that lists the channel, or -1.
int CGNgLegendList::FindAxisOfChannel(int channel) const {
  for (int j = 0; j < kNgLegendEntries; ++j)
    for (int k = 0; k < m_axes[j].channelCount; ++k)
      if (m_axes[j].channels[k].position == channel) return j;
  return -1;
}

// Reads the trees first so the answer follows the last clicks. Channel mode searches the channel
// entries by their axis index; axis mode searches that axis's own list. Both return a channel
// position.
int CGNgLegendList::FirstShownChannelOfAxis(int axis) {
  ReadBack();
  if (m_mode == LEGEND_CHANNEL) {
    for (int i = 0; i < m_channelCount; ++i)
      if (m_channels[i].shown && m_channels[i].axisIndex == axis) return m_channels[i].position;
    return -1;
  }
  if (axis < 0 || axis >= kNgLegendEntries) return -1;
  for (int k = 0; k < m_axes[axis].channelCount; ++k)
    if (m_axes[axis].channels[k].shown) return m_axes[axis].channels[k].position;
  return -1;
}

// The colour is stored so that SetData can apply it again to the trees it rebuilds.
void CGNgLegendList::SetBackColor(vt::ColorRef c) {
  m_backColour = c;
  if (m_axisLegend) m_axisLegend->SetBackColor(c);
  if (m_channelLegend) m_channelLegend->SetBackColor(c);
}

// The shown legend starts at y = 29, just under the title bar drawn from 10 to 30, and is 50
// pixels shorter than the list, never negative. The hidden one is made inactive.
void CGNgLegendList::Layout() {
  vt::CGNgLegendManager* shown = m_mode == LEGEND_AXIS ? static_cast<vt::CGNgLegendManager*>(m_axisLegend)
                                                       : static_cast<vt::CGNgLegendManager*>(m_channelLegend);
  vt::CGNgLegendManager* hidden = shown == m_axisLegend ? static_cast<vt::CGNgLegendManager*>(m_channelLegend)
                                                        : static_cast<vt::CGNgLegendManager*>(m_axisLegend);
  if (shown) {
    shown->SetStyle(GSTYLE_ACTIVE);
    shown->SetBounds(0, 29, m_rect.Width(), std::max(m_rect.Height() - 50, 0));
  }
  if (hidden) hidden->SetStyle(0);
  if (m_title) m_title->SetWidth(m_rect.Width());
}

// The toggle's margin is counted on both sides, so the title stays centred. A toggle at x 3 and 16
// wide gives a margin of 22, and a 60-pixel title gives 104. Without a font each byte is guessed
// at half the font height: 6 bytes at height 12 give 38.
int CGNgLegendList::GetMinimumWidth() const {
  const int side = (m_toggle ? m_toggle->Rect().right : 0) + 3;
  int title = 0;
  if (m_title) {
    std::string text;
    m_title->GetText(&text);
    CGFont* font = m_title->GetFont(0);
    if (font && font->GetFont()) {
      // Measured apart from any window, so that the width is the same before the first paint.
      vt::MemoryDc dc;
      title = vt::NgTextExtent(&dc, font->GetFont(), text).cx;
    } else {
      title = m_title->GetFontHeight() / 2 * int(text.size()) + 2;
    }
  }
  return 2 * side + title;
}

// The bar covers the list's width from 10 to 30 pixels below its top, stretched from a source
// rectangle starting at 0, 0.
void CGNgLegendList::Draw(vt::DeviceContext* dc) {
  CGBitmap* bar = g_rootMaster ? g_rootMaster->GetBitmap(g_ngLegendBarSkin[0]) : nullptr;
  vt::Rect a;
  GetAbsoluteRect(&a);
  const vt::Rect dest{a.left, a.top + 10, a.right, a.top + 30};
  if (bar && bar->GetBitmap())
    StretchBlendBitmap(dc, bar->GetBitmap(), nullptr,
                       vt::Rect{0, 0, g_ngLegendBarSkin[2], g_ngLegendBarSkin[3]}, dest);
  else
    dc->FillSolidRect(dest, 0x02707070);  // no skin image: a plain grey bar
}

// The title font is 14 × s, and the legend tree starts below it and a 20 × s gap. At s = 2 that is
// a 28-pixel font and a tree top at 68, inset 4 from each side.
void CGNgLegendList::ScalePrintRects(int s) {
  m_printScale = s;
  m_printFont = GetSharedFont(14 * s, 0, 0);
  const int fh = 14 * s;
  if (vt::CGNgLegendManager* m = Current()) {
    m->SetPrintBounds(2 * s, fh + 20 * s, m_printRect.Width() - 2 * s, m_printRect.Height());
    if (vt::CGNgLegendScreen* screen = m->LegendScreen()) screen->ApplyPrintScale(s);
  }
}

// Printing is clipped to the list's rectangle. The frame's right edge moves in by the scaled frame
// width, and the title sits 10 × s below the top.
void CGNgLegendList::PrintSelf(vt::DeviceContext* dc, int) {
  vt::Rect a;
  GetAbsolutePrintRect(&a);
  const int s = m_printScale;
  dc->SelectClipRect(&a);
  DrawSolidFrame(dc, vt::Rect{a.left, a.top, a.right - m_printFrameWidth * s, a.bottom}, m_printFrameWidth, 1,
                 0x02000000, 0x02FFFFFF);
  const int fh = 14 * s;
  DrawAlignedText(dc, vt::Rect{a.left, a.top + 10 * s, a.right, a.top + 10 * s + fh}, kAlignCenter,
                  0x02000000, m_printFont ? m_printFont->GetFont() : nullptr,
                  vt::LoadString(g_ngLegendTitleId));
}

// ---- requests of the trees ----

namespace {
// The nearest graph ancestor, or null when the list is not inside a graph.
CGNgGraph* GraphOf(const CGCore* list) {
  return static_cast<CGNgGraph*>(list->FindAncestorOfClass(GCLASS(CGNgGraph)));
}
CGNgWaveform* PanelOf(const CGCore* list) {
  return static_cast<CGNgWaveform*>(list->FindAncestorOfClass(GCLASS(CGNgWaveform)));
}
}  // namespace

// The panel selects across the whole trend, or failing that the graph does; a list outside both
// only updates its own trees. The argument order is swapped for SelectInLegend.
void CGNgLegendList::SelectChannel(int channel, int axis) {
  if (CGNgWaveform* panel = PanelOf(this))
    panel->SelectChannel(channel, axis);
  else if (CGNgGraph* g = GraphOf(this))
    g->SelectChannel(channel, axis);
  else
    SelectInLegend(axis, channel);
}

// In channel mode top-level node i stands for channel entry i. In axis mode child j of axis node i
// stands for entry j of axis i. Returns null when no node stands for the channel.
CGNgChannelNode* CGNgLegendList::EntryOf(int channel) const {
  const bool axis = m_mode == LEGEND_AXIS;
  vt::CGNgLegendManager* tree = axis ? static_cast<vt::CGNgLegendManager*>(m_axisLegend)
                                     : static_cast<vt::CGNgLegendManager*>(m_channelLegend);
  vt::CGNgLegendScreen* screen = tree ? tree->LegendScreen() : nullptr;
  if (!screen || !screen->m_root) return nullptr;
  int i = 0;
  for (CGTreeNode* top = screen->m_root->FirstTreeChild(); top; top = top->NextTreeSibling(), ++i) {
    if (!axis) {
      if (i < m_channelCount && m_channels[i].position == channel) return static_cast<CGNgChannelNode*>(top);
      continue;
    }
    if (i >= m_axisCount) break;
    int j = 0;
    for (CGTreeNode* c = top->FirstTreeChild(); c; c = c->NextTreeSibling(), ++j)
      if (j < m_axes[i].channelCount && m_axes[i].channels[j].position == channel)
        return static_cast<CGNgChannelNode*>(c);
  }
  return nullptr;
}

// The marked part is a channel only when it belongs to the plot: part 5 gives channel 3. Owner 0
// means nothing is marked.
const CGTreeNode* CGNgLegendList::MarkedEntry() const {
  // The ring, and the mark with it, show only while the window holds the keyboard.
  CGRoot* root = GetRootGadget();
  CGNgGraph* graph = GraphOf(this);
  if (!root || !root->HasKeyboard() || !root->GetKeyFocus() || !graph || !graph->m_screen) return nullptr;
  const vt::AccessKey marked = root->GetKeyFocus()->MarkedPart();
  // The plot tells its traces as its parts, the first channel's as part 2 (AccessKeyOf).
  if (marked.owner == 0 || marked.owner != AccessKeyOf(graph->m_screen).owner || marked.part < 2)
    return nullptr;
  return EntryOf(int(marked.part) - 2);
}

// A negative axis, or no Y-axis manager, changes nothing.
void CGNgLegendList::SetAxisStyle(int axis, int style) {
  CGNgYAxisManager* manager = FindNgYAxisManager(this);
  if (CGNgYAxis* a = manager && axis >= 0 ? manager->GetAxis(axis) : nullptr) a->SetStyle(style);
}

void CGNgLegendList::SetTraceStyle(int trace, int style) {
  if (CGNgGraph* g = GraphOf(this)) g->SetTraceStyle(trace, style);
}

// Sets the manager's current layout again, so that it lays the axes out anew after a change of
// style.
void CGNgLegendList::ReapplyAxisLayout() {
  if (CGNgYAxisManager* manager = FindNgYAxisManager(this)) manager->SetLayout(manager->m_layout);
}

// The panel when there is one, else the graph, else the list itself; AfterSelection hands this to
// the selection hook.
CGPrimitive* CGNgLegendList::HookSource() {
  if (CGNgWaveform* panel = PanelOf(this)) return panel;
  if (CGNgGraph* g = GraphOf(this)) return g;
  return this;
}
