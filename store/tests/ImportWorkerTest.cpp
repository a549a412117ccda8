// The import worker over generated recorder files: what an automatic run over a folder tree
// imports, books and logs; that later runs import nothing new; a stop, a full disk and an index
// of another version end or empty a run, while a file larger than the free space, or a large one
// that is no recorder file, fails alone before anything of it is copied; a cancel takes the file
// being imported back; manual and file-open runs restore deleted data; the
// converter is asked exactly for the new files of folders that want it; a damaged import list
// is made anew.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <gtest/gtest.h>

#include "ImportWorkerFixture.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/ReadOnlyFile.h"
#include "platform/base/TimeEngine.h"
#include "recorder/FileAccessFactory.h"
#include "store/CRDBConnection.h"
#include "store/CVTImportManager.h"
#include "store/StoreClock.h"
#include "testing/FaultPlan.h"
#include "testing/FaultSweep.h"
#include "tools/recgen/NewerRecorderFile.h"

namespace {

using namespace std::chrono_literals;
using store_test::Shell;
using store_test::StandardCopy;

class ImportWorkerTest : public store_test::ImportWorkerFixture {
 protected:
  void CancelOnceHeld(std::atomic<bool>& held, std::atomic<bool>& release);
  // Runs an automatic import of the source folder that finds a FIFO put at journal (a file of the
  // storage's, which its database keeps between writes) once its storage is open; whether it was.
  bool RunWithFifoAtJournal(const std::string& journal) {
    bool put = false;
    worker_.SetLookIn([&](const char* point) {
      if (std::string(point) != "opened" || put) return;
      vt::DeleteFile(journal);
      put = ::mkfifo(journal.c_str(), 0600) == 0;
    });
    table_[0] = {true, false, sources_, 0};
    Run(IMPORT_MODE_AUTOMATIC);
    worker_.SetLookIn({});
    return put;
  }
};

// The reason line that follows every refusal of a file's content.
const std::string kWaits =
    "E[10333] : IMPORT ERROR REASON=The file may not be whole yet: it is taken again when it changes.";

TEST_F(ImportWorkerTest, AutomaticRunsImportEachNewFileOnceAndBookEveryOutcome) {
  const std::string a = Good("A.DAE", 1);
  recgen::WrittenNewerFile broken = recgen::WriteNewerFile(recgen::SizedNewerFile({}));
  broken.BreakCrc(broken.regions.back().name);
  ASSERT_TRUE(vt_test::WriteFileBytes(Src("CRC.DAE"), std::string(broken.bytes.begin(), broken.bytes.end())));
  ASSERT_TRUE(vt_test::WriteFileBytes(Src("DUP.DAE"), vt_test::ReadFileBytes(a)));
  // T.DAE lies among the deleted data already.
  const std::string t = Good("T.DAE", 3);
  std::string tCopy;
  ASSERT_EQ(Import(t, &tCopy), STORE_OK);
  ASSERT_EQ(storage_.MoveFileToTrash(tCopy), STORE_OK);
  Good("X.DAE.BAKE", 4);  // a data-file name; the reader refuses it
  ASSERT_TRUE(vt_test::WriteFileBytes(Src("notes.txt"), "not a data file"));
  Good("Y.DAE.-VT-1", 5);  // does not end in the extension's letter
  Good("sub/deeper/b.dae", 2);

  table_[3] = {true, false, sources_, vt::AUTO_IMPORT_CONVERT_NONE};
  table_[5] = {false, true, sources_, vt::AUTO_IMPORT_CONVERT_NONE};  // not in use
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(), (std::vector<std::string>{
                               "I[10314] : START AUTOMATIC IMPORT",
                               "I[10301] : IMPORT: FILE=" + a,
                               "E[10304] : IMPORT ERROR [CRC ERROR] FILE= " + Src("CRC.DAE"),
                               kWaits,
                               "E[10302] : IMPORT ERROR [IMPORTED ALREADY] FILE=" + Src("DUP.DAE"),
                               "E[10302] : IMPORT ERROR [IMPORTED ALREADY] FILE=" + t,
                               "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= " + Src("X.DAE.BAKE"),
                               kWaits,
                               "I[10316] : FINISH IMPORT",
                           }));
  const std::string aCopy = "FILES/S5T812345/2023/11/A.DAE";
  // Failures carry no copy path; the duplicate names the copy it duplicates; T is not booked.
  EXPECT_EQ(ListRows(), a + "|" + aCopy + "|1\n" + Src("CRC.DAE") + "||5\n" + Src("DUP.DAE") + "|" + aCopy +
                            "|4\n" + Src("X.DAE.BAKE") + "||7\n");
  EXPECT_EQ(Query("SELECT file_path FROM file ORDER BY file_path;"), aCopy + "\n");
  EXPECT_TRUE(store_test::SameFile(a, vt::JoinPath(folder_, aCopy)));
  ASSERT_EQ(done_.size(), 1u);
  EXPECT_EQ(done_[0].mode, IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(done_[0].added, 1);
  EXPECT_EQ(done_[0].lastResult, STORE_UNSUPPORTED_FILE);
  EXPECT_FALSE(workerStorage_.IsOpen());  // the session closed before the callback

  // With sub-folders: only the new file deep below; the deleted one is reported again.
  table_[3].withSubfolders = true;
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(), (std::vector<std::string>{
                               "I[10314] : START AUTOMATIC IMPORT",
                               "E[10302] : IMPORT ERROR [IMPORTED ALREADY] FILE=" + t,
                               "I[10301] : IMPORT: FILE=" + Src("sub/deeper/b.dae"),
                               "I[10316] : FINISH IMPORT",
                           }));
  EXPECT_EQ(done_.back().added, 1);

  // Nothing new: no import at all, and a last result that is not the one of a former run.
  const std::string rows = ListRows();
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(), (std::vector<std::string>{
                               "I[10314] : START AUTOMATIC IMPORT",
                               "E[10302] : IMPORT ERROR [IMPORTED ALREADY] FILE=" + t,
                               "I[10316] : FINISH IMPORT",
                           }));
  EXPECT_EQ(ListRows(), rows);
  EXPECT_EQ(done_.back().added, 0);
  EXPECT_EQ(done_.back().lastResult, -1);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "2\n");
}

TEST_F(ImportWorkerTest, RunsWithoutFoldersOrInAnUnknownModeAreDisturbed) {
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT", "I[10317] : DISTURB IMPORT"}));
  table_[0] = {true, true, Path("no/such/folder"), vt::AUTO_IMPORT_CONVERT_NONE};  // missing: complete
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT", "I[10316] : FINISH IMPORT"}));
  Run(7);
  EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"I[10317] : DISTURB IMPORT"}));
  EXPECT_EQ(done_.size(), 3u);
}

TEST_F(ImportWorkerTest, AStopEndsTheRunAfterTheFileInProgressWithoutItsConversion) {
  const std::string a = Good("A.DAE", 1);
  Good("B.DAE", 2);
  Good("C.DAE", 3);
  table_[0] = {true, false, sources_, vt::AUTO_IMPORT_CONVERT_WORKBOOK};
  std::atomic<bool> inImport{false}, release{false};
  workerStorage_.SetSeams({.onImportStep = [&](ImportStep step) {
    if (step != ImportStep::Begun) return;
    inImport = true;
    while (!release) std::this_thread::sleep_for(1ms);
  }});
  worker_.SetMode(IMPORT_MODE_AUTOMATIC);
  ASSERT_TRUE(worker_.Start());
  for (int i = 0; i < 20000 && !inImport; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(inImport);
  EXPECT_FALSE(worker_.Start());  // a second start while running is refused
  worker_.SetWaitHook([&] {
    release = true;
    std::this_thread::sleep_for(1ms);
  });
  worker_.Stop();
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT", "I[10301] : IMPORT: FILE=" + a,
                                      "I[10317] : DISTURB IMPORT"}));
  EXPECT_TRUE(converts_.empty());
  EXPECT_EQ(ListRows(), a + "|FILES/S5T812345/2023/11/A.DAE|1\n");
  ASSERT_EQ(done_.size(), 1u);
  EXPECT_EQ(done_[0].added, 1);
}

