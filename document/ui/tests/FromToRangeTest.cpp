// The from-to range: seconds broken down in the display zone, picker changes turned back into
// UTC seconds, and OK giving the same range for both orders of entry.
#include <gtest/gtest.h>

#include "document/ui/CVantrelFromToRange.h"
#undef slots
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "document/ui/qt/CVantrelFromToDialog.h"
#include "trend/testing/ScopedDisplayZone.h"

namespace {

class FromToRangeTest : public ::testing::Test {
 protected:
  // Nine hours east of UTC, without daylight saving; the display zone follows the computer's.
  const vt_test::ScopedDisplayZone zone_{"Asia/Tokyo"};
};

// 2023-11-14 22:13:20 UTC, 2023-11-15 07:13:20 in the display zone.
constexpr int64_t kT = 1700000000;

TEST_F(FromToRangeTest, FieldsAreTheDisplayZoneBreakdown) {
  vt_ui::CVantrelFromToRange r(kT, kT + 3600);
  const vt::SystemTime& from = r.Fields(false);
  EXPECT_EQ(from.wYear, 2023);
  EXPECT_EQ(from.wMonth, 11);
  EXPECT_EQ(from.wDay, 15);
  EXPECT_EQ(from.wHour, 7);
  EXPECT_EQ(from.wMinute, 13);
  EXPECT_EQ(from.wSecond, 20);
  EXPECT_EQ(from.wMilliseconds, 0);
  EXPECT_EQ(r.Fields(true).wHour, 8);
}

TEST_F(FromToRangeTest, PickerChangesBecomeUtcSeconds) {
  vt_ui::CVantrelFromToRange r(kT, kT + 3600);
  r.SetDate(false, 2023, 11, 16);  // one day later, same clock time
  EXPECT_EQ(r.From(), kT + 86400);
  r.SetTime(true, 0, 0, 0);  // 2023-11-15 00:00:00 in the zone: 2023-11-14 15:00 UTC
  EXPECT_EQ(r.To(), kT - (7 * 3600 + 13 * 60 + 20));
  r.SetDate(true, 2023, 2, 30);  // no such day: nothing changes
  EXPECT_EQ(r.To(), kT - (7 * 3600 + 13 * 60 + 20));
}

TEST_F(FromToRangeTest, BothOrdersOfEntryGiveOneRange) {
  vt_ui::CVantrelFromToRange forward(kT, kT), backward(kT, kT);
  forward.SetTime(true, 9, 0, 0);
  backward.SetTime(false, 9, 0, 0);
  forward.Accept();
  backward.Accept();
  EXPECT_EQ(forward.From(), backward.From());
  EXPECT_EQ(forward.To(), backward.To());
  EXPECT_LT(forward.From(), forward.To());
  EXPECT_EQ(backward.Fields(false).wHour, 7);
}

// The dialog: pickers start at the range, are limited to 1990 .. 2030, are named by what they
// set, write every change into the range, and OK puts a To before From in order.
TEST_F(FromToRangeTest, DialogEditsTheRange) {
  vt_ui::CVantrelFromToRange r(kT, kT + 3600);
  vt_ui::CVantrelFromToDialog dialog(r);
  EXPECT_EQ(dialog.windowTitle(), "Trend display section specification");
  EXPECT_EQ(dialog.DatePicker(false)->date(), QDate(2023, 11, 15));
  EXPECT_EQ(dialog.TimePicker(true)->time(), QTime(8, 13, 20));
  EXPECT_EQ(dialog.DatePicker(true)->minimumDate(), QDate(1990, 1, 1));
  EXPECT_EQ(dialog.DatePicker(true)->maximumDate(), QDate(2030, 12, 31));
  // No label stands beside the pickers: a screen reader reads each by the end and part it sets.
  EXPECT_EQ(dialog.DatePicker(false)->accessibleName(), "Start date");
  EXPECT_EQ(dialog.TimePicker(false)->accessibleName(), "Start time");
  EXPECT_EQ(dialog.DatePicker(true)->accessibleName(), "End date");
  EXPECT_EQ(dialog.TimePicker(true)->accessibleName(), "End time");

  dialog.DatePicker(false)->setDate(QDate(2023, 11, 16));  // From a day later, after To
  EXPECT_EQ(r.From(), kT + 86400);
  dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(r.From(), kT + 3600);
  EXPECT_EQ(r.To(), kT + 86400);
}

// Digits typed into the dialog's fields edit them as in any date field: a click or the focus
// selects a section, a digit typed into a full section replaces it, a complete section hands on
// to the next one, and the date is all numbers under the plain C locale (no month name).
TEST_F(FromToRangeTest, TypedDigitsEditTheFields) {
  const QLocale before;
  QLocale::setDefault(QLocale::c());
  struct Case {
    const char* what;
    bool to, date;
    int clickAt;       // character position clicked, or -1: the focus comes by Tab
    const char* keys;  // digits, and 'H' for the Home key (the cursor to the start, nothing selected)
    QDate wantDate;
    QTime wantTime;
  } cases[] = {
      {"month clicked", false, true, 6, "03", QDate(2023, 3, 15), {}},
      {"day clicked", false, true, 9, "20", QDate(2023, 11, 20), {}},
      {"year clicked", false, true, 2, "2019", QDate(2019, 11, 15), {}},
      {"month then day", false, true, 5, "0210", QDate(2023, 2, 10), {}},
      {"tabbed into", true, true, -1, "2024", QDate(2024, 11, 15), {}},
      {"hour clicked", true, false, 1, "17", {}, QTime(17, 13, 20)},
      {"seconds clicked", true, false, 7, "45", {}, QTime(8, 13, 45)},
      {"full hour, nothing selected", true, false, 7, "H17", {}, QTime(17, 13, 20)},
      {"whole time", false, false, 0, "235958", {}, QTime(23, 59, 58)},
  };
  for (const Case& c : cases) {
    vt_ui::CVantrelFromToRange r(kT, kT + 3600);
    vt_ui::CVantrelFromToDialog dialog(r);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QDateTimeEdit* field = c.date ? static_cast<QDateTimeEdit*>(dialog.DatePicker(c.to))
                                  : static_cast<QDateTimeEdit*>(dialog.TimePicker(c.to));
    EXPECT_FALSE(dialog.DatePicker(c.to)->text().contains(QRegularExpression("[A-Za-z]"))) << c.what;
    auto* edit = field->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    if (c.clickAt < 0) {
      field->setFocus(Qt::TabFocusReason);
    } else {
      const int old = edit->cursorPosition();
      edit->setCursorPosition(c.clickAt);
      const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
      edit->setCursorPosition(old);
      QTest::mouseClick(edit, Qt::LeftButton, {}, at);
    }
    for (const char* k = c.keys; *k; ++k)
      QTest::keyClick(field, *k == 'H' ? Qt::Key_Home : Qt::Key(Qt::Key_0 + (*k - '0')));
    const vt::SystemTime& got = r.Fields(c.to);
    if (c.date) {
      EXPECT_EQ(field->date(), c.wantDate) << c.what;
      EXPECT_EQ(QDate(got.wYear, got.wMonth, got.wDay), c.wantDate) << c.what;
    } else {
      EXPECT_EQ(field->time(), c.wantTime) << c.what;
      EXPECT_EQ(QTime(got.wHour, got.wMinute, got.wSecond), c.wantTime) << c.what;
    }
  }
  QLocale::setDefault(before);
}

}  // namespace
