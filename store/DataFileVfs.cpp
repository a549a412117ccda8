// The data-file header VFS (see DataFileVfs.h).
//
// Each file we open is a HeaderFile whose real file (the base VFS's own structure) follows it in
// the same allocation. Files other than main databases are opened by the base VFS directly in our
// memory, so they run on the base's own methods and cost nothing extra.
#include "store/DataFileVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/FaultPoint.h"
#include "platform/base/FileDurability.h"

namespace vtstore {

const char kDataFileHeader[16] = {'_', 'M', 'R', 'V', 'N', '_', 'D', 'A',
                                  'T', 'A', '_', 'F', 'I', 'L', 'E', '\0'};
const char kEngineFileHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                    'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

namespace {

constexpr int kHeaderSize = 16;
// What the engine is shown in place of a standard header on disk: not its magic, so it refuses.
const char kRefusedHeader[16] = {};

struct HeaderFile {
  sqlite3_file base;   // our methods
  sqlite3_file* real;  // the base VFS's file, right behind this structure
  const char* name;    // the engine's full path name, valid until the close
};

// The main database files open in this process, one entry per open file (raw copies of them
// must wait until they are closed: closing any descriptor of a file drops the engine's locks).
// Never destroyed: connections of static objects may close during the process's exit.
std::mutex& OpenMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::vector<std::string>& OpenNames() {
  static auto* names = new std::vector<std::string>;
  return *names;
}

sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

// The refused files (RefusedDatabaseFiles). Never destroyed, like the open names.
std::vector<SRefusedDatabaseFile>& RefusedFiles() {
  static auto* files = new std::vector<SRefusedDatabaseFile>;
  return *files;
}

// The system's errors of the failed opens for writing of main database files, by path
// (ReadOnlyOpenError). Never destroyed, like the open names.
std::unordered_map<std::string, int>& ReadOnlyOpens() {
  static auto* opens = new std::unordered_map<std::string, int>;
  return *opens;
}

// The base VFS's open(2), which every open of the engine's files goes through.
using OpenCall = int (*)(const char*, int, int);
OpenCall g_systemOpen = nullptr;
// Set while the engine opens a database's file through us (VfsOpen, HeaderShmMap): the base VFS
// also opens what is no database file (a folder it syncs), and those open as they always did.
thread_local bool t_openingDatabaseFile = false;

class OpeningDatabaseFile {
 public:
  OpeningDatabaseFile() : was_(t_openingDatabaseFile) { t_openingDatabaseFile = true; }
  ~OpeningDatabaseFile() { t_openingDatabaseFile = was_; }
  OpeningDatabaseFile(const OpeningDatabaseFile&) = delete;
  OpeningDatabaseFile& operator=(const OpeningDatabaseFile&) = delete;

 private:
  bool was_;
};

// The system's error of the last open of a database's file that failed on this thread: the engine
// opens a main database it cannot open for writing read-only next, and VfsOpen keeps why.
thread_local int t_lastOpenError = 0;

int EngineOpen(const char* path, int flags, int mode) {
  // The null device is what the base VFS opens in place of a descriptor it will not use (a
  // database file given descriptor 0, 1 or 2, while the process runs with one of them closed).
  if (!t_openingDatabaseFile || std::strcmp(path, "/dev/null") == 0) return g_systemOpen(path, flags, mode);
  vt::FileKind refused = vt::FileKind::Regular;
  const int fd = vt::OpenRegularFile(path, flags, unsigned(mode), &refused);
  if (fd < 0) t_lastOpenError = errno;
  if (fd < 0 && refused != vt::FileKind::Regular) {
    const int error = errno;
    NoteRefusedFile(path, refused);
    errno = error;
  }
  return fd;
}

sqlite3_vfs* BaseVfs() { return static_cast<sqlite3_vfs*>(g_vfs.pAppData); }
sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<HeaderFile*>(f)->real; }

// The on-disk header -> what the engine sees.
const char* ShownHeader(const unsigned char* onDisk) {
  if (std::memcmp(onDisk, kDataFileHeader, kHeaderSize) == 0) return kEngineFileHeader;
  if (std::memcmp(onDisk, kEngineFileHeader, kHeaderSize) == 0) return kRefusedHeader;
  return nullptr;  // anything else passes unchanged (and is refused by the engine)
}

// Reads of main database files that failed on this thread (FailedDatabaseReads).
thread_local uint64_t t_failedReads = 0;
// The system's error of the last call on a main database file that failed on this thread
// (LastDatabaseFileError).
thread_local int t_lastFileError = 0;

// rc as a call on a main database file returned it, noting the system's error of a failure.
int Noted(int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) t_lastFileError = errno != 0 ? errno : EIO;
  return rc;
}

