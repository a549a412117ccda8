// The main window's moves of chosen stored files with their bookings: every file that moved is
// booked in the import list and logged, no file that failed is; a stop asked for ends the moves at
// the next group's end, with the files moved so far booked and the rest untouched, and says so in
// the log. Bookings that cannot be made are told, kept and made by the next session, and never make
// a manual import skip a file the storage does not hold; a log line that cannot be written is
// told; a file deleted for good whose file stays on the disk a while is told done, and logged so.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "ImportTestSupport.h"
#include "platform/base/AppendFile.h"
#include "platform/base/DescriptorLock.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/ReadOnlyFile.h"
#include "platform/base/RegularFile.h"
#include "store/COperationLog.h"
#include "store/CRDBSQLiteConnection.h"
#include "store/CVTImportList.h"
#include "store/CVTImportManager.h"
#include "store/StoredFileMoves.h"
#include "testing/FaultPlan.h"
#include "testing/FaultSweep.h"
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
  std::string ListPath() const { return folder_ + "/importlist.db"; }
  // One session of the import worker on the storage's folder, as the next run opens it: a manual
  // import of the sources when asked, else the session alone. Whether its list failed.
  bool NextSession(bool manualImport) {
    CVTDataStorage worker;
    EXPECT_EQ(worker.SetPaths(folder_), STORE_OK);
    CVTImportManager session;
    session.SetStorage(&worker);
    session.SetBasePath(root_);
    if (!manualImport) {
      session.OpenSession();
      const bool failed = session.ListFailed();
      nextProblem_ = session.GetListProblem();
      session.CloseSession();
      nextLog_ = vt_test::ReadFileBytes(session.GetLogPath());
      return failed;
    }
    session.SetMode(IMPORT_MODE_MANUAL);
    session.SetFolder(sources_, false);
    EXPECT_TRUE(session.RunToEnd());
    nextProblem_ = session.GetListProblem();
    nextLog_ = vt_test::ReadFileBytes(session.GetLogPath());
    return session.ListFailed();
  }
  // What the last NextSession told of its list, and its log.
  std::string nextProblem_, nextLog_;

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

// A session that ends before the first group (while it made the owed bookings, say) moves
// nothing, and says so.
TEST_F(StoredFileMovesTest, AStopAskedForBeforeTheFirstGroupMovesNothing) {
  int asked = 0;
  const vt::SStoredFileMovesOutcome outcome = vt::RunStoredFileMoves(
      storage_, &list_, &log_, vt::StoredFileMove::Trash, copies_, {}, [&] { return ++asked > 0; });
  EXPECT_EQ(outcome.moved, 0u);
  EXPECT_EQ(outcome.left, copies_.size());
  for (const std::string& copy : copies_) EXPECT_TRUE(vt::FileExists(folder_ + "/" + copy)) << copy;
  EXPECT_EQ(Statuses(), std::vector<int>(5, IMPORT_STATUS_IMPORTED));
  EXPECT_NE(Log().find("W[10330] : OPERATION STOPPED FILES LEFT=5"), std::string::npos) << Log();
}

