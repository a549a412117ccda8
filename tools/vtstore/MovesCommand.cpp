// vtstore trash|restore|purge STORAGE [--group N] PATH...
//
// Moves stored files as the program's main window moves the files chosen in its catalogue: in the
// storage's groups (N files under one commit; the program's own number without --group), each file
// booked in the storage's import list and written to its operation log once its group committed,
// bookings that could not be made kept for the next session, and SIGTERM (the end of a session)
// taken at the next group's end (or between two commits of the bookings an earlier session owed,
// which are made first; those not yet made stay owed). trash takes paths under FILES, restore paths under
// TRASH, purge either. Each file is printed once its group has ended: "0" and its path when it moved, "1" and
// its path when it failed (and its reason on the error output, where a failed call gives one). The exit code
// is 0 when every file moved and was booked and logged, 1 when a file failed, a booking or a log line is
// missing, or a stop left files as they were, 2 on bad arguments. So the moves can be tried, and swept with
// failures and signals, from outside.
#include "tools/vtstore/MovesCommand.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/Paths.h"
#include "platform/base/SignalPipe.h"
#include "store/CVTDataStorage.h"
#include "store/CVTImportManager.h"
#include "store/StoredFileMoves.h"
#include "tools/vtstore/StorageByName.h"
#include "tools/vtstore/ToldProblems.h"

namespace {

int Refuse(const char* message) {
  std::fprintf(stderr, "vtstore: %s\n", message);
  return 2;
}

}  // namespace

bool IsMovesCommand(const std::string& command) {
  return command == "trash" || command == "restore" || command == "purge";
}

int RunMovesCommand(CVTDataStorageManager& manager, const std::vector<std::string>& args) {
  const std::string& command = args.at(0);
  const std::string usage = "usage: vtstore " + command + " STORAGE [--group N] PATH...";
  if (args.size() < 3) return Refuse(usage.c_str());
  std::size_t first = 2;
  std::size_t groupFiles = 0;
  if (args[first] == "--group") {
    if (args.size() < first + 3) return Refuse(usage.c_str());
    char* end = nullptr;
    const unsigned long long n = std::strtoull(args[first + 1].c_str(), &end, 10);
    if (!end || *end != '\0' || n == 0 || n > kMostMoveGroupFiles)
      return Refuse("--group takes a number of files");
    groupFiles = std::size_t(n);
    first += 2;
  }
  const std::vector<std::string> paths(args.begin() + std::ptrdiff_t(first), args.end());

  const std::string& name = args[1];
  CVTDataStorage storage;
  if (!SetStorageByName(manager, name, storage)) return 1;
  storage.SetSeams({.moveGroupFiles = groupFiles});
  // The end of a session ends the moves at a group's end, as it ends the program's.
  const bool watched = vt::InstallSessionSignalPipe() >= 0;
  bool stopped = false;
  const auto stopWanted = [&] {
    if (watched && vt::DrainSessionSignalPipe() != 0) stopped = true;
    return stopped;
  };

  // The session the program's moves run in: the storage opened, its import list and its log.
  CVTImportManager session;
  session.SetStorage(&storage);
  session.SetBasePath(vt::ProgramRoot());
  // The bookings an earlier session owed are made first, and a stop is heard between their commits.
  session.OpenSession(stopWanted);
  if (!storage.IsOpen()) {
    // The owed bookings wait for a session whose storage can tell whether it holds their files.
    const std::string listProblem = session.GetListProblem();
    session.CloseSession();
    std::fprintf(stderr, "vtstore: cannot open storage '%s' in %s\n", name.c_str(),
                 storage.GetFolder().c_str());
    if (!listProblem.empty()) vtstore_cli::TellProblem(listProblem);
    return 1;
  }
  const vt::StoredFileMove kind = command == "trash"     ? vt::StoredFileMove::Trash
                                  : command == "restore" ? vt::StoredFileMove::Restore
                                                         : vt::StoredFileMove::Purge;
  const vt::SStoredFileMovesOutcome outcome = vt::RunStoredFileMoves(
      storage, session.GetImportList(), session.GetOperationLog(), kind, paths,
      [&storage](const std::string& path, bool done) {
        std::printf("%d\t%s\n", done ? 0 : 1, path.c_str());
        std::fflush(stdout);
        // Why a file stayed, where a call's failure says it (a removal the disk refused).
        if (const int error = storage.ToldMoveSystemError(); !done && error != 0)
          std::fprintf(stderr, "vtstore: %s stays where it was: %s\n", path.c_str(),
                       storage.SystemErrorWords(error).c_str());
      },
      stopWanted);
  // An earlier session's owed bookings that this one could not make either fail the list too.
  const bool listFailed = outcome.listFailed || session.ListFailed();
  const bool logFailed = outcome.logFailed || session.LogFailed();
  const std::string listProblem = session.GetListProblem();
  session.CloseSession();

  if (outcome.left > 0)
    std::fprintf(stderr, "vtstore: stopped at a group's end: %zu moved, %zu failed, %zu left as they were\n",
                 outcome.moved, outcome.failed, outcome.left);
  if (!listProblem.empty()) vtstore_cli::TellProblem(listProblem);
  if (listFailed)
    std::fprintf(stderr, "vtstore: the import list lacks bookings: %zu kept for the next session, %zu lost\n",
                 outcome.owed, outcome.unbooked);
  if (outcome.failure == STORE_CORRUPTED)
    std::fprintf(stderr,
                 "vtstore: the index lacks what recording a file holds (its batch) and the file cannot "
                 "tell it: the storage is damaged; the file stays where it was (vtstore check, then "
                 "vtstore rebuild)\n");
  if (!outcome.unbookedReason.empty())
    std::fprintf(stderr, "vtstore: the bookings cannot be kept: %s\n", outcome.unbookedReason.c_str());
  if (logFailed) std::fprintf(stderr, "vtstore: the operation log lacks lines of the moves\n");
  if (outcome.leftOnDisk > 0)
    std::fprintf(stderr, "vtstore: %zu files deleted for good stay on the disk until the next opening\n",
                 outcome.leftOnDisk);
  return outcome.failed == 0 && outcome.left == 0 && !listFailed && !logFailed ? 0 : 1;
}
