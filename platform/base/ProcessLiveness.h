// ProcessLiveness: whether a process of this boot of this machine still runs.
//
// A process id alone is no name for a process: once a process has ended its id goes to a later
// one. A process is therefore named by its id and its start time (clock ticks after the boot, as
// the kernel reports it in /proc/<pid>/stat), which together name one process of one boot. A
// judge of a writer that a lock cannot judge (a lock taken through one mount of a folder says
// nothing of a writer that locked its file through another) asks here instead.
#pragma once
#include <cstdint>

namespace vt {

struct SProcessIdentity {
  int64_t pid = 0;
  uint64_t start = 0;  // clock ticks after the boot
};

enum class ProcessState {
  Running,  // the process of that id and start time runs
  Gone,     // no process of that id runs, or another one (a later start), or it has ended
  Unknown,  // the kernel's record of the process could not be read
};

// The identity of the calling process.
SProcessIdentity ThisProcess();
// What became of the process named so (always of this boot of this machine).
ProcessState StateOfProcess(const SProcessIdentity& process);

}  // namespace vt
