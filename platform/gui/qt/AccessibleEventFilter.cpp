// A test on every accessibility event Qt sends while it lives (see AccessibleEventFilter.h).
#include "platform/gui/qt/AccessibleEventFilter.h"

#include <cassert>
#include <utility>

namespace vt {

namespace {

// The innermost filter living, on the one thread Qt sends accessibility events on.
AccessibleEventFilter* g_innermost = nullptr;

}  // namespace

AccessibleEventFilter::AccessibleEventFilter(std::function<bool(QAccessibleEvent*)> keep)
    : keep_(std::move(keep)), outer_(g_innermost) {
  if (!outer_) before_ = QAccessible::installUpdateHandler(&AccessibleEventFilter::Take);
  g_innermost = this;
}

AccessibleEventFilter::~AccessibleEventFilter() {
  assert(g_innermost == this);  // filters end in the order opposite to their start
  g_innermost = outer_;
  if (!outer_) QAccessible::installUpdateHandler(before_);
}

void AccessibleEventFilter::Take(QAccessibleEvent* event) {
  assert(g_innermost);
  g_innermost->Pass(event);
}

void AccessibleEventFilter::Pass(QAccessibleEvent* event) const {
  if (!keep_(event)) return;
  if (outer_) {
    outer_->Pass(event);
    return;
  }
  if (before_) {
    before_(event);
    return;
  }
  // Qt's bridge takes the events where no handler is installed: the event goes to it again. The
  // events kept here change no table, whose model change Qt would apply a second time.
  assert(event->type() != QAccessible::TableModelChanged);
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(&AccessibleEventFilter::Take);
}

}  // namespace vt
