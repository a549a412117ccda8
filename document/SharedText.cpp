// SharedText: see SharedText.h.
#include "document/SharedText.h"

#include <cassert>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>

SharedText::SharedText(std::string_view text) {
  if (text.empty()) return;
  // A mark's texts are record fields of at most a few hundred bytes.
  assert(text.size() < std::numeric_limits<uint32_t>::max());
  void* memory = ::operator new(sizeof(Block) + text.size() + 1);
  block_ = new (memory) Block{{1}, uint32_t(text.size())};
  char* chars = static_cast<char*>(memory) + sizeof(Block);
  std::memcpy(chars, text.data(), text.size());
  chars[text.size()] = '\0';
}

SharedText::SharedText(const SharedText& other) noexcept : block_(other.block_) {
  if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

SharedText& SharedText::operator=(const SharedText& other) noexcept {
  if (block_ == other.block_) return *this;
  if (other.block_) other.block_->refs.fetch_add(1, std::memory_order_relaxed);
  Drop();
  block_ = other.block_;
  return *this;
}

SharedText& SharedText::operator=(SharedText&& other) noexcept {
  if (this == &other) return *this;
  Drop();
  block_ = other.block_;
  other.block_ = nullptr;
  return *this;
}

void SharedText::Drop() noexcept {
  if (!block_) return;
  if (block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    block_->~Block();
    ::operator delete(block_);
  }
  block_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.View(); }
