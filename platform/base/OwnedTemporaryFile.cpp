// OwnedTemporaryFile: the temporaries' names, their writers' locks, the register and the removal
// of abandoned ones (see OwnedTemporaryFile.h).
//
// The lock is flock(2) on the writer's descriptor of its file, released when the last descriptor
// closes, so also when the writer is killed; it is not inherited across exec. The register is
// "<program root>/Morvane/Vantrel/.temporaries-<uid>" (in an installation that is there already),
// a folder that only its user may enter; a register that is not this user's own (another user
// could plant records in it) is neither written nor read. A record is named "<device>-<inode>" of
// its file (hex) and holds the file's path.
//
// Order of events, so that a live writer's file is never taken: a new name is made before it can
// be locked, so a sweep may take it first; the writer waits for the lock and keeps the file only
// while its name still leads to it (else it makes another). It locks before it records, makes a
// companion only while it holds its lock, and on release drops the record before the lock. A
// remover opens the name without following links, takes its lock without waiting, then looks, in
// a listing made after the one that named the file, for a held temporary of the same owner, and
// unlinks the name only while that name still leads to the file it locked (a writer that renamed
// it to its final name meanwhile keeps it). A record outlives every sweep that could neither
// remove its file nor prove it gone, so that a folder mounted read-only or not at all at one start
// is swept at a later one.
#include "platform/base/OwnedTemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string_view>
#include <vector>

#include "platform/base/DescriptorLock.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileDurability.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Numbers.h"
#include "platform/base/Paths.h"
#include "platform/base/PointedCalls.h"
#include "platform/base/ProcessLiveness.h"
#include "platform/base/RegularFile.h"
#include "platform/base/RetryInterrupted.h"
#include "platform/base/Thread.h"

