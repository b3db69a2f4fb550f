/*
 * Turns vasm source text into per-line token lists and back. Tokenize scans the text once, drops
 * whitespace and '#' comments, and hands each string literal to ReadString to decode its escapes.
 * QuoteString and IsBareWord let a writer choose text that Tokenize reads back unchanged. They do
 * this by mirroring ReadString's escapes and the EndsWord boundary set.
 */
#include "vasm/vasm_lexer.h"

namespace vorlax::vasm {
namespace {

// These characters end a word. IsBareWord rejects the same set, so a word it accepts is read back
// as a single token.
bool EndsWord(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '=' || c == '#' || c == '"';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a string literal starting at text[pos] == '"'; pos ends after it.
bool ReadString(std::string_view text, size_t& pos, std::string& out, int& error_column, std::string& error) {
  size_t start = pos;
  ++pos;
  out.clear();
  while (pos < text.size() && text[pos] != '\n') {
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return true;
    }
    if (c != '\\') {
      out.push_back(c);
      ++pos;
      continue;
    }
    // Escape errors point at the backslash, stored as an absolute text offset that Tokenize turns
    // into a line column.
    error_column = static_cast<int>(pos);
    if (pos + 1 >= text.size()) break;
    char e = text[pos + 1];
    pos += 2;
    switch (e) {
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case '0': out.push_back('\0'); break;
      case '\\': out.push_back('\\'); break;
      case '"': out.push_back('"'); break;
      case 'x': {
        // Exactly two digits in either case are required, e.g. \x4A gives 4*16+10 = 74.
        int high = pos < text.size() ? HexDigit(text[pos]) : -1;
        int low = pos + 1 < text.size() ? HexDigit(text[pos + 1]) : -1;
        if (high < 0 || low < 0) {
          error = "\\x needs two hexadecimal digits";
          return false;
        }
        out.push_back(static_cast<char>(high * 16 + low));
        pos += 2;
        break;
      }
      default:
        error = std::string("unknown escape \\") + e;
        return false;
    }
  }
  // The scan hit a newline or the end of text without a closing quote, so strings never span
  // lines.
  error_column = static_cast<int>(start);
  error = "string not closed on its line";
  return false;
}

}  // namespace

// Only lines with tokens are appended, so blank and comment-only lines vanish while each kept line
// keeps its source line number.
bool Tokenize(std::string_view text, std::vector<SourceLineTokens>& lines, LexError& error) {
  size_t pos = 0;
  int line_number = 1;
  size_t line_start = 0;
  SourceLineTokens current{1, {}};
  auto column = [&](size_t at) { return static_cast<int>(at - line_start) + 1; };
  // The <= lets pos reach text.size() once, so the last line is flushed even without a trailing
  // newline. pos then passes the end and the loop stops.
  while (pos <= text.size()) {
    if (pos == text.size() || text[pos] == '\n') {
      if (!current.tokens.empty()) lines.push_back(std::move(current));
      current = SourceLineTokens{++line_number, {}};
      line_start = ++pos;
      continue;
    }
    char c = text[pos];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++pos;
    } else if (c == '#') {
      while (pos < text.size() && text[pos] != '\n') ++pos;
    } else if (c == ',' || c == '=') {
      current.tokens.push_back(Token{c == ',' ? TokenKind::kComma : TokenKind::kEquals, std::string(1, c), {}, false, column(pos)});
      ++pos;
    } else if (c == '"') {
      Token token{TokenKind::kString, {}, {}, false, column(pos)};
      int error_at = 0;
      std::string message;
      if (!ReadString(text, pos, token.text, error_at, message)) {
        error = LexError{line_number, column(static_cast<size_t>(error_at)), message};
        return false;
      }
      current.tokens.push_back(std::move(token));
    } else {
      size_t start = pos;
      while (pos < text.size() && !EndsWord(text[pos])) ++pos;
      std::string word(text.substr(start, pos - start));
      // Class."name": a qualified string.
      if (word.size() > 1 && word.back() == '.' && pos < text.size() && text[pos] == '"') {
        // For Foo."bar" the quote ended the word as Foo., so the qualifier is Foo and ReadString
        // continues from the quote. The size check leaves a lone '.' before a string as its own
        // word.
        Token token{TokenKind::kString, {}, word.substr(0, word.size() - 1), true, column(start)};
        int error_at = 0;
        std::string message;
        if (!ReadString(text, pos, token.text, error_at, message)) {
          error = LexError{line_number, column(static_cast<size_t>(error_at)), message};
          return false;
        }
        current.tokens.push_back(std::move(token));
        continue;
      }
      current.tokens.push_back(Token{TokenKind::kWord, std::move(word), {}, false, column(start)});
    }
  }
  return true;
}

// Quote, backslash, newline, return and tab get named escapes. Any other byte below 32 or from 127
// up becomes \xHH with uppercase digits, e.g. byte 0xE9 gives \xE9, which ReadString decodes back.
std::string QuoteString(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 32 || c >= 127) {
          out += "\\x";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out += "\"";
  return out;
}

bool IsBareWord(std::string_view text) {
  if (text.empty()) return false;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 32 || c >= 127 || EndsWord(ch)) return false;
  }
  return true;
}

}  // namespace vorlax::vasm
