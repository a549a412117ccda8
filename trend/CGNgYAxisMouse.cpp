// What the mouse does on a Y axis: the hovered axis grows a framed area with two buttons
// (labels on and off, reset scale), the window cursor follows the zone under the pointer, a
// press on the scale side opens the zoom gadget there, and in the free arrangement the top
// edge, the bottom edge or the whole axis can be dragged inside the band; the new place is
// stored as fractions of the band. The redraw a moment after the pointer enters an axis runs
// from a single-shot timer: nothing waits.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "gadget/CGIconButton.h"
#include "gadget/CGRoot.h"
#include "gadget/CGRootMaster.h"
#include "gadget/CGSkPushButton.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/HostWindow.h"
#include "trend/CGNgWaveform.h"
#include "trend/CGNgYAxisManager.h"
#include "trend/CGNgZoom.h"
#include "trend/CGYAxis.h"
#include "trend/NgDrawing.h"
#include "trend/NgHooks.h"
#include "trend/TrendSkinArt.h"

namespace {
// SetWindowCursor receives these two cursor ids; UpdateCursor sets the two standard cursors below
// directly on the host window.
constexpr uint32_t kMoveCursor = 344;
constexpr uint32_t kZoomCursor = 345;
constexpr uint32_t kArrowCursor = uint32_t(vt::kCursorArrow);
constexpr uint32_t kSizeNsCursor = uint32_t(vt::kCursorSizeNs);
constexpr uint32_t kEnterRedrawMilliseconds = 100;

// The zone and point of the last press on any axis (one press at a time).
struct SGNgAxisPress {
  // The zone comes from GetHitZone: 0 nothing, 1 top edge, 2 bottom edge, 3 body, 4 scale side, 5
  // over the active zoom gadget.
  int zone = 0;
  vt::Point point;
};
// Enter, hover and press write this; move and release read it, so a drag follows the zone from its
// press.
SGNgAxisPress g_ngAxisPress;

// The reset button's click: the hook value taken when the button was made, carried as data.
void CallAxisZoomHook(CGPrimitive* button, int code, void* data) {
  // The hook pointer is read byte by byte out of the callback data rather than by casting the data
  // pointer. A null hook does nothing.
  NgHook hook = nullptr;
  std::memcpy(&hook, data, sizeof hook);
  if (hook) hook(button, code, 0);
}

// Half-open: a point on the right or bottom edge is outside.
bool Contains(const vt::Rect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A button of the hover margin above an axis, outside the axis's own rectangle, to which the
// framework cuts every child: cut so it was never seen. It shows, and is painted, where it lies
// within the strip's view.
template <class Button>
class CGNgHoverButton : public Button {
 public:
  using Button::Button;
  // Nothing is drawn for a hidden button, for a button with no part in the view, or for one beside
  // the paint area. Otherwise drawing is clipped to the visible part.
  void Paint(vt::DeviceContext* dc) override {
    vt::Rect shown;
    if (!this->HasEffectiveStyle(GSTYLE_VISIBLE) || !GetVisibleRect(&shown) ||
        vt::NgBesidePaintArea(shown, *dc))
      return;
    dc->SelectClipRect(&shown);
    this->Draw(dc);
  }
  // The axis's parent (the manager) bounds what shows. The result is false, with an empty
  // rectangle, when that parent is missing, is not a primitive, or is not visible, or when the
  // button lies wholly outside it.
  bool GetVisibleRect(vt::Rect* out) const override {
    const CGCore* axis = this->GetParent();
    const CGCore* parent = axis ? axis->GetParent() : nullptr;
    const auto* strip = parent && IsPrimitive(parent) ? static_cast<const CGPrimitive*>(parent) : nullptr;
    vt::Rect view;
    *out = vt::Rect{};
    if (!strip || !strip->GetVisibleRect(&view)) return false;
    vt::Rect r;
    this->GetAbsoluteRect(&r);
    *out = vt::IntersectRects(r, view);
    return !out->IsEmpty();
  }
};
}  // namespace

// Null when the axis has no zoom child, for instance when its allocation in CreateButtons failed.
CGNgZoom* CGNgYAxis::Zoom() const { return static_cast<CGNgZoom*>(GetFirstChildOfClass(GCLASS(CGNgZoom))); }

// Zero top and height when the axis does not sit directly in a manager. StorePositions then gives
// the axis the whole band.
void CGNgYAxis::Band(int* top, int* height) const {
  *top = 0, *height = 0;
  if (IsKindOfClass(GetParent(), GCLASS(CGNgYAxisManager))) {
    const auto* m = static_cast<const CGNgYAxisManager*>(GetParent());
    *top = m->m_bandTop, *height = m->m_bandHeight;
  }
}

void CGNgYAxis::CreateButtons() {
  // GetRect grows the axis by these margins: 25 pixels above, 10 below, 2 on the right. The
  // buttons made at y = -18 sit in the top margin.
  m_hoverLeft = 0, m_hoverRight = 2, m_hoverTop = 25, m_hoverBottom = 10;
  auto* zoom = new (std::nothrow) CGNgZoom(this);
  CheckAllocation("Y axis", zoom);
  if (zoom) zoom->CreateButtons();
  // Each allocation may fail. Later code checks every pointer before use.
  auto* toggle = new (std::nothrow) CGNgHoverButton<CGSkTogIconButton>(this, 0, -18, 16, 16, 0, 0, 0x02000000,
                                                                       "", 16, 16, kNgLabelButton, 0);
  CheckAllocation("Y axis", toggle);
  auto* reset = new (std::nothrow) CGNgHoverButton<CGIconButton>(this, 0, -18, 16, 16, 0, kNgResetButton, 0);
  CheckAllocation("Y axis", reset);
  m_labelButton = toggle;
  m_resetButton = reset;
  if (toggle) toggle->AddEventCallback(GEVENT_CHANGED, OnToggleLabels, nullptr, 0);
  // The hook's value at creation time travels with the callback. Without a hook, the reset button
  // gets no click handler.
  if (reset && NgAxisZoomHook) {
    const NgHook hook = NgAxisZoomHook;
    reset->AddEventCallback(GEVENT_CLICKED, CallAxisZoomHook, &hook, int(sizeof hook));
  }
}

// The zoom gadget is hidden on every toggle. The reset button is active only while labels are on.
void CGNgYAxis::ToggleLabels() {
  if (CGNgZoom* zoom = Zoom()) zoom->SetStyle(0);
  if (m_labelMode == LABELS_ON) {
    if (m_resetButton) m_resetButton->SetStyle(0);
    m_labelMode = LABELS_OFF;
  } else {
    if (m_resetButton) m_resetButton->SetStyle(GSTYLE_ACTIVE);
    m_labelMode = LABELS_ON;
  }
}

// The whole panel is laid out again because Layout places the buttons differently for each label
// mode.
void CGNgYAxis::OnToggleLabels(CGPrimitive* button, int, void*) {
  auto* axis = static_cast<CGNgYAxis*>(button->FindAncestorOfClass(GCLASS(CGNgYAxis)));
  if (!axis) return;
  axis->ToggleLabels();
  if (CGCore* panel = axis->FindAncestorOfClass(GCLASS(CGNgWaveform)))
    static_cast<CGPrimitive*>(panel)->LayoutTree();
}

// The hit rectangle includes the hover margins, so the buttons above the axis and the edge zones
// are hit as part of the axis.
void CGNgYAxis::GetRect(vt::Rect* out) const {
  *out = vt::Rect{m_rect.left - m_hoverLeft, m_rect.top - m_hoverTop, m_rect.right + m_hoverRight,
                  m_rect.bottom + m_hoverBottom};
}

// Every bit of mask must be set in the style. A mask of 0 matches any style.
bool CGNgYAxis::HitTest(int x, int y, int mask) const {
  vt::Rect a;
  GetRect(&a);
  return Contains(a, x, y) && (m_style & mask) == mask;
}

// Button row height: 3 - 16 - 5 = -18 in the free drag mode, -21 otherwise. With labels on, the
// toggle sits at x = 8 and reset sits at the right edge. With labels off, only the toggle is moved
// and is centred: for w = 40 it goes to (40 - 16) / 2 + 3 = 15.
void CGNgYAxis::Layout() {
  const int y = m_dragMode == 1 ? 3 - 16 - 5 : -21;
  const int w = m_rect.Width();
  if (m_labelMode == LABELS_ON) {
    if (m_labelButton) m_labelButton->MoveTo(8, y);
    if (m_resetButton) m_resetButton->MoveTo(w - 16, y);
  } else if (m_labelButton) {
    m_labelButton->MoveTo((w - 16) / 2 + 3, y);
  }
}

void CGNgYAxis::SetBackColor(vt::ColorRef c) {
  if (CGNgZoom* zoom = Zoom()) zoom->SetBackColor(c);
}

// Edge zones are the outer 4 pixels of the grown rectangle, so with a 25-pixel top margin the top
// zone lies 25 to 22 pixels above the axis. A point inside the axis itself overrides them. With
// labels off the whole body is zone 3. With labels on, the right 16 pixels are zone 4, unless the
// active zoom gadget covers the point (tested in child coordinates), which gives zone 5.
int CGNgYAxis::GetHitZone(int x, int y) const {
  vt::Rect A;
  GetRect(&A);
  int zone = 0;
  if (Contains(vt::Rect{A.left, A.top, A.right, A.top + 4}, x, y))
    zone = 1;
  else if (Contains(vt::Rect{A.left, A.bottom - 4, A.right, A.bottom}, x, y))
    zone = 2;
  if (Contains(m_rect, x, y)) {
    if (m_labelMode != LABELS_ON) return 3;
    const CGNgZoom* zoom = Zoom();
    const vt::Point c = ToChild(x, y);
    if (zoom && zoom->HasEffectiveStyle(GSTYLE_ACTIVE) && Contains(zoom->Rect(), c.x, c.y)) return 5;
    return x >= m_rect.right - 16 ? 4 : 3;
  }
  return zone;
}

// Outside the free drag mode, the only cursor other than the arrow is the zoom cursor, shown on
// the scale side with labels on.
uint32_t CGNgYAxis::CursorForZone(int zone) const {
  if (m_dragMode != 1) return zone == 4 && m_labelMode == LABELS_ON ? kZoomCursor : kArrowCursor;
  switch (zone) {
    case 3:
      return kMoveCursor;
    case 4:
      return m_labelMode == LABELS_ON ? kZoomCursor : kMoveCursor;
    case 1:
    case 2:
      return kSizeNsCursor;
    default:
      return kArrowCursor;
  }
}

// Standard cursors are set on the host only when they differ from the current one, so hovering
// does not set the same cursor over and over.
void CGNgYAxis::UpdateCursor() {
  const uint32_t cursor = CursorForZone(g_ngAxisPress.zone);
  if (cursor == kMoveCursor || cursor == kZoomCursor) {
    SetWindowCursor(cursor);
  } else if (vt::HostWindow* host = GetHostWindow(); host && uint32_t(host->Cursor()) != cursor) {
    host->SetCursor(vt::CursorId(cursor));
  }
}

// The manager is laid out, redrawn and flushed at once so that the hover area and its buttons
// appear. A second redraw of this axis follows 100 ms later from the root's timer.
void CGNgYAxis::OnMouseEnter(int32_t x, int32_t y) {
  m_hovered = 1;
  if (m_labelButton) m_labelButton->SetStyle(GSTYLE_ACTIVE);
  if (m_resetButton && m_labelMode == LABELS_ON) m_resetButton->SetStyle(GSTYLE_ACTIVE);
  if (CGPrimitive* manager = ParentPrimitive()) {
    manager->LayoutTree();
    manager->Redraw();
    manager->Flush();
  }
  if (CGRoot* root = GetRootGadget()) root->RedrawLater(this, kEnterRedrawMilliseconds);
  g_ngAxisPress.zone = GetHitZone(x, y);
  UpdateCursor();
}

void CGNgYAxis::OnMouseHover(int32_t x, int32_t y) {
  g_ngAxisPress.zone = GetHitZone(x, y);
  UpdateCursor();
}

// The pointer leaves, so everything the hover showed is undone: the arrow cursor, the zoom, the
// buttons, and the manager's layout.
void CGNgYAxis::OnMouseLeave(int32_t x, int32_t y) {
  (void)x, (void)y;
  if (vt::HostWindow* host = GetHostWindow(); host && host->Cursor() != vt::kCursorArrow)
    host->SetCursor(vt::kCursorArrow);
  if (CGNgZoom* zoom = Zoom()) zoom->SetStyle(0);
  m_hovered = 0;
  if (m_labelButton) m_labelButton->SetStyle(0);
  if (m_resetButton) m_resetButton->SetStyle(0);
  if (CGPrimitive* manager = ParentPrimitive()) {
    manager->LayoutTree();
    manager->Redraw();
    manager->Flush();
  }
}

// The axis rectangle at the press is the base that every drag step offsets from.
void CGNgYAxis::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  m_dragStart = m_rect;
  m_moved = 0;
  g_ngAxisPress.zone = GetHitZone(x, y);
  g_ngAxisPress.point = vt::Point{x, y};
  CGNgZoom* zoom = Zoom();
  const int zone = g_ngAxisPress.zone;
  // Edges and body: the zoom closes and a click is fired. In the free mode the first drag frame is
  // drawn as well.
  if (zone >= 1 && zone <= 3) {
    if (zoom) zoom->SetStyle(0);
    FireEvent(GEVENT_CLICKED);
    if (m_dragMode == 1) DrawDragFrame();
  } else if (zone == 4 && zoom) {
    if (CGRoot* root = GetRootGadget()) root->SetWheelTarget(zoom);
    double value = 0;
    PixelToValue(y, &value);
    zoom->m_centre = value;
    vt::Point o;
    GetOrigin(&o);
    zoom->PlaceAt(m_rect.Width(), 0, o.y + y);  // the pointer's height in root coordinates
  }
  CGPrimitive::OnLButtonDown(flags, x, y);
}

