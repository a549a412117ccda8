// The program's own services (see AppFactory.h).
#include "app/AppFactory.h"

#include "app/dialogs/CConfigurationFile.h"
#include "store/CDataAreaManager.h"
#include "store/CSearchConditionStore.h"
#include "store/CVTDataStorageManager.h"
#include "store/CVTGraphManager.h"
#include "store/CVTImportManager.h"

namespace vt {

// Builds a factory in which each maker returns a newly constructed service. The data-area maker is
// the one that takes an argument: the storage manager it is constructed over.
AppFactory AppFactory::Standard() {
  AppFactory f;
  f.importManager = [] { return std::make_unique<CVTImportManager>(); };
  f.settings = [] { return std::make_unique<CConfigurationFile>(); };
  f.storageManager = [] { return std::make_unique<CVTDataStorageManager>(); };
  // The caller supplies the storage manager, so one must already exist, for instance from
  // storageManager, before a data-area manager can be made.
  f.dataAreaManager = [](CVTDataStorageManager* m) { return std::make_unique<CDataAreaManager>(m); };
  f.graphManager = [] { return std::make_unique<CVTGraphManager>(); };
  f.conditionStore = [] { return std::make_unique<CSearchConditionStore>(); };
  return f;
}

}  // namespace vt
