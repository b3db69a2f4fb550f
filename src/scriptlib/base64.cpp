/*
 * Encodes 3 bytes at a time into 4 symbols, and decodes by gathering 6 bits per symbol. The
 * caller's alphabet supplies the last two symbols and the padding character. The decoder builds
 * its look-up table from the same Symbol mapping, so encoding and decoding agree for whatever
 * alphabet is passed.
 */
#include "scriptlib/base64.h"

#include <array>

namespace vorlax::scriptlib {
namespace {

constexpr char kFirst62[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

char Symbol(uint32_t value, const Base64Alphabet& alphabet) {
  if (value < 62) return kFirst62[value];
  return value == 62 ? alphabet.value62 : alphabet.value63;
}

// The value of each byte in the alphabet, or -1.
std::array<int8_t, 256> Values(const Base64Alphabet& alphabet) {
  std::array<int8_t, 256> values;
  values.fill(-1);
  for (int v = 0; v < 64; ++v) values[static_cast<uint8_t>(Symbol(static_cast<uint32_t>(v), alphabet))] = static_cast<int8_t>(v);
  return values;
}

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes, const Base64Alphabet& alphabet) {
  std::string text;
  text.reserve(Base64EncodedSize(bytes.size()));
  size_t k = 0;
  for (; k + 3 <= bytes.size(); k += 3) {
    uint32_t group = uint32_t{bytes[k]} << 16 | uint32_t{bytes[k + 1]} << 8 | bytes[k + 2];
    text += Symbol(group >> 18, alphabet);
    text += Symbol(group >> 12 & 63, alphabet);
    text += Symbol(group >> 6 & 63, alphabet);
    text += Symbol(group & 63, alphabet);
  }
  const size_t left = bytes.size() - k;
  if (left == 0) return text;
  // With the standard alphabet, "Ma" leaves the group 0x4D6100, whose 6-bit values 19, 22 and 4
  // give "TWE" followed by one padding character.
  uint32_t group = uint32_t{bytes[k]} << 16 | (left == 2 ? uint32_t{bytes[k + 1]} << 8 : 0);
  text += Symbol(group >> 18, alphabet);
  text += Symbol(group >> 12 & 63, alphabet);
  text += left == 2 ? Symbol(group >> 6 & 63, alphabet) : alphabet.padding;
  text += alphabet.padding;
  return text;
}

std::vector<uint8_t> Base64Decode(std::string_view text, const Base64Alphabet& alphabet) {
  const std::array<int8_t, 256> values = Values(alphabet);
  std::vector<uint8_t> bytes;
  // Three bytes for each full group, plus room for the at most 2 bytes a last partial group adds.
  bytes.reserve(text.size() / 4 * 3 + 2);
  uint32_t group = 0;
  int pending = 0;
  for (char c : text) {
    if (c == alphabet.padding) break;
    int8_t value = values[static_cast<uint8_t>(c)];
    if (value < 0) continue;
    group = group << 6 | static_cast<uint32_t>(value);
    if (++pending < 4) continue;
    bytes.push_back(static_cast<uint8_t>(group >> 16));
    bytes.push_back(static_cast<uint8_t>(group >> 8));
    bytes.push_back(static_cast<uint8_t>(group));
    group = 0;
    pending = 0;
  }
  if (pending > 0) {
    // Left-align the pending characters' bits in a group of 24.
    group <<= 6 * (4 - pending);
    bytes.push_back(static_cast<uint8_t>(group >> 16));
    if (pending == 3) bytes.push_back(static_cast<uint8_t>(group >> 8));
  }
  return bytes;
}

}  // namespace vorlax::scriptlib
