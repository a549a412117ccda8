// Test support over Qt (see GuiTestSupport.h).
#include "platform/gui/testing/GuiTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/HostWidget.h"
#include "platform/gui/qt/Raster.h"

namespace vt {

// Holds the QApplication so the header needs no Qt; it is built through PrepareArgs, so the
// platform variable is set before the application reads it.
struct GuiTestApplication::Impl {
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
};

// Sets QT_QPA_PLATFORM to offscreen only when it is unset or empty, then hands argc back
// unchanged. Being called inside the member initializer is what puts the variable in place before
// QApplication is constructed.
static int& PrepareArgs(int& argc) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return argc;
}

GuiTestApplication::GuiTestApplication(int& argc, char** argv)
    : impl_(std::make_unique<Impl>(PrepareArgs(argc), argv)) {}

GuiTestApplication::~GuiTestApplication() = default;

QuitUndoneAtEnd::~QuitUndoneAtEnd() {
  // Only the application's own loop clears the mark, as it starts and as it ends: one turn of it,
  // ended as soon as it has begun.
  QTimer::singleShot(0, [] { QThread::currentThread()->exit(0); });
  // The zero-time exit was queued before exec, so exec returns after its first turn, having
  // handled whatever that turn delivers.
  QCoreApplication::exec();
}

std::unique_ptr<HostWindow> CreateShownHostWindow(int32_t width, int32_t height) {
  auto host = std::make_unique<HostWidget>();
  host->resize(width, height);
  host->show();
  // Lets the show and resize events be handled before the caller draws into or clicks the window.
  QCoreApplication::processEvents();
  return host;
}

void SendLeftClick(HostWindow& host, Point client) {
  // Only a HostWidget takes the click; any other HostWindow is ignored without a sign.
  auto* widget = dynamic_cast<HostWidget*>(&host);
  if (!widget) return;
  const QPointF local(client.x, client.y);
  const QPointF global = widget->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  // The release reports no buttons still held, as a real release does; sendEvent delivers each
  // event at once, so both have run when this returns.
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

void ProcessGuiEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// Each link posts a marker behind the current queue and pumps until it runs. A call posted by an
// earlier call lands after the previous marker, so the next link covers it. The flag is shared so
// it outlives a wait that timed out.
bool RunPostedCalls(int links, int timeoutMs) {
  for (int i = 0; i < links; ++i) {
    auto ran = std::make_shared<bool>(false);
    Application::PostCall([ran] { *ran = true; });
    if (!PumpUntil([&] { return *ran; }, timeoutMs)) return false;
  }
  return true;
}

ColorRef HostFrontPixel(const HostWindow& host, Point client) {
  const auto* widget = dynamic_cast<const HostWidget*>(&host);
  if (!widget) return kNoColor;
  const QImage& image = widget->FrontImage();
  if (!image.rect().contains(client.x, client.y)) return kNoColor;
  return FromPixel(image.pixel(client.x, client.y));
}

std::string FirstDifferingPixel(const Raster& a, const Raster& b) {
  if (a.size() != b.size()) return "size";
  // Rows are scanned top to bottom, so the topmost difference wins: differences at (3,0) and (0,1)
  // give "3,0".
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) return std::to_string(x) + "," + std::to_string(y);
  return {};
}

}  // namespace vt
