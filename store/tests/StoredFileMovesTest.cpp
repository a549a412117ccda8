// The main window's moves of chosen stored files with their bookings: every file that moved is
// booked in the import list and logged, no file that failed is; a stop asked for ends the moves at
// the next group's end, with the files moved so far booked and the rest untouched, and says so in
// the log.
#include <gtest/gtest.h>

#include "ImportTestSupport.h"
#include "platform/base/FileSystem.h"
#include "store/COperationLog.h"
#include "store/CVTImportList.h"
#include "store/StoredFileMoves.h"
#include "testing/TempFolder.h"

namespace {

class StoredFileMovesTest : public store_test::ImportFixture {
 protected:
  void SetUp() override {
    ImportFixture::SetUp();
    const std::string listPath = folder_ + "/importlist.db";
    ASSERT_EQ(list_.Create(listPath), 0);
    ASSERT_EQ(list_.Open(listPath), 0);
    for (int k = 0; k < 5; ++k) {
      recgen::SizedOptions o;
      o.records = 10;
      o.guid.data1 = uint32_t(k + 1);
      const std::string source = Newer("F" + std::to_string(k) + ".DAE", o);
      std::string copy;
      ASSERT_EQ(Import(source, &copy), STORE_OK);
      ASSERT_TRUE(list_.InsertFile(source, copy, IMPORT_STATUS_IMPORTED));
      sources_of_.push_back(source);
      copies_.push_back(copy);
    }
    log_.SetPrefix(folder_ + "/log/import");
    ASSERT_TRUE(vt::CreateFolders(folder_ + "/log"));
    ASSERT_TRUE(log_.Open());
  }
  std::vector<int> Statuses() {
    std::vector<int> statuses;
    for (const std::string& s : sources_of_) statuses.push_back(list_.GetStatus(s));
    return statuses;
  }
  std::string Log() { return vt_test::ReadFileBytes(log_.GetPath()); }

  CVTImportList list_;
  COperationLog log_;
  std::vector<std::string> sources_of_, copies_;
};

TEST_F(StoredFileMovesTest, EveryFileMovedIsBookedAndLoggedAndNoFailedOne) {
  storage_.SetSeams({.moveGroupFiles = 2});
  std::vector<std::pair<std::string, bool>> told;
  auto tell = [&](const std::string& path, bool done) { told.emplace_back(path, done); };
  const std::vector<std::string> chosen = {copies_[0], "FILES/NONE/2023/11/X.DAE", copies_[1], copies_[2]};
  vt::SStoredFileMovesOutcome outcome =
      vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Trash, chosen, tell, {});
  EXPECT_EQ(outcome.moved, 3u);
  EXPECT_EQ(outcome.failed, 1u);
  EXPECT_EQ(outcome.left, 0u);
  EXPECT_FALSE(outcome.listFailed);
  EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{
                      {chosen[0], true}, {chosen[1], false}, {chosen[2], true}, {chosen[3], true}}));
  EXPECT_EQ(Statuses(),
            (std::vector<int>{IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IN_TRASH,
                              IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}));

  const std::vector<std::string> back = {"TRASH" + copies_[0].substr(5), "TRASH" + copies_[1].substr(5)};
  outcome = vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Restore, back, tell, {});
  EXPECT_EQ(outcome.moved, 2u);
  outcome = vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Purge,
                                   {copies_[1], "TRASH" + copies_[2].substr(5)}, tell, {});
  EXPECT_EQ(outcome.moved, 2u);
  EXPECT_EQ(Statuses(),
            (std::vector<int>{IMPORT_STATUS_IMPORTED, IMPORT_STATUS_DELETED, IMPORT_STATUS_DELETED,
                              IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}));
  const std::string log = Log();
  std::size_t at = 0;
  for (const std::string& line :
       {"TRASH: FILE=" + copies_[0], "TRASH: FILE=" + copies_[1], "TRASH: FILE=" + copies_[2],
        "REVERSE: FILE=" + copies_[0], "REVERSE: FILE=" + copies_[1], "DELETE FILE=" + copies_[1],
        "DELETE FILE=" + copies_[2]}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << log;
  }
  EXPECT_EQ(log.find("X.DAE"), std::string::npos) << log;
}

// A stop asked for while a group runs ends the moves at that group's end, for each kind.
TEST_F(StoredFileMovesTest, AStopEndsTheMovesAtTheGroupsEndAndTellsWhatWasLeft) {
  storage_.SetSeams({.moveGroupFiles = 2});
  int told = 0;
  bool stop = false;
  auto tell = [&](const std::string&, bool) {
    if (++told == 1) stop = true;
  };
  auto stopWanted = [&] { return stop; };
  vt::SStoredFileMovesOutcome outcome =
      vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Trash, copies_, tell, stopWanted);
  EXPECT_EQ(told, 2);
  EXPECT_EQ(outcome.moved, 2u);
  EXPECT_EQ(outcome.left, 3u);
  EXPECT_EQ(Statuses(),
            (std::vector<int>{IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IMPORTED,
                              IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}));
  for (int k = 2; k < 5; ++k) EXPECT_TRUE(vt::FileExists(folder_ + "/" + copies_[k])) << k;
  EXPECT_NE(Log().find("W[10330] : OPERATION STOPPED FILES LEFT=3"), std::string::npos) << Log();

  for (vt::StoredFileMove kind : {vt::StoredFileMove::Restore, vt::StoredFileMove::Purge}) {
    told = 0;
    stop = false;
    const bool restore = kind == vt::StoredFileMove::Restore;
    const std::vector<std::string> paths = {restore ? "TRASH" + copies_[0].substr(5) : copies_[0],
                                            restore ? "TRASH" + copies_[1].substr(5) : copies_[1],
                                            copies_[3]};
    outcome = vt::RunStoredFileMoves(storage_, &list_, &log_, kind, paths, tell, stopWanted);
    EXPECT_EQ(outcome.moved, 2u);
    EXPECT_EQ(outcome.left, 1u);
  }
  EXPECT_EQ(Statuses(),
            (std::vector<int>{IMPORT_STATUS_DELETED, IMPORT_STATUS_DELETED, IMPORT_STATUS_IMPORTED,
                              IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}));
  EXPECT_TRUE(vt::FileExists(folder_ + "/" + copies_[3]));
}

}  // namespace
