// Run extraction, drawing, layout and printing of the alarm bands.
//
// The screen drawing reads only the entries the buffer's last fill stored, by the mode that fill
// used, so it never reads past the buffer and never takes column entries for samples; a band
// without a buffer draws nothing. A printout fills a private buffer from the channel at the
// printer's width, as the traces do, so it has no such limit.
#include "trend/CGAlarmGroup.h"

#include <algorithm>
#include <climits>
#include <new>

#include "gadget/CGRootMaster.h"
#include "platform/gui/DeviceContext.h"
#include "trend/CGNgDataBuff.h"
#include "trend/CGNgGraph.h"
#include "trend/CGXAxis.h"
#include "trend/ChildrenOfClass.h"
#include "trend/NgDrawing.h"
#include "trend/SampleColumns.h"

namespace {

// The nearest ancestor that is a graph screen, or null. Each caller here treats null as having no
// plot: zero width, default grid colours or a zero origin.
CGNgGraphScreen* PlotOf(const CGCore* node) {
  return static_cast<CGNgGraphScreen*>(node->FindAncestorOfClass(GCLASS(CGNgGraphScreen)));
}

// When the parent is not a primitive, the base CGPrimitive version is called on self by qualified
// name. A virtual call there would land back in the band's or strip's own override, which calls
// this helper again.
bool ParentVisibleRect(const CGPrimitive* self, const CGCore* parent, vt::Rect* out, bool print) {
  if (!IsPrimitive(parent))
    return print ? self->CGPrimitive::GetVisiblePrintRect(out) : self->CGPrimitive::GetVisibleRect(out);
  const auto* p = static_cast<const CGPrimitive*>(parent);
  return print ? p->GetVisiblePrintRect(out) : p->GetVisibleRect(out);
}

}  // namespace

// ---- band group ----

CGAlarmGroup::CGAlarmGroup(CGCore* parent)
    : CGGroup(parent, 0, 0, 0, 0, 0, kNgAlarmBandHeight, 0, 1, 0x025E5E5E) {}

// Only primitive children take the colour; other children are skipped.
void CGAlarmGroup::SetForeColor(vt::ColorRef c) {
  for (CGCore* n = GetFirstChild(); n; n = NextChild(n))
    if (IsPrimitive(n)) static_cast<CGPrimitive*>(n)->SetForeColor(c);
}

// Like SetForeColor, this passes the source on to primitive children only.
void CGAlarmGroup::SetDataSource(void* source) {
  for (CGCore* n = GetFirstChild(); n; n = NextChild(n))
    if (IsPrimitive(n)) static_cast<CGPrimitive*>(n)->SetDataSource(source);
}

// ---- band ----

bool CGNgAlarms::GetVisibleRect(vt::Rect* out) const {
  // A band's visible rect is its parent's, so each band is clipped exactly as the strip is.
  return ParentVisibleRect(this, GetParent(), out, false);
}

bool CGNgAlarms::GetVisiblePrintRect(vt::Rect* out) const {
  return ParentVisibleRect(this, GetParent(), out, true);
}

// A band spans the plot's full width at the fixed 16-pixel height. Without a plot its width is 0.
void CGNgAlarms::Layout() {
  const CGNgGraphScreen* plot = PlotOf(this);
  SetRect(0, 0, plot ? plot->Rect().Width() : 0, kNgAlarmBandHeight);
}

// The print height scales with the printer, e.g. scale 3 gives 48 rows of device pixels.
void CGNgAlarms::ScalePrintRects(int scale) {
  const CGNgGraphScreen* plot = PlotOf(this);
  SetPrintBounds(0, 0, plot ? plot->PrintRect().Width() : 0, scale * kNgAlarmBandHeight);
}

// Without an axis, start and end stay default-constructed; DrawRange ignores them anyway. Level
// rows go on after the runs, so they overlay them unless a band painted later covers them.
void CGNgAlarms::Draw(vt::DeviceContext* dc) {
  PreciseTime start, end;
  if (m_timeAxis) m_timeAxis->GetShownRange(&start, &end);
  DrawRange(dc, start, end);
  if (!m_rowsCovered) DrawLevelRows(dc);
}

void CGNgAlarms::DrawLevelRows(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  const CGNgGraphScreen* plot = PlotOf(this);
  // At 16 pixels each level row is 4 high. Each row's first line is the one-pixel halftone
  // divider.
  const int rh = m_rect.Height() / 4;
  for (int i = 0; i < 4; ++i)
    vt::NgFillHalftone(dc, vt::Rect{r.left, r.top + i * rh, r.right, r.top + i * rh + 1},
                       plot ? plot->m_gridColour : 0x00808080, plot ? plot->m_backColour : 0x00606060);
}