// A group's bookings that cannot be made (a list that is not open stands for one whose commit
// fails) are told, counted and a log line a file, and kept: the next session makes them before
// anything else, in the order they were made; a later move's booking joins them while they wait.
TEST_F(StoredFileMovesTest, BookingsThatFailAreToldKeptAndMadeInOrderByTheNextSession) {
  storage_.SetSeams({.moveGroupFiles = 2});
  list_.Close();
  vt::SStoredFileMovesOutcome outcome = vt::RunStoredFileMoves(
      storage_, &list_, &log_, vt::StoredFileMove::Trash, {copies_[0], copies_[1], copies_[2]}, {}, {});
  EXPECT_EQ(outcome.moved, 3u);
  EXPECT_TRUE(outcome.listFailed);
  EXPECT_EQ(outcome.owed, 3u);
  EXPECT_EQ(outcome.unbooked, 0u);
  EXPECT_FALSE(outcome.logFailed);
  for (int k = 0; k < 3; ++k)
    EXPECT_NE(Log().find("W[10331] : IMPORT LIST BOOKING DEFERRED FILE=" + copies_[k]), std::string::npos)
        << Log();
  EXPECT_TRUE(vt::FileExists(CVTImportList::OwedPathOf(ListPath())));

  // The list works again, but owed bookings come first: this one waits with them.
  ASSERT_EQ(list_.Open(ListPath()), 0);
  outcome = vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Restore,
                                   {"TRASH" + copies_[2].substr(5)}, {}, {});
  EXPECT_EQ(outcome.moved, 1u);
  EXPECT_EQ(outcome.owed, 1u);
  EXPECT_EQ(Statuses(), std::vector<int>(5, IMPORT_STATUS_IMPORTED));
  list_.Close();

  EXPECT_FALSE(NextSession(false));
  EXPECT_FALSE(vt::PathExists(CVTImportList::OwedPathOf(ListPath())));
  ASSERT_EQ(list_.Open(ListPath()), 0);
  EXPECT_EQ(Statuses(),
            (std::vector<int>{IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IMPORTED,
                              IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}));
}

// A cut while bookings were appended leaves a line without its end; the bookings owed after it
// stay whole and are made.
TEST_F(StoredFileMovesTest, BookingsOwedAfterALineCutShortAreMade) {
  list_.Close();
  vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Trash, {copies_[0]}, {}, {});
  vt::AppendFile owed;
  ASSERT_TRUE(owed.Open(CVTImportList::OwedPathOf(ListPath())));
  ASSERT_TRUE(owed.Write(std::to_string(IMPORT_STATUS_IN_TRASH) + "\t" + copies_[1].substr(0, 8)));
  owed.Close();
  const vt::SStoredFileMovesOutcome outcome =
      vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Trash, {copies_[2]}, {}, {});
  EXPECT_EQ(outcome.owed, 1u);

  EXPECT_FALSE(NextSession(false));
  ASSERT_EQ(list_.Open(ListPath()), 0);
  EXPECT_EQ(Statuses(),
            (std::vector<int>{IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IN_TRASH,
                              IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}));
}

// A FIFO where the bookings are owed never holds a move: the bookings are not kept there, and are
// told lost rather than kept. A move that waited in the FIFO's open is released after a generous
// limit (a reader opens it) and fails the test.
TEST_F(StoredFileMovesTest, AFifoWhereTheBookingsAreOwedHoldsNoMove) {
  const std::string owed = CVTImportList::OwedPathOf(ListPath());
  ASSERT_EQ(::mkfifo(owed.c_str(), 0600), 0);
  list_.Close();
  auto moving = std::async(std::launch::async, [&] {
    return vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Trash, {copies_[0]}, {}, {});
  });
  const bool ended = moving.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  if (!ended) {
    const int release = ::open(owed.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    moving.wait();
    ::close(release);
  }
  ASSERT_TRUE(ended) << "the move waited in the open of the FIFO";
  const vt::SStoredFileMovesOutcome outcome = moving.get();
  EXPECT_EQ(outcome.moved, 1u);
  EXPECT_TRUE(outcome.listFailed);
  EXPECT_EQ(outcome.owed, 0u);
  EXPECT_EQ(outcome.unbooked, 1u);
  // Nor does the next session wait for it, or take it for bookings.
  EXPECT_TRUE(NextSession(false));
}

