// Pictures of the automatic-import folder dialog, of the import progress window during a manual
// import, of the conversion and "Save graph as" dialogs and of the display and print settings,
// taken from the whole screen. Runs only
// when VT_SCREENSHOT_DIR names the folder for the pictures (xvfb_dialogs.sh runs it under a virtual
// X server); skipped otherwise.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/CVantrelApp.h"
#include "app/dialogs/CConfigurationFile.h"
#include "app/dialogs/CDlgFileConvert.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CDlgDataConvert.h"
#include "document/ui/CDlgGraphConfiguration.h"
#include "document/ui/CDlgGraphNameInput.h"
#include "document/ui/CDlgPrintConfig.h"
#include "platform/base/FileSystem.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"
#include "store/CVTImportManager.h"
#include "testing/TempFolder.h"

namespace {

// A manual run that lasts until the picture is taken.
class SlowWorker : public CVTImportManager {
 public:
  // Stops the run before the worker's members go, since Step still reads release while a run
  // lasts.
  ~SlowWorker() override { Stop(); }
  // Atomic because the test sets it from its own thread while the run's steps read it.
  std::atomic<bool> release{false};

 protected:
  // Starts every run with nothing to prepare.
  bool Begin() override { return true; }
  // Each step waits 2 ms and asks for another until release is set, so a run lasts exactly as long
  // as the test holds it.
  bool Step() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return !release;
  }
};

class DialogScreenshotTest : public vt_test::ScreenshotTest {};

TEST_F(DialogScreenshotTest, FolderDialogAndProgressWindow) {
  CConfigurationFile prepared;
  prepared.SetDefaults(root_);
  // Three folder rows with differing settings, so the dialog's table shows more than one kind of
  // line.
  prepared.m_folderTable[0] = {true, true, "/srv/recorders/line-1", 0};
  prepared.m_folderTable[1] = {false, false, "/srv/recorders/line-2/display", 1};
  prepared.m_folderTable[2] = {true, true, "/mnt/share/plant B", 2};
  prepared.m_interval = 2;
  ASSERT_TRUE(prepared.SaveConfiguration());

  SlowWorker* worker = nullptr;
  vt::AppFactory factory = vt::AppFactory::Standard();
  // The returned unique_ptr hands the worker to the app; the raw pointer kept here lets the test
  // drive release.
  factory.importManager = [&worker] {
    auto w = std::make_unique<SlowWorker>();
    worker = w.get();
    return w;
  };
  auto app = std::make_unique<CVantrelApp>(factory);
  ASSERT_TRUE(app->InitInstance());
  // Setting release lets the start-up run finish, and clearing it after the idle wait keeps the
  // later manual run going until its picture is taken.
  worker->release = true;  // the start-up run ends at once
  ASSERT_TRUE(vt::PumpUntil([&] { return app->m_importManager->IsIdle(); }, 30000));
  worker->release = false;

  bool shot = false;
  // The handler runs inside OnAutoImportSettings once the dialog opens: two pumps let it paint
  // before the screen is saved, and EndDialog(2) lets the call return.
  vt::OnNextDialog(329, [&](vt::DialogWindow& d) {
    vt::PumpBriefly(300);
    vt::PumpBriefly(300);
    shot = SaveScreen("import_folder_dialog.png");
    d.EndDialog(2);
  });
  app->OnAutoImportSettings();
  EXPECT_TRUE(shot);

  vt::ScriptedCommonDialogs script;
  // Answers the folder chooser that the manual import opens with root_.
  script.QueueFolder(root_, true);
  app->OnManualImportFolder();
  // The worker still holds the run, so the progress window is showing while these pumps let it
  // paint.
  vt::PumpBriefly(300);
  vt::PumpBriefly(300);
  EXPECT_TRUE(SaveScreen("import_progress.png"));
  // The run is released and awaited before ExitInstance, so the app does not exit with an import
  // under way.
  worker->release = true;
  ASSERT_TRUE(vt::PumpUntil([&] { return app->m_importManager->IsIdle(); }, 30000));
  app->ExitInstance();
}

TEST_F(DialogScreenshotTest, ConversionDialogs) {
  auto app = std::make_unique<CVantrelApp>();
  ASSERT_TRUE(app->InitInstance());
  ASSERT_TRUE(vt::PumpUntil([&] { return app->m_importManager->IsIdle(); }, 30000));

  // name is copied into the handler because the handler runs later, inside DoModal, after this
  // call has returned.
  auto picture = [&](int templateId, const std::string& name) {
    vt::OnNextDialog(templateId, [&, name](vt::DialogWindow& d) {
      vt::PumpBriefly(300);
      vt::PumpBriefly(300);
      EXPECT_TRUE(SaveScreen(name));
      d.EndDialog(2);
    });
  };
  // The dialogs end before the frame that parents their windows.
  {
    CDlgFileConvert file(app->GetMainWindow());
    file.m_format = 0;
    file.m_folder = "/srv/vantrel/CONVERT";
    picture(CDlgFileConvert::kTemplateId, "file_convert_dialog.png");
    EXPECT_EQ(file.DoModal(), 2);

    SDataConvertOption option;
    // The Unix seconds are moved onto a 1601-based count of 100-nanosecond ticks (11644473600
    // seconds apart, 10000000 ticks a second), plus 2500000 ticks, a quarter of a second.
    option.startTime = TickTime((int64_t(1273483815) + 11644473600LL) * 10000000 + 2500000);
    // One day later: 86400 seconds × 10000000 ticks.
    option.stopTime = TickTime(option.startTime.ticks + int64_t(86400) * 10000000);
    option.groupFrom = 0;
    option.groupTo = 2;
    option.cellWithoutValue = 1;
    option.outputPath = "/srv/vantrel/CONVERT/Line 1.txt";
    CDlgDataConvert trend(app->GetMainWindow());
    trend.m_format = 1;
    trend.SetOption(option);
    picture(CDlgDataConvert::kTemplateId, "trend_convert_dialog.png");
    EXPECT_EQ(trend.DoModal(), 2);

    CDlgGraphNameInput name(app->GetMainWindow());
    name.m_name = "Line 1 boiler";
    picture(CDlgGraphNameInput::kTemplateId, "graph_name_dialog.png");
    EXPECT_EQ(name.DoModal(), 2);

    SGraphConfiguration record;
    record.groups.resize(1);
    record.groups[0].SetName("Group 1");
    record.groups[0].tags.resize(2);
    for (auto& tag : record.groups[0].tags) tag.bytes[0] = 1;
    CDlgGraphConfiguration display(&record);
    picture(CDlgGraphConfiguration::kTemplateId, "display_settings_dialog.png");
    EXPECT_EQ(display.DoModal(), 2);

    // Default print settings, so the picture shows the dialog's defaults.
    CDlgPrintConfig print(app->GetMainWindow(), vt::SPrintSettings{});
    picture(CDlgPrintConfig::kTemplateId, "print_settings_dialog.png");
    EXPECT_EQ(print.DoModal(), 2);
  }
  app->ExitInstance();
}

}  // namespace
