/*
 * Small pure helpers for the INI code: trimming blanks and splitting lines over string views,
 * reading numbers the way atoi and atof do, and turning line ends into CR LF for files.
 */
#include "prefs/ini_text.h"

#include <cstdlib>

namespace vorlax {

namespace {

// The C locale's isspace set: space and the bytes 9 to 13 (tab, LF, VT, FF, CR); ReadDecimal skips
// these, while IsBlank knows only space and tab.
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string_view SkipBlanks(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return text.substr(start);
}

std::string_view TrimBlanks(std::string_view text) {
  text = SkipBlanks(text);
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return text.substr(0, end);
}

bool TakeLine(std::string_view text, size_t& pos, std::string_view& line) {
  if (pos >= text.size()) return false;
  size_t end = pos;
  while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
  line = text.substr(pos, end - pos);
  pos = end;
  if (pos < text.size()) {
    // A CR LF pair counts as one line end: for "a\r\nb" the first call gives "a" and leaves pos at
    // 3, on the "b".
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
    ++pos;
  }
  return true;
}

int32_t ReadDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate past the limit only as far as needed to know that it clamps.
  const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : int64_t{INT32_MAX};
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Clamping at every step keeps the running value small enough that int64 never overflows;
    // "-2147483648" reaches the limit 2147483648 and negates to INT32_MIN.
    if (magnitude > limit) magnitude = limit;
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

float ReadFloatNumber(std::string_view text) {
  // strtod needs a NUL-terminated string, which a string_view does not promise.
  std::string terminated(text);
  return static_cast<float>(std::strtod(terminated.c_str(), nullptr));
}

std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace vorlax
