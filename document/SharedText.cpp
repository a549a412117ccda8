// SharedText: see SharedText.h.
#include "document/SharedText.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>

// Lays out the header, then the characters and a terminating NUL, in memory that must hold
// sizeof(Block) plus the size plus one; the reference count starts at 1.
SharedText::Block* SharedText::MakeBlock(void* memory, std::string_view text, bool carved) {
  // A mark's texts are record fields of at most a few hundred bytes.
  assert(text.size() < Block::kCarved);
  // The size and the carved flag share one word; the assert keeps the size below the flag bit.
  Block* block = new (memory) Block{{1}, uint32_t(text.size()) | (carved ? Block::kCarved : 0)};
  char* chars = static_cast<char*>(memory) + sizeof(Block);
  std::memcpy(chars, text.data(), text.size());
  chars[text.size()] = '\0';
  return block;
}

SharedText::SharedText(std::string_view text) {
  // Empty text holds no block.
  if (text.empty()) return;
  block_ = MakeBlock(::operator new(sizeof(Block) + text.size() + 1), text, false);
}

// A relaxed increment suffices, because the holder copied from already keeps the block alive.
SharedText::SharedText(const SharedText& other) noexcept : block_(other.block_) {
  if (block_) block_->refs.fetch_add(1, std::memory_order_relaxed);
}

SharedText& SharedText::operator=(const SharedText& other) noexcept {
  if (block_ == other.block_) return *this;
  // The increment comes before Drop, so the block is never freed between the two steps.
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
  // acq_rel ensures the last holder sees every other thread's use before it destroys the block.
  if (block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // The flag is read before the header is destroyed.
    const bool carved = (block_->sizeAndCarved & Block::kCarved) != 0;
    block_->~Block();
    if (carved)
      SharedTextTable::LetCarvedGo(block_);
    else
      ::operator delete(block_);
  }
  block_ = nullptr;
}

// A chunk's header, at its start: the texts carved from it that live, and one more while the
// table carves from it. The texts may be let go on any thread.
struct SharedTextTable::Chunk {
  std::atomic<uint32_t> live{1};
};

namespace {

constexpr std::size_t kBlockAlign = alignof(std::atomic<uint32_t>);

// Rounds up to the counter's alignment, so each carved block starts aligned.
constexpr std::size_t RoundUp(std::size_t n) { return (n + kBlockAlign - 1) & ~(kBlockAlign - 1); }

}  // namespace

SharedText SharedTextTable::Make(std::string_view text) {
  if (text.empty()) return SharedText();
  const std::size_t need = RoundUp(sizeof(SharedText::Block) + text.size() + 1);
  constexpr std::size_t kFirst = RoundUp(sizeof(Chunk));
  // Text too large for any chunk gets its own heap block.
  if (need > kChunkBytes - kFirst) return SharedText(text);
  // The old chunk loses only the table's hold; it lives on while texts carved from it live.
  if (!chunk_ || used_ + need > kChunkBytes) {
    LetChunkGo();
    // Aligning to the chunk size lets LetCarvedGo find the header by masking a block's address.
    chunk_ = new (::operator new(kChunkBytes, std::align_val_t(kChunkBytes))) Chunk;
    used_ = kFirst;
  }
  void* memory = reinterpret_cast<char*>(chunk_) + used_;
  used_ += need;
  // One count is taken for each carved text.
  chunk_->live.fetch_add(1, std::memory_order_relaxed);
  SharedText made;
  made.block_ = SharedText::MakeBlock(memory, text, true);
  return made;
}

void SharedTextTable::LetChunkGo() {
  if (!chunk_) return;
  Release(chunk_);
  chunk_ = nullptr;
}

void SharedTextTable::LetCarvedGo(const void* block) {
  const auto at = reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(kChunkBytes - 1);
  Release(reinterpret_cast<Chunk*>(at));
}

void SharedTextTable::Release(Chunk* chunk) {
  // The last release frees the chunk with the alignment it was allocated with.
  if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  chunk->~Chunk();
  ::operator delete(chunk, std::align_val_t(kChunkBytes));
}

std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.View(); }
