// Opening saved graphs by name in new graph windows (see SavedGraphs.h).
#include "app/SavedGraphs.h"

#include "document/ui/CVantrelDoc.h"
#include "store/CVTGraphDataStorage.h"

namespace vt_app {

int OpenSavedGraphs(CVTGraphDataStorage* graphs, const std::vector<std::string>& names) {
  vt::GraphWindowHost* host = vt::GetGraphWindowHost();
  vt::DocTemplate* graphTemplate = host ? host->GetGraphTemplate() : nullptr;
  if (!graphs || !graphTemplate) return 0;
  int opened = 0;
  for (const std::string& name : names) {
    if (graphs->FindGraphId(name) < 0) continue;
    GraphConfigurationHolder holder;
    graphs->LoadGraph(name, holder);
    auto* doc = dynamic_cast<CVantrelDoc*>(graphTemplate->OpenNewDocument());
    if (doc && doc->GetGadgetDocument()) {
      CGVantrelDoc* gadgetDoc = doc->GetGadgetDocument();
      doc->SetPathName(name, false);
      gadgetDoc->m_graphName = name;
      gadgetDoc->ApplyGraphConfiguration(*holder);
      ++opened;
    }
    FreeGraphConfiguration(holder);
  }
  return opened;
}

}  // namespace vt_app
