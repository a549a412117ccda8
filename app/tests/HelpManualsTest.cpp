// Help finds its manuals in the program file's MANUAL folder and, for a program installed into a
// prefix, in share/vantrel/MANUAL beside bin/: the newest PDF of the asked kind in either wins.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/HelpManuals.h"
#include "platform/base/FileSystem.h"
#include "testing/TempFolder.h"

namespace {

constexpr int64_t kSecond = 1000000000;

TEST(HelpManualsTest, TheNewestManualOfItsKindInEitherFolderIsOpened) {
  vt_test::TempFolder top;
  const std::string bin = top / "usr/bin";
  ASSERT_TRUE(vt::CreateFolders(bin + "/MANUAL"));
  ASSERT_TRUE(vt::CreateFolders(top / "usr/share/vantrel/MANUAL"));
  const std::vector<std::string> folders = vt::ManualFolders(bin);
  ASSERT_EQ(folders, (std::vector<std::string>{bin + "/MANUAL", top / "usr/share/vantrel/MANUAL"}));
  EXPECT_EQ(vt::NewestManual(folders, "VTMANUAL-01"), "");

  struct File {
    std::string path;
    int64_t seconds;
  };
  const File files[] = {
      {bin + "/MANUAL/VTMANUAL-01 old.pdf", 100},
      {top / "usr/share/vantrel/MANUAL/VTMANUAL-01 new.pdf", 200},
      {top / "usr/share/vantrel/MANUAL/VTMANUAL-01 newest.txt", 900},  // not a PDF
      {bin + "/MANUAL/VTMANUAL-02 guide.pdf", 50},
      {top / "usr/share/vantrel/MANUAL/VTMANUAL-03.pdf", 950},  // another kind
  };
  for (const File& f : files) {
    ASSERT_TRUE(vt_test::WriteFileBytes(f.path, "%PDF-1.4\n"));
    ASSERT_TRUE(vt::SetModifiedTime(f.path, f.seconds * kSecond));
  }
  EXPECT_EQ(vt::NewestManual(folders, "VTMANUAL-01"), files[1].path);
  EXPECT_EQ(vt::NewestManual(folders, "VTMANUAL-02"), files[3].path);
  EXPECT_EQ(vt::NewestManual({bin + "/MANUAL"}, "VTMANUAL-01"), files[0].path);
}

}  // namespace
