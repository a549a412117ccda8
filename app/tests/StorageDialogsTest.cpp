// The application's storage, DST, display-default and About commands through their dialogs, on
// a temporary program root: the storage operations from the list dialog, the result messages of
// the worker's runs, the start on a storage in trouble or without one, the DST rule reaching the display time
// zone and the settings file, the display defaults reaching the settings record.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "app/CAboutDlg.h"
#include "app/CVantrelApp.h"
#include "app/dialogs/CConfigurationFile.h"
#include "app/dialogs/CDlgDataAreaManager.h"
#include "app/dialogs/CDlgDefaultCnf.h"
#include "app/dialogs/CDlgDstConfig.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/ModalWatch.h"
#include "document/ui/CDlgProgressbar.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "export/ConversionTexts.h"
#include "gadget/sheet/CGSheet.h"
#include "gadget/sheet/CGSheetArray.h"
#include "gadget/sheet/GSheetSkin.h"
#include "msgdesk/Msgdesk.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/RegularFile.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/testing/FakeDesktop.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "recorder/SharedTimeZone.h"
#include "recorder/StoreResult.h"
#include "store/CDataAreaManager.h"
#include "store/CVTDataStorageManager.h"
#include "store/CVTImportManager.h"
#include "store/FolderHelpers.h"
#include "store/testing/ScopedNoPermissionOverride.h"
#include "testing/FaultPlan.h"
#include "testing/TempFolder.h"

