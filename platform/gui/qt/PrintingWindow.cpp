// The printing window of a print job.
#include "platform/gui/qt/PrintingWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/PrintJob.h"
#include "platform/gui/StringTable.h"

namespace vt {

namespace {

QString Text(uint32_t id) { return QString::fromStdString(LoadString(id)); }

}  // namespace

PrintingWindow::PrintingWindow(QWidget* owner, const QString& title, const QString& target)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("dialog.printing"));
  setWindowTitle(Text(kIdsPrintingCaption));
  setWindowModality(Qt::ApplicationModal);
  auto* column = new QVBoxLayout(this);
  auto* name = new QLabel(title, this);
  name->setObjectName(QStringLiteral("printing.title"));
  name->setAlignment(Qt::AlignHCenter);
  column->addWidget(name);
  auto* where = new QLabel(Text(kIdsPrintingOn).arg(target), this);
  where->setObjectName(QStringLiteral("printing.target"));
  where->setAlignment(Qt::AlignHCenter);
  column->addWidget(where);
  page_ = new QLabel(this);
  page_->setObjectName(QStringLiteral("printing.page"));
  page_->setAlignment(Qt::AlignHCenter);
  column->addWidget(page_);
  auto* row = new QHBoxLayout;
  row->addStretch();
  cancel_ = new QPushButton(Text(kIdsPrintingCancel), this);
  cancel_->setObjectName(QStringLiteral("printing.cancel"));
  cancel_->setDefault(true);
  row->addWidget(cancel_);
  row->addStretch();
  column->addLayout(row);
  connect(cancel_, &QPushButton::clicked, this, &PrintingWindow::reject);
  setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
}

void PrintingWindow::ShowPage(int page) {
  page_->setText(Text(kIdsPrintingPage).arg(page));
  if (!isVisible()) show();
  // The program paints and the Cancel click arrives between pages; the window's modality keeps
  // every other window from taking input meanwhile.
  QApplication::processEvents();
}

void PrintingWindow::reject() {
  // The job stops after its current page and closes the window itself.
  cancelled_ = true;
  cancel_->setEnabled(false);
}

}  // namespace vt
