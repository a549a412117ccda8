// The docking pane (see DockPane.h).
#include "platform/gui/qt/DockPane.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QPalette>
#include <QPixmap>
#include <QVBoxLayout>
#include <memory>

#include "platform/gui/BitmapRegistry.h"
#include "platform/gui/qt/Raster.h"
#include "platform/gui/qt/WhiteSurface.h"

namespace vt {

// Makes a pane that can be moved and floated but offers no close button, docks on any side, and
// shows its content in a white-filled holder with a margin of kMargin on every side.
DockPane::DockPane() : holder_(new QWidget) {
  setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  setAllowedAreas(Qt::AllDockWidgetAreas);
  holder_->setObjectName(QStringLiteral("paneHolder"));
  holder_->setAutoFillBackground(true);
  SetWhiteSurface(holder_, QPalette::Window);
  auto* layout = new QVBoxLayout(holder_);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(0);
  setWidget(holder_);
}

DockPane::~DockPane() = default;

// Passing the current content again changes nothing, so it is not deleted; otherwise the previous
// content is deleted before the new one joins the holder's layout, and a null content leaves the
// holder empty.
void DockPane::SetContent(QWidget* content) {
  if (content_ == content) return;
  delete content_.data();
  content_ = content;
  if (content) holder_->layout()->addWidget(content);
}

// A side other than the four kSide values returns false before the pane is titled or added to
// frame.
bool DockPane::Create(const QString& caption, QMainWindow* frame, int controlId, int iconId, int side) {
  Qt::DockWidgetArea area = Qt::NoDockWidgetArea;
  switch (side) {
    case kSideLeft:
      area = Qt::LeftDockWidgetArea;
      break;
    case kSideTop:
      area = Qt::TopDockWidgetArea;
      break;
    case kSideRight:
      area = Qt::RightDockWidgetArea;
      break;
    case kSideBottom:
      area = Qt::BottomDockWidgetArea;
      break;
    default:
      return false;
  }
  setWindowTitle(caption);
  // For controlId 7 the name is "pane.7".
  setObjectName(QStringLiteral("pane.%1").arg(controlId));
  // An icon that fails to load leaves the pane without one.
  if (std::unique_ptr<Bitmap> icon = LoadBitmap(iconId))
    setWindowIcon(QIcon(QPixmap::fromImage(icon->Image())));
  setFont(QApplication::font());
  frame->addDockWidget(area, this);
  return true;
}

}  // namespace vt
