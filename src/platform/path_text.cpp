// The path helpers that work on text alone, the same on every system.
#include <string>

#include "platform/paths.h"

namespace vorlax {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::string PathPart(const std::string& path, int kind) {
  // A drive is only a letter and a colon at the very start: "C:x" gives drive_end 2, while ":x" or
  // "1:" give 0.
  size_t drive_end = (path.size() >= 2 && path[1] == ':' && IsLetter(path[0])) ? 2 : 0;
  size_t name_start = drive_end;
  for (size_t i = drive_end; i < path.size(); ++i) {
    // Ends just past the last separator, so for "C:\a\b.txt" name_start is 5 and the folder is
    // "\a\".
    if (IsSeparator(path[i])) name_start = i + 1;
  }
  size_t dot = path.rfind('.');
  // A dot before name_start belongs to a folder: in "a.d\file" the dot is at 1, before name_start
  // 4, so extension_start is the end and the extension is empty.
  size_t extension_start = (dot != std::string::npos && dot >= name_start) ? dot : path.size();

  switch (kind) {
    case kPartDrive:
      return path.substr(0, drive_end);
    case kPartFolder:
      return path.substr(drive_end, name_start - drive_end);
    case kPartName:
      return path.substr(name_start, extension_start - name_start);
    case kPartExtension:
      return path.substr(extension_start);
    case kPartDriveAndFolder:
      return path.substr(0, name_start);
    case kPartNameAndExtension:
      return path.substr(name_start);
    default:
      return {};
  }
}

std::string DialogFilter(const std::string& extension, bool open_dialog) {
  if (extension.empty()) {
    // The explicit length of 14 keeps the embedded NULs that a plain literal would stop at.
    return open_dialog ? std::string("All Files\0*.*\0", 14) : std::string();
  }
  std::string filter;
  // Text already holding a pattern character, such as "*.png;*.jpg", is used as written; a bare
  // "png" becomes "*.png".
  if (extension.find_first_of(";*.") != std::string::npos) {
    filter = extension + " Files";
    filter += '\0';
    filter += extension;
  } else {
    filter = "*." + extension + " Files";
    filter += '\0';
    filter += "*." + extension;
  }
  filter += '\0';
  return filter;
}

std::u16string Utf8ToWide(const std::string& text) {
  std::u16string wide;
  wide.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    uint32_t code = 0;
    size_t length = 0;
    uint32_t minimum = 0;
    if (lead < 0x80) {
      code = lead;
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      code = lead & 0x1F;
      length = 2;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      code = lead & 0x0F;
      length = 3;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      code = lead & 0x07;
      length = 4;
      minimum = 0x10000;
    }
    // length stays 0 for continuation bytes and for leads past 0xF4, and a sequence cut off by the
    // end of the text is invalid too.
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) {
        valid = false;
      } else {
        code = (code << 6) | (next & 0x3F);
      }
    }
    if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
    if (!valid) {
      wide += static_cast<char16_t>(0xFFFD);
      // Only the lead byte is skipped, so decoding resumes at the next byte and each bad byte gets
      // its own U+FFFD.
      ++i;
      continue;
    }
    // Example: U+1F600 less 0x10000 is 0xF600; the high half is 0xD800 + 0x3D = 0xD83D and the low
    // half 0xDC00 + 0x200 = 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      wide += static_cast<char16_t>(0xD800 + (code >> 10));
      wide += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      wide += static_cast<char16_t>(code);
    }
    i += length;
  }
  return wide;
}

std::string XorText(const std::string& text, uint8_t key) {
  std::string result = text;
  // Applying the same key again gives back the original text.
  for (char& c : result) c = static_cast<char>(static_cast<uint8_t>(c) ^ key);
  return result;
}

}  // namespace vorlax
