// The catalogue's actions in the started program: the batch operations (moving stored files to
// the deleted data, restoring and deleting them for good) with the operation log lines and the
// import list's statuses they write, and only for the files that succeeded; the question before
// more than 500 files; and the main frame's commands on rows selected in the report list:
// Delete, Restore, Export (an existing file replaced only when the user agrees) and To
// Excel[File] / To Text[File] with their enablers.
#include <gtest/gtest.h>

// Before Qt, whose keyword macros would rename the generator's members.
#include "tools/recgen/SizedFiles.h"

#include <sys/stat.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "app/CListDoc.h"
#include "app/CMainFrame.h"
#include "app/CVantrelApp.h"
#include "app/CatalogueActions.h"
#include "app/FileConversion.h"
#include "app/dialogs/CConfigurationFile.h"
#include "app/dialogs/CDlgFileConvert.h"
#include "app/qt/CListReportWnd.h"
#include "app/qt/CListWnd.h"
#include "platform/base/DescriptorLock.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/ReadOnlyFile.h"
#include "platform/gui/Application.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/ReportView.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportList.h"
#include "testing/FaultPlan.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace {

constexpr const char* kFailed = "Processing has failed.";

// The operation lines of a log, each as "<text><argument>" without time and level.
std::vector<std::string> OperationLines(const std::string& log) {
  std::vector<std::string> lines;
  for (const char* text : {"TRASH: FILE=", "REVERSE: FILE=", "DELETE FILE="}) {
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
      lines.push_back(log.substr(at, log.find("\r\n", at) - at));
  }
  return lines;
}

int CountBoxes(const vt::MessageBoxCapture& boxes, const std::string& text) {
  int n = 0;
  for (const auto& b : boxes.Boxes()) n += b.request.text.find(text) != std::string::npos;
  return n;
}

class CatalogueActionsTest : public vt_test::TempRootTest {
 protected:
  void SetUp() override {
    TempRootTest::SetUp();
    ASSERT_TRUE(vt::CreateFolders(root_ + "/run"));
    ASSERT_TRUE(vt::CreateFolders(root_ + "/in"));
    runtime_ = std::make_unique<vt_test::ScopedEnv>("XDG_RUNTIME_DIR", root_ + "/run");
    app_ = std::make_unique<CVantrelApp>(vt::AppFactory::Standard());
    ASSERT_TRUE(app_->InitInstance());
    ASSERT_NE(app_->m_currentStorage, nullptr);
    // Three stored files, each booked in the import list as the import would.
    CVTImportList list;
    const std::string listPath = app_->m_currentStorage->GetFolder() + "/importlist.db";
    ASSERT_EQ(list.Create(listPath), 0);
    ASSERT_EQ(list.Open(listPath), 0);
    for (uint32_t n = 1; n <= 3; ++n) {
      recgen::SizedOptions o;
      o.records = 10;
      o.guid.data1 = n;
      const std::vector<uint8_t> bytes = recgen::WriteNewerFile(recgen::SizedNewerFile(o)).bytes;
      const std::string source = root_ + "/in/F" + std::to_string(n) + ".DAE";
      ASSERT_TRUE(vt_test::WriteFileBytes(source, std::string(bytes.begin(), bytes.end())));
      std::string copy;
      ASSERT_EQ(app_->m_currentStorage->ImportFile(source, &copy), 0);
      ASSERT_EQ(copy.rfind("FILES/", 0), 0u) << copy;
      ASSERT_TRUE(list.InsertFile(source, copy, IMPORT_STATUS_IMPORTED));
      sources_.push_back(source);
      stored_.push_back(copy);
    }
  }
  void TearDown() override {
    if (app_) app_->ExitInstance();
    app_.reset();
    runtime_.reset();
    TempRootTest::TearDown();
  }
  std::string Trash(const std::string& stored) { return "TRASH" + stored.substr(5); }
  std::string Stored(const std::string& relative) {
    return app_->m_currentStorage->GetFolder() + "/" + relative;
  }
  std::vector<int> Statuses() {
    CVTImportList list;
    list.Open(app_->m_currentStorage->GetFolder() + "/importlist.db");
    std::vector<int> statuses;
    for (const std::string& s : sources_) statuses.push_back(list.GetStatus(s));
    return statuses;
  }
  std::vector<std::string> Lines() {
    return OperationLines(vt_test::ReadLogs(root_ + "/Morvane/Vantrel/LOG"));
  }

