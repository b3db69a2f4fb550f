// Cutting script strings: trailing line ends, trimming, tokens, words and
// fields. The functions only measure and cut views; the native-call glue
// removes the measured characters from the script's string with the
// machine's own array edits, so that constant strings and bounds keep their
// rules.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace vorlax::scriptlib {

// What trim removes when no set (or an empty one) is given.
inline constexpr std::string_view kDefaultTrimSet = " \n\r\t";
// What split cuts at when no delimiter string is given.
inline constexpr std::string_view kDefaultSplitSet = " \t";

// How many characters at the end are carriage returns or line feeds.
int64_t TrailingLineEnds(std::string_view chars);

struct TrimAmounts {
  int64_t front = 0;
  int64_t back = 0;
};
// The characters of the set at the front, then those at the end of what is
// left (together never more than the text). An empty set removes nothing.
TrimAmounts MeasureTrim(std::string_view chars, std::string_view set);

struct Token {
  // Characters to remove from the front: delimiters, the token, and the
  // delimiters after it.
  int64_t consumed = 0;
  // Empty when the text holds only delimiters.
  std::string_view text;
};
// The first run of characters not in the delimiter set. An empty set makes
// the whole text one token.
Token NextToken(std::string_view chars, std::string_view delimiters);

// The maximal runs of characters not in the set (never empty words).
std::vector<std::string_view> SplitWords(std::string_view text, std::string_view delimiters);
// The text cut at every separator, empty fields kept: n separators give
// n + 1 fields.
std::vector<std::string_view> SeparateFields(std::string_view text, char separator);

}  // namespace vorlax::scriptlib
