// Files and folders with the behaviour the program relies on.
//
// Every call returns whether it succeeded and leaves errno set on failure. "Read-only" means
// that no write permission bit is set. MoveFile falls back to copy-and-delete across file
// systems. WriteFileAtomic and CopyFileAtomic write to a temporary name in the target folder,
// fsync and rename, so a crash leaves either the old file or the complete new one.
#pragma once
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace vt {

struct FileInfo {
  bool isFolder = false;
  bool readOnly = false;
  uint64_t size = 0;
  int64_t modifiedUnix = 0;  // seconds since 1970, UTC
};

// Which file a path leads to (device and inode, links followed) and the state of its contents as
// the file system tells it cheaply: size, modification time and status change time (nanoseconds
// since 1970, UTC). Two stamps of one path that differ mean the file was replaced or written
// meanwhile. The change time is what tells one file's content from another's without reading it:
// it moves with every write and every change of the file's status, and the system alone sets it,
// while a program may set the modification time back. So a stamp is also the identity under which
// what is known of a file's content (a checksum's verdict) is kept: a file rewritten, grown or cut,
// or replaced under the same name, has another stamp.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  bool operator==(const FileStamp&) const = default;
  auto operator<=>(const FileStamp&) const = default;
  bool SameFile(const FileStamp& other) const { return device == other.device && inode == other.inode; }
};

// Whether something stands at a path, with three answers: a failed look (a disk error, a path too
// long, a loop of links, no permission to search a folder on the way) is neither "there" nor "not
// there", and each caller decides what it means for it. Absent only when the system says so
// (ENOENT, ENOTDIR); Error leaves errno set to the failure.
enum class Existence { Present, Absent, Error };
Existence PathExistence(const std::string& path);    // anything, links followed (stat)
Existence FileExistence(const std::string& path);    // exists and is not a folder
Existence FolderExistence(const std::string& path);  // a folder, links followed
// The name itself, not where it leads (lstat): a link leading nowhere counts as present.
Existence NameExistence(const std::string& path);

// Two-answer forms of the above: an error reads as absent. For callers to whom a failed look
// and a missing file mean the same.
bool PathExists(const std::string& path);
bool FileExists(const std::string& path);  // exists and is not a folder
bool FolderExists(const std::string& path);
// A regular file, not through a symbolic link.
bool IsRegularFile(const std::string& path);
bool GetFileInfo(const std::string& path, FileInfo& info);
bool GetFileSize(const std::string& path, uint64_t& size);
bool GetFileStamp(const std::string& path, FileStamp& stamp);
// The same look, also telling whether a regular file stands there (links followed), for a caller
// that opens the file next (ReadOnlyFile::Open).
bool GetFileStamp(const std::string& path, FileStamp& stamp, bool& regular);
// The stamp of a status the caller has read already (stat or fstat).
FileStamp StampOfStatus(const struct stat& st);
// Sets a file's modification time (nanoseconds since 1970, UTC).
bool SetModifiedTime(const std::string& path, int64_t modifiedNs);

bool IsReadOnly(const std::string& path);
bool SetReadOnly(const std::string& path, bool readOnly);
// Whether this process may make and remove entries in the folder at path (its permissions for
// this user, a file system mounted read-only).
bool CanWriteFolder(const std::string& path);

// Copies contents and permission bits. failIfExists refuses an existing target (errno EEXIST);
// without it an existing target is replaced whole (CopyFileAtomic). A failed copy leaves no file
// under a name that was free and an existing target as it was.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
// Renames; across file systems copies whole (CopyFileWhole), fsyncs and deletes the source.
// Refuses an existing target.
bool MoveFile(const std::string& from, const std::string& to);
bool DeleteFile(const std::string& path);  // also deletes a read-only file

bool CreateFolder(const std::string& path);   // one level; true if it already is a folder
bool CreateFolders(const std::string& path);  // every missing level
bool RemoveFolder(const std::string& path);   // empty folder only
bool RemoveTree(const std::string& path);     // folder and everything below it

struct FolderEntry {
  std::string name;  // component only
  bool isFolder = false;
};
// The entries of a folder, without "." and "..", sorted by name (byte order). False when the folder
// cannot be opened (errno ENOENT or ENOTDIR where it is missing) or its listing fails partway (errno
// of that failure, EIO say): entries are then empty, as a listing is never given incomplete.
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries);
// The same, asking keepGoing before each block of entries: a listing it ends fails with errno
// ECANCELED (a folder of many thousand names on a slow share is long to list).
bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries,
                const std::function<bool()>& keepGoing);

