// Base64 (RFC 4648) with a choice of the symbol for 63 and the padding
// character: the standard alphabet, and the variant that scrambled
// preference values and the string library use.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlax {

struct Base64Alphabet {
  char symbol_63;
  char padding;
};

inline constexpr Base64Alphabet kStandardBase64{'/', '='};
// Neither '=' nor a section-path separator, so that encoded names and
// values survive in INI text.
inline constexpr Base64Alphabet kScrambleBase64{'_', '~'};

// The length of the encoding of `bytes` bytes.
constexpr size_t Base64EncodedSize(size_t bytes) { return (bytes + 2) / 3 * 4; }

// Every 3 bytes become 4 characters; a last group of 1 or 2 bytes becomes 2
// or 3 characters followed by 2 or 1 padding characters.
std::string EncodeBase64(std::span<const uint8_t> bytes, const Base64Alphabet& alphabet);
std::string EncodeBase64(std::string_view text, const Base64Alphabet& alphabet);

// Characters outside the alphabet are skipped; the first padding character
// (or the end of the text) ends the input, where a pending group of 1 or 2
// characters yields 1 byte and one of 3 characters 2 bytes.
std::vector<uint8_t> DecodeBase64(std::string_view text, const Base64Alphabet& alphabet);

}  // namespace vorlax
