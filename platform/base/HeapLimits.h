// vt::SetHeapLimits: how the C library's allocator holds large blocks. By default it maps a block
// of more than some hundred kilobytes apart and gives it back to the system when it is freed, so
// that the next block of that size is handed over again a page at a time, a page fault each; a
// program that makes pictures of a window's size over and over pays that at every window. Told
// limits, it serves blocks up to a size from the process's heap and keeps a freed stretch at the
// heap's end. Where the allocator takes no such limits (another C library, a sanitiser's
// allocator) nothing changes and the program works as before.
#pragma once
#include <cstdint>

namespace vt {

// Blocks of up to heapBlockBytes from the heap (larger ones mapped apart, given back when freed),
// and a free stretch of up to keptBytes at the heap's end kept by the process. Setting them also
// ends the allocator's own moving of the first limit, which follows the largest block freed so
// far. False when the allocator did not take them (it takes none here, or heapBlockBytes is above
// LargestHeapBlockLimit()).
bool SetHeapLimits(int64_t heapBlockBytes, int64_t keptBytes);
// The largest limit SetHeapLimits takes for blocks from the heap; 0 where it takes none.
int64_t LargestHeapBlockLimit();
// The size of a memory page: the system hands a page over to the process at its first write.
int64_t MemoryPageBytes();

}  // namespace vt