TEST_F(ImportWorkerTest, TheConverterIsAskedOnlyForNewFilesOfFoldersThatWantIt) {
  const std::string w = Good("W/A.DAE", 1);
  const std::string failing = Good("W/NOCONV.DAE", 2);
  const std::string txt = Good("T/B.DAE", 3);
  Good("N/C.DAE", 4);
  Good("OFF/D.DAE", 5);
  Good("M/E.DAE", 6);
  table_[0] = {true, false, Src("W"), vt::AUTO_IMPORT_CONVERT_WORKBOOK};
  table_[1] = {false, false, Src("OFF"), vt::AUTO_IMPORT_CONVERT_TEXT};
  table_[2] = {true, false, Src("N"), vt::AUTO_IMPORT_CONVERT_NONE};
  table_[7] = {true, false, Src("T") + "/", vt::AUTO_IMPORT_CONVERT_TEXT};
  Run(IMPORT_MODE_AUTOMATIC);
  ASSERT_EQ(converts_.size(), 3u);
  EXPECT_EQ(converts_[0].source, w);
  EXPECT_EQ(converts_[0].destination, Src("W") + "/");
  EXPECT_EQ(converts_[0].format, vt::IMPORT_CONVERT_WORKBOOK);
  EXPECT_EQ(converts_[1].source, failing);
  EXPECT_EQ(converts_[2].source, txt);
  EXPECT_EQ(converts_[2].destination, Src("T") + "/");
  EXPECT_EQ(converts_[2].format, vt::IMPORT_CONVERT_TEXT);
  EXPECT_EQ(NewLogLines(), (std::vector<std::string>{
                               "I[10314] : START AUTOMATIC IMPORT",
                               "I[10301] : IMPORT: FILE=" + w,
                               "I[10326] : CONVERT FILE=" + w + ".xls",
                               "I[10326] : CONVERT FILE=" + w + ".2",
                               "I[10301] : IMPORT: FILE=" + failing,
                               "E[10327] : CONVERT ERROR FILE=" + failing,
                               "I[10301] : IMPORT: FILE=" + Src("N/C.DAE"),
                               "I[10301] : IMPORT: FILE=" + txt,
                               "I[10326] : CONVERT FILE=" + txt + ".txt",
                               "I[10326] : CONVERT FILE=" + txt + ".2",
                               "I[10316] : FINISH IMPORT",
                           }));
  // Listed files are not converted again; manual imports are never converted.
  converts_.clear();
  Run(IMPORT_MODE_AUTOMATIC);
  worker_.SetFolder(Src("M"), false);
  Run(IMPORT_MODE_MANUAL);
  EXPECT_TRUE(converts_.empty());
  EXPECT_EQ(done_.back().added, 1);
}

TEST_F(ImportWorkerTest, ManualAndFileOpenRunsRestoreDeletedData) {
  const std::string t = Good("T.DAE", 3);
  const std::string stored = "FILES/S5T812345/2023/11/T.DAE";
  table_[0] = {true, false, sources_, vt::AUTO_IMPORT_CONVERT_NONE};
  Run(IMPORT_MODE_AUTOMATIC);
  NewLogLines();
  // What the main window does when it moves the stored copy to the deleted data.
  auto trash = [&] {
    ASSERT_EQ(storage_.MoveFileToTrash(stored), STORE_OK);
    CVTImportList list;
    ASSERT_EQ(list.Open(vt::JoinPath(folder_, "importlist.db")), 0);
    ASSERT_TRUE(list.SetTrashedStatus(stored));
  };
  trash();
  Run(IMPORT_MODE_AUTOMATIC);  // listed as deleted: left alone
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT", "I[10316] : FINISH IMPORT"}));

  worker_.SetFolder(sources_, false);
  Run(IMPORT_MODE_MANUAL);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10313] : START MANUAL IMPORT", "I[10324] : REVERSE: FILE=" + t,
                                      "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(ListRows(), t + "|" + stored + "|1\n");
  EXPECT_EQ(done_.back().added, 1);
  EXPECT_EQ(done_.back().copyPath, "");  // a folder scan leaves the worker's copy path alone
  EXPECT_TRUE(vt::FileExists(vt::JoinPath(folder_, stored)));

  trash();
  RunFiles(IMPORT_MODE_FILE_OPEN, {t});
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10315] : START FILE OPEN IMPORT", "I[10324] : REVERSE: FILE=" + t,
                                      "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(done_.back().lastResult, STORE_IN_TRASH);
  EXPECT_EQ(done_.back().copyPath, stored);

  // Stored already: nothing booked or logged, the stored copy is reported to be shown.
  RunFiles(IMPORT_MODE_FILE_OPEN, {t});
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10315] : START FILE OPEN IMPORT", "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(done_.back().lastResult, STORE_IMPORTED_ALREADY);
  EXPECT_EQ(done_.back().copyPath, stored);
  EXPECT_EQ(done_.back().added, 0);

  // A restore that fails reports its own failure and nothing to show.
  trash();
  ASSERT_TRUE(vt::DeleteFile(vt::JoinPath(folder_, "TRASH/S5T812345/2023/11/T.DAE")));
  RunFiles(IMPORT_MODE_FILE_OPEN, {t});
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10315] : START FILE OPEN IMPORT", "I[10316] : FINISH IMPORT"}));
  EXPECT_NE(done_.back().lastResult, STORE_OK);
  EXPECT_NE(done_.back().lastResult, STORE_IN_TRASH);
  EXPECT_EQ(done_.back().copyPath, "");
  EXPECT_EQ(ListRows(), t + "|" + stored + "|10\n");
}

// Each reader outcome books its status with no copy path and logs its line; the rest is not
// booked and is tried again next time. The user hears what the verdict found in the file, never
// the log's fixed words for it.
TEST_F(ImportWorkerTest, OutcomesAreBookedAndLoggedByResult) {
  struct Case {
    int result;
    int status;  // 0: not booked; else a refusal, told to wait for a change
    std::string line;
    std::string reason;
  };
  const Case cases[] = {
      {STORE_UNSUPPORTED_FILE, 7, "E[10306] : IMPORT ERROR [OPEN ERROR] FILE= ",
       "The file is not a recording this program can read, or it is damaged."},
      // A reader that gave up or a copy that failed says nothing about the file: logged, and
      // tried again by the next run.
      {STORE_EXCEPTION, 0, "E[10307] : IMPORT ERROR [EXCEPTION] FILE= ", "The recording could not be read."},
      {STORE_COPY_ERROR, 0,
       "E[10305] : IMPORT ERROR [COPY ERROR] FILE= ", "The file could not be copied into the storage."},
      {STORE_CRC_ERROR, 5, "E[10304] : IMPORT ERROR [CRC ERROR] FILE= ",
       "The recording is damaged: a check sum of its data does not match."},
      {STORE_INVALID_FILE, 3, "E[10303] : IMPORT ERROR [INVALID FILE] FILE=",
       "The recording is damaged: a part of it is missing or cannot be read."},
      {STORE_INVALID_CHANNEL, 9, "E[10308] : IMPORT ERROR [INVALID CHANNEL] FILE= ",
       "The recording is damaged: a channel it names is missing."},
      {STORE_FAILED, 0, "E[10322] : IMPORT ERROR [ERROR] FILE=", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    ++n;
    const std::string path = Good("F" + std::to_string(n) + ".DAE", uint32_t(n));
    workerStorage_.SetSeams({.openReader = [&c](const std::string&, CVTDataFileAccess** reader) {
      *reader = nullptr;
      return c.result;
    }});
    RunFiles(IMPORT_MODE_MANUAL, {path});
    std::vector<std::string> expected{"I[10313] : START MANUAL IMPORT", c.line + path};
    if (c.status != 0) expected.push_back(kWaits);
    expected.push_back("I[10316] : FINISH IMPORT");
    EXPECT_EQ(NewLogLines(), expected);
    CVTImportList list;
    ASSERT_EQ(list.Open(vt::JoinPath(folder_, "importlist.db")), 0);
    EXPECT_EQ(list.GetStatus(path), c.status);
    EXPECT_EQ(done_.back().lastResult, c.result);
    EXPECT_EQ(done_.back().reason, c.reason);
  }
  // A booked failure is not tried again by a manual run while the file stands as it was; a file
  // open, which a user asked for, reads it again (and, the reader taking it now, stores it).
  workerStorage_.SetSeams({});
  RunFiles(IMPORT_MODE_MANUAL, {Src("F1.DAE")});
  EXPECT_EQ(done_.back().lastResult, -1);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10313] : START MANUAL IMPORT", "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(Shell(StandardCopy(vt::JoinPath(folder_, "importlist.db")),
                  "SELECT COUNT(*) FROM import_file WHERE copy_path <> '';"),
            "0\n");
  RunFiles(IMPORT_MODE_FILE_OPEN, {Src("F1.DAE")});
  EXPECT_EQ(done_.back().lastResult, STORE_OK);
  EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"I[10315] : START FILE OPEN IMPORT",
                                                     "I[10301] : IMPORT: FILE=" + Src("F1.DAE"),
                                                     "I[10316] : FINISH IMPORT"}));
}

