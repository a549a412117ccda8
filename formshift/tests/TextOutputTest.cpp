// The text outputs: one file per sheet with names from the opened path and the sheet, the log
// in the order the files were finished, the cells as text (dates and times quoted, in the
// display zone), single-file mode, the failures, and the temporaries that killed conversions
// leave.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <utility>

#include "FormshiftTestSupport.h"
#include "formshift/CFileConverter.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/Paths.h"
#include "testing/ChildProcess.h"

namespace formshift::test {
namespace {

using TextOutputTest = ConverterTest;

TEST_F(TextOutputTest, CellsAsTextWithDatesAndTimesOfTheDisplayZone) {
  CentralEuropeanDisplayZone zone;
  CFileConverter c;
  ASSERT_EQ(c.Open(FILE_FORMAT_TEXT, Path("data.txt").c_str(), false), FCONV_OK);
  ASSERT_EQ(c.AddSheet("Data"), FCONV_OK);
  EXPECT_EQ(c.WriteString(0, 0, "Date"), FCONV_OK);
  EXPECT_EQ(c.WriteString(0, 1, "Time"), FCONV_OK);
  EXPECT_EQ(c.WriteString(0, 3, "CH01"), FCONV_OK);
  const int32_t times[] = {kMay10At0900Utc,  kJan10At0900Utc, kBeforeSpringForward,
                           kAtSpringForward, kBeforeFallBack, kAtFallBack};
  // Cells come row by row, as the conversions write them; the data column holds values in
  // the first four rows.
  const std::function<FCONV_ECODE()> values[] = {
      [&] { return c.WriteDouble(1, 3, 12.5, 3); },
      [&] { return c.WriteExp(2, 3, -1234.5, 4); },
      [&] { return c.WriteString(3, 3, ""); },  // "no data"
      [&] { return c.WriteString(4, 3, "+OVER"); },
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(c.WriteDate(1 + i, 0, times[i]), FCONV_OK) << i;
    EXPECT_EQ(c.WriteTime(1 + i, 1, times[i]), FCONV_OK) << i;
    if (i < 4) {
      EXPECT_EQ(values[i](), FCONV_OK) << i;
    }
  }
  EXPECT_EQ(c.WriteString(6, 4, nullptr), FCONV_ERROR);
  EXPECT_EQ(c.WriteDouble(0, 5, 1.0, 1), FCONV_ERROR);  // a finished row
  // The program changes the display zone during the conversion: the next cell follows it.
  zone.Holder().SetDisplayTimeZone(vt::DISPLAY_ZONE_NO_DAYLIGHT, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(c.WriteTime(8, 1, kMay10At0900Utc), FCONV_OK);
  ASSERT_EQ(c.Close(), FCONV_OK);
  EXPECT_EQ(Log(c), std::vector<std::string>{Path("data_Data.txt")});
  EXPECT_EQ(vt_test::ReadFileBytes(Path("data_Data.txt")),
            "Date\tTime\t\tCH01\r\n"
            "\"2010/05/10\"\t\"11:00:00\"\t\t12.500\r\n"
            "\"2010/01/10\"\t\"10:00:00\"\t\t-1.2345E+03\r\n"
            "\"2010/03/28\"\t\"01:59:59\"\t\t\r\n"
            "\"2010/03/28\"\t\"03:00:00\"\t\t+OVER\r\n"
            "\"2010/10/31\"\t\"02:59:59\"\r\n"
            "\"2010/10/31\"\t\"02:00:00\"\r\n"
            "\r\n"
            "\t\"10:00:00\"\r\n");
}

TEST_F(TextOutputTest, WithoutTheProgramTheZoneIsTheComputersBiasAlone) {
  // No holder: each cell makes the shared record itself, with the standard bias only.
  vt_test::ScopedTimeZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
  CFileConverter c;
  ASSERT_EQ(c.Open(FILE_FORMAT_TEXT, Path("t.txt").c_str(), false), FCONV_OK);
  ASSERT_EQ(c.AddSheet(""), FCONV_OK);
  EXPECT_EQ(c.WriteDate(0, 0, kMay10At0900Utc), FCONV_OK);
  EXPECT_EQ(c.WriteTime(0, 1, kMay10At0900Utc), FCONV_OK);
  EXPECT_EQ(c.WriteDate(1, 0, 0), FCONV_OK);
  EXPECT_EQ(c.WriteTime(1, 1, 0), FCONV_OK);
  ASSERT_EQ(c.Close(), FCONV_OK);
  EXPECT_EQ(vt_test::ReadFileBytes(Path("t.txt")),
            "\"2010/05/10\"\t\"10:00:00\"\r\n"
            "\"1970/01/01\"\t\"01:00:00\"\r\n");
}

TEST_F(TextOutputTest, FileNamesAndLogOrder) {
  ASSERT_TRUE(vt::WriteFileAtomic(Path("data_3.txt"), "mine"));
  CFileConverter c;
  ASSERT_EQ(c.Open(FILE_FORMAT_TEXT, Path("data.txt").c_str(), false), FCONV_OK);
  // Sheets as the trend conversion makes them: the size is announced for every file.
  ASSERT_EQ(c.Init(65536, 256), FCONV_OK);
  for (const char* sheet : {"1", "2", "", "3", "3"}) ASSERT_EQ(c.AddSheet(sheet), FCONV_OK) << sheet;
  ASSERT_EQ(c.Close(), FCONV_OK);
  // The older data_3.txt moves the output's files to the number 1 together; the sheet that
  // repeats a name takes the next free one after.
  EXPECT_EQ(Log(c), (std::vector<std::string>{Path("data_1_1.txt"), Path("data_2_1.txt"), Path("data_1.txt"),
                                              Path("data_3_1.txt"), Path("data_3_2.txt")}));
  EXPECT_EQ(vt_test::ReadFileBytes(Path("data_3.txt")), "mine");
  EXPECT_EQ(vt_test::ReadFileBytes(Path("data_1_1.txt")), "");

  // Formats 1 and 2 write the same layout; a sheet name of the fullest length still fits.
  for (FILE_FORMAT_TYPE type : {FILE_FORMAT_KIND33, FILE_FORMAT_KIND3}) {
    CFileConverter k;
    ASSERT_EQ(k.Open(type, Path("k.csv").c_str(), false), FCONV_OK);
    ASSERT_EQ(k.AddSheet(std::to_string(int(type)).c_str()), FCONV_OK);
    ASSERT_EQ(k.WriteDouble(0, 0, 2.0, 1), FCONV_OK);
    ASSERT_EQ(k.Close(), FCONV_OK);
    EXPECT_EQ(vt_test::ReadFileBytes(Path("k_" + std::to_string(int(type)) + ".csv")), "2.0\r\n");
  }
}

// The three files of a conversion (the values and the two lists) carry one number: the first at
// which all three names are free, whichever of them an older file holds.
TEST_F(TextOutputTest, TheFilesOfOneOutputCarryOneNumber) {
  struct Case {
    std::vector<const char*> older;
    const char* number;  // of the files written, "" for none
  } cases[] = {
      {{"000001.txt"}, "_1"},
      {{"000001_Mark list.txt"}, "_1"},
      {{"000001.txt", "000001_Alarm list_1.txt", "000001_2.txt"}, "_3"},
      {{"000001_1.txt"}, ""},  // numbered names of the values file are another sheet's
  };
  int round = 0;
  for (const Case& k : cases) {
    const std::string folder = Path(std::to_string(++round));
    ASSERT_TRUE(vt::CreateFolder(folder));
    for (const char* name : k.older) ASSERT_TRUE(vt::WriteFileAtomic(folder + "/" + name, "older"));
    CFileConverter c;
    ASSERT_EQ(c.Open(FILE_FORMAT_TEXT, (folder + "/000001.txt").c_str(), false), FCONV_OK);
    for (const char* sheet : {"", "Alarm list", "Mark list"}) {
      ASSERT_EQ(c.AddSheet(sheet), FCONV_OK);
      ASSERT_EQ(c.WriteString(0, 0, sheet), FCONV_OK);
    }
    ASSERT_EQ(c.Close(), FCONV_OK);
    const std::string n = k.number;
    EXPECT_EQ(Log(c), (std::vector<std::string>{folder + "/000001" + n + ".txt",
                                                folder + "/000001_Alarm list" + n + ".txt",
                                                folder + "/000001_Mark list" + n + ".txt"}))
        << k.older[0];
    for (const char* name : k.older) EXPECT_EQ(vt_test::ReadFileBytes(folder + "/" + name), "older");
    EXPECT_EQ(vt_test::ReadFileBytes(folder + "/000001_Alarm list" + n + ".txt"), "Alarm list\r\n");
  }
}

// Two conversions of one file into one folder at once: each one's three files carry one number,
// and the lists beside a values file are its own conversion's.
TEST_F(TextOutputTest, TwoConversionsAtOnceKeepTheirNumbersApart) {
  for (int round = 0; round < 20; ++round) {
    const std::string folder = Path("round" + std::to_string(round));
    ASSERT_TRUE(vt::CreateFolder(folder));
    std::vector<std::string> logs[2];
    std::atomic<int> ready{0};
    auto convert = [&](int who) {
      CFileConverter c;
      const std::string mark = "conversion " + std::to_string(who);
      bool ok = c.Open(FILE_FORMAT_TEXT, (folder + "/000001.txt").c_str(), false) == FCONV_OK;
      for (const char* sheet : {"", "Alarm list", "Mark list"})
        ok = ok && c.AddSheet(sheet) == FCONV_OK && c.WriteString(0, 0, mark.c_str()) == FCONV_OK;
      // Both have found the same free names before either takes them.
      ++ready;
      while (ready.load() < 2) std::this_thread::yield();
      ok = ok && c.Close() == FCONV_OK;
      if (ok) logs[who] = Log(c);
    };
    std::thread other(convert, 1);
    convert(0);
    other.join();
    std::set<std::string> numbers;
    for (int who = 0; who < 2; ++who) {
      ASSERT_EQ(logs[who].size(), 3u) << "round " << round << ", conversion " << who;
      const std::string values(vt::FileNamePart(logs[who][0]));
      const std::string n = values.substr(6, values.size() - 6 - 4);  // "" or "_<n>"
      numbers.insert(n);
      EXPECT_EQ(logs[who], (std::vector<std::string>{folder + "/000001" + n + ".txt",
                                                     folder + "/000001_Alarm list" + n + ".txt",
                                                     folder + "/000001_Mark list" + n + ".txt"}))
          << "round " << round;
      for (const std::string& file : logs[who])
        EXPECT_EQ(vt_test::ReadFileBytes(file), "conversion " + std::to_string(who) + "\r\n") << file;
    }
    EXPECT_EQ(numbers, (std::set<std::string>{"", "_1"})) << "round " << round;
  }
}

// A name where a symbolic link stands is not free, even when the link leads nowhere: the file
// goes under the next free name and nothing is written where the link points.
TEST_F(TextOutputTest, ANameTakenByALinkIsPassedOver) {
  ASSERT_EQ(::symlink(Path("elsewhere.txt").c_str(), Path("data.txt").c_str()), 0);
  CFileConverter c;
  ASSERT_EQ(c.Open(FILE_FORMAT_TEXT, Path("data.txt").c_str(), false), FCONV_OK);
  ASSERT_EQ(c.AddSheet(""), FCONV_OK);
  ASSERT_EQ(c.WriteString(0, 0, "x"), FCONV_OK);
  ASSERT_EQ(c.Close(), FCONV_OK);
  EXPECT_EQ(Log(c), std::vector<std::string>{Path("data_1.txt")});
  EXPECT_EQ(vt_test::ReadFileBytes(Path("data_1.txt")), "x\r\n");
  EXPECT_FALSE(vt::PathExists(Path("elsewhere.txt")));
}

// The name is found when the sheet starts and taken when the file is whole. Another writer's
// file that took it meanwhile stays as it is: the output goes under the next free name, looked
// for from the name found on (an earlier one that became free meanwhile is not gone back to).
TEST_F(TextOutputTest, ANameTakenMeanwhileIsPassedOverFromTheNameFoundOn) {
  ASSERT_TRUE(vt_test::WriteFileBytes(Path("data.txt"), "first"));
  CFileConverter c;
  ASSERT_EQ(c.Open(FILE_FORMAT_TEXT, Path("data.txt").c_str(), false), FCONV_OK);
  ASSERT_EQ(c.AddSheet(""), FCONV_OK);  // finds data_1.txt
  ASSERT_EQ(c.WriteString(0, 0, "x"), FCONV_OK);
  ASSERT_TRUE(vt::DeleteFile(Path("data.txt")));
  ASSERT_TRUE(vt_test::WriteFileBytes(Path("data_1.txt"), "theirs"));
  ASSERT_EQ(::symlink(Path("elsewhere.txt").c_str(), Path("data_2.txt").c_str()), 0);
  ASSERT_EQ(c.Close(), FCONV_OK);
  EXPECT_EQ(Log(c), std::vector<std::string>{Path("data_3.txt")});
  EXPECT_EQ(vt_test::ReadFileBytes(Path("data_3.txt")), "x\r\n");
  EXPECT_EQ(vt_test::ReadFileBytes(Path("data_1.txt")), "theirs");
  EXPECT_EQ(Entries(folder_.path()),
            (std::vector<std::string>{"data_1.txt", "data_2.txt", "data_3.txt", "temp"}));
}

TEST_F(TextOutputTest, CloseRightAfterOpenWritesAndLogsNothing) {
  CFileConverter c;
  ASSERT_EQ(c.Open(FILE_FORMAT_TEXT, Path("none.txt").c_str(), false), FCONV_OK);
  EXPECT_EQ(c.WriteString(0, 0, "x"), FCONV_ERROR);  // no sheet, no file
  EXPECT_EQ(c.Close(), FCONV_OK);
  EXPECT_EQ(c.GetConvertedFileNum(), 0u);
  EXPECT_EQ(Entries(folder_.path()), std::vector<std::string>{"temp"});
}

TEST_F(TextOutputTest, SingleFileModeWritesThePathItselfAndLogsNothing) {
  ASSERT_TRUE(vt::WriteFileAtomic(Path("one.txt"), "old"));
  CFileConverter c;
  ASSERT_EQ(c.Open(FILE_FORMAT_TEXT, Path("one.txt").c_str(), true), FCONV_OK);
  EXPECT_EQ(c.Init(0, 0), FCONV_OK);
  EXPECT_EQ(c.AddSheet("s"), FCONV_ERROR);
  EXPECT_EQ(c.WriteString(0, 0, "new"), FCONV_OK);
  EXPECT_EQ(c.Close(), FCONV_OK);
  EXPECT_EQ(c.GetConvertedFileNum(), 0u);
  EXPECT_EQ(vt_test::ReadFileBytes(Path("one.txt")), "new\r\n");
}

// An output has the mode a new file gets under the umask, in both modes; a file replaced in
// single-file mode keeps its own, and a read-only one is refused at the open and stays as it was.
TEST_F(TextOutputTest, OutputsHaveTheUsualModeAndAReplacedFileKeepsItsOwn) {
  ASSERT_TRUE(vt_test::WriteFileBytes(Path("shared.txt"), "old"));
  ASSERT_EQ(::chmod(Path("shared.txt").c_str(), 0664), 0);
  ASSERT_TRUE(vt_test::WriteFileBytes(Path("locked.txt"), "old"));
  ASSERT_EQ(::chmod(Path("locked.txt").c_str(), 0444), 0);
  const mode_t oldMask = ::umask(027);
  const struct {
    const char* opened;
    bool singleFile;
    FCONV_ECODE open;
    const char* written;
    const char* contents;
    mode_t mode;
  } cases[] = {
      {"data.txt", false, FCONV_OK, "data_s.txt", "x\r\n", 0640},
      {"new.txt", true, FCONV_OK, "new.txt", "x\r\n", 0640},
      {"shared.txt", true, FCONV_OK, "shared.txt", "x\r\n", 0664},
      {"locked.txt", true, FCONV_ERROR, "locked.txt", "old", 0444},
  };
  for (const auto& c : cases) {
    CFileConverter converter;
    EXPECT_EQ(converter.Open(FILE_FORMAT_TEXT, Path(c.opened).c_str(), c.singleFile), c.open) << c.opened;
    if (c.open == FCONV_OK) {
      if (!c.singleFile) {
        EXPECT_EQ(converter.AddSheet("s"), FCONV_OK) << c.opened;
      }
      EXPECT_EQ(converter.WriteString(0, 0, "x"), FCONV_OK) << c.opened;
    }
    EXPECT_EQ(converter.Close(), FCONV_OK) << c.opened;
    EXPECT_EQ(vt_test::ReadFileBytes(Path(c.written)), c.contents) << c.opened;
    struct stat st {};
    EXPECT_EQ(::stat(Path(c.written).c_str(), &st), 0) << c.opened;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.opened;
  }
  ::umask(oldMask);
  EXPECT_EQ(Entries(folder_.path()),
            (std::vector<std::string>{"data_s.txt", "locked.txt", "new.txt", "shared.txt", "temp"}));
}

TEST_F(TextOutputTest, FailuresGiveOneAndLogNothing) {
  ASSERT_TRUE(vt::WriteFileAtomic(Path("plain"), "a file, not a folder"));
  CFileConverter c;
  // A folder that cannot take the file.
  ASSERT_EQ(c.Open(FILE_FORMAT_TEXT, Path("plain/out.txt").c_str(), false), FCONV_OK);
  EXPECT_EQ(c.AddSheet("s"), FCONV_ERROR);
  EXPECT_EQ(c.WriteString(0, 0, "x"), FCONV_ERROR);
  EXPECT_EQ(c.Close(), FCONV_OK);
  // A base path whose file name has no extension.
  ASSERT_TRUE(vt::CreateFolder(Path("v1.5")));
  ASSERT_EQ(c.Open(FILE_FORMAT_TEXT, Path("v1.5/out").c_str(), false), FCONV_OK);
  EXPECT_EQ(c.AddSheet("s"), FCONV_ERROR);
  EXPECT_EQ(c.Close(), FCONV_OK);
  // Names that would reach 260 bytes.
  std::string longBase = Path(std::string(250 - folder_.path().size(), 'b') + ".txt");
  ASSERT_EQ(longBase.size(), 255u);
  ASSERT_EQ(c.Open(FILE_FORMAT_TEXT, longBase.c_str(), false), FCONV_OK);
  EXPECT_EQ(c.AddSheet("abcd"), FCONV_ERROR);
  EXPECT_EQ(c.AddSheet("abc"), FCONV_OK);  // 259 bytes
  EXPECT_EQ(c.Close(), FCONV_OK);
  EXPECT_EQ(c.Open(FILE_FORMAT_TEXT, (Path(std::string(260, 'p')) + ".txt").c_str(), false), FCONV_ERROR);
  EXPECT_EQ(c.Close(), FCONV_OK);
  EXPECT_EQ(Log(c), std::vector<std::string>{longBase.substr(0, longBase.size() - 4) + "_abc.txt"});
  // A failed write in single-file mode fails the close.
  if (vt::PathExists("/dev/full")) {
    ASSERT_EQ(c.Open(FILE_FORMAT_TEXT, "/dev/full", true), FCONV_OK);
    EXPECT_EQ(c.WriteString(0, 0, "lost"), FCONV_OK);
    EXPECT_EQ(c.Close(), FCONV_ERROR);
    EXPECT_EQ(c.GetConvertedFileNum(), 1u);
  }
}

// A text conversion under way until it is killed: args output path, "single" (the trend
// conversion's one file) or "sheets" (a file conversion's file per sheet), a file it writes once
// its temporary output is open.
VT_TEST_CHILD(text_conversion_under_way) {
  CFileConverter c;
  const bool single = args.at(1) == "single";
  if (c.Open(FILE_FORMAT_TEXT, args.at(0).c_str(), single) != FCONV_OK) return 1;
  if (!single && c.AddSheet("Data") != FCONV_OK) return 2;
  if (!vt_test::WriteFileBytes(args.at(2), "running")) return 3;
  for (;;) ::pause();
}

TEST_F(TextOutputTest, TemporariesOfKilledConversionsGoAndNothingElse) {
  // In the conversion folder and in an import folder (the import converts beside the source):
  // one conversion killed, one still under way in another process, and a user's file named as a
  // temporary. Only the killed conversion's temporary goes, and the live one's once it is killed.
  vt_test::ScopedEnv programRoot("VANTREL_ROOT", Path(""));
  ASSERT_TRUE(vt::CreateFolders(Path("Morvane/Vantrel")));
  const struct {
    const char* folder;
    const char* mode;
  } cases[] = {{"CONVERT", "single"}, {"in", "sheets"}};
  std::vector<pid_t> killed, live;
  // Whatever the test's end, no conversion is left waiting.
  struct KillAtEnd {
    std::vector<pid_t>* groups[2];
    ~KillAtEnd() {
      for (std::vector<pid_t>* group : groups)
        for (pid_t pid : *group) {
          ::kill(pid, SIGKILL);
          vt_test::WaitChild(pid);
        }
    }
  } killAtEnd{{&killed, &live}};
  for (const auto& c : cases) {
    ASSERT_TRUE(vt::CreateFolders(Path(c.folder)));
    ASSERT_TRUE(vt::WriteFileAtomic(Path(c.folder) + "/.x.txt.tmpABCDEF", "mine"));
    for (auto* group : {&killed, &live}) {
      const std::string signal = Path(std::string(c.folder) + (group == &killed ? ".killed" : ".live"));
      const std::string output = Path(c.folder) + (group == &killed ? "/A.txt" : "/B.txt");
      group->push_back(vt_test::SpawnChild("text_conversion_under_way", {output, c.mode, signal}));
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!vt::FileExists(signal) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_TRUE(vt::FileExists(signal)) << "a conversion never got under way";
    }
  }
  const auto temporaries = [&](const char* folder) {
    std::vector<std::string> found;
    for (const std::string& name : Entries(Path(folder)))
      if (name != ".x.txt.tmpABCDEF" && vt::OwnedTemporaryFile::IsTemporaryName(name)) found.push_back(name);
    return found;
  };
  std::map<std::string, std::vector<std::string>> before;
  for (const auto& c : cases) {
    before[c.folder] = temporaries(c.folder);
    ASSERT_EQ(before[c.folder].size(), 2u) << c.folder;
  }
  EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandoned(), 0);  // every writer is alive

  for (pid_t pid : std::exchange(killed, {})) {
    ::kill(pid, SIGKILL);
    vt_test::WaitChild(pid);
  }
  EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandoned(), 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::vector<std::string> left = temporaries(c.folder);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0] == before[c.folder][0] || left[0] == before[c.folder][1]);
    EXPECT_EQ(vt_test::ReadFileBytes(Path(c.folder) + "/.x.txt.tmpABCDEF"), "mine");
  }

  for (pid_t pid : std::exchange(live, {})) {
    ::kill(pid, SIGKILL);
    vt_test::WaitChild(pid);
  }
  EXPECT_EQ(vt::OwnedTemporaryFile::RemoveAbandoned(), 2);
  for (const auto& c : cases) {
    EXPECT_EQ(Entries(Path(c.folder)), std::vector<std::string>{".x.txt.tmpABCDEF"}) << c.folder;
  }
}