// Bytes available to an unprivileged user on the file system holding path (f_bavail).
bool DiskFreeSpace(const std::string& path, uint64_t& bytes);

bool ReadWholeFile(const std::string& path, std::string& data);
// A small file the program keeps its settings in, read whole only when it is a regular file of
// at most maxBytes: a FIFO, a device (or a link to one), a folder or an oversized file is
// refused without blocking and without reading it, so a hostile path cannot hang or flood the
// reader. data is empty unless the result is Read. followLinks false: a link at the name is
// NotAFile (a file of the program's own folder that nothing of the program makes a link).
enum class SmallFileRead { Read, Missing, NotAFile, TooLarge, Unreadable };
SmallFileRead ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& data,
                            bool followLinks = true);
// A regular file of any size read to its end in pieces of at most pieceBytes, each given to onPiece
// in order: memory stays bounded whatever its size. Looked at and opened as ReadSmallFile does
// (without waiting for a FIFO), but never through a link (a link is NotAFile). Read, or why nothing
// more could be read (TooLarge never).
SmallFileRead ReadFileInPieces(const std::string& path, std::size_t pieceBytes,
                               const std::function<void(std::string_view piece)>& onPiece);
// Whether two files hold the same bytes, read side by side in small pieces: memory stays bounded
// whatever their size. False also when either cannot be read.
bool SameFileContents(const std::string& a, const std::string& b);
// Whether the regular file at path holds exactly the size bytes at data, read piece by piece.
bool FileHoldsBytes(const std::string& path, const void* data, std::size_t size);
// Writes every byte to an open descriptor, retrying interrupted writes; false on any failure.
bool WriteAllBytes(int fd, const char* data, std::size_t size);
// What a writer killed midway or cut off by the power leaves beside path goes with
// OwnedTemporaryFile::RemoveAbandonedOf(path).
bool WriteFileAtomic(const std::string& path, std::string_view data);
// The same without flushing the file or its folder, for a caller that flushes the whole file
// system (FlushFileSystem) before anything relies on the file. Until that flush a power cut may
// leave the older file under the name, or an empty one.
bool WriteFileAtomicUnflushed(const std::string& path, std::string_view data);
bool CopyFileAtomic(const std::string& from, const std::string& to);

// An output written whole before it takes its name is made with OwnedTemporaryFile::Create.
// Gives a whole temporary file its final name: syncs it, then renames it to path. Without replace
// nothing at path is ever replaced (false, errno EEXIST, the temporary file stays); with it only
// a regular file with a write permission bit is, and the new file takes that file's mode (a
// read-only file: false, errno EACCES; anything else at path: false, errno EEXIST).
bool PublishFile(const std::string& temporary, const std::string& path, bool replace);
// PublishFile without replace for a file that may take any of several names: syncs it once, then
// renames it to each name that nextName gives in turn (putting it in its argument; false when
// none is left) until one is free, and sets name to that one. False (errno EEXIST when every
// name was taken) leaves the temporary file where it is.
bool PublishFileUnderFreeName(const std::string& temporary,
                              const std::function<bool(std::string& next)>& nextName, std::string& name);

// Whether anything at all stands at path, a symbolic link included (also one leading nowhere).
// An error reads as free: NameExistence tells the two apart.
bool NameTaken(const std::string& path);

// Where a file kept at path is read and written so that a symbolic link standing there (a file
// kept on another disk) stays a link to it: NotALink with target = path when no link stands at
// path (nothing at all, or anything else); ToFile with target = the regular file the links end
// at; ToOther with target = path for links that end at anything else (a device, a FIFO, a
// folder), which is never written through; Nowhere for a link that leads to nothing (dangling, a
// loop), target then empty.
enum class LinkEnd { NotALink, ToFile, ToOther, Nowhere };
LinkEnd FollowLinks(const std::string& path, std::string& target);

// The path with every link, "." and ".." resolved, into resolved; false (resolved untouched,
// errno set) when it cannot be: nothing there, a loop, or a failed look at a component.
bool ResolvePath(const std::string& path, std::string& resolved);

// A new empty folder with a unique name below parent ("<parent>/<prefix>XXXXXX").
bool CreateUniqueFolder(const std::string& parent, std::string_view prefix, std::string& created);

}  // namespace vt
