// Deleted data: moving stored files to TRASH, restoring and purging them, with the index rows
// compared through the system's sqlite3 shell before and after each round trip; paths that name
// no row of the storage; and each move killed (SIGKILL) at every step it reports, after which the
// storage holds the file wholly moved or not at all and the same move can be made again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>

#include "ImportTestSupport.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/Paths.h"
#include "platform/base/RegularFile.h"
#include "testing/FaultPlan.h"
#include "testing/FaultSweep.h"

namespace {

using store_test::ImportFixture;

// Runs a move: "trash", "restore" or "purge" of one path, or "group", "restore group" or "purge
// group", the move to TRASH, the restore or the purge in one group of the paths given separated
// by '|'.
int RunMove(CVTDataStorage& storage, const std::string& kind, const std::string& path) {
  std::string copy;
  if (kind.find("group") != std::string::npos) {
    std::vector<std::string> paths;
    for (std::size_t at = 0; at <= path.size();) {
      const std::size_t end = std::min(path.find('|', at), path.size());
      paths.push_back(path.substr(at, end - at));
      at = end + 1;
    }
    const auto ignore = [](const std::string&, int) {};
    return kind == "group"           ? storage.MoveFilesToTrash(paths, ignore)
           : kind == "restore group" ? storage.RestoreFiles(paths, ignore)
                                     : storage.PurgeFiles(paths, ignore);
  }
  return kind == "trash"     ? storage.MoveFileToTrash(path)
         : kind == "restore" ? storage.RestoreFile(path, &copy)
                             : storage.PurgeFile(path);
}

// Runs the move args[1] ("trash", "restore" or "purge") of the path args[2] on the storage at
// args[0] and kills itself at the args[3]-th step the move reports.
VT_TEST_CHILD(KilledMove) {
  CVTDataStorage storage;
  if (storage.OpenAt(args.at(0)) != STORE_OK) return 2;
  const int stop = std::stoi(args.at(3));
  int reached = 0;
  storage.SetSeams({.onMoveStep = [&](MoveStep) {
    if (++reached == stop) std::raise(SIGKILL);
  }});
  return RunMove(storage, args.at(1), args.at(2)) == STORE_OK ? 0 : 3;
}
// Starts writing an intent in the storage folder args[0] and is killed before it takes its name.
VT_TEST_CHILD(KilledIntentWriter) {
  vt::OwnedTemporaryFile temporary;
  if (!temporary.CreateForRewrite(vt::JoinPath(args.at(0), kMoveIntentFileName))) return 2;
  std::raise(SIGKILL);
  return 0;
}
using store_test::SameFile;

class TrashTest : public ImportFixture {
 protected:
  // Three files of one batch (data numbers 101-110, 111-120, 121-130); the middle one was
  // stopped by a black-out and carries one time change; the last one was stopped by hand.
  void ImportBatch() {
    for (int k = 0; k < 3; ++k) {
      recgen::SizedOptions o;
      o.records = 10;
      o.startDataNo = 101 + 10 * k;
      o.startSeconds = 1700000000 + 100 * k;
      o.stopFactor = k == 1 ? 3 : k == 2 ? 1 : 2;
      recgen::NewerFile m = recgen::SizedNewerFile(o);
      m.batch.startUser = "start" + std::to_string(k);
      m.batch.stopUser = "stop" + std::to_string(k);
      m.batch.texts[0] = {"Product", "Jam"};
      std::string copy;
      sources_by_k_[k] = Source(std::string(1, char('A' + k)) + ".DAE", m);
      ASSERT_EQ(Import(sources_by_k_[k], &copy), STORE_OK);
      copies_[k] = copy;
    }
  }
  // Every index row that does not depend on row ids.
  std::string Rows() {
    return Query(
        "SELECT file_name, file_path, start_time, end_time, start_data_no, end_data_no, stop_factor FROM file "
        "ORDER BY file_path;"
        "SELECT cont_data_guid, start_time, stop_time, start_username, stop_username, power_failure, "
        "chng_time_cnt, batch_no, lot_no, (SELECT file_name FROM file WHERE file_id = latest_file_id) "
        "FROM continuous_data_info;"
        "SELECT f.file_name, t.channel_no, t.channel_interval FROM tag t JOIN file f USING (file_id) "
        "ORDER BY 1, 2;"
        "SELECT f.file_name, g.group_no, g.group_name FROM display_group g JOIN file f USING (file_id) ORDER BY 1;"
        "SELECT title, text FROM batch_text;"
        "SELECT file_path, file_name, org_data_guid, start_data_no, end_data_no FROM trash ORDER BY file_path;");
  }
  std::string sources_by_k_[3];
  std::string copies_[3];
};

TEST_F(TrashTest, MovingFilesRecomputesTheBatchAndRestoringBringsBackTheSameRows) {
  ImportBatch();
  const std::string before = Rows();
  const std::string trashPath = "TRASH" + copies_[2].substr(5);

  // The last file (stopped by hand) goes: the latest file falls back, the stop user is cleared,
  // the start user stays, the stop time shrinks.
  ASSERT_EQ(storage_.MoveFileToTrash(copies_[2]), STORE_OK);
  EXPECT_FALSE(vt::PathExists(vt::JoinPath(folder_, copies_[2])));
  EXPECT_TRUE(vt::IsReadOnly(vt::JoinPath(folder_, trashPath)));
  EXPECT_TRUE(SameFile(vt::JoinPath(folder_, trashPath), sources_by_k_[2]));
  EXPECT_EQ(Query("SELECT start_time = (SELECT start_time FROM file WHERE file_name = 'A.DAE'), "
                  "stop_time = (SELECT end_time FROM file WHERE file_name = 'B.DAE'), start_username, "
                  "stop_username, power_failure, (SELECT file_name FROM file WHERE file_id = latest_file_id) "
                  "FROM continuous_data_info;"),
            "1|1|start2||1|B.DAE\n");
  EXPECT_EQ(Query("SELECT file_path, file_name, org_data_guid, start_data_no, end_data_no, "
                  "del_time > 130000000000000000 FROM trash;"),
            trashPath + "|C.DAE|12345678-9ABC-DEF0-0102-030405060708|121|130|1\n");

  // Found among the deleted data before the restore, stored again after it.
  std::string copy;
  EXPECT_EQ(Import(sources_by_k_[2], &copy), STORE_IN_TRASH);
  EXPECT_EQ(copy, trashPath);
  ASSERT_EQ(storage_.RestoreFile(trashPath, &copy), STORE_OK);
  EXPECT_EQ(copy, copies_[2]);
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(Import(sources_by_k_[2], &copy), STORE_IMPORTED_ALREADY);
  EXPECT_TRUE(vt::IsReadOnly(vt::JoinPath(folder_, copies_[2])));

  // The middle file (the black-out) goes: the power failure flag clears.
  ASSERT_EQ(storage_.MoveFileToTrash(copies_[1]), STORE_OK);
  EXPECT_EQ(Query("SELECT power_failure FROM continuous_data_info;"), "0\n");
  ASSERT_EQ(storage_.RestoreFile("TRASH" + copies_[1].substr(5), &copy), STORE_OK);
  EXPECT_EQ(Rows(), before);

  // All three go: the batch and its texts go with the last one.
  for (const std::string& c : copies_) ASSERT_EQ(storage_.MoveFileToTrash(c), STORE_OK);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM continuous_data_info; SELECT COUNT(*) FROM batch_text;"
                  "SELECT COUNT(*) FROM file; SELECT COUNT(*) FROM tag; SELECT COUNT(*) FROM trash;"),
            "0\n0\n0\n0\n3\n");
  for (const std::string& c : copies_)
    ASSERT_EQ(storage_.RestoreFile("TRASH" + c.substr(5), &copy), STORE_OK);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM continuous_data_info; SELECT COUNT(*) FROM file;"), "1\n3\n");
}

