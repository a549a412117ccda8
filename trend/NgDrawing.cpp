// The shared drawing helpers of the trend gadgets.
#include "trend/NgDrawing.h"

#include <optional>

#include "gadget/CGPrimitive.h"
#include "platform/gui/DeviceContext.h"

namespace vt {

vt::Size NgTextExtent(vt::DeviceContext* dc, const vt::Font* font, const std::string& text) {
  // No font: the text is measured in the context's current font, and nothing is selected or put
  // back.
  if (!font) return dc->GetTextExtent(text);
  const vt::Font* old = dc->SelectFont(font);
  const vt::Size size = dc->GetTextExtent(text);
  dc->SelectFont(old);
  return size;
}

void NgFillHalftone(vt::DeviceContext* dc, const vt::Rect& r, vt::ColorRef foreground,
                    vt::ColorRef background) {
  // The halftone brush takes its set pixels from the text colour and the rest from the background
  // colour, so both are set for the fill and the caller's colours restored after it.
  const vt::ColorRef oldText = dc->SetTextColor(foreground);
  const vt::ColorRef oldBack = dc->SetBkColor(background);
  dc->FillRect(r, vt::HalftoneBrush());
  dc->SetTextColor(oldText);
  dc->SetBkColor(oldBack);
}

bool NgBesidePaintArea(const vt::Rect& visible, const vt::DeviceContext& dc) {
  const std::optional<vt::Rect> area = dc.PaintArea();
  // Without a known paint area nothing is skipped.
  return area && vt::IntersectRects(visible, *area).IsEmpty();
}

void NgPaintInVisibleRect(CGPrimitive* gadget, vt::DeviceContext* dc) {
  vt::Rect visible;
  if (!gadget->HasEffectiveStyle(GSTYLE_VISIBLE) || !gadget->GetVisibleRect(&visible)) return;
  if (NgBesidePaintArea(visible, *dc)) return;
  dc->SelectClipRect(&visible);
  gadget->Draw(dc);
  // Children paint over the gadget, last child first; cores that are not primitives are passed
  // over.
  for (CGCore* c = gadget->GetLastChild(); c; c = gadget->PrevChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->Paint(dc);
}

}  // namespace vt
