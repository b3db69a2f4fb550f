// Searches and comparisons on string bytes: positions at both ends, empty
// needles and sets, overlapping occurrences and unsigned ordering.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "scriptlib/string_search.h"

namespace vorlax::scriptlib {
namespace {

// Views the characters as unsigned bytes without copying, so bytes such as 0xE9 reach the searches
// as values above 127.
std::span<const uint8_t> Bytes(std::string_view text) {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// "hello" with its terminator: six elements.
constexpr std::string_view kHello("hello\0", 6);

// From each start, TextFrom takes the bytes up to the next 0: start 2 is a 0 and gives "", while
// start 3 gives "cd". A start of 6, one past the last element, or of -1 gives "".
TEST(StringSearchTest, TextFromStopsAtTheFirstZeroAndNeverLeavesTheElements) {
  constexpr std::string_view elements("ab\0cd\0", 6);
  EXPECT_EQ(TextFrom(Bytes(elements), 0), "ab");
  EXPECT_EQ(TextFrom(Bytes(elements), 1), "b");
  EXPECT_EQ(TextFrom(Bytes(elements), 2), "");
  EXPECT_EQ(TextFrom(Bytes(elements), 3), "cd");
  EXPECT_EQ(TextFrom(Bytes(elements), 6), "");
  EXPECT_EQ(TextFrom(Bytes(elements), -1), "");
  // Without any 0 the text runs to the last element.
  EXPECT_EQ(TextFrom(Bytes("xyz"), 1), "yz");
}

// In "hello\0" the search begins at `from` itself and runs upward: from 3, 'l' is found at 3, but
// from 4 it is not. The terminator at 5 can be found, and starts of 6 or -1 give kNotFound.
TEST(StringSearchTest, FindByteSearchesUpwardsFromTheStartTerminatorIncluded) {
  struct Case {
    int64_t from;
    char ch;
    int64_t expected;
  };
  const Case cases[] = {
      {0, 'l', 2}, {3, 'l', 3}, {4, 'l', kNotFound}, {0, 'h', 0},  {5, 'o', kNotFound},
      {0, '\0', 5}, {5, '\0', 5}, {6, 'h', kNotFound}, {-1, 'h', kNotFound}, {4, 'o', 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindByte(Bytes(kHello), c.from, static_cast<uint8_t>(c.ch)), c.expected) << c.from << " " << c.ch;
}

// The reverse search also checks `from` itself, then goes down to 0: from 4, 'l' is found at 3.
// From 5 the terminator is found, but from 4 it is not, since it lies above the start.
TEST(StringSearchTest, FindByteReverseSearchesDownToTheFirstElement) {
  struct Case {
    int64_t from;
    char ch;
    int64_t expected;
  };
  const Case cases[] = {
      {4, 'l', 3}, {2, 'l', 2}, {1, 'l', kNotFound}, {5, 'h', 0}, {0, 'h', 0},
      {5, '\0', 5}, {4, '\0', kNotFound}, {6, 'h', kNotFound}, {-1, 'h', kNotFound},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindByteReverse(Bytes(kHello), c.from, static_cast<uint8_t>(c.ch)), c.expected)
        << c.from << " " << c.ch;
}

// first is the lowest starting index and last the highest. "aaa" holds "aa" at 0 and at 1, so an
// occurrence may overlap the one before it. An empty needle is found at 0 and, for the last, at
// the text's length: 3 for "abc".
TEST(StringSearchTest, FindTextAndFindLastTextGiveTheFirstAndTheLastOccurrence) {
  struct Case {
    std::string_view text, needle;
    int64_t first, last;
  };
  const Case cases[] = {
      {"abcabc", "bc", 1, 4},
      {"aaa", "aa", 0, 1},  // occurrences overlap
      {"xyz", "yz", 1, 1},  // at the very end
      {"xyz", "xy", 0, 0},  // at the very start
      {"abc", "abcd", kNotFound, kNotFound},
      {"abc", "d", kNotFound, kNotFound},
      {"", "a", kNotFound, kNotFound},
      {"abc", "", 0, 3},  // an empty needle: at once, and at the end
      {"", "", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindText(c.text, c.needle), c.first) << c.text << " / " << c.needle;
    EXPECT_EQ(FindLastText(c.text, c.needle), c.last) << c.text << " / " << c.needle;
  }
}

// The earliest position holding any byte of the set wins, not the set's first byte: for "dw", 'w'
// at 7 comes before 'd' at 11. An empty set finds nothing, and a byte above 127 matches like any
// other.
TEST(StringSearchTest, FindAnyOfGivesTheFirstCharacterOfTheSet) {
  EXPECT_EQ(FindAnyOf("hello, world", ", "), 5);
  EXPECT_EQ(FindAnyOf("hello, world", "dw"), 7);
  EXPECT_EQ(FindAnyOf("abc", "a"), 0);
  EXPECT_EQ(FindAnyOf("abc", "c"), 2);
  EXPECT_EQ(FindAnyOf("abc", ""), kNotFound);
  EXPECT_EQ(FindAnyOf("", "a"), kNotFound);
  EXPECT_EQ(FindAnyOf("a\xE9", "\xE9"), 1);
}

// The result is only the sign: -1, 0 or 1. Bytes compare unsigned, so 0xE9 sorts after 'z'. Case
// is kept, so 'B' (66) comes before 'a' (97). A text that is a prefix of the other comes first.
TEST(StringSearchTest, CompareBytesOrdersUnsignedBytesAndShorterPrefixesFirst) {
  struct Case {
    std::string_view a, b;
    int32_t expected;
  };
  const Case cases[] = {
      {"a", "b", -1}, {"b", "a", 1},   {"abc", "abc", 0}, {"ab", "abc", -1}, {"abc", "ab", 1},
      {"", "", 0},    {"", "a", -1},   {"\xE9", "z", 1},  {"B", "a", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareBytes(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

// The result is the difference itself, not its sign. Lowering matters where a letter meets a byte
// between the cases: '_' (95) against 'a' (97) gives -2, while raising would compare 95 with 'A'
// (65) and give 30.
TEST(StringSearchTest, CompareNoCaseGivesTheDifferenceOfTheFirstLoweredBytesThatDiffer) {
  struct Case {
    std::string_view a, b;
    int32_t expected;
  };
  const Case cases[] = {
      {"HELLO", "hello", 0},
      {"Zz", "zZ", 0},
      {"a", "B", 'a' - 'b'},
      {"abc", "ABD", 'c' - 'd'},
      {"ab", "a", 'b'},  // the shorter text's end counts as 0
      {"", "x", -'x'},
      {"_", "a", '_' - 'a'},  // letters are lowered, not raised
      {"", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareNoCase(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace vorlax::scriptlib
