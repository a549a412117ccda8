// Skinned button looks: nine-slice faces, shadowed captions, icon strips.
#include "gadget/CGSkPushButton.h"

#include "gadget/CGRoot.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GSkin.h"
#include "gadget/GText.h"
#include "platform/gui/DeviceContext.h"

namespace {
const vt::Font* FontOf(const CGFont* f) { return f ? f->GetFont() : nullptr; }
const vt::Bitmap* ImageOf(const CGBitmap* b) { return b ? b->GetBitmap() : nullptr; }
}  // namespace

// ---- CGSkPushButton ----

const SGClassInfo* CGSkPushButton::GetClassInfo() const { return GCLASS(CGSkPushButton); }

// Each paint picks exactly one look, and the pressed look takes precedence.
void CGSkPushButton::Draw(vt::DeviceContext* dc) {
  CGPrimitive* parent = ParentPrimitive();
  // The hover look needs three things: the button is active, the parent reports it as hovered, and
  // the parent has not captured it. While the button is captured and not pressed under the cursor,
  // it shows its normal look.
  if (IsPressedUnderCursor())
    DrawPressed(dc);
  else if (IsActive() && parent && parent->GetHover() == this && parent->GetCaptured() != this)
    DrawAltNormal(dc);
  else
    DrawNormal(dc);
}

// Each look clears to the background colour and then draws the nine-slice face cell chosen by the
// caller. The caption is drawn twice: first a shadow shifted by skin ints 40 and 44 in skin colour
// 64, then the caption itself, so the main text lies over its shadow.
void CGSkPushButton::DrawLook(vt::DeviceContext* dc, int cell, int dx, int dy, vt::ColorRef colour) {
  const vt::SGSkinBlock& skin = SkinBlock(SkinReceiver::PushButton);
  vt::Rect r;
  GetAbsoluteRect(&r);
  dc->FillSolidRect(r, GetBackColor());
  if (const vt::Bitmap* face = skin.Image(0))
    DrawNineSliceCell(dc, face, skin.Image(1), cell, skin.Int(8), skin.Int(12), skin.Int(16), skin.Int(20),
                      skin.Int(24), skin.Int(28), r);
  // With no caption or no usable font, only the face is drawn.
  if (m_caption.empty() || !FontOf(m_font)) return;
  const vt::Rect at = vt::OffsetRect(r, dx, dy);
  DrawAlignedText(dc, vt::OffsetRect(at, skin.Int(40), skin.Int(44)), kAlignCenter, skin.Colour(64),
                  FontOf(m_font), m_caption);
  DrawAlignedText(dc, at, kAlignCenter, colour, FontOf(m_font), m_caption);
}

void CGSkPushButton::DrawNormal(vt::DeviceContext* dc) {
  const vt::SGSkinBlock& skin = SkinBlock(SkinReceiver::PushButton);
  const bool active = IsActive();
  // An active button uses cell 0 with caption colour 48, and a disabled one uses cell 1 with
  // caption colour 52.
  DrawLook(dc, active ? 0 : 1, 0, 0, skin.Colour(active ? 48 : 52));
}

void CGSkPushButton::DrawPressed(vt::DeviceContext* dc) {
  const vt::SGSkinBlock& skin = SkinBlock(SkinReceiver::PushButton);
  // The pressed face is cell 2, and its caption moves by skin ints 32 and 36 so the text follows
  // the pressed face.
  DrawLook(dc, 2, skin.Int(32), skin.Int(36), skin.Colour(56));
}

void CGSkPushButton::DrawAltNormal(vt::DeviceContext* dc) {
  DrawLook(dc, 3, 0, 0, SkinBlock(SkinReceiver::PushButton).Colour(60));
}

void CGSkPushButton::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  // An inactive button ignores the release and keeps its current look.
  if (!IsActive()) return;
  // A release over the button shows the hover look and then fires OnClick. A release elsewhere
  // restores the normal look without a click.
  if (HitTest(x, y, GSTYLE_VISIBLE)) {
    ShowInBackBuffer(&CGButton::DrawAltNormal);
    OnClick();
  } else {
    ShowInBackBuffer(&CGButton::DrawNormal);
  }
}

void CGSkPushButton::OnMouseEnter(int32_t x, int32_t y) {
  // The base's handling runs first, and only then is the hover look put on screen through the back
  // buffer.
  CGPushButton::OnMouseEnter(x, y);
  if (IsActive()) ShowInBackBuffer(&CGButton::DrawAltNormal);
}

void CGSkPushButton::OnMouseLeave(int32_t x, int32_t y) {
  CGPushButton::OnMouseLeave(x, y);
  if (IsActive()) ShowInBackBuffer(&CGButton::DrawNormal);
}

// ---- icon buttons ----

void DrawSkinnedIconLook(CGPrimitive* button, vt::DeviceContext* dc, const vt::SGIconCaption& icon, int cell,
                         SkinReceiver receiver, int frameType) {
  const vt::SGSkinBlock& skin = SkinBlock(receiver);
  vt::Rect r;
  button->GetAbsoluteRect(&r);
  const vt::ColorRef back = button->GetBackColor();
  dc->FillSolidRect(r, back);
  // Bevel lines are drawn only for a positive frameType. Their shadow and highlight colours come
  // from the background colour.
  if (frameType > 0) {
    const BevelColors b = GetBevelColors(back);
    DrawBevelLines(dc, frameType, b.shadow, b.highlight, r.left, r.top, r.right, r.bottom);
  }
  // The icon sits in a square at the left edge whose side equals the button height.
  const vt::Rect square{r.left, r.top, r.left + r.Height(), r.bottom};
  // The button's own image strip, with its own cell size, takes precedence over the skin's strip.
  // If neither exists, no icon is drawn.
  if (const vt::Bitmap* own = ImageOf(icon.image))
    DrawBitmapCellBlended(dc, square, own, ImageOf(icon.mask), cell, icon.cellWidth, icon.cellHeight);
  else if (const vt::Bitmap* strip = skin.Image(0))
    DrawBitmapCellBlended(dc, square, strip, skin.Image(1), cell, skin.Int(8), skin.Int(12));
  if (icon.caption.empty() || !FontOf(icon.font)) return;
  // The caption starts 2 pixels right of the icon square. Cells 0 and 1 use skin colour 16, and
  // cells 2 and 3 use skin colour 20.
  DrawAlignedText(dc, vt::Rect{square.right + 2, r.top, r.right, r.bottom}, kAlignLeft,
                  skin.Colour(cell < 2 ? 16 : 20), FontOf(icon.font), icon.caption);
}

const SGClassInfo* CGSkTogIconButton::GetClassInfo() const { return GCLASS(CGSkTogIconButton); }

void CGSkTogIconButton::DrawSkinLook(vt::DeviceContext* dc, int cell) {
  DrawSkinnedIconLook(this, dc, m_icon, cell, SkinReceiver::TogIconButton, 0);
}

const SGClassInfo* CGSkRadioIconButton::GetClassInfo() const { return GCLASS(CGSkRadioIconButton); }

void CGSkRadioIconButton::DrawSkinLook(vt::DeviceContext* dc, int cell) {
  // The radio button draws its bevel frame only in cell 1, the pressed look.
  DrawSkinnedIconLook(this, dc, m_icon, cell, SkinReceiver::RadioIconButton, cell == 1 ? m_frameType : 0);
}
