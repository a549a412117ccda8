// Import groups: several files share one commit, each in a savepoint of its own. A file that
// fails in the middle of a group leaves nothing, the group's other files are stored whole, and a
// group whose flush, move or commit fails leaves neither a row nor a copy, so that the next run
// takes its files again. The worker books a group's files only once the group has committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "ImportTestSupport.h"
#include "StoreSweepChecks.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/ReadOnlyFile.h"
#include "platform/base/TimeEngine.h"
#include "recorder/CVTData.h"
#include "recorder/DataBlockVerdicts.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportList.h"
#include "store/CVTImportManager.h"
#include "store/StoreClock.h"
#include "store/StoredVerdicts.h"
#include "testing/FaultPlan.h"
#include "testing/FaultSweep.h"
#include "testing/TempFolder.h"

namespace {

using store_test::SmallRecording;

class ImportGroup : public store_test::ImportFixture {
 protected:
  // A small recording of its own under sources/<sub>/<name>.
  std::string Recording(const std::string& sub, const std::string& name, uint32_t n) {
    const std::string folder = vt::JoinPath(sources_, sub);
    EXPECT_TRUE(vt::CreateFolders(folder));
    const std::string path = vt::JoinPath(folder, name);
    EXPECT_TRUE(vt_test::WriteFileBytes(path, SmallRecording(n)));
    return path;
  }
  // The names in the storage folder itself that an import works with (its copies waiting under a
  // temporary name, the list of leftovers).
  std::vector<std::string> WorkFiles() {
    std::vector<std::string> found;
    for (const std::string& name : vt_test::FolderNames(folder_))
      if (name.rfind(kImportCopyPrefix, 0) == 0 || name == kLeftoverListFileName) found.push_back(name);
    return found;
  }
};

TEST_F(ImportGroup, AFileFailingInTheMiddleLeavesNoRowAndTheOthersStandWhole) {
  const std::string first = Recording("a", "R.DAE", 1);
  const std::string second = Recording("a", "T.DAE", 2);
  recgen::SizedOptions invalid;
  invalid.guid.data1 = 3;
  invalid.repeatGroupChannel = true;  // refused by the index as invalid
  const std::string refused = Newer("U.DAE", invalid);
  const std::string again = Recording("b", "V.DAE", 1);  // the first file's data under another name
  const std::string sameName = Recording("c", "R.DAE", 4);

  ASSERT_EQ(storage_.BeginImportGroup(), STORE_OK);
  std::string a, b, c, d, e;
  EXPECT_EQ(storage_.ImportFile(first, &a), STORE_OK);
  EXPECT_EQ(storage_.ImportFile(second, &b), STORE_OK);
  EXPECT_EQ(storage_.ImportFile(refused, &c), STORE_INVALID_FILE);
  // The group's own rows answer the duplicate test and take their stored names before any copy
  // is there.
  EXPECT_EQ(storage_.ImportFile(again, &d), STORE_IMPORTED_ALREADY);
  EXPECT_EQ(d, a);
  EXPECT_EQ(storage_.ImportFile(sameName, &e), STORE_OK);
  EXPECT_NE(e, a);
  EXPECT_EQ(vt::FileNamePart(e), std::string_view("R-VT-1.DAE"));
  // Nothing takes a stored name before the group commits.
  EXPECT_EQ(StoredFiles(), std::vector<std::string>{});
  ASSERT_EQ(storage_.EndImportGroup(), STORE_OK);

  EXPECT_EQ(Query("SELECT file_path FROM file ORDER BY file_id;"), a + "\n" + b + "\n" + e + "\n");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM tag WHERE file_id NOT IN (SELECT file_id FROM file);"), "0\n");
  std::vector<std::string> stored{a, b, e};
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(StoredFiles(), stored);
  EXPECT_TRUE(store_test::SameFile(vt::JoinPath(folder_, a), first));
  EXPECT_TRUE(store_test::SameFile(vt::JoinPath(folder_, b), second));
  EXPECT_TRUE(store_test::SameFile(vt::JoinPath(folder_, e), sameName));
  EXPECT_TRUE(vt::IsReadOnly(vt::JoinPath(folder_, a)));
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
  store_test::ExpectStorageChecks(folder_);
}

// A complete copy under a stored name that no row names (a killed import's, its list of leftovers
// lost) goes when it holds the bytes being imported, and the import takes its name instead of a
// suffixed one; another file's bytes under such a name stay.
TEST_F(ImportGroup, AStrayCopyOfTheSameBytesGivesItsNameBack) {
  const std::string first = Recording("a", "R.DAE", 1);
  const std::string second = Recording("b", "R.DAE", 2);
  std::string a;
  ASSERT_EQ(Import(first, &a), STORE_OK);
  const std::string folder(vt::ParentPath(a));
  struct Case {
    const char* what;
    bool sameBytes;
    const char* stored;
  };
  for (const Case& c :
       {Case{"another file's bytes", false, "R-VT-2.DAE"}, Case{"its own bytes", true, "R-VT-1.DAE"}}) {
    SCOPED_TRACE(c.what);
    const std::string stray = vt::JoinPath(vt::JoinPath(folder_, folder), "R-VT-1.DAE");
    ASSERT_TRUE(vt_test::WriteFileBytes(stray, c.sameBytes ? SmallRecording(2) : SmallRecording(3)));
    std::string b;
    ASSERT_EQ(Import(second, &b), STORE_OK);
    EXPECT_EQ(b, vt::JoinPath(folder, c.stored));
    EXPECT_TRUE(store_test::SameFile(vt::JoinPath(folder_, b), second));
    EXPECT_EQ(vt::PathExists(stray), true);  // the other file's, or the new copy itself
    ASSERT_EQ(storage_.PurgeFile(b), STORE_OK);
    if (!c.sameBytes) {
      ASSERT_TRUE(vt::DeleteFile(stray));
    }
  }
}

// A group whose copies cannot be flushed (one flush of their file system, or each its own), or
// whose moves into place fail half-way, is undone whole.
TEST_F(ImportGroup, AGroupThatCannotBeMadeDurableLeavesNothingAndIsTakenAgain) {
  VT_REQUIRE_FAULTS();
  struct Case {
    const char* what;
    int files;
    vt_test::FaultPlan plan;
  };
  const Case cases[] = {
      {"the flush of the file system", 16, vt_test::FaultPlan::Nth(vt::fault_point::kSyncfs, 1, EIO)},
      {"the third move", 4, vt_test::FaultPlan::Nth(vt::fault_point::kRenameAt2, 3, EIO)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> sources;
    for (int k = 0; k < c.files; ++k)
      sources.push_back(Recording(c.what, "F" + std::to_string(k) + ".DAE", uint32_t(10 + k)));
    ASSERT_EQ(storage_.BeginImportGroup(), STORE_OK);
    for (const std::string& source : sources) {
      std::string copy;
      EXPECT_EQ(storage_.ImportFile(source, &copy), STORE_OK);
    }
    {
      vt_test::FaultArm arm(c.plan);
      EXPECT_EQ(storage_.EndImportGroup(), STORE_FAILED);
    }
    EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "0\n");
    EXPECT_EQ(StoredFiles(), std::vector<std::string>{});
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
    // The next group takes them all.
    ASSERT_EQ(storage_.BeginImportGroup(), STORE_OK);
    for (const std::string& source : sources) {
      std::string copy;
      EXPECT_EQ(storage_.ImportFile(source, &copy), STORE_OK);
    }
    EXPECT_EQ(storage_.EndImportGroup(), STORE_OK);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), std::to_string(c.files) + "\n");
    EXPECT_EQ(StoredFiles().size(), std::size_t(c.files));
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
    store_test::ExpectStorageChecks(folder_);
    for (const std::string& stored : StoredFiles()) ASSERT_EQ(storage_.PurgeFile(stored), STORE_OK);
  }
}

