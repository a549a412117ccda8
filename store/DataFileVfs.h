// The data-file header of every database of the system.
//
// Our databases carry "_MRVN_DATA_FILE\0" where the engine writes and expects its standard
// 16-byte header "SQLite format 3\0", so that a plain engine does not take them for its own and
// ours does not take a plain engine's file. A VFS over the system library's default (unix) VFS
// exchanges the two strings at offset 0 of main database files (attached ones too) on every read
// and write; a file that carries the standard header is shown to the engine with a damaged one,
// so the open fails as "not a database", and what the engine writes into it (the rollback of
// its hot journal) never gives it our header. Journals and temporary files pass through untouched
// (a journal holds page 1 as the engine saw it, and rolling it back writes it through the main
// file again). The io-methods are version 2: no memory-mapped reads can bypass the exchange.
// Every file the engine opens for a database (the main file, its journal, its write-ahead log and
// its shared-memory index) is taken only when it is a regular file, and never waited on: the open
// is made without blocking and anything else stands refused (a FIFO at the journal's name would
// hold the open until a writer came, and the process would hang, deaf to the end of its session).
// The engine then fails as for a file it cannot open, and each refusal is kept, so that the
// program tells what stands in the way and where (RefusedDatabaseFiles).
// A main database file's write has a failure point (vt/store/database-write,
// platform/base/FaultPoint.h), so that a test fills the disk under the index at an exact write.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/RegularFile.h"

namespace vtstore {

// The header our database files carry on disk, and the engine's own.
extern const char kDataFileHeader[16];
extern const char kEngineFileHeader[16];

// Registers the VFS as the engine's default, once per process. Every opening path of the
// wrapper calls it before it opens a database; calling it again does nothing. False only when
// the engine has no default VFS to wrap or refuses the registration.
bool InstallDataFileVfs();

// Whether a connection of this process has the database file open (as its main or an attached
// database). Raw copies of a database file must wait until it is not: on this platform closing
// any descriptor of a file drops the locks the engine holds on it.
bool IsDatabaseFileOpen(const std::string& path);

// How many reads of a main database file failed on the calling thread so far. The engine may take
// a failed read for something else (a page it could not read for a damaged one, say); the wrapper
// compares the count before and after a call, so that such a failure is told as an I/O error.
uint64_t FailedDatabaseReads();

// The system's error (errno) of the last call on a main database file (a read, a write, a sync,
// a truncation) that failed on the calling thread; 0 when none did. The engine keeps no error of
// some failures it reports (a write that failed at a commit): the wrapper tells them with this.
int LastDatabaseFileError();

// Why the engine holds the main database file at path read-only: the system's error (EROFS, EACCES,
// EPERM) with which the last open of it for writing in this process failed, after which the engine
// opened it for reading alone and refuses every write with its own "read-only"; 0 when the last
// such open succeeded, or none failed.
int ReadOnlyOpenError(const std::string& path);

// A file the engine (or the storage itself) was refused because it is not a regular file: its path
// and what it is.
struct SRefusedDatabaseFile {
  std::string path;
  vt::FileKind kind = vt::FileKind::Unknown;
  bool operator==(const SRefusedDatabaseFile&) const = default;
};
// The files refused so far in this process (on any thread), in the order of their first refusal,
// each once.
std::vector<SRefusedDatabaseFile> RefusedDatabaseFiles();
// Keeps a refusal of a storage's own file that the engine does not open (a move's intent), made
// the same way and told with the others: its path and what stands there instead.
void NoteRefusedFile(const std::string& path, vt::FileKind kind);

}  // namespace vtstore