namespace {

// The message numbers of the boxes shown, found by their texts in the message catalogue.
std::vector<int> Keys(const vt::MessageBoxCapture& boxes) {
  std::vector<int> keys;
  for (const auto& b : boxes.Boxes()) {
    int key = 0;
    std::size_t longest = 0;
    for (int k = 10000; k < 10300; ++k) {
      char text[4096] = {};
      int severity = 0;
      if (GetMessageInfo(k, &severity, text) == 1 && std::strlen(text) > longest &&
          b.request.text.find(text) != std::string::npos) {
        key = k;
        longest = std::strlen(text);
      }
    }
    keys.push_back(key);
  }
  return keys;
}

// The About box: the modal window that shows the version.
bool IsAboutBox(QWidget* box) { return box->findChild<QLabel*>("version") != nullptr; }

using dialog_test::Click;
using dialog_test::GadgetOf;

// A click at the centre of a rectangle of a dialog's root (a row's cell; whole gadgets are
// clicked with Click).
void ClickAt(vt::DialogWindow& dialog, const vt::Rect& r) {
  vt::SendLeftClick(*dialog.Host(), vt::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// The contrast ratio of two colours (0x00bbggrr), from their relative luminance.
double Contrast(uint32_t a, uint32_t b) {
  auto luminance = [](uint32_t c) {
    auto channel = [](uint32_t v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) +
           0.0722 * channel((c >> 16) & 0xFF);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class StorageDialogsTest : public vt_test::TempRootTest {
 protected:
  void SetUp() override {
    TempRootTest::SetUp();
    ASSERT_TRUE(vt::CreateFolders(root_ + "/run"));
    runtime_ = std::make_unique<vt_test::ScopedEnv>("XDG_RUNTIME_DIR", root_ + "/run");
  }
  void TearDown() override {
    if (app_) {
      app_->ExitInstance();
      app_.reset();
    }
    runtime_.reset();
    TempRootTest::TearDown();
  }
  void Start() {
    app_ = std::make_unique<CVantrelApp>();
    ASSERT_TRUE(app_->InitInstance());
  }
  std::string DataRoot() const { return root_ + "/Morvane/Vantrel/DATA"; }
  // File > Management area with body run in its dialog, which ends after it.
  void InAreaDialog(const std::function<void(CDlgDataAreaManager& dialog, CGVTDataAreaMgrRoot* root)>& body) {
    bool shown = false;
    vt::OnNextDialog(CDlgDataAreaManager::kTemplateId, [&](vt::DialogWindow& window) {
      shown = true;
      auto& dialog = dynamic_cast<CDlgDataAreaManager&>(window);
      body(dialog, dialog.m_root);
      dialog.EndDialog(1);
    });
    app_->OnManagementArea();
    EXPECT_TRUE(shown);
  }

  std::unique_ptr<CVantrelApp> app_;
  std::unique_ptr<vt_test::ScopedEnv> runtime_;
};

TEST(AreaTextTest, SizeRuleAndNameCleaning) {
  const struct {
    int64_t bytes;
    const char* text;
  } sizes[] = {{0, "0byte"},           {1024, "1024byte"},  {1025, "1Kbyte"},
               {1048576, "1024Kbyte"}, {1048577, "1Mbyte"}, {-5, "-5byte"}};
  for (const auto& c : sizes) EXPECT_EQ(FormatAreaSize(c.bytes), c.text) << c.bytes;
  const struct {
    const char* in;
    const char* out;
  } names[] = {{"a/b\\c:d*e?f\"g<h>i|j.k", "abcdefghijk"}, {"  Line 1  ", "Line 1"}, {"   ", ""}, {"..", ""}};
  for (const auto& c : names) EXPECT_EQ(CleanAreaName(c.in), c.out) << c.in;
}

TEST_F(StorageDialogsTest, OperationsFromTheListDialogOnATemporaryRoot) {
  Start();
  vt::MessageBoxCapture boxes(vt::kIdOk);
  const std::string logRoot = root_ + "/Morvane/Vantrel/LOG";
  ASSERT_TRUE(vt::CreateFolders(logRoot + "/Default"));
  InAreaDialog([&](CDlgDataAreaManager& dialog, CGVTDataAreaMgrRoot* root) {
    ASSERT_EQ(root->count, 1);
    EXPECT_TRUE(root->IsEnabled(CGVTDataAreaMgrRoot::kCreateId));
    EXPECT_FALSE(root->IsEnabled(CGVTDataAreaMgrRoot::kDeleteId));

    dialog.ExecuteOperation(vt::AREA_MODE_CREATE, "Line 2", "");
    ASSERT_EQ(root->count, 2);
    EXPECT_EQ(root->areas[1].name, "Line 2");
    // The current area: neither deleted nor switched to; a sound one is not rebuilt.
    root->SelectLine(0);
    EXPECT_FALSE(root->IsEnabled(CGVTDataAreaMgrRoot::kDeleteId));
    EXPECT_FALSE(root->IsEnabled(CGVTDataAreaMgrRoot::kSwitchId));
    EXPECT_FALSE(root->IsEnabled(CGVTDataAreaMgrRoot::kRebuildId));
    EXPECT_TRUE(root->IsEnabled(CGVTDataAreaMgrRoot::kRenameId));
    // Renaming moves the area's log folder along.
    dialog.ExecuteOperation(vt::AREA_MODE_RENAME, "Main", "");
    EXPECT_EQ(root->areas[0].name, "Main");
    EXPECT_TRUE(vt::FolderExists(logRoot + "/Main"));
    EXPECT_FALSE(vt::FolderExists(logRoot + "/Default"));

    root->SelectLine(1);
    EXPECT_TRUE(root->IsEnabled(CGVTDataAreaMgrRoot::kSwitchId));
    EXPECT_TRUE(root->IsEnabled(CGVTDataAreaMgrRoot::kDeleteId));
    dialog.ExecuteOperation(vt::AREA_MODE_SWITCH, "", "");
    EXPECT_EQ(root->current, 1);

    // A check through the worker: its end is reported on the list dialog, and its progress window
    // was told the stored files read, up to all of them.
    ASSERT_TRUE(vt::CreateFolders(root_ + "/in"));
    for (const std::string& source : vt_test::WriteRecordings(root_ + "/in", 3)) {
      std::string copy;
      ASSERT_EQ(root->manager->GetUIStorage()->ImportFile(source, &copy), 0);
    }
    root->SelectLine(1);
    dialog.ExecuteOperation(vt::AREA_MODE_CHECK, "", "");
    ASSERT_TRUE(vt::PumpUntil([&] { return Keys(boxes).size() == 1; }, 30000));
    EXPECT_EQ(Keys(boxes), std::vector<int>{10005});
    ASSERT_NE(dialog.m_progress, nullptr);
    EXPECT_EQ(dialog.m_progress->m_root->ReportedFraction(), 1.0);

    // A backup of the other area into a folder of the root, then a restore of it under a new name.
    root->SelectLine(0);
    ASSERT_TRUE(vt::CreateFolders(root_ + "/backups"));
    dialog.ExecuteOperation(vt::AREA_MODE_BACKUP, "saved", root_ + "/backups");
    ASSERT_TRUE(vt::PumpUntil([&] { return Keys(boxes).size() == 2; }, 30000));
    EXPECT_EQ(Keys(boxes).back(), 10005);
    dialog.ExecuteOperation(vt::AREA_MODE_RESTORE, "Restored", root_ + "/backups/saved");
    ASSERT_TRUE(vt::PumpUntil([&] { return Keys(boxes).size() == 3; }, 30000));
    EXPECT_EQ(Keys(boxes).back(), 10005);
    vt::PumpUntil([&] { return root->count == 3; }, 30000);  // the list follows the message
    ASSERT_EQ(root->count, 3);
    EXPECT_EQ(root->areas[2].name, "Restored");

    // Delete the first area (no longer current) with its log folder.
    root->SelectLine(0);
    dialog.ExecuteOperation(vt::AREA_MODE_DELETE, "", "");
    EXPECT_EQ(root->count, 2);
    EXPECT_FALSE(vt::FolderExists(logRoot + "/Main"));
    EXPECT_EQ(root->SelectedLine(), -1);
  });
  // The storages were opened again on the area now current.
  ASSERT_NE(app_->m_currentStorage, nullptr);
  EXPECT_TRUE(app_->m_currentStorage->IsOpen());
  EXPECT_FALSE(app_->m_busy);
}

// A backup tells its progress window how far it is: held between two of its files, the window has
// gone from its sweep to a bar filled to the share copied so far, and at the end it was told all.
TEST_F(StorageDialogsTest, ABackupFillsItsProgressWindowWithTheShareCopied) {
  Start();
  vt::MessageBoxCapture boxes(vt::kIdOk);
  InAreaDialog([&](CDlgDataAreaManager& dialog, CGVTDataAreaMgrRoot* root) {
    dialog.ExecuteOperation(vt::AREA_MODE_CREATE, "Line 2", "");
    ASSERT_EQ(root->count, 2);
    {
      CVTDataStorage storage;
      ASSERT_EQ(storage.OpenAt(root->areas[1].folder), STORE_OK);
      ASSERT_TRUE(vt::CreateFolders(root_ + "/in"));
      for (const std::string& source : vt_test::WriteRecordings(root_ + "/in", 3)) {
        std::string copy;
        ASSERT_EQ(storage.ImportFile(source, &copy), STORE_OK);
      }
    }
    // The worker waits at its second file until the window has been looked at.
    CVTDataStorageManager* storages = root->manager->GetStorageManager();
    std::atomic<bool> held{false}, release{false};
    int files = 0;
    storages->SetStepHook([&](const char* step) {
      if (std::string(step) != "copy" || ++files != 2) return;
      held = true;
      for (int i = 0; i < 2000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    root->SelectLine(1);
    ASSERT_TRUE(vt::CreateFolders(root_ + "/backups"));
    dialog.ExecuteOperation(vt::AREA_MODE_BACKUP, "saved", root_ + "/backups");
    ASSERT_NE(dialog.m_progress, nullptr);
    auto* bar = dynamic_cast<CGVTSkProgressBar*>(dialog.m_progress->m_root->Bar());
    ASSERT_NE(bar, nullptr);
    double shown = -1;
    const bool filled = vt::PumpUntil(
        [&] {
          if (!held || !bar->IsFilled()) return false;
          bar->GetValue(&shown);
          return true;
        },
        10000);
    release = true;
    EXPECT_TRUE(filled);
    EXPECT_GT(shown, 0.0);
    EXPECT_LT(shown, 100.0);
    ASSERT_TRUE(vt::PumpUntil([&] { return Keys(boxes).size() == 1; }, 30000));
    storages->SetStepHook({});
    EXPECT_EQ(Keys(boxes), std::vector<int>{10005});
    EXPECT_EQ(dialog.m_progress->m_root->ReportedFraction(), 1.0);
  });
}

// A storage that cannot be made is told with why below the message, and nothing is listed: a
// data root the user may not write, a read-only file system, a full disk under the new index.
TEST_F(StorageDialogsTest, ACreationThatFailsSaysWhy) {
  Start();
  const struct {
    const char* name;
    bool readOnlyRoot;  // the data root made read-only, read without root's power over permissions
    std::optional<vt_test::FaultPlan> fault;
    std::string reason;
  } cases[] = {
      {"a data root the user may not write", true, std::nullopt, std::strerror(EACCES)},
      {"a read-only file system", false, vt_test::FaultPlan::FromNth(vt::fault_point::kMkdir, 1, EROFS),
       std::strerror(EROFS)},
      {"a full disk under the new index", false,
       vt_test::FaultPlan::FromNth(vt::fault_point::kDatabaseWrite, 1, ENOSPC), std::strerror(ENOSPC)},
  };
  InAreaDialog([&](CDlgDataAreaManager& dialog, CGVTDataAreaMgrRoot* root) {
    ASSERT_EQ(root->count, 1);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      if (c.fault && !vt_test::FaultsBuiltIn()) continue;
      vt::MessageBoxCapture boxes(vt::kIdOk);
      if (c.readOnlyRoot) {
        ASSERT_EQ(::chmod(DataRoot().c_str(), 0555), 0);
      }
      {
        std::optional<store_test::ScopedNoPermissionOverride> reduced;
        if (c.readOnlyRoot) reduced.emplace();
        std::optional<vt_test::FaultArm> arm;
        if (c.fault) arm.emplace(*c.fault);
        dialog.ExecuteOperation(vt::AREA_MODE_CREATE, "Line 2", "");
      }
      if (c.readOnlyRoot) {
        ASSERT_EQ(::chmod(DataRoot().c_str(), 0755), 0);
      }
      const std::vector<vt::MessageBoxCapture::Shown> told = boxes.Boxes();
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0].request.text, "E10220\nProcessing has failed.\n" + c.reason);
      EXPECT_EQ(root->count, 1) << "nothing listed";
    }
    // Made once the root takes it, without a word.
    vt::MessageBoxCapture boxes(vt::kIdOk);
    dialog.ExecuteOperation(vt::AREA_MODE_CREATE, "Line 2", "");
    EXPECT_EQ(root->count, 2);
    EXPECT_TRUE(boxes.Boxes().empty());
  });
}

// A switch to an area whose index the user may not read keeps the current area, and a check of
// it fails; both say the system's reason below their message. Without a word the user would go on
// as if the chosen area were the one in use; with only "cannot be reached", look for the wrong cause.
TEST_F(StorageDialogsTest, AnAreaWhoseIndexCannotBeReadIsToldWithTheSystemsReason) {
  Start();
  const struct {
    const char* what;
    int mode;
    std::string told;  // the message's key and text
  } kCases[] = {{"switch", vt::AREA_MODE_SWITCH, "E10220\nProcessing has failed."},
                {"check", vt::AREA_MODE_CHECK, "E10209\n"}};
  InAreaDialog([&](CDlgDataAreaManager& dialog, CGVTDataAreaMgrRoot* root) {
    {
      vt::MessageBoxCapture made(vt::kIdOk);
      dialog.ExecuteOperation(vt::AREA_MODE_CREATE, "Line 2", "");
      ASSERT_EQ(root->count, 2);
    }
    const std::string index = root->areas[1].folder + "/fileidx.db";
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.what);
      root->SelectLine(1);
      ASSERT_EQ(::chmod(index.c_str(), 0), 0);
      vt::MessageBoxCapture boxes(vt::kIdOk);
      {
        // A check's worker, made now, runs without the power over permissions too.
        store_test::ScopedNoPermissionOverride reduced;
        dialog.ExecuteOperation(c.mode, "", "");
        vt::PumpUntil([&] { return !boxes.Boxes().empty(); }, 30000);
      }
      ASSERT_EQ(::chmod(index.c_str(), 0644), 0);
      const std::vector<vt::MessageBoxCapture::Shown> told = boxes.Boxes();
      ASSERT_EQ(told.size(), 1u);
      EXPECT_TRUE(told[0].request.text.starts_with(c.told)) << told[0].request.text;
      EXPECT_TRUE(told[0].request.text.ends_with("\n" + std::string(std::strerror(EACCES))))
          << told[0].request.text;
      EXPECT_EQ(root->current, 0) << "the area in use stays";
    }
    // Once the index can be read, the switch goes through without a word.
    vt::MessageBoxCapture after(vt::kIdOk);
    root->SelectLine(1);
    dialog.ExecuteOperation(vt::AREA_MODE_SWITCH, "", "");
    EXPECT_TRUE(after.Boxes().empty());
    EXPECT_EQ(root->current, 1);
  });
}

// A failure whose result names its case says it below the message (reason; empty: no line).
TEST_F(StorageDialogsTest, WorkerResultsGiveTheirMessages) {
  Start();
  vt::MessageBoxCapture boxes(vt::kIdOk);
  const struct {
    int operation, result, message;
    std::string reason = {};
  } cases[] = {
      {DATA_AREA_BACKUP, STORE_INTERRUPTED, 10109},
      {DATA_AREA_CHECK, STORE_INTERRUPTED, 10017},
      {DATA_AREA_CHECK, STORE_OK, 10005},
      {DATA_AREA_RESTORE, STORE_CORRUPTED, 10211},
      {DATA_AREA_REBUILD, STORE_SCHEMA_MISMATCH, 10211},
      {DATA_AREA_CHECK, STORE_FAILED, 10209},
      {DATA_AREA_BACKUP, STORE_FAILED, 10208},
      {DATA_AREA_RESTORE, STORE_FAILED, 10201},
      {DATA_AREA_REBUILD, STORE_FAILED, 10210},
      {DATA_AREA_BACKUP, STORE_DISK_FULL, 10208, "No space left on device"},
      {DATA_AREA_CHECK, STORE_STORAGE_UNAVAILABLE, 10209, "Access to the management area was not possible."}};
  vt::OnNextDialog(CDlgDataAreaManager::kTemplateId, [&](vt::DialogWindow& dialog) {
    for (const auto& c : cases)
      vt::PostMessage(dialog.GetSafeHwnd(), WM_VT_AREAOPDONE, vt::WParam(c.operation), vt::LParam(c.result));
    vt::PumpUntil([&] { return Keys(boxes).size() == std::size(cases); }, 30000);
    dialog.EndDialog(1);
  });
  app_->OnManagementArea();
  std::vector<int> expected;
  for (const auto& c : cases) expected.push_back(c.message);
  EXPECT_EQ(Keys(boxes), expected);
  const std::vector<vt::MessageBoxCapture::Shown> shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), std::size(cases));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    char text[MSGDESK_TEXT_BUFFER] = {};
    int severity = 0;
    ASSERT_EQ(GetMessageInfo(cases[i].message, &severity, text), 1);
    const std::string told = shown[i].request.text;
    const std::string below = told.substr(std::min(told.size(), told.find(text) + std::strlen(text)));
    EXPECT_EQ(below, cases[i].reason.empty() ? "" : "\n" + cases[i].reason) << told;
  }
}

