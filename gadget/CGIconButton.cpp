// The picture button (see CGIconButton.h).
#include "gadget/CGIconButton.h"

#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DeviceContext.h"

namespace {
// Id 0 means no picture, and the pool is not asked.
CGBitmap* Pooled(int id) { return id ? GetSharedBitmap(id) : nullptr; }
const vt::Bitmap* ImageOf(const CGBitmap* b) { return b ? b->GetBitmap() : nullptr; }
}  // namespace

CGIconButton::CGIconButton(CGCore* parent, int left, int top, int width, int height, int style, int normalId,
                           int pressedId)
    : CGButton(parent, left, top, 0, style, width, height, 0) {
  m_normalBitmap = Pooled(normalId);
  m_pressedBitmap = pressedId ? Pooled(pressedId) : m_normalBitmap;
  m_disabledBitmap = m_pressedBitmap;
}

// Delegates with style GSTYLE_ACTIVE and no pressed id, so the released, pressed and disabled
// pictures are all the one image; the mask is looked up afterwards.
CGIconButton::CGIconButton(CGCore* parent, int left, int top, int width, int height, int imageId, int maskId)
    : CGIconButton(parent, left, top, width, height, GSTYLE_ACTIVE, imageId, 0) {
  m_maskBitmap = Pooled(maskId);
}

const SGClassInfo* CGIconButton::GetClassInfo() const { return GCLASS(CGIconButton); }

// Takes the parent primitive's background, or a fixed grey when there is no parent primitive.
vt::ColorRef CGIconButton::GetBackColor() const {
  const CGPrimitive* parent = ParentPrimitive();
  return parent ? parent->GetBackColor() : 0x02C0C0C0;
}

void CGIconButton::DrawPicture(vt::DeviceContext* dc, int n, CGBitmap* picture) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  dc->FillSolidRect(r, GetBackColor());
  const vt::Bitmap* mask = ImageOf(m_maskBitmap);
  // In strip mode the picture argument is ignored and cells come from m_normalBitmap; n is clamped
  // to the last cell, so with 2 cells n = 2 draws cell 1.
  if (IsStrip()) {
    const vt::Bitmap* strip = ImageOf(m_normalBitmap);
    // A strip of no cells has no picture to show.
    if (!strip || Cells() < 1 || m_cellWidth <= 0 || m_cellHeight <= 0) return;
    DrawBitmapCellBlended(dc, r, strip, mask, n < Cells() - 1 ? n : Cells() - 1, m_cellWidth, m_cellHeight);
    return;
  }
  const vt::Bitmap* image = ImageOf(picture);
  if (!image) return;
  // Without a strip, a mask draws the whole image as one blended cell; otherwise the image is
  // centred.
  if (mask)
    DrawBitmapCellBlended(dc, r, image, mask, 0, image->Width(), image->Height());
  else
    DrawBitmapCentered(dc, r, image);
}

void CGIconButton::DrawNormal(vt::DeviceContext* dc) {
  ClipToVisibleRect(dc);
  // Chosen by the button's own style bits, not the effective style: cell 0 normally, cell 2 when
  // not active.
  if (OwnStyleActive())
    DrawPicture(dc, 0, m_normalBitmap);
  else
    DrawPicture(dc, 2, m_disabledBitmap);
  if (m_frameType == 0) return;
  vt::Rect r;
  GetAbsoluteRect(&r);
  DrawBevelLines(dc, 1, 0x02FFFFFF, 0x029C9C9C, r.left, r.top, r.right, r.bottom);
}

void CGIconButton::DrawPressed(vt::DeviceContext* dc) {
  ClipToVisibleRect(dc);
  DrawPicture(dc, 1, m_pressedBitmap);
  vt::Rect r;
  GetAbsoluteRect(&r);
  // Sunken ring: the normal ring's colours swapped.
  DrawBevelLines(dc, 1, 0x029C9C9C, 0x02FFFFFF, r.left, r.top, r.right, r.bottom);
}

void CGIconButton::OnMouseEnter(int32_t x, int32_t y) {
  CGButton::OnMouseEnter(x, y);
  // The hover look appears only for frameless buttons whose own style is active, and is drawn
  // through the back buffer.
  if (m_frameType == 0 && OwnStyleActive())
    ShowInBackBuffer([this](vt::DeviceContext* dc) { DrawPicture(dc, 1, m_pressedBitmap); });
}

void CGIconButton::OnMouseLeave(int32_t x, int32_t y) {
  CGButton::OnMouseLeave(x, y);
  // Leaving restores the normal picture, checked with IsActive rather than the own style bits.
  if (m_frameType == 0 && IsActive())
    ShowInBackBuffer([this](vt::DeviceContext* dc) { DrawPicture(dc, 0, m_normalBitmap); });
}
