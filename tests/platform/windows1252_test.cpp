// Typed text from UTF-8 to the engine's single bytes, and titles back.
#include <gtest/gtest.h>

#include "platform/windows1252.h"

namespace vorlax::platform {
namespace {

TEST(Windows1252, FromUtf8) {
  struct Case {
    const char* utf8;
    const char* bytes;
  };
  const Case cases[] = {
      {"Hello, 1!", "Hello, 1!"},
      {"\xC3\xA9", "\xE9"},                          // é
      {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},              // no-break space, ÿ
      {"\xE2\x82\xAC", "\x80"},                      // €
      {"\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D", "\x91\x92\x93\x94"},  // ‘ ’ “ ”
      {"\xE2\x80\x93\xE2\x80\x94\xE2\x80\xA6", "\x96\x97\x85"},                  // – — …
      {"\xC5\xB8\xC5\x92", "\x9F\x8C"},              // Ÿ Œ
      {"a\xF0\x9F\x98\x80z", "az"},                  // an emoji has no byte
      {"\xC4\x80", ""},                              // Ā neither
      {"\xC2\x80", ""},                              // nor the C1 controls
      {"a\xC3", "a"},                                // cut short at the end
      {"\xC3(", "("},                                // a lead byte without its follower
      {"\xE2\x82x", "x"},
      {"\xC0\xAF", ""},                              // overlong '/'
      {"\xED\xA0\x80!", "!"},                        // a surrogate
      {"\xF4\x90\x80\x80", ""},                      // beyond U+10FFFF
      {"\xFF\xFE\x80", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.bytes) << c.utf8;
}

TEST(Windows1252, ToUtf8) {
  EXPECT_EQ(Windows1252ToUtf8("Vorlax"), "Vorlax");
  EXPECT_EQ(Windows1252ToUtf8("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(Windows1252ToUtf8("\x80 \x99"), "\xE2\x82\xAC \xE2\x84\xA2");
  EXPECT_EQ(Windows1252ToUtf8("\x81"), "\xC2\x81");  // unassigned: kept as its C1 code point
  // Every assigned byte survives the way there and back.
  std::string all;
  for (int b = 1; b < 256; ++b) {
    if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) all += static_cast<char>(b);
  }
  EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

}  // namespace
}  // namespace vorlax::platform
