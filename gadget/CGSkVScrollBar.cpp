// Skinned and thin scroll bars with their thumbs and arrow buttons (see CGSkVScrollBar.h).
#include "gadget/CGSkVScrollBar.h"

#include <algorithm>
#include <new>

#include "gadget/GDraw.h"
#include "platform/gui/DeviceContext.h"

namespace {
// These skins are per bar kind. The Set functions below write them, and the thumb classes read
// them on every draw.
vt::SGThumbSkin g_vBarSkin, g_hBarSkin, g_vThinBarSkin, g_hThinBarSkin;
// There is one arrow skin per direction, for standard and thin bars alike.
vt::SGArrowSkin g_upSkin, g_downSkin, g_leftSkin, g_rightSkin;
vt::SGArrowSkin g_thinUpSkin, g_thinDownSkin, g_thinLeftSkin, g_thinRightSkin;

// The block holds two consecutive cells, the thumb at offset 0 and the track at kSkinCellBytes.
// All four bitmaps are preloaded.
vt::SGThumbSkin ReadThumbSkin(const unsigned char* block) {
  vt::SGThumbSkin s;
  s.thumb = ReadSkinCell(block, 0);
  s.track = ReadSkinCell(block, kSkinCellBytes);
  PreloadSkinBitmap(s.thumb.imageId);
  PreloadSkinBitmap(s.thumb.maskId);
  PreloadSkinBitmap(s.track.imageId);
  PreloadSkinBitmap(s.track.maskId);
  return s;
}

// The part is built with nothrow new and passed to CheckAllocation. Only whether the allocation
// succeeded is returned, and the pointer is not kept here.
template <class T>
bool MakePart(const char* what, CGCore* parent, int arg) {
  T* part = new (std::nothrow) T(parent, arg, 50);
  CheckAllocation(what, part);
  return part != nullptr;
}

template <class T>
bool MakeThumb(CGCore* parent, int bevel) {
  T* part = new (std::nothrow) T(parent, bevel);
  CheckAllocation("scroll bar", part);
  return part != nullptr;
}

// All three parts are attempted even if an earlier one fails, because each result is stored before
// the test. The function returns 0 only when all three succeed and 1 otherwise.
template <class First, class Second, class Thumb>
int BuildParts(CGCore* bar, int frameType) {
  const bool a = MakePart<First>("scroll button", bar, frameType);
  const bool b = MakePart<Second>("scroll button", bar, frameType);
  const bool c = MakeThumb<Thumb>(bar, frameType);
  return a && b && c ? 0 : 1;
}

// The parts edge to edge along y: buttons `len` long (W or 2W), the track between them.
void LayoutVertical(CGScrollBar* bar, int len) {
  // For example, with W 16, H 200, len 16 and two buttons, the first button spans 0 to 16, the
  // second 184 to 200, and the track spans 16 to 184, a height of 168. The track starts at 0 when
  // there is no first button, and its height is held at zero or more for short bars.
  const int W = bar->Rect().Width(), H = bar->Rect().Height();
  if (bar->m_firstButton) bar->m_firstButton->SetBounds(0, 0, W, len);
  if (bar->m_secondButton) bar->m_secondButton->SetBounds(0, H - len, W, len);
  if (bar->m_thumb)
    bar->m_thumb->SetBounds(0, bar->m_firstButton ? len : 0, W, std::max(H - len * bar->ButtonCount(), 0));
}

// This mirrors LayoutVertical along x, with len taken from the bar height.
void LayoutHorizontal(CGScrollBar* bar, int len) {
  const int W = bar->Rect().Width(), H = bar->Rect().Height();
  if (bar->m_firstButton) bar->m_firstButton->SetBounds(0, 0, len, H);
  if (bar->m_secondButton) bar->m_secondButton->SetBounds(W - len, 0, len, H);
  if (bar->m_thumb)
    bar->m_thumb->SetBounds(bar->m_firstButton ? len : 0, 0, std::max(W - len * bar->ButtonCount(), 0), H);
}

// This uses the same state numbering as the splitter: 1 is disabled, 2 is pressed and 0 is normal.
int StateOf(int style, int pressed) { return !(style & GSTYLE_ENABLED) ? 1 : (pressed ? 2 : 0); }
}  // namespace

