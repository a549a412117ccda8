// The group gadget (see CGGroup.h).
#include "gadget/CGGroup.h"

#include "gadget/GDraw.h"
#include "platform/gui/DeviceContext.h"

CGGroup::CGGroup(CGCore* parent, int left, int top, int id, int style, int width, int height, int frameStyle,
                 int opaque, vt::ColorRef backColor)
    : CGPrimitive(parent, left, top, id, style, width, height),
      m_frameStyle(frameStyle),
      m_opaque(opaque),
      m_backColor(backColor) {}

const SGClassInfo* CGGroup::GetClassInfo() const { return GCLASS(CGGroup); }

void CGGroup::Draw(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  const BevelColors bevel = GetBevelColors(m_backColor);
  if (!(m_frameStyle & kGroupDoubleFrame)) {
    // Single frame: the low 16 bits are the width, so 0x0003 draws a 3-pixel bevel.
    const int w = m_frameStyle & 0xFFFF;
    // Only exactly 1 fills, while GetBackColor counts any nonzero as opaque.
    if (m_opaque == 1) dc->FillSolidRect(r, GetBackColor());
    DrawBevelLines(dc, w, bevel.shadow, bevel.highlight, r.left, r.top, r.right, r.bottom);
    return;
  }
  // Double frame: bits 1-15 give each ring's width, so 0x10004 gives 0x8002 & 0x7FFF = 2, two
  // 2-pixel rings, the inner one inset by 2 with its colours swapped.
  const int h = (m_frameStyle >> 1) & 0x7FFF;
  if (m_opaque == 1) dc->FillSolidRect(r, GetBackColor());
  DrawBevelLines(dc, h, bevel.shadow, bevel.highlight, r.left, r.top, r.right, r.bottom);
  DrawBevelLines(dc, h, bevel.highlight, bevel.shadow, r.left + h, r.top + h, r.right - h, r.bottom - h);
}

vt::ColorRef CGGroup::GetBackColor() const {
  if (m_opaque && m_backColor != vt::kNoColor) return m_backColor;
  // A transparent or colourless group asks its parent primitive, so the colour climbs until an
  // opaque ancestor answers.
  if (CGPrimitive* p = ParentPrimitive()) return p->GetBackColor();
  return m_backColor;
}

// Reports 1 even when the value is unchanged.
int CGGroup::SetOpaque(int opaque) {
  m_opaque = opaque;
  return 1;
}

// Keeps no range of its own; only direct primitive children receive it.
void CGGroup::SetRange(int low, int high) {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->SetRange(low, high);
}

void CGGroup::SetRange(double low, double high) {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->SetRange(low, high);
}

void CGGroup::SetDataSource(void* source) {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->SetDataSource(source);
}

int CGGroup::SetFontSize(int size) {
  int changed = 0;
  // Every child is asked with no early stop, and 1 comes back if any one reported a change.
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c))
    if (IsPrimitive(c) && static_cast<CGPrimitive*>(c)->SetFontSize(size) == 1) changed = 1;
  return changed;
}