// Each move restores the back buffer over the last frame and then draws the new one. An edge is
// clamped into the band and may cross the other edge. A body move keeps its height: with B = 10, H
// = 100 and a start at 20..50, dy = -30 gives -10..20, which is pushed back to 10..40.
void CGNgYAxis::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  (void)flags, (void)x;
  if (m_dragMode != 1) return;
  m_moved = 1;
  CGRoot* root = GetRootGadget();
  if (root && root->GetWindowDC()) EraseDragFeedback(root->GetWindowDC());
  int B = 0, H = 0;
  Band(&B, &H);
  const int dy = y - g_ngAxisPress.point.y;
  vt::Rect r = m_dragStart;
  switch (g_ngAxisPress.zone) {
    case 1:
      r.top = std::clamp(m_dragStart.top + dy, B, B + H);
      break;
    case 2:
      r.bottom = std::clamp(m_dragStart.bottom + dy, B, B + H);
      break;
    case 3:
      r.top += dy, r.bottom += dy;
      if (r.top < B) r.bottom += B - r.top, r.top = B;
      if (r.bottom > B + H) r.top -= r.bottom - (B + H), r.bottom = B + H;
      break;
    default:
      return;
  }
  m_rect.top = r.top, m_rect.bottom = r.bottom;
  DrawDragFrame();
}