// A storage on a file system with neither renameat2's flag nor hard links (some network and
// user-space file systems) still places a group's copies, moves a file to the deleted data and
// back: each move looks at its new name last and renames plainly.
TEST_F(ImportGroup, WithoutExclusiveRenamesOrHardLinksTheStorageStillPlacesAndMovesItsFiles) {
  VT_REQUIRE_FAULTS();
  vt_test::FaultPlan plan = vt_test::FaultPlan::FromNth(vt::fault_point::kRenameAt2, 1, EINVAL);
  plan.also.push_back(vt_test::FaultPlan::FromNth(vt::fault_point::kLink, 1, EPERM));
  vt_test::FaultArm arm(plan);
  std::vector<std::string> sources;
  for (int k = 0; k < 3; ++k)
    sources.push_back(Recording("nolinks", "N" + std::to_string(k) + ".DAE", uint32_t(60 + k)));
  ASSERT_EQ(storage_.BeginImportGroup(), STORE_OK);
  std::vector<std::string> copies(3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(storage_.ImportFile(sources[k], &copies[k]), STORE_OK);
  ASSERT_EQ(storage_.EndImportGroup(), STORE_OK);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "3\n");
  EXPECT_EQ(StoredFiles().size(), 3u);
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(store_test::SameFile(vt::JoinPath(folder_, copies[k]), sources[k]));

  ASSERT_EQ(storage_.MoveFileToTrash(copies[0]), STORE_OK);
  EXPECT_FALSE(vt::PathExists(vt::JoinPath(folder_, copies[0])));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "2\n");
  // Found among the deleted data, and back in its place once restored.
  std::string found;
  ASSERT_EQ(storage_.BeginImportGroup(), STORE_OK);
  EXPECT_EQ(storage_.ImportFile(sources[0], &found), STORE_IN_TRASH);
  ASSERT_EQ(storage_.EndImportGroup(), STORE_OK);
  EXPECT_TRUE(vt::PathExists(vt::JoinPath(folder_, found)));
  std::string restored;
  ASSERT_EQ(storage_.RestoreFile(found, &restored), STORE_OK);
  EXPECT_EQ(restored, copies[0]);
  EXPECT_TRUE(store_test::SameFile(vt::JoinPath(folder_, restored), sources[0]));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file; SELECT COUNT(*) FROM trash;"), "3\n0\n");
  store_test::ExpectStorageChecks(folder_);
}

