// AccessibleEventFilter: while it lives, the accessibility events Qt sends go through a test first:
// those it keeps reach whoever took them before (Qt's own bridge to the platform's screen readers,
// or a handler installed earlier), the others go nowhere.
//
// A change a reader must not hear one by one (a hidden editor filled ahead of its focus, each box of
// a form switched with the form) is made under one. Filters may nest: an event passes every one.
#pragma once

#include <functional>

#include <QAccessible>

namespace vt {

class AccessibleEventFilter {
 public:
  explicit AccessibleEventFilter(std::function<bool(QAccessibleEvent*)> keep);
  ~AccessibleEventFilter();
  AccessibleEventFilter(const AccessibleEventFilter&) = delete;
  AccessibleEventFilter& operator=(const AccessibleEventFilter&) = delete;

 private:
  static void Take(QAccessibleEvent* event);
  void Pass(QAccessibleEvent* event) const;

  std::function<bool(QAccessibleEvent*)> keep_;
  AccessibleEventFilter* outer_ = nullptr;
  QAccessible::UpdateHandler before_ = nullptr;  // the outermost filter's only
};

}  // namespace vt
