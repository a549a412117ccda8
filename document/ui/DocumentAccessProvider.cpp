// The program's own additions to the drawn windows' accessible trees (see DocumentAccessProvider.h).
#include "document/ui/DocumentAccessProvider.h"

#include <memory>

#include "document/ui/CGVTDialogRoot.h"
#include "document/ui/GraphKeyboard.h"
#include "gadget/CGRoot.h"
#include "gadget/CGRootHolder.h"

namespace vt {

namespace {

// The client is a gadget root itself or holds one; any other client gives null, and Describe then
// adds nothing to the framework's tree.
CGRoot* RootOf(HostClient* client) {
  if (auto* root = dynamic_cast<CGRoot*>(client)) return root;
  if (auto* holder = dynamic_cast<CGRootHolder*>(client)) return holder->HeldRoot();
  return nullptr;
}

}  // namespace

bool DocumentAccessProvider::Describe(HostClient* client, AccessNode* root) {
  // The framework builds the tree first; without it, or when it fails, false, and the root adds
  // nothing to a tree that was never made.
  if (!framework_ || !framework_->Describe(client, root)) return false;
  CGRoot* gadgetRoot = RootOf(client);
  if (auto* dialog = dynamic_cast<CGVTDialogRoot*>(gadgetRoot)) dialog->FinishAccessTree(root);
  // Only a root whose key focus is a GraphKeyboard marks a stop.
  if (auto* keys = gadgetRoot ? dynamic_cast<GraphKeyboard*>(gadgetRoot->GetKeyFocus()) : nullptr)
    keys->MarkFocus(root);
  return true;
}

bool DocumentAccessProvider::Act(HostClient* client, const AccessKey& key, AccessAction action) {
  return framework_ && framework_->Act(client, key, action);
}

void InstallDocumentAccessible() {
  // Held for the program's life, so the pointer handed to SetAccessibleProvider stays valid.
  static std::unique_ptr<DocumentAccessProvider> installed;
  AccessibleProvider* current = GetAccessibleProvider();
  // A current provider that is already this wrapper is not wrapped again, so repeated calls never
  // stack wrappers.
  if (!current || current == installed.get()) return;
  installed = std::make_unique<DocumentAccessProvider>(current);
  SetAccessibleProvider(installed.get());
}

}  // namespace vt
