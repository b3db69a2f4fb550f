// Searches and comparisons on the characters of script strings, as plain
// bytes. Offsets count from the first element given (0); the native-call
// glue turns them into element positions. Nothing here reads outside the
// spans and views it is given.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace vorlax::scriptlib {

inline constexpr int64_t kNotFound = -1;

// The characters from `offset` up to the first 0 at or after it (or the end
// of the elements); empty when offset lies outside them.
std::string_view TextFrom(std::span<const uint8_t> elements, int64_t offset);

// The first offset at or after `from` whose element is `ch`.
int64_t FindByte(std::span<const uint8_t> elements, int64_t from, uint8_t ch);
// The first offset at or below `from` whose element is `ch`.
int64_t FindByteReverse(std::span<const uint8_t> elements, int64_t from, uint8_t ch);
// The offset of the first occurrence of the needle; an empty needle is
// found at once (0), as std::string::find does.
int64_t FindText(std::string_view text, std::string_view needle);
// The offset of the last occurrence (occurrences may overlap); an empty
// needle is found at the end of the text, as std::string::rfind does.
int64_t FindLastText(std::string_view text, std::string_view needle);
// The first offset whose character belongs to the set.
int64_t FindAnyOf(std::string_view text, std::string_view set);

// Byte by byte as unsigned values: -1, 0 or 1 (a text that is the start of
// the other sorts first).
int32_t CompareBytes(std::string_view a, std::string_view b);
// Without regard to ASCII letter case: the difference of the first pair of
// lowered bytes that differ (a text's end counts as 0), so negative, 0 or
// positive.
int32_t CompareNoCase(std::string_view a, std::string_view b);

}  // namespace vorlax::scriptlib
