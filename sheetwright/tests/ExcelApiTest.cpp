// The exported functions: handles and slots, the checks of every writer, code pages, the
// close, and what each failure leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "SheetwrightTestSupport.h"
#include "platform/base/FileSystem.h"
#include "sheetwright/ResultCodes.h"
#include "sheetwright/Sheetwright.h"
#include "sheetwright/Testing.h"
#include "sheetwright/WorkFile.h"
#include "sheetwright/Workbook.h"
#include "testing/FaultPlan.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"

namespace sheetwright::test {
namespace {

class ExcelApiTest : public SheetwrightTest {
 protected:
  // Creates a workbook at Path(name) and adds sheets named S0, S1 and so on, expecting each to get
  // the next index from 0 up. Failures are recorded as non-fatal expectations, so the caller still
  // gets the handle, which may be null.
  ExcelWorkbook* Open(const std::string& name, int sheets = 1) {
    ExcelWorkbook* wb = excel_create_file(Path(name).c_str());
    EXPECT_NE(wb, nullptr);
    for (int i = 0; i < sheets; ++i) EXPECT_EQ(excel_add_sheet(wb, ("S" + std::to_string(i)).c_str()), i);
    return wb;
  }
  // A finished file counts as a workbook when it holds at least 13824 bytes, which later tests
  // treat as the size of the smallest file, and starts with the four expected signature bytes.
  bool IsWorkbook(const std::string& name) {
    std::string bytes = ReadFile(Path(name));
    return bytes.size() >= 13824 && bytes.compare(0, 4, "\xD0\xCF\x11\xE0") == 0;
  }
  // The texts of the string table, in order.
  std::vector<std::u16string> Texts(const std::string& name) {
    std::vector<std::u16string> texts;
    for (const Record& r : GlobalsRecords(WorkbookStream(Path(name)))) {
      // Takes one text from each 0x00FC record, whose text starts after two 32-bit fields at
      // offset 8, and from each 0x003C record, where it starts at offset 0. Records of any other
      // type get the size_t(-1) marker and are skipped.
      std::size_t at = r.type == 0x00FC ? 8 : r.type == 0x003C ? 0 : std::size_t(-1);
      if (at == std::size_t(-1) || r.data.size() <= at) continue;
      std::u16string t;
      // Reads the 16-bit unit count at `at`, skips the one byte that follows it, then reads that
      // many 16-bit units. It takes every unit as two bytes and never looks at the skipped byte.
      for (uint16_t i = 0, n = Le16(r.data, at); i < n; ++i)
        t += char16_t(Le16(r.data, at + 3 + 2 * std::size_t(i)));
      texts.push_back(t);
    }
    return texts;
  }
};

TEST_F(ExcelApiTest, DestinationLengthAndTheTenSlots) {
  EXPECT_EQ(excel_create_file("/a.xl"), nullptr);
  EXPECT_EQ(LastResultCode(), kBadDestination);
  EXPECT_EQ(excel_create_file(nullptr), nullptr);
  std::string long219 = "/" + std::string(214, 'n') + ".xls";
  ASSERT_EQ(long219.size(), 219u);
  EXPECT_EQ(excel_create_file(long219.c_str()), nullptr);
  EXPECT_EQ(LastResultCode(), kBadDestination);

  std::vector<ExcelWorkbook*> open;
  ExcelWorkbook* w218 = excel_create_file(long219.substr(1).c_str());
  ASSERT_NE(w218, nullptr);
  open.push_back(w218);
  // Fills all ten slots. The eleventh create then fails until closing open[3] frees one slot.
  for (int i = 1; i < 10; ++i) open.push_back(Open("w" + std::to_string(i) + ".xls"));
  EXPECT_EQ(excel_create_file(Path("eleven.xls").c_str()), nullptr);
  excel_close_file(open[3]);
  EXPECT_TRUE(IsWorkbook("w3.xls"));
  ExcelWorkbook* again = excel_create_file(Path("eleven.xls").c_str());
  EXPECT_NE(again, nullptr);
  open[3] = again;
  for (ExcelWorkbook* wb : open) excel_close_file(wb);
  // Once every handle is closed, no work folder is left in the temp folder.
  EXPECT_TRUE(Entries(TempFolder()).empty());
}

TEST_F(ExcelApiTest, StaleAndForeignHandlesAreRefused) {
  ExcelWorkbook* first = Open("first.xls");
  excel_close_file(first);
  // The closed handle's slot is reused here. This makes `first` a stale handle that must be told
  // apart from `second`, even though both point into the same slot.
  ExcelWorkbook* second = Open("second.xls");  // takes the same slot
  EXPECT_EQ(excel_add_sheet(first, "Other"), -1);
  EXPECT_EQ(excel_input_value(first, 0, 1, 1, 1.0, 0), 0);
  excel_close_file(first);  // must not close the second workbook
  int local = 0;
  // A pointer to a stack int is not any slot's handle, so every call is refused and the close does
  // nothing.
  ExcelWorkbook* foreign = reinterpret_cast<ExcelWorkbook*>(&local);
  EXPECT_EQ(excel_input_string(foreign, 0, 1, 1, "x"), 0);
  excel_close_file(foreign);
  EXPECT_EQ(excel_input_value(second, 0, 1, 1, 2.0, 0), 1);
  excel_close_file(second);
  EXPECT_TRUE(IsWorkbook("second.xls"));
  // After its own close, `second` is stale too and its writes are refused.
  EXPECT_EQ(excel_input_value(second, 0, 2, 1, 2.0, 0), 0);
}

TEST_F(ExcelApiTest, SheetNamesAndTheHundredSheets) {
  ExcelWorkbook* wb = excel_create_file(Path("names.xls").c_str());
  ASSERT_EQ(excel_add_sheet(wb, "Data"), 0);
  struct NameCase {
    std::string name;
    int result;
  };
  std::string e31;
  for (int i = 0; i < 31; ++i) e31 += "\xC3\xA9";  // 31 units in 62 bytes
  // The name limit counts UTF-16 units, not bytes: 31 characters of two UTF-8 bytes each (62
  // bytes) are accepted. Duplicates are found without regard to case, and this covers accented
  // Latin, Greek, Cyrillic and the Ÿ/ÿ pair. Refused names use no index, so accepted ones are
  // numbered 1 to 6 with no gaps.
  const NameCase cases[] = {
      {std::string(32, 'n'), -1},
      {"", -1},
      {"Data", -1},
      {"data", -1},
      {"DATA", -1},
      {std::string(31, 'n'), 1},
      {e31, 2},
      {"\xC3\x89" + e31.substr(2), -1},  // É vs é
      {"Daten", 3},
      {"\xCE\x94\xCE\xB1\xCF\x84\xCE\xB1", 4},
      {"\xCE\xB4\xCE\x91\xCE\xA4\xCE\x91", -1},  // Greek
      {"\xD0\x94\xD0\xB0\xD0\xBD", 5},
      {"\xD0\xB4\xD0\x90\xD0\x9D", -1},  // Cyrillic
      {"\xC5\xB8", 6},
      {"\xC3\xBF", -1},  // Y diaeresis
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(excel_add_sheet(wb, c.name.c_str()), c.result) << c.name;
    if (c.result < 0) {
      EXPECT_EQ(LastResultCode(), kBadSheetName) << c.name;
    }
  }
  // Indexes 7 through 99 bring the workbook to exactly 100 sheets. The 101st is refused with its
  // own code, not kBadSheetName.
  for (int i = 7; i < 100; ++i) ASSERT_EQ(excel_add_sheet(wb, ("Sheet" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(excel_add_sheet(wb, "Sheet100"), -1);
  EXPECT_EQ(LastResultCode(), kTooManySheets);
  EXPECT_EQ(excel_input_value(wb, 99, 1, 1, 99.0, 0), 1);
  excel_close_file(wb);
  EXPECT_TRUE(IsWorkbook("names.xls"));
  // One 0x0085 record is expected per sheet, so 100 in all.
  EXPECT_EQ(OfType(GlobalsRecords(WorkbookStream(Path("names.xls"))), 0x0085).size(), 100u);
}

TEST_F(ExcelApiTest, PositionsAndRowOrderPerSheet) {
  ExcelWorkbook* wb = Open("rows.xls", 2);
  struct Cell {
    int sheet, row, column, result;
  };
  const Cell cells[] = {
      {0, 7, 1, 1},     {0, 5, 1, 0},   {0, 7, 3, 1},       {0, 7, 2, 1},  // same row, any column order
      {1, 1, 1, 1},     {1, 2, 1, 1},   {0, 6, 1, 0},       {0, 8, 1, 1},  // sheets are independent
      {0, 9, 0, 0},     {0, 9, 257, 0}, {2, 9, 1, 0},       {-1, 9, 1, 0},
      {0, 65537, 1, 0}, {1, 0, 1, 0},   {0, 65536, 256, 1}, {0, 65536, 1, 1},
  };
  for (const Cell& c : cells)
    EXPECT_EQ(excel_input_value(wb, c.sheet, c.row, c.column, 1.0, 0), c.result)
        << c.sheet << " " << c.row << " " << c.column;
  // INT_MIN as a row is refused like any other out-of-range row.
  EXPECT_EQ(excel_input_value(wb, 0, std::numeric_limits<int>::min(), 1, 1.0, 0), 0);
  excel_close_file(wb);
  std::vector<uint8_t> stream = WorkbookStream(Path("rows.xls"));
  std::vector<Record> s0 = SheetRecords(stream, 0);
  EXPECT_EQ(OfType(s0, 0x027E).size(), 6u);
  // Compares the data of the sheet's first 0x0200 record byte for byte with what the accepted
  // cells above should produce.
  EXPECT_EQ(OfType(s0, 0x0200).at(0).data, Bytes({6, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}));
}

TEST_F(ExcelApiTest, TextLengthsAndConversionFallback) {
  ExcelWorkbook* wb = Open("texts.xls");
  EXPECT_EQ(excel_input_string(wb, 0, 1, 1, ""), 0);
  EXPECT_EQ(LastResultCode(), kBadStringCell);
  // A null text is stored as a blank. A blank shows up in the string table as a single space, as
  // texts[0] confirms.
  EXPECT_EQ(excel_input_string(wb, 0, 1, 1, nullptr), 1);  // taken as a blank
  // 4106 characters is the longest text accepted. One more is refused.
  EXPECT_EQ(excel_input_string(wb, 0, 1, 2, std::string(4106, 'x').c_str()), 1);
  EXPECT_EQ(excel_input_string(wb, 0, 1, 3, std::string(4107, 'x').c_str()), 0);
  EXPECT_EQ(excel_input_string(wb, 0, 1, 4, "bad \xC3 byte"), 1);  // not UTF-8: a blank
  EXPECT_EQ(excel_input_string(wb, 0, 1, 5, "\xE2\x82\xAC 5"), 1);
  excel_close_file(wb);
  // Four string cells are written (null, 4106 x's, the invalid bytes and the euro text) but give
  // only three distinct texts, because the null and the invalid bytes both become the same blank.
  std::vector<std::u16string> texts = Texts("texts.xls");
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], u" ");
  EXPECT_EQ(texts[1].size(), 4106u);
  EXPECT_EQ(texts[2], u"\u20AC 5");
  std::vector<Record> sst = OfType(GlobalsRecords(WorkbookStream(Path("texts.xls"))), 0x00FC);
  EXPECT_EQ(Le32(sst.at(0).data, 0), 4u);  // string cells
  EXPECT_EQ(Le32(sst.at(0).data, 4), 3u);  // distinct texts
}

TEST_F(ExcelApiTest, NumberArgumentsRefusedWithoutHarm) {
  ExcelWorkbook* wb = Open("numbers.xls");
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    bool exponent;
    double value;
    int decimals, result;
  };
  // Plain numbers take from -1 to 10 decimals and exponent numbers from 0 to 4. NaN and either
  // infinity are refused. Each case uses its own column, so refused cases leave gaps and only the
  // four accepted ones appear as records.
  const Case cases[] = {
      {false, 1.5, -2, 0},         {false, 1.5, 11, 0}, {true, 1.5, 5, 0},  {true, 1.5, -1, 0},
      {false, std::nan(""), 2, 0}, {false, inf, 2, 0},  {true, -inf, 2, 0}, {false, 1.5, -1, 1},
      {false, 1.5, 10, 1},         {true, 1.5, 0, 1},   {true, 1.5, 4, 1},
  };
  int column = 1;
  for (const Case& c : cases) {
    int r = c.exponent ? excel_input_exp(wb, 0, 1, column, c.value, c.decimals)
                       : excel_input_value(wb, 0, 1, column, c.value, c.decimals);
    EXPECT_EQ(r, c.result) << c.value << " " << c.decimals;
    if (!r) {
      EXPECT_EQ(LastResultCode(), kBadNumberCell);
    }
    ++column;
  }
  excel_close_file(wb);
  std::vector<Record> cells = OfType(SheetRecords(WorkbookStream(Path("numbers.xls")), 0), 0x027E);
  ASSERT_EQ(cells.size(), 4u);
  // The 16-bit field at offset 4 tells the accepted formats apart. The expected values are 39 for
  // -1 decimals, 38 for 10, 41 for exponent 0 and 45 for exponent 4.
  EXPECT_EQ(Le16(cells[0].data, 4), 39);
  EXPECT_EQ(Le16(cells[1].data, 4), 38);
  EXPECT_EQ(Le16(cells[2].data, 4), 41);
  EXPECT_EQ(Le16(cells[3].data, 4), 45);
}

TEST_F(ExcelApiTest, DateAndTimeChecks) {
  ExcelWorkbook* wb = Open("dates.xls");
  struct Case {
    int y, m, d, format, result;
    uint32_t code;
  };
  // The earliest accepted year is later than 1903. The leap-year rule drops 2001 and 2100 but
  // keeps 2000. Date formats run from 0 to 4, so 5 is refused.
  const Case dates[] = {
      {1903, 12, 31, 0, 0, kBadDate}, {2001, 2, 29, 0, 0, kBadDate}, {2100, 2, 29, 0, 0, kBadDate},
      {2000, 2, 29, 0, 1, kOk},       {3199, 12, 31, 4, 1, kOk},     {2000, 1, 1, 5, 0, kBadDate},
  };
  int row = 1;
  for (const Case& c : dates) {
    EXPECT_EQ(excel_input_date(wb, 0, row, 1, c.y, c.m, c.d, c.format), c.result)
        << c.y << "-" << c.m << "-" << c.d;
    // A successful call also sets the last result code, to kOk. So a stale failure code never
    // survives a good write.
    EXPECT_EQ(LastResultCode(), c.code);
  }
  // Second 60 is refused, and so is any non-zero value in the reserved argument.
  EXPECT_EQ(excel_input_time(wb, 0, row, 2, 23, 59, 60, 0), 0);
  EXPECT_EQ(LastResultCode(), kBadTime);
  EXPECT_EQ(excel_input_time(wb, 0, row, 2, 12, 0, 0, 1), 0);
  EXPECT_EQ(LastResultCode(), kBadTime);
  EXPECT_EQ(excel_input_time(wb, 0, row, 2, 12, 0, 0, 0), 1);
  // Date and time: the date checks first, then the time, then the format.
  EXPECT_EQ(excel_input_datetime(wb, 0, row, 3, 2001, 2, 29, 25, 0, 0, 9), 0);
  EXPECT_EQ(LastResultCode(), kBadDate);
  EXPECT_EQ(excel_input_datetime(wb, 0, row, 3, 2001, 2, 28, 25, 0, 0, 9), 0);
  EXPECT_EQ(LastResultCode(), kBadTime);
  // For a date-and-time cell, format 6 is refused while 5 is accepted. A bad format is reported as
  // kBadDate, not as a separate code.
  EXPECT_EQ(excel_input_datetime(wb, 0, row, 3, 2001, 2, 28, 23, 0, 0, 6), 0);
  EXPECT_EQ(LastResultCode(), kBadDate);
  EXPECT_EQ(excel_input_datetime(wb, 0, row, 3, 2001, 2, 28, 23, 0, 0, 5), 1);
  excel_close_file(wb);
  EXPECT_TRUE(IsWorkbook("dates.xls"));
}

TEST_F(ExcelApiTest, CodePages) {
  ResetCodePageForTesting();
  // An unsupported page is refused with the sentinel value, which is int(0x80000001u). The page in
  // force stays as it was.
  EXPECT_EQ(excel_select_codepage(65001), EXCEL_UNSUPPORTED_CODEPAGE);
  EXPECT_EQ(excel_select_codepage(65001), int(0x80000001u));
  ExcelWorkbook* wb = Open("cp.xls");
  // Before any choice bytes are Latin-1.
  EXPECT_EQ(excel_input_string(wb, 0, 1, 1, "caf\xE9"), 1);
  // Each successful call returns the code page that was in force before it. The first one
  // therefore shows that the default reports itself as 1252.
  EXPECT_EQ(excel_select_codepage(932), 1252);
  EXPECT_EQ(excel_input_string(wb, 0, 2, 1, "\x82\xA0"), 1);  // hiragana a
  EXPECT_EQ(excel_select_codepage(1252), 932);
  EXPECT_EQ(excel_input_string(wb, 0, 3, 1, "\x80"), 1);  // euro sign
  // A byte with no mapping in the chosen page makes the whole text a blank, like invalid UTF-8.
  EXPECT_EQ(excel_input_string(wb, 0, 4, 1, "\x81"), 1);  // undefined in 1252: a blank
  EXPECT_EQ(excel_select_codepage(936), 1252);
  EXPECT_EQ(excel_input_string(wb, 0, 5, 1, "\xD6\xD0"), 1);  // zhong
  EXPECT_EQ(excel_select_codepage(949), 936);
  EXPECT_EQ(excel_input_string(wb, 0, 6, 1, "\xC7\xD1"), 1);  // han
  EXPECT_EQ(excel_select_codepage(0), 949);
  EXPECT_EQ(excel_add_sheet(wb, "\xE6\x97\xA5\xE6\x9C\xAC"), 1);
  EXPECT_EQ(excel_select_codepage(1252), 9999);
  excel_close_file(wb);
  // The texts come out in the order they were first written, and each is decoded with the code
  // page in force at the time of its own call.
  EXPECT_EQ(Texts("cp.xls"),
            (std::vector<std::u16string>{u"caf\u00E9", u"\u3042", u"\u20AC", u" ", u"\u4E2D", u"\uD55C"}));
  std::vector<Record> bound = OfType(GlobalsRecords(WorkbookStream(Path("cp.xls"))), 0x0085);
  EXPECT_EQ(std::vector<uint8_t>(bound.at(1).data.begin() + 6, bound.at(1).data.end()),
            Bytes({2, 1, 0xE5, 0x65, 0x2C, 0x67}));
}

TEST_F(ExcelApiTest, CloseWithoutSheetsLeavesNothing) {
  ExcelWorkbook* wb = excel_create_file(Path("none.xls").c_str());
  ASSERT_NE(wb, nullptr);
  // The work folder exists from the create onward, before any sheet is added.
  std::string folder = WorkFolderOf(wb);
  EXPECT_TRUE(Exists(folder));
  excel_close_file(wb);
  EXPECT_EQ(LastResultCode(), kNoSheets);
  EXPECT_FALSE(Exists(Path("none.xls")));
  EXPECT_TRUE(Entries(TempFolder()).empty());
  EXPECT_EQ(excel_add_sheet(wb, "late"), -1);
}

TEST_F(ExcelApiTest, CloseReplacesAnExistingFile) {
  ASSERT_TRUE(vt::WriteFileAtomic(Path("old.xls"), "not a workbook"));
  ExcelWorkbook* wb = Open("old.xls");
  excel_close_file(wb);
  // An existing destination file is replaced, not treated as an error.
  EXPECT_EQ(LastResultCode(), kOk);
  EXPECT_TRUE(IsWorkbook("old.xls"));
}

TEST_F(ExcelApiTest, MissingTempFolder) {
  ::setenv("TMPDIR", Path("no-such-folder").c_str(), 1);
  // The temp folder comes from TMPDIR when the workbook is created. A folder that does not exist
  // refuses the create with kTempFolderMissing.
  EXPECT_EQ(excel_create_file(Path("t.xls").c_str()), nullptr);
  EXPECT_EQ(LastResultCode(), kTempFolderMissing);
  ::setenv("TMPDIR", TempFolder().c_str(), 1);
  ExcelWorkbook* wb = Open("t.xls");
  // A temp folder gone while the workbook is open refuses new sheets but keeps the workbook.
  ASSERT_EQ(::rename(TempFolder().c_str(), Path("moved").c_str()), 0);
  EXPECT_EQ(excel_add_sheet(wb, "Late"), -1);
  EXPECT_EQ(LastResultCode(), kTempFolderMissing);
  ASSERT_EQ(::rename(Path("moved").c_str(), TempFolder().c_str()), 0);
  // The refused sheet used no index, so the retry after the folder is restored gets index 1.
  EXPECT_EQ(excel_add_sheet(wb, "Late"), 1);
  excel_close_file(wb);
  EXPECT_TRUE(IsWorkbook("t.xls"));
}

TEST_F(ExcelApiTest, SameFileNameInTwoFoldersAtOnce) {
  ASSERT_TRUE(vt::CreateFolder(Path("a")));
  ASSERT_TRUE(vt::CreateFolder(Path("b")));
  ExcelWorkbook* a = Open("a/data.xls");
  ExcelWorkbook* b = Open("b/data.xls");
  // Two workbooks with the same file name get separate work folders, so neither sees the other's
  // strings.
  EXPECT_NE(WorkFolderOf(a), WorkFolderOf(b));
  EXPECT_EQ(excel_input_string(a, 0, 1, 1, "from a"), 1);
  EXPECT_EQ(excel_input_string(b, 0, 1, 1, "from b"), 1);
  excel_close_file(a);
  excel_close_file(b);
  EXPECT_EQ(Texts("a/data.xls"), std::vector<std::u16string>{u"from a"});
  EXPECT_EQ(Texts("b/data.xls"), std::vector<std::u16string>{u"from b"});
  EXPECT_TRUE(Entries(TempFolder()).empty());
}

// Writes beyond a file size limit fail (as on a full disk) while the limit is set.
class FileSizeLimit {
 public:
  // With SIGXFSZ ignored, a write past the soft limit fails with an error instead of killing the
  // process. Only rlim_cur is lowered, and the destructor restores the saved limits.
  explicit FileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit l = saved_;
    l.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

// A string table cut by the file size limit is never assembled (the failures of single calls,
// WorkFileFaultTest.cpp): the failing cell is refused, and so is every later text, while number
// cells still go; the close then leaves no file and no work files.
TEST_F(ExcelApiTest, AStringTableCutByTheFileLimitFailsTheWorkbook) {
  ExcelWorkbook* wb = Open("sst.xls");
  EXPECT_EQ(excel_input_string(wb, 0, 1, 1, "first"), 1);
  EXPECT_EQ(excel_input_string(wb, 0, 1, 2, "second"), 1);
  {
    FileSizeLimit limit(4096);
    // The 3000-character text cannot be written within the 4096-byte limit. After that the string
    // table is unusable: later texts are refused even when they are already in the table
    // ("first"), while number cells are still written.
    EXPECT_EQ(excel_input_string(wb, 0, 2, 1, std::string(3000, 'L').c_str()), 0);
  }
  EXPECT_EQ(LastResultCode(), kBadStringCell);
  EXPECT_EQ(excel_input_string(wb, 0, 3, 1, "fourth"), 0);
  EXPECT_EQ(excel_input_string(wb, 0, 3, 2, "first"), 0);
  EXPECT_EQ(excel_input_value(wb, 0, 3, 3, 1.5, 1), 1);
  excel_close_file(wb);
  // The close reports kAssemblyFailed, leaves no destination file and removes the work files.
  EXPECT_EQ(LastResultCode(), kAssemblyFailed);
  EXPECT_FALSE(Exists(Path("sst.xls")));
  EXPECT_TRUE(Entries(TempFolder()).empty());
}

TEST_F(ExcelApiTest, WriteFailuresDiscardTheWorkbook) {
  // A cell record that cannot be written discards the workbook with all its work files.
  ExcelWorkbook* wb = Open("cells.xls");
  std::string folder = WorkFolderOf(wb);
  {
    FileSizeLimit limit(4096);
    int written = 1;
    // Writes rows until the 4096-byte limit makes a number record fail. The loop ends on the first
    // 0.
    for (int row = 1; row <= 65536 && written; ++row) written = excel_input_value(wb, 0, row, 1, 0.5, 1);
    EXPECT_EQ(written, 0);
    // A failed write has its own code, kNumberCellWriteFailed, not kBadNumberCell. It also
    // discards the workbook with its work folder, and the handle refuses every later call.
    EXPECT_EQ(LastResultCode(), kNumberCellWriteFailed);
  }
  EXPECT_FALSE(Exists(folder));
  EXPECT_EQ(excel_input_value(wb, 0, 65536, 2, 0.5, 1), 0);

  // A close that cannot assemble the file leaves neither the file nor work files.
  wb = Open("close.xls");
  // Four hundred cells are written with no limit in force. Only the close then runs against the
  // 8192-byte limit.
  for (int row = 1; row <= 400; ++row) ASSERT_EQ(excel_input_value(wb, 0, row, 1, 0.5, 1), 1);
  {
    FileSizeLimit limit(8192);
    excel_close_file(wb);
  }
  EXPECT_EQ(LastResultCode(), kAssemblyFailed);
  EXPECT_FALSE(Exists(Path("close.xls")));
  EXPECT_TRUE(Entries(TempFolder()).empty());
}

TEST_F(ExcelApiTest, FailuresWhileCreatingOrAddingASheetLeaveNothing) {
  // The string work file's header cannot be written: no handle, no work files, the slot free.
  {
    // A 2-byte limit is enough to fail the first header write. The create returns no handle and
    // leaves nothing in the temp folder.
    FileSizeLimit limit(2);
    EXPECT_EQ(excel_create_file(Path("header.xls").c_str()), nullptr);
    EXPECT_EQ(LastResultCode(), kStringHeaderFailed);
  }
  EXPECT_TRUE(Entries(TempFolder()).empty());

  // A new sheet's header cannot be written: the workbook goes with all its work files.
  ExcelWorkbook* wb = Open("sheet.xls");
  EXPECT_EQ(excel_input_string(wb, 0, 1, 1, "kept until the failure"), 1);
  {
    FileSizeLimit limit(2);
    // A sheet header that cannot be written discards the whole workbook, including the string
    // already written. The handle stays dead through the write and the close that follow.
    EXPECT_EQ(excel_add_sheet(wb, "Second"), -1);
    EXPECT_EQ(LastResultCode(), kCellHeaderFailed);
  }
  EXPECT_TRUE(Entries(TempFolder()).empty());
  EXPECT_EQ(excel_input_value(wb, 0, 2, 1, 1.0, 0), 0);
  excel_close_file(wb);
  EXPECT_FALSE(Exists(Path("sheet.xls")));
}

TEST_F(ExcelApiTest, FailedMoveLeavesNoFileBehind) {
  // The destination's folder does not exist: the finished file cannot be moved there, and the
  // caller finds no file (nothing half-written, no work files left in the temp folder).
  ExcelWorkbook* wb = excel_create_file(Path("missing/out.xls").c_str());
  ASSERT_NE(wb, nullptr);
  ASSERT_EQ(excel_add_sheet(wb, "S"), 0);
  EXPECT_EQ(excel_input_value(wb, 0, 1, 1, 1.0, 0), 1);
  excel_close_file(wb);
  EXPECT_EQ(LastResultCode(), kAssemblyFailed);
  EXPECT_FALSE(Exists(Path("missing/out.xls")));
  EXPECT_TRUE(Entries(TempFolder()).empty());
  EXPECT_EQ(excel_add_sheet(wb, "late"), -1);
}

TEST_F(ExcelApiTest, CellsRefusedBeforeTheStreamOutgrowsItsLimit) {
  ExcelWorkbook* wb = Open("big.xls");
  // With the stream limited to 8000 bytes, cells are refused beforehand, with each kind's usual
  // bad-argument code. Nothing is written and then cut. The limit is reset before the close so it
  // does not affect other tests.
  SetStreamLimitForTesting(8000);
  int row = 1;
  while (row <= 1000 && excel_input_value(wb, 0, row, 1, 0.5, 1)) ++row;
  EXPECT_LT(row, 1000);
  EXPECT_EQ(LastResultCode(), kBadNumberCell);
  EXPECT_EQ(excel_input_string(wb, 0, row, 1, std::string(200, 's').c_str()), 0);
  EXPECT_EQ(excel_input_time(wb, 0, row, 1, 1, 0, 0, 0), 0);
  SetStreamLimitForTesting(Workbook::kStreamLimit);
  excel_close_file(wb);
  std::vector<uint8_t> stream = WorkbookStream(Path("big.xls"));
  // The finished stream stays within the limit and ends less than 60 bytes below it. Every
  // accepted cell, row - 1 of them, is in the file.
  EXPECT_LE(stream.size(), 8000u);
  EXPECT_GT(stream.size(), 8000u - 60);
  EXPECT_EQ(OfType(SheetRecords(stream, 0), 0x027E).size(), std::size_t(row - 1));
}

TEST_F(ExcelApiTest, CellsRefusedBeforeTheWholeFileOutgrowsItsLimit) {
  // The file limit counts the allocation table and directory on top of the stream: with a
  // limit of 15 sectors past the smallest file, the stream stops well below it.
  constexpr uint64_t kLimit = 13824 + 15 * 512;
  ExcelWorkbook* wb = Open("whole.xls");
  SetFileLimitForTesting(kLimit);
  int row = 1;
  while (row <= 2000 && excel_input_value(wb, 0, row, 1, 0.5, 1)) ++row;
  EXPECT_LT(row, 2000);
  EXPECT_EQ(LastResultCode(), kBadNumberCell);
  // Every kind of cell is refused the same way, and the workbook stays usable.
  EXPECT_EQ(excel_input_string(wb, 0, row, 1, std::string(200, 's').c_str()), 0);
  // Near the file limit, a refused string reports kBadStringCell and a refused date and time
  // reports kBadDate. The handle remains open.
  EXPECT_EQ(LastResultCode(), kBadStringCell);
  EXPECT_EQ(excel_input_datetime(wb, 0, row, 1, 2010, 5, 10, 9, 0, 0, 0), 0);
  EXPECT_EQ(LastResultCode(), kBadDate);
  SetFileLimitForTesting(Workbook::kFileLimit);
  excel_close_file(wb);
  uint64_t size = 0;
  ASSERT_TRUE(vt::GetFileSize(Path("whole.xls"), size));
  EXPECT_LE(size, kLimit);
  // The finished file lands between 20480 and 21504 bytes.
  EXPECT_GT(size, kLimit - 1024);
  EXPECT_EQ(OfType(SheetRecords(WorkbookStream(Path("whole.xls")), 0), 0x027E).size(), std::size_t(row - 1));
}

TEST_F(ExcelApiTest, MoveAcrossFileSystems) {
  struct stat shm, here;
  // The test runs only when /dev/shm is on a different device from the test folder, so that the
  // close has to move the file across file systems.
  if (::stat("/dev/shm", &shm) != 0 || ::stat(root_.c_str(), &here) != 0 || shm.st_dev == here.st_dev)
    GTEST_SKIP() << "no second file system (/dev/shm) beside the test folder";
  vt_test::TempFolder shmTemp("/dev/shm");
  const std::string pattern = shmTemp.path();
  ASSERT_FALSE(pattern.empty());
  ::setenv("TMPDIR", pattern.c_str(), 1);
  ExcelWorkbook* wb = Open("moved.xls");
  EXPECT_EQ(excel_input_string(wb, 0, 1, 1, "across"), 1);
  excel_close_file(wb);
  EXPECT_EQ(LastResultCode(), kOk);
  EXPECT_EQ(Texts("moved.xls"), std::vector<std::u16string>{u"across"});
  // After the move, the work files on the other file system are gone too.
  EXPECT_TRUE(Entries(pattern).empty());
}

TEST_F(ExcelApiTest, WorkbooksWrittenFromSeveralThreads) {
  constexpr int kThreads = 6;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread has its own workbook and destination. Return codes are not checked inside the
    // threads; the files are inspected after the join instead.
    threads.emplace_back([this, t] {
      ExcelWorkbook* wb = excel_create_file(Path("thread" + std::to_string(t) + ".xls").c_str());
      if (!wb) return;
      excel_add_sheet(wb, "T");
      for (int row = 1; row <= 500; ++row) {
        excel_input_value(wb, 0, row, 1, row + t * 0.25, 2);
        // row % 50 gives 50 distinct texts per workbook. Row 1 writes "t<t>r1" first, so that text
        // comes first in the table.
        excel_input_string(wb, 0, row, 2, ("t" + std::to_string(t) + "r" + std::to_string(row % 50)).c_str());
      }
      excel_close_file(wb);
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    std::string name = "thread" + std::to_string(t) + ".xls";
    ASSERT_TRUE(IsWorkbook(name)) << name;
    std::vector<std::u16string> texts = Texts(name);
    ASSERT_EQ(texts.size(), 50u);
    std::string expected = "t" + std::to_string(t) + "r1";
    EXPECT_EQ(texts[0], std::u16string(expected.begin(), expected.end()));
    std::vector<Record> s = SheetRecords(WorkbookStream(Path(name)), 0);
    // Each of the 500 string cells has its own 0x00FD record, while the table holds only the 50
    // distinct texts.
    EXPECT_EQ(OfType(s, 0x00FD).size(), 500u);
  }
}

}  // namespace
}  // namespace sheetwright::test
