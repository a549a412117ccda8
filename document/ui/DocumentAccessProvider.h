// What a screen reader reads of the program's own roots, beyond what the gadget framework's
// provider (GAccessible.h) makes of their gadgets: installed over that provider, it describes
// through it and then lets the root add what only the root knows: the names of a dialog's
// controls that no label beside them gives (CGVTDialogRoot::FinishAccessTree), and the stop the
// graph window's keyboard stands on (GraphKeyboard), which is a part of a gadget (a page tab, a
// legend item, a table's current cell) rather than a gadget.
#pragma once
#include "platform/gui/AccessibleProvider.h"

namespace vt {

class DocumentAccessProvider : public AccessibleProvider {
 public:
  explicit DocumentAccessProvider(AccessibleProvider* framework) : framework_(framework) {}
  bool Describe(HostClient* client, AccessNode* root) override;
  bool Act(HostClient* client, const AccessKey& key, AccessAction action) override;

 private:
  AccessibleProvider* framework_;
};

// Installs the provider over the current one (the framework's); again after the framework's
// provider was installed anew. Nothing while no provider is installed.
void InstallDocumentAccessible();

}  // namespace vt
