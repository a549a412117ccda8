// DateTimeSections: the field's name follows its active section while it has the keyboard.
#include "platform/gui/qt/DateTimeSections.h"

#include <QAccessible>
#include <QEvent>
#include <QLineEdit>

#include "platform/gui/StringTable.h"

namespace vt {

namespace {

// The string table's "year", "month", "day", "hour", "minute", "second".
constexpr uint32_t kIdsYear = 5091, kIdsMonth = 5092, kIdsDay = 5093, kIdsHour = 5094, kIdsMinute = 5095,
                   kIdsSecond = 5096;

QString Loaded(uint32_t id) { return QString::fromStdString(LoadString(id)).trimmed(); }

}  // namespace

void DateTimeSections::Watch(QDateTimeEdit* field) {
  if (field && !Watches(field)) new DateTimeSections(field);
}

bool DateTimeSections::Watches(const QDateTimeEdit* field) {
  if (!field) return false;
  for (const QObject* child : field->children())
    if (dynamic_cast<const DateTimeSections*>(child)) return true;
  return false;
}

QString DateTimeSections::SectionName(QDateTimeEdit::Section section) {
  switch (section) {
    case QDateTimeEdit::YearSection:
      return Loaded(kIdsYear);
    case QDateTimeEdit::MonthSection:
      return Loaded(kIdsMonth);
    case QDateTimeEdit::DaySection:
      return Loaded(kIdsDay);
    case QDateTimeEdit::HourSection:
      return Loaded(kIdsHour);
    case QDateTimeEdit::MinuteSection:
      return Loaded(kIdsMinute);
    case QDateTimeEdit::SecondSection:
      return Loaded(kIdsSecond);
    default:
      return QString();
  }
}

DateTimeSections::DateTimeSections(QDateTimeEdit* field) : QObject(field), field_(field) {
  field->installEventFilter(this);
  // The field's own handlers, connected when it was made, have moved its section by the time
  // these run: the key, click or focus that moved the selection has the section in its new place.
  QLineEdit* edit = field->findChild<QLineEdit*>();
  if (!edit) return;
  connect(edit, &QLineEdit::cursorPositionChanged, this, [this] { Update(); });
  connect(edit, &QLineEdit::selectionChanged, this, [this] { Update(); });
}

QString DateTimeSections::BaseName() const {
  // A name given since by the field's owner stands; the one given here stands for the base.
  if (!given_.isEmpty() && field_->accessibleName() == given_) return base_;
  return field_->accessibleName();
}

bool DateTimeSections::eventFilter(QObject* watched, QEvent* event) {
  // The focus coming in: named by its section before the reader hears the field take the focus
  // (the accessibility event of the focus follows the focus-in event). Going out: its own name.
  if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) Update();
  return QObject::eventFilter(watched, event);
}

void DateTimeSections::Update() {
  if (!field_) return;
  const QString base = BaseName();
  if (!field_->hasFocus()) {
    told_ = QDateTimeEdit::NoSection;
    if (!given_.isEmpty() && field_->accessibleName() == given_) field_->setAccessibleName(base);
    given_.clear();
    return;
  }
  const QDateTimeEdit::Section section = field_->currentSection();
  const QString spoken = SectionName(section);
  const QString name = spoken.isEmpty() ? base
                       : base.isEmpty() ? spoken
                                        : base + QStringLiteral(", ") + spoken;
  if (name != field_->accessibleName()) {
    base_ = base;
    given_ = name;
    field_->setAccessibleName(name);  // announced as the name changing
  }
  if (section == told_) return;
  told_ = section;
  // The section's digits, which the field selects, told as the field's text selection: the
  // line edit inside tells its own, but it is no object a reader knows of.
  const QLineEdit* edit = field_->findChild<QLineEdit*>();
  if (!edit || !QAccessible::isActive()) return;
  const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
  const int end = edit->hasSelectedText() ? edit->selectionEnd() : edit->cursorPosition();
  QAccessibleTextSelectionEvent selection(field_.data(), start, end);
  selection.setCursorPosition(edit->cursorPosition());
  QAccessible::updateAccessibility(&selection);
}

}  // namespace vt
