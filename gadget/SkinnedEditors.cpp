// The skinned in-place editors (see SkinnedEditors.h).
#include "gadget/SkinnedEditors.h"

#include "gadget/CGPrimitive.h"
#include "gadget/CGRoot.h"
#include "gadget/CGRootMaster.h"
#include "gadget/ClassRecords.h"
#include "gadget/GDraw.h"
#include "gadget/GText.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/InPlaceCombo.h"
#include "platform/gui/InPlaceEdit.h"

namespace {

// The skins live in file-level globals, so every skinned editor of a kind shares the one set given
// last to its SetSk... call.
vt::SGSkEditSkin g_textEditSkin{};
vt::SGSkEditSkin g_passwdEditSkin{};
vt::SGSkComboSkin g_comboSkin{};
// These pointers are filled in only by SetSkComboSkin, from the root master. They stay null until
// then, or when there is no root master, and PaintField then draws the button with null images.
CGBitmap* g_comboBitmaps[4] = {};  // button image and mask, glyph image and mask

// The first four colours of the skin make up the frame that is handed to the control.
std::array<vt::ColorRef, 4> FrameOf(const vt::SGSkEditSkin& skin) {
  return {skin.colours[0], skin.colours[1], skin.colours[2], skin.colours[3]};
}

// Moves over an editor go to its gadget's root when that root is a skinned one.
void PassMoveToRoot(CGPrimitive* gadget, uint32_t flags, vt::Point hostClient) {
  // A null gadget, or a root that is not a CGSkRoot, drops the move. The point is passed on in
  // host client coordinates, unchanged.
  CGRoot* root = gadget ? gadget->GetRootGadget() : nullptr;
  if (root && IsKindOfClass(root, GCLASS(CGSkRoot))) root->OnMouseMove(flags, hostClient.x, hostClient.y);
}

const vt::Bitmap* ImageOf(const CGBitmap* b) { return b ? b->GetBitmap() : nullptr; }

}  // namespace

void SetSkTextEditSkin(const vt::SGSkEditSkin& skin) { g_textEditSkin = skin; }
void SetSkPasswdEditSkin(const vt::SGSkEditSkin& skin) { g_passwdEditSkin = skin; }

void SetSkComboSkin(const vt::SGSkComboSkin& skin) {
  g_comboSkin = skin;
  // The order of the ids matches the slots of g_comboBitmaps that PaintField reads: 0 and 1 for
  // the button, 2 and 3 for the glyph.
  const uint32_t ids[4] = {skin.buttonImage, skin.buttonMask, skin.glyphImage, skin.glyphMask};
  for (int i = 0; i < 4; ++i)
    g_comboBitmaps[i] = g_rootMaster ? g_rootMaster->GetBitmap(int(ids[i])) : nullptr;
}

CSkTextEdit::CSkTextEdit(std::unique_ptr<vt::InPlaceEdit> control) : CTextEdit(std::move(control)) {
  if (!m_control) return;
  // The lambda captures nothing and reads the global each time the control asks for it. A later
  // SetSkTextEditSkin therefore takes effect at the control's next request.
  m_control->onSkinFrame = [] { return std::optional(FrameOf(g_textEditSkin)); };
  // m_gadget is read at the time of each move, so once ClearGadget has run, moves go nowhere.
  m_control->onMouseMove = [this](uint32_t flags, vt::Point p) { PassMoveToRoot(m_gadget, flags, p); };
}

CSkPasswdEdit::CSkPasswdEdit(std::unique_ptr<vt::InPlaceEdit> control) : CPasswdEdit(std::move(control)) {
  if (!m_control) return;
  m_control->onSkinFrame = [] { return std::optional(FrameOf(g_passwdEditSkin)); };
  m_control->onMouseMove = [this](uint32_t flags, vt::Point p) { PassMoveToRoot(m_gadget, flags, p); };
}

CSkCombo::CSkCombo(std::unique_ptr<vt::InPlaceCombo> control) : CCombo(std::move(control)) {
  // A null control leaves the combo without its paint and move hooks.
  if (!Control()) return;
  Control()->onPaintField = [this](vt::DeviceContext& dc, const vt::Rect& bounds) { PaintField(dc, bounds); };
  Control()->onMouseMove = [this](uint32_t flags, vt::Point p) { PassMoveToRoot(GetGadget(), flags, p); };
}

void CSkCombo::PaintField(vt::DeviceContext& dc, const vt::Rect& bounds) {
  const vt::SGSkComboSkin& s = g_comboSkin;
  const int l = bounds.left, t = bounds.top, w = bounds.Width(), h = bounds.Height();
  // The clip is cleared first so the whole field is painted. A narrower clip is set again before
  // the text is drawn.
  dc.SelectClipRect(nullptr);
  dc.FillSolidRect(bounds, s.background);
  // The button is a 16-pixel strip that ends 2 pixels from the right edge and is inset 3 pixels at
  // the top and bottom. For bounds 0,0 to 100,20 it spans 82 to 98 across and 3 to 17 down.
  const vt::Rect button{l + w - 18, t + 3, l + w - 2, t + h - 3};
  DrawNineSliceCell(&dc, ImageOf(g_comboBitmaps[0]), ImageOf(g_comboBitmaps[1]), 0, int(s.buttonCellWidth),
                    int(s.buttonCellHeight), int(s.marginLeft), int(s.marginTop), int(s.marginRight),
                    int(s.marginBottom), button);
  // The glyph is blended over the same button rect, in state 0.
  DrawBitmapCellBlended(&dc, button, ImageOf(g_comboBitmaps[2]), ImageOf(g_comboBitmaps[3]), 0,
                        int(s.glyphCellWidth), int(s.glyphCellHeight));
  // Two one-pixel frames are drawn, the outer one inset 1 pixel and the inner one inset 2 pixels,
  // each with its own skin colour.
  DrawSolidFrame(&dc, vt::Rect{l + 1, t + 1, l + w, t + h - 1}, 1, 0, s.outerFrame, 0);
  DrawSolidFrame(&dc, vt::Rect{l + 2, t + 2, l + w - 1, t + h - 2}, 1, 0, s.innerFrame, 0);
  // The text clip ends 20 pixels before the right edge, clear of the button. With a width of 100
  // it spans 3 to 80.
  const vt::Rect clip{l + 3, t + 3, l + w - 20, t + h - 3};
  dc.SelectClipRect(&clip);
  DrawAlignedText(&dc, vt::InflateRect(clip, -2, -2), kAlignLeft, s.text, GetFont(), Control()->Text());
}