// Whatever stands at the name that keeps owed bookings in place of a regular file is named, with
// what it is, wherever the bookings are told lost and wherever the next session tells that it
// could not make the owed ones: on the error output and in the log.
TEST_F(StoredFileMovesTest, WhatStandsWhereTheBookingsAreOwedIsNamedWhereverTheyFail) {
  const std::string owed = CVTImportList::OwedPathOf(ListPath());
  struct Case {
    const char* what;
    vt::FileKind kind;
  };
  const Case cases[] = {{"a FIFO", vt::FileKind::Fifo}, {"a folder", vt::FileKind::Folder}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.kind == vt::FileKind::Fifo) {
      ASSERT_EQ(::mkfifo(owed.c_str(), 0600), 0);
    } else {
      ASSERT_TRUE(vt::CreateFolder(owed));
    }
    const std::string reason = owed + " is " + c.what + ", not a regular file: remove it";
    list_.Close();
    const vt::SStoredFileMovesOutcome outcome =
        vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Trash, {copies_[0]}, {}, {});
    EXPECT_EQ(outcome.unbooked, 1u);
    EXPECT_EQ(outcome.unbookedReason, reason);
    EXPECT_NE(Log().find("E[10336] : IMPORT LIST REASON=" + reason), std::string::npos) << Log();

    EXPECT_TRUE(NextSession(false));
    EXPECT_EQ(nextProblem_, "the bookings owed in " + owed + " were not made: " + reason);
    EXPECT_NE(nextLog_.find("E[10335] : IMPORT LIST OWED BOOKINGS NOT MADE FILE=" + owed + "\r\n"),
              std::string::npos)
        << nextLog_;
    EXPECT_NE(nextLog_.find("E[10336] : IMPORT LIST REASON=" + reason), std::string::npos) << nextLog_;
    ASSERT_TRUE(vt::RemoveTree(owed) || vt::DeleteFile(owed));
    // Once it is gone, the moves are booked again.
    ASSERT_EQ(list_.Open(ListPath()), 0);
    const vt::SStoredFileMovesOutcome back = vt::RunStoredFileMoves(
        storage_, &list_, &log_, vt::StoredFileMove::Restore, {"TRASH" + copies_[0].substr(5)}, {}, {});
    EXPECT_FALSE(back.listFailed);
  }
}

// Where another process holds the owed bookings' file locked for good, or holds the list itself
// busy, the bookings wait as long as the list's busy time-out lets a booking wait, and the words
// that tell of it say so: a move's bookings that could not be kept name the process's lock, and
// the next session says which holds the owed ones back. Once it lets go, the next session makes
// them.
TEST_F(StoredFileMovesTest, BookingsHeldBackByAnotherProcessSayByWhat) {
  const std::string owed = CVTImportList::OwedPathOf(ListPath());
  list_.Close();
  vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Trash, {copies_[0]}, {}, {});
  ASSERT_TRUE(vt::FileExists(owed));
  ASSERT_EQ(list_.Open(ListPath()), 0);
  {
    // A descriptor of its own holds the file's lock as another process's would.
    vt::ReadOnlyFile holder;
    ASSERT_TRUE(holder.Open(owed));
    ASSERT_TRUE(vt::LockDescriptor(holder.Descriptor(), false));
    const std::string held = "another process holds " + owed + " locked";
    const vt::SStoredFileMovesOutcome outcome =
        vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Trash, {copies_[1]}, {}, {});
    EXPECT_EQ(outcome.moved, 1u);
    EXPECT_EQ(outcome.unbooked, 1u);
    EXPECT_EQ(outcome.unbookedReason, held);
    EXPECT_NE(Log().find("E[10336] : IMPORT LIST REASON=" + held), std::string::npos) << Log();
    EXPECT_TRUE(NextSession(false));
    EXPECT_EQ(nextProblem_, "the bookings owed in " + owed + " were not made: " + held + "; they stay owed");
  }
  {
    // Another process writes the list for longer than the busy time-out.
    CRDBSQLiteConnection writer;
    ASSERT_EQ(writer.Open(ListPath()), RDB_OK);
    ASSERT_EQ(writer.Execute("BEGIN IMMEDIATE;"), RDB_OK);
    EXPECT_TRUE(NextSession(false));
    EXPECT_EQ(nextProblem_,
              "the bookings owed in " + owed +
                  " were not made: the import list did not take them: another process holds it busy");
    ASSERT_EQ(writer.Execute("COMMIT;"), RDB_OK);
  }
  EXPECT_FALSE(NextSession(false));
  EXPECT_FALSE(vt::PathExists(owed));
  EXPECT_EQ(Statuses(),
            (std::vector<int>{IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED,
                              IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}));
}

