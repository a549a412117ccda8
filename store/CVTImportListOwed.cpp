// CVTImportList: the bookings of moves owed to the list (see CVTImportList.h).
//
// The file holds one line a booking, "<status>\t<copy path>\n", appended and synced (with its
// folder when it is new) before the caller is told the bookings are kept; a line cut short by a
// power cut has no line end and is left out. The owed bookings are made in order, many to a commit
// of the list (one statement made once for them all); only once all are made does the file go, so
// a cut in between makes them again at the next session, which changes nothing (a booking sets a
// status, and they are made in the same order). A settle that stops between two commits (the end
// of the session) or fails after one leaves in the file only the bookings not yet made, rewritten
// whole under its name. Every append after the first begins with a line end: a line cut short by
// a cut stays a line of its own, and never swallows the next booking.
//
// Another process may append while a settle runs (its list was busy, or bookings were owed when
// its moves ended). Appends, the settle's commits, and the removal or rewrite of the file all take
// the file's lock (flock on a descriptor of its own, so a kill lets it go) and act only while the
// name still names the file they locked: an append waits for a removal or a rewrite and goes to
// the file that stands after it, and a settle makes what was appended after its read before it
// removes the file, and carries it into the rest it rewrites. A settle whose file another settle
// removed or replaced meanwhile (two sessions that opened together) commits nothing more from it.
// The lock is waited for as long as the list's own busy time-out waits for another writer, and no
// longer: a process that holds it for good (stopped, or on a machine suspended meanwhile) leaves
// what is owed owed, and the one that waited tells it; a stop asked for ends a settle's wait.
//
// A line longer than any booking (a status, a tab and a path) is no booking: it is passed over
// as it is read, and never held whole in memory.
//
// A booking is made only where the storage does not contradict it; one whose storage cannot be
// asked stays owed, with every booking after it, for a session that can ask.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include "platform/base/AppendFile.h"
#include "platform/base/DescriptorLock.h"
#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/Paths.h"
#include "platform/base/ReadOnlyFile.h"
#include "platform/base/RegularFile.h"
#include "store/CRDBSQLiteConnection.h"
#include "store/CVTImportList.h"

