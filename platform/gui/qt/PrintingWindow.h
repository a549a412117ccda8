// The window a print job shows while its pages go out: the job's name, where it prints, the page
// being printed, and Cancel. It is modal to the whole program, so nothing else changes the
// document while its pages are drawn, yet the program keeps painting between pages. Cancel (or
// Escape, or the close box) asks the job to stop after the page it is on.
#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace vt {

class PrintingWindow : public QDialog {
  Q_OBJECT
 public:
  // title: the job's name; target: the printer, or the file the job writes.
  PrintingWindow(QWidget* owner, const QString& title, const QString& target);

  // Shows "page" as the one printing now and lets the program paint and take the Cancel click.
  void ShowPage(int page);
  bool Cancelled() const { return cancelled_; }
  const QLabel* PageLabel() const { return page_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  void reject() override;

 private:
  QLabel* page_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool cancelled_ = false;
};

}  // namespace vt
