/*
 * Converts between bytes and Base64 text whose symbol for 63 and padding character come from a
 * Base64Alphabet; symbols 0 to 62 are the same in every alphabet. Encoding turns each 3-byte group
 * into four 6-bit symbols. Decoding gathers symbols into 24-bit groups and ignores any character
 * it does not know.
 */
#include "text/base64.h"

namespace vorlax {
namespace {

constexpr char kFirst63[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

char Symbol(uint32_t value, const Base64Alphabet& alphabet) {
  // Callers pass only 6-bit fields, so value is within 0..63.
  return value == 63 ? alphabet.symbol_63 : kFirst63[value];
}

// 0..63, or -1 outside the alphabet.
int ValueOf(char c, const Base64Alphabet& alphabet) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  // symbol_63 is checked after the fixed symbols, so it can never take over a letter, a digit or
  // '+'.
  if (c == alphabet.symbol_63) return 63;
  return -1;
}

}  // namespace

std::string EncodeBase64(std::span<const uint8_t> bytes, const Base64Alphabet& alphabet) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t group = uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    text += Symbol(group >> 18, alphabet);
    text += Symbol(group >> 12 & 63, alphabet);
    text += Symbol(group >> 6 & 63, alphabet);
    text += Symbol(group & 63, alphabet);
  }
  size_t left = bytes.size() - i;
  if (left > 0) {
    // Missing bytes count as zero: the bytes 0x4D, 0x61 give the group 0x4D6100 and the text "TWE"
    // followed by one padding character.
    uint32_t group = uint32_t{bytes[i]} << 16 | (left == 2 ? uint32_t{bytes[i + 1]} << 8 : 0);
    text += Symbol(group >> 18, alphabet);
    text += Symbol(group >> 12 & 63, alphabet);
    text += left == 2 ? Symbol(group >> 6 & 63, alphabet) : alphabet.padding;
    text += alphabet.padding;
  }
  return text;
}

std::string EncodeBase64(std::string_view text, const Base64Alphabet& alphabet) {
  return EncodeBase64(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                      alphabet);
}

std::vector<uint8_t> DecodeBase64(std::string_view text, const Base64Alphabet& alphabet) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3 + 2);
  uint32_t group = 0;
  int pending = 0;
  for (char c : text) {
    // Everything after the first padding character is ignored, even valid symbols.
    if (c == alphabet.padding) break;
    int value = ValueOf(c, alphabet);
    if (value < 0) continue;
    group = group << 6 | static_cast<uint32_t>(value);
    if (++pending == 4) {
      bytes.push_back(static_cast<uint8_t>(group >> 16));
      bytes.push_back(static_cast<uint8_t>(group >> 8));
      bytes.push_back(static_cast<uint8_t>(group));
      group = 0;
      pending = 0;
    }
  }
  if (pending == 1 || pending == 2) {
    // Shifts the pending symbols to the top of the 24-bit group, as if zero symbols followed, and
    // then takes bytes from the top.
    group <<= 6 * (4 - pending);
    bytes.push_back(static_cast<uint8_t>(group >> 16));
  } else if (pending == 3) {
    group <<= 6;
    bytes.push_back(static_cast<uint8_t>(group >> 16));
    bytes.push_back(static_cast<uint8_t>(group >> 8));
  }
  return bytes;
}

}  // namespace vorlax
