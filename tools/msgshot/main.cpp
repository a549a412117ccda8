// msgshot: shows the Msgdesk box for message 10003 (OK and Cancel) on the offscreen platform,
// saves a picture of it to the PNG path given on the command line, and closes it with Esc.
// It lets a person (or a CI artefact) look at a real box without a display. It prints the path and
// then the buttons' texts as the box shows them ("buttons: OK|Cancel"), so that a check can read
// which language the buttons took on the machine it runs on.
// `msgshot --file-dialog PICTURE` does the same with the program's file-open dialog (Qt's own),
// printing its "Look in:" label ("look in: ...") and its buttons, accept first ("buttons:
// Open|Cancel"), then cancels it. Both start as the program does (vt::Application), so the texts
// are in the language the program would show.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <string_view>

#include "msgdesk/Msgdesk.h"
#include "platform/gui/Application.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/qt/MessageBoxDialog.h"
#include "platform/gui/qt/MessageBoxWatch.h"

namespace {

int ShowMessageBox(const QString& path, const char* name) {
  bool saved = false;
  QStringList buttons;
  vt::OnNextMessageBox([&](vt::MessageBoxDialog& box) {
    saved = box.grab().save(path, "PNG");
    for (const QPushButton* button : box.Buttons()) buttons << button->text().remove(u'&');
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &escape);
  });
  int answer = DisplayMessage(0, 10003, vt::kMbOkCancel);
  if (!saved) {
    std::fprintf(stderr, "msgshot: could not save %s\n", name);
    return 1;
  }
  if (answer != vt::kIdCancel) {
    std::fprintf(stderr, "msgshot: the box answered %d to Esc, expected %d\n", answer, vt::kIdCancel);
    return 1;
  }
  std::printf("%s\nbuttons: %s\n", name, buttons.join(u'|').toUtf8().constData());
  return 0;
}

int ShowFileDialog(const QString& path, const char* name) {
  bool seen = false;
  bool saved = false;
  QString lookIn;
  QStringList buttons;
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    poll.stop();
    seen = true;
    saved = dialog->grab().save(path, "PNG");
    if (const auto* label = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))) lookIn = label->text();
    if (const auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
      for (QDialogButtonBox::ButtonRole role : {QDialogButtonBox::AcceptRole, QDialogButtonBox::RejectRole})
        for (const QAbstractButton* button : box->buttons())
          if (box->buttonRole(const_cast<QAbstractButton*>(button)) == role)
            buttons << button->text().remove(u'&');
    }
    dialog->reject();
  });
  poll.start();
  vt::OpenFileRequest request;
  request.folder = QDir::rootPath().toStdString();
  vt::OpenFileResult result = vt::OpenFiles(request);
  if (!seen) {
    std::fprintf(stderr, "msgshot: no file dialog appeared\n");
    return 1;
  }
  if (!saved) {
    std::fprintf(stderr, "msgshot: could not save %s\n", name);
    return 1;
  }
  if (result.button == vt::kIdOk) {
    std::fprintf(stderr, "msgshot: the cancelled file dialog answered OK\n");
    return 1;
  }
  std::printf("%s\nlook in: %s\nbuttons: %s\n", name, lookIn.toUtf8().constData(),
              buttons.join(u'|').toUtf8().constData());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool fileDialog = argc == 3 && std::string_view(argv[1]) == "--file-dialog";
  if (argc != 2 && !fileDialog) {
    std::fprintf(stderr, "usage: msgshot [--file-dialog] <picture.png>\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  vt::Application loop(argc, argv);
  const char* name = argv[argc - 1];
  const QString path = QString::fromLocal8Bit(name);
  QDir().mkpath(QFileInfo(path).absolutePath());
  // Give up rather than hang should the box or dialog not be found.
  QTimer::singleShot(10000, [] { QCoreApplication::exit(3); });
  return fileDialog ? ShowFileDialog(path, name) : ShowMessageBox(path, name);
}