// This needs m_timeAxis to be non-null; both callers return early without one. originX stays 0
// when there is no plot.
CGNgAlarms::Target CGNgAlarms::MakeTarget(bool print) const {
  Target target;
  target.print = print;
  if (const CGPrimitive* plot = PlotOf(this)) {
    vt::Point o;
    print ? plot->GetPrintOrigin(&o) : plot->GetOrigin(&o);
    target.originX = o.x;
  }
  vt::Rect a;
  print ? m_timeAxis->GetAbsolutePrintRect(&a) : m_timeAxis->GetAbsoluteRect(&a);
  target.axisLeft = a.left;
  target.axisWidth = a.Width();
  print ? GetAbsolutePrintRect(&target.band) : GetAbsoluteRect(&target.band);
  return target;
}

// The range is not used: the screen draws whatever the band's buffer last stored.
void CGNgAlarms::DrawRange(vt::DeviceContext* dc, PreciseTime, PreciseTime) {
  if (!m_timeAxis || !m_buffer) return;
  DrawBuffer(dc, *m_buffer, MakeTarget(false));
}

// Printing draws solid dividers after the runs, and it does so whatever m_rowsCovered holds.
void CGNgAlarms::PrintSelf(vt::DeviceContext* dc, int) {
  PreciseTime start, end;
  if (m_timeAxis) m_timeAxis->GetPrintRange(&start, &end);
  PrintRange(dc, start, end);
  vt::Rect r;
  GetAbsolutePrintRect(&r);
  const int rh = r.Height() / 4;
  for (int i = 0; i < 4; ++i)
    dc->FillSolidRect(vt::Rect{r.left, r.top + i * rh, r.right, r.top + i * rh + 1}, 0x02000000);
}

// This refills a private buffer bound to the same channel at the printer's width over the print
// range, leaving the screen buffer untouched. The width is at least 2.
void CGNgAlarms::PrintRange(vt::DeviceContext* dc, PreciseTime start, PreciseTime end) {
  if (!m_timeAxis || !m_buffer || !m_buffer->m_channel) return;
  const CGNgGraphScreen* plot = PlotOf(this);
  const int width = std::max(plot ? plot->PrintRect().Width() : 0, 2);
  CGNgDataBuff printBuffer(nullptr);
  printBuffer.Bind(m_buffer->m_channel);
  printBuffer.Refill(width, start, end);
  DrawBuffer(dc, printBuffer, MakeTarget(true));
}

void CGNgAlarms::DrawBuffer(vt::DeviceContext* dc, const CGNgDataBuff& buffer, const Target& target) {
  // All the GSTYLE_ACTIVE bits must be set, or nothing is drawn.
  if ((m_style & GSTYLE_ACTIVE) != GSTYLE_ACTIVE) return;
  const int64_t stored = buffer.StoredCount();
  // Entries at or past the stored count read as status 0, so a run still open there closes at the
  // last stored entry.
  auto status = [&](int64_t i) { return i < stored ? buffer.m_status[size_t(i)] : uint16_t(0); };
  const vt::Rect& R = target.band;
  const int rh = R.Height() / 4;
  // Without a channel, one entry counts as one second.
  const double interval = buffer.m_channel ? buffer.m_channel->GetSampleInterval() : 1.0;
  const double t0 = PreciseTime::ToSeconds(buffer.m_firstSampleTime);
  // The axis's mapping is taken once a band, not once an edge of a run, and an edge clear of a
  // column's bounds is placed without building its time, as the traces' samples are.
  const SampleColumns columns(m_timeAxis->ColumnsOf(target.print), buffer);
  // The time is mapped through the axis columns, then shifted by the graph body's absolute left.
  auto xOf = [&](double seconds) { return columns.OfSeconds(seconds) + target.originX; };
  // With no entries, last is -1 and the extractor's loop never runs.
  const int64_t last = buffer.m_entryCount - 1;
  switch (buffer.m_fillMode) {
    case NgFillMode::kSamples:
      ExtractNgAlarmRuns(last, status, [&](const NgAlarmRun& run) {
        // Each sample is centred on its time. E.g. t0 10, interval 2, run 3..5 spans 15 s to 21 s.
        const int xa = xOf(t0 + double(run.first) * interval - interval / 2);
        const int xb = xOf(t0 + double(run.last) * interval + interval / 2);
        // The +1 keeps each level's divider line clear. With rh 4, level 2 fills top+9 up to
        // top+12; the right edge xb+1 includes column xb.
        dc->FillSolidRect(vt::Rect{xa, R.top + run.level * rh + 1, xb + 1, R.top + run.level * rh + rh},
                          m_colour);
      });
      break;
    case NgFillMode::kPairs:
      ExtractNgAlarmRuns(last, status, [&](const NgAlarmRun& run) {
        // Each pair entry covers the interval that ends at its time. The same run 3..5 spans 14 s
        // to 20 s.
        const int xa = xOf(t0 + double(run.first) * interval - interval);
        const int xb = xOf(t0 + double(run.last) * interval);
        dc->FillSolidRect(vt::Rect{xa, R.top + run.level * rh + 1, xb + 1, R.top + run.level * rh + rh},
                          m_colour);
      });
      break;
    case NgFillMode::kColumns:
      // In this mode, entries 0 through axisWidth are read, one per pixel column from the axis's
      // left.
      if (target.axisWidth < 0) return;
      ExtractNgAlarmRuns(target.axisWidth, status, [&](const NgAlarmRun& run) {
        // E.g. axisLeft 40 and run 5..9 fill x 45 to 49.
        const int xa = target.axisLeft + int(run.first), xb = target.axisLeft + int(run.last);
        dc->FillSolidRect(vt::Rect{xa, R.top + run.level * rh + 1, xb + 1, R.top + run.level * rh + rh},
                          m_colour);
      });
      break;
    // A buffer that was never filled draws nothing.
    case NgFillMode::kNone:
      return;
  }
}

