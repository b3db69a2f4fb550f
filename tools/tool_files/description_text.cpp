/*
 * Tokenizes one line of the line-oriented description syntax, reads signed 32-bit numbers from its
 * tokens, and quotes byte strings so that they split back to the same bytes. QuoteDescriptionText
 * writes only escapes that SplitDescriptionLine decodes, so the two make a round trip. Each
 * failure path goes through Refuse, which stores the message in the caller's error string and
 * returns false.
 */
#include "tool_files/description_text.h"

#include <limits>

#include "text/format.h"

namespace vorlax {
namespace {

// Returns 0..15 for a hex digit in either case, or -1 for any other character; callers test the
// result with >= 0.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Stores the message in the caller's error and returns false, so each failure is a single `return
// Refuse(...)`.
bool Refuse(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

}  // namespace

// Scans with one index, and each loop turn consumes a blank, a whole quoted token or a whole word.
// Tokens are appended without clearing `tokens`, so on failure the tokens read before the bad one
// are already there.
bool SplitDescriptionLine(std::string_view line, std::vector<DescriptionToken>& tokens, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      // quoted=true lets callers tell "12" from 12; ParseDescriptionNumber refuses the quoted
      // form. An empty "" still yields a token, with empty text.
      DescriptionToken token{"", true};
      ++i;
      for (;;) {
        if (i >= line.size()) return Refuse(error, "a quoted text without its closing \"");
        char q = line[i++];
        if (q == '"') break;
        if (q != '\\') {
          token.text.push_back(q);
          continue;
        }
        // A backslash as the last character leaves the text unclosed.
        if (i >= line.size()) return Refuse(error, "a quoted text without its closing \"");
        char e = line[i++];
        if (e == '"' || e == '\\') {
          token.text.push_back(e);
        } else if (e == 't') {
          token.text.push_back('\t');
        } else if (e == 'n') {
          token.text.push_back('\n');
        } else if (e == 'x' && i + 2 <= line.size() && HexDigit(line[i]) >= 0 && HexDigit(line[i + 1]) >= 0) {
          token.text.push_back(static_cast<char>(HexDigit(line[i]) * 16 + HexDigit(line[i + 1])));
          i += 2;
        } else {
          return Refuse(error,
                        FormatText("unknown escape \\%c in a quoted text (use \\\" \\\\ \\t \\n or \\xHH)", e));
        }
      }
      tokens.push_back(std::move(token));
    } else {
      size_t end = i;
      // A word ends at a blank, a # or a quote, so abc"d" gives two tokens: the word abc and the
      // quoted d.
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '#' && line[end] != '"')
        ++end;
      tokens.push_back(DescriptionToken{std::string(line.substr(i, end - i)), false});
      i = end;
    }
  }
  return true;
}

bool ParseDescriptionNumber(const DescriptionToken& token, const char* what, int32_t& value, std::string& error) {
  const std::string& t = token.text;
  // The hex form is taken only for unquoted tokens with at least one character after 0x. A bare
  // "0x" goes to the decimal path and is refused there as not a number.
  if (!token.quoted && t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    // More than 8 digits are refused before parsing, and leading zeros count, so 0x000000001 is
    // refused.
    if (t.size() > 10) return Refuse(error, FormatText("%s: %s has more than 32 bits", what, t.c_str()));
    uint32_t bits = 0;
    for (size_t i = 2; i < t.size(); ++i) {
      int digit = HexDigit(t[i]);
      if (digit < 0) return Refuse(error, FormatText("%s: \"%s\" is not a number", what, t.c_str()));
      bits = bits * 16 + static_cast<uint32_t>(digit);
    }
    // The bits are taken as written: 0xFFFFFFFF gives -1 and 0x80000000 gives -2147483648.
    value = static_cast<int32_t>(bits);
    return true;
  }
  // Skips one sign; a lone - or + leaves i at the end and is refused just below.
  size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  if (token.quoted || i == t.size()) return Refuse(error, FormatText("%s: \"%s\" is not a number", what, t.c_str()));
  int64_t magnitude = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return Refuse(error, FormatText("%s: \"%s\" is not a number", what, t.c_str()));
    magnitude = magnitude * 10 + (t[i] - '0');
    // Stopping once the value passes 2^32 keeps the 64-bit accumulator from overflowing on long
    // digit strings; any such value is already out of the 32-bit range.
    if (magnitude > int64_t{1} << 32) break;
  }
  int64_t signed_value = t[0] == '-' ? -magnitude : magnitude;
  // Example: -2147483648 has magnitude 2147483648 and fits once negated, while 2147483648 or
  // +2147483648 is refused.
  if (signed_value < std::numeric_limits<int32_t>::min() || signed_value > std::numeric_limits<int32_t>::max())
    return Refuse(error, FormatText("%s: %s is out of range (-2147483648 to 2147483647)", what, t.c_str()));
  value = static_cast<int32_t>(signed_value);
  return true;
}

// Escapes the quote and the backslash, writes bytes below 0x20 and from 0x7F up as \xHH, and
// copies the rest. Tab and newline therefore come out as \x09 and \x0A rather than \t and \n; both
// forms read back the same.
std::string QuoteDescriptionText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      out += FormatText("\\x%02X", byte);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace vorlax
