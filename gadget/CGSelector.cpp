// The selector group (see CGSelector.h).
#include "gadget/CGSelector.h"

CGSelector::CGSelector(CGCore* parent, int left, int top, int id, int style, int width, int height,
                       int keepSize)
    : CGGroup(parent, left, top, id, style, width, height), m_keepSize(keepSize) {}

const SGClassInfo* CGSelector::GetClassInfo() const { return GCLASS(CGSelector); }

void CGSelector::Select(int index) {
  // m_selected keeps the index as given, even a negative one or one past the last child.
  m_selected = index;
  SetChildrenStyle(0);
  if (index >= CountChildren()) return;
  CGCore* c = GetChildAt(index < 0 ? 0 : index);
  // A child that is not a primitive stays hidden and the size is left unchanged.
  if (!IsPrimitive(c)) return;
  auto* child = static_cast<CGPrimitive*>(c);
  child->SetStyle(GSTYLE_ACTIVE);
  child->LayoutTree();
  // With m_keepSize zero the group takes the size of the child after its layout, so the layout has
  // to come first.
  if (!m_keepSize) SetSize(child->Rect().Width(), child->Rect().Height());
}
