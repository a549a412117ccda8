// Tagged temporaries: the process tag, and the removal of what gone writers left (see
// TaggedTemporary.h).
//
// The machine is the first 8 hex digits of /etc/machine-id (of the host name's hash where there
// is none), the boot the first 8 of /proc/sys/kernel/random/boot_id, the start time field 22 of
// /proc/<pid>/stat (clock ticks since the boot): together they name one process run for good,
// where a process id alone is soon given to another.
#include "platform/base/TaggedTemporary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/base/DescriptorLock.h"
#include "platform/base/FaultPoint.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Numbers.h"
#include "platform/base/OwnedTemporaryFile.h"
#include "platform/base/Paths.h"
#include "platform/base/PointedCalls.h"
#include "platform/base/RetryInterrupted.h"

namespace vt {

namespace {

constexpr std::string_view kPrefix = ".~vt-";  // the hidden temporary's name starts so
constexpr std::size_t kIdDigits = 8;

// The bytes of a small system file; false (errno set) when it cannot be read.
bool ReadSmallFile(const std::string& path, std::string& text) {
  const int fd = RetryInterrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return false;
  text.clear();
  char buffer[1024];
  ssize_t n;
  while ((n = RetryInterrupted([&] { return ::read(fd, buffer, sizeof buffer); })) > 0 && text.size() < 65536)
    text.append(buffer, std::size_t(n));
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return n == 0 || (n > 0 && !text.empty());
}

// The first 8 hex digits of a file's text (lower case); empty when it holds fewer.
std::string HexId(const std::string& text) {
  std::string id;
  for (char c : text) {
    if (id.size() == kIdDigits) break;
    if (std::isxdigit(static_cast<unsigned char>(c))) id += char(std::tolower(static_cast<unsigned char>(c)));
  }
  return id.size() == kIdDigits ? id : std::string();
}

std::string MachineId() {
  std::string text;
  if (ReadSmallFile("/etc/machine-id", text) && !HexId(text).empty()) return HexId(text);
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0 || !host[0]) return {};
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const char* c = host; *c; ++c) hash = (hash ^ uint8_t(*c)) * 16777619u;
  return FormatC("%08x", hash);
}

std::string BootId() {
  std::string text;
  return ReadSmallFile("/proc/sys/kernel/random/boot_id", text) ? HexId(text) : std::string();
}

enum class StartTime { Read, NoProcess, Unknown };

// The start time of process pid, from its stat line: the fields after the command name, which
// is in parentheses and may hold anything, the last ')' ending it; the start time is the 20th
// field after it.
StartTime ProcessStart(long long pid, std::string& start) {
  std::string text;
  if (!ReadSmallFile(FormatC("/proc/%lld/stat", pid), text))
    return errno == ENOENT ? StartTime::NoProcess : StartTime::Unknown;
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return StartTime::Unknown;
  std::size_t at = close + 1;
  for (int field = 0; field < 20; ++field) {
    while (at < text.size() && text[at] == ' ') ++at;
    const std::size_t end = text.find(' ', at);
    if (end == std::string::npos) return StartTime::Unknown;
    if (field == 19) {
      start = text.substr(at, end - at);
      return start.empty() ? StartTime::Unknown : StartTime::Read;
    }
    at = end;
  }
  return StartTime::Unknown;
}

bool AllDigits(std::string_view s) {
  if (s.empty() || s.size() > 20) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool AllHex(std::string_view s) {
  if (s.size() != kIdDigits) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

struct Tag {
  std::string machine, boot, pid, start;
};

// The tag a name carries: ".~vt-<machine>-<boot>-<pid>-<start>~" at its start, and the shape of a
// temporary name after it.
bool ParseTaggedName(const std::string& name, Tag& tag) {
  if (name.compare(0, kPrefix.size(), kPrefix) != 0 || !OwnedTemporaryFile::IsTemporaryName(name))
    return false;
  const std::size_t end = name.find('~', kPrefix.size());
  if (end == std::string::npos) return false;
  std::vector<std::string> parts;
  std::size_t at = kPrefix.size();
  for (std::size_t dash; (dash = name.find('-', at)) < end; at = dash + 1)
    parts.push_back(name.substr(at, dash - at));
  parts.push_back(name.substr(at, end - at));
  if (parts.size() != 4 || !AllHex(parts[0]) || !AllHex(parts[1]) || !AllDigits(parts[2]) ||
      !AllDigits(parts[3]))
    return false;
  tag = {parts[0], parts[1], parts[2], parts[3]};
  return true;
}

std::string MakeProcessTag() {
  const std::string machine = MachineId(), boot = BootId();
  std::string start;
  const long long pid = ::getpid();
  if (machine.empty() || boot.empty() || ProcessStart(pid, start) != StartTime::Read || !AllDigits(start))
    return {};
  return machine + "-" + boot + "-" + std::to_string(pid) + "-" + start;
}

}  // namespace

std::string ProcessTag() {
  // Made at each call (a few small reads): a child made by fork has an id and start of its own.
  return MakeProcessTag();
}

std::string TaggedTemporaryBase(const std::string& path) {
  const std::string tag = ProcessTag();
  if (tag.empty()) return path;
  const std::string parent(ParentPath(path));
  const std::string name = "~vt-" + tag + "~" + std::string(FileNamePart(path));
  return parent.empty() ? name : JoinPath(parent, name);
}

TaggedWriter WriterOfTaggedName(const std::string& name) {
  Tag tag;
  if (!ParseTaggedName(name, tag) || tag.machine != MachineId()) return TaggedWriter::Unknown;
  const std::string boot = BootId();
  if (boot.empty()) return TaggedWriter::Unknown;
  if (tag.boot != boot) return TaggedWriter::Gone;
  std::string start;
  switch (ProcessStart(std::stoll(tag.pid), start)) {
    case StartTime::NoProcess:
      return TaggedWriter::Gone;
    case StartTime::Read:
      return start == tag.start ? TaggedWriter::Alive : TaggedWriter::Gone;
    case StartTime::Unknown:
      break;
  }
  return TaggedWriter::Unknown;
}

int RemoveAbandonedTaggedTemporaries(const std::string& folder) {
  std::vector<FolderEntry> entries;
  if (!ListFolder(folder, entries)) return 0;
  int removed = 0;
  for (const FolderEntry& entry : entries) {
    if (entry.isFolder || WriterOfTaggedName(entry.name) != TaggedWriter::Gone) continue;
    const std::string path = JoinPath(folder, entry.name);
    const int fd = RetryInterrupted(
        [&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0) continue;
    struct stat st {};
    // Only our own regular file, held by no one (a writer of another kind would hold its lock),
    // and only while the name still leads to it.
    if (pointed::Fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        LockDescriptor(fd, false) && PathStillNames(path, fd) && !FaultFires(fault_point::kTemporaryRemove) &&
        ::unlink(path.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

}  // namespace vt
