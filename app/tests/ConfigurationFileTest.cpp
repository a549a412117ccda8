// The settings file: the exact bytes written with the defaults, a save and load round trip, the
// reader's handling of hand-edited files, and of hostile ones that it must neither wait on nor
// replace.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/CConfigurationFile.h"
#include "platform/base/FileSystem.h"
#include "testing/TempFolder.h"

namespace {

// The file as the defaults write it: tab-indented keys, CR LF after every line.
std::string DefaultFile() {
  // The three header lines come first, outside any section and without the tab that keys inside a
  // section carry.
  std::vector<std::string> lines = {"Revision=101", "Company=\"Morvane\"",
                                    "Descript=\"Vantrel Configuration File\""};
  // Eight folder sections, one per entry of m_folderTable, are written even when every entry is
  // free, each as Use=0, SubFolder=0, an empty quoted Path and Convert=0.
  for (int i = 0; i < 8; ++i) {
    for (const char* l :
         {"[S:Folder]", "\tUse=0", "\tSubFolder=0", "\tPath=\"\"", "\tConvert=0", "[E:Folder]"})
      lines.push_back(l);
  }
  // The fixed sections follow the folders in this order; since the first test compares the saved
  // file byte for byte, a change of order or of any default value in the writer breaks it.
  for (const char* l : {"[S:Interval]",
                        "\tInterval=1",
                        "[E:Interval]",
                        "[S:DST]",
                        "\tType=0",
                        "\tSummerMonth=2",
                        "\tSummerWeeks=1",
                        "\tSummerWeek=0",
                        "\tSummerHour=2",
                        "\tWinterMonth=10",
                        "\tWinterWeeks=0",
                        "\tWinterWeek=0",
                        "\tWinterHour=2",
                        "[E:DST]",
                        "[S:DEFAULT]",
                        "\tGridColor=94,94,94",
                        "\tBackColor=255,255,255",
                        "\tTagDisplay=0",
                        "\tWaveThick=1",
                        "\tCursorDisp=0",
                        "\tCursorTrans=0",
                        "\tCellValue=0",
                        "[E:DEFAULT]",
                        "[S:CONVFOLDER]",
                        "\tDataCnvFolder=\"\"",
                        "\tFileCnvFolder=\"\"",
                        "\tFileExpFolder=\"\"",
                        "[E:CONVFOLDER]"})
    lines.push_back(l);
  std::string text;
  // Every line, the last one included, ends in CR LF, so the first line becomes "Revision=101\r\n"
  // and the text ends in "\r\n".
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// root_ comes from vt_test::TempRootTest; FilePath rebuilds the path that SetDefaults is expected
// to store in m_filePath.
class ConfigurationFileTest : public vt_test::TempRootTest {
 protected:
  std::string FilePath() const { return root_ + "/Morvane/Vantrel/DATA/VTConfiguration"; }
};

TEST_F(ConfigurationFileTest, MissingFileIsCreatedEmptyAndTheFirstSaveWritesTheDefaultsExactly) {
  CConfigurationFile settings;
  settings.SetDefaults(root_);
  EXPECT_EQ(settings.m_filePath, FilePath());
  ASSERT_TRUE(vt::FolderExists(root_ + "/Morvane/Vantrel/DATA"));

  // A missing file makes the load succeed and leaves an empty file behind, not the defaults; the
  // defaults reach the disk only at the first save.
  ASSERT_TRUE(settings.LoadConfiguration());
  EXPECT_TRUE(vt::FileExists(FilePath()));
  EXPECT_EQ(vt_test::ReadFileBytes(FilePath()), "");
  // FormatText renders the record without touching the disk, so this checks the record itself, not
  // the file.
  EXPECT_EQ(settings.FormatText(), DefaultFile());  // nothing changed by the empty file

  ASSERT_TRUE(settings.SaveConfiguration());
  EXPECT_EQ(vt_test::ReadFileBytes(FilePath()), DefaultFile());
  // The temporary file of the replacing write is gone.
  std::vector<vt::FolderEntry> entries;
  ASSERT_TRUE(vt::ListFolder(root_ + "/Morvane/Vantrel/DATA", entries));
  // Counting the entries rather than looking for one name catches a leftover work file whatever it
  // is called.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "VTConfiguration");
}

TEST_F(ConfigurationFileTest, RecordWithoutDefaultsNeitherLoadsNorSaves) {
  // With no SetDefaults call m_filePath stays empty; both calls must fail, and the empty listing
  // shows that neither created anything under root_.
  CConfigurationFile settings;  // as after a refused start: no file name
  EXPECT_FALSE(settings.LoadConfiguration());
  EXPECT_FALSE(settings.SaveConfiguration());
  std::vector<vt::FolderEntry> entries;
  ASSERT_TRUE(vt::ListFolder(root_, entries));
  EXPECT_TRUE(entries.empty());
}

TEST_F(ConfigurationFileTest, UnreadableOrUnwritablePlacesLeaveTheRecordAlone) {
  CConfigurationFile settings;
  settings.SetDefaults(root_);
  settings.m_interval = 4;
  // A folder standing at the file's path makes reading and writing fail; m_interval still being 4
  // afterwards shows that a failed load does not reset the record to the defaults.
  settings.m_filePath = root_ + "/Morvane";  // a folder stands where the file should be
  EXPECT_FALSE(settings.LoadConfiguration());
  EXPECT_FALSE(settings.SaveConfiguration());
  EXPECT_EQ(settings.m_interval, 4);
  // Saving where the parent folder does not exist fails instead of creating the folders.
  settings.m_filePath = root_ + "/missing/VTConfiguration";
  EXPECT_FALSE(settings.SaveConfiguration());
  EXPECT_FALSE(vt::PathExists(settings.m_filePath));
}

TEST_F(ConfigurationFileTest, HostileFilesAreNotReadAndNotReplacedUntilTheRecordChanges) {
  // What may stand where the file should be: each is left unread (the defaults stay, at once,
  // whatever it is), and kept as it is by a save until the record changes.
  const std::string interval3 = "[S:Interval]\r\n\tInterval=3\r\n[E:Interval]\r\n";
  // padded(n) gives exactly n bytes whose start sets Interval=3, so a file that is read shows as
  // m_interval 3; n must not be less than interval3.size().
  const auto padded = [&](std::size_t size) { return interval3 + std::string(size - interval3.size(), ' '); };
  // read says whether LoadConfiguration should succeed and take the contents; every other case
  // must fail and leave the defaults.
  const struct {
    const char* name;
    std::function<void(const std::string&)> plant;
    bool read;
  } cases[] = {
      {"FIFO without a writer", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false},
      {"link to /dev/zero", [](const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); },
       false},
      {"1.5 GB file",
       [](const std::string& p) {
         ASSERT_TRUE(vt::WriteFileAtomic(p, ""));
         // off_t(1536) << 20 is 1536 MiB, 1,610,612,736 bytes; truncate grows the empty file
         // without writing data, so it takes almost no disk space.
         ASSERT_EQ(truncate(p.c_str(), off_t(1536) << 20), 0);  // sparse
       },
       false},
      {"one byte over the limit",
       [&](const std::string& p) {
         // One byte over kMaxFileBytes is refused whole even though its start is valid, so the
         // interval stays at the default 1.
         ASSERT_TRUE(vt::WriteFileAtomic(p, padded(CConfigurationFile::kMaxFileBytes + 1)));
       },
       false},
      {"at the limit",
       [&](const std::string& p) {
         // Exactly kMaxFileBytes bytes is read, so the limit counts as allowed.
         ASSERT_TRUE(vt::WriteFileAtomic(p, padded(CConfigurationFile::kMaxFileBytes)));
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each pass recreates the folder and removes the previous case's file; DeleteFile's result is
    // not checked, so a missing file on the first pass is no failure.
    ASSERT_TRUE(vt::CreateFolders(root_ + "/Morvane/Vantrel/DATA"));
    vt::DeleteFile(FilePath());
    c.plant(FilePath());
    // lstat records the planted object itself, the link rather than /dev/zero, so its inode and
    // size can later show it was not replaced.
    struct stat planted {};
    ASSERT_EQ(lstat(FilePath().c_str(), &planted), 0);

    CConfigurationFile settings;
    settings.SetDefaults(root_);
    EXPECT_EQ(settings.LoadConfiguration(), c.read);
    // A refused file must leave the default interval 1; only the readable case gives 3.
    EXPECT_EQ(settings.m_interval, c.read ? 3 : 1);
    // The readable case stops here; the save checks below concern only refused files.
    if (c.read) continue;
    EXPECT_EQ(settings.FormatText(), DefaultFile());
    // Exit with nothing changed: the file stays what it was.
    EXPECT_FALSE(settings.SaveConfiguration());
    struct stat kept {};
    ASSERT_EQ(lstat(FilePath().c_str(), &kept), 0);
    EXPECT_EQ(kept.st_ino, planted.st_ino);
    EXPECT_EQ(kept.st_size, planted.st_size);
    // The user changes a setting: that is saved, in a regular file of its own.
    settings.m_interval = 2;
    EXPECT_TRUE(settings.SaveConfiguration());
    ASSERT_EQ(lstat(FilePath().c_str(), &kept), 0);
    // S_ISREG on the lstat result excludes a FIFO or symlink still standing at the path.
    EXPECT_TRUE(S_ISREG(kept.st_mode));
    EXPECT_NE(vt_test::ReadFileBytes(FilePath()).find("\tInterval=2\r\n"), std::string::npos);
  }
}

TEST_F(ConfigurationFileTest, SaveAndLoadGiveTheSameRecordExceptTheColoursTopByte) {
  CConfigurationFile out;
  out.SetDefaults(root_);
  for (int i = 0; i < 8; ++i) {
    // Entry i is in use for even i, has subfolders when i is a multiple of 3, has a path with a
    // space and quotes, and converts by i % 3; i = 3 gives {false, true, "/data/in 3/\"q\"", 0}.
    out.m_folderTable[i] = {i % 2 == 0, i % 3 == 0, "/data/in " + std::to_string(i) + "/\"q\"", i % 3};
  }
  out.m_interval = 5;
  out.m_dstRule = {2, 3, 4, 6, 23, 9, 2, 5, 0};
  // Colours are written as three decimal parts taken from the low bytes, so 0x02123456 goes out as
  // 86,52,18 and the 0x02 top byte does not come back.
  out.m_displayDefaults = {0x02123456, 0x02ABCDEF, 2, 5, 1, 1, 1};
  out.m_dataCnvFolder = "/conv/data";
  out.m_fileCnvFolder = "/conv/file";
  // The non-ASCII letter checks that the value's bytes pass through the writer and reader
  // unchanged.
  out.m_fileExpFolder = "/exp é";
  ASSERT_TRUE(out.SaveConfiguration());

  CConfigurationFile in;
  in.SetDefaults(root_);
  ASSERT_TRUE(in.LoadConfiguration());
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(in.m_folderTable[i].inUse, out.m_folderTable[i].inUse);
    EXPECT_EQ(in.m_folderTable[i].withSubfolders, out.m_folderTable[i].withSubfolders);
    EXPECT_EQ(in.m_folderTable[i].folderPath, out.m_folderTable[i].folderPath);
    EXPECT_EQ(in.m_folderTable[i].convertMode, out.m_folderTable[i].convertMode);
  }
  EXPECT_EQ(in.m_interval, 5);
  // The expected values are listed in the key order of the DST section: Type, then the five summer
  // and winter fields.
  const int32_t dst[9] = {2, 3, 4, 6, 23, 9, 2, 5, 0};
  const SDstRule& r = in.m_dstRule;
  EXPECT_EQ((std::vector<int32_t>{r.type, r.summerMonth, r.summerWeeks, r.summerWeek, r.summerHour,
                                  r.winterMonth, r.winterWeeks, r.winterWeek, r.winterHour}),
            std::vector<int32_t>(dst, dst + 9));
  const SDisplayDefaults& d = in.m_displayDefaults;
  EXPECT_EQ(d.gridColor, 0x00123456u);
  EXPECT_EQ(d.backColor, 0x00ABCDEFu);
  EXPECT_EQ((std::vector<int32_t>{d.tagDisplay, d.waveThick, d.cursorDisp, d.cursorTrans, d.cellValue}),
            (std::vector<int32_t>{2, 5, 1, 1, 1}));
  EXPECT_EQ(in.m_dataCnvFolder, "/conv/data");
  EXPECT_EQ(in.m_fileCnvFolder, "/conv/file");
  EXPECT_EQ(in.m_fileExpFolder, "/exp é");
  // Written again, the record gives the same bytes but for the colours' flag.
  out.m_displayDefaults.gridColor &= 0xFFFFFF;
  out.m_displayDefaults.backColor &= 0xFFFFFF;
  EXPECT_EQ(in.FormatText(), out.FormatText());
}

// An entry in use without a path (as a dialog row may leave it) goes to the file as a free entry,
// so that no later reading takes it for a folder to scan.
TEST_F(ConfigurationFileTest, AnEntryInUseWithoutAPathIsWrittenFree) {
  CConfigurationFile settings;
  settings.SetDefaults(root_);
  settings.m_folderTable[0] = {true, true, "/in", 0};
  // Entry 1 is in use with subfolders but has no path; only its Use is written as 0, while
  // SubFolder=1 stays.
  settings.m_folderTable[1] = {true, true, "", 1};
  const std::string text = settings.FormatText();
  EXPECT_NE(text.find("[S:Folder]\r\n\tUse=1\r\n\tSubFolder=1\r\n\tPath=\"/in\""), std::string::npos);
  EXPECT_NE(text.find("[S:Folder]\r\n\tUse=0\r\n\tSubFolder=1\r\n\tPath=\"\""), std::string::npos);
  // Searching for a second "Use=1" after the first finds none, so entry 0 is the only entry
  // written in use.
  EXPECT_EQ(text.find("Use=1", text.find("Use=1") + 1), std::string::npos);
}

// Hand-edited files, each read over a record that holds marked values, so that "kept" is visible.
struct EditCase {
  // name is shown by SCOPED_TRACE, text is written as the whole file, and check runs on the record
  // after loading.
  const char* name;
  std::string text;
  std::function<void(const CConfigurationFile&)> check;
};

// The body must end its own lines with CR LF; an empty body gives a section with no keys.
std::string Folder(const std::string& body) { return "[S:Folder]\r\n" + body + "[E:Folder]\r\n"; }

TEST_F(ConfigurationFileTest, HandEditedFilesAreReadByTheForgivingRules) {
  const std::string longValue(CConfigurationFile::kMaxValueLength + 1, 'x');
  const std::string longestValue(CConfigurationFile::kMaxValueLength, 'y');
  // One slash plus kMaxSystemPath - 2 letters gives a path of kMaxSystemPath - 1 characters.
  const std::string longestPath = "/" + std::string(vt::kMaxSystemPath - 2, 'p');
  std::string tenFolders;
  // Ten sections with paths /f0 to /f9; only the first eight have an entry to fill.
  for (int i = 0; i < 10; ++i) tenFolders += Folder("\tUse=1\r\n\tPath=\"/f" + std::to_string(i) + "\"\r\n");

  const std::vector<EditCase> cases = {
      {"path without quotes is empty, and an empty path is a free entry whatever Use says",
       Folder("\tUse=1\r\n\tPath=C:\\data\r\n") + Folder("\tUse=1\r\n\tPath=\"\"\r\n"),
       [](const CConfigurationFile& c) {
         // Without quotes the path reads as empty, and an empty path makes the entry free even
         // though Use=1.
         for (int i : {0, 1}) {
           EXPECT_FALSE(c.m_folderTable[i].inUse) << i;
           EXPECT_EQ(c.m_folderTable[i].folderPath, "") << i;
         }
       }},
      {"a folder path as long as the system takes is kept in use",
       Folder("\tUse=1\r\n\tPath=\"" + longestPath + "\"\r\n"),
       [&](const CConfigurationFile& c) {
         EXPECT_TRUE(c.m_folderTable[0].inUse);
         EXPECT_EQ(c.m_folderTable[0].folderPath, longestPath);
       }},
      {"a path the reader cannot take leaves a free entry, written back free",
       Folder("\tUse=1\r\n\tPath=\"/in\"\r\n\tPath=\"" + longValue + "\"\r\n") +
           Folder("\tUse=1\r\n\tPath=\"/in" + std::string(1, '\0') + "/x\"\r\n"),
       [](const CConfigurationFile& c) {
         // Unlike the convert folders, where an over-long value is skipped and the earlier one
         // kept, an over-long Path empties the entry even after a valid Path="/in"; a NUL inside
         // the quotes does the same.
         for (int i : {0, 1}) {
           EXPECT_FALSE(c.m_folderTable[i].inUse) << i;
           EXPECT_EQ(c.m_folderTable[i].folderPath, "") << i;
         }
         EXPECT_EQ(c.FormatText().find("Use=1"), std::string::npos);
       }},
      {"one quote runs to the line's end; inner quotes stay",
       Folder("\tPath=\"/a\"b\"\r\n") + Folder("\tPath=\"/c\r\n"),
       [](const CConfigurationFile& c) {
         // The value runs from the first quote to the last quote on the line, or to the line's end
         // when there is only one.
         EXPECT_EQ(c.m_folderTable[0].folderPath, "/a\"b");
         EXPECT_EQ(c.m_folderTable[1].folderPath, "/c");
       }},
      {"SubFolder is tested before Use", Folder("\tSubFolder=1\r\n"),
       [](const CConfigurationFile& c) {
         // With only SubFolder given, withSubfolders is taken while Use stays 0, as the entry has
         // no path.
         EXPECT_FALSE(c.m_folderTable[0].inUse);
         EXPECT_TRUE(c.m_folderTable[0].withSubfolders);
         EXPECT_EQ(c.m_folderTable[0].convertMode, 0);  // absent keys clear the entry
       }},
      {"last value wins; a number other than 0 is 1",
       Folder("\tUse=0\r\n\tUse=7\r\n\tPath=\"/in\"\r\n\tConvert=1\r\n\tConvert=2 x\r\n"),
       [](const CConfigurationFile& c) {
         // Use=7 counts as in use, and "Convert=2 x" gives 2, the number read before the trailing
         // text.
         EXPECT_TRUE(c.m_folderTable[0].inUse);
         EXPECT_EQ(c.m_folderTable[0].convertMode, 2);
       }},
      {"ten folder sections fill the eight entries", tenFolders,
       [](const CConfigurationFile& c) {
         for (int i = 0; i < 8; ++i) EXPECT_EQ(c.m_folderTable[i].folderPath, "/f" + std::to_string(i));
       }},
      {"three folder sections leave the rest", Folder("\tPath=\"/a\"\r\n") + Folder("") + Folder(""),
       [](const CConfigurationFile& c) {
         EXPECT_EQ(c.m_folderTable[0].folderPath, "/a");
         EXPECT_EQ(c.m_folderTable[1].folderPath, "");
         // Only the first three entries are reset: an empty section clears entry 1's path, while
         // entries 3 to 7 keep their planted /keptN.
         EXPECT_EQ(c.m_folderTable[3].folderPath, "/kept3");
         EXPECT_EQ(c.m_folderTable[7].folderPath, "/kept7");
       }},
      {"colour without the tab, and with missing parts",
       "[S:DEFAULT]\r\nGridColor=1,2,3\r\n  BackColor=258,2\r\n[E:DEFAULT]\r\n",
       [](const CConfigurationFile& c) {
         // Parts go red, green, blue from the low byte up, so 1,2,3 gives 0x030201; a key with no
         // tab or with leading spaces is still found.
         EXPECT_EQ(c.m_displayDefaults.gridColor, 0x030201u);
         // Red 258 is 0x102 and keeps its low byte 2, green is 2, and the missing blue part reads
         // as 0.
         EXPECT_EQ(c.m_displayDefaults.backColor, 0x000202u);  // 258 cut to its low byte, blue 0
       }},
      {"colour with text before its key reads as 0", "[S:DEFAULT]\r\nx GridColor=1,2,3\r\n[E:DEFAULT]\r\n",
       [](const CConfigurationFile& c) { EXPECT_EQ(c.m_displayDefaults.gridColor, 0u); }},
      {"out-of-range display values keep the field",
       "[S:DEFAULT]\r\n\tWaveThick=2\r\n\tTagDisplay=2\r\n\tCursorDisp=2\r\n\tCellValue=-1\r\n[E:DEFAULT]\r\n",
       [](const CConfigurationFile& c) {
         // WaveThick=2, CursorDisp=2 and CellValue=-1 are refused, so the planted 3, 1 and 1 stay;
         // TagDisplay=2 is accepted.
         EXPECT_EQ(c.m_displayDefaults.waveThick, 3);
         EXPECT_EQ(c.m_displayDefaults.tagDisplay, 2);
         EXPECT_EQ(c.m_displayDefaults.cursorDisp, 1);
         EXPECT_EQ(c.m_displayDefaults.cellValue, 1);
       }},
      {"out-of-range rule values keep the field; Type is taken as read",
       "[S:DST]\r\n\tType=9\r\n\tSummerMonth=12\r\n\tSummerWeeks=4\r\n\tWinterHour=24\r\n\tWinterWeek=abc\r\n[E:DST]\r\n",
       [](const CConfigurationFile& c) {
         // Type 9 and SummerWeeks=4 are taken, while SummerMonth=12, WinterHour=24 and the
         // non-number WinterWeek are refused and keep the planted 5.
         EXPECT_EQ(c.m_dstRule.type, 9);
         EXPECT_EQ(c.m_dstRule.summerMonth, 5);
         EXPECT_EQ(c.m_dstRule.summerWeeks, 4);
         EXPECT_EQ(c.m_dstRule.winterHour, 5);
         EXPECT_EQ(c.m_dstRule.winterWeek, 5);
       }},
      {"an unclosed section changes nothing", "[S:DST]\r\n\tType=2\r\n\tSummerMonth=1\r\n",
       [](const CConfigurationFile& c) {
         // With no [E:DST] line, none of the section's values are applied, so the planted type 1
         // and month 5 stay.
         EXPECT_EQ(c.m_dstRule.type, 1);
         EXPECT_EQ(c.m_dstRule.summerMonth, 5);
       }},
      {"an interval outside the table is kept but means no automatic import",
       Folder("\tUse=1\r\n\tPath=\"/in\"\r\n") + "[S:Interval]\r\n\tInterval=9\r\n[E:Interval]\r\n",
       [](const CConfigurationFile& c) {
         EXPECT_EQ(c.m_interval, 9);
         // The interval 9 is stored but gives 0 seconds, so automatic import stays off even with a
         // folder in use.
         EXPECT_EQ(c.GetIntervalSeconds(), 0);
         EXPECT_FALSE(c.IsAutoImportConfigured());
       }},
      {"LF-only lines, blank lines and headers anywhere",
       "\n[S:Interval]\n\tInterval=3\n[E:Interval]\nRevision=7\n[S:CONVFOLDER]\n\tFileExpFolder=\"/e\"\n[E:CONVFOLDER]",
       [](const CConfigurationFile& c) {
         EXPECT_EQ(c.m_interval, 3);
         // Interval 3 gives 3600 seconds; LF-only lines, a header line between sections and a
         // missing final line end are all accepted.
         EXPECT_EQ(c.GetIntervalSeconds(), 3600);
         EXPECT_EQ(c.m_fileExpFolder, "/e");
         EXPECT_EQ(c.m_dataCnvFolder, "");  // absent keys of this section empty the folder
       }},
      {"an over-long value is ignored, the longest allowed is taken",
       "[S:CONVFOLDER]\r\n\tDataCnvFolder=\"/first\"\r\n\tDataCnvFolder=\"" + longValue +
           "\"\r\n\tFileCnvFolder=\"" + longValue + "\"\r\n\tFileExpFolder=\"" + longestValue +
           "\"\r\n[E:CONVFOLDER]\r\n",
       [&](const CConfigurationFile& c) {
         // The over-long second DataCnvFolder is skipped, so "/first" stays; FileCnvFolder has no
         // usable value and is emptied.
         EXPECT_EQ(c.m_dataCnvFolder, "/first");
         EXPECT_EQ(c.m_fileCnvFolder, "");
         EXPECT_EQ(c.m_fileExpFolder, longestValue);
       }},
  };
  for (const EditCase& edit : cases) {
    SCOPED_TRACE(edit.name);
    CConfigurationFile settings;
    settings.SetDefaults(root_);
    // Marked values make a kept field visible: /keptN paths, 5s in the DST rule, the display
    // values and "/kept" for m_dataCnvFolder.
    for (int i = 0; i < 8; ++i) settings.m_folderTable[i].folderPath = "/kept" + std::to_string(i);
    settings.m_dstRule = {1, 5, 1, 5, 5, 5, 1, 5, 5};
    settings.m_displayDefaults = {0x010101, 0x020202, 1, 3, 1, 1, 1};
    settings.m_dataCnvFolder = "/kept";
    // The edited text is written straight to the path that SetDefaults set, without going through
    // the record's writer.
    ASSERT_TRUE(vt::WriteFileAtomic(settings.m_filePath, edit.text));
    // Every edited file must load successfully; the rules decide only which fields change.
    ASSERT_TRUE(settings.LoadConfiguration());
    edit.check(settings);
  }
}

}  // namespace
