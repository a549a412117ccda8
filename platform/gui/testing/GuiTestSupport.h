// Support for tests of code that must not include Qt itself: the application object, a real
// host window shown on the (offscreen) platform, mouse clicks sent to it as the window system
// would, event processing and the window's front pixels.
#pragma once
#include <memory>
#include <string>

#include "platform/gui/Color.h"
#include "platform/gui/Geometry.h"
#include "platform/gui/HostWindow.h"

namespace vt {

class Raster;

// The Qt application for a test run, on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise. One per process, made before anything that draws text.
class GuiTestApplication {
 public:
  GuiTestApplication(int& argc, char** argv);
  ~GuiTestApplication();
  GuiTestApplication(const GuiTestApplication&) = delete;
  GuiTestApplication& operator=(const GuiTestApplication&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A real host window of width x height, shown.
std::unique_ptr<HostWindow> CreateShownHostWindow(int32_t width, int32_t height);
// A left-button press and release at a client point of a window made by CreateShownHostWindow.
void SendLeftClick(HostWindow& host, Point client);
// Runs the events (and posted paints) waiting on the user-interface thread.
void ProcessGuiEvents();
// Runs on the user-interface thread every call posted to it before this one, and what those post
// in turn, up to `links` posts deep: each link is a call posted behind the queue, which runs only
// after everything posted before it. A test that asserts what did not happen (a message not told
// twice) looks after this instead of after a fixed time, which a loaded machine may not give the
// posted calls. False when a link did not run within timeoutMs (a generous limit).
bool RunPostedCalls(int links = 4, int timeoutMs = 30000);
// A pixel of the window's front image; kNoColor outside.
ColorRef HostFrontPixel(const HostWindow& host, Point client);
// Where two pictures first differ, as "x,y" in device pixels, or "size" when their sizes do;
// empty when they are the same.
std::string FirstDifferingPixel(const Raster& a, const Raster& b);

// Held over a test that takes the program's road to its end (the end of the session quits the
// loop): a quit outside the application's own loop marks the thread so that every loop started
// after it ends at once (a modal dialog, a wait) for the rest of the process. When this goes, the
// mark is cleared, so that the tests after it in the same process run as they would in a process
// of their own. (The one turn of the application's loop that clears it ends as the program's
// does: what waits to be deleted goes, and the application tells that it is about to quit.)
class QuitUndoneAtEnd {
 public:
  QuitUndoneAtEnd() = default;
  ~QuitUndoneAtEnd();
  QuitUndoneAtEnd(const QuitUndoneAtEnd&) = delete;
  QuitUndoneAtEnd& operator=(const QuitUndoneAtEnd&) = delete;
};

}  // namespace vt
