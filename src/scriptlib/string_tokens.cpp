/*
 * Measures and cuts script strings as views into the text given, without copying characters. Each
 * function builds a ByteSet from its characters once and measures runs with RunLength.
 * MeasureTrim's amounts and NextToken's consumed count tell the caller how much to remove. The
 * views returned by SplitWords and SeparateFields stay valid only as long as the text they cut.
 */
#include "scriptlib/string_tokens.h"

#include "scriptlib/byte_set.h"

namespace vorlax::scriptlib {
namespace {

// The length of the run at the front of `text` whose characters are (or are
// not) in the set.
size_t RunLength(std::string_view text, size_t from, const ByteSet& set, bool members) {
  // Counting stops at the first character whose membership differs from `members`, or at the end,
  // so a `from` at the end gives 0.
  size_t k = from;
  while (k < text.size() && set.Has(static_cast<uint8_t>(text[k])) == members) ++k;
  return k - from;
}

}  // namespace

int64_t TrailingLineEnds(std::string_view chars) {
  // Any mix of CR and LF is counted, so "ab\r\n\n" gives 3, and a text of only line ends gives its
  // full length.
  size_t end = chars.size();
  while (end > 0 && (chars[end - 1] == '\r' || chars[end - 1] == '\n')) --end;
  return static_cast<int64_t>(chars.size() - end);
}

TrimAmounts MeasureTrim(std::string_view chars, std::string_view set) {
  const ByteSet members(set);
  TrimAmounts amounts;
  size_t front = RunLength(chars, 0, members, true);
  // The back scan stops at `front`, so a text wholly in the set counts as front only: "  " with a
  // space set gives front 2, back 0.
  size_t end = chars.size();
  while (end > front && members.Has(static_cast<uint8_t>(chars[end - 1]))) --end;
  amounts.front = static_cast<int64_t>(front);
  amounts.back = static_cast<int64_t>(chars.size() - end);
  return amounts;
}

Token NextToken(std::string_view chars, std::string_view delimiters) {
  const ByteSet set(delimiters);
  size_t start = RunLength(chars, 0, set, true);
  size_t length = RunLength(chars, start, set, false);
  // Delimiters after the token are consumed too. With the set " ", the text " ab  cd" gives token
  // "ab" and consumed 5.
  size_t after = RunLength(chars, start + length, set, true);
  Token token;
  token.consumed = static_cast<int64_t>(start + length + after);
  token.text = chars.substr(start, length);
  return token;
}

std::vector<std::string_view> SplitWords(std::string_view text, std::string_view delimiters) {
  const ByteSet set(delimiters);
  std::vector<std::string_view> words;
  size_t k = RunLength(text, 0, set, true);
  // At each turn k stands on a non-delimiter or at the end, so every word pushed has at least one
  // character.
  while (k < text.size()) {
    size_t length = RunLength(text, k, set, false);
    words.push_back(text.substr(k, length));
    k += length;
    k += RunLength(text, k, set, true);
  }
  return words;
}

std::vector<std::string_view> SeparateFields(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    size_t found = text.find(separator, start);
    if (found == std::string_view::npos) break;
    fields.push_back(text.substr(start, found - start));
    start = found + 1;
  }
  // The last field is pushed after the loop, so "a,,b" gives "a", "", "b", and an empty text gives
  // one empty field.
  fields.push_back(text.substr(start));
  return fields;
}

}  // namespace vorlax::scriptlib
