// StoredFileCheck: the whole check of stored files in the background. A window shows a stored
// copy on the index's word that its import read it whole (StoredVerdicts.h), reading only the
// header and the records shown; a copy can still have been damaged on the disk since without a new
// identity. So after the window's first paint every copy it shows is read whole once a process
// (each identity once: DataBlockVerdicts::NeedsCheck), here, on a thread of its own, never on the
// user-interface thread. What it finds is kept in DataBlockVerdicts: from a damage verdict on, every
// reader of the copy fails its reads (as for a copy found damaged at its first read), and the
// requester is told through its callback, on the check's thread, to post to its own.
//
// The checks run one file at a time in the order asked. The thread starts with the first request
// and is joined at the process's exit (after the file it is reading).
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace vt {

class StoredFileCheck {
 public:
  // Checks the stored files at the paths that this process has not checked yet; `damaged` runs
  // once, on the check's thread, when one of them is found damaged (or was known to be), and
  // `done`, when given, after every one of them was looked at, damaged or not (what waits for
  // the verdicts learns there that they are in). Callable from any thread.
  static void Request(std::vector<std::string> paths, std::function<void()> damaged,
                      std::function<void()> done = {});
  // What a check of a stored file found: sound or damaged, or nothing, when the file could not be
  // read whole (a failed read: no verdict) or changed meanwhile.
  enum class Outcome { Sound, Damaged, Unread };
  // Checks the stored file at path now, on the calling thread, unless this process knows its
  // verdict already.
  static Outcome CheckNow(const std::string& path);
  // Whether CheckNow would answer at once for the stored file at path as it stands now: this
  // process checked it whole already, or it cannot be looked at (a missing file).
  static bool VerdictKnown(const std::string& path);
  // Whether this process found the stored file at path, as it stands now, damaged.
  static bool KnownDamaged(const std::string& path);
  // Waits until every request made so far is done (tests, benchmarks).
  static void WaitUntilIdle();
};

}  // namespace vt
