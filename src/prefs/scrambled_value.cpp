/*
 * Builds the checksum table once, on first use. A stored value is checked by recomputing the
 * checksum over its Base64 text, so the eight digits guard the encoding rather than the decoded
 * bytes.
 */
#include "prefs/scrambled_value.h"

#include <algorithm>
#include <array>
#include <vector>

#include "text/base64.h"
#include "text/format.h"
#include "text/text_compare.h"

namespace vorlax {
namespace {

std::array<uint32_t, 256> MakeChecksumTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    // Each entry is the remainder for one byte placed in the top 8 bits, after eight
    // shift-and-divide steps.
    uint32_t crc = i << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    table[i] = crc;
  }
  return table;
}

constexpr size_t kChecksumDigits = 8;

}  // namespace

uint32_t ScrambleChecksum(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = MakeChecksumTable();
  uint32_t crc = 0;
  // The top byte of the running remainder, mixed with the next input byte, picks the table entry.
  // With no bytes the result stays 0, so an empty value is stored as "00000000".
  for (char c : bytes) crc = crc << 8 ^ table[(crc >> 24 ^ static_cast<uint8_t>(c)) & 0xFF];
  return crc;
}

std::string ScrambleKeyName(std::string_view name) { return EncodeBase64(name, kScrambleBase64); }

std::string ScrambleValue(std::string_view value) {
  std::string encoded = EncodeBase64(value, kScrambleBase64);
  return FormatText("%08x", ScrambleChecksum(encoded)) + encoded;
}

std::optional<std::string> UnscrambleValue(std::string_view stored) {
  // Fewer than eight characters cannot even hold the checksum digits.
  if (stored.size() < kChecksumDigits) return std::nullopt;
  std::string_view encoded = stored.substr(kChecksumDigits);
  std::string expected = FormatText("%08x", ScrambleChecksum(encoded));
  if (!EqualsIgnoringCase(std::string(stored.substr(0, kChecksumDigits)), expected)) return std::nullopt;
  std::vector<uint8_t> bytes = DecodeBase64(encoded, kScrambleBase64);
  std::string value(bytes.begin(), bytes.end());
  // The decoding buffer ends at the first 0, as the value is a C text.
  value.resize(std::min(value.find('\0'), value.size()));
  if (value.size() > kLongestScrambledValue) value.resize(kLongestScrambledValue);
  return value;
}

}  // namespace vorlax
