// The navigation document (see CNavigationDoc.h).
#include "app/CNavigationDoc.h"

#include <algorithm>

#include "app/CVantrelApp.h"
#include "app/ListKinds.h"
#include "store/CSearchConditionStore.h"
#include "store/CVTDataStorage.h"
#include "store/CVTTable.h"

CNavigationDoc::CNavigationDoc(SourcesFn sources) : m_sources(std::move(sources)) {}

// An injected sources function wins; otherwise the storage, graph manager and condition store come
// from the current application object, and with no application the sources stay as a default
// CatalogueSources leaves them.
vt::CatalogueSources CNavigationDoc::Sources() const {
  if (m_sources) return m_sources();
  vt::CatalogueSources sources;
  if (CVantrelApp* app = CVantrelApp::Current()) {
    sources.storage = app->m_currentStorage;
    sources.graphs = app->m_graphManager.get();
    sources.conditions = app->m_conditionStore.get();
  }
  return sources;
}

// Node kinds from NODE_TAG to NODE_CONDITIONS map onto list kinds by subtracting 2; any other node
// kind has no list.
int CNavigationDoc::ListKindOfNode(int nodeKind) {
  return nodeKind >= NODE_TAG && nodeKind <= NODE_CONDITIONS ? nodeKind - 2 : LIST_KIND_NONE;
}

// A selection equal to the current one sends no notification.
void CNavigationDoc::SetSelection(int kind, const std::string& key) {
  if (kind == m_selectionKind && key == m_selectionKey) return;
  m_selectionKind = kind;
  m_selectionKey = key;
  Notify(NAV_NOTIFY_SELECTION);
}

void CNavigationDoc::SetMode(int mode) {
  if (mode == m_mode) return;
  m_mode = mode;
  Notify(NAV_NOTIFY_MODE);
}

void CNavigationDoc::RefreshInstruments() {
  CatalogueCursor cursor;
  if (!OpenInstrumentQuery(Sources(), cursor)) return;
  // Only rows whose serial number is not yet held are added, so a refresh keeps earlier names and
  // adds no duplicates.
  ForEachCatalogueRow(*cursor, [&] {
    Instrument row;
    if (cursor->GetText(0, row.name) != STORE_OK || cursor->GetText(1, row.serialNo) != STORE_OK)
      return false;
    const bool known = std::any_of(m_instruments.begin(), m_instruments.end(),
                                   [&](const Instrument& i) { return i.serialNo == row.serialNo; });
    if (!known) m_instruments.push_back(std::move(row));
    return true;
  });
  cursor->Finalize();
}

void CNavigationDoc::RebuildInstruments() {
  if (!Sources().storage) return;
  // Cleared first so that instruments no longer in the storage drop out; without a storage the
  // list and its views are left untouched.
  m_instruments.clear();
  RefreshInstruments();
  Notify(NAV_NOTIFY_REBUILD);
}

void CNavigationDoc::RefreshAndAnnounce() {
  if (!Sources().storage) return;
  RefreshInstruments();
  Notify(NAV_NOTIFY_ADDED);
}

bool CNavigationDoc::RenameInstrument(const std::string& serialNo, const std::string& newName) {
  CVTDataStorage* storage = Sources().storage;
  // The cached names change only once the storage has renamed the instrument (a result of 0).
  if (!storage || storage->RenameInstrument(newName, serialNo) != 0) return false;
  for (Instrument& i : m_instruments)
    if (i.serialNo == serialNo) i.name = newName;
  Notify(NAV_NOTIFY_RENAMED);
  return true;
}

void CNavigationDoc::RemoveInstrument(const std::string& serialNo) {
  // Only the cached list changes, and the notification goes out even when no instrument matched.
  std::erase_if(m_instruments, [&](const Instrument& i) { return i.serialNo == serialNo; });
  Notify(NAV_NOTIFY_REMOVED);
}

std::pair<int, std::string> CNavigationDoc::GetConditionNode() const {
  CSearchConditionStore* store = Sources().conditions;
  vt::SSearchCondition condition;
  if (!store || !store->Get(m_conditionName, condition)) return {NODE_NONE, {}};
  // The inverse of ListKindOfNode: list kinds from LIST_KIND_TAG to LIST_KIND_BATCH gain 2.
  const int kind = condition.listKind >= LIST_KIND_TAG && condition.listKind <= LIST_KIND_BATCH
                       ? condition.listKind + 2
                       : NODE_NONE;
  return {kind, condition.serialNo};
}
