// The accessible time box (see TimeBoxAccessible.h). As a digital value the box would read its
// number, which it never shows; it shows its time text, which is what is read.
#include "document/ui/TimeBoxAccessible.h"

#include <algorithm>
#include <string>

#include "document/ui/CGVTTimeLabelVolume.h"
#include "gadget/GAccessible.h"
#include "platform/gui/StringTable.h"

namespace {

constexpr uint32_t kIdsEarlier = 5044, kIdsLater = 5045;

// A step button, named by the way it moves the time, after the time it moves ("Cursor A,
// Earlier"): the boxes side by side each have a pair. Its help is the time shown: the time it steps,
// and after a press the time reached.
void AddStepButton(CGPrimitive* button, const std::string& caption, uint32_t nameId, const std::string& shown,
                   vt::AccessNode* box) {
  if (!button || !button->HasEffectiveStyle(GSTYLE_VISIBLE)) return;
  vt::AccessNode node;
  FillAccessBasics(button, &node);
  node.role = vt::AccessRole::PushButton;
  node.name = caption.empty() ? vt::LoadString(nameId) : caption + ", " + vt::LoadString(nameId);
  node.description = shown;
  node.state |= vt::kAccessFocusable;
  node.pressable = true;
  box->children.push_back(std::move(node));
}

int DescribeTimeBox(CGPrimitive* gadget, vt::AccessNode* node) {
  auto* box = static_cast<CGVTTimeLabelVolume*>(gadget);
  std::string text = box->m_text;
  // A box with no time to show still has its step buttons where they work (they set a time):
  // it is then read by what it is the time of.
  const bool working = box->TimeUpButton() && box->TimeUpButton()->HasEffectiveStyle(GSTYLE_ACTIVE);
  if (text.empty() && !working) return GACCESS_SKIP;
  std::replace(text.begin(), text.end(), '\n', ' ');  // the date over the time
  node->role = vt::AccessRole::Label;
  node->name = text.empty() ? box->m_caption : text;
  AddStepButton(box->TimeDownButton(), box->m_caption, kIdsEarlier, text, node);
  AddStepButton(box->TimeUpButton(), box->m_caption, kIdsLater, text, node);
  return GACCESS_NODE;
}

}  // namespace

void InstallTimeBoxAccessible() { RegisterAccessDescriber(GCLASS(CGVTTimeLabelVolume), DescribeTimeBox); }
