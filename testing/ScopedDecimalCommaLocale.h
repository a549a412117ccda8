// A German locale (decimal comma) in force (LC_ALL) for a scope, as Qt puts the user's locale in
// force at start. The system's de_DE.UTF-8 is used when installed; else one
// is built with localedef into a temporary folder and found through LOCPATH. ok() is false when
// neither works (the test then skips).
#pragma once
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"

namespace vt_test {

class ScopedDecimalCommaLocale {
 public:
  ScopedDecimalCommaLocale() {
    if (const char* old = std::setlocale(LC_ALL, nullptr)) old_ = old;
    ok_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (!ok_) {
      folder_ = std::make_unique<TempFolder>();
      const std::string command =
          "localedef -i de_DE -f UTF-8 " + folder_->path() + "/de_DE.UTF-8 >/dev/null 2>&1";
      if (std::system(command.c_str()) == 0) {
        locpath_ = std::make_unique<ScopedEnv>("LOCPATH", folder_->path());
        ok_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
      }
    }
  }
  ~ScopedDecimalCommaLocale() { std::setlocale(LC_ALL, old_.c_str()); }
  ScopedDecimalCommaLocale(const ScopedDecimalCommaLocale&) = delete;
  ScopedDecimalCommaLocale& operator=(const ScopedDecimalCommaLocale&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string old_ = "C";
  bool ok_ = false;
  std::unique_ptr<TempFolder> folder_;
  std::unique_ptr<ScopedEnv> locpath_;
};

}  // namespace vt_test
