// Scrambled preference entries: key names and values encoded with the
// scramble Base64 variant, values led by a checksum of their encoding so
// that a hand-edited value is refused on reading.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlax {

// The longest value a scrambled read gives back (the document's decoding
// buffer holds this many characters and a terminator).
inline constexpr size_t kLongestScrambledValue = 9999;

// CRC-32 most significant bit first: polynomial 0x04C11DB7, initial value 0,
// no final inversion.
uint32_t ScrambleChecksum(std::string_view bytes);

std::string ScrambleKeyName(std::string_view name);
// "%08x" of the checksum of E, then E, the encoding of the value.
std::string ScrambleValue(std::string_view value);
// The value, or nullopt when the stored text fails its checksum (the eight
// hex digits compare ignoring case). Cut to kLongestScrambledValue.
std::optional<std::string> UnscrambleValue(std::string_view stored);

}  // namespace vorlax
