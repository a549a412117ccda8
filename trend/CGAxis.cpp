// The axis base: fonts from the root master's pool and the visible rectangles of an axis.
#include "trend/CGAxis.h"

#include "platform/gui/DeviceContext.h"

#include "gadget/CGRootMaster.h"
#include "gadget/GPools.h"
#include "trend/NgDrawing.h"

// Starts nonzero, so a printout is in colour until the print set-up clears it.
int g_printInColour = 1;

CGAxis::CGAxis(CGCore* parent, int left, int top, int width, int height, int style, vt::ColorRef colour)
    : CGPrimitive(parent, left, top, 0, style, width, height), m_colour(colour) {
  // m_fontHeight already holds its default 14 here, as default member initialisers run before the
  // constructor body.
  m_font = GetSharedFont(m_fontHeight, 0, 0);
}

bool CGAxis::GetVisibleRect(vt::Rect* out) const {
  const CGPrimitive* parent = ParentPrimitive();
  if (!parent) return CGPrimitive::GetVisibleRect(out);
  parent->GetVisibleRect(out);
  // Inset by one pixel on each side: a parent rectangle {0,0,100,50} gives {1,1,99,49}. An empty
  // parent rectangle is left as it is, and the call returns false.
  if (!out->IsEmpty()) *out = vt::Rect{out->left + 1, out->top + 1, out->right - 1, out->bottom - 1};
  return !out->IsEmpty();
}

void CGAxis::Paint(vt::DeviceContext* dc) { vt::NgPaintInVisibleRect(this, dc); }

bool CGAxis::GetVisiblePrintRect(vt::Rect* out) const {
  const CGPrimitive* parent = ParentPrimitive();
  // Printing takes the parent's rectangle without the one-pixel inset.
  return parent ? parent->GetVisiblePrintRect(out) : CGPrimitive::GetVisiblePrintRect(out);
}

int CGAxis::SetFontSize(int height) {
  m_fontHeight = height;
  m_font = GetSharedFont(height, 0, 0);
  // Returns 1 even when the height is unchanged; the pooled font is fetched again each time.
  return 1;
}

void CGAxis::ScalePrintRects(int scale) {
  CGPrimitive::ScalePrintRects(scale);
  // The print font is two units smaller than the screen font before scaling: scale 3 with height
  // 14 asks the pool for 3 * 12 = 36.
  m_printFont = GetSharedFont(scale * (m_fontHeight - 2), 0, 0);
}

const vt::Font* CGAxis::LabelFont() const { return m_font ? m_font->GetFont() : nullptr; }
const vt::Font* CGAxis::PrintLabelFont() const { return m_printFont ? m_printFont->GetFont() : nullptr; }

// The base axis draws no grid and returns 0; DrawGrid below passes only level 0 on to
// DrawGridLevel.
int CGAxis::DrawGridLevel(vt::DeviceContext*, int, int, int, vt::ColorRef) { return 0; }
int CGAxis::DrawGrid(vt::DeviceContext* dc, int from, int to, vt::ColorRef colour) {
  return DrawGridLevel(dc, 0, from, to, colour);
}
int CGAxis::PrintGridLevel(vt::DeviceContext*, int, int, int, vt::ColorRef) { return 0; }
int CGAxis::PrintGrid(vt::DeviceContext*, int, int, vt::ColorRef) { return 0; }
