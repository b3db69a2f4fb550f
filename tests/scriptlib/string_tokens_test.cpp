// Cutting strings: line ends, trimming, tokens at the ends of strings,
// words without empty ones and fields with them.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "scriptlib/string_tokens.h"

namespace vorlax::scriptlib {
namespace {

using Pieces = std::vector<std::string_view>;

// Only a run of \r and \n that reaches the very end counts, in any order: "abc\r\n\r" gives 3. A
// space or a letter after the line feed gives 0.
TEST(StringTokensTest, TrailingLineEndsCountsCarriageReturnsAndLineFeedsAtTheEndOnly) {
  EXPECT_EQ(TrailingLineEnds("abc\r\n\r"), 3);
  EXPECT_EQ(TrailingLineEnds("abc\n"), 1);
  EXPECT_EQ(TrailingLineEnds("\n\n"), 2);
  EXPECT_EQ(TrailingLineEnds("a\nb"), 0);
  EXPECT_EQ(TrailingLineEnds("ab\n "), 0);
  EXPECT_EQ(TrailingLineEnds(""), 0);
}

// front counts set characters from the start, and back counts them at the end of what remains, so
// the two never overlap: "xx" gives 2 and 0, not 2 and 2. " \t x y\r\n" with the default set loses
// 3 in front and 2 at the end.
TEST(StringTokensTest, MeasureTrimTakesTheFrontFirstThenTheEndOfWhatIsLeft) {
  struct Case {
    std::string_view chars, set;
    int64_t front, back;
  };
  const Case cases[] = {
      {" \t x y\r\n", kDefaultTrimSet, 3, 2},
      {"   ", kDefaultTrimSet, 3, 0},  // only blanks: the front takes them all
      {"xax", "x", 1, 1},
      {"xx", "x", 2, 0},
      {"abc", "", 0, 0},
      {"", kDefaultTrimSet, 0, 0},
      {"abc", "xyz", 0, 0},
  };
  for (const Case& c : cases) {
    TrimAmounts amounts = MeasureTrim(c.chars, c.set);
    EXPECT_EQ(amounts.front, c.front) << c.chars;
    EXPECT_EQ(amounts.back, c.back) << c.chars;
  }
}

// consumed covers the leading delimiters, the token and the delimiters after it: "  one two" gives
// 2 + 3 + 1 = 6, leaving "two" for the next call. All consecutive delimiters after a token are
// taken, so "a,,b" consumes 3.
TEST(StringTokensTest, NextTokenConsumesLeadingDelimitersTheTokenAndTheDelimitersAfterIt) {
  struct Case {
    std::string_view chars, delimiters;
    int64_t consumed;
    std::string_view token;
  };
  const Case cases[] = {
      {"  one two", " ", 6, "one"},  // "two" is left
      {"two", " ", 3, "two"},        // the last token takes the rest
      {"   ", " ", 3, ""},           // delimiters only: nothing but them
      {"a,,b", ",", 3, "a"},
      {",x", ",;", 2, "x"},
      {"a b", "", 3, "a b"},  // no delimiters: one token
      {"x", ",", 1, "x"},
  };
  for (const Case& c : cases) {
    Token token = NextToken(c.chars, c.delimiters);
    EXPECT_EQ(token.consumed, c.consumed) << c.chars;
    EXPECT_EQ(token.text, c.token) << c.chars;
  }
}

// Runs of delimiters, and delimiters at either end, produce no empty words, so text made only of
// delimiters gives no words at all.
TEST(StringTokensTest, SplitWordsGivesTheRunsBetweenDelimitersAndNoEmptyWords) {
  EXPECT_EQ(SplitWords("ab  cd", kDefaultSplitSet), (Pieces{"ab", "cd"}));
  EXPECT_EQ(SplitWords(" a\tb ", kDefaultSplitSet), (Pieces{"a", "b"}));
  EXPECT_EQ(SplitWords("a,b;c", ",;"), (Pieces{"a", "b", "c"}));
  EXPECT_EQ(SplitWords("abc", ""), (Pieces{"abc"}));
  EXPECT_EQ(SplitWords("", kDefaultSplitSet), Pieces{});
  EXPECT_EQ(SplitWords("  \t", kDefaultSplitSet), Pieces{});
}

// Each separator ends a field and empty fields are kept: "a,,b" gives "a", "" and "b", "," gives
// two empty fields, and "" gives one. A '\0' separator with no zero byte in the text leaves the
// whole text as one field.
TEST(StringTokensTest, SeparateFieldsKeepsEmptyFieldsSoNSeparatorsGiveNPlusOneFields) {
  EXPECT_EQ(SeparateFields("a,,b", ','), (Pieces{"a", "", "b"}));
  EXPECT_EQ(SeparateFields("a,", ','), (Pieces{"a", ""}));
  EXPECT_EQ(SeparateFields(",", ','), (Pieces{"", ""}));
  EXPECT_EQ(SeparateFields("", ','), (Pieces{""}));
  EXPECT_EQ(SeparateFields("abc", ','), (Pieces{"abc"}));
  EXPECT_EQ(SeparateFields("a b", '\0'), (Pieces{"a b"}));
}

}  // namespace
}  // namespace vorlax::scriptlib
