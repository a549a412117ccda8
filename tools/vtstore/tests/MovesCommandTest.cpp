// vtstore's moves of stored files, run as a separate process as a sweep would run them: many
// files in groups, each printed once its group has ended, booked in the import list and logged;
// SIGTERM taken at the end of the group it came in, with what moved booked and logged, the rest
// left as it was and the run failed; and the files moved back by the next command.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "store/CRDBConnection.h"
#include "store/CVTDataStorage.h"
#include "store/CVTDataStorageManager.h"
#include "store/CVTImportList.h"
#include "store/CVTImportManager.h"
#include "testing/TempFolder.h"
#include "tools/recgen/SizedFiles.h"

namespace {

constexpr int kFiles = 24;

// A running vtstore whose standard output is read line by line.
class Command {
 public:
  // errors: where its error output goes (a file made anew), when given; the command is then also
  // ended by an alarm should it wait on anything for a minute.
  explicit Command(std::vector<std::string> args, const std::string& errors = {}) : args_(std::move(args)) {
    // Made before the fork: the child only calls what is safe there until it runs the program.
    std::string program = VTSTORE_PATH;
    args_.insert(args_.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args_) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      if (!errors.empty()) {
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(126);
        ::alarm(60);  // kept across the exec
      }
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    out_ = ::fdopen(out[0], "r");
  }
  ~Command() {
    if (out_) std::fclose(out_);
    if (pid_ > 0) Wait();
  }
  pid_t Pid() const { return pid_; }
  // The next line without its end; false at the end of the output.
  bool Line(std::string& line) {
    line.clear();
    for (int c = std::fgetc(out_); c != EOF; c = std::fgetc(out_)) {
      if (c == '\n') return true;
      line += char(c);
    }
    return !line.empty();
  }
  // The exit code, or -1 when it did not exit.
  int Wait() {
    int status = 0;
    const pid_t waited = ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::vector<std::string> args_;
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

class MovesCommandTest : public vt_test::TempRootTest {
 protected:
  void SetUp() override {
    TempRootTest::SetUp();
    CVTDataStorageManager manager;
    ASSERT_EQ(manager.Open(vt::JoinPath(root_, "Morvane/Vantrel/DATA")), STORE_OK);
    ASSERT_EQ(manager.CreateStorage("Plant"), STORE_OK);
    ASSERT_EQ(manager.GetStorageFolder("Plant", folder_), STORE_OK);
    sources_ = Path("src");
    ASSERT_TRUE(vt::CreateFolders(sources_));
    for (int k = 0; k < kFiles; ++k) {
      recgen::SizedOptions o;
      o.records = 5;
      o.guid.data1 = uint32_t(k + 1);
      const std::vector<uint8_t> bytes = recgen::WriteNewerFile(recgen::SizedNewerFile(o)).bytes;
      char name[16];
      std::snprintf(name, sizeof name, "R%02d.DAE", k);
      ASSERT_TRUE(vt_test::WriteFileBytes(sources_ + "/" + name, std::string(bytes.begin(), bytes.end())));
    }
    // Imported as the program imports a folder, so that the list books every file.
    const ManualRun folder = ImportManually([&](CVTImportManager& w) { w.SetFolder(sources_, false); });
    ASSERT_TRUE(folder.ran);
    ASSERT_EQ(folder.added, kFiles);
    CVTImportList list;
    ASSERT_EQ(list.Open(vt::JoinPath(folder_, kImportListFileName)), 0);
    for (int k = 0; k < kFiles; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "R%02d.DAE", k);
      std::string copy;
      ASSERT_TRUE(list.GetCopyPath(sources_ + "/" + name, copy));
      copies_.push_back(copy);
    }
  }
  // A manual import of the storage, as the program runs one; what to import is set by choose.
  struct ManualRun {
    bool ran = false;
    int added = 0;
    std::string copyPath;
  };
  ManualRun ImportManually(const std::function<void(CVTImportManager&)>& choose) {
    CVTDataStorage storage;
    EXPECT_EQ(storage.SetPaths(folder_), STORE_OK);
    CVTImportManager worker;
    worker.SetStorage(&storage);
    worker.SetBasePath(root_);
    worker.SetMode(IMPORT_MODE_MANUAL);
    choose(worker);
    ManualRun run;
    run.ran = worker.RunToEnd();
    run.added = worker.GetAddedCount();
    run.copyPath = worker.GetCopyPath();
    return run;
  }
  int Status(const std::string& copy) {
    CVTImportList list;
    EXPECT_EQ(list.Open(vt::JoinPath(folder_, kImportListFileName)), 0);
    for (int k = 0; k < kFiles; ++k)
      if (copies_[std::size_t(k)] == copy) {
        char name[16];
        std::snprintf(name, sizeof name, "R%02d.DAE", k);
        return list.GetStatus(sources_ + "/" + name);
      }
    return -1;
  }
  std::string Log() {
    std::vector<vt::FolderEntry> entries;
    vt::ListFolder(Path("Morvane/Vantrel/LOG/Plant"), entries);
    std::string text;
    for (const vt::FolderEntry& e : entries)
      if (!e.isFolder) text += vt_test::ReadFileBytes(Path("Morvane/Vantrel/LOG/Plant/" + e.name));
    return text;
  }

  std::string folder_, sources_;
  std::vector<std::string> copies_;
};

TEST_F(MovesCommandTest, ASigtermEndsTheMovesAtAGroupsEndAndTheNextCommandMovesThemBack) {
  std::vector<std::string> args = {"trash", "Plant", "--group", "1"};
  args.insert(args.end(), copies_.begin(), copies_.end());
  Command trash(args);
  ASSERT_GT(trash.Pid(), 0);
  std::string line;
  ASSERT_TRUE(trash.Line(line));
  // Held still while the signal comes, so that it falls in a group and not after the last.
  ASSERT_EQ(::kill(trash.Pid(), SIGSTOP), 0);
  ASSERT_EQ(::kill(trash.Pid(), SIGTERM), 0);
  ASSERT_EQ(::kill(trash.Pid(), SIGCONT), 0);
  std::vector<std::string> moved;
  do {
    ASSERT_EQ(line.substr(0, 2), "0\t") << line;
    moved.push_back(line.substr(2));
  } while (trash.Line(line));
  EXPECT_EQ(trash.Wait(), 1);
  ASSERT_LT(moved.size(), copies_.size());
  const std::size_t left = copies_.size() - moved.size();
  EXPECT_NE(Log().find("OPERATION STOPPED FILES LEFT=" + std::to_string(left)), std::string::npos) << Log();
  for (std::size_t k = 0; k < copies_.size(); ++k) {
    const bool wasMoved = k < moved.size();
    SCOPED_TRACE(copies_[k]);
    if (wasMoved) {
      EXPECT_EQ(moved[k], copies_[k]);
    }
    EXPECT_EQ(vt::FileExists(vt::JoinPath(folder_, copies_[k])), !wasMoved);
    EXPECT_EQ(vt::FileExists(vt::JoinPath(folder_, "TRASH" + copies_[k].substr(5))), wasMoved);
    EXPECT_EQ(Status(copies_[k]), wasMoved ? IMPORT_STATUS_IN_TRASH : IMPORT_STATUS_IMPORTED);
    EXPECT_EQ(Log().find("TRASH: FILE=" + copies_[k]) != std::string::npos, wasMoved);
  }

  std::vector<std::string> back = {"restore", "Plant"};
  for (const std::string& copy : moved) back.push_back("TRASH" + copy.substr(5));
  Command restore(back);
  std::size_t printed = 0;
  while (restore.Line(line)) {
    EXPECT_EQ(line, "0\t" + back[2 + printed]);
    ++printed;
  }
  EXPECT_EQ(restore.Wait(), 0);
  EXPECT_EQ(printed, moved.size());
  for (const std::string& copy : copies_) {
    EXPECT_TRUE(vt::FileExists(vt::JoinPath(folder_, copy))) << copy;
    EXPECT_EQ(Status(copy), IMPORT_STATUS_IMPORTED) << copy;
  }

  // A path that names no stored file fails alone; the run says so.
  Command purge({"purge", "Plant", "OTHER/x", copies_[0]});
  std::vector<std::string> lines;
  while (purge.Line(line)) lines.push_back(line);
  EXPECT_EQ(purge.Wait(), 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"1\tOTHER/x", "0\t" + copies_[0]}));
  EXPECT_EQ(Status(copies_[0]), IMPORT_STATUS_DELETED);
  EXPECT_NE(Log().find("DELETE FILE=" + copies_[0]), std::string::npos);
}

