// Rewriting string bytes in place: ASCII case changes, byte replacement
// (the terminator included) and the scrambler's exclusive or.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "scriptlib/string_bytes.h"

namespace vorlax::scriptlib {
namespace {

std::span<uint8_t> Bytes(std::string& text) {
  return std::span<uint8_t>(reinterpret_cast<uint8_t*>(text.data()), text.size());
}

TEST(StringBytesTest, CaseChangesTouchOnlyAsciiLetters) {
  std::string text = "Hello WORLD 123 [@`{\xC4\xE4]";
  LowerAscii(Bytes(text));
  EXPECT_EQ(text, "hello world 123 [@`{\xC4\xE4]");
  UpperAscii(Bytes(text));
  EXPECT_EQ(text, "HELLO WORLD 123 [@`{\xC4\xE4]");
}

TEST(StringBytesTest, ReplaceByteCountsEveryReplacedElementTerminatorIncluded) {
  std::string text("a.b.c\0", 6);
  EXPECT_EQ(ReplaceByte(Bytes(text), '.', '-'), 2);
  EXPECT_EQ(text, std::string("a-b-c\0", 6));
  EXPECT_EQ(ReplaceByte(Bytes(text), 'q', 'r'), 0);
  EXPECT_EQ(ReplaceByte(Bytes(text), '\0', 'x'), 1);
  EXPECT_EQ(text, "a-b-cx");
}

TEST(StringBytesTest, ScrambleCombinesPrintableBytesWithTheLowFiveBitsOfTheKey) {
  struct Case {
    std::string text, key, expected;
  };
  const Case cases[] = {
      {"AB", "K", "JI"},      // 'K' & 0x1F is 11: 'A' ^ 11 is 'J', 'B' ^ 11 is 'I'
      {"xyz", "ab", "y{{"},   // the key repeats: masks 1, 2, 1
      {"\x1F\x80 ", "K", "\x1F\x80+"},  // only bytes of 32..127 change
      {"text", "", "text"},   // an empty key changes nothing
      {"", "key", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    Scramble(Bytes(text), c.key);
    EXPECT_EQ(text, c.expected) << c.text << " / " << c.key;
  }
}

TEST(StringBytesTest, ScramblingTwiceWithTheSameKeyRestoresEveryByte) {
  std::string text;
  for (int b = 1; b < 256; ++b) text += static_cast<char>(b);
  const std::string original = text;
  Scramble(Bytes(text), "Secret!\xFF");
  EXPECT_NE(text, original);
  for (unsigned char c : text) EXPECT_NE(c, 0) << "a scrambled byte never becomes a terminator";
  Scramble(Bytes(text), "Secret!\xFF");
  EXPECT_EQ(text, original);
}

}  // namespace
}  // namespace vorlax::scriptlib