  // The frame's report list showing list kind with rows selected, and its focus flag.
  CListDoc& Show(int kind, const std::vector<int>& rows) {
    CMainFrame* frame = app_->GetMainFrame();
    CListDoc& doc = frame->ListDoc();
    auto* pane = static_cast<CListWnd*>(frame->Widget()->findChild<QWidget*>(QStringLiteral("searchPane")));
    CListReportWnd* report = pane->Report();
    doc.m_listKind = kind;
    report->FillList(true);
    QItemSelectionModel* selection = report->View()->selectionModel();
    selection->clearSelection();
    for (int row : rows)
      selection->select(report->View()->model()->index(row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // A refill does not always tell the document that the selection went with the old rows.
    doc.m_selectedCount = report->View()->SelectedCount();
    frame->SetReportListFocused(true, false);
    return doc;
  }
  bool Enabled(int id) { return app_->GetMainFrame()->Router().Update(id).Enabled(); }
  // Exports the rows selected into out through File > Export, with probe posted to the
  // user-interface thread as each copy is about to be made durable and the sync held until it
  // has run (ten seconds at most: a sync that holds the user-interface thread itself never sees
  // it run). Says, sync by sync, whether the probe ran before the sync went on.
  std::vector<bool> ExportProbingEachSync(const std::string& out, std::function<void()> probe) {
    struct Probing {
      std::function<void()> probe;
      std::vector<bool> ran;  // written by the syncs, one after the other
    };
    auto probing = std::make_shared<Probing>();
    probing->probe = std::move(probe);
    vt::OwnedTemporaryFileTestHook::SetWhileSyncing([probing] {
      auto ran = std::make_shared<std::atomic<bool>>(false);
      vt::Application::PostCall([probing, ran] {
        probing->probe();
        ran->store(true);
      });
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!ran->load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      probing->ran.push_back(ran->load());
    });
    {
      vt::ScriptedCommonDialogs dialogs;
      dialogs.QueueFolder(out, false);
      EXPECT_TRUE(app_->GetMainFrame()->Router().Execute(vt::CatalogueActions::ID_FILE_EXPORT));
    }
    vt::OwnedTemporaryFileTestHook::SetWhileSyncing({});
    // A probe that runs late (its sync went on without it) finds nothing of the test's.
    probing->probe = [] {};
    return probing->ran;
  }
  // The stored file that a row of the report list names, its path in the storage.
  std::string StoredNamed(const std::string& name) {
    for (const std::string& path : stored_)
      if (path.substr(path.rfind('/') + 1) == name) return Stored(path);
    return {};
  }
  bool ProgressWindowShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle().contains(QStringLiteral(" / "))) return true;
    return false;
  }
  bool Run(int id) {
    const bool ran = app_->GetMainFrame()->Router().Execute(id);
    EXPECT_TRUE(vt::RunPostedCalls());
    return ran;
  }

  std::unique_ptr<vt_test::ScopedEnv> runtime_;
  std::unique_ptr<CVantrelApp> app_;
  std::vector<std::string> sources_, stored_;
};

