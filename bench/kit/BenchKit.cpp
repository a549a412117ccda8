// BenchKit: see BenchKit.h.
#include "bench/kit/BenchKit.h"

#include <linux/perf_event.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// Only defined when the valgrind headers are there; without it, UnderProfiler and ProfileMark do
// nothing.
#define VT_BENCH_CALLGRIND 1
#endif

#include "platform/base/FileSystem.h"
#include "platform/base/WorkFolder.h"

namespace vt::bench {

namespace {

// The runtime folder of this run (see BenchKit.h), made before main and removed at exit.
class OwnRuntimeFolder {
 public:
  OwnRuntimeFolder() {
    std::string made;
    // When the folder cannot be made, XDG_RUNTIME_DIR stays as inherited.
    if (!vt::CreateUniqueFolder(vt::WorkFolder::SystemTempFolder(), "bench-runtime-", made)) return;
    path_ = made;
    ::setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~OwnRuntimeFolder() {
    if (!path_.empty()) vt::RemoveTree(path_);
  }
  OwnRuntimeFolder(const OwnRuntimeFolder&) = delete;
  OwnRuntimeFolder& operator=(const OwnRuntimeFolder&) = delete;

 private:
  std::string path_;
};

// A namespace-scope object: made during static initialization, before main, and destroyed at
// normal exit, which removes the folder.
const OwnRuntimeFolder g_runtimeFolder;

}  // namespace

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BestOf(int runs, const std::function<void(int run)>& work) {
  // With runs at 0 or below, this starting value is what returns. Example: timings 0.30, 0.20,
  // 0.25 give 0.20.
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work(run);
    best = std::min(best, SecondsSince(start));
  }
  return best;
}

WorkFolder::WorkFolder(const char* prefix, const char* named, const char* parent) {
  if (named != nullptr && *named != '\0') {
    path_ = named;
    // A named folder is made with its parents and never removed, because own_ stays false; if it
    // cannot be made, the path is empty and Ok is false.
    if (!vt::CreateFolders(path_)) path_.clear();
    return;
  }
  // A null or empty parent falls back to the system temp folder.
  const std::string below = parent && *parent ? std::string(parent) : vt::WorkFolder::SystemTempFolder();
  std::string made;
  if (vt::CreateUniqueFolder(below, prefix, made)) {
    path_ = made;
    own_ = true;
  }
}

WorkFolder::~WorkFolder() {
  if (own_) vt::RemoveTree(path_);
}

long PeakRssKiB() {
  // The kernel's high-water mark; unlike getrusage it follows ResetPeakRss.
  if (FILE* f = fopen("/proc/self/status", "r")) {
    char line[256];
    long kib = -1;
    while (fgets(line, sizeof line, f))
      if (sscanf(line, "VmHWM: %ld", &kib) == 1) break;
    fclose(f);
    if (kib >= 0) return kib;
  }
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // On Linux, ru_maxrss is in KiB as well, but it is not reset by ResetPeakRss.
  return u.ru_maxrss;
}

namespace {

// A user-mode hardware counter of the calling thread; -1 when it cannot be opened.
int OpenThreadCounter(uint64_t config) {
  perf_event_attr a{};
  a.size = sizeof a;
  a.type = PERF_TYPE_HARDWARE;
  a.config = config;
  a.exclude_kernel = 1;
  a.exclude_hv = 1;
  // Not inherited by the processes a benchmark starts.
  return int(syscall(SYS_perf_event_open, &a, 0, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

long long ReadCounter(int fd) {
  long long value = -1;
  // A counter read yields one 64-bit value; an unopened counter or a short read gives -1.
  if (fd < 0 || read(fd, &value, sizeof value) != sizeof value) return -1;
  return value;
}

}  // namespace

ThreadCounts CountThread() {
  // Opened once, by the first thread that asks: the benchmarks count their main thread.
  static const int instructions = OpenThreadCounter(PERF_COUNT_HW_INSTRUCTIONS);
  static const int cycles = OpenThreadCounter(PERF_COUNT_HW_CPU_CYCLES);
  ThreadCounts c;
  c.instructions = ReadCounter(instructions);
  c.cycles = ReadCounter(cycles);
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  c.kernelSeconds = double(u.ru_stime.tv_sec) + double(u.ru_stime.tv_usec) * 1e-6;
  return c;
}

ThreadCounts operator-(const ThreadCounts& a, const ThreadCounts& b) {
  ThreadCounts d;
  // -1 on either side stays -1 rather than making a false difference. Example: 1500 - 1000 gives
  // 500, while 1500 - (-1) gives -1.
  d.instructions = a.instructions < 0 || b.instructions < 0 ? -1 : a.instructions - b.instructions;
  d.cycles = a.cycles < 0 || b.cycles < 0 ? -1 : a.cycles - b.cycles;
  d.kernelSeconds = a.kernelSeconds - b.kernelSeconds;
  return d;
}

long MinorPageFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

long CurrentRssKiB() {
  long kib = 0;
  if (FILE* f = fopen("/proc/self/status", "r")) {
    char line[256];
    while (fgets(line, sizeof line, f))
      if (sscanf(line, "VmRSS: %ld", &kib) == 1) break;
    fclose(f);
  }
  // Stays 0 when the file or its VmRSS line cannot be read.
  return kib;
}

bool UnderProfiler() {
#ifdef VT_BENCH_CALLGRIND
  return RUNNING_ON_VALGRIND != 0;
#else
  return false;
#endif
}

void ProfileMark(const char* label) {
#ifdef VT_BENCH_CALLGRIND
  CALLGRIND_DUMP_STATS_AT(label);
#else
  (void)label;
#endif
}

bool ResetPeakRss() {
  FILE* f = fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  // Writing "5" to clear_refs makes the kernel reset the high-water mark to the current resident
  // size.
  const bool ok = fputs("5", f) >= 0;
  // The write is buffered, so the close can report its failure; both are checked.
  return fclose(f) == 0 && ok;
}

void Report::AtMost(const std::string& measure, double value, double limit, const char* unit) {
  const bool ok = value <= limit;
  // Once any measure is over, it stays over for the exit code.
  if (!ok) over_ = true;
  // %.3g keeps three significant digits. Example: 0.012345 prints as 0.0123.
  printf("bench %s: %s = %.3g %s (target <= %g) %s\n", benchmark_.c_str(), measure.c_str(), value, unit,
         limit, ok ? "ok" : "OVER");
  // Flushed after every line, so lines come out in order even when standard output is a pipe.
  fflush(stdout);
}

void Report::Info(const std::string& measure, double value, const char* unit) {
  printf("bench %s: %s = %.3g %s (information)\n", benchmark_.c_str(), measure.c_str(), value, unit);
  fflush(stdout);
}

void Report::Failed(const std::string& why) {
  // Takes precedence over an over measure: ExitCode gives 1 whenever this has been called.
  failed_ = true;
  printf("bench %s: FAILED: %s\n", benchmark_.c_str(), why.c_str());
  fflush(stdout);
}

}  // namespace vt::bench
