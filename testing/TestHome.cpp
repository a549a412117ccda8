// See TestHome.h.
#include "testing/TestHome.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace vt_test {

void KeepSettingsBesideTheTests() {
  char exe[4096];
  const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return;
  const std::string path(exe, size_t(length));
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return;
  const std::string home = path.substr(0, slash) + "/test-home";
  ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
}

void UseTheTestsLanguageAndZone(int argc, char** argv) {
  // The mark is inherited: a test that starts this program again (as a child body, or a test of
  // its own in a fresh process) may give that process another zone or language on purpose.
  static const char kSet[] = "VT_TEST_LANGUAGE_AND_ZONE_SET";
  if (std::getenv(kSet) || (argc >= 2 && std::strcmp(argv[1], "--child") == 0)) return;
  ::setenv(kSet, "1", 1);
  ::setenv("LANG", "C.UTF-8", 1);
  ::setenv("TZ", "UTC", 1);
  ::tzset();
}

}  // namespace vt_test