TEST_F(ImportWorkerTest, AFullDiskStopsTheRunAndLaterFoldersAreNotScanned) {
  Good("one/A.DAE", 1);
  Good("two/B.DAE", 2);
  Good("two/C.DAE", 3);
  Good("three/D.DAE", 4);
  table_[0] = {true, false, Src("one"), 0};
  table_[1] = {true, false, Src("two"), 0};
  table_[2] = {true, false, Src("three"), 0};
  int imports = 0;
  workerStorage_.SetSeams({.freeSpace = [&](uint64_t& bytes) {
    bytes = ++imports >= 2 ? MIN_FREE_DISK_BYTES : (1ull << 40);
    return true;
  }});
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT",
                                      "I[10301] : IMPORT: FILE=" + Src("one/A.DAE"),
                                      "E[10320] : IMPORT ERROR [DISK FULL]", "I[10317] : DISTURB IMPORT"}));
  EXPECT_EQ(done_.back().lastResult, STORE_DISK_FULL);
  EXPECT_EQ(imports, 2);
  // Not booked: imported at the next run once there is room.
  workerStorage_.SetSeams({});
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(done_.back().added, 3);
}

// A file that alone is larger than the free space fails alone, before any byte of it is copied:
// the files that fit go in, and the automatic runs pass it over, untold, until it changes or
// there is room for it. A full disk still ends a run (above).
TEST_F(ImportWorkerTest, AFileLargerThanTheFreeSpaceFailsAloneAndIsNotTriedAgainAsItWas) {
  const std::string a = Good("A.DAE", 1);
  recgen::SizedOptions o;
  o.channels = 100;
  o.records = 70000;
  o.guid.data1 = 2;
  const std::string b = Newer("B.DAE", o);
  const std::string bBytes = vt_test::ReadFileBytes(b);
  const std::string c = Good("C.DAE", 3);
  uint64_t size = 0;
  ASSERT_TRUE(vt::GetFileSize(b, size));
  uint64_t freeBytes = MIN_FREE_DISK_BYTES + (1 << 20);
  ASSERT_GT(size, freeBytes);
  int begun = 0;
  workerStorage_.SetSeams({.freeSpace =
                               [&](uint64_t& bytes) {
                                 bytes = freeBytes;
                                 return true;
                               },
                           .onImportStep = [&](ImportStep step) { begun += step == ImportStep::Begun; }});
  table_[0] = {true, false, sources_, 0};
  const std::vector<std::string> told{"E[10322] : IMPORT ERROR [ERROR] FILE=" + b,
                                      "E[10320] : IMPORT ERROR [DISK FULL]"};
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(), (std::vector<std::string>{
                               "I[10314] : START AUTOMATIC IMPORT", "I[10301] : IMPORT: FILE=" + a, told[0],
                               told[1], "I[10301] : IMPORT: FILE=" + c, "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(begun, 2);
  EXPECT_EQ(done_.back().added, 2);
  EXPECT_EQ(ListRows(), a + "|FILES/S5T812345/2023/11/A.DAE|1\n" + c + "|FILES/S5T812345/2023/11/C.DAE|1\n");
  // As the last file of a run, it is the run's result: the user is told.
  RunFiles(IMPORT_MODE_MANUAL, {b});
  EXPECT_EQ(done_.back().lastResult, STORE_DISK_FULL);
  NewLogLines();

  // Unchanged and still too large: passed over.
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT", "I[10316] : FINISH IMPORT"}));
  // Changed: tried (and told) again.
  ASSERT_TRUE(vt_test::WriteFileBytes(b, bBytes));
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT", told[0], told[1],
                                                     "I[10316] : FINISH IMPORT"}));
  // Room made: imported.
  freeBytes = 1ull << 40;
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT", "I[10301] : IMPORT: FILE=" + b,
                                      "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(begun, 3);
}

// A file too large to be read whole that is no recorder file (a sparse file of text, random
// bytes) is refused by a look at its first bytes, before anything of it is copied: it is not
// taken for too large for the disk, and the good files beside it go in.
TEST_F(ImportWorkerTest, AMisnamedLargeFileIsRefusedBeforeAnythingOfItIsCopied) {
  const std::string a = Good("A.DAE", 1);
  const std::string text = Src("000001.DAE");
  ASSERT_TRUE(vt_test::WriteFileBytes(text, "19 bytes of a text."));
  std::filesystem::resize_file(text, 64u << 20);  // sparse
  std::string noise(9u << 20, '\0');
  uint32_t x = 12345;
  for (char& ch : noise) ch = char((x = x * 1103515245u + 12345u) >> 24);
  const std::string random = Src("RANDOM.DAE");
  ASSERT_TRUE(vt_test::WriteFileBytes(random, noise));
  const std::string z = Good("Z.DAE", 2);
  int begun = 0;
  workerStorage_.SetSeams({.freeSpace =
                               [](uint64_t& bytes) {
                                 bytes = 20u << 20;
                                 return true;
                               },
                           .onImportStep = [&](ImportStep step) { begun += step == ImportStep::Begun; }});
  table_[0] = {true, false, sources_, 0};
  vt::ReadOnlyFileTestHook::ResetBytesRead();
  Run(IMPORT_MODE_AUTOMATIC);
  const std::vector<std::string> lines = NewLogLines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[3], "I[10301] : IMPORT: FILE=" + a);
  EXPECT_EQ(lines[2], kWaits);
  EXPECT_EQ(lines[5], kWaits);
  // Refused as no recorder file (whichever of the two refusals the reader gives).
  for (const auto& [line, file] : {std::pair{lines[1], text}, std::pair{lines[4], random}}) {
    EXPECT_TRUE(line.starts_with("E[10303] : IMPORT ERROR [INVALID FILE]") ||
                line.starts_with("E[10306] : IMPORT ERROR [OPEN ERROR]"))
        << line;
    EXPECT_TRUE(line.ends_with(file)) << line;
  }
  EXPECT_EQ(lines[6], "I[10301] : IMPORT: FILE=" + z);
  EXPECT_EQ(lines[7], "I[10316] : FINISH IMPORT");
  EXPECT_EQ(begun, 2);
  // The good files are read whole, the others hardly at all.
  EXPECT_LT(vt::ReadOnlyFileTestHook::BytesRead(), 1u << 20);
  // Booked, and not looked at again while they stay as they are.
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT", "I[10316] : FINISH IMPORT"}));
}