// A group moves its files under one commit and leaves the rows that moving them one by one
// leaves; a file of the group that cannot move (a path of no row, the same file twice) is told so
// and changes nothing, and the others move all the same.
TEST_F(TrashTest, AGroupMoveLeavesTheRowsOfMovesOneByOneAndTellsEachFile) {
  ImportBatch();
  const std::string before = Rows();
  for (int k : {2, 0}) ASSERT_EQ(storage_.MoveFileToTrash(copies_[k]), STORE_OK);
  const std::string oneByOne = Rows();
  for (int k : {2, 0}) ASSERT_EQ(storage_.RestoreFile("TRASH" + copies_[k].substr(5), nullptr), STORE_OK);
  ASSERT_EQ(Rows(), before);

  std::vector<std::pair<std::string, int>> told;
  const std::vector<std::string> paths = {copies_[2], "FILES/../fileidx.db", copies_[0], copies_[2]};
  EXPECT_EQ(
      storage_.MoveFilesToTrash(paths, [&](const std::string& path, int rc) { told.emplace_back(path, rc); }),
      STORE_FAILED);
  const std::vector<std::pair<std::string, int>> expected = {
      {copies_[2], STORE_OK}, {paths[1], STORE_FAILED}, {copies_[0], STORE_OK}, {copies_[2], STORE_FAILED}};
  EXPECT_EQ(told, expected);
  EXPECT_EQ(Rows(), oneByOne);
  EXPECT_EQ(StoredFiles(), (std::vector<std::string>{copies_[1], "TRASH" + copies_[0].substr(5),
                                                     "TRASH" + copies_[2].substr(5)}));
  for (int k : {2, 0}) {
    const std::string trashed = vt::JoinPath(folder_, "TRASH" + copies_[k].substr(5));
    EXPECT_TRUE(SameFile(trashed, sources_by_k_[k]));
    EXPECT_TRUE(vt::IsReadOnly(trashed));
  }
  EXPECT_FALSE(vt::PathExists(vt::JoinPath(folder_, "move.vtintent")));
}

// Restores and purges in a group leave the rows and files that the same moves one by one leave,
// and tell each file what the single move would: a restore of a path without its trash row fails,
// a purge of a path of neither top folder or of no row is not stored. Two deleted files that both
// go back to one stored name in a group take two names.
TEST_F(TrashTest, GroupedRestoresAndPurgesLeaveWhatTheMovesOneByOneLeave) {
  ImportBatch();
  for (int k : {0, 1, 2}) ASSERT_EQ(storage_.MoveFileToTrash(copies_[k]), STORE_OK);
  const std::string trashed = Rows();
  ASSERT_EQ(storage_.RestoreFile("TRASH" + copies_[2].substr(5), nullptr), STORE_OK);
  ASSERT_EQ(storage_.RestoreFile("TRASH" + copies_[0].substr(5), nullptr), STORE_OK);
  ASSERT_EQ(storage_.PurgeFile(copies_[0]), STORE_OK);
  ASSERT_EQ(storage_.PurgeFile("TRASH" + copies_[1].substr(5)), STORE_OK);
  const std::string oneByOne = Rows();
  const std::vector<std::string> filesOneByOne = StoredFiles();
  for (int k : {0, 1}) ASSERT_EQ(Import(sources_by_k_[k]), STORE_OK);
  for (int k : {0, 1, 2}) ASSERT_EQ(storage_.MoveFileToTrash(copies_[k]), STORE_OK);
  ASSERT_EQ(Rows(), trashed);

  storage_.SetSeams({.moveGroupFiles = 3});
  std::vector<std::pair<std::string, int>> told;
  auto tell = [&](const std::string& path, int rc) { told.emplace_back(path, rc); };
  const std::vector<std::string> restores = {"TRASH" + copies_[2].substr(5), copies_[1],
                                             "TRASH" + copies_[0].substr(5), "TRASH" + copies_[2].substr(5)};
  EXPECT_EQ(storage_.RestoreFiles(restores, tell), STORE_FAILED);
  const std::vector<std::string> purges = {copies_[0], "OTHER/x", "TRASH" + copies_[1].substr(5),
                                           "FILES/NONE/2023/11/X.DAE"};
  EXPECT_EQ(storage_.PurgeFiles(purges, tell), STORE_FAILED);
  const std::vector<std::pair<std::string, int>> expected = {
      {restores[0], STORE_OK}, {restores[1], STORE_FAILED},
      {restores[2], STORE_OK}, {restores[3], STORE_FAILED},
      {purges[0], STORE_OK},   {purges[1], STORE_PATH_NOT_STORED},
      {purges[2], STORE_OK},   {purges[3], STORE_PATH_NOT_STORED}};
  EXPECT_EQ(told, expected);
  EXPECT_EQ(Rows(), oneByOne);
  EXPECT_EQ(StoredFiles(), filesOneByOne);
  EXPECT_FALSE(vt::PathExists(vt::JoinPath(folder_, "move.vtintent")));

  // A recording of another name stored and deleted under the name the first one had.
  ASSERT_EQ(storage_.MoveFileToTrash(copies_[2]), STORE_OK);
  recgen::SizedOptions other;
  other.guid.data1 = 77;
  other.records = 10;
  other.startSeconds = 1700000200;
  std::string otherCopy;
  ASSERT_EQ(
      Import(Source(std::string(vt::FileNamePart(copies_[2])), recgen::SizedNewerFile(other)), &otherCopy),
      STORE_OK);
  ASSERT_EQ(otherCopy, copies_[2]);
  ASSERT_EQ(storage_.MoveFileToTrash(otherCopy), STORE_OK);
  const std::string both = Query("SELECT file_path FROM trash ORDER BY file_path;");
  std::vector<std::string> paths;
  for (std::size_t at = 0; at < both.size(); at = both.find('\n', at) + 1)
    paths.push_back(both.substr(at, both.find('\n', at) - at));
  ASSERT_EQ(paths.size(), 2u) << both;
  told.clear();
  EXPECT_EQ(storage_.RestoreFiles(paths, tell), STORE_OK);
  EXPECT_EQ(Query("SELECT COUNT(DISTINCT file_path) FROM file WHERE file_path LIKE 'FILES/%';"), "2\n");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM trash;"), "0\n");
  for (const std::string& f : StoredFiles()) EXPECT_EQ(f.rfind("FILES/", 0), 0u) << f;
  EXPECT_EQ(StoredFiles().size(), 2u);
}

