// BenchGraphWindows: see BenchGraphWindows.h.
#include "bench/kit/BenchGraphWindows.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QWidget>
#include <chrono>

#include "app/CVantrelApp.h"
#include "bench/kit/BenchKit.h"
#include "bench/kit/LeastTraceDraw.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/CVantrelViewBase.h"
#include "platform/gui/qt/ChildFrame.h"

namespace vt::bench {

int BenchChannelNo(int i) { return i < 48 ? 1 + i : 101 + (i - 48); }

// A widget that paints each of its pixels once: the plot's picture where the plot lies, one
// fill of the rest. Qt neither clears it first nor paints its parent beneath it.
class LeastWidget final : public QWidget {
 public:
  LeastWidget(const QImage& plot, QPoint at) : plot_(plot), at_(at) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
  }
  bool Painted() const { return painted_; }
  QRect Plot() const { return QRect(at_, plot_.size()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(at_, plot_);
    painter.setClipRegion(QRegion(rect()) - QRegion(QRect(at_, plot_.size())));
    painter.fillRect(rect(), Qt::white);
    painted_ = true;
  }

 private:
  QImage plot_;
  QPoint at_;
  bool painted_ = false;
};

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

LeastWindow::~LeastWindow() { delete frame_; }

double LeastWindow::ShowPlot() {
  const auto t = std::chrono::steady_clock::now();
  widget_->repaint(widget_->Plot());
  return SecondsSince(t);
}

std::unique_ptr<LeastWindow> GraphWindowSite::OpenLeastWindow(int width, int height,
                                                              const LeastTraceImage& plot, int x, int y) {
  // The picture's pixels as they are, not copied: each ShowPlot shows them as they are then.
  const QImage image(reinterpret_cast<const uchar*>(plot.Pixels()), plot.Width(), plot.Height(),
                     QImage::Format_RGB32);
  std::unique_ptr<LeastWindow> window(new LeastWindow);
  window->frame_ = new QMdiSubWindow;
  window->widget_ = new LeastWidget(image, QPoint(x, y));
  window->frame_->setWidget(window->widget_);
  area_->addSubWindow(window->frame_);
  window->frame_->resize(width, height);
  window->frame_->show();
  QApplication::processEvents();
  if (!window->widget_->Painted()) window->widget_->repaint();
  return window->widget_->Painted() ? std::move(window) : nullptr;
}

double GraphWindowSite::ShowLeastWindow(int width, int height, const LeastTraceImage& plot, int x, int y) {
  // Made, painted and gone again: the window's close is not timed.
  const auto t = std::chrono::steady_clock::now();
  const std::unique_ptr<LeastWindow> window = OpenLeastWindow(width, height, plot, x, y);
  const double seconds = SecondsSince(t);
  return window ? seconds : -1;
}

}  // namespace vt::bench
