// The name dialog of saved search conditions (see CSearchConditionSaveDialog.h).
#include "app/qt/CSearchConditionSaveDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "msgdesk/Msgdesk.h"
#include "platform/gui/Application.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/qt/TextLimits.h"
#include "store/CSearchConditionStore.h"

namespace {
constexpr int kMsgOverwriteCondition = 10014;
}

CSearchConditionSaveDialog::CSearchConditionSaveDialog(CSearchConditionStore* store, QWidget* parent)
    : QDialog(parent), m_store(store), m_field(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("Save the search cond. "));
  m_field->setObjectName(QString::number(kNameFieldId));
  new vt::TextLimits(m_field, kMaxNameLength);  // counts characters, as QLineEdit's own limit does not
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("Name"), this);
  label->setBuddy(m_field);  // the field is read by the label beside it
  row->addWidget(label);
  row->addWidget(m_field, 1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(2); });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
  // The title bar is only as wide as the dialog: wide enough for the whole caption beside the
  // frame's icon and buttons, or the window system cuts it ("Save t... cond.").
  setMinimumWidth(CaptionRoomWidth(windowTitle()));
}

int CSearchConditionSaveDialog::CaptionRoomWidth(const QString& caption) {
  QFont bold = QApplication::font();
  bold.setBold(true);  // title bars draw their captions bold more often than not
  return QFontMetrics(bold).horizontalAdvance(caption) + kTitleBarFurniture;
}

void CSearchConditionSaveDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_field->setText(QString::fromStdString(m_name));
  m_field->selectAll();  // typing replaces the name offered
  m_field->setFocus();
}

int CSearchConditionSaveDialog::DoModal() { return exec() == 1 ? 1 : 2; }

bool CSearchConditionSaveDialog::OnOK() {
  const QString name = m_field->text().trimmed();
  if (name.isEmpty()) {
    m_field->setFocus();
    return false;
  }
  if (m_store && m_store->Exists(name.toStdString())) {
    vt::Application* loop = vt::Application::Current();
    if (DisplayMessage(loop ? loop->MainWindow() : 0, kMsgOverwriteCondition, vt::kMbOkCancel) != vt::kIdOk) {
      m_field->setFocus();
      return false;
    }
  }
  m_name = name.toStdString();
  done(1);
  return true;
}
