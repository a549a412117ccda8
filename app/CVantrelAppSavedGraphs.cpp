// The application's side of the saved graphs: the catalogue's Display command over the
// saved-graph list opens the chosen graphs (the opening itself is SavedGraphs.h).
#include "app/CListDoc.h"
#include "app/CMainFrame.h"
#include "app/CVantrelApp.h"
#include "app/ListKinds.h"
#include "app/SavedGraphs.h"

void CVantrelApp::OpenSavedGraphs() {
  CMainFrame* frame = GetMainFrame();
  if (!frame) return;
  CListDoc& list = frame->ListDoc();
  if (list.m_listKind != LIST_KIND_GRAPH || list.m_selectedCount == 0) return;
  if (list.m_selection.empty()) list.CollectSelection();
  std::vector<std::string> names;
  for (int row : list.m_selection) names.push_back(list.GetItemGraphName(row));
  vt_app::OpenSavedGraphs(m_graphStore, names);
}

void CVantrelApp::RegisterSavedGraphCommands() {
  // The catalogue's Display command; over the saved-graph list it opens the chosen graphs.
  m_commands.On(kCommandDisplay, [this] { OpenSavedGraphs(); });
}