// The user's Cancel of a long file-open import (a recording of many alarms) takes the file being
// imported back at once, rather than after its last row: nothing of it is stored or booked, the
// run ends as a stopped one, and a later run imports the file whole.
TEST_F(ImportWorkerTest, ACancelTakesTheFileBeingImportedBack) {
  const std::string path = Src("ALARMS.DAE");
  ASSERT_TRUE(recgen::WriteLargeNewerFile(recgen::ResizedNewerFile(1, 4, 2000, 100000), 2000, path));
  std::atomic<bool> begun{false};
  workerStorage_.SetSeams({.onImportStep = [&](ImportStep step) {
    if (step == ImportStep::Begun) begun = true;
  }});
  worker_.SetFileCount(1);
  worker_.SetFile(0, path);
  worker_.SetMode(IMPORT_MODE_FILE_OPEN);
  ASSERT_TRUE(worker_.Start());
  for (int i = 0; i < 20000 && !begun; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(begun);
  worker_.Cancel();
  ASSERT_TRUE(worker_.IsIdle());
  EXPECT_EQ(done_.back().lastResult, STORE_INTERRUPTED);
  EXPECT_EQ(done_.back().copyPath, "");
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10315] : START FILE OPEN IMPORT", "I[10317] : DISTURB IMPORT"}));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;SELECT COUNT(*) FROM alarm;"), "0\n0\n");
  EXPECT_TRUE(StoredFiles().empty());
  EXPECT_EQ(ListRows(), "");
  // The cancel was that run's: the next one imports the file whole.
  RunFiles(IMPORT_MODE_FILE_OPEN, {path});
  EXPECT_EQ(done_.back().lastResult, STORE_OK);
  EXPECT_EQ(Query("SELECT COUNT(*) >= 100000 FROM alarm;"), "1\n");
}

// Starts the run set up, waits until a look-in holds the worker (held), cancels, and lets the worker go
// (release) once the cancel has been asked: it goes on from the held point with it. The run must
// end stopped, its log saying so.
void ImportWorkerTest::CancelOnceHeld(std::atomic<bool>& held, std::atomic<bool>& release) {
  ASSERT_TRUE(worker_.Start());
  for (int i = 0; i < 20000 && !held; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(held);
  worker_.SetWaitHook([&] {
    release = true;
    std::this_thread::sleep_for(1ms);
  });
  worker_.Cancel();
  worker_.SetWaitHook({});
  ASSERT_TRUE(worker_.IsIdle());
  const std::vector<std::string> log = NewLogLines();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "I[10313] : START MANUAL IMPORT");
  EXPECT_EQ(log.back(), "I[10317] : DISTURB IMPORT");
}

// A cancel is looked at in the import's first moments too, where the run used to go on without
// it: a large file being copied is not read for its index after its copy, and the run stops before
// its next file. What the run had stored before the cancel stays stored: the open group is
// committed with the files it holds whole, so a cancel never costs the user a file already in.
// Each case holds the worker at a step of the first file until the cancel has been asked; the next
// run imports every file the cancelled one left.
TEST_F(ImportWorkerTest, ACancelInTheFirstMomentsStopsAtOnceAndKeepsWhatWasStored) {
  const std::string small = Good("A.DAE", 1);
  const std::string large = Src("LARGE.DAE");
  // Above the size read whole: copied first, then read from its copy.
  ASSERT_TRUE(recgen::WriteLargeNewerFile(recgen::ResizedNewerFile(1, 4, 2000, 300000), 2000, large));
  ASSERT_GT(vt_test::ReadFileBytes(large).size(), kWholeReadLimit);
  const std::string b = Good("B.DAE", 2);
  const struct {
    const char* when;
    std::string first;
    ImportStep hold;
    int stored;  // files the cancelled run leaves stored
  } cases[] = {
      {"a large file being copied", large, ImportStep::Begun, 0},
      {"the first file indexed, its group not yet committed", small, ImportStep::FolderMade, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    std::atomic<bool> held{false}, release{false};
    std::atomic<int> indexReads{0};
    bool first = true;
    workerStorage_.SetSeams({.openReader =
                                 [&](const std::string& path, CVTDataFileAccess** reader) {
                                   ++indexReads;
                                   return CreateFileAccessChecking(path, RecordCheck::AtOpen, reader);
                                 },
                             .onImportStep =
                                 [&](ImportStep step) {
                                   if (step != c.hold || !first) return;
                                   first = false;
                                   indexReads = 0;
                                   held = true;
                                   while (!release) std::this_thread::sleep_for(1ms);
                                 }});
    worker_.SetFileCount(2);
    worker_.SetFile(0, c.first);
    worker_.SetFile(1, b);
    worker_.SetMode(IMPORT_MODE_MANUAL);
    ASSERT_NO_FATAL_FAILURE(CancelOnceHeld(held, release));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), std::to_string(c.stored) + "\n");
    EXPECT_EQ(StoredFiles().size(), std::size_t(c.stored));
    EXPECT_EQ(indexReads, 0);  // nothing read for its index after the cancel: B never begun
  }
  workerStorage_.SetSeams({});
  RunFiles(IMPORT_MODE_MANUAL, {small, large, b});
  EXPECT_EQ(done_.back().added, 2);  // the two the cancels left; the one stored is met again
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "3\n");
}

// A cancel asked while the run opens the storage or reads a folder's statuses from the import list
// (each may take long: a slow disk, a long list) is looked at right after it: the run stops before
// its next step, says it was stopped, and keeps the files it stored before. The folder holds a file
// listed before its sub-folder, which holds another.
TEST_F(ImportWorkerTest, ACancelWhileTheStorageOpensOrAFolderIsLookedUpStopsBeforeTheNextStep) {
  Good("S/A.DAE", 1);
  Good("S/SUB/B.DAE", 2);
  const struct {
    const char* when;
    const char* point;
    int nth;     // the look-in held: its nth time in the run
    int stored;  // files the cancelled run leaves stored
  } cases[] = {
      {"the storage opened", "opened", 1, 0},
      {"the scanned folder's statuses read", "listed", 1, 0},
      {"the sub-folder's statuses read", "listed", 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    std::atomic<bool> held{false}, release{false};
    std::atomic<int> imports{0};
    int met = 0;
    // Asked first thing of every file the storage begins to import, before it reads a byte of it.
    workerStorage_.SetSeams({.freeSpace = [&](uint64_t& freeBytes) {
      ++imports;
      freeBytes = uint64_t(1) << 40;
      return true;
    }});
    worker_.SetLookIn([&](const char* point) {
      if (std::string(point) != c.point || ++met != c.nth) return;
      imports = 0;
      held = true;
      while (!release) std::this_thread::sleep_for(1ms);
    });
    worker_.SetFolder(Src("S"), true);
    worker_.SetMode(IMPORT_MODE_MANUAL);
    ASSERT_NO_FATAL_FAILURE(CancelOnceHeld(held, release));
    EXPECT_EQ(imports, 0);  // no file begun, nor read, after the held point
    EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), std::to_string(c.stored) + "\n");
  }
  worker_.SetLookIn({});
  workerStorage_.SetSeams({});
}

TEST_F(ImportWorkerTest, TheInstrumentLimitMarksTheRunAndTheIndexLimitEndsIt) {
  std::string sql = "BEGIN;INSERT INTO instrument VALUES('S5T812345', 'T', '', 'N');";
  for (int i = 0; i < 299; ++i)
    sql += "INSERT INTO instrument VALUES('I" + std::to_string(i) + "', 'T', '', 'N');";
  Sql(sql + "COMMIT;");
  recgen::SizedOptions o;
  o.serial = "NEW1";
  o.guid.data1 = 7;
  const std::string a = Newer("A.DAE", o);
  const std::string b = Good("B.DAE", 2);  // an instrument stored already
  table_[0] = {true, false, sources_, 0};
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT",
                                      "E[10319] : IMPORT ERROR [LIMIT INSTRUMENTS] FILE= " + a,
                                      "I[10301] : IMPORT: FILE=" + b, "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(done_.back().lastResult, STORE_INSTRUMENT_LIMIT);  // whatever the later files did
  EXPECT_EQ(done_.back().added, 1);
  EXPECT_EQ(ListRows(), b + "|FILES/S5T812345/2023/11/B.DAE|1\n");

  // A sparse index of 2 GiB: the unbooked file meets the limit and the run ends there.
  storage_.Close();
  std::filesystem::resize_file(vt::JoinPath(folder_, "fileidx.db"), 0x80000000);
  Good("C.DAE", 3);
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT",
                                                     "E[10318] : IMPORT ERROR [LIMIT INDEX FILE]",
                                                     "I[10317] : DISTURB IMPORT"}));
  EXPECT_EQ(done_.back().lastResult, STORE_INDEX_FILE_LIMIT);
}

