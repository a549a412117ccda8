// CVTImportList: the bookings of moves owed to the list (see CVTImportList.h).
//
// The file holds one line a booking, "<status>\t<copy path>\n", appended and synced (with its
// folder when it is new) before the caller is told the bookings are kept; a line cut short by a
// power cut has no line end and is left out. The owed bookings are made in one commit of the list;
// only then does the file go, so a cut in between makes them again at the next session, which
// changes nothing (a booking sets a status). Every append after the first begins with a line end:
// a line cut short by a cut stays a line of its own, and never swallows the next booking.
#include <cstdlib>
#include <string_view>

#include "platform/base/AppendFile.h"
#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "store/CVTImportList.h"

namespace {

// The owed bookings are read this much at a time.
constexpr std::size_t kOwedPieceBytes = 1 << 20;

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

bool CVTImportList::SettleOwedBookings(
    const std::function<std::optional<bool>(const std::string& copyPath)>& holdsFile) {
  if (!HasOwedBookings()) return true;
  const std::string owed = OwedPathOf(path_);
  if (!connection_ || bookings_) return false;
  if (!BeginBookings()) return false;
  // Read in pieces, whatever the file's size, and made in one commit: every booking told kept
  // is made. A line cut short at the file's end was never told kept.
  bool made = true;
  std::string line;
  const auto makeLine = [&] {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0 || tab + 1 == line.size()) return;
    const int status = std::atoi(line.substr(0, tab).c_str());
    const std::string copyPath = line.substr(tab + 1);
    if (!IsBookedStatus(status)) return;
    const std::optional<bool> held = holdsFile ? holdsFile(copyPath) : std::nullopt;
    if (held && *held != (status == IMPORT_STATUS_IMPORTED)) return;
    made = SetStatusByCopyPath(copyPath, status) && made;
  };
  const vt::SmallFileRead read = vt::ReadFileInPieces(owed, kOwedPieceBytes, [&](std::string_view piece) {
    for (std::size_t at = 0; at < piece.size();) {
      const std::size_t end = piece.find('\n', at);
      if (end == std::string_view::npos) {
        line.append(piece.substr(at));
        break;
      }
      line.append(piece.substr(at, end - at));
      makeLine();
      line.clear();
      at = end + 1;
    }
  });
  if (read != vt::SmallFileRead::Read) {
    // None of them is made unless all of them can be read.
    bookings_ = false;
    connection_->Rollback();
    return false;
  }
  if (!EndBookings() || !made) return false;
  return vt::DeleteFile(owed) || !vt::PathExists(owed);
}
