// Small text helpers shared by the INI readers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text_compare.h"

namespace vorlax {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
std::string_view SkipBlanks(std::string_view text);
std::string_view TrimBlanks(std::string_view text);

// Takes the next line of `text` from `pos`: lines end at a line feed, a
// carriage return, or a carriage return followed by a line feed. False at the
// end of the text (a text ending in a line end has no empty last line).
bool TakeLine(std::string_view text, size_t& pos, std::string_view& line);

// Reads a decimal integer as the C library's atoi does (leading white space,
// an optional sign, digits up to the first other character, 0 when there are
// none), but clamps to the 32-bit range instead of overflowing.
int32_t ReadDecimal(std::string_view text);
// Reads a floating-point number as the C library's atof does (0 when the
// text does not start with one), as a float.
float ReadFloatNumber(std::string_view text);

// Turns every CR LF, lone CR or lone LF into CR LF: the line ends of files.
std::string ToCrLf(std::string_view text);

}  // namespace vorlax
