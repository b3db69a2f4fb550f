// The quick reader behind prefsQuickRead.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "prefs/quick_read.h"

namespace vorlax {
namespace {

// The expected value is nullopt when no line matches the key.
struct QuickCase {
  std::string text;
  const char* key;
  std::optional<std::string> expected;
};

TEST(QuickReadTest, FindsTheValueOfTheFirstMatchingLine) {
  // The table requires these rules. The key matches ignoring case, as the first word of a line
  // after any blanks. Lines end at LF or \x01 but not at CR, so "1\r" is kept and "\ra=1" never
  // matches. The value loses only its leading blanks. A NUL ends the text.
  const QuickCase cases[] = {
      {"a=1\nb = two", "b", "two"},
      {"a=1\nb = two", "a", "1"},
      {"speed=7", "SPEED", "7"},
      {"a=1\x01" "b=2\x01" "c=3", "b", "2"},
      {"a=1\r\nb=2\r\n", "a", "1\r"},
      {" \t\n\x01 key \t=\t value with = and spaces \nk=2", "key", "value with = and spaces "},
      {"a=", "a", ""},
      {"ab=1\na=2", "a", "2"},
      {"xa=1", "a", std::nullopt},
      {"a b=1\na\t=2", "a", "2"},
      {"\ra=1", "a", std::nullopt},
      {"b=1", "a", std::nullopt},
      {"", "a", std::nullopt},
      {"a", "a", std::nullopt},
      {std::string("x=1\0a=2", 7), "a", std::nullopt},
      {"=5", "", "5"},
  };
  for (const QuickCase& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.key);
    EXPECT_EQ(QuickReadValue(c.text, c.key), c.expected);
  }
}

TEST(QuickReadTest, DefaultForAMissingKey) {
  EXPECT_EQ(QuickRead("a=1", "b", "fallback"), "fallback");
  EXPECT_EQ(QuickRead("b=1", "b", "fallback"), "1");
}

}  // namespace
}  // namespace vorlax