// A group whose second rename fails puts the first file back and changes no row: the failing file
// is told as a single move's failed rename is, the others as a failed commit.
TEST_F(TrashTest, AGroupWhoseRenameFailsLeavesEveryFileWhereItWas) {
  VT_REQUIRE_FAULTS();
  ImportBatch();
  const std::string before = Rows();
  const std::vector<std::string> files = StoredFiles();
  std::vector<int> told;
  {
    vt_test::FaultArm arm(vt_test::FaultPlan::Nth(vt::fault_point::kRenameAt2, 2, EIO));
    EXPECT_EQ(storage_.MoveFilesToTrash({copies_[0], copies_[1], copies_[2]},
                                        [&](const std::string&, int rc) { told.push_back(rc); }),
              STORE_FAILED);
  }
  EXPECT_EQ(told, (std::vector<int>{STORE_FAILED, STORE_COPY_ERROR, STORE_FAILED}));
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(StoredFiles(), files);
  EXPECT_FALSE(vt::PathExists(vt::JoinPath(folder_, "move.vtintent")));
  EXPECT_EQ(storage_.MoveFilesToTrash({copies_[0], copies_[1], copies_[2]}, [](const std::string&, int) {}),
            STORE_OK);
  std::vector<std::string> trashed;
  for (const std::string& c : copies_) trashed.push_back("TRASH" + c.substr(5));
  EXPECT_EQ(StoredFiles(), trashed);
}

// A file system without exclusive renames but with hard links, on which a move's removal of the
// old name fails and so does its take-back of the new one: the file stands at both names, two
// links of one file, and the move is told failed. The next opening removes the second name, so that
// the storage check passes and the same move then takes the name it would have taken (no suffix
// beside a stale name); a rebuild made instead of an opening lists every recording once. Each
// move in turn: alone, in a group, a restore and a purge.
TEST_F(TrashTest, AMoveLeftAtBothNamesLosesItsSecondNameAtTheNextOpening) {
  VT_REQUIRE_FAULTS();
  ImportBatch();
  const std::string trashed0 = "TRASH" + copies_[0].substr(5);
  struct Case {
    const char* kind;
    std::string path;   // what the move takes
    std::string moved;  // where the file goes
    bool rebuild;       // the mend is a rebuild's instead of an opening's
  };
  const Case cases[] = {
      {"trash", copies_[0], trashed0, false},
      {"group", copies_[1], "TRASH" + copies_[1].substr(5), true},
      {"restore", trashed0, copies_[0], false},
      {"purge", copies_[2], "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::vector<std::string> before = StoredFiles();
    const std::string rows = Rows();
    {
      // In this process only the removals of the move's own names pass through the failure point.
      vt_test::FaultPlan plan = vt_test::FaultPlan::FromNth(vt::fault_point::kRenameAt2, 1, EINVAL);
      plan.also.push_back(vt_test::FaultPlan::FromNth("posix/io/dir/unlink", 1, EIO));
      vt_test::FaultArm arm(plan);
      EXPECT_NE(RunMove(storage_, c.kind, c.path), STORE_OK);
    }
    // The file stands at both names.
    struct stat st {};
    ASSERT_EQ(::stat(vt::JoinPath(folder_, c.path).c_str(), &st), 0);
    ASSERT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(Rows(), rows);
    if (c.rebuild) {
      ASSERT_EQ(storage_.RebuildIndex("Main"), STORE_OK);
      // Every file once (the first in the deleted data), each recording under one path.
      EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "2\n");
      EXPECT_EQ(Query("SELECT COUNT(*) FROM trash;"), "1\n");
      EXPECT_EQ(Query("SELECT COUNT(*) FROM file WHERE file_path = '" + c.path + "';"), "1\n");
    } else {
      storage_.Close();
      ASSERT_EQ(storage_.Open(), STORE_OK);
    }
    if (!storage_.IsOpen()) {
      ASSERT_EQ(storage_.Open(), STORE_OK);
    }
    EXPECT_EQ(StoredFiles(), before);
    EXPECT_EQ(storage_.CheckStorage(), STORE_OK);
    ASSERT_EQ(RunMove(storage_, c.kind, c.path), STORE_OK);
    if (!c.moved.empty()) {
      EXPECT_TRUE(vt::FileExists(vt::JoinPath(folder_, c.moved)));
    }
    EXPECT_EQ(storage_.CheckStorage(), STORE_OK);
  }
}

// A look at either name that fails while an opening removes a second name is no answer that the
// file there is another: the intent stays for the next opening, which removes the second name, as
// after a removal that failed. (Taken for another file, the intent went and the second name stayed
// for good: the check said 21 ever after and a rebuild listed the recording stored and deleted.)
// Every look of the opening is failed in turn.
TEST_F(TrashTest, ALookThatFailsWhileAnOpeningDropsASecondNameKeepsTheIntent) {
  VT_REQUIRE_FAULTS();
  ImportBatch();
  {
    vt_test::FaultPlan plan = vt_test::FaultPlan::FromNth(vt::fault_point::kRenameAt2, 1, EINVAL);
    plan.also.push_back(vt_test::FaultPlan::FromNth("posix/io/dir/unlink", 1, EIO));
    vt_test::FaultArm arm(plan);
    EXPECT_NE(storage_.MoveFileToTrash(copies_[0]), STORE_OK);
  }
  const std::string kept = vt::JoinPath(folder_, copies_[0]);
  const std::string second = vt::JoinPath(folder_, "TRASH" + copies_[0].substr(5));
  const std::string intent = vt::JoinPath(folder_, kMoveIntentFileName);
  ASSERT_TRUE(vt::PathExists(second));
  const std::string recorded = vt_test::ReadFileBytes(intent);
  ASSERT_FALSE(recorded.empty());
  int dropped = 0;
  for (int64_t n = 1;; ++n) {
    SCOPED_TRACE("look " + std::to_string(n) + " failed");
    storage_.Close();
    int64_t fired = 0;
    {
      vt_test::FaultArm arm(vt_test::FaultPlan::Nth(vt::fault_point::kStat, n, EIO));
      storage_.Open();
      fired = arm.Fired();
    }
    if (fired == 0) break;
    if (vt::PathExists(second)) {
      EXPECT_TRUE(vt::PathExists(intent)) << "the intent went and the second name stayed";
      continue;
    }
    // Removed all the same: both put back for the next round.
    ++dropped;
    ASSERT_EQ(::link(kept.c_str(), second.c_str()), 0);
    if (!vt::PathExists(intent)) {
      ASSERT_TRUE(vt::WriteFileAtomic(intent, recorded));
    }
  }
  EXPECT_GT(dropped, 0);
  storage_.Close();
  ASSERT_EQ(storage_.Open(), STORE_OK);
  EXPECT_FALSE(vt::PathExists(second));
  EXPECT_FALSE(vt::PathExists(intent));
  EXPECT_EQ(storage_.CheckStorage(), STORE_OK);
}

