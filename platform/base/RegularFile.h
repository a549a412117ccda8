// Regular files only: an open that never waits on what stands at a name and takes nothing but a
// regular file, and the words for what stands there instead.
//
// A FIFO, a device or a socket put at the name of a file the program opens would hold an open for
// reading until a writer came (and a signal only retries it), or answer reads that never end; a
// folder answers every read with an error. The program takes none of them for one of its files,
// and tells the user what stands in the way (a FIFO, a folder, ...) and where, so that it can be
// removed.
#pragma once
#include <string>

struct stat;

namespace vt {

// What stands at a name.
enum class FileKind {
  Absent,
  Regular,
  Folder,
  Fifo,
  Socket,
  CharacterDevice,
  BlockDevice,
  SymbolicLink,
  Unknown
};

// The kind of a file of that mode (st_mode).
FileKind FileKindOfMode(unsigned mode);
// What stands at path itself, a symbolic link not followed; Unknown when it cannot be looked at.
FileKind FileKindAt(const std::string& path);
// The kind in words, with its article, for a message: "a FIFO", "a folder", "a socket", ...
const char* FileKindWords(FileKind kind);
// The message about a file of that kind standing where the program needs a regular file:
// "<path> is a FIFO, not a regular file: remove it".
std::string InTheWayText(const std::string& path, FileKind kind);

// Opens path as open(2) does with flags (and mode, for a file it creates), never waiting: the
// open is made without blocking, the descriptor's file is looked at, and anything but a regular
// file is closed again at once (-1, errno EINVAL, and *refused its kind when given). A regular
// file's descriptor blocks again unless flags asked otherwise. -1 with the open's errno when it
// fails (a FIFO opened only for writing that nobody reads: ENXIO, a folder opened for writing:
// EISDIR, a symbolic link with O_NOFOLLOW: ELOOP; *refused is then what stands there). *status,
// when given, receives the open file's status, read once to judge it (a refused file's too).
int OpenRegularFile(const char* path, int flags, unsigned mode, FileKind* refused = nullptr,
                    struct stat* status = nullptr);

}  // namespace vt
