// SummaryPool: the summaries' arrays kept for reuse by capacity (see SummaryPool.h).
#include "document/SummaryPool.h"

#include <cassert>
#include <iterator>
#include <new>

namespace vt {

namespace {

constexpr std::size_t kAlignment = alignof(std::max_align_t);

std::size_t Index(SummaryPool::Pages pages) { return pages == SummaryPool::Pages::kLarge ? 0 : 1; }

}  // namespace

SummaryPool& SummaryPool::Instance() {
  // Never destroyed: a group let go during the process's exit still gives its arrays back here.
  static SummaryPool* pool = new SummaryPool;
  return *pool;
}

SummaryPool::~SummaryPool() {
  for (const auto& [bytes, data] : kept_[Index(Pages::kSmall)]) ::operator delete(data);
}

SummaryPool::Array SummaryPool::Take(std::size_t bytes, Pages pages) { return TakeKept(bytes, pages, false); }

void* SummaryPool::TakeExact(std::size_t bytes) { return TakeKept(bytes, Pages::kSmall, true).data; }

SummaryPool::Array SummaryPool::TakeKept(std::size_t bytes, Pages pages, bool exact) {
  if (bytes == 0) bytes = 1;
  const std::size_t k = Index(pages);
  std::lock_guard<std::mutex> lock(mutex_);
  Array a;
  a.pages = pages;
  // A kept array more than twice as large is left for a request of its size (an edge store's
  // arrays are not spent on a plan's vector); an exact take is served only by the very size.
  auto it = exact ? kept_[k].find(bytes) : kept_[k].lower_bound(bytes);
  if (it != kept_[k].end() && it->first / 2 <= bytes) {
    a.bytes = it->first;
    a.data = it->second;
    kept_[k].erase(it);
    keptBytes_[k] -= a.bytes;
    ++reused_;
  } else {
    if (pages == Pages::kLarge) {
      if (!arena_) arena_ = std::make_unique<BulkArena>();
      a.data = arena_->Allocate(bytes, kAlignment);
    } else {
      a.data = ::operator new(bytes, std::nothrow);
    }
    if (a.data == nullptr) return Array{};
    a.bytes = bytes;
    ++fresh_;
  }
  usedBytes_[k] += a.bytes;
  return a;
}

void SummaryPool::GiveExact(void* data, std::size_t bytes) {
  Array a{data, bytes == 0 ? 1 : bytes, Pages::kSmall};
  Give(&a);
}

void SummaryPool::Give(Array* a) {
  if (a->data == nullptr) return;
  const std::size_t k = Index(a->pages);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    assert(usedBytes_[k] >= a->bytes);
    usedBytes_[k] -= a->bytes;
    kept_[k].emplace(a->bytes, a->data);
    keptBytes_[k] += a->bytes;
    Trim();
  }
  *a = Array{};
}

void SummaryPool::Trim() {
  const std::size_t small = Index(Pages::kSmall), large = Index(Pages::kLarge);
  // The largest small arrays first: the fewest calls give back the most.
  while (keptBytes_[small] + keptBytes_[large] > kKeptLimit && !kept_[small].empty()) {
    const auto it = std::prev(kept_[small].end());
    keptBytes_[small] -= it->first;
    ::operator delete(it->second);
    kept_[small].erase(it);
  }
  // The arena gives nothing back piece by piece: it goes whole, once nothing in it is in use.
  if (keptBytes_[small] + keptBytes_[large] > kKeptLimit && usedBytes_[large] == 0) {
    kept_[large].clear();
    keptBytes_[large] = 0;
    arena_.reset();
  }
}

SummaryPool::Counts SummaryPool::GetCounts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Counts c;
  c.reused = reused_;
  c.fresh = fresh_;
  c.keptBytes = keptBytes_[0] + keptBytes_[1];
  c.usedBytes = usedBytes_[0] + usedBytes_[1];
  return c;
}

}  // namespace vt