namespace vt {

namespace {

constexpr std::string_view kMarker = ".tmp";
constexpr std::size_t kUniquePart = 6;  // the XXXXXX of the temporary name
constexpr std::string_view kTag = ".~vt-";
constexpr std::size_t kOwnerDigits = 16;
// Older builds' owners were "<machine>-<boot>-<pid>-<start>", at most 59 characters.
constexpr std::size_t kMaxOwner = 64;
// The final name is cut so that a temporary's name (32 bytes more) stays within 255 bytes, and so
// that a path to it through a held folder (HeldFolder.h) stays within what a writer that takes
// the final name's path takes (the workbook writer: 218 bytes). Older builds cut at 200.
constexpr std::size_t kNameCut = 150;
constexpr std::size_t kOlderNameCut = 200;
constexpr mode_t kNewFileMode = 0644;
constexpr mode_t kRewriteMode = 0600;
constexpr std::size_t kMaxRecordBytes = 8192;

std::string FolderOf(const std::string& path) {
  const std::string parent(ParentPath(path));
  return parent.empty() ? "." : parent;
}

// The final name as temporaries carry it.
std::string CutName(const std::string& path, std::size_t cut = kNameCut) {
  return std::string(FileNamePart(path).substr(0, cut));
}

std::string NewOwner() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return FormatC("%016llx", static_cast<unsigned long long>(random()));
}

// The owner a temporary name carries (hex digits and dashes between ".~vt-" and the next "~");
// empty when the name is not of the tagged shape.
std::string_view OwnerOf(std::string_view name) {
  if (name.substr(0, kTag.size()) != kTag || !OwnedTemporaryFile::IsTemporaryName(std::string(name)))
    return {};
  const std::size_t end = name.find('~', kTag.size());
  if (end == std::string_view::npos || end == kTag.size() || end - kTag.size() > kMaxOwner) return {};
  const std::string_view owner = name.substr(kTag.size(), end - kTag.size());
  for (char c : owner)
    if (c != '-' && !std::isxdigit(static_cast<unsigned char>(c))) return {};
  return owner;
}

// The owner record of a writer: ".~vt-<owner>~.owner" beside its temporaries, naming the machine,
// its boot and the writing process (its id and start time). A lock proves a live writer only
// where locks travel; on a folder shared between machines whose locks do not (sshfs, SMB without
// byte-range locks, NFS without lock), a lock taken here says nothing of a writer elsewhere, nor,
// on one machine that sees the folder through two such mounts (two logins of a terminal server),
// of a writer of this machine that locked its file through the other mount. So a writer of this
// boot of this machine is judged by its process, which the kernel tells of whatever the mount;
// one elsewhere (or of an earlier boot) is taken for gone only after a day in which neither its
// record nor its temporary changed.
constexpr std::string_view kOwnerRecordEnd = "~.owner";
constexpr std::size_t kMaxOwnerRecordBytes = 512;
constexpr int64_t kForeignWriterSeconds = 24 * 60 * 60;

std::string OwnerRecordPath(const std::string& folder, std::string_view owner) {
  return JoinPath(folder, std::string(kTag) + std::string(owner) + std::string(kOwnerRecordEnd));
}

// The first line of a system file, without its line end; empty when it cannot be read.
std::string SystemLine(const char* path) {
  std::string text;
  if (ReadSmallFile(path, 4096, text) != SmallFileRead::Read) return {};
  return text.substr(0, text.find('\n'));
}

const std::string& ThisMachine() {
  static const std::string machine = [] {
    std::string id = SystemLine("/etc/machine-id");
    return id.empty() ? SystemLine("/var/lib/dbus/machine-id") : id;
  }();
  return machine;
}

const std::string& ThisBoot() {
  static const std::string boot = SystemLine("/proc/sys/kernel/random/boot_id");
  return boot;
}

// The record of a writer at work names its process; one it let go of (a temporary of its own was
// left standing) names none, so that its lock alone judges what it left while it still runs.
std::string OwnerRecordText(bool atWork) {
  std::string text = "machine " + ThisMachine() + "\nboot " + ThisBoot() + "\n";
  if (!atWork) return text;
  const SProcessIdentity self = ThisProcess();
  return text + "pid " + std::to_string(self.pid) + "\nstart " + std::to_string(self.start) + "\n";
}

// A decimal field of a record; false when it is missing or not a number.
bool DecimalField(const std::string& text, uint64_t* value) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  *value = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

// Writes the record of a new owner beside its temporaries-to-be; false (errno set) when it cannot.
bool WriteOwnerRecord(const std::string& path) {
  const int fd = RetryInterrupted([&] {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
  });
  if (fd < 0) return false;
  const std::string text = OwnerRecordText(true);
  const bool written = WriteAllBytes(fd, text.data(), text.size());
  const int saved = errno;
  ::close(fd);
  if (!written) {
    ::unlink(path.c_str());
    errno = saved;
  }
  return written;
}

// What an owner's record says of its writer.
enum class Writer { Running, Gone, Unproven };

// The verdict on the writer of owner, one of whose temporaries (last changed at changed, a time in
// seconds; 0 for none) no one holds the lock of. byProcess: a writer of this boot of this machine
// is judged by its process; without it, it is gone (a record left alone: a live writer whose record
// a sweep took makes it again).
Writer JudgeWriter(const std::string& folder, std::string_view owner, int64_t changed,
                   bool byProcess = true) {
  const std::string path = OwnerRecordPath(folder, owner);
  struct stat st {};
  std::string text;
  if (pointed::Lstat(path.c_str(), &st) != 0) return Writer::Unproven;
  // A record that cannot be read is judged as one of elsewhere.
  if (!S_ISREG(st.st_mode) || ReadSmallFile(path, kMaxOwnerRecordBytes, text) != SmallFileRead::Read)
    text.clear();
  auto field = [&](std::string_view key) {
    const std::string start = std::string(key) + " ";
    std::size_t at = text.compare(0, start.size(), start) == 0 ? 0 : text.find("\n" + start);
    if (at == std::string::npos) return std::string();
    at += (at == 0 ? 0 : 1) + start.size();
    return text.substr(at, text.find('\n', at) - at);
  };
  if (!ThisBoot().empty() && field("boot") == ThisBoot() && field("machine") == ThisMachine()) {
    // A writer of this boot of this machine: its process says whether it still works. The lock,
    // not held, says so only through the mount the writer locked it through, which may be
    // another than this one. A record of an older build names no process: its lock decides.
    uint64_t pid = 0, start = 0;
    if (!byProcess || !DecimalField(field("pid"), &pid) || !DecimalField(field("start"), &start))
      return Writer::Gone;
    const ProcessState state = StateOfProcess({static_cast<int64_t>(pid), start});
    if (state == ProcessState::Running) return Writer::Running;
    if (state == ProcessState::Gone) return Writer::Gone;
    // The kernel would not tell: judged as a writer elsewhere is.
  }
  // A writer elsewhere (or of an earlier boot of a machine that may be a clone of this one):
  // gone only when neither its record nor its temporary changed for a day.
  const int64_t now = static_cast<int64_t>(::time(nullptr));
  const int64_t newest = std::max<int64_t>(st.st_mtime, changed);
  return now - newest > kForeignWriterSeconds ? Writer::Gone : Writer::Running;
}

// Whether owner (of the program's shape of today, 16 hex digits) has a temporary left in folder.
bool OwnerHasTemporaries(const std::string& folder, std::string_view owner) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(folder, entries)) return true;
  for (const FolderEntry& entry : entries)
    if (OwnerOf(entry.name) == owner) return true;
  return false;
}