namespace {

// The owed bookings are read this much at a time.
constexpr std::size_t kOwedPieceBytes = 1 << 20;
// A commit of owed bookings is made once it has taken this long, or holds this many: a stop is
// heard between two commits, and the cost of a commit is shared by many bookings.
constexpr auto kOwedCommitAfter = std::chrono::milliseconds(250);
constexpr std::size_t kOwedCommitLines = 100000;
// An append whose file was removed or replaced while it waited for the lock tries the file that
// stands then; a settle removes or replaces it once, so a second try nearly always holds.
constexpr int kOwedAppendTries = 64;
// How long the owed file's lock is waited for while another process holds it: the list's own busy
// time-out, the wait for another writer that a booking made in the list meets.
constexpr auto kOwedLockWait = std::chrono::milliseconds(kDefaultBusyTimeoutMs);
// The longest line a booking makes: its status (a few digits), a tab and a path.
constexpr std::size_t kOwedLineBytes = 16 + vt::kMaxSystemPath;

// How a take of the owed file's lock ended.
enum class OwedHold {
  Held,       // locked, and the name still names the file locked (and the file read, when given)
  Elsewhere,  // the name names another file now, or none: removed or replaced meanwhile
  Busy,       // another process held the lock for all of kOwedLockWait
  Stopped,    // a stop asked for ended the wait for the lock
  Failed,     // the file could not be opened, locked or looked at (errno set)
};

// Takes the lock of the open owed file on fd, waiting for another holder at most kOwedLockWait;
// stopWanted, when given, is asked between two tries.
vt::LockWait LockOwed(int fd, const std::function<bool()>& stopWanted) {
  return vt::LockDescriptorUntil(fd, std::chrono::steady_clock::now() + kOwedLockWait, stopWanted);
}

// Takes the lock of the file at owed on lock (a descriptor of its own: closing lock lets it go,
// whatever else is open on the file), waiting for another holder as LockOwed does. read, when
// given, is a file the caller reads, which the lock must be that of.
OwedHold HoldOwed(const std::string& owed, vt::ReadOnlyFile& lock, const vt::ReadOnlyFile* read,
                  const std::function<bool()>& stopWanted) {
  if (!lock.Open(owed)) return errno == ENOENT ? OwedHold::Elsewhere : OwedHold::Failed;
  switch (LockOwed(lock.Descriptor(), stopWanted)) {
    case vt::LockWait::Held:
      break;
    case vt::LockWait::Busy:
      return OwedHold::Busy;
    case vt::LockWait::Stopped:
      return OwedHold::Stopped;
    case vt::LockWait::Failed:
      return OwedHold::Failed;
  }
  const bool named =
      vt::PathStillNames(owed, lock.Descriptor()) && (!read || vt::PathStillNames(owed, read->Descriptor()));
  if (named) return OwedHold::Held;
  // A look that failed tells nothing of the name: the caller keeps its hands off.
  return vt::NameExistence(owed) == vt::Existence::Error ? OwedHold::Failed : OwedHold::Elsewhere;
}

// Replaces the owed file by its bytes from offset to end (the bookings not yet made), durably:
// written to a temporary beside it, flushed, renamed over it. A cut leaves the whole file or the
// rest. The caller holds the file's lock.
bool KeepOwedFrom(const std::string& owed, const vt::ReadOnlyFile& file, uint64_t offset, uint64_t end) {
  vt::OwnedTemporaryFile rest;
  if (!rest.CreateForRewrite(owed)) return false;
  const std::unique_ptr<char[]> piece(new (std::nothrow) char[kOwedPieceBytes]);
  bool written = piece != nullptr;
  for (uint64_t at = offset; written && at < end;) {
    const std::size_t n = std::size_t(std::min<uint64_t>(kOwedPieceBytes, end - at));
    written = file.ReadAt(at, piece.get(), n) && vt::WriteAllBytes(rest.Descriptor(), piece.get(), n);
    at += n;
  }
  if (written && vt::PublishFile(rest.Path(), owed, true)) return true;
  vt::DeleteFile(rest.Path());
  return false;
}

bool IsBookedStatus(int status) {
  return status == IMPORT_STATUS_IMPORTED || status == IMPORT_STATUS_DELETED ||
         status == IMPORT_STATUS_IN_TRASH;
}

}  // namespace

std::string CVTImportList::OwedPathOf(const std::string& path) { return path + "-owed"; }

bool CVTImportList::OweBookings(const std::vector<Booking>& bookings, const std::function<void()>& waiting) {
  oweError_ = 0;
  if (bookings.empty()) return true;
  if (path_.empty()) return false;
  const std::string owed = OwedPathOf(path_);
  for (int tries = 0; tries < kOwedAppendTries; ++tries) {
    vt::ReadOnlyFile lock;
    bool made = false;
    if (!lock.Open(owed)) {
      if (errno != ENOENT) {
        oweError_ = errno;
        return false;
      }
      // Only a regular file takes them (AppendFile); it is locked as any other before it is written.
      vt::AppendFile making;
      if (!making.Open(owed)) {
        oweError_ = errno;
        return false;
      }
      making.Close();
      if (!lock.Open(owed)) continue;  // gone again: a settle found it empty
      made = true;
    }
    // A wait for another holder does not end for a stop: the bookings are kept if the lock comes
    // within the wait, and the wait is bounded.
    const std::function<bool()> keepWaiting = [&waiting] {
      if (waiting) waiting();
      return false;
    };
    if (LockOwed(lock.Descriptor(), keepWaiting) != vt::LockWait::Held) {
      oweError_ = errno;
      return false;
    }
    // A settle removed or replaced the file while this waited: the bookings go to what stands now.
    if (!vt::PathStillNames(owed, lock.Descriptor())) continue;
    vt::FileStamp now;
    if (!lock.CurrentStamp(&now)) {
      oweError_ = errno;
      return false;
    }
    std::string text = now.size == 0 ? "" : "\n";
    for (const Booking& booking : bookings)
      text += std::to_string(booking.first) + "\t" + booking.second + "\n";
    // The descriptor written is the one flushed; the name opened again under the lock is the file
    // locked, since whatever renames or removes it takes the lock first.
    vt::AppendFile file;
    if (!file.Open(owed) || !file.Write(text) || !file.Flush()) {
      oweError_ = errno;
      file.Close();
      // An empty file would only say that bookings are owed when none are.
      if (now.size == 0) vt::DeleteFile(owed);
      return false;
    }
    file.Close();
    if ((made || now.size == 0) && !vt::FlushFolderToDisk(std::string(vt::ParentPath(owed)))) {
      oweError_ = errno;
      return false;
    }
    return true;
  }
  oweError_ = EAGAIN;
  return false;
}