// Sub-folders go as deep as the system allows, past the 260 characters of stored records; a
// folder reached again through a link (back up, or twice to one folder) is scanned once.
TEST_F(ImportWorkerTest, DeepFoldersImportAndAFolderReachedTwiceIsScannedOnce) {
  const std::string top = Path("t");
  std::string deep = top;
  while (deep.size() < 300) deep += "/d";
  ASSERT_TRUE(vt::CreateFolders(deep));
  const std::string far = deep + "/B.DAE";
  Good("B.DAE", 2);
  ASSERT_TRUE(vt::CopyFile(Src("B.DAE"), far, true));
  const std::string near = top + "/sub/A.DAE";
  ASSERT_TRUE(vt::CreateFolders(top + "/sub"));
  Good("A.DAE", 1);
  ASSERT_TRUE(vt::CopyFile(Src("A.DAE"), near, true));
  std::filesystem::create_directory_symlink(".", top + "/sub/here1");
  std::filesystem::create_directory_symlink(".", top + "/sub/here2");
  std::filesystem::create_directory_symlink(top, top + "/sub/up");
  table_[0] = {true, true, top, 0};
  table_[1] = {true, true, top + "/sub", 0};  // met already below the first folder
  // A scan that goes round would import the same file under ever longer paths: a full disk ends
  // such a run after a few files.
  int imports = 0;
  workerStorage_.SetSeams({.freeSpace = [&](uint64_t& bytes) {
    bytes = ++imports > 8 ? MIN_FREE_DISK_BYTES : (1ull << 40);
    return true;
  }});
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(), (std::vector<std::string>{
                               "I[10314] : START AUTOMATIC IMPORT",
                               "I[10301] : IMPORT: FILE=" + far,
                               "I[10301] : IMPORT: FILE=" + near,
                               "I[10316] : FINISH IMPORT",
                           }));
  EXPECT_EQ(imports, 2);
}

// A path longer than the system takes cannot be scanned: the log says so, and the run goes on.
TEST_F(ImportWorkerTest, AFolderTooDeepForTheSystemIsLogged) {
  namespace fs = std::filesystem;
  const std::string top = Path("t");
  ASSERT_TRUE(vt::CreateFolders(top));
  const std::string a = top + "/A.DAE";
  ASSERT_TRUE(vt::CopyFile(Good("A.DAE", 1), a, true));
  // Made step by step from within, as no single path can name the deepest folders.
  const std::string name(200, 'd');
  const fs::path home = fs::current_path();
  fs::current_path(top);
  int levels = 0;
  std::string path = top;
  for (; path.size() < vt::kMaxSystemPath + 300; ++levels) {
    fs::create_directory(name);
    fs::current_path(name);
    path += "/" + name;
  }
  fs::current_path(home);
  std::string first = top;  // the first folder whose path the system refuses
  while (first.size() + 1 < vt::kMaxSystemPath) first += "/" + name;

  table_[0] = {true, true, top, 0};
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(), (std::vector<std::string>{
                               "I[10314] : START AUTOMATIC IMPORT",
                               "I[10301] : IMPORT: FILE=" + a,
                               "E[10322] : IMPORT ERROR [ERROR] FILE=" + first,
                               "E[10333] : IMPORT ERROR REASON=File name too long",
                               "I[10316] : FINISH IMPORT",
                           }));
  // Taken down from within as well.
  fs::current_path(top);
  for (int i = 0; i < levels - 1; ++i) fs::current_path(name);
  for (int i = levels - 1; i >= 0; --i) {
    fs::remove(name);
    if (i > 0) fs::current_path("..");
  }
  fs::current_path(home);
}

// An automatic run reads only below the folders configured: an entry with an empty path (a free
// entry, whatever Use says), a relative path (taken from wherever the program runs) or a path that
// names a file is passed over, and the recorder file standing outside is neither imported nor
// read (its access time, set back two days so that any read moves it, stays).
TEST_F(ImportWorkerTest, AnAutomaticRunNeverReadsOutsideItsFolders) {
  namespace fs = std::filesystem;
  const std::string tree = Path("tree");
  ASSERT_TRUE(vt::CreateFolders(tree + "/in/sub") && vt::CreateFolders(tree + "/out"));
  const std::string a = tree + "/in/A.DAE", b = tree + "/in/sub/B.DAE", x = tree + "/out/X.DAE";
  ASSERT_TRUE(vt::CopyFile(Good("A.DAE", 1), a, true));
  ASSERT_TRUE(vt::CopyFile(Good("B.DAE", 2), b, true));
  ASSERT_TRUE(vt::CopyFile(Good("X.DAE", 3), x, true));
  const auto setBack = [](const std::string& path) {
    const timespec twoDaysAgo{::time(nullptr) - 2 * 86400, 0};
    const timespec times[2] = {twoDaysAgo, twoDaysAgo};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  const auto accessed = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_atim.tv_sec;
  };
  setBack(a);
  setBack(x);
  const auto aBefore = accessed(a), xBefore = accessed(x);

  const fs::path home = fs::current_path();
  fs::current_path(tree);  // where a relative path would lead
  table_[0] = {true, false, "", 0};
  table_[1] = {true, true, "out", 0};
  table_[2] = {true, true, "./out/", 0};
  table_[3] = {true, true, tree + "/in", 0};
  table_[4] = {true, true, a, 0};  // a file, no folder
  table_[5] = {false, true, tree + "/out", 0};
  Run(IMPORT_MODE_AUTOMATIC);
  fs::current_path(home);

  EXPECT_EQ(NewLogLines(), (std::vector<std::string>{
                               "I[10314] : START AUTOMATIC IMPORT",
                               "I[10301] : IMPORT: FILE=" + a,
                               "I[10301] : IMPORT: FILE=" + b,
                               "I[10316] : FINISH IMPORT",
                           }));
  EXPECT_EQ(ListRows().find("X.DAE"), std::string::npos);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "2\n");
  // A read of A moved its access time (this file system records reads); X was never read.
  if (accessed(a) != aBefore) {
    EXPECT_EQ(accessed(x), xBefore);
  }
}

// A file another program is still writing is not booked, whatever the reader made of it: it is
// tried again at the next run and then imported.
TEST_F(ImportWorkerTest, AFileStillBeingWrittenIsTriedAgainAtTheNextRun) {
  table_[0] = {true, false, sources_, 0};
  // Changed within the last two seconds.
  const std::string recent = Good("R.DAE", 1);
  clockAhead_ = vt::kTicksPerSecond;
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT",
                                      "E[10321] : IMPORT ERROR [SHARE VIOLATION] FILE=" + recent,
                                      "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(done_.back().lastResult, STORE_SHARE_VIOLATION);
  EXPECT_EQ(ListRows(), "");
  clockAhead_ = 3 * vt::kTicksPerSecond;
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(done_.back().added, 1);
  EXPECT_EQ(NewLogLines()[1], "I[10301] : IMPORT: FILE=" + recent);

  // Settled by its time, but written on while it is imported: the reader saw half a file.
  const std::string growing = Good("G.DAE", 2);
  const std::string whole = vt_test::ReadFileBytes(growing);
  ASSERT_TRUE(vt_test::WriteFileBytes(growing, whole.substr(0, whole.size() / 2)));
  ASSERT_TRUE(vt::SetModifiedTime(growing, 0));
  workerStorage_.SetSeams({.openReader = [&](const std::string& path, CVTDataFileAccess** reader) {
    const int rc = CreateFileAccess(path, reader);
    vt_test::WriteFileBytes(growing, whole);  // the writer goes on
    return rc;
  }});
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT",
                                      "E[10321] : IMPORT ERROR [SHARE VIOLATION] FILE=" + growing,
                                      "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(ListRows(), recent + "|FILES/S5T812345/2023/11/R.DAE|1\n");
  workerStorage_.SetSeams({});
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT",
                                      "I[10301] : IMPORT: FILE=" + growing, "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(ListRows(),
            growing + "|FILES/S5T812345/2023/11/G.DAE|1\n" + recent + "|FILES/S5T812345/2023/11/R.DAE|1\n");
}

