// The delivery hook: a message posted from any thread joins a queue of ours as a call, and an
// event posted to a receiver on the user-interface thread takes it off there and runs it.
//
// The calls go through our own locked queue, not in a queued call's captures, so that what a
// worker hands over is ordered by a lock the thread checker sees: Qt's event queue is guarded
// inside Qt, where a sanitizer build cannot see it. The event itself carries nothing. One event
// is posted per call and each takes the oldest one, so calls run in the order they were posted.
#include "platform/gui/MessageDelivery.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <atomic>
#include <cassert>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/base/WindowHandles.h"

namespace vt {

namespace {

struct PendingCalls {
  std::mutex mutex;
  std::deque<std::function<void()>> queue;
};

PendingCalls& Pending() {
  static PendingCalls pending;
  return pending;
}

const QEvent::Type kDeliverEvent = QEvent::Type(QEvent::registerEventType());

class DeliveryReceiver : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != kDeliverEvent) return QObject::event(e);
    std::function<void()> call;
    {
      PendingCalls& pending = Pending();
      std::lock_guard lock(pending.mutex);
      if (pending.queue.empty()) return true;
      call = std::move(pending.queue.front());
      pending.queue.pop_front();
    }
    call();
    return true;
  }
};

// The events of calls still waiting go with the application object; their calls go too, unrun,
// so a worker waiting on one is released and a later application object starts empty. Each
// application object is watched once: the first where the receiver is made, every one when
// InstallMessageDelivery runs for it on its thread (the application's own start does). Apart
// from the receiver's making, only that thread reads and writes the watched one.
QCoreApplication* g_watched = nullptr;

void DropPendingCallsWithIt(QCoreApplication* app) {
  if (app == g_watched) return;
  g_watched = app;
  QObject::connect(app, &QObject::destroyed, [] {
    g_watched = nullptr;
    std::deque<std::function<void()>> dropped;
    PendingCalls& pending = Pending();
    std::lock_guard lock(pending.mutex);
    dropped.swap(pending.queue);
  });
}

// The receiver lives on the application object's thread, whichever thread asked first, and as
// long as the process, since a worker may post until the end.
DeliveryReceiver* Receiver(QCoreApplication* app) {
  static DeliveryReceiver* receiver = [app] {
    auto* made = new DeliveryReceiver;
    made->moveToThread(app->thread());
    DropPendingCallsWithIt(app);
    return made;
  }();
  return receiver;
}

}  // namespace

void PostToUserInterface(std::function<void()> call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!call || !app) return;  // shutting down: nobody left to deliver to
  DeliveryReceiver* receiver = Receiver(app);
  {
    PendingCalls& pending = Pending();
    std::lock_guard lock(pending.mutex);
    pending.queue.push_back(std::move(call));
  }
  QCoreApplication::postEvent(receiver, new QEvent(kDeliverEvent));
}

void InstallMessageDelivery() {
  QCoreApplication* app = QCoreApplication::instance();
  assert(app != nullptr);
  Receiver(app);
  DropPendingCallsWithIt(app);
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  SetDeliveryHook([](const PostedMessage& message) {
    PostToUserInterface([message] { DeliverPostedMessage(message); });
  });
}

}  // namespace vt