bool IsTodaysOwner(std::string_view owner) { return owner.size() == kOwnerDigits; }

// The owner an owner record's name carries; empty when the name is not of that shape.
std::string_view RecordedOwnerOf(std::string_view name) {
  if (name.size() != kTag.size() + kOwnerDigits + kOwnerRecordEnd.size() ||
      name.substr(0, kTag.size()) != kTag || name.substr(kTag.size() + kOwnerDigits) != kOwnerRecordEnd)
    return {};
  const std::string_view owner = name.substr(kTag.size(), kOwnerDigits);
  for (char c : owner)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
  return owner;
}

// Like mkstemp, a new file under pattern with its closing "XXXXXX" made unique, open for reading
// and writing, but with the mode given (less the umask): mkstemp's 0600 would stay with an output.
int CreateUniqueFile(std::string& pattern, mode_t mode) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static thread_local std::mt19937_64 random{std::random_device{}()};
  const std::size_t unique = pattern.size() - kUniquePart;
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t bits = random();
    for (std::size_t i = 0; i < kUniquePart; ++i, bits /= sizeof kLetters - 1)
      pattern[unique + i] = kLetters[bits % (sizeof kLetters - 1)];
    const int fd = RetryInterrupted(
        [&] { return ::open(pattern.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode); });
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The register folder, made when missing; false when it is not this user's own, or when the
// program root holds no installation (a tool run elsewhere leaves no folders behind) or there is
// no program root.
bool RegisterFolder(std::string& folder) {
  const std::string root = ProgramRoot();
  if (root.empty()) return false;
  const std::string parent = JoinPath(root, "Morvane/Vantrel");
  folder = JoinPath(parent, ".temporaries-" + std::to_string(::geteuid()));
  if (!FolderExists(parent)) return false;
  if (pointed::Mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return pointed::Lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 022) == 0;
}

std::string RecordName(const struct stat& st) {
  return FormatC("%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                 static_cast<unsigned long long>(st.st_ino));
}

std::function<void()> g_afterPiece;    // set by tests before any copy runs
std::function<void()> g_whileSyncing;  // the same

// What became of a temporary judged.
enum class Judged { Removed, Held, Gone, Unknown };

// The device a record names (the first half of its name); false when the name is not a record's.
bool RecordedDevice(const std::string& recordName, unsigned long long& device) {
  const std::size_t dash = recordName.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == recordName.size()) return false;
  for (std::size_t i = 0; i < recordName.size(); ++i)
    if (i != dash && !std::isxdigit(static_cast<unsigned char>(recordName[i]))) return false;
  errno = 0;
  device = std::strtoull(recordName.c_str(), nullptr, 16);
  return errno == 0;
}

int OpenToJudge(const std::string& path) {
  return RetryInterrupted(
      [&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
}

// Whether another temporary of owner in folder than skip is held: Held when one is, Gone when
// none is, Unknown when one cannot be looked at (another login's file this one may not open).
// The listing is made afresh, after the one that named the file judged: a companion is made only
// while its owner's first temporary is held, so that one is in any listing begun after it.
Judged OwnerState(const std::string& folder, std::string_view owner, const std::string& skip) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(folder, entries)) return Judged::Unknown;
  for (const FolderEntry& entry : entries) {
    if (entry.isFolder || entry.name == skip || OwnerOf(entry.name) != owner) continue;
    const int fd = OpenToJudge(JoinPath(folder, entry.name));
    if (fd < 0) {
      if (errno == ENOENT || errno == ELOOP) continue;
      return Judged::Unknown;
    }
    struct stat st {};
    const bool held = pointed::Fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && !LockDescriptor(fd, false);
    ::close(fd);  // with it goes the lock taken here
    if (held) return Judged::Held;
  }
  return Judged::Gone;
}