// A source path that is no UTF-8 is logged as the index names it, with its bytes replaced.
TEST_F(ImportWorkerTest, ALogLineOfANameThatIsNoUtf8ShowsTheReplacement) {
  const std::string bad = Good("bad\xFF.DAE", 1);
  RunFiles(IMPORT_MODE_MANUAL, {bad});
  EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"I[10313] : START MANUAL IMPORT",
                                                     "I[10301] : IMPORT: FILE=" + Src("bad\xEF\xBF\xBD.DAE"),
                                                     "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(done_.back().copyPath, "FILES/S5T812345/2023/11/bad\xEF\xBF\xBD.DAE");
}

TEST_F(ImportWorkerTest, AnIndexOfAnotherVersionGetsNothing) {
  const std::string a = Good("A.DAE", 1);
  Sql("UPDATE database_info SET schema_version = '99';");
  RunFiles(IMPORT_MODE_MANUAL, {a});
  EXPECT_EQ(
      NewLogLines("Morvane/Vantrel/LOG"),
      (std::vector<std::string>{"I[10313] : START MANUAL IMPORT", "E[10322] : IMPORT ERROR [ERROR] FILE=" + a,
                                "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(done_.back().lastResult, STORE_STORAGE_NOT_OPEN);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "0\n");
  EXPECT_EQ(ListRows(), "");
}

TEST_F(ImportWorkerTest, ADamagedImportListIsSetAsideAndMadeAnew) {
  const std::string a = Good("A.DAE", 1);
  const std::string list = vt::JoinPath(folder_, "importlist.db");
  ASSERT_TRUE(vt_test::WriteFileBytes(list, "this is no list"));
  table_[0] = {true, false, sources_, 0};
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"W[10328] : IMPORT LIST RECREATED FILE=" + list + ".damaged-1",
                                      "I[10314] : START AUTOMATIC IMPORT", "I[10301] : IMPORT: FILE=" + a,
                                      "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(vt_test::ReadFileBytes(list + ".damaged-1"), "this is no list");
  EXPECT_EQ(ListRows(), a + "|FILES/S5T812345/2023/11/A.DAE|1\n");
  Run(IMPORT_MODE_AUTOMATIC);  // listed now: the next run has nothing to do
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT", "I[10316] : FINISH IMPORT"}));
}

TEST_F(ImportWorkerTest, WhatIsPutWhereTheListsJournalGoesDuringARunIsNamedWithItsFailedBookings) {
  // The list opens whole; a FIFO put in place of its journal before the first booking fails the
  // run's bookings: the run says why, naming it and what to do, in its problem and its log.
  Good("A.DAE", 1);
  const std::string journal = vt::JoinPath(folder_, "importlist.db-journal");
  ASSERT_TRUE(RunWithFifoAtJournal(journal));
  const std::string why = journal + " is a FIFO, not a regular file: remove it";
  EXPECT_TRUE(worker_.ListFailed());
  EXPECT_NE(worker_.GetListProblem().find(why), std::string::npos) << worker_.GetListProblem();
  const std::vector<std::string> lines = NewLogLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.find(why) != std::string::npos;
  })) << ::testing::PrintToString(lines);
  ASSERT_TRUE(vt::DeleteFile(journal));
}

// A FIFO put where the index's journal goes while the program runs fails the next import: its
// log says what stands in the way and where, not the bare error of the refused open.
TEST_F(ImportWorkerTest, WhatIsPutWhereTheIndexsJournalGoesDuringARunIsNamedWithTheFailedImport) {
  Good("A.DAE", 1);
  const std::string journal = vt::JoinPath(folder_, "fileidx.db-journal");
  ASSERT_TRUE(RunWithFifoAtJournal(journal));
  const std::string why = journal + " is a FIFO, not a regular file: remove it";
  const std::vector<std::string> lines = NewLogLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return line == "E[10333] : IMPORT ERROR REASON=" + why;
  })) << ::testing::PrintToString(lines);
  EXPECT_EQ(done_.back().reason, why);
  ASSERT_TRUE(vt::DeleteFile(journal));
}

// A file system without exclusive renames but with hard links, whose removals fail: the group's copy
// cannot leave its temporary name, and the failed import's log says why.
TEST_F(ImportWorkerTest, AnImportWhoseCopyCannotLeaveItsTemporaryNameSaysWhy) {
  VT_REQUIRE_FAULTS();
  const std::string a = Good("A.DAE", 1);
  table_[0] = {true, false, sources_, 0};
  {
    vt_test::FaultPlan plan = vt_test::FaultPlan::FromNth(vt::fault_point::kRenameAt2, 1, EINVAL);
    plan.also.push_back(vt_test::FaultPlan::FromNth("posix/io/dir/unlink", 1, EIO));
    vt_test::FaultArm arm(plan);
    Run(IMPORT_MODE_AUTOMATIC);
  }
  EXPECT_EQ(
      NewLogLines(),
      (std::vector<std::string>{
          "I[10314] : START AUTOMATIC IMPORT", "E[10322] : IMPORT ERROR [ERROR] FILE=" + a,
          std::string("E[10333] : IMPORT ERROR REASON=") + std::strerror(EIO), "I[10317] : DISTURB IMPORT"}));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "0\n");
  // The copy left at its stored name too went with the undo: no name under FILES without its row.
  EXPECT_EQ(StoredFiles(), std::vector<std::string>{});
  // The next run stores the file under the name it would have had.
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(Query("SELECT file_path FROM file;"), "FILES/S5T812345/2023/11/A.DAE\n");
}

TEST(ImportWorkerNames, DataFilesAreKnownByTheirExtension) {
  const std::pair<const char*, bool> cases[] = {
      {"A.DAE", true}, {"a.dae", true},      {"B.DAD", true},        {"C.DEV", true},
      {"D.DDS", true}, {"X.DAE.BAKE", true}, {"A.DAE.-VT-1", false}, {"A.DAT", false},
      {"ADAE", false}, {"notes.txt", false}, {"A.DAE.OLD", false},   {"S.DDS.BAKS", true},
      {".DAE", true},  {"A.DEVICE", false},
  };
  for (const auto& [name, data] : cases) EXPECT_EQ(CVTImportManager::IsDataFileName(name), data) << name;
}

TEST_F(ImportWorkerTest, AFileListReplacesTheFolderAndTakesOnlyIndexesInside) {
  const std::string a = Good("A.DAE", 1);
  const std::string b = Good("B.DAE", 2);
  Good("C.DAE", 3);
  worker_.SetFolder(sources_, false);
  worker_.SetFileCount(2);  // empties the folder path
  worker_.SetFile(-1, Src("C.DAE"));
  worker_.SetFile(2, Src("C.DAE"));
  worker_.SetFile(0, b);
  worker_.SetFile(1, a);
  Run(IMPORT_MODE_MANUAL);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10313] : START MANUAL IMPORT", "I[10301] : IMPORT: FILE=" + b,
                                      "I[10301] : IMPORT: FILE=" + a, "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(done_.back().copyPath, "FILES/S5T812345/2023/11/A.DAE");  // the list's last file
  // The list ended with the run: an empty manual run imports nothing.
  Run(IMPORT_MODE_MANUAL);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10313] : START MANUAL IMPORT", "I[10316] : FINISH IMPORT"}));
}