// ---- managers ----

CGAlarmGroupManager::CGAlarmGroupManager(CGCore* parent)
    : CGGroup(parent, 0, 0, 0, 0, 0, 0, 0, 1, 0x025E5E5E) {}

void CGAlarmGroupManager::SetBandDataSource(int index, void* source) {
  // The index counts every child, not just bands; an index out of range is ignored.
  if (index < 0 || index >= CountChildren()) return;
  if (CGCore* band = GetChildAt(index); IsPrimitive(band))
    static_cast<CGPrimitive*>(band)->SetDataSource(source);
}

void CGAlarmGroupManager::SetBandColour(int index, vt::ColorRef colour) {
  if (index < 0 || index >= CountChildren()) return;
  if (CGCore* band = GetChildAt(index); IsPrimitive(band))
    static_cast<CGPrimitive*>(band)->SetForeColor(colour);
}

// This creates kNgAlarmBandCount bands with this strip as parent. If an allocation fails, it
// reports once and stops, and the bands made before the failure remain.
void CGNgAlarmGroupManager::CreateBands() {
  for (int i = 0; i < kNgAlarmBandCount; ++i) {
    try {
      new CGNgAlarms(this);
    } catch (const std::bad_alloc&) {
      ShowOutOfMemoryMessage("");
      return;
    }
  }
}

// Unlike SetBandColour, the index here counts only CGNgAlarms children.
CGNgAlarms* CGNgAlarmGroupManager::GetBand(int index) const {
  if (index < 0) return nullptr;
  return static_cast<CGNgAlarms*>(GetChildOfClassAt(GCLASS(CGNgAlarms), index));
}

// INT_MAX as the limit lets every band child take the axis.
void CGNgAlarmGroupManager::BindTimeAxis(CGNgTAxis* axis) {
  ForEachChildOfClass<CGNgAlarms>(this, GCLASS(CGNgAlarms), INT_MAX,
                                  [&](CGNgAlarms* band, int) { band->m_timeAxis = axis; });
}

template <class F>
void CGNgAlarmGroupManager::ForEachVisibleBand(F f) const {
  CGNgAlarms* selected = nullptr;
  // index tracks each child's position among all children, so m_selected is compared against that
  // position.
  int index = CountChildren() - 1;
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c), --index) {
    if (!IsKindOfClass(c, GCLASS(CGNgAlarms))) continue;
    auto* band = static_cast<CGNgAlarms*>(c);
    if (!(band->GetStyle() & GSTYLE_VISIBLE)) continue;
    // The selected band is held back and handed over after all the others, so it is drawn on top.
    if (index == m_selected)
      selected = band;
    else
      f(band);
  }
  if (selected) f(selected);
}

bool CGNgAlarmGroupManager::GetVisibleRect(vt::Rect* out) const {
  return ParentVisibleRect(this, GetParent(), out, false);
}

bool CGNgAlarmGroupManager::GetVisiblePrintRect(vt::Rect* out) const {
  return ParentVisibleRect(this, GetParent(), out, true);
}

