// Base64 with both alphabets: the RFC 4648 vectors of every length mod 3,
// the two replaced symbols, skipped characters, the padding that ends the
// input, and groups left pending at the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/base64.h"

namespace vorlax {
namespace {

std::span<const uint8_t> Bytes(std::string_view text) {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string Decoded(std::string_view text, const Base64Alphabet& alphabet) {
  std::vector<uint8_t> bytes = DecodeBase64(text, alphabet);
  return std::string(bytes.begin(), bytes.end());
}

TEST(Base64Test, EncodesTheRfcVectorsOfEveryLengthModThree) {
  struct Case {
    std::string_view bytes, standard, scrambled;
  };
  const Case cases[] = {
      {"", "", ""},
      {"f", "Zg==", "Zg~~"},
      {"fo", "Zm8=", "Zm8~"},
      {"foo", "Zm9v", "Zm9v"},
      {"foob", "Zm9vYg==", "Zm9vYg~~"},
      {"fooba", "Zm9vYmE=", "Zm9vYmE~"},
      {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
      // abc with its terminator: four bytes.
      {std::string_view("abc\0", 4), "YWJjAA==", "YWJjAA~~"},
      // 0xFB 0xFF: the values 62, 63 and 60.
      {"\xFB\xFF", "+/8=", "+_8~"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeBase64(Bytes(c.bytes), kStandardBase64), c.standard);
    EXPECT_EQ(EncodeBase64(Bytes(c.bytes), kScrambleBase64), c.scrambled);
    EXPECT_EQ(Decoded(c.standard, kStandardBase64), c.bytes) << c.standard;
    EXPECT_EQ(Decoded(c.scrambled, kScrambleBase64), c.bytes) << c.scrambled;
    EXPECT_EQ(Base64EncodedSize(c.bytes.size()), c.standard.size());
  }
}

TEST(Base64Test, EveryLengthRoundTripsWithPaddingForTheLastGroup) {
  std::string bytes;
  for (size_t n = 0; n <= 20; ++n) {
    const std::string text = EncodeBase64(Bytes(bytes), kScrambleBase64);
    EXPECT_EQ(text.size(), (n + 2) / 3 * 4) << n;
    const size_t padding = text.size() - text.find_last_not_of('~') - 1;
    EXPECT_EQ(padding, n == 0 ? 0 : (3 - n % 3) % 3) << n;
    EXPECT_EQ(Decoded(text, kScrambleBase64), bytes) << n;
    bytes += static_cast<char>(n * 53 + 250);
  }
}

TEST(Base64Test, DecodingSkipsForeignCharactersAndStopsAtTheFirstPadding) {
  struct Case {
    std::string_view text;
    const Base64Alphabet& alphabet;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"Zm 9\nv", kScrambleBase64, "foo"},
      {"Zg~~Zm9v", kScrambleBase64, "f"},     // the padding ends the input
      {"Zg==Zm9v", kStandardBase64, "f"},
      {"Zm9v=YmFy", kScrambleBase64, "foobar"},  // '=' is foreign to the variant
      {"+/8", kScrambleBase64, "\xFB"},      // '/' too: "+8" is a pending pair
      {"~Zm9v", kScrambleBase64, ""},
      // Groups pending at the end: 1 or 2 characters give 1 byte, 3 give 2.
      {"Q", kScrambleBase64, "@"},           // 010000 -> 01000000
      {"Zm", kScrambleBase64, "f"},
      {"Zm8", kScrambleBase64, "fo"},
      {"Zm9vQ~", kScrambleBase64, "foo@"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decoded(c.text, c.alphabet), c.bytes) << c.text;
}

}  // namespace
}  // namespace vorlax
