// The input gate after a long refill: queued key, mouse and wheel events stamped before its
// cut-off are dropped, the first button release passes (once, though Qt hands it on to the
// parent as well), and what comes later passes.
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "platform/gui/InputGate.h"

namespace vt {
namespace {

class InputSink : public QWidget {
 public:
  std::vector<std::pair<QEvent::Type, uint64_t>> seen;

 protected:
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::Wheel:
        seen.push_back({e->type(), static_cast<QInputEvent*>(e)->timestamp()});
        return true;
      default:
        return QWidget::event(e);
    }
  }
};

void PostKey(QWidget* w, uint64_t t) {
  auto* e = new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  e->setTimestamp(t);
  QApplication::postEvent(w, e);
}

void PostButton(QWidget* w, QEvent::Type type, uint64_t t) {
  auto* e = new QMouseEvent(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  e->setTimestamp(t);
  QApplication::postEvent(w, e);
}

void PostWheel(QWidget* w, uint64_t t) {
  auto* e = new QWheelEvent(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
  e->setTimestamp(t);
  QApplication::postEvent(w, e);
}

TEST(InputGateTest, DropsStaleInputAndPassesTheFirstRelease) {
  InputGate::Install();
  InputSink sink;
  const uint64_t base = InputGate::Now() + 100000;
  PostKey(&sink, base + 1);
  PostButton(&sink, QEvent::MouseButtonPress, base + 2);
  PostWheel(&sink, base + 3);
  PostButton(&sink, QEvent::MouseButtonRelease, base + 4);
  PostButton(&sink, QEvent::MouseButtonPress, base + 5);
  PostButton(&sink, QEvent::MouseButtonRelease, base + 6);
  PostKey(&sink, base + 50);
  PostButton(&sink, QEvent::MouseButtonRelease, base + 51);
  InputGate::DropInputStampedUpTo(base + 10);
  QApplication::processEvents();
  const std::vector<std::pair<QEvent::Type, uint64_t>> expected{{QEvent::MouseButtonRelease, base + 4},
                                                                {QEvent::KeyPress, base + 50},
                                                                {QEvent::MouseButtonRelease, base + 51}};
  EXPECT_EQ(sink.seen, expected);

  // The gate's clock follows the stamps it saw.
  EXPECT_GE(InputGate::Now(), base + 51);
  sink.seen.clear();
  PostKey(&sink, base + 51);
  InputGate::DropQueuedInput();
  PostKey(&sink, InputGate::Now() + 1000);
  QApplication::processEvents();
  ASSERT_EQ(sink.seen.size(), 1u);
  EXPECT_GT(sink.seen[0].second, base + 51);
}

// Moves the gate's clock forward to target (on the window system's 32-bit clock) in steps it
// takes as later ones.
void AdvanceClockTo(InputSink& sink, uint32_t target) {
  uint32_t now = uint32_t(InputGate::Now());
  while (uint32_t(target - now) > 0x40000000u) {
    now += 0x40000000u;
    PostKey(&sink, now);
    QApplication::processEvents();
  }
  PostKey(&sink, target);
  QApplication::processEvents();
  sink.seen.clear();
}

TEST(InputGateTest, OpensAtTheFirstLaterEventAndFollowsTheClockPastItsWrap) {
  InputGate::Install();
  InputSink sink;
  const uint32_t late = 0xFFFFFF00u;
  AdvanceClockTo(sink, late);

  // Closed just before the clock wraps: what was given before passes no more, what was given
  // after the wrap does.
  PostKey(&sink, late + 5);
  PostKey(&sink, 20);
  InputGate::DropInputStampedUpTo(late + 10);
  QApplication::processEvents();
  std::vector<std::pair<QEvent::Type, uint64_t>> expected{{QEvent::KeyPress, 20}};
  EXPECT_EQ(sink.seen, expected);

  // The clock went on past the wrap, so a gate closed now drops what came before it.
  sink.seen.clear();
  PostKey(&sink, 20);
  InputGate::DropQueuedInput();
  const uint32_t after = uint32_t(InputGate::Now()) + 1000;
  ASSERT_LT(after, 0x80000000u) << "the clock is past its wrap";
  PostKey(&sink, after);
  QApplication::processEvents();
  expected = {{QEvent::KeyPress, after}};
  EXPECT_EQ(sink.seen, expected);

  // That later event opened the gate again: input stamped by another clock, behind this one,
  // is taken (a gate left closed would take no input at all).
  sink.seen.clear();
  PostKey(&sink, 25);
  QApplication::processEvents();
  expected = {{QEvent::KeyPress, 25}};
  EXPECT_EQ(sink.seen, expected);
}

}  // namespace
}  // namespace vt
