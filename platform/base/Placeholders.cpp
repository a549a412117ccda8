// Placeholders (see Placeholders.h).
#include "platform/base/Placeholders.h"

namespace vt {

std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string filled;
  filled.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    const std::size_t n = next >= '1' && next <= '9' ? std::size_t(next - '0') : 0;
    // A "%" counts only before a digit 1 to 9 with that many values: with two values, "%3", "%0"
    // and a trailing "%" are copied as they are.
    if (text[i] != '%' || n == 0 || n > values.size()) {
      filled += text[i];
      continue;
    }
    filled += values.begin()[n - 1];
    // Skips the digit just used, and the text moves on past the value, so a "%2" inside a value is
    // never filled.
    ++i;
  }
  return filled;
}

}  // namespace vt
