// Base64 (RFC 4648) with a choice of alphabet: the characters for the values
// 62 and 63 and the padding character differ between users, so each call
// names its alphabet instead of switching a shared one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorlax::scriptlib {

struct Base64Alphabet {
  char value62;
  char value63;
  char padding;
};

// The usual alphabet: plus sign, slash, equals sign.
inline constexpr Base64Alphabet kBase64Standard{'+', '/', '='};
// The variant of the scrambled preference values, which the string library
// uses too: neither character is an equals sign or separates section paths.
inline constexpr Base64Alphabet kBase64Scrambled{'+', '_', '~'};

// 4 characters for every 3 bytes begun.
constexpr size_t Base64EncodedSize(size_t bytes) { return (bytes + 2) / 3 * 4; }

// Every 3 bytes become 4 characters; a last group of 1 or 2 bytes becomes 2
// or 3 characters and 2 or 1 padding characters.
std::string Base64Encode(std::span<const uint8_t> bytes, const Base64Alphabet& alphabet);

// Characters outside the alphabet are skipped; the first padding character
// ends the input. A group of 4 characters gives 3 bytes; a group left
// pending at the end gives 1 byte for 1 or 2 characters, 2 bytes for 3.
std::vector<uint8_t> Base64Decode(std::string_view text, const Base64Alphabet& alphabet);

}  // namespace vorlax::scriptlib