int HeaderClose(sqlite3_file* f) {
  if (const char* name = reinterpret_cast<HeaderFile*>(f)->name) {
    std::lock_guard<std::mutex> hold(OpenMutex());
    for (auto it = OpenNames().begin(); it != OpenNames().end(); ++it) {
      if (*it == name) {
        OpenNames().erase(it);
        break;
      }
    }
  }
  sqlite3_file* real = Real(f);
  int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
  f->pMethods = nullptr;
  return rc;
}

int HeaderRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  sqlite3_file* real = Real(f);
  int rc = Noted(real->pMethods->xRead(real, buffer, amount, offset));
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) ++t_failedReads;
  if (offset >= kHeaderSize || (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ)) return rc;
  unsigned char header[kHeaderSize];
  auto* out = static_cast<unsigned char*>(buffer);
  if (offset == 0 && amount >= kHeaderSize && rc == SQLITE_OK) {
    std::memcpy(header, out, kHeaderSize);
  } else {
    // A read that covers the header only partly (or ended early): look at the whole header.
    int hrc = real->pMethods->xRead(real, header, kHeaderSize, 0);
    if (hrc == SQLITE_IOERR_SHORT_READ) return rc;  // a short file has no header to exchange
    if (hrc != SQLITE_OK) {
      // The header could not be read: the bytes given would show the engine a header it takes
      // for no database of its own.
      ++t_failedReads;
      return SQLITE_IOERR_READ;
    }
  }
  const char* shown = ShownHeader(header);
  if (!shown) return rc;
  sqlite3_int64 end = offset + amount < kHeaderSize ? offset + amount : kHeaderSize;
  std::memcpy(out, shown + offset, std::size_t(end - offset));
  return rc;
}

int HeaderWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  // A test's failed write: a full disk as the engine's own write reports one, any other error as
  // a failed write.
  if (vt::FaultFires(vt::fault_point::kDatabaseWrite))
    return Noted(errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE);
  sqlite3_file* real = Real(f);
  if (offset >= kHeaderSize) return Noted(real->pMethods->xWrite(real, buffer, amount, offset));
  // A file that carries the engine's standard header is not ours and stays as it is: rolling
  // back its hot journal must not turn it into one of ours that the open then accepts.
  unsigned char onDisk[kHeaderSize];
  if (real->pMethods->xRead(real, onDisk, kHeaderSize, 0) == SQLITE_OK &&
      std::memcmp(onDisk, kEngineFileHeader, kHeaderSize) == 0)
    return Noted(real->pMethods->xWrite(real, buffer, amount, offset));
  auto* in = static_cast<const unsigned char*>(buffer);
  std::vector<unsigned char> copy(in, in + amount);
  if (offset == 0 && amount >= kHeaderSize) {
    if (std::memcmp(in, kEngineFileHeader, kHeaderSize) == 0)
      std::memcpy(copy.data(), kDataFileHeader, kHeaderSize);
  } else {
    // The engine writes page 1 whole; a partial header write is exchanged byte by byte.
    for (sqlite3_int64 i = offset; i < kHeaderSize && i < offset + amount; ++i) {
      if (in[i - offset] == static_cast<unsigned char>(kEngineFileHeader[i]))
        copy[std::size_t(i - offset)] = static_cast<unsigned char>(kDataFileHeader[i]);
    }
  }
  return Noted(real->pMethods->xWrite(real, copy.data(), amount, offset));
}

int HeaderTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return Noted(Real(f)->pMethods->xTruncate(Real(f), size));
}
int HeaderSync(sqlite3_file* f, int flags) { return Noted(Real(f)->pMethods->xSync(Real(f), flags)); }
int HeaderFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int HeaderLock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int HeaderUnlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int HeaderCheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int HeaderFileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int HeaderSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int HeaderDeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int HeaderShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  sqlite3_file* real = Real(f);
  if (real->pMethods->iVersion < 2 || !real->pMethods->xShmMap) return SQLITE_IOERR;
  const OpeningDatabaseFile opening;  // the first map opens the shared-memory index
  return real->pMethods->xShmMap(real, page, size, extend, out);
}
int HeaderShmLock(sqlite3_file* f, int offset, int n, int flags) {
  sqlite3_file* real = Real(f);
  if (real->pMethods->iVersion < 2 || !real->pMethods->xShmLock) return SQLITE_IOERR;
  return real->pMethods->xShmLock(real, offset, n, flags);
}
void HeaderShmBarrier(sqlite3_file* f) {
  sqlite3_file* real = Real(f);
  if (real->pMethods->iVersion >= 2 && real->pMethods->xShmBarrier) real->pMethods->xShmBarrier(real);
}
int HeaderShmUnmap(sqlite3_file* f, int deleteFlag) {
  sqlite3_file* real = Real(f);
  if (real->pMethods->iVersion < 2 || !real->pMethods->xShmUnmap) return SQLITE_OK;
  return real->pMethods->xShmUnmap(real, deleteFlag);
}

int VfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  sqlite3_vfs* base = BaseVfs();
  const OpeningDatabaseFile opening;
  if (!(flags & SQLITE_OPEN_MAIN_DB)) return base->xOpen(base, name, file, flags, outFlags);
  auto* header = reinterpret_cast<HeaderFile*>(file);
  header->real = reinterpret_cast<sqlite3_file*>(header + 1);
  header->name = nullptr;
  int opened = 0;
  t_lastOpenError = 0;
  int rc = base->xOpen(base, name, header->real, flags, &opened);
  if (outFlags) *outFlags = opened;
  if (rc == SQLITE_OK && name) {
    // Asked for writing and opened read-only: every write fails later with the engine's own
    // "read-only" and no reason of its own, so the reason of the failed open is kept.
    const bool fellBack = (flags & SQLITE_OPEN_READWRITE) && (opened & SQLITE_OPEN_READONLY);
    const int error = t_lastOpenError;
    std::lock_guard<std::mutex> hold(OpenMutex());
    if (fellBack && (error == EROFS || error == EACCES || error == EPERM))
      ReadOnlyOpens()[name] = error;
    else
      ReadOnlyOpens().erase(name);
  }
  // The engine calls xClose whenever pMethods is set, also after a failed open.
  file->pMethods = header->real->pMethods ? &g_methods : nullptr;
  if (rc == SQLITE_OK && name && file->pMethods) {
    std::lock_guard<std::mutex> hold(OpenMutex());
    OpenNames().emplace_back(name);
    header->name = name;
  }
  return rc;
}

int VfsDelete(sqlite3_vfs*, const char* name, int syncDir) {
  return BaseVfs()->xDelete(BaseVfs(), name, syncDir);
}
int VfsAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return BaseVfs()->xAccess(BaseVfs(), name, flags, out);
}
int VfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return BaseVfs()->xFullPathname(BaseVfs(), name, size, out);
}
void* VfsDlOpen(sqlite3_vfs*, const char* name) { return BaseVfs()->xDlOpen(BaseVfs(), name); }
void VfsDlError(sqlite3_vfs*, int size, char* out) { BaseVfs()->xDlError(BaseVfs(), size, out); }
void (*VfsDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return BaseVfs()->xDlSym(BaseVfs(), handle, symbol);
}
void VfsDlClose(sqlite3_vfs*, void* handle) { BaseVfs()->xDlClose(BaseVfs(), handle); }
int VfsRandomness(sqlite3_vfs*, int size, char* out) { return BaseVfs()->xRandomness(BaseVfs(), size, out); }
int VfsSleep(sqlite3_vfs*, int micros) { return BaseVfs()->xSleep(BaseVfs(), micros); }
int VfsCurrentTime(sqlite3_vfs*, double* out) { return BaseVfs()->xCurrentTime(BaseVfs(), out); }
int VfsGetLastError(sqlite3_vfs*, int size, char* out) {
  return BaseVfs()->xGetLastError ? BaseVfs()->xGetLastError(BaseVfs(), size, out) : 0;
}
int VfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return BaseVfs()->xCurrentTimeInt64(BaseVfs(), out);
}

}  // namespace

uint64_t FailedDatabaseReads() { return t_failedReads; }

int LastDatabaseFileError() { return t_lastFileError; }

std::vector<SRefusedDatabaseFile> RefusedDatabaseFiles() {
  std::lock_guard<std::mutex> hold(OpenMutex());
  return RefusedFiles();
}

int ReadOnlyOpenError(const std::string& path) {
  std::lock_guard<std::mutex> hold(OpenMutex());
  const auto it = ReadOnlyOpens().find(path);
  return it == ReadOnlyOpens().end() ? 0 : it->second;
}

