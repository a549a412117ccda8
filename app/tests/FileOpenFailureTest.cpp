// File > Open of a recorder file the program cannot take, through the real program in-process: the
// menu command, the chosen file, the import worker's file-open run and the main window's box. The
// box keeps "File could not be opened." and says below it why, in the words the import gave: the
// system's for a call that failed, what the verdict found for a file it refused (a file that is
// no recording at all among them). Help's manuals, which the desktop opens, say why too.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/CMainFrame.h"
#include "app/CVantrelApp.h"
#include "app/HelpManuals.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/ShellOpener.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"
#include "recorder/StoreResult.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportManager.h"
#include "store/testing/ScopedNoPermissionOverride.h"
#include "testing/FaultPlan.h"
#include "testing/TempFolder.h"
#include "tools/recgen/NewerRecorderFile.h"
#include "tools/recgen/SizedFiles.h"

namespace {

constexpr int kFileOpen = 57601;

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

recgen::WrittenNewerFile Recording() {
  recgen::SizedOptions o;
  o.records = 10;
  o.guid.data1 = 7;
  return recgen::WriteNewerFile(recgen::SizedNewerFile(o));
}

class FileOpenFailureTest : public vt_test::RuntimeRootTest {
 protected:
  void SetUp() override {
    RuntimeRootTest::SetUp();
    ASSERT_TRUE(vt::CreateFolders(In("")));
    app_ = std::make_unique<CVantrelApp>(vt::AppFactory::Standard());
    ASSERT_TRUE(app_->InitInstance());
    ASSERT_NE(app_->GetMainFrame(), nullptr);
  }
  void TearDown() override {
    if (app_) {
      app_->ExitInstance();
      app_.reset();
    }
    RuntimeRootTest::TearDown();
  }

 public:
  // The cases' makers reach these.
  std::string In(const std::string& name) const { return root_ + "/in/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(vt_test::WriteFileBytes(In(name), bytes));
    return In(name);
  }
  // A recording stored and then moved to the deleted data: opening it again restores it.
  std::string WriteDeleted(const std::string& name, uint32_t guid) {
    recgen::SizedOptions o;
    o.records = 10;
    o.guid.data1 = guid;
    const std::string path = Write(name, Text(recgen::WriteNewerFile(recgen::SizedNewerFile(o)).bytes));
    std::string copy;
    EXPECT_EQ(app_->m_currentStorage->ImportFile(path, &copy), STORE_OK);
    EXPECT_EQ(app_->m_currentStorage->MoveFileToTrash(copy), STORE_OK);
    return path;
  }

 protected:
  // File > Open of path; the text of the one box it ends in.
  std::string OpenAndReadTheBox(const std::string& path) {
    vt::MessageBoxCapture boxes;
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueueFiles({path});
    EXPECT_TRUE(app_->GetMainFrame()->Router().Execute(kFileOpen));
    EXPECT_TRUE(vt::PumpUntil([&] { return !boxes.Boxes().empty(); }, 20000)) << "no box";
    EXPECT_TRUE(vt::PumpUntil([&] { return app_->m_importManager->IsIdle(); }, 30000));
    EXPECT_TRUE(vt::RunPostedCalls());  // a second box would have been posted by now
    const std::vector<vt::MessageBoxCapture::Shown> shown = boxes.Boxes();
    EXPECT_EQ(shown.size(), 1u);
    return shown.empty() ? std::string() : shown.front().request.text;
  }

