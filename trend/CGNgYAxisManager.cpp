// The Y-axis strip: columns, arrangements, print extent, selection marker and mouse routing
// (see CGNgYAxisManager.h).
#include "trend/CGNgYAxisManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "gadget/CGSkVScrollBar.h"
#include "gadget/GDraw.h"
#include "gadget/GSkinCell.h"
#include "gadget/GText.h"
#include "platform/gui/DeviceContext.h"
#include "trend/CGNgWaveform.h"
#include "trend/NgDrawing.h"

namespace {
// The strip's background colour, given to the manager in its constructor; the panel uses the same
// value for its own back.
constexpr vt::ColorRef kStripBack = 0x025E5E5E;
// The selection marker's skin, shared by every manager: set by SetNgYAxisManagerSkin and read by
// Draw.
vt::SGNgYAxisManagerSkin g_markerSkin;

// Active needs every bit of GSTYLE_ACTIVE set, while IsShown below needs only a visible bit.
bool IsActive(const CGPrimitive* p) { return (p->GetStyle() & GSTYLE_ACTIVE) == GSTYLE_ACTIVE; }
bool IsShown(const CGPrimitive* p) { return (p->GetStyle() & GSTYLE_VISIBLE) != 0; }
}  // namespace

// The image and mask are preloaded here so that Draw can take them from the bitmap pool.
void SetNgYAxisManagerSkin(const vt::SGNgYAxisManagerSkin& skin) {
  g_markerSkin = skin;
  PreloadSkinBitmap(skin.imageId);
  PreloadSkinBitmap(skin.maskId);
}

// ---- manager ----

CGNgYAxisManager::CGNgYAxisManager(CGCore* screen) : CGRowColumn(screen, 0, 60, 0, 3, 30, 30, 1, 0) {
  SetBackColor(kStripBack);
}

// A negative index yields null before any lookup, so an m_selectedAxis of -1 draws no marker; the
// index counts only CGNgYAxis children.
CGNgYAxis* CGNgYAxisManager::GetAxis(int index) const {
  if (index < 0) return nullptr;
  return static_cast<CGNgYAxis*>(GetChildOfClassAt(GCLASS(CGNgYAxis), index));
}

// The axes in child order, skipping children of other classes.
std::vector<CGNgYAxis*> CGNgYAxisManager::Axes() const {
  std::vector<CGNgYAxis*> axes;
  axes.reserve(kNgAxisCount);
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGNgYAxis))) axes.push_back(static_cast<CGNgYAxis*>(c));
  return axes;
}

// Compared against a fresh list; the asserts use it to check that an operation neither added,
// removed nor reordered axes.
bool CGNgYAxisManager::InStep(const std::vector<CGNgYAxis*>& axes) const { return axes == Axes(); }

// A hidden axis whose hover flag was left set is ignored.
CGNgYAxis* CGNgYAxisManager::HoveredAxis() const {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGNgYAxis))) {
      auto* a = static_cast<CGNgYAxis*>(c);
      if (a->m_hovered && IsShown(a)) return a;
    }
  return nullptr;
}

// Each axis's click goes to CGNgWaveform::OnYAxisClicked, which finds the panel as an ancestor of
// the axis. An allocation that fails is reported and skipped, leaving fewer axes.
void CGNgYAxisManager::CreateAxes() {
  for (int i = 0; i < kNgAxisCount; ++i) {
    auto* axis = new (std::nothrow) CGNgYAxis(this, 50 * i);
    CheckAllocation("Y axis", axis);
    if (!axis) continue;
    axis->CreateButtons();
    axis->AddEventCallback(GEVENT_CLICKED, CGNgWaveform::OnYAxisClicked, nullptr, 0);
  }
}