// A move left at both names whose intent was then cut short: the opening sets the intent aside and
// leaves both names, the storage check finds the file too many (21), and a rebuild lists the
// recording once and removes the second name: where the rows had it, but for a restore, which
// comes back restored (a file under FILES is listed before one under TRASH; none is lost). Each
// move in turn.
TEST_F(TrashTest, AMoveLeftAtBothNamesWithItsIntentCutIsMendedByARebuildListingItOnce) {
  VT_REQUIRE_FAULTS();
  ImportBatch();
  ASSERT_EQ(storage_.MoveFileToTrash(copies_[1]), STORE_OK);
  const std::string intent = vt::JoinPath(folder_, kMoveIntentFileName);
  const struct {
    const char* kind;
    std::string path;
    std::string listed;  // where the rebuild lists it
  } cases[] = {{"trash", copies_[0], copies_[0]},
               {"restore", "TRASH" + copies_[1].substr(5), copies_[1]},
               {"purge", copies_[2], copies_[2]}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::vector<std::string> before = StoredFiles();
    std::vector<std::string> after = before;
    std::replace(after.begin(), after.end(), c.path, c.listed);
    std::sort(after.begin(), after.end());
    {
      vt_test::FaultPlan plan = vt_test::FaultPlan::FromNth(vt::fault_point::kRenameAt2, 1, EINVAL);
      plan.also.push_back(vt_test::FaultPlan::FromNth("posix/io/dir/unlink", 1, EIO));
      vt_test::FaultArm arm(plan);
      EXPECT_NE(RunMove(storage_, c.kind, c.path), STORE_OK);
    }
    const std::string recorded = vt_test::ReadFileBytes(intent);
    ASSERT_GT(recorded.size(), 2u);
    ASSERT_TRUE(vt::WriteFileAtomic(intent, recorded.substr(0, recorded.size() - 2)));
    storage_.Close();
    ASSERT_EQ(storage_.Open(), STORE_OK);
    EXPECT_EQ(storage_.TakeIntentsSetAside().size(), 1u);
    EXPECT_EQ(StoredFiles().size(), before.size() + 1);
    EXPECT_EQ(storage_.CheckStorage(), STORE_CORRUPTED);
    ASSERT_EQ(storage_.RebuildIndex("Main"), STORE_OK);
    ASSERT_EQ(storage_.Open(), STORE_OK);
    EXPECT_EQ(StoredFiles(), after);
    EXPECT_EQ(Query("SELECT (SELECT COUNT(*) FROM file) + (SELECT COUNT(*) FROM trash);"), "3\n");
    EXPECT_EQ(storage_.CheckStorage(), STORE_OK);
  }
}

// Every read of a file that fails while it moves to the deleted data (a failing disk) leaves its
// trash row the identity its index rows held, alone and in a group: a later import of the same
// recording finds it deleted and restores it instead of storing it a second time.
TEST_F(TrashTest, AReadThatFailsDuringAMoveKeepsTheIdentityTheIndexHeld) {
  VT_REQUIRE_FAULTS();
  ImportBatch();
  const auto identityOf = [&](const std::string& copy) {
    return Query(
        "SELECT f.inst_serial_no, c.org_data_guid, f.start_data_no, f.end_data_no, f.mem_start_data_no, "
        "f.trigger_data_no, f.trigger_time FROM file f JOIN continuous_data_info c USING (cont_data_id) "
        "WHERE f.file_path = '" +
        copy + "';");
  };
  for (const bool group : {false, true}) {
    SCOPED_TRACE(group ? "group" : "alone");
    const int k = group ? 1 : 0;
    const std::string held = identityOf(copies_[k]);
    ASSERT_NE(held, "");
    const std::string trashPath = "TRASH" + copies_[k].substr(5);
    {
      vt_test::FaultArm arm(vt_test::FaultPlan::FromNth(vt::fault_point::kRecorderRead, 1, EIO));
      EXPECT_EQ(group ? storage_.MoveFilesToTrash({copies_[k]}, [](const std::string&, int) {})
                      : storage_.MoveFileToTrash(copies_[k]),
                STORE_OK);
    }
    EXPECT_EQ(Query("SELECT inst_serial_no, org_data_guid, start_data_no, end_data_no, mem_start_data_no, "
                    "trigger_data_no, trigger_time FROM trash WHERE file_path = '" +
                    trashPath + "';"),
              held);
    std::string copy;
    ASSERT_EQ(Import(sources_by_k_[k], &copy), STORE_IN_TRASH);
    EXPECT_EQ(copy, trashPath);
    EXPECT_EQ(storage_.RestoreFile(copy, &copy), STORE_OK);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM file; SELECT COUNT(*) FROM trash;"), "3\n0\n");
  }
}

// A stored file whose batch row is gone (the index is damaged) moves to the deleted data with the
// recording's GUID taken from the file, alone and in a group: the source met again is found there,
// and is restored. A file that cannot give it either is not moved, and no trash row is written.
TEST_F(TrashTest, AFileWhoseBatchRowIsGoneKeepsItsRecordingsIdentityOrStays) {
  ImportBatch();
  const std::string guid = Query("SELECT org_data_guid FROM continuous_data_info;");
  ASSERT_NE(guid, "\n");
  Sql("DELETE FROM continuous_data_info;");
  for (const bool group : {false, true}) {
    SCOPED_TRACE(group ? "group" : "alone");
    const int k = group ? 1 : 0;
    EXPECT_EQ(group ? storage_.MoveFilesToTrash({copies_[k]}, [](const std::string&, int) {})
                    : storage_.MoveFileToTrash(copies_[k]),
              STORE_OK);
    const std::string trashPath = "TRASH" + copies_[k].substr(5);
    EXPECT_EQ(Query("SELECT org_data_guid FROM trash WHERE file_path = '" + trashPath + "';"), guid);
    std::string copy;
    ASSERT_EQ(Import(sources_by_k_[k], &copy), STORE_IN_TRASH);
    EXPECT_EQ(copy, trashPath);
  }
  // The last file no longer reads as a recording: it stays, with its rows, and no trash row is made.
  const std::string stored = vt::JoinPath(storage_.GetFolder(), copies_[2]);
  ASSERT_EQ(::chmod(stored.c_str(), 0644), 0);
  ASSERT_TRUE(vt_test::WriteFileBytes(stored, "no recording"));
  for (const bool group : {false, true}) {
    SCOPED_TRACE(group ? "group" : "alone");
    EXPECT_NE(group ? storage_.MoveFilesToTrash({copies_[2]}, [](const std::string&, int) {})
                    : storage_.MoveFileToTrash(copies_[2]),
              STORE_OK);
    EXPECT_TRUE(vt::FileExists(stored));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM file; SELECT COUNT(*) FROM trash WHERE org_data_guid = '';"),
              "1\n0\n");
  }
}

TEST_F(TrashTest, ARestoreMovesTheFileToThePathItsRowRecords) {
  ImportBatch();
  const std::string trashPath = "TRASH" + copies_[0].substr(5);
  ASSERT_EQ(storage_.MoveFileToTrash(copies_[0]), STORE_OK);
  // Meanwhile another file of the same name is stored in that month folder.
  recgen::SizedOptions other;
  other.guid.data1 = 99;
  other.startFactor = other.stopFactor = 1;
  const std::string otherFolder = Path("other");
  vt::CreateFolders(otherFolder);
  const std::string otherSource = vt::JoinPath(otherFolder, "A.DAE");
  std::vector<uint8_t> bytes = recgen::WriteNewerFile(recgen::SizedNewerFile(other)).bytes;
  vt_test::WriteFileBytes(otherSource, std::string(bytes.begin(), bytes.end()));
  std::string otherCopy;
  ASSERT_EQ(Import(otherSource, &otherCopy), STORE_OK);
  ASSERT_EQ(otherCopy, copies_[0]);

  std::string restored;
  ASSERT_EQ(storage_.RestoreFile(trashPath, &restored), STORE_OK);
  EXPECT_EQ(restored, "FILES/S5T812345/2023/11/A-VT-1.DAE");
  EXPECT_EQ(Query("SELECT file_path FROM file WHERE file_path = '" + restored + "';"), restored + "\n");
  EXPECT_TRUE(SameFile(vt::JoinPath(folder_, restored), sources_by_k_[0]));
  EXPECT_TRUE(SameFile(vt::JoinPath(folder_, otherCopy), otherSource));
}

