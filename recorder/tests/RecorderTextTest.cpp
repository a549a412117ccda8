// Text mapping of recorder texts, with the system language pinned: '^' by language, trailing
// blanks, CR/LF and NUL ends, and decoding of 8-bit characters into UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/Text.h"
#include "recorder/RecorderText.h"

namespace {

std::string Map(const std::string& field) {
  return MapRecorderText(reinterpret_cast<const uint8_t*>(field.data()), field.size());
}

TEST(RecorderText, MappingTable) {
  struct Row {
    uint16_t lang;
    std::string field;
    std::string expected;
  };
  const Row rows[] = {
      {vt::kLangEnglish, std::string("Temp ^C   \0xx", 13),
       "Temp \xC2\xB0"
       "C"},
      {vt::kLangGerman, "a^", "a\xC2\xB0"},
      {vt::kLangKorean, std::string("Temp ^C   \0", 11), "Temp  C"},
      // A '^' made blank is cleared with the trailing run it ends.
      {vt::kLangKorean, "Temp ^  ", "Temp"},
      {vt::kLangEnglish, "   ", ""},
      {vt::kLangEnglish, "no end", "no end"},
      // A plain text ends at its NUL, blanks inside it kept and those before the NUL cut; what
      // follows the NUL is never read, in any language.
      {vt::kLangEnglish, std::string("a b  \0zz", 8), "a b"},
      {vt::kLangKorean, std::string("T1\0^\xE9", 5), "T1"},
      {vt::kLangEnglish, std::string("\0abc", 4), ""},
      // Blanks before a CR are cleared and cut the text; otherwise the text runs on to its NUL.
      {vt::kLangEnglish, std::string("ab  \r\ncd\0", 9), "ab"},
      {vt::kLangEnglish, std::string("ab\r\ncd ^\0", 9), "ab\r\ncd ^"},
      {vt::kLangEnglish, "caf\xE9 ", "caf\xC3\xA9"},
      {vt::kLangEnglish, "x \x80", "x \xE2\x82\xAC"},
      // The unmapped tail keeps its '^' and is decoded too, also when it alone is not ASCII.
      {vt::kLangKorean, "ab\rc^d", "ab\rc^d"},
      {vt::kLangEnglish, "a^b\r\xE9",
       "a\xC2\xB0"
       "b\r\xC3\xA9"},
      {vt::kLangEnglish, "\xE9^\xE9", "\xC3\xA9\xC2\xB0\xC3\xA9"},
  };
  for (const Row& r : rows) {
    vt::SetSystemLanguageOverride(r.lang);
    EXPECT_EQ(Map(r.field), r.expected) << r.field;
  }
  vt::SetSystemLanguageOverride(0xFFFF);
}

TEST(RecorderText, DecodeOnlyCutsAtNul) {
  const std::string field("a^ b  \0c", 8);
  EXPECT_EQ(DecodeRecorderText(reinterpret_cast<const uint8_t*>(field.data()), field.size()), "a^ b  ");
}

}  // namespace
