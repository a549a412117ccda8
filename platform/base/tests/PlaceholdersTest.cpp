// Placeholders: one pass, whatever the values hold.
#include <gtest/gtest.h>

#include "platform/base/Placeholders.h"

namespace {

// Placeholders are filled in one pass: what a value brings is never filled again, in whatever
// order the placeholders stand.
TEST(Placeholders, AreFilledInOnePass) {
  struct Case {
    const char* text;
    std::initializer_list<std::string_view> values;
    const char* filled;
  } cases[] = {
      {"The print to %1 failed.\n%2",
       {"/out/out%2.pdf", "No space left on device"},
       "The print to /out/out%2.pdf failed.\nNo space left on device"},
      {"%2 before %1", {"a%1", "b%2"}, "b%2 before a%1"},
      {"%1%1 %3", {"x"}, "xx %3"},  // a placeholder without a value stays
      {"100% of %1%", {"%"}, "100% of %%"},
      {"%", {"x"}, "%"},
      {"%0 %10", {"a"}, "%0 a0"},
  };
  for (const Case& c : cases) EXPECT_EQ(vt::FillPlaceholders(c.text, c.values), c.filled) << c.text;
}

}  // namespace