TEST_F(CatalogueActionsTest, BatchOperationsBookOnlyWhatSucceeded) {
  vt::MessageBoxCapture boxes;
  // A path that names no stored file fails: no line, no status, and one message at the end.
  EXPECT_FALSE(app_->MoveFilesToTrash({stored_[0], "FILES/NONE/2023/11/X.DAE", stored_[1]}));
  EXPECT_EQ(CountBoxes(boxes, kFailed), 1);
  EXPECT_FALSE(vt::FileExists(Stored(stored_[0])));
  EXPECT_TRUE(vt::FileExists(Stored(Trash(stored_[0]))));
  EXPECT_EQ(Statuses(),
            (std::vector<int>{IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IMPORTED}));

  // Restored and deleted for good: both book the stored file's path, not the deleted one's.
  boxes.Clear();
  EXPECT_TRUE(app_->RestoreFiles({Trash(stored_[0])}));
  EXPECT_TRUE(app_->PurgeFiles({Trash(stored_[1])}));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_TRUE(vt::FileExists(Stored(stored_[0])));
  EXPECT_FALSE(vt::PathExists(Stored(Trash(stored_[1]))));
  EXPECT_EQ(Statuses(),
            (std::vector<int>{IMPORT_STATUS_IMPORTED, IMPORT_STATUS_DELETED, IMPORT_STATUS_IMPORTED}));
  // Restoring what is not in the deleted data fails and books nothing.
  EXPECT_FALSE(app_->RestoreFiles({Trash(stored_[2])}));
  EXPECT_EQ(CountBoxes(boxes, kFailed), 1);

  EXPECT_EQ(Lines(), (std::vector<std::string>{"TRASH: FILE=" + stored_[0], "TRASH: FILE=" + stored_[1],
                                               "REVERSE: FILE=" + stored_[0], "DELETE FILE=" + stored_[1]}));
  // The main window is usable again and nothing holds the program busy.
  EXPECT_TRUE(app_->GetMainFrame()->Widget()->isEnabled());
  EXPECT_FALSE(app_->m_busy.load());
}

// The end of the session (SIGTERM) during a move of chosen files ends it at its group's end: the
// files of that group are moved, booked and logged, the rest stay as they were, the log says how
// many, and no message waits for the user.
TEST_F(CatalogueActionsTest, TheEndOfTheSessionEndsABatchOperationAtItsGroupsEnd) {
  const vt::QuitUndoneAtEnd quitUndone;  // the end of the session quits the loop
  vt::MessageBoxCapture boxes;
  bool raised = false;
  app_->m_currentStorage->SetSeams({.onMoveStep =
                                        [&](MoveStep step) {
                                          if (step == MoveStep::Committed && !raised) {
                                            raised = true;
                                            std::raise(SIGTERM);
                                          }
                                        },
                                    .moveGroupFiles = 1});
  EXPECT_FALSE(app_->MoveFilesToTrash({stored_[0], stored_[1], stored_[2]}));
  app_->m_currentStorage->SetSeams({});
  EXPECT_TRUE(raised);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(Statuses(),
            (std::vector<int>{IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}));
  EXPECT_TRUE(vt::FileExists(Stored(stored_[2])));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"TRASH: FILE=" + stored_[0]}));
  EXPECT_NE(vt_test::ReadLogs(root_ + "/Morvane/Vantrel/LOG").find("OPERATION STOPPED FILES LEFT=2"),
            std::string::npos);
}

