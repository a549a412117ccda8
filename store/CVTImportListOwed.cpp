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
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include "platform/base/AppendFile.h"
#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/Paths.h"
#include "platform/base/ReadOnlyFile.h"
#include "platform/base/RegularFile.h"
#include "store/CVTImportList.h"

namespace {

// The owed bookings are read this much at a time.
constexpr std::size_t kOwedPieceBytes = 1 << 20;
// A commit of owed bookings is made once it has taken this long, or holds this many: a stop is
// heard between two commits, and the cost of a commit is shared by many bookings.
constexpr auto kOwedCommitAfter = std::chrono::milliseconds(250);
constexpr std::size_t kOwedCommitLines = 100000;

// Replaces the owed file by its bytes from offset on (the bookings not yet made), durably: written
// to a temporary beside it, flushed, renamed over it. A cut leaves the whole file or the rest.
bool KeepOwedFrom(const std::string& owed, const vt::ReadOnlyFile& file, uint64_t offset) {
  vt::OwnedTemporaryFile rest;
  if (!rest.CreateForRewrite(owed)) return false;
  const std::unique_ptr<char[]> piece(new (std::nothrow) char[kOwedPieceBytes]);
  bool written = piece != nullptr;
  for (uint64_t at = offset; written && at < file.Size();) {
    const std::size_t n = std::size_t(std::min<uint64_t>(kOwedPieceBytes, file.Size() - at));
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

bool CVTImportList::OweBookings(const std::vector<Booking>& bookings) {
  if (bookings.empty()) return true;
  if (path_.empty()) return false;
  const std::string owed = OwedPathOf(path_);
  const bool isNew = !vt::PathExists(owed);
  std::string text = isNew ? "" : "\n";
  for (const Booking& booking : bookings)
    text += std::to_string(booking.first) + "\t" + booking.second + "\n";
  // Only a regular file takes them (AppendFile), and the descriptor written is the one flushed: a
  // name opened again could be another file by then.
  vt::AppendFile file;
  if (!file.Open(owed) || !file.Write(text) || !file.Flush()) return false;
  file.Close();
  return !isNew || vt::FlushFolderToDisk(std::string(vt::ParentPath(owed)));
}

bool CVTImportList::HasOwedBookings() const { return !path_.empty() && vt::PathExists(OwedPathOf(path_)); }

CVTImportList::OwedSettle CVTImportList::SettleOwedBookings(
    const std::function<std::optional<bool>(const std::string& copyPath)>& holdsFile,
    const std::function<bool()>& stopWanted) {
  if (!HasOwedBookings()) return OwedSettle::Settled;
  const std::string owed = OwedPathOf(path_);
  // A rewrite of the rest that a kill or a cut stopped before it took the name left its temporary.
  vt::OwnedTemporaryFile::RemoveAbandonedOf(owed);
  if (vt::FileKindAt(owed) != vt::FileKind::Regular) return OwedSettle::NotAFile;
  if (!connection_ || bookings_) return OwedSettle::ListFailed;
  vt::ReadOnlyFile file;
  if (!file.Open(owed)) return errno == EINVAL ? OwedSettle::NotAFile : OwedSettle::Unreadable;
  // One statement for every booking, made once: making it again a line cost more than the line.
  auto update = connection_->CreateStatement();
  if (!update || update->Prepare("UPDATE import_file SET status=? WHERE copy_path=?;") != RDB_OK)
    return OwedSettle::ListFailed;
  update->BindsAllOnEveryRun();
  const auto makeLine = [&](std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size()) return true;
    const int status = std::atoi(std::string(line.substr(0, tab)).c_str());
    const std::string copyPath(line.substr(tab + 1));
    if (!IsBookedStatus(status)) return true;
    const std::optional<bool> held = holdsFile ? holdsFile(copyPath) : std::nullopt;
    if (held && *held != (status == IMPORT_STATUS_IMPORTED)) return true;
    // One statement is all or nothing by itself; a failure the engine met in the transaction's
    // name fails its commit.
    const bool set = update->BindInt(0, status) == RDB_OK && update->BindText(1, copyPath) == RDB_OK &&
                     update->Execute() == RDB_OK;
    update->Reset();
    return set;
  };

  // The file is read in pieces, whatever its size; a line cut short at its end was never told kept.
  // settled: where the lines of the commits made so far end; made: where those of the open one end.
  OwedSettle outcome = OwedSettle::Settled;
  uint64_t settled = 0, made = 0;
  std::size_t inCommit = 0;
  auto began = std::chrono::steady_clock::now();
  const auto commit = [&] {
    inCommit = 0;
    if (!EndBookings()) return false;
    settled = made;
    return true;
  };
  std::string line;
  const std::unique_ptr<char[]> piece(new (std::nothrow) char[kOwedPieceBytes]);
  if (!piece) return OwedSettle::Unreadable;
  for (uint64_t at = 0; at < file.Size() && outcome == OwedSettle::Settled;) {
    const std::size_t n = std::size_t(std::min<uint64_t>(kOwedPieceBytes, file.Size() - at));
    if (!file.ReadAt(at, piece.get(), n)) {
      outcome = OwedSettle::Unreadable;
      break;
    }
    const std::string_view bytes(piece.get(), n);
    for (std::size_t from = 0; from < n && outcome == OwedSettle::Settled;) {
      const std::size_t end = bytes.find('\n', from);
      if (end == std::string_view::npos) {
        line.append(bytes.substr(from));
        break;
      }
      if (inCommit == 0) {
        if (!BeginBookings()) {
          outcome = OwedSettle::ListFailed;
          break;
        }
        began = std::chrono::steady_clock::now();
      }
      ++inCommit;
      line.append(bytes.substr(from, end - from));
      const bool set = makeLine(line);
      line.clear();
      from = end + 1;
      made = at + from;
      if (!set) {
        // Nothing of this commit stands: its bookings stay owed with the rest.
        bookings_ = false;
        connection_->Rollback();
        inCommit = 0;
        outcome = OwedSettle::ListFailed;
      } else if (inCommit >= kOwedCommitLines ||
                 (inCommit % 256 == 0 && std::chrono::steady_clock::now() - began >= kOwedCommitAfter)) {
        if (!commit())
          outcome = OwedSettle::ListFailed;
        else if (stopWanted && stopWanted())
          outcome = OwedSettle::Stopped;
      }
    }
    at += n;
  }
  if (inCommit > 0) {
    if (outcome == OwedSettle::Settled) {
      if (!commit()) outcome = OwedSettle::ListFailed;
    } else {
      bookings_ = false;
      connection_->Rollback();
    }
  }
  update.reset();
  if (outcome == OwedSettle::Settled)
    return vt::DeleteFile(owed) || !vt::PathExists(owed) ? OwedSettle::Settled : OwedSettle::NotForgotten;
  // What was made goes from the file; when it cannot, the whole file stays owed, and the next
  // session makes those bookings again, which changes nothing.
  if (settled > 0) KeepOwedFrom(owed, file, settled);
  return outcome;
}
