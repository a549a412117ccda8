// WhiteSurface: see WhiteSurface.h.
#include "platform/gui/qt/WhiteSurface.h"

#include <QWidget>

namespace vt {

void SetWhiteSurface(QWidget* widget, QPalette::ColorRole background) {
  const QPalette::ColorRole text = background == QPalette::Window   ? QPalette::WindowText
                                   : background == QPalette::Button ? QPalette::ButtonText
                                                                    : QPalette::Text;
  QPalette palette = widget->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // A disabled field keeps the face a disabled button or drop-down shows: white, a box the
    // user cannot type in would look like one waiting for typing.
    const bool disabledField = background == QPalette::Base && group == QPalette::Disabled;
    palette.setColor(group, background,
                     disabledField ? palette.color(QPalette::Disabled, QPalette::Button) : QColor(Qt::white));
    palette.setColor(group, text, group == QPalette::Disabled ? QColor(128, 128, 128) : QColor(Qt::black));
  }
  widget->setPalette(palette);
}

void SetWhiteControl(QWidget* widget) {
  for (const QPalette::ColorRole background : {QPalette::Base, QPalette::Window, QPalette::Button})
    SetWhiteSurface(widget, background);
}

}  // namespace vt
