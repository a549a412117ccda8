// The wait for a modal window of the code under test (see ModalWatch.h).
#include "app/tests/ModalWatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <utility>

namespace vt_test {

namespace {
constexpr int kLookMs = 20;
}  // namespace

ModalWatch::ModalWatch(std::string what, std::function<bool(QWidget*)> wanted,
                       std::function<void(QWidget*)> act, int mostMs)
    : what_(std::move(what)), wanted_(std::move(wanted)), act_(std::move(act)), mostMs_(mostMs) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
  timer_.start(kLookMs);
}

ModalWatch::~ModalWatch() { timer_.stop(); }

void ModalWatch::Look() {
  QWidget* modal = QApplication::activeModalWidget();
  if (late_) {
    // Past the limit: whatever modal window stands is closed, so no loop waits on it.
    if (modal) modal->close();
    return;
  }
  if (modal && modal->isVisible() && wanted_(modal)) {
    timer_.stop();
    seen_ = true;
    act_(modal);
    return;
  }
  if ((waitedMs_ += kLookMs) < mostMs_) return;
  late_ = true;
  ADD_FAILURE() << what_ << " did not show within " << mostMs_ << " ms";
  if (modal) modal->close();
}

}  // namespace vt_test
