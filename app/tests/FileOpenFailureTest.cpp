// File > Open of a recorder file the program cannot take, through the real program in-process: the
// menu command, the chosen file, the import worker's file-open run and the main window's box. The
// box keeps "File could not be opened." and says below it why, in the words the import gave: the
// system's for a call that failed, the log's verdict for a file it refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/gui/CommandRouter.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"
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

 protected:
  // File > Open of path; the text of the one box it ends in.
  std::string OpenAndReadTheBox(const std::string& path) {
    vt::MessageBoxCapture boxes;
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueueFiles({path});
    EXPECT_TRUE(app_->GetMainFrame()->Router().Execute(kFileOpen));
    EXPECT_TRUE(vt::PumpUntil([&] { return !boxes.Boxes().empty(); }, 20000)) << "no box";
    EXPECT_TRUE(vt::PumpUntil([&] { return app_->m_importManager->IsIdle(); }, 10000));
    vt::PumpBriefly(30);
    const std::vector<vt::MessageBoxCapture::Shown> shown = boxes.Boxes();
    EXPECT_EQ(shown.size(), 1u);
    return shown.empty() ? std::string() : shown.front().request.text;
  }

  std::unique_ptr<CVantrelApp> app_;
};

TEST_F(FileOpenFailureTest, TheBoxSaysWhyTheFileCouldNotBeOpened) {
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
       "IMPORT ERROR [COPY ERROR]"},
      {"a file cut short",
       [](FileOpenFailureTest& t) {
         recgen::WrittenNewerFile w = Recording();
         w.Truncate(w.bytes.size() / 2);
         return t.Write("half.DAE", Text(w.bytes));
       },
       "IMPORT ERROR [OPEN ERROR]"},
      {"a damaged header",
       [](FileOpenFailureTest& t) {
         recgen::WrittenNewerFile w = Recording();
         w.Poke32(16, uint32_t(w.bytes.size() + 4096));
         w.RecomputeCrcs();
         return t.Write("header.DAE", Text(w.bytes));
       },
       "IMPORT ERROR [OPEN ERROR]"},
      {"a name that is gone", [](FileOpenFailureTest& t) { return t.In("gone.DAE"); },
       "No such file or directory"},
      {"reads on a mount that went away",
       [](FileOpenFailureTest& t) { return t.Write("mount.DAE", Text(Recording().bytes)); },
       std::strerror(ENOTCONN), false,
       vt_test::FaultPlan::FromNth(vt::fault_point::kRecorderRead, 1, ENOTCONN)},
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

}  // namespace