bool CVTImportList::HasOwedBookings() const { return !path_.empty() && vt::PathExists(OwedPathOf(path_)); }

CVTImportList::OwedSettle CVTImportList::SettleOwedBookings(
    const std::function<std::optional<bool>(const std::string& copyPath)>& holdsFile,
    const std::function<bool()>& stopWanted) {
  settleError_ = 0;
  if (!HasOwedBookings()) return OwedSettle::Settled;
  const std::string owed = OwedPathOf(path_);
  // A rewrite of the rest that a kill or a cut stopped before it took the name left its temporary.
  vt::OwnedTemporaryFile::RemoveAbandonedOf(owed);
  const vt::FileKind kind = vt::FileKindAt(owed);
  if (kind == vt::FileKind::Absent) return OwedSettle::Settled;  // another session made them meanwhile
  if (kind != vt::FileKind::Regular) return OwedSettle::NotAFile;
  if (!connection_ || bookings_) return OwedSettle::ListFailed;
  vt::ReadOnlyFile file;
  if (!file.Open(owed)) {
    if (errno == ENOENT) return OwedSettle::Settled;
    if (errno == EINVAL) return OwedSettle::NotAFile;
    settleError_ = errno;
    return OwedSettle::Unreadable;
  }
  // One statement for every booking, made once: making it again a line cost more than the line.
  auto update = connection_->CreateStatement();
  if (!update || update->Prepare("UPDATE import_file SET status=? WHERE copy_path=?;") != RDB_OK) {
    settleError_ = connection_->GetSystemError();
    return OwedSettle::ListFailed;
  }
  update->BindsAllOnEveryRun();
  enum class Line { Made, Skipped, Failed, Unanswered };
  const auto makeLine = [&](std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size()) return Line::Skipped;
    const int status = std::atoi(std::string(line.substr(0, tab)).c_str());
    const std::string copyPath(line.substr(tab + 1));
    if (!IsBookedStatus(status)) return Line::Skipped;
    if (holdsFile) {
      const std::optional<bool> held = holdsFile(copyPath);
      if (!held) return Line::Unanswered;
      if (*held != (status == IMPORT_STATUS_IMPORTED)) return Line::Skipped;
    }
    // One statement is all or nothing by itself; a failure the engine met in the transaction's
    // name fails its commit.
    const bool set = update->BindInt(0, status) == RDB_OK && update->BindText(1, copyPath) == RDB_OK &&
                     update->Execute() == RDB_OK;
    update->Reset();
    return set ? Line::Made : Line::Failed;
  };

  // The file is read in pieces, whatever its size; a line cut short at its end was never told kept.
  // read: the bytes read so far; settled: where the lines of the commits made so far end; made:
  // where those of the open one end.
  OwedSettle outcome = OwedSettle::Settled;
  uint64_t read = 0, settled = 0, made = 0;
  std::size_t inCommit = 0;
  auto began = std::chrono::steady_clock::now();
  const auto rollback = [&] {
    if (inCommit == 0) return;
    inCommit = 0;
    bookings_ = false;
    connection_->Rollback();
  };
  // Takes the file's lock on lock; without it (or with the file removed or replaced by another
  // settle) nothing of the open commit stands, and the settle ends.
  const auto hold = [&](vt::ReadOnlyFile& lock) {
    const OwedHold held = HoldOwed(owed, lock, &file, stopWanted);
    if (held == OwedHold::Held) return true;
    if (held == OwedHold::Failed || held == OwedHold::Busy) settleError_ = errno;
    rollback();
    outcome = held == OwedHold::Elsewhere ? OwedSettle::Overtaken
              : held == OwedHold::Stopped ? OwedSettle::Stopped
                                          : OwedSettle::NotLocked;
    return false;
  };
  // Commits the open bookings while the caller holds the lock.
  const auto commitHeld = [&] {
    inCommit = 0;
    if (!EndBookings()) {
      settleError_ = connection_->GetSystemError();
      outcome = OwedSettle::ListFailed;
      return false;
    }
    settled = made;
    return true;
  };
  const auto commit = [&] {
    vt::ReadOnlyFile lock;
    return hold(lock) && commitHeld();
  };
  std::string line;
  bool overlong = false;  // the line read holds more than a booking can: passed over to its end
  const std::unique_ptr<char[]> piece(new (std::nothrow) char[kOwedPieceBytes]);
  if (!piece) return OwedSettle::Unreadable;
  // Makes the lines of the bytes from read to end.
  const auto makeTo = [&](uint64_t end) {
    for (; read < end && outcome == OwedSettle::Settled;) {
      const uint64_t at = read;
      const std::size_t n = std::size_t(std::min<uint64_t>(kOwedPieceBytes, end - at));
      if (!file.ReadAt(at, piece.get(), n)) {
        settleError_ = errno;
        rollback();
        outcome = OwedSettle::Unreadable;
        return;
      }
      const std::string_view bytes(piece.get(), n);
      for (std::size_t from = 0; from < n && outcome == OwedSettle::Settled;) {
        const std::size_t lineEnd = bytes.find('\n', from);
        const std::size_t ends = lineEnd == std::string_view::npos ? n : lineEnd;
        overlong = overlong || line.size() + (ends - from) > kOwedLineBytes;
        if (overlong)
          line.clear();
        else
          line.append(bytes.substr(from, ends - from));
        if (lineEnd == std::string_view::npos) break;
        if (inCommit == 0) {
          if (!BeginBookings()) {
            settleError_ = connection_->GetSystemError();
            outcome = OwedSettle::ListFailed;
            break;
          }
          began = std::chrono::steady_clock::now();
        }
        ++inCommit;
        const Line done = overlong ? Line::Skipped : makeLine(line);
        line.clear();
        overlong = false;
        from = lineEnd + 1;
        if (done == Line::Unanswered) {
          // It stays owed with every booking after it; those before it are made.
          outcome = OwedSettle::Unanswered;
          commit();
          break;
        }
        made = at + from;
        if (done == Line::Failed) {
          // Nothing of this commit stands: its bookings stay owed with the rest.
          settleError_ = connection_->GetSystemError();
          rollback();
          outcome = OwedSettle::ListFailed;
        } else if (inCommit >= kOwedCommitLines ||
                   (inCommit % 256 == 0 && std::chrono::steady_clock::now() - began >= kOwedCommitAfter)) {
          if (commit() && stopWanted && stopWanted()) outcome = OwedSettle::Stopped;
        }
      }
      read = at + n;
    }
  };

  // Made to the file's end, then, under the lock, to its end again: what was appended meanwhile is
  // made too before the file goes, and nothing can be appended while it goes.
  for (;;) {
    vt::FileStamp now;
    if (!file.CurrentStamp(&now)) {
      settleError_ = errno;
      rollback();
      outcome = OwedSettle::Unreadable;
      break;
    }
    makeTo(now.size);
    if (outcome != OwedSettle::Settled) break;
    vt::ReadOnlyFile lock;
    if (!hold(lock)) break;
    if (!file.CurrentStamp(&now)) {
      settleError_ = errno;
      rollback();
      outcome = OwedSettle::Unreadable;
      break;
    }
    if (now.size > read) continue;  // appended before the lock: made before the file goes
    if (inCommit > 0 && !commitHeld()) break;
    update.reset();
    if (vt::DeleteFile(owed)) return OwedSettle::Settled;
    settleError_ = errno;
    return vt::PathExists(owed) ? OwedSettle::NotForgotten : OwedSettle::Settled;
  }
  rollback();
  update.reset();
  // What was made goes from the file, and what was appended after the read stays in the rest; when
  // it cannot, the whole file stays owed, and the next session makes those bookings again, which
  // changes nothing. A file another settle removed or replaced is that settle's.
  if (settled > 0 && outcome != OwedSettle::Overtaken && outcome != OwedSettle::NotLocked) {
    vt::ReadOnlyFile lock;
    vt::FileStamp now;
    if (HoldOwed(owed, lock, &file, stopWanted) == OwedHold::Held && lock.CurrentStamp(&now))
      KeepOwedFrom(owed, file, settled, now.size);
  }
  return outcome;
}