// A group's bookings that cannot be made are logged by what became of them: kept for the next
// session (W 10331, deferred), or lost because they could not even be kept (E 10336 naming each
// file), never both and never deferred when lost.
TEST_F(StoredFileMovesTest, TheLogTellsABookingDeferredOnlyWhenItIsKept) {
  const std::string owed = CVTImportList::OwedPathOf(ListPath());
  struct Case {
    const char* what;
    bool kept;
  };
  const Case cases[] = {{"kept for the next session", true}, {"a FIFO where they are kept", false}};
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    if (!c.kept) {
      ASSERT_EQ(::mkfifo(owed.c_str(), 0600), 0);
    }
    list_.Close();
    const std::string& moved = copies_[k];
    const vt::SStoredFileMovesOutcome outcome =
        vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Trash, {moved}, {}, {});
    EXPECT_EQ(outcome.owed, c.kept ? 1u : 0u);
    EXPECT_EQ(outcome.unbooked, c.kept ? 0u : 1u);
    const std::string deferred = "W[10331] : IMPORT LIST BOOKING DEFERRED FILE=" + moved + "\r\n";
    const std::string lost = "E[10336] : IMPORT LIST REASON=the booking of " + moved +
                             " is lost: it cannot be kept for the next session\r\n";
    EXPECT_EQ(Log().find(deferred) != std::string::npos, c.kept) << Log();
    EXPECT_EQ(Log().find(lost) != std::string::npos, !c.kept) << Log();
    ASSERT_TRUE(vt::DeleteFile(owed));
    ASSERT_EQ(list_.Open(ListPath()), 0);
  }
}

// A session whose storage did not open (here one failed read of its index as it opened) cannot ask
// it whether the recordings its owed bookings name are stored: it makes none of them (a booking of
// a recording deleted that is listed and stored again would be wrong), says so, and keeps them for
// a session that can ask, which then leaves the contradicted one unmade.
TEST_F(StoredFileMovesTest, ASessionWhoseStorageDidNotOpenMakesNoOwedBookingAndSaysSo) {
  VT_REQUIRE_FAULTS();
  const std::string owed = CVTImportList::OwedPathOf(ListPath());
  const std::string text = std::to_string(IMPORT_STATUS_DELETED) + "\t" + copies_[0] + "\n";
  ASSERT_TRUE(vt_test::WriteFileBytes(owed, text));
  list_.Close();
  {
    // The second step of the index's statements as the storage opens (the first sets how it commits).
    vt_test::FaultArm failedRead(vt_test::FaultPlan::Nth(vt::fault_point::kStatementStep, 2, EIO));
    EXPECT_TRUE(NextSession(false));
    ASSERT_GE(failedRead.Fired(), 1);
  }
  EXPECT_EQ(nextProblem_, "the bookings owed in " + owed +
                              " were not made: the storage did not open, and only it can tell whether it "
                              "holds the recordings they book; they stay owed");
  EXPECT_NE(nextLog_.find("E[10335] : IMPORT LIST OWED BOOKINGS NOT MADE FILE=" + owed), std::string::npos)
      << nextLog_;
  EXPECT_EQ(vt_test::ReadFileBytes(owed), text);
  ASSERT_EQ(list_.Open(ListPath()), 0);
  EXPECT_EQ(Statuses(), std::vector<int>(5, IMPORT_STATUS_IMPORTED));
  list_.Close();

  EXPECT_FALSE(NextSession(false));
  EXPECT_FALSE(vt::PathExists(owed));
  ASSERT_EQ(list_.Open(ListPath()), 0);
  EXPECT_EQ(Statuses(), std::vector<int>(5, IMPORT_STATUS_IMPORTED));
}