// A committed group's pages leave the index's cache: the next group's pages take their memory, so
// that an import's memory does not grow with the index it writes. What the next group reads again
// comes back from the file, and every file is indexed whole.
TEST_F(ImportGroup, ACommittedGroupsPagesLeaveTheCache) {
  ASSERT_GT(store_test::IndexCacheBytes(storage_), 0u);
  int files = 0;
  for (int group = 0; group < 3; ++group) {
    ASSERT_EQ(storage_.BeginImportGroup(), STORE_OK);
    for (int k = 0; k < 16; ++k, ++files) {
      std::string copy;
      ASSERT_EQ(storage_.ImportFile(
                    Recording("cache", "C" + std::to_string(files) + ".DAE", uint32_t(100 + files)), &copy),
                STORE_OK);
    }
    const std::size_t during = store_test::IndexCacheBytes(storage_);
    ASSERT_EQ(storage_.EndImportGroup(), STORE_OK);
    const std::size_t after = store_test::IndexCacheBytes(storage_);
    SCOPED_TRACE("group " + std::to_string(group) + ": " + std::to_string(during) +
                 " bytes before its end, " + std::to_string(after) + " after");
    EXPECT_LT(after, during / 4);
  }
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), std::to_string(files) + "\n");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file WHERE file_id NOT IN (SELECT file_id FROM tag);"), "0\n");
  store_test::ExpectStorageChecks(folder_);
}

