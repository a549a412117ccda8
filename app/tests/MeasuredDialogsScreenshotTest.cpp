// Pictures of the About box and of the storage operation dialog showing the widest area name
// there is (30 capital W, in a name label and typed into the name field), taken from the whole
// screen. Runs only when VT_SCREENSHOT_DIR names the folder for the pictures (xvfb_dialogs.sh
// runs it under a virtual X server); skipped otherwise.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>
#include <memory>
#include <string>

#include "app/CVantrelApp.h"
#include "app/dialogs/CDlgDAreaMessage.h"
#include "app/tests/ModalWatch.h"
#include "app/tests/ScreenshotTest.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PumpUntil.h"
#include "store/CVTImportManager.h"

namespace {

class MeasuredDialogsScreenshotTest : public vt_test::ScreenshotTest {};

TEST_F(MeasuredDialogsScreenshotTest, AboutBoxAndTheWidestAreaName) {
  auto app = std::make_unique<CVantrelApp>();
  ASSERT_TRUE(app->InitInstance());
  ASSERT_TRUE(vt::PumpUntil([&] { return app->m_importManager->IsIdle(); }, 30000));

  bool shot = false;
  {
    const vt_test::ModalWatch watch(
        "the About box", [](QWidget* box) { return box->findChild<QLabel*>("version") != nullptr; },
        [&](QWidget* box) {
          Show();
          shot = SaveScreen("about_box.png");
          box->close();
        });
    app->OnAppAbout();
    EXPECT_TRUE(watch.Seen());
  }
  EXPECT_TRUE(shot);

  const std::string widest(30, 'W');
  SDataAreaInfo areas[2];
  areas[0].name = "Line 1";
  areas[1].name = widest;
  const struct {
    int mode;
    const char* picture;
  } operations[] = {{vt::AREA_MODE_RENAME, "area_operation_widest_name.png"},
                    {vt::AREA_MODE_BACKUP, "area_backup_widest_name.png"}};
  for (const auto& o : operations) {
    shot = false;
    vt::OnNextDialog(CDlgDAreaMessage::kTemplateId, [&](vt::DialogWindow& window) {
      auto& dialog = dynamic_cast<CDlgDAreaMessage&>(window);
      const int field = o.mode == vt::AREA_MODE_RENAME ? CGVTDAreaMessageRoot::kRenameId
                                                       : CGVTDAreaMessageRoot::kBackupNameId;
      dialog.m_root->SetEditText(field, widest);
      dialog.m_root->UpdateOkButton();
      Show();
      shot = SaveScreen(o.picture);
      window.EndDialog(2);
    });
    CDlgDAreaMessage dialog;
    dialog.mode = o.mode;
    dialog.current = 0;
    dialog.selected = 1;
    dialog.count = 2;
    dialog.areas = areas;
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_TRUE(shot) << o.picture;
  }
  app->ExitInstance();
}

}  // namespace