// The owed bookings are made in order, many to a commit. A stop asked for between two commits
// leaves exactly the bookings not yet made owed, alone in the file and in order, and the next
// settle makes them.
TEST_F(StoredFileMovesTest, AStopBetweenCommitsKeepsTheRestOwedAndTheNextSettleMakesIt) {
  const std::string owed = CVTImportList::OwedPathOf(ListPath());
  // A booking, more lines than one commit holds (lines that book nothing), then two bookings.
  std::string text = std::to_string(IMPORT_STATUS_IN_TRASH) + "\t" + copies_[0] + "\n";
  for (int k = 0; k < 100000; ++k) text += "0\tnone\n";
  const std::string last = std::to_string(IMPORT_STATUS_IN_TRASH) + "\t" + copies_[1] + "\n" +
                           std::to_string(IMPORT_STATUS_IMPORTED) + "\t" + copies_[0] + "\n";
  text += last;
  ASSERT_TRUE(vt_test::WriteFileBytes(owed, text));
  int asked = 0;
  EXPECT_EQ(list_.SettleOwedBookings({},
                                     [&] {
                                       ++asked;
                                       return true;
                                     }),
            CVTImportList::OwedSettle::Stopped);
  EXPECT_EQ(asked, 1);
  const std::string rest = vt_test::ReadFileBytes(owed);
  ASSERT_LT(rest.size(), text.size());
  EXPECT_EQ(text.substr(text.size() - rest.size()), rest);
  EXPECT_EQ(text[text.size() - rest.size() - 1], '\n');  // whole lines only
  EXPECT_GE(rest.size(), last.size());
  EXPECT_EQ(Statuses(),
            (std::vector<int>{IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED,
                              IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}));

  EXPECT_EQ(list_.SettleOwedBookings({}, [&] { return ++asked < 0; }), CVTImportList::OwedSettle::Settled);
  EXPECT_FALSE(vt::PathExists(owed));
  EXPECT_EQ(Statuses(),
            (std::vector<int>{IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IMPORTED,
                              IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}));
}

// Owed bookings beyond any size a single read would take are all made by the next session, the
// last one too.
TEST_F(StoredFileMovesTest, OwedBookingsOfAnySizeAreMade) {
  list_.Close();
  vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Trash, {copies_[0]}, {}, {});
  {
    // 80 MB of lines that book nothing, then a booking.
    vt::AppendFile file;
    ASSERT_TRUE(file.Open(CVTImportList::OwedPathOf(ListPath())));
    const std::string idle = "\n0\t" + std::string(1 << 20, 'x');
    for (int k = 0; k < 80; ++k) ASSERT_TRUE(file.Write(idle));
  }
  vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Trash, {copies_[1]}, {}, {});
  ASSERT_GT(vt_test::ReadFileBytes(CVTImportList::OwedPathOf(ListPath())).size(), 64u << 20);
  EXPECT_FALSE(NextSession(false));
  EXPECT_FALSE(vt::PathExists(CVTImportList::OwedPathOf(ListPath())));
  ASSERT_EQ(list_.Open(ListPath()), 0);
  EXPECT_EQ(Statuses(),
            (std::vector<int>{IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IN_TRASH, IMPORT_STATUS_IMPORTED,
                              IMPORT_STATUS_IMPORTED, IMPORT_STATUS_IMPORTED}));
}

// Bookings lost for good (they could not even be kept) leave files booked imported that the
// storage does not hold, in the deleted data or deleted for good: a manual import of their
// sources does not skip them but restores or stores them again, and books them so.
TEST_F(StoredFileMovesTest, AManualImportTakesAFileBookedImportedThatTheStorageDoesNotHold) {
  list_.Close();
  vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Trash, {copies_[0], copies_[1]}, {},
                         {});
  vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Purge, {"TRASH" + copies_[1].substr(5)},
                         {}, {});
  ASSERT_TRUE(vt::DeleteFile(CVTImportList::OwedPathOf(ListPath())));
  ASSERT_EQ(list_.Open(ListPath()), 0);
  ASSERT_EQ(Statuses(), std::vector<int>(5, IMPORT_STATUS_IMPORTED));
  list_.Close();

  EXPECT_FALSE(NextSession(true));
  for (const std::string& copy : copies_) EXPECT_TRUE(vt::FileExists(folder_ + "/" + copy)) << copy;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file; SELECT COUNT(*) FROM trash;"), "5\n0\n");
  ASSERT_EQ(list_.Open(ListPath()), 0);
  EXPECT_EQ(Statuses(), std::vector<int>(5, IMPORT_STATUS_IMPORTED));
}