// Looks at the temporary folder/name and removes it when abandoned: a regular file that no one
// holds, of an owner none of whose temporaries is held. With record (the "<device>-<inode>" of a
// register's record), only while the name still leads to that file, of this user. Gone when the
// name is absent or leads elsewhere by now; Unknown whenever the file could not be removed (a
// folder mounted read-only, a busy file) or cannot be judged. A name of the program's shape whose
// owner record is missing is removed only when vouched for (a register's record names its owner,
// or it is named after a file of the program's own): a user's file may be named so.
Judged RemoveIfAbandoned(const std::string& folder, const std::string& name, const std::string* record,
                         bool vouched) {
  const std::string path = JoinPath(folder, name);
  const int fd = OpenToJudge(path);
  // No such name, or a link standing there now.
  if (fd < 0) return errno == ENOENT || errno == ELOOP ? Judged::Gone : Judged::Unknown;
  struct stat st {};
  Judged result = Judged::Unknown;
  Writer writer = Writer::Unproven;
  const std::string_view owner = OwnerOf(name);
  if (pointed::Fstat(fd, &st) != 0) {
    // Unknown.
  } else if (record && RecordName(st) != *record) {
    // The name leads to another file by now (the writer gave ours its final name, and a file of
    // someone else's took the temporary name): that one is not ours.
    result = Judged::Gone;
  } else if (!S_ISREG(st.st_mode) || (record && st.st_uid != ::geteuid())) {
    // Not a file a writer of ours made (or no longer as it made it): never removed.
  } else if (!LockDescriptor(fd, false)) {
    result = Judged::Held;
  } else if (IsTodaysOwner(owner) && (writer = JudgeWriter(folder, owner, st.st_mtime)) == Writer::Running) {
    // The lock may not travel to here: the record says the writer is still at work.
    result = Judged::Held;
  } else if (IsTodaysOwner(owner) && writer == Writer::Unproven && !record && !vouched) {
    // A name of the program's shape without a record of its writer: not proven the program's
    // (a user's file may be named so), never removed. A register's record proves it made.
  } else if (!owner.empty() && (result = OwnerState(folder, owner, name)) != Judged::Gone) {
    // A companion of a held temporary, or an owner that cannot be judged.
  } else if (!PathStillNames(path, fd)) {
    result = Judged::Gone;
  } else if (!FaultFires(fault_point::kTemporaryRemove) && ::unlink(path.c_str()) == 0) {
    result = Judged::Removed;
  } else {
    result = errno == ENOENT ? Judged::Gone : Judged::Unknown;
  }
  ::close(fd);
  return result;
}

// Removes the abandoned temporaries in folder whose names pass take; returns how many went. What
// went is made durable, so that a power cut soon after does not bring it back.
template <typename Take>
int RemoveAbandonedWhere(const std::string& folder, Take take, bool vouched = false) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(folder, entries)) return 0;
  int removed = 0;
  for (const FolderEntry& entry : entries)
    if (!entry.isFolder && take(entry.name) &&
        RemoveIfAbandoned(folder, entry.name, nullptr, vouched) == Judged::Removed)
      ++removed;
  // An owner record left without temporaries (its writer was cut off between making the two, or
  // the removal of the record after the last of them failed) goes once its writer is judged gone.
  for (const FolderEntry& entry : entries) {
    const std::string_view owner = RecordedOwnerOf(entry.name);
    if (!entry.isFolder && !owner.empty() && JudgeWriter(folder, owner, 0, false) == Writer::Gone &&
        !OwnerHasTemporaries(folder, owner))
      ::unlink(JoinPath(folder, entry.name).c_str());
  }
  if (removed > 0) FlushFolderToDisk(folder);
  return removed;
}