// An index that lost a stored file's batch row (the storage check finds it damaged) lacks the
// recording's GUID: the move takes it from the file, so that the source met again is found in the
// deleted data; a file that cannot give it is refused with a clear error and no trash row is made.
// A file that cannot move says why: a file stands where its folder in the deleted data goes, and
// the failed file's line is followed by the system's words on the error output.
TEST_F(MovesCommandTest, AFileThatCannotMoveIsToldWithItsReason) {
  const std::string trashed = "TRASH" + copies_[0].substr(5);
  const std::string month = vt::JoinPath(folder_, std::string(vt::ParentPath(trashed)));
  ASSERT_TRUE(vt::CreateFolders(std::string(vt::ParentPath(month))));
  ASSERT_TRUE(vt_test::WriteFileBytes(month, "a file where a folder goes"));
  const std::string errors = Path("errors");
  {
    Command trash({"trash", "Plant", copies_[0]}, errors);
    std::string line;
    ASSERT_TRUE(trash.Line(line));
    EXPECT_EQ(line, "1\t" + copies_[0]);
    EXPECT_EQ(trash.Wait(), 1);
  }
  EXPECT_NE(vt_test::ReadFileBytes(errors).find("vtstore: " + copies_[0] +
                                                " stays where it was: " + std::strerror(EEXIST) + "\n"),
            std::string::npos)
      << vt_test::ReadFileBytes(errors);
  EXPECT_TRUE(vt::FileExists(vt::JoinPath(folder_, copies_[0])));
}