// A group looks once at each folder its copies go to; a folder taken away after its group ended
// (its files purged, the folder removed) is made again by the next group that needs it.
TEST_F(ImportGroup, AFolderRemovedBetweenGroupsIsMadeAgain) {
  const std::string first = Recording("a", "R.DAE", 1);
  const std::string second = Recording("a", "T.DAE", 2);
  const std::string third = Recording("a", "U.DAE", 3);
  ASSERT_EQ(storage_.BeginImportGroup(), STORE_OK);
  std::string a, b, c;
  ASSERT_EQ(storage_.ImportFile(first, &a), STORE_OK);
  ASSERT_EQ(storage_.ImportFile(second, &b), STORE_OK);
  ASSERT_EQ(storage_.EndImportGroup(), STORE_OK);
  ASSERT_EQ(vt::ParentPath(a), vt::ParentPath(b));
  ASSERT_EQ(storage_.PurgeFile(a), STORE_OK);
  ASSERT_EQ(storage_.PurgeFile(b), STORE_OK);
  const std::string folder = vt::JoinPath(folder_, std::string(vt::ParentPath(a)));
  std::filesystem::remove_all(folder);
  ASSERT_FALSE(vt::PathExists(folder));

  ASSERT_EQ(storage_.BeginImportGroup(), STORE_OK);
  EXPECT_EQ(storage_.ImportFile(third, &c), STORE_OK);
  EXPECT_EQ(storage_.EndImportGroup(), STORE_OK);
  EXPECT_EQ(vt::ParentPath(c), vt::ParentPath(a));
  EXPECT_EQ(StoredFiles(), std::vector<std::string>{c});
  EXPECT_TRUE(store_test::SameFile(vt::JoinPath(folder_, c), third));
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});
  store_test::ExpectStorageChecks(folder_);
}

// Several files through ImportFiles (as "vtstore import" takes them): each is told once its group
// has ended. A file found stored already by the rows of a group that then fails to commit is told
// failed with the group, not stored; so are the group's other files, and the next import takes them.
TEST_F(ImportGroup, ImportFilesTellsEachFileOnlyWhatItsGroupsCommitKept) {
  VT_REQUIRE_FAULTS();
  const std::string first = Recording("a", "R.DAE", 1);
  const std::string again = Recording("b", "V.DAE", 1);  // the first file's data under another name
  const std::string second = Recording("a", "T.DAE", 2);
  using Told = std::vector<std::tuple<std::string, int, std::string>>;
  auto importAll = [&](const std::vector<std::string>& sources, int& overall) {
    Told told;
    overall = storage_.ImportFiles(sources, [&](const std::string& source, int rc, const std::string& copy) {
      told.emplace_back(source, rc, copy);
    });
    return told;
  };
  int overall = STORE_OK;
  Told told;
  {
    // The first group (the first file, ended by the second's answer) cannot move its copy into place.
    vt_test::FaultArm arm(vt_test::FaultPlan::Nth(vt::fault_point::kRenameAt2, 1, EIO));
    told = importAll({first, again, second}, overall);
  }
  EXPECT_EQ(overall, STORE_FAILED);
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0], std::make_tuple(first, int(STORE_FAILED), std::string()));
  EXPECT_EQ(told[1], std::make_tuple(again, int(STORE_FAILED), std::string()));
  EXPECT_EQ(std::get<0>(told[2]), second);
  EXPECT_EQ(std::get<1>(told[2]), STORE_OK);
  const std::string secondCopy = std::get<2>(told[2]);
  EXPECT_EQ(Query("SELECT file_path FROM file;"), secondCopy + "\n");
  EXPECT_EQ(StoredFiles(), std::vector<std::string>{secondCopy});
  EXPECT_EQ(WorkFiles(), std::vector<std::string>{});

  told = importAll({first, again, second}, overall);
  EXPECT_EQ(overall, STORE_OK);
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(std::get<1>(told[0]), STORE_OK);
  const std::string firstCopy = std::get<2>(told[0]);
  EXPECT_EQ(told[1], std::make_tuple(again, int(STORE_IMPORTED_ALREADY), firstCopy));
  EXPECT_EQ(told[2], std::make_tuple(second, int(STORE_IMPORTED_ALREADY), secondCopy));
  EXPECT_TRUE(store_test::SameFile(vt::JoinPath(folder_, firstCopy), first));
  store_test::ExpectStorageChecks(folder_);
}