// Whether the folder of path is there, on the device the record names. Only then does a name
// that is absent, or that leads to another file, prove the recorded file gone: a share or a stick
// not mounted yet shows no folder at all, or a bare mount point on another device.
bool FolderOnDevice(const std::string& path, unsigned long long device) {
  const std::string parent(ParentPath(path));
  struct stat st {};
  return pointed::Stat(parent.empty() ? "." : parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         static_cast<unsigned long long>(st.st_dev) == device;
}

// Copies every byte of in to out, piece by piece; copied counts them.
bool CopyPieces(int in, int out, uint64_t size, const CopyProgress& onPiece, uint64_t& copied) {
  std::vector<char> buffer(std::size_t(1) << 16);
  copied = 0;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    if (FaultFires(fault_point::kTemporaryWrite) || !WriteAllBytes(out, buffer.data(), std::size_t(n)))
      return false;
    copied += uint64_t(n);
    if (onPiece) onPiece(copied, std::max(copied, size));  // a source that grew meanwhile
    if (g_afterPiece) g_afterPiece();
  }
}

// Copies the open regular file in (whose status is source) into the temporary, with the source's
// permission bits (and the owner's write right when writable); bytes counts what it copied.
bool FillTemporary(int in, const struct stat& source, const std::string& temporary, bool writable,
                   const CopyProgress& onPiece, uint64_t& bytes) {
  const int out =
      RetryInterrupted([&] { return ::open(temporary.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC); });
  if (out < 0) return false;
  const mode_t mode = (source.st_mode & 07777) | (writable ? S_IWUSR : 0);
  const bool copied =
      CopyPieces(in, out, uint64_t(source.st_size), onPiece, bytes) && pointed::Fchmod(out, mode) == 0;
  const int saved = errno;
  // Delayed allocation reports a full disk at the latest on close.
  const bool closed = ::close(out) == 0;
  if (!copied) errno = saved;
  return copied && closed;
}

// Gives the whole temporary its final name (PublishFile: synced, renamed, its folder synced). A
// copy told as it goes is published on a thread of its own while onPiece is told, again and
// again, that every byte is copied: the sync of a large file to a slow stick takes as long as
// many pieces, and the window of the thread that waits stays alive meanwhile. The syncs, their
// order and their results are those of the copy that waits for them here.
bool PublishCopy(const std::string& temporary, const std::string& target, bool replace, uint64_t copied,
                 const CopyProgress& onPiece) {
  constexpr uint32_t kToldEveryMs = 20;
  bool published = false;
  int error = 0;
  std::function<void()> meanwhile;
  if (onPiece) meanwhile = [&] { onPiece(copied, copied); };
  RunWhileWaiting(
      [&] {
        if (g_whileSyncing) g_whileSyncing();
        published = PublishFile(temporary, target, replace);
        error = errno;
      },
      meanwhile, kToldEveryMs);
  errno = error;
  return published;
}

}  // namespace

void OwnedTemporaryFileTestHook::SetAfterPiece(std::function<void()> afterPiece) {
  g_afterPiece = std::move(afterPiece);
}

void OwnedTemporaryFileTestHook::SetWhileSyncing(std::function<void()> whileSyncing) {
  g_whileSyncing = std::move(whileSyncing);
}

bool CopyFileWhole(const std::string& from, const std::string& to, bool replace, bool writable,
                   const CopyProgress& onPiece) {
  // A link kept at the destination (a file kept on another disk) stays a link: its file is the
  // one replaced, by a temporary beside it so that the rename stays on one file system.
  std::string target;
  const LinkEnd end = FollowLinks(to, target);
  if (end == LinkEnd::ToOther || end == LinkEnd::Nowhere) {
    errno = EEXIST;
    return false;
  }
  if (!replace && NameTaken(to)) {
    errno = EEXIST;
    return false;
  }
  struct stat source {};
  const int in = OpenRegularFile(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0, nullptr, &source);
  if (in < 0) {
    if (errno == EINVAL && S_ISDIR(source.st_mode)) errno = EISDIR;
    return false;
  }
  struct stat existing {};
  bool ok = true;
  if (pointed::Stat(target.c_str(), &existing) == 0 && existing.st_dev == source.st_dev &&
      existing.st_ino == source.st_ino) {
    errno = EINVAL;  // the file would replace itself
    ok = false;
  }
  OwnedTemporaryFile temporary;
  uint64_t copied = 0;
  ok = ok && temporary.Create(target) &&
       FillTemporary(in, source, temporary.Path(), writable, onPiece, copied) &&
       PublishCopy(temporary.Path(), target, replace, copied, onPiece);
  const int saved = errno;
  ::close(in);
  if (!ok && !temporary.Path().empty()) ::unlink(temporary.Path().c_str());
  errno = saved;
  return ok;
}

