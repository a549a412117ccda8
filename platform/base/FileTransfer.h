// File operations of the import: a copy that never leaves a partial file under its final name,
// a rename that never replaces, and the test whether another program has a file locked.
//
// The copy writes to a temporary name in the target's folder and renames it into place without
// replacing, so a process killed half-way leaves at most the temporary file, never a partial
// file under the final name. The copy is flushed to disk before the rename, so a power cut never
// leaves a cut file under the final name either; the rename itself lasts once the caller flushes
// the target's folder (FlushFolderOf), which it does before anything names the copy.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/base/FileSystem.h"

namespace vt {

enum class CopyOutcome {
  Ok,
  TargetExists,   // the final name is taken (nothing written)
  DiskFull,       // the file system or the user's quota ran out (nothing left behind)
  Failed,         // any other failure (nothing left behind); errno tells which
  SourceChanged,  // the source ended before the size it had when it was opened (nothing left behind)
};

// The two halves of CopyIntoPlace, for a caller that looks at the copy before it takes its name.
// CopyToTemporary copies from into temp (replacing a stale temporary file) from one open
// descriptor: exactly the bytes the source had when it was opened, whose stamp it stores in
// opened. PlaceCopy gives temp the permission bits mode (less every write bit when readOnly is
// set), flushes it and renames it to to without replacing. Both delete temp on every failure.
CopyOutcome CopyToTemporary(const std::string& from, const std::string& temp, FileStamp& opened);
CopyOutcome PlaceCopy(const std::string& temp, const std::string& to, bool readOnly);
// The first half of PlaceCopy, for a caller that places many copies and flushes them together
// (one flush of their file system) before any takes its name: gives temp its mode as PlaceCopy
// does and, when flush is set, flushes it. Deletes temp on failure.
CopyOutcome SealCopy(const std::string& temp, bool readOnly, bool flush);

// Writes size bytes into a new file temp (replacing a stale temporary file of that name), with the
// permission bits mode, less every write bit when readOnly is set; it is flushed later, with the
// others of its group. Deletes temp on every failure.
CopyOutcome WriteNewCopy(const std::string& temp, const void* bytes, std::size_t size, unsigned mode,
                         bool readOnly);

// Copies from into the temporary name temp (replacing a stale temporary file), gives it the
// source's permission bits without write permission when readOnly is set, and renames it to to
// without replacing. On every failure the temporary file is deleted again. beforeRename, when
// given, runs once the temporary file is complete (tests stop the process there).
CopyOutcome CopyIntoPlace(const std::string& from, const std::string& temp, const std::string& to,
                          bool readOnly, const std::function<void()>& beforeRename = {});

// Renames from to to; fails (errno EEXIST) when to exists, also when it appears meanwhile. On a
// file system without renameat2's flag the file is linked to the new name and the old name
// removed; when the old name cannot be removed, the new one goes again and the rename fails with
// the removal's error (the file is never left at both names by a rename told done). When the new
// name cannot be removed either, the file stays at both names, two links of one file: the rename
// fails all the same, and *leftAtBoth (when given) is set, so that the caller records the new name
// for a later removal (a caller that asks nothing is left with the second name). On a file system
// with neither renameat2's flag nor hard links the name is looked at last and the rename is a plain
// one: there a name made by another program between the two is replaced.
bool RenameNoReplace(const std::string& from, const std::string& to, bool* leftAtBoth = nullptr);
// The same for the name from in the folder fromFolder to the name to in toFolder, each folder
// given by its descriptor (AT_FDCWD: the working folder, or whole paths).
bool RenameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to,
                       bool* leftAtBoth = nullptr);

enum class LockTest { Free, Locked, Failed };

// Whether another process holds an advisory lock (flock or fcntl record lock) on the file.
// POSIX has no mandatory sharing: a program that merely holds the file open, for reading or for
// writing, without locking it, is not seen. Failed when the file cannot be opened for reading or a
// lock cannot be asked about.
LockTest TestFileLocks(const std::string& path);
// The same question about a file the caller has open already (for reading is enough).
LockTest TestDescriptorLocks(int fd);

// PublishFileUnderFreeName (FileSystem.h) for files that take their names together (the files of
// one output, numbered alike):
// nextNames gives a set of names, one for each temporary in order; the first set at which every
// name is free is taken whole, each file renamed without replacing. When another writer takes
// one of the set's names meanwhile, the files renamed go back to their temporary names and the
// next set is tried. names is the set taken. False (errno set; EEXIST when every set was taken)
// leaves the temporary files where they are.
bool PublishFilesUnderFreeNames(const std::vector<std::string>& temporaries,
                                const std::function<bool(std::vector<std::string>& next)>& nextNames,
                                std::vector<std::string>& names);

}  // namespace vt