// What a failed text conversion left in its folder (an owner record whose removal failed, beside
// no temporary of its writer) goes when the next conversion opens there; a live writer's temporary
// and record stay.
TEST_F(TextOutputTest, TheNextOpenRemovesWhatAFailedWriterLeft) {
  vt_test::ScopedEnv programRoot("VANTREL_ROOT", Path(""));
  ASSERT_TRUE(vt::CreateFolders(Path("Morvane/Vantrel")));
  ASSERT_TRUE(vt::CreateFolders(Path("out")));
  // A writer gone, whose record stayed: its record's bytes put back after its release.
  std::string record, recordBytes;
  {
    vt::OwnedTemporaryFile gone;
    ASSERT_TRUE(gone.Create(Path("out/A.txt")));
    for (const std::string& name : Entries(Path("out")))
      if (vt::OwnedTemporaryFile::IsOwnerRecordName(name)) record = Path("out/" + name);
    ASSERT_FALSE(record.empty());
    recordBytes = vt_test::ReadFileBytes(record);
    ASSERT_TRUE(vt::DeleteFile(gone.Path()));
    gone.Release();
  }
  ASSERT_TRUE(vt_test::WriteFileBytes(record, recordBytes));
  vt::OwnedTemporaryFile live;
  ASSERT_TRUE(live.Create(Path("out/B.txt")));
  const std::vector<std::string> liveEntries = [&] {
    std::vector<std::string> names;
    for (const std::string& name : Entries(Path("out")))
      if (Path("out/" + name) != record) names.push_back(name);
    return names;
  }();
  ASSERT_EQ(liveEntries.size(), 2u);  // the live writer's temporary and record
  CFileConverter c;
  ASSERT_EQ(c.Open(FILE_FORMAT_TEXT, Path("out/C.txt").c_str(), false), FCONV_OK);
  EXPECT_EQ(c.Close(), FCONV_OK);
  EXPECT_EQ(Entries(Path("out")), liveEntries);
}

}  // namespace
}  // namespace formshift::test
