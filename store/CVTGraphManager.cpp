// CVTGraphManager: the saved-graph store of the current storage (see CVTGraphManager.h).
#include "store/CVTGraphManager.h"

#include "platform/base/Paths.h"
#include "store/CVTDataStorage.h"
#include "store/StoreResult.h"

CVTGraphManager::CVTGraphManager() = default;

CVTGraphManager::~CVTGraphManager() { Close(); }

// CreateDatabase runs first, so a missing file gets its tables. The open's result does not change
// the return value, and the storage is kept even when the open failed.
int CVTGraphManager::OpenDatabase(const std::string& path) {
  Close();
  auto graphStorage = std::make_unique<CVTGraphDataStorage>();
  int rc = graphStorage->CreateDatabase(path);
  if (rc != 0) return rc;
  graphStorage->OpenDatabase(path);
  graphStorage_ = std::move(graphStorage);
  return 0;
}

// Fails with 1 when no storage or folder is set; path_ is set before opening.
int CVTGraphManager::Open() {
  if (!storage_ || storage_->GetFolder().empty()) return 1;
  path_ = vt::JoinPath(storage_->GetFolder(), kGraphDatabaseFileName);
  return OpenDatabase(path_);
}

void CVTGraphManager::Close() { graphStorage_.reset(); }

// FindGraphId gives -1 for an unknown name, which is inserted. An existing name is overwritten
// only when a prompt is installed and returns true.
bool CVTGraphManager::SaveGraph(const std::string& name, const GraphConfigurationHolder& holder) {
  lastSaveSystemError_ = 0;
  if (!graphStorage_) {
    lastSaveResult_ = STORE_NOT_OPEN;
    return false;
  }
  int64_t id = graphStorage_->FindGraphId(name);
  bool saved = false;
  if (id <= 0) {
    saved = graphStorage_->InsertGraph(name, holder);
  } else if (!prompt_ || !prompt_(name)) {
    lastSaveResult_ = STORE_EXISTS;
    return false;
  } else {
    saved = graphStorage_->OverwriteGraph(id, holder);
  }
  lastSaveResult_ = saved ? STORE_OK : STORE_FAILED;
  // The system error is read only after a failed insert or overwrite, and only while a connection
  // exists.
  if (!saved)
    if (CRDBConnection* connection = graphStorage_->GetConnection())
      lastSaveSystemError_ = connection->GetSystemError();
  return saved;
}