// Each setter replaces its whole skin. Only the horizontal bar skin has a getter.
void SetSkVBarSkin(const unsigned char* block) { g_vBarSkin = ReadThumbSkin(block); }
void SetSkHBarSkin(const unsigned char* block) { g_hBarSkin = ReadThumbSkin(block); }
const vt::SGThumbSkin& GetSkHBarSkin() { return g_hBarSkin; }
void SetSkVThinBarSkin(const unsigned char* block) { g_vThinBarSkin = ReadThumbSkin(block); }
void SetSkHThinBarSkin(const unsigned char* block) { g_hThinBarSkin = ReadThumbSkin(block); }
void SetSkScrollUpButtonSkin(const unsigned char* block) { g_upSkin = ReadArrowSkin(block); }
void SetSkScrollDownButtonSkin(const unsigned char* block) { g_downSkin = ReadArrowSkin(block); }
void SetSkScrollLeftButtonSkin(const unsigned char* block) { g_leftSkin = ReadArrowSkin(block); }
void SetSkScrollRightButtonSkin(const unsigned char* block) { g_rightSkin = ReadArrowSkin(block); }
void SetSkThinScrollUpButtonSkin(const unsigned char* block) { g_thinUpSkin = ReadArrowSkin(block); }
void SetSkThinScrollDownButtonSkin(const unsigned char* block) { g_thinDownSkin = ReadArrowSkin(block); }
void SetSkThinScrollLeftButtonSkin(const unsigned char* block) { g_thinLeftSkin = ReadArrowSkin(block); }
void SetSkThinScrollRightButtonSkin(const unsigned char* block) { g_thinRightSkin = ReadArrowSkin(block); }

// ---- bars ----

const SGClassInfo* CGSkVScrollBar::GetClassInfo() const { return GCLASS(CGSkVScrollBar); }
// Standard bars use buttons as long as the bar is thick.
void CGSkVScrollBar::Layout() { LayoutVertical(this, m_rect.Width()); }
// This returns 0 when both buttons and the thumb were created, and 1 otherwise.
int CGSkVScrollBar::Build(int frameType) {
  return BuildParts<CGSkScrollUpButton, CGSkScrollDownButton, CGSkVBar>(this, frameType);
}

const SGClassInfo* CGSkHScrollBar::GetClassInfo() const { return GCLASS(CGSkHScrollBar); }
void CGSkHScrollBar::Layout() { LayoutHorizontal(this, m_rect.Height()); }
int CGSkHScrollBar::Build(int frameType) {
  return BuildParts<CGSkScrollLeftButton, CGSkScrollRightButton, CGSkHBar>(this, frameType);
}

const SGClassInfo* CGSkVThinScrollBar::GetClassInfo() const { return GCLASS(CGSkVThinScrollBar); }
// Thin bars use buttons twice as long as the bar is thick.
void CGSkVThinScrollBar::Layout() { LayoutVertical(this, 2 * m_rect.Width()); }
int CGSkVThinScrollBar::Build(int frameType) {
  return BuildParts<CGSkThinScrollUpButton, CGSkThinScrollDownButton, CGSkVThinBar>(this, frameType);
}

const SGClassInfo* CGSkHThinScrollBar::GetClassInfo() const { return GCLASS(CGSkHThinScrollBar); }
void CGSkHThinScrollBar::Layout() { LayoutHorizontal(this, 2 * m_rect.Height()); }
int CGSkHThinScrollBar::Build(int frameType) {
  return BuildParts<CGSkThinScrollLeftButton, CGSkThinScrollRightButton, CGSkHThinBar>(this, frameType);
}

// ---- thumbs ----

namespace {
// Track cell over the whole track, then the thumb cell over the thumb, both with one state.
template <class Self>
void DrawSkinnedThumb(Self* self, vt::DeviceContext* dc, int style, int pressed, const vt::SGThumbSkin& skin,
                      const SGClassInfo* barClass, bool horizontal) {
  // Nothing is drawn unless the parent is of the expected bar class, and this check runs before
  // Bar() is used.
  if (!IsKindOfClass(self->GetParent(), barClass)) return;
  const CGScrollBar* bar = self->Bar();
  const int state = StateOf(style, pressed);
  vt::Rect r;
  self->GetAbsoluteRect(&r);
  dc->FillSolidRect(r, self->GetBackColor());
  // The track is drawn over the whole rectangle first so the thumb cell covers it.
  DrawSkinCell(dc, skin.track, state, r);
  // When the position is below the minimum, only the track is drawn.
  if (bar->m_position < bar->m_minimum) return;
  // This sets m_thumbOffset and m_thumbLength for the given track length. A negative offset means
  // no thumb is drawn.
  self->ComputeThumbFor(horizontal ? r.Width() : r.Height());
  if (self->m_thumbOffset < 0) return;
  // For example, a vertical track with top 100, offset 30 and length 40 puts the thumb from 130 to
  // 170 across the full width.
  const int a = self->m_thumbOffset, b = self->m_thumbOffset + self->m_thumbLength;
  const vt::Rect thumb = horizontal ? vt::Rect{r.left + a, r.top, r.left + b, r.bottom}
                                    : vt::Rect{r.left, r.top + a, r.right, r.top + b};
  DrawSkinCell(dc, skin.thumb, state, thumb);
}
}  // namespace