OwnedTemporaryFile::~OwnedTemporaryFile() { Release(); }

bool OwnedTemporaryFile::Create(const std::string& path) { return Make(path, false); }

bool OwnedTemporaryFile::CreateForRewrite(const std::string& path) { return Make(path, true); }

bool OwnedTemporaryFile::Make(const std::string& path, bool forRewrite) {
  Release();
  // What the looks on the way leave (a register folder that exists already) is no caller's error.
  const int before = errno;
  if (!forRewrite && FaultFires(fault_point::kTemporaryCreate)) return false;
  // The owner record first, so that no temporary of its owner stands without it. A file rewritten
  // in place has none: its temporaries are named after a file of the program's own, whose removal
  // (RemoveAbandonedOf) vouches for them.
  const std::string owner = NewOwner();
  const std::string ownerRecord = forRewrite ? std::string() : OwnerRecordPath(FolderOf(path), owner);
  if (!forRewrite && !WriteOwnerRecord(ownerRecord)) return false;
  const std::string pattern = JoinPath(
      FolderOf(path), std::string(kTag) + owner + "~" + CutName(path) + std::string(kMarker) + "XXXXXX");
  struct stat held {};
  for (int attempt = 0; lock_ < 0; ++attempt) {
    std::string name = pattern;
    const int fd = CreateUniqueFile(name, forRewrite ? kRewriteMode : kNewFileMode);
    if (fd < 0) {
      const int saved = errno;
      if (!forRewrite) ::unlink(ownerRecord.c_str());
      errno = saved;
      return false;
    }
    // Nobody holds the new name yet, so a sweep may take it first: the lock is waited for, and the
    // file is ours only while the name still leads to it.
    struct stat named {};
    const bool locked = LockDescriptor(fd, true) && pointed::Fstat(fd, &held) == 0;
    const int looked = locked ? pointed::Lstat(name.c_str(), &named) : -1;
    if (looked == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      path_ = std::move(name);
      ownerRecord_ = ownerRecord;
      lock_ = fd;
      break;
    }
    const int saved = errno;
    // Whether the name is still this file cannot be told: it goes, as after any failure here.
    const bool unknown = !locked || (looked != 0 && saved != ENOENT);
    if (unknown) ::unlink(name.c_str());
    ::close(fd);
    if (unknown || attempt == 3) {
      if (!forRewrite) ::unlink(ownerRecord.c_str());
      errno = unknown ? saved : EAGAIN;
      return false;
    }
  }
  // A sweep of this machine may have taken the record while it stood alone (or with a new name
  // not yet locked): it is made again, at best.
  if (!forRewrite && !NameTaken(ownerRecord)) WriteOwnerRecord(ownerRecord);
  std::string folder;
  if (!forRewrite && RegisterFolder(folder)) {
    const std::string record = JoinPath(folder, RecordName(held));
    if (WriteFileAtomic(record, path_)) record_ = record;
  }
  errno = before;
  return true;
}

bool OwnedTemporaryFile::CreateCompanion() {
  assert(lock_ >= 0 && companion_.empty());
  std::string name = path_.substr(0, path_.size() - kUniquePart) + "XXXXXX";
  const int fd = CreateUniqueFile(name, kNewFileMode);
  if (fd < 0) return false;
  ::close(fd);
  companion_ = std::move(name);
  return true;
}

void OwnedTemporaryFile::Release() {
  // A temporary still standing under its name was neither given its final name nor removed (its
  // writer's unlink failed): the record stays, so the next sweep removes it once the lock is gone.
  // The writer's errno is what its caller reads after this object goes: the looks here keep it.
  const int saved = errno;
  struct stat held = {};
  struct stat named = {};
  const bool standing =
      (lock_ >= 0 && pointed::Fstat(lock_, &held) == 0 && pointed::Lstat(path_.c_str(), &named) == 0 &&
       held.st_dev == named.st_dev && held.st_ino == named.st_ino) ||
      (!companion_.empty() && NameTaken(companion_));
  // The writer's owner record stays with a temporary left standing, so that a sweep can judge
  // it; one that could not be removed keeps the register's record, whose sweep then finds the
  // temporary gone and removes the owner record with it.
  // Once more after a failure: a record left is removed only by a later sweep of its folder.
  bool ownerRecordGone = true;
  for (int attempt = 0; attempt < 2 && !ownerRecord_.empty() && !standing; ++attempt)
    if ((ownerRecordGone = ::unlink(ownerRecord_.c_str()) == 0 || errno == ENOENT)) break;
  // A record that stays no longer names this process: what it left is abandoned now, while the
  // process still runs.
  if (!ownerRecord_.empty() && standing) {
    const int fd = RetryInterrupted(
        [&] { return ::open(ownerRecord_.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC); });
    if (fd >= 0) {
      const std::string text = OwnerRecordText(false);
      WriteAllBytes(fd, text.data(), text.size());
      ::close(fd);
    }
  }
  ownerRecord_.clear();
  if (!record_.empty() && !standing && ownerRecordGone) DeleteFile(record_);
  record_.clear();
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
  path_.clear();
  companion_.clear();
  errno = saved;
}

