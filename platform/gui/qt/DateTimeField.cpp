// DateTimeField: section selection on click and focus, digits over a full section, and the
// numeric date format.
#include "platform/gui/qt/DateTimeField.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>

#include "platform/gui/qt/DateTimeSections.h"

namespace vt {

namespace {

QVariant StartValue(DateTimeField::Kind kind) {
  return kind == DateTimeField::Kind::Date ? QVariant(QDate(2000, 1, 1)) : QVariant(QTime(0, 0, 0));
}

bool IsDigitKey(const QKeyEvent* e) {
  const QString text = e->text();
  const Qt::KeyboardModifiers other = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  return other == Qt::NoModifier && text.size() == 1 && text.at(0).isDigit();
}

}  // namespace

DateTimeField::DateTimeField(Kind kind, QWidget* parent)
    : QDateTimeEdit(StartValue(kind), kind == Kind::Date ? QMetaType::QDate : QMetaType::QTime, parent) {
  setDisplayFormat(kind == Kind::Date ? NumericDateFormat(locale().dateFormat(QLocale::ShortFormat))
                                      : QStringLiteral("HH:mm:ss"));
  lineEdit()->installEventFilter(this);
  DateTimeSections::Watch(this);  // a reader hears which section the keys are in
}

QString DateTimeField::NumericDateFormat(const QString& localeShortFormat) {
  // The order of day, month and year and the separator between them, as the locale has them.
  QString order, separator;
  for (qsizetype i = 0; i < localeShortFormat.size();) {
    const QChar c = localeShortFormat.at(i);
    qsizetype n = 1;
    while (i + n < localeShortFormat.size() && localeShortFormat.at(i + n) == c) ++n;
    if (c == u'd' && n <= 2)
      order += u'd';
    else if (c == u'M' && n <= 2)
      order += u'M';
    else if (c == u'y')
      order += u'y';
    else if (c == u'M' || c == u'd')
      return QStringLiteral("yyyy/MM/dd");  // a month or day name: no digits to type into
    else if (separator.isEmpty() && !c.isLetter() && c != u'\'')
      separator = localeShortFormat.mid(i, n);
    i += n;
  }
  if (order.size() != 3 || !order.contains(u'd') || !order.contains(u'M') || !order.contains(u'y') ||
      separator.isEmpty())
    return QStringLiteral("yyyy/MM/dd");
  QString format;
  for (const QChar c : order) {
    if (!format.isEmpty()) format += separator;
    format += c == u'y' ? QStringLiteral("yyyy") : QString(2, c);
  }
  return format;
}

void DateTimeField::SelectCursorSection() {
  const Section section = currentSection();
  if (section != NoSection) setSelectedSection(section);
}

int DateTimeField::FullLength(Section section) const {
  switch (section) {
    case YearSection:
      return displayFormat().contains(QStringLiteral("yyyy")) ? 4 : 2;
    case MSecSection:
      return 3;
    case AmPmSection:
      return sectionText(section).size();
    default:
      return 2;
  }
}

bool DateTimeField::eventFilter(QObject* watched, QEvent* event) {
  // The press has put the cursor into a section by now; a drag that selected text keeps it.
  if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !lineEdit()->hasSelectedText())
    SelectCursorSection();
  return QDateTimeEdit::eventFilter(watched, event);
}

void DateTimeField::focusInEvent(QFocusEvent* event) {
  QDateTimeEdit::focusInEvent(event);
  // A click selects its section when the button comes up; any other way in selects here.
  if (event->reason() != Qt::MouseFocusReason && !lineEdit()->hasSelectedText()) SelectCursorSection();
}

void DateTimeField::keyPressEvent(QKeyEvent* event) {
  if (IsDigitKey(event) && !lineEdit()->hasSelectedText()) {
    const Section section = currentSection();
    if (section != NoSection && sectionText(section).size() >= FullLength(section))
      setSelectedSection(section);
  }
  QDateTimeEdit::keyPressEvent(event);
}

}  // namespace vt
