// The repeaters between a graph document and the tool windows (see ToolWindowRepeater.h).
#include "document/ui/ToolWindowRepeater.h"

#include "document/CGVantrelDoc.h"
#include "document/GraphWindowHost.h"

namespace vt {

CGRoot* ToolWindowRoot(WindowHandle window) {
  // A null handle, or one that no longer names a window, gives null without sending the message;
  // otherwise the window's answer, 0 before it has a root, is read as the root pointer.
  if (!window || !IsWindow(window)) return nullptr;
  return reinterpret_cast<CGRoot*>(SendMessage(window, WM_VT_TOOLROOT, 0, 0));
}

// The root is looked up anew on every call through the host's current window for this repeater's
// id; no host, or any other id, gives null.
CGRoot* ToolWindowRepeater::CurrentTarget() const {
  GraphWindowHost* host = GetGraphWindowHost();
  if (!host) return nullptr;
  const int id = GetId();
  if (id == CURSOR_REPEATER_ID) return ToolWindowRoot(host->GetCursorControlWindow());
  if (id == STATISTICS_REPEATER_ID) return ToolWindowRoot(host->GetStatisticsWindow());
  return nullptr;
}

HostWindow* ToolWindowRepeater::GetHostWindow() const {
  CGRoot* target = CurrentTarget();
  return target ? target->GetHostWindow() : nullptr;
}

void ToolWindowRepeater::OnUpdate(int hint, void* data) {
  // A hint sent while the tool window has no root is dropped.
  if (CGRoot* target = CurrentTarget()) target->OnUpdate(hint, data);
}

void AddToolWindowRepeaters(CGVantrelDoc* doc) {
  if (!doc) return;
  // An id the document already holds is skipped, so repeated calls add no second repeater.
  for (int id : {CURSOR_REPEATER_ID, STATISTICS_REPEATER_ID})
    if (!doc->FindById(id)) new ToolWindowRepeater(doc, id);
}

}  // namespace vt
