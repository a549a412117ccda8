// CVTImportList: the bookings of moves owed to the list (see CVTImportList.h).
//
// The file holds one line a booking, "<status>\t<copy path>\n", appended and synced (with its
// folder when it is new) before the caller is told the bookings are kept; a line cut short by a
// power cut has no line end and is left out. The owed bookings are made in one commit of the list;
// only then does the file go, so a cut in between makes them again at the next session, which
// changes nothing (a booking sets a status). Every append after the first begins with a line end:
// a line cut short by a cut stays a line of its own, and never swallows the next booking.
#include <cstdlib>

#include "platform/base/AppendFile.h"
#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "store/CVTImportList.h"

namespace {

constexpr std::size_t kMaxOwedBytes = 64 * 1024 * 1024;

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
  vt::AppendFile file;
  if (!file.Open(owed) || !file.Write(text)) return false;
  file.Close();
  return vt::FlushFileToDisk(owed) && (!isNew || vt::FlushFolderToDisk(std::string(vt::ParentPath(owed))));
}

bool CVTImportList::HasOwedBookings() const { return !path_.empty() && vt::PathExists(OwedPathOf(path_)); }

bool CVTImportList::SettleOwedBookings(
    const std::function<std::optional<bool>(const std::string& copyPath)>& holdsFile) {
  if (!HasOwedBookings()) return true;
  const std::string owed = OwedPathOf(path_);
  std::string text;
  if (vt::ReadSmallFile(owed, kMaxOwedBytes, text) != vt::SmallFileRead::Read || !connection_ || bookings_)
    return false;
  if (!BeginBookings()) return false;
  bool made = true;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // cut short: never told kept
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0 || tab + 1 == line.size()) continue;
    const int status = std::atoi(line.substr(0, tab).c_str());
    const std::string copyPath = line.substr(tab + 1);
    if (!IsBookedStatus(status)) continue;
    const std::optional<bool> held = holdsFile ? holdsFile(copyPath) : std::nullopt;
    if (held && *held != (status == IMPORT_STATUS_IMPORTED)) continue;
    made = SetStatusByCopyPath(copyPath, status) && made;
  }
  if (!EndBookings() || !made) return false;
  return vt::DeleteFile(owed) || !vt::PathExists(owed);
}