// An end of the session that the program heard before an operation on chosen files began (it is
// on its way out then, and a further signal ends the process at once) stops nothing of it: the
// export copies every file, and the move to the deleted data, the restore and the deletion for
// good each move every file, group by group, booked and logged, none stopped before its first
// group.
TEST_F(CatalogueActionsTest, AnEndOfTheSessionHeardBeforeAnOperationBeganStopsNothingOfIt) {
  const vt::QuitUndoneAtEnd quitUndone;  // the end of the session quits the loop
  std::raise(SIGTERM);
  ASSERT_TRUE(vt::PumpUntil([&] { return app_->m_sessionEnding; }, 30000));
  vt::MessageBoxCapture boxes;
  const std::string out = root_ + "/out";
  ASSERT_TRUE(vt::CreateFolders(out));
  Show(LIST_KIND_FILE, {0, 1, 2});
  {
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueueFolder(out, false);
    EXPECT_TRUE(app_->GetMainFrame()->Router().Execute(vt::CatalogueActions::ID_FILE_EXPORT));
  }
  EXPECT_EQ(vt_test::FolderNames(out).size(), 3u) << "the export stopped";

  app_->m_currentStorage->SetSeams({.moveGroupFiles = 1});
  const int kI = IMPORT_STATUS_IMPORTED, kT = IMPORT_STATUS_IN_TRASH, kD = IMPORT_STATUS_DELETED;
  const struct {
    const char* what;
    std::function<bool()> move;
    std::vector<int> statuses;
  } moves[] = {
      {"to the deleted data", [&] { return app_->MoveFilesToTrash(stored_); }, {kT, kT, kT}},
      {"restored",
       [&] {
         return app_->RestoreFiles({Trash(stored_[0]), Trash(stored_[1])});
       },
       {kI, kI, kT}},
      {"deleted for good", [&] { return app_->PurgeFiles({Trash(stored_[2])}); }, {kI, kI, kD}},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.what);
    EXPECT_TRUE(m.move());
    EXPECT_EQ(Statuses(), m.statuses);
  }
  app_->m_currentStorage->SetSeams({});
  EXPECT_EQ(vt_test::ReadLogs(root_ + "/Morvane/Vantrel/LOG").find("OPERATION STOPPED"), std::string::npos);
  EXPECT_EQ(Lines().size(), 6u);
  EXPECT_TRUE(boxes.Boxes().empty());
}

// While another process holds the owed bookings' file locked (stopped while it held the lock, or
// on a machine suspended meanwhile), a Delete waits for it no longer than the list's busy time-out
// and lets the window's events in meanwhile: a holder that lets go in the wait has every booking
// made; one that holds on leaves the owed booking owed and the box names the holder; and the end
// of the session heard in the wait ends the operation there, moving nothing and keeping the owed
// booking.
TEST_F(CatalogueActionsTest, AnOwedFileAnotherProcessHoldsLockedHoldsADeleteNoLongerThanTheBusyTimeOut) {
  const vt::QuitUndoneAtEnd quitUndone;  // the end of the session quits the loop
  const std::string owedPath =
      CVTImportList::OwedPathOf(app_->m_currentStorage->GetFolder() + "/importlist.db");
  // A booking that agrees with the storage: made, it changes no status; made, its file goes.
  const std::string owed = "1\t" + stored_[2] + "\n";
  enum class Holder { LetsGo, HoldsOn, SessionEnds };
  const struct {
    const char* what;
    Holder holder;
    std::vector<int> statuses;
  } cases[] = {
      {"lets go in the wait",
       Holder::LetsGo,
       {IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}},
      // The moved file's booking could not wait for the lock: it is told lost.
      {"holds on", Holder::HoldsOn, {IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}},
      {"the session ends in the wait",
       Holder::SessionEnds,
       {IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}},
  };
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const auto& c = cases[k];
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(vt_test::WriteFileBytes(owedPath, owed));
    // A descriptor of its own holds the lock as another process's would: flock tells them apart.
    vt::ReadOnlyFile holder;
    ASSERT_TRUE(holder.Open(owedPath));
    ASSERT_TRUE(vt::LockDescriptor(holder.Descriptor(), false));
    bool inTheWait = false;
    vt::Application::PostCall([&] {
      inTheWait = app_->m_busy.load();  // the operation holds the program busy while it runs
      if (c.holder == Holder::LetsGo) holder.Close();
      if (c.holder == Holder::SessionEnds) std::raise(SIGTERM);
    });
    vt::MessageBoxCapture boxes;
    const bool done = app_->MoveFilesToTrash({stored_[k]});
    EXPECT_TRUE(inTheWait) << "the window's events waited for the lock";
    EXPECT_EQ(Statuses(), c.statuses);
    std::vector<std::string> texts;
    for (const auto& b : boxes.Boxes()) texts.push_back(b.request.text);
    switch (c.holder) {
      case Holder::LetsGo:
        EXPECT_TRUE(done);
        EXPECT_TRUE(texts.empty());
        EXPECT_FALSE(vt::PathExists(owedPath));
        break;
      case Holder::HoldsOn:
        EXPECT_TRUE(done);
        EXPECT_FALSE(vt::FileExists(Stored(stored_[k])));
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("the bookings owed in " + owedPath +
                                " were not made: another process holds " + owedPath + " locked"),
                  std::string::npos)
            << texts[0];
        EXPECT_EQ(vt_test::ReadFileBytes(owedPath), owed);
        break;
      case Holder::SessionEnds:
        EXPECT_FALSE(done);
        EXPECT_TRUE(app_->m_sessionEnding);
        EXPECT_TRUE(vt::FileExists(Stored(stored_[k]))) << "a file moved after the end of the session";
        EXPECT_TRUE(texts.empty());
        EXPECT_EQ(vt_test::ReadFileBytes(owedPath), owed);
        break;
    }
  }
}

