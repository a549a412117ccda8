// The texts a gadget draws, as a screen reader reads them: where a gadget paints words and
// numbers that are no gadgets of their own (an axis's scale values and title), its describer reads
// them from what its drawing writes, so that the reader tells exactly what the screen shows and
// nothing the drawing leaves out (a label with no room, a title cut by the view).
#pragma once
#include <string>
#include <vector>

#include "platform/gui/Geometry.h"

class CGPrimitive;

namespace vt {

struct DrawnText {
  Rect box;             // the part of the text's cell that shows, in root coordinates
  std::string text;     // without the blanks that pad it, which show nothing
  bool turned = false;  // drawn along a vertical line (an axis title)
};

// The texts gadget draws now, in the order drawn, each where it shows: the gadget's own drawing
// (not its children's) into a context that keeps only texts, clipped as its paint is clipped, to
// its visible rectangle. Texts that show nowhere are left out; none while the gadget is hidden.
std::vector<DrawnText> DrawnTextsOf(CGPrimitive* gadget);

}  // namespace vt