TEST_F(TrashTest, FailuresLeaveIndexAndFilesAsTheyWere) {
  ImportBatch();
  const std::string before = Rows();
  const std::vector<std::string> files = StoredFiles();
  // The deleted copy's folder cannot be made: a file stands in its place.
  const std::string trashPath = "TRASH" + copies_[0].substr(5);
  const std::string trashFolder(vt::ParentPath(vt::JoinPath(folder_, trashPath)));
  ASSERT_TRUE(vt::CreateFolders(std::string(vt::ParentPath(trashFolder))));
  ASSERT_TRUE(vt_test::WriteFileBytes(trashFolder, "in the way"));
  EXPECT_EQ(storage_.MoveFileToTrash(copies_[0]), STORE_FAILED);
  vt::DeleteFile(trashFolder);
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(StoredFiles(), files);
  // Paths outside FILES and TRASH.
  std::string copy = "unchanged";
  EXPECT_EQ(storage_.MoveFileToTrash("TRASH/x"), STORE_FAILED);
  EXPECT_EQ(storage_.MoveFileToTrash("FILESx"), STORE_FAILED);
  EXPECT_EQ(storage_.RestoreFile(copies_[0], &copy), STORE_FAILED);
  EXPECT_EQ(storage_.RestoreFile("TRASH/S/2023/11/NONE.DAE", &copy), STORE_FAILED);
  EXPECT_EQ(copy, "unchanged");
  EXPECT_EQ(storage_.PurgeFile("OTHER/A.DAE"), STORE_PATH_NOT_STORED);
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(StoredFiles(), files);
  CVTDataStorage closed;
  EXPECT_EQ(closed.MoveFileToTrash(copies_[0]), STORE_STORAGE_NOT_OPEN);
  EXPECT_EQ(closed.RestoreFile(trashPath, &copy), STORE_STORAGE_NOT_OPEN);
  EXPECT_EQ(closed.PurgeFile(copies_[0]), STORE_STORAGE_NOT_OPEN);
}

// A move's intent whose status cannot be read (here a loop of links: ELOOP, as EIO on a failing
// disk) may be there: no move, restore or purge runs past it, and it stays for the next time.
TEST_F(TrashTest, AnIntentThatCannotBeLookedAtStopsEveryMove) {
  ImportBatch();
  const std::string before = Rows();
  const std::vector<std::string> files = StoredFiles();
  const std::string intent = vt::JoinPath(folder_, kMoveIntentFileName);
  ASSERT_EQ(::symlink(intent.c_str(), intent.c_str()), 0);
  std::string copy;
  EXPECT_EQ(storage_.MoveFileToTrash(copies_[0]), STORE_FAILED);
  EXPECT_EQ(storage_.PurgeFile(copies_[1]), STORE_FAILED);
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(StoredFiles(), files);
  EXPECT_EQ(vt::NameExistence(intent), vt::Existence::Present);
  ASSERT_TRUE(vt::DeleteFile(intent));
  EXPECT_EQ(storage_.MoveFileToTrash(copies_[0]), STORE_OK);
}

// An intent that is there and cannot be read is kept, and fails every move and the open: taken
// for one whose writing never finished, it was deleted, and a move it recorded was never finished
// or undone. (A folder in its place is an intent that no read can give.)
TEST_F(TrashTest, AnIntentThatCannotBeReadIsKeptAndFailsTheMovesAndTheOpen) {
  ImportBatch();
  const std::string intent = vt::JoinPath(folder_, kMoveIntentFileName);
  ASSERT_TRUE(vt::CreateFolders(intent));
  std::string copy;
  EXPECT_EQ(storage_.MoveFileToTrash(copies_[0]), STORE_FAILED);
  EXPECT_EQ(storage_.RestoreFiles({"TRASH" + copies_[0].substr(5)}, [](const std::string&, int) {}),
            STORE_FAILED);
  storage_.Close();
  EXPECT_EQ(storage_.Open(), STORE_IO_ERROR);
  EXPECT_FALSE(storage_.IsOpen());
  EXPECT_TRUE(vt::FolderExists(intent));
  ASSERT_TRUE(vt::RemoveTree(intent));
  ASSERT_EQ(storage_.Open(), STORE_OK);
  EXPECT_EQ(storage_.MoveFileToTrash(copies_[0]), STORE_OK);
}

// Something other than a regular file at the intent's name (a FIFO, which a blocking open would
// wait on for ever, a link to a device that reads without end, a link to a file elsewhere) is
// never read: the storage does not open and says what stands there in the words of a database
// file in the way, a storage opened before moves nothing, a rebuild does not start, and it stays
// where it is for the user to remove.
TEST_F(TrashTest, SomethingOtherThanARegularFileAtTheIntentKeepsTheStorageClosedAndIsNamed) {
  ImportBatch();
  const std::string before = Rows();
  const std::vector<std::string> files = StoredFiles();
  const std::string intent = vt::JoinPath(folder_, kMoveIntentFileName);
  const std::string elsewhere = sources_ + "/intent";
  ASSERT_TRUE(
      vt::WriteFileAtomic(elsewhere, std::string("purge\0", 6) + copies_[0] + '\0' + copies_[1] + '\0'));
  const struct {
    const char* what;
    std::function<int()> put;
    vt::FileKind kind;
  } cases[] = {
      {"FIFO", [&] { return ::mkfifo(intent.c_str(), 0600); }, vt::FileKind::Fifo},
      {"link to /dev/zero", [&] { return ::symlink("/dev/zero", intent.c_str()); },
       vt::FileKind::SymbolicLink},
      {"link to a file elsewhere", [&] { return ::symlink(elsewhere.c_str(), intent.c_str()); },
       vt::FileKind::SymbolicLink},
  };
  CVTDataStorage opened;
  ASSERT_EQ(opened.OpenAt(folder_), STORE_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.put(), 0);
    EXPECT_EQ(opened.MoveFileToTrash(copies_[0]), STORE_FAILED);
    storage_.Close();
    EXPECT_EQ(storage_.Open(), STORE_IO_ERROR);
    EXPECT_FALSE(storage_.IsOpen());
    EXPECT_EQ(storage_.SystemErrorWords(storage_.LastOpenSystemError()), vt::InTheWayText(intent, c.kind));
    EXPECT_EQ(storage_.RebuildIndex("Main"), STORE_IO_ERROR);
    EXPECT_EQ(vt::FileKindAt(intent), c.kind);
    ASSERT_TRUE(vt::DeleteFile(intent));
    ASSERT_EQ(storage_.Open(), STORE_OK);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(StoredFiles(), files);
  }
}

