// StraceTally: see StraceTally.h.
#include "bench/import/StraceTally.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// The process's environment, whose variables Spawn passes on to the child wherever the caller sets
// no value of its own.
extern char** environ;

namespace vt::bench {

namespace {

// The ids of this process's threads.
std::vector<std::string> ThreadIds() {
  // Each entry of /proc/self/task is named by a thread id; the "." and ".." entries are skipped.
  std::vector<std::string> ids;
  if (DIR* d = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.') ids.push_back(e->d_name);
    closedir(d);
  }
  return ids;
}

// Whether a tracer watches the thread.
bool Traced(const std::string& tid) {
  std::ifstream status("/proc/self/task/" + tid + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  return false;
}

// Starts argv (argv[0] a path) with environment added to this process's, its output to
// /dev/null; the process id or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  // The caller's variables come first; an inherited one is added only when no caller entry starts
  // with its "NAME=". Example: environment {"LANG=C"} with LANG=en and HOME=/h inherited gives
  // {"LANG=C", "HOME=/h"}.
  std::vector<std::string> env = environment;
  for (char** e = environ; *e; ++e) {
    const char* equals = std::strchr(*e, '=');
    // An entry without '=' is taken whole as its name.
    const std::string name(*e, equals ? std::size_t(equals - *e) : std::strlen(*e));
    const bool replaced = std::any_of(environment.begin(), environment.end(),
                                      [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
    if (!replaced) env.push_back(*e);
  }
  std::vector<char*> envp, args;
  // The pointers point into env's and argv's strings, which live until posix_spawn has returned.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is sent away; strace writes its summary to the -o file and its errors
  // still reach standard error.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so args[0] must be a path, as Program returns.
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

}  // namespace

StraceTally::~StraceTally() {
  // Still attached: interrupted and waited for, so the threads are let go and strace does not
  // outlive the tally.
  if (tracer_ > 0) Detach();
}

std::string StraceTally::Program() {
  const char* path = getenv("PATH");
  // With PATH unset, the two usual folders are searched; an empty entry stands for the current
  // folder.
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/strace";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

bool StraceTally::Attach(const std::string& summaryFile) {
  const std::string strace = Program();
  // A second Attach while one tracer runs is refused.
  if (strace.empty() || tracer_ > 0) return false;
  summary_ = summaryFile;
  const std::vector<std::string> threads = ThreadIds();
  std::vector<std::string> argv{strace, "-f", "-c", "-q", "-o", summary_};
  // Each thread gets its own -p. Example: threads 100 and 101 give "strace -f -c -q -o file -p 100
  // -p 101".
  for (const std::string& tid : threads) argv.insert(argv.end(), {"-p", tid});
  tracer_ = Spawn(argv, {});
  if (tracer_ < 0) return false;
  // Watched once every thread names its tracer; strace that ends first could not attach.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    if (std::all_of(threads.begin(), threads.end(), Traced)) return true;
    int status = 0;
    // WNOHANG returns the tracer's id only when it has already ended, and then it never attached.
    if (waitpid(tracer_, &status, WNOHANG) == tracer_) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // After 10 seconds of 10 ms polls, or once strace has ended, it is killed and reaped, and
  // tracer_ is back at -1 so a later Attach can start again.
  kill(tracer_, SIGKILL);
  waitpid(tracer_, nullptr, 0);
  tracer_ = -1;
  return false;
}

bool StraceTally::Detach() {
  if (tracer_ <= 0) return false;
  // An interrupted strace lets its threads go and writes its summary.
  kill(tracer_, SIGINT);
  int status = 0;
  const bool ended = waitpid(tracer_, &status, 0) == tracer_;
  // Cleared before the read, so a summary that cannot be read still leaves the tally detached.
  tracer_ = -1;
  return ended && Read();
}

bool StraceTally::Run(const std::string& summaryFile, const std::string& program,
                      const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  const std::string strace = Program();
  if (strace.empty()) return false;
  summary_ = summaryFile;
  std::vector<std::string> argv{strace, "-f", "-c", "-q", "-o", summary_, program};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = Spawn(argv, environment);
  int status = 0;
  // The counts are taken only after a zero exit status from strace and a summary with a total row.
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
         Read();
}

// The summary's rows: "% time, seconds, usecs/call, calls, [errors,] syscall", the last "total".
bool StraceTally::Read() {
  // Cleared first, so a failed read leaves zeros rather than an earlier tally's counts.
  total_ = 0;
  byName_.clear();
  std::ifstream in(summary_);
  std::string line;
  bool totalSeen = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    // Rows whose fourth field is not a number are skipped, such as the column headings and the
    // dashed rules.
    if (f.size() < 5 || !std::isdigit(static_cast<unsigned char>(f[3][0]))) continue;
    const uint64_t calls = std::strtoull(f[3].c_str(), nullptr, 10);
    if (f.back() == "total") {
      total_ = calls;
      totalSeen = true;
    } else {
      byName_[f.back()] += calls;
    }
  }
  return totalSeen;
}

void PrintTallyPerFile(const char* label, const StraceTally& tally, int files) {
  // Zero or fewer files divide by 1, giving the raw counts.
  const double n = files > 0 ? double(files) : 1;
  std::vector<std::pair<uint64_t, std::string>> order;
  for (const auto& [name, calls] : tally.ByName()) order.push_back({calls, name});
  // The sort runs in reverse, so the most calls come first; equal counts go in reverse order of
  // their names.
  std::sort(order.rbegin(), order.rend());
  std::string top;
  for (std::size_t i = 0; i < order.size() && i < 10; ++i) {
    char text[64];
    snprintf(text, sizeof text, "%s%s %.2f", i ? ", " : "", order[i].second.c_str(),
             double(order[i].first) / n);
    top += text;
  }
  printf("  %s, every system call per file (strace): %.2f (%s)\n", label, double(tally.Total()) / n,
         top.c_str());
}

}  // namespace vt::bench
