#include "text/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlax {
namespace {

std::string Decoded(std::string_view text, const Base64Alphabet& alphabet) {
  std::vector<uint8_t> bytes = DecodeBase64(text, alphabet);
  return std::string(bytes.begin(), bytes.end());
}

TEST(Base64Test, EveryLengthModThreeEncodesAndDecodesBack) {
  struct Case {
    std::string plain;
    std::string standard;
    std::string scramble;
  };
  const Case cases[] = {
      {"", "", ""},
      {"s", "cw==", "cw~~"},
      {"sc", "c2M=", "c2M~"},
      {"sco", "c2Nv", "c2Nv"},
      {"score", "c2NvcmU=", "c2NvcmU~"},
      {"\xff\xfe\xfd", "//79", "__79"},  // 63 is the one symbol the alphabets differ in
      {std::string("abc\0", 4), "YWJjAA==", "YWJjAA~~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.standard);
    EXPECT_EQ(EncodeBase64(c.plain, kStandardBase64), c.standard);
    EXPECT_EQ(EncodeBase64(c.plain, kScrambleBase64), c.scramble);
    EXPECT_EQ(Decoded(c.standard, kStandardBase64), c.plain);
    EXPECT_EQ(Decoded(c.scramble, kScrambleBase64), c.plain);
  }
}

TEST(Base64Test, DecodingSkipsStrangersAndStopsAtThePadding) {
  EXPECT_EQ(Decoded("c2 N\nv-cmU", kScrambleBase64), "score");  // '-' is not in the alphabet
  EXPECT_EQ(Decoded("c2M~c2Nv", kScrambleBase64), "sc");
  EXPECT_EQ(Decoded("c2M=", kScrambleBase64), "sc");  // '=' is a stranger there, and the group ends with the text
  EXPECT_EQ(Decoded("__79", kStandardBase64), "\xef");  // "79" alone
  // A pending group of one character still yields a byte, of three two.
  EXPECT_EQ(DecodeBase64("c~", kScrambleBase64), std::vector<uint8_t>{0x70});
  EXPECT_EQ(Decoded("c2Nvc2M~", kScrambleBase64), "scosc");
}

}  // namespace
}  // namespace vorlax