void CGNgYAxis::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  const int zone = g_ngAxisPress.zone;
  // Fractions are stored only after a real move. The second DrawDragFrame repaints the axis from
  // the back buffer at its final place.
  if (zone >= 1 && zone <= 3 && m_dragMode == 1) {
    if (m_moved) StorePositions();
    DrawDragFrame();
  } else if (zone == 4) {
    // After a press on the scale side, the zoom shows again only if labels are on.
    if (CGNgZoom* zoom = Zoom()) zoom->SetStyle(m_labelMode == LABELS_ON ? GSTYLE_ACTIVE : 0);
  }
  CGPrimitive::OnLButtonUp(flags, x, y);
  FireEvent(GEVENT_CLICKED);
}

// Stores the dragged place as fractions of the band, and writes them as both current and stored
// values. With B = 10 and H = 100, an axis at 40..70 gives top 0.3 and bottom 0.6.
void CGNgYAxis::StorePositions() {
  int B = 0, H = 0;
  Band(&B, &H);
  int top = m_rect.top, bottom = m_rect.bottom;
  // An edge dragged past the other one leaves the rectangle inverted, so the two are put back in
  // order here.
  if (bottom < top) std::swap(top, bottom);
  // A band without height holds no place: the axis keeps the whole band.
  if (H <= 0) {
    m_currentTop = m_storedTop = 0;
    m_currentBottom = m_storedBottom = 1;
    return;
  }
  // The top is at most 0.99 and the height at least 1 pixel and 0.01. When they sum past 1 the
  // bottom is 1: top 0.95 with height 0.1 stores 0.95..1.
  const double f = std::clamp(double(top - B) / H, 0.0, 0.99);
  const double g = std::clamp(double(std::max(bottom - top, 1)) / H, 0.01, 1.0);
  m_currentTop = m_storedTop = f;
  m_currentBottom = m_storedBottom = f + (f + g > 1 ? 1 - f : g);
}