// The strip takes the largest visible band's size and sits at the parent's bottom. E.g. parent
// height 300 and h 16 give y 284.
void CGNgAlarmGroupManager::Layout() {
  int w = 0, h = 0;
  ForEachVisibleBand([&](CGNgAlarms* band) {
    w = std::max(w, band->Rect().Width());
    h = std::max(h, band->Rect().Height());
  });
  const CGPrimitive* parent = ParentPrimitive();
  SetBounds(0, (parent ? parent->Rect().Height() : 0) - h, w, h);
}

// The children are laid out first because Layout reads their rects. A hidden strip lays out
// nothing.
void CGNgAlarmGroupManager::LayoutTree() {
  if (!(m_style & GSTYLE_VISIBLE)) return;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->LayoutTree();
  Layout();
}

// As in LayoutTree, the bands are scaled before the strip measures their print rects.
void CGNgAlarmGroupManager::ScalePrintRects(int scale) {
  if (!(m_style & GSTYLE_VISIBLE)) return;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->ScalePrintRects(scale);
  int w = 0, h = 0;
  ForEachVisibleBand([&](CGNgAlarms* band) {
    w = std::max(w, band->PrintRect().Width());
    h = std::max(h, band->PrintRect().Height());
  });
  const CGPrimitive* parent = ParentPrimitive();
  SetPrintBounds(0, (parent ? parent->PrintRect().Height() : 0) - h, w, h);
}

void CGNgAlarmGroupManager::Paint(vt::DeviceContext* dc) {
  vt::Rect visible;
  if (!HasEffectiveStyle(GSTYLE_VISIBLE) || !GetVisibleRect(&visible)) return;
  // Draw is empty for this class; it is kept in the paint order.
  dc->SelectClipRect(&visible);
  Draw(dc);
  // Every band lies over the same strip, and the level rows are opaque: the rows of the band
  // painted last cover those of the bands under it, so only that band draws them (with a hundred
  // channels, four hundred halftone rows a repaint were drawn for four).
  CGNgAlarms* top = nullptr;
  // top ends as the last band the walk yields, which is the selected one when it is visible.
  ForEachVisibleBand([&](CGNgAlarms* band) { top = band; });
  ForEachVisibleBand([&](CGNgAlarms* band) {
    // A band's rows are skipped only when its rect equals top's. The flag is cleared straight
    // after, so later Draw calls made outside Paint draw their rows again.
    band->m_rowsCovered = band != top && band->Rect() == top->Rect();
    band->Paint(dc);
    band->m_rowsCovered = false;
  });
}

void CGNgAlarmGroupManager::PrintTree(vt::DeviceContext* dc, int page) {
  vt::Rect r;
  if (!(GetEffectiveStyle() & GSTYLE_VISIBLE) || !GetVisiblePrintRect(&r) || r.IsEmpty()) return;
  const vt::KeptClip kept(dc);
  dc->SelectClipRect(&r);
  PrintSelf(dc, page);
  // Bands print in the same order as on screen, with the selected band last.
  ForEachVisibleBand([&](CGNgAlarms* band) { band->PrintTree(dc, page); });
}

void CGNgAlarmGroupManager::DrawBandsForRange(vt::DeviceContext* dc, PreciseTime start, PreciseTime end) {
  // Only bands that pass the visibility walk draw, and Draw's level rows are not added here.
  ForEachVisibleBand([&](CGNgAlarms* band) { band->DrawRange(dc, start, end); });
}

namespace {
// This holds the zero defaults until SetAlarmGroupSkin runs.
vt::SGAlarmGroupSkin g_alarmGroupSkin;
}

void SetAlarmGroupSkin(const int32_t values[kAlarmGroupSkinValues]) {
  vt::SGAlarmGroupSkin skin;
  skin.colours[0] = vt::ColorRef(values[0]);
  skin.colours[1] = vt::ColorRef(values[1]);
  // values[2] through values[13] fill the twelve skin values. The image and mask ids are therefore
  // input values[2] and values[3].
  for (int i = 0; i < 12; ++i) skin.values[i] = values[2 + i];
  skin.image = GetSharedBitmap(skin.values[0]);
  skin.mask = GetSharedBitmap(skin.values[1]);
  // The skin is built locally and assigned whole, so readers never see a half-set skin.
  g_alarmGroupSkin = skin;
}

// This returns the stored skin by reference; it changes with each SetAlarmGroupSkin call.
const vt::SGAlarmGroupSkin& AlarmGroupSkin() { return g_alarmGroupSkin; }
