// BenchGraphWindows: where the benchmarks that measure graph windows open them. The program's
// skins and root master, an MDI area as the main frame holds one (1600 x 1000, offscreen unless a
// platform is named) and the graph template whose frames go into it, as the program has them when
// a catalogue row is shown, with the template of the alarm and mark list view that a window's
// document may show too; a graph document opens over the channels of a benchmark's stored batch
// (BenchStorage.h) in one group.
#pragma once
#include <memory>

#include "platform/base/Guid.h"

class CVantrelApp;
class CVantrelDoc;
class QMdiArea;
class QMdiSubWindow;

namespace vt {
class DocTemplate;
class MdiFrameMaker;
}  // namespace vt

namespace vt::bench {

class LeastTraceImage;
class LeastWidget;

// A least window kept open over a sweep of steps (GraphWindowSite::OpenLeastWindow): made and
// shown once, as a graph window is before its steps, then each step shows its plot's new picture
// on the screen, as a window shows the part a step repainted.
class LeastWindow {
 public:
  ~LeastWindow();
  LeastWindow(const LeastWindow&) = delete;
  LeastWindow& operator=(const LeastWindow&) = delete;
  // The plot's pixels, as the image holds them now, painted to the screen at once: the seconds
  // it took.
  double ShowPlot();

 private:
  friend class GraphWindowSite;
  LeastWindow() = default;
  QMdiSubWindow* frame_ = nullptr;
  LeastWidget* widget_ = nullptr;
};

// The channel number of the i-th channel of a benchmark recording of the generator (1-48, then
// from 101).
int BenchChannelNo(int i);

class GraphWindowSite {
 public:
  // The size of the area the windows open in.
  static constexpr int kAreaWidth = 1600;
  static constexpr int kAreaHeight = 1000;

  GraphWindowSite();
  ~GraphWindowSite();
  GraphWindowSite(const GraphWindowSite&) = delete;
  GraphWindowSite& operator=(const GraphWindowSite&) = delete;

  vt::DocTemplate& Graph() { return *graph_; }
  // The alarm and mark list view, framed in the same area: CreateFrame(document) shows an open
  // graph document's lists.
  vt::DocTemplate& List() { return *list_; }
  // A new graph document on the first `channels` channels of the batch, in one group; *added tells
  // whether the group took them. Null when no document opened.
  CVantrelDoc* OpenGraph(const vt::Guid& guid, int channels, bool* added);
  // The least a window in this area costs to show a picture: a bare sub-window of width x height
  // whose one widget sets each of its pixels once (the plot's image with its top left at x, y in
  // the sub-window, one fill around it), shown and painted to the screen as the event loop paints
  // it. The seconds from its making to its first paint, or -1 when it did not paint. The window
  // is gone again when this returns, without a repaint of what it covered: as a graph window's
  // close, that is paid by the next window shown.
  double ShowLeastWindow(int width, int height, const LeastTraceImage& plot, int x, int y);
  // The same window kept open: null when it did not paint. The image must outlive it; a later
  // ShowPlot shows what the image holds then.
  std::unique_ptr<LeastWindow> OpenLeastWindow(int width, int height, const LeastTraceImage& plot, int x,
                                               int y);

 private:
  std::unique_ptr<CVantrelApp> app_;
  std::unique_ptr<QMdiArea> area_;
  std::unique_ptr<vt::MdiFrameMaker> maker_;
  std::unique_ptr<vt::DocTemplate> graph_;
  std::unique_ptr<vt::DocTemplate> list_;
};

}  // namespace vt::bench