  std::unique_ptr<CVantrelApp> app_;
};

TEST_F(FileOpenFailureTest, TheBoxSaysWhyTheFileCouldNotBeOpened) {
  // What a user reads for a file no reader takes: never the log's "IMPORT ERROR [OPEN ERROR]".
  const std::string kNoRecording = "The file is not a recording this program can read, or it is damaged.";
  struct Case {
    const char* name;
    // Makes the file to open and returns its path; may arm a failure of the reads meanwhile.
    std::function<std::string(FileOpenFailureTest&)> make;
    std::string reason;
    bool unreadable = false;  // opened without the power to read past permissions
    std::optional<vt_test::FaultPlan> fault = std::nullopt;
  };
  const Case cases[] = {
      {"no read permission",
       [](FileOpenFailureTest& t) {
         const std::string path = t.Write("locked.DAE", Text(Recording().bytes));
         EXPECT_EQ(::chmod(path.c_str(), 0), 0);
         return path;
       },
       "Permission denied", true},
      {"a folder named like a recording",
       [](FileOpenFailureTest& t) {
         EXPECT_TRUE(vt::CreateFolders(t.In("folder.DAE")));
         return t.In("folder.DAE");
       },
       "Is a directory"},
      {"a FIFO",
       [](FileOpenFailureTest& t) {
         EXPECT_EQ(::mkfifo(t.In("fifo.DAE").c_str(), 0644), 0);
         return t.In("fifo.DAE");
       },
       "This is not a regular file: a pipe, a socket or a device."},
      {"a link that leads round in a circle",
       [](FileOpenFailureTest& t) {
         EXPECT_EQ(::symlink("loop.DAE", t.In("loop.DAE").c_str()), 0);
         return t.In("loop.DAE");
       },
       std::strerror(ELOOP)},
      {"a file cut short",
       [](FileOpenFailureTest& t) {
         recgen::WrittenNewerFile w = Recording();
         w.Truncate(w.bytes.size() / 2);
         return t.Write("half.DAE", Text(w.bytes));
       },
       kNoRecording},
      {"a damaged header",
       [](FileOpenFailureTest& t) {
         recgen::WrittenNewerFile w = Recording();
         w.Poke32(16, uint32_t(w.bytes.size() + 4096));
         w.RecomputeCrcs();
         return t.Write("header.DAE", Text(w.bytes));
       },
       kNoRecording},
      // Files that are no recording at all, named like one.
      {"a text file",
       [](FileOpenFailureTest& t) { return t.Write("notes.DAE", "Kiln 2 started at 6:40.\n"); },
       kNoRecording},
      {"random bytes",
       [](FileOpenFailureTest& t) {
         std::string bytes(4096, '\0');
         uint32_t x = 2463534242u;
         for (char& b : bytes) {
           x ^= x << 13, x ^= x >> 17, x ^= x << 5;
           b = char(x);
         }
         return t.Write("noise.DAE", bytes);
       },
       kNoRecording},
      {"an empty file", [](FileOpenFailureTest& t) { return t.Write("empty.DAE", ""); }, kNoRecording},
      {"a name that is gone", [](FileOpenFailureTest& t) { return t.In("gone.DAE"); },
       "No such file or directory"},
      {"reads on a mount that went away",
       [](FileOpenFailureTest& t) { return t.Write("mount.DAE", Text(Recording().bytes)); },
       std::strerror(ENOTCONN), false,
       vt_test::FaultPlan::FromNth(vt::fault_point::kRecorderRead, 1, ENOTCONN)},
      // A file of the deleted data is restored: a restore the file system refuses says why.
      {"a deleted recording whose move back is refused",
       [](FileOpenFailureTest& t) { return t.WriteDeleted("deleted.DAE", 11); }, std::strerror(EROFS), false,
       vt_test::FaultPlan::FromNth(vt::fault_point::kRenameAt2, 1, EROFS)},
      // A sound recording whose index rows cannot be committed: not stored, and told why.
      {"an index on a full disk",
       [](FileOpenFailureTest& t) { return t.Write("full.DAE", Text(Recording().bytes)); },
       std::strerror(ENOSPC), false, vt_test::FaultPlan::FromNth(vt::fault_point::kDatabaseWrite, 1, ENOSPC)},
      // Right after the full disk: a failing disk under the index, whether it fails the commit or
      // the index's next open (which rolls back what the failed commit left), is told by its error.
      {"an index on a failing disk",
       [](FileOpenFailureTest& t) { return t.Write("failing.DAE", Text(Recording().bytes)); },
       std::strerror(EIO), false, vt_test::FaultPlan::FromNth(vt::fault_point::kDatabaseWrite, 1, EIO)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fault && !vt_test::FaultsBuiltIn()) continue;
    const std::string path = c.make(*this);
    std::optional<store_test::ScopedNoPermissionOverride> reduced;
    if (c.unreadable) reduced.emplace();
    std::optional<vt_test::FaultArm> arm;
    if (c.fault) arm.emplace(*c.fault);
    const std::string text = OpenAndReadTheBox(path);
    arm.reset();
    reduced.reset();
    EXPECT_EQ(text, "E10202\nFile could not be opened.\n" + c.reason);
  }
}

// Help's manuals: one not installed is told with where it was looked for, one the desktop has
// no program for with its path, and one that opens says nothing.
TEST_F(FileOpenFailureTest, AManualThatCannotBeShownIsToldWhy) {
  class Opener : public vt::ShellOpener {
   public:
    bool Open(const std::string& path, vt::WindowHandle) override {
      opened.push_back(path);
      return opens;
    }
    std::vector<std::string> opened;
    bool opens = false;
  } opener;
  vt::ShellOpener* previous = vt::SetShellOpener(&opener);
  vt::MessageBoxCapture boxes;
  const auto texts = [&] {
    std::vector<std::string> out;
    for (const auto& b : boxes.Boxes()) out.push_back(b.request.text);
    return out;
  };
  const std::vector<std::string> folders = vt::ManualFolders(vt::ProgramFolder());
  ASSERT_FALSE(folders.empty());
  ASSERT_EQ(vt::NewestManual(folders, "VTMANUAL-02"), "");
  ASSERT_TRUE(app_->GetMainFrame()->Router().Execute(CVantrelApp::ID_HELP_OPERATION_GUIDE));
  std::vector<std::string> told = texts();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("File could not be opened."), std::string::npos) << told[0];
  EXPECT_NE(told[0].find(folders[0] + "/VTMANUAL-02*.pdf"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find(std::strerror(ENOENT)), std::string::npos) << told[0];
  EXPECT_TRUE(opener.opened.empty());

  const bool made = !vt::FolderExists(folders[0]);
  ASSERT_TRUE(vt::CreateFolders(folders[0]));
  const std::string manual = folders[0] + "/VTMANUAL-02 guide.pdf";
  ASSERT_TRUE(vt_test::WriteFileBytes(manual, "%PDF-1.4\n"));
  for (const bool opens : {false, true}) {
    SCOPED_TRACE(opens ? "opened" : "no program opens it");
    boxes.Clear();
    opener.opens = opens;
    ASSERT_TRUE(app_->GetMainFrame()->Router().Execute(CVantrelApp::ID_HELP_OPERATION_GUIDE));
    ASSERT_FALSE(opener.opened.empty());
    EXPECT_EQ(opener.opened.back(), manual);
    told = texts();
    EXPECT_EQ(told.size(), opens ? 0u : 1u);
    if (!opens && !told.empty()) {
      EXPECT_NE(told[0].find(manual), std::string::npos) << told[0];
    }
  }
  vt::DeleteFile(manual);
  if (made) vt::RemoveTree(folders[0]);
  vt::SetShellOpener(previous);
}

}  // namespace
