// Text helpers under the INI readers.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "prefs/ini_text.h"

namespace vorlax {
namespace {

// ReadDecimal skips leading blanks, tabs and line ends, then takes one optional sign and digits up
// to the first non-digit. It gives 0 when no digit follows directly, and clamps overflow to
// INT_MAX or INT_MIN.
TEST(IniTextTest, ReadDecimalFollowsAtoiAndClamps) {
  const std::pair<const char*, int32_t> cases[] = {
      {"12", 12},        {"  -3x", -3},           {"+7", 7},         {"", 0},
      {"abc", 0},        {"= 1", 0},               {"\t\r\n 5", 5},   {"- 5", 0},
      {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"-2147483648", INT_MIN},
      {"-99999999999999999999", INT_MIN}, {"99999999999999999999", INT_MAX},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(ReadDecimal(text), expected) << text;
  }
}

// CRLF, CR and LF each end a line, so "\n\r" is two line ends with an empty line between them. A
// final line end adds no empty line.
TEST(IniTextTest, TakeLineSplitsAtEveryKindOfLineEnd) {
  const std::string text = "a\r\nb\rc\n\rd\n";
  std::vector<std::string> lines;
  size_t pos = 0;
  std::string_view line;
  while (TakeLine(text, pos, line)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "d"}));
}

TEST(IniTextTest, ToCrLfTurnsEveryLineEndIntoCrLf) {
  EXPECT_EQ(ToCrLf("a\nb\rc\r\nd\n\re"), "a\r\nb\r\nc\r\nd\r\n\r\ne");
  EXPECT_EQ(ToCrLf(std::string("\0x", 2)), std::string("\0x", 2));
}

TEST(IniTextTest, EqualsIgnoringCaseIsAsciiOnly) {
  EXPECT_TRUE(EqualsIgnoringCase("General", "gENERAL"));
  EXPECT_FALSE(EqualsIgnoringCase("General", "Genera"));
  // Bytes above ASCII compare exactly, so 0xC4 and 0xE4 differ.
  EXPECT_FALSE(EqualsIgnoringCase("\xc4", "\xe4"));
  EXPECT_TRUE(EqualsIgnoringCase("", ""));
}

}  // namespace
}  // namespace vorlax
