// Opening and closing the condition store (see SearchConditionStoreHolder.h).
#include "app/SearchConditionStoreHolder.h"

#include <string>

#include "store/CSearchConditionStore.h"
#include "store/CVTDataStorage.h"

bool OpenSearchConditionStore(std::unique_ptr<CSearchConditionStore>& holder, CVTDataStorage* storage,
                              const std::function<std::unique_ptr<CSearchConditionStore>()>& make) {
  // The old store is closed first, so any failure below leaves the holder empty.
  CloseSearchConditionStore(holder);
  const std::string folder = storage ? storage->GetFolder() : std::string();
  if (folder.empty()) return false;
  // Without make a plain store is built; a make that returns null fails like a failed open.
  std::unique_ptr<CSearchConditionStore> store = make ? make() : std::make_unique<CSearchConditionStore>();
  if (!store || !store->OpenInFolder(folder)) return false;
  // Only a store that opened is handed to the holder; one that failed is destroyed here.
  holder = std::move(store);
  return true;
}

void CloseSearchConditionStore(std::unique_ptr<CSearchConditionStore>& holder) {
  if (holder) holder->Close();
  holder.reset();
}