// Hover is cleared and the layout stored even when the value is out of range; such a value then
// returns without moving any axis.
void CGNgYAxisManager::SetLayout(int layout) {
  ClearHover();
  m_layout = layout;
  if (layout < AXIS_FULL || layout > AXIS_FREE) return;
  const std::vector<CGNgYAxis*> axes = Axes();
  int a = 0;
  for (const CGNgYAxis* axis : axes)
    if (IsActive(axis)) ++a;
  // Up to 12 active axes are offset 0.025 apart; from 13 on, the offsets together stay at 0.3 (13
  // axes: 0.3/12 = 0.025, so both cases meet).
  const double step = a < 13 ? 0.025 : 0.3 / (a - 1);
  int k = 0;
  for (CGNgYAxis* axis : axes) {
    axis->m_dragMode = layout == AXIS_FREE ? 1 : 0;
    double top = 0, bottom = 1;
    if (layout == AXIS_FREE) {
      top = axis->m_storedTop, bottom = axis->m_storedBottom;
    } else if (layout != AXIS_FULL && IsActive(axis)) {
      // Sliding: the first axis ends at the band's bottom, each later one a step higher.
      // Automatic: equal parts from the top, a step apart (a is at least 1 here).
      const double d = layout == AXIS_SLIDING ? 1 - (a - 1) * step : (1 - (a - 1) * step) / a;
      // With 3 active axes: sliding gives d = 0.95 and spans 0.05-1.0, 0.025-0.975, 0-0.95;
      // automatic gives d = 0.95/3 ≈ 0.317 and tops 0, 0.342, 0.683. Inactive axes keep the full
      // 0-1 span.
      top = layout == AXIS_SLIDING ? (a - 1 - k) * step : (d + step) * k;
      bottom = top + d;
      ++k;
    }
    axis->m_currentTop = top;
    axis->m_currentBottom = bottom;
  }
}

void CGNgYAxisManager::SetClip(int flag) {
  for (CGNgYAxis* axis : Axes())
    if (IsShown(axis)) axis->m_clip = flag;
}

// Record i goes to axis i and must exist for every i below count; axes past count, or all of them
// when count is not positive, are hidden with style 0.
void CGNgYAxisManager::SetAxes(const SNgAxisSetting* records, int count) {
  const std::vector<CGNgYAxis*> axes = Axes();
  for (int i = 0; i < int(axes.size()); ++i) {
    CGNgYAxis* axis = axes[i];
    if (i < count) {
      axis->SetSetting(&records[i]);
      axis->SetStyle(records[i].shown ? 3 : 0);
    } else {
      axis->SetStyle(0);
    }
  }
  assert(InStep(axes) && "applying settings leaves the axes in place");
}

// Only min(count, axes) records are written; any further records are left untouched.
void CGNgYAxisManager::GetAxes(SNgAxisSetting* records, int count) const {
  const std::vector<CGNgYAxis*> axes = Axes();
  for (int i = 0; i < std::min(count, int(axes.size())); ++i) axes[i]->GetSetting(&records[i]);
}

// Set on every axis, hidden ones included, so an axis shown later prints with the same width.
void CGNgYAxisManager::SetPrintLineWidth(int width) {
  for (CGNgYAxis* axis : Axes()) axis->m_printLineWidth = width;
}

// Only shown axes lose their hover flag and buttons; HoveredAxis skips the hidden ones anyway.
void CGNgYAxisManager::ClearHover() {
  for (CGNgYAxis* axis : Axes()) {
    if (!IsShown(axis)) continue;
    axis->m_hovered = 0;
    if (axis->m_labelButton) axis->m_labelButton->SetStyle(0);
    if (axis->m_resetButton) axis->m_resetButton->SetStyle(0);
  }
  m_hover = nullptr;
}

void CGNgYAxisManager::AssignColumns(bool print) { AssignColumns(Axes(), print); }

