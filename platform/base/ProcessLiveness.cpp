// ProcessLiveness (see ProcessLiveness.h): /proc/<pid>/stat read for the state and start time.
//
// The record is "<pid> (<command>) <state> <ppid> ...": the command may hold spaces and ')', so the
// fields are counted from the last ')'. The state is the third field and the start time the 22nd.
// A process that has ended and waits for its parent (state 'Z') writes nothing any more: gone.
#include "platform/base/ProcessLiveness.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/base/FileSystem.h"

namespace vt {

namespace {

constexpr std::size_t kMaxStatBytes = 4096;
// The start time's place among the fields after the command (the state is the first of them).
constexpr int kStartField = 22 - 3;

enum class Read { Found, Missing, Failed };

Read ReadProcess(int64_t pid, char* state, uint64_t* start) {
  std::string text;
  const SmallFileRead read = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat", kMaxStatBytes, text);
  if (read == SmallFileRead::Missing) return Read::Missing;
  if (read != SmallFileRead::Read) return Read::Failed;
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return Read::Failed;
  std::size_t at = close + 1;
  for (int field = 0; field <= kStartField; ++field) {
    while (at < text.size() && text[at] == ' ') ++at;
    const std::size_t end = text.find(' ', at);
    if (at >= text.size()) return Read::Failed;
    const std::string value = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (field == 0) *state = value.empty() ? '?' : value[0];
    if (field == kStartField) {
      char* stop = nullptr;
      errno = 0;
      *start = std::strtoull(value.c_str(), &stop, 10);
      return errno == 0 && stop && *stop == '\0' && !value.empty() ? Read::Found : Read::Failed;
    }
    if (end == std::string::npos) return Read::Failed;
    at = end;
  }
  return Read::Failed;
}

}  // namespace

SProcessIdentity ThisProcess() {
  static const SProcessIdentity self = [] {
    SProcessIdentity identity;
    identity.pid = ::getpid();
    char state = 0;
    if (ReadProcess(identity.pid, &state, &identity.start) != Read::Found) identity.start = 0;
    return identity;
  }();
  return self;
}

ProcessState StateOfProcess(const SProcessIdentity& process) {
  if (process.pid <= 0) return ProcessState::Gone;
  char state = 0;
  uint64_t start = 0;
  switch (ReadProcess(process.pid, &state, &start)) {
    case Read::Missing:
      return ProcessState::Gone;
    case Read::Failed:
      return ProcessState::Unknown;
    case Read::Found:
      break;
  }
  return start == process.start && state != 'Z' && state != 'X' ? ProcessState::Running : ProcessState::Gone;
}

}  // namespace vt