TEST_F(StorageDialogsTest, AStartOnACorruptedCurrentStorageOpensTheDialog) {
  {
    CVTDataStorageManager storages;
    ASSERT_TRUE(vt::CreateFolders(DataRoot()));
    ASSERT_EQ(storages.Open(DataRoot()), STORE_OK);
    ASSERT_EQ(storages.CreateStorage("Default"), STORE_OK);
    ASSERT_EQ(storages.Attach("Default"), STORE_OK);
    std::string folder;
    ASSERT_EQ(storages.GetStorageFolder("Default", folder), STORE_OK);
    ASSERT_TRUE(DeleteFolderTree(folder));
  }
  bool shown = false, closeEnabled = true;
  vt::OnNextDialog(CDlgDataAreaManager::kTemplateId, [&](vt::DialogWindow& dialog) {
    shown = true;
    closeEnabled =
        dynamic_cast<CDlgDataAreaManager&>(dialog).m_root->IsEnabled(CGVTDataAreaMgrRoot::kCloseId);
    dialog.EndDialog(1);
  });
  Start();
  const auto& areas = app_->m_dataAreaManager->GetAreas();
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0].status, AREA_STATUS_CORRUPTED);
  ASSERT_TRUE(vt::PumpUntil([&] { return shown; }, 30000));
  EXPECT_FALSE(closeEnabled);
}