// Hidden axes get column -1. An axis's column never exceeds its own index, so n lists are enough.
// The overlap test is strict, so spans that only touch share a column: with spans 0-100, 50-150
// and 120-200 the axes take columns 0, 1 and 0.
void CGNgYAxisManager::AssignColumns(const std::vector<CGNgYAxis*>& axes, bool print) {
  // An axis takes the lowest column in which no earlier shown axis overlaps it vertically,
  // else a column of its own (its index). Each column keeps the spans of the axes it took so
  // far: an axis looks at those of the columns below its own, not at every earlier axis for each
  // of them (a hundred axes were laid out in a million steps, at every layout).
  const int n = int(axes.size());
  std::vector<std::vector<std::pair<int, int>>> taken(std::size_t(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    CGNgYAxis* axis = axes[i];
    if (!IsShown(axis)) {
      axis->m_column = -1;
      continue;
    }
    const vt::Rect& r = print ? axis->PrintRect() : axis->Rect();
    int column = i;
    for (int j = 0; j < i; ++j) {
      const auto& spans = taken[std::size_t(j)];
      if (std::none_of(spans.begin(), spans.end(), [&](const std::pair<int, int>& o) {
            return r.top < o.second && o.first < r.bottom;
          })) {
        column = j;
        break;
      }
    }
    axis->m_column = column;
    taken[std::size_t(column)].push_back({r.top, r.bottom});
  }
}

// Columns are walked from the highest down, so the highest is placed first at the starting x and
// column 0 ends up rightmost, next to the plot. Every axis in a column takes that column's widest
// label width g, and empty columns are skipped. On screen a column is 7*g+29 wide and the next
// starts right after it (g = 4: 57 pixels); in print x first moves past (g+2)*7*scale+5*scale of
// label room and then 6*scale more.
template <class Place>
void CGNgYAxisManager::PlaceColumns(const std::vector<CGNgYAxis*>& axes, int* x, bool print, int scale,
                                    Place place) {
  int highest = -1;
  for (const CGNgYAxis* axis : axes)
    if (IsShown(axis)) highest = std::max(highest, axis->m_column);
  for (int column = highest; column >= 0; --column) {
    int g = -1;
    for (const CGNgYAxis* axis : axes)
      if (IsShown(axis) && axis->m_column == column) g = std::max(g, axis->m_labelWidth);
    if (g < 0) continue;
    if (print) *x += (g + 2) * 7 * scale + 5 * scale;
    for (CGNgYAxis* axis : axes) {
      if (!IsShown(axis) || axis->m_column != column) continue;
      axis->m_labelWidth = g;
      place(axis, *x, g);
    }
    *x += print ? 6 * scale : 7 * g + 29;
  }
}

// Fractions become pixels by rounding: with a band height of 400, 0.025-0.975 gives rows 10 to
// 390, offset by the band top. Left and width are kept until the columns are known; label formats
// are updated between choosing the columns and placing them.
void CGNgYAxisManager::LayoutColumns() {
  // The vertical places first, so that the columns follow the arrangement in the same pass.
  const std::vector<CGNgYAxis*> axes = Axes();
  const double B = m_bandTop, H = m_bandHeight;
  for (CGNgYAxis* axis : axes) {
    if (!IsShown(axis)) continue;
    const int top = int(std::floor(H * axis->m_currentTop + 0.5));
    const int bottom = int(std::floor(axis->m_currentBottom * H + 0.5));
    axis->SetBounds(axis->Rect().left, int(B) + top, axis->Rect().Width(), bottom - top);
  }
  AssignColumns(axes, false);
  for (CGNgYAxis* axis : axes)
    if (IsShown(axis)) axis->UpdateLabelFormat();
  int x = 0;
  PlaceColumns(axes, &x, false, 1, [](CGNgYAxis* axis, int left, int g) {
    axis->SetBounds(left, axis->Rect().top, 7 * g + 29, axis->Rect().Height());
  });
  assert(InStep(axes) && "laying out leaves the axes in place");
}

// Lays the columns out as a side effect; column 0 is rightmost, so its right edge plus a 5-pixel
// gap is the whole width, and 5 with no shown axis.
int CGNgYAxisManager::GetContentWidth() {
  LayoutColumns();
  for (const CGNgYAxis* axis : Axes())
    if (IsShown(axis) && axis->m_column == 0) return axis->Rect().right + 5;
  return 5;
}

// The widest view, measured from the right edge, that holds whole columns and still fits the room:
// N = 300, lefts 0, 100 and 200, room 250 give 200. When no column fits, room itself is returned.
int CGNgYAxisManager::WholeColumnsWidth(int N, int room) const {
  int best = -1;
  for (const CGNgYAxis* axis : Axes()) {
    if (!IsShown(axis) || axis->m_column < 0) continue;
    const int view = N - axis->Rect().left;
    if (view <= room && view > best) best = view;
  }
  return best >= 0 ? best : room;
}

// The view covers [N - width, N]. Each shown axis cut by the left edge whose title would not be
// drawn widens the result to take that axis whole and narrows *narrower to leave it out: N = 300,
// width 150, an axis at 100-200 with its title at 120 gives 200 and 100.
int CGNgYAxisManager::ViewWidthShowingTitles(int N, int width, int* narrower) const {
  const int left = N - width;  // the view's left edge in the manager
  int wider = width, without = width;
  for (const CGNgYAxis* axis : Axes()) {
    if (!IsShown(axis) || axis->m_column < 0) continue;
    const vt::Rect& r = axis->Rect();
    // A title is drawn only where it stands a pixel inside the view's left edge (the axes' room).
    if (r.left < left && r.right > left && axis->TitleLeft() < left + 1) {
      wider = std::max(wider, N - r.left);
      without = std::min(without, N - r.right);
    }
  }
  if (narrower) *narrower = without;
  return wider;
}

// An axis laid out with no height means the band was too low to give the axes their spans.
bool CGNgYAxisManager::AxesStandInColumns() const {
  for (const CGNgYAxis* axis : Axes())
    if (IsShown(axis) && axis->Rect().Height() <= 0) return false;
  return true;
}

// Every axis is scaled and given a print width of 5*s before columns are chosen from the print
// rectangles, then each is moved to its column's left edge.
void CGNgYAxisManager::ScalePrintRects(int s) {
  CGPrimitive::ScalePrintRects(s);
  const std::vector<CGNgYAxis*> axes = Axes();
  for (CGNgYAxis* axis : axes) {
    axis->ApplyPrintScale(s);
    axis->SetPrintWidth(5 * s);
  }
  AssignColumns(axes, true);
  for (CGNgYAxis* axis : axes)
    if (IsShown(axis)) axis->UpdateLabelFormat();
  int x = 0;
  PlaceColumns(axes, &x, true, s,
               [](CGNgYAxis* axis, int left, int) { axis->MovePrintRect(left, axis->PrintRect().top); });
  assert(InStep(axes) && "the print layout leaves the axes in place");
}

// Rescales first so the rectangles read are current. The width is 0 with no shown axis; limitRight
// stays 0 unless a column limit is set and some axis stands in that column.
void CGNgYAxisManager::GetPrintExtent(int scale, int* width, int* limitRight) {
  ScalePrintRects(scale);
  *width = 0;
  *limitRight = 0;
  for (const CGNgYAxis* axis : Axes()) {
    if (!IsShown(axis)) continue;
    // The screen's gap of 5 after column 0, at the print scale like every other length.
    if (axis->m_column == 0) *width = axis->PrintRect().right + 5 * scale;
    if (m_printColumnLimit >= 0 && axis->m_column == m_printColumnLimit)
      *limitRight = axis->PrintRect().right;
  }
}

// The leftmost columns are dropped one at a time until the kept ones fit, always keeping at least
// one. With column rights 380, 250 and 120, full 400 and room 200: 3 columns need 400, 2 need 280,
// so 1 column stays, 250 is returned and the axes of columns 1 and 2 are counted as omitted.
int CGNgYAxisManager::FitPrintColumns(int full, int limitRight, int room) {
  // The print right of each column (columns count from the plot leftwards; column 0 is next to
  // it, so the higher a column, the further left it prints).
  std::vector<int> rightOf;
  const std::vector<CGNgYAxis*> axes = Axes();
  for (const CGNgYAxis* axis : axes) {
    if (!IsShown(axis) || axis->m_column < 0) continue;
    if (size_t(axis->m_column) >= rightOf.size()) rightOf.resize(size_t(axis->m_column) + 1, 0);
    rightOf[size_t(axis->m_column)] = std::max(rightOf[size_t(axis->m_column)], axis->PrintRect().right);
  }
  int columns = int(rightOf.size());
  if (m_printColumnLimit >= 0 && limitRight > 0) columns = std::min(columns, m_printColumnLimit);
  // The right edge of the first column left out, or 0 when none is, so full minus it is the width
  // of the kept columns.
  const auto rightOfFirstLeftOut = [&](int k) { return k < int(rightOf.size()) ? rightOf[size_t(k)] : 0; };
  while (columns > 1 && full - rightOfFirstLeftOut(columns) > room) --columns;
  m_printOmitted = 0;
  for (const CGNgYAxis* axis : axes)
    if (IsShown(axis) && axis->m_column >= columns) ++m_printOmitted;
  return rightOfFirstLeftOut(columns);
}

// The notice appears only when FitPrintColumns left axes out; it uses the first shown axis's print
// label font and reads "+1 axis" or "+N axes".
void CGNgYAxisManager::PrintSelf(vt::DeviceContext* dc, int) {
  // The axes print within the strip (columns beyond the page's lie left of it); the tree's
  // printing puts back the clip it found once the axes are done.
  vt::Rect clip;
  GetVisiblePrintRect(&clip);
  dc->SelectClipRect(&clip);
  if (m_printOmitted <= 0) return;
  // The axes the page had no room for are named by their number at the strip's top left, above
  // the scales.
  const CGNgYAxis* first = nullptr;
  for (const CGNgYAxis* axis : Axes())
    if (!first && IsShown(axis)) first = axis;
  if (!first) return;
  const int s = GetPrintScale();
  const std::string text = "+" + std::to_string(m_printOmitted) + (m_printOmitted == 1 ? " axis" : " axes");
  DrawTextAt(first->PrintLabelFont(), dc, clip.left + 3 * s, clip.top + 3 * s, vt::kTaLeft | vt::kTaTop,
             0x02000000, text);
}

// Hidden axes keep their old colour.
void CGNgYAxisManager::SetBackColor(vt::ColorRef c) {
  CGRowColumn::SetBackColor(c);
  for (CGNgYAxis* axis : Axes())
    if (IsShown(axis)) axis->SetBackColor(c);
}

// The marker is centred under the selected axis: 3 pixels right and 5 below its bottom, or exactly
// centred and 13 below while the axis is hovered (width 57: left + 28). Nothing is drawn when the
// image is not in the pool.
void CGNgYAxisManager::Draw(vt::DeviceContext* dc) {
  vt::Rect a;
  GetAbsoluteRect(&a);
  dc->FillSolidRect(a, GetBackColor());
  const CGNgYAxis* axis = GetAxis(m_selectedAxis);
  if (!axis || !IsShown(axis)) return;
  vt::Rect r;
  axis->GetAbsoluteRect(&r);
  const int w = r.Width();
  const int left = axis->m_hovered ? r.left + w / 2 : r.left + w / 2 + 3;
  const int top = axis->m_hovered ? r.bottom + 13 : r.bottom + 5;
  const vt::Bitmap* image = PooledSkinBitmap(g_markerSkin.imageId);
  if (!image) return;
  StretchBlendBitmap(dc, image, PooledSkinBitmap(g_markerSkin.maskId),
                     vt::Rect{0, 0, g_markerSkin.width, g_markerSkin.height},
                     vt::Rect{left, top, left + g_markerSkin.width, top + g_markerSkin.height});
}

// Children are painted from last to first so the first child ends up on top, matching
// ChildFromPoint's first-hit order; the hovered axis is painted last, over its neighbours.
void CGNgYAxisManager::Paint(vt::DeviceContext* dc) {
  vt::Rect visible;
  if (!HasEffectiveStyle(GSTYLE_VISIBLE) || !GetVisibleRect(&visible) || vt::NgBesidePaintArea(visible, *dc))
    return;
  dc->SelectClipRect(&visible);
  Draw(dc);
  CGNgYAxis* hovered = HoveredAxis();
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c))
    if (IsPrimitive(c) && c != hovered && IsShown(static_cast<CGPrimitive*>(c)))
      static_cast<CGPrimitive*>(c)->Paint(dc);
  if (hovered) hovered->Paint(dc);
}

