// Message-box entry points (see MessageBox.h): bring the request to the user-interface thread
// and hand it to the installed provider there.
//
// A worker posts the call (PostToUserInterface) and waits for its answer under a lock of ours, so
// the hand-over of the request and the answer is ordered where the thread checker sees it. The
// call runs when the user-interface thread next processes events, so a user-interface thread
// that waits for this worker must keep processing events while it waits (it then shows the box
// from inside its wait). If the call is dropped without running (no application object, or it
// went away first), the worker is released with kIdNone.
#include "platform/gui/MessageBox.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/base/Text.h"
#include "platform/gui/MessageBoxProvider.h"
#include "platform/gui/MessageDelivery.h"
#include "platform/gui/StringTable.h"

namespace vt {

namespace {

// The string that names the program ("Vantrel").
constexpr uint32_t kIdsProgramName = 128;

// The worker's side of one box: the answer, and whether the call is over (run or dropped).
struct WorkerBox {
  std::mutex mutex;
  std::condition_variable over;
  bool done = false;
  int result = kIdNone;
};

// Held by the posted call: when the call goes, run or dropped unrun, the worker is released.
class WorkerRelease {
 public:
  explicit WorkerRelease(std::shared_ptr<WorkerBox> box) : box_(std::move(box)) {}
  WorkerRelease(const WorkerRelease&) = delete;
  WorkerRelease& operator=(const WorkerRelease&) = delete;
  ~WorkerRelease() {
    std::lock_guard lock(box_->mutex);
    box_->done = true;
    box_->over.notify_all();
  }
  WorkerBox& Box() { return *box_; }

 private:
  std::shared_ptr<WorkerBox> box_;
};

int ShowFromWorker(const MessageBoxRequest& request) {
  auto box = std::make_shared<WorkerBox>();
  {
    auto release = std::make_shared<WorkerRelease>(box);
    PostToUserInterface([release, &request] {
      const int result = CurrentMessageBoxProvider().Show(request);
      std::lock_guard lock(release->Box().mutex);
      release->Box().result = result;
    });
  }
  std::unique_lock lock(box->mutex);
  box->over.wait(lock, [&] { return box->done; });
  return box->result;
}

}  // namespace

int MessageBoxEx(WindowHandle owner, std::string_view text, std::string_view caption, uint32_t type,
                 uint16_t language) {
  MessageBoxRequest request;
  request.owner = owner;
  request.text.assign(text);
  // A box asked for without a caption carries the program's name, never the window system's
  // stand-in (the executable's file name).
  request.caption = caption.empty() ? LoadString(kIdsProgramName) : std::string(caption);
  request.type = type;
  request.language = language;

  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() != app->thread()) return ShowFromWorker(request);
  return CurrentMessageBoxProvider().Show(request);
}

int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption, uint32_t type) {
  return MessageBoxEx(owner, text, caption, type, kLangNeutral);
}

}  // namespace vt