TEST_F(MovesCommandTest, AMoveNeverBooksADeletedFileWithoutItsRecordingsGuid) {
  const std::string index = vt::JoinPath(folder_, "fileidx.db");
  std::string guid;
  {
    auto db = NewRDBConnection(kDbmsSQLite);
    ASSERT_EQ(db->Open(index), RDB_OK);
    auto q = db->CreateStatement();
    ASSERT_EQ(q->Prepare("SELECT org_data_guid FROM continuous_data_info WHERE cont_data_id = "
                         "(SELECT cont_data_id FROM file WHERE file_path = ?);"),
              RDB_OK);
    ASSERT_EQ(q->BindText(0, copies_[0]), RDB_OK);
    ASSERT_EQ(q->Execute(), RDB_OK);
    ASSERT_EQ(q->Fetch(), RDB_ROW);
    ASSERT_EQ(q->GetText(0, guid), RDB_OK);
    q.reset();
    ASSERT_FALSE(guid.empty());
    for (const std::string& copy : {copies_[0], copies_[1]})
      ASSERT_EQ(db->Execute("DELETE FROM continuous_data_info WHERE cont_data_id = (SELECT cont_data_id FROM "
                            "file WHERE file_path = '" +
                            copy + "');"),
                RDB_OK);
  }
  const std::string unreadable = vt::JoinPath(folder_, copies_[1]);
  ::chmod(unreadable.c_str(), 0644);
  ASSERT_TRUE(vt_test::WriteFileBytes(unreadable, "no recording"));
  // The storage check says the index is damaged.
  {
    CVTDataStorage storage;
    ASSERT_EQ(storage.SetPaths(folder_), STORE_OK);
    ASSERT_EQ(storage.Open(), STORE_OK);
    EXPECT_EQ(storage.CheckStorage(), STORE_CORRUPTED);
  }

  for (const std::size_t k : {0u, 1u}) {
    SCOPED_TRACE(copies_[k]);
    Command trash({"trash", "Plant", copies_[k]});
    std::string line;
    ASSERT_TRUE(trash.Line(line));
    EXPECT_EQ(line, (k == 0 ? "0\t" : "1\t") + copies_[k]);
    EXPECT_EQ(trash.Wait(), k == 0 ? 0 : 1);
  }
  auto db = NewRDBConnection(kDbmsSQLite);
  ASSERT_EQ(db->Open(index), RDB_OK);
  auto q = db->CreateStatement();
  ASSERT_EQ(q->Prepare("SELECT file_path, org_data_guid FROM trash;"), RDB_OK);
  ASSERT_EQ(q->Execute(), RDB_OK);
  ASSERT_EQ(q->Fetch(), RDB_ROW);
  std::string path, kept;
  q->GetText(0, path);
  q->GetText(1, kept);
  EXPECT_EQ(path, "TRASH" + copies_[0].substr(5));
  EXPECT_EQ(kept, guid);
  EXPECT_EQ(q->Fetch(), RDB_OK);  // no other row
  q.reset();
  db->Close();
  EXPECT_TRUE(vt::FileExists(unreadable));

  // The source met again is the deleted copy's: a manual import brings it back, not a second copy.
  const ManualRun again = ImportManually([&](CVTImportManager& w) {
    w.SetFileCount(1);
    w.SetFile(0, sources_ + "/R00.DAE");
  });
  ASSERT_TRUE(again.ran);
  EXPECT_EQ(again.copyPath, copies_[0]);
  EXPECT_TRUE(vt::FileExists(vt::JoinPath(folder_, copies_[0])));
}

