// BenchGraphWindows: see BenchGraphWindows.h.
#include "bench/kit/BenchGraphWindows.h"

#include <QMdiArea>

#include "app/CVantrelApp.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/gui/qt/ChildFrame.h"

namespace vt::bench {

int BenchChannelNo(int i) { return i < 48 ? 1 + i : 101 + (i - 48); }

GraphWindowSite::GraphWindowSite()
    : app_(std::make_unique<CVantrelApp>()), area_(std::make_unique<QMdiArea>()) {
  app_->ApplySkins();
  area_->resize(kAreaWidth, kAreaHeight);
  area_->show();
  maker_ = std::make_unique<vt::MdiFrameMaker>(area_.get());
  graph_ = std::make_unique<vt::DocTemplate>(
      "Graph", [] { return std::make_unique<CVantrelDoc>(); },
      [] { return std::make_unique<CVantrelGraphView>(); });
  graph_->SetFrameMaker(maker_.get());
  list_ = std::make_unique<vt::DocTemplate>("Graph", nullptr,
                                            [] { return std::make_unique<CVantrelListView>(); });
  list_->SetFrameMaker(maker_.get());
}

// The area first: its frames close their views while the documents are there (a view's root
// belongs to its document); then the template with its documents, then the application.
GraphWindowSite::~GraphWindowSite() {
  area_.reset();
  list_.reset();
  graph_.reset();
  maker_.reset();
  app_.reset();
}

CVantrelDoc* GraphWindowSite::OpenGraph(const vt::Guid& guid, int channels, bool* added) {
  auto* doc = static_cast<CVantrelDoc*>(graph_->OpenNewDocument());
  if (added) *added = false;
  if (!doc) return nullptr;
  vt::SVantrelGroupEntry e;
  for (int c = 0; c < channels; ++c) e.keys.push_back({guid.ToText(), BenchChannelNo(c), -1});
  const bool ok = doc->GetGadgetDocument()->AddGroups({e}, std::nullopt, std::nullopt);
  if (added) *added = ok;
  return doc;
}

}  // namespace vt::bench