// While some axis is hovered, only that axis can be hit, so its buttons keep the mouse even where
// other axes overlap it.
CGPrimitive* CGNgYAxisManager::ChildFromPoint(int x, int y, int mask) const {
  const vt::Point p = ToChild(x, y);
  const bool anyHovered = HasHoveredAxis();
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    if (!IsPrimitive(c)) continue;
    auto* child = static_cast<CGPrimitive*>(c);
    if (!child->HitTest(p.x, p.y, mask)) continue;
    const bool hovered = IsKindOfClass(c, GCLASS(CGNgYAxis)) && static_cast<CGNgYAxis*>(c)->m_hovered;
    if (hovered || !anyHovered) return child;
  }
  return nullptr;
}

// A hovered axis keeps the hover as long as the pointer stays within its own rectangle, even when
// another child is hit there; otherwise the old one gets a leave and the new one an enter, in
// child coordinates.
void CGNgYAxisManager::OnMouseHover(int32_t x, int32_t y) {
  if (!IsShown(this)) return;
  CGPrimitive* p = ChildFromPoint(x, y, GSTYLE_VISIBLE);
  const vt::Point c = ToChild(x, y);
  CGNgYAxis* hovered = HoveredAxis();
  if (p != hovered) {
    if (hovered && hovered->Rect().Contains(c)) {
      p = hovered;  // still on its own rectangle: it stays hovered
    } else {
      if (hovered) hovered->OnMouseLeave(c.x, c.y);
      if (p) p->OnMouseEnter(c.x, c.y);
    }
  }
  m_hover = p;
  if (p) p->OnMouseHover(c.x, c.y);
}