// An area whose index could not be read is in trouble (it cannot be switched to, and while current
// the dialog cannot be closed), but nothing says its index is damaged: no rebuild is offered.
TEST_F(StorageDialogsTest, AnAreaThatCouldNotBeReadIsNotOfferedARebuild) {
  Start();
  bool shown = false;
  vt::OnNextDialog(CDlgDataAreaManager::kTemplateId, [&](vt::DialogWindow& window) {
    shown = true;
    CGVTDataAreaMgrRoot* root = dynamic_cast<CDlgDataAreaManager&>(window).m_root;
    SDataAreaInfo areas[3];
    const int statuses[] = {AREA_STATUS_OK, AREA_STATUS_CORRUPTED, AREA_STATUS_UNREADABLE};
    for (int i = 0; i < 3; ++i) {
      areas[i].name = "Area " + std::to_string(i);
      areas[i].status = statuses[i];
    }
    CDataAreaManager* manager = root->manager;
    root->manager = nullptr;
    root->areas = areas;
    root->count = 3;
    root->current = 0;
    const struct {
      int line;
      bool rebuild;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& c : cases) {
      root->SelectLine(c.line);
      EXPECT_EQ(root->IsEnabled(CGVTDataAreaMgrRoot::kRebuildId), c.rebuild) << c.line;
      EXPECT_FALSE(root->IsEnabled(CGVTDataAreaMgrRoot::kSwitchId)) << c.line;
      EXPECT_TRUE(root->IsEnabled(CGVTDataAreaMgrRoot::kCheckId)) << c.line;
    }
    root->current = 2;
    root->SelectLine(2);
    EXPECT_FALSE(root->IsEnabled(CGVTDataAreaMgrRoot::kRebuildId));
    EXPECT_FALSE(root->IsEnabled(CGVTDataAreaMgrRoot::kCloseId));
    root->manager = manager;
    root->CopyAreas();
    window.EndDialog(1);
  });
  app_->OnManagementArea();
  EXPECT_TRUE(shown);
}

