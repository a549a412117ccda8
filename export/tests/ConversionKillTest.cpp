// A conversion killed (SIGKILL) midway leaves no cut file under a name the user sees: text files
// and workbooks take their names only when whole. The work folder a killed workbook conversion
// leaves in the temp folder is known as abandoned and removed; nothing else there is.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "export/VTFileConverter.h"
#include "export/VTSingleFileConverter.h"
#include "export/testing/ExportFixtures.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/WorkFolder.h"
#include "testing/ChildProcess.h"

namespace {

// The program's writer, killing its process at the nth cell.
class KillingWriter : public FormshiftWriter {
 public:
  explicit KillingWriter(int killAt) : killAt_(killAt) {}
  FCONV_ECODE WriteString(int r, int c, const std::string& text) override {
    Count();
    return FormshiftWriter::WriteString(r, c, text);
  }
  FCONV_ECODE WriteDouble(int r, int c, double v, short d) override {
    Count();
    return FormshiftWriter::WriteDouble(r, c, v, d);
  }

 private:
  void Count() {
    if (++cells_ == killAt_) std::raise(SIGKILL);
  }
  int killAt_;
  int cells_ = 0;
};

// Converts args[0] into the folder args[1] (args[2]: 1 text, 0 workbook) with the temp folder
// args[3], and is killed at cell args[4].
VT_TEST_CHILD(KilledConversion) {
  ::setenv("TMPDIR", args.at(3).c_str(), 1);
  VTSingleFileConverter converter(args.at(1), args.at(0), std::stoi(args.at(2)), 1);
  const int killAt = std::stoi(args.at(4));
  converter.SetWriterFactory([killAt] { return std::make_unique<KillingWriter>(killAt); });
  converter.Convert();
  return 3;  // not killed: the kill point lies beyond the file's cells
}

std::vector<vt::FolderEntry> Entries(const std::string& folder) {
  std::vector<vt::FolderEntry> entries;
  vt::ListFolder(folder, entries);
  return entries;
}

TEST(ConversionKill, NoCutFileTakesAFinalNameAndTheWorkFolderIsRemovedAfterwards) {
  vt_test::TempFolder folder;
  const std::string source = export_test::SizedFile(folder, 2, 40000, true, "big");
  ASSERT_EQ(VTFileConverter(source, folder / "reference", 1).RunJobs(), 0);
  const std::string reference = vt_test::ReadFileBytes(folder / "reference/big.txt");
  ASSERT_GT(reference.size(), 1u << 20);

  struct SCase {
    int text;
    int killAt;
  };
  // Early (nothing flushed yet), midway (much of the file flushed) and late.
  for (SCase c : {SCase{1, 50}, SCase{1, 60000}, SCase{1, 115000}, SCase{0, 50}, SCase{0, 60000}}) {
    const std::string tag = std::to_string(c.text) + "-" + std::to_string(c.killAt);
    SCOPED_TRACE(tag);
    const std::string out = folder / ("out" + tag);
    const std::string temp = folder / ("tmp" + tag);
    ASSERT_TRUE(vt::CreateFolder(temp));
    pid_t child = vt_test::SpawnChild("KilledConversion",
                                      {source, out, std::to_string(c.text), temp, std::to_string(c.killAt)});
    ASSERT_GT(child, 0);
    ASSERT_EQ(vt_test::WaitChild(child), -1);  // killed

    // Whatever stands under a final name is whole; only hidden temporary files may be cut.
    for (const vt::FolderEntry& e : Entries(out)) {
      if (e.name[0] == '.') continue;
      EXPECT_TRUE(c.text && e.name == "big.txt") << e.name;
      if (e.name == "big.txt") {
        EXPECT_TRUE(vt_test::ReadFileBytes(vt::JoinPath(out, e.name)) == reference);
      }
    }

    // The killed workbook conversion left its work folder, which the next start removes.
    int workFolders = 0;
    for (const vt::FolderEntry& e : Entries(temp)) workFolders += vt::WorkFolder::IsWorkFolderName(e.name);
    EXPECT_EQ(workFolders, c.text ? 0 : 1);
    EXPECT_EQ(vt::WorkFolder::RemoveAbandoned(temp), workFolders);
    EXPECT_TRUE(Entries(temp).empty());
  }
}

}  // namespace
