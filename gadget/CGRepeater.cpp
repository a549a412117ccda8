// The repeater root (see CGRepeater.h).
#include "gadget/CGRepeater.h"

const SGClassInfo* CGRepeater::GetClassInfo() const { return GCLASS(CGRepeater); }

vt::HostWindow* CGRepeater::GetHostWindow() const { return m_target ? m_target->GetHostWindow() : nullptr; }

// Passes each broadcast update to the target root unchanged; without a target the update goes
// nowhere.
void CGRepeater::OnUpdate(int hint, void* data) {
  if (m_target) m_target->OnUpdate(hint, data);
}
