// CVantrelFromToDialog: "Time axis From To" of a graph window. Two date pickers and two time
// pickers (From and To, dates in the numeric short format, times with step arrows, limited to
// 1990-01-01 00:00:00 .. 2030-12-31 23:59:59) edit a CVantrelFromToRange; each change goes into
// the range at once, OK puts an inverted range in order. The pickers take typed digits as any
// date field does (vt::DateTimeField). QtFromToPicker runs it for the document's command.
#pragma once
#undef slots
#include <QDialog>

#include "document/ui/CVantrelFromToRange.h"
#include "platform/gui/qt/DateTimeField.h"

namespace vt_ui {

class CVantrelFromToDialog : public QDialog {
 public:
  CVantrelFromToDialog(CVantrelFromToRange& range, QWidget* parent = nullptr);

  vt::DateTimeField* DatePicker(bool to) const { return to ? toDate_ : fromDate_; }
  vt::DateTimeField* TimePicker(bool to) const { return to ? toTime_ : fromTime_; }
  void accept() override;

 private:
  CVantrelFromToRange& range_;
  vt::DateTimeField* fromDate_;
  vt::DateTimeField* fromTime_;
  vt::DateTimeField* toDate_;
  vt::DateTimeField* toTime_;
};

class QtFromToPicker : public FromToPicker {
 public:
  explicit QtFromToPicker(QWidget* owner) : owner_(owner) {}
  bool Run(CVantrelFromToRange& range) override;

 private:
  QWidget* owner_;
};

}  // namespace vt_ui
