// The lexical rules the tools' line-oriented descriptions share (tinmake's
// sprite sources, piemake's maps): tokens, numbers and quoted texts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlax {

struct DescriptionToken {
  std::string text;
  bool quoted = false;
};

// Words split at spaces and tabs; "..." with the escapes \" \\ \t \n \xHH
// is one token; "#" outside quotes ends the line. False with `error` set
// (without file and line) for an unclosed text or an unknown escape.
bool SplitDescriptionLine(std::string_view line, std::vector<DescriptionToken>& tokens, std::string& error);

// Decimal -2147483648..2147483647, or 0x followed by up to 8 hex digits
// (the 32 bits as written). False with `error` naming `what` otherwise.
bool ParseDescriptionNumber(const DescriptionToken& token, const char* what, int32_t& value, std::string& error);

// The text in double quotes with the escapes above, so that it reads back
// as the same bytes.
std::string QuoteDescriptionText(const std::string& text);

}  // namespace vorlax