TEST_F(CatalogueActionsTest, MoreThanFiveHundredFilesAskFirst) {
  vt::MessageBoxCapture boxes(vt::kIdCancel);
  std::vector<std::string> many(501, stored_[0]);
  EXPECT_TRUE(app_->MoveFilesToTrash(many));  // declined: nothing done, nothing failed
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].request.text.find("This processing may require some time."), std::string::npos);
  EXPECT_TRUE(vt::FileExists(Stored(stored_[0])));
  // 500 are not asked about (all but the first fail here, and say so once).
  boxes.Clear();
  EXPECT_FALSE(app_->MoveFilesToTrash(std::vector<std::string>(500, stored_[0])));
  EXPECT_EQ(CountBoxes(boxes, "This processing may require some time."), 0);
  EXPECT_EQ(CountBoxes(boxes, kFailed), 1);
  EXPECT_EQ(Lines(), std::vector<std::string>{"TRASH: FILE=" + stored_[0]});
}

// A restore that the disk or the file system fails says below "Processing has failed." why, in
// the system's words, whichever step of it failed; nothing is booked or logged as restored, and
// the files restore once the fault is gone. The fault is armed once the storage's transaction has
// begun, so that it meets the restore itself and not the opening of the import list around it.
TEST_F(CatalogueActionsTest, AFailedRestoreSaysWhyBelowTheMessage) {
  if (!vt_test::FaultsBuiltIn()) GTEST_SKIP() << "failure injection not built in";
  ASSERT_TRUE(app_->MoveFilesToTrash(stored_));
  struct Case {
    const char* name;
    vt_test::FaultPlan fault;
    int error;
  };
  using vt_test::FaultPlan;
  const Case cases[] = {
      {"the index's disk is full", FaultPlan::FromNth(vt::fault_point::kDatabaseWrite, 1, ENOSPC), ENOSPC},
      {"the index's disk fails a write", FaultPlan::FromNth(vt::fault_point::kDatabaseWrite, 1, EIO), EIO},
      {"the index's disk fails a read of its rows", FaultPlan::Nth(vt::fault_point::kStatementStep, 1, EIO),
       EIO},
      {"the deleted file cannot be read", FaultPlan::FromNth(vt::fault_point::kRecorderRead, 1, ENOTCONN),
       ENOTCONN},
      {"the file system refuses the move back", FaultPlan::FromNth(vt::fault_point::kRenameAt2, 1, EROFS),
       EROFS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<vt_test::FaultArm> arm;
    app_->m_currentStorage->SetSeams({.onMoveStep = [&](MoveStep step) {
      if (step == MoveStep::Begun && !arm) arm.emplace(c.fault);
    }});
    vt::MessageBoxCapture boxes;
    EXPECT_FALSE(app_->RestoreFiles({Trash(stored_[0])}));
    const int64_t fired = arm ? arm->Fired() : 0;
    arm.reset();
    app_->m_currentStorage->SetSeams({});
    EXPECT_GT(fired, 0) << "the fault never met the restore";
    std::vector<std::string> texts;
    for (const auto& b : boxes.Boxes()) texts.push_back(b.request.text);
    EXPECT_EQ(texts,
              std::vector<std::string>{std::string("E10220\n") + kFailed + "\n" + std::strerror(c.error)});
  }
  // Nothing was booked or logged as restored; a move that a failed commit could not put back yet
  // is put back by the next move, before it restores.
  EXPECT_EQ(Statuses(), std::vector<int>(3, IMPORT_STATUS_IN_TRASH));
  EXPECT_EQ(Lines().size(), 3u);
  vt::MessageBoxCapture boxes;
  std::vector<std::string> trashed;
  for (const std::string& path : stored_) trashed.push_back(Trash(path));
  EXPECT_TRUE(app_->RestoreFiles(trashed));
  EXPECT_TRUE(boxes.Boxes().empty());
  for (const std::string& path : stored_) EXPECT_TRUE(vt::FileExists(Stored(path))) << path;
  EXPECT_EQ(Statuses(), std::vector<int>(3, IMPORT_STATUS_IMPORTED));
  EXPECT_EQ(Lines().size(), 6u);
}

TEST_F(CatalogueActionsTest, DeleteAndRestoreSelectedRowsThroughTheCommands) {
  vt::MessageBoxCapture boxes;  // answers OK to the confirmation
  CListDoc& doc = Show(LIST_KIND_FILE, {0, 2});
  ASSERT_EQ(doc.GetItemCount(), 3);
  ASSERT_EQ(doc.m_selectedCount, 2);
  // The stored paths of the chosen rows, by their file names.
  std::vector<std::string> chosen;
  for (int row : {0, 2})
    for (const std::string& path : stored_)
      if (path.substr(path.rfind('/') + 1) == doc.GetItemFileName(row)) chosen.push_back(path);
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_TRUE(Enabled(32789));
  EXPECT_FALSE(Enabled(32811));  // restoring needs the deleted data
  ASSERT_TRUE(Run(32789));
  for (const std::string& path : chosen) EXPECT_TRUE(vt::FileExists(Stored(Trash(path)))) << path;

  Show(LIST_KIND_TRASH, {});
  EXPECT_TRUE(Enabled(32809));
  EXPECT_FALSE(Enabled(32811));
  Show(LIST_KIND_TRASH, {0});
  ASSERT_EQ(doc.GetItemCount(), 2);
  const std::string restored = "FILES" + doc.GetItemFilePath(0).substr(5);
  ASSERT_TRUE(Enabled(32811));
  ASSERT_TRUE(Run(32811));
  EXPECT_TRUE(vt::FileExists(Stored(restored)));
  std::sort(chosen.begin(), chosen.end());
  EXPECT_EQ(Lines(), (std::vector<std::string>{"TRASH: FILE=" + chosen[0], "TRASH: FILE=" + chosen[1],
                                               "REVERSE: FILE=" + restored}));
}

TEST_F(CatalogueActionsTest, ExportAndConvertTheSelectedFiles) {
  const std::string out = root_ + "/out";
  ASSERT_TRUE(vt::CreateFolders(out));
  CListDoc& doc = Show(LIST_KIND_FILE, {0, 1, 2});
  std::vector<std::string> names;
  for (int row = 0; row < 3; ++row) names.push_back(doc.GetItemFileName(row));
  // The first name is taken in the folder; the user keeps that file.
  ASSERT_TRUE(vt_test::WriteFileBytes(out + "/" + names[0], "mine"));
  {
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueueFolder(out, false);
    vt::MessageBoxCapture boxes(vt::kIdCancel);
    ASSERT_TRUE(Enabled(32804));
    ASSERT_TRUE(Run(32804));
    EXPECT_EQ(CountBoxes(boxes, "A file with the same name exists. Overwrite?"), 1);
    EXPECT_EQ(app_->m_settings->m_fileExpFolder, out);
  }
  std::string kept;
  vt::ReadWholeFile(out + "/" + names[0], kept);
  EXPECT_EQ(kept, "mine");
  for (int i : {1, 2}) EXPECT_GT(std::filesystem::file_size(out + "/" + names[size_t(i)]), 1000u);

  // The conversions need the report list focused as well.
  app_->GetMainFrame()->SetReportListFocused(false, false);
  EXPECT_FALSE(Enabled(32965));
  Show(LIST_KIND_FILE, {1, 2});
  app_->m_settings->m_fileCnvFolder = root_ + "/conv";
  for (int id : {32965, 32966}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(Enabled(id));
    vt::OnNextDialog(CDlgFileConvert::kTemplateId, [](vt::DialogWindow& d) { d.EndDialog(1); });
    ASSERT_TRUE(Run(id));
    ASSERT_TRUE(vt::PumpUntil([] { return !vt::GetFileConversion()->IsRunning(); }, 20000));
    EXPECT_EQ(vt::GetFileConversion()->LastResult(), 0);
    const std::string extension = id == 32965 ? ".xls" : ".txt";
    std::vector<std::string> expected;
    for (int i : {1, 2})
      expected.push_back(root_ + "/conv/" + names[size_t(i)].substr(0, names[size_t(i)].size() - 4) +
                         extension);
    // Text conversions write the alarm and mark lists beside each file.
    const std::vector<std::string>& written = vt::GetFileConversion()->ConvertedFiles();
    for (const std::string& file : expected)
      EXPECT_NE(std::find(written.begin(), written.end(), file), written.end()) << file;
  }
}

// An export lets events in while it copies and shows how far it is: a progress window titled
// with the file being copied of how many stands over the main window until the last copy ends.
TEST_F(CatalogueActionsTest, AnExportShowsHowFarItIsAndKeepsTheWindowAlive) {
  const std::string out = root_ + "/out";
  ASSERT_TRUE(vt::CreateFolders(out));
  Show(LIST_KIND_FILE, {0, 1, 2});
  std::vector<std::string> titles;  // the progress window's title as each file's piece is written
  bool copying = false;
  int ranWhileCopying = 0;
  vt::OwnedTemporaryFileTestHook::SetAfterPiece([&] {
    copying = true;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle().contains(QStringLiteral(" / ")))
        titles.push_back(w->windowTitle().toStdString());
    QTimer::singleShot(0, app_->GetMainFrame()->Widget(), [&] { ranWhileCopying += copying; });
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // a slow stick
  });
  {
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueueFolder(out, false);
    vt::MessageBoxCapture boxes(vt::kIdOk);
    const bool ran = app_->GetMainFrame()->Router().Execute(32804);
    copying = false;
    vt::OwnedTemporaryFileTestHook::SetAfterPiece({});
    ASSERT_TRUE(ran);
    EXPECT_TRUE(boxes.Boxes().empty());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"1 / 3", "2 / 3", "3 / 3"}));
  EXPECT_GE(ranWhileCopying, 2);  // posted during the first and second copies, run before the third ended
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible() && w->windowTitle().contains(QStringLiteral(" / "))) << "left standing";
  EXPECT_TRUE(app_->GetMainFrame()->Widget()->isEnabled());
  for (const std::string& stored : stored_)
    EXPECT_TRUE(vt::FileExists(out + "/" + stored.substr(stored.rfind('/') + 1))) << stored;
}