// The child that takes the press is stored in m_captured.
void CGNgYAxisManager::Press(MouseHandler handler, uint32_t flags, int32_t x, int32_t y) {
  // The hovered axis takes the press; without one, the active child at the point.
  if (CGNgYAxis* hovered = HoveredAxis()) {
    m_captured = hovered;
    Forward(hovered, handler, flags, x, y);
    return;
  }
  m_captured = ActiveChildFromPoint(x, y);
  Forward(m_captured, handler, flags, x, y);
}

void CGNgYAxisManager::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  Press(&CGPrimitive::OnLButtonDown, flags, x, y);
}

void CGNgYAxisManager::OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) {
  Press(&CGPrimitive::OnLButtonDblClk, flags, x, y);
}

// Capture is released, and the hover is worked out again so that it follows wherever the pointer
// ended up.
void CGNgYAxisManager::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  if (CGNgYAxis* hovered = HoveredAxis()) {
    m_captured = nullptr;
    Forward(hovered, &CGPrimitive::OnLButtonUp, flags, x, y);
    OnMouseHover(x, y);
    return;
  }
  CGPrimitive::OnLButtonUp(flags, x, y);
}

void CGNgYAxisManager::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  if (CGNgYAxis* hovered = HoveredAxis()) {
    Forward(hovered, &CGPrimitive::OnMouseMove, flags, x, y);
    return;
  }
  CGPrimitive::OnMouseMove(flags, x, y);
}

