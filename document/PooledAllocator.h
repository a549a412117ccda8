// PooledAllocator: a standard container's allocator whose memory comes from the summaries' pool
// (SummaryPool.h) and goes back to it, so that the next array of the same size reuses the pages.
//
// The trend's block caches hold their samples in vectors of this allocator: a zoom in that reads
// a new block of every channel of a window (half a megabyte a channel for min/max pairs) takes its
// arrays from the blocks a closed window or an earlier read let go, instead of pages the kernel
// must clear first. Vectors of one size (a whole block's) are the common case, so an array is
// taken again only at its exact size.
#pragma once
#include <cstddef>
#include <new>
#include <vector>

#include "document/SummaryPool.h"

namespace vt {

template <class T>
class PooledAllocator {
 public:
  using value_type = T;

  PooledAllocator() noexcept = default;
  template <class U>
  PooledAllocator(const PooledAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    void* data = SummaryPool::Instance().TakeExact(n * sizeof(T));
    if (data == nullptr) throw std::bad_alloc();
    return static_cast<T*>(data);
  }
  void deallocate(T* data, std::size_t n) noexcept { SummaryPool::Instance().GiveExact(data, n * sizeof(T)); }

  friend bool operator==(const PooledAllocator&, const PooledAllocator&) noexcept { return true; }
};

template <class T>
using PooledVector = std::vector<T, PooledAllocator<T>>;

// Empties a vector and gives its room back to the pool at once: clear() or an assignment of {}
// empties it and keeps the room, which a vector parked for later (a block in the gadget pool) would
// then hold outside the pool.
template <class T>
void GiveBack(PooledVector<T>* array) {
  PooledVector<T>().swap(*array);
}

}  // namespace vt
