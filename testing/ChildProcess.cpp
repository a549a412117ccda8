// Child processes for tests: a registry of child bodies by name, and the re-run of the test binary
// in child mode. main() lives in TestMain.cpp.
#include "testing/ChildProcess.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <map>

namespace vt_test {

static std::map<std::string, ChildBody>& Registry() {
  static std::map<std::string, ChildBody> registry;
  return registry;
}

ChildRegistration::ChildRegistration(const char* name, ChildBody body) { Registry()[name] = std::move(body); }

pid_t SpawnChild(const std::string& name, const std::vector<std::string>& args) {
  return SpawnChild(name, args, {});
}

pid_t SpawnChild(const std::string& name, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& environment) {
  std::vector<std::string> argv{"/proc/self/exe", "--child", name};
  argv.insert(argv.end(), args.begin(), args.end());
  // The child's environment is made before fork: after it only exec is safe in a threaded parent.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [name, value] : environment) replaced = replaced || name == key;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [key, value] : environment)
    if (!value.empty()) env.push_back(key + "=" + value);
  std::vector<char*> rawArgs, rawEnv;
  for (auto& a : argv) rawArgs.push_back(a.data());
  rawArgs.push_back(nullptr);
  for (auto& e : env) rawEnv.push_back(e.data());
  rawEnv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execve("/proc/self/exe", rawArgs.data(), rawEnv.data());
    _exit(127);
  }
  return pid;
}

int WaitChild(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunChild(const std::string& name, const std::vector<std::string>& args) {
  auto it = Registry().find(name);
  if (it == Registry().end()) return 126;
  return it->second(args);
}

}  // namespace vt_test