// ---- screen ----

CGNgYAxisScreen::CGNgYAxisScreen(CGCore* strip) : CGScroll(strip, 0, 3) {
  // The manager and all its axes are made with the screen.
  m_manager = new (std::nothrow) CGNgYAxisManager(this);
  CheckAllocation("Y-axis manager", m_manager);
  if (m_manager) m_manager->CreateAxes();
}

// The scroll keeps its distance from the right edge: with content 300, view 200 and scroll 100, a
// view widened to 250 gives 100 + 200 - 250 = 50, which is the new maximum. The value is then
// clamped to 0..content-view, and there is no vertical scroll.
void CGNgYAxisScreen::Layout() {
  const int view = ViewWidth();
  if (m_contentWidth != m_previousContentWidth) m_scrollX += m_contentWidth - m_previousContentWidth;
  if (view != m_previousViewWidth) m_scrollX += m_previousViewWidth - view;
  m_scrollX = std::clamp(m_scrollX, 0, std::max(m_contentWidth - view, 0));
  m_scrollY = 0;
  m_previousContentWidth = m_contentWidth;
  m_previousViewWidth = view;
  if (m_manager) m_manager->SetBounds(0, 0, m_contentWidth, m_rect.Height());
}

// A bevelled frame, with its bottom one pixel in from the rectangle's.
void CGNgYAxisScreen::Draw(vt::DeviceContext* dc) {
  vt::Rect a;
  GetAbsoluteRect(&a);
  const vt::ColorRef c = GetBackColor();
  dc->FillSolidRect(a, c);
  const BevelColors bevel = GetBevelColors(c);
  DrawRectSides(dc, 1, bevel.shadow, a.left, a.top, a.right, a.bottom - 1);
  DrawRectSides(dc, 2, bevel.highlight, a.left, a.top, a.right, a.bottom - 1);
}