// The last frame grows by half the label font's height plus one (1 without a font). A 13-pixel
// font grows it by 7 above and below.
vt::Rect CGNgYAxis::GetDragFeedbackRect() const {
  const vt::Font* font = LabelFont();
  const int grow = font ? font->Metrics().height / 2 + 1 : 1;
  const vt::Rect& r = g_dragFeedbackRect;
  return vt::Rect{r.left, r.top - grow, r.right, r.bottom + grow};
}

void CGNgYAxis::EraseDragFeedback(vt::DeviceContext* dc) {
  vt::DeviceContext* back = GetBackDC();
  if (!dc || !back) return;
  const vt::Rect r = GetDragFeedbackRect();
  // No clip, so the whole remembered area is restored even where it spills outside the axis.
  dc->SelectClipRect(nullptr);
  dc->BitBlt(r.left, r.top, r.Width(), r.Height(), *back, r.left, r.top, vt::RasterOp::SrcCopy);
}

void CGNgYAxis::DrawDragFrame() {
  CGRoot* root = GetRootGadget();
  vt::DeviceContext* window = root ? root->GetWindowDC() : nullptr;
  vt::DeviceContext* back = GetBackDC();
  if (!window || !back) return;
  vt::Rect visible;
  // The axis's visible part is first restored from the back buffer, erasing its previous drawing
  // at the old place.
  if (CGPrimitive::GetVisibleRect(&visible)) {
    window->SelectClipRect(&visible);
    back->SelectClipRect(&visible);
    window->BitBlt(visible.left, visible.top, visible.Width(), visible.Height(), *back, visible.left,
                   visible.top, vt::RasterOp::SrcCopy);
  }
  vt::Rect a;
  CGPrimitive::GetAbsoluteRect(&a);
  // Same offsets as the hover area in DrawHover. The rectangle is kept for the next
  // EraseDragFeedback.
  vt::Rect F{a.left + 2, a.top - 25, a.right + 4, a.bottom + 10};
  if (F.bottom < F.top) std::swap(F.top, F.bottom);
  // The focus frame is drawn only on an active axis. The scale is drawn twice: in the axis colour,
  // then one pixel right and down in a fixed colour.
  if (HasEffectiveStyle(GSTYLE_ACTIVE)) window->DrawFocusRect(F);
  DrawScale(window, vt::Rect{a.right - 6, a.top, a.right, a.bottom}, m_colour);
  DrawScale(window, vt::Rect{a.right - 5, a.top + 1, a.right + 1, a.bottom + 1}, 0x02000000);
  g_dragFeedbackRect = F;
}

