// What an assistive client hears while a test works the program: the log turns Qt's
// accessibility on as a client's arrival does (the platform's accessibility made active) and
// takes every accessibility event sent meanwhile in place of the platform's bridge, with the
// role, name and value its object reads at once. One log at a time; it turns accessibility off
// again when it goes.
#pragma once
#include <QAccessible>
#include <QRect>
#include <QString>
#include <string>
#include <vector>

namespace vt_test {

class AccessibleEventLog {
 public:
  struct Heard {
    QAccessible::Event type;
    QAccessibleInterface* object;  // may be gone by the time it is read: compare, never call
    QAccessible::Role role;
    QString name;
    QString value;               // the object's value, or the event's for a value change
    QAccessible::State changed;  // the state bits a state change names
    QRect rect;                  // where the object told it was at that moment
    int tableChange = -1;        // the kind of a table model change (rows in, out, data, reset)
  };

  AccessibleEventLog();
  ~AccessibleEventLog();
  AccessibleEventLog(const AccessibleEventLog&) = delete;
  AccessibleEventLog& operator=(const AccessibleEventLog&) = delete;

  const std::vector<Heard>& Events() const { return events_; }
  void Clear() { events_.clear(); }
  // The events of the type heard since the last Clear.
  std::vector<Heard> Of(QAccessible::Event type) const;
  // The texts announced since the last Clear (a notification shown), in order.
  std::vector<std::string> Announced() const;
  // One line per event ("type role 'name' = 'value'"), for failure messages.
  std::string Text() const;

 private:
  static void OnUpdate(QAccessibleEvent* event);
  std::vector<Heard> events_;
};

}  // namespace vt_test