// The worker books nothing of a group that failed: each of its files is told failed, the run
// ends failed, and the next run imports them.
TEST_F(ImportGroup, TheWorkerBooksAGroupOnlyOnceItCommitted) {
  VT_REQUIRE_FAULTS();
  constexpr int kRunFiles = 5;
  for (int k = 0; k < kRunFiles; ++k) Recording("run", "W" + std::to_string(k) + ".DAE", uint32_t(40 + k));
  storage_.Close();
  vt::SAutoImportFolder table[AUTO_IMPORT_FOLDER_COUNT];
  table[0] = {true, false, vt::JoinPath(sources_, "run"), vt::AUTO_IMPORT_CONVERT_NONE};
  auto run = [&](CVTImportManager& worker) {
    worker.SetStorage(&storage_);
    worker.SetBasePath(Path("program"));
    worker.SetFolderTable(table);
    worker.SetMode(IMPORT_MODE_AUTOMATIC);
    worker.SetClock([] { return TickTime(CurrentTickTime().ticks + 60 * vt::kTicksPerSecond); });
    return store_test::RunWorkerToEnd(worker);
  };
  const std::string list = vt::JoinPath(folder_, kImportListFileName);
  {
    CVTImportManager worker;
    // The first move of a copy into place fails, whichever flush the group made before.
    vt_test::FaultArm arm(vt_test::FaultPlan::Nth(vt::fault_point::kRenameAt2, 1, EIO));
    EXPECT_EQ(run(worker), 1);
    EXPECT_EQ(worker.GetAddedCount(), 0);
    EXPECT_GE(worker.GetFailedCount(), 1);
    EXPECT_FALSE(worker.IsComplete());
  }
  EXPECT_EQ(store_test::QueryStoreDatabase(list, "SELECT COUNT(*) FROM import_file;"), "0\n");
  EXPECT_EQ(StoredFiles(), std::vector<std::string>{});
  CVTImportManager worker;
  EXPECT_EQ(run(worker), 0);
  EXPECT_EQ(worker.GetAddedCount(), 5);
  EXPECT_EQ(store_test::QueryStoreDatabase(list, "SELECT COUNT(*) FROM import_file WHERE status = 1;"),
            "5\n");
  EXPECT_EQ(StoredFiles().size(), 5u);
}

