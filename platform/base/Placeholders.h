// Placeholders: the messages of the string table name what they are about with "%1" to "%9".
//
// They are filled in one pass: a value that itself holds a placeholder (a file named "out%2.pdf")
// is never filled again, which filling one placeholder after the other would do.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace vt {

// The text with "%n" replaced by the n-th value (from 1). A placeholder without a value, and any
// other "%", stay as they are.
std::string FillPlaceholders(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace vt
