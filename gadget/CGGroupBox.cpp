// Group box drawing and layout, and the radio group box's selection.
#include "gadget/CGGroupBox.h"

#include <algorithm>

#include "gadget/CGButton.h"
#include "gadget/CGRootMaster.h"
#include "gadget/CGRowColumn.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GSkin.h"
#include "gadget/GText.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Font.h"

namespace {

const vt::Font* FontOf(const CGFont* f) { return f ? f->GetFont() : nullptr; }

// Measures with the font selected and then puts the previous font back, so the context is left as
// found; no font or empty text measures 0.
int TextWidth(vt::DeviceContext* dc, const CGFont* font, const std::string& text) {
  if (!FontOf(font) || text.empty()) return 0;
  const vt::Font* previous = dc->SelectFont(FontOf(font));
  const int w = dc->GetTextExtent(text).cx;
  dc->SelectFont(previous);
  return w;
}

}  // namespace

// The font comes from the root master's pool at height 12 and is null without a root master, which
// makes TitleHeight 0.
CGGroupBox::CGGroupBox(CGCore* parent, const char* title)
    : CGGroup(parent, 0, 5, 0, GSTYLE_ACTIVE, 380, 20, 0, 1, 0x02ECEAE6),
      m_font(g_rootMaster ? g_rootMaster->GetFont(12, 0, 0) : nullptr),
      m_title(title ? title : "") {}

const SGClassInfo* CGGroupBox::GetClassInfo() const { return GCLASS(CGGroupBox); }

int CGGroupBox::TitleHeight() const { return FontOf(m_font) ? FontOf(m_font)->Metrics().height : 0; }

// Only the first child is placed: 3 pixels inside the frame and below the title. With the default
// 380 by 20 box and a 14-pixel title it gets 374 by 0.
void CGGroupBox::Layout() {
  CGCore* first = GetFirstChild();
  if (!IsPrimitive(first)) return;
  const int t = TitleHeight();
  static_cast<CGPrimitive*>(first)->SetBounds(3, t + 3, m_rect.Width() - 6, m_rect.Height() - t - 6);
}

void CGGroupBox::Draw(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  const vt::ColorRef c = GetBackColor();
  const BevelColors bevel = GetBevelColors(c);
  dc->FillSolidRect(r, c);
  const int t = TitleHeight();
  // The frame starts half a title height down, so the title's middle lies on the frame's top line;
  // two one-pixel rings with swapped colours follow.
  const vt::Rect f{r.left, r.top + t / 2, r.right, r.bottom};
  DrawBevelLines(dc, 1, bevel.shadow, bevel.highlight, f.left, f.top, f.right, f.bottom);
  DrawBevelLines(dc, 1, bevel.highlight, bevel.shadow, f.left + 1, f.top + 1, f.right - 1, f.bottom - 1);
  if (!m_title.empty()) DrawTitle(dc, r.left + t / 2, r.top, r.right, r.top + t, m_font, m_title);
}

void CGGroupBox::DrawTitle(vt::DeviceContext* dc, int left, int top, int right, int bottom, CGFont* font,
                           const std::string& title) {
  (void)right;
  // The title patch is the text width plus 6, filled with the background so it cuts the frame
  // line; right is not used.
  const vt::Rect box{left, top, left + TextWidth(dc, font, title) + 6, bottom};
  dc->FillSolidRect(box, GetBackColor());
  // Active titles use m_textColour; others are embossed on the background colour.
  if (HasEffectiveStyle(GSTYLE_ACTIVE))
    DrawAlignedText(dc, box, kAlignCenter, m_textColour, FontOf(font), title);
  else
    DrawEmbossedText(dc, box, kAlignCenter, GetBackColor(), FontOf(font), title);
}

// ---- CGSkRadioGroupBox ----

const SGClassInfo* CGSkRadioGroupBox::GetClassInfo() const { return GCLASS(CGSkRadioGroupBox); }

void CGSkRadioGroupBox::SetValue(int v) {
  m_selected = v;
  // The content is switched to GSTYLE_ACTIVE when selected and to GSTYLE_VISIBLE otherwise.
  if (CGCore* content = GetFirstChild(); IsPrimitive(content))
    static_cast<CGPrimitive*>(content)->SetStyle(v ? GSTYLE_ACTIVE : GSTYLE_VISIBLE);
}

