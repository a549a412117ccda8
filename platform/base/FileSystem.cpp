// Files and folders over POSIX (see FileSystem.h).
#include "platform/base/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "platform/base/FileTransfer.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/Paths.h"
#include "platform/base/PointedCalls.h"
#include "platform/base/RegularFile.h"
#include "platform/base/RetryInterrupted.h"

namespace vt {

namespace {

// The mode of a new file the program makes, before the umask takes its part.
constexpr mode_t kNewFileMode = 0644;

// Closes a descriptor on every path out, keeping errno of the failure being reported.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd, other.fd);
    return *this;
  }
  ~Fd() {
    if (fd >= 0) {
      int saved = errno;
      ::close(fd);
      errno = saved;
    }
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

bool CopyContents(int in, int out) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (!vt::WriteAllBytes(out, buffer, std::size_t(n))) return false;
  }
}

// Makes the rename of a new entry durable by syncing its folder. A sync that fails is a write
// that failed: the new name may not survive a power cut, so the caller must not report success.
bool SyncFolderOf(const std::string& path) {
  std::string parent(ParentPath(path));
  Fd folder(RetryInterrupted(
      [&] { return ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  return folder.fd >= 0 && ::fsync(folder.fd) == 0;
}

// The last steps of every file written whole under a temporary name, open at file: it gets its
// mode (none: keeps the one it has) and is synced, then closed.
bool SealFile(Fd& file, std::optional<mode_t> mode, bool flush = true) {
  const bool ok = (!mode || pointed::Fchmod(file.fd, *mode) == 0) && (!flush || ::fsync(file.fd) == 0);
  return ::close(std::exchange(file.fd, -1)) == 0 && ok;
}

// Opens a whole temporary file for its last steps (SealFile), never through a link.
int OpenTemporaryToSeal(const std::string& temporary) {
  return RetryInterrupted([&] { return ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); });
}

// Renames a sealed file to its final name and syncs the folder, so that the name lasts as well.
// Without replace nothing at to is ever replaced (false, errno EEXIST). A sync that fails is
// reported: a power cut may still undo the rename. A name that was free goes again then; a file
// that was replaced cannot come back, and the new one stays in its place, whole.
bool RenameSealed(const std::string& from, const std::string& to, bool replace, bool flush = true) {
  bool existed = false;
  if (replace) {
    existed = NameTaken(to);
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
  } else if (!RenameNoReplace(from, to)) {
    return false;
  }
  if (!flush || SyncFolderOf(to)) return true;
  if (!existed) {
    const int saved = errno;
    ::unlink(to.c_str());
    errno = saved;
  }
  return false;
}

// The answer of a stat or lstat that gave result (0 or -1, errno set).
Existence ExistenceOf(int result) {
  if (result == 0) return Existence::Present;
  return errno == ENOENT || errno == ENOTDIR ? Existence::Absent : Existence::Error;
}

}  // namespace

Existence PathExistence(const std::string& path) {
  struct stat st;
  return ExistenceOf(pointed::Stat(path.c_str(), &st));
}

Existence FileExistence(const std::string& path) {
  struct stat st;
  const Existence e = ExistenceOf(pointed::Stat(path.c_str(), &st));
  return e == Existence::Present && S_ISDIR(st.st_mode) ? Existence::Absent : e;
}

Existence FolderExistence(const std::string& path) {
  struct stat st;
  const Existence e = ExistenceOf(pointed::Stat(path.c_str(), &st));
  return e == Existence::Present && !S_ISDIR(st.st_mode) ? Existence::Absent : e;
}

Existence NameExistence(const std::string& path) {
  struct stat st;
  return ExistenceOf(pointed::Lstat(path.c_str(), &st));
}

bool PathExists(const std::string& path) { return PathExistence(path) == Existence::Present; }

bool FileExists(const std::string& path) { return FileExistence(path) == Existence::Present; }

bool FolderExists(const std::string& path) { return FolderExistence(path) == Existence::Present; }

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return pointed::Lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool GetFileInfo(const std::string& path, FileInfo& info) {
  struct stat st;
  if (pointed::Stat(path.c_str(), &st) != 0) return false;
  info.isFolder = S_ISDIR(st.st_mode);
  info.readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  info.size = uint64_t(st.st_size);
  info.modifiedUnix = int64_t(st.st_mtime);
  return true;
}

FileStamp StampOfStatus(const struct stat& st) {
  FileStamp stamp;
  stamp.device = uint64_t(st.st_dev);
  stamp.inode = uint64_t(st.st_ino);
  stamp.size = uint64_t(st.st_size);
  stamp.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
  stamp.changedNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + int64_t(st.st_ctim.tv_nsec);
  return stamp;
}

bool GetFileStamp(const std::string& path, FileStamp& stamp) {
  bool regular = false;
  return GetFileStamp(path, stamp, regular);
}

bool GetFileStamp(const std::string& path, FileStamp& stamp, bool& regular) {
  struct stat st;
  if (pointed::Stat(path.c_str(), &st) != 0) return false;
  stamp = StampOfStatus(st);
  regular = S_ISREG(st.st_mode);
  return true;
}

bool SetModifiedTime(const std::string& path, int64_t modifiedNs) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = time_t(modifiedNs / 1000000000);
  times[1].tv_nsec = long(modifiedNs % 1000000000);
  if (times[1].tv_nsec < 0) {
    times[1].tv_sec -= 1;
    times[1].tv_nsec += 1000000000;
  }
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool GetFileSize(const std::string& path, uint64_t& size) {
  FileInfo info;
  if (!GetFileInfo(path, info)) return false;
  size = info.size;
  return true;
}

bool IsReadOnly(const std::string& path) {
  FileInfo info;
  return GetFileInfo(path, info) && info.readOnly;
}

bool SetReadOnly(const std::string& path, bool readOnly) {
  struct stat st;
  if (pointed::Stat(path.c_str(), &st) != 0) return false;
  mode_t mode = st.st_mode & 07777;
  if (readOnly) {
    mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
  } else {
    mode |= S_IWUSR;
  }
  return pointed::Chmod(path.c_str(), mode) == 0;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  Fd in(RetryInterrupted([&] { return ::open(from.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (in.fd < 0) return false;
  struct stat st;
  if (pointed::Fstat(in.fd, &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  struct stat target;
  if (pointed::Stat(to.c_str(), &target) == 0) {
    // Opening the target with truncation would empty a source that is the same file.
    if (target.st_dev == st.st_dev && target.st_ino == st.st_ino) {
      errno = failIfExists ? EEXIST : EINVAL;
      return false;
    }
    // Like the old platform: an existing read-only target is not overwritten.
    if (!failIfExists && (target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      errno = EACCES;
      return false;
    }
  }
  // A file standing at to is replaced whole, never emptied first: a failed copy leaves it as it was.
  if (!failIfExists) return CopyFileAtomic(from, to);
  Fd out(RetryInterrupted([&] { return ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }));
  if (out.fd < 0) return false;
  if (CopyContents(in.fd, out.fd) && pointed::Fchmod(out.fd, st.st_mode & 07777) == 0 &&
      ::close(std::exchange(out.fd, -1)) == 0)
    return true;
  // The name was free before: a cut copy does not keep it.
  const int saved = errno;
  ::unlink(to.c_str());
  errno = saved;
  return false;
}

bool MoveFile(const std::string& from, const std::string& to) {
  if (PathExists(to)) {
    errno = EEXIST;
    return false;
  }
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  // Another file system: copy durably, then delete the source. A failed copy leaves the source.
  if (FolderExists(from)) {
    errno = EXDEV;
    return false;
  }
  // Through a recorded temporary, so that a kill midway leaves nothing beside to for good.
  if (!CopyFileWhole(from, to, false)) return false;
  if (::unlink(from.c_str()) != 0) {
    int saved = errno;
    ::unlink(to.c_str());
    errno = saved;
    return false;
  }
  return true;
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool CreateFolder(const std::string& path) {
  if (pointed::Mkdir(path.c_str(), 0777) == 0) return true;
  if (errno == EEXIST && FolderExists(path)) return true;
  return false;
}

bool CreateFolders(const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  if (FolderExists(path)) return true;
  std::string parent(ParentPath(path));
  if (!parent.empty() && parent != path && !CreateFolders(parent)) return false;
  return CreateFolder(path);
}

bool RemoveFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool RemoveTree(const std::string& path) {
  struct stat st;
  if (pointed::Lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
  std::vector<FolderEntry> entries;
  if (!ListFolder(path, entries)) return false;
  bool ok = true;
  for (const auto& entry : entries) ok = RemoveTree(JoinPath(path, entry.name)) && ok;
  return ok && ::rmdir(path.c_str()) == 0;
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries) {
  return ListFolder(path, entries, {});
}

bool ListFolder(const std::string& path, std::vector<FolderEntry>& entries,
                const std::function<bool()>& keepGoing) {
  entries.clear();
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return false;
  // readdir ends a listing and fails it alike, with NULL: only errno tells a failure, which leaves
  // the listing incomplete.
  constexpr std::size_t kBlock = 256;
  for (std::size_t read = 0;; ++read) {
    if (keepGoing && read % kBlock == 0 && !keepGoing()) {
      ::closedir(dir);
      entries.clear();
      errno = ECANCELED;
      return false;
    }
    errno = 0;
    struct dirent* e = ::readdir(dir);
    if (!e) {
      const int error = errno;
      ::closedir(dir);
      if (error == 0) break;
      entries.clear();
      errno = error;
      return false;
    }
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    FolderEntry entry;
    entry.name = name;
    if (e->d_type == DT_DIR) {
      entry.isFolder = true;
    } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      entry.isFolder = FolderExists(JoinPath(path, name));
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

bool DiskFreeSpace(const std::string& path, uint64_t& bytes) {
  struct statvfs sv;
  if (pointed::Statvfs(path.c_str(), &sv) != 0) return false;
  bytes = uint64_t(sv.f_bavail) * uint64_t(sv.f_frsize);
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& data) {
  Fd in(RetryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (in.fd < 0) return false;
  data.clear();
  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(in.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    data.append(buffer, std::size_t(n));
  }
}

// Reads up to size bytes, fewer only at the end of the file; -1 on an error.
static ssize_t ReadFully(int fd, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += std::size_t(n);
  }
  return ssize_t(done);
}

// How ReadRegularFile reads: whether a link at the path is followed (else the name itself must be
// a regular file), the most bytes taken, and the size of each piece.
struct RegularFileRead {
  bool followLinks = true;
  uint64_t maxBytes = UINT64_MAX;
  std::size_t pieceBytes = 1 << 16;
};

// The one open-check-read of both readers below: a regular file read to its end in pieces given to
// onPiece, never past the limit (a file that grew meanwhile is refused, never cut short).
static SmallFileRead ReadRegularFile(const std::string& path, const RegularFileRead& how,
                                     const std::function<void(std::string_view piece)>& onPiece) {
  assert(how.pieceBytes > 0);
  // Looked at before it is opened: opening a device may already do something.
  struct stat named;
  if ((how.followLinks ? pointed::Stat(path.c_str(), &named) : pointed::Lstat(path.c_str(), &named)) != 0)
    return errno == ENOENT || errno == ENOTDIR ? SmallFileRead::Missing : SmallFileRead::Unreadable;
  if (!S_ISREG(named.st_mode)) return SmallFileRead::NotAFile;
  if (uint64_t(named.st_size) > how.maxBytes) return SmallFileRead::TooLarge;
  // Without blocking, and looked at again once open: a FIFO or a link put in its place meanwhile
  // does not wait for a writer, nor lead elsewhere.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (how.followLinks ? 0 : O_NOFOLLOW);
  struct stat opened {};
  Fd in(OpenRegularFile(path.c_str(), flags, 0, nullptr, &opened));
  if (in.fd < 0)
    return errno == ENOENT                                              ? SmallFileRead::Missing
           : errno == ELOOP || (errno == EINVAL && opened.st_mode != 0) ? SmallFileRead::NotAFile
                                                                        : SmallFileRead::Unreadable;
  std::unique_ptr<char[]> piece(new (std::nothrow) char[how.pieceBytes]);
  if (!piece) return SmallFileRead::Unreadable;
  uint64_t total = 0;
  for (;;) {
    const ssize_t n = ReadFully(in.fd, piece.get(), how.pieceBytes);
    if (n < 0) return SmallFileRead::Unreadable;
    total += uint64_t(n);
    if (total > how.maxBytes) return SmallFileRead::TooLarge;
    if (n > 0) onPiece(std::string_view(piece.get(), std::size_t(n)));
    if (std::size_t(n) < how.pieceBytes) return SmallFileRead::Read;
  }
}

SmallFileRead ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& data,
                            bool followLinks) {
  data.clear();
  const SmallFileRead read = ReadRegularFile(path, {.followLinks = followLinks, .maxBytes = maxBytes},
                                             [&](std::string_view piece) { data.append(piece); });
  if (read != SmallFileRead::Read) data.clear();
  return read;
}

SmallFileRead ReadFileInPieces(const std::string& path, std::size_t pieceBytes,
                               const std::function<void(std::string_view piece)>& onPiece) {
  return ReadRegularFile(path, {.followLinks = false, .pieceBytes = pieceBytes}, onPiece);
}

bool SameFileContents(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  Fd first(OpenRegularFile(a.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0, nullptr, &sa));
  Fd second(OpenRegularFile(b.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0, nullptr, &sb));
  if (first.fd < 0 || second.fd < 0 || sa.st_size != sb.st_size) return false;
  constexpr std::size_t kPiece = 1 << 16;
  std::unique_ptr<char[]> pieces(new (std::nothrow) char[2 * kPiece]);
  if (!pieces) return false;
  char* pa = pieces.get();
  char* pb = pa + kPiece;
  for (;;) {
    const ssize_t na = ReadFully(first.fd, pa, kPiece);
    const ssize_t nb = ReadFully(second.fd, pb, kPiece);
    if (na < 0 || nb < 0 || na != nb) return false;
    if (na == 0) return true;
    if (std::memcmp(pa, pb, std::size_t(na)) != 0) return false;
  }
}

bool FileHoldsBytes(const std::string& path, const void* data, std::size_t size) {
  struct stat st;
  Fd in(OpenRegularFile(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0, nullptr, &st));
  if (in.fd < 0 || uint64_t(st.st_size) != size) return false;
  constexpr std::size_t kPiece = 1 << 16;
  std::unique_ptr<char[]> piece(new (std::nothrow) char[kPiece]);
  if (!piece) return false;
  const char* expected = static_cast<const char*>(data);
  for (std::size_t at = 0;;) {
    const ssize_t n = ReadFully(in.fd, piece.get(), kPiece);
    if (n < 0 || std::size_t(n) > size - at) return false;
    if (n == 0) return at == size;
    if (std::memcmp(piece.get(), expected + at, std::size_t(n)) != 0) return false;
    at += std::size_t(n);
  }
}

// Writes through `fill` into a temporary file beside `path`, syncs it (unless flush is false) and
// renames it over path.
// The temporary is locked while it is written and until it has its name (OwnedTemporaryFile): the
// lock goes with the process, whatever ends it, so a temporary nobody holds is one a killed or
// cut-off writer left (OwnedTemporaryFile::RemoveAbandonedOf). It is sealed through a descriptor
// of its own, so that the lock is held until the rename.
template <typename Fill>
static bool WriteThroughTemporary(const std::string& path, mode_t mode, Fill fill, bool flush = true) {
  OwnedTemporaryFile temporary;
  if (!temporary.CreateForRewrite(path)) return false;
  if (fill(temporary.Descriptor())) {
    Fd file(OpenTemporaryToSeal(temporary.Path()));
    if (file.fd >= 0 && SealFile(file, mode, flush) && RenameSealed(temporary.Path(), path, true, flush))
      return true;
  }
  int saved = errno;
  ::unlink(temporary.Path().c_str());
  errno = saved;
  return false;
}

static bool WriteDataThroughTemporary(const std::string& path, std::string_view data, bool flush) {
  mode_t mode = kNewFileMode;
  struct stat st;
  if (pointed::Stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  return WriteThroughTemporary(
      path, mode, [&](int fd) { return vt::WriteAllBytes(fd, data.data(), data.size()); }, flush);
}

bool WriteFileAtomic(const std::string& path, std::string_view data) {
  return WriteDataThroughTemporary(path, data, true);
}

bool WriteFileAtomicUnflushed(const std::string& path, std::string_view data) {
  return WriteDataThroughTemporary(path, data, false);
}

bool CopyFileAtomic(const std::string& from, const std::string& to) {
  Fd in(RetryInterrupted([&] { return ::open(from.c_str(), O_RDONLY | O_CLOEXEC); }));
  if (in.fd < 0) return false;
  struct stat st;
  if (pointed::Fstat(in.fd, &st) != 0) return false;
  return WriteThroughTemporary(to, st.st_mode & 07777, [&](int fd) { return CopyContents(in.fd, fd); });
}

bool PublishFile(const std::string& temporary, const std::string& path, bool replace) {
  // Under a new name the file keeps the mode it was made with; in place of a file it takes that
  // file's mode.
  std::optional<mode_t> mode;
  if (replace) {
    struct stat st;
    if (pointed::Lstat(path.c_str(), &st) == 0) {
      // A device or a folder at path is never replaced by a file, nor a read-only file.
      if (!S_ISREG(st.st_mode)) {
        errno = EEXIST;
        return false;
      }
      if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        errno = EACCES;
        return false;
      }
      mode = st.st_mode & 07777;
    }
  }
  Fd file(OpenTemporaryToSeal(temporary));
  return file.fd >= 0 && SealFile(file, mode) && RenameSealed(temporary, path, replace);
}

bool PublishFileUnderFreeName(const std::string& temporary, const std::function<bool(std::string&)>& nextName,
                              std::string& name) {
  std::vector<std::string> names;
  const bool published = PublishFilesUnderFreeNames(
      {temporary},
      [&](std::vector<std::string>& next) {
        next.resize(1);
        return nextName(next[0]);
      },
      names);
  if (published) name = std::move(names[0]);
  return published;
}

bool PublishFilesUnderFreeNames(const std::vector<std::string>& temporaries,
                                const std::function<bool(std::vector<std::string>& next)>& nextNames,
                                std::vector<std::string>& names) {
  for (const std::string& temporary : temporaries) {
    Fd file(OpenTemporaryToSeal(temporary));
    if (file.fd < 0 || !SealFile(file, std::nullopt)) return false;
  }
  for (std::vector<std::string> candidates; nextNames(candidates);) {
    assert(candidates.size() == temporaries.size());
    // A set of which one name is taken already is passed over without a rename.
    bool free = true;
    for (const std::string& candidate : candidates) {
      const Existence existence = NameExistence(candidate);
      if (existence == Existence::Error) return false;
      free = free && existence == Existence::Absent;
    }
    if (!free) continue;
    std::size_t renamed = 0;
    while (renamed < temporaries.size() && RenameSealed(temporaries[renamed], candidates[renamed], false))
      ++renamed;
    if (renamed == temporaries.size()) {
      names = std::move(candidates);
      return true;
    }
    // A name taken meanwhile (another writer's set): the files renamed go back under their
    // temporary names, which no one else takes, and the next set is tried.
    const int saved = errno;
    while (renamed > 0) {
      --renamed;
      if (!RenameNoReplace(candidates[renamed], temporaries[renamed])) {
        errno = saved == EEXIST ? EIO : saved;
        return false;
      }
    }
    errno = saved;
    if (saved != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

bool CreateUniqueFolder(const std::string& parent, std::string_view prefix, std::string& created) {
  std::string pattern = JoinPath(parent, std::string(prefix) + "XXXXXX");
  if (!::mkdtemp(pattern.data())) return false;
  created = pattern;
  return true;
}

bool WriteAllBytes(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

bool NameTaken(const std::string& path) { return NameExistence(path) == Existence::Present; }

bool CanWriteFolder(const std::string& path) {
  return FolderExists(path) && ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

LinkEnd FollowLinks(const std::string& path, std::string& target) {
  struct stat st;
  if (pointed::Lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    target = path;
    return LinkEnd::NotALink;
  }
  // Fails on a link whose last target is missing (ENOENT) and on a loop (ELOOP).
  std::string resolved;
  if (!ResolvePath(path, resolved)) {
    target.clear();
    return LinkEnd::Nowhere;
  }
  // The resolved path holds no link, so lstat sees the file itself.
  if (!IsRegularFile(resolved)) {
    target = path;
    return LinkEnd::ToOther;
  }
  target = resolved;
  return LinkEnd::ToFile;
}

bool ResolvePath(const std::string& path, std::string& resolved) {
  std::unique_ptr<char, decltype(&std::free)> found(pointed::Realpath(path.c_str()), &std::free);
  if (!found) return false;
  resolved = found.get();
  return true;
}

}  // namespace vt
