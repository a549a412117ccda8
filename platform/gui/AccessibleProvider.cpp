// The process's accessible provider and the key search of the accessible tree.
#include "platform/gui/AccessibleProvider.h"

#include "platform/gui/StringTable.h"

namespace vt {

namespace {
// Only stored and returned here; nothing in this file deletes the provider.
AccessibleProvider* g_provider = nullptr;
constexpr uint32_t kIdsChecked = 3261, kIdsNotChecked = 3262;
}  // namespace

void SetAccessibleProvider(AccessibleProvider* provider) { g_provider = provider; }
AccessibleProvider* GetAccessibleProvider() { return g_provider; }

// Depth-first, root before its children and children in order, so when keys repeat the first node
// met that way is returned.
const AccessNode* FindAccessNode(const AccessNode& root, const AccessKey& key) {
  if (root.key == key) return &root;
  for (const AccessNode& child : root.children)
    if (const AccessNode* found = FindAccessNode(child, key)) return found;
  return nullptr;
}

std::string CheckedStateWords(uint32_t state) {
  // Only the checked bit decides: kAccessCheckable | kAccessChecked reads the checked text,
  // kAccessCheckable alone the other.
  return LoadString(state & kAccessChecked ? kIdsChecked : kIdsNotChecked);
}

}  // namespace vt
