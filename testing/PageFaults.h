// The page faults a process has taken so far, for tests that show memory is served from pages the
// process already holds rather than taken fresh from the system; and whether a sanitiser's
// allocator stands in for the C library's (it keeps memory its own way and takes no limits, so
// such tests have nothing to show under it).
#pragma once
#include <sys/resource.h>

namespace vt_test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitisersAllocator = true;
#else
inline constexpr bool kSanitisersAllocator = false;
#endif

inline long PageFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

}  // namespace vt_test
