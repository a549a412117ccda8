// vt::SetHeapLimits over the C library's mallopt, where it has one (see HeapLimits.h).
#include "platform/base/HeapLimits.h"

#include <unistd.h>

#include <algorithm>
#include <climits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vt {

int64_t LargestHeapBlockLimit() {
#if defined(__GLIBC__)
  // The allocator's own ceiling for the limit: 4 MB a byte of a long (32 MB on 64-bit).
  return int64_t(4) * 1024 * 1024 * int64_t(sizeof(long));
#else
  return 0;
#endif
}

bool SetHeapLimits(int64_t heapBlockBytes, int64_t keptBytes) {
  if (heapBlockBytes <= 0 || heapBlockBytes > LargestHeapBlockLimit() || keptBytes < 0 || keptBytes > INT_MAX)
    return false;
#if defined(__GLIBC__)
  return mallopt(M_MMAP_THRESHOLD, int(heapBlockBytes)) == 1 &&
         mallopt(M_TRIM_THRESHOLD, int(keptBytes)) == 1;
#else
  return false;
#endif
}

int64_t MemoryPageBytes() {
  static const int64_t page = std::max<int64_t>(sysconf(_SC_PAGESIZE), 512);
  return page;
}

}  // namespace vt
