// Failure points of our own (see FaultPoint.h): asks libfiu in the test builds, nothing otherwise.
#include "platform/base/FaultPoint.h"

#include <cerrno>
#include <cstdint>

#ifdef FIU_ENABLE
#include <fiu.h>
#endif

#ifndef NDEBUG
namespace vt {

bool FaultFires(const char* point) {
#ifdef FIU_ENABLE
  if (fiu_fail(point) != 0) {
    const auto chosen = reinterpret_cast<intptr_t>(fiu_failinfo());
    errno = chosen != 0 ? static_cast<int>(chosen) : EIO;
    return true;
  }
#else
  (void)point;
#endif
  return false;
}

}  // namespace vt
#endif