// Each copy is made durable while the export's wait lets events in: a call posted as a copy's
// sync begins runs before that sync ends, under the progress window titled with that copy; the
// copies stand whole under their names.
TEST_F(CatalogueActionsTest, AnExportLetsEventsInWhileEachCopyIsMadeDurable) {
  const std::string out = root_ + "/out";
  ASSERT_TRUE(vt::CreateFolders(out));
  CListDoc& doc = Show(LIST_KIND_FILE, {0, 1, 2});
  std::vector<std::string> names;
  for (int row = 0; row < 3; ++row) names.push_back(doc.GetItemFileName(row));
  vt::MessageBoxCapture boxes(vt::kIdOk);
  std::vector<std::string> titles;  // the progress window's title as each probe ran
  const std::vector<bool> ran = ExportProbingEachSync(out, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle().contains(QStringLiteral(" / ")))
        titles.push_back(w->windowTitle().toStdString());
  });
  EXPECT_EQ(ran, std::vector<bool>(3, true)) << "a sync held the window";
  EXPECT_EQ(titles, (std::vector<std::string>{"1 / 3", "2 / 3", "3 / 3"}));
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(ProgressWindowShown()) << "left standing";
  for (const std::string& name : names)
    EXPECT_TRUE(vt::SameFileContents(StoredNamed(name), out + "/" + name)) << name;
}

