// vt::FontTextWidths: the widths of the texts measured in one font, kept beside its Qt metrics.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vt {

// A window measures the same few texts again and again (an axis's labels, once to see whether
// they fit its view and once to place them, and a hundred axes with the same labels), and Qt
// shapes a text anew for each measure: here each text is shaped once a font. A copy of the font
// starts without any, and a font assigned another forgets its own. All are forgotten at once when
// a thousand are kept, so that a font that shows ever new texts (times, values) stays small.
// Measured from any thread.
class FontTextWidths {
 public:
  FontTextWidths() = default;
  FontTextWidths(const FontTextWidths&) {}
  FontTextWidths& operator=(const FontTextWidths&) {
    const std::lock_guard<std::mutex> guard(lock_);
    known_.clear();
    return *this;
  }
  template <class Measure>
  int32_t Of(std::string_view text, Measure measure) const {
    {
      const std::lock_guard<std::mutex> guard(lock_);
      if (auto found = known_.find(std::string(text)); found != known_.end()) return found->second;
    }
    const int32_t width = measure();
    const std::lock_guard<std::mutex> guard(lock_);
    if (known_.size() >= kLimit) known_.clear();
    known_.emplace(std::string(text), width);
    return width;
  }

 private:
  static constexpr size_t kLimit = 1024;
  mutable std::mutex lock_;
  mutable std::unordered_map<std::string, int32_t> known_;
};

}  // namespace vt
