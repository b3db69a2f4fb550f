// Tokens of the vasm text syntax: one source line at a time.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vorlax::vasm {

enum class TokenKind { kWord, kString, kComma, kEquals };

struct Token {
  TokenKind kind = TokenKind::kWord;
  // A word as written, or a string's text with its escapes decoded.
  std::string text;
  // `Class."name"`: the class part of a qualified string (kString only).
  std::string qualifier;
  bool qualified = false;
  int column = 1;  // 1-based
};

struct SourceLineTokens {
  int line = 0;  // 1-based
  std::vector<Token> tokens;
};

struct LexError {
  int line = 0;
  int column = 0;
  std::string message;
};

// Splits the text into lines of tokens ('#' starts a comment outside
// strings). Blank lines are left out. False at the first bad token.
bool Tokenize(std::string_view text, std::vector<SourceLineTokens>& lines, LexError& error);

// A string literal for `text` that Tokenize reads back as exactly `text`.
std::string QuoteString(std::string_view text);
// True when `text` can be written as a bare word (and reads back the same).
bool IsBareWord(std::string_view text);

}  // namespace vorlax::vasm
