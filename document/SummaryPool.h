// SummaryPool: the memory of the trend channels' shared summaries (CGVantrelNgChannelSummary.h)
// and of their block caches' samples (CGVantrelNgChannelDataCache.h), kept when a summary group or
// a block lets it go and handed to the next one that asks for it.
//
// A group takes its summaries' arrays block by block as a graph window's zoom and page steps reach
// blocks never shown before, and lets them all go with the window. Taken from the system each time,
// every page of them arrives cleared by the kernel at its first touch, most of a step's time in the
// kernel; taken from here, a later window (or a later binding of the same data) builds its
// summaries in pages the process already holds. So with the blocks of samples a zoom in reads
// (half a megabyte a channel for min/max pairs).
//
// Arrays come in a few sizes (one per block length, one per edge store's member count); one is
// reused by capacity: the smallest kept array that holds the bytes asked for, if it is at most
// twice as large. The summaries come
// from a bulk arena of large pages (each is filled whole as its block is summarised); the edge
// stores from the heap in small pages (their places are touched one by one). What is kept is
// bounded: a request is served from the kept arrays before any new memory is taken, and kept arrays
// beyond kKeptLimit go back to the system: the small ones at once, the arena's once none of its
// arrays is in use.
//
// The summaries are the UI thread's; the pool locks all the same, so that a call from elsewhere is
// safe.
//
// A block a cache lets go waits in the gadget pool (gadget/CGStocker.h) for the next block read, but
// holds none of this memory there: its release gives its arrays back here (GiveBack in
// PooledAllocator.h). The gadget pool keeps the made objects, this one the memory.
#pragma once
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

#include "platform/base/BulkArena.h"

namespace vt {

class SummaryPool {
 public:
  // Where an array's pages come from.
  enum class Pages : uint8_t { kLarge = 0, kSmall = 1 };
  struct Array {
    void* data = nullptr;
    std::size_t bytes = 0;  // its capacity, at least what was asked for
    Pages pages = Pages::kLarge;
  };
  // Kept memory beyond this goes back to the system: room for the summaries of a hundred channels
  // of a million points each with their edge store (some 165 MB) and a block of each channel's
  // cache (some 50 MB of min/max pairs), the most a window is expected to show again.
  static constexpr std::size_t kKeptLimit = std::size_t(256) << 20;

  static SummaryPool& Instance();

  // An array of at least `bytes` bytes aligned for any scalar, its contents whatever they were: the
  // smallest kept one of those pages that holds them and is at most twice as large, else new
  // memory; an empty Array when no
  // memory can be had.
  Array Take(std::size_t bytes, Pages pages);
  // Keeps an array for later Takes (nothing for an empty one); *a is emptied.
  void Give(Array* a);
  // Heap memory (small pages) of exactly `bytes` bytes, for arrays that give back the size they
  // asked for rather than the capacity they got (a standard container's allocator): a kept array of
  // that very capacity, else new memory; null when no memory can be had. Given back with GiveExact
  // and the same size.
  void* TakeExact(std::size_t bytes);
  void GiveExact(void* data, std::size_t bytes);

  // What the pool has done (the tests' look into it).
  struct Counts {
    int64_t reused = 0;  // arrays handed out again
    int64_t fresh = 0;   // arrays in new memory
    std::size_t keptBytes = 0;
    std::size_t usedBytes = 0;
  };
  Counts GetCounts() const;

  SummaryPool() = default;
  ~SummaryPool();
  SummaryPool(const SummaryPool&) = delete;
  SummaryPool& operator=(const SummaryPool&) = delete;

 private:
  // Take's and TakeExact's one way: a kept array of those pages (of the very size when exact),
  // else new memory.
  Array TakeKept(std::size_t bytes, Pages pages, bool exact);
  // Gives kept arrays back to the system while more than kKeptLimit is kept (lock held).
  void Trim();

  mutable std::mutex mutex_;
  std::unique_ptr<BulkArena> arena_;
  std::multimap<std::size_t, void*> kept_[2];  // by Pages: capacity -> array
  std::size_t keptBytes_[2] = {0, 0};
  std::size_t usedBytes_[2] = {0, 0};
  int64_t reused_ = 0, fresh_ = 0;
};

// n values of T in an array of the pool, their contents unset; the array goes back to the pool with
// this.
template <class T>
class PooledArray {
  static_assert(std::is_trivial_v<T>, "the pool's memory holds plain values");

 public:
  explicit PooledArray(SummaryPool::Pages pages) : pages_(pages) {}
  ~PooledArray() { Release(); }
  PooledArray(const PooledArray&) = delete;
  PooledArray& operator=(const PooledArray&) = delete;

  // Room for n values: the array held when it has it, else one from the pool; false (and nothing
  // held) when no memory can be had.
  bool Resize(std::size_t n) {
    if (n > Capacity()) {
      Release();
      array_ = SummaryPool::Instance().Take(n * sizeof(T), pages_);
      if (array_.data == nullptr) return false;
    }
    size_ = n;
    return true;
  }
  // No values, the array kept for the next Resize.
  void Clear() { size_ = 0; }
  void Release() {
    SummaryPool::Instance().Give(&array_);
    size_ = 0;
  }
  T* get() const { return static_cast<T*>(array_.data); }
  T& operator[](std::size_t i) const {
    assert(i < size_);
    return get()[i];
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t Capacity() const { return array_.bytes / sizeof(T); }

 private:
  SummaryPool::Pages pages_;
  SummaryPool::Array array_;
  std::size_t size_ = 0;
};

}  // namespace vt