// An imported file was checked whole by its import (a newer file's data block, every record): the
// stored copy is those bytes, so the first reader that leaves the check to its first read of
// records (a graph window) takes the import's verdict and reads no more than it shows, in this
// process and, through the index, in any later one. Alone, in a group, and for a file too large to
// be read whole (whose copy the import checked on disk).
TEST_F(ImportGroup, AStoredCopyKeepsItsImportsCheckAndIsNotReadWholeAgain) {
  recgen::SizedOptions small;
  small.channels = 20;
  small.records = 2000;
  recgen::SizedOptions large = small;
  large.channels = 100;
  large.records = 45000;  // past what an import reads whole
  std::vector<std::string> copies(4);
  vt::DataBlockVerdicts::ForgetAllForTests();
  small.guid.data1 = 1;
  ASSERT_EQ(Import(Newer("ALONE.DAE", small), &copies[0]), STORE_OK);
  ASSERT_EQ(storage_.BeginImportGroup(), STORE_OK);
  small.guid.data1 = 2;
  EXPECT_EQ(storage_.ImportFile(Newer("FIRST.DAE", small), &copies[1]), STORE_OK);
  small.guid.data1 = 3;
  EXPECT_EQ(storage_.ImportFile(Newer("SECOND.DAE", small), &copies[2]), STORE_OK);
  ASSERT_EQ(storage_.EndImportGroup(), STORE_OK);
  large.guid.data1 = 4;
  const std::string largeSource = Newer("LARGE.DAE", large);
  uint64_t largeSize = 0;
  ASSERT_TRUE(vt::GetFileSize(largeSource, largeSize));
  ASSERT_GT(largeSize, kWholeReadLimit);
  ASSERT_EQ(Import(largeSource, &copies[3]), STORE_OK);

  for (const std::string& copy : copies) {
    SCOPED_TRACE(copy);
    vt::FileStamp identity;
    ASSERT_TRUE(vt::GetFileStamp(vt::JoinPath(folder_, copy), identity));
    // Vouched for, not learnt: this process too checks the copy whole once in the background.
    EXPECT_EQ(vt::DataBlockVerdicts::Find(identity), vt::DataBlockVerdicts::Verdict::Vouched);
    EXPECT_TRUE(vt::DataBlockVerdicts::NeedsCheck(identity));
  }
  // The index keeps the word for a process that did not import the copies.
  vt::DataBlockVerdicts::ForgetAllForTests();
  for (const std::string& copy : copies) {
    SCOPED_TRACE(copy);
    const std::string path = vt::JoinPath(folder_, copy);
    vt::FileStamp identity;
    ASSERT_TRUE(vt::GetFileStamp(path, identity));
    storage_.VouchForStoredFile(path);
    EXPECT_EQ(vt::DataBlockVerdicts::Find(identity), vt::DataBlockVerdicts::Verdict::Vouched);
    vt::ReadOnlyFileTestHook::ResetBytesRead();
    CVTDataFileAccess* reader = nullptr;
    ASSERT_EQ(CVTDataStorage::OpenStoredFile(path, &reader, RecordCheck::AtFirstRead), 0);
    CVTData data;
    EXPECT_EQ(reader->ReadRecords(0, 0, 5, &data, false), 0);
    delete reader;
    EXPECT_LT(vt::ReadOnlyFileTestHook::BytesRead(), identity.size / 4) << "read whole again";
  }
}

// The index vouches for every copy of a group, however many the commit writes at once (many
// rows a statement, and the rest after them), each by its identity as it stands.
TEST_F(ImportGroup, EveryCopyOfALargeGroupIsVouchedForInTheIndex) {
  for (int files : {1, 32, 33, 70}) {
    SCOPED_TRACE(files);
    ASSERT_EQ(storage_.BeginImportGroup(), STORE_OK);
    std::vector<std::string> copies(static_cast<std::size_t>(files));
    for (int k = 0; k < files; ++k) {
      const std::string sub = "g" + std::to_string(files);
      const uint32_t n = uint32_t(files * 1000 + k);
      ASSERT_EQ(
          storage_.ImportFile(Recording(sub, "F" + std::to_string(k) + ".DAE", n), &copies[std::size_t(k)]),
          STORE_OK);
    }
    ASSERT_EQ(storage_.EndImportGroup(), STORE_OK);
    for (const std::string& copy : copies) {
      vt::FileStamp identity;
      ASSERT_TRUE(vt::GetFileStamp(vt::JoinPath(folder_, copy), identity));
      EXPECT_TRUE(vt::StoredVerdictIsSound(*storage_.GetConnection(), identity)) << copy;
    }
  }
  EXPECT_EQ(Query("SELECT COUNT(*) FROM vt_file_verdict;"), "136\n");
}

}  // namespace
