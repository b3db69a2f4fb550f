// Rewriting the characters of a script string where they lie: case changes,
// replacing one byte value by another, and the light scrambler.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace vorlax::scriptlib {

// The ASCII letters, as the C locale's tolower and toupper change them;
// other bytes stay.
void LowerAscii(std::span<uint8_t> chars);
void UpperAscii(std::span<uint8_t> chars);

// Every element equal to `from` becomes `to`; returns how many did.
int64_t ReplaceByte(std::span<uint8_t> elements, uint8_t from, uint8_t to);

// Each byte of 32..127 at position p is combined by exclusive or with
// (key[p % key length] & 0x1F), which keeps it inside 32..127, so the same
// key applied twice restores the text. An empty key changes nothing.
void Scramble(std::span<uint8_t> chars, std::string_view key);

}  // namespace vorlax::scriptlib
