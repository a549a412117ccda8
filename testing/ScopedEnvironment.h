// Scoped changes of the environment for tests: a variable set (or removed) for the life of an
// object, the time zone pinned the same way, and a file size limit (a disk that fills at a
// chosen byte: a write beyond it moves part of its bytes, the next fails). Every test that depends on the
// computer's zone pins it itself, so the suite gives the same results whatever zone the machine runs in.
#pragma once
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <optional>
#include <string>

namespace vt_test {

class ScopedEnv {
 public:
  // value nullopt removes the variable for the object's life.
  ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = getenv(name_.c_str())) old_ = old;
    if (value)
      setenv(name_.c_str(), value->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// TZ set to a POSIX rule or zone name (and the runtime told) for the object's life.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const std::string& tz) : env_("TZ", tz) { tzset(); }

 private:
  // Members end in reverse order: env_ puts TZ back first, then retell_ tells the runtime.
  struct Retell {
    ~Retell() { tzset(); }
  };
  Retell retell_;
  ScopedEnv env_;
};

// Files of this process cannot grow beyond bytes for the object's life (the soft limit only, so
// it can be lifted again; SIGXFSZ ignored, so a write beyond it fails with EFBIG).
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t oldHandler_ = SIG_DFL;
};

}  // namespace vt_test