TEST_F(StorageDialogsTest, AStartWithoutAStorageOpensTheDialogAndImportsNothing) {
  // A fresh program root so deep that the first storage's folder cannot be made: the list stays
  // empty while the area controller's "Default" says OK. Automatic import is configured, yet
  // start-up must take the storage dialog's road and never start the worker without a storage.
  const std::string deep = root_ + "/" + std::string(184, 'd');
  vt_test::ScopedEnv programRoot("VANTREL_ROOT", deep);
  CConfigurationFile prepared;
  prepared.SetDefaults(deep);
  prepared.m_folderTable[0] = {true, false, root_ + "/in", 0};
  ASSERT_TRUE(prepared.SaveConfiguration());
  bool shown = false;
  vt::OnNextDialog(CDlgDataAreaManager::kTemplateId, [&](vt::DialogWindow& dialog) {
    shown = true;
    dialog.EndDialog(1);
  });
  Start();
  EXPECT_EQ(app_->m_workerStorage, nullptr);
  EXPECT_FALSE(app_->IsImportTimerArmed());
  ASSERT_TRUE(vt::PumpUntil([&] { return shown; }, 30000));
  ASSERT_TRUE(vt::RunPostedCalls());  // what the start posted has had its turn
  EXPECT_TRUE(app_->m_importManager->IsIdle());
  // An import the user asks for leads to the dialog again instead of running without a storage.
  shown = false;
  vt::OnNextDialog(CDlgDataAreaManager::kTemplateId, [&](vt::DialogWindow& dialog) {
    shown = true;
    dialog.EndDialog(1);
  });
  app_->OnImportNow();
  ASSERT_TRUE(vt::PumpUntil([&] { return shown; }, 30000));
  EXPECT_TRUE(app_->m_importManager->IsIdle());
}

