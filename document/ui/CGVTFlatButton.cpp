// The list header button's two looks (see CGVTFlatButton.h).
#include "document/ui/CGVTFlatButton.h"

#include <string>

#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GText.h"
#include "gadget/sheet/CGList.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Font.h"
#include "platform/gui/StringTable.h"

GADGET_DEFINE_RECORD(CGVTFlatButton, CGFlatButton)

namespace {
constexpr vt::ColorRef kFace = 0x02ECEAE6;
constexpr vt::ColorRef kOutline = 0x009C9C9C;
constexpr vt::ColorRef kInk = 0x02000000;
constexpr int kHeight = 18, kFontHeight = 14;
}  // namespace

CGVTFlatButton::CGVTFlatButton(int width, int id, CGCore* parent, uint32_t captionId)
    : CGFlatButton(parent, 0, 0, width, kHeight, id, kFontHeight, vt::LoadString(captionId).c_str()) {}

const SGClassInfo* CGVTFlatButton::GetClassInfo() const { return GCLASS(CGVTFlatButton); }

// Fills the face and draws a one-pixel border in the bevel's shadow colour. When pressed, a grey
// outline is added one pixel inside the border.
void CGVTFlatButton::DrawFace(vt::DeviceContext* dc, int inset, bool pressed) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  const BevelColors bevel = GetBevelColors(kFace);
  dc->FillSolidRect(r, kFace);
  DrawSolidFrame(dc, r, 1, 0, bevel.shadow, bevel.shadow);
  if (pressed) {
    const vt::Rect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    DrawSolidFrame(dc, inner, 1, 0, kOutline, kOutline);
  }
  const vt::Font* font = m_font ? m_font->GetFont() : nullptr;
  // With no caption or no font, only the face is drawn.
  if (m_caption.empty() || !font) return;
  std::string caption = m_caption;
  // Shortens the caption with an ellipsis so that it fits the width left after the inset and two
  // more pixels.
  FitTextWithEllipsis(&caption, dc, r.Width() - inset - 2, font);
  // Left-aligned and centred in the height, as the rectangle moved by the inset shows it.
  const vt::Rect text{r.left + inset, r.top + inset, r.right, r.bottom + inset};
  // The caption is drawn in black when pressed or active, and embossed on the face otherwise.
  if (pressed || HasEffectiveStyle(GSTYLE_ACTIVE))
    DrawAlignedText(dc, text, kAlignLeft, kInk, font, caption);
  else
    DrawEmbossedText(dc, text, kAlignLeft, kFace, font, caption);
}

// The normal look uses inset 2 and the pressed look uses inset 3. The difference moves the caption
// one pixel right and one pixel down.
void CGVTFlatButton::DrawNormal(vt::DeviceContext* dc) { DrawFace(dc, 2, false); }

void CGVTFlatButton::DrawPressed(vt::DeviceContext* dc) { DrawFace(dc, 3, true); }
