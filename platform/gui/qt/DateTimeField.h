// DateTimeField: a date or time field that takes typed digits as a date field should. A click,
// or the focus coming in, selects the section (year, month, hour, ...) under the cursor, and a
// digit typed into a section that is already full replaces it instead of being dropped, so the
// user can type over a value without first selecting it. A date is always shown with numbers
// (the locale's short order and separators, every section zero-padded), never a month name
// that digits cannot edit.
#pragma once
#undef slots
#include <QDateTimeEdit>

namespace vt {

class DateTimeField : public QDateTimeEdit {
 public:
  enum class Kind { Date, Time };
  // A date field in the locale's numeric short format, or a time field in "HH:mm:ss".
  DateTimeField(Kind kind, QWidget* parent = nullptr);

  // The locale's short date format made numeric and zero-padded: "d MMM yyyy" and other forms
  // with a month name become "yyyy/MM/dd"; "M/d/yy" becomes "MM/dd/yyyy".
  static QString NumericDateFormat(const QString& localeShortFormat);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Selects the section that holds the text cursor.
  void SelectCursorSection();
  // The number of characters the current section shows when it is complete.
  int FullLength(Section section) const;
};

}  // namespace vt
