// A wait for a modal window that the code under test opens and runs its own loop for: the tests
// act on it from inside that loop. The window is looked for again and again rather than once
// after a fixed wait: on a busy machine it opens later, and a look that came too early left the
// modal window open until the test's time-out. When none shows within the limit, the test fails
// at once with its reason, and any modal window that stands then or later is closed, so the loop
// that waits for it ends.
#pragma once
#include <QTimer>
#include <functional>
#include <string>

class QWidget;

namespace vt_test {

class ModalWatch {
 public:
  // Looks every few milliseconds for the active modal window; the first that wanted accepts is
  // given to act (once). what names the window in the failure.
  ModalWatch(std::string what, std::function<bool(QWidget*)> wanted, std::function<void(QWidget*)> act,
             int mostMs = 15000);
  ~ModalWatch();
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

  // Whether the wanted window showed and act ran.
  bool Seen() const { return seen_; }

 private:
  void Look();

  std::string what_;
  std::function<bool(QWidget*)> wanted_;
  std::function<void(QWidget*)> act_;
  int mostMs_;
  int waitedMs_ = 0;
  bool seen_ = false;
  bool late_ = false;
  QTimer timer_;
};

}  // namespace vt_test