// A FIFO at the journal's name of any of the databases a move opens (the storage list, the
// storage's index, its import list) neither holds the command nor passes untold: it ends at once,
// its error output naming the FIFO; once the FIFO is gone, the next command does what the first
// could not. Each is named once, also the import list's, which the line on the list names. A FIFO
// where the bookings are owed is named where the bookings are told lost, and
// where the next command cannot make them.
TEST_F(MovesCommandTest, AFifoBesideADatabaseOrWhereBookingsAreOwedIsNamedAndHoldsNothing) {
  const std::string errors = Path("errors");
  const auto run = [&](std::vector<std::string> args, std::string& told) {
    Command command(std::move(args), errors);
    std::string line, out;
    while (command.Line(line)) out += line + "\n";
    const int rc = command.Wait();
    told = vt_test::ReadFileBytes(errors);
    return rc;
  };
  const std::string trashed = "TRASH" + copies_[0].substr(5);
  struct Case {
    const char* what;
    std::string fifo;
    bool moves;  // the move goes through all the same (its booking is then owed)
  };
  const Case cases[] = {
      {"the storage list's journal", Path("Morvane/Vantrel/DATA/dslist.db-journal"), false},
      {"the index's journal", vt::JoinPath(folder_, "fileidx.db-journal"), false},
      {"the import list's journal", vt::JoinPath(folder_, "importlist.db-journal"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vt::DeleteFile(c.fifo);  // a journal the engine keeps between its transactions
    ASSERT_EQ(::mkfifo(c.fifo.c_str(), 0600), 0);
    std::string told;
    EXPECT_EQ(run({"trash", "Plant", copies_[0]}, told), 1) << "-1: the command waited";
    // Named once, at the end of a line of its own or of the line that says what it stopped.
    const std::string named = c.fifo + " is a FIFO, not a regular file: remove it\n";
    const std::size_t at = told.find(named);
    ASSERT_NE(at, std::string::npos) << told;
    EXPECT_EQ(told.find(named, at + 1), std::string::npos) << told;
    EXPECT_EQ(told.compare(told.rfind('\n', at - 1) + 1, 9, "vtstore: "), 0) << told;
    EXPECT_EQ(vt::FileExists(vt::JoinPath(folder_, trashed)), c.moves);
    ASSERT_TRUE(vt::DeleteFile(c.fifo));
    if (c.moves) {
      EXPECT_EQ(run({"restore", "Plant", trashed}, told), 0) << told;
      EXPECT_EQ(Status(copies_[0]), IMPORT_STATUS_IMPORTED);
    }
  }

  const std::string owed = CVTImportList::OwedPathOf(vt::JoinPath(folder_, kImportListFileName));
  ASSERT_EQ(::mkfifo(owed.c_str(), 0600), 0);
  const std::string named = owed + " is a FIFO, not a regular file: remove it";
  std::string told;
  EXPECT_EQ(run({"trash", "Plant", copies_[1]}, told), 1);
  EXPECT_NE(told.find("vtstore: the bookings cannot be kept: " + named + "\n"), std::string::npos) << told;
  EXPECT_NE(told.find("vtstore: the bookings owed in " + owed + " were not made: " + named + "\n"),
            std::string::npos)
      << told;
  EXPECT_NE(Log().find("E[10335] : IMPORT LIST OWED BOOKINGS NOT MADE FILE=" + owed), std::string::npos);
}

// A command whose storage does not open (a FIFO where its index's journal goes) makes none of the
// bookings an earlier session owed: it cannot ask the storage whether they still hold (here a
// recording booked deleted that is stored and listed again), and says that they stay owed. The
// next command, whose storage opens, leaves the contradicted booking unmade and the file goes.
TEST_F(MovesCommandTest, AStorageThatDoesNotOpenMakesNoOwedBookingAndSaysTheyStayOwed) {
  const std::string errors = Path("errors");
  const auto run = [&](std::vector<std::string> args, std::string& told) {
    Command command(std::move(args), errors);
    std::string line;
    while (command.Line(line)) {
    }
    const int rc = command.Wait();
    told = vt_test::ReadFileBytes(errors);
    return rc;
  };
  const std::string owed = CVTImportList::OwedPathOf(vt::JoinPath(folder_, kImportListFileName));
  const std::string booking = std::to_string(IMPORT_STATUS_DELETED) + "\t" + copies_[1] + "\n";
  ASSERT_TRUE(vt_test::WriteFileBytes(owed, booking));
  const std::string journal = vt::JoinPath(folder_, "fileidx.db-journal");
  vt::DeleteFile(journal);
  ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
  std::string told;
  EXPECT_EQ(run({"trash", "Plant", copies_[0]}, told), 1);
  EXPECT_NE(told.find("vtstore: the bookings owed in " + owed +
                      " were not made: the storage did not open, and only it can tell whether it holds the "
                      "recordings they book; they stay owed\n"),
            std::string::npos)
      << told;
  EXPECT_EQ(vt_test::ReadFileBytes(owed), booking);
  EXPECT_EQ(Status(copies_[1]), IMPORT_STATUS_IMPORTED);

  ASSERT_TRUE(vt::DeleteFile(journal));
  EXPECT_EQ(run({"trash", "Plant", copies_[0]}, told), 0) << told;
  EXPECT_FALSE(vt::PathExists(owed));
  EXPECT_EQ(Status(copies_[1]), IMPORT_STATUS_IMPORTED);
  EXPECT_EQ(Status(copies_[0]), IMPORT_STATUS_IN_TRASH);
}

}  // namespace