// A run tells how far it is after each file where its length is known from what it has at hand: a
// list of files, or one folder scanned without its sub-folders (its data files counted, whatever
// becomes of each). A scan that descends, or an automatic run, tells nothing.
TEST_F(ImportWorkerTest, ARunOfKnownLengthTellsTheFilesDoneUpToAll) {
  const std::string a = Good("A.DAE", 1);
  const std::string b = Good("B.DAE", 2);
  Good("C.DAE", 3);
  Good("sub/D.DAE", 4);
  ASSERT_TRUE(vt_test::WriteFileBytes(Src("notes.txt"), "not a recording"));
  ASSERT_TRUE(vt_test::WriteFileBytes(Src("BAD.DAE"), "not a recording either"));
  table_[0] = {true, false, sources_, vt::AUTO_IMPORT_CONVERT_NONE};
  using Reports = std::vector<std::pair<int64_t, int64_t>>;
  Reports reports;
  worker_.SetProgress([&](int64_t done, int64_t total) { reports.emplace_back(done, total); });
  struct Case {
    const char* name;
    std::function<void()> run;
    Reports expected;
  } const cases[] = {
      {"a list of files",
       [&] {
         RunFiles(IMPORT_MODE_MANUAL, {a, b});
       },
       Reports{{1, 2}, {2, 2}}},
      {"one folder",
       [&] {
         worker_.SetFolder(sources_, false);
         Run(IMPORT_MODE_MANUAL);
       },
       Reports{{1, 4}, {2, 4}, {3, 4}, {4, 4}}},
      {"a folder with its sub-folders",
       [&] {
         worker_.SetFolder(sources_, true);
         Run(IMPORT_MODE_MANUAL);
       },
       Reports{}},
      {"an automatic run", [&] { Run(IMPORT_MODE_AUTOMATIC); }, Reports{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    c.run();
    EXPECT_EQ(reports, c.expected);
  }
}

// Files whose groups the index cannot hold are refused once: booked as invalid, logged, and not
// tried again by later automatic runs.
TEST_F(ImportWorkerTest, GroupsTheIndexCannotHoldAreBookedOnceAsInvalid) {
  auto write = [&](const std::string& name, uint32_t recording, bool channelTwice) {
    recgen::SizedOptions o;
    o.records = 10;
    o.guid.data1 = recording;
    o.repeatGroupChannel = channelTwice;
    o.repeatGroupNumber = !channelTwice;
    std::vector<uint8_t> bytes = recgen::WriteNewerFile(recgen::SizedNewerFile(o)).bytes;
    EXPECT_TRUE(vt_test::WriteFileBytes(Src(name), std::string(bytes.begin(), bytes.end())));
  };
  write("TWICE.DAE", 1, true);
  write("TWIN.DAE", 2, false);
  table_[0] = {true, false, sources_, vt::AUTO_IMPORT_CONVERT_NONE};
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(), (std::vector<std::string>{
                               "I[10314] : START AUTOMATIC IMPORT",
                               "E[10303] : IMPORT ERROR [INVALID FILE] FILE=" + Src("TWICE.DAE"),
                               kWaits,
                               "E[10303] : IMPORT ERROR [INVALID FILE] FILE=" + Src("TWIN.DAE"),
                               kWaits,
                               "I[10316] : FINISH IMPORT",
                           }));
  EXPECT_EQ(ListRows(), Src("TWICE.DAE") + "||3\n" + Src("TWIN.DAE") + "||3\n");
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT", "I[10316] : FINISH IMPORT"}));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "0\n");
}

// A file name that holds a line break cannot end its log line or forge another, and a storage
// whose name climbs out of the log folder still logs inside it.
TEST_F(ImportWorkerTest, HostileNamesStayInTheirLineAndInsideTheLogFolder) {
  Sql("UPDATE database_info SET database_name = '../../../x';");
  const std::string forged = Good("A\r\nE[10320] : IMPORT ERROR [DISK FULL].DAE", 1);
  table_[0] = {true, false, sources_, vt::AUTO_IMPORT_CONVERT_NONE};
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(NewLogLines("Morvane/Vantrel/LOG/..%2F..%2F..%2Fx"),
            (std::vector<std::string>{
                "I[10314] : START AUTOMATIC IMPORT",
                "I[10301] : IMPORT: FILE=" + Src("A\\x0D\\x0AE[10320] : IMPORT ERROR [DISK FULL].DAE"),
                "I[10316] : FINISH IMPORT",
            }));
  EXPECT_FALSE(vt::PathExists(Path("x")));
  EXPECT_EQ(done_.back().added, 1);
}

}  // namespace

// A run waited for to its end returns with the run over and its results told to the owner's
// callback once, and leaves that callback in place; each session names the log it wrote into and
// where its lines began, so that a caller prints exactly its own run's lines.
TEST_F(ImportWorkerTest, ARunWaitedForEndsWithItsResultsAndNamesWhereItsLinesBegin) {
  Good("A.DAE", 1);
  worker_.SetFolder(sources_, false);
  worker_.SetMode(IMPORT_MODE_MANUAL);
  ASSERT_TRUE(worker_.RunToEnd());
  EXPECT_TRUE(worker_.IsIdle());
  EXPECT_TRUE(worker_.IsComplete());
  ASSERT_EQ(done_.size(), 1u);
  EXPECT_EQ(done_[0].added, 1);
  const std::string log = worker_.GetLogPath();
  EXPECT_EQ(vt::ParentPath(log), Path("Morvane/Vantrel/LOG/Main"));
  EXPECT_EQ(worker_.GetLogStart(), 0u);
  const std::string first = vt_test::ReadFileBytes(log);

  Good("B.DAE", 2);
  ASSERT_TRUE(worker_.RunToEnd());
  ASSERT_EQ(done_.size(), 2u);
  EXPECT_EQ(done_[1].added, 1);
  EXPECT_EQ(worker_.GetLogPath(), log);
  EXPECT_EQ(worker_.GetLogStart(), first.size());
  const std::string second = vt_test::ReadFileBytes(log).substr(first.size());
  const std::string start = "I[10313] : START MANUAL IMPORT\r\n";  // the run's own first line
  EXPECT_EQ(second.substr(21, start.size()), start);
  EXPECT_NE(second.find("IMPORT: FILE=" + Src("B.DAE") + "\r\n"), std::string::npos);
  EXPECT_EQ(second.find("A.DAE"), std::string::npos);

  Run(IMPORT_MODE_MANUAL);  // the owner's callback is the run's again
  EXPECT_EQ(done_.size(), 3u);
}

// A recording that a writer without a lock has cut short between two writes, and that stays so
// while the writer pauses, is refused as damaged and booked, with the user told it waits; the
// runs after pass it over, unread, while it stays as it is, and take it again once the writer has
// made it whole: stored once, booked imported. Small recordings are read whole, large ones are
// copied first: both ways; and in each mode.
TEST_F(ImportWorkerTest, ARecordingMetWhileItsWriterPausesIsStoredOnceWhole) {
  struct Case {
    const char* name;
    int records;
    int mode;
  };
  const Case cases[] = {
      {"SMALL.DAE", 10, IMPORT_MODE_AUTOMATIC},
      {"LARGE.DAE", 1200000, IMPORT_MODE_AUTOMATIC},
      {"CHOSEN.DAE", 10, IMPORT_MODE_MANUAL},
      {"OPENED.DAE", 10, IMPORT_MODE_FILE_OPEN},
  };
  table_[0] = {true, false, sources_, vt::AUTO_IMPORT_CONVERT_NONE};
  int begun = 0;
  workerStorage_.SetSeams({.onImportStep = [&](ImportStep step) { begun += step == ImportStep::Begun; }});
  uint32_t recording = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recgen::SizedOptions o;
    o.records = c.records;
    o.guid.data1 = ++recording;
    const std::vector<uint8_t> bytes = recgen::WriteNewerFile(recgen::SizedNewerFile(o)).bytes;
    const std::string whole(bytes.begin(), bytes.end());
    if (c.records > 10) {
      ASSERT_GT(whole.size(), kWholeReadLimit);
    }
    const std::string path = Src(c.name);
    const auto run = [&] {
      if (c.mode == IMPORT_MODE_AUTOMATIC) {
        Run(IMPORT_MODE_AUTOMATIC);
      } else {
        RunFiles(c.mode, {path});
      }
    };
    const std::string start = c.mode == IMPORT_MODE_AUTOMATIC ? "I[10314] : START AUTOMATIC IMPORT"
                              : c.mode == IMPORT_MODE_MANUAL  ? "I[10313] : START MANUAL IMPORT"
                                                              : "I[10315] : START FILE OPEN IMPORT";

    ASSERT_TRUE(vt_test::WriteFileBytes(path, whole.substr(0, whole.size() / 2)));
    run();
    std::vector<std::string> lines = NewLogLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[1].ends_with(path)) << lines[1];
    EXPECT_EQ(lines[2], kWaits);
    CVTImportList list;
    ASSERT_EQ(list.Open(vt::JoinPath(folder_, "importlist.db")), 0);
    const int refused = list.GetStatus(path);
    EXPECT_TRUE(refused == IMPORT_STATUS_INVALID_FILE || refused == IMPORT_STATUS_OPEN_ERROR) << refused;
    list.Close();

    // Unchanged: not read again; a file open, which a user asked for, reads it and says why again.
    begun = 0;
    run();
    if (c.mode == IMPORT_MODE_FILE_OPEN) {
      EXPECT_EQ(NewLogLines().size(), 4u);
      EXPECT_EQ(begun, 1);
    } else {
      EXPECT_EQ(NewLogLines(), (std::vector<std::string>{start, "I[10316] : FINISH IMPORT"}));
      EXPECT_EQ(begun, 0);
    }

    // The writer goes on and ends the file.
    ASSERT_TRUE(vt_test::WriteFileBytes(path, whole));
    run();
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{start, "I[10301] : IMPORT: FILE=" + path,
                                                       "I[10316] : FINISH IMPORT"}));
    ASSERT_EQ(list.Open(vt::JoinPath(folder_, "importlist.db")), 0);
    EXPECT_EQ(list.GetStatus(path), IMPORT_STATUS_IMPORTED);
    list.Close();
    // Stored: the runs after pass it over (a file open opens the stored copy).
    begun = 0;
    run();
    if (c.mode != IMPORT_MODE_FILE_OPEN) {
      EXPECT_EQ(begun, 0);
    }
    NewLogLines();
  }
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "4\n");
}