void NoteRefusedFile(const std::string& path, vt::FileKind kind) {
  std::lock_guard<std::mutex> hold(OpenMutex());
  SRefusedDatabaseFile file{path, kind};
  std::vector<SRefusedDatabaseFile>& files = RefusedFiles();
  if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(std::move(file));
}

bool IsDatabaseFileOpen(const std::string& path) {
  std::lock_guard<std::mutex> hold(OpenMutex());
  for (const std::string& name : OpenNames())
    if (name == path || vt::IsSameFileObject(name, path)) return true;
  return false;
}

namespace {

bool Register() {
  // The engine's count of its memory in use takes a lock of its own at every allocation and free,
  // and nothing here reads that count or sets a limit on it. The setting holds only when made
  // before the engine's first use (it is refused after, harmlessly).
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  // A savepoint's copies of the pages it changes stay in memory up to this size, in one piece,
  // before they go to a temporary file (the engine's default is 64 KiB). An import keeps a
  // savepoint a file, some twenty pages: in one piece they cost one allocation a file, where the
  // engine's journal kept in memory whatever its size takes one a kilobyte.
  sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, 1 << 20);
  sqlite3_initialize();
  sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  if (!base) return false;
  // The base VFS's opens go through EngineOpen: only regular files, never waited on.
  if (base->iVersion < 3 || !base->xGetSystemCall || !base->xSetSystemCall) return false;
  g_systemOpen = reinterpret_cast<OpenCall>(base->xGetSystemCall(base, "open"));
  if (!g_systemOpen ||
      base->xSetSystemCall(base, "open", reinterpret_cast<sqlite3_syscall_ptr>(EngineOpen)) != SQLITE_OK)
    return false;

  g_methods = sqlite3_io_methods{};
  g_methods.iVersion = 2;  // version 3 would add xFetch: memory-mapped pages past our xRead
  g_methods.xClose = HeaderClose;
  g_methods.xRead = HeaderRead;
  g_methods.xWrite = HeaderWrite;
  g_methods.xTruncate = HeaderTruncate;
  g_methods.xSync = HeaderSync;
  g_methods.xFileSize = HeaderFileSize;
  g_methods.xLock = HeaderLock;
  g_methods.xUnlock = HeaderUnlock;
  g_methods.xCheckReservedLock = HeaderCheckReservedLock;
  g_methods.xFileControl = HeaderFileControl;
  g_methods.xSectorSize = HeaderSectorSize;
  g_methods.xDeviceCharacteristics = HeaderDeviceCharacteristics;
  g_methods.xShmMap = HeaderShmMap;
  g_methods.xShmLock = HeaderShmLock;
  g_methods.xShmBarrier = HeaderShmBarrier;
  g_methods.xShmUnmap = HeaderShmUnmap;

  g_vfs = sqlite3_vfs{};
  g_vfs.iVersion = base->iVersion < 2 ? base->iVersion : 2;
  g_vfs.szOsFile = int(sizeof(HeaderFile)) + base->szOsFile;
  g_vfs.mxPathname = base->mxPathname;
  g_vfs.zName = "vantrel-data-file";
  g_vfs.pAppData = base;
  g_vfs.xOpen = VfsOpen;
  g_vfs.xDelete = VfsDelete;
  g_vfs.xAccess = VfsAccess;
  g_vfs.xFullPathname = VfsFullPathname;
  g_vfs.xDlOpen = base->xDlOpen ? VfsDlOpen : nullptr;
  g_vfs.xDlError = base->xDlError ? VfsDlError : nullptr;
  g_vfs.xDlSym = base->xDlSym ? VfsDlSym : nullptr;
  g_vfs.xDlClose = base->xDlClose ? VfsDlClose : nullptr;
  g_vfs.xRandomness = VfsRandomness;
  g_vfs.xSleep = VfsSleep;
  g_vfs.xCurrentTime = VfsCurrentTime;
  g_vfs.xGetLastError = VfsGetLastError;
  if (g_vfs.iVersion >= 2) g_vfs.xCurrentTimeInt64 = VfsCurrentTimeInt64;
  return sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
}

}  // namespace

bool InstallDataFileVfs() {
  static std::once_flag once;
  static bool installed = false;
  std::call_once(once, [] { installed = Register(); });
  return installed;
}

}  // namespace vtstore
