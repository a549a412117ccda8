// Every system call of a stretch of a run, counted by strace -c: the benchmark's own counts
// (SystemCallCounts.h) see only the calls it defines itself, where the kernel also answers the
// looks at files' statuses, the locks, the closes and the waits between threads. A tally is
// taken either of this process (strace attached to each of its threads, following those started
// meanwhile, and let go again) or of a program started under strace. strace slows what it
// watches: a tallied run is a run of its own, never a timed one. Without strace on the PATH
// nothing is tallied.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vt::bench {

class StraceTally {
 public:
  StraceTally() = default;
  ~StraceTally();
  StraceTally(const StraceTally&) = delete;
  StraceTally& operator=(const StraceTally&) = delete;

  // The strace program on the PATH, or empty.
  static std::string Program();

  // Attaches strace to every thread of this process and waits until it watches each; false
  // when it cannot (no strace, or the kernel refused the attach).
  bool Attach(const std::string& summaryFile);
  // Lets the process go and reads the counts; false when they cannot be read.
  bool Detach();

  // Runs program with args under strace -f -c, its output to /dev/null and with environment
  // (NAME=value each) added to this process's; true when it exited with 0 and the counts read.
  bool Run(const std::string& summaryFile, const std::string& program, const std::vector<std::string>& args,
           const std::vector<std::string>& environment);

  uint64_t Total() const { return total_; }
  // The calls by system call name.
  const std::map<std::string, uint64_t>& ByName() const { return byName_; }

 private:
  bool Read();

  int tracer_ = -1;  // the strace process while attached
  std::string summary_;
  uint64_t total_ = 0;
  std::map<std::string, uint64_t> byName_;
};

// Prints the tally per file: the total and the calls of the most frequent system calls.
void PrintTallyPerFile(const char* label, const StraceTally& tally, int files);

}  // namespace vt::bench