// A refused file is read again when any one field of its stamp differs from its refusal's, each
// alone (the file itself stays as it was refused); while none differs, no run reads it.
TEST_F(ImportWorkerTest, ARefusedFileIsReadAgainWhenAnyOneFieldOfItsStampDiffers) {
  const std::string good = vt_test::ReadFileBytes(Good("ONE.DAE", 1));
  const std::string path = Src("ONE.DAE");
  ASSERT_TRUE(vt_test::WriteFileBytes(path, good.substr(0, good.size() / 2)));
  table_[0] = {true, false, sources_, vt::AUTO_IMPORT_CONVERT_NONE};
  Run(IMPORT_MODE_AUTOMATIC);
  const std::string list = vt::JoinPath(folder_, "importlist.db");
  ASSERT_EQ(Shell(StandardCopy(list), "SELECT COUNT(*) FROM vt_refused_file WHERE inode IS NOT NULL;"),
            "1\n");
  int begun = 0;
  workerStorage_.SetSeams({.onImportStep = [&](ImportStep step) { begun += step == ImportStep::Begun; }});
  const struct {
    const char* field;  // "" changes nothing
    int modes[2];
  } cases[] = {{"", {IMPORT_MODE_AUTOMATIC, IMPORT_MODE_MANUAL}},
               {"size", {IMPORT_MODE_AUTOMATIC, IMPORT_MODE_MANUAL}},
               {"modified", {IMPORT_MODE_AUTOMATIC, IMPORT_MODE_MANUAL}},
               {"changed", {IMPORT_MODE_AUTOMATIC, IMPORT_MODE_MANUAL}},
               {"inode", {IMPORT_MODE_AUTOMATIC, IMPORT_MODE_MANUAL}},
               {"device", {IMPORT_MODE_AUTOMATIC, IMPORT_MODE_MANUAL}}};
  for (const auto& c : cases) {
    for (const int mode : c.modes) {
      SCOPED_TRACE(std::string(c.field) + " mode " + std::to_string(mode));
      if (*c.field) {
        auto db = NewRDBConnection(kDbmsSQLite);
        ASSERT_EQ(db->Open(list), RDB_OK);
        ASSERT_EQ(
            db->Execute(std::string("UPDATE vt_refused_file SET ") + c.field + " = " + c.field + " + 1;"),
            RDB_OK);
      }
      begun = 0;
      if (mode == IMPORT_MODE_AUTOMATIC) {
        Run(mode);
      } else {
        worker_.SetFolder(sources_, false);
        Run(mode);
      }
      // Read again, the file is refused again and its refusal booked with its stamp as it is.
      EXPECT_EQ(begun, *c.field ? 1 : 0);
      NewLogLines();
    }
  }
}

// A recording that arrived damaged and was refused, then copied again whole over it keeping its
// size and time (cp -p: its change time alone differs), is stored by the next automatic run; a
// file open of a refused file that stands as it was reads it again and says why, every time.
TEST_F(ImportWorkerTest, ARefusedFileCopiedAgainWholeWithItsTimeKeptIsStored) {
  const std::string path = Good("KEPT.DAE", 1);
  const std::string whole = vt_test::ReadFileBytes(path);
  std::string damaged = whole;
  std::fill(damaged.begin(), damaged.begin() + 64, '\0');
  constexpr int64_t kTime = int64_t(1700000000) * 1000000000;
  const auto write = [&](const std::string& bytes) {
    // In place, as cp writes over a file: the same inode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(vt::WriteAllBytes(fd, bytes.data(), bytes.size()));
    ::close(fd);
    ASSERT_TRUE(vt::SetModifiedTime(path, kTime));
  };
  write(damaged);
  vt::FileStamp refused;
  ASSERT_TRUE(vt::GetFileStamp(path, refused));

  for (int open = 1; open <= 2; ++open) {
    SCOPED_TRACE(open);
    RunFiles(IMPORT_MODE_FILE_OPEN, {path});
    EXPECT_TRUE(CVTDataStorage::IsContentVerdict(done_.back().lastResult)) << done_.back().lastResult;
    EXPECT_FALSE(done_.back().reason.empty());
    if (open == 2) {
      EXPECT_EQ(done_.back().reason, done_[done_.size() - 2].reason);
    }
  }
  table_[0] = {true, false, sources_, vt::AUTO_IMPORT_CONVERT_NONE};
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(done_.back().added, 0);

  write(whole);
  vt::FileStamp copied;
  ASSERT_TRUE(vt::GetFileStamp(path, copied));
  ASSERT_EQ(copied.size, refused.size);
  ASSERT_EQ(copied.modifiedNs, refused.modifiedNs);
  ASSERT_TRUE(copied.SameFile(refused));
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(done_.back().added, 1);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "1\n");
}

// A refusal booked without its stamp (by the list of an older run) is taken again once; the
// refusal that follows books the stamp, and the runs after pass the file over.
TEST_F(ImportWorkerTest, ARefusalBookedWithoutItsStampIsTakenAgainOnce) {
  const std::string good = vt_test::ReadFileBytes(Good("OLD.DAE", 1));
  const std::string path = Src("OLD.DAE");
  ASSERT_TRUE(vt_test::WriteFileBytes(path, good.substr(0, good.size() / 2)));
  table_[0] = {true, false, sources_, vt::AUTO_IMPORT_CONVERT_NONE};
  Run(IMPORT_MODE_AUTOMATIC);
  NewLogLines();
  const std::string list = vt::JoinPath(folder_, "importlist.db");
  {
    auto db = NewRDBConnection(kDbmsSQLite);
    ASSERT_EQ(db->Open(list), RDB_OK);
    ASSERT_EQ(db->Execute("DELETE FROM vt_refused_file;"), RDB_OK);
  }
  int begun = 0;
  workerStorage_.SetSeams({.onImportStep = [&](ImportStep step) { begun += step == ImportStep::Begun; }});
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(begun, 1);
  const std::vector<std::string> lines = NewLogLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[1].ends_with(path)) << lines[1];
  EXPECT_EQ(lines[2], kWaits);
  EXPECT_EQ(Shell(StandardCopy(list), "SELECT COUNT(*) FROM vt_refused_file;"), "1\n");
  Run(IMPORT_MODE_AUTOMATIC);
  EXPECT_EQ(begun, 1);
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"I[10314] : START AUTOMATIC IMPORT", "I[10316] : FINISH IMPORT"}));
}