bool OwnedTemporaryFile::IsTemporaryName(const std::string& name) {
  if (name.size() < 1 + kMarker.size() + kUniquePart || name.front() != '.') return false;
  const std::size_t marker = name.size() - kUniquePart - kMarker.size();
  if (name.compare(marker, kMarker.size(), kMarker) != 0) return false;
  for (std::size_t i = name.size() - kUniquePart; i < name.size(); ++i) {
    const char c = name[i];
    const bool alphanumeric = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alphanumeric) return false;
  }
  return true;
}

bool OwnedTemporaryFile::IsOwnerRecordName(const std::string& name) { return !RecordedOwnerOf(name).empty(); }

int OwnedTemporaryFile::RemoveAbandonedIn(const std::string& folder) {
  return RemoveAbandonedWhere(folder, [](const std::string& name) { return !OwnerOf(name).empty(); });
}

int OwnedTemporaryFile::RemoveAbandonedOf(const std::string& path) {
  // ".<name>.tmpXXXXXX" as older builds named them, and the tagged ".~vt-<owner>~<name>.tmpXXXXXX".
  const std::string tails[] = {CutName(path) + std::string(kMarker),
                               CutName(path, kOlderNameCut) + std::string(kMarker)};
  return RemoveAbandonedWhere(
      FolderOf(path),
      [&](const std::string& name) {
        if (!IsTemporaryName(name)) return false;
        const std::string_view owner = OwnerOf(name);
        const std::size_t start = owner.empty() ? 1 : kTag.size() + owner.size() + 1;
        for (const std::string& tail : tails)
          if (name.size() == start + tail.size() + kUniquePart && name.compare(start, tail.size(), tail) == 0)
            return true;
        return false;
      },
      true);
}

int OwnedTemporaryFile::RemoveAbandoned() {
  std::string folder;
  if (!RegisterFolder(folder)) return 0;
  std::vector<FolderEntry> entries;
  if (!ListFolder(folder, entries)) return 0;
  int removed = 0;
  for (const FolderEntry& entry : entries) {
    // The register's own temporaries (a record being written) are not records.
    if (entry.isFolder || entry.name.empty() || entry.name.front() == '.') continue;
    const std::string record = JoinPath(folder, entry.name);
    std::string path;
    if (!IsRegularFile(record) || ReadSmallFile(record, kMaxRecordBytes, path) != SmallFileRead::Read)
      continue;
    unsigned long long device = 0;
    const std::string name(FileNamePart(path));
    Judged judged = Judged::Gone;  // no record of ours names anything but a temporary
    if (IsUsablePath(path) && IsTemporaryName(name) && RecordedDevice(entry.name, device)) {
      judged = RemoveIfAbandoned(FolderOf(path), name, &entry.name, true);
      // Only a folder that is there, on the device recorded, proves an absent name gone: a share
      // or a stick not mounted yet shows no folder at all, or a bare mount point on another device.
      if (judged == Judged::Gone && !FolderOnDevice(path, device)) judged = Judged::Unknown;
      // The writer's companions go with it, and its owner record with the last of them.
      const std::string owner(OwnerOf(name));
      if ((judged == Judged::Removed || judged == Judged::Gone) && !owner.empty()) {
        removed += RemoveAbandonedWhere(
            FolderOf(path),
            [&](const std::string& other) { return other != name && OwnerOf(other) == owner; }, true);
      }
    }
    if (judged == Judged::Removed) ++removed;
    if (judged == Judged::Removed || judged == Judged::Gone) DeleteFile(record);
  }
  return removed;
}

}  // namespace vt
