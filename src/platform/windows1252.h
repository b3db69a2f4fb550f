// Text between UTF-8 (what SDL and the desktop speak) and Windows-1252 (the
// single bytes the engine's scripts and character messages use).
#pragma once
#include <string>
#include <string_view>

namespace vorlax::platform {

// One byte per code point that Windows-1252 holds (ASCII, 0xA0-0xFF and the
// specials at 0x80-0x9F such as the euro sign); other code points, NUL and
// malformed sequences are dropped.
std::string Utf8ToWindows1252(std::string_view utf8);
// Every byte to its code point; the five unassigned bytes (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become U+0081 and so on, as Windows converts them.
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace vorlax::platform