// The end of the session heard while a copy is made durable ends the export once that copy has
// its name: it stands whole, the files after it are not copied, and no message waits for the user.
TEST_F(CatalogueActionsTest, TheEndOfTheSessionDuringACopysSyncEndsTheExportAfterThatCopy) {
  const vt::QuitUndoneAtEnd quitUndone;  // the end of the session quits the loop
  const std::string out = root_ + "/out";
  ASSERT_TRUE(vt::CreateFolders(out));
  const std::string first = Show(LIST_KIND_FILE, {0, 1, 2}).GetItemFileName(0);
  vt::MessageBoxCapture boxes(vt::kIdOk);
  const std::vector<bool> ran = ExportProbingEachSync(out, [&] {
    std::raise(SIGTERM);
    vt::PumpUntil([&] { return app_->m_sessionEnding; }, 30000);
  });
  EXPECT_EQ(ran, std::vector<bool>{true}) << "the end of the session came after the sync";
  EXPECT_TRUE(app_->m_sessionEnding);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_FALSE(ProgressWindowShown()) << "left standing";
  EXPECT_TRUE(vt::SameFileContents(StoredNamed(first), out + "/" + first));
  EXPECT_EQ(vt_test::FolderNames(out), std::vector<std::string>{first});
}

// An export that the folder refuses (a read-only file the user agreed to replace, a folder under
// the file's name) names the file and says below it why, in the system's words.
TEST_F(CatalogueActionsTest, AnExportThatFailsSaysWhy) {
  const std::string out = root_ + "/out";
  ASSERT_TRUE(vt::CreateFolders(out));
  CListDoc& doc = Show(LIST_KIND_FILE, {0, 1});
  const std::string readOnly = doc.GetItemFileName(0), folder = doc.GetItemFileName(1);
  ASSERT_TRUE(vt_test::WriteFileBytes(out + "/" + readOnly, "mine"));
  ASSERT_EQ(::chmod((out + "/" + readOnly).c_str(), 0444), 0);
  ASSERT_TRUE(vt::CreateFolders(out + "/" + folder));
  vt::ScriptedCommonDialogs dialogs;
  dialogs.QueueFolder(out, false);
  vt::MessageBoxCapture boxes(vt::kIdOk);
  ASSERT_TRUE(Run(32804));
  std::vector<std::string> failures;
  for (const auto& b : boxes.Boxes())
    if (b.request.text.find("File export failed.") != std::string::npos) failures.push_back(b.request.text);
  EXPECT_EQ(failures,
            (std::vector<std::string>{"E10219\nFile export failed.\n" + readOnly + "\nPermission denied",
                                      "E10219\nFile export failed.\n" + folder + "\nFile exists"}));
  std::string kept;
  vt::ReadWholeFile(out + "/" + readOnly, kept);
  EXPECT_EQ(kept, "mine");
}

}  // namespace
