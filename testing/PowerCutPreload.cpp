// The power-cut layer: a library preloaded into a road's child (PowerCut.h) that stands between the
// program and the C library's file calls, keeps what a power cut would leave of the files below one
// folder, and at a chosen point cuts the power: the folder is rewritten to that state and the child
// ends at once.
//
// Its model of a disk is the one a careful program must assume:
// - a file's bytes are durable as they stood at its last fsync or fdatasync; every write, truncation
//   or extension since may be lost, each on its own, and a lost write may be torn at 512-byte sectors;
// - a name made, removed or moved in a folder (create, mkdir, rename, link, unlink, rmdir) is durable
//   once that folder has been synced; a rename between two folders lasts or is lost whole (the file
//   systems journal it as one), and lasts once either folder is synced;
// - syncfs and sync make everything durable; sync_file_range makes nothing durable.
// Everything below the folder when the layer is armed counts as durable. Cut points are the calls
// where a program makes something durable or publishes it: fsync, fdatasync, syncfs, sync, rename,
// link, unlink and rmdir below the folder; the cut falls just before the chosen one (or at the end of
// the road). The bookkeeping and every call below the folder run under one lock, so a cut sees the
// calls in one order and no thread writes while the folder is rewritten.
//
// The road's child talks to the layer through three functions found with dlsym (PowerCut.cpp):
// vt_powercut_arm, vt_powercut_finish, vt_powercut_points. The plan, the folder and the report file
// come in the environment (VT_POWERCUT, VT_POWERCUT_ROOT, VT_POWERCUT_REPORT).
// The layer defines the C library's own names, so the headers must not rename them to their 64-bit
// twins or wrap them (both are defined here under their own names).
#undef _FILE_OFFSET_BITS
#undef _FORTIFY_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdarg.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The child's exit code when the power was cut in the middle of its road.
constexpr int kCutExit = 99;
constexpr std::size_t kSector = 512;

