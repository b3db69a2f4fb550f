/*
 * Rewrites script characters in place, byte by byte. No state is shared between these functions or
 * kept between calls.
 */
#include "scriptlib/string_bytes.h"

namespace vorlax::scriptlib {

void LowerAscii(std::span<uint8_t> chars) {
  for (uint8_t& c : chars)
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + ('a' - 'A'));
}

void UpperAscii(std::span<uint8_t> chars) {
  for (uint8_t& c : chars)
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - ('a' - 'A'));
}

int64_t ReplaceByte(std::span<uint8_t> elements, uint8_t from, uint8_t to) {
  int64_t count = 0;
  for (uint8_t& c : elements) {
    if (c != from) continue;
    c = to;
    ++count;
  }
  return count;
}

void Scramble(std::span<uint8_t> chars, std::string_view key) {
  if (key.empty()) return;
  for (size_t p = 0; p < chars.size(); ++p) {
    uint8_t& c = chars[p];
    // Bytes outside 32..127 are left as they are. The key bytes cycle, so a 3-byte key applies
    // key[0] again at position 3.
    if (c >= 32 && c <= 127) c = static_cast<uint8_t>(c ^ (static_cast<uint8_t>(key[p % key.size()]) & 0x1F));
  }
}

}  // namespace vorlax::scriptlib
