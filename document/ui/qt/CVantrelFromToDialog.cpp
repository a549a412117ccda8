// CVantrelFromToDialog: the pickers laid out in one row, filled from the range's fields and
// writing every change back into it.
#include "document/ui/qt/CVantrelFromToDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/gui/StringTable.h"

namespace vt_ui {
namespace {

constexpr int kTitleId = 5003;
// "start date", "start time", "end date", "end time", as the search conditions' boxes are named.
constexpr uint32_t kIdsStartDate = 5040, kIdsStartTime = 5041, kIdsEndDate = 5042, kIdsEndTime = 5043;

// A picker's name for a screen reader: no label stands beside the pickers (a dash alone between
// the two ends), so each is named by the end and the part it sets.
QString PickerName(uint32_t id) {
  QString name = QString::fromStdString(vt::LoadString(id));
  if (!name.isEmpty()) name[0] = name[0].toUpper();
  return name;
}

QDate DateOf(const vt::SystemTime& st) { return QDate(st.wYear, st.wMonth, st.wDay); }
QTime TimeOf(const vt::SystemTime& st) { return QTime(st.wHour, st.wMinute, st.wSecond); }

}  // namespace

CVantrelFromToDialog::CVantrelFromToDialog(CVantrelFromToRange& range, QWidget* parent)
    : QDialog(parent), range_(range) {
  setWindowTitle(QString::fromStdString(vt::LoadString(kTitleId)));
  const QDate first(1990, 1, 1), last(2030, 12, 31);
  auto makeDate = [&](bool to) {
    auto* edit = new vt::DateTimeField(vt::DateTimeField::Kind::Date, this);
    edit->setDateRange(first, last);
    edit->setDate(DateOf(range_.Fields(to)));
    connect(edit, &QDateTimeEdit::dateChanged, this,
            [this, to](QDate d) { range_.SetDate(to, d.year(), d.month(), d.day()); });
    return edit;
  };
  auto makeTime = [&](bool to) {
    auto* edit = new vt::DateTimeField(vt::DateTimeField::Kind::Time, this);
    edit->setTime(TimeOf(range_.Fields(to)));
    edit->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    connect(edit, &QDateTimeEdit::timeChanged, this,
            [this, to](QTime t) { range_.SetTime(to, t.hour(), t.minute(), t.second()); });
    return edit;
  };
  fromDate_ = makeDate(false), fromTime_ = makeTime(false);
  toDate_ = makeDate(true), toTime_ = makeTime(true);
  fromDate_->setAccessibleName(PickerName(kIdsStartDate));
  fromTime_->setAccessibleName(PickerName(kIdsStartTime));
  toDate_->setAccessibleName(PickerName(kIdsEndDate));
  toTime_->setAccessibleName(PickerName(kIdsEndTime));

  auto* row = new QHBoxLayout;
  row->addWidget(fromDate_);
  row->addWidget(fromTime_);
  row->addWidget(new QLabel("-", this));
  row->addWidget(toDate_);
  row->addWidget(toTime_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}

void CVantrelFromToDialog::accept() {
  range_.Accept();
  QDialog::accept();
}

bool QtFromToPicker::Run(CVantrelFromToRange& range) {
  CVantrelFromToDialog dialog(range, owner_);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace vt_ui
