// The accessible time box (see TimeBoxAccessible.h). As a digital value the box would read its
// number, which it never shows; it shows its time text, which is what is read.
#include "document/ui/TimeBoxAccessible.h"

#include <algorithm>
#include <string>

#include "document/ui/CGVTTimeLabelVolume.h"
#include "gadget/GAccessible.h"

namespace {

int DescribeTimeBox(CGPrimitive* gadget, vt::AccessNode* node) {
  std::string text = static_cast<CGVTTimeLabelVolume*>(gadget)->m_text;
  if (text.empty()) return GACCESS_SKIP;
  std::replace(text.begin(), text.end(), '\n', ' ');  // the date over the time
  node->role = vt::AccessRole::Label;
  node->name = text;
  return GACCESS_NODE;
}

}  // namespace

void InstallTimeBoxAccessible() { RegisterAccessDescriber(GCLASS(CGVTTimeLabelVolume), DescribeTimeBox); }
