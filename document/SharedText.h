// SharedText: a text a mark or an alarm holds, in 8 bytes: null for the empty text, else a
// counted block of its characters that copies of the text share. A recording of a million
// messages gives a million marks whose titles and user names repeat, and every alarm of a
// channel repeats the channel's names: an item copies the block of an equal text instead of
// holding a string of its own, and a text of its own costs one block of its length rather than
// a string object and a second allocation. The count is atomic, as a trend conversion copies
// items on one thread while another lets its copies go.
//
// SharedTextTable makes texts whose blocks are carved one after another from chunks of its own: a
// load makes a million texts of a few dozen characters, each its own block, and the general heap
// would add its header and rounding to each (64 bytes for a text of 35 characters) besides a
// call into it for each. A chunk goes back to the heap once the table has moved past it and the
// last text carved from it has been let go.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class SharedText {
 public:
  SharedText() = default;
  SharedText(std::string_view text);  // NOLINT: a text takes any string as it stands
  SharedText(const char* text) : SharedText(std::string_view(text)) {}
  SharedText(const std::string& text) : SharedText(std::string_view(text)) {}
  SharedText(const SharedText& other) noexcept;
  SharedText(SharedText&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  SharedText& operator=(const SharedText& other) noexcept;
  SharedText& operator=(SharedText&& other) noexcept;
  ~SharedText() { Drop(); }

  std::string_view View() const {
    return block_ ? std::string_view(Chars(), block_->Size()) : std::string_view();
  }
  std::string Str() const { return std::string(View()); }
  // The characters, ended by a NUL.
  const char* c_str() const { return block_ ? Chars() : ""; }
  const char* begin() const { return c_str(); }
  const char* end() const { return c_str() + size(); }
  operator std::string() const { return Str(); }  // NOLINT: read wherever a string is
  bool empty() const { return block_ == nullptr; }
  size_t size() const { return block_ ? block_->Size() : 0; }
  void clear() { Drop(); }
  // Whether both share one block (or are both empty).
  bool SharesWith(const SharedText& other) const { return block_ == other.block_; }

  friend bool operator==(const SharedText& a, const SharedText& b) {
    return a.block_ == b.block_ || a.View() == b.View();
  }
  friend bool operator==(const SharedText& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const SharedText& a, const std::string& b) { return a.View() == b; }
  friend bool operator==(const SharedText& a, const char* b) { return a.View() == std::string_view(b); }

 private:
  friend class SharedTextTable;
  struct Block {
    std::atomic<uint32_t> refs;
    // The text's length; its top bit says that the block was carved from a table's chunk.
    uint32_t sizeAndCarved;
    static constexpr uint32_t kCarved = uint32_t(1) << 31;
    uint32_t Size() const { return sizeAndCarved & ~kCarved; }
  };
  // Writes the block of text at memory (room for sizeof(Block) + size + 1 bytes).
  static Block* MakeBlock(void* memory, std::string_view text, bool carved);
  const char* Chars() const { return reinterpret_cast<const char*>(block_ + 1); }
  void Drop() noexcept;

  Block* block_ = nullptr;
};

std::ostream& operator<<(std::ostream& out, const SharedText& text);

class SharedTextTable {
 public:
  SharedTextTable() = default;
  SharedTextTable(const SharedTextTable&) = delete;
  SharedTextTable& operator=(const SharedTextTable&) = delete;
  // The texts made stay valid: the table lets go of its hold on its chunk only.
  ~SharedTextTable() { LetChunkGo(); }

  // A text of its own (the empty text for an empty one); one longer than a chunk holds is made
  // on the general heap as any other.
  SharedText Make(std::string_view text);
  // The chunks' size and alignment: a carved block finds its chunk's header from its address.
  static constexpr std::size_t kChunkBytes = std::size_t(1) << 16;

 private:
  struct Chunk;
  friend class SharedText;
  void LetChunkGo();
  // A carved block was let go: its chunk goes once nothing holds it.
  static void LetCarvedGo(const void* block);
  static void Release(Chunk* chunk);
  Chunk* chunk_ = nullptr;
  std::size_t used_ = 0;
};