// An empty rectangle and false for a null button, a hidden button, or one with no part in view.
bool CGNgYAxis::ShownButtonRect(const CGPrimitive* button, vt::Rect* out) const {
  *out = vt::Rect{};
  return button && button->HasEffectiveStyle(GSTYLE_VISIBLE) && button->GetVisibleRect(out);
}

// The nine-slice frame uses the second cell when the axis is disabled.
void CGNgYAxis::DrawHover(vt::DeviceContext* dc) {
  vt::Rect a;
  CGPrimitive::GetAbsoluteRect(&a);
  const vt::Rect area{a.left + 2, a.top - 25, a.right + 4, a.bottom + 10};
  dc->FillSolidRect(area, GetBackColor());
  if (const vt::Bitmap* frame = PooledSkinBitmap(kNgHoverFrame))
    DrawNineSliceCell(dc, frame, PooledSkinBitmap(kNgHoverMask), HasEffectiveStyle(GSTYLE_ENABLED) ? 0 : 1,
                      11, 33, 5, 24, 5, 8, area);
  // Only the free drag mode gets the dotted rows near the top and bottom of the area, drawn every
  // second pixel with the second row offset by one.
  if (m_dragMode != 1) return;
  for (int x = area.left + 5; x < area.right - 5; x += 2) {
    dc->SetPixel(x, area.top + 4, 0x02000000);
    dc->SetPixel(x, area.bottom - 5, 0x02FFFFFF);
  }
  for (int x = area.left + 4; x < area.right - 4; x += 2) {
    dc->SetPixel(x, area.top + 5, 0x02FFFFFF);
    dc->SetPixel(x, area.bottom - 6, 0x02000000);
  }
}