void CGSkRadioGroupBox::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  // A press on an unselected box selects it first; a press on the selected one only runs the base
  // handling.
  if (!m_selected) OnClick();
  CGPrimitive::OnLButtonDown(flags, x, y);
}

void CGSkRadioGroupBox::OnClick() {
  CGCore* parent = GetParent();
  // Does nothing unless the parent is a radio box. The radio box then takes this box's position
  // among its children as its value, redraws, flushes and fires GEVENT_CHANGED.
  if (!IsKindOfClass(parent, GCLASS(CGRadioBox))) return;
  auto* box = static_cast<CGPrimitive*>(parent);
  box->SetValue(ChildPosition(this));
  box->Redraw();
  box->Flush();
  box->FireEvent(GEVENT_CHANGED);
}

CGSkRadioGroupBox::TitleParts CGSkRadioGroupBox::Title(vt::DeviceContext* dc) const {
  const vt::SGSkinBlock& skin = SkinBlock(SkinReceiver::RadioGroupBox);
  vt::Rect r;
  GetAbsoluteRect(&r);
  const int t = TitleHeight();
  const int frameTop = r.top + t / 2;
  const int mw = skin.Int(40), mh = skin.Int(44);
  TitleParts parts;
  parts.mark.left = r.left + t / 2 + 3;
  parts.mark.right = parts.mark.left + mw;
  // The mark is centred on the frame's top line but never rises above the box: with t = 14 and a
  // 13-high mark, frameTop is top + 7 and the mark spans top + 1 to top + 14.
  parts.mark.top = std::max(frameTop - mh / 2, r.top);
  parts.mark.bottom = parts.mark.top + mh;
  const int titleLeft = parts.mark.right + 3;
  parts.text = vt::Rect{titleLeft, r.top, titleLeft + TextWidth(dc, m_font, m_title), r.top + t};
  return parts;
}

vt::Rect CGSkRadioGroupBox::TitleTextRect(vt::DeviceContext* dc) const { return Title(dc).text; }

void CGSkRadioGroupBox::Draw(vt::DeviceContext* dc) {
  const vt::SGSkinBlock& skin = SkinBlock(SkinReceiver::RadioGroupBox);
  vt::Rect r;
  GetAbsoluteRect(&r);
  const vt::ColorRef c = GetBackColor();
  dc->FillSolidRect(r, c);
  const int t = TitleHeight();
  const bool active = HasEffectiveStyle(GSTYLE_ACTIVE);
  const vt::Rect f{r.left, r.top + t / 2, r.right, r.bottom};
  // Frame cell 0 is used when active and cell 1 otherwise; without the first frame image no frame
  // is drawn.
  if (const vt::Bitmap* frame = skin.Image(0))
    DrawNineSliceBorder(dc, frame, skin.Image(1), active ? 0 : 1, skin.Int(8), skin.Int(12), skin.Int(16),
                        skin.Int(20), skin.Int(24), skin.Int(28), f);
  const vt::ColorRef titleColour = skin.Colour(active ? 48 : 52);
  const TitleParts title = Title(dc);
  const vt::Rect& mark = title.mark;
  // The frame is cut behind the mark and the title, down to the title's foot, so that a focus
  // ring laid round the title crosses no line of the frame.
  dc->FillSolidRect(
      vt::Rect{mark.left - 3, mark.top, title.text.right + 3, std::max(mark.bottom, title.text.bottom + 3)},
      c);
  const bool enabled = HasEffectiveStyle(GSTYLE_ENABLED);
  // Cell index: selected adds 1 and disabled adds 2, so the strip holds four cells: 0 unselected,
  // 1 selected, and 2 and 3 their disabled forms.
  if (const vt::Bitmap* strip = skin.Image(2))
    DrawBitmapCellBlended(dc, mark, strip, skin.Image(3), (m_selected ? 1 : 0) + (enabled ? 0 : 2),
                          skin.Int(40), skin.Int(44));
  // Text is drawn only when there is a title and a font, at the rect that Title computed.
  if (m_title.empty() || !FontOf(m_font)) return;
  DrawTextAt(FontOf(m_font), dc, title.text.left, title.text.top, 0, titleColour, m_title);
}
