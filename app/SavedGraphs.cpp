// Opening saved graphs by name in new graph windows (see SavedGraphs.h).
#include "app/SavedGraphs.h"

#include <algorithm>

#include "document/LongWait.h"
#include "document/ui/CVantrelDoc.h"
#include "msgdesk/Msgdesk.h"
#include "platform/gui/MessageBox.h"
#include "store/CVTGraphDataStorage.h"

namespace vt_app {

namespace {

// "The waveform cannot be displayed. The index or files of the management area may have been
// destroyed."
constexpr int kMsgCannotDisplay = 10212;

// A graph is saved from a window that shows channels, so a record without any is one whose
// stored form could not be read (a failed read of graph.db, a damaged or foreign blob).
bool HoldsAGraph(const GraphConfigurationHolder& holder) {
  return holder && std::any_of(holder->groups.begin(), holder->groups.end(),
                               [](const SGraphGroup& g) { return !g.tags.empty(); });
}

}  // namespace

int OpenSavedGraphs(CVTGraphDataStorage* graphs, const std::vector<std::string>& names) {
  vt::GraphWindowHost* host = vt::GetGraphWindowHost();
  vt::DocTemplate* graphTemplate = host ? host->GetGraphTemplate() : nullptr;
  if (!graphs || !graphTemplate) return 0;
  int opened = 0;
  for (const std::string& name : names) {
    if (graphs->FindGraphId(name) < 0) continue;
    GraphConfigurationHolder holder;
    graphs->LoadGraph(name, holder);
    if (!HoldsAGraph(holder)) {
      // Said, rather than opened as an empty window.
      DisplayMessage(host->GetMainWindow(), kMsgCannotDisplay, vt::kMbOk);
      continue;
    }
    // The window's making counts toward the wait the user sees, not the graph's load alone.
    vt::LongWait wait;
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
