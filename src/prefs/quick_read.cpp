/*
 * Scans the text line by line for the first line whose first word equals the key, returning the
 * rest of that line after the equals sign. QuickRead only supplies the default when QuickReadValue
 * finds nothing.
 */
#include "prefs/quick_read.h"

#include "prefs/ini_text.h"

namespace vorlax {

namespace {

bool IsLineEnd(char c) { return c == '\n' || c == '\x01'; }

}  // namespace

std::optional<std::string> QuickReadValue(std::string_view text, std::string_view key) {
  // Without a NUL, find gives npos and the whole text stays.
  text = text.substr(0, text.find('\0'));
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (IsBlank(text[pos]) || IsLineEnd(text[pos]))) ++pos;
    if (pos >= text.size()) break;
    // Given "  Speed = 4" and key "speed", the match is followed by blanks and '=', so the value
    // is "4". A key that is only a prefix, such as "Spe", fails at the '=' test and the scan moves
    // to the next line.
    if (EqualsIgnoringCase(text.substr(pos, key.size()), key)) {
      size_t after = pos + key.size();
      while (after < text.size() && IsBlank(text[after])) ++after;
      if (after < text.size() && text[after] == '=') {
        size_t start = after + 1;
        while (start < text.size() && IsBlank(text[start])) ++start;
        size_t end = start;
        while (end < text.size() && !IsLineEnd(text[end])) ++end;
        return std::string(text.substr(start, end - start));
      }
    }
    while (pos < text.size() && !IsLineEnd(text[pos])) ++pos;
    if (pos < text.size()) ++pos;
  }
  return std::nullopt;
}

std::string QuickRead(std::string_view text, std::string_view key, std::string_view default_value) {
  std::optional<std::string> value = QuickReadValue(text, key);
  return value ? *value : std::string(default_value);
}

}  // namespace vorlax