template <typename F>
F Real(F, const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
#define REAL(name) (Real(&::name, #name))

struct InodeKey {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator<(const InodeKey& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
  bool operator==(const InodeKey& o) const { return dev == o.dev && ino == o.ino; }
};

// One change of a file's bytes since its last sync.
struct ByteChange {
  enum Kind { Write, Resize, Grow } kind = Write;
  uint64_t offset = 0;  // Write: where; Resize, Grow: the new size (Grow only grows)
  std::string bytes;
};

// A file changed since its last sync: its bytes at that sync, and the changes since, in order.
struct DirtyFile {
  std::string durable;
  std::vector<ByteChange> changes;
};

// One change of a folder's names: a name added (for an inode) or removed, in folder `folder`.
struct NameChange {
  bool add = false;
  std::string path;    // relative to the root
  std::string folder;  // its folder, relative
  InodeKey inode;
  bool isFolder = false;
  bool durable = false;
  int64_t group = 0;  // the changes of one call (a rename's removal and addition) share a group
};

struct Entry {
  bool isFolder = false;
  InodeKey inode;
};

enum class Loss { None, All, Subset, Torn };

struct Plan {
  int64_t at = 0;  // the cut point (1 is the first); 0: never; points + 1: the end of the road
  Loss loss = Loss::All;
  uint32_t seed = 1;
};

// "cut@3:all", "cut@3:none", "cut@3:subset/7", "cut@3:torn/7", "cut@end:all" (PowerCut.h).
bool ParsePlan(const char* text, Plan& plan) {
  std::string t(text);
  if (t.rfind("cut@", 0) != 0) return false;
  const std::size_t colon = t.find(':');
  if (colon == std::string::npos) return false;
  const std::string at = t.substr(4, colon - 4);
  plan.at = at == "end" ? -1 : std::atoll(at.c_str());
  std::string loss = t.substr(colon + 1);
  const std::size_t slash = loss.find('/');
  if (slash != std::string::npos) {
    plan.seed = uint32_t(std::strtoul(loss.c_str() + slash + 1, nullptr, 10));
    loss.resize(slash);
  }
  if (loss == "none")
    plan.loss = Loss::None;
  else if (loss == "all")
    plan.loss = Loss::All;
  else if (loss == "subset")
    plan.loss = Loss::Subset;
  else if (loss == "torn")
    plan.loss = Loss::Torn;
  else
    return false;
  return plan.at != 0;
}

class Layer {
 public:
  std::recursive_mutex lock;
  std::atomic<bool> armed{false};
  std::atomic<bool> cutting{false};
  std::string root;
  Plan plan;
  bool hasPlan = false;
  std::string report;
  bool trace = false;  // VT_POWERCUT_TRACE: each cut point told on the standard error
  int64_t points = 0;
  // Each cut point passed, in order, for the report: "<call>\t<path>\t<renamed to>" (paths
  // relative to the root), so that a test sees the order of a road's flushes and renames.
  std::string passed;
  std::map<std::string, Entry> armedNames;  // the names below the root at arming
  std::set<InodeKey> known;                 // every inode below the root, then or since
  std::map<InodeKey, DirtyFile> dirty;
  std::vector<NameChange> names;
  std::map<InodeKey, mode_t> modes;

  void Arm();
  void Finish(int result);
  // Counts a cut point, and cuts the power when it is the planned one.
  // what names the call and its path (and a rename's new name), for the report and
  // VT_POWERCUT_TRACE.
  void Point(const char* what, const std::string& path, const std::string& to = std::string());
  [[noreturn]] void Cut(int exitCode);

  // The path relative to the root ("" for the root), or false when it lies elsewhere.
  bool Relative(const std::string& absolute, std::string& relative) const;
  bool Resolve(int dirfd, const char* path, std::string& relative) const;
  bool Known(int fd, InodeKey& key, bool& folder);
  // Keeps the bytes the file has now as its durable bytes, when it has no record yet.
  void Capture(const InodeKey& key, int fd);
  void CaptureByPath(const std::string& relative);
  void Change(const InodeKey& key, ByteChange change);
  // A file made just now: nothing of it is durable. Its inode number may be that of a file removed
  // earlier in the road, whose bytes were kept in case the cut gave its name back: they are not
  // this file's (a journal made again would otherwise come back as the one removed before it).
  void NewFile(const InodeKey& key) { dirty[key] = DirtyFile{}; }
  void AddName(const std::string& relative, const InodeKey& key, bool folder);
  void RemoveName(const std::string& relative);
  // The changes made until the next EndCall are one call's: a file system journals a rename as
  // one, so it lasts or is lost whole, once either of its folders is synced.
  void EndCall() { ++group; }
  int64_t group = 1;
  void SyncFolder(const std::string& relative);
  void SyncAll();
  void WriteReport(const std::string& text);
};

Layer& L() {
  static Layer* layer = new Layer;  // never destroyed: calls may come during the process's exit
  return *layer;
}

std::string Normal(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string FdPath(int fd) {
  char buffer[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

std::string ParentOf(const std::string& relative) {
  const std::size_t slash = relative.rfind('/');
  return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

bool ReadAll(int fd, std::string& out) {
  out.clear();
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    out.append(buffer, std::size_t(n));
  }
}

std::string ReadPath(const std::string& path) {
  std::string bytes;
  const int fd = REAL(open)(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ReadAll(fd, bytes);
    ::close(fd);
  }
  return bytes;
}

// Every name below folder (relative to root, by prefix), with its entry and mode.
void Walk(const std::string& root, const std::string& relative, std::map<std::string, Entry>& out,
          std::map<InodeKey, mode_t>* modes) {
  DIR* dir = ::opendir((relative.empty() ? root : root + "/" + relative).c_str());
  if (!dir) return;
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = relative.empty() ? name : relative + "/" + name;
    struct stat st;
    if (::lstat((root + "/" + path).c_str(), &st) != 0) continue;
    Entry entry{S_ISDIR(st.st_mode), InodeKey{st.st_dev, st.st_ino}};
    out[path] = entry;
    if (modes) (*modes)[entry.inode] = st.st_mode & 07777;
    if (entry.isFolder) Walk(root, path, out, modes);
  }
  ::closedir(dir);
}

void Layer::WriteReport(const std::string& text) {
  if (report.empty()) return;
  const int fd = REAL(open)(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] ssize_t n = REAL(write)(fd, text.data(), text.size());
  ::close(fd);
}

void Layer::Arm() {
  std::lock_guard guard(lock);
  const char* folder = std::getenv("VT_POWERCUT_ROOT");
  if (!folder || !*folder) return;
  char resolved[PATH_MAX];
  root = ::realpath(folder, resolved) ? resolved : Normal(folder);
  if (const char* r = std::getenv("VT_POWERCUT_REPORT")) report = r;
  trace = std::getenv("VT_POWERCUT_TRACE") != nullptr;
  if (const char* p = std::getenv("VT_POWERCUT"); p && *p) hasPlan = ParsePlan(p, plan);
  Walk(root, "", armedNames, &modes);
  for (const auto& [path, entry] : armedNames) known.insert(entry.inode);
  struct stat st;
  if (::stat(root.c_str(), &st) == 0) known.insert({st.st_dev, st.st_ino});
  points = 0;
  passed.clear();
  armed = true;
}

void Layer::Finish(int result) {
  std::lock_guard guard(lock);
  if (!armed) return;
  if (hasPlan && (plan.at == -1 || plan.at == points + 1)) {
    WriteReport("points " + std::to_string(points) + "\ncut end\nresult " + std::to_string(result) + "\n");
    Cut(result);
  }
  armed = false;
  WriteReport("points " + std::to_string(points) + "\n" + passed);
}

bool Layer::Relative(const std::string& absolute, std::string& relative) const {
  if (absolute == root) {
    relative.clear();
    return true;
  }
  if (absolute.size() > root.size() && absolute.compare(0, root.size(), root) == 0 &&
      absolute[root.size()] == '/') {
    relative = absolute.substr(root.size() + 1);
    return true;
  }
  return false;
}

bool Layer::Resolve(int dirfd, const char* path, std::string& relative) const {
  if (!path) return false;
  std::string absolute;
  if (path[0] == '/') {
    absolute = path;
  } else if (dirfd == AT_FDCWD) {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return false;
    absolute = std::string(cwd) + "/" + path;
  } else {
    absolute = FdPath(dirfd) + "/" + path;
  }
  return Relative(Normal(absolute), relative);
}

bool Layer::Known(int fd, InodeKey& key, bool& folder) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  key = {st.st_dev, st.st_ino};
  folder = S_ISDIR(st.st_mode);
  return known.count(key) > 0;
}

void Layer::Capture(const InodeKey& key, int fd) {
  if (dirty.count(key)) return;
  DirtyFile file;
  const int copy = REAL(open)(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
  if (copy >= 0) {
    ReadAll(copy, file.durable);
    ::close(copy);
  }
  dirty[key] = std::move(file);
}

void Layer::CaptureByPath(const std::string& relative) {
  struct stat st;
  const std::string path = root + "/" + relative;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const InodeKey key{st.st_dev, st.st_ino};
  if (dirty.count(key)) return;
  dirty[key].durable = ReadPath(path);
}

void Layer::Change(const InodeKey& key, ByteChange change) {
  dirty[key].changes.push_back(std::move(change));
}

void Layer::AddName(const std::string& relative, const InodeKey& key, bool folder) {
  known.insert(key);
  names.push_back({true, relative, ParentOf(relative), key, folder, false, group});
}

void Layer::RemoveName(const std::string& relative) {
  names.push_back({false, relative, ParentOf(relative), {}, false, false, group});
}

void Layer::SyncFolder(const std::string& relative) {
  std::set<int64_t> groups;
  for (const auto& change : names)
    if (change.folder == relative) groups.insert(change.group);
  for (auto& change : names)
    if (groups.count(change.group)) change.durable = true;
}

void Layer::SyncAll() {
  dirty.clear();
  for (auto& change : names) change.durable = true;
}

void Layer::Point(const char* what, const std::string& path, const std::string& to) {
  if (!armed || cutting) return;
  ++points;
  std::string relative;
  const std::string& shown = !path.empty() && path[0] == '/' && Relative(path, relative) ? relative : path;
  passed += std::string("passed ") + what + "\t" + shown + "\t" + to + "\n";
  if (trace) {
    const std::string line = "cut point " + std::to_string(points) + ": " + what + " " + shown +
                             (to.empty() ? "" : " -> " + to) + "\n";
    [[maybe_unused]] ssize_t n = REAL(write)(2, line.data(), line.size());
  }
  if (hasPlan && plan.at == points) {
    WriteReport("points " + std::to_string(points) + "\ncut " + std::to_string(points) + "\n");
    Cut(kCutExit);
  }
}

void Apply(std::string& bytes, const ByteChange& change) {
  switch (change.kind) {
    case ByteChange::Write:
      if (bytes.size() < change.offset + change.bytes.size())
        bytes.resize(change.offset + change.bytes.size(), '\0');
      bytes.replace(change.offset, change.bytes.size(), change.bytes);
      break;
    case ByteChange::Resize:
      bytes.resize(change.offset, '\0');
      break;
    case ByteChange::Grow:
      if (bytes.size() < change.offset) bytes.resize(change.offset, '\0');
      break;
  }
}

void RemoveBelow(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return;
  std::vector<std::pair<std::string, bool>> entries;
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    const std::string full = path + "/" + name;
    if (::lstat(full.c_str(), &st) == 0) entries.emplace_back(full, S_ISDIR(st.st_mode));
  }
  ::closedir(dir);
  for (const auto& [full, folder] : entries) {
    if (folder) {
      RemoveBelow(full);
      REAL(rmdir)(full.c_str());
    } else {
      REAL(unlink)(full.c_str());
    }
  }
}

void Layer::Cut(int exitCode) {
  cutting = true;
  std::mt19937 random(plan.seed);
  auto keep = [&](bool durable) {
    switch (plan.loss) {
      case Loss::None:
        return true;
      case Loss::All:
        return durable;
      case Loss::Subset:
      case Loss::Torn:
        return durable || (random() & 1) != 0;
    }
    return durable;
  };

  // The names as the disk keeps them: those at arming and the changes kept, in order. A folder that
  // moves takes its names along (from where they were stashed when its old name went).
  std::map<std::string, Entry> kept = armedNames;
  std::map<InodeKey, std::map<std::string, Entry>> stashed;
  auto below = [](const std::map<std::string, Entry>& all, const std::string& folder) {
    std::map<std::string, Entry> out;
    for (auto it = all.lower_bound(folder + "/");
         it != all.end() && it->first.compare(0, folder.size() + 1, folder + "/") == 0; ++it)
      out[it->first.substr(folder.size() + 1)] = it->second;
    return out;
  };
  auto erase = [&](const std::string& path) {
    const auto it = kept.find(path);
    if (it == kept.end()) return;
    if (it->second.isFolder) {
      stashed[it->second.inode] = below(kept, path);
      for (const auto& [sub, entry] : stashed[it->second.inode]) kept.erase(path + "/" + sub);
    }
    kept.erase(path);
  };
  std::map<int64_t, bool> kept_groups;  // one draw for all the changes of one call
  for (const auto& change : names) {
    if (!kept_groups.count(change.group)) kept_groups[change.group] = keep(change.durable);
    if (!kept_groups[change.group]) continue;
    if (!change.add) {
      erase(change.path);
      continue;
    }
    erase(change.path);
    if (change.isFolder) {
      std::map<std::string, Entry> content;
      if (stashed.count(change.inode)) {
        content = stashed[change.inode];
      } else {
        for (const auto& [path, entry] : kept)
          if (entry.isFolder && entry.inode == change.inode && path != change.path)
            content = below(kept, path);
      }
      for (const auto& [sub, entry] : content) kept[change.path + "/" + sub] = entry;
    }
    kept[change.path] = {change.isFolder, change.inode};
  }

  // The bytes of each file kept: its durable bytes and the changes kept, or, for a file that did
  // not change, what it holds now.
  std::map<std::string, Entry> now;
  std::map<InodeKey, mode_t> nowModes;
  Walk(root, "", now, &nowModes);
  std::map<InodeKey, std::string> where;
  for (const auto& [path, entry] : now)
    if (!entry.isFolder) where.emplace(entry.inode, path);
  for (const auto& [key, mode] : nowModes) modes[key] = mode;
  std::map<InodeKey, std::string> bytes;
  for (auto& [key, file] : dirty) {
    std::string content = file.durable;
    for (const auto& change : file.changes) {
      if (plan.loss == Loss::Torn && change.kind == ByteChange::Write) {
        // Sector by sector of the file, each kept or not.
        for (std::size_t at = 0; at < change.bytes.size();) {
          const uint64_t offset = change.offset + at;
          const std::size_t piece =
              std::min<std::size_t>(kSector - offset % kSector, change.bytes.size() - at);
          if (keep(false)) Apply(content, {ByteChange::Write, offset, change.bytes.substr(at, piece)});
          at += piece;
        }
      } else if (keep(false)) {
        Apply(content, change);
      }
    }
    bytes[key] = std::move(content);
  }
  std::map<std::string, std::string> files;
  std::vector<std::string> folders;
  for (const auto& [path, entry] : kept) {
    // A name whose folder is not kept is not reachable.
    const std::string parent = ParentOf(path);
    if (!parent.empty() && !(kept.count(parent) && kept.at(parent).isFolder)) continue;
    if (entry.isFolder) {
      folders.push_back(path);
    } else if (bytes.count(entry.inode)) {
      files[path] = bytes[entry.inode];
    } else if (where.count(entry.inode)) {
      files[path] = ReadPath(root + "/" + where[entry.inode]);
    } else {
      files[path] = std::string();
    }
  }
  // Parents come before their children in a map's order, so a folder whose parent was left out is
  // left out as well.
  std::set<std::string> made;
  RemoveBelow(root);
  for (const auto& folder : folders) {
    const std::string parent = ParentOf(folder);
    if (!parent.empty() && !made.count(parent)) continue;
    if (REAL(mkdir)((root + "/" + folder).c_str(), 0755) == 0) made.insert(folder);
  }
  for (const auto& [path, content] : files) {
    const std::string parent = ParentOf(path);
    if (!parent.empty() && !made.count(parent)) continue;
    const Entry entry = kept[path];
    const mode_t mode = modes.count(entry.inode) ? modes[entry.inode] : 0644;
    const int fd =
        REAL(open)((root + "/" + path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode | 0600);
    if (fd < 0) continue;
    for (std::size_t at = 0; at < content.size();) {
      const ssize_t n = REAL(write)(fd, content.data() + at, content.size() - at);
      if (n <= 0) break;
      at += std::size_t(n);
    }
    ::fchmod(fd, mode);
    ::close(fd);
  }
  // The child stops as the power does: at once, through the kernel, with no exit handlers and none
  // of a sanitizer's end-of-process checks, which would take the threads the cut stopped (or one
  // that had ended and was not yet joined) for leaked ones. A sanitizer's report before the cut has
  // ended the child already (halt_on_error, as scripts/test runs them).
  ::syscall(SYS_exit_group, exitCode);
  __builtin_unreachable();
}

// ---- The calls ------------------------------------------------------------------------------

using Guard = std::lock_guard<std::recursive_mutex>;

bool Active() { return L().armed && !L().cutting; }

// The opening of every call on one name: a call while the layer is not armed (or is cutting), or
// on a name outside the watched folder, is made as it stands; else body(layer, relative) makes it
// under the layer's lock, the layer armed still once the lock is held.
template <typename Call, typename Body>
int OnWatchedName(int dirfd, const char* path, Call call, Body body) {
  Layer& l = L();
  std::string relative;
  if (!Active() || !l.Resolve(dirfd, path, relative)) return call();
  Guard guard(l.lock);
  if (!Active()) return call();
  return body(l, relative);
}

template <typename Call>
int Open(int dirfd, const char* path, int flags, mode_t mode, Call call) {
  return OnWatchedName(dirfd, path, call, [&](Layer& l, const std::string& relative) {
    struct stat st;
    const bool existed = ::lstat((l.root + "/" + relative).c_str(), &st) == 0;
    const bool writes = (flags & O_ACCMODE) != O_RDONLY;
    const bool truncates = existed && writes && (flags & O_TRUNC) && S_ISREG(st.st_mode);
    if (truncates) l.CaptureByPath(relative);
    const int fd = call();
    if (fd < 0) return fd;
    const int saved = errno;
    struct stat now;
    if (::fstat(fd, &now) == 0) {
      const InodeKey key{now.st_dev, now.st_ino};
      if ((flags & O_TMPFILE) == O_TMPFILE) {
        l.known.insert(key);
        l.NewFile(key);
      } else if (!existed && (flags & O_CREAT)) {
        l.NewFile(key);
        l.AddName(relative, key, false);
        l.EndCall();
      } else if (truncates) {
        l.Change(key, {ByteChange::Resize, 0, {}});
      }
    }
    errno = saved;
    (void)mode;
    return fd;
  });
}

// A write of `count` bytes at `offset` (-1: the descriptor's position), gathered from iov.
template <typename Call>
ssize_t Write(int fd, const struct iovec* iov, int iovcnt, int64_t offset, Call call) {
  Layer& l = L();
  if (!Active()) return call();
  Guard guard(l.lock);
  InodeKey key;
  bool folder = false;
  if (!Active() || !l.Known(fd, key, folder) || folder) return call();
  l.Capture(key, fd);
  int64_t at = offset;
  const int flags = ::fcntl(fd, F_GETFL);
  if (at < 0) {
    struct stat st;
    at =
        (flags & O_APPEND) && ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : int64_t(::lseek(fd, 0, SEEK_CUR));
  }
  const ssize_t n = call();
  if (n <= 0) return n;
  const int saved = errno;
  std::string bytes;
  for (int i = 0; i < iovcnt && bytes.size() < std::size_t(n); ++i)
    bytes.append(static_cast<const char*>(iov[i].iov_base),
                 std::min(iov[i].iov_len, std::size_t(n) - bytes.size()));
  l.Change(key, {ByteChange::Write, uint64_t(at), std::move(bytes)});
  if (flags >= 0 && (flags & O_DSYNC)) l.dirty.erase(key);
  errno = saved;
  return n;
}

int Sync(int fd, int (*call)(int)) {
  Layer& l = L();
  if (!Active()) return call(fd);
  Guard guard(l.lock);
  InodeKey key;
  bool folder = false;
  if (!Active() || !l.Known(fd, key, folder)) return call(fd);
  l.Point(folder ? "fsync of the folder" : "fsync", FdPath(fd));
  const int rc = call(fd);
  if (rc == 0) {
    std::string relative;
    if (folder && l.Relative(FdPath(fd), relative))
      l.SyncFolder(relative);
    else if (!folder)
      l.dirty.erase(key);
  }
  return rc;
}

template <typename Call>
int Resize(int fd, ByteChange::Kind kind, int64_t size, Call call) {
  Layer& l = L();
  if (!Active()) return call();
  Guard guard(l.lock);
  InodeKey key;
  bool folder = false;
  if (!Active() || !l.Known(fd, key, folder) || folder) return call();
  l.Capture(key, fd);
  const int rc = call();
  if (rc == 0) l.Change(key, {kind, uint64_t(size), {}});
  return rc;
}

// rename, renameat, renameat2 (flags: RENAME_NOREPLACE, RENAME_EXCHANGE).
template <typename Call>
int Rename(int fromDir, const char* from, int toDir, const char* to, unsigned flags, Call call) {
  Layer& l = L();
  if (!Active()) return call();
  Guard guard(l.lock);
  std::string a, b;
  const bool inA = l.Resolve(fromDir, from, a), inB = l.Resolve(toDir, to, b);
  if (!Active() || (!inA && !inB)) return call();
  l.Point("rename", inA ? a : from, inB ? b : to);
  struct stat moved, victim;
  const bool hasMoved = ::lstat(inA ? (l.root + "/" + a).c_str() : from, &moved) == 0;
  const bool hasVictim = inB && ::lstat((l.root + "/" + b).c_str(), &victim) == 0;
  // Whatever loses a name keeps its bytes, in case the cut gives the name back.
  if (inA) l.CaptureByPath(a);
  if (inB) l.CaptureByPath(b);
  const int rc = call();
  if (rc != 0 || !hasMoved) return rc;
  const int saved = errno;
  const InodeKey key{moved.st_dev, moved.st_ino};
  if (inA) l.RemoveName(a);
  if (inB) {
    if (hasVictim && !(flags & RENAME_EXCHANGE)) l.RemoveName(b);
    l.AddName(b, key, S_ISDIR(moved.st_mode));
  }
  if ((flags & RENAME_EXCHANGE) && hasVictim && inA)
    l.AddName(a, {victim.st_dev, victim.st_ino}, S_ISDIR(victim.st_mode));
  l.EndCall();
  errno = saved;
  return rc;
}

template <typename Call>
int Unlink(int dirfd, const char* path, Call call) {
  return OnWatchedName(dirfd, path, call, [&](Layer& l, const std::string& relative) {
    l.Point("unlink", relative);
    l.CaptureByPath(relative);
    const int rc = call();
    if (rc == 0) l.RemoveName(relative);
    l.EndCall();
    return rc;
  });
}

// A call that makes the name (mkdir, link), under the lock: the name counts as made once it is there.
template <typename Call>
int NameMade(Layer& l, const std::string& relative, Call call) {
  const int rc = call();
  struct stat st;
  if (rc == 0 && ::lstat((l.root + "/" + relative).c_str(), &st) == 0) {
    const int saved = errno;
    l.AddName(relative, {st.st_dev, st.st_ino}, S_ISDIR(st.st_mode));
    l.EndCall();
    errno = saved;
  }
  return rc;
}

template <typename Call>
int MakeName(int dirfd, const char* path, Call call) {
  return OnWatchedName(dirfd, path, call,
                       [&](Layer& l, const std::string& relative) { return NameMade(l, relative, call); });
}

// link and linkat: a cut point before the new name, which then counts as a name made.
template <typename Call>
int Link(int toDir, const char* to, Call call) {
  return OnWatchedName(toDir, to, call, [&](Layer& l, const std::string& relative) {
    l.Point("link", relative);
    return NameMade(l, relative, call);
  });
}

mode_t ModeArg(int flags, va_list& args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

// The C library makes these files with its own inner open, which no preload sees: each is a new
// name and a new file, whose path is known once the call has filled in the pattern.
template <typename Call>
int MakeTemporary(char* pattern, Call call) {
  Layer& l = L();
  if (!Active()) return call();
  Guard guard(l.lock);
  const int fd = call();
  std::string relative;
  struct stat st;
  if (fd >= 0 && Active() && l.Resolve(AT_FDCWD, pattern, relative) && ::fstat(fd, &st) == 0) {
    const int saved = errno;
    const InodeKey key{st.st_dev, st.st_ino};
    l.NewFile(key);
    l.AddName(relative, key, false);
    l.EndCall();
    errno = saved;
  }
  return fd;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void vt_powercut_arm() { L().Arm(); }
__attribute__((visibility("default"))) void vt_powercut_finish(int result) { L().Finish(result); }
__attribute__((visibility("default"))) long long vt_powercut_points() { return L().points; }

#define VT_OPEN(name)                                                                             \
  __attribute__((visibility("default"))) int name(const char* path, int flags, ...) {             \
    va_list args;                                                                                 \
    va_start(args, flags);                                                                        \
    const mode_t mode = ModeArg(flags, args);                                                     \
    va_end(args);                                                                                 \
    static auto real = reinterpret_cast<int (*)(const char*, int, ...)>(dlsym(RTLD_NEXT, #name)); \
    return Open(AT_FDCWD, path, flags, mode, [&] { return real(path, flags, mode); });            \
  }
VT_OPEN(open)
VT_OPEN(open64)

#define VT_OPENAT(name)                                                                                \
  __attribute__((visibility("default"))) int name(int dirfd, const char* path, int flags, ...) {       \
    va_list args;                                                                                      \
    va_start(args, flags);                                                                             \
    const mode_t mode = ModeArg(flags, args);                                                          \
    va_end(args);                                                                                      \
    static auto real = reinterpret_cast<int (*)(int, const char*, int, ...)>(dlsym(RTLD_NEXT, #name)); \
    return Open(dirfd, path, flags, mode, [&] { return real(dirfd, path, flags, mode); });             \
  }
VT_OPENAT(openat)
VT_OPENAT(openat64)

#define VT_OPEN2(name)                                                                       \
  __attribute__((visibility("default"))) int name(const char* path, int flags) {             \
    static auto real = reinterpret_cast<int (*)(const char*, int)>(dlsym(RTLD_NEXT, #name)); \
    return Open(AT_FDCWD, path, flags, 0, [&] { return real(path, flags); });                \
  }
VT_OPEN2(__open_2)
VT_OPEN2(__open64_2)

#define VT_OPENAT2(name)                                                                          \
  __attribute__((visibility("default"))) int name(int dirfd, const char* path, int flags) {       \
    static auto real = reinterpret_cast<int (*)(int, const char*, int)>(dlsym(RTLD_NEXT, #name)); \
    return Open(dirfd, path, flags, 0, [&] { return real(dirfd, path, flags); });                 \
  }
VT_OPENAT2(__openat_2)
VT_OPENAT2(__openat64_2)

#define VT_CREAT(name)                                                                                 \
  __attribute__((visibility("default"))) int name(const char* path, mode_t mode) {                     \
    static auto real = reinterpret_cast<int (*)(const char*, mode_t)>(dlsym(RTLD_NEXT, #name));        \
    return Open(AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, mode, [&] { return real(path, mode); }); \
  }
VT_CREAT(creat)
VT_CREAT(creat64)

#define VT_MKSTEMP(name)                                                          \
  __attribute__((visibility("default"))) int name(char* pattern) {                \
    static auto real = reinterpret_cast<int (*)(char*)>(dlsym(RTLD_NEXT, #name)); \
    return MakeTemporary(pattern, [&] { return real(pattern); });                 \
  }
VT_MKSTEMP(mkstemp)
VT_MKSTEMP(mkstemp64)

#define VT_MKOSTEMP(name)                                                              \
  __attribute__((visibility("default"))) int name(char* pattern, int flags) {          \
    static auto real = reinterpret_cast<int (*)(char*, int)>(dlsym(RTLD_NEXT, #name)); \
    return MakeTemporary(pattern, [&] { return real(pattern, flags); });               \
  }
VT_MKOSTEMP(mkostemp)
VT_MKOSTEMP(mkostemp64)
VT_MKOSTEMP(mkstemps)
VT_MKOSTEMP(mkstemps64)

#define VT_MKOSTEMPS(name)                                                                  \
  __attribute__((visibility("default"))) int name(char* pattern, int suffix, int flags) {   \
    static auto real = reinterpret_cast<int (*)(char*, int, int)>(dlsym(RTLD_NEXT, #name)); \
    return MakeTemporary(pattern, [&] { return real(pattern, suffix, flags); });            \
  }
VT_MKOSTEMPS(mkostemps)
VT_MKOSTEMPS(mkostemps64)

__attribute__((visibility("default"))) ssize_t write(int fd, const void* buffer, size_t count) {
  static auto real = REAL(write);
  const iovec iov{const_cast<void*>(buffer), count};
  return Write(fd, &iov, 1, -1, [&] { return real(fd, buffer, count); });
}

#define VT_PWRITE(name)                                                                          \
  __attribute__((visibility("default"))) ssize_t name(int fd, const void* buffer, size_t count,  \
                                                      off_t offset) {                            \
    static auto real =                                                                           \
        reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(dlsym(RTLD_NEXT, #name)); \
    const iovec iov{const_cast<void*>(buffer), count};                                           \
    return Write(fd, &iov, 1, offset, [&] { return real(fd, buffer, count, offset); });          \
  }
VT_PWRITE(pwrite)
VT_PWRITE(pwrite64)

__attribute__((visibility("default"))) ssize_t writev(int fd, const struct iovec* iov, int iovcnt) {
  static auto real = REAL(writev);
  return Write(fd, iov, iovcnt, -1, [&] { return real(fd, iov, iovcnt); });
}

#define VT_PWRITEV(name)                                                                              \
  __attribute__((visibility("default"))) ssize_t name(int fd, const struct iovec* iov, int iovcnt,    \
                                                      off_t offset) {                                 \
    static auto real =                                                                                \
        reinterpret_cast<ssize_t (*)(int, const struct iovec*, int, off_t)>(dlsym(RTLD_NEXT, #name)); \
    return Write(fd, iov, iovcnt, offset, [&] { return real(fd, iov, iovcnt, offset); });             \
  }
VT_PWRITEV(pwritev)
VT_PWRITEV(pwritev64)

#define VT_PWRITEV2(name)                                                                                  \
  __attribute__((visibility("default"))) ssize_t name(int fd, const struct iovec* iov, int iovcnt,         \
                                                      off_t offset, int flags) {                           \
    static auto real =                                                                                     \
        reinterpret_cast<ssize_t (*)(int, const struct iovec*, int, off_t, int)>(dlsym(RTLD_NEXT, #name)); \
    return Write(fd, iov, iovcnt, offset, [&] { return real(fd, iov, iovcnt, offset, flags); });           \
  }
VT_PWRITEV2(pwritev2)
VT_PWRITEV2(pwritev64v2)

#define VT_FTRUNCATE(name)                                                             \
  __attribute__((visibility("default"))) int name(int fd, off_t size) {                \
    static auto real = reinterpret_cast<int (*)(int, off_t)>(dlsym(RTLD_NEXT, #name)); \
    return Resize(fd, ByteChange::Resize, size, [&] { return real(fd, size); });       \
  }
VT_FTRUNCATE(ftruncate)
VT_FTRUNCATE(ftruncate64)

#define VT_FALLOCATE(name)                                                                                \
  __attribute__((visibility("default"))) int name(int fd, int mode, off_t offset, off_t length) {         \
    static auto real = reinterpret_cast<int (*)(int, int, off_t, off_t)>(dlsym(RTLD_NEXT, #name));        \
    if (mode & FALLOC_FL_KEEP_SIZE) return real(fd, mode, offset, length);                                \
    return Resize(fd, ByteChange::Grow, offset + length, [&] { return real(fd, mode, offset, length); }); \
  }
VT_FALLOCATE(fallocate)
VT_FALLOCATE(fallocate64)

#define VT_POSIX_FALLOCATE(name)                                                                    \
  __attribute__((visibility("default"))) int name(int fd, off_t offset, off_t length) {             \
    static auto real = reinterpret_cast<int (*)(int, off_t, off_t)>(dlsym(RTLD_NEXT, #name));       \
    return Resize(fd, ByteChange::Grow, offset + length, [&] { return real(fd, offset, length); }); \
  }
VT_POSIX_FALLOCATE(posix_fallocate)
VT_POSIX_FALLOCATE(posix_fallocate64)

__attribute__((visibility("default"))) ssize_t copy_file_range(int in, off64_t* inOffset, int out,
                                                               off64_t* outOffset, size_t length,
                                                               unsigned flags) {
  static auto real = REAL(copy_file_range);
  Layer& l = L();
  if (!Active()) return real(in, inOffset, out, outOffset, length, flags);
  Guard guard(l.lock);
  InodeKey key;
  bool folder = false;
  if (!Active() || !l.Known(out, key, folder) || folder)
    return real(in, inOffset, out, outOffset, length, flags);
  l.Capture(key, out);
  const int64_t at = outOffset ? int64_t(*outOffset) : int64_t(::lseek(out, 0, SEEK_CUR));
  const ssize_t n = real(in, inOffset, out, outOffset, length, flags);
  if (n <= 0) return n;
  const int saved = errno;
  // The bytes copied, read back from the copy.
  std::string bytes(std::size_t(n), '\0');
  const int copy = REAL(open)(("/proc/self/fd/" + std::to_string(out)).c_str(), O_RDONLY | O_CLOEXEC);
  if (copy >= 0) {
    [[maybe_unused]] ssize_t got = ::pread(copy, bytes.data(), bytes.size(), at);
    ::close(copy);
  }
  l.Change(key, {ByteChange::Write, uint64_t(at), std::move(bytes)});
  errno = saved;
  return n;
}

__attribute__((visibility("default"))) int fsync(int fd) { return Sync(fd, REAL(fsync)); }
__attribute__((visibility("default"))) int fdatasync(int fd) { return Sync(fd, REAL(fdatasync)); }

__attribute__((visibility("default"))) int syncfs(int fd) {
  static auto real = REAL(syncfs);
  Layer& l = L();
  if (!Active()) return real(fd);
  Guard guard(l.lock);
  l.Point("syncfs", std::string());
  const int rc = real(fd);
  if (rc == 0) l.SyncAll();
  return rc;
}

__attribute__((visibility("default"))) void sync() {
  static auto real = REAL(sync);
  Layer& l = L();
  if (!Active()) return real();
  Guard guard(l.lock);
  l.Point("sync", std::string());
  real();
  l.SyncAll();
}

__attribute__((visibility("default"))) int rename(const char* from, const char* to) {
  static auto real = REAL(rename);
  return Rename(AT_FDCWD, from, AT_FDCWD, to, 0, [&] { return real(from, to); });
}
__attribute__((visibility("default"))) int renameat(int fromDir, const char* from, int toDir,
                                                    const char* to) {
  static auto real = REAL(renameat);
  return Rename(fromDir, from, toDir, to, 0, [&] { return real(fromDir, from, toDir, to); });
}
__attribute__((visibility("default"))) int renameat2(int fromDir, const char* from, int toDir, const char* to,
                                                     unsigned flags) {
  static auto real = REAL(renameat2);
  return Rename(fromDir, from, toDir, to, flags, [&] { return real(fromDir, from, toDir, to, flags); });
}

__attribute__((visibility("default"))) int link(const char* from, const char* to) {
  static auto real = REAL(link);
  return Link(AT_FDCWD, to, [&] { return real(from, to); });
}
__attribute__((visibility("default"))) int linkat(int fromDir, const char* from, int toDir, const char* to,
                                                  int flags) {
  static auto real = REAL(linkat);
  return Link(toDir, to, [&] { return real(fromDir, from, toDir, to, flags); });
}

__attribute__((visibility("default"))) int mkdir(const char* path, mode_t mode) {
  static auto real = REAL(mkdir);
  return MakeName(AT_FDCWD, path, [&] { return real(path, mode); });
}
__attribute__((visibility("default"))) int mkdirat(int dirfd, const char* path, mode_t mode) {
  static auto real = REAL(mkdirat);
  return MakeName(dirfd, path, [&] { return real(dirfd, path, mode); });
}

__attribute__((visibility("default"))) int unlink(const char* path) {
  static auto real = REAL(unlink);
  return Unlink(AT_FDCWD, path, [&] { return real(path); });
}
__attribute__((visibility("default"))) int unlinkat(int dirfd, const char* path, int flags) {
  static auto real = REAL(unlinkat);
  return Unlink(dirfd, path, [&] { return real(dirfd, path, flags); });
}
__attribute__((visibility("default"))) int rmdir(const char* path) {
  static auto real = REAL(rmdir);
  return Unlink(AT_FDCWD, path, [&] { return real(path); });
}

}  // extern "C"