// A log line that cannot be written (here the log closes after the first file) is told, as the
// import tells its own.
TEST_F(StoredFileMovesTest, ALogLineThatCannotBeWrittenIsTold) {
  int told = 0;
  vt::SStoredFileMovesOutcome outcome =
      vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Trash, {copies_[0], copies_[1]},
                             [&](const std::string&, bool) {
                               if (++told == 1) log_.Close();
                             },
                             {});
  EXPECT_EQ(outcome.moved, 2u);
  EXPECT_TRUE(outcome.logFailed);
  EXPECT_FALSE(outcome.listFailed);
  ASSERT_TRUE(log_.Open());
  outcome = vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Restore,
                                   {"TRASH" + copies_[0].substr(5)}, {}, {});
  EXPECT_FALSE(outcome.logFailed);
}

// A file deleted for good whose file cannot be deleted once the purge committed (its rows are
// gone, its name too) is told done and booked so, and logged as left on the disk; the storage's
// next opening deletes it. (A folder put in the place of its parting file stands for a failing
// deletion.) A purge of one file says the same.
TEST_F(StoredFileMovesTest, AFileDeletedForGoodThatStaysOnTheDiskIsToldDoneAndLogged) {
  std::string parting, aside;
  storage_.SetSeams({.onMoveStep = [&](MoveStep step) {
    if (step != MoveStep::Committed) return;
    ASSERT_EQ(::rename(parting.c_str(), aside.c_str()), 0);
    ASSERT_TRUE(vt::CreateFolders(parting + "/in the way"));
  }});
  const auto partingOf = [&](const std::string& copy) {
    const std::size_t slash = copy.find_last_of('/');
    return folder_ + "/" + copy.substr(0, slash + 1) + "." + copy.substr(slash + 1) + ".vtpurge";
  };
  const auto putBack = [&] {
    ASSERT_TRUE(vt::RemoveTree(parting));
    ASSERT_EQ(::rename(aside.c_str(), parting.c_str()), 0);
  };
  parting = partingOf(copies_[0]);
  aside = Path("aside-0");
  std::vector<std::pair<std::string, bool>> told;
  vt::SStoredFileMovesOutcome outcome =
      vt::RunStoredFileMoves(storage_, &list_, &log_, vt::StoredFileMove::Purge, {copies_[0]},
                             [&](const std::string& path, bool done) { told.emplace_back(path, done); }, {});
  EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{copies_[0], true}}));
  EXPECT_EQ(outcome.moved, 1u);
  EXPECT_EQ(outcome.failed, 0u);
  EXPECT_EQ(outcome.leftOnDisk, 1u);
  EXPECT_EQ(Statuses()[0], IMPORT_STATUS_DELETED);
  const std::string log = Log();
  const std::size_t deleted = log.find("DELETE FILE=" + copies_[0]);
  ASSERT_NE(deleted, std::string::npos) << log;
  EXPECT_NE(log.find("W[10332] : DELETE FILE LEFT ON DISK FILE=" + copies_[0], deleted), std::string::npos)
      << log;
  putBack();

  parting = partingOf(copies_[1]);
  aside = Path("aside-1");
  EXPECT_EQ(storage_.PurgeFile(copies_[1]), STORE_OK);
  EXPECT_EQ(storage_.TakePurgesLeftOnDisk(), std::vector<std::string>{copies_[1]});
  EXPECT_TRUE(storage_.TakePurgesLeftOnDisk().empty());
  putBack();

  storage_.SetSeams({});
  storage_.Close();
  ASSERT_EQ(storage_.Open(), STORE_OK);
  EXPECT_FALSE(vt::PathExists(partingOf(copies_[0])));
  EXPECT_FALSE(vt::PathExists(partingOf(copies_[1])));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file;"), "3\n");
}

}  // namespace