void CGNgYAxisScreen::SetForeColor(vt::ColorRef c) {
  if (m_manager) m_manager->SetForeColor(c);
}

void CGNgYAxisScreen::SetBackColor(vt::ColorRef c) {
  CGScroll::SetBackColor(c);
  if (m_manager) m_manager->SetBackColor(c);
}

// The manager prints over the screen's whole print rectangle; the columns themselves are placed by
// the manager's own ScalePrintRects.
void CGNgYAxisScreen::ScalePrintRects(int) {
  if (m_manager) m_manager->SetPrintBounds(0, 0, m_printRect.Width(), m_printRect.Height());
}

// ---- scroll manager ----

CGNgYAxisScrlMgr::CGNgYAxisScrlMgr(CGCore* panel, int height)
    : CGScrollManager(panel, 0, 0, 0, 3, 200, height, 0, 16) {}

// A failed allocation of either part is reported; the bar is built only when it exists.
void CGNgYAxisScrlMgr::BuildParts() {
  CheckAllocation("Y-axis strip", new (std::nothrow) CGNgYAxisScreen(this));
  auto* bar = new (std::nothrow) CGSkHScrollBar(this, 0, 0, 0, 3, 16, 16, 10);
  CheckAllocation("Y-axis strip", bar);
  if (bar) bar->Build(1);
}

// Null unless the body is a CGNgYAxisScreen, so Manager is null too in that case.
CGNgYAxisScreen* CGNgYAxisScrlMgr::Screen() const {
  return IsKindOfClass(m_body, GCLASS(CGNgYAxisScreen)) ? static_cast<CGNgYAxisScreen*>(m_body) : nullptr;
}

CGNgYAxisManager* CGNgYAxisScrlMgr::Manager() const {
  const CGNgYAxisScreen* s = Screen();
  return s ? s->m_manager : nullptr;
}

// A shown bar takes 16 pixels at the bottom and the body the rest; a hidden bar is placed just
// below the strip.
void CGNgYAxisScrlMgr::Layout() {
  const int W = m_rect.Width();
  int h = m_rect.Height();
  if (m_horizontalBar && IsShown(m_horizontalBar)) h -= 16;
  if (m_body) m_body->SetBounds(0, 0, W, h);
  if (m_horizontalBar) m_horizontalBar->SetBounds(0, h, W, 16);
}

void CGNgYAxisScrlMgr::SetForeColor(vt::ColorRef c) {
  if (m_body) m_body->SetForeColor(c);
}

void CGNgYAxisScrlMgr::SetBackColor(vt::ColorRef c) {
  CGScrollManager::SetBackColor(c);
  if (m_body) m_body->SetBackColor(c);
}

// A hidden body gets no print bounds.
void CGNgYAxisScrlMgr::ScalePrintRects(int scale) {
  if (m_body && IsShown(m_body)) {
    m_body->SetPrintBounds(0, 0, m_printRect.Width(), m_printRect.Height());
  }
  (void)scale;
}