TEST_F(StorageDialogsTest, AStartOnARootWhoseLockIsNoFileNamesItAndWritesNothing) {
  // A folder stands where the data root's lock file belongs: the program takes the storage
  // dialog's road, tells the user which file is in the way, and writes nothing into the root.
  const std::string lock = DataRoot() + "/dslist.lock";
  ASSERT_TRUE(vt::CreateFolders(lock));
  vt::MessageBoxCapture boxes(vt::kIdOk);
  bool shown = false;
  vt::OnNextDialog(CDlgDataAreaManager::kTemplateId, [&](vt::DialogWindow& dialog) {
    shown = true;
    dialog.EndDialog(1);
  });
  Start();
  ASSERT_TRUE(vt::PumpUntil([&] { return shown; }, 30000));
  EXPECT_EQ(Keys(boxes), std::vector<int>{10216});
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].request.text.find(vt::InTheWayText(lock, vt::FileKind::Folder)),
            std::string::npos)
      << boxes.Boxes()[0].request.text;
  EXPECT_EQ(app_->m_workerStorage, nullptr);
  std::vector<vt::FolderEntry> entries;
  ASSERT_TRUE(vt::ListFolder(DataRoot(), entries));
  std::vector<std::string> names;
  for (const vt::FolderEntry& entry : entries) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"VTConfiguration", "dslist.lock"}));
}

TEST_F(StorageDialogsTest, DstRuleReachesTheDisplayZoneAndTheSettingsFile) {
  Start();
  vt::MessageBoxCapture boxes(vt::kIdOk);
  vt::OnNextDialog(CDlgDstConfig::kTemplateId, [&](vt::DialogWindow& window) {
    auto& dialog = dynamic_cast<CDlgDstConfig&>(window);
    CGVTDstConfigRoot* root = dialog.m_root;
    auto set = [&](int id, int v) { static_cast<CGPrimitive*>(root->FindById(id))->SetValue(v); };
    set(CGVTDstConfigRoot::kTypeId, 2);
    for (int id : {CGVTDstConfigRoot::kStartMonthId, CGVTDstConfigRoot::kEndMonthId}) set(id, 3);
    for (int id : {CGVTDstConfigRoot::kStartWeeksId, CGVTDstConfigRoot::kEndWeeksId}) set(id, 4);
    for (int id : {CGVTDstConfigRoot::kStartWeekId, CGVTDstConfigRoot::kEndWeekId}) set(id, 0);
    for (int id : {CGVTDstConfigRoot::kStartHourId, CGVTDstConfigRoot::kEndHourId}) set(id, 2);
    // Identical start and end: refused by Enter as by OK, and the dialog stays open.
    dialog.ValidateAndEnd();
    EXPECT_TRUE(dialog.IsModalLoopRunning());
    EXPECT_EQ(Keys(boxes), std::vector<int>{10117});
    set(CGVTDstConfigRoot::kEndMonthId, 9);
    set(CGVTDstConfigRoot::kEndHourId, 3);
    dialog.ValidateAndEnd();
  });
  app_->OnDstSetting();
  const SDstRule& rule = app_->m_settings->m_dstRule;
  EXPECT_EQ(rule.type, 2);
  EXPECT_EQ(rule.summerMonth, 3);
  EXPECT_EQ(rule.winterMonth, 9);
  EXPECT_EQ(rule.winterHour, 3);
  const vt::TimeZoneInformation zone = SharedTimeZone::Instance().Record();
  EXPECT_EQ(zone.DaylightBias, -60);
  EXPECT_EQ(zone.DaylightDate.wMonth, 4);
  EXPECT_EQ(zone.DaylightDate.wDay, 5);  // occurrence "Last"
  EXPECT_EQ(zone.StandardDate.wMonth, 10);
  EXPECT_EQ(zone.StandardDate.wHour, 3);

  app_->ExitInstance();
  app_.reset();
  CConfigurationFile reread;
  reread.SetDefaults(root_);
  ASSERT_TRUE(reread.LoadConfiguration());
  EXPECT_EQ(reread.m_dstRule.type, 2);
  EXPECT_EQ(reread.m_dstRule.winterMonth, 9);
  EXPECT_EQ(reread.m_dstRule.summerWeeks, 4);
}

