// Durable commits (see DurableCommits.h).
//
// Why these settings, and not others:
// - Without syncs ("synchronous" OFF) the engine writes the database before its journal is on
//   disk: a power cut then loses whole commits and can leave the file itself damaged, which no
//   later start can mend. It saves little once several files share a commit.
// - With the journal deleted at each commit (the engine's default), the deletion is the moment of
//   the commit, and the engine does not sync the folder after it: after a cut the journal may come
//   back and undo a commit that was reported done, while the import list already booked the file.
//   A journal truncated at the commit makes the truncation that moment, and the full syncs write
//   it to disk before the commit returns; it also spares the making and removing of a journal
//   file at every commit. Where truncation cannot be set, "synchronous" EXTRA syncs the folder
//   after the deletion instead.
// - A write-ahead log would sync less, but its frames and shared-memory index do not pass through
//   our data-file header the same way, and copies of a storage folder (backup, restore) would miss
//   what the log still holds: the rollback journal keeps both simple.
#include "store/DurableCommits.h"

#include <memory>
#include <string>

#include "store/CRDBConnection.h"

namespace vtstore {

bool UseDurableCommits(CRDBConnection& connection) {
  std::string mode;
  if (auto statement = connection.CreateStatement();
      statement && statement->Prepare("PRAGMA journal_mode = TRUNCATE;") == RDB_OK &&
      statement->Execute() == RDB_OK && statement->Fetch() == RDB_ROW)
    statement->GetText(0, mode);
  return connection.Execute(mode == "truncate" ? "PRAGMA synchronous = FULL;"
                                               : "PRAGMA synchronous = EXTRA;") == RDB_OK;
}

}  // namespace vtstore