// An intent this program could not have written is set aside, never obeyed: each hand-made one
// below deleted or moved a file as the paths in it said (a listed recording gone while the index
// still lists it, a file from outside moved into the storage). Cut short, of no kind, too large,
// a purge whose second path is no parting name of its first, one path twice, a move to TRASH
// whose places do not mirror each other, a path through a link out of the storage: each opening
// leaves every file where it was and the intent under a name of its own with its bytes, told to
// whoever opened the storage and by the storage check, which finds the storage sound.
TEST_F(TrashTest, AnIntentOfAMoveTheProgramNeverMakesIsSetAsideAndNotObeyed) {
  ImportBatch();
  ASSERT_EQ(storage_.MoveFileToTrash(copies_[2]), STORE_OK);
  const std::string intent = vt::JoinPath(folder_, kMoveIntentFileName);
  // A folder outside the storage, reached from TRASH by a link, with a file of the user's.
  const std::string outside = sources_ + "/outside";
  ASSERT_TRUE(vt::CreateFolders(outside));
  ASSERT_TRUE(vt::WriteFileAtomic(outside + "/x", "the user's"));
  ASSERT_EQ(::symlink(outside.c_str(), vt::JoinPath(folder_, "TRASH/out").c_str()), 0);
  const std::string before = Rows();
  const std::vector<std::string> files = StoredFiles();
  const auto fields = [](std::initializer_list<std::string> all) {
    std::string text;
    for (const std::string& field : all) text += field + '\0';
    return text;
  };
  const std::string stored = copies_[0];
  const std::string folder = std::string(vt::ParentPath(stored));
  struct Case {
    const char* what;
    std::string text;
    uint64_t size = 0;  // the file made this large (sparse), unread
  };
  const Case cases[] = {
      {"a purge of nothing whose parting name is a stored file", fields({"purge", "FILES/none.DAE", stored})},
      {"a purge of a stored file into itself", fields({"purge", stored, stored})},
      {"a move to TRASH into a linked folder", fields({"trash", "FILES/none.DAE", "TRASH/out/x"})},
      {"a mirrored move to TRASH through a link", fields({"trash", "FILES/out/x", "TRASH/out/x"})},
      {"a restore through a link", fields({"restore", "TRASH/out/x", folder + "/x"})},
      {"a purge's parting name in another folder",
       fields({"purge", "FILES/none.DAE", folder + "/.none.DAE.vtpurge"})},
      {"a kind of no move", fields({"copy", stored, "TRASH" + stored.substr(5)})},
      {"cut after its first path", std::string("trash\0", 6) + stored + '\0'},
      {"without its last end", fields({"purge", "FILES/none.DAE"}) + "FILES/.none.DAE.vtpurge"},
      {"larger than any intent", fields({"purge", "FILES/none.DAE", "FILES/.none.DAE.vtpurge"}), 200u << 20},
  };
  std::vector<std::string> setAside;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(vt::WriteFileAtomic(intent, c.text));
    if (c.size > 0) {
      ASSERT_EQ(::truncate(intent.c_str(), off_t(c.size)), 0);
    }
    storage_.Close();
    ASSERT_EQ(storage_.Open(), STORE_OK);
    EXPECT_FALSE(vt::PathExists(intent));
    const std::vector<std::string> aside = storage_.TakeIntentsSetAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0],
              vt::JoinPath(folder_, kMoveIntentSetAsidePrefix + std::to_string(setAside.size() + 1)));
    if (c.size == 0) {
      EXPECT_EQ(vt_test::ReadFileBytes(aside[0]), c.text);
    }
    setAside.push_back(aside[0]);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(StoredFiles(), files);
    EXPECT_EQ(vt_test::ReadFileBytes(outside + "/x"), "the user's");
  }
  // Told by the check, which finds every file where the index has it.
  std::vector<std::string> told;
  storage_.SetProgress([&](const char* step, const std::string& item) {
    if (std::string(step) == "set aside") told.push_back(item);
  });
  ASSERT_TRUE(vt::DeleteFile(vt::JoinPath(folder_, "TRASH/out")));
  EXPECT_EQ(storage_.CheckStorage(), STORE_OK);
  storage_.SetProgress({});
  std::sort(told.begin(), told.end());
  std::sort(setAside.begin(), setAside.end());
  EXPECT_EQ(told, setAside);
  EXPECT_EQ(storage_.MoveFileToTrash(copies_[0]), STORE_OK);
}

// An intent the program writes whose second name is another file, not a link of the file the rows
// list: both stay, the listed recording above all (a move to TRASH that committed into the name of
// another deleted file, a restore that did not commit out of it, a purge whose parting name holds
// a file of its own). Removed, the stored recording was lost without a word.
TEST_F(TrashTest, AnIntentsSecondNameThatIsAnotherFileStays) {
  ImportBatch();
  ASSERT_EQ(storage_.MoveFileToTrash(copies_[2]), STORE_OK);
  const std::string deleted = "TRASH" + copies_[2].substr(5);
  const std::string stored = copies_[0];
  const std::string parting =
      std::string(vt::ParentPath(stored)) + "/." + std::string(vt::FileNamePart(stored)) + ".vtpurge";
  ASSERT_TRUE(vt::WriteFileAtomic(vt::JoinPath(folder_, parting), "another file"));
  const std::string before = Rows();
  const std::vector<std::string> files = StoredFiles();
  const std::string intent = vt::JoinPath(folder_, kMoveIntentFileName);
  const struct {
    const char* kind;
    std::string from, to;
  } cases[] = {
      {"trash", stored, deleted},
      {"restore", deleted, stored},
      {"purge", stored, parting},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(vt::WriteFileAtomic(intent, std::string(c.kind) + '\0' + c.from + '\0' + c.to + '\0'));
    storage_.Close();
    ASSERT_EQ(storage_.Open(), STORE_OK);
    EXPECT_TRUE(storage_.TakeIntentsSetAside().empty());
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(StoredFiles(), files);
    EXPECT_EQ(vt_test::ReadFileBytes(vt::JoinPath(folder_, parting)), "another file");
  }
}

// The temporary of an intent whose writer was killed before it took its name goes with the next
// open or move, as with the next import.
TEST_F(TrashTest, AnIntentsTemporaryLeftByAKillGoesWithTheNextOpenOrMove) {
  ImportBatch();
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "move");
    const pid_t child = vt_test::SpawnChild("KilledIntentWriter", {folder_});
    ASSERT_GT(child, 0);
    ASSERT_EQ(vt_test::WaitChild(child), -1);
    auto temporaries = [&] {
      std::vector<vt::FolderEntry> entries;
      vt::ListFolder(folder_, entries);
      int n = 0;
      for (const auto& e : entries)
        n += vt::OwnedTemporaryFile::IsTemporaryName(e.name) &&
             e.name.find(kMoveIntentFileName) != std::string::npos;
      return n;
    };
    ASSERT_EQ(temporaries(), 1);
    if (open) {
      storage_.Close();
      ASSERT_EQ(storage_.Open(), STORE_OK);
    } else {
      ASSERT_EQ(storage_.MoveFileToTrash(copies_[1]), STORE_OK);
    }
    EXPECT_EQ(temporaries(), 0);
  }
}

