// GraphWindowStage: where a benchmark opens graph windows as the program does: the program's
// application object (its skins and root master), an MDI area of 1600 x 1000 pixels as the main
// frame holds it, shown offscreen, and the graph template that opens windows into that area.
#pragma once
#include <QMdiArea>

#include "app/CVantrelApp.h"
#include "platform/gui/Document.h"
#include "platform/gui/qt/ChildFrame.h"

namespace vt::bench {

class GraphWindowStage {
 public:
  GraphWindowStage();
  GraphWindowStage(const GraphWindowStage&) = delete;
  GraphWindowStage& operator=(const GraphWindowStage&) = delete;

  vt::DocTemplate& Graph() { return graph_; }

 private:
  CVantrelApp app_;
  QMdiArea area_;
  vt::MdiFrameMaker maker_{&area_};
  vt::DocTemplate graph_;
};

}  // namespace vt::bench
