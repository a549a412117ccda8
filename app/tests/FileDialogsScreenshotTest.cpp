// Pictures of the file and folder dialogs (File > Open, File > Manual import > Folder...) over the
// main window, taken with the same picture script the real-program roads use, from outside the
// process as a user's screen reader sees it. A dialog lies wholly inside the main window; a
// picture that shows its client area as one flat colour is the fault this guards against. Runs
// only when VT_SCREENSHOT_DIR names the folder for the pictures (xvfb_dialogs.sh runs it under a
// virtual X server); skipped otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QSet>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/CVantrelApp.h"
#include "app/tests/ScreenshotTest.h"
#include "platform/gui/PumpUntil.h"

namespace {

class FileDialogsScreenshotTest : public vt_test::ScreenshotTest {};

// How many colours the picture has inside rect (a few pixels in from its edges).
int ColoursInside(const QImage& picture, QRect rect) {
  rect = rect.adjusted(4, 4, -4, -4).intersected(picture.rect());
  QSet<QRgb> colours;
  for (int y = rect.top(); y <= rect.bottom(); y += 2)
    for (int x = rect.left(); x <= rect.right(); x += 2) colours.insert(picture.pixel(x, y));
  return int(colours.size());
}

TEST_F(FileDialogsScreenshotTest, DialogsOverTheMainWindowArePictured) {
  struct Case {
    const char* objectName;
    const char* picture;
    std::function<void(CVantrelApp&)> open;
  };
  const Case cases[] = {
      {"dialog.openfile", "open_file_dialog.png", [](CVantrelApp& a) { a.OnFileOpen(); }},
      {"dialog.folder", "import_folder_chooser.png", [](CVantrelApp& a) { a.OnManualImportFolder(); }},
  };

  auto app = std::make_unique<CVantrelApp>(vt::AppFactory::Standard());
  ASSERT_TRUE(app->InitInstance());
  vt::PumpBriefly(300);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.objectName);
    const std::string path = Out(c.picture);
    bool seen = false;
    int exitCode = -1;
    QRect client;
    // The dialog runs its own loop; the watch finds it there, lets it paint, pictures the screen
    // and closes it.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || dialog->objectName() != QLatin1String(c.objectName)) return;
      watch.stop();
      seen = true;
      for (int i = 0; i < 5; ++i) vt::PumpBriefly(60);
      client = dialog->geometry();
      const std::string command = std::string("'") + VT_PICTURE_SCRIPT + "' '" + path + "'";
      exitCode = std::system(command.c_str());
      dialog->reject();
    });
    watch.start();
    c.open(*app);
    watch.stop();

    ASSERT_TRUE(seen);
    ASSERT_EQ(exitCode, 0);
    const QImage picture(QString::fromStdString(path));
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.rect().contains(client));
    EXPECT_GT(ColoursInside(picture, client), 1) << "the dialog's client area is one flat colour in " << path;
  }
  app->ExitInstance();
}

}  // namespace