// Each thumb class paints from its own skin and passes the pressed flag on. A press repaints at
// once only when g_scrollDrag.mode is 1, while a release always redraws and flushes.
#define GADGET_SKINNED_THUMB_BODY(Name, Base, Skin, BarClass, Horizontal)                   \
  const SGClassInfo* Name::GetClassInfo() const { return GCLASS(Name); }                    \
  void Name::Draw(vt::DeviceContext* dc) { DrawState(dc, GetEffectiveStyle(), m_pressed); } \
  void Name::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {                          \
    Base::OnLButtonDown(flags, x, y);                                                       \
    if (g_scrollDrag.mode == 1) {                                                           \
      Redraw();                                                                             \
      Flush();                                                                              \
    }                                                                                       \
  }                                                                                         \
  void Name::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {                            \
    Base::OnLButtonUp(flags, x, y);                                                         \
    Redraw();                                                                               \
    Flush();                                                                                \
  }                                                                                         \
  void Name::DrawState(vt::DeviceContext* dc, int style, int pressed) {                     \
    DrawSkinnedThumb(this, dc, style, pressed, Skin, GCLASS(BarClass), Horizontal);         \
  }
// The thin thumbs share the standard bases and the bar class check, and differ only in their skin.
GADGET_SKINNED_THUMB_BODY(CGSkVBar, CGVBar, g_vBarSkin, CGVScrollBar, false)
GADGET_SKINNED_THUMB_BODY(CGSkHBar, CGHBar, g_hBarSkin, CGHScrollBar, true)
GADGET_SKINNED_THUMB_BODY(CGSkVThinBar, CGVBar, g_vThinBarSkin, CGVScrollBar, false)
GADGET_SKINNED_THUMB_BODY(CGSkHThinBar, CGHBar, g_hThinBarSkin, CGHScrollBar, true)
#undef GADGET_SKINNED_THUMB_BODY

// ---- arrow buttons ----

namespace {
// The button is clipped to its visible part, cleared to its background colour, and then given the
// arrow cell for the state.
void DrawSkinnedArrow(CGScrollButton* b, vt::DeviceContext* dc, const vt::SGArrowSkin& skin, int state) {
  b->ClipToVisibleRect(dc);
  vt::Rect r;
  b->GetAbsoluteRect(&r);
  dc->FillSolidRect(r, b->GetBackColor());
  DrawArrowSkin(dc, skin, state, r);
}
}  // namespace

// The normal look uses cell 0 when enabled and 1 when disabled. The pressed look always uses cell
// 2, whether or not the button is enabled.
#define GADGET_SKINNED_ARROW_BODY(Name, Skin)                                    \
  const SGClassInfo* Name::GetClassInfo() const { return GCLASS(Name); }         \
  void Name::DrawNormal(vt::DeviceContext* dc) {                                 \
    DrawSkinnedArrow(this, dc, Skin, HasEffectiveStyle(GSTYLE_ENABLED) ? 0 : 1); \
  }                                                                              \
  void Name::DrawPressed(vt::DeviceContext* dc) { DrawSkinnedArrow(this, dc, Skin, 2); }
// Each arrow class is bound to its own skin global, so a Set call changes every button of that
// direction.
GADGET_SKINNED_ARROW_BODY(CGSkScrollUpButton, g_upSkin)
GADGET_SKINNED_ARROW_BODY(CGSkScrollDownButton, g_downSkin)
GADGET_SKINNED_ARROW_BODY(CGSkScrollLeftButton, g_leftSkin)
GADGET_SKINNED_ARROW_BODY(CGSkScrollRightButton, g_rightSkin)
GADGET_SKINNED_ARROW_BODY(CGSkThinScrollUpButton, g_thinUpSkin)
GADGET_SKINNED_ARROW_BODY(CGSkThinScrollDownButton, g_thinDownSkin)
GADGET_SKINNED_ARROW_BODY(CGSkThinScrollLeftButton, g_thinLeftSkin)
GADGET_SKINNED_ARROW_BODY(CGSkThinScrollRightButton, g_thinRightSkin)
#undef GADGET_SKINNED_ARROW_BODY
