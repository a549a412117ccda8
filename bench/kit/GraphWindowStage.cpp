// GraphWindowStage: see GraphWindowStage.h.
#include "bench/kit/GraphWindowStage.h"

#include "document/ui/CVantrelDoc.h"
#include "document/ui/CVantrelViewBase.h"

namespace vt::bench {

GraphWindowStage::GraphWindowStage()
    : graph_(
          "Graph", [] { return std::make_unique<CVantrelDoc>(); },
          [] { return std::make_unique<CVantrelGraphView>(); }) {
  // The members are all built before this body runs, so the area's size and shown state are set
  // after the frame maker already holds it.
  app_.ApplySkins();
  area_.resize(1600, 1000);
  area_.show();
  graph_.SetFrameMaker(&maker_);
}

}  // namespace vt::bench
