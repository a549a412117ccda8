// DateTimeSections: what a screen reader is told as the keyboard moves between the sections of a
// date or time field (year, month, day, hour, minute, second). Tab, the arrows or a click move
// the field's own selection from one section to the next, and Qt tells a reader nothing of it:
// the field keeps its one name and value, so the user cannot know which part the digits will go
// into. While the field has the keyboard its name ends with the active section ("Start date,
// month"), set as the focus comes in (so that the field is read with it) and again at every
// change of section, which a reader hears as the name of the focused control changing; the
// section's text is announced selected as well. Without the keyboard the field reads its own name.
#pragma once
#undef slots
#include <QDateTimeEdit>
#include <QObject>
#include <QPointer>
#include <QString>

namespace vt {

class DateTimeSections final : public QObject {
 public:
  // Watches field for as long as it lives (the watcher is its child). Once per field.
  static void Watch(QDateTimeEdit* field);
  // Whether field is watched.
  static bool Watches(const QDateTimeEdit* field);
  // The section as a reader hears it ("year", "hour"), from the string table; "" for none.
  static QString SectionName(QDateTimeEdit::Section section);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit DateTimeSections(QDateTimeEdit* field);
  // The name the field has without a section: whatever its owner named it last.
  QString BaseName() const;
  // Names the field by its active section while it has the keyboard, by its own name otherwise.
  void Update();

  QPointer<QDateTimeEdit> field_;
  QString given_;  // the name this watcher gave the field last ("" when none)
  QString base_;   // the field's own name when it was given
  QDateTimeEdit::Section told_ = QDateTimeEdit::NoSection;
};

}  // namespace vt