TEST_F(TrashTest, ACommitThatFailsPutsTheFileBackWhereTheIndexSaysItIs) {
  ImportBatch();
  const std::string trashPath = "TRASH" + copies_[2].substr(5);
  ASSERT_EQ(storage_.MoveFileToTrash(copies_[2]), STORE_OK);
  const std::string before = Rows();
  const std::vector<std::string> files = StoredFiles();
  ASSERT_EQ(storage_.GetConnection()->Execute("PRAGMA busy_timeout = 0;"), RDB_OK);
  // A reader on another connection keeps its read transaction open: every commit fails.
  auto other = NewRDBConnection("SQLite");
  ASSERT_EQ(other->Open(storage_.GetIndexPath()), RDB_OK);
  auto reading = other->CreateStatement();
  ASSERT_EQ(reading->Prepare("SELECT * FROM sqlite_master;"), RDB_OK);
  ASSERT_EQ(reading->Execute(), RDB_OK);
  std::string copy = "unchanged";
  EXPECT_EQ(storage_.MoveFileToTrash(copies_[0]), STORE_FAILED);
  EXPECT_EQ(storage_.RestoreFile(trashPath, &copy), STORE_FAILED);
  EXPECT_EQ(copy, "unchanged");
  EXPECT_EQ(storage_.PurgeFile(copies_[1]), STORE_FAILED);
  EXPECT_EQ(storage_.PurgeFile(trashPath), STORE_FAILED);
  reading.reset();
  other.reset();
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(StoredFiles(), files);
  // And all of them work once the reader is gone.
  EXPECT_EQ(storage_.RestoreFile(trashPath, &copy), STORE_OK);
  EXPECT_EQ(storage_.MoveFileToTrash(copies_[0]), STORE_OK);
  EXPECT_EQ(storage_.PurgeFile(copies_[1]), STORE_OK);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file; SELECT COUNT(*) FROM trash;"), "1\n1\n");
}

TEST_F(TrashTest, PurgeDeletesStoredAndDeletedFilesForGood) {
  ImportBatch();
  // A stored file: rows and file go in one step; the batch stays with the others.
  ASSERT_EQ(storage_.PurgeFile(copies_[1]), STORE_OK);
  EXPECT_FALSE(vt::PathExists(vt::JoinPath(folder_, copies_[1])));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file; SELECT COUNT(*) FROM continuous_data_info;"), "2\n1\n");
  // A deleted file whose copy is gone already: the row goes, and that is no failure.
  ASSERT_EQ(storage_.MoveFileToTrash(copies_[0]), STORE_OK);
  const std::string trashPath = "TRASH" + copies_[0].substr(5);
  ASSERT_TRUE(vt::DeleteFile(vt::JoinPath(folder_, trashPath)));
  EXPECT_EQ(storage_.PurgeFile(trashPath), STORE_OK);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM trash;"), "0\n");
  // After a purge the same data imports anew.
  EXPECT_EQ(Import(sources_by_k_[0]), STORE_OK);
  EXPECT_EQ(Import(sources_by_k_[1]), STORE_OK);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM continuous_data_info; SELECT COUNT(*) FROM file;"), "1\n3\n");
  EXPECT_EQ(Query("PRAGMA integrity_check;"), "ok\n");
  for (const std::string& f : StoredFiles()) EXPECT_EQ(f.find("/."), std::string::npos) << f;
}

TEST_F(TrashTest, APathWithAnApostropheIsFoundLikeAnyOther) {
  recgen::SizedOptions o;
  std::string copy;
  ASSERT_EQ(Import(Newer("O'BRIEN.DAE", o), &copy), STORE_OK);
  ASSERT_EQ(storage_.MoveFileToTrash(copy), STORE_OK);
  EXPECT_EQ(Query("SELECT file_name FROM trash;"), "O'BRIEN.DAE\n");
  std::string restored;
  ASSERT_EQ(storage_.RestoreFile("TRASH" + copy.substr(5), &restored), STORE_OK);
  EXPECT_EQ(restored, copy);
  ASSERT_EQ(storage_.PurgeFile(copy), STORE_OK);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "0\n");
  EXPECT_TRUE(StoredFiles().empty());
}

TEST_F(TrashTest, PathsThatNameNoRowOfThisStorageAreRefused) {
  ImportBatch();
  ASSERT_EQ(storage_.MoveFileToTrash(copies_[0]), STORE_OK);
  const std::string folder = copies_[1].substr(6, copies_[1].find_last_of('/') - 6);  // serial/year/month
  // Beside the storage: another storage's deleted file (a recording this one does not have) and
  // a plain file; in the storage: files under FILES and TRASH that no row names.
  recgen::SizedOptions o;
  o.guid.data1 = 77;
  const std::string foreign = Path("OTHER/TRASH/" + folder + "/F.DAE");
  ASSERT_TRUE(vt::CreateFolders(std::string(vt::ParentPath(foreign))));
  ASSERT_TRUE(vt::CopyFile(Newer("F.DAE", o), foreign, true));
  ASSERT_TRUE(vt_test::WriteFileBytes(Path("outside.txt"), "not ours"));
  for (const char* top : {"FILES/", "TRASH/"})
    ASSERT_TRUE(vt::CopyFile(Newer("S.DAE", o), vt::JoinPath(folder_, top + folder + "/S.DAE"), true));
  const std::string before = Rows();
  const std::vector<std::string> files = StoredFiles();

  const std::string away = "../../OTHER/TRASH/" + folder + "/F.DAE";
  struct Case {
    const char* kind;
    std::string path;
    int expected;
  };
  const Case cases[] = {
      {"trash", "FILES/../fileidx.db", STORE_FAILED},
      {"trash", "FILES/../../outside.txt", STORE_FAILED},
      {"trash", Path("outside.txt"), STORE_FAILED},
      {"trash", "FILES/" + folder + "/S.DAE", STORE_FAILED},
      {"trash", "FILES/" + folder + "/./" + copies_[1].substr(copies_[1].find_last_of('/') + 1),
       STORE_FAILED},
      {"restore", "TRASH/" + away, STORE_FAILED},
      {"restore", "TRASH/" + folder + "/S.DAE", STORE_FAILED},
      {"restore", "TRASH//" + copies_[0].substr(6), STORE_FAILED},
      {"purge", "FILES/../fileidx.db", STORE_PATH_NOT_STORED},
      {"purge", "FILES/../..", STORE_PATH_NOT_STORED},
      {"purge", "FILES/../../outside.txt", STORE_PATH_NOT_STORED},
      {"purge", "TRASH/" + away, STORE_PATH_NOT_STORED},
      {"purge", "FILES/" + folder + "/S.DAE", STORE_PATH_NOT_STORED},
      {"purge", "TRASH/" + folder + "/S.DAE", STORE_PATH_NOT_STORED},
      {"purge", "FILES/" + folder + "/../" + copies_[1].substr(6), STORE_PATH_NOT_STORED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.path);
    std::string copy = "unchanged";
    const std::string kind = c.kind;
    const int rc = kind == "trash"     ? storage_.MoveFileToTrash(c.path)
                   : kind == "restore" ? storage_.RestoreFile(c.path, &copy)
                                       : storage_.PurgeFile(c.path);
    EXPECT_EQ(rc, c.expected);
    EXPECT_EQ(copy, "unchanged");
    ASSERT_TRUE(vt::PathExists(storage_.GetIndexPath()));
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(StoredFiles(), files);
    EXPECT_TRUE(vt::PathExists(foreign));
    EXPECT_TRUE(vt::PathExists(Path("outside.txt")));
  }

  // Rows whose paths leave FILES or TRASH ("..", a damaged or planted index) name no file of the
  // storage either: no move, alone or in a group, reaches what they lead to.
  Sql("UPDATE trash SET file_path = 'TRASH/" + away + "';");
  Sql("UPDATE file SET file_path = 'FILES/../../outside.txt' WHERE file_path = '" + copies_[1] + "';");
  const std::string planted = Rows();
  const Case leaving[] = {
      {"trash", "FILES/../../outside.txt", STORE_FAILED},
      {"group", "FILES/../../outside.txt", STORE_FAILED},
      {"purge", "FILES/../../outside.txt", STORE_PATH_NOT_STORED},
      {"purge group", "FILES/../../outside.txt", STORE_FAILED},
      {"restore", "TRASH/" + away, STORE_FAILED},
      {"restore group", "TRASH/" + away, STORE_FAILED},
      {"purge", "TRASH/" + away, STORE_PATH_NOT_STORED},
      {"purge group", "TRASH/" + away, STORE_FAILED},
  };
  for (const Case& c : leaving) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.path);
    EXPECT_EQ(RunMove(storage_, c.kind, c.path), c.expected);
    EXPECT_EQ(Rows(), planted);
    EXPECT_EQ(vt_test::ReadFileBytes(Path("outside.txt")), "not ours");
    EXPECT_TRUE(vt::PathExists(foreign));
  }
}