TEST_F(StorageDialogsTest, DisplayDefaultsReachTheSettingsRecordOnlyAfterOk) {
  Start();
  auto edit = [&](int answer) {
    vt::OnNextDialog(CDlgDefaultCnf::kTemplateId, [&, answer](vt::DialogWindow& window) {
      CGVTDefaultConfigRoot* root = dynamic_cast<CDlgDefaultCnf&>(window).m_root;
      static_cast<CGPrimitive*>(root->FindById(CGVTDefaultConfigRoot::kWaveThickId))->SetValue(5);
      static_cast<CGPrimitive*>(root->FindById(CGVTDefaultConfigRoot::kTagDisplayId))->SetValue(2);
      static_cast<CGPrimitive*>(root->FindById(CGVTDefaultConfigRoot::kBackColorId))
          ->SetForeColor(0x00123456);
      window.EndDialog(answer);
    });
    app_->OnDefaultConfiguration();
  };
  edit(2);
  EXPECT_EQ(app_->m_settings->m_displayDefaults.waveThick, 1);
  edit(1);
  const SDisplayDefaults& d = app_->m_settings->m_displayDefaults;
  EXPECT_EQ(d.waveThick, 5);
  EXPECT_EQ(d.tagDisplay, 2);
  EXPECT_EQ(d.backColor, 0x00123456u);
  EXPECT_EQ(d.gridColor, 0x025E5E5Eu);  // untouched
}

TEST_F(StorageDialogsTest, TheListDialogIsCaptionedAndAClickOnARowSelectsIt) {
  Start();
  bool shown = false;
  vt::OnNextDialog(CDlgDataAreaManager::kTemplateId, [&](vt::DialogWindow& window) {
    shown = true;
    EXPECT_EQ(window.GetWindowText(), "Management area");
    auto& dialog = dynamic_cast<CDlgDataAreaManager&>(window);
    CGVTDataAreaMgrRoot* root = dialog.m_root;
    dialog.ExecuteOperation(vt::AREA_MODE_CREATE, "Line 2", "");
    ASSERT_EQ(root->count, 2);
    ASSERT_EQ(root->SelectedLine(), -1);
    // A click on any cell of a row selects the row, and the buttons follow.
    for (int column : {CGVTDataAreaMgrRoot::kNameColumnId, CGVTDataAreaMgrRoot::kSizeColumnId}) {
      for (int line : {1, 0}) {
        SCOPED_TRACE(std::to_string(column) + " line " + std::to_string(line));
        vt::Rect r;
        root->Column(column)->GetLineRect(line, &r);
        ClickAt(window, r);
        EXPECT_EQ(root->SelectedLine(), line);
        EXPECT_EQ(root->selected, line);
        EXPECT_EQ(root->IsEnabled(CGVTDataAreaMgrRoot::kDeleteId), line == 1);
        EXPECT_TRUE(root->IsEnabled(CGVTDataAreaMgrRoot::kRenameId));
      }
    }
    // Below the last row a click selects nothing new.
    vt::Rect r;
    root->Column(CGVTDataAreaMgrRoot::kNameColumnId)->GetLineRect(5, &r);
    ClickAt(window, r);
    EXPECT_EQ(root->SelectedLine(), 0);
    // The selected row takes the mid greys of every selection in the program, and its white
    // text reads on them.
    for (bool even : {true, false}) {
      const uint32_t fill = SheetCellFill(even, true) & 0xFFFFFF;
      EXPECT_EQ(fill, even ? 0x7F7F7Fu : 0x8F8F8Fu);
      EXPECT_EQ(SheetCellTextColor(3, true) & 0xFFFFFF, 0xFFFFFFu);
      EXPECT_GE(Contrast(SheetCellTextColor(3, true) & 0xFFFFFF, fill), 3.0) << even;
    }
    dialog.EndDialog(1);
  });
  app_->OnManagementArea();
  EXPECT_TRUE(shown);
}

TEST_F(StorageDialogsTest, TheOperationDialogCleansNamesRefusesDuplicatesAndWaitsForConfirmation) {
  Start();
  vt::MessageBoxCapture boxes(vt::kIdCancel);
  vt::OnNextDialog(CDlgDataAreaManager::kTemplateId, [&](vt::DialogWindow& window) {
    auto& dialog = dynamic_cast<CDlgDataAreaManager&>(window);
    CGVTDataAreaMgrRoot* list = dialog.m_root;
    dialog.ExecuteOperation(vt::AREA_MODE_CREATE, "Line 2", "");

    // Create: the name loses what a folder name cannot hold as it is typed; OK only with a name.
    bool created = false;
    vt::OnNextDialog(CDlgDAreaMessage::kTemplateId, [&](vt::DialogWindow& w) {
      auto& op = dynamic_cast<CDlgDAreaMessage&>(w);
      CGVTDAreaMessageRoot* root = op.m_root;
      EXPECT_FALSE(root->IsOkEnabled());
      const struct {
        const char* typed;
        const char* shown;
        bool ok;
      } names[] = {{"   ", "", false},
                   {"a/b\\c:d*e?f", "abcdef", true},
                   {". .", "", false},
                   {" Line 2 ", "Line 2", true}};
      for (const auto& n : names) {
        root->SetEditText(CGVTDAreaMessageRoot::kNewNameId, n.typed);
        root->UpdateOkButton();  // what every change of the field runs
        EXPECT_EQ(root->EditText(CGVTDAreaMessageRoot::kNewNameId), n.shown) << n.typed;
        EXPECT_EQ(root->IsOkEnabled(), n.ok) << n.typed;
      }
      // "Line 2" exists: 10115, and the dialog stays open.
      Click(w, GadgetOf(root, CGVTDAreaMessageRoot::kOkId));
      EXPECT_EQ(Keys(boxes), std::vector<int>{10115});
      EXPECT_TRUE(w.IsWindowVisible());
      root->SetEditText(CGVTDAreaMessageRoot::kNewNameId, "Line 3");
      root->UpdateOkButton();
      Click(w, GadgetOf(root, CGVTDAreaMessageRoot::kOkId));
      created = !w.IsWindowVisible();
    });
    Click(window, GadgetOf(list, CGVTDataAreaMgrRoot::kCreateId));
    EXPECT_TRUE(created);
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->areas[2].name, "Line 3");

    // Switch: Cancel in the confirmation keeps the dialog open; its Cancel then ends it
    // without switching.
    boxes.Clear();
    list->SelectLine(1);
    bool stayedOpen = false;
    vt::OnNextDialog(CDlgDAreaMessage::kTemplateId, [&](vt::DialogWindow& w) {
      auto& op = dynamic_cast<CDlgDAreaMessage&>(w);
      EXPECT_TRUE(op.m_root->IsOkEnabled());
      Click(w, GadgetOf(op.m_root, CGVTDAreaMessageRoot::kOkId));
      EXPECT_EQ(Keys(boxes), std::vector<int>{10006});
      stayedOpen = w.IsWindowVisible();
      Click(w, GadgetOf(op.m_root, CGVTDAreaMessageRoot::kCancelId));
    });
    Click(window, GadgetOf(list, CGVTDataAreaMgrRoot::kSwitchId));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(list->current, 0);
    dialog.EndDialog(1);
  });
  app_->OnManagementArea();
}

