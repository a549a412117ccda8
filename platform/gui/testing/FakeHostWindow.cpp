// Fake host window: the real window's contract over plain members.
#include "platform/gui/testing/FakeHostWindow.h"

#include <QCoreApplication>
#include <algorithm>

#include "platform/gui/HostClient.h"
#include "platform/gui/MessageDelivery.h"
#include "platform/gui/qt/FrontBuffer.h"

namespace vt {

namespace {

// Removes every copy of item from the list by erase-remove; an item not in the list leaves it as
// it was.
template <typename T>
void Forget(std::vector<T*>& list, T* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// The delivery is installed before the window registers, so posts to the handle have a route from
// the start. The callback reads handle_ when a message arrives, after RegisterWindow has stored
// it; it records each message, then passes it to the client, or answers 0 when no client is set.
FakeHostWindow::FakeHostWindow(int32_t width, int32_t height, Point screenOrigin)
    : origin_(screenOrigin),
      front_(std::make_unique<FrontBuffer>(width, height)),
      alive_(std::make_shared<bool>(true)) {
  InstallMessageDelivery();
  handle_ = RegisterWindow([this](uint32_t message, WParam wParam, LParam lParam) -> LResult {
    delivered_.push_back(PostedMessage{handle_, message, wParam, lParam});
    return client_ ? client_->OnMessage(message, wParam, lParam) : 0;
  });
}

// The flag is cleared first: a control handed out by CreateEdit or CreateCombo may outlive the
// host, and it checks the flag before touching the host's lists. The shared pointer keeps the flag
// itself alive.
FakeHostWindow::~FakeHostWindow() {
  *alive_ = false;
  UnregisterWindow(handle_);
}

// The buffer takes the new size before OnSize runs, so the client and the full invalidation below
// both see the new client rectangle.
void FakeHostWindow::Resize(int32_t width, int32_t height, double ratio) {
  front_->Resize(width, height, ratio);
  if (client_) client_->OnSize(width, height);
  Invalidate(nullptr);
}

void FakeHostWindow::SetKeyboard(bool here) {
  if (keyboard_ == here) return;
  keyboard_ = here;
  if (client_) client_->OnKeyboardHere(here);
}

// A fired timer stays in the table, as a repeating timer would; only KillTimer removes it. It
// answers true with no client too.
bool FakeHostWindow::FireTimer(uint32_t id) {
  if (timers_.count(id) == 0) return false;
  if (client_) client_->OnTimer(id);
  return true;
}

void FakeHostWindow::Pump() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

const Raster& FakeHostWindow::FrontImage() const { return front_->Image(); }
int FakeHostWindow::BorrowCount() const { return front_->BorrowCount(); }
Rect FakeHostWindow::ClientRect() const { return front_->Bounds(); }
double FakeHostWindow::PixelRatio() const { return front_->Ratio(); }

// lent_ counts every borrow and never falls; BorrowCount gives the ones still out.
DeviceContext* FakeHostWindow::GetDC() {
  ++lent_;
  return front_->Borrow();
}

// Only a non-empty dirty area counts as a present.
void FakeHostWindow::ReleaseDC(DeviceContext* dc) {
  const auto dirty = front_->Return(dc);
  if (dirty && !dirty->IsEmpty()) presents_.push_back(*dirty);
}

// A null rectangle means the whole client area; any area is cut to the client rectangle first, so
// a part past an edge never waits for a paint.
void FakeHostWindow::Invalidate(const Rect* r) {
  pending_ = UnionRects(pending_, IntersectRects(r ? *r : ClientRect(), ClientRect()));
}

// The pending area is cleared before the paint, so an invalidation made during the client's paint
// waits for the next run instead of being lost.
void FakeHostWindow::UpdateWindow() {
  const Rect area = std::exchange(pending_, Rect{});
  if (area.IsEmpty()) return;
  presents_.push_back(front_->Paint(client_, area));
}

// Setting a running id again replaces its interval.
bool FakeHostWindow::SetTimer(uint32_t id, uint32_t milliseconds) {
  timers_[id] = milliseconds;
  return true;
}

// Controls leave the host's lists when their owner deletes them.
std::unique_ptr<InPlaceEdit> FakeHostWindow::CreateEdit(bool password, int id, const Rect& r) {
  // Holds the host's alive flag, so a control destroyed after its host skips the host's lists. The
  // cast gives Forget one pointer type to deduce.
  struct Tracked final : FakeInPlaceEdit {
    Tracked(bool p, int i, const Rect& rect, FakeHostWindow& h)
        : FakeInPlaceEdit(p, i, rect), host(h), alive(h.alive_) {}
    ~Tracked() override {
      if (*alive) Forget(host.edits_, static_cast<FakeInPlaceEdit*>(this));
    }
    FakeHostWindow& host;
    std::shared_ptr<bool> alive;
  };
  // The list keeps a pointer without ownership; the caller owns the control.
  auto edit = std::make_unique<Tracked>(password, id, r, *this);
  edits_.push_back(edit.get());
  return edit;
}

std::unique_ptr<InPlaceCombo> FakeHostWindow::CreateCombo(int id, const Rect& r) {
  struct Tracked final : FakeInPlaceCombo {
    Tracked(int i, const Rect& rect, FakeHostWindow& h)
        : FakeInPlaceCombo(i, rect), host(h), alive(h.alive_) {}
    ~Tracked() override {
      if (*alive) Forget(host.combos_, static_cast<FakeInPlaceCombo*>(this));
    }
    FakeHostWindow& host;
    std::shared_ptr<bool> alive;
  };
  auto combo = std::make_unique<Tracked>(id, r, *this);
  combos_.push_back(combo.get());
  return combo;
}

}  // namespace vt