// The moves judge a path by its parts before any other look at it: a path that leaves FILES through
// "..", names the top folder itself or hides a part as "." or an empty name is no stored file's,
// whatever later check would refuse it too.
TEST(TrashPathTest, OnlyAPathThatStaysBelowFilesNamesAStoredFile) {
  const struct {
    const char* path;
    bool stored;
  } cases[] = {
      {"FILES/S1/2023/11/A.DAE", true},
      {"FILES/A.DAE", true},
      {"FILES/../fileidx.db", false},
      {"FILES/S1/../../outside.txt", false},
      {"FILES/S1/..", false},
      {"FILES/..", false},
      {"FILES/./A.DAE", false},
      {"FILES//A.DAE", false},
      {"FILES/S1/", false},
      {"FILES/", false},
      {"FILES", false},
      {"TRASH/A.DAE", false},
      {"../FILES/A.DAE", false},
      {"FILESX/A.DAE", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CVTDataStorage::IsStoredFilePath(c.path), c.stored);
  }
}

class TrashKillTest : public TrashTest {
 protected:
  struct State {
    std::string rows;
    std::vector<std::string> files;
    friend bool operator==(const State&, const State&) = default;
  };
  State Now() { return {Rows(), StoredFiles()}; }
  int Run(const std::string& kind, const std::string& path) { return RunMove(storage_, kind, path); }
  bool IntentLeft() { return vt::PathExists(vt::JoinPath(folder_, "move.vtintent")); }

  // Runs the move once here to learn its steps and the state it leaves, then once per step in a
  // child killed at that step. After each kill the next move on the storage (every other round
  // on a storage opened anew, whose open does it already) finishes or undoes the killed one; the
  // same move is then refused when the killed one had committed and succeeds otherwise, and
  // either way the storage ends as the move in one piece leaves it. reset brings back the state
  // before the move.
  void WalkKills(const std::string& kind, const std::string& path, const std::function<void()>& reset) {
    const State before = Now();
    std::vector<MoveStep> steps;
    storage_.SetSeams({.onMoveStep = [&](MoveStep s) { steps.push_back(s); }});
    ASSERT_EQ(Run(kind, path), STORE_OK);
    storage_.SetSeams({});
    const State after = Now();
    ASSERT_NE(after, before);
    ASSERT_GE(steps.size(), 5u);
    ASSERT_EQ(steps.back(), MoveStep::Finished);
    reset();
    ASSERT_EQ(Now(), before);

    for (std::size_t k = 1; k <= steps.size(); ++k) {
      SCOPED_TRACE(kind + " killed at step " + std::to_string(k) + " of " + std::to_string(steps.size()));
      pid_t child = vt_test::SpawnChild("KilledMove", {folder_, kind, path, std::to_string(k)});
      ASSERT_GT(child, 0);
      ASSERT_EQ(vt_test::WaitChild(child), -1);  // killed
      const bool committed = steps[k - 1] >= MoveStep::Committed;
      if (k % 2 == 0) {
        storage_.Close();
        ASSERT_EQ(storage_.Open(), STORE_OK);
        EXPECT_FALSE(IntentLeft());
        EXPECT_EQ(Now(), committed ? after : before);
      }
      const int refused = kind == "purge" ? STORE_PATH_NOT_STORED : STORE_FAILED;
      EXPECT_EQ(Run(kind, path), committed ? refused : STORE_OK);
      EXPECT_FALSE(IntentLeft());
      EXPECT_EQ(Now(), after);
      EXPECT_EQ(Query("PRAGMA integrity_check;"), "ok\n");
      reset();
      ASSERT_EQ(Now(), before);
    }
  }
};

TEST_F(TrashKillTest, AKilledMoveToTheDeletedDataIsFinishedOrUndone) {
  ImportBatch();
  WalkKills("trash", copies_[2],
            [&] { ASSERT_EQ(storage_.RestoreFile("TRASH" + copies_[2].substr(5), nullptr), STORE_OK); });
}

TEST_F(TrashKillTest, AKilledGroupMoveIsFinishedOrUndoneForEveryFileOfIt) {
  ImportBatch();
  WalkKills("group", copies_[2] + "|" + copies_[0], [&] {
    for (int k : {2, 0}) ASSERT_EQ(storage_.RestoreFile("TRASH" + copies_[k].substr(5), nullptr), STORE_OK);
  });
}

TEST_F(TrashKillTest, AKilledGroupRestoreOrPurgeIsFinishedOrUndoneForEveryFileOfIt) {
  ImportBatch();
  const std::string trash0 = "TRASH" + copies_[0].substr(5), trash2 = "TRASH" + copies_[2].substr(5);
  for (int k : {2, 0}) ASSERT_EQ(storage_.MoveFileToTrash(copies_[k]), STORE_OK);
  WalkKills("restore group", trash2 + "|" + trash0, [&] {
    for (int k : {2, 0}) ASSERT_EQ(storage_.MoveFileToTrash(copies_[k]), STORE_OK);
  });
  WalkKills("purge group", trash0 + "|" + trash2, [&] {
    for (int k : {0, 2}) ASSERT_EQ(Import(sources_by_k_[k]), STORE_OK);
    for (int k : {2, 0}) ASSERT_EQ(storage_.MoveFileToTrash(copies_[k]), STORE_OK);
  });
}

TEST_F(TrashKillTest, AKilledRestoreIsFinishedOrUndone) {
  ImportBatch();
  ASSERT_EQ(storage_.MoveFileToTrash(copies_[1]), STORE_OK);
  WalkKills("restore", "TRASH" + copies_[1].substr(5),
            [&] { ASSERT_EQ(storage_.MoveFileToTrash(copies_[1]), STORE_OK); });
}

TEST_F(TrashKillTest, AKilledPurgeIsFinishedOrUndone) {
  ImportBatch();
  WalkKills("purge", copies_[1], [&] { ASSERT_EQ(Import(sources_by_k_[1]), STORE_OK); });
  const std::string trashPath = "TRASH" + copies_[0].substr(5);
  ASSERT_EQ(storage_.MoveFileToTrash(copies_[0]), STORE_OK);
  WalkKills("purge", trashPath, [&] {
    ASSERT_EQ(Import(sources_by_k_[0]), STORE_OK);
    ASSERT_EQ(storage_.MoveFileToTrash(copies_[0]), STORE_OK);
  });
}

}  // namespace