TEST_F(StorageDialogsTest, TheDisplayDefaultColourButtonsOpenTheColourChooser) {
  Start();
  auto desktop = std::make_shared<vt::FakeDesktop>();
  std::shared_ptr<vt::Desktop> previous = vt::InstallDesktop(desktop);
  const SDisplayDefaults before = app_->m_settings->m_displayDefaults;
  vt::OnNextDialog(CDlgDefaultCnf::kTemplateId, [&](vt::DialogWindow& window) {
    CGVTDefaultConfigRoot* root = dynamic_cast<CDlgDefaultCnf&>(window).m_root;
    desktop->colorAnswer = 0x00112233;
    Click(window, GadgetOf(root, CGVTDefaultConfigRoot::kGridColorId));
    desktop->colorAnswer = 0x00445566;
    Click(window, GadgetOf(root, CGVTDefaultConfigRoot::kBackColorId));
    window.EndDialog(1);
  });
  app_->OnDefaultConfiguration();
  vt::InstallDesktop(previous);
  // Each chooser started from the button's colour; the picked colours are stored as chosen.
  EXPECT_EQ(desktop->colorRequests, (std::vector<vt::ColorRef>{before.gridColor, before.backColor}));
  const SDisplayDefaults& d = app_->m_settings->m_displayDefaults;
  EXPECT_EQ(d.gridColor, 0x00112233u);
  EXPECT_EQ(d.backColor, 0x00445566u);
}

TEST_F(StorageDialogsTest, AboutShowsTheVersionText) {
  Start();
  QString shown, caption;
  int width = 0, room = 0;
  QSize least, most, hint;
  Qt::WindowFlags flags;
  const vt_test::ModalWatch watch("the About box", IsAboutBox, [&](QWidget* box) {
    least = box->minimumSize(), most = box->maximumSize(), hint = box->sizeHint();
    flags = box->windowFlags();
    if (auto* label = box->findChild<QLabel*>("version")) shown = label->text();
    caption = box->windowTitle();
    // A title bar holds the caption, in a bold font, beside the window icon and three buttons.
    QFont bold = box->font();
    bold.setBold(true);
    room = QFontMetrics(bold).horizontalAdvance(caption) +
           4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
    width = box->width();
    box->close();
  });
  app_->OnAppAbout();
  ASSERT_TRUE(watch.Seen());
  EXPECT_EQ(shown.toStdString(), CAboutDlg::VersionText());
  // The program's version as the string table and every converted workbook name it.
  EXPECT_EQ(shown.toStdString(), "Vantrel R2.02.01");
  EXPECT_EQ(shown.toStdString(), vt::LoadString(105));
  EXPECT_EQ(shown.toStdString(), vtexport::text::kTitle);
  // The caption reads whole.
  EXPECT_EQ(caption.toStdString(), "Version information");
  EXPECT_GE(width, room);
  // A box of fixed size: a window manager draws no resize handle (a stray bar below OK) on it,
  // and its height is just what the text and OK take.
  EXPECT_EQ(least, most);
  EXPECT_EQ(most.height(), hint.height());
  // A dialog's title bar: its caption and close button, neither minimise nor maximise.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint) && flags.testFlag(Qt::WindowTitleHint) &&
              flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint) || flags.testFlag(Qt::WindowMaximizeButtonHint));
}

}  // namespace
