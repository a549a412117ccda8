// The "Version information" box as a small Qt dialog (see CAboutDlg.h). The window manager
// shortens a caption that is wider than the window's title bar leaves room for, so the box is
// made wide enough for its caption in a bold title font beside the frame's buttons.
#include "app/CAboutDlg.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/gui/StringTable.h"

namespace {

constexpr uint32_t kIdsVersion = 105;
// Beside the caption a title bar holds the window icon and up to three buttons; room for five
// title-bar squares keeps clear of the buttons and of the frame's borders.
constexpr int kTitleBarSquares = 5;

// The least width of the box that leaves its caption whole in the title bar.
int CaptionRoom(const QWidget& box, const QString& caption) {
  QFont bold = box.font();
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(caption) +
         kTitleBarSquares * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
}

}  // namespace

std::string CAboutDlg::VersionText() { return vt::LoadString(kIdsVersion); }

int CAboutDlg::DoModal() {
  auto* owner = static_cast<QWidget*>(vt::WindowNative(m_parent));
  QDialog box(owner ? owner->window() : nullptr);
  // A dialog's title bar with its close button alone: a box of fixed size has nothing to
  // minimise or maximise, and a window manager offers neither when the flags name only these.
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowCloseButtonHint);
  box.setObjectName("CAboutDlg");
  box.setWindowTitle("Version information");
  auto* layout = new QVBoxLayout(&box);
  auto* version = new QLabel(QString::fromStdString(VersionText()), &box);
  version->setObjectName("version");
  version->setAlignment(Qt::AlignCenter);
  layout->addWidget(version);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  buttons->setCenterButtons(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  layout->addWidget(buttons);
  // A fixed size: a window manager then draws no resize handle along the bottom (a stray bar
  // below OK).
  box.setFixedSize(std::max(CaptionRoom(box, box.windowTitle()), box.sizeHint().width()),
                   box.sizeHint().height());
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  return 1;
}
